// SotStorage: the object-model storage over a storage object of a compound file.
#pragma once

#include <cstdint>

#include "platform/base/CString.h"
#include "storage/CClassId.h"
#include "storage/CDataStorageServices.h"
#include "storage/SotObject.h"

class CStorageInfoList;
class CStorageInterface;
class SotStorageStream;

class SotStorage : public CDataStorage, public virtual SotObject {
public:
  enum : std::uint32_t { FLAG_ROOT = 0x1, FLAG_DELETE_STREAM = 0x2 };
  static constexpr std::uint32_t kDefaultFileFormat = 99990;

  SotStorage();
  // A compound file of that name; an empty name keeps a temporary one in a
  // caching stream. Transacted when the storage mode has STG_TRANSACTED.
  SotStorage(const CString& name, StorageMode mode, StorageMode storageMode);
  SotStorage(bool, const CString& name, StorageMode mode, StorageMode storageMode);
  // Takes over an engine storage.
  explicit SotStorage(CStorageInterface* engine);
  // Over a caller's stream, transacted; the stream is neither kept nor owned.
  explicit SotStorage(CBinaryStream* stream);
  // As above, then keeps the stream and deletes it with the storage when
  // deleteStream is set.
  SotStorage(CBinaryStream* stream, bool deleteStream);
  ~SotStorage() override;

  static CClassFactory* MakeFactory();
  CClassFactory* GetFactoryRecord() const override;
  void* Cast(const CClassFactory* factory) override;
  void CheckMemberReferences(bool) override {}
  void CheckInvariant(bool) override {}

  // The error the object keeps; a code with bit 31 set counts as success.
  StorageError GetError() const override { return m_error; }
  void SetError(StorageError code) {
    if (m_error == STG_OK) m_error = code;
  }
  bool Ok() const { return StorageSucceeded(m_error); }

  virtual CString GetName();
  virtual bool ValidateFile();
  virtual void ResetError();
  virtual void SetClass(const CClassId& id, std::uint32_t format, const CString& userType);
  virtual void SetClassForConversion(const CClassId& id, std::uint32_t format, const CString& userType);
  virtual CClassId GetClassId();
  virtual std::uint32_t GetFormat();
  virtual CString GetUserType();
  virtual bool NeedsConversion();
  virtual void ListElements(CStorageInfoList& list);
  virtual bool CopyElementTo(const CString& name, SotStorage& destination, const CString& newName);
  virtual bool CopyTo(SotStorage& destination);
  bool Commit() override;
  virtual bool Revert();
  virtual bool IsStream(const CString& name);
  virtual bool IsStorage(const CString& name);
  virtual bool IsContained(const CString& name);
  virtual bool Remove(const CString& name);
  virtual bool Rename(const CString& name, const CString& newName);
  virtual bool MoveElementTo(const CString& name, SotStorage& destination, const CString& newName);

  // Data-exchange copies go to another object-model storage only.
  bool CopyTo(CDataStorage& target) override;

  void SetName(const CString& name) { m_name = name; }
  // Fresh objects, or null (with this storage's error set) when there is no
  // engine storage.
  SotStorageStream* OpenStream(const CString& name, StorageMode mode, StorageMode storageMode);
  SotStorage* OpenStorage(const CString& name, StorageMode mode, StorageMode storageMode);
  SotStorage* OpenPackageStorage(const CString& name, StorageMode mode, StorageMode storageMode);

  static bool IsStorageFile(CBinaryStream* stream);
  // The stream starts with a zip local-file header; its position is kept.
  static bool IsPackageStream(CBinaryStream* stream);
  // This storage copied into a new memory stream, or null when the copy fails.
  CBinaryStream* CreateMemoryStream();

  CStorageInterface* GetEngine() const { return m_engine; }
  bool IsRoot() const { return (m_storageFlags & FLAG_ROOT) != 0; }
  const CString& GetExtraText() const { return m_extraText; }
  void SetExtraText(const CString& text) { m_extraText = text; }
  std::uint32_t GetFileFormat() const { return m_fileFormat; }
  void SetFileFormat(std::uint32_t format) { m_fileFormat = format; }

protected:
  void TakeError();
  bool TakeTransferErrors(SotStorage& destination);
  // Open steps shared with the object-layer storage: the engine's error
  // before the open is dropped, and cleared again after it when there was none.
  CStorageInterface* OpenEngineStorage(const CString& name, StorageMode mode, StorageMode storageMode, bool package);
  void OpenOnStream(CBinaryStream* stream);

  CStorageInterface* m_engine = nullptr;
  CBinaryStream* m_stream = nullptr;
  StorageError m_error = STG_OK;
  CString m_name;
  std::uint32_t m_storageFlags = 0;
  CString m_extraText;
  std::uint32_t m_fileFormat = kDefaultFileFormat;
};
