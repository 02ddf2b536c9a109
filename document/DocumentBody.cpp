// The native document file up to its chunk stream: the header, the pages
// with their object trees, the print settings, the saved view state, the
// document's flags and the drawing's settings record.
#include <cmath>
#include <exception>
#include <memory>
#include <new>
#include <type_traits>

#include "core/CArchiveStream.h"
#include "core/CFontMap.h"
#include "core/CMapPage.h"
#include "core/CReferenceRegistry.h"
#include "core/CUndoList.h"
#include "core/FormulasRead.h"
#include "core/CPageContext.h"
#include "core/MeasureUnits.h"
#include "document/CPendingViewState.h"
#include "document/CPlexarDoc.h"
#include "document/DocumentServices.h"
#include "objects/group/CGroupObject.h"
#include "platform/base/CrtCompat.h"
#include "platform/base/Exceptions.h"
#include "resources/resource.h"

namespace {

constexpr int PaletteFormVersion = 3;
constexpr int DocumentFlagsVersion = 12;
constexpr int ViewFlagsVersion = 15;
constexpr int AllGridOptionsVersion = 21;
constexpr int SignatureVersion = 30;
constexpr int ReservedWord = 2;
constexpr BYTE Signature[8] = {'V', 'E', 'X', 'A', 'R', 'I', 'N', 0};
constexpr int ViewFlagCount = 14;

// A page record holds at least its number, the count of its name, its
// highest id and its root's child count.
constexpr UINT LeastPageBytes = 16;

// The packed print settings hold six digits before the point.
constexpr double PackedDigitsLimit = 1e6;

// Whether a failed read ran out of memory rather than met damage.
bool IsOutOfMemory(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const CMemoryException&) {
    return true;
  } catch (const std::bad_alloc&) {
    return true;
  } catch (...) {
    return false;
  }
}

// Clears the framework's same-as-load flag for as long as the pages are
// written and puts the value it had back, also when a record throws.
class SameAsLoadCleared {
 public:
  explicit SameAsLoadCleared(BOOL& flag) : m_Flag(flag), m_Saved(flag) { m_Flag = FALSE; }
  ~SameAsLoadCleared() { m_Flag = m_Saved; }
  SameAsLoadCleared(const SameAsLoadCleared&) = delete;
  SameAsLoadCleared& operator=(const SameAsLoadCleared&) = delete;

 private:
  BOOL& m_Flag;
  BOOL m_Saved;
};

}  // namespace

BOOL CPlexarDoc::SerializeBody(CArchiveStream& ar) {
  if (ar.GetDocument() == nullptr) ar.SetDocument(this);
  return ar.IsStoring() ? StoreBody(ar) : LoadBody(ar);
}

// ---- Writing ----

BOOL CPlexarDoc::StoreBody(CArchiveStream& ar) {
  CFontMap fonts;
  CollectUsedFonts(fonts);

  {
    SameAsLoadCleared sameAsLoad(m_bSameAsLoad);
    ar << CArchiveStream::CurrentVersion << 0 << ReservedWord;
    ar.Write(Signature, sizeof Signature);
    const int pageCount = m_Drawing.GetPageCount();
    ar << pageCount;

    IDocMapView* view = FindSavedView();
    CPageContext* context = view != nullptr ? view->GetPageContext() : nullptr;
    // The records store page references as positions, which they find
    // through the context's drawing; without a view a context of the
    // writer's own stands in while each root is written, and the roots are
    // left unbound as they would be by a view that shows nothing.
    std::unique_ptr<CPageContext> standIn;
    if (context == nullptr) {
      standIn = std::make_unique<CPageContext>();
      standIn->SetDrawing(&m_Drawing);
    }
    for (int i = 0; i < pageCount; ++i) {
      CMapPage* page = m_Drawing.GetPage(i);
      ar << page->GetPageValue() << page->GetName() << page->GetHighestObjectId();
      // A page without a root still stores one, so that the file reads.
      std::unique_ptr<CGroupObject> empty;
      CMapObject* root = page->GetRootGroup();
      if (root == nullptr) root = (empty = std::make_unique<CGroupObject>()).get();
      root->SetPageContext(context != nullptr ? context : standIn.get());
      try {
        root->Serialize(ar, CArchiveStream::CurrentVersion);
      } catch (...) {
        if (standIn != nullptr) root->SetPageContext(nullptr);
        throw;
      }
      if (standIn != nullptr) root->SetPageContext(nullptr);
    }

    ar << m_Drawing.GetMeasureUnit() << PackPrintSettings() << -static_cast<double>(m_PrintSettings.margin);

    CPendingViewState state;
    if (view != nullptr) view->GetViewState(state);
    for (double value : state.gridValues) ar << value;
    for (int value : state.gridOptions) ar << value;
    for (int flag : state.flags) ar << static_cast<BYTE>(flag);
  }
  ar << static_cast<BYTE>(m_GridShown) << static_cast<BYTE>(m_PageBreaksShown);
  m_Drawing.Serialize(ar, CArchiveStream::CurrentVersion, &fonts, 0);
  SetLoadFailureReason(0);
  return TRUE;
}

