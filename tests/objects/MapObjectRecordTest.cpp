// The common block of a map object's record: its byte layout in both forms,
// the layouts of older files, the hyperlink field, page positions, the state
// after reading and damaged data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "core/CArchiveStream.h"
#include "platform/base/CArchive.h"
#include "platform/base/CMemFile.h"
#include "platform/base/Exceptions.h"
#include "tests/support/ByteBuilder.h"
#include "tests/support/MapObjectKinds.h"

using namespace mapobject_kinds;

using bytes::ByteBuilder;
using bytes::StringForm;

namespace {

// The flags byte expected on a cell that holds a bare value with no formula. Width and Height
// differ only by the added CellReferenced bit, so BoxRecord ORs it in for those two.
constexpr BYTE Plain = CellPlainValue;

// The bytes are taken from the file while the stream is still open, so Flush must come first:
// without it, whatever the stream still buffers would be absent from the result.
std::vector<BYTE> StoreNative(CMapObject& object) {
  CMemFile file;
  CArchiveStream ar(&file, CArchiveStream::store);
  object.Serialize(ar, 37);
  ar.Flush();
  return bytes::FileBytes(file);
}

// Reads the record and expects it to end exactly where the data does.
void MapObjectRecordLoadNative(CMapObject& object, std::vector<BYTE> bytes, int version) {
  // The vector is taken by value, so its buffer stays alive and private to this call for as long
  // as the file and the stream read from it.
  CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
  CArchiveStream ar(&file, CArchiveStream::load);
  object.Serialize(ar, version);
  // A reader that skips a field leaves bytes behind and fails here, while one that reads too much
  // runs out of data instead. The version in the message tells which pass of a loop failed.
  EXPECT_EQ(0u, ar.BytesLeft()) << "version " << version;
}

// The framework form goes through CArchive instead of CArchiveStream, and here Serialize also
// answers a result, which must be 1. Close writes out the buffered rest before the bytes are
// taken. The version is a parameter because the writer itself drops fields for older versions.
std::vector<BYTE> StoreFramework(CMapObject& object, int version = 37) {
  CMemFile file;
  CArchive ar(&file, CArchive::store);
  EXPECT_EQ(1, object.Serialize(ar, version));
  ar.Close();
  return bytes::FileBytes(file);
}

// Counterpart of StoreFramework. As in the native loader, the record must end exactly where the
// data ends, so a size mismatch in one field shows even when the values after it look right.
void LoadFramework(CMapObject& object, std::vector<BYTE> bytes, int version = 37) {
  CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
  CArchive ar(&file, CArchive::load);
  EXPECT_EQ(1, object.Serialize(ar, version));
  EXPECT_EQ(0u, ar.BytesLeft());
}

// Reads the record and answers the archive exception's cause, 0 when none.
int LoadNativeCause(CMapObject& object, std::vector<BYTE> bytes, int version = 37) {
  // Only archive exceptions are turned into a cause; another exception type passes through and
  // fails the test. The object belongs to the caller, so after a failed read it can still be
  // examined for the rows made up to that point.
  CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
  CArchiveStream ar(&file, CArchiveStream::load);
  try {
    object.Serialize(ar, version);
  } catch (CArchiveException& e) {
    return e.m_cause;
  }
  return 0;
}

// The common block of a box as a file of a given version lays it out, from
// the gate table; fields that a test varies are members.
struct BoxRecord {
  // The defaults equal the values that FillBox sets, which lets BoxRecord{}.Build() serve as the
  // expected bytes of a filled box. Change a default here only together with its line in FillBox.
  int version = 37;
  bool framework = false;
  double locPinX = 50;
  int layer = 2;
  // The written count and the number of rows that really follow are kept apart, so that a test can
  // write a count that does not match the data, such as -4 with no rows.
  int connectionCount = 1;
  int connectionRows = 1;
  int fillPattern = 40;
  int linePattern = 2;
  int dblClickAction = 9;
  int dblClickArg = 1;
  const char* name = "name";
  const char* description = "desc";
  // Replaces the hyperlink field when set.
  std::function<void(ByteBuilder&)> link;

