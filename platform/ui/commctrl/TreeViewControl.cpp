// The tree view: items in a hierarchy behind handles that never come back
// once deleted, shown as indented rows with buttons, lines and images,
// selected, expanded and edited by mouse, keys and messages.
#include <algorithm>
#include <cstring>
#include <strings.h>
#include <unordered_map>
#include <vector>

#include "platform/gdi/CDC.h"
#include "platform/gdi/CImageList.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/commctrl/CommCtrl.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/commctrl/CommonControl.h"
#include "platform/ui/commctrl/TreeLabelEditor.h"

namespace ui::commctrl {
namespace {

constexpr int kDefaultIndent = 19;
// An odd size leaves a true middle pixel for the plus and minus strokes.
constexpr int kButtonSize = 9;
constexpr int kTextPadding = 2;
constexpr int kChildrenAuto = -2;  // cChildren never set: the real children count

// Handle values count up across all trees and are never reused, so a
// handle of a deleted item (or of another tree) finds nothing.
ULONG_PTR g_nextHandle = 1;

// One item. The node is owned by m_nodes of its tree; parent and children are plain pointers, so a
// node has to be unlinked from its siblings when it is erased.
struct Node {
  HTREEITEM handle = nullptr;
  Node* parent = nullptr;
  std::vector<Node*> children;
  CString text;
  bool textCallback = false;
  int image = 0;
  int selectedImage = 0;
  // Callers may claim children that are not inserted yet, which gives the item a button and lets
  // the parent fill it in when it is expanded.
  int childrenFlag = kChildrenAuto;
  UINT state = 0;
  LPARAM lParam = 0;
};

// Nodes live in m_nodes under their handles, while m_roots and the children vectors give the
// order. Most operations notify the parent through SendMessage-like calls, and a handler may
// delete items, select others or destroy the window. Hence the pattern throughout: keep the handle
// across a notification and look the node up again with Get before touching it. The visible rows
// are not stored but computed from the expansion flags, so changes that may shorten the list end
// with ClampTop and Redraw.
class TreeView : public Control {
 public:
  using Control::Control;

  bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    switch (message) {
      case TVM_INSERTITEM:
        *result = reinterpret_cast<LRESULT>(Insert(reinterpret_cast<const TVINSERTSTRUCT*>(lParam)));
        return true;
      case TVM_DELETEITEM: *result = Delete(reinterpret_cast<HTREEITEM>(lParam)); return true;
      case TVM_EXPAND: *result = Expand(Get(reinterpret_cast<HTREEITEM>(lParam)), static_cast<UINT>(wParam), true); return true;
      case TVM_GETITEMRECT: *result = ItemRect(wParam != 0, reinterpret_cast<RECT*>(lParam)); return true;
      case TVM_GETCOUNT: *result = static_cast<LRESULT>(m_nodes.size()); return true;
      case TVM_GETINDENT: *result = m_indent; return true;
      case TVM_SETINDENT:
        // An indent column has to hold the button with some space around it, so 13 is the least.
        m_indent = std::max(kButtonSize + 4, static_cast<int>(wParam));
        Redraw();
        return true;
      case TVM_GETIMAGELIST: *result = reinterpret_cast<LRESULT>(wParam == TVSIL_STATE ? m_stateImages : m_images); return true;
      case TVM_SETIMAGELIST: {
        // A reference, so that one path can return the old list and store the new one for either
        // kind.
        HIMAGELIST& slot = wParam == TVSIL_STATE ? m_stateImages : m_images;
        *result = reinterpret_cast<LRESULT>(slot);
        slot = reinterpret_cast<HIMAGELIST>(lParam);
        Redraw();
        return true;
      }
      case TVM_GETNEXTITEM:
        *result = reinterpret_cast<LRESULT>(NextItem(reinterpret_cast<HTREEITEM>(lParam), static_cast<UINT>(wParam)));
        return true;
      case TVM_SELECTITEM: *result = SelectBy(static_cast<UINT>(wParam), reinterpret_cast<HTREEITEM>(lParam)); return true;
      case TVM_GETITEM: *result = GetItem(reinterpret_cast<TVITEM*>(lParam)); return true;
      case TVM_SETITEM: *result = SetItem(reinterpret_cast<const TVITEM*>(lParam)); return true;
      case TVM_EDITLABEL: *result = reinterpret_cast<LRESULT>(EditLabel(Get(reinterpret_cast<HTREEITEM>(lParam)))); return true;
      case TVM_GETEDITCONTROL: *result = reinterpret_cast<LRESULT>(m_editor ? m_editor->Window() : nullptr); return true;
      case TVM_ENDEDITLABELNOW: *result = EndEdit(wParam != 0); return true;
      case TVM_GETVISIBLECOUNT: *result = Client().bottom / ItemHeight(); return true;
      case TVM_HITTEST: *result = reinterpret_cast<LRESULT>(HitTest(reinterpret_cast<TVHITTESTINFO*>(lParam))); return true;
      case TVM_SORTCHILDREN: *result = Sort(reinterpret_cast<HTREEITEM>(lParam), wParam != 0, nullptr, 0); return true;
      case TVM_SORTCHILDRENCB: {
        const auto* sort = reinterpret_cast<const TVSORTCB*>(lParam);
        *result = sort && sort->lpfnCompare ? Sort(sort->hParent, false, sort->lpfnCompare, sort->lParam) : FALSE;
        return true;
      }
      case TVM_ENSUREVISIBLE: *result = EnsureVisible(Get(reinterpret_cast<HTREEITEM>(lParam))); return true;
      case TVM_SETITEMHEIGHT:
        *result = ItemHeight();
        // Zero or a negative height returns to the automatic height computed by ItemHeight.
        m_itemHeight = static_cast<short>(LOWORD(wParam)) <= 0 ? 0 : static_cast<short>(LOWORD(wParam));
        Redraw();
        return true;
      case TVM_GETITEMHEIGHT: *result = ItemHeight(); return true;
      case TVM_SETBKCOLOR: *result = static_cast<LRESULT>(m_back); m_back = static_cast<COLORREF>(lParam); Redraw(); return true;
      case TVM_SETTEXTCOLOR: *result = static_cast<LRESULT>(m_textColor); m_textColor = static_cast<COLORREF>(lParam); Redraw(); return true;
      case TVM_GETITEMSTATE: {
        const Node* node = Get(reinterpret_cast<HTREEITEM>(wParam));
        *result = node ? node->state & static_cast<UINT>(lParam) : 0;
        return true;
      }
      case WM_GETDLGCODE: *result = DLGC_WANTARROWS | DLGC_WANTCHARS; return true;
      case WM_LBUTTONDOWN: MouseDown(PointOf(lParam), false); return true;
      case WM_LBUTTONDBLCLK: MouseDown(PointOf(lParam), true); return true;
      case WM_RBUTTONDOWN: SetFocus(Hwnd()); return true;
      case WM_RBUTTONUP: {
        NMHDR header{};
        // A zero answer from the parent leaves the message unhandled, so that its normal
        // processing can go on.
        return Notify(header, NM_RCLICK) != 0;
      }
      // Turning away from the user is positive and moves the view up: a delta of 120 gives -3
      // rows.
      case WM_MOUSEWHEEL: Scroll(-static_cast<short>(HIWORD(wParam)) / WHEEL_DELTA * 3); return true;
      case WM_KEYDOWN: KeyDown(static_cast<UINT>(wParam)); return true;
      case WM_SETFOCUS:
      case WM_KILLFOCUS: {
        Redraw();
        NMHDR header{};
        Notify(header, message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
        return true;
      }
      case WM_ERASEBKGND: *result = 1; return true;
      case WM_PAINT: Paint(); return true;
      case WM_DESTROY:
        // The edit is cancelled first, while its item still exists to be described to the parent;
        // then each item is reported as deleted.
        EndEdit(true);
        DeleteAll();
        return false;
      default:
        // The reap message is registered at run time, so its number is not a constant and cannot
        // be a case label.
        if (message != TreeLabelEditor::ReapMessage()) return false;
        TreeLabelEditor::Reap();
        return true;
    }
  }

