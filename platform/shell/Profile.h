// The application's settings calls (profile strings, numbers and binary
// blocks by section and entry) over the registry.
#pragma once

#include <vector>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"
#include "platform/shell/Registry.h"

// Settings live under HKEY_CURRENT_USER\Software\<company>\<profile name>,
// one key per section. Where the framework fell back to an INI file when no
// company was set, this always uses the registry, with "Tessivo" standing
// in for the company.
class CProfileSettings {
 public:
  CProfileSettings() = default;

  // A null or empty company restores the default.
  void SetRegistryKey(const char* company);
  // A null or empty name restores the default, "Tessivo".
  void SetProfileName(const char* profileName);
  const CString& GetRegistryKey() const { return m_company; }
  const CString& GetProfileName() const { return m_profileName; }

  // The application's key, created when missing, or nullptr. The caller
  // closes it.
  HKEY GetAppRegistryKey();
  // The section's key (a path such as "Settings\Bars" is allowed), created
  // when missing, or nullptr. The caller closes it.
  HKEY GetSectionKey(const char* section);

  // Reading never creates a key. A value of another type than the one asked
  // for reads as missing.
  UINT GetProfileInt(const char* section, const char* entry, int defaultValue);
  // REG_SZ or REG_EXPAND_SZ, up to the first zero byte; the default (empty
  // when null) when missing.
  CString GetProfileString(const char* section, const char* entry, const char* defaultValue = nullptr);
  // REG_BINARY; FALSE and an empty vector when missing.
  BOOL GetProfileBinary(const char* section, const char* entry, std::vector<BYTE>& data);

  BOOL WriteProfileInt(const char* section, const char* entry, int value);
  // A null entry deletes the whole section with its subkeys; a null value
  // deletes the entry. Both return FALSE when there was nothing to delete.
  BOOL WriteProfileString(const char* section, const char* entry, const char* value);
  BOOL WriteProfileBinary(const char* section, const char* entry, const BYTE* data, UINT bytes);

 private:
  CString AppKeyPath() const;
  // The section's key opened with `access`, never created; nullptr when missing.
  HKEY OpenSectionKey(const char* section, REGSAM access) const;
  // Reads a value when its type is one of the two given.
  bool ReadValue(const char* section, const char* entry, DWORD type, DWORD otherType, std::vector<BYTE>& data) const;
  BOOL WriteValue(const char* section, const char* entry, DWORD type, const BYTE* data, DWORD bytes);

  CString m_company;
  CString m_profileName = "Tessivo";
};

// The process-wide settings, which the application object configures at
// start-up.
CProfileSettings& AfxGetProfile();
