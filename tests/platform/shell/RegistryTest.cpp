// Tests of the registry calls over an in-memory store.
#include "platform/shell/Registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/shell/ScopedRegistryStore.h"

namespace {

// Runs the registry calls against a store that belongs to one test. GoogleTest builds a new
// fixture for each test, so keys left by one are not seen by the next, and the helpers can work
// directly under HKEY_CURRENT_USER.
class RegistryTest : public ::testing::Test {
 protected:
  HKEY Create(const char* path, REGSAM access = KEY_ALL_ACCESS, DWORD* disposition = nullptr) {
    HKEY key = nullptr;
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a handle. After a failure the caller goes on with whatever the call
    // left in key.
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, 0, access, nullptr, &key, disposition),
              ERROR_SUCCESS);
    return key;
  }

  static LONG Set(HKEY key, const char* name, DWORD type, const std::string& bytes) {
    // The size comes from the string, so embedded zeros and a missing terminator are passed on
    // exactly as the test wrote them.
    return RegSetValueEx(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                         static_cast<DWORD>(bytes.size()));
  }

  // The value's bytes through the size protocol, or "<error N>".
  static std::string Get(HKEY key, const char* name, DWORD* type = nullptr) {
    DWORD size = 0;
    // With no buffer the call reports just the length and type; the second call below then fetches
    // the bytes into a string of that length.
    LONG rc = RegQueryValueEx(key, name, nullptr, type, nullptr, &size);
    if (rc != ERROR_SUCCESS) return "<error " + std::to_string(rc) + ">";
    std::string bytes(size, '\0');
    rc = RegQueryValueEx(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(bytes.data()), &size);
    if (rc != ERROR_SUCCESS) return "<error " + std::to_string(rc) + ">";
    return bytes.substr(0, size);
  }

  static std::vector<std::string> SubKeyNames(HKEY key) {
    std::vector<std::string> names;
    char name[256];
    // The buffer holds 255 characters and a terminator. The loop stops at any error, so a failing
    // handle gives an empty list instead of an endless loop.
    for (DWORD i = 0; RegEnumKey(key, i, name, sizeof(name)) == ERROR_SUCCESS; ++i) names.emplace_back(name);
    return names;
  }

  ScopedRegistryStore m_registry;
};

