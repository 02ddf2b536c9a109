// CCompoundStorage: the root or a sub-storage of a compound file, bound to its directory entry.
#pragma once

#include <cstdint>
#include <memory>

#include "storage/CEntryBinding.h"
#include "storage/CStorageBase.h"

class CCompoundStorage : public CStorageInterface {
public:
  // The root of a compound file on disk; an empty name makes a temporary
  // file that goes with the storage.
  CCompoundStorage(const CString& fileName, StorageMode mode, bool direct);
  // The root of a compound file held in a caller's stream, which stays the
  // caller's; an empty stream gets a new compound file.
  CCompoundStorage(CBinaryStream* stream, bool direct);
  // A sub-storage; made by the open operations.
  CCompoundStorage(std::shared_ptr<CCompoundFile> file, CDirEntry* entry, StorageMode mode);
  ~CCompoundStorage() override;

  STORAGE_DECLARE_DERIVED_RUNTIME_TYPE();

  // A compound-file header at the stream's position (kept).
  static bool IsStorageFile(CBinaryStream& stream);
  static bool IsStorageFile(const CString& fileName);

  CBinaryStream* GetUnderlyingStream() const override { return m_binding.GetUnderlyingStream(); }
  bool CheckAccess(bool write) override;
  bool CheckOpenMode(StorageMode mode) override;

  CString GetName() override;
  bool IsRoot() const override { return m_root; }
  void SetClassId(const CClassId& id) override;
  CClassId GetClassId() const override;
  void SetDirty() override;
  void SetClass(const CClassId& id, std::uint32_t format, const CString& userType) override;
  void SetClassForConversion(const CClassId& id, std::uint32_t format, const CString& userType) override;
  CClassId GetClassName() override;
  std::uint32_t GetFormat() override;
  CString GetUserTypeName() override;
  bool GetConvertFlag() override;
  void ListElements(CStorageInfoList& list) override;
  bool CopyElementTo(const CString& name, CStorageInterface* target, const CString& newName) override;
  bool CopyTo(CStorageInterface* target) override;
  bool Commit() override;
  bool Revert() override;
  CStreamInterface* OpenStream(const CString& name, StorageMode mode, bool direct) override;
  CStorageInterface* OpenStorage(const CString& name, StorageMode mode, bool direct) override;
  CStorageInterface* OpenPackageStorage(const CString& name, StorageMode mode, bool direct) override;
  bool IsStream(const CString& name) override;
  bool IsStorage(const CString& name) override;
  bool HasElement(const CString& name) override;
  bool Remove(const CString& name) override;
  bool Rename(const CString& name, const CString& newName) override;
  bool MoveTo(const CString& name, CStorageInterface* target, const CString& newName) override;
  bool CheckAllocationTables() override;
  bool Equals(const CStorageInterface* other) const override;

  CDirEntry* GetEntry() const { return m_binding.Entry(); }

private:
  void Init(bool create);
  // A valid child of this storage's element, or null.
  CDirEntry* FindChild(const CString& name) const;
  CCompoundStorage* AsCompound(CStorageInterface* other) const;
  void MoveError() {
    if (m_binding.HasFile()) m_binding.File().MoveError(*this);
  }

  CEntryBinding m_binding;
  CString m_name;
  bool m_root = false;
};
