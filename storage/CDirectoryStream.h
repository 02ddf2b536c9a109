// CDirectoryStream: the directory of a compound file: loads the entry tree from its records and rewrites it on commit.
#pragma once

#include <cstdint>

#include "platform/base/CString.h"
#include "storage/CDataStream.h"

class CDirEntry;

class CDirectoryStream : public CDataStream {
public:
  // Loads the tree, or creates the root entry for a new file.
  explicit CDirectoryStream(CCompoundIo* io);
  ~CDirectoryStream() override;

  bool SetSize(std::uint32_t bytes) override;

  CDirEntry* GetRoot() const { return m_root; }
  std::uint32_t GetRecordCount() const { return GetSize() / 128u; }
  // The 128 bytes of a record, or null beyond the directory.
  std::uint8_t* GetEntry(std::uint32_t index, bool dirty);

  CDirEntry* Find(CDirEntry* parent, const CString& name);
  // Null with STG_E_CANT_CREATE when the name is taken, STG_E_INVALID_PARAM
  // when it is too long; a removed entry of that name comes back to life.
  CDirEntry* Create(CDirEntry* parent, const CString& name, std::uint8_t type);
  // Fails with nothing changed when the old name is missing (STG_E_NOT_FOUND)
  // or the new one is taken or too long.
  bool Rename(CDirEntry* parent, const CString& oldName, const CString& newName);
  // Fails with nothing changed when the name is missing, taken in the
  // target, or the target lies inside the moved storage.
  bool Move(CDirEntry* from, CDirEntry* to, const CString& name);

  bool Store();

private:
  bool Load();
  void ResetAllWorking();

  CDirEntry* m_root = nullptr;
};
