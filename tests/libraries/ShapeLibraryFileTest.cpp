// The shape library's record: the native file body and the framework
// archive's form, byte for byte, older layouts and damaged files.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/CArchiveStream.h"
#include "export/raster/DibUtils.h"
#include "libraries/CShapeLibrary.h"
#include "objects/group/CGroupObject.h"
#include "platform/base/CArchive.h"
#include "platform/base/CMemFile.h"
#include "platform/base/Exceptions.h"
#include "tests/objects/KindRecordSupport.h"
#include "tests/support/ByteBuilder.h"

namespace {

using bytes::ByteBuilder;
using kind_records::Bytes;
using kind_records::Cat;

// The native body is written by the free function SerializeLibrary over a CArchiveStream, while
// WriteFramework goes through the library's own Serialize member and a CArchive. The two forms
// differ, so expected bytes built for one do not fit the other.
Bytes WriteNative(CShapeLibrary& library) {
  return kind_records::StoreNative([&](CArchiveStream& ar) { SerializeLibrary(library, ar); });
}
Bytes WriteFramework(CShapeLibrary& library) {
  return kind_records::StoreFramework([&](CArchive& ar) { library.Serialize(ar); });
}

// The archive exception's cause, 0 when the body reads; the stream must
// end where the data does when it reads.
int ReadNative(CShapeLibrary& library, Bytes data) {
  // The data parameter is a copy, so the memory file can be given a writable buffer even when the
  // caller's bytes are const. The copy outlives both the file and the archive, which are destroyed
  // before it.
  CMemFile file(data.data(), static_cast<UINT>(data.size()));
  CArchiveStream ar(&file, CArchiveStream::load);
  try {
    SerializeLibrary(library, ar);
  } catch (CArchiveException& e) {
    // Only the archive's own exception becomes a return value. An exception of another type leaves
    // the function and fails the test that called it.
    return e.m_cause;
  }
  // Reached only after a complete read: bytes left over mean that writer and reader disagree on
  // the layout. It is an EXPECT because gtest's ASSERT macros need a function returning void.
  EXPECT_EQ(0u, ar.BytesLeft());
  return 0;
}
int ReadFramework(CShapeLibrary& library, Bytes data) {
  CMemFile file(data.data(), static_cast<UINT>(data.size()));
  CArchive ar(&file, CArchive::load);
  try {
    library.Serialize(ar);
  } catch (CArchiveException& e) {
    return e.m_cause;
  }
  EXPECT_EQ(0u, ar.BytesLeft());
  return 0;
}

// Copies the whole size that GlobalSize reports and unlocks again. The block still belongs to the
// caller, who has to free it.
Bytes BlockBytes(HGLOBAL block) {
  const auto* data = static_cast<const BYTE*>(GlobalLock(block));
  Bytes out(data, data + GlobalSize(block));
  GlobalUnlock(block);
  return out;
}

// A strip of `icons` blank 29-pixel icons as a packed DIB.
Bytes StripDib(int icons) {
  // The strip is one icon high and grows in width: three icons give 87 by 29 pixels. The block can
  // be freed at once because the bytes were copied out.
  HGLOBAL dib = CreateEmptyDib(8, icons * CShapeLibrary::IconSize, CShapeLibrary::IconSize);
  Bytes out = BlockBytes(dib);
  GlobalFree(dib);
  return out;
}

// A template object: an empty group carrying a description.
std::unique_ptr<CMapObject> TemplateGroup(const char* description) {
  auto group = std::make_unique<CGroupObject>();
  group->Extras().m_Description = description;
  return group;
}

// Builds the item by hand, so name and text come from the arguments and not from the object's
// extras. No icon is added: a test that wants a strip in the written file has to attach m_Strip
// itself.
void AddItem(CShapeLibrary& library, const char* name, const char* text, std::unique_ptr<CMapObject> object) {
  auto item = std::make_unique<CLibraryItem>();
  item->m_Name = name;
  item->m_Text = text;
  item->SetObject(std::move(object));
  library.AppendItem(std::move(item));
}

// The builder arrives by value with the version number already in it and keeps its string form, so
// the same five texts serve the native and the framework layout. Their order is title, author,
// company, description, subject, and the values must match those in SetTexts.
ByteBuilder Texts(ByteBuilder b) {
  return b.String("Flow").String("Ann").String("Acme").String("Shapes for flows").String("Charts");
}

void SetTexts(CShapeLibrary& library) {
  library.m_Title = "Flow";
  library.m_Author = "Ann";
  library.m_Company = "Acme";
  library.m_Description = "Shapes for flows";
  library.m_Subject = "Charts";
}

// The record starts after the item's kind number. The tests therefore write Int32(1), the group's
// type, in front of it.
Bytes GroupRecord(const char* description) {
  std::unique_ptr<CMapObject> group = TemplateGroup(description);
  return kind_records::NativeRecord(*group);
}

// With no items the body is the version, the five texts and two zero counts. Nothing stands
// between the counts, not even a strip size, so a reader must not expect one for an empty library.
TEST(ShapeLibraryFile, EmptyLibraryWritesNoStripAndTheCollectedFontsOnly) {
  CShapeLibrary library;
  SetTexts(library);
  // Fonts no item uses are not written: the table is collected afresh.
  library.m_FontTable.Insert(3, CFontEntry("Arial", 0, 0));
  const Bytes expected = Texts(ByteBuilder().Int32(37))
                             .Int32(0)   // items
                             .Int32(0);  // font table: no entries
  EXPECT_EQ(expected, WriteNative(library));

  CShapeLibrary read;
  // The entry under id 9 is there to be lost: reading replaces the font table and does not merge
  // into it, so the count ends at 0.
  read.m_FontTable.Insert(9, CFontEntry("Arial", 0, 0));
  ASSERT_EQ(0, ReadNative(read, expected));
  EXPECT_EQ("Flow", read.m_Title);
  EXPECT_EQ("Charts", read.m_Subject);
  EXPECT_EQ(0, read.GetItemCount());
  EXPECT_EQ(0, read.m_FontTable.GetCount());
}

// Covers the full native layout in both directions: items first, then the strip's size and bytes,
// then the font table.
TEST(ShapeLibraryFile, ItemsWriteTheirKindRecordAndStripAndReadBackWithoutDescriptions) {
  CShapeLibrary library;
  SetTexts(library);
  AddItem(library, "Box", "A plain box", TemplateGroup("kept in memory"));
  AddItem(library, "Pair", "", TemplateGroup(""));
  const Bytes dib = StripDib(2);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, dib.size());
  std::copy(dib.begin(), dib.end(), static_cast<BYTE*>(GlobalLock(block)));
  GlobalUnlock(block);
  // The bitmap made from the block stands on its own, so the block can be freed right after. The
  // strip has to be in place before WriteNative, which is called on the library directly and not
  // through a save to a file.
  library.m_Strip.Attach(DibToBitmap(block));
  GlobalFree(block);
  // The expected strip comes from converting the attached bitmap back, not from the bytes it was
  // made of, because a trip through a bitmap need not give the same DIB.
  HGLOBAL written = BitmapToDib(static_cast<HBITMAP>(library.m_Strip.GetSafeHandle()), nullptr);
  const Bytes strip = BlockBytes(written);
  GlobalFree(written);

