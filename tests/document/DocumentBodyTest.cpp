// The native file body: the packed print settings, the header gates and the
// layouts of older files, refused and damaged files with their reasons, and
// the view whose state a saved file keeps.
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string_view>
#include <vector>

#include "core/CArchiveStream.h"
#include "core/CCell.h"
#include "core/CFontMap.h"
#include "core/CMapPage.h"
#include "geometry/CGeometrySection.h"
#include "geometry/CSegmentRow.h"
#include "geometry/CStartRow.h"
#include "objects/connector/CConnectorObject.h"
#include "objects/group/CGroupObject.h"
#include "objects/guide/CGuideObject.h"
#include "objects/oleobject/COleObject.h"
#include "objects/picture/CRasterPictureObject.h"
#include "objects/picture/CVectorPictureObject.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/CMemFile.h"
#include "platform/base/Exceptions.h"
#include "platform/base/IPrompt.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/EmfRecorder.h"
#include "platform/gdi/EnhMetaFile.h"
#include "platform/gdi/GdiFunctions.h"
#include "resources/resource.h"
#include "tests/document/DocumentFixture.h"
#include "tests/document/MapViewAndPrinterFakes.h"
#include "tests/support/ByteBuilder.h"
#include "tests/support/SectionBuilders.h"
#include "tests/support/PictureFixtures.h"

using bytes::ByteBuilder;

namespace {

using Bytes = std::vector<BYTE>;

constexpr BYTE Plain = CellPlainValue;
constexpr COLORREF FilePaletteColour = RGB(10, 20, 30);
constexpr int DefaultFlags[14] = {1, 0, 1, 0, 1, 0, 0, 1, 1, 0, 1, 0, 0, 1};
constexpr int FileFlags[14] = {0, 1, 0, 1, 0, 1, 1, 0, 0, 1, 0, 1, 1, 0};

// The drawing's settings record as a file of the version lays it out, with
// plain values: no fonts, every palette entry FilePaletteColour.
ByteBuilder DrawingRecord(int version, bool paletteTriples) {
  ByteBuilder b;
  b.Int32(0);                                        // font table: none
  b.Int32(1);                                        // PageOrientation
  b.Double(20).Double(20);                           // ShadowOffset
  b.String("1").String("1");                         // scale texts
  b.Double(1).Double(0).String("");                  // scale, SnapSettings, Author
  b.Int32(11).Int32(1);                              // scale preset, paper size
  for (int i = 0; i < 4; ++i) b.String("");          // Company, Desc, Subject, Title
  b.Int32(2).Int32(1);                               // PageSizeType, units type
  b.Double(2100).Double(2970).Int32(0);              // PageWidth, PageHeight, current layer
  for (int i = 0; i < 9; ++i) b.Int8(1).Int8(0).String("").Int8(0).Int32(0);
  for (int i = 0; i < 256; ++i) {
    if (paletteTriples)
      b.Int32(GetRValue(FilePaletteColour)).Int32(GetGValue(FilePaletteColour)).Int32(GetBValue(FilePaletteColour));
    else
      b.Int32(static_cast<int>(FilePaletteColour));
  }
  if (version >= 9) {
    b.Int8(0);                                       // Fill PatColor
    if (version < 20)
      b.Int8(0);                                     // Fill Color, value only
    else
      b.ByteCell(0, Plain);
    b.Int32(1).Int8(0).Int8(0).Int32(0);             // Fill Pattern, Shadow PatColor, Color, Pattern
    b.Int32(1).Int32(0).Int8(0).Int32(0).Int32(0).Int32(0);  // line
  }
  if (version >= 10) {
    if (version >= 29)
      b.IntCell(0, Plain).ByteCell(0, Plain).ByteCell(0, Plain).ByteCell(0, Plain).ByteCell(0, Plain).IntCell(10, Plain);
    else
      b.Int32(0).Int8(0).Int8(0).Int8(0).Int8(0);
  }
  if (version >= 13) b.Int8(1).Int8(1);              // two switches
  if (version >= 34) b.Int32(30);                    // UndoDepth
  if (version >= 10) {
    b.DoubleCell(0, Plain).DoubleCell(0, Plain).DoubleCell(0, Plain).ByteCell(1, Plain);
    b.DoubleCell(1, Plain).DoubleCell(0, Plain).IntCell(0, Plain);
    b.ByteCell(1, Plain).DoubleCell(0, Plain).DoubleCell(0, Plain).DoubleCell(0, Plain).DoubleCell(0, Plain);
    b.ByteCell(0, Plain);
  }
  return b;
}

// A body as a file of the version lays it out, from the header gates.
struct BodyFile {
  int version = 37;
  int paletteForm = 0;
  std::string_view signature{"VEXARIN\0", 8};
  int pageCount = 0;
  ByteBuilder pages;
  int measureUnit = 3;
  double packedSettings = -121232.0015;
  double margin = -25.0;
  bool drawingRecord = true;

