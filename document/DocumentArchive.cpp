// The document through the framework archive: the body that compound files
// and embedded maps keep in their "Contents" stream. It carries what the
// native body carries, with the framework's string form and int32 toggles,
// and no chunk stream.
#include <cmath>
#include <climits>
#include <memory>

#include "core/CFontMap.h"
#include "core/CMapPage.h"
#include "core/MeasureUnits.h"
#include "document/CPendingViewState.h"
#include "document/CPlexarDoc.h"
#include "document/DocumentServices.h"
#include "objects/group/CGroupObject.h"
#include "platform/base/CArchive.h"
#include "platform/ui/framework/CView.h"

namespace {

constexpr int CurrentVersion = 37;
// The server item writes its own copy of the document under this version.
constexpr int ServerItemVersion = 99;
// The least a page record takes: number, a one-byte name, highest id and
// the root group's member count.
constexpr ULONGLONG MinPageBytes = 4 + 1 + 4 + 4;
// The document's two loaded-from-file marks: whether it was read from a
// file, and whether its page size stays when a container resizes it.
constexpr int LoadedMark = 0;
constexpr int FixedPageMark = 1;

bool IsKnownVersion(int version) { return (version >= 0 && version <= CurrentVersion) || version == ServerItemVersion; }

void DestroyPages(CDrawing& drawing) {
  while (drawing.GetPageCount() > 0) {
    CMapPage* page = drawing.GetPage(drawing.GetPageCount() - 1);
    drawing.RemovePage(page);
    delete page;
  }
}

// The map view whose state is saved and its page context: the view that
// shows the earliest page any map view shows, else the last map view met.
IDocMapView* FindSavedView(CPlexarDoc& document) {
  IDocMapView* candidate = nullptr;
  const int pages = document.GetDrawing()->GetPageCount();
  for (int page = 0; page < pages; ++page) {
    POSITION position = document.GetFirstViewPosition();
    while (position != nullptr) {
      IDocMapView* view = CPlexarDoc::AsMapView(document.GetNextView(position));
      if (view == nullptr) continue;
      candidate = view;
      if (view->GetPageIndex() == page) return view;
    }
  }
  return candidate;
}

// The six print settings as decimal digits and the print scale as the
// five digits after the point, negated so that 0 or more means defaults.
double PackPrintSettings(const CPrintSettings& settings, const CDrawing& drawing) {
  return -(settings.placementMethod + 10.0 * settings.justification + 100.0 * settings.orientation +
           1000.0 * drawing.PrintSize + 10000.0 * drawing.m_PrintSizeCount + 100000.0 * settings.cuttingMarks +
           settings.printScale / 100000.0);
}

// A digit outside its setting's range leaves the default.
BYTE DigitOr(int digit, int low, int high, BYTE fallback) {
  return digit >= low && digit <= high ? static_cast<BYTE>(digit) : fallback;
}

void UnpackPrintSettings(double packed, CPrintSettings& settings, CDrawing& drawing) {
  const CPrintSettings defaults;
  settings.placementMethod = defaults.placementMethod;
  settings.justification = defaults.justification;
  settings.orientation = defaults.orientation;
  settings.printScale = defaults.printScale;
  settings.cuttingMarks = defaults.cuttingMarks;
  // Six digits at most: anything larger, or not a number, is no packing.
  if (!(packed < 0.0) || !(packed > -1000000.0)) return;
  const double value = -packed;
  const double whole = std::trunc(value);
  const int scale = static_cast<int>((value - whole + 1e-7) * 100000.0);
  settings.printScale = static_cast<WORD>(scale == 0 ? 100 : scale);
  int digits = static_cast<int>(whole);
  int digit[6];
  for (int& d : digit) {
    d = digits % 10;
    digits /= 10;
  }
  settings.placementMethod = DigitOr(digit[0], 1, 2, defaults.placementMethod);
  settings.justification = DigitOr(digit[1], 1, 3, defaults.justification);
  settings.orientation = DigitOr(digit[2], 1, 2, defaults.orientation);
  drawing.PrintSize = DigitOr(digit[3], 0, 2, drawing.PrintSize);
  drawing.m_PrintSizeCount = DigitOr(digit[4], 0, 4, drawing.m_PrintSizeCount);
  settings.cuttingMarks = DigitOr(digit[5], 0, 1, defaults.cuttingMarks);
}

int UnpackMargin(double stored) {
  return stored < 0.0 && stored > -static_cast<double>(INT_MAX) ? static_cast<int>(std::trunc(-stored)) : 0;
}

}  // namespace

void CPlexarDoc::Serialize(CArchive& ar) {
  CFontMap fonts;
  CDrawing& drawing = m_Drawing;

  if (ar.IsStoring()) {
    CollectUsedFonts(fonts);
    // The reserved words stand where the native file has its signature.
    ar << CurrentVersion << 0 << 2 << 0 << 0 << drawing.GetPageCount();
    IDocMapView* savedView = FindSavedView(*this);
    CPageContext* context = savedView != nullptr ? savedView->GetPageContext() : nullptr;
    for (int i = 0; i < drawing.GetPageCount(); ++i) {
      CMapPage* page = drawing.GetPage(i);
      ar << page->GetPageValue() << page->GetName() << page->GetHighestObjectId();
      CMapObject* root = page->GetRootGroup();
      root->SetPageContext(context);
      if (!root->Serialize(ar, CurrentVersion)) AfxThrowArchiveException(CArchiveException::generic);
    }
    ar << drawing.GetMeasureUnit();
    ar << PackPrintSettings(m_PrintSettings, drawing) << -static_cast<double>(m_PrintSettings.margin);
    CPendingViewState state;
    if (savedView != nullptr) savedView->GetViewState(state);
    for (double value : state.gridValues) ar << value;
    for (int value : state.gridOptions) ar << value;
    for (int flag : state.flags) ar << static_cast<BYTE>(flag);
    ar << static_cast<int>(m_GridShown) << static_cast<int>(m_PageBreaksShown);
    drawing.Serialize(ar, CurrentVersion, &fonts);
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

  DestroyPages(drawing);
  try {
    for (int i = 0; i < pageCount; ++i) {
      auto* page = new CMapPage;
      drawing.AddPage(page);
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
    DestroyPages(drawing);
    throw CException();
  }

  int unit = 0;
  ar >> unit;
  if (unit >= 0 && unit < MeasureUnitCount) {
    drawing.SetMeasureUnit(unit);
    m_MeasureUnit = unit;
  }
  auto state = std::make_unique<CPendingViewState>();
  ar >> state->printSettings >> state->margin;
  UnpackPrintSettings(state->printSettings, m_PrintSettings, drawing);
  m_PrintSettings.margin = UnpackMargin(state->margin);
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
