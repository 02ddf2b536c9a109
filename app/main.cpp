// The program tessivo: its one application object and the entry into it.
// Test programs construct applications of their own, so the object lives
// here and nowhere in the application's library.
#include "app/shell/CPlexarApp.h"
#include "platform/base/HeapTuning.h"

namespace {
CPlexarApp theApp;
}  // namespace

int main(int argc, char** argv) {
  TuneHeapForLargeDocuments();
  return AfxWinMain(argc, argv);
}
