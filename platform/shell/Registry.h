// The registry calls in their familiar shape, working on the store that
// AfxGetRegistryStore() returns.
//
// Key and value names compare with ASCII letters folded and keep the case
// they were created with. Subkeys and values both enumerate in the order of
// their upper-cased names. A null or empty value name is the key's default
// value. Value data is kept byte for byte whatever its type: a REG_SZ keeps
// its terminating zero exactly when the writer included it in the size.
//
// An HKEY other than the four predefined ones is an entry in a handle table
// with a generation count, so a closed handle, a handle from a store that
// has since been replaced, or a made-up value fails with
// ERROR_INVALID_HANDLE; a handle whose key has been deleted fails with
// ERROR_KEY_DELETED. The calls are serialised by one lock.
#pragma once

#include "platform/base/WinTypes.h"

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;
struct FILETIME;  // never written: the store keeps no times

inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000000u));
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001u));
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002u));
inline HKEY const HKEY_USERS = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000003u));

// Access rights. Keys carry no permissions of their own; a handle can do what
// it was opened for. The predefined handles can do everything.
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_READ = 0x00020019;
constexpr REGSAM KEY_WRITE = 0x00020006;
constexpr REGSAM KEY_ALL_ACCESS = 0x000F003F;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;

constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_WRITE_FAULT = 29;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_NO_MORE_ITEMS = 259;
constexpr LONG ERROR_KEY_DELETED = 1018;
constexpr LONG ERROR_NO_SYSTEM_RESOURCES = 1450;

// A sub-key path is names separated by '\'; each name is 1 to 255 bytes and
// a path at most 512 levels deep, otherwise ERROR_INVALID_PARAMETER. A null
// or empty path names hKey itself. Result handles are set to nullptr on
// failure.

// Creates every missing key on the path (which needs KEY_CREATE_SUB_KEY on
// hKey) and opens the last with `access`. Class, options and security are
// ignored.
LONG RegCreateKeyEx(HKEY hKey, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM access,
                    void* security, PHKEY result, LPDWORD disposition);
// As RegCreateKeyEx with full access; an empty path returns hKey itself.
LONG RegCreateKey(HKEY hKey, LPCSTR subKey, PHKEY result);
LONG RegOpenKeyEx(HKEY hKey, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
// As RegOpenKeyEx with full access; an empty path returns hKey itself.
LONG RegOpenKey(HKEY hKey, LPCSTR subKey, PHKEY result);
// Closing a predefined handle does nothing and succeeds.
LONG RegCloseKey(HKEY hKey);

// The size protocol: with data null, *dataSize receives the size needed;
// with a buffer too small, ERROR_MORE_DATA and the size needed (the buffer
// is left alone); otherwise the bytes and their count.
LONG RegQueryValueEx(HKEY hKey, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize);
// Values are limited to 1 MiB. ERROR_NO_SYSTEM_RESOURCES when the store has
// no room left for the value (see CRegistryStore::HasRoomFor).
LONG RegSetValueEx(HKEY hKey, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize);
LONG RegDeleteValue(HKEY hKey, LPCSTR valueName);

// Deletes the key at subKey together with everything below it, as the
// 16-bit and 9x-era registry did; an empty path deletes hKey's own key.
// The predefined keys cannot be deleted (ERROR_ACCESS_DENIED).
LONG RegDeleteKey(HKEY hKey, LPCSTR subKey);
// Deletes the key at subKey and its subtree; with a null or empty path,
// hKey's subkeys and values, keeping the key.
LONG RegDeleteTree(HKEY hKey, LPCSTR subKey);

// Enumeration by index. *nameSize is the buffer's size in bytes on entry
// and the name's length without its terminator on return; a buffer too
// small for name and terminator gives ERROR_MORE_DATA and leaves *nameSize
// unchanged (RegQueryInfoKey gives the longest name). Past the last entry,
// ERROR_NO_MORE_ITEMS.
LONG RegEnumKeyEx(HKEY hKey, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved, LPSTR keyClass,
                  LPDWORD classSize, FILETIME* lastWriteTime);
LONG RegEnumKey(HKEY hKey, DWORD index, LPSTR name, DWORD nameSize);
// The value's data follows the size protocol of RegQueryValueEx.
LONG RegEnumValue(HKEY hKey, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved, LPDWORD type,
                  LPBYTE data, LPDWORD dataSize);

// Counts and longest lengths (names without terminator, data in bytes);
// every output is optional. Keys have no class, so the class is empty.
LONG RegQueryInfoKey(HKEY hKey, LPSTR keyClass, LPDWORD classSize, LPDWORD reserved, LPDWORD subKeys,
                     LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values, LPDWORD maxValueNameLength,
                     LPDWORD maxValueLength, LPDWORD securityDescriptorSize, FILETIME* lastWriteTime);

// The default value of the key at subKey as text. A key without a default
// value reads as the empty string; a missing key is ERROR_FILE_NOT_FOUND.
LONG RegQueryValue(HKEY hKey, LPCSTR subKey, LPSTR value, LPLONG valueSize);
// Sets the default value of the key at subKey, creating it. type must be
// REG_SZ; dataSize is ignored and the text's length used.
LONG RegSetValue(HKEY hKey, LPCSTR subKey, DWORD type, LPCSTR data, DWORD dataSize);

// Writes the store's changes out now; ERROR_WRITE_FAULT when that failed.
// The program's loop calls it each time it goes idle, and its exit.
LONG RegFlushKey(HKEY hKey);

// A group of registry writes that reach the store's file together: the
// changes made while batches are open are written once, when the outermost
// one ends. A store keeps its changes in memory anyway; a batch only says
// where a set of them is complete, so that it does not wait for the loop to
// go idle.
class CRegistryWriteBatch {
 public:
  CRegistryWriteBatch();
  // Ends the batch as Commit does, when it has not been ended.
  ~CRegistryWriteBatch();
  CRegistryWriteBatch(const CRegistryWriteBatch&) = delete;
  CRegistryWriteBatch& operator=(const CRegistryWriteBatch&) = delete;

  // Ends the batch. The outermost one writes the store out and returns
  // false when that failed; an inner one leaves that to the outermost and
  // returns true.
  bool Commit();

 private:
  bool m_open = true;
};