 private:
  static POINT PointOf(LPARAM lParam) { return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}; }

  // Null for unknown, deleted and null handles alike; numbering starts at 1, so no item has the
  // null handle.
  Node* Get(HTREEITEM handle) const {
    auto it = m_nodes.find(handle);
    return it == m_nodes.end() ? nullptr : it->second.get();
  }

  // The vector that holds the node itself: its parent's children, or the roots.
  std::vector<Node*>& Siblings(const Node* node) { return node->parent ? node->parent->children : m_roots; }

  long IndexIn(const std::vector<Node*>& list, const Node* node) const {
    auto it = std::find(list.begin(), list.end(), node);
    return it == list.end() ? -1 : static_cast<long>(it - list.begin());
  }

  // Fills the item part of a notification. A null node gives a zeroed item, which is how no old or
  // no new selection is reported. Text is left out, since fetching it may itself call the parent.
  static TVITEM Describe(const Node* node) {
    TVITEM item{};
    if (!node) return item;
    item.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    item.hItem = node->handle;
    item.state = node->state;
    item.lParam = node->lParam;
    item.iImage = node->image;
    item.iSelectedImage = node->selectedImage;
    return item;
  }

  // Items and their fields

  void Assign(Node& node, const TVITEM& item) {
    // Just the fields named in the mask are taken; the others keep their values.
    if (item.mask & TVIF_TEXT) {
      node.textCallback = item.pszText == LPSTR_TEXTCALLBACK;
      node.text = (!node.textCallback && item.pszText) ? CString(item.pszText) : CString();
    }
    if (item.mask & TVIF_IMAGE) node.image = item.iImage;
    if (item.mask & TVIF_SELECTEDIMAGE) node.selectedImage = item.iSelectedImage;
    if (item.mask & TVIF_PARAM) node.lParam = item.lParam;
    if (item.mask & TVIF_CHILDREN) node.childrenFlag = item.cChildren;
    // Bits outside stateMask survive: state 0101 with mask 0011 and new bits 0010 becomes 0110.
    if (item.mask & TVIF_STATE) node.state = (node.state & ~item.stateMask) | (item.state & item.stateMask);
  }

  HTREEITEM Insert(const TVINSERTSTRUCT* insert) {
    if (!insert) return nullptr;
    Node* parent = nullptr;
    // A null parent or TVI_ROOT means the top level; a handle that finds nothing makes the
    // insertion fail.
    if (insert->hParent && insert->hParent != TVI_ROOT && !(parent = Get(insert->hParent))) return nullptr;
    std::vector<Node*>& list = parent ? parent->children : m_roots;
    size_t at = list.size();
    const HTREEITEM after = insert->hInsertAfter;
    auto node = std::make_unique<Node>();
    node->parent = parent;
    Assign(*node, insert->item);
    // Expansion and selection belong to the tree, not to the caller.
    node->state &= ~(TVIS_SELECTED | TVIS_EXPANDEDONCE);
    if (after == TVI_FIRST) {
      at = 0;
    } else if (after == TVI_SORT) {
      // Finds the place among siblings that are taken to be sorted already. Equal texts are passed
      // over, so a new item lands after its equals; inserting B among a and c gives index 1.
      at = 0;
      while (at < list.size() && strcasecmp(TextOf(*list[at]), node->text) <= 0) ++at;
    } else if (after && after != TVI_LAST) {
      const Node* previous = Get(after);
      const long index = previous ? IndexIn(list, previous) : -1;
      // Fails when the item to follow is not a child of the same parent. The new node is still
      // held by its unique_ptr here and is freed on return.
      if (index < 0) return nullptr;
      at = static_cast<size_t>(index) + 1;
    }
    node->handle = reinterpret_cast<HTREEITEM>(g_nextHandle++);
    // Taken before the move into the map. The node is allocated separately, so this address stays
    // valid when the map grows.
    Node* raw = node.get();
    m_nodes.emplace(raw->handle, std::move(node));
    list.insert(list.begin() + static_cast<long>(at), raw);
    Redraw();
    return raw->handle;
  }

