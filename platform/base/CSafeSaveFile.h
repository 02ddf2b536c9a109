// CSafeSaveFile: the one way a file is written over, through a temporary
// file that replaces the target only when Commit succeeds.
#pragma once

#include <sys/types.h>

#include <string>

#include "platform/base/CFile.h"

// Writes go to a new file in the target's folder. Commit syncs it to disk
// and renames it over the target in one step, so the target is either the
// old file, untouched, or the complete new one. Close, Abort and the
// destructor discard the new data without touching the target.
//
// A target that a rename would change in more than its contents (it has
// other hard links, or its owner, group or extended attributes cannot be
// given to the new file) is instead written over in place by Commit, after
// a copy of it is kept beside it (".<name>.<…>.bak"); that copy is removed
// once the new contents are on disk, or used to put the old ones back when
// writing fails. Should even that fail, the copy stays for the user.
class CSafeSaveFile : public CFile {
  DECLARE_DYNAMIC(CSafeSaveFile)

 public:
  CSafeSaveFile() = default;
  ~CSafeSaveFile() override;

  // Creates the temporary file for fileName; openFlags must ask for
  // writing (modeWrite or modeReadWrite). The new file always starts empty,
  // so modeCreate and modeNoTruncate change nothing. It is created with the
  // target's permission bits when it replaces one, else the new-file mode
  // below less the umask, and takes the target's owner, group and
  // extended attributes.
  //
  // Refused with accessDenied: a target that is not a regular file (a
  // folder, FIFO or device), one this process may not write to, and a
  // symbolic link the kernel would not follow here (one planted in a shared
  // sticky folder by another user) or that names no file. A link that may
  // be followed is: the file it names is replaced.
  //
  // Temporary files that earlier saves of this target left behind when
  // their process died are removed first.
  BOOL Open(const char* fileName, UINT openFlags, CFileException* error = nullptr) override;
  BOOL OpenNative(const std::string& nativePath, UINT openFlags, CFileException* error = nullptr) override;

  // Whether Open would refuse fileName as read-only: an existing file this
  // process may not write to, or, for root, which may write anything, one
  // without any write bit.
  static bool IsReadOnly(const char* fileName);

  // The permission bits a new target is created with, less the umask:
  // 0666 unless set before Open. A target that is replaced keeps its own.
  void SetNewFileMode(mode_t mode) { m_newFileMode = mode & 0777; }
  // The most a replaced target keeps of its own bits: a file that should
  // be private but was left open to others by an earlier write is closed
  // again by the next one. All bits unless set before Open.
  void LimitReplacedMode(mode_t allowed) { m_replacedModeLimit = allowed & 0777; }

  // A failed write is remembered: Commit then refuses, so that a caller
  // that swallowed the exception cannot publish a truncated file.
  void Write(const void* buffer, UINT count) override;

  // Publishes the new file or throws CFileException; after a failure the
  // target holds its old contents (but for the case above) and the
  // temporary file is gone. Either way the
  // file is closed afterwards.
  void Commit();
  // As Commit, but reports failure through *error and FALSE.
  BOOL Commit(CFileException* error);

  // Discard the new data.
  void Close() override { Discard(); }
  void Abort() override { Discard(); }

 private:
  BOOL OpenTarget(const std::string& nativePath, const CString& fileName, UINT openFlags, CFileException* error);
  void CommitInPlace(const CString& name);
  void Discard();

  std::string m_tempPath;
  std::string m_targetPath;
  mode_t m_newFileMode = 0666;
  mode_t m_replacedModeLimit = 0777;
  bool m_inPlace = false;
  dev_t m_targetDevice = 0;
  ino_t m_targetInode = 0;
  int m_writeFailure = CFileException::none;
  LONG m_writeFailureOsError = 0;
};