TEST_F(RegistryTest, KeyAndValueNamesIgnoreCaseButKeepTheirSpelling) {
  DWORD disposition = 0;
  HKEY created = Create("Software\\A", KEY_ALL_ACCESS, &disposition);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  // The literal is four bytes long with its terminator, so a length of 4 stores that zero as well.
  ASSERT_EQ(Set(created, "Name", REG_SZ, std::string("one", 4)), ERROR_SUCCESS);

  HKEY opened = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\a", 0, KEY_ALL_ACCESS, &opened), ERROR_SUCCESS);
  EXPECT_EQ(Get(opened, "NAME"), std::string("one", 4));
  // Written under a third spelling: it must replace the value, not add a second one, and the first
  // spelling "Name" has to remain.
  ASSERT_EQ(Set(opened, "nAmE", REG_SZ, std::string("two", 4)), ERROR_SUCCESS);
  HKEY again = Create("software\\A", KEY_ALL_ACCESS, &disposition);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);

  char name[32];
  DWORD nameSize = sizeof(name);
  DWORD valueCount = 0;
  ASSERT_EQ(RegEnumValue(created, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_STREQ(name, "Name");
  ASSERT_EQ(RegQueryInfoKey(created, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &valueCount, nullptr,
                            nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(valueCount, 1u);
  EXPECT_EQ(Get(created, "name"), std::string("two", 4));

  HKEY software = nullptr;
  ASSERT_EQ(RegOpenKey(HKEY_CURRENT_USER, "software", &software), ERROR_SUCCESS);
  EXPECT_EQ(SubKeyNames(software), std::vector<std::string>{"A"});
  // Three of these handles refer to the same key, yet each closes successfully once, so every open
  // produced a handle of its own.
  for (HKEY key : {created, opened, again, software}) EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(RegistryTest, ValuesKeepTheirTypeAndBytesExactly) {
  struct Case {
    const char* name;
    DWORD type;
    std::string bytes;
  };
  // Covers bytes that a text conversion would alter, lengths that do not fit the type, and a type
  // number with no predefined name. The last case has an empty name and therefore sets the default
  // value.
  const Case cases[] = {
      {"binary", REG_BINARY, std::string("\x00\xff\x01\x80", 4)},
      {"ansi text", REG_SZ, std::string("caf\xe9 \x80\x81\x9d\xff", 10)},  // 1252 bytes, terminator included
      {"unterminated", REG_SZ, "no zero"},
      {"empty", REG_SZ, ""},
      {"multi", REG_MULTI_SZ, std::string("a\0bc\0\0", 6)},
      {"dword", REG_DWORD, std::string("\x0a\x00\x00\x80", 4)},
      {"short dword", REG_DWORD, std::string("\x01", 1)},
      {"odd type", 0x12345678, std::string("\x7f\"\\", 3)},
      {"", REG_EXPAND_SZ, std::string("%HOME%\0", 7)},
  };
  HKEY key = Create("Types");
  // All values are written before the first is read, so a write that disturbs a neighbouring value
  // shows up.
  for (const Case& c : cases) ASSERT_EQ(Set(key, c.name, c.type, c.bytes), ERROR_SUCCESS) << c.name;
  for (const Case& c : cases) {
    DWORD type = 0;
    EXPECT_EQ(Get(key, c.name, &type), c.bytes) << c.name;
    EXPECT_EQ(type, c.type) << c.name;
  }
  EXPECT_EQ(Get(key, nullptr), std::string("%HOME%\0", 7)) << "null and empty names are the default value";
  RegCloseKey(key);
}

TEST_F(RegistryTest, QueryFollowsTheSizeProtocol) {
  HKEY key = Create("Sizes");
  ASSERT_EQ(Set(key, "v", REG_BINARY, "12345"), ERROR_SUCCESS);

  DWORD size = 0;
  DWORD type = 0;
  EXPECT_EQ(RegQueryValueEx(key, "v", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(type, REG_BINARY);

  BYTE buffer[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
  // One byte too few for "12345": the call reports the 5 bytes needed and copies none of them.
  size = 4;
  EXPECT_EQ(RegQueryValueEx(key, "v", nullptr, nullptr, buffer, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(buffer[0], 'x') << "a short buffer is left alone";

  size = sizeof(buffer);
  EXPECT_EQ(RegQueryValueEx(key, "v", nullptr, nullptr, buffer, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 5u);
  // Reads one byte past the value. The 'x' is still there, so exactly 5 bytes were copied and no
  // terminator was added.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 6), "12345x");

  // A buffer without a size is refused, since the call could not know how much room there is.
  EXPECT_EQ(RegQueryValueEx(key, "v", nullptr, nullptr, buffer, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegQueryValueEx(key, "missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  // A default value that was never set is reported as missing, like any other name.
  EXPECT_EQ(RegQueryValueEx(key, "", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  // A null pointer is refused here because the length claims 3 bytes.
  EXPECT_EQ(RegSetValueEx(key, "v", 0, REG_BINARY, nullptr, 3), ERROR_INVALID_PARAMETER);
  RegCloseKey(key);
}

TEST_F(RegistryTest, EnumerationIsSortedByNameIgnoringCaseAndEnds) {
  HKEY parent = Create("List");
  // Created out of order, so the sorted list checked below cannot simply be the order of creation.
  for (const char* name : {"b", "A", "c_long_name"}) RegCloseKey(Create((std::string("List\\") + name).c_str()));
  ASSERT_EQ(Set(parent, "zeta", REG_DWORD, "1234"), ERROR_SUCCESS);
  ASSERT_EQ(Set(parent, "Alpha", REG_BINARY, "123456"), ERROR_SUCCESS);
  EXPECT_EQ(SubKeyNames(parent), (std::vector<std::string>{"A", "b", "c_long_name"}));

  char name[16];
  DWORD nameSize = 11;  // "c_long_name" needs 12 with its terminator
  EXPECT_EQ(RegEnumKeyEx(parent, 2, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  // The size is both input and output, so it is set again before a call that depends on it. It
  // goes in as 12 with the terminator and comes out as 11 without it.
  nameSize = 12;
  EXPECT_EQ(RegEnumKeyEx(parent, 2, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(nameSize, 11u);
  EXPECT_EQ(RegEnumKeyEx(parent, 3, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

  DWORD type = 0;
  BYTE data[8];
  // Too small for the 6 bytes of "Alpha", which sorts first; the call fails but still reports the
  // size needed.
  DWORD dataSize = 2;
  nameSize = sizeof(name);
  EXPECT_EQ(RegEnumValue(parent, 0, name, &nameSize, nullptr, &type, data, &dataSize), ERROR_MORE_DATA);
  EXPECT_EQ(dataSize, 6u);
  nameSize = sizeof(name);
  dataSize = sizeof(data);
  EXPECT_EQ(RegEnumValue(parent, 1, name, &nameSize, nullptr, &type, data, &dataSize), ERROR_SUCCESS);
  EXPECT_STREQ(name, "zeta");
  EXPECT_EQ(nameSize, 4u);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(dataSize, 4u);
  nameSize = sizeof(name);
  EXPECT_EQ(RegEnumValue(parent, 2, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

  // The longest names are counted without a terminator: 11 for "c_long_name" and 5 for "Alpha". A
  // caller that sizes a name buffer from them has to add one.
  DWORD subKeys = 0, maxSubKey = 0, values = 0, maxValueName = 0, maxValue = 0;
  ASSERT_EQ(RegQueryInfoKey(parent, nullptr, nullptr, nullptr, &subKeys, &maxSubKey, nullptr, &values, &maxValueName,
                            &maxValue, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 3u);
  EXPECT_EQ(maxSubKey, 11u);
  EXPECT_EQ(values, 2u);
  EXPECT_EQ(maxValueName, 5u);
  EXPECT_EQ(maxValue, 6u);
  RegCloseKey(parent);
}

TEST_F(RegistryTest, DeletingAKeyTakesItsSubtreeAndFailsHandlesIntoIt) {
  HKEY deep = Create("Top\\Middle\\Leaf");
  ASSERT_EQ(Set(deep, "v", REG_BINARY, "x"), ERROR_SUCCESS);
  HKEY top = Create("Top");

  // The key still has subkeys. Windows itself refuses RegDeleteKey in that case, while here the
  // whole subtree goes.
  ASSERT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "top"), ERROR_SUCCESS);
  HKEY gone = nullptr;
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Top\\Middle", 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(gone, nullptr);

  HKEY child = nullptr;
  DWORD size = 0;
  // Both handles stay open across the deletion. They answer that the key is deleted, not that the
  // handle is invalid, and they still have to be closed.
  EXPECT_EQ(RegQueryValueEx(deep, "v", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
  EXPECT_EQ(Set(deep, "w", REG_BINARY, "y"), ERROR_KEY_DELETED);
  EXPECT_EQ(RegCreateKeyEx(deep, "Below", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr),
            ERROR_KEY_DELETED);
  EXPECT_EQ(RegDeleteKey(top, nullptr), ERROR_KEY_DELETED);
  EXPECT_EQ(RegCloseKey(deep), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(top), ERROR_SUCCESS);

  // The same path makes a new key; error 2 below is ERROR_FILE_NOT_FOUND.
  HKEY recreated = Create("Top\\Middle\\Leaf");
  EXPECT_EQ(Get(recreated, "v"), "<error 2>") << "the old key's values must not come back";
  RegCloseKey(recreated);
}

TEST_F(RegistryTest, DeleteTreeAndDeleteKeyForms) {
  HKEY key = Create("Tree\\Sub\\Deeper");
  RegCloseKey(key);
  key = Create("Tree");
  ASSERT_EQ(Set(key, "v", REG_BINARY, "x"), ERROR_SUCCESS);

  // Without a subkey name the call empties the key but keeps it, so the handle remains usable.
  // Naming the key, as with "tree" further down, removes the key too and leaves the handle
  // pointing at a deleted one.
  EXPECT_EQ(RegDeleteTree(key, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(SubKeyNames(key), std::vector<std::string>{});
  EXPECT_EQ(Get(key, "v"), "<error 2>");
  EXPECT_EQ(Set(key, "still", REG_BINARY, "ok"), ERROR_SUCCESS) << "the key itself stays";

  EXPECT_EQ(RegDeleteKey(key, "Missing"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteValue(key, "missing"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteValue(key, "STILL"), ERROR_SUCCESS);
  // With no name the call is aimed at the key behind the handle, and a root cannot be deleted.
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, nullptr), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteTree(HKEY_CURRENT_USER, "tree"), ERROR_SUCCESS);
  EXPECT_EQ(Set(key, "v", REG_BINARY, "x"), ERROR_KEY_DELETED);
  RegCloseKey(key);
}

TEST_F(RegistryTest, ClosedStaleAndForeignHandlesAreRejected) {
  HKEY first = Create("H");
  ASSERT_EQ(RegCloseKey(first), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(first), ERROR_INVALID_HANDLE);

  HKEY second = Create("H");  // may reuse the freed slot
  DWORD size = 0;
  // Even if the second key took over the freed slot, the old handle must not reach it; a slot
  // number alone would not tell the two apart.
  EXPECT_EQ(RegQueryValueEx(first, nullptr, nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
  EXPECT_EQ(Set(second, nullptr, REG_SZ, "x"), ERROR_SUCCESS);

  // Null, a small made-up number and all bits set: each must be turned away as invalid without
  // being followed as an address.
  for (HKEY bogus : {static_cast<HKEY>(nullptr), reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x12345)),
                     reinterpret_cast<HKEY>(~static_cast<ULONG_PTR>(0))}) {
    EXPECT_EQ(RegQueryValueEx(bogus, nullptr, nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(bogus), ERROR_INVALID_HANDLE);
  }

  {
    // While the inner store is in place the outer store's handle is unknown. Once the block ends
    // the handle works again, as the close after it shows.
    ScopedRegistryStore other;
    EXPECT_EQ(Set(second, nullptr, REG_SZ, "x"), ERROR_INVALID_HANDLE) << "a handle belongs to its store";
  }
  EXPECT_EQ(RegCloseKey(second), ERROR_SUCCESS);
  // A root is never opened by the caller, yet closing it reports success, so code may close any
  // key it was given.
  EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
}

TEST_F(RegistryTest, HandlesCanOnlyDoWhatTheyWereOpenedFor) {
  RegCloseKey(Create("Rights"));
  HKEY reader = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Rights", 0, KEY_READ, &reader), ERROR_SUCCESS);
  HKEY child = nullptr;
  EXPECT_EQ(Set(reader, "v", REG_BINARY, "x"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegCreateKeyEx(reader, "New", 0, nullptr, 0, KEY_READ, nullptr, &child, nullptr), ERROR_ACCESS_DENIED);
  // "Not found" and not "access denied": the reader may query, and the refused write above really
  // stored nothing.
  EXPECT_EQ(Get(reader, "v"), "<error 2>");

  HKEY writer = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Rights", 0, KEY_SET_VALUE, &writer), ERROR_SUCCESS);
  EXPECT_EQ(Set(writer, "v", REG_BINARY, "x"), ERROR_SUCCESS);
  // Error 5 is ERROR_ACCESS_DENIED: the right to set a value does not include reading it back.
  EXPECT_EQ(Get(writer, "v"), "<error 5>");
  // Rights belong to the handle and not to the key, so the reader sees what the writer stored.
  EXPECT_EQ(Get(reader, "v"), "x");
  RegCloseKey(reader);
  RegCloseKey(writer);
}

TEST_F(RegistryTest, MalformedPathsAndArgumentsFailCleanly) {
  const std::string deep = [] {
    std::string path = "d";
    // One name plus 512 more makes 513 levels, one past the limit.
    for (int i = 0; i < 512; ++i) path += "\\d";
    return path;
  }();
  const std::string longName(256, 'n');
  for (const std::string& path : {std::string("A\\\\B"), std::string("\\A"), longName, deep}) {
    // Starts as a non-null value so that the check below proves the failing call cleared it.
    HKEY key = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(1));
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_INVALID_PARAMETER)
        << path.substr(0, 20);
    EXPECT_EQ(key, nullptr);
  }
  EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "A", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, nullptr, nullptr),
            ERROR_INVALID_PARAMETER);
  // A single trailing backslash is accepted and adds no empty name, unlike the leading and doubled
  // ones above.
  HKEY trailing = Create("Trailing\\");
  // The only subkey is the one just made, so none of the refused calls left part of its path
  // behind, such as the A of "A\\B".
  EXPECT_EQ(SubKeyNames(HKEY_CURRENT_USER), std::vector<std::string>{"Trailing"});
  RegCloseKey(trailing);
}

TEST_F(RegistryTest, OldFormsWorkOnTheDefaultValue) {
  // The length of 999 is not used: the text ends at its own zero, and the query below reports 5
  // bytes. The missing keys on the path are created.
  ASSERT_EQ(RegSetValue(HKEY_CURRENT_USER, "Classic\\Sub", REG_SZ, "text", 999), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValue(HKEY_CURRENT_USER, "Classic", REG_BINARY, "text", 4), ERROR_INVALID_PARAMETER);

  char buffer[16] = "xxxxxxxxxxxxxxx";
  LONG size = sizeof(buffer);
  EXPECT_EQ(RegQueryValue(HKEY_CURRENT_USER, "classic\\SUB", buffer, &size), ERROR_SUCCESS);
  EXPECT_STREQ(buffer, "text");
  EXPECT_EQ(size, 5);
  size = 2;
  EXPECT_EQ(RegQueryValue(HKEY_CURRENT_USER, "Classic\\Sub", buffer, &size), ERROR_MORE_DATA);
  // The size is counted with the terminator, and the full 5 is reported even when the buffer is
  // too short.
  EXPECT_EQ(size, 5);
  size = sizeof(buffer);
  EXPECT_EQ(RegQueryValue(HKEY_CURRENT_USER, "Classic", buffer, &size), ERROR_SUCCESS);
  EXPECT_STREQ(buffer, "") << "a key without a default value reads as empty text";
  EXPECT_EQ(RegQueryValue(HKEY_CURRENT_USER, "Nowhere", buffer, &size), ERROR_FILE_NOT_FOUND);

  HKEY same = nullptr;
  EXPECT_EQ(RegOpenKey(HKEY_CURRENT_USER, "", &same), ERROR_SUCCESS);
  // An empty path opens nothing new but hands back the handle passed in; a null path given to
  // RegCreateKey below does the same.
  EXPECT_EQ(same, HKEY_CURRENT_USER);
  HKEY classic = nullptr;
  ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, "Classic", &classic), ERROR_SUCCESS);
  EXPECT_EQ(RegCreateKey(classic, nullptr, &same), ERROR_SUCCESS);
  EXPECT_EQ(same, classic);
  // The newer call tells a missing default value apart from an empty one, which the old form above
  // does not.
  EXPECT_EQ(Get(classic, "", nullptr), "<error 2>");
  EXPECT_EQ(RegFlushKey(classic), ERROR_SUCCESS);
  // Closed once only, because same holds this very handle and a second close would fail.
  RegCloseKey(classic);
}

}  // namespace
