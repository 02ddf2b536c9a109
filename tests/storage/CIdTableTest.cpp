// CIdTable: counted key records, the purge every 51 creations, records
// created up to a wanted key and copies that share their records.
#include "storage/CIdTable.h"

#include <gtest/gtest.h>

#include <vector>

TEST(CIdTable, CreateIdHandsTheCallerACountedReference) {
  CIdTable table(1, 4, 4);
  CIdRecord* a = table.CreateId();
  CIdRecord* b = table.CreateId();
  EXPECT_EQ(a->GetKey(), 1u);
  EXPECT_EQ(b->GetKey(), 2u);
  EXPECT_EQ(a->GetRefCount(), 2) << "the table's and the caller's";
  EXPECT_EQ(table.Get(2), b);
  a->Release();
  b->Release();

  CIdRecord* free = CIdTable::MakeFreeId(77);
  EXPECT_EQ(free->GetKey(), 77u);
  EXPECT_EQ(free->GetRefCount(), 1);
  // The record carries key 77 itself, but the table never took it in, so the table has no key to
  // answer with.
  EXPECT_EQ(table.GetKey(free), CIdTable::NO_KEY);
  free->Release();
}

TEST(CIdTable, PurgeEvery51CreationsDropsRecordsOnlyTheTableHolds) {
  CIdTable table(0, 8, 8);
  std::vector<CIdRecord*> held;
  for (int i = 0; i < 51; ++i) {
    CIdRecord* r = table.CreateId();
    // Even keys 0 to 50 keep the caller's reference, 26 records in held; the 25 odd ones drop to a
    // count of 1, which is what lets a purge take them.
    if (i % 2)
      r->Release();  // only the table holds the odd ones
    else
      held.push_back(r);
  }
  EXPECT_EQ(table.GetUsedCount(), 51u);
  EXPECT_TRUE(table.IsValidKey(1));

  CIdRecord* first = table.CreateId();  // the 52nd: purges before creating
  // The count restarts with the purge, so the creation that set it off is number 1. Of 51 records
  // 25 were dropped, leaving 26 and this new one.
  EXPECT_EQ(table.GetCreationCount(), 1u);
  EXPECT_EQ(table.GetUsedCount(), 26u + 1u);
  EXPECT_FALSE(table.IsValidKey(1));
  EXPECT_TRUE(table.IsValidKey(2));
  EXPECT_EQ(held[1]->GetRefCount(), 2);

  // The next 50 creations do not purge; the 51st after the purge does.
  for (int i = 0; i < 50; ++i) table.CreateId()->Release();
  EXPECT_EQ(table.GetUsedCount(), 77u);
  table.CreateId()->Release();
  EXPECT_EQ(table.GetUsedCount(), 28u) << "26 held, the purging call's first, and the new one";

  for (CIdRecord* r : held) r->Release();
  first->Release();
  // Only the table's own reference is left on each record by now, so a purge that spares held
  // records still empties the table.
  table.Purge(false);
  EXPECT_EQ(table.GetUsedCount(), 0u);
  EXPECT_EQ(table.First(), nullptr);
}

TEST(CIdTable, PurgeKeepsHeldRecordsBetweenReleasedOnes) {
  CIdTable table(0, 8, 8);
  CIdRecord* records[6];
  for (CIdRecord*& r : records) r = table.CreateId();
  // Keys 0, 2, 3 and 5 go, which puts gaps at both ends and two side by side between the held keys
  // 1 and 4.
  for (int i : {0, 2, 3, 5}) records[i]->Release();
  table.Purge(false);
  EXPECT_EQ(table.GetUsedCount(), 2u);
  EXPECT_EQ(table.Get(1), records[1]);
  EXPECT_EQ(table.Get(4), records[4]);
  EXPECT_EQ(table.Get(5), nullptr);
  EXPECT_EQ(table.Get(0), nullptr);

  // With true the table also lets go of records that others hold: the count falls from 2 to 1 and
  // the record lives on until its holder releases it.
  table.Purge(true);
  EXPECT_EQ(table.GetUsedCount(), 0u);
  EXPECT_EQ(records[1]->GetRefCount(), 1) << "still the caller's";
  records[1]->Release();
  records[4]->Release();
}

TEST(CIdTable, CreateIdAtFillsUpToTheWantedKey) {
  CIdTable table(10, 2, 2);
  EXPECT_EQ(table.CreateIdAt(9), nullptr);

  // Slots for keys 10 to 14 are needed and the table starts with two, so this call must also grow
  // it.
  CIdRecord* r = table.CreateIdAt(14);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->GetKey(), 14u);
  EXPECT_EQ(r->GetRefCount(), 2);
  for (std::uint32_t key = 10; key < 14; ++key) {
    auto* filler = static_cast<CIdRecord*>(table.Get(key));
    ASSERT_NE(filler, nullptr);
    EXPECT_EQ(filler->GetRefCount(), 1) << "fillers stay with the table alone";
  }
  // Key 12 already exists, so no record is made: the filler comes back with a reference added for
  // the caller, 1 becoming 2.
  EXPECT_EQ(table.CreateIdAt(12), table.Get(12));
  EXPECT_EQ(static_cast<CIdRecord*>(table.Get(12))->GetRefCount(), 2);
  static_cast<CIdRecord*>(table.Get(12))->Release();
  r->Release();
}

TEST(CIdTable, CopiesShareRecordsAndKeepTheCursor) {
  CIdTable table(0, 4, 4);
  CIdRecord* a = table.CreateId();
  CIdRecord* b = table.CreateId();
  table.SeekKey(1);
  {
    CIdTable copy(table);
    EXPECT_EQ(copy.GetCurrentKey(), 1u);
    EXPECT_EQ(a->GetRefCount(), 3);
    EXPECT_TRUE(copy == table);

    CIdTable assigned(0, 1, 1);
    CIdRecord* own = assigned.CreateId();
    // The extra reference makes three: the table's, the one from CreateId and this one. Assignment
    // takes away the table's, so two releases remain to be made below.
    own->AddRef();
    assigned = table;
    EXPECT_EQ(own->GetRefCount(), 2) << "the assigned table gave up its reference";
    // One reference each for table, copy, assigned and the caller.
    EXPECT_EQ(b->GetRefCount(), 4);
    own->Release();
    own->Release();
  }
  EXPECT_EQ(a->GetRefCount(), 2) << "destroyed copies drop their references";
  a->Release();
  b->Release();
}