IDocMapView* CPlexarDoc::FindSavedView() const {
  IDocMapView* candidate = nullptr;
  for (int page = 0; page < m_Drawing.GetPageCount(); ++page) {
    for (CView* view : m_viewList) {
      IDocMapView* map = AsMapView(view);
      if (map == nullptr) continue;
      candidate = map;
      if (map->GetShownObject() != nullptr && map->GetPageIndex() == page) return map;
    }
  }
  return candidate;
}

double CPlexarDoc::PackPrintSettings() const {
  const CPrintSettings& s = m_PrintSettings;
  const int digits = s.placementMethod + 10 * s.justification + 100 * s.orientation + 1000 * m_Drawing.PrintSize +
                     10000 * m_Drawing.m_PrintSizeCount + 100000 * s.cuttingMarks;
  return -(digits + s.printScale / 100000.0);
}

// ---- Reading ----

BOOL CPlexarDoc::LoadBody(CArchiveStream& ar) {
  SetLoadFailureReason(IDS_DOCUMENT_DAMAGED);
  const int version = ar.ReadInt32();
  if (version < 0) return FALSE;
  int paletteForm = 0;
  if (version >= SignatureVersion) {
    paletteForm = ar.ReadInt32();
    ar.ReadInt32();  // reserved
    bool matches = true;
    for (BYTE expected : Signature) matches = ar.ReadByte() == expected && matches;
    if (!matches) return FALSE;
  } else if (version >= PaletteFormVersion) {
    paletteForm = ar.ReadInt32();
  }
  if (version > CArchiveStream::CurrentVersion) {
    SetLoadFailureReason(IDS_DOCUMENT_TOO_NEW);
    return FALSE;
  }
  ar.SetVersion(version);

  int pageCount = 0;
  try {
    pageCount = ar.ReadCount(LeastPageBytes);
  } catch (CArchiveException&) {
    return FALSE;
  }
  const bool hadPages = m_Drawing.GetPageCount() > 0;
  DestroyPages();

  // A page that cannot be read is damage (or, rarely, exhausted memory):
  // the opener says which, once, through the failure reason.
  try {
    for (int i = 0; i < pageCount; ++i) {
      auto owned = std::make_unique<CMapPage>();
      CMapPage* page = owned.get();
      m_Drawing.AddPage(owned.release());
      page->SetDocument(this);
      page->SetRootGroup(new CGroupObject);
      page->SetPageValue(ar.ReadInt32());
      CString name;
      ar >> name;
      page->SetName(name);
      page->SetHighestObjectId(ar.ReadInt32());
      const std::size_t formulasBefore = FormulasReadOnThisThread();
      page->GetRootGroup()->Serialize(ar, version);
      // Binding registers what every formula reads: sized for them now,
      // the graph's tables are not grown and rehashed step by step.
      if (CReferenceRegistry* registry = page->GetRegistry())
        registry->ReserveForFormulas(FormulasReadOnThisThread() - formulasBefore);
    }
  } catch (...) {
    if (IsOutOfMemory(std::current_exception())) SetLoadFailureReason(IDS_OUT_OF_MEMORY);
    DestroyPages();
    return FALSE;
  }

  if (hadPages) {
    if (IDocMapView* view = GetFirstMapView()) {
      if (CPageContext* context = view->GetPageContext()) context->SetCurrentPage(m_Drawing.GetPage(0));
    }
  }

  CFontMap fonts;
  try {
    const int unit = ar.ReadInt32();
    if (IsMeasureUnit(unit)) {
      m_Drawing.SetMeasureUnit(unit);
    } else {
      ar.MarkDamaged();
    }

    delete m_pPendingViewState;
    m_pPendingViewState = new CPendingViewState;
    CPendingViewState& state = *m_pPendingViewState;
    state.printSettings = ar.ReadDouble();
    state.margin = ar.ReadDouble();
    if (!UnpackPrintSettings(state.printSettings)) ar.MarkDamaged();
    if (!UnpackPrintMargin(state.margin)) ar.MarkDamaged();
    for (double& value : state.gridValues) value = ar.ReadDouble();
    state.gridOptions[0] = ar.ReadInt32();
    state.gridOptions[1] = ar.ReadInt32();
    if (version >= AllGridOptionsVersion) {
      state.gridOptions[2] = ar.ReadInt32();
      state.gridOptions[3] = ar.ReadInt32();
    }
    if (version >= ViewFlagsVersion) {
      for (int i = 0; i < ViewFlagCount; ++i) state.flags[i] = ar.ReadByte();
    }
    if (version >= DocumentFlagsVersion) {
      m_GridShown = ar.ReadByte();
      m_PageBreaksShown = ar.ReadByte();
    }

    m_Drawing.Serialize(ar, version, &fonts, paletteForm);
  } catch (...) {
    if (IsOutOfMemory(std::current_exception())) SetLoadFailureReason(IDS_OUT_OF_MEMORY);
    DestroyPages();
    delete m_pPendingViewState;
    m_pPendingViewState = nullptr;
    return FALSE;
  }

  if (MergeLoadedFonts(fonts) > 0) ar.MarkDamaged();
  m_LoadedFromFile[0] = TRUE;
  m_LoadedFromFile[1] = TRUE;
  SetLoadFailureReason(0);
  return TRUE;
}

