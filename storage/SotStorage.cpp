// SotStorage: forwarding to the engine storage with its errors taken over, opening elements, and its factory.
#include "storage/SotStorage.h"

#include <new>

#include "storage/CCachingStream.h"
#include "storage/CClassFactory.h"
#include "storage/CCompoundStorage.h"
#include "storage/CFileStream.h"
#include "storage/CMemoryStream.h"
#include "storage/CPackageStorage.h"
#include "storage/CStorageBase.h"
#include "storage/SotStorageStream.h"
#include "storage/StorageLibraryData.h"

namespace {

// Wraps an engine storage, either a compound file or a zip package, as an object of the object
// model. Work is forwarded to the engine and its error is then taken over, so callers have one
// error state to look at. Without an engine, calls that change or open something report
// STG_E_GENERAL, while queries return neutral values. Constructors that take a stream look at its
// first bytes to choose the engine; elements opened from a storage get a SotStorage around their
// own engine. The engine works on the stream, so it has to be destroyed first.
constexpr std::uint32_t kZipLocalHeader = 0x04034B50;
constexpr std::uint32_t kMemoryStreamStep = 0x8000;

void* CreateSotStorage(SotObject** out) {
  auto* object = new (std::nothrow) SotStorage;
  if (out) *out = object;
  return object;
}

bool IsDirect(StorageMode storageMode) { return (storageMode & STG_TRANSACTED) == 0; }

}  // namespace

SotStorage::SotStorage() = default;

// An empty name gets a caching stream in place of a file. The mode opens the file, while of
// storageMode only the transacted bit matters here. Either stream is made here, so the flag tells
// the destructor to delete it.
SotStorage::SotStorage(const CString& name, StorageMode mode, StorageMode storageMode) : m_name(name) {
  m_storageFlags |= FLAG_DELETE_STREAM;
  m_stream = name.IsEmpty() ? static_cast<CBinaryStream*>(new CCachingStream())
                            : static_cast<CBinaryStream*>(new CFileStream(name, mode));
  m_engine = new CCompoundStorage(m_stream, IsDirect(storageMode));
  TakeError();
  if (m_engine->IsRoot()) m_storageFlags |= FLAG_ROOT;
}

SotStorage::SotStorage(bool, const CString& name, StorageMode mode, StorageMode storageMode)
    : SotStorage(name, mode, storageMode) {}

// Takes the engine over: the destructor deletes it. A null engine is accepted and leaves a storage
// without one.
SotStorage::SotStorage(CStorageInterface* engine) : m_engine(engine) {
  if (m_engine == nullptr) return;
  m_name = m_engine->GetName();
  if (m_engine->IsRoot()) m_storageFlags |= FLAG_ROOT;
  TakeError();
}

// The stream stays the caller's and is not remembered here; it has to outlive this object, whose
// engine still uses it on destruction.
SotStorage::SotStorage(CBinaryStream* stream) { OpenOnStream(stream); }

SotStorage::SotStorage(CBinaryStream* stream, bool deleteStream) {
  OpenOnStream(stream);
  TakeError();
  m_stream = stream;
  if (deleteStream) m_storageFlags |= FLAG_DELETE_STREAM;
}

SotStorage::~SotStorage() {
  // The engine writes what it has to while the stream is still there.
  delete m_engine;
  if (m_storageFlags & FLAG_DELETE_STREAM) delete m_stream;
}

void SotStorage::OpenOnStream(CBinaryStream* stream) {
  if (stream == nullptr) {
    SetError(STG_E_GENERAL);
    return;
  }
  SetError(stream->GetError());
  // The test is false for an empty stream, so a new one gets a compound storage. That engine
  // receives false where the name constructor passes IsDirect, so it is opened transacted and its
  // changes need a Commit.
  if (IsPackageStream(stream))
    m_engine = new CPackageStorage(stream, false);
  else
    m_engine = new CCompoundStorage(stream, false);
  if (m_engine->IsRoot()) m_storageFlags |= FLAG_ROOT;
}

CClassFactory* SotStorage::MakeFactory() {
  CStorageLibraryData& data = GetStorageLibraryData();
  if (!data.sotStorageFactory) {
    data.sotStorageFactory =
        new CClassFactory(CClassId(0x7E550012, 0x5A01, 0x4C11, 0x9B, 0x2E, 0x00, 0x1F, 0x53, 0x74, 0x6F, 0x12),
                          "SotStorage", CreateSotStorage);
    data.sotStorageFactory->AddSuperClass(SotObject::MakeFactory());
  }
  return data.sotStorageFactory;
}

CClassFactory* SotStorage::GetFactoryRecord() const { return MakeFactory(); }

void* SotStorage::Cast(const CClassFactory* factory) {
  if (!factory || factory == MakeFactory()) return this;
  return SotObject::Cast(factory);
}