  // Per item: name, text, kind 1 and the group's record. After the second item follow the strip's
  // length, the strip itself and a font count of 0.
  const Bytes expected = Cat({Texts(ByteBuilder().Int32(37)).Int32(2).String("Box").String("A plain box").Int32(1),
                              GroupRecord("kept in memory"), ByteBuilder().String("Pair").String("").Int32(1),
                              GroupRecord(""), ByteBuilder().Int32(static_cast<int>(strip.size())), strip,
                              ByteBuilder().Int32(0)});
  EXPECT_EQ(expected, WriteNative(library));

  CShapeLibrary read;
  ASSERT_EQ(0, ReadNative(read, expected));
  ASSERT_EQ(2, read.GetItemCount());
  EXPECT_EQ("Box", read.GetItem(0)->m_Name);
  EXPECT_EQ("A plain box", read.GetItem(0)->m_Text);
  ASSERT_NE(nullptr, read.GetItem(0)->GetObject());
  EXPECT_EQ(1, read.GetItem(0)->GetObject()->GetType());
  // The first group was stored with the description "kept in memory", yet it comes back empty. The
  // item's prompt survives separately in m_Text.
  EXPECT_TRUE(read.GetItem(0)->GetObject()->PeekExtras().m_Description.IsEmpty());
  EXPECT_EQ(2, read.m_ItemImages.GetImageCount());
  // The image list keeps the icons; the strip is let go.
  EXPECT_EQ(nullptr, read.m_Strip.GetSafeHandle());
}

