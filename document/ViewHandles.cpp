// The handles that stand for views in undo records.
#include "core/CHandleTable.h"
#include "document/DocumentServices.h"

CHandleTable& ViewHandleTable() {
  static CHandleTable table;
  return table;
}
