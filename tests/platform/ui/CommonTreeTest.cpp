// The tree view: items behind handles, their relations and fields, the
// notifications of selection, expansion, deletion and label editing, and
// mouse and keys on the rows.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "platform/gdi/GdiFunctions.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/commctrl/CTreeCtrl.h"
#include "platform/ui/controls/CEdit.h"
#include "tests/platform/ui/CommonControlsParent.h"

namespace {

// TVS_EDITLABELS is needed for EditLabel to open an editor, and TVS_FULLROWSELECT for the
// highlight to reach x 190, where the painting test looks.
constexpr DWORD kBrainstormStyle =
    WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_EDITLABELS | TVS_SHOWSELALWAYS | TVS_FULLROWSELECT;

class Tree : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent.CreateTop(300, 300));
    parent.onNotify = [this](NMHDR* header) -> LRESULT {
      const auto* info = reinterpret_cast<NMTREEVIEW*>(header);
      switch (header->code) {
        case TVN_SELCHANGING:
        case TVN_SELCHANGED:
          // An entry reads "changing a>b1 0;": old item, new item, and the action, which is 0 for
          // a selection made by code and 1 for one made by mouse.
          log += std::string(header->code == TVN_SELCHANGING ? "changing " : "changed ") + Name(info->itemOld.hItem) +
                 ">" + Name(info->itemNew.hItem) + " " + std::to_string(info->action) + ";";
          // A nonzero answer refuses the change. It is given only to the asking code, since
          // TVN_SELCHANGED reports what is already done.
          return header->code == TVN_SELCHANGING && refuseSelection;
        case TVN_ITEMEXPANDING:
        case TVN_ITEMEXPANDED:
          log += std::string(header->code == TVN_ITEMEXPANDING ? "expanding " : "expanded ") +
                 Name(info->itemNew.hItem) + " " + std::to_string(info->action) + ";";
          return 0;
        case TVN_DELETEITEM:
          // Logs the item's data instead of its name, so the tests also see that the data is still
          // there when the item goes.
          log += "delete " + std::to_string(info->itemOld.lParam) + ";";
          // The hook is empty unless a test sets it, and calling an empty std::function throws.
          if (onDelete) onDelete(info->itemOld.hItem);
          return 0;
        case TVN_GETDISPINFO: {
          auto* disp = reinterpret_cast<NMTVDISPINFO*>(header);
          std::snprintf(disp->item.pszText, static_cast<size_t>(disp->item.cchTextMax), "item %ld",
                        static_cast<long>(disp->item.lParam));
          return 0;
        }
        case TVN_BEGINLABELEDIT:
          editorDuringBegin = tree.GetEditControl();
          return refuseEdit;
        case TVN_ENDLABELEDIT: {
          const auto* disp = reinterpret_cast<NMTVDISPINFO*>(header);
          // A null text means that the edit was cancelled, and it must not reach the string
          // append.
          log += std::string("end ") + (disp->item.pszText ? disp->item.pszText : "(cancel)") + ";";
          return acceptEdit;
        }
        default: return 0;
      }
    };
    ASSERT_TRUE(tree.Create(kBrainstormStyle, CRect(0, 0, 200, 200), &parent, 1236));
    // With rows of 16 pixels the 200-pixel tree holds 12 whole rows, so the fixture's few items
    // leave space at the bottom for the hit test at y 190.
    tree.SetItemHeight(16);
    // The tree is root with children a, b and c, and b1 under b. Nothing is expanded yet, so tests
    // that need the rows expand root first.
    root = tree.InsertItem("Main Idea");
    a = tree.InsertItem("a", root);
    b = tree.InsertItem("b", root);
    c = tree.InsertItem("c", root);
    b1 = tree.InsertItem("b1", b);
    int n = 1;
    // Data runs in the order of this list: root 1, a 2, b 3, c 4, b1 5. The deletion logs show
    // these numbers.
    for (HTREEITEM h : {root, a, b, c, b1}) tree.SetItemData(h, static_cast<DWORD_PTR>(n++));
  }

  // Compares handle values only and never asks the tree, so it also works inside notifications and
  // for deleted items. Null gives "-", and a handle outside the five gives "?".
  std::string Name(HTREEITEM h) const {
    if (!h) return "-";
    for (auto [item, name] : {std::pair{root, "root"}, {a, "a"}, {b, "b"}, {c, "c"}, {b1, "b1"}}) {
      if (item == h) return name;
    }
    return "?";
  }
  // The middle of an item's label.
  POINT LabelPoint(HTREEITEM h) const {
    RECT r;
    // ASSERT can't be used in a function that returns a value, so a failure is recorded here and
    // the test goes on.
    EXPECT_TRUE(tree.GetItemRect(h, &r, TRUE));
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }

  // Declared first: the tree tells its parent about its items while it goes.
  std::string log;
  bool refuseSelection = false;
  LRESULT acceptEdit = TRUE;
  LRESULT refuseEdit = FALSE;
  CEdit* editorDuringBegin = nullptr;
  std::function<void(HTREEITEM)> onDelete;
  UiTestDriver driver;
  RecordingParent parent;
  CTreeCtrl tree;
  HTREEITEM root = nullptr, a = nullptr, b = nullptr, c = nullptr, b1 = nullptr;
};