  Bytes Build() const {
    ByteBuilder b;
    b.Int32(version);
    if (version >= 30) {
      b.Int32(paletteForm).Int32(2).Raw(signature);  // palette form, reserved, signature
    } else if (version >= 3) {
      b.Int32(paletteForm);
    }
    b.Int32(pageCount).Append(pages);
    b.Int32(measureUnit).Double(packedSettings).Double(margin);
    b.Double(1.5).Double(2.5).Double(3.5).Double(4.5);  // grid values
    b.Int32(7).Int32(8);                                // first two grid options
    if (version >= 21) b.Int32(9).Int32(10);
    if (version >= 15) {
      for (int flag : FileFlags) b.Int8(flag);
    }
    if (version >= 12) b.Int8(0).Int8(0);  // grid shown, page breaks shown
    if (drawingRecord) b.Append(DrawingRecord(version, paletteForm != 0 && version >= 3));
    return b.bytes();
  }
};

Bytes Store(CPlexarDoc& document) {
  CMemFile file;
  CArchiveStream ar(&file, CArchiveStream::store);
  EXPECT_TRUE(document.SerializeBody(ar));
  ar.Flush();
  return bytes::FileBytes(file);
}

struct LoadResult {
  BOOL read;
  bool damaged;
  UINT reason;
};

LoadResult Load(CPlexarDoc& document, Bytes data) {
  CMemFile file(data.data(), static_cast<UINT>(data.size()));
  CArchiveStream ar(&file, CArchiveStream::load);
  SetLoadFailureReason(12345);
  const BOOL read = document.SerializeBody(ar);
  return {read, ar.IsDamaged() != FALSE, GetLoadFailureReason()};
}

void DocumentBodyAddPage(CPlexarDoc& document, int number) {
  auto* page = new CMapPage;
  page->SetRootGroup(new CGroupObject);
  page->SetPageValue(number);
  document.GetDrawing()->AddPage(page);
}

// Counts the message boxes the model would have shown.
class CountingPrompt : public IPrompt {
 public:
  CountingPrompt() : m_Previous(SetPrompt(this)) {}
  ~CountingPrompt() override { SetPrompt(m_Previous); }
  CountingPrompt(const CountingPrompt&) = delete;
  CountingPrompt& operator=(const CountingPrompt&) = delete;
  int ShowMessage(const CString&, const CString&, UINT) override {
    ++shown;
    return 1;
  }
  int shown = 0;

 private:
  IPrompt* m_Previous;
};

// A memory file that runs out of memory once a read would pass limit.
class ExhaustingFile : public CMemFile {
 public:
  ExhaustingFile(Bytes& data, ULONGLONG limit)
      : CMemFile(data.data(), static_cast<UINT>(data.size())), m_Limit(limit) {}
  UINT Read(void* buffer, UINT count) override {
    if (GetPosition() + count > m_Limit) AfxThrowMemoryException();
    return CMemFile::Read(buffer, count);
  }

