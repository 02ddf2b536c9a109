// The registry calls over the installed store, with the handle table that
// keeps stale handles from reaching keys.
#include "platform/shell/Registry.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shell/RegistryStore.h"

// Each call here takes g_registryMutex, or forwards to one that does, and turns its HKEY into a
// RegistryKey through Resolve. Calls with a sub-key path cut it up with SplitPath, then walk it
// with FindPath or extend it with CreatePath. A call that changed something reports it with
// OnChanged, while file writes come from Flush. The helpers in the unnamed namespace take no lock
// and rely on the caller holding it; std::mutex is not recursive, so no call may enter another
// locking call while it holds the lock.
static_assert(sizeof(ULONG_PTR) == 8, "handles keep a 32-bit generation beside a 32-bit index");

namespace {

// One entry of the handle table. It outlives the handle: closing clears inUse and key but keeps
// the generation, which tells the next handle in this slot from the last.
struct HandleSlot {
  std::uint32_t generation = 1;
  bool inUse = false;
  // Serial of the store that was installed when the handle was made. Resolve compares it with the
  // current one, so a handle does not carry over to a replacement store.
  std::uint64_t storeSerial = 0;
  // Shared, so a key removed from the tree stays readable for its deleted flag while a handle
  // still refers to it.
  std::shared_ptr<RegistryKey> key;
  REGSAM access = 0;
};

// What Resolve hands to a call. Its own reference to the key keeps that key alive until the call
// returns, even when the call removes it from its parent.
struct OpenKey {
  std::shared_ptr<RegistryKey> key;
  REGSAM access = 0;
  bool predefined = false;
};

std::mutex g_registryMutex;
// Batches begun and not yet ended, process-wide. The Commit that brings it to zero writes the
// store.
int g_openBatches = 0;
// Grows but never shrinks, as a handle holds an index into it. NewHandle may reallocate it, so a
// HandleSlot pointer must not be kept across that call.
std::vector<HandleSlot> g_slots;
// Indexes of closed slots, reused last in, first out before g_slots grows.
std::vector<std::uint32_t> g_freeSlots;

// The predefined handles count up from here in RegistryRoot order: 0x80000002 minus this gives
// root 2.
constexpr ULONG_PTR kFirstPredefined = 0x80000000u;

bool IsPredefined(HKEY hKey) {
  const auto value = reinterpret_cast<ULONG_PTR>(hKey);
  return value >= kFirstPredefined && value < kFirstPredefined + kRegistryRootCount;
}

// A handle is the slot's generation in the high half and its index plus one
// in the low half. Generations start at 1, so no handle is null or equal to
// a predefined one.
HKEY NewHandle(std::shared_ptr<RegistryKey> key, REGSAM access) {
  // Example: the first handle ever has index 0 and generation 1, giving 0x0000000100000001. Once
  // it is closed and the slot reused, the new handle is 0x0000000200000001 and the old one no
  // longer matches.
  std::uint32_t index;
  if (g_freeSlots.empty()) {
    index = static_cast<std::uint32_t>(g_slots.size());
    g_slots.emplace_back();
  } else {
    index = g_freeSlots.back();
    g_freeSlots.pop_back();
  }
  HandleSlot& slot = g_slots[index];
  slot.inUse = true;
  slot.storeSerial = AfxGetRegistryStore().Serial();
  slot.key = std::move(key);
  slot.access = access;
  const ULONG_PTR value = (static_cast<ULONG_PTR>(slot.generation) << 32) | (static_cast<ULONG_PTR>(index) + 1);
  return reinterpret_cast<HKEY>(value);
}

// Returns nullptr for anything that is not an open handle. It looks at neither the store serial
// nor the deleted flag, so RegCloseKey can still release handles that Resolve refuses.
HandleSlot* FindSlot(HKEY hKey) {
  const auto value = static_cast<std::uint64_t>(reinterpret_cast<ULONG_PTR>(hKey));
  const std::uint64_t low = value & 0xFFFFFFFFu;
  // The low half is the index plus one, so zero can't be a slot, and the bound check must come
  // before the table is read.
  if (low == 0 || low > g_slots.size()) return nullptr;
  HandleSlot& slot = g_slots[low - 1];
  if (!slot.inUse || slot.generation != (value >> 32)) return nullptr;
  return &slot;
}

// Turns a handle into its key and rights. Predefined handles are looked up in the current store
// each time, so they keep working after the store is replaced.
LONG Resolve(HKEY hKey, OpenKey& out) {
  CRegistryStore& store = AfxGetRegistryStore();
  if (IsPredefined(hKey)) {
    const auto root = static_cast<RegistryRoot>(reinterpret_cast<ULONG_PTR>(hKey) - kFirstPredefined);
    out = {store.RootPointer(root), KEY_ALL_ACCESS, true};
    return ERROR_SUCCESS;
  }
  const HandleSlot* slot = FindSlot(hKey);
  // The serial is tested before the key is touched, so a handle from a replaced store reports
  // ERROR_INVALID_HANDLE even if its key was also deleted.
  if (!slot || slot->storeSerial != store.Serial()) return ERROR_INVALID_HANDLE;
  if (slot->key->deleted) return ERROR_KEY_DELETED;
  out = {slot->key, slot->access, false};
  return ERROR_SUCCESS;
}

std::string_view NameOrDefault(LPCSTR name) { return name ? std::string_view(name) : std::string_view(); }

// Splits a sub-key path into names; one trailing separator is allowed.
LONG SplitPath(LPCSTR subKey, std::vector<std::string_view>& names) {
  // The names are views into the caller's string, which must outlive them. "A\B" and "A\B\" both
  // give A and B, and a lone separator gives no names, which means the key itself.
  std::string_view path = NameOrDefault(subKey);
  if (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  if (path.empty()) return ERROR_SUCCESS;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = path.find('\\', start);
    const std::string_view name = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // An empty name comes from a leading or doubled separator, so "\A" and "A\\B" are refused. The
    // depth test runs before the push, so names never exceeds the limit.
    if (name.empty() || name.size() > kRegistryMaxKeyNameLength || names.size() >= kRegistryMaxKeyDepth)
      return ERROR_INVALID_PARAMETER;
    names.push_back(name);
    if (end == std::string_view::npos) return ERROR_SUCCESS;
    start = end + 1;
  }
}

// Walks down from a key without creating anything. With no names the result is the starting key;
// on failure out is left as it was.
LONG FindPath(std::shared_ptr<RegistryKey> from, const std::vector<std::string_view>& names,
              std::shared_ptr<RegistryKey>& out) {
  for (std::string_view name : names) {
    from = from->FindSubKey(name);
    if (!from) return ERROR_FILE_NOT_FOUND;
  }
  out = std::move(from);
  return ERROR_SUCCESS;
}

LONG CreatePath(const OpenKey& base, const std::vector<std::string_view>& names, std::shared_ptr<RegistryKey>& out,
                bool& created) {
  created = false;
  // Checked before the loop so that a path that is too deep fails without leaving some of its keys
  // behind. With a limit of 512, a base at depth 510 can take two more names but not three.
  if (base.key->depth + names.size() > kRegistryMaxKeyDepth) return ERROR_INVALID_PARAMETER;
  std::shared_ptr<RegistryKey> key = base.key;
  for (std::string_view name : names) {
    std::shared_ptr<RegistryKey> child = key->FindSubKey(name);
    if (!child) {
      // The right is needed only when a key is missing. It is the same for the whole path, so a
      // refusal comes at the first missing key, before any has been added.
      if (!(base.access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
      child = key->FindOrAddSubKey(name);
      created = true;
    }
    key = std::move(child);
  }
  out = std::move(key);
  return ERROR_SUCCESS;
}

// Carries out the size protocol for value data. With 5 bytes stored and a buffer of 3, *dataSize
// becomes 5 and nothing is copied. With both pointers null the call succeeds and merely shows that
// the value exists.
LONG CopyData(const std::string& bytes, LPBYTE data, LPDWORD dataSize) {
  if (data && !dataSize) return ERROR_INVALID_PARAMETER;
  const auto size = static_cast<DWORD>(bytes.size());
  if (!dataSize) return ERROR_SUCCESS;
  if (data) {
    if (*dataSize < size) {
      *dataSize = size;
      return ERROR_MORE_DATA;
    }
    std::memcpy(data, bytes.data(), size);
  }
  *dataSize = size;
  return ERROR_SUCCESS;
}

LONG CopyName(const std::string& text, LPSTR name, LPDWORD nameSize) {
  if (!name || !nameSize) return ERROR_INVALID_PARAMETER;
  // Equality is too small as well, because the terminator needs a byte: "Bars" needs a buffer of 5
  // and then reports 4.
  if (*nameSize <= text.size()) return ERROR_MORE_DATA;
  std::memcpy(name, text.c_str(), text.size() + 1);
  *nameSize = static_cast<DWORD>(text.size());
  return ERROR_SUCCESS;
}

// Gives an empty class string and length 0, touching the buffer only if it has room for the
// terminator.
void ClearClass(LPSTR keyClass, LPDWORD classSize) {
  if (keyClass && classSize && *classSize > 0) keyClass[0] = '\0';
  if (classSize) *classSize = 0;
}

// Precondition: index is below the map's size, which the enumeration calls check first; stepping
// past the end would be undefined.
template <typename Map>
typename Map::const_iterator NthEntry(const Map& map, DWORD index) {
  auto it = map.begin();
  std::advance(it, index);
  return it;
}

// A store may count the changes it has not written as if each added to its
// file; when that estimate says no, the store is written and asked again,
// and then its file's real size decides.
bool HasRoomFor(std::size_t nameLength, std::size_t dataLength) {
  CRegistryStore& store = AfxGetRegistryStore();
  if (store.HasRoomFor(nameLength, dataLength)) return true;
  store.Flush();
  return store.HasRoomFor(nameLength, dataLength);
}

// Shared by RegDeleteKey and RegDeleteTree, which differ only when the path is empty: keepNamedKey
// empties hKey's key, otherwise the key itself goes.
LONG DeleteKey(HKEY hKey, LPCSTR subKey, bool keepNamedKey) {
  OpenKey base;
  std::vector<std::string_view> names;
  if (LONG rc = Resolve(hKey, base); rc != ERROR_SUCCESS) return rc;
  if (LONG rc = SplitPath(subKey, names); rc != ERROR_SUCCESS) return rc;
  if (names.empty() && keepNamedKey) {
    base.key->Clear();
  } else if (names.empty()) {
    // A key without a parent is a root, which has nothing to be removed from.
    if (!base.key->parent) return ERROR_ACCESS_DENIED;
    base.key->parent->RemoveSubKey(base.key->name);
  } else {
    const std::string_view last = names.back();
    // The last name is taken off so that FindPath stops at the parent, from which the key is then
    // removed. For "A\B\C" it finds A\B and removes C.
    names.pop_back();
    std::shared_ptr<RegistryKey> parent;
    if (LONG rc = FindPath(base.key, names, parent); rc != ERROR_SUCCESS) return rc;
    if (!parent->RemoveSubKey(last)) return ERROR_FILE_NOT_FOUND;
  }
  AfxGetRegistryStore().OnChanged();
  return ERROR_SUCCESS;
}

}  // namespace

LONG RegCreateKeyEx(HKEY hKey, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM access, void*, PHKEY result,
                    LPDWORD disposition) {
  std::lock_guard lock(g_registryMutex);
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  OpenKey base;
  std::vector<std::string_view> names;
  if (LONG rc = Resolve(hKey, base); rc != ERROR_SUCCESS) return rc;
  if (LONG rc = SplitPath(subKey, names); rc != ERROR_SUCCESS) return rc;
  std::shared_ptr<RegistryKey> key;
  bool created = false;
  if (LONG rc = CreatePath(base, names, key, created); rc != ERROR_SUCCESS) return rc;
  *result = NewHandle(std::move(key), access);
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  // Opening a key that already existed changes nothing, so the store is not told.
  if (created) AfxGetRegistryStore().OnChanged();
  return ERROR_SUCCESS;
}

LONG RegCreateKey(HKEY hKey, LPCSTR subKey, PHKEY result) {
  // Forwarded before the lock is taken, since RegCreateKeyEx locks for itself and a second lock on
  // this thread would deadlock.
  if (subKey && *subKey) return RegCreateKeyEx(hKey, subKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, result, nullptr);
  std::lock_guard lock(g_registryMutex);
  if (!result) return ERROR_INVALID_PARAMETER;
  // An empty path gives back the same handle, not a second one, so closing the result also closes
  // hKey. Resolve only checks that it is usable.
  OpenKey base;
  const LONG rc = Resolve(hKey, base);
  *result = rc == ERROR_SUCCESS ? hKey : nullptr;
  return rc;
}

LONG RegOpenKeyEx(HKEY hKey, LPCSTR subKey, DWORD, REGSAM access, PHKEY result) {
  std::lock_guard lock(g_registryMutex);
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  OpenKey base;
  std::vector<std::string_view> names;
  if (LONG rc = Resolve(hKey, base); rc != ERROR_SUCCESS) return rc;
  if (LONG rc = SplitPath(subKey, names); rc != ERROR_SUCCESS) return rc;
  std::shared_ptr<RegistryKey> key;
  if (LONG rc = FindPath(base.key, names, key); rc != ERROR_SUCCESS) return rc;
  *result = NewHandle(std::move(key), access);
  return ERROR_SUCCESS;
}

LONG RegOpenKey(HKEY hKey, LPCSTR subKey, PHKEY result) {
  if (subKey && *subKey) return RegOpenKeyEx(hKey, subKey, 0, KEY_ALL_ACCESS, result);
  // Nothing can be created here: with a null path RegCreateKey just checks hKey and returns it.
  return RegCreateKey(hKey, nullptr, result);
}

LONG RegCloseKey(HKEY hKey) {
  std::lock_guard lock(g_registryMutex);
  if (IsPredefined(hKey)) return ERROR_SUCCESS;
  HandleSlot* slot = FindSlot(hKey);
  if (!slot) return ERROR_INVALID_HANDLE;
  slot->inUse = false;
  slot->key.reset();
  // The new generation makes every copy of the closed handle stale. Zero is skipped on wrap-around
  // because a handle with a zero high half could be null or look predefined.
  if (++slot->generation == 0) slot->generation = 1;
  g_freeSlots.push_back(static_cast<std::uint32_t>(slot - g_slots.data()));
  return ERROR_SUCCESS;
}

LONG RegQueryValueEx(HKEY hKey, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
  std::lock_guard lock(g_registryMutex);
  OpenKey base;
  if (LONG rc = Resolve(hKey, base); rc != ERROR_SUCCESS) return rc;
  if (!(base.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  const RegistryValue* value = base.key->FindValue(NameOrDefault(valueName));
  if (!value) return ERROR_FILE_NOT_FOUND;
  // Set before the data is copied, so the caller learns the type even when the buffer is too
  // small.
  if (type) *type = value->type;
  return CopyData(value->data, data, dataSize);
}

LONG RegSetValueEx(HKEY hKey, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize) {
  std::lock_guard lock(g_registryMutex);
  OpenKey base;
  if (LONG rc = Resolve(hKey, base); rc != ERROR_SUCCESS) return rc;
  if (!(base.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  const std::string_view name = NameOrDefault(valueName);
  if ((!data && dataSize > 0) || dataSize > kRegistryMaxValueSize || name.size() > kRegistryMaxValueNameLength)
    return ERROR_INVALID_PARAMETER;
  // Asked before SetValue, so when the store is full the old value stays in place.
  if (!HasRoomFor(name.size(), dataSize)) return ERROR_NO_SYSTEM_RESOURCES;
  base.key->SetValue(name, type, std::string(reinterpret_cast<const char*>(data), data ? dataSize : 0));
  AfxGetRegistryStore().OnChanged();
  return ERROR_SUCCESS;
}

LONG RegDeleteValue(HKEY hKey, LPCSTR valueName) {
  std::lock_guard lock(g_registryMutex);
  OpenKey base;
  if (LONG rc = Resolve(hKey, base); rc != ERROR_SUCCESS) return rc;
  if (!(base.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  if (!base.key->RemoveValue(NameOrDefault(valueName))) return ERROR_FILE_NOT_FOUND;
  AfxGetRegistryStore().OnChanged();
  return ERROR_SUCCESS;
}

LONG RegDeleteKey(HKEY hKey, LPCSTR subKey) {
  std::lock_guard lock(g_registryMutex);
  return DeleteKey(hKey, subKey, false);
}

LONG RegDeleteTree(HKEY hKey, LPCSTR subKey) {
  std::lock_guard lock(g_registryMutex);
  return DeleteKey(hKey, subKey, true);
}

LONG RegEnumKeyEx(HKEY hKey, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD, LPSTR keyClass, LPDWORD classSize,
                  FILETIME*) {
  std::lock_guard lock(g_registryMutex);
  OpenKey base;
  if (LONG rc = Resolve(hKey, base); rc != ERROR_SUCCESS) return rc;
  if (!(base.access & KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
  if (index >= base.key->subKeys.size()) return ERROR_NO_MORE_ITEMS;
  // The index is a position in the current order, so deleting a subkey moves later ones down by
  // one. A caller that deletes while enumerating should keep asking for index 0 or work from the
  // end.
  const RegistryKey& child = *NthEntry(base.key->subKeys, index)->second;
  if (LONG rc = CopyName(child.name, name, nameSize); rc != ERROR_SUCCESS) return rc;
  ClearClass(keyClass, classSize);
  return ERROR_SUCCESS;
}

LONG RegEnumKey(HKEY hKey, DWORD index, LPSTR name, DWORD nameSize) {
  // nameSize is this function's own copy, so the caller gets the name but not its length.
  return RegEnumKeyEx(hKey, index, name, &nameSize, nullptr, nullptr, nullptr, nullptr);
}

LONG RegEnumValue(HKEY hKey, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD, LPDWORD type, LPBYTE data,
                  LPDWORD dataSize) {
  std::lock_guard lock(g_registryMutex);
  OpenKey base;
  if (LONG rc = Resolve(hKey, base); rc != ERROR_SUCCESS) return rc;
  if (!(base.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  if (index >= base.key->values.size()) return ERROR_NO_MORE_ITEMS;
  const RegistryValue& value = NthEntry(base.key->values, index)->second;
  // The name is copied first and *nameSize then holds its length. If the data buffer proves too
  // small, the caller must set *nameSize to the buffer size again before retrying.
  if (LONG rc = CopyName(value.name, name, nameSize); rc != ERROR_SUCCESS) return rc;
  if (type) *type = value.type;
  return CopyData(value.data, data, dataSize);
}

LONG RegQueryInfoKey(HKEY hKey, LPSTR keyClass, LPDWORD classSize, LPDWORD, LPDWORD subKeys, LPDWORD maxSubKeyLength,
                     LPDWORD maxClassLength, LPDWORD values, LPDWORD maxValueNameLength, LPDWORD maxValueLength,
                     LPDWORD securityDescriptorSize, FILETIME*) {
  std::lock_guard lock(g_registryMutex);
  OpenKey base;
  if (LONG rc = Resolve(hKey, base); rc != ERROR_SUCCESS) return rc;
  if (!(base.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  const RegistryKey& key = *base.key;
  // Lengths are taken from the names as created, without terminator, so a caller adds one to size
  // a buffer for RegEnumKeyEx or RegEnumValue.
  std::size_t longestKey = 0, longestName = 0, longestData = 0;
  for (const auto& [folded, child] : key.subKeys) longestKey = std::max(longestKey, child->name.size());
  for (const auto& [folded, value] : key.values) {
    longestName = std::max(longestName, value.name.size());
    longestData = std::max(longestData, value.data.size());
  }
  ClearClass(keyClass, classSize);
  if (subKeys) *subKeys = static_cast<DWORD>(key.subKeys.size());
  if (maxSubKeyLength) *maxSubKeyLength = static_cast<DWORD>(longestKey);
  if (maxClassLength) *maxClassLength = 0;
  if (values) *values = static_cast<DWORD>(key.values.size());
  if (maxValueNameLength) *maxValueNameLength = static_cast<DWORD>(longestName);
  if (maxValueLength) *maxValueLength = static_cast<DWORD>(longestData);
  if (securityDescriptorSize) *securityDescriptorSize = 0;
  return ERROR_SUCCESS;
}

LONG RegQueryValue(HKEY hKey, LPCSTR subKey, LPSTR value, LPLONG valueSize) {
  std::lock_guard lock(g_registryMutex);
  OpenKey base;
  std::vector<std::string_view> names;
  if (LONG rc = Resolve(hKey, base); rc != ERROR_SUCCESS) return rc;
  if (!(base.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  if (LONG rc = SplitPath(subKey, names); rc != ERROR_SUCCESS) return rc;
  std::shared_ptr<RegistryKey> key;
  if (LONG rc = FindPath(base.key, names, key); rc != ERROR_SUCCESS) return rc;
  std::string text;
  const RegistryValue* stored = key->FindValue({});
  // A default value of another type reads as empty text. String data is cut at its first zero
  // byte, or taken whole when it has none.
  if (stored && (stored->type == REG_SZ || stored->type == REG_EXPAND_SZ))
    text = stored->data.substr(0, stored->data.find('\0'));
  // Exactly one terminator is added back and counted, so "abc" needs 4 bytes and a missing value
  // needs 1.
  text += '\0';
  if (value && !valueSize) return ERROR_INVALID_PARAMETER;
  if (!valueSize) return ERROR_SUCCESS;
  // The size is signed here. Without this test, -1 would turn into 4294967295 and pass CopyData's
  // check as a huge buffer.
  if (*valueSize < 0) return ERROR_INVALID_PARAMETER;
  DWORD size = static_cast<DWORD>(*valueSize);
  const LONG rc = CopyData(text, reinterpret_cast<LPBYTE>(value), &size);
  *valueSize = static_cast<LONG>(size);
  return rc;
}

LONG RegSetValue(HKEY hKey, LPCSTR subKey, DWORD type, LPCSTR data, DWORD) {
  std::lock_guard lock(g_registryMutex);
  if (type != REG_SZ || !data) return ERROR_INVALID_PARAMETER;
  OpenKey base;
  std::vector<std::string_view> names;
  if (LONG rc = Resolve(hKey, base); rc != ERROR_SUCCESS) return rc;
  if (LONG rc = SplitPath(subKey, names); rc != ERROR_SUCCESS) return rc;
  if (names.empty() && !(base.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  // The terminator is stored with the text, so "abc" takes 4 bytes.
  const std::size_t length = std::strlen(data) + 1;
  if (length > kRegistryMaxValueSize) return ERROR_INVALID_PARAMETER;
  // Asked before CreatePath, so a full store does not end up with new keys that lack their value.
  if (!HasRoomFor(0, length)) return ERROR_NO_SYSTEM_RESOURCES;
  std::shared_ptr<RegistryKey> key;
  bool created = false;
  if (LONG rc = CreatePath(base, names, key, created); rc != ERROR_SUCCESS) return rc;
  key->SetValue({}, REG_SZ, std::string(data, length));
  AfxGetRegistryStore().OnChanged();
  return ERROR_SUCCESS;
}

// The handle is only checked for validity; whichever key it names, the whole store is written.
LONG RegFlushKey(HKEY hKey) {
  std::lock_guard lock(g_registryMutex);
  OpenKey base;
  if (LONG rc = Resolve(hKey, base); rc != ERROR_SUCCESS) return rc;
  return AfxGetRegistryStore().Flush() ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

CRegistryWriteBatch::CRegistryWriteBatch() {
  std::lock_guard lock(g_registryMutex);
  ++g_openBatches;
}

// The result is dropped here, so a caller that must know whether the write succeeded calls Commit
// itself.
CRegistryWriteBatch::~CRegistryWriteBatch() { Commit(); }

bool CRegistryWriteBatch::Commit() {
  std::lock_guard lock(g_registryMutex);
  // Makes a second call, or the destructor after Commit, harmless: the batch is counted down once.
  // It returns true even if the first call's write failed.
  if (!m_open) return true;
  m_open = false;
  // With two batches open, the first to end takes the count from 2 to 1 and returns; the second
  // takes it to 0 and writes for both.
  if (--g_openBatches > 0) return true;
  return AfxGetRegistryStore().Flush();
}
