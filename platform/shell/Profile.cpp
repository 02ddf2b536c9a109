// Profile settings by section and entry, kept as registry values.
#include "platform/shell/Profile.h"

#include <cstring>

// Stores settings as registry values under HKEY_CURRENT_USER, with one key per section below a
// path built from the company and profile names. Typed reads go through ReadValue, which opens
// keys without creating them; typed writes go through WriteValue, which creates what is missing.
// The path is rebuilt on each call, so both names should be set before the first access, or later
// calls look in a different place.
void CProfileSettings::SetRegistryKey(const char* company) { m_company = company; }

void CProfileSettings::SetProfileName(const char* profileName) {
  m_profileName = (profileName && *profileName) ? profileName : "Tessivo";
}

CString CProfileSettings::AppKeyPath() const {
  return "Software\\" + (m_company.IsEmpty() ? CString("Tessivo") : m_company) + "\\" + m_profileName;
}

// Creates the key if needed. The caller owns the returned handle and must close it; null means
// failure.
HKEY CProfileSettings::GetAppRegistryKey() {
  HKEY key = nullptr;
  RegCreateKeyEx(HKEY_CURRENT_USER, AppKeyPath(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr,
                 &key, nullptr);
  return key;
}

HKEY CProfileSettings::GetSectionKey(const char* section) {
  if (!section || !*section) return nullptr;
  HKEY appKey = GetAppRegistryKey();
  if (!appKey) return nullptr;
  HKEY key = nullptr;
  RegCreateKeyEx(appKey, section, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr, &key, nullptr);
  // The section key stays valid after its parent is closed.
  RegCloseKey(appKey);
  return key;
}

// Never creates a key, so reading or deleting in an absent section leaves the registry as it was.
// The caller closes the result.
HKEY CProfileSettings::OpenSectionKey(const char* section, REGSAM access) const {
  if (!section || !*section) return nullptr;
  HKEY key = nullptr;
  RegOpenKeyEx(HKEY_CURRENT_USER, AppKeyPath() + "\\" + section, 0, access, &key);
  return key;
}

// Accepts a value of either type; callers with one acceptable type pass it twice. On failure data
// is left empty.
bool CProfileSettings::ReadValue(const char* section, const char* entry, DWORD type, DWORD otherType,
                                 std::vector<BYTE>& data) const {
  data.clear();
  if (!entry) return false;
  HKEY key = OpenSectionKey(section, KEY_READ);
  if (!key) return false;
  DWORD storedType = 0;
  DWORD size = 0;
  // With no buffer, this call reports only the type and size, which decide whether and how much to
  // read.
  LONG rc = RegQueryValueEx(key, entry, nullptr, &storedType, nullptr, &size);
  if (rc == ERROR_SUCCESS && (storedType == type || storedType == otherType)) {
    data.resize(size);
    rc = RegQueryValueEx(key, entry, nullptr, nullptr, data.data(), &size);
    // The second query updates size to the bytes it delivered, so data is trimmed to match.
    data.resize(size);
  }
  RegCloseKey(key);
  // A value of the wrong type skips the second query and leaves rc at success, so the type has to
  // be tested again here.
  if (rc != ERROR_SUCCESS || (storedType != type && storedType != otherType)) {
    data.clear();
    return false;
  }
  return true;
}

UINT CProfileSettings::GetProfileInt(const char* section, const char* entry, int defaultValue) {
  std::vector<BYTE> data;
  // The size test guards the four fixed indexes below.
  if (!ReadValue(section, entry, REG_DWORD, REG_DWORD, data) || data.size() != sizeof(DWORD))
    return static_cast<UINT>(defaultValue);
  // The lowest byte comes first: 2C 01 00 00 gives 300. The top byte is widened before the shift
  // because 0x80 or more would not fit a signed int.
  return static_cast<UINT>(data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<DWORD>(data[3]) << 24));
}

CString CProfileSettings::GetProfileString(const char* section, const char* entry, const char* defaultValue) {
  std::vector<BYTE> data;
  if (!ReadValue(section, entry, REG_SZ, REG_EXPAND_SZ, data)) return CString(defaultValue);
  // Stored text may lack a terminator, so the length is bounded by the data size; anything after
  // the first zero is dropped.
  const void* zero = std::memchr(data.data(), 0, data.size());
  const std::size_t length = zero ? static_cast<const BYTE*>(zero) - data.data() : data.size();
  return CString(reinterpret_cast<const char*>(data.data()), static_cast<int>(length));
}

BOOL CProfileSettings::GetProfileBinary(const char* section, const char* entry, std::vector<BYTE>& data) {
  return ReadValue(section, entry, REG_BINARY, REG_BINARY, data) ? TRUE : FALSE;
}

BOOL CProfileSettings::WriteValue(const char* section, const char* entry, DWORD type, const BYTE* data, DWORD bytes) {
  if (!entry) return FALSE;
  HKEY key = GetSectionKey(section);
  if (!key) return FALSE;
  const LONG rc = RegSetValueEx(key, entry, 0, type, data, bytes);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS ? TRUE : FALSE;
}

BOOL CProfileSettings::WriteProfileInt(const char* section, const char* entry, int value) {
  const auto number = static_cast<DWORD>(value);
  // Same byte order as GetProfileInt expects, whatever the machine's own; -1 is stored as four FF
  // bytes and reads back as -1 once cast to int.
  const BYTE bytes[4] = {static_cast<BYTE>(number), static_cast<BYTE>(number >> 8), static_cast<BYTE>(number >> 16),
                         static_cast<BYTE>(number >> 24)};
  return WriteValue(section, entry, REG_DWORD, bytes, sizeof(bytes));
}

BOOL CProfileSettings::WriteProfileString(const char* section, const char* entry, const char* value) {
  if (!section || !*section) return FALSE;
  if (!entry) {
    HKEY appKey = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, AppKeyPath(), 0, KEY_READ | KEY_WRITE, &appKey) != ERROR_SUCCESS) return FALSE;
    // RegDeleteKey removes the section with all its values, but fails if the section has subkeys.
    const LONG rc = RegDeleteKey(appKey, section);
    RegCloseKey(appKey);
    return rc == ERROR_SUCCESS ? TRUE : FALSE;
  }
  if (!value) {
    HKEY key = OpenSectionKey(section, KEY_READ | KEY_WRITE);
    if (!key) return FALSE;
    const LONG rc = RegDeleteValue(key, entry);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? TRUE : FALSE;
  }
  // The terminator is stored too, so an empty string is a one-byte value and stays distinct from a
  // null one, which deletes the entry.
  return WriteValue(section, entry, REG_SZ, reinterpret_cast<const BYTE*>(value),
                    static_cast<DWORD>(std::strlen(value) + 1));
}

BOOL CProfileSettings::WriteProfileBinary(const char* section, const char* entry, const BYTE* data, UINT bytes) {
  // Null data with a count of 0 is allowed and stores an empty value.
  if (!data && bytes > 0) return FALSE;
  return WriteValue(section, entry, REG_BINARY, data, bytes);
}

CProfileSettings& AfxGetProfile() {
  static CProfileSettings profile;
  return profile;
}