TEST_F(Tree, RelationsFollowTheHierarchy) {
  EXPECT_EQ(tree.GetCount(), 5u);
  struct Case {
    HTREEITEM from;
    UINT code;
    HTREEITEM to;
  };
  // Asking for the root from null and for the first child of TVI_ROOT must give the same item.
  // Each missing relation gives null.
  const Case cases[] = {
      {nullptr, TVGN_ROOT, root}, {root, TVGN_CHILD, a},    {a, TVGN_NEXT, b},        {c, TVGN_NEXT, nullptr},
      {b, TVGN_PREVIOUS, a},      {a, TVGN_PREVIOUS, nullptr}, {b1, TVGN_PARENT, b},  {root, TVGN_PARENT, nullptr},
      {b, TVGN_CHILD, b1},        {c, TVGN_CHILD, nullptr},  {TVI_ROOT, TVGN_CHILD, root},
  };
  for (const Case& k : cases) EXPECT_EQ(tree.GetNextItem(k.from, k.code), k.to) << Name(k.from) << " " << k.code;
  EXPECT_TRUE(tree.ItemHasChildren(b));
  EXPECT_FALSE(tree.ItemHasChildren(c));
  EXPECT_STREQ(tree.GetItemText(b1), "b1");
  EXPECT_EQ(tree.GetItemData(c), 4u);
}

TEST_F(Tree, InsertPlacesFirstSortedOrAfter) {
  // Starting from a, b, c, the sorted insert puts bb between b and c, TVI_FIRST goes ahead of a,
  // and the last one goes right behind the item named as its predecessor.
  const HTREEITEM sorted = tree.InsertItem("bb", root, TVI_SORT);
  const HTREEITEM first = tree.InsertItem("first", root, TVI_FIRST);
  const HTREEITEM afterA = tree.InsertItem("after a", root, a);
  std::string order;
  for (HTREEITEM h = tree.GetChildItem(root); h; h = tree.GetNextSiblingItem(h)) order += tree.GetItemText(h) + "|";
  EXPECT_EQ(order, "first|a|after a|b|bb|c|");
  EXPECT_NE(first, nullptr);
  EXPECT_NE(afterA, nullptr);
  EXPECT_NE(sorted, nullptr);
  EXPECT_EQ(tree.InsertItem("x", root, b1), nullptr);  // b1 is no child of root
}

TEST_F(Tree, DeletedHandlesFailCleanly) {
  ASSERT_TRUE(tree.DeleteItem(b));
  EXPECT_EQ(log, "delete 5;delete 3;");  // the subtree, children first, each with its data
  // The fixture still holds both handles after the items are gone. Each call has to recognise them
  // as dead and return its own failure value: an empty string, 0, FALSE or null.
  for (HTREEITEM stale : {b, b1}) {
    EXPECT_STREQ(tree.GetItemText(stale), "");
    EXPECT_EQ(tree.GetItemData(stale), 0u);
    EXPECT_FALSE(tree.SetItemText(stale, "x"));
    EXPECT_FALSE(tree.SetItemData(stale, 9));
    EXPECT_FALSE(tree.Expand(stale, TVE_EXPAND));
    EXPECT_FALSE(tree.SelectItem(stale));
    EXPECT_FALSE(tree.DeleteItem(stale));
    EXPECT_EQ(tree.GetNextItem(stale, TVGN_NEXT), nullptr);
    EXPECT_EQ(tree.GetItemState(stale, 0xFFFF), 0u);
    EXPECT_EQ(tree.InsertItem("orphan", stale), nullptr);
    RECT r;
    EXPECT_FALSE(tree.GetItemRect(stale, &r, FALSE));
  }
  EXPECT_EQ(tree.GetCount(), 3u);
  EXPECT_EQ(tree.GetNextSiblingItem(a), c);
  const HTREEITEM fresh = tree.InsertItem("fresh", root);
  // If a handle value were given out again, an old copy would silently mean the new item.
  EXPECT_NE(fresh, b);
  EXPECT_NE(fresh, b1);

  // Another tree's handles are no handles here.
  CTreeCtrl other;
  ASSERT_TRUE(other.Create(WS_CHILD, CRect(0, 0, 10, 10), &parent, 2));
  EXPECT_STREQ(other.GetItemText(a), "");
  EXPECT_FALSE(other.DeleteItem(a));
}

