// The registry's key tree, its text format and the in-memory and file
// stores.
#include "platform/shell/RegistryStore.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/CFile.h"
#include "platform/base/CSafeSaveFile.h"
#include "platform/base/Debug.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Paths.h"

namespace {

// Indexed by RegistryRoot, so the order must match that enum. SerializeRegistryText writes these
// names and ReadHeaderPath turns a matching index back into a root.
constexpr const char* kRootNames[kRegistryRootCount] = {
    "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS"};

constexpr DWORD kTypeString = 1;  // REG_SZ
constexpr DWORD kTypeDword = 4;   // REG_DWORD

constexpr char kHexDigits[] = "0123456789abcdef";

// Folds only a to z, independent of the locale. Bytes from 0x80 up pass through unchanged, so
// non-ASCII letters match only when their bytes are identical.
char FoldChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldChar(a[i]) != FoldChar(b[i])) return false;
  return true;
}

// Marks the whole subtree, because a handle may share ownership of any key in it and keep that key
// alive after the tree lets go.
void MarkDeleted(RegistryKey& key) {
  key.deleted = true;
  for (auto& [folded, child] : key.subKeys) MarkDeleted(*child);
}

void AppendHexByte(std::string& out, unsigned char byte) {
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 0xF];
}

// Returns -1 for anything that is not a hex digit. Both cases are accepted, although the writer
// emits lower case only.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<unsigned char> ParseHexByte(std::string_view text) {
  // Callers pass a substr of up to two characters, which comes back shorter near the end of a
  // line. This check turns such a cut-off escape into a failure.
  if (text.size() != 2) return std::nullopt;
  const int high = HexValue(text[0]);
  const int low = HexValue(text[1]);
  if (high < 0 || low < 0) return std::nullopt;
  return static_cast<unsigned char>(high * 16 + low);
}

// 1 to 8 hex digits, as a DWORD.
std::optional<DWORD> ParseHexNumber(std::string_view text) {
  // Eight digits fill 32 bits exactly, so the limit also keeps the multiplication below from
  // overflowing.
  if (text.empty() || text.size() > 8) return std::nullopt;
  DWORD value = 0;
  for (char c : text) {
    const int digit = HexValue(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<DWORD>(digit);
  }
  return value;
}

// Takes an unsigned char so that bytes from 0x80 up compare as large numbers, not negative ones.
// Space counts as plain, DEL (0x7F) does not.
bool IsPlainByte(unsigned char c) { return c >= 0x20 && c < 0x7F; }

// ---- Writing ----

void AppendKeyNameEscaped(std::string& out, std::string_view name) {
  for (unsigned char c : name) {
    // '%' is escaped as well because it starts an escape: "50%" is written as "50%25". A ']' can
    // stay as it is, since the reader strips only the last character of the header line.
    if (IsPlainByte(c) && c != '%') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      AppendHexByte(out, c);
    }
  }
}

void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  // Line breaks are not plain bytes, so a newline becomes \x0a and a value always stays on one
  // line, which the line-by-line reader relies on.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (IsPlainByte(c)) {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      AppendHexByte(out, c);
    }
  }
  out += '"';
}

void AppendValue(std::string& out, const RegistryValue& value) {
  // The value with an empty name is the key's default value and is written as a bare @.
  if (value.name.empty())
    out += '@';
  else
    AppendQuoted(out, value.name);
  out += '=';
  const std::string& data = value.data;
  // Exactly one terminating zero is dropped here and ReadValueLine puts one back. Data "ab"
  // followed by two zeros is written as "ab\x00". A string without a final zero falls through to
  // the hex form, so its bytes survive unchanged.
  if (value.type == kTypeString && !data.empty() && data.back() == '\0') {
    out += "sz:";
    AppendQuoted(out, std::string_view(data).substr(0, data.size() - 1));
  } else if (value.type == kTypeDword && data.size() == 4) {
    DWORD number = 0;
    // The data holds the number low byte first, so it is assembled from the last byte down: 0a 00
    // 00 00 gives 0x0000000a.
    for (int i = 3; i >= 0; --i) number = (number << 8) | static_cast<unsigned char>(data[i]);
    out += "dword:";
    for (int shift = 28; shift >= 0; shift -= 4) out += kHexDigits[(number >> shift) & 0xF];
  } else {
    out += "hex(";
    bool leading = true;
    for (int shift = 28; shift >= 0; shift -= 4) {
      const DWORD digit = (value.type >> shift) & 0xF;
      // Skips leading zeros but always keeps the last digit: type 0x10 is written as "10" and type
      // 0 as "0", never as an empty pair of brackets, which the reader would refuse.
      if (digit == 0 && leading && shift > 0) continue;
      leading = false;
      out += kHexDigits[digit];
    }
    out += "):";
    for (std::size_t i = 0; i < data.size(); ++i) {
      if (i > 0) out += ',';
      AppendHexByte(out, static_cast<unsigned char>(data[i]));
    }
  }
  out += '\n';
}

