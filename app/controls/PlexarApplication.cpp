#include "app/controls/PlexarApplication.h"

namespace {
IPlexarApplication* g_application = nullptr;
}

IPlexarApplication* SetPlexarApplication(IPlexarApplication* application) {
  IPlexarApplication* previous = g_application;
  g_application = application;
  return previous;
}

IPlexarApplication* GetPlexarApplication() { return g_application; }