void CPlexarDoc::DestroyPages() {
  // Undo steps name the objects of these pages; they go first, while the
  // pages can still forget what the steps own.
  m_Drawing.GetUndoList()->Clear();
  // Each page leaves the list before it goes: its objects, deleted with it,
  // may still look their page up in the drawing.
  while (m_Drawing.GetPageCount() > 0) {
    CMapPage* page = m_Drawing.GetPage(m_Drawing.GetPageCount() - 1);
    ForgetPageInViews(page);
    m_Drawing.RemovePage(page);
    delete page;
  }
}

BOOL CPlexarDoc::UnpackPrintSettings(double packed) {
  CPrintSettings& s = m_PrintSettings;
  const CPrintSettings defaults;
  const bool storedDefaults = packed >= 0.0;
  // NaN, infinities and more digits than the settings have cannot be read
  // digit by digit.
  if (storedDefaults || !(packed > -PackedDigitsLimit)) {
    s.placementMethod = defaults.placementMethod;
    s.justification = defaults.justification;
    s.orientation = defaults.orientation;
    s.printScale = defaults.printScale;
    s.cuttingMarks = defaults.cuttingMarks;
    return storedDefaults && std::isfinite(packed);
  }

  BOOL meant = TRUE;
  const double value = -packed;
  const double whole = std::trunc(value);
  const int scale = static_cast<int>((value - whole + 1e-7) * 100000);
  if (scale > 0xFFFF) {
    s.printScale = defaults.printScale;
    meant = FALSE;
  } else {
    s.printScale = static_cast<WORD>(scale == 0 ? 100 : scale);
  }

  int digits = static_cast<int>(whole);
  auto next = [&digits] {
    const int digit = digits % 10;
    digits /= 10;
    return digit;
  };
  // A digit outside its setting's range leaves the setting's default (the
  // drawing's two keep what they hold, as for a stored default).
  auto take = [&meant](int digit, int low, int high, auto& setting, auto fallback) {
    if (digit >= low && digit <= high) {
      setting = static_cast<std::remove_reference_t<decltype(setting)>>(digit);
    } else {
      setting = fallback;
      meant = FALSE;
    }
  };
  take(next(), 1, 2, s.placementMethod, defaults.placementMethod);
  take(next(), 1, 3, s.justification, defaults.justification);
  take(next(), 1, 2, s.orientation, defaults.orientation);
  take(next(), 0, 2, m_Drawing.PrintSize, m_Drawing.PrintSize);
  take(next(), 0, 4, m_Drawing.m_PrintSizeCount, m_Drawing.m_PrintSizeCount);
  take(next(), 0, 1, s.cuttingMarks, defaults.cuttingMarks);
  return meant;
}

BOOL CPlexarDoc::UnpackPrintMargin(double stored) {
  m_PrintSettings.margin = 0;
  if (std::isnan(stored)) return FALSE;
  if (!(stored < 0.0)) return TRUE;
  return CrtTryDoubleToInt(std::trunc(-stored), &m_PrintSettings.margin) ? TRUE : FALSE;
}