void AppendKey(std::string& out, const RegistryKey& key, std::string& path, bool isRoot) {
  // A key that has subkeys but no values needs no header, because the headers further down
  // recreate it. An empty root is left out as well, since every store has its roots from the
  // start.
  if (!key.values.empty() || (key.subKeys.empty() && !isRoot)) {
    out += '[';
    out += path;
    out += "]\n";
    for (const auto& [folded, value] : key.values) AppendValue(out, value);
  }
  for (const auto& [folded, child] : key.subKeys) {
    // One path buffer is shared by the whole recursion. Each child appends its part, and the
    // buffer is cut back to this length before the next sibling.
    const std::size_t length = path.size();
    path += '\\';
    AppendKeyNameEscaped(path, child->name);
    AppendKey(out, *child, path, false);
    path.resize(length);
  }
}

// ---- Reading ----

// A quoted, escaped string starting at text[pos] == '"'; on success pos is
// just past the closing quote.
std::optional<std::string> ReadQuoted(std::string_view text, std::size_t& pos, const char*& reason) {
  std::string result;
  // Steps over the opening quote without checking it; the callers have already made sure it is
  // there.
  ++pos;
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == '"') {
      ++pos;
      return result;
    }
    if (c == '\\') {
      // A backslash as the very last character has nothing to escape, so the string is reported as
      // unterminated.
      if (pos + 1 >= text.size()) break;
      const char next = text[pos + 1];
      if (next == '"' || next == '\\') {
        result += next;
        pos += 2;
      } else if (next == 'x') {
        // pos + 1 is inside the text, so pos + 2 is at most its size and substr cannot throw. Too
        // few digits give a short piece, which ParseHexByte refuses.
        const auto byte = ParseHexByte(text.substr(pos + 2, 2));
        if (!byte) {
          reason = "bad \\x escape";
          return std::nullopt;
        }
        result += static_cast<char>(*byte);
        pos += 4;
      } else {
        reason = "unknown escape";
        return std::nullopt;
      }
    } else {
      result += c;
      ++pos;
    }
  }
  reason = "unterminated string";
  return std::nullopt;
}

// The path of a header's key below its root, or the reason it is damaged.
std::optional<std::vector<std::string>> ReadHeaderPath(std::string_view inner, int& root, const char*& reason) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = inner.find('\\', start);
    parts.push_back(inner.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    // The extra one is for the root name, so 512 levels below the root give 513 parts and still
    // pass. Checking inside the loop stops an overlong header early.
    if (parts.size() > kRegistryMaxKeyDepth + 1) {
      reason = "key nested too deeply";
      return std::nullopt;
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  root = -1;
  // Root names match in any letter case, like all key names.
  for (int i = 0; i < kRegistryRootCount; ++i)
    if (EqualNoCase(parts[0], kRootNames[i])) root = i;
  if (root < 0) {
    reason = "unknown root key";
    return std::nullopt;
  }
  std::vector<std::string> names;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    std::string name;
    const std::string_view part = parts[i];
    for (std::size_t pos = 0; pos < part.size(); ++pos) {
      if (part[pos] != '%') {
        name += part[pos];
        continue;
      }
      // Reads the two digits after the '%'. Together with the loop's own step, the pos += 2 below
      // moves past all three characters of an escape such as "%25".
      const auto byte = ParseHexByte(part.substr(pos + 1, 2));
      if (!byte) {
        reason = "bad % escape in key name";
        return std::nullopt;
      }
      name += static_cast<char>(*byte);
      pos += 2;
    }
    // Checked after decoding, so a separator or zero byte written as %5c or %00 is refused too.
    // The explicit length of 2 is needed for the set to include the zero byte. An empty name comes
    // from a doubled or trailing backslash.
    if (name.empty() || name.size() > kRegistryMaxKeyNameLength ||
        name.find_first_of(std::string_view("\\\0", 2)) != std::string::npos) {
      reason = "bad key name";
      return std::nullopt;
    }
    names.push_back(std::move(name));
  }
  return names;
}

