// CPackageContent and CPackageElement: the shared state of one package folder and the elements it lists.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/CString.h"
#include "storage/CClassId.h"
#include "storage/CRefCounted.h"
#include "storage/StorageErrors.h"

class CBinaryStream;
class CPackageStorage;
class CPackageStreamData;
class CTemporaryFile;

// The URL of a package's root folder.
extern const char kPackageRootUrl[];

// Counted handle on a package object.
template <class T>
class CPackageRef {
 public:
  CPackageRef() = default;
  CPackageRef(const CPackageRef&) = delete;
  CPackageRef& operator=(const CPackageRef&) = delete;
  ~CPackageRef() { Reset(); }

  void Reset(T* object = nullptr) {
    if (object) object->AddRef();
    T* old = m_object;
    m_object = object;
    if (old) old->DropReference();
  }
  T* Get() const { return m_object; }
  T* operator->() const { return m_object; }
  explicit operator bool() const { return m_object != nullptr; }

 private:
  T* m_object = nullptr;
};

class CPackageContent;

struct CPackageElement {
  CString name;
  // The name the element was created under: it builds the element's URL
  // and comes back on a revert.
  CString creationName;
  CString thirdText;
  CString fourthText;
  std::uint32_t size = 0;
  bool isFolder = false;
  bool isStorage = false;
  bool removed = false;
  bool inserted = false;
  CPackageRef<CPackageContent> folder;
  CPackageRef<CPackageStreamData> data;

  bool IsChanged() const { return removed || inserted || name != creationName || thirdText != fourthText; }
};

class CPackageContent : public CRefCounted {
 public:
  // The root of a package held in a stream: the stream's bytes from its
  // position on are kept in a private working copy. The folder starts empty.
  CPackageContent(CBinaryStream* stream, CPackageStorage* owner, bool direct);
  // A folder by URL, empty at first.
  CPackageContent(const CString& url, StorageMode mode, CPackageStorage* owner, bool direct, bool isRoot);
  ~CPackageContent() override;

  CPackageContent(const CPackageContent&) = delete;
  CPackageContent& operator=(const CPackageContent&) = delete;

  CPackageStorage* GetOwner() const { return m_owner; }
  void SetOwner(CPackageStorage* owner) { m_owner = owner; }
  const CString& GetName() const { return m_name; }
  void SetName(const CString& name) { m_name = name; }
  const CString& GetUrl() const { return m_url; }
  StorageMode GetMode() const { return m_mode; }
  bool IsDirect() const { return m_direct; }
  bool IsRoot() const { return m_isRoot; }
  StorageError GetLoadError() const { return m_loadError; }
  // Null when no working copy could be made.
  CBinaryStream* GetWorkingStream() const { return m_working; }

  // The first element of that name that is not removed.
  CPackageElement* Find(const CString& name) const;
  CPackageElement* Append(const CString& name);
  std::size_t Count() const { return m_elements.size(); }
  CPackageElement* At(std::size_t index) const { return m_elements[index].get(); }

  // Takes back removals, renames and changes to streams, and drops the
  // elements opened into being since.
  void Revert();
  // The package cannot be written back: false for the root.
  bool Commit();

  void SetDirty() { m_dirty = true; }
  void SetClassInfo(const CClassId& id, std::uint32_t format, const CString& userType);
  void SetEntryClassId(const CClassId& id) { m_entryClassId = id; }
  const CClassId& GetEntryClassId() const { return m_entryClassId; }

 private:
  CPackageStorage* m_owner = nullptr;
  CString m_name;
  CString m_url;
  std::unique_ptr<CTemporaryFile> m_tempFile;
  CBinaryStream* m_working = nullptr;
  StorageMode m_mode = STG_READ;
  bool m_committed = false;
  bool m_direct = false;
  bool m_isRoot = false;
  bool m_dirty = false;
  CClassId m_classId;
  std::uint32_t m_format = 0;
  CString m_userType;
  CClassId m_entryClassId;
  StorageError m_loadError = STG_OK;
  std::vector<std::unique_ptr<CPackageElement>> m_elements;
};