TEST_F(Tree, DeletingFromADeleteNotificationIsSafe) {
  // Puts the selection inside the subtree about to go, so the tree must choose a new one after
  // both deletions.
  tree.SelectItem(b1);
  onDelete = [this](HTREEITEM gone) {
    // Deleting c below calls this hook again, and this check stops that inner call.
    if (gone != b1) return;
    EXPECT_FALSE(tree.DeleteItem(b));  // on its way out already
    EXPECT_TRUE(tree.DeleteItem(c));
  };
  ASSERT_TRUE(tree.DeleteItem(b));
  EXPECT_EQ(tree.GetCount(), 2u);
  EXPECT_EQ(tree.GetSelectedItem(), a);  // b's next sibling went too
}

TEST_F(Tree, SelectionAsksThenTellsAndCanBeRefused) {
  ASSERT_TRUE(tree.SelectItem(a));
  // The tree asks first, opens the collapsed root, and tells last. The 2 is TVE_EXPAND.
  EXPECT_EQ(log, "changing ->a 0;expanding root 2;expanded root 2;changed ->a 0;");
  EXPECT_EQ(tree.GetSelectedItem(), a);
  EXPECT_EQ(tree.GetItemState(a, TVIS_SELECTED), TVIS_SELECTED);
  log.clear();
  EXPECT_TRUE(tree.SelectItem(a));  // already selected: nothing said
  EXPECT_EQ(log, "");
  refuseSelection = true;
  EXPECT_FALSE(tree.SelectItem(c));
  EXPECT_EQ(tree.GetSelectedItem(), a);
  EXPECT_EQ(log, "changing a>c 0;");

  refuseSelection = false;
  log.clear();
  ASSERT_TRUE(tree.SelectItem(b1));  // under a collapsed item: it opens on the way
  EXPECT_EQ(log, "changing a>b1 0;expanding b 2;expanded b 2;changed a>b1 0;");
}

TEST_F(Tree, DeletingTheSelectionMovesItToANeighbour) {
  tree.Expand(root, TVE_EXPAND);
  tree.SelectItem(b);
  tree.DeleteItem(b);
  EXPECT_EQ(tree.GetSelectedItem(), c);  // the next sibling
  tree.DeleteItem(c);
  EXPECT_EQ(tree.GetSelectedItem(), a);  // else the previous one
  tree.DeleteItem(a);
  EXPECT_EQ(tree.GetSelectedItem(), root);  // else the parent
  tree.DeleteAllItems();
  EXPECT_EQ(tree.GetSelectedItem(), nullptr);
  EXPECT_EQ(tree.GetCount(), 0u);
}

TEST_F(Tree, MessagesExpandQuietlyOnceExpandedBefore) {
  EXPECT_FALSE(tree.Expand(c, TVE_EXPAND));  // nothing to show
  ASSERT_TRUE(tree.Expand(b, TVE_EXPAND));
  EXPECT_EQ(log, "expanding b 2;expanded b 2;");
  EXPECT_TRUE(tree.GetItemState(b, TVIS_EXPANDED | TVIS_EXPANDEDONCE) == (TVIS_EXPANDED | TVIS_EXPANDEDONCE));
  // b now carries TVIS_EXPANDEDONCE, which silences the notifications of later expansions made by
  // code.
  log.clear();
  ASSERT_TRUE(tree.Expand(b, TVE_COLLAPSE));
  ASSERT_TRUE(tree.Expand(b, TVE_TOGGLE));
  EXPECT_EQ(log, "");
  EXPECT_TRUE(tree.GetItemState(b, TVIS_EXPANDED));
}