std::optional<RegistryValue> ReadValueLine(std::string_view line, const char*& reason) {
  RegistryValue value;
  std::size_t pos = 0;
  // ParseRegistryText passes only lines that start with '@' or a quote, so line[0] exists, and in
  // the other branch ReadQuoted does start at a quote.
  if (line[0] == '@') {
    pos = 1;
  } else {
    auto name = ReadQuoted(line, pos, reason);
    if (!name) return std::nullopt;
    if (name->size() > kRegistryMaxValueNameLength || name->find('\0') != std::string::npos) {
      reason = "bad value name";
      return std::nullopt;
    }
    value.name = std::move(*name);
  }
  if (pos >= line.size() || line[pos] != '=') {
    reason = "missing '='";
    return std::nullopt;
  }
  const std::string_view data = line.substr(pos + 1);
  if (data.starts_with("sz:\"")) {
    // Index 3 is the opening quote after "sz:". ReadQuoted moves it past the closing quote, so
    // anything but the end of the line there is stray text.
    std::size_t at = 3;
    auto text = ReadQuoted(data, at, reason);
    if (!text) return std::nullopt;
    if (at != data.size()) {
      reason = "text after string";
      return std::nullopt;
    }
    value.type = kTypeString;
    value.data = std::move(*text);
    // Restores the terminating zero that AppendValue left out. It counts towards the size limit
    // checked at the end.
    value.data += '\0';
  } else if (data.starts_with("dword:")) {
    const std::string_view digits = data.substr(6);
    const auto number = ParseHexNumber(digits);
    // ParseHexNumber also takes shorter numbers, so the full width is required separately:
    // "dword:a" is damaged, "dword:0000000a" is ten.
    if (digits.size() != 8 || !number) {
      reason = "bad dword";
      return std::nullopt;
    }
    value.type = kTypeDword;
    // Stores the low byte first, the reverse of what AppendValue does.
    for (int i = 0; i < 4; ++i) value.data += static_cast<char>((*number >> (8 * i)) & 0xFF);
  } else if (data.starts_with("hex(")) {
    const std::size_t close = data.find("):");
    // The type sits between "hex(" and the first "):". An empty type, or one of more than eight
    // digits, is refused by ParseHexNumber.
    const auto type = close == std::string_view::npos ? std::nullopt : ParseHexNumber(data.substr(4, close - 4));
    if (!type) {
      reason = "bad value type";
      return std::nullopt;
    }
    value.type = *type;
    const std::string_view bytes = data.substr(close + 2);
    // Each byte takes two digits and all but the last a comma, so n bytes take 3n - 1 characters:
    // "01,ff,00" has 8, and (8 + 1) / 3 gives 3. Nothing after the colon is valid and means empty
    // data.
    if (!bytes.empty() && (bytes.size() + 1) % 3 != 0) {
      reason = "bad hex bytes";
      return std::nullopt;
    }
    const std::size_t count = bytes.empty() ? 0 : (bytes.size() + 1) / 3;
    // Tested before reserve, so an oversized line is refused before memory is set aside for its
    // bytes.
    if (count > kRegistryMaxValueSize) {
      reason = "value too large";
      return std::nullopt;
    }
    value.data.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      const auto byte = ParseHexByte(bytes.substr(3 * i, 2));
      // Byte i starts at 3i and its comma is at 3i + 2. The last byte has no comma, and looking
      // for one would read past the end.
      if (!byte || (i + 1 < count && bytes[3 * i + 2] != ',')) {
        reason = "bad hex bytes";
        return std::nullopt;
      }
      value.data += static_cast<char>(*byte);
    }
  } else {
    reason = "unknown value kind";
    return std::nullopt;
  }
  if (value.data.size() > kRegistryMaxValueSize) {
    reason = "value too large";
    return std::nullopt;
  }
  return value;
}

