// The document through the framework archive: the body's layout, its round
// trip, the header check and what a damaged body leaves of the document.
#include <functional>
#include <vector>

#include "core/CMapPage.h"
#include "document/CPendingViewState.h"
#include "objects/group/CGroupObject.h"
#include "objects/guide/CGuideObject.h"
#include "objects/shape/CShapeObject.h"
#include "platform/base/CArchive.h"
#include "platform/base/CMemFile.h"
#include "tests/document/DocumentFixture.h"
#include "tests/support/ByteBuilder.h"

using bytes::ByteBuilder;
using bytes::StringForm;

namespace {

using Bytes = std::vector<BYTE>;

Bytes Store(const std::function<void(CArchive&)>& write) {
  CMemFile file;
  CArchive ar(&file, CArchive::store);
  write(ar);
  ar.Close();
  return bytes::FileBytes(file);
}

Bytes StoreBody(CPlexarDoc& document) {
  return Store([&](CArchive& ar) { document.Serialize(ar); });
}

void LoadBody(CPlexarDoc& document, Bytes data) {
  CMemFile file(data.data(), static_cast<UINT>(data.size()));
  CArchive ar(&file, CArchive::load);
  document.Serialize(ar);
}

CMapPage* DocumentArchiveAddPage(CPlexarDoc& document, int number, const char* name) {
  auto* page = new CMapPage;
  page->SetRootGroup(new CGroupObject);
  page->SetPageValue(number);
  page->SetName(name);
  document.GetDrawing()->AddPage(page);
  return page;
}

template <class Kind>
Kind* AddChild(CMapObject* group) {
  auto* child = new Kind;
  child->SetGroup(static_cast<CGroupObject*>(group));
  static_cast<CGroupObject*>(group)->m_Members.Add(child);
  return child;
}

// Two pages with a guide, a shape and a nested group, and settings away
// from their defaults.
void FillDocument(CPlexarDoc& document) {
  CMapPage* first = DocumentArchiveAddPage(document, 0, "");
  first->SetHighestObjectId(7);
  AddChild<CGuideObject>(first->GetRootGroup())->m_Orientation = 1;
  AddChild<CShapeObject>(first->GetRootGroup());
  CMapPage* second = DocumentArchiveAddPage(document, 4, "Second");
  auto* inner = AddChild<CGroupObject>(second->GetRootGroup());
  AddChild<CGuideObject>(inner);
  CDrawing& drawing = *document.GetDrawing();
  drawing.SetMeasureUnit(3);
  drawing.PrintSize = 1;
  drawing.m_PrintSizeCount = 2;
  drawing.Author = "me";
  drawing.GetUndoList()->SetUndoDepth(50);
  document.m_PrintSettings = CPrintSettings{2, 3, 2, 150, 25, 1};
  document.m_GridShown = FALSE;
  document.m_PageBreaksShown = TRUE;
}

// The body up to the drawing record as a document without pages and views
// writes it.
ByteBuilder EmptyBodyHead(int version = 37) {
  ByteBuilder b(StringForm::Framework);
  b.Int32(version).Int32(0).Int32(2).Int32(0).Int32(0);  // version, palette form, three reserved words
  b.Int32(0);                                            // page count
  b.Int32(0);                                            // measurement unit
  b.Double(-10121.001);                                  // print settings: fit to 1, portrait, centred, placement 1, 100 %
  b.Double(-0.0);                                        // -margin
  b.Double(0).Double(0).Double(0).Double(0);             // view grid values
  b.Int32(1).Int32(1).Int32(1).Int32(0);                 // view grid options
  b.Raw({1, 0, 1, 0, 1, 0, 0, 1, 1, 0, 1, 0, 0, 1});     // view and page-context flags
  b.Int32(1).Int32(1);                                   // grid shown, page breaks shown
  return b;
}

class DocumentArchiveTest : public DocumentTest {};

TEST_F(DocumentArchiveTest, ADocumentWithoutViewsWritesTheDefaultViewStateAndInt32Toggles) {
  CPlexarDoc* document = NewDocument();
  document->m_PrintSettings = CPrintSettings{1, 2, 1, 100, 0, 0};
  document->GetDrawing()->SetMeasureUnit(0);
  document->GetDrawing()->PrintSize = 0;
  document->GetDrawing()->m_PrintSizeCount = 1;
  document->m_GridShown = TRUE;
  document->m_PageBreaksShown = TRUE;
  const Bytes drawing = Store([&](CArchive& ar) { document->GetDrawing()->Serialize(ar, 37, nullptr); });
  Bytes expected = EmptyBodyHead().bytes();
  expected.insert(expected.end(), drawing.begin(), drawing.end());
  EXPECT_EQ(expected, StoreBody(*document));
}

TEST_F(DocumentArchiveTest, RoundTripKeepsPagesObjectsAndSettings) {
  CPlexarDoc* original = NewDocument();
  FillDocument(*original);
  const Bytes written = StoreBody(*original);

  CPlexarDoc* read = NewDocument();
  DocumentArchiveAddPage(*read, 9, "Goes");
  LoadBody(*read, written);
  EXPECT_EQ(written, StoreBody(*read));

  CDrawing& drawing = *read->GetDrawing();
  ASSERT_EQ(2, drawing.GetPageCount());
  EXPECT_EQ(7, drawing.GetPage(0)->GetHighestObjectId());
  EXPECT_EQ(4, drawing.GetPage(1)->GetPageValue());
  EXPECT_EQ("Second", drawing.GetPage(1)->GetName());
  auto* firstRoot = static_cast<CGroupObject*>(drawing.GetPage(0)->GetRootGroup());
  ASSERT_EQ(2, firstRoot->GetMemberCount());
  EXPECT_EQ(4, firstRoot->m_Members[0]->GetType());
  EXPECT_EQ(2, firstRoot->m_Members[1]->GetType());
  auto* secondRoot = static_cast<CGroupObject*>(drawing.GetPage(1)->GetRootGroup());
  ASSERT_EQ(1, secondRoot->GetMemberCount());
  EXPECT_EQ(1, secondRoot->m_Members[0]->GetMemberCount());

  EXPECT_EQ(3, drawing.GetMeasureUnit());
  EXPECT_EQ(1, drawing.PrintSize);
  EXPECT_EQ(2, drawing.m_PrintSizeCount);
  EXPECT_EQ("me", drawing.Author);
  EXPECT_EQ(50, drawing.GetUndoList()->GetUndoDepth());
  const CPrintSettings& print = read->m_PrintSettings;
  EXPECT_EQ(2, print.placementMethod);
  EXPECT_EQ(3, print.justification);
  EXPECT_EQ(2, print.orientation);
  EXPECT_EQ(150, print.printScale);
  EXPECT_EQ(25, print.margin);
  EXPECT_EQ(1, print.cuttingMarks);
  EXPECT_FALSE(read->m_GridShown);
  EXPECT_TRUE(read->m_PageBreaksShown);
  ASSERT_NE(nullptr, read->m_pPendingViewState);
  EXPECT_DOUBLE_EQ(-121232.0015, read->m_pPendingViewState->printSettings);
  EXPECT_DOUBLE_EQ(-25.0, read->m_pPendingViewState->margin);
  EXPECT_TRUE(read->m_LoadedFromFile[0]);
  EXPECT_FALSE(read->m_LoadedFromFile[1]);
}

TEST_F(DocumentArchiveTest, TheHeaderTakesVersionsUpTo37AndTheServerItems99) {
  // The rest of the body as version 37 writes it; older versions leave the
  // undo depth unread at the end.
  Bytes rest = EmptyBodyHead().bytes();
  rest.erase(rest.begin(), rest.begin() + 5 * 4);
  CPlexarDoc* writer = NewDocument();
  const Bytes drawing = Store([&](CArchive& ar) { writer->GetDrawing()->Serialize(ar, 37, nullptr); });
  rest.insert(rest.end(), drawing.begin(), drawing.end());

  struct Case {
    int version;
    int first;  // the reserved words where the native file has its signature
    int second;
    bool accepted;
  };
  const int vexa = 'V' | 'E' << 8 | 'X' << 16 | 'A' << 24;
  const int rin = 'R' | 'I' << 8 | 'N' << 16;
  for (const Case& c : {Case{-1, 0, 0, false}, Case{0, 0, 0, true}, Case{37, 0, 0, true}, Case{37, vexa, rin, true},
                        Case{38, 0, 0, false}, Case{99, 0, 0, true}, Case{100, 0, 0, false}}) {
    Bytes body = ByteBuilder().Int32(c.version).Int32(0).Int32(2).Int32(c.first).Int32(c.second).bytes();
    body.insert(body.end(), rest.begin(), rest.end());
    CPlexarDoc* document = NewDocument();
    DocumentArchiveAddPage(*document, 0, "Kept");
    if (c.accepted) {
      EXPECT_NO_THROW(LoadBody(*document, body)) << c.version;
      EXPECT_EQ(0, document->GetDrawing()->GetPageCount()) << c.version;
    } else {
      EXPECT_THROW(LoadBody(*document, body), CArchiveException) << c.version;
      // A refused body leaves the document as it was.
      ASSERT_EQ(1, document->GetDrawing()->GetPageCount()) << c.version;
      EXPECT_EQ("Kept", document->GetDrawing()->GetPage(0)->GetName());
    }
  }
}

TEST_F(DocumentArchiveTest, DamageInThePagesDropsThemAndDamageAfterKeepsThem) {
  CPlexarDoc* original = NewDocument();
  FillDocument(*original);
  const Bytes written = StoreBody(*original);

  // The first child's type code (after the header, page 0's number, empty
  // name, highest id and member count) made unknown.
  Bytes unknownKind = written;
  const std::size_t typeAt = 6 * 4 + 4 + 1 + 4 + 4;
  ASSERT_EQ(4, unknownKind[typeAt]);
  unknownKind[typeAt] = 0;
  CPlexarDoc* damaged = NewDocument();
  try {
    LoadBody(*damaged, unknownKind);
    ADD_FAILURE() << "an unknown kind was read";
  } catch (CArchiveException&) {
    ADD_FAILURE() << "page damage is a general exception";
  } catch (CException&) {
  }
  EXPECT_EQ(0, damaged->GetDrawing()->GetPageCount());

  // Cut inside the drawing record: the pages read stay.
  CPlexarDoc* truncated = NewDocument();
  EXPECT_THROW(LoadBody(*truncated, Bytes(written.begin(), written.end() - 40)), CArchiveException);
  EXPECT_EQ(2, truncated->GetDrawing()->GetPageCount());

  // A page count the data cannot hold ends the read before any page is made.
  Bytes huge = written;
  huge[20] = 0xFF;
  huge[21] = 0xFF;
  huge[22] = 0xFF;
  huge[23] = 0x0F;
  CPlexarDoc* counted = NewDocument();
  DocumentArchiveAddPage(*counted, 0, "Kept");
  EXPECT_THROW(LoadBody(*counted, huge), CArchiveException);
  EXPECT_EQ(1, counted->GetDrawing()->GetPageCount());
}

}  // namespace
