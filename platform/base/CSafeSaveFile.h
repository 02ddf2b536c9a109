// CSafeSaveFile: the one way a file is written over, through a temporary
// file that replaces the target only when Commit succeeds.
#pragma once

#include <string>

#include "platform/base/CFile.h"

// Writes go to a new file in the target's folder. Commit syncs it to disk
// and renames it over the target in one step, so the target is either the
// old file, untouched, or the complete new one. Close, Abort and the
// destructor discard the new data without touching the target.
class CSafeSaveFile : public CFile {
  DECLARE_DYNAMIC(CSafeSaveFile)

 public:
  CSafeSaveFile() = default;
  ~CSafeSaveFile() override;

  // Creates the temporary file for fileName; openFlags must ask for
  // writing (modeWrite or modeReadWrite). The new file always starts empty,
  // so modeCreate and modeNoTruncate change nothing. It gets the target's
  // permission bits when it replaces one, else 0666 less the umask. A
  // symbolic link as target is followed: the file it names is replaced.
  BOOL Open(const char* fileName, UINT openFlags, CFileException* error = nullptr) override;

  // A failed write is remembered: Commit then refuses, so that a caller
  // that swallowed the exception cannot publish a truncated file.
  void Write(const void* buffer, UINT count) override;

  // Publishes the new file or throws CFileException; after a failure the
  // target is untouched and the temporary file is gone. Either way the
  // file is closed afterwards.
  void Commit();
  // As Commit, but reports failure through *error and FALSE.
  BOOL Commit(CFileException* error);

  // Discard the new data.
  void Close() override { Discard(); }
  void Abort() override { Discard(); }

 private:
  void Discard();

  std::string m_tempPath;
  std::string m_targetPath;
  int m_writeFailure = CFileException::none;
  LONG m_writeFailureOsError = 0;
};