void ReportBadLine(std::size_t lineNumber, const char* reason) {
  const std::string message =
      "registry: line " + std::to_string(lineNumber) + " skipped: " + reason + "\n";
  OutputDebugString(message.c_str());
}

// Atomic, so stores created on different threads still get different serials.
std::atomic<std::uint64_t> g_nextSerial{1};

CRegistryStore& BuiltInStore() {
  static CRegistryStore store;
  return store;
}

// Null means that the built-in store is in use. The pointer does not own the store it names.
CRegistryStore* g_installedStore = nullptr;


// ---- The file ----

enum class FileState { Missing, Clean, Damaged, Unreadable };

// The file's bytes, read through its own name: a path with characters
// outside the ANSI code page must still open.
FileState ReadRegistryFile(const std::string& path, const RegistryLimits& limits, std::string& text) {
  struct stat info;
  // Only ENOENT counts as missing. Any other failure, such as a folder that may not be searched,
  // must not pass for an empty registry, because a later save would then start from nothing.
  if (::stat(path.c_str(), &info) != 0) return errno == ENOENT ? FileState::Missing : FileState::Unreadable;
  try {
    CFile file;
    if (!file.OpenNative(path, CFile::modeRead | CFile::shareDenyNone)) return FileState::Unreadable;
    const DWORD length = file.GetLength();
    // Refused before the buffer is allocated, so the limit also bounds the memory used here.
    if (length > limits.fileBytes) return FileState::Unreadable;
    text.assign(static_cast<std::size_t>(length), '\0');
    // Read may return fewer bytes than the length asked for, so the text is cut to what arrived
    // and no zero padding reaches the parser.
    text.resize(file.Read(text.data(), static_cast<UINT>(text.size())));
  } catch (CFileException&) {
    return FileState::Unreadable;
  } catch (const std::bad_alloc&) {
    return FileState::Unreadable;
  }
  // Clean means only that the bytes were read. Whether their lines are intact is decided by
  // LoadRegistryText.
  return FileState::Clean;
}

void ClearStore(CRegistryStore& store) {
  for (int i = 0; i < kRegistryRootCount; ++i) store.Root(static_cast<RegistryRoot>(i)).Clear();
}

// Loads text into an empty store. A text that needs more than the limits,
// or more memory than there is, leaves the store empty and is Unreadable.
FileState LoadRegistryText(std::string_view text, const RegistryLimits& limits, CRegistryStore& store) {
  RegistryLoadBudget budget(limits);
  try {
    const bool clean = ParseRegistryText(text, store, &budget);
    // The parser returns false both for damaged lines and for an exceeded budget, so the budget is
    // asked first. Damage keeps what was loaded; an exceeded budget does not.
    if (!budget.Exceeded()) return clean ? FileState::Clean : FileState::Damaged;
  } catch (const std::bad_alloc&) {
  }
  // Reached after an exceeded budget or a failed allocation. Either leaves a partly filled tree,
  // which must not be taken for the file's contents.
  ClearStore(store);
  return FileState::Unreadable;
}

// Charges what ParseRegistryText would charge for the same tree. Roots are not charged there
// either, as they exist before loading.
bool CountKey(const RegistryKey& key, RegistryLoadBudget& budget) {
  for (const auto& [folded, value] : key.values)
    if (!budget.TakeValue(value.name.size(), value.data.size())) return false;
  for (const auto& [folded, child] : key.subKeys)
    if (!budget.TakeKey(child->name.size()) || !CountKey(*child, budget)) return false;
  return true;
}

// Whether loading the store back stays within the limits.
bool FitsBudget(const CRegistryStore& store, const RegistryLimits& limits) {
  RegistryLoadBudget budget(limits);
  for (int i = 0; i < kRegistryRootCount; ++i)
    if (!CountKey(store.Root(static_cast<RegistryRoot>(i)), budget)) return false;
  return true;
}

bool SameValue(const RegistryValue& a, const RegistryValue& b) { return a.type == b.type && a.data == b.data; }

