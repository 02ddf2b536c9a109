// Tests of the persistent-object stream: compressed integers, object records, back references and object lists.
#include "storage/CPersistStream.h"

#include "storage/CMemoryStream.h"
#include "storage/CRefObjectList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Number of Item objects in existence; the tests use it to find both leaks and objects destroyed
// too early.
int g_alive = 0;

class Item : public CPersistObject {
public:
  static constexpr std::uint16_t CLASS_ID = 7;
  explicit Item(std::uint32_t value = 0) : value(value) { ++g_alive; }
  ~Item() override { --g_alive; }
  std::uint16_t GetClassId() const override { return CLASS_ID; }
  void Save(CPersistStream& stream) override {
    stream.WriteUInt32(value);
    // A null child is written only when writeChild asks for it. While readChild is set, Load
    // expects a child record after every value, so the data must hold one for each item.
    if (child || writeChild) stream.WriteObject(child);
  }
  void Load(CPersistStream& stream) override {
    stream.ReadUInt32(value);
    if (readChild) {
      child = stream.ReadObject();
      // An object from ReadObject has no owner yet. This reference takes it over, while child
      // stays a plain pointer for comparing.
      childRef = CObjectRef(child);
    }
  }
  // Called by the class manager for class 7. The new object is handed over without a reference,
  // and the caller has to take one.
  static std::uint32_t Create(CPersistObject** out) {
    *out = new Item;
    return 1;
  }
  std::uint32_t value;
  CPersistObject* child = nullptr;
  CObjectRef childRef;  // holds a child read back
  bool writeChild = false;
  // Shared by all items, because the items that Load fills are made inside ReadObject, where a
  // test cannot reach them beforehand.
  static inline bool readChild = false;
};

// The flush comes first so that buffered bytes are in the block before it is looked at. Seeking to
// the end supplies the length and leaves the position there, so callers seek back before reading.
std::vector<int> PersistStreamBytes(CMemoryStream& stream) {
  stream.Flush();
  const auto* p = static_cast<const std::uint8_t*>(stream.GetBlock());
  return std::vector<int>(p, p + stream.Seek(STREAM_SEEK_END_POS));
}

// Makes a read-only stream over the given bytes. The caller deletes it, after the persist stream
// that uses it.
CMemoryStream* Over(std::vector<std::uint8_t>& bytes) {
  return new CMemoryStream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), STG_READ);
}

class PersistStream : public ::testing::Test {
protected:
  void SetUp() override {
    manager.Register(Item::CLASS_ID, Item::Create);
    // This flag and the counter are global and keep their values from one test to the next.
    Item::readChild = false;
    g_alive = 0;
  }
  CPersistClassManager manager;
};

}  // namespace

// The highest set bit of the first byte tells the width: 0x80 one byte with 7 bits of value, 0x40
// two bytes with 14, 0x20 four bytes with 29, and 0x10 a full 32-bit value in the four bytes after
// it. Each pair of cases sits on a border between widths: 127 still fits one byte as 0xFF, 128
// becomes 0x40 0x80.
TEST_F(PersistStream, CompressedIntegerWidths) {
  struct Case {
    std::uint32_t value;
    std::vector<int> bytes;
  };
  const std::vector<Case> cases = {
      {0, {0x80}},
      {127, {0xFF}},
      {128, {0x40, 0x80}},
      {16383, {0x7F, 0xFF}},
      {16384, {0x20, 0x00, 0x00, 0x40}},
      {0x1FFFFFFF, {0x3F, 0xFF, 0xFF, 0xFF}},
      {0x20000000, {0x10, 0x00, 0x00, 0x00, 0x20}},
  };
  for (const Case& c : cases) {
    CMemoryStream memory;
    CPersistStream stream(&manager, &memory, 1u);
    stream.WriteCompressed(c.value);
    EXPECT_EQ(PersistStreamBytes(memory), c.bytes) << c.value;
    stream.Seek(0);
    EXPECT_EQ(stream.ReadCompressed(), c.value);
    EXPECT_EQ(stream.GetError(), STG_OK);
  }
  // 0x00 and 0x08 have none of the four width bits, and 0x11 has a bit set beside the 0x10 mark,
  // which must stand alone.
  for (std::uint8_t bad : {0x00, 0x11, 0x08}) {
    std::vector<std::uint8_t> bytes = {bad, 0, 0, 0, 0};
    CMemoryStream* memory = Over(bytes);
    CPersistStream stream(&manager, memory, 1u);
    stream.ReadCompressed();
    EXPECT_EQ(stream.GetError(), STG_E_FORMAT) << int(bad);
    delete memory;
  }
  CMemoryStream memory;
  CPersistStream stream(&manager, &memory, 1u);
  EXPECT_EQ(stream.GetStreamKind(), 6);
}