// Icons are appended on reading: one already in the list and three from the strip make four
// images, although the library has only three items.
TEST(ShapeLibraryFile, ThreeItemsAddThreeIconsToWhatTheListHeld) {
  const Bytes strip = StripDib(3);
  ByteBuilder b = Texts(ByteBuilder().Int32(37)).Int32(3);
  Bytes data = b;
  for (const char* name : {"A", "B", "C"}) {
    data = Cat({data, ByteBuilder().String(name).String("").Int32(1), GroupRecord("")});
  }
  data = Cat({data, ByteBuilder().Int32(static_cast<int>(strip.size())), strip, ByteBuilder().Int32(0)});

  CShapeLibrary library;
  const Bytes one = StripDib(1);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, one.size());
  std::copy(one.begin(), one.end(), static_cast<BYTE*>(GlobalLock(block)));
  GlobalUnlock(block);
  CBitmap earlier;
  earlier.Attach(DibToBitmap(block));
  GlobalFree(block);
  ASSERT_EQ(0, library.m_ItemImages.Add(&earlier, RGB(0, 0, 0)));

  ASSERT_EQ(0, ReadNative(library, data));
  EXPECT_EQ(3, library.GetItemCount());
  EXPECT_EQ(4, library.m_ItemImages.GetImageCount());
}

// Older files: before 26 every item leads with an int32 that is dropped;
// before 15 there is no font table.
TEST(ShapeLibraryFile, OlderVersionsReadTheirLayouts) {
  // prefix tells whether the item leads with the dropped int32, fonts whether a font table follows
  // the strip size.
  struct Case {
    int version;
    bool prefix;
    bool fonts;
  };
  // The versions sit on both sides of each change: 25 is the last with the prefix and 26 the first
  // without, 14 is the last without a font table and 15 the first with one.
  for (const Case& c : {Case{25, true, true}, Case{15, true, true}, Case{14, true, false}, Case{26, false, true}}) {
    ByteBuilder head = Texts(ByteBuilder().Int32(c.version)).Int32(1);
    // The value is not zero, so a reader that failed to drop it would take it for the start of the
    // name and the name check would fail.
    if (c.prefix) head.Int32(0x5A5A5A5A);
    head.String("Old").String("prompt").Int32(1);
    ByteBuilder group = ByteBuilder().Int32(0);  // members
    // A strip size of -1 stands for no strip and reads without error. Another negative size, such
    // as the -7 among the damaged files, is refused.
    ByteBuilder tail = ByteBuilder().Int32(-1);  // no strip
    // One table entry that starts with its id, 4, by which the font is looked up below.
    if (c.fonts) tail.Int32(1).Int16(4).NativeString("Arial").Int8(0);
    const Bytes data = Cat({head, group, kind_records::OldCommonBlock(c.version), tail});

    CShapeLibrary library;
    // For version 14 the file has no table, and still the count must be 0 afterwards. The old
    // entry is therefore cleared whether or not the file brings a new table.
    library.m_FontTable.Insert(9, CFontEntry("Symbol", 2, 0));
    ASSERT_EQ(0, ReadNative(library, data)) << "version " << c.version;
    ASSERT_EQ(1, library.GetItemCount()) << "version " << c.version;
    EXPECT_EQ("Old", library.GetItem(0)->m_Name) << "version " << c.version;
    EXPECT_EQ("prompt", library.GetItem(0)->m_Text) << "version " << c.version;
    ASSERT_EQ(c.fonts ? 1 : 0, library.m_FontTable.GetCount()) << "version " << c.version;
    if (c.fonts) EXPECT_NE(nullptr, library.m_FontTable.FindById(4));
  }
}

// After the last item's record comes the font count at once, with no strip size between them. The
// closing builder needs no framework form because it holds no string.
TEST(ShapeLibraryFile, FrameworkFormHasNoStripAndAlwaysItsFontTable) {
  CShapeLibrary library;
  SetTexts(library);
  AddItem(library, "Box", "A plain box", TemplateGroup("note"));
  std::unique_ptr<CMapObject> group = TemplateGroup("note");
  const Bytes expected = Cat({Texts(ByteBuilder(bytes::StringForm::Framework).Int32(37))
                                  .Int32(1)
                                  .String("Box")
                                  .String("A plain box")
                                  .Int32(1),
                              kind_records::FrameworkRecord(*group), ByteBuilder().Int32(0)});
  EXPECT_EQ(expected, WriteFramework(library));

  CShapeLibrary read;
  ASSERT_EQ(0, ReadFramework(read, expected));
  ASSERT_EQ(1, read.GetItemCount());
  EXPECT_EQ("A plain box", read.GetItem(0)->m_Text);
  EXPECT_TRUE(read.GetItem(0)->GetObject()->PeekExtras().m_Description.IsEmpty());
  EXPECT_EQ(0, read.m_ItemImages.GetImageCount());
}