// Applies what changed from base to current onto target: values set or
// removed, keys added or removed. A key another writer removed comes back
// only when this process changed something inside it. base is null for a
// key this process made.
void ApplyChanges(const RegistryKey* base, const RegistryKey& current, RegistryKey& target) {
  // A value is written only if it differs from base. With 1 in base, 2 here and 3 in target, the
  // result is 2; with 1 both in base and here, the other writer's 3 stays.
  for (const auto& [folded, value] : current.values) {
    const RegistryValue* before = base ? base->FindValue(value.name) : nullptr;
    if (!before || !SameValue(*before, value)) target.SetValue(value.name, value.type, value.data);
  }
  if (base) {
    // A name in base but not in current was removed by this process. Names that only target has
    // were added by another writer and are left alone.
    for (const auto& [folded, value] : base->values)
      if (!current.FindValue(value.name)) target.RemoveValue(value.name);
    for (const auto& [folded, child] : base->subKeys)
      if (!current.FindSubKey(child->name)) target.RemoveSubKey(child->name);
  }
  for (const auto& [folded, child] : current.subKeys) {
    const std::shared_ptr<RegistryKey> before = base ? base->FindSubKey(child->name) : nullptr;
    std::shared_ptr<RegistryKey> there = target.FindSubKey(child->name);
    if (!there) {
      // The key is gone from target and unchanged here since base, so the other writer's removal
      // stands. The comparison covers the whole subtree.
      if (before && *before == *child) continue;
      there = target.FindOrAddSubKey(child->name);
    }
    ApplyChanges(before.get(), *child, *there);
  }
}

// Changes target, in place, into a copy of source; keys that stay keep
// their objects, so open handles to them stay valid.
void MakeEqual(RegistryKey& target, const RegistryKey& source) {
  // Names are gathered first and removed afterwards, because erasing an entry while the loop
  // stands on it would invalidate the iterator.
  std::vector<std::string> gone;
  for (const auto& [folded, value] : target.values)
    if (!source.FindValue(value.name)) gone.push_back(value.name);
  for (const std::string& name : gone) target.RemoveValue(name);
  for (const auto& [folded, value] : source.values) {
    const RegistryValue* mine = target.FindValue(value.name);
    if (!mine || !SameValue(*mine, value) || mine->name != value.name) {
      // SetValue keeps the spelling of an existing value, so a value whose spelling differs is
      // removed first: "count" becomes "Count" only by being created anew. The pointer in mine
      // must not be used after this.
      if (mine && mine->name != value.name) target.RemoveValue(value.name);
      target.SetValue(value.name, value.type, value.data);
    }
  }
  gone.clear();
  for (const auto& [folded, child] : target.subKeys)
    if (!source.FindSubKey(child->name)) gone.push_back(child->name);
  for (const std::string& name : gone) target.RemoveSubKey(name);
  for (const auto& [folded, child] : source.subKeys) MakeEqual(*target.FindOrAddSubKey(child->name), *child);
}

// Creates the missing folders of the path, closed to other users.
bool MakePrivateFolders(const std::filesystem::path& folder) {
  std::error_code error;
  // An empty folder means the path is a bare file name, so there is nothing to create.
  if (folder.empty() || std::filesystem::is_directory(folder, error)) return true;
  // Parents are made first, since mkdir creates one level only. Comparing the parent with the
  // folder ends the recursion at "/", which is its own parent.
  if (folder.has_parent_path() && folder.parent_path() != folder && !MakePrivateFolders(folder.parent_path()))
    return false;
  // Another program may create the folder between the check above and mkdir. That counts as
  // success, unless something other than a folder has the name.
  return ::mkdir(folder.c_str(), 0700) == 0 || (errno == EEXIST && std::filesystem::is_directory(folder, error));
}

bool WriteRegistryFile(const std::string& path, const std::string& text) {
  try {
    CSafeSaveFile file;
    // Settings name recent documents and folders: no one else's to read.
    file.SetNewFileMode(0600);
    file.LimitReplacedMode(0600);
    if (!file.OpenNative(path, CFile::modeCreate | CFile::modeWrite)) return false;
    file.Write(text.data(), static_cast<UINT>(text.size()));
    return file.Commit(nullptr) != FALSE;
  } catch (CFileException&) {
    return false;
  }
}

}  // namespace

std::string FoldRegistryName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = FoldChar(c);
  return folded;
}

std::shared_ptr<RegistryKey> RegistryKey::FindSubKey(std::string_view keyName) const {
  const auto it = subKeys.find(FoldRegistryName(keyName));
  return it == subKeys.end() ? nullptr : it->second;
}

