// The format map's list of styles and its registry storage: one sub-key
// per style, named by the style, holding 31 four-byte integers and the two
// face names.
#include "mapstructure/CFormatMap.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <set>
#include <string>

#include "core/CMapStyle.h"
#include "platform/base/CArray.h"
#include "platform/base/Debug.h"
#include "platform/shell/Registry.h"
#include "platform/shell/RegistryStore.h"

namespace {

// The integer values of a style in the registry, in the order of the
// style's entries. The character sets are bytes in the style and
// zero-extended integers in the registry.
struct IntegerValue {
  const char* name;
  CStyleValue CMapStyle::*value;
  CStyleByteValue CMapStyle::*byte;
};

constexpr IntegerValue IntegerValues[] = {
    {"sub_line_color", &CMapStyle::sub_line_color, nullptr},
    {"sub_line_width", &CMapStyle::sub_line_width, nullptr},
    {"sub_line_style", &CMapStyle::sub_line_style, nullptr},
    {"topic_line_color", &CMapStyle::topic_line_color, nullptr},
    {"topic_line_width", &CMapStyle::topic_line_width, nullptr},
    {"topic_line_style", &CMapStyle::topic_line_style, nullptr},
    {"topic_fill_fore", &CMapStyle::topic_fill_fore, nullptr},
    {"topic_fill_back", &CMapStyle::topic_fill_back, nullptr},
    {"topic_fill_pattern", &CMapStyle::topic_fill_pattern, nullptr},
    {"topic_bold", &CMapStyle::topic_bold, nullptr},
    {"topic_italic", &CMapStyle::topic_italic, nullptr},
    {"topic_underline", &CMapStyle::topic_underline, nullptr},
    {"topic_strikeout", &CMapStyle::topic_strikeout, nullptr},
    {"topic_alignment", &CMapStyle::topic_alignment, nullptr},
    {"topic_code_page", nullptr, &CMapStyle::topic_code_page},
    {"topic_font_size", &CMapStyle::topic_font_size, nullptr},
    {"topic_text_fore", &CMapStyle::topic_text_fore, nullptr},
    {"topic_text_back", &CMapStyle::topic_text_back, nullptr},
    {"topic_text_transparent", &CMapStyle::topic_text_transparent, nullptr},
    {"sub_bold", &CMapStyle::sub_bold, nullptr},
    {"sub_italic", &CMapStyle::sub_italic, nullptr},
    {"sub_underline", &CMapStyle::sub_underline, nullptr},
    {"sub_strikeout", &CMapStyle::sub_strikeout, nullptr},
    {"sub_alignment", &CMapStyle::sub_alignment, nullptr},
    {"sub_code_page", nullptr, &CMapStyle::sub_code_page},
    {"sub_font_size", &CMapStyle::sub_font_size, nullptr},
    {"sub_text_fore", &CMapStyle::sub_text_fore, nullptr},
    {"sub_text_back", &CMapStyle::sub_text_back, nullptr},
    {"sub_text_transparent", &CMapStyle::sub_text_transparent, nullptr},
    {"sub_shape", &CMapStyle::sub_shape, nullptr},
    {"topic_shape", &CMapStyle::topic_shape, nullptr},
};
static_assert(sizeof(IntegerValues) / sizeof(IntegerValues[0]) == 31);

struct FaceValue {
  const char* name;
  CStringProperty CMapStyle::*face;
};

constexpr FaceValue FaceValues[] = {
    {"sub_font_name", &CMapStyle::sub_font_name},
    {"topic_font_name", &CMapStyle::topic_font_name},
};

// A face name with its terminating zero fits this buffer.
constexpr DWORD FaceBufferSize = 256;
// Sub-key names are at most 255 bytes.
constexpr DWORD KeyNameBufferSize = 256;

bool WriteStyle(HKEY key, const CMapStyle& style) {
  bool written = true;
  for (const IntegerValue& entry : IntegerValues) {
    const DWORD value =
        entry.value ? static_cast<DWORD>((style.*entry.value).Get()) : static_cast<DWORD>((style.*entry.byte).Get());
    const BYTE data[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
                          static_cast<BYTE>(value >> 24)};
    written = RegSetValueEx(key, entry.name, 0, REG_DWORD, data, sizeof(data)) == ERROR_SUCCESS && written;
  }
  for (const FaceValue& entry : FaceValues) {
    const CString& face = (style.*entry.face).Get();
    written = RegSetValueEx(key, entry.name, 0, REG_SZ, reinterpret_cast<const BYTE*>(static_cast<LPCSTR>(face)),
                            static_cast<DWORD>(face.GetLength()) + 1) == ERROR_SUCCESS &&
              written;
  }
  return written;
}

// The sub-key names of key, in enumeration order, up to the first that
// cannot be read.
std::vector<std::string> SubKeyNames(HKEY key) {
  std::vector<std::string> names;
  for (DWORD index = 0;; ++index) {
    char name[KeyNameBufferSize];
    DWORD size = sizeof(name);
    if (RegEnumKeyEx(key, index, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, size);
  }
  return names;
}

}  // namespace

CFormatMap::CFormatMap() = default;

CFormatMap::~CFormatMap() = default;

int CFormatMap::GetCount() const { return static_cast<int>(m_Styles.size()); }

CMapStyle* CFormatMap::FindByName(const char* name) const {
  const int index = IndexOf(name);
  return index < 0 ? nullptr : m_Styles[static_cast<std::size_t>(index)].get();
}

int CFormatMap::IndexOf(const char* name) const {
  for (std::size_t i = 0; i < m_Styles.size(); ++i)
    if (std::strcmp(m_Styles[i]->m_Name, name) == 0) return static_cast<int>(i);
  return -1;
}

CString CFormatMap::GetName(int index) const {
  if (index < 0 || index >= GetCount()) AfxThrowInvalidIndex("CFormatMap::GetName");
  return m_Styles[static_cast<std::size_t>(index)]->m_Name;
}

CMapStyle* CFormatMap::GetCurrent() const {
  // A style removed below the current index can leave it past the end;
  // answer null then rather than reach outside the list.
  if (m_CurrentIndex < 0 || m_CurrentIndex >= GetCount()) return nullptr;
  return m_Styles[static_cast<std::size_t>(m_CurrentIndex)].get();
}

int CFormatMap::SelectNext() {
  ++m_CurrentIndex;
  if (m_CurrentIndex < 0 || m_CurrentIndex >= GetCount()) m_CurrentIndex = 0;
  return GetCount();
}

void CFormatMap::SetStyle(const CMapStyle& style) {
  auto copy = std::make_unique<CMapStyle>(style);
  int index = IndexOf(style.m_Name);
  if (index < 0) {
    const std::string folded = FoldRegistryName(static_cast<LPCSTR>(style.m_Name));
    for (std::size_t i = 0; i < m_Styles.size() && index < 0; ++i)
      if (FoldRegistryName(static_cast<LPCSTR>(m_Styles[i]->m_Name)) == folded) index = static_cast<int>(i);
  }
  if (index < 0)
    m_Styles.push_back(std::move(copy));
  else
    m_Styles[static_cast<std::size_t>(index)] = std::move(copy);
}

void CFormatMap::RemoveAt(int index) {
  if (index < 0 || index >= GetCount()) AfxThrowInvalidIndex("CFormatMap::RemoveAt");
  m_Styles.erase(m_Styles.begin() + index);
  // The current index keeps naming the same style: it moves down with the
  // list, and names none once its own style goes.
  if (index == m_CurrentIndex)
    m_CurrentIndex = -1;
  else if (index < m_CurrentIndex)
    --m_CurrentIndex;
}

bool CFormatMap::SaveToRegistry() const {
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, FormatMapKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                     &key, nullptr) != ERROR_SUCCESS)
    return false;

  // Every style is written before any sub-key goes, so a save that fails
  // part way leaves each style readable, in its old or its new values.
  bool written = true;
  std::set<std::string> listed;
  for (const auto& style : m_Styles) {
    // A style without a name has no sub-key of its own (and loading skips
    // empty names).
    if (style->m_Name.IsEmpty()) continue;
    listed.insert(FoldRegistryName(static_cast<LPCSTR>(style->m_Name)));
    HKEY styleKey = nullptr;
    if (RegCreateKeyEx(key, style->m_Name, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &styleKey,
                       nullptr) != ERROR_SUCCESS) {
      written = false;
      continue;
    }
    written = WriteStyle(styleKey, *style) && written;
    RegCloseKey(styleKey);
  }

  if (written) {
    for (const std::string& name : SubKeyNames(key))
      if (listed.count(FoldRegistryName(name)) == 0) RegDeleteKey(key, name.c_str());
  } else {
    TRACE("The format map could not be written in full; stale styles are kept in the registry.\n");
  }
  RegCloseKey(key);
  return written;
}

