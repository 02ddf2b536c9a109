// Font entries, the id-keyed font list and the sorted int map.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/CArchiveStream.h"
#include "core/CFontEntry.h"
#include "core/CFontMap.h"
#include "core/CSortedIntMap.h"
#include "platform/base/CArchive.h"
#include "platform/base/CMemFile.h"
#include "platform/base/CodePage.h"
#include "tests/support/ByteBuilder.h"

namespace {

// Walks the map by position, not by id, so the result shows the order the entries are stored in.
// The order checks below depend on that.
std::vector<int> Ids(const CFontMap& map) {
  std::vector<int> ids;
  for (int i = 0; i < map.GetCount(); ++i) ids.push_back(map.GetAt(i)->m_Id);
  return ids;
}

TEST(FontEntry, FaceNameIsCutAtThirtyTwoBytesWithoutSplittingADoubleByteCharacter) {
  const std::string longName(40, 'a');
  CFontEntry plain(longName.c_str(), 0, 0);
  EXPECT_EQ(plain.GetFaceNameLength(), 32);
  // The length is given explicitly because all 32 bytes are letters, so no terminator can be
  // expected among them.
  EXPECT_EQ(std::string(plain.m_FaceName, 32), std::string(32, 'a'));

  // 31 single bytes, then a Shift-JIS character whose lead byte would be the
  // 32nd byte: it must not be cut in half.
  std::string sjis(31, 'b');
  sjis += "\x82\xa0";
  CFontEntry cut(sjis.c_str(), SHIFTJIS_CHARSET, 0);
  EXPECT_EQ(cut.GetFaceNameLength(), 31);
  EXPECT_EQ(cut.m_FaceName[31], '\0');

  // The counterpart of the cut: 30 single bytes and one two-byte character make exactly 32, so
  // both halves stay. In the case above the total was 33, and the whole character was dropped,
  // leaving 31.
  std::string fits(30, 'c');
  fits += "\x82\xa0";
  CFontEntry whole(fits.c_str(), SHIFTJIS_CHARSET, 0);
  EXPECT_EQ(whole.GetFaceNameLength(), 32);
}

TEST(FontEntry, SameFontIgnoresTheReplacedFlagButNotCaseOrCharset) {
  const CFontEntry arial("Arial", 0, 0);
  // The third constructor argument is the replaced flag, the only difference here. The next three
  // lines each change something that does count: letter case, charset, and a longer name that
  // merely starts the same.
  EXPECT_TRUE(arial.IsSame(CFontEntry("Arial", 0, 1)));
  EXPECT_FALSE(arial.IsSame(CFontEntry("arial", 0, 0)));
  EXPECT_FALSE(arial.IsSame(CFontEntry("Arial", 204, 0)));
  EXPECT_FALSE(arial.IsSame(CFontEntry("Arial Black", 0, 0)));
  EXPECT_STREQ(CFontEntry::Default().m_FaceName, "Arial");
  EXPECT_EQ(CFontEntry::Default().m_Charset, 0);
}

TEST(FontMap, InsertKeepsIdOrderAndRefusesDuplicates) {
  CFontMap map;
  ASSERT_TRUE(map.Insert(2, CFontEntry("A", 0, 0)));
  ASSERT_TRUE(map.Insert(5, CFontEntry("B", 0, 0)));
  EXPECT_EQ(map.GetLastId(), 5);

  // An id that falls between two others moves into its sorted place, and the last id stays 5
  // because the highest id has not changed.
  EXPECT_TRUE(map.Insert(3, CFontEntry("C", 0, 0)));
  EXPECT_EQ(Ids(map), (std::vector<int>{2, 3, 5}));
  EXPECT_EQ(map.GetLastId(), 5);

  EXPECT_TRUE(map.Insert(7, CFontEntry("D", 0, 0)));
  EXPECT_EQ(Ids(map), (std::vector<int>{2, 3, 5, 7}));
  EXPECT_EQ(map.GetLastId(), 7);

  // A refused insert must leave the existing entry alone, so id 5 still carries "B" and not "E".
  EXPECT_FALSE(map.Insert(5, CFontEntry("E", 0, 0)));
  EXPECT_STREQ(map.FindById(5)->m_Font.m_FaceName, "B");
  // Two different misses: 4 falls in a gap between stored ids, 9 lies beyond the last one.
  EXPECT_EQ(map.FindById(4), nullptr);
  EXPECT_EQ(map.FindById(9), nullptr);
}

TEST(FontMap, GetOrAddIdReusesAListedFontAndOtherwiseTakesTheNextId) {
  CFontMap map;
  map.Insert(1, CFontEntry("Arial", 0, 0));
  map.Insert(4, CFontEntry("Tahoma", 0, 0));
  EXPECT_EQ(map.GetOrAddId(4, CFontEntry("Tahoma", 0, 0)), 4);
  EXPECT_EQ(map.GetOrAddId(9, CFontEntry("Arial", 0, 1)), 1);  // listed under another id
  EXPECT_EQ(map.GetCount(), 2);
  // Id 1 is already held by Arial and Verdana is not listed, so the wanted id is ignored and the
  // new entry gets the last id plus one, 4 + 1 = 5.
  EXPECT_EQ(map.GetOrAddId(1, CFontEntry("Verdana", 0, 0)), 5);
  EXPECT_EQ(Ids(map), (std::vector<int>{1, 4, 5}));
  EXPECT_EQ(map.FindByFace(CFontEntry("Verdana", 0, 0))->m_Id, 5);

  map.RemoveAll();
  EXPECT_EQ(map.GetCount(), 0);
  EXPECT_EQ(map.GetLastId(), 0);
  // RemoveAll also resets the last id to 0, so the next one is 1. The wanted id 3 is not used even
  // though it is free.
  EXPECT_EQ(map.GetOrAddId(3, CFontEntry("Arial", 0, 0)), 1);
}

using bytes::ByteBuilder;
using bytes::StringForm;

// Serialize works in both directions and picks its behaviour from the archive, hence the non-const
// map. Flush or Close must come before the file is read back, since bytes may still sit in the
// archive's buffer until then.
std::vector<BYTE> StoreTable(CFontMap& map, StringForm form) {
  CMemFile file;
  if (form == StringForm::Native) {
    CArchiveStream ar(&file, CArchiveStream::store);
    map.Serialize(ar);
    ar.Flush();
  } else {
    CArchive ar(&file, CArchive::store);
    map.Serialize(ar);
    ar.Close();
  }
  return bytes::FileBytes(file);
}

// Loads into the map; the archive's cause when it throws, else none.
int LoadTable(CFontMap& map, const std::vector<BYTE>& data, StringForm form) {
  CMemFile file;
  bytes::FillFile(file, data);
  try {
    if (form == StringForm::Native) {
      CArchiveStream ar(&file, CArchiveStream::load);
      map.Serialize(ar);
    } else {
      CArchive ar(&file, CArchive::load);
      map.Serialize(ar);
    }
  } catch (const CArchiveException& e) {
    // Entries read before the throw stay in the map, which lets the damaged-table cases check how
    // far a load got.
    return e.m_cause;
  }
  return CArchiveException::none;
}

// Ids 3 "Arial" charset 0 and 7 "Symbol" charset 2, as both forms store them.
const std::vector<BYTE>& TableOfThreeAndSeven() {
  static const std::vector<BYTE> bytes = ByteBuilder()
                                             .Int32(2)  // count
                                             .Int16(3)  // id
                                             .Int32(5)  // name length
                                             .Raw("Arial")
                                             .Int8(0)   // charset
                                             .Int16(7)  // id
                                             .Int32(6)  // name length
                                             .Raw("Symbol")
                                             .Int8(2);  // charset
  return bytes;
}

TEST(FontMapRecord, StoresIdsFacesAndCharsetsAlikeInBothForms) {
  for (StringForm form : {StringForm::Native, StringForm::Framework}) {
    CFontMap map;
    // Inserted with the higher id first, while the expected bytes start with id 3: the table is
    // written in the map's sorted order, not in order of insertion.
    map.Insert(7, CFontEntry("Symbol", 2, 1));  // the missing flag is not stored
    map.Insert(3, CFontEntry("Arial", 0, 0));
    EXPECT_EQ(StoreTable(map, form), TableOfThreeAndSeven());

    CFontMap loaded;
    ASSERT_EQ(LoadTable(loaded, TableOfThreeAndSeven(), form), CArchiveException::none);
    EXPECT_EQ(Ids(loaded), (std::vector<int>{3, 7}));
    EXPECT_EQ(loaded.GetLastId(), 7);
    EXPECT_STREQ(loaded.FindById(7)->m_Font.m_FaceName, "Symbol");
    EXPECT_EQ(loaded.FindById(7)->m_Font.m_Charset, 2);
    // The source entry had the flag set to 1. As the record has no place for it, a loaded entry
    // starts again at 0.
    EXPECT_EQ(loaded.FindById(7)->m_Font.m_Replaced, 0);

    CFontMap empty;
    // An empty map still writes its count, so the record is a 32-bit zero and nothing more.
    EXPECT_EQ(StoreTable(empty, form), ByteBuilder().Int32(0).bytes());
  }
}

TEST(FontMapRecord, LoadingAppendsInFileOrderAndTakesTheLastEntrysId) {
  CFontMap map;
  map.Insert(9, CFontEntry("Tahoma", 0, 0));
  // An empty table read leaves the last id alone.
  ASSERT_EQ(LoadTable(map, ByteBuilder().Int32(0), StringForm::Native), CArchiveException::none);
  EXPECT_EQ(map.GetLastId(), 9);
  ASSERT_EQ(LoadTable(map, TableOfThreeAndSeven(), StringForm::Native), CArchiveException::none);
  // Loading neither clears the map nor sorts: the entries read go behind the 9 already there. The
  // last id then comes from the final entry read, 7, although 9 is higher, so after such a load it
  // need not be the maximum.
  EXPECT_EQ(Ids(map), (std::vector<int>{9, 3, 7}));
  EXPECT_EQ(map.GetLastId(), 7);
}

TEST(FontMapRecord, DamagedTablesFailWithoutHarm) {
  const std::string longFace(40, 'x');
  struct Case {
    const char* what;
    std::vector<BYTE> data;
    int cause;
    std::vector<int> ids;  // what the table holds afterwards
  } cases[] = {
      {"negative count", ByteBuilder().Int32(-1), CArchiveException::generic, {}},
      {"count past the data", ByteBuilder().Int32(1000).Int16(1).Int32(0).Int8(0), CArchiveException::endOfFile, {}},
      {"negative name length",
       ByteBuilder().Int32(1).Int16(1).Int32(INT32_MIN).Raw("abcdefgh"),
       CArchiveException::generic,
       {}},
      {"name past the data",
       ByteBuilder().Int32(1).Int16(1).Int32(0x7FFFFFF0).Raw("abc").Int8(0),
       CArchiveException::endOfFile,
       {}},
      {"second entry cut short",
       ByteBuilder().Int32(2).Int16(4).Int32(1).Raw("A").Int8(0).Int16(5).Int32(3).Raw("B"),
       CArchiveException::endOfFile,
       {4}},
  };
  for (StringForm form : {StringForm::Native, StringForm::Framework}) {
    for (const Case& c : cases) {
      // A fresh map for each case, because loading appends and leftovers would mix into the ids
      // compared. Only the last case keeps an entry: id 4 was complete before the data ran out in
      // the second name.
      CFontMap map;
      EXPECT_EQ(LoadTable(map, c.data, form), c.cause) << c.what;
      EXPECT_EQ(Ids(map), c.ids) << c.what;
    }

    // A face longer than 31 bytes is read whole and kept to 31.
    CFontMap map;
    // The second entry proves that all 40 name bytes were consumed. If the reader stopped at 31,
    // the remaining letters would be taken for the charset and the next id. Note that the
    // constructor keeps up to 32 bytes, loading only 31.
    const std::vector<BYTE> data =
        ByteBuilder().Int32(2).Int16(1).Int32(40).Raw(longFace).Int8(0).Int16(2).Int32(1).Raw("B").Int8(0);
    ASSERT_EQ(LoadTable(map, data, form), CArchiveException::none);
    EXPECT_EQ(std::string(map.FindById(1)->m_Font.m_FaceName), std::string(31, 'x'));
    EXPECT_STREQ(map.FindById(2)->m_Font.m_FaceName, "B");
  }
}

TEST(SortedIntMap, FindGivesTheInsertionPlace) {
  CSortedIntMap map;
  // Starts at a value no position can have, so the 0 expected below must have been written by
  // Find, even though the map is empty.
  int index = -1;
  EXPECT_FALSE(map.Find(1, index));
  EXPECT_EQ(index, 0);
  // Set out of order; the keys end up as 2, 5, 9 at positions 0, 1, 2.
  for (int key : {9, 2, 5}) map.SetAt(key, key * 10);
  struct Case {
    int key;
    bool found;
    int index;
  } cases[] = {{1, false, 0}, {2, true, 0}, {5, true, 1}, {6, false, 2}, {9, true, 2}, {10, false, 3}};
  for (const Case& c : cases) {
    // On a miss the index is where the key would have to go: 6 belongs between 5 and 9, so 2, and
    // 10 belongs behind everything, so 3, which equals the size.
    EXPECT_EQ(map.Find(c.key, index), c.found) << c.key;
    EXPECT_EQ(index, c.index) << c.key;
  }
  EXPECT_TRUE(map.Lookup(5));
  EXPECT_FALSE(map.Lookup(6));
}

TEST(SortedIntMap, StorageGrowsByAnEighthWithinFourTo1024) {
  struct Case {
    int from;      // pairs held first
    int to;        // size asked
    int growBy;    // -1 keeps the automatic step
    int capacity;  // storage afterwards
  } cases[] = {
      {0, 1, -1, 4},              // empty: at least the step of 4
      {16, 17, -1, 20},           // 16 / 8 = 2, raised to 4
      {80, 81, -1, 90},           // 80 / 8 = 10
      {16000, 16001, -1, 17024},  // 16000 / 8 = 2000, cut to 1024
      {16, 40, -1, 40},           // at least the size asked
      {16, 17, 7, 23},            // an explicit step
  };
  for (const Case& c : cases) {
    CSortedIntMap map;
    ASSERT_TRUE(map.SetSize(c.from));
    // Sizing an empty map to 16 or more gives exactly that capacity, so the growth measured next
    // starts from a known storage size. From 0 there is nothing to check yet.
    if (c.from > 0) ASSERT_EQ(map.GetCapacity(), c.from);
    // The new capacity is the larger of the old one plus the step and the size asked: 16 + 4 = 20
    // for 17 pairs, but 40 for 40 pairs.
    ASSERT_TRUE(map.SetSize(c.to, c.growBy));
    EXPECT_EQ(map.GetCapacity(), c.capacity) << c.from << " -> " << c.to;
    EXPECT_EQ(map.GetAt(c.to - 1).key, 0);
  }
}

TEST(SortedIntMap, KeepsPairsByKeyAndReplacesValues) {
  CSortedIntMap map;
  map.SetAt(5, 50);
  map.SetAt(1, 10);
  map.SetAt(3, 30);
  // Key 5 exists already, so its value is replaced in place and the size stays 3 instead of
  // becoming 4.
  map.SetAt(5, 55);
  ASSERT_EQ(map.GetSize(), 3);
  EXPECT_EQ(map.GetAt(0).key, 1);
  EXPECT_EQ(map.GetAt(2).value, 55);
  int value = 0;
  EXPECT_TRUE(map.Lookup(3, value));
  EXPECT_EQ(value, 30);
  EXPECT_FALSE(map.Lookup(4, value));

  // Growing by SetSize appends zeroed pairs at positions 3 and 4, behind key 5. It does not keep
  // the keys in order; that is the work of SetAt.
  EXPECT_TRUE(map.SetSize(5));
  EXPECT_EQ(map.GetAt(4).key, 0);
  EXPECT_EQ(map.GetAt(4).value, 0);
  // A negative size is refused and leaves the five pairs as they are, whereas zero is valid and
  // empties the map.
  EXPECT_FALSE(map.SetSize(-1));
  EXPECT_EQ(map.GetSize(), 5);
  EXPECT_TRUE(map.SetSize(0));
  EXPECT_TRUE(map.IsEmpty());
}

}  // namespace