TEST_F(PersistStream, SecondOccurrenceIsABackReference) {
  CMemoryStream memory;
  CPersistStream stream(&manager, &memory, 1u);
  Item item(0x11223344);
  stream.WriteObject(&item);
  stream.WriteObject(&item);
  stream.WriteObject(nullptr);
  // The first record is 0x70, then index 1 and class 7 in compressed form (0x81, 0x87), the data
  // length 4 and the value with its low byte first. The second occurrence needs only 0x30 with the
  // same index and class, and a null pointer is the single byte 0xB0.
  EXPECT_EQ(PersistStreamBytes(memory), (std::vector<int>{0x70, 0x81, 0x87, 4, 0, 0, 0, 0x44, 0x33, 0x22, 0x11,  // new object
                                             0x30, 0x81, 0x87,                                    // back reference
                                             0xB0}));
  EXPECT_EQ(stream.GetIndex(&item), 1u);
  EXPECT_EQ(stream.GetObject(1), &item);
}

TEST_F(PersistStream, GraphRoundTripsWithSharedObjects) {
  CMemoryStream memory;
  {
    // Both items belong to the list once appended, so leaving the block destroys them. The
    // assertion on g_alive after it makes sure that what is read later are new objects.
    auto* a = new Item(1);
    auto* b = new Item(2);
    a->child = b;
    b->writeChild = true;  // b's child is null
    CRefObjectList list;
    list.Append(a);
    list.Append(b);
    // The second appearance of a, and b after it was written as a's child, go out as back
    // references, so sharing survives the trip.
    list.Append(a);
    list.Append(nullptr);
    CPersistStream stream(&manager, &memory, 1u);
    list.Write(stream);
    EXPECT_EQ(stream.GetError(), STG_OK);
  }
  ASSERT_EQ(g_alive, 0);
  Item::readChild = true;
  memory.Seek(0);
  {
    CPersistStream stream(&manager, &memory, 1u);
    CRefObjectList list;
    list.Read(stream);
    ASSERT_EQ(stream.GetError(), STG_OK);
    ASSERT_EQ(list.Count(), 4u);
    auto* a = static_cast<Item*>(list.GetObject(0));
    auto* b = static_cast<Item*>(list.GetObject(1));
    EXPECT_EQ(a->value, 1u);
    EXPECT_EQ(b->value, 2u);
    EXPECT_EQ(a->child, b);
    EXPECT_EQ(list.GetObject(2), a);
    EXPECT_EQ(list.GetObject(3), nullptr);
    EXPECT_EQ(a->RefCount(), 2u);  // twice in the list
    EXPECT_EQ(b->RefCount(), 2u);  // in the list and as a's child
    EXPECT_EQ(g_alive, 2);
  }
  EXPECT_EQ(g_alive, 0);
}

TEST_F(PersistStream, ReadObjectReturnsFreshObject) {
  CMemoryStream memory;
  Item item(5);
  CPersistStream(&manager, &memory, 1u).WriteObject(&item);
  memory.Seek(0);
  CPersistStream stream(&manager, &memory, 1u);
  CPersistObject* read = stream.ReadObject();
  ASSERT_NE(read, nullptr);
  // FRESH is a state of its own, not a count of zero. The first handle brings the count to 1, and
  // releasing that handle destroys the object.
  EXPECT_EQ(read->RefCount(), CRefCounted::FRESH);
  CObjectRef handle(read);
  EXPECT_EQ(read->RefCount(), 1u);
  handle.ReleaseRef();
  EXPECT_EQ(g_alive, 1);  // only the original is left
}