 private:
  ULONGLONG m_Limit;
};

class DocumentBodyTest : public DocumentTest {
 protected:
  // A document whose state differs from what the files in these tests hold.
  CPlexarDoc* PreparedDocument() {
    CPlexarDoc* document = NewDocument();
    document->m_GridShown = TRUE;
    document->m_PageBreaksShown = TRUE;
    document->GetDrawing()->SetMeasureUnit(5);
    document->GetDrawing()->SetPaletteColor(1, RGB(1, 1, 1));
    return document;
  }
};

// ---- Packed print settings ----

TEST_F(DocumentBodyTest, PrintSettingsPackIntoOneNegatedDouble) {
  CPlexarDoc* document = NewDocument();
  document->m_PrintSettings = {2, 3, 2, 150, 0, 1};
  document->GetDrawing()->PrintSize = 1;
  document->GetDrawing()->m_PrintSizeCount = 2;
  EXPECT_DOUBLE_EQ(-121232.0015, document->PackPrintSettings());

  CPlexarDoc* read = NewDocument();
  EXPECT_TRUE(read->UnpackPrintSettings(-121232.0015));
  const CPrintSettings& s = read->m_PrintSettings;
  EXPECT_EQ(2, s.placementMethod);
  EXPECT_EQ(3, s.justification);
  EXPECT_EQ(2, s.orientation);
  EXPECT_EQ(150, s.printScale);
  EXPECT_EQ(1, s.cuttingMarks);
  EXPECT_EQ(1, read->GetDrawing()->PrintSize);
  EXPECT_EQ(2, read->GetDrawing()->m_PrintSizeCount);
}

// Zero and positive values are the stored defaults; values that cannot be
// read digit by digit, and digits outside their ranges, take the defaults
// and report that the file could not mean them.
TEST_F(DocumentBodyTest, PackedValuesThatMeanNoSettingsGiveTheDefaults) {
  struct Case {
    double packed;
    BOOL meant;
    CPrintSettings expected;
    BYTE printSize;
    BYTE fitTo;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {0.0, TRUE, {1, 2, 1, 100, 0, 0}, 2, 3},
      {5.0, TRUE, {1, 2, 1, 100, 0, 0}, 2, 3},
      {nan, FALSE, {1, 2, 1, 100, 0, 0}, 2, 3},
      {-infinity, FALSE, {1, 2, 1, 100, 0, 0}, 2, 3},
      {-1234567.0, FALSE, {1, 2, 1, 100, 0, 0}, 2, 3},
      // A scale of 0 is 100.
      {-111.0, TRUE, {1, 1, 1, 100, 0, 0}, 0, 0},
      // Placement 7, justification 0, orientation 3: each its default.
      {-307.5, FALSE, {1, 2, 1, 50000, 0, 0}, 0, 0},
      // Print size mode 9 and fit-to index 5 keep the drawing's; marks 2 off.
      {-259222.00001, FALSE, {2, 2, 2, 1, 0, 0}, 2, 3},
      // A scale past 16 bits.
      {-222.7, FALSE, {2, 2, 2, 100, 0, 0}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.packed);
    CPlexarDoc* document = NewDocument();
    document->m_PrintSettings = {2, 3, 2, 150, 0, 1};
    document->GetDrawing()->PrintSize = 2;
    document->GetDrawing()->m_PrintSizeCount = 3;
    EXPECT_EQ(c.meant, document->UnpackPrintSettings(c.packed));
    const CPrintSettings& s = document->m_PrintSettings;
    EXPECT_EQ(c.expected.placementMethod, s.placementMethod);
    EXPECT_EQ(c.expected.justification, s.justification);
    EXPECT_EQ(c.expected.orientation, s.orientation);
    EXPECT_EQ(c.expected.printScale, s.printScale);
    EXPECT_EQ(c.expected.cuttingMarks, s.cuttingMarks);
    EXPECT_EQ(c.printSize, document->GetDrawing()->PrintSize);
    EXPECT_EQ(c.fitTo, document->GetDrawing()->m_PrintSizeCount);
  }
}

TEST_F(DocumentBodyTest, MarginIsTheTruncatedNegationOfANegativeValue) {
  struct Case {
    double stored;
    BOOL meant;
    int margin;
  };
  const Case cases[] = {
      {-25.9, TRUE, 25},
      {0.0, TRUE, 0},
      {-0.0, TRUE, 0},
      {40.0, TRUE, 0},
      {std::numeric_limits<double>::quiet_NaN(), FALSE, 0},
      {-std::numeric_limits<double>::infinity(), FALSE, 0},
      {-1e300, FALSE, 0},
  };
  for (const Case& c : cases) {
    CPlexarDoc* document = NewDocument();
    document->m_PrintSettings.margin = 77;
    EXPECT_EQ(c.meant, document->UnpackPrintMargin(c.stored)) << c.stored;
    EXPECT_EQ(c.margin, document->m_PrintSettings.margin) << c.stored;
  }
}

// ---- Header gates and older layouts ----

// Each version of the table reads the layout its gates give: the palette
// form word from 3 (here set, so the palette is read as triples), the
// signature from 30, the last two grid options from 21, the view flags from
// 15 and the document's two flags from 12.
TEST_F(DocumentBodyTest, EachVersionReadsTheLayoutOfItsGates) {
  for (int version : {0, 2, 3, 11, 12, 14, 15, 20, 21, 29, 30, 31, 37, 38}) {
    SCOPED_TRACE(version);
    BodyFile file;
    file.version = version;
    file.paletteForm = 1;
    CPlexarDoc* document = PreparedDocument();
    DocumentBodyAddPage(*document, 0);
    const LoadResult result = Load(*document, file.Build());
    if (version == 38) {
      EXPECT_FALSE(result.read);
      EXPECT_EQ(static_cast<UINT>(IDS_DOCUMENT_TOO_NEW), result.reason);
      EXPECT_EQ(1, document->GetDrawing()->GetPageCount());
      continue;
    }
    ASSERT_TRUE(result.read);
    EXPECT_EQ(0u, result.reason);
    EXPECT_FALSE(result.damaged);
    EXPECT_EQ(0, document->GetDrawing()->GetPageCount());
    EXPECT_EQ(FilePaletteColour, document->GetDrawing()->GetPaletteColor(1));
    EXPECT_EQ(3, document->GetDrawing()->GetMeasureUnit());
    EXPECT_EQ(2, document->m_PrintSettings.placementMethod);
    EXPECT_EQ(25, document->m_PrintSettings.margin);
    EXPECT_TRUE(document->m_LoadedFromFile[0]);
    EXPECT_TRUE(document->m_LoadedFromFile[1]);

    const CPendingViewState* state = document->m_pPendingViewState;
    ASSERT_NE(nullptr, state);
    EXPECT_EQ(-121232.0015, state->printSettings);
    EXPECT_EQ(-25.0, state->margin);
    EXPECT_EQ(4.5, state->gridValues[3]);
    EXPECT_EQ(8, state->gridOptions[1]);
    EXPECT_EQ(version >= 21 ? 9 : 1, state->gridOptions[2]);
    EXPECT_EQ(version >= 21 ? 10 : 0, state->gridOptions[3]);
    const int* flags = version >= 15 ? FileFlags : DefaultFlags;
    for (int i = 0; i < 14; ++i) EXPECT_EQ(flags[i], state->flags[i]) << i;
    EXPECT_EQ(version >= 12 ? FALSE : TRUE, document->m_GridShown);
    EXPECT_EQ(version >= 12 ? FALSE : TRUE, document->m_PageBreaksShown);
  }
}

TEST_F(DocumentBodyTest, RefusedHeadersLeaveTheDocumentAsItWas) {
  struct Case {
    const char* what;
    int version;
    std::string_view signature;
    UINT reason;
  };
  const Case cases[] = {
      {"negative version", -1, {"VEXARIN\0", 8}, IDS_DOCUMENT_DAMAGED},
      {"first word", 30, {"VEXBRIN\0", 8}, IDS_DOCUMENT_DAMAGED},
      {"zero byte of the second word", 30, {"VEXARIN!", 8}, IDS_DOCUMENT_DAMAGED},
      {"too new and a wrong word", 38, {"XEVARIN\0", 8}, IDS_DOCUMENT_DAMAGED},
      {"too new", 38, {"VEXARIN\0", 8}, IDS_DOCUMENT_TOO_NEW},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BodyFile file;
    file.version = c.version;
    file.signature = c.signature;
    CPlexarDoc* document = PreparedDocument();
    DocumentBodyAddPage(*document, 4);
    const LoadResult result = Load(*document, file.Build());
    EXPECT_FALSE(result.read);
    EXPECT_EQ(c.reason, result.reason);
    ASSERT_EQ(1, document->GetDrawing()->GetPageCount());
    EXPECT_EQ(4, document->GetDrawing()->GetPage(0)->GetPageValue());
    EXPECT_EQ(5, document->GetDrawing()->GetMeasureUnit());
    EXPECT_EQ(nullptr, document->m_pPendingViewState);
    EXPECT_FALSE(document->m_LoadedFromFile[0]);
  }
}

// ---- The current layout, byte for byte ----

// A 2 by 2 bitmap of four colours.
HBITMAP MakeBitmap() {
  const std::uint32_t pixels[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0x102030};
  return MakeTestBitmap(2, 2, pixels);
}

// One page "Ideas" whose root holds a topic group with a text shape of two
// runs, a connector whose begin is glued to the shape, a raster picture, a
// vector picture, an embedded object, and the guide last.
void BuildSample(CPlexarDoc& document) {
  auto* page = new CMapPage;
  page->SetPageValue(3);
  page->SetName("Ideas");
  page->SetHighestObjectId(4);
  auto* root = new CGroupObject;
  page->SetRootGroup(root);
  document.GetDrawing()->AddPage(page);

  auto* topic = AddMember(*root, new CGroupObject);
  topic->SetElementType(2);
  auto* shape = AddMember(*topic, new CShapeObject);
  AddSection(*shape, 5);
  CTextBlock& text = *shape->m_TextBlock;
  text.TheText.SetText("Main topic");
  for (int end : {4, 10}) {
    auto* run = new CCharRun;
    run->m_EndPosition = end;
    run->Style.SetValue(static_cast<BYTE>(end == 4 ? 1 : 0));
    run->Size.SetValue(12);
    text.m_Character.Add(run);
  }
  auto* paragraph = new CParaRun;
  paragraph->m_EndPosition = 10;
  text.m_Paragraf.Add(paragraph);

  auto* connector = AddMember(*root, new CConnectorObject);
  AddSection(*connector, 2);
  connector->LineEnds().BeginX.SetFormula("=PAR(PNT(ObjID.2!Connections.X1,ObjID.2!Connections.Y1))");
  connector->LineEnds().BeginX.SetStateBits(CellUserFormula);
  AddMember(*root, new CRasterPictureObject)->SetBitmap(MakeBitmap(), nullptr, 0, 0, FALSE);
  auto* vector = AddMember(*root, new CVectorPictureObject);
  vector->m_Header = PlacementHeader{0x9AC6CDD7, 0, 0, 0, 300, 150, 1440, 0, 0x1234};
  vector->AttachMetafile(MakeTestMetafile());
  AddMember(*root, new COleObject)->m_ItemNumber = 2;
  auto* guide = AddMember(*root, new CGuideObject);
  guide->m_Orientation = 1;

  document.m_PrintSettings = {2, 3, 2, 150, 12, 1};
  document.GetDrawing()->PrintSize = 1;
  document.GetDrawing()->m_PrintSizeCount = 2;
  document.GetDrawing()->SetMeasureUnit(4);
  document.m_GridShown = TRUE;
  document.m_PageBreaksShown = FALSE;
}

Bytes Record(const std::function<void(CArchiveStream&)>& write) {
  CMemFile file;
  CArchiveStream ar(&file, CArchiveStream::store);
  write(ar);
  ar.Flush();
  return bytes::FileBytes(file);
}
Bytes NativeRecord(CMapObject& object) {
  return Record([&](CArchiveStream& ar) { object.Serialize(ar, 37); });
}
Bytes CommonBlock(CMapObject& object) {
  return Record([&](CArchiveStream& ar) { object.CMapObject::Serialize(ar, 37); });
}
ByteBuilder Of(const Bytes& data) {
  ByteBuilder b;
  for (BYTE value : data) b.Int8(value);
  return b;
}

// The body's own fields spelled out around the object records and the
// drawing's settings record, which their writers lay out (their own tests
// hold their bytes); the root is written as a group record of version 37.
TEST_F(DocumentBodyTest, CurrentLayoutOfASmallDocument) {
  CPlexarDoc* document = NewDocument();
  BuildSample(*document);
  auto& root = *static_cast<CGroupObject*>(document->GetDrawing()->GetPage(0)->GetRootGroup());
  auto& topic = *static_cast<CGroupObject*>(root.m_Members[0]);

  ByteBuilder expected;
  expected.Int32(37).Int32(0).Int32(2);                 // version, palette form, reserved
  expected.Raw("VEXA").Raw({'R', 'I', 'N', 0});         // signature
  expected.Int32(1);                                    // page count
  expected.Int32(3).String("Ideas").Int32(4);           // page number, name, highest id
  expected.Int32(6);                                    // root: six children
  expected.Int32(1).Int32(1);                           // the topic group: its code, one child
  expected.Int32(2).Append(Of(NativeRecord(*topic.m_Members[0])));  // the shape
  expected.Append(Of(CommonBlock(topic)));
  expected.Int32(5).Append(Of(NativeRecord(*root.m_Members[1])));   // the connector
  expected.Int32(3).Append(Of(NativeRecord(*root.m_Members[2])));   // the raster picture
  expected.Int32(7).Append(Of(NativeRecord(*root.m_Members[3])));   // the vector picture
  expected.Int32(6).Append(Of(NativeRecord(*root.m_Members[4])));   // the embedded object
  expected.Int32(4).Append(Of(NativeRecord(*root.m_Members[5])));   // the guide
  expected.Append(Of(CommonBlock(root)));
  expected.Int32(4);                                    // measurement unit
  expected.Double(-121232.0015);                        // packed print settings
  expected.Double(-12.0);                               // margin, negated
  expected.Double(0).Double(0).Double(0).Double(0);     // no view: grid values
  expected.Int32(1).Int32(1).Int32(1).Int32(0);         // grid options
  expected.Raw({1, 0, 1, 0, 1, 0, 0, 1, 1, 0, 1, 0, 0, 1});  // view and page-context flags
  expected.Int8(1).Int8(0);                             // grid shown, page breaks shown
  CFontMap fonts;
  document->CollectUsedFonts(fonts);
  expected.Append(Of(Record([&](CArchiveStream& ar) { document->GetDrawing()->Serialize(ar, 37, &fonts, 0); })));

  const Bytes written = Store(*document);
  ASSERT_EQ(expected.bytes(), written);

  // What was read writes the same bytes again.
  CPlexarDoc* read = NewDocument();
  const LoadResult result = Load(*read, written);
  ASSERT_TRUE(result.read);
  EXPECT_FALSE(result.damaged);
  ASSERT_EQ(1, read->GetDrawing()->GetPageCount());
  const CMapPage* page = read->GetDrawing()->GetPage(0);
  EXPECT_EQ(3, page->GetPageValue());
  EXPECT_EQ("Ideas", page->GetName());
  const auto* readRoot = static_cast<CGroupObject*>(page->GetRootGroup());
  ASSERT_EQ(6, readRoot->m_Members.GetSize());
  const int types[6] = {1, 5, 3, 7, 6, 4};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(types[i], readRoot->m_Members[i]->GetType()) << i;
  EXPECT_EQ(2, readRoot->m_Members[0]->GetElementType());
  EXPECT_STREQ("=PAR(PNT(ObjID.2!Connections.X1,ObjID.2!Connections.Y1))",
               readRoot->m_Members[1]->PeekLineEnds().BeginX.GetFormula());
  EXPECT_NE(nullptr, static_cast<CRasterPictureObject*>(readRoot->m_Members[2])->m_Bitmap);
  EXPECT_NE(nullptr, static_cast<CVectorPictureObject*>(readRoot->m_Members[3])->m_Metafile);
  EXPECT_TRUE(static_cast<COleObject*>(readRoot->m_Members[4])->HasNestedRecord());
  const auto* readShape = static_cast<CShapeObject*>(static_cast<CGroupObject*>(readRoot->m_Members[0])->m_Members[0]);
  EXPECT_EQ(2, readShape->m_TextBlock->GetCharRunCount());
  EXPECT_EQ(4, read->GetDrawing()->GetMeasureUnit());
  EXPECT_EQ(12, read->m_PrintSettings.margin);
  EXPECT_EQ(Store(*read), written);
}

// ---- Damaged files ----

// Memory that runs out while the pages are read is said as such, not as
// damage.
TEST_F(DocumentBodyTest, MemoryRunningOutInThePagesGivesTheOutOfMemoryReason) {
  CPlexarDoc* source = NewDocument();
  BuildSample(*source);
  Bytes data = Store(*source);
  ExhaustingFile file(data, 128);
  CArchiveStream ar(&file, CArchiveStream::load, 128);
  CPlexarDoc* document = NewDocument();
  EXPECT_FALSE(document->SerializeBody(ar));
  EXPECT_EQ(static_cast<UINT>(IDS_OUT_OF_MEMORY), GetLoadFailureReason());
  EXPECT_EQ(0, document->GetDrawing()->GetPageCount());
}

// A unit outside the fourteen keeps the drawing's and marks the stream, so
// that the open can warn; the read itself succeeds.
TEST_F(DocumentBodyTest, MeasurementUnitOutOfRangeKeepsTheDrawingsAndIsDamage) {
  for (int unit : {-1, 0, 13, 14}) {
    BodyFile file;
    file.measureUnit = unit;
    CPlexarDoc* document = PreparedDocument();
    const LoadResult result = Load(*document, file.Build());
    const bool inRange = unit >= 0 && unit < 14;
    ASSERT_TRUE(result.read) << unit;
    EXPECT_EQ(inRange ? unit : 5, document->GetDrawing()->GetMeasureUnit()) << unit;
    EXPECT_EQ(!inRange, result.damaged) << unit;
  }
}

TEST_F(DocumentBodyTest, PrintSettingsThatMeanNothingAreDamage) {
  BodyFile file;
  file.packedSettings = -9.0;  // placement method 9
  CPlexarDoc* document = NewDocument();
  const LoadResult result = Load(*document, file.Build());
  ASSERT_TRUE(result.read);
  EXPECT_TRUE(result.damaged);
  EXPECT_EQ(1, document->m_PrintSettings.placementMethod);
}

// A damaged page or settings part fails the read with the damage reason:
// no out-of-memory message, no half-read page list, no pending state.
TEST_F(DocumentBodyTest, DamagedPagesOrSettingsFailWithTheDamageReason) {
  struct Case {
    const char* what;
    int pageCount;
    ByteBuilder pages;
    bool drawingRecord;
  };
  // A page whose root holds one child of the unknown type code 9.
  const ByteBuilder unknownChild = ByteBuilder().Int32(0).String("").Int32(0).Int32(1).Int32(9);
  // A page whose root holds a guide, and the data ends within the guide.
  const ByteBuilder shortChild = ByteBuilder().Int32(0).String("").Int32(0).Int32(1).Int32(4);
  const Case cases[] = {
      {"unknown type code", 1, unknownChild, true},
      {"page count past the data", 1000000, ByteBuilder(), true},
      {"negative page count", -1, ByteBuilder(), true},
      {"page ending early", 1, shortChild, false},
      {"truncated settings", 0, ByteBuilder(), false},
  };
  CountingPrompt prompt;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BodyFile file;
    file.pageCount = c.pageCount;
    file.pages = c.pages;
    file.drawingRecord = c.drawingRecord;
    CPlexarDoc* document = PreparedDocument();
    const LoadResult result = Load(*document, file.Build());
    EXPECT_FALSE(result.read);
    EXPECT_EQ(static_cast<UINT>(IDS_DOCUMENT_DAMAGED), result.reason);
    EXPECT_EQ(0, document->GetDrawing()->GetPageCount());
    EXPECT_EQ(nullptr, document->m_pPendingViewState);
    EXPECT_FALSE(document->m_LoadedFromFile[0]);
  }
  // The opener reports the reason; the reader shows nothing of its own.
  EXPECT_EQ(0, prompt.shown);
}