// Adding a key here does not check the name or the depth; ReadHeaderPath does that for keys that
// come from a file.
std::shared_ptr<RegistryKey> RegistryKey::FindOrAddSubKey(std::string_view keyName, bool* created) {
  std::string folded = FoldRegistryName(keyName);
  const auto it = subKeys.find(folded);
  if (created) *created = it == subKeys.end();
  if (it != subKeys.end()) return it->second;
  // Made whole before it joins the tree, so that running out of memory
  // leaves no empty slot behind.
  auto key = std::make_shared<RegistryKey>();
  key->name = std::string(keyName);
  // A plain pointer, because the parent owns the child through subKeys; a shared pointer back
  // would form a cycle that is never freed.
  key->parent = this;
  key->depth = depth + 1;
  subKeys.emplace(std::move(folded), key);
  return key;
}

// The pointer refers into the map. It stays valid while other values come and go, but not once
// this value is removed or the key cleared.
const RegistryValue* RegistryKey::FindValue(std::string_view valueName) const {
  const auto it = values.find(FoldRegistryName(valueName));
  return it == values.end() ? nullptr : &it->second;
}

void RegistryKey::SetValue(std::string_view valueName, DWORD type, std::string data) {
  // An existing value keeps its first spelling and takes the new type and data: setting "count"
  // over "Count" leaves the name "Count".
  auto [it, inserted] = values.try_emplace(FoldRegistryName(valueName));
  if (inserted) it->second.name = std::string(valueName);
  it->second.type = type;
  it->second.data = std::move(data);
}

bool RegistryKey::RemoveValue(std::string_view valueName) { return values.erase(FoldRegistryName(valueName)) > 0; }

bool RegistryKey::RemoveSubKey(std::string_view keyName) {
  const auto it = subKeys.find(FoldRegistryName(keyName));
  if (it == subKeys.end()) return false;
  // Marked before the erase, which may free the subtree if no handle shares it.
  MarkDeleted(*it->second);
  subKeys.erase(it);
  return true;
}

// The key's own deleted flag stays as it is, so handles to it, a root's included, keep working.
void RegistryKey::Clear() {
  for (auto& [folded, child] : subKeys) MarkDeleted(*child);
  subKeys.clear();
  values.clear();
}

bool operator==(const RegistryKey& a, const RegistryKey& b) {
  if (a.name != b.name || a.values.size() != b.values.size() || a.subKeys.size() != b.subKeys.size()) return false;
  // Both maps are ordered by folded name, so equal keys line up pairwise. The size check above
  // keeps the second iterator from running past its end. The deleted flag, parent and depth play
  // no part.
  for (auto ia = a.values.begin(), ib = b.values.begin(); ia != a.values.end(); ++ia, ++ib) {
    if (ia->first != ib->first || ia->second.name != ib->second.name || ia->second.type != ib->second.type ||
        ia->second.data != ib->second.data)
      return false;
  }
  for (auto ia = a.subKeys.begin(), ib = b.subKeys.begin(); ia != a.subKeys.end(); ++ia, ++ib) {
    if (ia->first != ib->first || !(*ia->second == *ib->second)) return false;
  }
  return true;
}

CRegistryStore::CRegistryStore() : m_serial(g_nextSerial++) {
  for (int i = 0; i < kRegistryRootCount; ++i) {
    m_roots[i] = std::make_shared<RegistryKey>();
    m_roots[i]->name = kRootNames[i];
  }
}

CRegistryStore::~CRegistryStore() {
  // A handle may keep a key alive after its store is gone; the mark lets it find out. The parent
  // pointers must not be followed then.
  for (auto& root : m_roots) MarkDeleted(*root);
}

bool operator==(const CRegistryStore& a, const CRegistryStore& b) {
  for (int i = 0; i < kRegistryRootCount; ++i)
    if (!(*a.m_roots[i] == *b.m_roots[i])) return false;
  return true;
}

// The maps are ordered, so equal stores give identical text. The first line is a comment, which
// the parser skips.
std::string SerializeRegistryText(const CRegistryStore& store) {
  std::string out = "; tessivo registry\n";
  for (int i = 0; i < kRegistryRootCount; ++i) {
    std::string path = kRootNames[i];
    AppendKey(out, store.Root(static_cast<RegistryRoot>(i)), path, true);
  }
  return out;
}

