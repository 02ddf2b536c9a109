// The document through the framework archive: the body that compound files
// and embedded maps keep in their "Contents" stream. It carries what the
// native body carries, with the framework's string form and int32 toggles,
// and no chunk stream.
#include <memory>

#include "core/CFontMap.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/MeasureUnits.h"
#include "document/CPendingViewState.h"
#include "document/CPlexarDoc.h"
#include "document/DocumentServices.h"
#include "objects/group/CGroupObject.h"
#include "platform/base/CArchive.h"

namespace {

constexpr int DocumentArchiveCurrentVersion = 37;
// The server item writes its own copy of the document under this version.
constexpr int ServerItemVersion = 99;
// The least a page record takes: number, a one-byte name, highest id and
// the root group's member count.
constexpr ULONGLONG MinPageBytes = 4 + 1 + 4 + 4;
// The document's two loaded-from-file marks: whether it was read from a
// file, and whether its page size stays when a container resizes it.
constexpr int LoadedMark = 0;
constexpr int FixedPageMark = 1;

bool IsKnownVersion(int version) { return (version >= 0 && version <= DocumentArchiveCurrentVersion) || version == ServerItemVersion; }

}  // namespace

void CPlexarDoc::Serialize(CArchive& ar) {
  CFontMap fonts;
  CDrawing& drawing = m_Drawing;

  if (ar.IsStoring()) {
    CollectUsedFonts(fonts);
    // The reserved words stand where the native file has its signature.
    ar << DocumentArchiveCurrentVersion << 0 << 2 << 0 << 0 << drawing.GetPageCount();
    IDocMapView* savedView = FindSavedView();
    CPageContext* context = savedView != nullptr ? savedView->GetPageContext() : nullptr;
    // Page references are stored as positions, found through the context's
    // drawing; without a view a context of the writer's own stands in, and
    // the roots are left unbound after.
    std::unique_ptr<CPageContext> standIn;
    if (context == nullptr) {
      standIn = std::make_unique<CPageContext>();
      standIn->SetDrawing(&drawing);
    }
    for (int i = 0; i < drawing.GetPageCount(); ++i) {
      CMapPage* page = drawing.GetPage(i);
      ar << page->GetPageValue() << page->GetName() << page->GetHighestObjectId();
      std::unique_ptr<CGroupObject> empty;
      CMapObject* root = page->GetRootGroup();
      if (root == nullptr) root = (empty = std::make_unique<CGroupObject>()).get();
      root->SetPageContext(context != nullptr ? context : standIn.get());
      int written = 0;
      try {
        written = root->Serialize(ar, DocumentArchiveCurrentVersion);
      } catch (...) {
        if (standIn != nullptr) root->SetPageContext(nullptr);
        throw;
      }
      if (standIn != nullptr) root->SetPageContext(nullptr);
      if (!written) AfxThrowArchiveException(CArchiveException::generic, ar.m_strFileName);
    }
    ar << drawing.GetMeasureUnit() << PackPrintSettings() << -static_cast<double>(m_PrintSettings.margin);
    CPendingViewState state;
    if (savedView != nullptr) savedView->GetViewState(state);
    for (double value : state.gridValues) ar << value;
    for (int value : state.gridOptions) ar << value;
    for (int flag : state.flags) ar << static_cast<BYTE>(flag);
    ar << static_cast<int>(m_GridShown) << static_cast<int>(m_PageBreaksShown);
    drawing.Serialize(ar, DocumentArchiveCurrentVersion, &fonts);
    return;
  }

  // The header is checked before anything of the document goes, so that a
  // foreign or damaged body leaves the document as it was.
  int header[5] = {};
  for (int& word : header) ar >> word;
  const int version = header[0];
  if (!IsKnownVersion(version)) AfxThrowArchiveException(CArchiveException::generic, ar.m_strFileName);
  int pageCount = 0;
  ar >> pageCount;
  if (pageCount < 0) AfxThrowArchiveException(CArchiveException::generic, ar.m_strFileName);
  ar.RequireBytes(static_cast<ULONGLONG>(pageCount) * MinPageBytes);

  DestroyPages();
  try {
    for (int i = 0; i < pageCount; ++i) {
      auto* page = new CMapPage;
      drawing.AddPage(page);
      page->SetDocument(this);
      auto* root = new CGroupObject;
      page->SetRootGroup(root);
      int number = 0;
      CString name;
      int highestId = 0;
      ar >> number >> name >> highestId;
      page->SetPageValue(number);
      page->SetName(name);
      page->SetHighestObjectId(highestId);
      if (!root->Serialize(ar, version)) throw CException();
    }
  } catch (...) {
    DestroyPages();
    throw CException();
  }

  int unit = 0;
  ar >> unit;
  if (unit >= 0 && unit < MeasureUnitCount) drawing.SetMeasureUnit(unit);
  auto state = std::make_unique<CPendingViewState>();
  ar >> state->printSettings >> state->margin;
  UnpackPrintSettings(state->printSettings);
  UnpackPrintMargin(state->margin);
  for (double& value : state->gridValues) ar >> value;
  for (int& value : state->gridOptions) ar >> value;
  for (int& flag : state->flags) {
    BYTE byte = 0;
    ar >> byte;
    flag = byte;
  }
  delete m_pPendingViewState;
  m_pPendingViewState = state.release();
  int gridShown = 0;
  int pageBreaksShown = 0;
  ar >> gridShown >> pageBreaksShown;
  m_GridShown = gridShown;
  m_PageBreaksShown = pageBreaksShown;
  drawing.Serialize(ar, version, &fonts);
  MergeLoadedFonts(fonts);
  m_LoadedFromFile[LoadedMark] = TRUE;
  m_LoadedFromFile[FixedPageMark] = FALSE;
}
