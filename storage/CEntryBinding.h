// CCompoundFile and CEntryBinding: one open compound file shared by its objects, and an object's hold on one entry.
#pragma once

#include <memory>
#include <set>

#include "storage/CCompoundIo.h"
#include "storage/StorageErrors.h"

class CDirEntry;
class CStorageBase;
class CTemporaryFile;

// Everything the storage and stream objects of one file share; it lives
// while any of them does.
struct CCompoundFile {
  CCompoundFile();
  ~CCompoundFile();
  CCompoundFile(const CCompoundFile&) = delete;
  CCompoundFile& operator=(const CCompoundFile&) = delete;

  // Gives the manager's error to the object and clears it here.
  void MoveError(CStorageBase& target);
  // Takes note of every element now in the tree as held by the file.
  void RememberStored();

  CCompoundIo io;
  // Unnamed elements made by an open: they vanish when their last opener
  // closes them.
  std::set<const CDirEntry*> temporaries;
  // The elements the file itself holds, as of the last load or commit of
  // the root.
  std::set<const CDirEntry*> stored;
  // The file behind a root opened without a name.
  std::unique_ptr<CTemporaryFile> tempFile;
};

class CEntryBinding {
public:
  CEntryBinding(const StorageMode* mode, std::shared_ptr<CCompoundFile> file, CDirEntry* entry);
  ~CEntryBinding();
  CEntryBinding(const CEntryBinding&) = delete;
  CEntryBinding& operator=(const CEntryBinding&) = delete;

  // Used once a root has found its root entry.
  void Bind(CDirEntry* entry);

  CDirEntry* Entry() const { return m_entry; }
  CCompoundFile& File() const { return *m_file; }
  const std::shared_ptr<CCompoundFile>& SharedFile() const { return m_file; }
  CCompoundIo& Io() const { return m_file->io; }
  bool HasFile() const { return m_file != nullptr; }

  CBinaryStream* GetUnderlyingStream() const;
  // A transacted entry may be written without write access; its commit
  // fails later.
  bool CheckAccess(bool write) const;
  static bool CheckOpenMode(StorageMode mode, const CDirEntry* entry);
  // Still in the directory, not removed.
  bool IsValid() const;

private:
  void Release();

  const StorageMode* m_mode;
  std::shared_ptr<CCompoundFile> m_file;
  CDirEntry* m_entry = nullptr;
};