TEST_F(PersistStream, NestedStreamContinuesParentIndexes) {
  CMemoryStream memory;
  {
    Item one(1), two(2), three(3), four(4);
    CPersistStream parent(&manager, &memory, 1u);
    for (Item* item : {&one, &two, &three}) parent.WriteObject(item);
    // The nested stream goes on from the three indexes of its parent, so its first new object gets
    // 4. It finds the parent's objects, but the parent does not learn of those added here.
    CPersistStream nested(&manager, &memory, &parent);
    nested.WriteObject(&four);
    nested.WriteObject(&two);
    EXPECT_EQ(nested.GetIndex(&four), 4u);
    EXPECT_EQ(nested.GetIndex(&two), 2u);
    EXPECT_EQ(parent.GetIndex(&four), 0u);
    const std::vector<int> bytes = PersistStreamBytes(memory);
    // The last record is a back reference to index 2 of class 7, which was written through the
    // parent.
    EXPECT_EQ(std::vector<int>(bytes.end() - 3, bytes.end()), (std::vector<int>{0x30, 0x82, 0x87}));
  }
  memory.Seek(0);
  CRefObjectList keep;
  CPersistStream parent(&manager, &memory, 1u);
  // The list takes ownership of each object as it is read; without it nothing would hold them.
  for (int i = 0; i < 3; ++i) keep.Append(parent.ReadObject());
  // Created after the parent has read its three objects, just as in writing; otherwise the indexes
  // of the two sides would not agree.
  CPersistStream nested(&manager, &memory, &parent);
  CPersistObject* four = nested.ReadObject();
  keep.Append(four);
  EXPECT_EQ(nested.GetIndex(four), 4u);
  EXPECT_EQ(nested.ReadObject(), keep.GetObject(1));
  EXPECT_EQ(static_cast<Item*>(keep.GetObject(1))->value, 2u);
  EXPECT_EQ(nested.GetError(), STG_OK);
}

TEST_F(PersistStream, MalformedRecordsSetErrors) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    StorageError error;
  };
  const std::vector<Case> cases = {
      {{0x31, 0x81, 0x87}, STG_E_FORMAT},                    // low bits set
      {{0x70, 0x81, 0x89, 0, 0, 0, 0}, STG_E_FORMAT},        // class 9 is unknown
      {{0x70, 0x81, 0x11, 0, 0, 0, 0}, STG_E_FORMAT},        // bad compressed class
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = c.bytes;
    CMemoryStream* memory = Over(bytes);
    CPersistStream stream(&manager, memory, 1u);
    // A damaged record gives no object, and the count at the end of the test shows that none was
    // left behind half read.
    EXPECT_EQ(stream.ReadObject(), nullptr);
    EXPECT_EQ(stream.GetError(), c.error);
    delete memory;
  }
  EXPECT_EQ(g_alive, 0);
}

TEST_F(PersistStream, DeeplyNestedObjectsStopWithAnError) {
  std::vector<std::uint8_t> bytes;
  // Each record is a new object of class 7 with value 1, and its child follows directly. Load and
  // ReadObject call each other once per level, so 5000 levels would go deep into the call stack
  // without a limit.
  for (int level = 0; level < 5000; ++level)
    bytes.insert(bytes.end(), {0x70, 0x81, 0x87, 4, 0, 0, 0, 1, 0, 0, 0});
  bytes.push_back(0xB0);
  Item::readChild = true;
  CMemoryStream* memory = Over(bytes);
  {
    CPersistStream stream(&manager, memory, 1u);
    CObjectRef top(stream.ReadObject());
    EXPECT_EQ(stream.GetError(), STG_E_FORMAT);
    EXPECT_TRUE(top);
    // The objects made before the limit was reached stay linked below top. When top goes out of
    // scope, the whole chain goes with it.
    EXPECT_EQ(g_alive, static_cast<int>(CPersistStream::MAX_NESTING));
  }
  EXPECT_EQ(g_alive, 0);
  delete memory;
}

