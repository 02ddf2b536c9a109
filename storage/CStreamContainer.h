// CStreamContainer: what a property set needs of the storage that holds its stream.
#pragma once

#include "platform/base/CString.h"
#include "storage/StorageErrors.h"

class CBinaryStream;

class CStreamContainer {
public:
  virtual ~CStreamContainer() = default;

  // True when the container holds an element of that name and it is a stream.
  virtual bool IsStream(const CString& name) = 0;
  // Opens or creates the named stream; the caller owns the result. Null when
  // it cannot be opened.
  virtual CBinaryStream* OpenStream(const CString& name, StorageMode mode) = 0;
};
