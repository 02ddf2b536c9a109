// Property sets: the stream layout written, reading back (sizing by type,
// vectors, dictionaries, code pages) and damaged sets read safely.
#include "storage/CPropertySet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/base/CodePage.h"
#include "storage/CMemoryStream.h"
#include "storage/CPropertyDictionary.h"
#include "storage/CPropertySection.h"
#include "storage/CPropertySectionReader.h"
#include "tests/storage/PropertySetFixtures.h"

namespace {

// A format id unlike the FMTID constants used in these tests, for sections that must be told apart
// from them.
const std::uint8_t kOtherFormat[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// Copies an entry's data out, so that a single comparison covers both its length and its content.
Bytes EntryBytes(const CPropertyEntry* entry) { return Bytes(entry->data, entry->data + entry->size); }

Bytes Text(const char* text) { return Bytes(text, text + std::strlen(text) + 1); }

// The length in front counts the terminating zero: "Map" becomes 4, 0, 0, 0, 'M', 'a', 'p', 0.
Bytes Lpstr(const char* text) {
  Bytes out;
  Put32(out, static_cast<std::uint32_t>(std::strlen(text) + 1));
  PutBytes(out, Text(text));
  return out;
}

// Counts the bytes the reader takes from the device: the work of reading.
class CountingStream : public SharedVectorStream {
public:
  explicit CountingStream(Bytes& bytes) : SharedVectorStream(bytes) {}
  std::uint64_t bytesRead = 0;

protected:
  std::uint32_t ReadDevice(void* buffer, std::uint32_t count) override {
    const std::uint32_t n = SharedVectorStream::ReadDevice(buffer, count);
    // Adds what was delivered and not what was asked for, so a request running past the end counts
    // only the bytes that exist.
    bytesRead += n;
    return n;
  }
};

// A set of the given section list entries (all of one format) and the bytes
// that follow the list.
Bytes SetWithList(const std::vector<std::uint32_t>& offsets, const Bytes& rest) {
  // The fixed part takes 2 + 2 + 2 + 2 + 16 + 4 = 28 bytes, and each list entry 20: a 16-byte
  // format id and a 4-byte offset from the start of the stream. The offsets are written as given,
  // so they may repeat, overlap or point anywhere.
  Bytes out;
  Put16(out, 0xFFFE);
  Put16(out, 0);
  Put16(out, 4);
  Put16(out, 2);
  out.insert(out.end(), 16, 0);
  Put32(out, static_cast<std::uint32_t>(offsets.size()));
  for (std::uint32_t offset : offsets) {
    out.insert(out.end(), FMTID_DOCUMENT_SUMMARY_INFORMATION, FMTID_DOCUMENT_SUMMARY_INFORMATION + 16);
    Put32(out, offset);
  }
  PutBytes(out, rest);
  return out;
}

// A section of `entries` properties that all name one vector of strings
// filling about `valueBytes`: each entry costs 8 bytes, each look at the
// value all of it.
Bytes SectionNamingOneValue(std::uint32_t entries, std::uint32_t valueBytes) {
  Bytes strings;
  // Each "abc" takes 8 bytes, 4 for the length and 4 for the text with its zero, so this many
  // strings fill valueBytes.
  const std::uint32_t count = valueBytes / 8;
  Put32(strings, count);
  for (std::uint32_t i = 0; i < count; ++i) PutBytes(strings, Lpstr("abc"));
  const Bytes value = Typed(VT_VECTOR | VT_LPSTR, strings);
  Bytes section;
  // The value follows the section's size and count (8 bytes) and its table of 8 bytes per entry.
  // Every entry gets this same offset, counted from the start of the section.
  const std::uint32_t valueAt = 8 + 8 * entries;
  Put32(section, valueAt + static_cast<std::uint32_t>(value.size()));
  Put32(section, entries);
  for (std::uint32_t i = 0; i < entries; ++i) {
    // Ids start at 2, leaving out 0 for the dictionary and 1 for the code page.
    Put32(section, i + 2);
    Put32(section, valueAt);
  }
  PutBytes(section, value);
  return section;
}

std::uint64_t WorkOfReading(Bytes bytes, std::uint32_t* sections = nullptr) {
  auto* stream = new CountingStream(bytes);
  CPropertySetReader reader(stream);
  reader.Read();
  if (sections != nullptr) *sections = reader.GetSectionCount();
  // Fetched while the reader still exists, since the stream was handed over to it.
  return stream->bytesRead;
}

// Reads a set from raw bytes through a storage that holds them.
struct ReadSet {
  explicit ReadSet(Bytes bytes) {
    storage.streams[PROPERTYSET_DOCUMENT_SUMMARY_INFORMATION] = std::move(bytes);
    reader = std::make_unique<CPropertySetReader>(storage, PROPERTYSET_DOCUMENT_SUMMARY_INFORMATION);
    reader->Read();
  }
  // Gives nullptr when the set has no section of this format, so callers check it before use.
  const CPropertySection* Section() const { return reader->FindSection(FMTID_DOCUMENT_SUMMARY_INFORMATION); }

  // Declared before the reader, so it is still there when the reader is destroyed.
  FakeStreamContainer storage;
  std::unique_ptr<CPropertySetReader> reader;
};

}  // namespace

TEST(CPropertySetWriter, SummaryInformationLayoutMatchesThePublishedFormat) {
  FakeStreamContainer storage;
  {
    CPropertySetWriter writer(storage, PROPERTYSET_SUMMARY_INFORMATION);
    CPropertySection section(FMTID_SUMMARY_INFORMATION);
    Bytes codePage;
    Put16(codePage, 1252);
    // Title first and code page second, against the order expected in the stream. The vectors are
    // temporaries that are gone after each line, so the section has to keep its own copy. The
    // sizes are 4 + 4 + 4 = 12 for the title and 4 + 2 = 6 for the code page.
    section.SetProperty(2, Typed(VT_LPSTR, Lpstr("Map")).data(), 12);  // PIDSI_TITLE
    section.SetProperty(1, Typed(VT_I2, codePage).data(), 6);          // PID_CODEPAGE
    writer.AddSection(section);
    writer.Write();
  }
  ASSERT_EQ(storage.opens.size(), 1u);
  EXPECT_EQ(storage.opens[0].first, std::string("\x05SummaryInformation"));
  EXPECT_EQ(storage.opens[0].second, 0x0803);

  const Bytes& s = storage.streams["\x05SummaryInformation"];
  // 48 bytes are the header of 28 and one list entry of 20. The section's 44 are 8 for size and
  // count, 16 for two table entries, 8 for the padded code page and 12 for the title.
  ASSERT_EQ(s.size(), 48u + 44u);
  // PropertySetStream header.
  EXPECT_EQ(Get16(s, 0), 0xFFFE);  // ByteOrder
  EXPECT_EQ(Get16(s, 2), 0);       // Version
  EXPECT_EQ(Get32(s, 4), 0x00020004u);  // SystemIdentifier: OS version 4, platform 2
  EXPECT_EQ(Bytes(s.begin() + 8, s.begin() + 24), Bytes(16, 0));  // CLSID
  EXPECT_EQ(Get32(s, 24), 1u);     // NumPropertySets
  EXPECT_EQ(Bytes(s.begin() + 28, s.begin() + 44), Bytes(FMTID_SUMMARY_INFORMATION, FMTID_SUMMARY_INFORMATION + 16));
  EXPECT_EQ(Get32(s, 44), 48u);    // Offset0
  // PropertySet: size, count, then id/offset pairs in ascending id order.
  EXPECT_EQ(Get32(s, 48), 44u);
  EXPECT_EQ(Get32(s, 52), 2u);
  EXPECT_EQ(Get32(s, 56), 1u);
  // Offsets in the table count from the start of the section: 8 + 2 * 8 = 24 for the first value,
  // and 24 + 8 = 32 for the next. In the stream they lie at 48 + 24 = 72 and 48 + 32 = 80.
  EXPECT_EQ(Get32(s, 60), 24u);
  EXPECT_EQ(Get32(s, 64), 2u);
  EXPECT_EQ(Get32(s, 68), 32u);
  // VT_I2 1252, padded to 8 bytes.
  EXPECT_EQ(Bytes(s.begin() + 72, s.begin() + 80), (Bytes{0x02, 0, 0, 0, 0xE4, 0x04, 0, 0}));
  // VT_LPSTR: length counts the terminating zero.
  EXPECT_EQ(Bytes(s.begin() + 80, s.end()), (Bytes{0x1E, 0, 0, 0, 4, 0, 0, 0, 'M', 'a', 'p', 0}));
}

TEST(CPropertySetWriter, OddSizedValueIsPaddedAndSectionsArePlacedInOrder) {
  FakeStreamContainer storage;
  {
    CPropertySetWriter writer(storage, PROPERTYSET_DOCUMENT_SUMMARY_INFORMATION);
    CPropertySection first(FMTID_DOCUMENT_SUMMARY_INFORMATION);
    // A value of 7 bytes, stored as it stands; the writer only has to bring it up to a multiple of
    // 4. The second section uses just its first 4 bytes.
    const std::uint8_t seven[7] = {0x11, 0, 0, 0, 0xAA, 0xBB, 0xCC};
    first.SetProperty(9, seven, 7);
    CPropertySection second(kOtherFormat);
    second.SetProperty(4, seven, 4);
    writer.AddSection(first);
    writer.AddSection(second);
    writer.Write();
  }
  const Bytes& s = storage.streams[PROPERTYSET_DOCUMENT_SUMMARY_INFORMATION];
  const std::uint32_t firstStart = 28 + 2 * 20;
  EXPECT_EQ(Get32(s, 24), 2u);
  EXPECT_EQ(Get32(s, 44), firstStart);
  EXPECT_EQ(Get32(s, firstStart), 24u) << "8 + one entry of 8 + the value padded to 8";
  EXPECT_EQ(Get32(s, firstStart + 12), 16u);
  EXPECT_EQ(s[firstStart + 16 + 6], 0xCC);
  EXPECT_EQ(s[firstStart + 16 + 7], 0) << "padding is zero";
  // The second list entry starts at 48, so its offset field is at 64. The second section follows
  // the first directly, at 68 + 24 = 92.
  EXPECT_EQ(Get32(s, 64), firstStart + 24);
  EXPECT_EQ(Bytes(s.begin() + 48, s.begin() + 64), Bytes(kOtherFormat, kOtherFormat + 16));
  // The second section takes 8 for size and count, 8 for its one entry and 4 for the value, which
  // needs no padding.
  EXPECT_EQ(s.size(), firstStart + 24 + 20u);
}

TEST(CPropertySetWriter, WithoutAStreamNothingIsWritten) {
  FakeStreamContainer storage;
  storage.refuseOpen = true;
  CPropertySetWriter writer(storage, PROPERTYSET_SUMMARY_INFORMATION);
  writer.AddSection(CPropertySection(FMTID_SUMMARY_INFORMATION));
  writer.Write();
  // Write may be called on a writer that got no stream; IsValid is the way to learn that nothing
  // was stored.
  EXPECT_FALSE(writer.IsValid());
  EXPECT_TRUE(storage.streams.empty());
}

TEST(CPropertySection, PropertiesStaySortedByIdAndReplaceByValue) {
  CPropertySection section(kOtherFormat);
  const std::uint8_t a[] = {1}, b[] = {2, 2}, c[] = {3, 3, 3}, d[] = {4, 4, 4, 4};
  section.SetProperty(5, a, 1);
  section.SetProperty(2, b, 2);
  section.SetProperty(9, c, 3);
  // The id is already there, so this replaces the two bytes with four and adds no entry.
  section.SetProperty(2, d, 4);
  // A plain id 0 is ignored, which leaves the three ids 2, 5 and 9. The dictionary is reached
  // through DICTIONARY_ID instead, which is stored as id 0.
  section.SetProperty(0, a, 1);
  ASSERT_EQ(section.GetPropertyCount(), 3u);
  EXPECT_EQ(section.GetProperty(0)->id, 2u);
  EXPECT_EQ(EntryBytes(section.GetProperty(0)), Bytes(d, d + 4));
  EXPECT_EQ(section.GetProperty(1)->id, 5u);
  EXPECT_EQ(section.GetProperty(2)->id, 9u);

  section.SetProperty(CPropertySection::DICTIONARY_ID, c, 3);
  EXPECT_EQ(section.GetProperty(0)->id, 0u) << "the all-ones id stands for the dictionary";

  CPropertySection copy(section);
  section.SetProperty(5, d, 4);
  EXPECT_EQ(EntryBytes(copy.FindProperty(5)), Bytes(a, a + 1)) << "a copy has its own data";
  // The copy holds 0, 2, 5 and 9, with the dictionary added before the copy was made.
  EXPECT_EQ(copy.GetPropertyCount(), 4u);
}

TEST(CPropertySection, CopyPropertyToStreamRewindsAndRefusesIdZero) {
  CPropertySection section(kOtherFormat);
  const Bytes value = Typed(VT_LPSTR, Lpstr("abc"));
  section.SetProperty(7, value.data(), static_cast<std::uint32_t>(value.size()));
  section.SetProperty(CPropertySection::DICTIONARY_ID, value.data(), 4);
  CPropertySectionReader stream;
  // These 17 bytes are more than the 12 of the value, so leftovers would show up in the stream's
  // size.
  stream.Write("junk that must go", 17);
  // Property 0 exists at this point, and still the call refuses it; the second refusal is for an
  // id the section does not have.
  EXPECT_EQ(section.CopyPropertyToStream(0, stream), 0);
  EXPECT_EQ(section.CopyPropertyToStream(8, stream), 0);
  ASSERT_EQ(section.CopyPropertyToStream(7, stream), 1);
  EXPECT_EQ(stream.Tell(), 0u);
  EXPECT_EQ(stream.Seek(STREAM_SEEK_END_POS), value.size());
  stream.Seek(0);
  CString text;
  // The type argument 0 means that the type code is read from the stream in front of the value.
  EXPECT_EQ(stream.ReadValue(text, 0, true), 1);
  EXPECT_EQ(text, "abc");
}

TEST(CPropertySectionReader, ReadValueCases) {
  struct Case {
    const char* name;
    Bytes bytes;
    // With 0 the value starts with its own type code. Any other type means that the bytes start
    // with the length, and only the type part of it counts: the case with 0x3000 added is still
    // read as VT_LPSTR.
    std::uint32_t type;
    bool align;
    int result;
    const char* text;
    // How far the position moves, 0 on failure. The 16-bit case takes 4 + 4 + 3 * 2 = 14 bytes,
    // and 16 when aligned to a multiple of 4.
    std::uint32_t advance;
  };
  Bytes wide;  // "hé" as 16-bit characters with the terminator: odd length 3
  Put32(wide, VT_LPWSTR);
  Put32(wide, 3);
  PutBytes(wide, Bytes{'h', 0, 0xE9, 0, 0, 0, 0xEE, 0xEE});
  const Case cases[] = {
      {"8-bit with type code, aligned", Typed(VT_LPSTR, Lpstr("abc")), 0, true, 1, "abc", 12},
      {"8-bit, no terminator", Typed(VT_LPSTR, Bytes{4, 0, 0, 0, 'a', 'b', 'c', 'd'}), 0, true, 0, "", 0},
      {"8-bit padded", Typed(VT_LPSTR, Bytes{2, 0, 0, 0, 'x', 0, 0xEE, 0xEE}), 0, true, 1, "x", 12},
      {"8-bit unaligned", Typed(VT_LPSTR, Bytes{2, 0, 0, 0, 'x', 0, 0xEE, 0xEE}), 0, false, 1, "x", 10},
      {"type given by caller", Lpstr("hi"), VT_LPSTR | 0x3000, false, 1, "hi", 7},
      {"length 1 is empty text", Typed(VT_LPSTR, Bytes{1, 0, 0, 0, 0}), 0, false, 1, "", 9},
      {"16-bit, odd length skips 2", wide, 0, true, 1, "h\xE9", 16},
      {"16-bit unaligned", wide, 0, false, 1, "h\xE9", 14},
      {"zero length", Typed(VT_LPSTR, Bytes{0, 0, 0, 0}), 0, true, 0, "", 0},
      {"other type", Typed(VT_BSTR, Lpstr("abc")), 0, true, 0, "", 0},
      {"length past the data", Typed(VT_LPSTR, Bytes{0xFF, 0xFF, 0xFF, 0x7F, 'a', 0}), 0, true, 0, "", 0},
      {"16-bit length past the data", Typed(VT_LPWSTR, Bytes{0, 0, 0, 0x80, 'a', 0}), 0, true, 0, "", 0},
      {"truncated length", Bytes{0x1E, 0, 0, 0, 4, 0}, 0, true, 0, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPropertySectionReader stream;
    // Two bytes in front put the value at an offset that is no multiple of 4, so the padding has
    // to be counted from the value's start and not from the stream's.
    stream.Write("\x01\x02", 2);
    stream.Write(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()));
    const std::uint32_t end = stream.Tell();
    stream.Seek(2);
    CString text = "unchanged";
    EXPECT_EQ(stream.ReadValue(text, c.type, c.align), c.result);
    if (c.result == 1) {
      EXPECT_EQ(text, c.text);
    }
    // After a failure the position is back at the start of the value, so a caller can try to read
    // it another way.
    EXPECT_EQ(stream.Tell(), 2 + c.advance);
    // A damaged length such as 0x7FFFFFFF must not extend the stream. The 16-bit length 0x80000000
    // is harder to notice, as doubling it to bytes gives 0 in 32 bits.
    EXPECT_EQ(stream.Seek(STREAM_SEEK_END_POS), end) << "reading never grows the stream";
  }
}

TEST(CPropertySectionReader, SixteenBitTextGoesThroughTheAnsiCodePage) {
  Bytes value;
  Put32(value, VT_LPWSTR);
  Put32(value, 3);
  PutBytes(value, Bytes{0x16, 0x04, 0x4F, 0x04, 0, 0});  // U+0416 U+044F
  CPropertySectionReader stream;
  stream.Write(value.data(), static_cast<std::uint32_t>(value.size()));
  // The code page belongs to the whole process. The test leaves it at 1252, under which 0xE9 is
  // the accented letter expected in the other tests.
  SetProcessAnsiCodePage(1251);
  stream.Seek(0);
  CString cyrillic;
  EXPECT_EQ(stream.ReadValue(cyrillic, 0, false), 1);
  SetProcessAnsiCodePage(1252);
  stream.Seek(0);
  CString western;
  EXPECT_EQ(stream.ReadValue(western, 0, false), 1);
  // Code page 1251 has both letters, at 0xC6 and 0xFF. Code page 1252 has neither, so each one
  // becomes a question mark and the length stays the same.
  EXPECT_EQ(cyrillic, "\xC6\xFF");
  EXPECT_EQ(western, "??");
}

TEST(CPropertySectionReader, AssignCopiesContentAndPosition) {
  CPropertySectionReader source;
  source.Write("0123456789", 10);
  source.Seek(4);
  CPropertySectionReader copy;
  copy.Write("old content that is longer", 26);
  // All ten bytes are copied although the source stands at 4, and the source's position must come
  // out unchanged. The 26 old bytes in the target show whether it is cut to the new size.
  copy.Assign(source);
  EXPECT_EQ(source.Tell(), 4u);
  EXPECT_EQ(copy.Tell(), 4u);
  EXPECT_EQ(copy.Seek(STREAM_SEEK_END_POS), 10u);
  char bytes[10] = {};
  copy.Seek(0);
  ASSERT_EQ(copy.Read(bytes, 10), 10u);
  EXPECT_EQ(std::string(bytes, 10), "0123456789");
}

TEST(CPropertyDictionary, NamesById) {
  CPropertyDictionary dictionary;
  dictionary.SetName(2, "Title");
  // An empty name makes no entry, so only the ids 2 and 4 are counted at the end.
  dictionary.SetName(3, "");
  dictionary.SetName(4, "title");
  dictionary.SetName(2, "Heading");
  ASSERT_EQ(dictionary.GetCount(), 2u);
  EXPECT_EQ(dictionary.FindId("Heading"), 2u);
  EXPECT_EQ(dictionary.FindId("title"), 4u);
  // 0 stands for a name that was not found, which works because id 0 is the dictionary and not a
  // named property.
  EXPECT_EQ(dictionary.FindId("Title"), 0u) << "renamed, and the search is case-sensitive";
  CPropertyDictionary copy(dictionary);
  dictionary.Clear();
  // Clearing the original leaves the copy whole; entry 1 is the one with id 4.
  EXPECT_EQ(copy.GetEntry(1)->name, "title");
}

TEST(CPropertySection, DictionaryLayoutAndRoundTrip) {
  CPropertyDictionary names;
  names.SetName(2, "Slide");
  names.SetName(0x1000005, "Font");
  CPropertySection section(FMTID_USER_DEFINED_PROPERTIES);
  section.SetDictionary(names);
  // The dictionary has no type code: first the count, then for each name its id, its length with
  // the zero, and the characters. There is no padding between names, so after the 6 bytes of
  // "Slide" the next id follows at once.
  Bytes expected;
  Put32(expected, 2);
  Put32(expected, 2);
  Put32(expected, 6);
  PutBytes(expected, Text("Slide"));
  Put32(expected, 0x1000005);
  Put32(expected, 5);
  PutBytes(expected, Text("Font"));
  ASSERT_NE(section.FindProperty(0), nullptr);
  EXPECT_EQ(EntryBytes(section.FindProperty(0)), expected);

  CPropertyDictionary back;
  // Reading replaces what the dictionary held and does not add to it.
  back.SetName(99, "stale");
  EXPECT_EQ(section.ReadDictionary(back), 1);
  ASSERT_EQ(back.GetCount(), 2u);
  EXPECT_EQ(back.FindId("Font"), 0x1000005u);
  EXPECT_EQ(back.FindId("stale"), 0u);
}

TEST(CPropertySection, ReadDictionaryCases) {
  struct Entry {
    std::uint32_t id;
    Bytes name;
  };
  struct Case {
    const char* name;
    std::vector<Entry> entries;
    int result;
    std::vector<std::pair<std::uint32_t, const char*>> names;
  };
  // A 16-bit name of three characters, the last one zero. The case with 'a', 0, 'b', 'c' also has
  // a zero as its second byte but does not end in a 16-bit zero, and it is read as 8-bit text up
  // to that first zero.
  const Bytes wideName{'N', 0, 0xE9, 0, 0, 0};
  const Case cases[] = {
      {"8-bit names", {{2, Text("One")}, {3, Text("Two")}}, 1, {{2, "One"}, {3, "Two"}}},
      {"an empty name ends the reading", {{2, Text("One")}, {3, Text("")}, {4, Text("Three")}}, 1, {{2, "One"}}},
      {"zero length counts but adds nothing", {{2, Bytes{}}}, 1, {}},
      {"16-bit name", {{5, wideName}}, 1, {{5, "N\xE9"}}},
      {"8-bit name cut at its first zero", {{6, Bytes{'a', 0, 'b', 'c'}}}, 1, {{6, "a"}}},
      {"first name empty", {{2, Text("")}}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes data;
    // The count covers all entries, also those after an empty name that are not reached.
    Put32(data, static_cast<std::uint32_t>(c.entries.size()));
    for (const Entry& e : c.entries) {
      Put32(data, e.id);
      Put32(data, static_cast<std::uint32_t>(e.name.size()));
      PutBytes(data, e.name);
    }
    CPropertySection section(kOtherFormat);
    section.SetProperty(CPropertySection::DICTIONARY_ID, data.data(), static_cast<std::uint32_t>(data.size()));
    CPropertyDictionary dictionary;
    // The result does not tell whether names were found: an entry of length zero gives 1 with an
    // empty dictionary, while a first name that is only a terminator gives 0.
    EXPECT_EQ(section.ReadDictionary(dictionary), c.result);
    ASSERT_EQ(dictionary.GetCount(), c.names.size());
    for (std::size_t i = 0; i < c.names.size(); ++i) {
      EXPECT_EQ(dictionary.GetEntry(static_cast<std::uint32_t>(i))->id, c.names[i].first);
      EXPECT_EQ(dictionary.GetEntry(static_cast<std::uint32_t>(i))->name, c.names[i].second);
    }
  }
}

TEST(CPropertySection, ReadDictionaryWithoutPropertyZeroOrWithDamagedCounts) {
  CPropertySection none(kOtherFormat);
  CPropertyDictionary dictionary;
  dictionary.SetName(1, "kept?");
  EXPECT_EQ(none.ReadDictionary(dictionary), 0);
  // The dictionary is emptied even when the section has nothing to read, so names from an earlier
  // set cannot linger.
  EXPECT_EQ(dictionary.GetCount(), 0u);

  Bytes damaged;
  // The count claims four billion names. Reading ends at the second one, whose length does not
  // fit, and keeps the first with a result of 1.
  Put32(damaged, 0xFFFFFFFF);
  Put32(damaged, 2);
  Put32(damaged, 3);
  PutBytes(damaged, Text("Ok"));
  Put32(damaged, 3);
  Put32(damaged, 0x7FFFFFFF);  // a length far beyond the data
  PutBytes(damaged, Text("No"));
  CPropertySection section(kOtherFormat);
  section.SetProperty(CPropertySection::DICTIONARY_ID, damaged.data(), static_cast<std::uint32_t>(damaged.size()));
  EXPECT_EQ(section.ReadDictionary(dictionary), 1);
  ASSERT_EQ(dictionary.GetCount(), 1u);
  EXPECT_EQ(dictionary.FindId("Ok"), 2u);
}

TEST(CPropertySetReader, SizesEachValueFromItsType) {
  struct Case {
    const char* name;
    Bytes value;
    std::uint32_t size;  // 0: the property is left out
  };
  // 4 for the type, 4 for the count and three numbers of 4 make the expected 20.
  Bytes i4Vector;
  Put32(i4Vector, 3);
  Put32(i4Vector, 10);
  Put32(i4Vector, 20);
  Put32(i4Vector, 30);
  // Strings in a vector follow each other without padding: 4 + 4 + (4 + 2) + (4 + 3) = 21.
  Bytes lpstrVector;
  Put32(lpstrVector, 2);
  PutBytes(lpstrVector, Lpstr("a"));
  PutBytes(lpstrVector, Lpstr("bc"));
  // Each element carries its own type code: 4 + 4 + 8 for the number and 4 + 4 + 2 for the string
  // make 26.
  Bytes variants;
  Put32(variants, 2);
  PutBytes(variants, Typed(VT_I4, Bytes{5, 0, 0, 0}));
  PutBytes(variants, Typed(VT_LPSTR, Lpstr("x")));
  // Characters count double: 4 + 4 + 4 + 2 * 2 = 16.
  Bytes wideVector;
  Put32(wideVector, 1);
  Put32(wideVector, 2);
  PutBytes(wideVector, Bytes{'w', 0, 0, 0});
  // One element of a type that cannot be sized makes the end of the whole vector unknown, so the
  // whole property is left out.
  Bytes badVariant;
  Put32(badVariant, 1);
  PutBytes(badVariant, Typed(VT_I1, Bytes{1, 0, 0, 0}));
  // Some damaged lengths are chosen to wrap in 32 bits. A 16-bit text of 0x80000000 characters and
  // a vector of 0x40000000 numbers of 4 bytes would both come to 0 bytes and seem to fit if the
  // product were taken without a check.
  const Case cases[] = {
      {"VT_I2", Typed(VT_I2, Bytes{1, 2}), 6},
      {"VT_BOOL", Typed(VT_BOOL, Bytes{0xFF, 0xFF}), 6},
      {"VT_UI1", Typed(VT_UI1, Bytes{7}), 5},
      {"VT_ERROR", Typed(VT_ERROR, Bytes{1, 2, 3, 4}), 8},
      {"VT_FILETIME", Typed(VT_FILETIME, Bytes(8, 1)), 12},
      {"VT_CY", Typed(VT_CY, Bytes(8, 1)), 12},
      {"VT_LPSTR", Typed(VT_LPSTR, Lpstr("hello")), 14},
      {"VT_BLOB", Typed(VT_BLOB, Bytes{3, 0, 0, 0, 9, 9, 9}), 11},
      {"VT_LPWSTR counts characters", Typed(VT_LPWSTR, Bytes{3, 0, 0, 0, 'a', 0, 'b', 0, 0, 0}), 14},
      {"vector of VT_I4", Typed(VT_VECTOR | VT_I4, i4Vector), 20},
      {"vector of VT_LPSTR", Typed(VT_VECTOR | VT_LPSTR, lpstrVector), 21},
      {"vector of VT_LPWSTR", Typed(VT_VECTOR | VT_LPWSTR, wideVector), 16},
      {"vector of variants", Typed(VT_VECTOR | VT_VARIANT, variants), 26},
      {"empty vector", Typed(VT_VECTOR | VT_LPSTR, Bytes{0, 0, 0, 0}), 8},
      {"VT_I1 is not sized", Typed(VT_I1, Bytes{1, 0, 0, 0}), 0},
      {"VT_EMPTY is not sized", Typed(VT_EMPTY, Bytes{}), 0},
      {"a variant of unknown type", Typed(VT_VECTOR | VT_VARIANT, badVariant), 0},
      {"string length past the end", Typed(VT_LPSTR, Bytes{0xF0, 0xFF, 0xFF, 0xFF, 'a', 0}), 0},
      {"wide length past the end", Typed(VT_LPWSTR, Bytes{0, 0, 0, 0x80, 'a', 0}), 0},
      {"vector count past the end", Typed(VT_VECTOR | VT_I4, Bytes{0, 0, 0, 0x40, 1, 0, 0, 0}), 0},
      {"huge vector of strings", Typed(VT_VECTOR | VT_LPSTR, Bytes{0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0}), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The value is the last thing in the stream, so any size beyond it is
    // past the end; property 9 after it checks that reading goes on.
    ReadSet set(BuildSet(FMTID_DOCUMENT_SUMMARY_INFORMATION, {{9, Typed(VT_I4, Bytes{1, 0, 0, 0})}, {12, c.value}}));
    const CPropertySection* section = set.Section();
    ASSERT_NE(section, nullptr);
    // Whatever happens to property 12, its neighbour must still be read.
    ASSERT_NE(section->FindProperty(9), nullptr);
    const CPropertyEntry* entry = section->FindProperty(12);
    if (c.size == 0) {
      EXPECT_EQ(entry, nullptr);
    } else {
      ASSERT_NE(entry, nullptr);
      // The stored entry has the size found from the type, without any padding that followed it in
      // the stream.
      EXPECT_EQ(EntryBytes(entry), Bytes(c.value.begin(), c.value.begin() + c.size));
    }
  }
}

TEST(CPropertySetReader, UnknownTypeIsSkippedAndLaterPropertiesAreRead) {
  ReadSet set(BuildSet(FMTID_DOCUMENT_SUMMARY_INFORMATION,
                       {{2, Typed(16, Bytes{1, 0, 0, 0})}, {3, Typed(VT_I4, Bytes{7, 0, 0, 0})}}));
  const CPropertySection* section = set.Section();
  ASSERT_NE(section, nullptr);
  // Each value is found through its own offset, so a type that cannot be sized costs only that one
  // property.
  ASSERT_EQ(section->GetPropertyCount(), 1u);
  EXPECT_EQ(section->GetProperty(0)->id, 3u);
  EXPECT_EQ(set.reader->GetOsVersion(), 4);
  EXPECT_EQ(set.reader->GetPlatform(), 2);
  EXPECT_EQ(set.storage.opens[0].second, 0x0105);
}

TEST(CPropertySetReader, WithoutTheStreamItIsInvalidAndOpensNothing) {
  FakeStreamContainer storage;
  CPropertySetReader reader(storage, PROPERTYSET_DOCUMENT_SUMMARY_INFORMATION);
  EXPECT_FALSE(reader.Read());
  EXPECT_FALSE(reader.IsValid());
  EXPECT_EQ(reader.GetSectionCount(), 0u);
  EXPECT_EQ(reader.FindSection(FMTID_DOCUMENT_SUMMARY_INFORMATION), nullptr);
  // The reader asks whether the stream exists before opening it, so a missing set leaves no trace
  // in the storage.
  EXPECT_TRUE(storage.opens.empty());
}

TEST(CPropertySetReader, ASetThatCannotBeReadIsToldFromAnEmptyOne) {
  // 20 bytes end inside the 28-byte header.
  std::vector<std::uint8_t> shortHeader(20, 0xEE);
  CPropertySetReader damaged(new CMemoryStream(shortHeader.data(), 20, STG_READ));
  // Only the result of Read tells the two apart: IsValid is true here and the section count is 0,
  // as they would be for an empty set.
  EXPECT_FALSE(damaged.Read());
  EXPECT_TRUE(damaged.IsValid()) << "the stream is there";
  EXPECT_EQ(damaged.GetSectionCount(), 0u);
}

TEST(CPropertySetReader, RoundTripOfWhatThePresentationFiltersStore) {
  FakeStreamContainer storage;
  CPropertyDictionary names;
  names.SetName(2, "_PID_LINKBASE");
  names.SetName(3, "_PID_HLINKS");
  Bytes codePage;
  Put16(codePage, 1252);
  Bytes guid = Typed(VT_LPSTR, Lpstr("{64818D10-4F9B-11CF-86EA-00AA00B929E8}"));
  // A vector of two variants, the number 1 and the 16-bit text "u", each with its own type code.
  Bytes links;
  Put32(links, 2);
  PutBytes(links, Typed(VT_I4, Bytes{1, 0, 0, 0}));
  Bytes wide;
  Put32(wide, VT_LPWSTR);
  Put32(wide, 2);
  PutBytes(wide, Bytes{'u', 0, 0, 0});
  PutBytes(links, wide);
  const Bytes hlinks = Typed(VT_VECTOR | VT_VARIANT, links);
  {
    CPropertySetWriter writer(storage, PROPERTYSET_DOCUMENT_SUMMARY_INFORMATION);
    CPropertySection summary(FMTID_DOCUMENT_SUMMARY_INFORMATION);
    summary.SetProperty(1, Typed(VT_I2, codePage).data(), 6);
    CPropertySection user(FMTID_USER_DEFINED_PROPERTIES);
    user.SetProperty(1, Typed(VT_I2, codePage).data(), 6);
    // The names become property 0, so the section ends up with four properties: 0, 1, 2 and 3.
    user.SetDictionary(names);
    user.SetProperty(2, guid.data(), static_cast<std::uint32_t>(guid.size()));
    user.SetProperty(3, hlinks.data(), static_cast<std::uint32_t>(hlinks.size()));
    writer.AddSection(summary);
    writer.AddSection(user);
    writer.Write();
  }
  CPropertySetReader reader(storage, PROPERTYSET_DOCUMENT_SUMMARY_INFORMATION);
  EXPECT_TRUE(reader.Read());
  ASSERT_EQ(reader.GetSectionCount(), 2u);
  EXPECT_EQ(reader.FindSection(kOtherFormat), nullptr);
  const CPropertySection* user = reader.FindSection(FMTID_USER_DEFINED_PROPERTIES);
  ASSERT_NE(user, nullptr);
  ASSERT_EQ(user->GetPropertyCount(), 4u);
  EXPECT_EQ(EntryBytes(user->FindProperty(3)), hlinks);

  CPropertyDictionary back;
  EXPECT_EQ(user->ReadDictionary(back), 1);
  EXPECT_EQ(back.FindId("_PID_HLINKS"), 3u);

  CPropertySectionReader value;
  // A custom property is found in two steps: the dictionary turns its name into an id, and the id
  // leads to the value.
  ASSERT_EQ(user->CopyPropertyToStream(back.FindId("_PID_LINKBASE"), value), 1);
  CString text;
  EXPECT_EQ(value.ReadValue(text, 0, true), 1);
  EXPECT_EQ(text, "{64818D10-4F9B-11CF-86EA-00AA00B929E8}");

  // The same reader is used again; copying replaces the old value and rewinds.
  ASSERT_EQ(user->CopyPropertyToStream(3, value), 1);
  std::uint32_t type = 0, count = 0, elementType = 0, number = 0;
  // These four numbers are the vector's type and count and the whole first element. The position
  // is then on the type code of the second element, which is why ReadValue gets type 0.
  value.ReadUInt32(type).ReadUInt32(count).ReadUInt32(elementType).ReadUInt32(number);
  EXPECT_EQ(type, VT_VECTOR | VT_VARIANT);
  EXPECT_EQ(number, 1u);
  EXPECT_EQ(value.ReadValue(text, 0, true), 1);
  EXPECT_EQ(text, "u");
}

TEST(CPropertySetReader, DamagedCountsAndOffsetsAreNotFollowed) {
  // In this set the section count is at 24, the section's offset at 44, its size at 48, its
  // property count at 52 and the property's id and offset at 56 and 60. The cases overwrite one of
  // these fields each.
  const Bytes good = BuildSet(FMTID_DOCUMENT_SUMMARY_INFORMATION, {{2, Typed(VT_I4, Bytes{1, 0, 0, 0})}});
  struct Case {
    const char* name;
    std::size_t at;
    std::uint32_t value;
    std::uint32_t sections;
    std::uint32_t properties;
  };
  // A huge count is cut to what the stream can hold: after the 28-byte header there is room for
  // two list entries of 20 bytes, hence two sections in the first case. An offset past the end
  // drops the section, while one that points into the header leaves a section without properties.
  const Case cases[] = {
      {"section count beyond the list the stream holds", 24, 0xFFFFFFFF, 2, 1},
      {"section offset past the end", 44, 0x7FFFFFF0, 0, 0},
      {"section offset inside the header", 44, 4, 1, 0},
      {"property count huge", 52, 0x20000000, 1, 1},
      {"property offset past the end", 60, 0xFFFFFFF0, 1, 0},
      {"section size huge", 48, 0xFFFFFFFF, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes damaged = good;
    // Replaces the four bytes of the field, low byte first as in the stream.
    for (int i = 0; i < 4; ++i) damaged[c.at + i] = static_cast<std::uint8_t>(c.value >> (8 * i));
    ReadSet set(damaged);
    EXPECT_EQ(set.reader->GetSectionCount(), c.sections);
    if (c.sections > 0) {
      EXPECT_EQ(set.reader->GetSection(0)->GetPropertyCount(), c.properties);
    }
    // Following a bad offset must not make the stream grow, even though the storage hands out a
    // stream that could be written.
    EXPECT_EQ(set.storage.streams[PROPERTYSET_DOCUMENT_SUMMARY_INFORMATION].size(), good.size());
  }
  // Cuts the set at every length short of the whole. The one value stands at the very end, so no
  // cut leaves it complete, and a section that is still found has to come out empty.
  for (std::size_t length = 0; length < good.size(); ++length) {
    ReadSet set(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length)));
    if (set.reader->GetSectionCount() > 0) {
      EXPECT_EQ(set.reader->GetSection(0)->GetPropertyCount(), 0u) << length;
    }
  }
}

// Sections and values named many times are a writer's sections read once: the
// work of reading stays within a small multiple of the set's size, however
// the list and the property tables point into it.
TEST(CPropertySetReader, WorkStaysLinearInTheSizeOfTheSet) {
  // Two sizes, so that work growing with the square of the size would break the bound of four
  // times the set. For 16384 the section has 256 entries naming a value of 8200 bytes; reading
  // that value once for each entry would take about 2 million bytes, against a bound of some 41
  // thousand.
  for (const std::uint32_t size : {16u << 10, 64u << 10}) {
    SCOPED_TRACE(size);
    // One section, named 500 times by the list: refused as a whole.
    const Bytes section = SectionNamingOneValue(size / 64, size / 2);
    // The place right after a list of 500 entries, where the section starts. All 500 entries point
    // to it.
    const std::uint32_t at = CPropertySet::HEADER_SIZE + 500 * CPropertySet::SECTION_LIST_ENTRY_SIZE;
    const Bytes named500 = SetWithList(std::vector<std::uint32_t>(500, at), section);
    std::uint32_t sections = 0;
    EXPECT_LE(WorkOfReading(named500, &sections), 4 * named500.size());
    EXPECT_EQ(sections, 0u);

    // Sections starting inside each other's property tables: refused too.
    std::vector<std::uint32_t> staggered;
    // The starts are 8 bytes apart, one table entry each, so the last one is 1592 bytes into a
    // table of at least 2048.
    for (std::uint32_t i = 0; i < 200; ++i) staggered.push_back(CPropertySet::HEADER_SIZE + 200 * 20 + 8 * i);
    const Bytes overlapping = SetWithList(staggered, section);
    EXPECT_LE(WorkOfReading(overlapping, &sections), 4 * overlapping.size());
    EXPECT_EQ(sections, 0u);

    // One section whose entries all name one large value: read, up to the
    // values the budget allows.
    const Bytes once = SetWithList({CPropertySet::HEADER_SIZE + 20}, section);
    EXPECT_LE(WorkOfReading(once, &sections), 4 * once.size());
    // The section itself is accepted, unlike the two sets above; only the number of its values is
    // limited, so the count of properties is not checked here.
    EXPECT_EQ(sections, 1u);
  }

  // A writer's sections, however many, read with every property.
  FakeStreamContainer storage;
  {
    CPropertySetWriter writer(storage, PROPERTYSET_DOCUMENT_SUMMARY_INFORMATION);
    for (std::uint32_t s = 0; s < 40; ++s) {
      // Only two formats for forty sections: a format id that comes up again is no reason to
      // refuse a section, as long as each one has its own bytes.
      CPropertySection section(s % 2 == 0 ? FMTID_DOCUMENT_SUMMARY_INFORMATION : FMTID_USER_DEFINED_PROPERTIES);
      for (std::uint32_t id = 2; id < 300; ++id) {
        const Bytes value = Typed(VT_LPSTR, Lpstr("a value of some length"));
        section.SetProperty(id, value.data(), static_cast<std::uint32_t>(value.size()));
      }
      writer.AddSection(section);
    }
    writer.Write();
  }
  Bytes& written = storage.streams[PROPERTYSET_DOCUMENT_SUMMARY_INFORMATION];
  std::uint32_t sections = 0;
  // The same bound has to leave room for a full set, so that limiting the work does not cost an
  // ordinary file any properties.
  EXPECT_LE(WorkOfReading(written, &sections), 4 * written.size());
  ASSERT_EQ(sections, 40u);
  CPropertySetReader reader(storage, PROPERTYSET_DOCUMENT_SUMMARY_INFORMATION);
  reader.Read();
  // The ids run from 2 to 299, which makes 298 in each section.
  for (std::uint32_t s = 0; s < reader.GetSectionCount(); ++s) EXPECT_EQ(reader.GetSection(s)->GetPropertyCount(), 298u);
}

// Entries of one id keep the last value read, wherever they stand in the
// table, and the section comes out sorted by id.
TEST(CPropertySetReader, RepeatedIdsKeepTheLastValueRead) {
  ReadSet set(BuildSet(FMTID_DOCUMENT_SUMMARY_INFORMATION, {{7, Typed(VT_I4, Bytes{1, 0, 0, 0})},
                                                            {3, Typed(VT_I4, Bytes{2, 0, 0, 0})},
                                                            {7, Typed(VT_I4, Bytes{3, 0, 0, 0})},
                                                            {5, Typed(VT_I4, Bytes{4, 0, 0, 0})}}));
  const CPropertySection* section = set.Section();
  ASSERT_NE(section, nullptr);
  // Four entries give three properties, as id 7 comes twice. Its value 3 stands later in the table
  // than its value 1 and replaces it.
  ASSERT_EQ(section->GetPropertyCount(), 3u);
  EXPECT_EQ(section->GetProperty(0)->id, 3u);
  EXPECT_EQ(section->GetProperty(1)->id, 5u);
  EXPECT_EQ(section->GetProperty(2)->id, 7u);
  EXPECT_EQ(EntryBytes(section->FindProperty(7)), Typed(VT_I4, Bytes{3, 0, 0, 0}));
  // Looks for an id that falls between two stored ones and for one beyond the last, the two ways a
  // search in a sorted list can end without a match.
  EXPECT_EQ(section->FindProperty(4), nullptr);
  EXPECT_EQ(section->FindProperty(8), nullptr);
}
