// The workspace file: written from the application's documents, views,
// frames and library bar; read into the application's workspace members.
#include <algorithm>

#include "core/CArchiveStream.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "document/CPlexarDoc.h"
#include "document/DocumentServices.h"
#include "document/Workspace.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/base/Paths.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/bars/CControlBar.h"
#include "platform/ui/framework/CFrameWnd.h"
#include "platform/ui/framework/CView.h"

namespace {

// Saves and restores the application's workspace through one archive stream. Writing gathers live
// state: each document's map and outline views with their page, object, tool, frame placement and
// z-order, then the library paths and the library bar. Reading only fills a CWorkspaceState and
// opens no windows itself. Fields carry no tags, so each writer and its reader must keep the same
// field order. Values that are out of range mark the stream damaged and are skipped or replaced,
// while an unknown version ends the reading.
constexpr int WorkspaceVersion = 1;
constexpr int MapViewKind = 1;
constexpr int OutlineViewKind = 3;
// Stands in for a stored bar size that ReadBarSize finds out of range.
constexpr int DefaultBarSize = 150;
// Bytes that a view record takes at least: four int32, the present byte
// and the z-order.
constexpr UINT MinViewRecordBytes = 4 * 4 + 1 + 4;
// A document entry: its path's length and its view count.
constexpr UINT MinDocumentBytes = 4 + 4;

// ---- writing ----

std::vector<HWND> ChildWindows(CWnd* main) {
  std::vector<HWND> windows;
  if (main == nullptr || !::IsWindow(main->GetSafeHwnd())) return windows;
  ::EnumChildWindows(
      main->GetSafeHwnd(),
      [](HWND window, LPARAM list) -> BOOL {
        // The lambda captures nothing, so it can serve as a plain Windows callback; the list
        // therefore travels through the LPARAM. Returning TRUE keeps the enumeration going.
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  return windows;
}

// The record of a map or outline view; false for views of other kinds.
bool DescribeView(CView* view, CPlexarDoc* document, const std::vector<HWND>& windows, CWorkspaceView& record) {
  // For a map view the shown object serves only to find the page; for an outline view its own id
  // is stored as well.
  CMapObject* object = nullptr;
  if (IDocMapView* map = CPlexarDoc::AsMapView(view)) {
    record.kind = MapViewKind;
    object = map->GetShownObject();
    CPageContext* context = map->GetPageContext();
    record.tool = context != nullptr ? context->m_Tool : 0;
  } else if (IDocOutlineView* outline = CPlexarDoc::AsOutlineView(view)) {
    record.kind = OutlineViewKind;
    object = outline->GetCurrentObject();
    record.tool = 0;
  } else {
    return false;
  }
  record.page = document != nullptr ? document->GetPageIndexOfObject(object) : -1;
  if (record.kind == MapViewKind) {
    // A missing document has already given page -1, so the document is not dereferenced here. A
    // map view records the id of its page's root group, or 0 if there is none.
    CMapObject* root = record.page >= 0 ? document->m_Drawing.GetPage(record.page)->GetRootGroup() : nullptr;
    record.objectId = root != nullptr ? root->GetObjectId() : 0;
  } else {
    record.objectId = object != nullptr ? object->GetObjectId() : 0;
  }
  CFrameWnd* frame = view->GetParentFrame();
  record.hasPlacement = frame != nullptr && frame->GetWindowPlacement(&record.placement) ? TRUE : FALSE;
  const HWND frameWindow = frame != nullptr ? frame->GetSafeHwnd() : nullptr;
  const auto found = std::find(windows.begin(), windows.end(), frameWindow);
  // The z-order is the frame's index in the enumerated child windows. With five windows, a frame
  // found third gets 2; a view without a frame, or whose frame is not in the list, gets 5, behind
  // all the others.
  record.zOrder = static_cast<int>(frameWindow != nullptr ? found - windows.begin() : windows.size());
  return true;
}

// ReadView takes these fields in the same order. The placement is present only after a flag byte
// of 1, while the z-order always follows.
void WriteView(CArchiveStream& ar, CWorkspaceView& view) {
  ar << view.kind << view.page << view.objectId << view.tool;
  ar << static_cast<BYTE>(view.hasPlacement ? 1 : 0);
  if (view.hasPlacement) SerializeWindowPlacement(ar, view.placement);
  ar << view.zOrder;
}

void WriteDocuments(IDocumentApplication& application, CArchiveStream& ar) {
  IDocumentApplication* app = &application;
  // Enumerated once for all documents, so the z-orders of views from different documents can be
  // compared with each other.
  const std::vector<HWND> windows = ChildWindows(app->GetMainWindow());
  ar << app->GetDocumentCount();
  for (int d = 0; d < app->GetDocumentCount(); ++d) {
    CDocument* document = app->GetDocument(d);
    auto* plexar = dynamic_cast<CPlexarDoc*>(document);
    // The records are collected before anything is written, because the count precedes them and
    // views of other kinds are left out: three views, one of another kind, give a count of 2.
    std::vector<CWorkspaceView> views;
    for (POSITION pos = document->GetFirstViewPosition(); pos != nullptr;) {
      CWorkspaceView record;
      if (DescribeView(document->GetNextView(pos), plexar, windows, record)) views.push_back(record);
    }
    ar << PathToStored(document->GetPathName());
    ar << static_cast<int>(views.size());
    for (CWorkspaceView& view : views) WriteView(ar, view);
  }
}

void WriteLibraryBar(IWorkspaceLibraryBar* bar, CArchiveStream& ar) {
  CControlBar* window = bar != nullptr ? bar->GetControlBar() : nullptr;
  CWnd* holder = window != nullptr ? window->GetParent() : nullptr;
  WINDOWPLACEMENT placement{};
  // The placement saved is that of the bar's parent window, not of the bar itself. Without a
  // parent, a placement or a dock context, the bar counts as absent.
  const bool present =
      holder != nullptr && holder->GetWindowPlacement(&placement) && window->m_pDockContext != nullptr;
  ar << static_cast<BYTE>(present ? 1 : 0);
  // A reader takes nothing after a present flag of 0, so nothing follows it.
  if (!present) return;
  SerializeWindowPlacement(ar, placement);
  for (int i = 0; i < 3; ++i) {
    const SIZE size = bar->GetBarSize(i);
    ar << static_cast<int>(size.cx) << static_cast<int>(size.cy);
  }
  ar << static_cast<BYTE>(window->IsFloating() ? 1 : 0);
  ar << static_cast<int>(window->m_ptMRUFloatPos.x) << static_cast<int>(window->m_ptMRUFloatPos.y);
  // Stored as left, right, top, bottom, which is not the member order of a RECT; ReadLibraryBar
  // relies on it.
  const CRect& docked = window->m_rectMRUDockPos;
  ar << static_cast<int>(docked.left) << static_cast<int>(docked.right) << static_cast<int>(docked.top)
     << static_cast<int>(docked.bottom);
  ar << static_cast<int>(window->m_nMRUDockID);
  ar << bar->GetBarFlag();
}

// ---- reading ----

void ReadPlacement(CArchiveStream& ar, bool oldFormat, BOOL& usable, WINDOWPLACEMENT& placement) {
  if (oldFormat)
    SerializeOldWindowPlacement(ar, placement);
  else
    SerializeWindowPlacement(ar, placement);
  // Judged only after the whole placement has been read, so a rejected one still leaves the stream
  // at the next field. The rejected values stay in the record, so callers must look at the flag
  // first.
  usable = IsUsableWindowPlacement(placement) ? TRUE : FALSE;
  if (!usable) ar.MarkDamaged();
}

// The record; false, with the stream marked damaged, when it is to be
// skipped.
bool ReadView(CArchiveStream& ar, bool oldFormat, CWorkspaceView& view) {
  ar >> view.kind >> view.page >> view.objectId >> view.tool;
  BYTE present = 0;
  ar >> present;
  if (present != 0) ReadPlacement(ar, oldFormat, view.hasPlacement, view.placement);
  ar >> view.zOrder;
  // Tested after the last field, so that skipping this record leaves the next one readable. A view
  // whose placement alone was rejected is still kept, without a usable placement.
  if ((view.kind != MapViewKind && view.kind != OutlineViewKind) || view.page < 0) {
    ar.MarkDamaged();
    return false;
  }
  return true;
}

// Accepts 1 to MaxBarSize. A stored 0, for example, marks the stream damaged and yields 150, and
// reading goes on with the next value.
int ReadBarSize(CArchiveStream& ar) {
  const int size = ar.ReadInt32();
  if (size >= 1 && size <= MaxBarSize) return size;
  ar.MarkDamaged();
  return DefaultBarSize;
}

std::unique_ptr<CLibraryBarRecord> ReadLibraryBar(CArchiveStream& ar, bool oldFormat) {
  auto bar = std::make_unique<CLibraryBarRecord>();
  ReadPlacement(ar, oldFormat, bar->hasPlacement, bar->placement);
  // The old format holds nothing of the bar beyond its placement, so hasDockState is not set here.
  if (oldFormat) return bar;
  for (SIZE& size : bar->sizes) {
    size.cx = ReadBarSize(ar);
    size.cy = ReadBarSize(ar);
  }
  ar >> bar->floating;
  bar->floatPosition.x = ar.ReadInt32();
  bar->floatPosition.y = ar.ReadInt32();
  bar->dockedRect.left = ar.ReadInt32();
  bar->dockedRect.right = ar.ReadInt32();
  bar->dockedRect.top = ar.ReadInt32();
  bar->dockedRect.bottom = ar.ReadInt32();
  ar >> bar->dockBarId >> bar->flag;
  bar->hasDockState = TRUE;
  return bar;
}

// Fills the state as it goes and appends to its lists, so content already there stays, and an
// exception midway leaves what was read so far.
void ReadWorkspace(CWorkspaceState& state, CArchiveStream& ar) {
  const int version = ar.ReadInt32();
  // Versions 0 and 1 share one layout, except that version 0 has no library bar section.
  if (version != 0 && version != WorkspaceVersion) ar.ThrowDamaged();
  ar >> state.oldFormat;
  ar >> state.folder;
  const bool oldFormat = state.oldFormat != 0;
  // Paths are kept in Windows form; files written before that kept POSIX
  // ones, which read as they are. The old format's own separators are
  // turned round by the workspace's opener.
  const auto fromStored = [oldFormat](const CString& path) { return oldFormat ? path : PathFromStored(path); };
  state.folder = fromStored(state.folder);
  const int documents = ar.ReadCount(MinDocumentBytes);
  for (int d = 0; d < documents; ++d) {
    CWorkspaceDocument document;
    ar >> document.path;
    document.path = fromStored(document.path);
    const int views = ar.ReadCount(MinViewRecordBytes);
    for (int v = 0; v < views; ++v) {
      CWorkspaceView view;
      if (ReadView(ar, oldFormat, view)) document.views.push_back(view);
    }
    state.documents.push_back(std::move(document));
  }
  const int libraries = ar.ReadCount(4);
  for (int l = 0; l < libraries; ++l) {
    CString path;
    ar >> path;
    state.libraryPaths.AddTail(fromStored(path));
  }
  // Mirrors the condition under which SerializeWorkspace writes the bar section; without libraries
  // there is not even a present byte to read.
  if (libraries > 0 && version > 0) {
    BYTE present = 0;
    ar >> present;
    if (present != 0) state.libraryBar = ReadLibraryBar(ar, oldFormat);
  }
}

// How far outside the virtual screen a placement may reach: a whole
// screen's width or height on each side, since windows may hang partly off
// the screen and child frames count from their parent.
bool WithinReach(LONG value, int origin, int extent) {
  // Computed in 64 bits, so that extreme metrics cannot overflow. With origin 0 and extent 1920
  // the range is -1920 to 3840, both ends included.
  const long long low = static_cast<long long>(origin) - extent;
  const long long high = static_cast<long long>(origin) + 2LL * extent;
  return value >= low && value <= high;
}

}  // namespace

// Needed before a state is filled again, since ReadWorkspace appends documents and libraries and
// leaves the old bar in place when the file has none.
void CWorkspaceState::Clear() {
  folder.Empty();
  oldFormat = 0;
  documents.clear();
  libraryPaths.RemoveAll();
  libraryBar.reset();
}

void SerializeWorkspace(IDocumentApplication& application, CArchiveStream& ar) {
  CWorkspaceState* state = application.GetWorkspaceState();
  // Without a state nothing is read or written, not even the version.
  if (state == nullptr) return;
  if (ar.IsLoading()) {
    ReadWorkspace(*state, ar);
    return;
  }
  ar << WorkspaceVersion;
  // The old-format flag is written as 0 at all times, so placements must be written by
  // SerializeWindowPlacement, whose layout the reader then expects.
  ar << static_cast<BYTE>(0);
  ar << PathToStored(state->folder);
  WriteDocuments(application, ar);
  ar << state->libraryPaths.GetCount();
  for (POSITION pos = state->libraryPaths.GetHeadPosition(); pos != nullptr;)
    ar << PathToStored(state->libraryPaths.GetNext(pos));
  // A missing bar still writes its present byte of 0 here, which the reader expects whenever there
  // are libraries.
  if (state->libraryPaths.GetCount() > 0) WriteLibraryBar(application.GetLibraryBar(), ar);
}

// One function for both directions, which is why even writers pass a mutable placement. The layout
// is eleven 32-bit values, 44 bytes, with the rectangle as left, right, top, bottom.
void SerializeWindowPlacement(CArchiveStream& ar, WINDOWPLACEMENT& placement) {
  if (ar.IsStoring()) {
    ar << placement.length << placement.flags << placement.showCmd;
    ar << static_cast<int>(placement.ptMinPosition.x) << static_cast<int>(placement.ptMinPosition.y);
    ar << static_cast<int>(placement.ptMaxPosition.x) << static_cast<int>(placement.ptMaxPosition.y);
    const RECT& r = placement.rcNormalPosition;
    ar << static_cast<int>(r.left) << static_cast<int>(r.right) << static_cast<int>(r.top)
       << static_cast<int>(r.bottom);
    return;
  }
  ar >> placement.length >> placement.flags >> placement.showCmd;
  placement.ptMinPosition.x = ar.ReadInt32();
  placement.ptMinPosition.y = ar.ReadInt32();
  placement.ptMaxPosition.x = ar.ReadInt32();
  placement.ptMaxPosition.y = ar.ReadInt32();
  RECT& r = placement.rcNormalPosition;
  r.left = ar.ReadInt32();
  r.right = ar.ReadInt32();
  r.top = ar.ReadInt32();
  r.bottom = ar.ReadInt32();
}

void SerializeOldWindowPlacement(CArchiveStream& ar, WINDOWPLACEMENT& placement) {
  if (ar.IsStoring()) {
    ar << placement.length << placement.flags << placement.showCmd;
    ar << static_cast<short>(placement.ptMinPosition.x) << static_cast<short>(placement.ptMinPosition.y);
    ar << static_cast<short>(placement.ptMaxPosition.x) << static_cast<short>(placement.ptMaxPosition.y);
    const RECT& r = placement.rcNormalPosition;
    ar << static_cast<int>(r.left) << static_cast<int>(r.right) << static_cast<int>(r.top)
       << static_cast<int>(r.bottom);
    return;
  }
  // Length, flags, show command and the four 16-bit coordinates are read only to move past them.
  // The fixed values below replace them and pass IsUsableWindowPlacement, so the rectangle alone
  // decides whether an old placement is usable.
  ar.ReadInt32();
  ar.ReadInt32();
  ar.ReadInt32();
  for (int i = 0; i < 4; ++i) ar.ReadInt16();
  placement.length = sizeof(WINDOWPLACEMENT);
  placement.flags = 0;
  placement.showCmd = SW_SHOWNORMAL;
  placement.ptMinPosition = POINT{-1, -1};
  placement.ptMaxPosition = POINT{-1, -1};
  RECT& r = placement.rcNormalPosition;
  r.left = ar.ReadInt32();
  r.right = ar.ReadInt32();
  r.top = ar.ReadInt32();
  r.bottom = ar.ReadInt32();
}

bool IsUsableWindowPlacement(const WINDOWPLACEMENT& placement) {
  if (placement.length != sizeof(WINDOWPLACEMENT)) return false;
  // showCmd is unsigned, so a stored negative number becomes a large one and is refused too.
  if (placement.showCmd > static_cast<UINT>(SW_SHOWDEFAULT)) return false;
  const int x = GetSystemMetrics(SM_XVIRTUALSCREEN);
  const int y = GetSystemMetrics(SM_YVIRTUALSCREEN);
  // At least 1, so that a metric of 0 still leaves WithinReach a range around the origin.
  const int width = std::max(1, GetSystemMetrics(SM_CXVIRTUALSCREEN));
  const int height = std::max(1, GetSystemMetrics(SM_CYVIRTUALSCREEN));
  auto pointOk = [&](const POINT& p) {
    // The pair -1, -1 means that no position is set and passes wherever the virtual screen lies.
    return (p.x == -1 && p.y == -1) || (WithinReach(p.x, x, width) && WithinReach(p.y, y, height));
  };
  const RECT& r = placement.rcNormalPosition;
  return pointOk(placement.ptMinPosition) && pointOk(placement.ptMaxPosition) && r.left <= r.right &&
         r.top <= r.bottom && WithinReach(r.left, x, width) && WithinReach(r.right, x, width) &&
         WithinReach(r.top, y, height) && WithinReach(r.bottom, y, height);
}