// ---- The saved view ----

// The state kept is that of the map view showing the earliest page any map
// view shows, else of the last map view met; without one, the defaults.
TEST_F(DocumentBodyTest, SavedViewStateIsThatOfTheViewOnTheEarliestShownPage) {
  CPlexarDoc* document = NewDocument();
  DocumentBodyAddPage(*document, 0);
  DocumentBodyAddPage(*document, 1);
  CMapObject* second = document->GetDrawing()->GetPage(1)->GetRootGroup();

  FakeMapView nothing(*document, nullptr, 0);
  nothing.state.gridValues[0] = 9.0;
  FakeMapView onSecond(*document, second, 1);
  onSecond.state.gridValues[0] = 1.25;
  onSecond.state.gridOptions[3] = 42;
  for (int i = 0; i < 14; ++i) onSecond.state.flags[i] = FileFlags[i];

  CPlexarDoc* read = NewDocument();
  ASSERT_TRUE(Load(*read, Store(*document)).read);
  const CPendingViewState* state = read->m_pPendingViewState;
  ASSERT_NE(nullptr, state);
  EXPECT_EQ(1.25, state->gridValues[0]);
  EXPECT_EQ(42, state->gridOptions[3]);
  for (int i = 0; i < 14; ++i) EXPECT_EQ(FileFlags[i], state->flags[i]) << i;
  // Both roots were written through that view's page context.
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(&onSecond.context, document->GetDrawing()->GetPage(i)->GetRootGroup()->GetPageContext());

  // With the only view showing nothing, it is still the one met last.
  document->RemoveView(&onSecond);
  ASSERT_TRUE(Load(*read, Store(*document)).read);
  EXPECT_EQ(9.0, read->m_pPendingViewState->gridValues[0]);
}

