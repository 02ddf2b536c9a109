// Benchmark: copying a selection of 1k and 10k shapes into the
// "Plexar Drawing" block, and rendering the same selection as an enhanced
// metafile, as the clipboard asks the server item for them.
#include <benchmark/benchmark.h>

#include "core/CMapPage.h"
#include "document/CPlexarDoc.h"
#include "document/CVexaSrvrItem.h"
#include "objects/group/CGroupObject.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/gdi/EnhMetaFile.h"
#include "platform/ui/framework/ole/COleDataObject.h"
#include "platform/ui/framework/ole/COleDataSource.h"
#include "tests/support/SectionBuilders.h"
#include "tests/support/ShapeScene.h"

namespace {

// A copied selection: outlined, filled rectangles in rows of 100, each
// carrying a line of text, the group's bounds around them.
CGroupObject* BuildSelection(int shapes) {
  constexpr double width = 200.0;
  constexpr double height = 80.0;
  auto* group = new CGroupObject;
  const CPointTransform identity;
  for (int i = 0; i < shapes; ++i) {
    auto* shape = AddMember(*group, new CShapeObject);
    // Index 99 is the last of its row at x 21780, and index 100 starts the next one at x 0, y 100.
    // The 20 added to each side leaves a gap, so no two rectangles touch.
    const double x = (i % 100) * (width + 20.0);
    const double y = (i / 100) * (height + 20.0);
    shape_scene::SetPlain(shape->m_Cells.Width, width);
    shape_scene::SetPlain(shape->m_Cells.Height, height);
    shape_scene::SetPlain(shape->m_Cells.OriginX, x);
    shape_scene::SetPlain(shape->m_Cells.OriginY, y);
    shape->m_FillPattern = 1;
    shape->SetShowText(0);
    shape_scene::AddSection(shape, shape_scene::Rectangle(0, 0, width, height), true);
    CTextBlock& text = *shape->m_TextBlock;
    CString words;
    words.Format("Copied topic %d", i);
    SetPlainText(text, words);
    // Object ids start at 1, so the first shape does not get 0.
    shape->SetObjectId(i + 1);
    // The rectangle takes both x values first, then both y values, unlike the corner points passed
    // to the group below.
    shape->m_ExtentRect = CDoubleRect(x, x + width, y, y + height);
  }
  group->SetWorldTransform(&identity);
  // Adding 99 before the division rounds the row count up, so a last row that is only partly
  // filled still lies inside the bounds: 1000 shapes give 10 rows and a height of 1000, 1001 would
  // give 11 and 1100. The width is that of 100 full columns, 22000, even for a shorter row.
  group->SetBoundsCorners(CDoublePoint(0.0, 0.0),
                          CDoublePoint(100 * (width + 20.0), ((shapes + 99) / 100) * (height + 20.0)));
  return group;
}

// The item is built on a pointer to the document, so the document is declared first and must
// outlive it.
struct Copy {
  explicit Copy(int shapes) {
    // The document is a member here, not a heap object, so the framework must not delete it when
    // it closes.
    document.m_bAutoDelete = FALSE;
    auto* page = new CMapPage;
    page->SetRootGroup(new CGroupObject);
    document.GetDrawing()->AddPage(page);
    item = new CVexaSrvrItem(&document, BuildSelection(shapes), TRUE, "", "");
  }
  // The body runs before the members are destroyed, so the item goes while its document still
  // exists.
  ~Copy() { delete item; }
  CPlexarDoc document;
  CVexaSrvrItem* item;
};

void BM_CopyDrawingBlock(benchmark::State& state) {
  Copy copy(static_cast<int>(state.range(0)));
  const CLIPFORMAT format = static_cast<CLIPFORMAT>(CPlexarDoc::GetDrawingClipboardFormat());
  SIZE_T bytes = 0;
  for (auto _ : state) {
    auto* source = new COleDataSource;
    copy.item->GetNativeData(source);
    COleDataObject data;
    // FALSE keeps the data object from taking over the source's reference. Release below therefore
    // only detaches, and InternalRelease drops the reference that came with new; both are needed,
    // in that order.
    data.Attach(source, FALSE);
    HGLOBAL block = data.GetGlobalData(format);
    // The handle from GetGlobalData belongs to the caller, so its size is read first and then the
    // block is freed. Without the free, each pass would leak a whole copy.
    bytes = GlobalSize(block);
    GlobalFree(block);
    data.Release();
    source->InternalRelease();
  }
  // The same selection is copied on each pass, so the size of the last block times the iterations
  // stands for the total.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_CopyDrawingBlock)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_RenderSelectionAsEmf(benchmark::State& state) {
  Copy copy(static_cast<int>(state.range(0)));
  UINT bytes = 0;
  for (auto _ : state) {
    FORMATETC request;
    request.cfFormat = CF_ENHMETAFILE;
    request.tymed = TYMED_ENHMF;
    STGMEDIUM medium;
    if (!copy.item->OnRenderData(&request, &medium)) state.SkipWithError("no metafile");
    // With a null buffer the call copies nothing and returns the size the bits would need. It has
    // to come before ReleaseStgMedium, which deletes the metafile.
    bytes = GetEnhMetaFileBits(medium.hEnhMetaFile, 0, nullptr);
    ReleaseStgMedium(&medium);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_RenderSelectionAsEmf)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
