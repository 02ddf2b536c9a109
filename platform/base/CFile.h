// CFile: an unbuffered file on disk with the framework's open flags, share
// modes and 32-bit positions.
#pragma once

#include <string>

#include "platform/base/CObject.h"
#include "platform/base/CString.h"
#include "platform/base/Exceptions.h"
#include "platform/base/WinTypes.h"

class CFile : public CObject {
  DECLARE_DYNAMIC(CFile)

 public:
  enum OpenFlags : UINT {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareCompat = 0x0000,
    shareExclusive = 0x0010,
    shareDenyWrite = 0x0020,
    shareDenyRead = 0x0030,
    shareDenyNone = 0x0040,
    modeNoInherit = 0x0080,
    modeCreate = 0x1000,
    modeNoTruncate = 0x2000,
    typeText = 0x4000,
    typeBinary = 0x8000,
  };

  enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };

  // The value of m_hFile while no file is open.
  static constexpr int hFileNull = -1;

  CFile();
  // Opens the file or throws the CFileException that Open would report.
  CFile(const char* fileName, UINT openFlags);
  ~CFile() override;

  // Opens a stored Windows path or a POSIX path (see PathToNative).
  // Returns FALSE and fills *error on failure.
  //
  // Share modes are kept between the CFile objects of this process, as
  // Linux has no mandatory locks: an open that conflicts with one another
  // object holds on the same file fails with sharingViolation. shareCompat
  // counts as shareExclusive, as it did on 32-bit Windows. modeCreate
  // truncates unless modeNoTruncate is given; new files get 0666 less the
  // umask. Handles are never inherited by launched programs. A file opened
  // for reading only must be a regular file: a FIFO or a device is refused
  // (accessDenied) without waiting for a writer.
  virtual BOOL Open(const char* fileName, UINT openFlags, CFileException* error = nullptr);
  // As Open, for a file-system (UTF-8) path taken as it stands: no code
  // page, no case-insensitive lookup, so any name the system can hold opens.
  virtual BOOL OpenNative(const std::string& nativePath, UINT openFlags, CFileException* error = nullptr);

  // Bytes read; fewer than count only at the end of the file.
  virtual UINT Read(void* buffer, UINT count);
  // Writes everything or throws (diskFull when the disk, a quota or the
  // 4 GiB limit of 32-bit positions is reached).
  virtual void Write(const void* buffer, UINT count);

  // The new position. A position before the start or past 4 GiB throws
  // badSeek; positions from 2 GiB on come back negative, as they did.
  virtual LONG Seek(LONG offset, UINT from);
  void SeekToBegin() { Seek(0, begin); }
  DWORD SeekToEnd() { return static_cast<DWORD>(Seek(0, end)); }
  // Both throw badSeek for a file longer than 32-bit positions reach.
  virtual DWORD GetLength() const;
  virtual DWORD GetPosition() const;
  virtual void SetLength(DWORD newLength);

  // Pushes the data to the disk.
  virtual void Flush();
  // Throws when the system reports a failure on closing; the file is
  // closed either way.
  virtual void Close();
  // Closes without ever throwing.
  virtual void Abort();

  // The path as opened: stored and absolute paths as given, relative ones
  // made absolute.
  virtual CString GetFilePath() const { return m_strFileName; }
  virtual CString GetFileName() const;
  virtual CString GetFileTitle() const;
  virtual void SetFilePath(const char* newName) { m_strFileName = newName; }

  // Renaming refuses to replace an existing file, as on Windows.
  static void Rename(const char* oldName, const char* newName);
  static void Remove(const char* fileName);

  int m_hFile = hFileNull;

 protected:
  // The name GetFilePath reports for a file opened by that name.
  static CString FullPath(const char* fileName);
  // Fills *error when it is given.
  static void ReportError(CFileException* error, int cause, LONG osError, const char* fileName);

  BOOL m_bCloseOnDelete = FALSE;
  CString m_strFileName;

 private:
  // Opens nativePath, reporting failures under fileName.
  BOOL OpenPath(const std::string& nativePath, const char* fileName, UINT openFlags, CFileException* error);
  // Closes the descriptor and drops the share-mode entry; returns the
  // errno of a failed close, else 0.
  int CloseDescriptor();

  bool m_shareRegistered = false;
};
