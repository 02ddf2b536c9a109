// The program tessivo: its one application object and the entry into it.
// Test programs construct applications of their own, so the object lives
// here and nowhere in the application's library.
#include "app/shell/CPlexarApp.h"

namespace {
CPlexarApp theApp;
}  // namespace

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