bool RegistryLoadBudget::TakeKey(std::size_t nameLength) {
  ++m_keys;
  // A flat 256 bytes stand for the bookkeeping of a key, so a key with an 8-letter name is charged
  // 264. This keeps many tiny keys from looking nearly free.
  m_bytes += nameLength + 256;
  return Check();
}

bool RegistryLoadBudget::TakeValue(std::size_t nameLength, std::size_t dataLength) {
  ++m_values;
  m_bytes += nameLength + dataLength + 128;
  return Check();
}

bool RegistryLoadBudget::Check() {
  // Exactly reaching a limit is still allowed. The flag is never reset, so a budget serves one
  // load or one count.
  if (m_keys > m_limits.keys || m_values > m_limits.values || m_bytes > m_limits.bytes) m_exceeded = true;
  return !m_exceeded;
}

bool ParseRegistryText(std::string_view text, CRegistryStore& store, RegistryLoadBudget* budget) {
  RegistryLoadBudget defaultBudget;
  if (budget == nullptr) budget = &defaultBudget;
  bool clean = true;
  std::shared_ptr<RegistryKey> current;
  std::size_t lineNumber = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // The last line need not end in a newline. A '\r' before the newline is dropped below, so
    // files with CRLF line ends load too.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == ';') continue;

    const char* reason = nullptr;
    if (line[0] == '[') {
      // Forgets the previous key before the header is checked. Otherwise the values under a
      // damaged header would land in the key above it.
      current = nullptr;
      if (line.size() < 2 || line.back() != ']') {
        reason = "bad header";
      } else {
        int root = -1;
        const auto names = ReadHeaderPath(line.substr(1, line.size() - 2), root, reason);
        if (names) {
          current = store.RootPointer(static_cast<RegistryRoot>(root));
          for (const std::string& name : *names) {
            bool created = false;
            current = current->FindOrAddSubKey(name, &created);
            // Only keys that did not exist yet are charged: if two of the three names on a path
            // are already there, the header costs one key.
            if (created && !budget->TakeKey(name.size())) return false;
          }
        }
      }
    } else if (line[0] == '"' || line[0] == '@') {
      if (!current) {
        reason = "value outside a valid key";
      } else if (auto value = ReadValueLine(line, reason)) {
        // Each value line is charged, even one that replaces an earlier value of the same name.
        if (!budget->TakeValue(value->name.size(), value->data.size())) return false;
        current->SetValue(value->name, value->type, std::move(value->data));
      }
    } else {
      reason = "unrecognised line";
    }
    if (reason) {
      clean = false;
      ReportBadLine(lineNumber, reason);
    }
  }
  return clean;
}

CRegistryStore& AfxGetRegistryStore() { return g_installedStore ? *g_installedStore : BuiltInStore(); }

CRegistryStore* AfxSetRegistryStore(CRegistryStore* store) {
  // Never null: with nothing installed it is the built-in store, and passing that back later has
  // the same effect as passing nullptr.
  CRegistryStore* previous = &AfxGetRegistryStore();
  g_installedStore = store;
  return previous;
}

CFileRegistryStore::CFileRegistryStore(std::string path, const RegistryLimits& limits)
    : m_path(std::move(path)), m_limits(limits), m_base(std::make_unique<CRegistryStore>()) {
  std::string text;
  FileState state = ReadRegistryFile(m_path, m_limits, text);
  // With no file, this tree and m_base both stay empty, so everything set from now on counts as
  // this process's change.
  if (state == FileState::Missing) return;
  if (state != FileState::Unreadable) state = LoadRegistryText(text, m_limits, *this);
  if (state == FileState::Unreadable) {
    OutputDebugString(("registry: cannot load " + m_path + "; it is left as it is\n").c_str());
    // Never set back to true, so for the life of this store every Save fails and the file is left
    // untouched.
    m_writable = false;
    return;
  }
  for (int i = 0; i < kRegistryRootCount; ++i) {
    const auto root = static_cast<RegistryRoot>(i);
    // m_base needs keys of its own. If it shared them with this tree, each change would show up in
    // both and ApplyChanges would find nothing to save.
    MakeEqual(m_base->Root(root), Root(root));
  }
  m_fileBytes = text.size();
}

// Flushes here while the tree is intact; the base destructor afterwards marks every key deleted.
CFileRegistryStore::~CFileRegistryStore() { Flush(); }

