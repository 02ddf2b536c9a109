// The tree of keys and typed values behind the registry calls: an in-memory
// store, a file-backed one, the text format the file is kept in, and the
// process-wide store the registry calls use.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/WinTypes.h"

// Limits shared by the registry calls and the file reader, so that whatever
// the calls accept the file can hold and read back.
constexpr std::size_t kRegistryMaxKeyNameLength = 255;
constexpr std::size_t kRegistryMaxValueNameLength = 16383;
constexpr std::size_t kRegistryMaxKeyDepth = 512;
constexpr std::size_t kRegistryMaxValueSize = 1024 * 1024;
constexpr std::size_t kRegistryMaxFileSize = 64 * 1024 * 1024;

// What loading one registry file may build. A file far below the size
// limit can still name millions of keys (a header 511 levels deep makes
// 511 of them), so the tree is measured as it grows: a file that needs more
// is treated as unreadable. The defaults hold any registry a program keeps
// its settings in many times over.
struct RegistryLimits {
  std::size_t fileBytes = kRegistryMaxFileSize;
  std::size_t keys = 100000;
  std::size_t values = 500000;
  std::size_t bytes = 256 * 1024 * 1024;  // names, data and bookkeeping
};

// Counts what a load builds against RegistryLimits.
class RegistryLoadBudget {
 public:
  explicit RegistryLoadBudget(const RegistryLimits& limits = {}) : m_limits(limits) {}
  // Counts one more key or value; false, from then on, once over a limit.
  bool TakeKey(std::size_t nameLength);
  bool TakeValue(std::size_t nameLength, std::size_t dataLength);
  bool Exceeded() const { return m_exceeded; }

 private:
  bool Check();

  RegistryLimits m_limits;
  std::size_t m_keys = 0;
  std::size_t m_values = 0;
  std::size_t m_bytes = 0;
  bool m_exceeded = false;
};

struct RegistryValue {
  std::string name;  // as first written
  DWORD type = 0;
  std::string data;  // the bytes exactly as written, whatever the type
};

// Names are looked up with ASCII letters folded to upper case and keep the
// spelling they were created with. The maps are ordered by the folded name,
// which is therefore the enumeration order of both subkeys and values.
struct RegistryKey {
  std::string name;
  std::map<std::string, std::shared_ptr<RegistryKey>> subKeys;
  std::map<std::string, RegistryValue> values;
  // Set on a key and its whole subtree when it leaves the tree; a handle
  // still holding it then fails instead of reaching a detached key.
  bool deleted = false;
  // Valid while the key is not deleted: a key in the tree has its parent in
  // the tree too. Null for a root.
  RegistryKey* parent = nullptr;
  std::size_t depth = 0;  // 0 for a root

  std::shared_ptr<RegistryKey> FindSubKey(std::string_view keyName) const;
  // The existing subkey of that name, or a new one.
  std::shared_ptr<RegistryKey> FindOrAddSubKey(std::string_view keyName, bool* created = nullptr);
  const RegistryValue* FindValue(std::string_view valueName) const;
  void SetValue(std::string_view valueName, DWORD type, std::string data);
  bool RemoveValue(std::string_view valueName);
  bool RemoveSubKey(std::string_view keyName);
  // Removes every subkey and value, keeping the key itself.
  void Clear();
};

// Same names (exact spelling), values and subtrees.
bool operator==(const RegistryKey& a, const RegistryKey& b);

std::string FoldRegistryName(std::string_view name);

enum class RegistryRoot { ClassesRoot, CurrentUser, LocalMachine, Users };
constexpr int kRegistryRootCount = 4;

// The in-memory store, which tests install one per test. Subclasses decide
// where changes go.
class CRegistryStore {
 public:
  CRegistryStore();
  virtual ~CRegistryStore();
  CRegistryStore(const CRegistryStore&) = delete;
  CRegistryStore& operator=(const CRegistryStore&) = delete;

  RegistryKey& Root(RegistryRoot root) { return *m_roots[static_cast<int>(root)]; }
  const RegistryKey& Root(RegistryRoot root) const { return *m_roots[static_cast<int>(root)]; }
  std::shared_ptr<RegistryKey> RootPointer(RegistryRoot root) const { return m_roots[static_cast<int>(root)]; }

  // Distinguishes this store from every other one created in the process,
  // including a later one at the same address.
  std::uint64_t Serial() const { return m_serial; }

  // Asked before a value is set through the registry calls; false refuses
  // it, because the store could no longer be written and read back. The
  // registry calls write the store (Flush) and ask once more before they
  // refuse, so a store may answer from an estimate that a write makes exact.
  virtual bool HasRoomFor(std::size_t nameLength, std::size_t dataLength) const { return true; }
  // Called after each change made through the registry calls. It should
  // be cheap: a program makes hundreds of changes in a row.
  virtual void OnChanged() {}
  // Writes what is not yet written; false when that failed.
  virtual bool Flush() { return true; }