  // Lays the record out by hand, without calling Serialize, so that a mistake shared by the
  // object's reader and writer cannot hide. The order of the statements is the order of the fields
  // in the file, and each version test marks the point where a field appeared, vanished or changed
  // its width.
  std::vector<BYTE> Build() const {
    ByteBuilder b(framework ? StringForm::Framework : StringForm::Native);
    // Width and Height, which formulas read.
    b.DoubleCell(100, Plain | CellReferenced).DoubleCell(40, Plain | CellReferenced);
    b.DoubleCell(10, Plain).DoubleCell(20, Plain);   // GPinX, GPinY
    b.DoubleCell(0.5, Plain);                        // Angle
    b.ByteCell(1, Plain).ByteCell(0, Plain);         // FlipX, FlipY
    b.DoubleCell(locPinX, Plain).DoubleCell(20, Plain);
    // Files below version 32 hold one more cell here. A reader has to consume it although its
    // value goes nowhere; otherwise the object id and all that follows would be read from the
    // wrong offset.
    if (version < 32) b.IntCell(77, Plain);  // dropped
    b.Int32(5);                              // ID
    // The extent rectangle, in the order of the CDoubleRect constructor: left 1, right 2, top 3,
    // bottom 4.
    b.Double(1).Double(2).Double(3).Double(4);
    b.Int32(layer);
    b.Int32(connectionCount);
    for (int i = 0; i < connectionRows; ++i) b.DoubleCell(6, Plain).DoubleCell(7, Plain);
    b.Int32(1);  // one control row
    b.DoubleCell(1, Plain).DoubleCell(2, Plain).DoubleCell(3, Plain).DoubleCell(4, Plain);
    // From version 20 both behaviours are whole cells with flags; before that each is a bare byte.
    // The fill foreground further down changes at the same version.
    if (version < 20)
      b.Int8(3).Int8(4);
    else
      b.ByteCell(3, Plain).ByteCell(4, Plain);
    b.Int8(0x11);  // the row's flag byte
    b.String("c");
    if (version >= 2) b.Int32(0);  // variables
    b.Int32(LockWidth | LockHeight);
    // Two values share this word: the number 3 in the upper 16 bits and the Show flags in the
    // lower 16.
    b.Int32(static_cast<int>((3u << 16) | ShowAlignBox));
    b.Int32(1);  // ResizeBehaviour
    b.Int8(2);   // Fill PatColor
    if (version < 20)
      b.Int8(9);
    else
      b.ByteCell(9, Plain);
    b.Int32(fillPattern);
    b.Int8(4).Int8(5).Int32(6);  // shadow pattern colour, colour, pattern
    // Line pattern, weight 3, colour 7 as a single byte, then the begin, end and end size values
    // 1, 2 and 3.
    b.Int32(linePattern).Int32(3).Int8(7).Int32(1).Int32(2).Int32(3);
    b.Int32(dblClickAction).Int32(dblClickArg);
    if (version >= 7) {
      b.String(name);
      b.String(description);
    }
    // The field opens with a flags word. Bit 1 says that a link follows, bit 2 accompanies kind -1
    // and bit 4 is the link flag, so a link of kind 3 with its flag set gives 1 + 4 = 5. Then come
    // the kind and three target strings, of which kind 3 uses the third.
    if (version >= 8) {
      if (link) {
        link(b);
      } else {
        // Kind 3; the flag member's bit counts from version 37.
        b.Int32(version >= 37 ? 5 : 1).Int32(3);
        b.String("");
        b.String("");
        b.String("www");
        // The page id is in every framework record built here but in native ones only from version
        // 25. The two data blocks exist only in the native form, from version 16; a size of -1
        // means that a block has no data.
        if (framework || version >= 25) b.Int32(3);
        if (!framework && version >= 16) b.Int32(-1).Int32(-1);
      }
    }
    if (version >= 18) b.Int32(0);  // actions
    // The two-dimensional flag is four bytes wide in the framework form and one byte in the native
    // form.
    if (version >= 19) {
      if (framework)
        b.Int32(1);
      else
        b.Int8(1);
    }
    // The reserved pair, read into m_ArchiveWord1 and m_ArchiveWord2. It closes the record, which
    // lets a test drop it by cutting the last eight bytes.
    if (version >= 36) b.Int32(-1).Int32(0);
    return b.bytes();
  }
};

// The object that BoxRecord describes at version 37.
void FillBox(CMapObject& box) {
  // Each value set here has its counterpart in BoxRecord's defaults or in a constant of Build.
  // What is left unset, such as FlipY with its 0, relies on the object's starting value.
  box.m_Cells.Width.SetDouble(100);
  box.m_Cells.Height.SetDouble(40);
  box.m_Cells.OriginX.SetDouble(10);
  box.m_Cells.OriginY.SetDouble(20);
  box.m_Cells.Angle.SetDouble(0.5);
  box.m_Cells.FlipX.SetValue(1);
  box.m_Cells.LocPinX.SetDouble(50);
  box.m_Cells.LocPinY.SetDouble(20);
  box.m_ObjectId = 5;
  box.m_ExtentRect = CDoubleRect(1, 2, 3, 4);
  box.m_LayerIndex = 2;
  auto* point = new CConnectionPointRow;
  point->X.SetDouble(6);
  point->Y.SetDouble(7);
  box.m_ConnectionPoints.Add(point);
  auto* control = new CControlRow;
  control->X.SetDouble(1);
  control->Y.SetDouble(2);
  control->XDyn.SetDouble(3);
  control->YDyn.SetDouble(4);
  control->XBehaviour.SetValue(3);
  control->YBehaviour.SetValue(4);
  control->m_RowFlag = 0x11;
  control->m_Comment = "c";
  box.m_ControlRows.Add(control);
  box.m_Protection = LockWidth | LockHeight;
  box.m_TypeWord = (3u << 16) | ShowAlignBox;
  box.m_ResizeBehaviour = 1;
  box.m_FillPatColor = 2;
  box.FillForegnd.SetValue(9);
  box.m_FillPattern = 40;
  box.m_ShadowPatColor = 4;
  box.m_ShadowColor = 5;
  box.m_ShadowPattern = 6;
  box.m_LinePattern = 2;
  box.m_LineWeight = 3;
  box.m_LineColor = 7;
  box.m_LineBegin = 1;
  box.m_LineEnd = 2;
  box.m_LineEndSize = 3;
  box.m_DblClickAction = 9;
  box.Extras().m_DblClickArg = 1;
  box.Extras().m_DblClickText = "name";
  box.Extras().m_Description = "desc";
  // m_LinkFlag is not set: the expected flags word 5 depends on a new CHyperlink starting with
  // that flag at 1.
  box.m_pHyperlink = new CHyperlink;
  box.m_pHyperlink->m_Kind = 3;
  box.m_pHyperlink->m_Target = "www";
  box.m_pHyperlink->m_PageId = 3;
}

TEST(MapObjectRecordTest, WritesTheCurrentLayoutInBothForms) {
  TestBox box;
  FillBox(box);
  // Comparing whole byte vectors checks order, widths and cell flags at once, which a round trip
  // alone could not do.
  EXPECT_EQ(BoxRecord{}.Build(), StoreNative(box));
  BoxRecord framework;
  framework.framework = true;
  std::vector<BYTE> expected = framework.Build();
  EXPECT_EQ(expected, StoreFramework(box));
  // Below version 36 the framework form has no reserved pair.
  expected.resize(expected.size() - 8);
  EXPECT_EQ(expected, StoreFramework(box, 35));
}

TEST(MapObjectRecordTest, ReadsEveryOlderLayoutByItsGates) {
  // The list holds a version on either side of every change: 1 and 2 for the variables, 3 and 4
  // for the gradients, 4 and 5 for the local pin, 5 and 7 for the names, and so on up to 36 and 37
  // for the link flag. A new gate needs both of its neighbours here.
  for (int version : {1, 2, 3, 4, 5, 7, 8, 15, 16, 18, 19, 20, 24, 25, 31, 32, 35, 36, 37}) {
    SCOPED_TRACE(version);
    BoxRecord record;
    record.version = version;
    TestBox box;
    // A value set beforehand tells "not read" from "read as the default": below version 36 the 9
    // must survive, from 36 on the record's -1 replaces it.
    box.Extras().m_ArchiveWord1 = 9;
    MapObjectRecordLoadNative(box, record.Build(), version);
    EXPECT_DOUBLE_EQ(40, box.m_Cells.Height.GetValue());
    EXPECT_DOUBLE_EQ(0.5, box.m_Cells.Angle.GetValue());
    EXPECT_EQ(1, box.m_Cells.FlipX.GetValue());
    // Before version 5 the local pin was not kept.
    EXPECT_DOUBLE_EQ(version < 5 ? 0 : 50, box.m_Cells.LocPinX.GetValue());
    EXPECT_DOUBLE_EQ(version < 5 ? 0 : 20, box.m_Cells.LocPinY.GetValue());
    EXPECT_EQ(5, box.m_ObjectId);
    EXPECT_DOUBLE_EQ(4, box.m_ExtentRect.bottom);
    ASSERT_EQ(1, box.m_ControlRows.GetSize());
    EXPECT_EQ(3, box.m_ControlRows[0]->XBehaviour.GetValue());
    EXPECT_EQ(4, box.m_ControlRows[0]->YBehaviour.GetValue());
    EXPECT_EQ(0x11, box.m_ControlRows[0]->m_RowFlag);
    EXPECT_STREQ("c", box.m_ControlRows[0]->m_Comment);
    EXPECT_EQ(9, box.FillForegnd.GetValue());
    // Gradients 36..49 of version 3 and before are 50..63 now.
    EXPECT_EQ(version <= 3 ? 54 : 40, box.m_FillPattern);
    EXPECT_EQ(3, box.m_LineEndSize);
    EXPECT_EQ(1, box.PeekExtras().m_DblClickArg);
    EXPECT_STREQ(version >= 7 ? "name" : "", box.PeekExtras().m_DblClickText);
    if (version < 8) {
      EXPECT_EQ(nullptr, box.m_pHyperlink);
    } else {
      ASSERT_NE(nullptr, box.m_pHyperlink);
      EXPECT_EQ(3, box.m_pHyperlink->m_Kind);
      EXPECT_STREQ("www", box.m_pHyperlink->m_Target);
      // Below version 25 the record has no page id, so the new link keeps 0.
      EXPECT_EQ(version >= 25 ? 3 : 0, box.m_pHyperlink->m_PageId);
      // The flag is 1 for every version, but for two reasons: in version 37 bit 4 of the word 5
      // says so, while below 37 the word is just 1 and the reader sets the flag by itself.
      EXPECT_EQ(1, box.m_pHyperlink->m_LinkFlag);
    }
    EXPECT_EQ(1, box.m_Is2D);
    EXPECT_EQ(version >= 36 ? -1 : 9, box.PeekExtras().m_ArchiveWord1);
  }
}

// A cell with a user formula is guarded against the bare values of old layouts. The fill
// foreground shows it at the version where it turned from a byte into a cell: at 19 the stored 9
// is passed over and formula and value 1 stay, at 20 the record wins.
TEST(MapObjectRecordTest, OldSingleValuesLeaveGuardedCellsAlone) {
  for (int version : {19, 20}) {
    SCOPED_TRACE(version);
    BoxRecord record;
    record.version = version;
    TestBox box;
    box.FillForegnd.SetValue(1);
    box.FillForegnd.SetFormula("=1");
    box.FillForegnd.SetStateBits(CellUserFormula);
    MapObjectRecordLoadNative(box, record.Build(), version);
    if (version == 19) {
      EXPECT_EQ(1, box.FillForegnd.GetValue());
      EXPECT_EQ(CellFormula, box.FillForegnd.GetKind());
    } else {
      // A whole cell record replaces value and flags.
      EXPECT_EQ(9, box.FillForegnd.GetValue());
      EXPECT_EQ(Plain, box.FillForegnd.GetKind());
    }
  }
  // A guarded local pin keeps its value in a version-4 file; the other
  // is cleared.
  TestBox box;
  // 30 is used instead of the usual 50 so that the surviving value can be traced to this record.
  // The offset of -30 shows that the local origin is worked out from the pin as it stands after
  // the read.
  box.m_Cells.LocPinX.SetFormula("=Width*0.5");
  box.m_Cells.LocPinX.SetStateBits(CellUserFormula);
  BoxRecord record;
  record.version = 4;
  record.locPinX = 30;
  MapObjectRecordLoadNative(box, record.Build(), 4);
  EXPECT_DOUBLE_EQ(30, box.m_Cells.LocPinX.GetValue());
  EXPECT_DOUBLE_EQ(0, box.m_Cells.LocPinY.GetValue());
  EXPECT_DOUBLE_EQ(-30, box.m_LocalOffset.x);
}

TEST(MapObjectRecordTest, VersionThreeRenumbersOnlyTheOldGradients) {
  // Both edges of the range are tried: 36 + 14 = 50 and 49 + 14 = 63 move, while 35 and 50 stay.
  // Stored 36 and stored 50 therefore both read as 50, so the renumbering cannot be undone from
  // the result.
  const std::pair<int, int> cases[] = {{35, 35}, {36, 50}, {40, 54}, {49, 63}, {50, 50}};
  for (const auto& [stored, read] : cases) {
    BoxRecord record;
    record.version = 3;
    record.fillPattern = stored;
    TestBox box;
    MapObjectRecordLoadNative(box, record.Build(), 3);
    EXPECT_EQ(read, box.m_FillPattern) << stored;
  }
}

TEST(MapObjectRecordTest, ReadingSetsEightHandlePointsAndTheLocalOrigin) {
  // The order of the points matters because other code refers to handles by index. With width 100
  // and height 40 they run from (0, 0) up the x = 0 side to (0, 40), across to (100, 40), down to
  // (100, 0) and back through (50, 0).
  const CDoublePoint expected[8] = {{0, 0}, {0, 20}, {0, 40}, {50, 40}, {100, 40}, {100, 20}, {100, 0}, {50, 0}};
  for (bool framework : {false, true}) {
    TestBox box;
    // Starting with three points shows that reading sets the count to eight whatever the object
    // held before.
    box.m_ShapePoints.SetSize(3);
    BoxRecord record;
    record.framework = framework;
    if (framework)
      LoadFramework(box, record.Build());
    else
      MapObjectRecordLoadNative(box, record.Build(), 37);
    ASSERT_EQ(8, box.m_ShapePoints.GetSize());
    for (int i = 0; i < 8; ++i) {
      EXPECT_DOUBLE_EQ(expected[i].x, box.m_ShapePoints.GetAt(i).X) << i;
      EXPECT_DOUBLE_EQ(expected[i].y, box.m_ShapePoints.GetAt(i).Y) << i;
    }
    // The offset is the local pin (50, 20) negated.
    EXPECT_DOUBLE_EQ(-50, box.m_LocalOffset.x);
    EXPECT_DOUBLE_EQ(-20, box.m_LocalOffset.y);
  }
}

// The hyperlink field of a box holding the link, written and read back.
struct LinkCase {
  // The first five members after the name describe the link to store and the exact bytes expected
  // for its field; the last two are what reading those bytes must give back.
  const char* name;
  int kind;
  const char* target;
  int flag;
  std::vector<BYTE> data;
  std::function<void(ByteBuilder&)> field;
  int kindRead;
  const char* targetRead;
};

TEST(MapObjectRecordTest, HyperlinkFieldByKind) {
  const std::vector<BYTE> data = {0xAA, 0xBB};
  const LinkCase cases[] = {
      {"Internet address in slot 3", 3, "x", 0, {},
       [](ByteBuilder& b) { b.Int32(1).Int32(3).String("").String("").String("x").Int32(7).Int32(-1).Int32(-1); },
       3, "x"},
      // Kinds without a slot of their own keep the target they carry in
      // every slot: a round trip loses nothing.
      {"page object in every slot", 4, "x", 1, {},
       [](ByteBuilder& b) { b.Int32(5).Int32(4).String("x").String("x").String("x").Int32(7).Int32(-1).Int32(-1); },
       4, "x"},
      {"kind 9 in every slot", 9, "x", 1, {},
       [](ByteBuilder& b) { b.Int32(5).Int32(9).String("x").String("x").String("x").Int32(7).Int32(-1).Int32(-1); },
       9, "x"},
      {"kind 0 in every slot", 0, "x", 0, {},
       [](ByteBuilder& b) { b.Int32(1).Int32(0).String("x").String("x").String("x").Int32(7).Int32(-1).Int32(-1); },
       0, "x"},
      {"no kind", -1, "x", 0, {},
       [](ByteBuilder& b) { b.Int32(3).Int32(-1).String("x").String("x").String("x").Int32(7).Int32(-1).Int32(-1); },
       -1, "x"},
      {"no kind, flag set", -1, "x", 1, {},
       [](ByteBuilder& b) { b.Int32(7).Int32(-1).String("x").String("x").String("x").Int32(7).Int32(-1).Int32(-1); },
       -1, "x"},
      {"file link keeps block 1", 1, "a.pxd", 1, data,
       [](ByteBuilder& b) {
         // Flags 1 + 4, the kind, then the target in the first slot only. After the page id comes
         // block 1 with its size 2 and its two bytes; block 2 is just -1. The second file kind
         // swaps both the slot and the block.
         b.Int32(5).Int32(1).String("a.pxd").String("").String("").Int32(7);
         b.Int32(2).Int8(0xAA).Int8(0xBB).Int32(-1);
       },
       1, "a.pxd"},
      {"second file kind keeps block 2", 2, "b", 1, data,
       [](ByteBuilder& b) {
         b.Int32(5).Int32(2).String("").String("b").String("").Int32(7);
         b.Int32(-1).Int32(2).Int8(0xAA).Int8(0xBB);
       },
       2, "b"},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestBox box;
    FillBox(box);
    box.m_pHyperlink->m_Kind = c.kind;
    box.m_pHyperlink->m_Target = c.target;
    // 7 differs from the 3 of FillBox, so the page id read back cannot come from a default.
    box.m_pHyperlink->m_PageId = 7;
    box.m_pHyperlink->m_LinkFlag = c.flag;
    box.m_pHyperlink->m_TargetData.SetBytes(c.data);
    // Only the link field is replaced; the rest of the expected record remains the default one, so
    // a link that disturbed a neighbouring field would fail too.
    BoxRecord record;
    record.link = c.field;
    const std::vector<BYTE> bytes = StoreNative(box);
    EXPECT_EQ(record.Build(), bytes);

    TestBox read;
    MapObjectRecordLoadNative(read, bytes, 37);
    ASSERT_NE(nullptr, read.m_pHyperlink);
    EXPECT_EQ(c.kindRead, read.m_pHyperlink->m_Kind);
    EXPECT_STREQ(c.targetRead, read.m_pHyperlink->m_Target);
    EXPECT_EQ(7, read.m_pHyperlink->m_PageId);
    EXPECT_EQ(c.flag, read.m_pHyperlink->m_LinkFlag);
    EXPECT_EQ(c.data, read.m_pHyperlink->m_TargetData.GetBytes());
  }
}

TEST(MapObjectRecordTest, LinkFlagsCountOnlyFromVersionThirtySeven) {
  BoxRecord record;
  record.version = 36;
  // In version 36 the bits above the first carry no meaning: bit 2 is set and still kind 3 is
  // kept, bit 4 is clear and still the flag reads as 1.
  record.link = [](ByteBuilder& b) {
    b.Int32(3).Int32(3).String("").String("").String("x").Int32(2).Int32(-1).Int32(-1);
  };
  TestBox box;
  MapObjectRecordLoadNative(box, record.Build(), 36);
  ASSERT_NE(nullptr, box.m_pHyperlink);
  EXPECT_EQ(3, box.m_pHyperlink->m_Kind);
  EXPECT_EQ(1, box.m_pHyperlink->m_LinkFlag);

  // Without a link the field is its flags word alone.
  record.version = 37;
  record.link = [](ByteBuilder& b) { b.Int32(0); };
  TestBox bare;
  FillBox(bare);
  // The pointer must be cleared after the delete, since the writer looks at it to tell whether
  // there is a link.
  delete bare.m_pHyperlink;
  bare.m_pHyperlink = nullptr;
  EXPECT_EQ(record.Build(), StoreNative(bare));
}

TEST(MapObjectRecordTest, PageValuesAreWrittenAsPagePositions) {
  // The pages get the ids 10, 11 and 12 and so the positions 0, 1 and 2. Id 12 is written as 2 and
  // id 11 as 1; an id that no page has, such as 99, becomes -1.
  KindsPage scene;
  for (int id : {10, 11, 12}) {
    auto* page = new CMapPage;
    page->SetPageId(id);
    scene.drawing.AddPage(page);
  }
  struct Case {
    int action;
    int argument;
    int linkPage;
    bool onPage;
    int argumentWritten;
    int linkPageWritten;
  };
  const Case cases[] = {
      {9, 12, 11, true, 2, 1},
      {9, 99, 99, true, -1, -1},
      // Another action's argument is no page.
      {5, 12, 10, true, 12, 0},
      // Without a page context, as held.
      {9, 12, 11, false, 12, 11},
  };
  for (const Case& c : cases) {
    TestBox box;
    FillBox(box);
    // The link's page is converted whatever the action is, but the argument only for action 9:
    // with action 5 the argument stays 12 while link page 10 becomes 0.
    box.m_DblClickAction = c.action;
    box.Extras().m_DblClickArg = c.argument;
    box.m_pHyperlink->m_PageId = c.linkPage;
    if (c.onPage) box.m_pPageContext = &scene.context;
    TestBox read;
    MapObjectRecordLoadNative(read, StoreNative(box), 37);
    EXPECT_EQ(c.argumentWritten, read.PeekExtras().m_DblClickArg) << c.action << " " << c.argument;
    EXPECT_EQ(c.linkPageWritten, read.m_pHyperlink->m_PageId) << c.linkPage;
    // The context was only borrowed from the scene, so it is taken away again before the box is
    // destroyed.
    box.m_pPageContext = nullptr;
  }
}

TEST(MapObjectRecordTest, LineRecordCarriesItsEndsAndGlueTypes) {
  TestLine line;
  line.LineEnds().BeginX.SetDouble(1);
  line.LineEnds().BeginY.SetDouble(2);
  line.LineEnds().EndX.SetDouble(3);
  line.LineEnds().EndY.SetFormula("=Height");
  line.m_ConnectTypeBegin = 1;
  line.m_ConnectTypeEnd = 2;
  const std::vector<BYTE> native = StoreNative(line);
  // Only the end of the record is built, since the fields before it are those of any object. The
  // line's own part sits between the dimension byte and the reserved pair: four end cells, then
  // the two glue types.
  ByteBuilder tail;
  tail.Int32(0);  // no actions
  tail.Int8(0);   // one-dimensional
  tail.DoubleCell(1, Plain).DoubleCell(2, Plain).DoubleCell(3, Plain);
  tail.DoubleCell(0, CellFormula, "=Height");
  tail.Int32(1).Int32(2);  // glue types
  tail.Int32(-1).Int32(0);
  const std::vector<BYTE> expected = tail.bytes();
  ASSERT_GT(native.size(), expected.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), native.end() - static_cast<long>(expected.size())));

  for (bool framework : {false, true}) {
    SCOPED_TRACE(framework);
    // The line is read into a box on purpose: m_Is2D must come from the record, not from the class
    // that reads it.
    TestBox read;
    if (framework)
      LoadFramework(read, StoreFramework(line));
    else
      MapObjectRecordLoadNative(read, native, 37);
    EXPECT_EQ(0, read.m_Is2D);
    EXPECT_DOUBLE_EQ(3, read.PeekLineEnds().EndX.GetValue());
    EXPECT_STREQ("=Height", read.PeekLineEnds().EndY.GetFormula());
    EXPECT_EQ(2, read.m_ConnectTypeEnd);
  }
}

