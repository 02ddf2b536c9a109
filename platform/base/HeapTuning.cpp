#include "platform/base/HeapTuning.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void TuneHeapForLargeDocuments() {
#if defined(__GLIBC__)
  mallopt(M_MXFAST, 0);
#endif
}