  friend bool operator==(const CRegistryStore& a, const CRegistryStore& b);

 private:
  std::shared_ptr<RegistryKey> m_roots[kRegistryRootCount];
  std::uint64_t m_serial;
};

// The store kept in one text file, all four roots in it (HKEY_LOCAL_MACHINE
// being this user's stand-in for the machine's settings). Changes are kept
// in memory and written, through a safe save, by Flush: at the end of a
// batch of writes (CRegistryWriteBatch), each time the program's loop goes
// idle, at exit and when the store goes. A program writes hundreds of
// values when it saves its settings; rewriting the file for each of them
// made closing the program take the better part of a minute.
//
// Several running programs share the file. Each save takes a lock on
// "<file>.lock", reads the file again and writes back what it holds with
// this store's own changes since it last read or wrote it applied; the
// store then holds that merged tree, so it sees the others' changes too.
//
// A file that exists but cannot be read (not a regular file, too large, or
// needing more than RegistryLimits to load) is never overwritten, so a
// later fix can still recover it. A file with damaged lines loads what is
// intact; before a save drops those lines the original is kept as
// "<file>.bad". A save that would make the file too large to load again is
// refused, and HasRoomFor refuses values that would.
class CFileRegistryStore : public CRegistryStore {
 public:
  // Loads the file when it exists; damaged lines are skipped. The path is
  // a file-system (UTF-8) path, opened as it stands. A new file is created
  // 0600, and missing folders on its path 0700.
  explicit CFileRegistryStore(std::string path, const RegistryLimits& limits = {});
  // Writes what is not yet written.
  ~CFileRegistryStore() override;

  // $XDG_CONFIG_HOME/tessivo/registry.txt, with ~/.config when the variable
  // is unset or not absolute.
  static std::string DefaultPath();

  const std::string& Path() const { return m_path; }

  // Counts every value asked about as a line added to the file until the
  // next write, whether it then replaces a value or not.
  bool HasRoomFor(std::size_t nameLength, std::size_t dataLength) const override;
  // Notes the change; the file is written by Flush.
  void OnChanged() override;
  bool Flush() override;
  // Whether there are changes the file does not hold yet.
  bool HasUnwrittenChanges() const { return m_dirty; }

 private:
  bool Save();
  bool SaveLocked();

  std::string m_path;
  RegistryLimits m_limits;
  // The file as this store last read or wrote it: what differs from it in
  // this store are this process's changes.
  std::unique_ptr<CRegistryStore> m_base;
  std::size_t m_fileBytes = 0;
  // The room HasRoomFor has granted since the file was last written.
  mutable std::size_t m_pendingBytes = 0;
  bool m_dirty = false;
  bool m_writable = true;
};

// The text form of a store. Everything but the root headers is plain ASCII:
//
//   ; comment
//   [HKEY_CURRENT_USER\Software\Brightfold\Tessivo]
//   @=sz:"default value"
//   "Name"=sz:"caf\xe9 \"quoted\" \\ back"
//   "Count"=dword:0000000a
//   "Blob"=hex(3):01,ff,00
//
// A header names a key by its full path; key names in it escape '%',
// control and non-ASCII bytes as %HH, because '\' separates them. Value
// names and sz text escape '"' and '\' with a backslash and control and
// non-ASCII bytes as \xHH. "sz" holds a REG_SZ value whose bytes end in one
// terminating zero (not written); "dword" a REG_DWORD of exactly four
// bytes; every other value is hex(type) with the type in hex. A key is
// written when it has values or no subkeys; the keys on its path are
// implied.
std::string SerializeRegistryText(const CRegistryStore& store);

// Adds the keys and values of text to store. Each line is checked on its
// own: a damaged one is reported as a debug message and skipped (value
// lines under a damaged header too) and the rest still loads. Returns true
// when no line was damaged. Keys and values are counted against budget (a
// default one when none is given); once it is exceeded reading stops and
// false is returned, with what was read so far left in the store.
bool ParseRegistryText(std::string_view text, CRegistryStore& store, RegistryLoadBudget* budget = nullptr);

// The store the registry calls use: the installed one, or a process-wide
// in-memory store. The application installs a CFileRegistryStore at start-up.
CRegistryStore& AfxGetRegistryStore();
// Installs a store (not owned) and returns the previous one; nullptr
// restores the process-wide in-memory store. Handles opened in the previous
// store become invalid. Call it before other threads use the registry.
CRegistryStore* AfxSetRegistryStore(CRegistryStore* store);