// Damaged files fail with the archive's exception; the items read before
// the failure stay, each with its object.
TEST(ShapeLibraryFile, DamagedNativeFilesFailAndKeepOnlyWholeItems) {
  // The building blocks of the cases: one whole item, a bare group record, a head with a chosen
  // version and item count, and an ending with no strip and no fonts.
  const Bytes good = Cat({ByteBuilder().String("Good").String("").Int32(1), GroupRecord("")});
  const Bytes group = GroupRecord("");
  auto head = [](int version, int count) { return Bytes(Texts(ByteBuilder().Int32(version)).Int32(count)); };
  const Bytes noStrip = ByteBuilder().Int32(-1).Int32(0);
  struct Case {
    const char* what;
    Bytes data;
    int cause;
    int itemsKept;
  };
  // Data that runs out gives endOfFile and a value that is refused gives generic; a strip size
  // beyond the data counts as refused. For the guide line, count 2 admits the good item, then kind
  // 4 is rejected, so one item stays. The count 0x7FFFFFFF keeps none although a good item
  // follows, so it is checked before any item is read.
  const Case cases[] = {
      {"a guide line is no item", Cat({head(37, 2), good, ByteBuilder().String("G").String("").Int32(4), group}),
       CArchiveException::generic, 1},
      {"an embedded object is no item", Cat({head(37, 1), ByteBuilder().String("O").String("").Int32(6)}),
       CArchiveException::generic, 0},
      {"an unknown kind", Cat({head(37, 2), good, ByteBuilder().String("X").String("").Int32(99), group}),
       CArchiveException::generic, 1},
      {"a count the data cannot hold", Cat({head(37, 0x7FFFFFFF), good, noStrip}), CArchiveException::endOfFile, 0},
      {"a negative count", Cat({head(37, -1), noStrip}), CArchiveException::generic, 0},
      {"a negative version", Cat({head(-1, 0), ByteBuilder().Int32(0)}), CArchiveException::generic, 0},
      {"a version from the future", Cat({head(38, 0), ByteBuilder().Int32(0)}), CArchiveException::generic, 0},
      {"an object cut short", Cat({head(37, 2), good, ByteBuilder().String("Cut").String("").Int32(1),
                                   Bytes(group.begin(), group.begin() + 20)}),
       CArchiveException::endOfFile, 1},
      {"a strip that is no bitmap", Cat({head(37, 1), good, ByteBuilder().Int32(8).Zeros(8).Int32(0)}),
       CArchiveException::generic, 1},
      {"a strip longer than the data", Cat({head(37, 1), good, ByteBuilder().Int32(4000).Zeros(8)}),
       CArchiveException::generic, 1},
      {"a strip of a negative size", Cat({head(37, 1), good, ByteBuilder().Int32(-7).Int32(0)}),
       CArchiveException::generic, 1},
      {"no font table", Cat({head(37, 0)}), CArchiveException::endOfFile, 0},
  };
  for (const Case& c : cases) {
    CShapeLibrary library;
    EXPECT_EQ(c.cause, ReadNative(library, c.data)) << c.what;
    ASSERT_EQ(c.itemsKept, library.GetItemCount()) << c.what;
    for (int i = 0; i < library.GetItemCount(); ++i) EXPECT_NE(nullptr, library.GetItem(i)->GetObject()) << c.what;
    // Holds for the three strip cases too: their item is kept, but a refused strip leaves no icon
    // behind.
    EXPECT_EQ(0, library.m_ItemImages.GetImageCount()) << c.what;
  }
}

// The framework form refuses the same kinds of damage. The count of 1000000 has only four bytes
// after it and fails as endOfFile with no item kept, while a negative count or a version above 37
// is generic.
TEST(ShapeLibraryFile, DamagedFrameworkFormsFail) {
  auto head = [](int version, int count) {
    return Bytes(Texts(ByteBuilder(bytes::StringForm::Framework).Int32(version)).Int32(count));
  };
  std::unique_ptr<CMapObject> group = TemplateGroup("");
  const Bytes record = kind_records::FrameworkRecord(*group);
  struct Case {
    const char* what;
    Bytes data;
    int cause;
    int itemsKept;
  };
  const Case cases[] = {
      {"a guide line is no item",
       Cat({head(37, 2), ByteBuilder(bytes::StringForm::Framework).String("A").String("").Int32(1), record,
            ByteBuilder(bytes::StringForm::Framework).String("G").String("").Int32(4), record}),
       CArchiveException::generic, 1},
      {"a count the data cannot hold", Cat({head(37, 1000000), ByteBuilder().Int32(0)}),
       CArchiveException::endOfFile, 0},
      {"a negative count", Cat({head(37, -2), ByteBuilder().Int32(0)}), CArchiveException::generic, 0},
      {"a version from the future", Cat({head(40, 0), ByteBuilder().Int32(0)}), CArchiveException::generic, 0},
  };
  for (const Case& c : cases) {
    CShapeLibrary library;
    EXPECT_EQ(c.cause, ReadFramework(library, c.data)) << c.what;
    EXPECT_EQ(c.itemsKept, library.GetItemCount()) << c.what;
  }
}

}  // namespace