  // Descendants come before their ancestor: for a root with children A and B, where A has a child
  // A1, the order is A1, A, B, root. Dispose can thus report and free a node while its parent
  // still exists.
  void Collect(Node* node, std::vector<HTREEITEM>& out) const {
    for (Node* child : node->children) Collect(child, out);
    out.push_back(node->handle);
  }

  BOOL Delete(HTREEITEM handle) {
    // A null handle or TVI_ROOT empties the tree.
    if (!handle || handle == TVI_ROOT) {
      DeleteAll();
      return TRUE;
    }
    if (!Get(handle)) return FALSE;
    // An open editor on the item or below it is cancelled while its item can still be found. This
    // notifies the parent, so the node is fetched again afterwards.
    if (m_editing && IsInside(Get(m_editing), Get(handle))) EndEdit(true);
    // Handlers of the notifications may change the tree: keep handles, not nodes.
    Node* node = Get(handle);
    if (!node) return FALSE;
    std::vector<Node*>& list = Siblings(node);
    const long index = IndexIn(list, node);
    if (index < 0) return FALSE;  // already on its way out
    const bool selectionGoes = IsInside(Get(m_selected), node);
    // The possible heirs of the selection are noted before the list changes, as handles, because
    // the handlers run by Dispose may delete them too.
    const HTREEITEM parent = node->parent ? node->parent->handle : nullptr;
    const HTREEITEM next = index + 1 < static_cast<long>(list.size()) ? list[static_cast<size_t>(index) + 1]->handle : nullptr;
    const HTREEITEM previous = index > 0 ? list[static_cast<size_t>(index) - 1]->handle : nullptr;
    // Unlinked before the parent is told, so that handlers no longer meet the item among the rows
    // or siblings.
    list.erase(list.begin() + index);
    std::vector<HTREEITEM> doomed;
    Collect(node, doomed);
    Dispose(doomed);
    // If a handler has selected something else meanwhile, that choice stands. Otherwise the next
    // sibling inherits, then the previous one, then the parent.
    if (selectionGoes && !m_selected) {
      Node* heir = Get(next) ? Get(next) : (Get(previous) ? Get(previous) : Get(parent));
      if (heir) Select(heir, TVC_UNKNOWN);
    }
    // An item that lost its last child must not stay marked as expanded, or children added later
    // would show at once.
    if (Node* p = Get(parent); p && p->children.empty()) p->state &= ~TVIS_EXPANDED;
    ClampTop();
    Redraw();
    return TRUE;
  }

  void DeleteAll() {
    std::vector<HTREEITEM> doomed;
    for (Node* root : m_roots) Collect(root, doomed);
    // Lists, selection and drop target are reset before the notifications, so handlers see an
    // empty tree while the nodes are still there to be described.
    m_roots.clear();
    m_selected = m_dropTarget = nullptr;
    Dispose(doomed);
    m_top = 0;
    Redraw();
  }

  // Tells the parent about each item, then forgets it.
  void Dispose(const std::vector<HTREEITEM>& doomed) {
    const HWND self = Hwnd();
    for (HTREEITEM h : doomed) {
      // The lookup skips items that a handler of an earlier notification has already removed.
      if (Node* n = Get(h)) {
        NMTREEVIEW info{};
        info.itemOld = Describe(n);
        info.itemOld.mask = TVIF_HANDLE | TVIF_PARAM;
        if (IsWindow(self)) Notify(info.hdr, TVN_DELETEITEM);
      }
      // Done for each item as it goes, so the selection cannot outlive its node; Delete reads the
      // cleared value as the sign to choose an heir.
      if (h == m_selected) m_selected = nullptr;
      if (h == m_dropTarget) m_dropTarget = nullptr;
      m_nodes.erase(h);
    }
  }

  // A node counts as inside itself, and a null node is inside nothing.
  static bool IsInside(const Node* node, const Node* ancestor) {
    for (; node; node = node->parent) {
      if (node == ancestor) return true;
    }
    return false;
  }

  // Returns the stored text or asks the parent for it. In the second case a handler has run, so
  // callers that go on using the node have to consider that the tree may have changed.
  CString TextOf(const Node& node) {
    if (!node.textCallback) return node.text;
    NMTVDISPINFO info{};
    char buffer[260] = {};
    info.item = Describe(&node);
    info.item.mask = TVIF_TEXT | TVIF_HANDLE | TVIF_PARAM;
    info.item.pszText = buffer;
    info.item.cchTextMax = static_cast<int>(sizeof buffer);
    Notify(info.hdr, TVN_GETDISPINFO);
    // The handler may fill the buffer or replace the pointer by a string of its own; a null or the
    // marker gives an empty text.
    if (!info.item.pszText || info.item.pszText == LPSTR_TEXTCALLBACK) return CString();
    // The terminator is forced just in the local buffer; a string of the parent's is not written
    // to.
    if (info.item.pszText == buffer) buffer[sizeof buffer - 1] = '\0';
    return CString(info.item.pszText);
  }

  bool HasChildren(const Node& node) const {
    if (node.childrenFlag == kChildrenAuto) return !node.children.empty();
    return node.childrenFlag != 0;
  }

  BOOL GetItem(TVITEM* item) {
    const Node* node = item ? Get(item->hItem) : nullptr;
    if (!node) return FALSE;
    const HTREEITEM handle = node->handle;
    if (item->mask & TVIF_TEXT) {
      const CString text = TextOf(*node);
      // Asking for the text may have run a handler that deleted the item.
      if (!(node = Get(handle))) return FALSE;
      if (item->pszText && item->pszText != LPSTR_TEXTCALLBACK && item->cchTextMax > 0) {
        // One place is kept for the terminator: with cchTextMax 10, at most 9 characters are
        // copied.
        const int n = std::min(text.GetLength(), item->cchTextMax - 1);
        std::memcpy(item->pszText, static_cast<const char*>(text), static_cast<size_t>(n));
        item->pszText[n] = '\0';
      }
    }
    if (item->mask & TVIF_IMAGE) item->iImage = node->image;
    if (item->mask & TVIF_SELECTEDIMAGE) item->iSelectedImage = node->selectedImage;
    if (item->mask & TVIF_PARAM) item->lParam = node->lParam;
    if (item->mask & TVIF_STATE) item->state = node->state & item->stateMask;
    if (item->mask & TVIF_CHILDREN) {
      item->cChildren = node->childrenFlag == kChildrenAuto ? (node->children.empty() ? 0 : 1) : node->childrenFlag;
    }
    return TRUE;
  }