TEST(MapObjectRecordTest, EveryRowKindRoundTripsInBothForms) {
  // Rows and extras that BoxRecord writes as empty lists are filled here, so no expected bytes are
  // at hand. Instead the object read is stored again and must give the same bytes, and a few
  // fields are looked at directly.
  TestLine line;
  FillBox(line);
  line.LineEnds().EndX.SetDouble(3);
  line.m_ConnectTypeEnd = 2;
  auto* variable = new CVariableRow;
  variable->X.SetFormula("=Width*2");
  line.Extras().m_Variables.Add(variable);
  auto* action = new CActionRow;
  action->Action.SetFormula("=GOTOPAGE(1)");
  action->Menu.SetText("Go");
  action->Prompt.SetText("Goes");
  action->Checked.SetValue(1);
  line.Extras().m_Actions.Add(action);
  // Kind 1 has a data block of its own, so the three bytes have a place in the native record.
  line.m_pHyperlink->m_Kind = 1;
  line.m_pHyperlink->m_TargetData.SetBytes({1, 2, 3});
  line.Extras().m_ArchiveWord1 = 4;
  line.Extras().m_ArchiveWord2 = 8;

  for (bool framework : {false, true}) {
    SCOPED_TRACE(framework);
    const std::vector<BYTE> bytes = framework ? StoreFramework(line) : StoreNative(line);
    TestLine read;
    if (framework)
      LoadFramework(read, bytes);
    else
      MapObjectRecordLoadNative(read, bytes, 37);
    EXPECT_EQ(bytes, framework ? StoreFramework(read) : StoreNative(read));
    ASSERT_EQ(1, read.PeekExtras().m_Actions.GetSize());
    // A command never registers the cells it reads.
    EXPECT_TRUE(read.PeekExtras().m_Actions[0]->Action.HasKind(CellNoReferences));
    EXPECT_STREQ("Goes", read.PeekExtras().m_Actions[0]->Prompt.GetText());
    EXPECT_STREQ("=Width*2", read.PeekExtras().m_Variables[0]->X.GetFormula());
    EXPECT_EQ(8, read.PeekExtras().m_ArchiveWord2);
    // Cached link data travels only in the native form.
    EXPECT_EQ(framework ? 0u : 3u, read.m_pHyperlink->m_TargetData.GetBytes().size());
  }
}

