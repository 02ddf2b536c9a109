// The process-wide registration of the application's settings.
#include "core/IAppOptions.h"

namespace {
IAppOptions* g_appOptions = nullptr;
}

IAppOptions* GetAppOptions() { return g_appOptions; }
void SetAppOptions(IAppOptions* options) { g_appOptions = options; }