  BOOL SetItem(const TVITEM* item) {
    Node* node = item ? Get(item->hItem) : nullptr;
    if (!node) return FALSE;
    // The caller's structure is const, so the mask is narrowed in a copy.
    TVITEM copy = *item;
    // The selection is the tree's to keep consistent.
    copy.stateMask &= ~TVIS_SELECTED;
    Assign(*node, copy);
    Redraw();
    return TRUE;
  }

  // Expansion

  BOOL Expand(Node* node, UINT code, bool byMessage) {
    if (!node) return FALSE;
    // TVE_TOGGLE covers the bits of both TVE_COLLAPSE and TVE_EXPAND, so masking with it drops
    // modifiers such as TVE_COLLAPSERESET and leaves the action.
    const UINT action = code & TVE_TOGGLE;
    const bool expanded = (node->state & TVIS_EXPANDED) != 0;
    const bool expand = action == TVE_TOGGLE ? !expanded : action == TVE_EXPAND;
    if (action == 0) return FALSE;
    if (expand && !HasChildren(*node)) return FALSE;
    // Nothing to change counts as success and sends no notification. TVE_COLLAPSERESET goes on, so
    // that an item already collapsed can still lose its children.
    if (expand == expanded && !(code & TVE_COLLAPSERESET)) return TRUE;
    const HTREEITEM handle = node->handle;
    // Once an item has been expanded, messages expand and collapse it
    // without asking; the user's clicks always ask.
    const bool tell = !byMessage || !(node->state & TVIS_EXPANDEDONCE);
    if (tell) {
      NMTREEVIEW info{};
      info.action = expand ? TVE_EXPAND : TVE_COLLAPSE;
      info.itemNew = Describe(node);
      // A nonzero answer forbids the change. This is also the moment for a parent to insert
      // children on demand, hence the flag is set after it.
      if (Notify(info.hdr, TVN_ITEMEXPANDING) != 0) return FALSE;
      if (!(node = Get(handle))) return FALSE;
    }
    if (expand) {
      node->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    } else {
      node->state &= ~TVIS_EXPANDED;
      if (code & TVE_COLLAPSERESET) {
        // With the children gone, the next expansion by message has to ask again so that the
        // parent can refill the item.
        node->state &= ~TVIS_EXPANDEDONCE;
        std::vector<HTREEITEM> doomed;
        for (Node* child : node->children) Collect(child, doomed);
        // Emptied before Dispose, so that handlers do not find children that are being freed.
        node->children.clear();
        Dispose(doomed);
        if (!(node = Get(handle))) return FALSE;
      }
      // A selection hidden by the collapse moves up to the collapsed item.
      if (Node* selected = Get(m_selected); selected && selected != node && IsInside(selected, node)) {
        Select(node, TVC_UNKNOWN);
        if (!(node = Get(handle))) return FALSE;
      }
    }
    // A collapse shortens the list of rows, and the first row shown may now lie too far down.
    ClampTop();
    Redraw();
    if (tell) {
      NMTREEVIEW info{};
      info.action = expand ? TVE_EXPAND : TVE_COLLAPSE;
      info.itemNew = Describe(node);
      Notify(info.hdr, TVN_ITEMEXPANDED);
    }
    return TRUE;
  }

  // Selection

  BOOL Select(Node* node, UINT action) {
    // Every change of selection goes through here. The parent may refuse it beforehand and is told
    // afterwards, and a null node clears the selection.
    Node* old = Get(m_selected);
    // Selecting the selected item again succeeds without notifications.
    if (node == old) return TRUE;
    const HTREEITEM target = node ? node->handle : nullptr;
    NMTREEVIEW info{};
    info.action = action;
    info.itemOld = Describe(old);
    info.itemNew = Describe(node);
    if (Notify(info.hdr, TVN_SELCHANGING) != 0) return FALSE;
    node = Get(target);
    // The item was deleted by the handler. A null target is different: it asks for no selection
    // and goes on.
    if (target && !node) return FALSE;
    if (node) {
      // A hidden item is revealed, its collapsed ancestors expanding as if clicked.
      std::vector<HTREEITEM> ancestors;
      for (Node* up = node->parent; up; up = up->parent) ancestors.push_back(up->handle);
      // Outermost ancestor first. Handles are kept and looked up one by one, since expanding
      // notifies the parent each time.
      for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
        Node* up = Get(*it);
        if (up && !(up->state & TVIS_EXPANDED)) Expand(up, TVE_EXPAND, false);
      }
      if (!(node = Get(target))) return FALSE;
    }
    // Looked up by the current m_selected and not through old, because handlers may have moved the
    // selection or deleted the old item.
    if (Node* previous = Get(m_selected)) previous->state &= ~TVIS_SELECTED;
    m_selected = target;
    if (node) {
      node->state |= TVIS_SELECTED;
      ScrollInto(node);
    }
    Redraw();
    // Described again to carry the new state bits. An old item that is gone by now is reported as
    // a zeroed one.
    info.itemOld = Describe(Get(info.itemOld.hItem));
    info.itemNew = Describe(node);
    Notify(info.hdr, TVN_SELCHANGED);
    return TRUE;
  }