void SotStorage::TakeError() {
  if (m_engine != nullptr) SetError(m_engine->GetError());
}

CString SotStorage::GetName() {
  // The engine's name is kept once it is not empty; until then each call asks again.
  if (m_name.IsEmpty() && m_engine != nullptr) m_name = m_engine->GetName();
  return m_name;
}

bool SotStorage::ValidateFile() {
  if (m_engine == nullptr) return true;
  const bool ok = m_engine->CheckAllocationTables();
  TakeError();
  return ok;
}

void SotStorage::ResetError() {
  m_error = STG_OK;
  // Both errors have to go: with only m_error cleared, the next TakeError would bring the engine's
  // old one back.
  if (m_engine != nullptr) m_engine->ResetError();
}

void SotStorage::SetClass(const CClassId& id, std::uint32_t format, const CString& userType) {
  if (m_engine == nullptr) return SetError(STG_E_GENERAL);
  m_engine->SetClass(id, format, userType);
  TakeError();
}

void SotStorage::SetClassForConversion(const CClassId& id, std::uint32_t format, const CString& userType) {
  if (m_engine == nullptr) return SetError(STG_E_GENERAL);
  m_engine->SetClassForConversion(id, format, userType);
  TakeError();
}

CClassId SotStorage::GetClassId() {
  if (m_engine == nullptr) return CClassId();
  CClassId id = m_engine->GetClassName();
  // Taken after the query, so that an error met while reading the class reaches callers of this
  // object.
  TakeError();
  return id;
}

std::uint32_t SotStorage::GetFormat() {
  if (m_engine == nullptr) return 0;
  const std::uint32_t format = m_engine->GetFormat();
  TakeError();
  return format;
}

CString SotStorage::GetUserType() {
  if (m_engine == nullptr) return CString();
  CString userType = m_engine->GetUserTypeName();
  TakeError();
  return userType;
}

bool SotStorage::NeedsConversion() {
  if (m_engine == nullptr) return false;
  const bool convert = m_engine->GetConvertFlag();
  TakeError();
  return convert;
}

void SotStorage::ListElements(CStorageInfoList& list) {
  if (m_engine == nullptr) return;
  m_engine->ListElements(list);
  TakeError();
}

// After an element went from this storage to destination: both take their
// engine's error, and this one also reports the destination's unless it
// failed itself or the destination's code counts as success.
bool SotStorage::TakeTransferErrors(SotStorage& destination) {
  TakeError();
  destination.TakeError();
  if (m_error == STG_OK) {
    const StorageError code = destination.m_error;
    // A code with the top bit set is dropped and others lose bit 30: 0x80000005 gives STG_OK,
    // 0x40000005 gives 5.
    m_error = (code & 0x80000000u) != 0 ? STG_OK : (code & 0x3FFFFFFFu);
  }
  return Ok();
}

bool SotStorage::CopyElementTo(const CString& name, SotStorage& destination, const CString& newName) {
  if (m_engine == nullptr || destination.m_engine == nullptr) {
    SetError(STG_E_GENERAL);
    return Ok();
  }
  m_engine->CopyElementTo(name, destination.m_engine, newName);
  return TakeTransferErrors(destination);
}

bool SotStorage::CopyTo(SotStorage& destination) {
  if (m_engine == nullptr || destination.m_engine == nullptr) {
    SetError(STG_E_GENERAL);
    return Ok();
  }
  m_engine->CopyTo(destination.m_engine);
  TakeError();
  // The engines see only each other, so the members kept at this level are handed over separately,
  // even if the engine's copy failed.
  destination.m_extraText = m_extraText;
  destination.m_fileFormat = m_fileFormat;
  return Ok();
}

bool SotStorage::CopyTo(CDataStorage& target) {
  auto* destination = dynamic_cast<SotStorage*>(&target);
  if (destination == nullptr) {
    SetError(STG_E_NOT_SUPPORTED);
    return false;
  }
  return CopyTo(*destination);
}

bool SotStorage::Commit() {
  if (m_engine == nullptr) {
    SetError(STG_E_GENERAL);
    return Ok();
  }
  // The engine's error is taken only when the commit fails, yet the result is Ok(), so an error
  // already held here still gives false.
  if (!m_engine->Commit()) TakeError();
  return Ok();
}

bool SotStorage::Revert() {
  if (m_engine == nullptr) {
    SetError(STG_E_GENERAL);
    return Ok();
  }
  if (!m_engine->Revert()) TakeError();
  return Ok();
}

// This query and the two below answer false without an engine and take no error over.
bool SotStorage::IsStream(const CString& name) { return m_engine != nullptr && m_engine->IsStream(name); }

bool SotStorage::IsStorage(const CString& name) { return m_engine != nullptr && m_engine->IsStorage(name); }

bool SotStorage::IsContained(const CString& name) { return m_engine != nullptr && m_engine->HasElement(name); }