TEST_F(PersistStream, ListWithUnknownFlagOrHugeCountFailsCleanly) {
  // A list starts with a compressed flag, a 4-byte length and a 4-byte count. Here the flag is 1
  // (0x81), while an ordinary list has 0 (0x80).
  std::vector<std::uint8_t> badFlag = {0x81, 0, 0, 0, 0, 1, 0, 0, 0};
  CMemoryStream* memory = Over(badFlag);
  {
    CPersistStream stream(&manager, memory, 1u);
    CRefObjectList list;
    list.Read(stream);
    EXPECT_EQ(stream.GetError(), STG_E_GENERAL);
    EXPECT_EQ(list.Count(), 0u);
  }
  delete memory;

  // A count of four billion over a file that ends at once stops at the end.
  std::vector<std::uint8_t> huge = {0x80, 4, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  memory = Over(huge);
  {
    CPersistStream stream(&manager, memory, 1u);
    CRefObjectList list;
    list.Read(stream);
    // The count cannot be trusted for reserving or looping; the first attempt to read a record
    // meets the end of the data.
    EXPECT_LE(list.Count(), 1u);
  }
  delete memory;
}

TEST_F(PersistStream, FilteredListWritesOnlyKnownObjects) {
  CMemoryStream memory;
  auto* known = new Item(1);
  auto* unknown = new Item(2);
  CPersistStream stream(&manager, &memory, 1u);
  stream.WriteObject(known);
  // Marks where the list begins, so that the record of the known object before it can be left out
  // of the comparison.
  const std::uint32_t listStart = memory.Tell();
  stream.Seek(listStart);
  CRefObjectList list;
  list.Append(unknown);
  list.Append(known);
  // With true only objects that already have an index in this stream are written. The unknown item
  // is dropped and not counted, though it comes first in the list.
  list.Write(stream, true);
  const std::vector<int> bytes = PersistStreamBytes(memory);
  const std::vector<int> tail(bytes.begin() + listStart, bytes.end());
  // Flag 0 as 0x80, length 7 for the 4-byte count and a 3-byte record, count 1, then the back
  // reference to index 1.
  EXPECT_EQ(tail, (std::vector<int>{0x80, 7, 0, 0, 0, 1, 0, 0, 0, 0x30, 0x81, 0x87}));
}

TEST_F(PersistStream, ObjectTableRoundTrip) {
  CMemoryStream memory, table;
  Item a(10), b(20);
  CPersistStream writer(&manager, &memory, 1u);
  writer.WriteObject(&a);
  writer.WriteObject(&b);
  writer.WriteObjectTable(table);
  // The table goes to another stream for a while, and the writer must be back on its own one
  // afterwards.
  EXPECT_EQ(writer.GetStream(), &memory);
  table.Seek(0);
  CPersistStream reader(&manager, &memory, 1u);
  CRefObjectList objects;
  reader.ReadObjectTable(table, objects);
  ASSERT_EQ(objects.Count(), 2u);
  EXPECT_EQ(static_cast<Item*>(objects.GetObject(1))->value, 20u);
  // Stream indexes start at 1 and list positions at 0, so object 2 is list entry 1.
  EXPECT_EQ(reader.GetObject(2), objects.GetObject(1));
  EXPECT_EQ(reader.GetStream(), &memory);
}

TEST(RefObjectList, CopiesAndRemovalsKeepCountsRight) {
  g_alive = 0;
  auto* a = new Item(1);
  auto* b = new Item(2);
  {
    CRefObjectList list;
    list.Append(a);
    list.Append(b);
    EXPECT_EQ(a->RefCount(), 1u);
    {
      CRefObjectList copy(list);
      EXPECT_EQ(a->RefCount(), 2u);
      // Assignment gives up the old references and takes new ones, so the count stays at 2.
      copy = list;
      EXPECT_EQ(a->RefCount(), 2u);
      // The copy now holds a twice and the first list once, which makes 3.
      copy.AppendAll(list);
      EXPECT_EQ(a->RefCount(), 3u);
    }
    EXPECT_EQ(a->RefCount(), 1u);
    auto* c = new Item(3);
    list.ReplaceObject(b, c);  // b's only reference goes
    EXPECT_EQ(g_alive, 2);
    EXPECT_EQ(list.GetObject(1), c);
    EXPECT_EQ(list.RemoveObject(a), a);  // returned, but already destroyed
    EXPECT_EQ(g_alive, 1);
    // The pointer is only compared here, not followed, since the item it named is gone.
    EXPECT_EQ(list.RemoveObject(a), nullptr);
  }
  EXPECT_EQ(g_alive, 0);
}