  BOOL SelectBy(UINT code, HTREEITEM handle) {
    Node* node = Get(handle);
    // A handle that finds nothing is an error, while a null handle passes and clears the selection
    // or the drop highlight.
    if (handle && !node) return FALSE;
    switch (code) {
      case TVGN_CARET: return Select(node, TVC_UNKNOWN);
      case TVGN_DROPHILITE:
        // The drop highlight is a separate mark: it moves without notifications and leaves the
        // selection alone.
        if (Node* old = Get(m_dropTarget)) old->state &= ~TVIS_DROPHILITED;
        m_dropTarget = handle;
        if (node) node->state |= TVIS_DROPHILITED;
        Redraw();
        return TRUE;
      case TVGN_FIRSTVISIBLE: {
        if (!node) return FALSE;
        EnsureVisible(node);
        const long row = RowOf(node);
        // Expanding the ancestors may have been refused or the item deleted; it then has no row.
        if (row < 0) return FALSE;
        m_top = static_cast<int>(row);
        // Near the end the item may not reach the top: with 30 rows and 10 visible, asking for row
        // 25 leaves the view at 20.
        ClampTop();
        Redraw();
        return TRUE;
      }
      default: return FALSE;
    }
  }

  // Rows: the items whose ancestors are all expanded, in display order.

  void AddRows(const std::vector<Node*>& list, std::vector<Node*>& rows) const {
    // A parent comes directly before its descendants, and the subtree of a collapsed item is
    // skipped.
    for (Node* n : list) {
      rows.push_back(n);
      if (n->state & TVIS_EXPANDED) AddRows(n->children, rows);
    }
  }

  // Built anew on each call, so there is no cached list to keep up to date. The pointers hold
  // until an item is deleted, which includes deletion by a notification handler.
  std::vector<Node*> Rows() const {
    std::vector<Node*> rows;
    AddRows(m_roots, rows);
    return rows;
  }

  // -1 when an ancestor is collapsed or the node is not in the tree.
  long RowOf(const Node* node) const { return IndexIn(Rows(), node); }

  static int Depth(const Node* node) {
    int depth = 0;
    for (const Node* p = node->parent; p; p = p->parent) ++depth;
    return depth;
  }