TEST_F(Tree, MouseOnButtonsAndLabels) {
  tree.Expand(root, TVE_EXPAND);
  log.clear();
  // b's button sits in the indent column just left of its label.
  RECT label;
  ASSERT_TRUE(tree.GetItemRect(b, &label, TRUE));
  // Half an indent left of the label is the middle of the button's column.
  const POINT button{label.left - static_cast<LONG>(tree.GetIndent()) / 2 - 1, (label.top + label.bottom) / 2};
  UINT flags = 0;
  EXPECT_EQ(tree.HitTest(CPoint(button), &flags), b);
  EXPECT_EQ(flags, TVHT_ONITEMBUTTON);
  driver.Click(tree, button);
  EXPECT_EQ(log, "expanding b 2;expanded b 2;");
  EXPECT_EQ(tree.GetNextVisibleItem(b), b1);
  log.clear();
  driver.Click(tree, button);  // the user's clicks always ask
  EXPECT_EQ(log, "expanding b 1;expanded b 1;");

  log.clear();
  // The point is worked out after b has collapsed, because that moved c up one row.
  driver.Click(tree, LabelPoint(c));
  EXPECT_EQ(log, "changing ->c 1;changed ->c 1;");
  EXPECT_EQ(parent.Count(NM_CLICK), 3u);
  EXPECT_EQ(CWnd::GetFocus(), &tree);

  log.clear();
  driver.DoubleClick(tree, LabelPoint(b));
  EXPECT_TRUE(tree.GetItemState(b, TVIS_EXPANDED));
  EXPECT_EQ(parent.Count(NM_DBLCLK), 1u);
}

TEST_F(Tree, HitTestZones) {
  tree.Expand(root, TVE_EXPAND);
  RECT label;
  ASSERT_TRUE(tree.GetItemRect(a, &label, TRUE));
  const int y = (label.top + label.bottom) / 2;
  struct Case {
    POINT p;
    UINT flags;
    HTREEITEM item;
  };
  // The first three points lie on a's row. The others miss the items: below the last row, above
  // the tree, and right of its 200-pixel width.
  const Case cases[] = {
      {{label.left + 2, y}, TVHT_ONITEMLABEL, a},
      {{label.right + 5, y}, TVHT_ONITEMRIGHT, a},
      {{1, y}, TVHT_ONITEMINDENT, a},
      {{10, 190}, TVHT_NOWHERE, nullptr},
      {{10, -5}, TVHT_ABOVE, nullptr},
      {{250, 10}, TVHT_TORIGHT, nullptr},
  };
  for (const Case& k : cases) {
    UINT flags = 0;
    EXPECT_EQ(tree.HitTest(CPoint(k.p), &flags), k.item) << k.p.x << "," << k.p.y;
    EXPECT_EQ(flags, k.flags) << k.p.x << "," << k.p.y;
  }
}

TEST_F(Tree, KeysWalkTheVisibleRows) {
  tree.Expand(root, TVE_EXPAND);
  tree.SelectItem(root);
  tree.SetFocus();
  struct Case {
    UINT key;
    HTREEITEM selected;
  };
  // The rows depend on each other. The first Right opens b and the second enters it; the first
  // Left returns from b1 to b and the second closes b, leaving the selection there. Up at the top
  // row stays put.
  const Case cases[] = {
      {VK_DOWN, a}, {VK_DOWN, b}, {VK_RIGHT, b}, {VK_RIGHT, b1}, {VK_LEFT, b}, {VK_LEFT, b},
      {VK_END, c},  {VK_HOME, root}, {VK_UP, root},
  };
  for (const Case& k : cases) {
    driver.PressKey(tree, k.key);
    EXPECT_EQ(Name(tree.GetSelectedItem()), Name(k.selected)) << k.key;
  }
  EXPECT_FALSE(tree.GetItemState(b, TVIS_EXPANDED));  // the second Left collapsed it
  EXPECT_GE(parent.Count(TVN_KEYDOWN), 9u);
  driver.PressKey(tree, VK_RETURN);
  EXPECT_EQ(parent.Count(NM_RETURN), 1u);
}

TEST_F(Tree, NullArgumentsFailCleanly) {
  const UINT messages[] = {TVM_INSERTITEM, TVM_GETITEM, TVM_SETITEM, TVM_HITTEST, TVM_GETITEMRECT, TVM_SORTCHILDRENCB};
  for (UINT message : messages) EXPECT_EQ(tree.SendMessage(message, 0, 0), 0) << message;
  EXPECT_EQ(tree.GetCount(), 5u);
}

TEST_F(Tree, CallbackTextsComeFromTheParent) {
  TVINSERTSTRUCT insert{};
  insert.hParent = root;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM;
  // No text is stored with this item. Reading it makes the tree send TVN_GETDISPINFO, and the
  // fixture answers with "item " and the data, here 42.
  insert.item.pszText = LPSTR_TEXTCALLBACK;
  insert.item.lParam = 42;
  const HTREEITEM item = tree.InsertItem(&insert);
  EXPECT_STREQ(tree.GetItemText(item), "item 42");
}

