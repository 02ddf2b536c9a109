// CSotStorageServices: temporary storages and streams in caching streams, and storages over given streams.
#include "storage/CSotStorageServices.h"

#include "storage/CStorageBase.h"
#include "storage/SotStorage.h"
#include "storage/SotStorageStream.h"

namespace {
// Makes storages and streams for data exchange and hands them out only when they opened without
// error; a failed object is deleted and the caller gets null. Install registers a single instance
// of the class.
constexpr StorageMode kTemporaryMode = STG_SHARE_EXCLUSIVE | STG_READWRITE;
}  // namespace

CDataStorage* CSotStorageServices::CreateTemporaryStorage() {
  auto* storage = new SotStorage(CString(), kTemporaryMode, 0);
  if (storage->GetEngine() == nullptr || storage->GetError() != STG_OK) {
    delete storage;
    return nullptr;
  }
  return storage;
}

CDataExchangeStream* CSotStorageServices::CreateTemporaryStream() {
  auto* stream = new SotStorageStream(CString(), kTemporaryMode, 0);
  if (stream->GetError() != STG_OK) {
    delete stream;
    return nullptr;
  }
  return stream;
}

CDataStorage* CSotStorageServices::OpenStorage(CBinaryStream* stream, bool takeOwnership) {
  if (stream == nullptr) return nullptr;
  auto* storage = new SotStorage(stream);
  if (storage->GetEngine() == nullptr || storage->GetError() != STG_OK ||
      storage->GetEngine()->PeekError() != STG_OK) {
    // The stream stays the caller's when it holds no storage.
    delete storage;
    return nullptr;
  }
  if (takeOwnership) {
    // The first storage was opened without ownership, so deleting it on failure leaves the stream
    // to the caller. Only after that trial succeeds is the stream opened again by a storage that
    // owns it.
    delete storage;
    storage = new SotStorage(stream, true);
  }
  return storage;
}

void CSotStorageServices::Install() {
  // Static, so the registered pointer stays valid after Install returns.
  static CSotStorageServices services;
  SetDataStorageServices(&services);
}