void CFormatMap::LoadFromRegistry() {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, FormatMapKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    try {
      CMapStyle builtIn;
      for (int index = 0; index <= 22; ++index) {
        builtIn.SetBuiltIn(index);
        SetStyle(builtIn);
      }
    } catch (const std::exception& e) {
      TRACE("Installing the built-in map styles failed: %s\n", e.what());
      return;
    } catch (...) {
      TRACE("Installing the built-in map styles failed.\n");
      return;
    }
    try {
      ImportOldKey();
    } catch (const std::exception& e) {
      TRACE("Importing the map styles of the older key failed: %s\n", e.what());
    } catch (...) {
      TRACE("Importing the map styles of the older key failed.\n");
    }
    return;
  }
  ReadStyleKeys(key, false);
  RegCloseKey(key);
}

void CFormatMap::ImportOldKey() {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, OldFormatMapKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  ReadStyleKeys(key, true);
  RegCloseKey(key);
}

void CFormatMap::ReadStyleKeys(HKEY key, bool skipListed) {
  std::set<std::string> listed;
  if (skipListed)
    for (const auto& style : m_Styles) listed.insert(FoldRegistryName(static_cast<LPCSTR>(style->m_Name)));
  for (const std::string& name : SubKeyNames(key)) {
    // Listed names are compared as the registry compares them: a style
    // that differs only in case would share its sub-key at the next save.
    if (name.empty() || listed.count(FoldRegistryName(name)) != 0) continue;
    HKEY styleKey = nullptr;
    if (RegOpenKeyEx(key, name.c_str(), 0, KEY_READ, &styleKey) != ERROR_SUCCESS) continue;
    // Each style starts from the defaults, so a value one sub-key lacks
    // never takes the value of the style read before it.
    CMapStyle style;
    style.m_Name = name.c_str();
    ReadStyleValues(style, styleKey);
    SetStyle(style);
    RegCloseKey(styleKey);
  }
}