TEST(MapObjectRecordTest, RarelySetFieldsAreMadeOnlyForValuesOtherThanTheirStart) {
  // The double-click argument, name and description as an object starts
  // with them; no variable or action rows, the reserved pair as it starts.
  BoxRecord starting;
  starting.dblClickArg = -1;
  starting.name = "";
  starting.description = "";
  for (bool framework : {false, true}) {
    SCOPED_TRACE(framework);
    starting.framework = framework;
    const std::vector<BYTE> bytes = starting.Build();
    TestBox fresh;
    // An object that held other values takes the record's as well.
    TestBox held;
    held.Extras().m_DblClickArg = 4;
    held.Extras().m_Description = "old";
    held.Extras().m_ArchiveWord1 = 9;
    // The record is stored again before HasExtras is asked, so the check below also proves that
    // writing does not make the extras.
    for (TestBox* box : {&fresh, &held}) {
      if (framework)
        LoadFramework(*box, bytes);
      else
        MapObjectRecordLoadNative(*box, bytes, 37);
      EXPECT_EQ(bytes, framework ? StoreFramework(*box) : StoreNative(*box));
    }
    EXPECT_FALSE(fresh.HasExtras());
    // For the held object, the record's starting values must overwrite what was there; skipping
    // them because they equal the defaults would leave 4 and "old" behind.
    EXPECT_EQ(-1, held.PeekExtras().m_DblClickArg);
    EXPECT_STREQ("", held.PeekExtras().m_Description);

    // Any one of them set makes them.
    BoxRecord described = starting;
    described.description = "d";
    TestBox read;
    if (framework)
      LoadFramework(read, described.Build());
    else
      MapObjectRecordLoadNative(read, described.Build(), 37);
    EXPECT_TRUE(read.HasExtras());
    EXPECT_STREQ("d", read.PeekExtras().m_Description);
  }
}