TEST_F(DocumentBodyTest, WithoutAMapViewTheDefaultViewStateIsWritten) {
  CPlexarDoc* document = NewDocument();
  DocumentBodyAddPage(*document, 0);
  CPlexarDoc* read = NewDocument();
  ASSERT_TRUE(Load(*read, Store(*document)).read);
  const CPendingViewState* state = read->m_pPendingViewState;
  ASSERT_NE(nullptr, state);
  for (double value : state->gridValues) EXPECT_EQ(0.0, value);
  const int options[4] = {1, 1, 1, 0};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(options[i], state->gridOptions[i]) << i;
  for (int i = 0; i < 14; ++i) EXPECT_EQ(DefaultFlags[i], state->flags[i]) << i;
  EXPECT_EQ(nullptr, document->GetDrawing()->GetPage(0)->GetRootGroup()->GetPageContext());
}

// A document read into again gets new pages; its first view's page context
// moves to the new first page rather than keep the destroyed one.
TEST_F(DocumentBodyTest, ReadingIntoADocumentWithPagesMovesTheFirstViewToTheNewFirstPage) {
  CPlexarDoc* source = NewDocument();
  DocumentBodyAddPage(*source, 7);
  const Bytes data = Store(*source);

  CPlexarDoc* document = NewDocument();
  DocumentBodyAddPage(*document, 0);
  FakeMapView view(*document, document->GetDrawing()->GetPage(0)->GetRootGroup(), 0);
  view.context.SetCurrentPage(document->GetDrawing()->GetPage(0));
  ASSERT_TRUE(Load(*document, data).read);
  ASSERT_EQ(1, document->GetDrawing()->GetPageCount());
  EXPECT_EQ(7, document->GetDrawing()->GetPage(0)->GetPageValue());
  EXPECT_EQ(document->GetDrawing()->GetPage(0), view.context.GetCurrentPage());
}

TEST_F(DocumentBodyTest, WritingClearsTheSameAsLoadFlagOnlyWhileItWrites) {
  CPlexarDoc* document = NewDocument();
  document->m_bSameAsLoad = TRUE;
  SetLoadFailureReason(IDS_DOCUMENT_DAMAGED);
  Store(*document);
  EXPECT_TRUE(document->m_bSameAsLoad);
  EXPECT_EQ(0u, GetLoadFailureReason());
}

}  // namespace
