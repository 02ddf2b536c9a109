// The map view's right-button menu by the role of the selected object, its
// action items numbered as the Action commands count, the menu shown only
// when no drag holds the mouse, and the small commands' update handlers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/CMapPage.h"
#include "core/CMapStyle.h"
#include "mapstructure/CFormatMap.h"
#include "objects/guide/CGuideObject.h"
#include "objects/mapobject/MapObjectRows.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/Input.h"
#include "platform/ui/menus/CMenu.h"
#include "document/LoadText.h"
#include "platform/ui/framework/ole/COleDataSource.h"
#include "resources/resource.h"
#include "tests/view/HyperlinkSupport.h"

namespace {

// An embedded object as the menu sees it.
class EmbeddedBox : public CShapeObject {
 public:
  // Only the reported type differs from a plain shape, and that is enough for the menu to treat
  // the box as embedded.
  int GetType() const override { return 6; }
};

// One item as "id text", "-" for a separator, "[popup]" with the popup's
// first command, and "*" after a ticked item.
std::vector<std::string> Items(CMenu* menu) {
  std::vector<std::string> items;
  for (UINT i = 0; i < menu->GetMenuItemCount(); ++i) {
    // Items are read by position because separators and popups have no command id to look them up
    // by.
    const UINT state = menu->GetMenuState(i, MF_BYPOSITION);
    CString text;
    menu->GetMenuString(i, text, MF_BYPOSITION);
    // Popups must be recognised before separators. For a popup, Windows puts the number of its
    // items in the high byte of the state, so one with eight items gives 0x0800, the same bit as
    // MF_SEPARATOR.
    if (CMenu* popup = menu->GetSubMenu(static_cast<int>(i))) {
      items.push_back("[" + text.Str() + " " + std::to_string(popup->GetMenuItemID(0)) + "]");
    } else if ((state & MF_SEPARATOR) != 0) {
      items.push_back("-");
    } else {
      items.push_back(std::to_string(menu->GetMenuItemID(static_cast<int>(i))) + " " + text.Str() +
                      ((state & MF_CHECKED) != 0 ? " *" : ""));
    }
  }
  return items;
}


class ContextMenu : public link_support::LinkFixture {
 protected:
  // Builds the menu for exactly one selected object, or for an empty selection when object is
  // null. The items are turned into strings before the local menu goes out of scope, so the result
  // can be kept and compared freely.
  std::vector<std::string> MenuFor(CMapObject* object) {
    m_view->ClearSelection(-1);
    if (object != nullptr) m_view->AddToSelection(object, 1, 1);
    CMenu menu;
    CMenu* popup = m_view->BuildContextMenu(menu);
    if (popup == nullptr) return {};
    return Items(popup);
  }
  // The items above Cut, the first of the resource's own.
  std::vector<std::string> Added(const std::vector<std::string>& items) {
    std::vector<std::string> added;
    for (const std::string& item : items) {
      // The space after the number keeps a longer id with the same first digits from matching. If
      // Cut is not in the list, all items are returned.
      if (item.rfind("57635 ", 0) == 0) break;
      added.push_back(item);
    }
    return added;
  }
  // Adds one action row per number: in these tests 0 makes an ordinary action and 1 a separator.
  // Each text carries the row's own index, so a menu item shows which row it came from, and only
  // row 0 is ticked.
  void AddRows(CMapObject* object, const std::vector<double>& skips) {
    for (size_t i = 0; i < skips.size(); ++i) {
      auto* row = new CActionRow;
      row->Action.SetDouble(skips[i]);
      row->Menu.SetText(("row " + std::to_string(i)).c_str());
      row->Checked.SetValue(i == 0 ? 1 : 0);
      object->AddAction(row);
    }
  }
};

TEST_F(ContextMenu, TheItemsAddedForEachRole) {
  const std::vector<std::string> resourceTail = {"57635 Cu&t", "57634 &Copy", "33166 &Paste", "32775 &Delete",
                                                 "-",          "[F&ormat 32850]", "[F&igure 32783]",
                                                 "[Hyper&Link 32927]"};
  // Each case gives an element type and a note, and the items expected above Cut.
  struct Case {
    const char* what;
    int elementType;
    const char* note;
    std::vector<std::string> added;
  } cases[] = {
      {"a plain shape", 0, "", {"1237 Add Branch", "33419 Turn Into Central Theme", "-"}},
      {"the central theme without a note",
       1,
       "",
       {"1237 Add Branch", "1241 Change Central Theme Image...", "-", "1243 Add Text Note", "-"}},
      {"a main branch with a note",
       3,
       "note",
       {"[Change Branch Form 35148]", "-", "1237 Add Branch", "1261 Detach", "1263 Send to new page", "-",
        "1243 Edit Text Note", "1248 Delete Text Note", "-", "1262 Remove Symbols", "-"}},
      {"a sub-branch without a note",
       5,
       "",
       {"[Change Branch Form 35147]", "-", "1237 Add Branch", "1261 Detach", "1263 Send to new page", "-",
        "1243 Add Text Note", "-", "1262 Remove Symbols", "-"}},
      {"an arrow main branch", 13, "", {"[Change Branch Form 35148]"}},
      {"an arrow sub-branch", 17, "", {"[Change Branch Form 35147]"}},
      {"element type 23", 23, "", {"34802 Refresh Legend", "-"}},
      {"an attached object", 24, "", {"34798 Detach Object From Branch", "-"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CShapeObject* box = AddBox(m_root, 500, 500);
    box->SetElementType(c.elementType);
    box->Extras().m_Description = c.note;
    const std::vector<std::string> items = MenuFor(box);
    std::vector<std::string> added = Added(items);
    // For the two arrow types only the first added item is compared. If nothing was added,
    // resizing yields an empty string and the comparison fails.
    if (c.elementType == 13 || c.elementType == 17) added.resize(1);
    EXPECT_EQ(added, c.added);
    // Compares the last eight items, from Cut to the end. Taking the smaller of the two sizes
    // keeps the start inside the list, so a menu that is too short fails the comparison instead of
    // being read out of bounds.
    EXPECT_EQ(std::vector<std::string>(items.end() - std::min(items.size(), resourceTail.size()), items.end()),
              resourceTail)
        << "Insert and its separator are gone";
  }
}

TEST_F(ContextMenu, NothingSelectedKeepsInsertAGuideGetsNoBranchItemsAnEmbeddedObjectItsVerbs) {
  const std::vector<std::string> empty = MenuFor(nullptr);
  ASSERT_GT(empty.size(), 5u);
  // With nothing added on top, Cut, Copy, Paste, Delete and a separator take positions 0 to 4,
  // which puts Insert at 5.
  EXPECT_EQ(empty[5], "[&Insert 633]");

  auto* guide = Add(m_root, new CGuideObject, 500, 500, 1000, 0);
  EXPECT_EQ(Added(MenuFor(guide)), std::vector<std::string>{});

  auto* embedded = AddBox<EmbeddedBox>(m_root, 900, 900);
  const std::vector<std::string> items = MenuFor(embedded);
  // Must hold before the last two items are taken, since end() - 2 is not valid on a shorter list.
  ASSERT_GE(items.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(items.end() - 2, items.end()),
            (std::vector<std::string>{"-", "57872 <<OLE VERBS GO HERE>>"}));
}

TEST_F(ContextMenu, ActionItemsAreNumberedAsTheActionCommandsCountTheRows) {
  CShapeObject* twelve = AddBox(m_root, 500, 500);
  twelve->SetElementType(23);
  // There are twelve countable rows but only ten commands, 33049 to 33058, so rows 10 and 11 get
  // no item.
  AddRows(twelve, std::vector<double>(12, 0.0));
  std::vector<std::string> expected;
  for (int i = 0; i < 10; ++i)
    expected.push_back(std::to_string(33049 + i) + " row " + std::to_string(i) + (i == 0 ? " *" : ""));
  expected.insert(expected.end(), {"-", "34802 Refresh Legend", "-"});
  EXPECT_EQ(Added(MenuFor(twelve)), expected);

  // Separator rows anywhere, also past the tenth action: the n-th item
  // that is no separator is Action n, which runs the n-th countable row.
  CShapeObject* mixed = AddBox(m_root, 900, 500);
  mixed->SetElementType(23);
  // The resize fills rows 5 to 15 with ordinary actions and the last push makes row 16 a
  // separator. Separators are thus rows 1, 4 and 16, leaving fourteen countable rows. Action 1 is
  // row 0, action 2 is row 2, action 3 is row 3, action 4 is row 5, and so on to action 10, which
  // is row 11.
  std::vector<double> skips = {0, 1, 0, 0, 1};
  skips.resize(16, 0.0);
  skips.push_back(1);
  AddRows(mixed, skips);
  const std::vector<std::string> added = Added(MenuFor(mixed));
  std::vector<UINT> ids;
  for (const std::string& item : added) {
    if (item == "-" || item.find("Refresh") != std::string::npos) continue;
    // The conversion stops at the space after the digits, so only the id is read.
    ids.push_back(static_cast<UINT>(std::stoul(item)));
  }
  std::vector<UINT> actions;
  for (UINT id = 33049; id <= 33058; ++id) actions.push_back(id);
  EXPECT_EQ(ids, actions);
  EXPECT_EQ(added[0], "33049 row 0 *");
  EXPECT_EQ(added[1], "-");
  // The separator in row 1 uses up no number: the next id, 33050, goes to row 2.
  EXPECT_EQ(added[2], "33050 row 2");
  for (UINT n = 1; n <= 10; ++n) {
    SCOPED_TRACE(n);
    // Ties the menu to the commands: the row that Action n would run has to be the row whose text
    // stands beside id 33048 + n.
    const int row = CPlexarView::FindCountableAction(mixed, static_cast<int>(n));
    ASSERT_GE(row, 0);
    const std::string expectedText = std::to_string(33048 + n) + " row " + std::to_string(row);
    bool found = false;
    // Only the start of the item is compared, because the ticked row 0 has " *" after its text.
    for (const std::string& item : added) found = found || item.rfind(expectedText, 0) == 0;
    EXPECT_TRUE(found) << expectedText;
  }
}

TEST_F(ContextMenu, TheMenuIsShownOnlyWhileNoDragHoldsTheMouse) {
  CShapeObject* box = AddBox(m_root, 500, 500);
  m_view->AddToSelection(box, 1, 1);
  int shown = 0;
  std::string texts;
  // The answer runs when a popup menu comes up, so the counter tells whether one was shown at all.
  m_driver.AnswerNext(UiTestDriver::Prompt::PopupMenu, [&](HWND, const CString& what) {
    ++shown;
    texts = what.Str();
    return 0;
  });
  // Holding the capture stands for a drag in progress. The same call at the same point shows the
  // menu once the capture is released.
  m_view->SetCapture();
  m_view->OnContextMenu(m_view, CPoint(50, 50));
  EXPECT_EQ(shown, 0);
  ::ReleaseCapture();
  m_view->OnContextMenu(m_view, CPoint(50, 50));
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(texts.rfind("Add Branch\nTurn Into Central Theme\n-\nCu&t", 0), 0u) << texts;
}

TEST_F(ContextMenu, BranchLevelsTickTheirRadioItemAndTheStyleTickLeavesTheFormatMapAlone) {
  m_view->OnBranchLevel(34930);
  // The first command of the range removes the limit, stored as -1, while 34933 sets it to 2.
  EXPECT_EQ(m_document->m_Drawing.GetPage(0)->GetTopicLevelLimit(), -1);
  m_view->OnBranchLevel(34933);
  EXPECT_EQ(m_document->m_Drawing.GetPage(0)->GetTopicLevelLimit(), 2);
  // With the limit at 2, the item for all levels must lose its tick and the one for the chosen
  // level must have it.
  for (const auto& [id, radio] : {std::pair{34930u, false}, std::pair{34933u, true}}) {
    CCmdUI ui;
    ui.m_nID = id;
    m_view->OnUpdateBranchLevel(&ui);
    EXPECT_TRUE(ui.IsRadio());
    EXPECT_EQ(ui.GetCheck(), radio ? 1 : 0) << id;
  }
  m_view->OnBranchLevel(34930);
  CCmdUI all;
  all.m_nID = 34930;
  m_view->OnUpdateBranchLevel(&all);
  EXPECT_EQ(all.GetCheck(), 1);

  // The format map is shared beyond this test, so the two styles added here are removed at the end
  // and the count is compared with the one taken now.
  CFormatMap& styles = GetFormatMap();
  const int count = styles.GetCount();
  CMapStyle first;
  first.m_Name = "Test style one";
  CMapStyle second;
  second.m_Name = "Test style two";
  styles.SetStyle(first);
  styles.SetStyle(second);
  const int secondIndex = styles.IndexOf("Test style two");
  ASSERT_GE(secondIndex, 0);
  m_document->m_Drawing.GetMapStyle().CopyFrom(second);
  // The drawing uses the second style while the map's current index points elsewhere. The tick can
  // therefore come only from the drawing's style, and a handler that moved the index to search
  // would be noticed.
  styles.m_CurrentIndex = 0;
  CCmdUI ui;
  // Style commands are numbered from 34830 by index in the map, so the style at index 3 has the id
  // 34833.
  ui.m_nID = 34830 + static_cast<UINT>(secondIndex);
  m_view->OnUpdateMapStyle(&ui);
  EXPECT_EQ(ui.GetCheck(), 1);
  EXPECT_EQ(styles.m_CurrentIndex, 0) << "an update handler changes nothing";
  // Looked up by name again for each removal, since taking one style out can shift the index of
  // the other.
  styles.RemoveAt(styles.IndexOf("Test style two"));
  styles.RemoveAt(styles.IndexOf("Test style one"));
  EXPECT_EQ(styles.GetCount(), count);
}

TEST_F(ContextMenu, CopyAsOleObjectPutsTheSelectionOnTheClipboardAndReportsNothingToCopyAsLackOfMemory) {
  // Cleared first, so that the missing owner below shows that the failed copy put nothing there.
  COleDataSource::ClearClipboard();
  m_view->OnCopySelectionAsOle();
  EXPECT_EQ(m_prompt.Texts(), std::vector<std::string>{LoadText(IDS_OUT_OF_MEMORY).Str()});
  EXPECT_EQ(COleDataSource::GetClipboardOwner(), nullptr);

  m_prompt.shown.clear();
  m_view->AddToSelection(AddBox(m_root, 500, 500), 1, 1);
  m_view->OnCopySelectionAsOle();
  EXPECT_TRUE(m_prompt.shown.empty());
  EXPECT_NE(COleDataSource::GetClipboardOwner(), nullptr);
  // This fixture does not clear the clipboard on teardown, so the test has to do it.
  COleDataSource::ClearClipboard();
}

}  // namespace