  // Codes that need no starting item are answered first, so they work with a null handle; the rest
  // return null for an unknown one.
  HTREEITEM NextItem(HTREEITEM handle, UINT code) {
    if (code == TVGN_ROOT) return m_roots.empty() ? nullptr : m_roots.front()->handle;
    if (code == TVGN_CARET) return m_selected;
    if (code == TVGN_DROPHILITE) return m_dropTarget;
    const std::vector<Node*> rows = Rows();
    if (code == TVGN_FIRSTVISIBLE) return m_top < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(m_top)]->handle : nullptr;
    // The last row of the whole expanded tree, which may lie below the window.
    if (code == TVGN_LASTVISIBLE) return rows.empty() ? nullptr : rows.back()->handle;
    if (code == TVGN_CHILD && (!handle || handle == TVI_ROOT)) return m_roots.empty() ? nullptr : m_roots.front()->handle;
    Node* node = Get(handle);
    if (!node) return nullptr;
    switch (code) {
      case TVGN_NEXT:
      case TVGN_PREVIOUS: {
        const std::vector<Node*>& list = Siblings(node);
        const long index = IndexIn(list, node) + (code == TVGN_NEXT ? 1 : -1);
        // Stepping past either end gives null.
        return index >= 0 && index < static_cast<long>(list.size()) ? list[static_cast<size_t>(index)]->handle : nullptr;
      }
      case TVGN_PARENT: return node->parent ? node->parent->handle : nullptr;
      case TVGN_CHILD: return node->children.empty() ? nullptr : node->children.front()->handle;
      case TVGN_NEXTVISIBLE:
      case TVGN_PREVIOUSVISIBLE: {
        const long row = IndexIn(rows, node);
        if (row < 0) return nullptr;
        // Works on rows and not siblings, so it crosses levels: the row after an expanded item is
        // its first child.
        const long index = row + (code == TVGN_NEXTVISIBLE ? 1 : -1);
        return index >= 0 && index < static_cast<long>(rows.size()) ? rows[static_cast<size_t>(index)]->handle : nullptr;
      }
      default: return nullptr;
    }
  }

  // Layout

  int ItemHeight() const {
    // A height set by message wins over the computed one.
    if (m_itemHeight > 0) return m_itemHeight;
    int cx = 0;
    int cy = 0;
    if (m_images) m_images->GetIconSize(&cx, &cy);
    // The tallest of three needs: with a font height of 13 and icons of 16 this is max(16, 16, 17)
    // = 17.
    return std::max({16, FontHeight() + 3, cy + 1});
  }

  // Counts whole rows: a client 100 high with rows of 17 shows 5. At least 1, so that paging and
  // scrolling still work in a tiny window.
  int VisibleRows() const { return std::max(1, static_cast<int>(Client().bottom) / ItemHeight()); }

  // With this style the top level gets an indent column of its own for lines and buttons.
  bool RootButtons() const { return (Style() & TVS_LINESATROOT) != 0; }

  // Where an item's image (or label, without images) starts.
  int ContentLeft(const Node* node) const { return (Depth(node) + (RootButtons() ? 1 : 0)) * m_indent; }

  int ImageWidth() const {
    int cx = 0;
    int cy = 0;
    // The 3 pixels separate the image from the label.
    return m_images && m_images->GetIconSize(&cx, &cy) ? cx + 3 : 0;
  }

  int TextWidth(const CString& text) const { return TextExtent(text).cx + 2 * kTextPadding; }

  RECT LabelRect(Node* node, long row) {
    // Rows above the view get a negative top, rows below it one beyond the client height.
    const int top = static_cast<int>(row - m_top) * ItemHeight();
    const int left = ContentLeft(node) + ImageWidth();
    return RECT{left, top, left + TextWidth(TextOf(*node)), top + ItemHeight()};
  }

  BOOL ItemRect(bool textOnly, RECT* rect) {
    if (!rect) return FALSE;
    HTREEITEM handle = nullptr;
    std::memcpy(&handle, rect, sizeof handle);  // the item travels in the rectangle
    Node* node = Get(handle);
    const long row = node ? RowOf(node) : -1;
    // Fails for an unknown item and for one hidden under a collapsed ancestor.
    if (row < 0) return FALSE;
    if (textOnly) {
      *rect = LabelRect(node, row);
    } else {
      const int top = static_cast<int>(row - m_top) * ItemHeight();
      *rect = RECT{0, top, Client().right, top + ItemHeight()};
    }
    return TRUE;
  }

  HTREEITEM HitTest(TVHITTESTINFO* hit) {
    if (!hit) return nullptr;
    hit->hItem = nullptr;
    const RECT client = Client();
    const POINT p = hit->pt;
    UINT flags = 0;
    // Outside the client area the directions combine, for example above and to the left, and no
    // item is returned.
    if (p.y < 0) flags |= TVHT_ABOVE;
    if (p.y >= client.bottom) flags |= TVHT_BELOW;
    if (p.x < 0) flags |= TVHT_TOLEFT;
    if (p.x >= client.right) flags |= TVHT_TORIGHT;
    if (flags) {
      hit->flags = flags;
      return nullptr;
    }
    const std::vector<Node*> rows = Rows();
    // With m_top 4 and rows of 17, a point at y 40 falls on row 4 + 2 = 6.
    const long row = m_top + p.y / ItemHeight();
    if (row >= static_cast<long>(rows.size())) {
      hit->flags = TVHT_NOWHERE;
      return nullptr;
    }
    Node* node = rows[static_cast<size_t>(row)];
    const int content = ContentLeft(node);
    const RECT label = LabelRect(node, row);
    // The tests go from left to right. For an item at depth 1 with root buttons and indent 19,
    // content starts at 38: below 19 is plain indent, 19 to 37 is the button column, then image,
    // label and the space after it.
    if (p.x < content - m_indent) {
      flags = TVHT_ONITEMINDENT;
    } else if (p.x < content) {
      // The button column counts as indent if no button is drawn there; the conditions match those
      // in Paint.
      const bool button = (Style() & TVS_HASBUTTONS) && HasChildren(*node) && (node->parent || RootButtons());
      flags = button ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
    } else if (p.x < label.left) {
      flags = TVHT_ONITEMICON;
    } else if (p.x < label.right) {
      flags = TVHT_ONITEMLABEL;
    } else {
      flags = TVHT_ONITEMRIGHT;
    }
    hit->flags = flags;
    hit->hItem = node->handle;
    return node->handle;
  }

  void ClampTop() {
    const int rows = static_cast<int>(Rows().size());
    // The last page stays full: with 30 rows and 10 visible, m_top goes up to 20. With fewer rows
    // than fit it is 0.
    m_top = std::clamp(m_top, 0, std::max(0, rows - VisibleRows()));
  }

  void Scroll(int rows) {
    m_top += rows;
    ClampTop();
    Redraw();
  }

  // Scrolls the fewest rows that bring a shown item into view; true when it scrolled.
  bool ScrollInto(const Node* node) {
    const long row = RowOf(node);
    if (row < 0) return false;
    const int before = m_top;
    if (row < m_top) m_top = static_cast<int>(row);
    // Puts the item on the last whole row: with 10 visible and m_top 0, row 12 gives 12 - 10 + 1 =
    // 3.
    if (row >= m_top + VisibleRows()) m_top = static_cast<int>(row) - VisibleRows() + 1;
    ClampTop();
    return m_top != before;
  }

  BOOL EnsureVisible(Node* node) {
    if (!node) return FALSE;
    const HTREEITEM handle = node->handle;
    std::vector<Node*> ancestors;
    for (Node* up = node->parent; up; up = up->parent) ancestors.push_back(up);
    bool expanded = false;
    // From the outermost ancestor inwards, so that each one is itself shown when it opens.
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
      if ((*it)->state & TVIS_EXPANDED) continue;
      const HTREEITEM h = (*it)->handle;
      // Expanded as by message, so an ancestor that has been open before opens without asking the
      // parent.
      Expand(*it, TVE_EXPAND, true);
      expanded = true;
      if (!Get(h)) return FALSE;
    }
    if (!(node = Get(handle))) return FALSE;
    const bool scrolled = ScrollInto(node);
    Redraw();
    // True just when the view scrolled and nothing had to be expanded.
    return scrolled && !expanded;
  }

  BOOL Sort(HTREEITEM handle, bool recurse, PFNTVCOMPARE compare, LPARAM sortParam) {
    Node* node = nullptr;
    if (handle && handle != TVI_ROOT && !(node = Get(handle))) return FALSE;
    std::vector<Node*>& list = node ? node->children : m_roots;
    // The caller's function sees the two lParam values, never the items, and applies to this one
    // level. Both sorts are stable, so equal items keep their order.
    if (compare) {
      std::stable_sort(list.begin(), list.end(),
                       [&](const Node* a, const Node* b) { return compare(a->lParam, b->lParam, sortParam) < 0; });
    } else {
      // Each text is fetched once beforehand: a callback text means a call to the parent, which
      // would otherwise be repeated for the comparisons and might not answer the same each time.
      std::vector<std::pair<CString, Node*>> keyed;
      for (Node* n : list) keyed.emplace_back(TextOf(*n), n);
      std::stable_sort(keyed.begin(), keyed.end(),
                       [](const auto& a, const auto& b) { return strcasecmp(a.first, b.first) < 0; });
      for (size_t i = 0; i < keyed.size(); ++i) list[i] = keyed[i].second;
      if (recurse) {
        for (Node* n : list) Sort(n->handle, true, nullptr, 0);
      }
    }
    Redraw();
    return TRUE;
  }

  // Label editing

  HWND EditLabel(Node* node) {
    // An edit already open is finished first and its text offered to the parent, since there is
    // one editor at a time.
    EndEdit(false);
    if (!node) return nullptr;
    const HTREEITEM handle = node->handle;
    SetFocus(Hwnd());
    // The parent may refuse the selection or delete the item while handling it; either way no edit
    // starts.
    if (!Select(node, TVC_UNKNOWN) || !(node = Get(handle))) return nullptr;
    ScrollInto(node);
    const CString text = TextOf(*node);
    RECT label = LabelRect(node, RowOf(node));
    // Leaves room for typing: a label 20 wide opens a box of 40, one 60 wide a box of 68.
    label.right = std::max(label.right + 8, label.left + 40);
    // The editor exists before the parent hears of the edit, so that it
    // can fetch and restyle it.
    m_editor = TreeLabelEditor::Open(Hwnd(), label, text, m_font, [this](bool cancel) { EndEdit(cancel); });
    if (!m_editor) return nullptr;
    m_editing = handle;
    NMTVDISPINFO info{};
    info.item = Describe(node);
    info.item.mask |= TVIF_TEXT;
    info.item.pszText = const_cast<LPSTR>(static_cast<const char*>(text));
    const bool refused = Notify(info.hdr, TVN_BEGINLABELEDIT) != 0;
    // The handler may have ended this edit or begun another one, in which case the editor is no
    // longer ours to show.
    if (!m_editor || m_editing != handle) return nullptr;
    if (refused || !Get(handle)) {
      m_editing = nullptr;
      // Retired directly and not through EndEdit, so a refused edit sends no TVN_ENDLABELEDIT.
      TreeLabelEditor::Retire(Hwnd(), std::move(m_editor));
      return nullptr;
    }
    m_editor->Show();
    // Show moves the focus, and the handlers this sets off may already have ended the edit.
    return m_editor ? m_editor->Window() : nullptr;
  }

  BOOL EndEdit(bool cancel) {
    // m_ending blocks a second run from inside the first: the notification, the focus change and
    // the hiding of the box can all lead back here, since the editor reports the loss of focus as
    // an end.
    if (!m_editor || m_ending) return FALSE;
    m_ending = true;
    // Moved out at once, so that TVM_GETEDITCONTROL and the other members see no open edit while
    // the parent is being told.
    std::unique_ptr<TreeLabelEditor> editor = std::move(m_editor);
    const HTREEITEM handle = m_editing;
    m_editing = nullptr;
    CString text = editor->Text();
    Node* node = Get(handle);
    if (node) {
      NMTVDISPINFO info{};
      info.item = Describe(node);
      info.item.mask |= TVIF_TEXT;
      // A null text tells the parent that the edit was cancelled.
      info.item.pszText = cancel ? nullptr : const_cast<LPSTR>(static_cast<const char*>(text));
      info.item.cchTextMax = text.GetLength() + 1;
      const LRESULT accept = Notify(info.hdr, TVN_ENDLABELEDIT);
      // The new text is stored just when the parent answers nonzero, and the item is looked up
      // again because the handler may have deleted it.
      if (!cancel && accept && (node = Get(handle))) {
        node->text = text;
        // The typed text replaces the callback, so the parent is no longer asked for this item's
        // text.
        node->textCallback = false;
      }
    }
    // The focus comes back to the tree before the box is hidden, but stays put if the user has
    // moved it to another window.
    if (IsChild(Hwnd(), GetFocus())) SetFocus(Hwnd());
    // This may be running inside a message of the editor itself, for example its Enter key, so the
    // editor is handed over for later release instead of being destroyed here.
    TreeLabelEditor::Retire(Hwnd(), std::move(editor));
    m_ending = false;
    Redraw();
    return TRUE;
  }

  // Input

  void MouseDown(POINT p, bool doubleClick) {
    const HWND self = Hwnd();
    // Finished before the hit test, because the parent's answer may change the items and so the
    // rows under the pointer.
    if (m_editor) EndEdit(false);
    SetFocus(self);
    TVHITTESTINFO hit{p, 0, nullptr};
    HitTest(&hit);
    Node* node = Get(hit.hItem);
    // The second press of a quick pair arrives as a double click and is kept out of this branch.
    if (node && (hit.flags & TVHT_ONITEMBUTTON) && !doubleClick) {
      Expand(node, TVE_TOGGLE, false);
    } else if (node && ((hit.flags & TVHT_ONITEM) || (Style() & TVS_FULLROWSELECT))) {
      Select(node, TVC_BYMOUSE);
      // A double click selects first and then toggles. Select notifies the parent, so window and
      // item are checked again.
      if (doubleClick && IsWindow(self) && (node = Get(hit.hItem))) Expand(node, TVE_TOGGLE, false);
    }
    if (!IsWindow(self)) return;
    NMHDR header{};
    Notify(header, doubleClick ? NM_DBLCLK : NM_CLICK);
  }

  void MoveTo(const Node* node) {
    // Goes through the handle to get the non-const node that Select wants.
    if (node) Select(Get(node->handle), TVC_BYKEYBOARD);
  }

  void KeyDown(UINT key) {
    const HWND self = Hwnd();
    NMTVKEYDOWN info{};
    info.wVKey = static_cast<WORD>(key);
    Notify(info.hdr, TVN_KEYDOWN);
    if (!IsWindow(self)) return;
    // Collected after the notification, since its handler may have changed the tree or the
    // selection.
    const std::vector<Node*> rows = Rows();
    Node* node = Get(m_selected);
    const long row = node ? IndexIn(rows, node) : -1;
    auto rowAt = [&](long index) -> Node* {
      if (rows.empty()) return nullptr;
      // Moves past either end stop at the first or last row; if that row is already selected,
      // Select has nothing to do.
      return rows[static_cast<size_t>(std::clamp(index, 0L, static_cast<long>(rows.size()) - 1))];
    };
    switch (key) {
      case VK_UP: MoveTo(row < 0 ? rowAt(0) : rowAt(row - 1)); break;
      case VK_DOWN: MoveTo(row < 0 ? rowAt(0) : rowAt(row + 1)); break;
      case VK_HOME: MoveTo(rowAt(0)); break;
      case VK_END: MoveTo(rowAt(static_cast<long>(rows.size()) - 1)); break;
      // Pages overlap by one row: with 10 visible, Page Up from row 20 goes to 11 and Page Down to
      // 29. With no selection row is -1, and the clamp in rowAt takes Page Up to the first row.
      case VK_PRIOR: MoveTo(rowAt(row - VisibleRows() + 1)); break;
      case VK_NEXT: MoveTo(rowAt(row + VisibleRows() - 1)); break;
      case VK_LEFT:
        // Left closes an open item first; pressed on a closed one it goes to the parent.
        if (node && (node->state & TVIS_EXPANDED)) {
          Expand(node, TVE_COLLAPSE, false);
        } else if (node && node->parent) {
          MoveTo(node->parent);
        }
        break;
      case VK_RIGHT:
        // Right opens a closed item first; pressed on an open one it goes to the first child.
        if (node && !(node->state & TVIS_EXPANDED) && HasChildren(*node)) {
          Expand(node, TVE_EXPAND, false);
        } else if (node && !node->children.empty()) {
          MoveTo(node->children.front());
        }
        break;
      case VK_ADD:
        if (node) Expand(node, TVE_EXPAND, false);
        break;
      case VK_SUBTRACT:
        if (node) Expand(node, TVE_COLLAPSE, false);
        break;
      case VK_F2:
        if (node && (Style() & TVS_EDITLABELS)) EditLabel(node);
        break;
      case VK_RETURN: {
        NMHDR header{};
        Notify(header, NM_RETURN);
        break;
      }
      default: break;
    }
  }

  // Painting

  void Paint() {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(Hwnd(), &ps);
    const RECT client = Client();
    const COLORREF back = m_back == CLR_NONE || m_back == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : m_back;
    FillSolid(dc, client, back);
    HGDIOBJ oldFont = m_font ? SelectObject(dc, m_font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    const std::vector<Node*> rows = Rows();
    const int height = ItemHeight();
    const bool focused = GetFocus() == Hwnd();
    const COLORREF lines = GetSysColor(COLOR_GRAYTEXT);
    for (long row = m_top; row < static_cast<long>(rows.size()); ++row) {
      const int top = static_cast<int>(row - m_top) * height;
      // Rows start at m_top and stop at the first one wholly below the window, so a partly visible
      // last row is still drawn.
      if (top >= client.bottom) break;
      Node* node = rows[static_cast<size_t>(row)];
      const int content = ContentLeft(node);
      const int middle = top + height / 2;
      const bool button = HasChildren(*node) && (node->parent || RootButtons());
      if ((Style() & TVS_HASLINES) && (node->parent || RootButtons())) {
        // The middle of the item's last indent column: content 38 with indent 19 gives 38 - 9 - 1
        // = 28. The button is centred on the same column.
        const int column = content - m_indent / 2 - 1;
        FillSolid(dc, RECT{column, middle, content, middle + 1}, lines);
        // For the last sibling the vertical line ends at the middle and forms a corner; for the
        // others it runs on to the next row.
        const bool last = Siblings(node).back() == node;
        FillSolid(dc, RECT{column, top, column + 1, last ? middle : top + height}, lines);
      }
      if ((Style() & TVS_HASBUTTONS) && button) {
        const int cx = content - m_indent / 2 - 1;
        const RECT box{cx - kButtonSize / 2, middle - kButtonSize / 2, cx + kButtonSize / 2 + 1, middle + kButtonSize / 2 + 1};
        // Filled with the background so that the lines drawn before do not show through the
        // button.
        FillSolid(dc, box, back);
        HBRUSH frame = CreateSolidBrush(lines);
        FrameRect(dc, &box, frame);
        DeleteObject(frame);
        const COLORREF sign = GetSysColor(COLOR_WINDOWTEXT);
        FillSolid(dc, RECT{box.left + 2, middle, box.right - 2, middle + 1}, sign);
        // The horizontal stroke alone is a minus; a collapsed item gets the vertical one too and
        // shows a plus.
        if (!(node->state & TVIS_EXPANDED)) FillSolid(dc, RECT{cx, box.top + 2, cx + 1, box.bottom - 2}, sign);
      }
      const bool selected = (node->state & TVIS_SELECTED) || (node->state & TVIS_DROPHILITED);
      if (m_images) {
        int cx = 0;
        int cy = 0;
        m_images->GetIconSize(&cx, &cy);
        const int image = (node->state & TVIS_SELECTED) ? node->selectedImage : node->image;
        m_images->Draw(CDC::FromHandle(dc), image, POINT{content, top + (height - cy) / 2}, ILD_TRANSPARENT);
      }
      const CString text = TextOf(*node);
      RECT label = LabelRect(node, row);
      COLORREF textColor = m_textColor == CLR_NONE || m_textColor == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : m_textColor;
      // The selection is hidden while the focus is elsewhere unless the style asks for it; a drop
      // highlight shows regardless of focus.
      const bool showSelection = selected && (focused || (Style() & TVS_SHOWSELALWAYS) || (node->state & TVIS_DROPHILITED));
      if (showSelection) {
        RECT fill = (Style() & TVS_FULLROWSELECT) ? RECT{0, top, client.right, top + height} : label;
        // Without the focus the selection is drawn in the muted button colour and keeps the normal
        // text colour.
        FillSolid(dc, fill, GetSysColor(focused || (node->state & TVIS_DROPHILITED) ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
        if (focused || (node->state & TVIS_DROPHILITED)) textColor = GetSysColor(COLOR_HIGHLIGHTTEXT);
      }
      SetTextColor(dc, textColor);
      label.left += kTextPadding;
      DrawText(dc, text, text.GetLength(), &label, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
    }
    if (oldFont) SelectObject(dc, oldFont);
    EndPaint(Hwnd(), &ps);
  }

  // Owns the nodes; erasing an entry frees its node, so pointers in m_roots and children must be
  // gone by then or go at the same time.
  std::unordered_map<HTREEITEM, std::unique_ptr<Node>> m_nodes;
  std::vector<Node*> m_roots;
  // Kept as handles and not as pointers, so that a deleted item is simply not found.
  HTREEITEM m_selected = nullptr;
  HTREEITEM m_dropTarget = nullptr;
  // The item whose label is being edited; null when no edit is under way.
  HTREEITEM m_editing = nullptr;
  std::unique_ptr<TreeLabelEditor> m_editor;
  bool m_ending = false;
  HIMAGELIST m_images = nullptr;
  HIMAGELIST m_stateImages = nullptr;
  int m_indent = kDefaultIndent;
  int m_itemHeight = 0;  // 0: from the font and images
  int m_top = 0;         // the first row shown
  COLORREF m_back = CLR_DEFAULT;
  COLORREF m_textColor = CLR_DEFAULT;
};

}  // namespace

std::unique_ptr<Control> MakeTreeView(HWND window) { return std::make_unique<TreeView>(window); }

}  // namespace ui::commctrl