void CFormatMap::ReadStyleValues(CMapStyle& style, HKEY key) {
  for (const IntegerValue& entry : IntegerValues) {
    BYTE data[4] = {};
    DWORD type = REG_NONE;
    DWORD size = sizeof(data);
    if (RegQueryValueEx(key, entry.name, nullptr, &type, data, &size) != ERROR_SUCCESS || type != REG_DWORD ||
        size != sizeof(data))
      continue;
    const DWORD value = static_cast<DWORD>(data[0]) | static_cast<DWORD>(data[1]) << 8 |
                        static_cast<DWORD>(data[2]) << 16 | static_cast<DWORD>(data[3]) << 24;
    if (entry.value)
      (style.*entry.value).Assign(static_cast<int>(value));
    else
      (style.*entry.byte).Assign(static_cast<BYTE>(value));
  }
  for (const FaceValue& entry : FaceValues) {
    DWORD type = REG_NONE;
    DWORD size = 0;
    if (RegQueryValueEx(key, entry.name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ ||
        size > FaceBufferSize)
      continue;
    char face[FaceBufferSize] = {};
    if (RegQueryValueEx(key, entry.name, nullptr, &type, reinterpret_cast<LPBYTE>(face), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
      continue;
    // The text ends at its zero, or at the data's end when it was stored
    // without one; a name that fills the buffer without one is too long.
    const std::size_t length = strnlen(face, size);
    if (length >= FaceBufferSize) continue;
    (style.*entry.face).Assign(CString(face, static_cast<int>(length)));
  }
}

CFormatMap& GetFormatMap() {
  static CFormatMap formatMap;
  return formatMap;
}
