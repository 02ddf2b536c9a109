// Small records of the object layer that carry a run-time type marker, and the plain two-word record.
#include "storage/CTypedRecord.h"

STORAGE_IMPLEMENT_RUNTIME_TYPE(CTypedRecord)
STORAGE_IMPLEMENT_RUNTIME_TYPE_BASE(CTypedValuePair, CTypedRecord)
