// The quick-symbol table and its registry key.
#include "libraries/QuickSymbols.h"

#include <cstring>
#include <string>
#include <vector>

#include "libraries/CShapeLibrary.h"
#include "mapstructure/BuiltInLibraries.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/base/CrtCompat.h"
#include "platform/shell/Registry.h"

namespace {

std::map<int, CString>& QuickSymbolTable() {
  static std::map<int, CString> table;
  return table;
}

int CodesItemCount() {
  CShapeLibrary* codes = GetCodesLibrary();
  return codes != nullptr ? codes->GetItemCount() : 0;
}

// The Codes item index a value name stands for, as SaveQuickSymbols writes
// it; anything else (a sign, leading zeros, trailing text, an index past
// the items) is not one.
bool ParseQuickSymbolIndex(const char* name, int* index) {
  if (*name < '0' || *name > '9') return false;
  char* end = nullptr;
  const LONG value = CrtStrtol(name, &end, 10);
  if (*end != '\0' || value < 0 || value >= CodesItemCount()) return false;
  if (CrtFormat("%d", static_cast<int>(value)) != name) return false;
  *index = static_cast<int>(value);
  return true;
}

// The registry's limits for one value as the table reads them.
constexpr DWORD QuickSymbolNameSize = 32;
constexpr DWORD QuickSymbolDataSize = 256;

}  // namespace

const std::map<int, CString>& GetQuickSymbolTable() { return QuickSymbolTable(); }

CString GetQuickSymbolText(int index) {
  const auto& table = QuickSymbolTable();
  if (const auto found = table.find(index); found != table.end()) return found->second;
  return GetDefaultSymbolText(index);
}

CString GetDefaultSymbolText(int index) {
  CShapeLibrary* codes = GetCodesLibrary();
  CLibraryItem* item = codes != nullptr ? codes->GetItem(index) : nullptr;
  if (item == nullptr) return CString();
  // A library whose templates carry no Name of their own names its
  // symbols by their items.
  CMapObject* object = item->GetObject();
  return object != nullptr && !object->PeekExtras().m_DblClickText.IsEmpty() ? object->PeekExtras().m_DblClickText
                                                                             : item->m_Name;
}

void SetQuickSymbolText(int index, const CString& text) { QuickSymbolTable()[index] = text; }

void RestoreQuickSymbolText(int index) { QuickSymbolTable().erase(index); }

void RestoreAllQuickSymbolTexts() { QuickSymbolTable().clear(); }

void LoadQuickSymbols() {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, QuickSymbolsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  char name[QuickSymbolNameSize];
  BYTE data[QuickSymbolDataSize];
  for (DWORD index = 0;; ++index) {
    std::memset(name, 0, sizeof name);
    std::memset(data, 0, sizeof data);
    DWORD nameSize = QuickSymbolNameSize;
    DWORD dataSize = QuickSymbolDataSize;
    DWORD type = 0;
    const LONG result = RegEnumValue(key, index, name, &nameSize, nullptr, &type, data, &dataSize);
    if (result == ERROR_NO_MORE_ITEMS) break;
    int symbol = 0;
    if (result != ERROR_SUCCESS || type != REG_SZ || !ParseQuickSymbolIndex(name, &symbol)) continue;
    // The data need not end in its zero byte.
    const std::size_t length = strnlen(reinterpret_cast<const char*>(data), dataSize);
    SetQuickSymbolText(symbol, CString(std::string(reinterpret_cast<const char*>(data), length).c_str()));
  }
  RegCloseKey(key);
}

bool SaveQuickSymbols() {
  HKEY key = nullptr;
  if (RegCreateKey(HKEY_CURRENT_USER, QuickSymbolsKey, &key) != ERROR_SUCCESS) return false;
  // Every text is written before anything is deleted, so a save that fails
  // leaves the texts of the last one readable.
  for (const auto& [index, text] : QuickSymbolTable()) {
    const std::string name = CrtFormat("%d", index);
    const char* bytes = static_cast<const char*>(text);
    if (RegSetValueEx(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(bytes),
                      static_cast<DWORD>(std::strlen(bytes) + 1)) != ERROR_SUCCESS) {
      RegCloseKey(key);
      return false;
    }
  }
  std::vector<std::string> stale;
  DWORD longestName = 0;
  RegQueryInfoKey(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &longestName, nullptr, nullptr,
                  nullptr);
  std::vector<char> name(longestName + 1);
  for (DWORD index = 0;; ++index) {
    DWORD nameSize = static_cast<DWORD>(name.size());
    const LONG result = RegEnumValue(key, index, name.data(), &nameSize, nullptr, nullptr, nullptr, nullptr);
    if (result == ERROR_NO_MORE_ITEMS) break;
    if (result != ERROR_SUCCESS) continue;
    const std::string valueName(name.data(), nameSize);
    bool kept = false;
    for (const auto& entry : QuickSymbolTable()) {
      if (CrtFormat("%d", entry.first) == valueName) {
        kept = true;
        break;
      }
    }
    if (!kept) stale.push_back(valueName);
  }
  bool deleted = true;
  for (const std::string& valueName : stale) deleted = RegDeleteValue(key, valueName.c_str()) == ERROR_SUCCESS && deleted;
  RegCloseKey(key);
  return deleted;
}