TEST_F(Tree, LabelEditEndsWithTheNewTextOrCancels) {
  tree.Expand(root, TVE_EXPAND);
  CEdit* edit = tree.EditLabel(a);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(parent.Count(TVN_BEGINLABELEDIT), 1u);
  EXPECT_EQ(editorDuringBegin, edit);  // the parent can restyle it before it shows
  EXPECT_EQ(tree.GetEditControl(), edit);
  CString text;
  edit->GetWindowText(text);
  EXPECT_STREQ(text, "a");
  edit->SetWindowText("renamed");
  // The key goes to the editor, not the tree. Return ends the edit, and the text is stored because
  // acceptEdit is TRUE.
  driver.PressKey(*edit, VK_RETURN);
  EXPECT_EQ(tree.GetEditControl(), nullptr);
  EXPECT_STREQ(tree.GetItemText(a), "renamed");
  EXPECT_NE(log.find("end renamed;"), std::string::npos);

  edit = tree.EditLabel(a);
  ASSERT_NE(edit, nullptr);
  edit->SetWindowText("discarded");
  driver.PressKey(*edit, VK_ESCAPE);
  EXPECT_STREQ(tree.GetItemText(a), "renamed");
  EXPECT_NE(log.find("end (cancel);"), std::string::npos);

  acceptEdit = FALSE;  // the parent turns the text down
  edit = tree.EditLabel(a);
  ASSERT_NE(edit, nullptr);
  edit->SetWindowText("refused");
  // FALSE means do not cancel, so the text is offered to the parent. The call succeeds even though
  // the parent then refuses the text.
  EXPECT_TRUE(tree.EndEditLabelNow(FALSE));
  EXPECT_STREQ(tree.GetItemText(a), "renamed");
  driver.Pump();
}

TEST_F(Tree, ParentCanRefuseAnEdit) {
  refuseEdit = TRUE;
  EXPECT_EQ(tree.EditLabel(a), nullptr);
  EXPECT_EQ(tree.GetEditControl(), nullptr);
  // A refused edit never began, so no end is reported for it.
  EXPECT_EQ(parent.Count(TVN_ENDLABELEDIT), 0u);
  driver.Pump();
}

TEST_F(Tree, DeletingTheEditedItemClosesTheEditor) {
  tree.Expand(root, TVE_EXPAND);
  ASSERT_NE(tree.EditLabel(c), nullptr);
  ASSERT_TRUE(tree.DeleteItem(c));
  EXPECT_EQ(tree.GetEditControl(), nullptr);
  driver.Pump();
}

TEST_F(Tree, KeepsTheSelectionInView) {
  tree.Expand(root, TVE_EXPAND);
  HTREEITEM last = nullptr;
  for (int i = 0; i < 30; ++i) last = tree.InsertItem("more", root);
  const UINT rows = tree.GetVisibleCount();
  // Makes sure the rows overflow the view, without which selecting the last one would need no
  // scrolling.
  ASSERT_LT(rows, 30u);
  EXPECT_EQ(tree.GetFirstVisibleItem(), root);
  tree.SelectItem(last);
  RECT r;
  ASSERT_TRUE(tree.GetItemRect(last, &r, FALSE));
  EXPECT_GE(r.top, 0);
  EXPECT_LE(r.bottom, 200);
  EXPECT_NE(tree.GetFirstVisibleItem(), root);
  UINT flags = 0;
  // The rectangle and the hit test must agree on the scroll offset, or this point would find
  // another row.
  EXPECT_EQ(tree.HitTest(CPoint(LabelPoint(last)), &flags), last);
}

TEST_F(Tree, SelectedRowIsPaintedHighlighted) {
  tree.Expand(root, TVE_EXPAND);
  // A tree without the focus paints its selection in another colour on Windows, so the focus is
  // set before pixels are read.
  tree.SetFocus();
  tree.SelectItem(a);
  RECT row;
  ASSERT_TRUE(tree.GetItemRect(a, &row, FALSE));
  EXPECT_EQ(driver.Pixel(tree, 190, (row.top + row.bottom) / 2), GetSysColor(COLOR_HIGHLIGHT));  // full row
  RECT other;
  ASSERT_TRUE(tree.GetItemRect(c, &other, FALSE));
  EXPECT_EQ(driver.Pixel(tree, 190, (other.top + other.bottom) / 2), GetSysColor(COLOR_WINDOW));
}

}  // namespace
