// Run-time types of the abstract storage and stream objects.
#include "storage/CStorageBase.h"

STORAGE_IMPLEMENT_RUNTIME_TYPE(CStorageBase)
STORAGE_IMPLEMENT_RUNTIME_TYPE_BASE(CStreamInterface, CStorageBase)
STORAGE_IMPLEMENT_RUNTIME_TYPE_BASE(CStorageInterface, CStorageBase)
