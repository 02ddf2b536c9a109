// What data-exchange values need of the storage layer: counted storages and
// storage streams, and a registered maker of temporary ones.
#pragma once

#include "storage/CBinaryStream.h"
#include "storage/CRefCounted.h"
#include "storage/StorageErrors.h"

// A counted stream, as the storage streams handed to a data value are.
class CDataExchangeStream : public CBinaryStream, public virtual CRefCounted {};

// A counted storage, as far as a data value uses one.
class CDataStorage : public virtual CRefCounted {
public:
  // Copies every element into the target.
  virtual bool CopyTo(CDataStorage& target) = 0;
  virtual bool Commit() = 0;
  virtual StorageError GetError() const = 0;
};

class CDataStorageServices {
public:
  virtual ~CDataStorageServices() = default;
  // Temporary storages and streams (no name, read and write, exclusive);
  // fresh objects, or null when they cannot be made.
  virtual CDataStorage* CreateTemporaryStorage() = 0;
  virtual CDataExchangeStream* CreateTemporaryStream() = 0;
  // A storage over the stream from its current position, owning the stream
  // when asked to; null, with the stream still the caller's, when the stream
  // holds no storage.
  virtual CDataStorage* OpenStorage(CBinaryStream* stream, bool takeOwnership) = 0;
};

// The storage layer registers its services here; without them data values
// cannot make storages or streams of their own.
void SetDataStorageServices(CDataStorageServices* services);
CDataStorageServices* GetDataStorageServices();