bool SotStorage::Remove(const CString& name) {
  if (m_engine == nullptr) {
    SetError(STG_E_GENERAL);
    return Ok();
  }
  m_engine->Remove(name);
  TakeError();
  return Ok();
}

bool SotStorage::Rename(const CString& name, const CString& newName) {
  if (m_engine == nullptr) {
    SetError(STG_E_GENERAL);
    return Ok();
  }
  m_engine->Rename(name, newName);
  TakeError();
  return Ok();
}

bool SotStorage::MoveElementTo(const CString& name, SotStorage& destination, const CString& newName) {
  if (m_engine == nullptr || destination.m_engine == nullptr) {
    SetError(STG_E_GENERAL);
    return Ok();
  }
  m_engine->MoveTo(name, destination.m_engine, newName);
  return TakeTransferErrors(destination);
}

// The caller has made sure that there is an engine. A failed open shows only as a null result: if
// the engine had no error before, the one from the attempt is cleared, so that trying an element
// that cannot be opened does not mark the whole storage as failed. An error from before is left in
// place.
CStorageInterface* SotStorage::OpenEngineStorage(const CString& name, StorageMode mode, StorageMode storageMode,
                                                 bool package) {
  const StorageError before = m_engine->GetError();
  const auto fullMode = static_cast<StorageMode>(mode | STG_SHARE_EXCLUSIVE);
  CStorageInterface* storage = package ? m_engine->OpenPackageStorage(name, fullMode, IsDirect(storageMode))
                                       : m_engine->OpenStorage(name, fullMode, IsDirect(storageMode));
  if (before == STG_OK) m_engine->ResetError();
  return storage;
}

SotStorageStream* SotStorage::OpenStream(const CString& name, StorageMode mode, StorageMode storageMode) {
  if (m_engine == nullptr) {
    SetError(STG_E_GENERAL);
    return nullptr;
  }
  const StorageError before = m_engine->GetError();
  CStreamInterface* inner =
      m_engine->OpenStream(name, static_cast<StorageMode>(mode | STG_SHARE_EXCLUSIVE), IsDirect(storageMode));
  SotStorageStream* stream = inner != nullptr ? new SotStorageStream(inner) : nullptr;
  if (before == STG_OK) m_engine->ResetError();
  // Truncating is done on the opened stream, after the engine's error has been dealt with.
  if (stream != nullptr && (mode & STG_TRUNCATE)) stream->SetDeviceSize(0);
  return stream;
}

SotStorage* SotStorage::OpenStorage(const CString& name, StorageMode mode, StorageMode storageMode) {
  if (m_engine == nullptr) {
    SetError(STG_E_GENERAL);
    return nullptr;
  }
  CStorageInterface* storage = OpenEngineStorage(name, mode, storageMode, false);
  // The new object owns the element's engine and picks up its name, error and root state.
  return storage != nullptr ? new SotStorage(storage) : nullptr;
}

SotStorage* SotStorage::OpenPackageStorage(const CString& name, StorageMode mode, StorageMode storageMode) {
  if (m_engine == nullptr) {
    SetError(STG_E_GENERAL);
    return nullptr;
  }
  CStorageInterface* storage = OpenEngineStorage(name, mode, storageMode, true);
  return storage != nullptr ? new SotStorage(storage) : nullptr;
}

bool SotStorage::IsStorageFile(CBinaryStream* stream) {
  if (stream == nullptr) return false;
  const std::uint32_t position = stream->Tell();
  const bool result = IsPackageStream(stream) || CCompoundStorage::IsStorageFile(*stream);
  // The compound test may move the stream, so the position from before is restored for the caller.
  stream->Seek(position);
  return result;
}

bool SotStorage::IsPackageStream(CBinaryStream* stream) {
  if (stream == nullptr) return false;
  const std::uint32_t position = stream->Tell();
  bool result = false;
  // Seeking to the end yields the length; 0 means an empty stream, and then nothing is read.
  if (stream->Seek(STREAM_SEEK_END_POS) != 0) {
    stream->Seek(0);
    std::uint32_t signature = 0;
    stream->ReadUInt32(signature);
    result = signature == kZipLocalHeader;
  }
  stream->Seek(position);
  return result;
}

CBinaryStream* SotStorage::CreateMemoryStream() {
  auto* memory = new CMemoryStream(kMemoryStreamStep, kMemoryStreamStep);
  CRef<SotStorage> copy(new SotStorage(memory));
  // The copy was opened transacted on an empty stream, so its content is complete in memory only
  // after Commit.
  if (CopyTo(*copy.Get()) && copy->Ok() && copy->Commit()) {
    // The copy goes before the stream is handed out or deleted, because its engine works on that
    // stream until destroyed. The copy does not own the stream, so on success it passes to the
    // caller, who has to delete it.
    copy.ReleaseRef();
    return memory;
  }
  copy.ReleaseRef();
  delete memory;
  return nullptr;
}