std::string CFileRegistryStore::DefaultPath() {
  std::filesystem::path base;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored like an unset one. Without a usable HOME the password
  // database is asked, and "/" is the last resort.
  if (config && config[0] == '/') {
    base = config;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
      const passwd* entry = getpwuid(getuid());
      home = entry ? entry->pw_dir : "/";
    }
    base = std::filesystem::path(home) / ".config";
  }
  return (base / "tessivo" / "registry.txt").string();
}

bool CFileRegistryStore::HasRoomFor(std::size_t nameLength, std::size_t dataLength) const {
  // The longest a value line can be written: every byte escaped as \xHH.
  const std::size_t line = 4 * (nameLength + dataLength) + 32;
  const std::size_t used = m_fileBytes + m_pendingBytes;
  // Testing used first keeps the subtraction from wrapping below zero, and subtracting instead of
  // adding line to used avoids an overflow there.
  if (used > m_limits.fileBytes || line > m_limits.fileBytes - used) return false;
  m_pendingBytes += line;
  return true;
}

void CFileRegistryStore::OnChanged() { m_dirty = true; }

// With nothing changed this succeeds without touching the file, even for a store that is not
// writable.
bool CFileRegistryStore::Flush() { return !m_dirty || Save(); }

bool CFileRegistryStore::Save() {
  if (!m_writable) return false;
  const std::filesystem::path folder = std::filesystem::path(m_path).parent_path();
  bool written = false;
  if (MakePrivateFolders(folder)) {
    // Saves of other running programs wait here, so that each one reads
    // what the last wrote.
    const int lock = ::open((m_path + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lock >= 0) {
      int locked;
      // A signal can interrupt the wait for the lock; only then is it tried again.
      while ((locked = ::flock(lock, LOCK_EX)) != 0 && errno == EINTR) {
      }
      if (locked == 0) {
        try {
          // Running out of memory is caught here so that the descriptor is still closed and the
          // lock released.
          written = SaveLocked();
        } catch (const std::bad_alloc&) {
          written = false;
        }
      }
      ::close(lock);
    }
  }
  if (!written) {
    OutputDebugString(("registry: cannot write " + m_path + "\n").c_str());
    return false;
  }
  // Cleared only after a successful write. After a failure the store stays dirty and the next
  // Flush tries again.
  m_dirty = false;
  return true;
}

bool CFileRegistryStore::SaveLocked() {
  std::string oldText;
  FileState state = ReadRegistryFile(m_path, m_limits, oldText);
  if (state == FileState::Unreadable) return false;
  auto merged = std::make_unique<CRegistryStore>();
  // A missing file leaves merged empty, so only what this store changed since m_base goes into the
  // new file.
  if (state != FileState::Missing) state = LoadRegistryText(oldText, m_limits, *merged);
  if (state == FileState::Unreadable) return false;
  for (int i = 0; i < kRegistryRootCount; ++i) {
    const auto root = static_cast<RegistryRoot>(i);
    // merged starts as what the file holds now, so changes by other programs are kept unless this
    // process changed the same value or removed it or its key.
    ApplyChanges(&m_base->Root(root), Root(root), merged->Root(root));
  }
  const std::string text = SerializeRegistryText(*merged);
  // What cannot be loaded again is not written: the next start would lose
  // every setting.
  if (text.size() > m_limits.fileBytes || !FitsBudget(*merged, m_limits)) return false;
  // The copy is written before the file itself. If it fails, the save is given up and the damaged
  // original stays as the only record of its lines.
  if (state == FileState::Damaged && !WriteRegistryFile(m_path + ".bad", oldText)) return false;
  if (!WriteRegistryFile(m_path, text)) return false;
  for (int i = 0; i < kRegistryRootCount; ++i) {
    const auto root = static_cast<RegistryRoot>(i);
    // Done only after the write succeeded, so a failed save leaves this tree and m_base as they
    // were. Changing the tree in place keeps handles to surviving keys working.
    MakeEqual(Root(root), merged->Root(root));
  }
  m_base = std::move(merged);
  // The real size replaces the estimate that HasRoomFor built up, so a value refused before the
  // write may fit after it.
  m_fileBytes = text.size();
  m_pendingBytes = 0;
  return true;
}
