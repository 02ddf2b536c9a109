// IAppOptions: the application's settings as the model reads them; the
// application registers its settings object, tests register a fake.
#pragma once

#include "platform/base/CString.h"

class IAppOptions {
 public:
  virtual ~IAppOptions() = default;
  // The setting of that name ("DistanceBetweenBranches", "PageSizeX", ...)
  // or the fallback when the application has none.
  virtual double GetDouble(const char* name, double fallback) const = 0;
  virtual int GetInt(const char* name, int fallback) const = 0;
  // A text setting ("PathBrowser", "InetSearcher"); empty when there is none.
  virtual CString GetText(const char* name) const { return CString(); }
};

// Null until the application registers its settings.
IAppOptions* GetAppOptions();
void SetAppOptions(IAppOptions* options);
