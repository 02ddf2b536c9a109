// CStorageBase, CStreamInterface and CStorageInterface: the abstract storage and stream objects the wrappers drive.
#pragma once

#include <cstdint>

#include "platform/base/CString.h"
#include "storage/CClassId.h"
#include "storage/CRefCounted.h"
#include "storage/RuntimeType.h"
#include "storage/StorageErrors.h"

class CBinaryStream;
class CStorageInfoList;

// The internal open mode: read and truncate together pass every sharing
// check; element copies open their sources with it.
constexpr StorageMode STG_INTERNAL_MODE = 0x0009;

class CStorageBase : public CRefCounted {
public:
  CStorageBase() = default;
  CStorageBase(const CStorageBase&) = delete;
  CStorageBase& operator=(const CStorageBase&) = delete;
  ~CStorageBase() override = default;

  STORAGE_DECLARE_RUNTIME_TYPE();

  // Reading the error consumes it.
  StorageError GetError() {
    const StorageError code = m_error;
    m_error = STG_OK;
    return code;
  }
  StorageError PeekError() const { return m_error; }
  void SetError(StorageError code) {
    if (m_error == STG_OK) m_error = code;
  }
  void ResetError() { m_error = STG_OK; }

  StorageMode GetMode() const { return m_mode; }
  bool IsAutoCommit() const { return m_autoCommit; }
  void SetAutoCommit(bool autoCommit) { m_autoCommit = autoCommit; }

  virtual CBinaryStream* GetUnderlyingStream() const = 0;
  virtual bool CheckAccess(bool write) = 0;
  virtual bool CheckOpenMode(StorageMode mode) = 0;

protected:
  StorageError m_error = STG_OK;
  StorageMode m_mode = STG_READ;
  bool m_autoCommit = false;
};

// Ends the copy of an element: the copy's own error, or else the failure of
// its commit, goes to the storage the copy was made in.
template <class Copy>
void FinishElementCopy(Copy& copy, CStorageBase& target) {
  if (const StorageError code = copy.GetError())
    target.SetError(code);
  else if (!copy.Commit()) {
    // Reading the error consumes it: once, or the target would get nothing.
    const StorageError failed = copy.GetError();
    target.SetError(failed != STG_OK ? failed : STG_E_CANT_WRITE);
  }
}

class CStreamInterface : public CStorageBase {
public:
  STORAGE_DECLARE_DERIVED_RUNTIME_TYPE();

  virtual std::uint32_t Read(void* buffer, std::uint32_t count) = 0;
  virtual std::uint32_t Write(const void* buffer, std::uint32_t count) = 0;
  // STREAM_SEEK_END_POS moves to the end.
  virtual std::uint32_t Seek(std::uint32_t position) = 0;
  virtual std::uint32_t Tell() const = 0;
  virtual void Flush() = 0;
  virtual bool SetSize(std::uint32_t size) = 0;
  virtual bool CopyTo(CStreamInterface& target) = 0;
  virtual bool Commit() = 0;
  virtual bool Revert() = 0;
  virtual bool Equals(const CStreamInterface& other) const = 0;
};

class CStorageInterface : public CStorageBase {
public:
  STORAGE_DECLARE_DERIVED_RUNTIME_TYPE();

  virtual CString GetName() = 0;
  virtual bool IsRoot() const = 0;
  virtual void SetClassId(const CClassId& id) = 0;
  virtual CClassId GetClassId() const = 0;
  virtual void SetDirty() = 0;
  virtual void SetClass(const CClassId& id, std::uint32_t format, const CString& userType) = 0;
  virtual void SetClassForConversion(const CClassId& id, std::uint32_t format, const CString& userType) = 0;
  // What the object-information streams say.
  virtual CClassId GetClassName() = 0;
  virtual std::uint32_t GetFormat() = 0;
  virtual CString GetUserTypeName() = 0;
  virtual bool GetConvertFlag() = 0;
  virtual void ListElements(CStorageInfoList& list) = 0;
  virtual bool CopyElementTo(const CString& name, CStorageInterface* target, const CString& newName) = 0;
  virtual bool CopyTo(CStorageInterface* target) = 0;
  virtual bool Commit() = 0;
  virtual bool Revert() = 0;
  // Open operations hand out a new object, which the caller owns; failures
  // show as that object's error and as an object without an element.
  virtual CStreamInterface* OpenStream(const CString& name, StorageMode mode, bool direct) = 0;
  virtual CStorageInterface* OpenStorage(const CString& name, StorageMode mode, bool direct) = 0;
  virtual CStorageInterface* OpenPackageStorage(const CString& name, StorageMode mode, bool direct) = 0;
  virtual bool IsStream(const CString& name) = 0;
  virtual bool IsStorage(const CString& name) = 0;
  virtual bool HasElement(const CString& name) = 0;
  virtual bool Remove(const CString& name) = 0;
  virtual bool Rename(const CString& name, const CString& newName) = 0;
  virtual bool MoveTo(const CString& name, CStorageInterface* target, const CString& newName) = 0;
  virtual bool CheckAllocationTables() = 0;
  virtual bool Equals(const CStorageInterface* other) const = 0;
};
