// CTemporaryFile and CScratchFile: uniquely named files in a private temporary
// folder, and the temporary folder itself.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/base/CString.h"
#include "storage/StorageErrors.h"

class CFileStream;

// The folder for temporary files: a folder of this process, readable only by
// its user, made below the system's temporary folder on first use and
// removed at exit when it is empty. Empty when it cannot be made.
CString GetTempFolder();

// Creates a new, empty file named prefix + counter + extension in folder (the
// temporary folder when folder is empty), the counter counting from 0 until
// a name is free. Returns the name, or empty text when no file could be made.
CString CreateTempFileName(const CString& folder, const CString& prefix, const CString& extension);

// A named temporary file; its stream is opened on first use. The file is
// made at construction and removed at destruction unless it is kept.
class CTemporaryFile {
public:
  explicit CTemporaryFile(const CString& folder = CString(), bool keep = false);
  // Names "<prefix><n><extension>" in folder, ".tmp" when no extension is
  // given (null).
  CTemporaryFile(const CString& prefix, const char* extension, const CString& folder, bool keep = false);
  ~CTemporaryFile();

  CTemporaryFile(const CTemporaryFile&) = delete;
  CTemporaryFile& operator=(const CTemporaryFile&) = delete;

  bool IsValid() const { return !m_name.IsEmpty(); }
  CString GetName() const { return m_name; }
  // The stream over the file, made with this mode on the first call and
  // owned by the temporary file.
  CFileStream* GetStream(StorageMode mode);
  bool IsKept() const { return m_keep; }
  // A mark the owner keeps on the file; the file itself does not use it.
  void SetFlag(std::uint8_t flag) { m_flag = flag; }
  std::uint8_t GetFlag() const { return m_flag; }

private:
  CString m_name;
  std::unique_ptr<CFileStream> m_stream;
  bool m_keep;
  std::uint8_t m_flag = 0;
};

// A temporary file that spilling streams write to, named after a base name.
class CScratchFile {
public:
  CScratchFile() = default;
  // Makes the file; it is removed at destruction when deleteWhenDone is set.
  explicit CScratchFile(const CString& baseName, bool deleteWhenDone = true);
  ~CScratchFile();

  CScratchFile(const CScratchFile&) = delete;
  CScratchFile& operator=(const CScratchFile&) = delete;

  bool IsValid() const { return !m_name.IsEmpty(); }
  const CString& GetName() const { return m_name; }

  // A new file in the temporary folder named after the base name.
  static CString MakeScratchFileName(const CString& baseName);

private:
  CString m_name;
  bool m_deleteWhenDone = false;
};
