// CPackageStorage: a folder of a package, handing out package streams, sub-folders and compound files kept in streams.
#pragma once

#include "storage/CStorageBase.h"

class CPackageContent;
struct CPackageElement;

class CPackageStorage : public CStorageInterface {
 public:
  // The root of the package held in the stream, which stays the caller's.
  // Its elements are not read from the package: they come into being as
  // they are opened.
  CPackageStorage(CBinaryStream* stream, bool direct);
  // A folder by URL.
  CPackageStorage(const CString& url, StorageMode mode, bool direct, bool isRoot);
  // An existing folder; this storage becomes its owner when it has none.
  explicit CPackageStorage(CPackageContent* content);
  ~CPackageStorage() override;

  STORAGE_DECLARE_DERIVED_RUNTIME_TYPE();

  CPackageContent* GetContent() const { return m_content; }

  CBinaryStream* GetUnderlyingStream() const override;
  bool CheckAccess(bool write) override { return !write || (m_mode & STG_WRITE) != 0; }
  bool CheckOpenMode(StorageMode) override { return true; }

  CString GetName() override;
  bool IsRoot() const override;
  void SetClassId(const CClassId& id) override;
  CClassId GetClassId() const override;
  void SetDirty() override;
  void SetClass(const CClassId& id, std::uint32_t format, const CString& userType) override;
  void SetClassForConversion(const CClassId&, std::uint32_t, const CString&) override {}
  CClassId GetClassName() override;
  std::uint32_t GetFormat() override;
  CString GetUserTypeName() override;
  bool GetConvertFlag() override { return false; }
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
  bool CheckAllocationTables() override { return true; }
  bool Equals(const CStorageInterface* other) const override { return other == this; }

 private:
  void Attach(CPackageContent* content);
  // The element of that name, made when absent unless the mode forbids it.
  CPackageElement* FindOrCreate(const CString& name, StorageMode mode);
  CStorageInterface* OpenFolder(const CString& name, StorageMode mode, bool direct, bool package);
  CString ElementUrl(const CPackageElement& element) const;
  bool CopyElement(CPackageElement& element, CStorageInterface* target, const CString& newName);
  bool CopyStorageElement(CPackageElement& element, CStorageInterface* target, const CString& newName);
  bool CopyStreamElement(CPackageElement& element, CStorageInterface* target, const CString& newName);
  // Runs a read of the object-information stream; a failed read leaves no error.
  template <class Read>
  auto ReadInfo(Read read);

  CPackageContent* m_content = nullptr;
};