TEST(MapObjectRecordTest, IndexesOutsideTheirRangeTakeTheirDefaults) {
  // A layer index is kept from 0 to 8, and -1 stands for none; everything else tried becomes -1.
  // The line patterns below are kept from 0 to 16 and fall back to 1, not to 0.
  const std::pair<int, int> layers[] = {{-1, -1}, {0, 0}, {8, 8}, {9, -1}, {-2, -1}, {1 << 30, -1}};
  for (const auto& [stored, read] : layers) {
    BoxRecord record;
    record.layer = stored;
    TestBox box;
    MapObjectRecordLoadNative(box, record.Build(), 37);
    EXPECT_EQ(read, box.m_LayerIndex) << stored;
  }
  const std::pair<int, int> patterns[] = {{0, 0}, {16, 16}, {17, 1}, {-1, 1}};
  for (const auto& [stored, read] : patterns) {
    BoxRecord record;
    record.linePattern = stored;
    TestBox box;
    MapObjectRecordLoadNative(box, record.Build(), 37);
    EXPECT_EQ(read, box.m_LinePattern) << stored;
  }
}

TEST(MapObjectRecordTest, DamagedCountsAndCutRecordsEndTheRead) {
  // A negative count reads no rows and the rest of the record follows.
  BoxRecord negative;
  negative.connectionCount = -4;
  negative.connectionRows = 0;
  TestBox box;
  MapObjectRecordLoadNative(box, negative.Build(), 37);
  EXPECT_EQ(0, box.m_ConnectionPoints.GetSize());
  EXPECT_EQ(1, box.m_ControlRows.GetSize());

  // A count the data cannot hold fails before a row is made.
  BoxRecord huge;
  // The largest int is tried because a reader that trusted the count would go on making rows until
  // the data or the memory ran out.
  huge.connectionCount = std::numeric_limits<int>::max();
  TestBox hugeBox;
  EXPECT_EQ(CArchiveException::endOfFile, LoadNativeCause(hugeBox, huge.Build()));
  EXPECT_EQ(0, hugeBox.m_ConnectionPoints.GetSize());

  // A record cut inside its control row keeps the rows made so far.
  std::vector<BYTE> cut = BoxRecord{}.Build();
  // The length 176 is counted against the default layout of Build; a field added or widened ahead
  // of this point moves the cut and needs a new number. The control row counts as made, so it
  // joins the array before its fields are complete.
  cut.resize(176);
  TestBox cutBox;
  EXPECT_EQ(CArchiveException::endOfFile, LoadNativeCause(cutBox, cut));
  EXPECT_EQ(1, cutBox.m_ConnectionPoints.GetSize());
  EXPECT_EQ(1, cutBox.m_ControlRows.GetSize());

  // A link block of negative size cannot be read past.
  BoxRecord block;
  // -1 would be a valid size meaning no data; -5 is neither that nor a length. The test asks only
  // that some archive cause is raised, not which one.
  block.link = [](ByteBuilder& b) {
    b.Int32(5).Int32(1).String("a").String("").String("").Int32(0).Int32(-5).Int32(-1);
  };
  TestBox blockBox;
  EXPECT_NE(0, LoadNativeCause(blockBox, block.Build()));
}

}  // namespace
