// CStdioFile: a buffered file read and written in lines, with the CR LF
// line ends of text mode.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/base/CFile.h"

class CStdioFile : public CFile {
  DECLARE_DYNAMIC(CStdioFile)

 public:
  CStdioFile() = default;
  // Opens the file or throws the CFileException that Open would report.
  CStdioFile(const char* fileName, UINT openFlags);
  ~CStdioFile() override = default;

  // Text mode unless typeBinary is given. In text mode CR LF reads as LF
  // and LF is written as CR LF, by Read and Write too.
  BOOL Open(const char* fileName, UINT openFlags, CFileException* error = nullptr) override;

  // One line without its end (LF or CR LF, in either mode); FALSE only at
  // the end of the file with nothing read.
  BOOL ReadString(CString& text);
  // At most maxChars - 1 bytes, stopping after the first LF, which is kept
  // (text mode turns CR LF into LF first), then a terminator. nullptr at
  // the end of the file, or when maxChars leaves no room for a character.
  char* ReadString(char* buffer, UINT maxChars);
  // Writes the text as is apart from text mode's line ends; no line end is
  // added.
  void WriteString(const char* text);

  UINT Read(void* buffer, UINT count) override;
  void Write(const void* buffer, UINT count) override;
  LONG Seek(LONG offset, UINT from) override;
  DWORD GetPosition() const override;
  void SetLength(DWORD newLength) override;
  void Close() override;
  void Abort() override;

 private:
  // The next byte, or -1 at the end of the file; in text mode CR LF comes
  // back as one LF.
  int NextChar();
  int PeekByte();
  // Moves the descriptor back over bytes read ahead but not consumed, so
  // that anything but reading starts at the logical position.
  void DropReadAhead();

  bool m_text = true;
  std::vector<char> m_readAhead;
  std::size_t m_readPos = 0;
};
