// A new user's first minutes with the program, in its real main window with
// a new map: Enter adds a topic open for typing, the typed text is kept with
// Enter, a mouse drag moves the topic, and Ctrl+Z and Ctrl+Y take the
// steps back and bring them again. After every step the map, the
// selection, the Undo and Redo menu items and the painted topic agree.
#include <gtest/gtest.h>

#include <algorithm>
#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "core/CUndoAction.h"
#include <memory>
#include <string>
#include <vector>

#include "app/controls/CComboEx.h"
#include "app/controls/CTextNoteBar.h"
#include "app/shell/CMainFrame.h"
#include "app/shell/CPlexarApp.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "document/CPlexarDoc.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/ui/Input.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "platform/ui/menus/CMenu.h"
#include "tests/app/NewMapFixture.h"
#include "tests/app/ProgramSupport.h"
#include "view/interaction/CRichEditEx.h"
#include "view/mapview/CPlexarView.h"

namespace {


constexpr UINT kUndo = 57643;
constexpr UINT kRedo = 57644;

class NewUserPath : public program::NewMapFixture {
 protected:
  NewUserPath() : NewMapFixture("new-user-path") {}

  HWND Window() { return m_view->GetSafeHwnd(); }
  // Keys go where the user's keys go: to the window with the focus.
  void Press(UINT key, UINT modifier = 0) {
    if (modifier != 0) m_driver.KeyDown(Window(), modifier);
    m_driver.PressKey(Window(), key);
    if (modifier != 0) m_driver.KeyUp(Window(), modifier);
    m_driver.Pump();
  }

  std::vector<CMapObject*> Topics() {
    std::vector<CMapObject*> topics;
    CMapObject* root = m_document->m_Drawing.GetPage(0)->GetRootGroup();
    for (int i = 0; i < root->GetMemberCount(); ++i)
      if (root->GetMember(i)->IsBranchTopic()) topics.push_back(root->GetMember(i));
    return topics;
  }
  std::vector<CMapObject*> Selected() {
    std::vector<CMapObject*> objects;
    for (int i = 0; i < m_view->GetSelection()->GetSize(); ++i) objects.push_back((*m_view->GetSelection())[i]->m_pObject);
    return objects;
  }
  std::string MenuText(UINT id) {
    CMenu* menu = m_frame->GetMenu();
    if (menu == nullptr) return "<no menu>";
    CString text;
    menu->GetMenuString(id, text, MF_BYCOMMAND);
    return text.Str();
  }
  // The topic's box on the screen.
  CRect DeviceBox(CMapObject* topic) {
    CDoubleRect box;
    topic->GetBranchGeometry(box);
    const RECT device = m_view->GetPageContext()->PageToDeviceRect(box.left, box.right, box.top, box.bottom);
    return CRect(std::min(device.left, device.right), std::min(device.top, device.bottom),
                 std::max(device.left, device.right), std::max(device.top, device.bottom));
  }
  // What the window shows inside rect, once every paint is done.
  std::vector<COLORREF> Painted(const CRect& rect) {
    m_view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    std::vector<COLORREF> pixels;
    for (int y = rect.top; y < rect.bottom; ++y)
      for (int x = rect.left; x < rect.right; ++x) pixels.push_back(m_driver.Pixel(Window(), x, y));
    return pixels;
  }
  // The outline and letters of a topic, never the light grid or page.
  static int DarkPixels(const std::vector<COLORREF>& pixels) {
    return static_cast<int>(std::count_if(pixels.begin(), pixels.end(), [](COLORREF colour) {
      return colour != CLR_INVALID && GetRValue(colour) + GetGValue(colour) + GetBValue(colour) < 240;
    }));
  }

};

TEST_F(NewUserPath, ANewMapHoldsItsCentralThemeAndEnterAddsAMainBranchToIt) {
  ASSERT_NO_FATAL_FAILURE(Start());
  CMapObject* root = m_document->m_Drawing.GetPage(0)->GetRootGroup();
  ASSERT_EQ(root->GetMemberCount(), 1);
  CMapObject* theme = root->GetMember(0);
  EXPECT_EQ(theme->GetElementType(), 1);
  EXPECT_EQ(theme->GetText(), CString("Main Idea"));
  // At the page's centre.
  CDoublePoint centre;
  m_view->GetPageContext()->GetPageCentre(&centre);
  CDoublePoint low;
  CDoublePoint high;
  theme->GetBounds(low, high);
  EXPECT_NEAR((low.x + high.x) / 2, centre.x, 1.0);
  EXPECT_NEAR((low.y + high.y) / 2, centre.y, 1.0);
  // Nothing to undo and nothing to save yet.
  EXPECT_FALSE(m_document->IsModified());

  m_view->SetFocus();
  m_driver.Pump();
  Press(VK_RETURN);
  ASSERT_EQ(Topics().size(), 1u);
  EXPECT_EQ(Topics()[0]->GetParent(), theme);
  EXPECT_EQ(Topics()[0]->GetElementType(), m_document->m_Drawing.GetMapStyle().GetTopicMaster());
}

TEST_F(NewUserPath, CtrlPlusZoomsInAsTheMenuSaysWhicheverPlusKeyIsTyped) {
  ASSERT_NO_FATAL_FAILURE(Start());
  m_view->SetFocus();
  m_driver.Pump();
  EXPECT_NE(MenuText(32799).find("Ctrl++"), std::string::npos);
  // "+" on the main keys is Shift with the "=" key; the keypad has its own.
  struct Case {
    const char* name;
    UINT key;
    bool shift;
  };
  for (const Case& c : {Case{"Ctrl and Shift and =", VK_OEM_PLUS, true}, Case{"Ctrl and =", VK_OEM_PLUS, false},
                        Case{"Ctrl and keypad +", VK_ADD, false}}) {
    SCOPED_TRACE(c.name);
    const double before = m_view->m_dZoom;
    m_driver.KeyDown(Window(), VK_CONTROL);
    if (c.shift) m_driver.KeyDown(Window(), VK_SHIFT);
    m_driver.PressKey(Window(), c.key);
    if (c.shift) m_driver.KeyUp(Window(), VK_SHIFT);
    m_driver.KeyUp(Window(), VK_CONTROL);
    m_driver.Pump();
    EXPECT_GT(m_view->m_dZoom, before);
  }
}

TEST_F(NewUserPath, EnterTypeEnterDragThenUndoAndRedoEachStep) {
  ASSERT_NO_FATAL_FAILURE(Start());
  m_view->SetFocus();
  m_driver.Pump();
  ASSERT_TRUE(Topics().empty());
  const std::string cantUndo = MenuText(kUndo);
  const std::string cantRedo = MenuText(kRedo);

  // Enter: a topic, selected alone, its text open and all selected.
  Press(VK_RETURN);
  ASSERT_EQ(Topics().size(), 1u);
  CMapObject* topic = Topics()[0];
  EXPECT_EQ(Selected(), std::vector<CMapObject*>{topic});
  ASSERT_NE(m_view->m_pEditedShape, nullptr);
  const CString original = topic->GetText();
  EXPECT_FALSE(original.IsEmpty());
  EXPECT_EQ(m_view->m_pTextEditor->GetTextByCharset(), original);
  const std::string addTopic = MenuText(kUndo);
  const int afterAdd = m_document->m_Drawing.GetUndoList()->GetPosition();
  EXPECT_NE(addTopic, cantUndo);
  EXPECT_EQ(MenuText(kRedo), cantRedo);

  // Typing replaces the selected text; Enter keeps it.
  m_driver.TypeText(::GetFocus(), "Budget");
  m_driver.Pump();
  EXPECT_EQ(m_view->m_pTextEditor->GetTextByCharset(), CString("Budget"));
  Press(VK_RETURN);
  EXPECT_EQ(m_view->m_pEditedShape, nullptr);
  ASSERT_EQ(Topics(), std::vector<CMapObject*>{topic});
  EXPECT_EQ(topic->GetText(), CString("Budget"));
  EXPECT_EQ(Selected(), std::vector<CMapObject*>{topic});
  const std::string typeText = MenuText(kUndo);
  EXPECT_NE(typeText, addTopic);
  // The typing is one step: three Ctrl+Z take back the move, the text and
  // the topic.
  const int textSteps = m_document->m_Drawing.GetUndoList()->GetPosition() - afterAdd;
  ASSERT_EQ(textSteps, 1);
  const CRect typedBox = DeviceBox(topic);
  const std::vector<COLORREF> typedShot = Painted(typedBox);
  EXPECT_GT(DarkPixels(typedShot), 0);

  // A drag of 40 pixels to the right, snapping aside.
  m_view->m_snapOptions[0] = 0;
  const CPoint from = typedBox.CenterPoint();
  m_driver.MouseDown(Window(), from);
  m_driver.Pump();
  for (int step = 10; step <= 40; step += 10) {
    m_driver.MouseMove(Window(), CPoint(from.x + step, from.y), MK_LBUTTON);
    m_driver.Pump();
  }
  m_driver.MouseUp(Window(), CPoint(from.x + 40, from.y));
  m_driver.Pump();
  ASSERT_EQ(Topics(), std::vector<CMapObject*>{topic});
  const CRect movedBox = DeviceBox(topic);
  EXPECT_EQ(movedBox.left - typedBox.left, 40);
  EXPECT_EQ(movedBox.top, typedBox.top);
  EXPECT_EQ(movedBox.Size(), typedBox.Size());
  EXPECT_EQ(Selected(), std::vector<CMapObject*>{topic});
  // The same topic, drawn 40 pixels further on.
  const std::vector<COLORREF> movedShot = Painted(movedBox);
  EXPECT_GT(DarkPixels(movedShot), 0);
  const std::string moveTopic = MenuText(kUndo);
  EXPECT_NE(moveTopic, typeText);

  // Ctrl+Z: the move, the text, the topic.
  Press('Z', VK_CONTROL);
  EXPECT_EQ(DeviceBox(topic), typedBox);
  EXPECT_EQ(topic->GetText(), CString("Budget"));
  EXPECT_EQ(Painted(typedBox), typedShot);
  EXPECT_EQ(MenuText(kUndo), typeText);
  EXPECT_EQ(MenuText(kRedo).find("Redo"), 1u);
  for (int i = 0; i < textSteps; ++i) Press('Z', VK_CONTROL);
  ASSERT_EQ(Topics(), std::vector<CMapObject*>{topic});
  EXPECT_EQ(topic->GetText(), original);
  const CRect originalBox = DeviceBox(topic);
  const std::vector<COLORREF> originalShot = Painted(originalBox);
  EXPECT_TRUE(!originalBox.EqualRect(&typedBox) || originalShot != typedShot);
  EXPECT_EQ(MenuText(kUndo), addTopic);
  Press('Z', VK_CONTROL);
  EXPECT_TRUE(Topics().empty());
  // The topic is gone from the selection; the central theme, whose new
  // connection point the same step took back, may be what stays selected.
  for (CMapObject* selected : Selected()) EXPECT_EQ(selected->GetElementType(), 1);
  EXPECT_LT(DarkPixels(Painted(originalBox)), DarkPixels(originalShot));
  EXPECT_EQ(MenuText(kUndo), cantUndo);
  EXPECT_NE(MenuText(kRedo), cantRedo);

  // Ctrl+Y brings them back in turn.
  Press('Y', VK_CONTROL);
  ASSERT_EQ(Topics().size(), 1u);
  topic = Topics()[0];
  EXPECT_EQ(topic->GetText(), original);
  EXPECT_EQ(DeviceBox(topic), originalBox);
  // Taking text steps back and forth reopens the editor over the topic, so
  // its pictures differ from the ones taken with no editor open; the topic
  // is painted all the same.
  EXPECT_GT(DarkPixels(Painted(originalBox)), 0);
  EXPECT_EQ(MenuText(kUndo), addTopic);
  for (int i = 0; i < textSteps; ++i) Press('Y', VK_CONTROL);
  EXPECT_EQ(topic->GetText(), CString("Budget"));
  EXPECT_EQ(DeviceBox(topic), typedBox);
  EXPECT_GT(DarkPixels(Painted(typedBox)), 0);
  EXPECT_EQ(MenuText(kUndo), typeText);
  Press('Y', VK_CONTROL);
  EXPECT_EQ(DeviceBox(topic), movedBox);
  EXPECT_EQ(Painted(movedBox), movedShot);
  EXPECT_EQ(MenuText(kUndo), moveTopic);
  EXPECT_EQ(MenuText(kRedo), cantRedo);
}

// A fast typist presses Enter, types a topic and presses Enter again with
// no pause: the display hands the keys over in one burst. Each topic keeps
// every letter, accented ones in the map's code page.
TEST_F(NewUserPath, TopicsTypedAtFullSpeedKeepEveryCharacter) {
  ASSERT_NO_FATAL_FAILURE(Start());
  m_view->SetFocus();
  m_driver.Pump();
  m_driver.TypeBurst(Window(), "\rCampsite Porto\r");
  m_driver.Pump();
  ASSERT_EQ(Topics().size(), 1u);
  EXPECT_EQ(m_view->m_pEditedShape, nullptr);
  CMapObject* first = Topics()[0];
  EXPECT_EQ(first->GetText(), CString("Campsite Porto"));

  m_view->SetFocus();
  m_driver.TypeBurst(Window(), "\rCaf\xC3\xA9 Stra\xC3\x9F" "e 5\xE2\x82\xAC\r");
  m_driver.Pump();
  ASSERT_EQ(Topics().size(), 2u);
  EXPECT_EQ(m_view->m_pEditedShape, nullptr);
  CMapObject* second = Topics()[0] == first ? Topics()[1] : Topics()[0];
  EXPECT_EQ(first->GetText(), CString("Campsite Porto"));
  EXPECT_EQ(second->GetText(), CString("Caf\xE9 Stra\xDF" "e 5\x80"));
}

namespace {

// A topic's box and every box of the topics below it.
CDoubleRect SubtreeFrame(CMapObject* topic) {
  CDoubleRect frame;
  topic->GetBranchGeometry(frame);
  for (int i = 0; i < topic->m_Children.GetSize(); ++i) {
    const CDoubleRect below = SubtreeFrame(topic->m_Children[i]);
    frame.left = std::min(frame.left, below.left);
    frame.top = std::min(frame.top, below.top);
    frame.right = std::max(frame.right, below.right);
    frame.bottom = std::max(frame.bottom, below.bottom);
  }
  return frame;
}

bool Overlap(const CDoubleRect& a, const CDoubleRect& b) {
  constexpr double kTouch = 0.5;
  return a.left < b.right - kTouch && b.left < a.right - kTouch && a.top < b.bottom - kTouch &&
         b.top < a.bottom - kTouch;
}

CDoubleRect BoxOf(CMapObject* object) {
  CDoublePoint low;
  CDoublePoint high;
  object->GetBounds(low, high);
  return CDoubleRect(low.x, high.x, low.y, high.y);
}

CDoublePoint ControlOnPage(CMapObject* topic, int index) {
  const CControlRow* row = topic->GetControlRow(index);
  CDoublePoint page;
  topic->LocalToWorld(&page, CDoublePoint(row->X.GetValue(), row->Y.GetValue()));
  return page;
}

}  // namespace

// A map built as a user builds it, at full typing speed: main topics on
// both sides of the theme, sub-topics under them, long texts that wrap into
// several lines, some typed into topics that already had neighbours. No
// two sub-trees of one parent overlap, and every main branch leaves the
// theme from beneath it, towards its own side.
TEST_F(NewUserPath, TypedTopicsOnBothSidesKeepTheirSubTreesApart) {
  ASSERT_NO_FATAL_FAILURE(Start());
  CMapObject* root = m_document->m_Drawing.GetPage(0)->GetRootGroup();
  CMapObject* theme = root->GetMember(0);
  ASSERT_EQ(theme->GetElementType(), 1);
  auto select = [&](CMapObject* object) {
    m_view->ClearSelection(-1);
    m_view->AddToSelection(object, 1, 1);
    m_view->SetFocus();
    m_driver.Pump();
  };
  // Enter (or Shift+Enter for a sub-topic), the text, Enter: the new topic.
  auto add = [&](bool sub, const char* text) -> CMapObject* {
    const std::vector<CMapObject*> before = Topics();
    if (sub) m_driver.KeyDown(Window(), VK_SHIFT);
    m_driver.PressKey(Window(), VK_RETURN);
    if (sub) m_driver.KeyUp(Window(), VK_SHIFT);
    m_driver.Pump();
    m_driver.TypeBurst(Window(), std::string(text) + "\r");
    m_driver.Pump();
    for (CMapObject* topic : Topics())
      if (std::find(before.begin(), before.end(), topic) == before.end()) return topic;
    ADD_FAILURE() << "no topic for " << text;
    return theme;
  };

  select(theme);
  CMapObject* goals = add(false, "Goals");
  add(true, "A first step whose text is long enough to wrap over more than one line");
  add(false, "Second step");
  add(false, "Third");
  select(theme);
  add(false, "Budget, with a text that wraps into several lines of its box for sure");
  select(theme);
  CMapObject* team = add(false, "Team");
  select(theme);
  CMapObject* risks = add(false, "Risks");
  select(team);
  add(true, "A left-hand sub-topic whose long text wraps into lines as well");
  add(false, "Short");
  select(goals);
  add(true, "One more under Goals, typed last and long enough to wrap again");
  select(risks);
  add(true, "Weather");
  ASSERT_EQ(m_view->m_pEditedShape, nullptr);

  int left = 0;
  int right = 0;
  const CDoubleRect themeBox = BoxOf(theme);
  const int themeIndex = theme->GetIndexInGroup();
  for (int i = 0; i < theme->m_Children.GetSize(); ++i) {
    CMapObject* main = theme->m_Children[i];
    SCOPED_TRACE(main->GetText().Str());
    const CDoublePoint start = ControlOnPage(main, 0);
    const CDoublePoint end = ControlOnPage(main, 1);
    EXPECT_TRUE(start.x >= themeBox.left && start.x <= themeBox.right && start.y >= themeBox.top &&
                start.y <= themeBox.bottom)
        << "the branch leaves from within the theme";
    // From the theme's half on its own side: a branch from the far half
    // would run across the theme to reach its topic.
    const double middle = (themeBox.left + themeBox.right) / 2;
    if (end.x < start.x) {
      ++left;
      EXPECT_LT(end.x, themeBox.left);
      EXPECT_LE(start.x, middle + 0.5);
    } else {
      ++right;
      EXPECT_GT(end.x, themeBox.right);
      EXPECT_GE(start.x, middle - 0.5);
    }
    EXPECT_LT(main->GetIndexInGroup(), themeIndex) << "drawn beneath the theme";
    EXPECT_FALSE(Overlap(SubtreeFrame(main), themeBox));
  }
  EXPECT_GT(left, 0);
  EXPECT_GT(right, 0);

  std::vector<CMapObject*> parents{theme};
  for (size_t p = 0; p < parents.size(); ++p) {
    const CMapObjectArray& children = parents[p]->m_Children;
    for (int i = 0; i < children.GetSize(); ++i) {
      parents.push_back(children[i]);
      for (int j = i + 1; j < children.GetSize(); ++j)
        EXPECT_FALSE(Overlap(SubtreeFrame(children[i]), SubtreeFrame(children[j])))
            << children[i]->GetText().Str() << " / " << children[j]->GetText().Str();
    }
  }
}

// A long central theme typed over "Main Idea": the box grows about its
// centre to hold the text, the main branches move out beyond its edges,
// and the map saved and opened again shows the same box.
TEST_F(NewUserPath, TheCentralThemesBoxGrowsWithItsTextAndKeepsItsSizeOnReopen) {
  ASSERT_NO_FATAL_FAILURE(Start());
  CMapObject* root = m_document->m_Drawing.GetPage(0)->GetRootGroup();
  CMapObject* theme = root->GetMember(0);
  ASSERT_EQ(theme->GetElementType(), 1);
  m_view->SetFocus();
  m_driver.TypeBurst(Window(), "\rGoals\r");
  m_driver.Pump();
  ASSERT_EQ(theme->m_Children.GetSize(), 1);
  CMapObject* goals = theme->m_Children[0];
  const CDoubleRect before = BoxOf(theme);

  m_view->ClearSelection(-1);
  m_view->AddToSelection(theme, 1, 1);
  m_view->SetFocus();
  m_driver.Pump();
  ASSERT_TRUE(m_view->BeginTextEdit(nullptr, nullptr, 1, 0));
  m_driver.TypeBurst(::GetFocus(), "A central theme with a long text typed by the user");
  m_driver.Pump();
  ASSERT_TRUE(m_view->EndTextEdit(TRUE, TRUE));
  ASSERT_EQ(theme->GetText(), CString("A central theme with a long text typed by the user"));

  const CDoubleRect grown = BoxOf(theme);
  auto* block = dynamic_cast<CTextBlock*>(theme->GetTextBlock(0));
  ASSERT_NE(block, nullptr);
  EXPECT_GE(grown.right - grown.left, block->TextWidth.GetValue());
  EXPECT_GT(grown.right - grown.left, before.right - before.left);
  EXPECT_NEAR((grown.left + grown.right) / 2, (before.left + before.right) / 2, 1.0) << "about its centre";
  EXPECT_NEAR((grown.top + grown.bottom) / 2, (before.top + before.bottom) / 2, 1.0);
  EXPECT_GT(ControlOnPage(goals, 1).x, grown.right) << "the branch ends beyond the grown box";
  EXPECT_FALSE(Overlap(SubtreeFrame(goals), grown));

  CPlexarDoc* reopened = SaveCloseAndReopen("theme.pxd");
  ASSERT_NE(reopened, nullptr);
  CMapObject* again = nullptr;
  CMapObject* reopenedRoot = reopened->m_Drawing.GetPage(0)->GetRootGroup();
  for (int i = 0; i < reopenedRoot->GetMemberCount(); ++i)
    if (reopenedRoot->GetMember(i)->GetElementType() == 1) again = reopenedRoot->GetMember(i);
  ASSERT_NE(again, nullptr);
  const CDoubleRect reopenedBox = BoxOf(again);
  EXPECT_NEAR(reopenedBox.left, grown.left, 1.0);
  EXPECT_NEAR(reopenedBox.right, grown.right, 1.0);
  EXPECT_NEAR(reopenedBox.top, grown.top, 1.0);
  EXPECT_NEAR(reopenedBox.bottom, grown.bottom, 1.0);
}

// A topic's note typed in the note window and then left by a click on the
// map: on another topic, or on the empty canvas. Either click keeps what
// was typed, the topic shows it again when selected, and it is saved.
TEST_F(NewUserPath, ANoteTypedThenClickedAwayIsKeptAndSaved) {
  ASSERT_NO_FATAL_FAILURE(Start());
  m_view->SetFocus();
  m_driver.Pump();
  Press(VK_RETURN);
  m_driver.TypeText(::GetFocus(), "Alpha");
  Press(VK_RETURN);
  Press(VK_RETURN);
  m_driver.TypeText(::GetFocus(), "Beta");
  Press(VK_RETURN);
  std::vector<CMapObject*> topics;
  for (CMapObject* topic : Topics()) topics.push_back(topic);
  ASSERT_EQ(topics.size(), 2u);
  CMapObject* alpha = topics[0]->GetText() == CString("Alpha") ? topics[0] : topics[1];
  CMapObject* beta = alpha == topics[0] ? topics[1] : topics[0];
  CTextNoteBar* bar = &m_frame->m_wndTextNoteBar;
  auto select = [&](CMapObject* topic) {
    m_driver.Click(Window(), DeviceBox(topic).CenterPoint());
    m_driver.Pump();
    ASSERT_EQ(Selected(), std::vector<CMapObject*>{topic});
  };
  // Types into the note window where the user types: where the focus is.
  auto typeNote = [&](const char* text) {
    ASSERT_NE(bar->GetEdit(), nullptr);
    ASSERT_EQ(::GetFocus(), bar->GetEdit()->GetSafeHwnd());
    m_driver.TypeText(::GetFocus(), text);
    m_driver.Pump();
  };
  auto shownNote = [&] {
    CString text;
    bar->GetEdit()->GetWindowText(text);
    return std::string(text.Str());
  };

  // Map > Add Text Note on Alpha, typing, then a click on the canvas.
  ASSERT_NO_FATAL_FAILURE(select(alpha));
  m_frame->SendMessage(WM_COMMAND, 1243, 0);
  m_driver.Pump();
  ASSERT_TRUE(bar->IsShown());
  ASSERT_NO_FATAL_FAILURE(typeNote("about alpha"));
  const CRect alphaBox = DeviceBox(alpha);
  m_driver.Click(Window(), CPoint(alphaBox.left, alphaBox.bottom + 120));
  m_driver.Pump();
  EXPECT_TRUE(Selected().empty());
  EXPECT_NE(std::string(alpha->PeekExtras().m_Description.Str()).find("about alpha"), std::string::npos);
  ASSERT_NO_FATAL_FAILURE(select(alpha));
  EXPECT_NE(shownNote().find("about alpha"), std::string::npos);

  // Beta's note, typed after a click into the note window, then a click on
  // Alpha: Beta keeps it, and Alpha's own note is what the window shows.
  ASSERT_NO_FATAL_FAILURE(select(beta));
  m_driver.Click(bar->GetEdit()->GetSafeHwnd(), CPoint(5, 5));
  m_driver.Pump();
  ASSERT_NO_FATAL_FAILURE(typeNote("about beta"));
  ASSERT_NO_FATAL_FAILURE(select(alpha));
  EXPECT_NE(std::string(beta->PeekExtras().m_Description.Str()).find("about beta"), std::string::npos);
  EXPECT_NE(shownNote().find("about alpha"), std::string::npos);
  EXPECT_EQ(shownNote().find("about beta"), std::string::npos);
  ASSERT_NO_FATAL_FAILURE(select(beta));
  EXPECT_NE(shownNote().find("about beta"), std::string::npos);

  // Saved and opened again, both topics carry their notes.
  CPlexarDoc* reopened = SaveCloseAndReopen("notes.pxd");
  ASSERT_NE(reopened, nullptr);
  std::vector<std::string> notes;
  CMapObject* root = reopened->m_Drawing.GetPage(0)->GetRootGroup();
  for (int i = 0; i < root->GetMemberCount(); ++i) {
    CMapObject* topic = root->GetMember(i);
    if (topic->IsBranchTopic())
      notes.push_back(std::string(topic->GetText().Str()) + "|" + topic->PeekExtras().m_Description.Str());
  }
  std::sort(notes.begin(), notes.end());
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].rfind("Alpha|", 0), 0u);
  EXPECT_NE(notes[0].find("about alpha"), std::string::npos);
  EXPECT_EQ(notes[1].rfind("Beta|", 0), 0u);
  EXPECT_NE(notes[1].find("about beta"), std::string::npos);
}

}  // namespace

namespace {

// The text box of a shape, in the view's client pixels.
CRect DeviceTextBox(CPlexarView* view, CTextBlock* block) {
  const double w = block->GetTextWidth();
  const double h = block->GetTextHeight();
  CDoublePoint centre;
  block->TextToLocal(&centre, w / 2, h / 2);
  const POINT a = view->GetPageContext()->PageToDevicePoint(CDoublePoint(centre.x - w / 2, centre.y - h / 2));
  const POINT b = view->GetPageContext()->PageToDevicePoint(CDoublePoint(centre.x + w / 2, centre.y + h / 2));
  return CRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

}  // namespace

// A long text typed into a new topic at full speed: the topic's box widens
// with the text up to its widest and then wraps it, and the editor keeps
// standing over the box at its width, so that it wraps where the topic
// will; the view scrolls no further than to show the editor.
TEST_F(NewUserPath, TheTextEditorFollowsTheTopicsBoxAsALongTextGrowsAndWraps) {
  ASSERT_NO_FATAL_FAILURE(Start());
  m_view->SetFocus();
  m_driver.Pump();
  Press(VK_RETURN);
  ASSERT_NE(m_view->m_pEditedShape, nullptr);
  const CDoublePoint origin = m_view->GetPageContext()->GetWindowOrigin();
  const std::string text = "A topic whose text is long enough to wrap over more than one line of its box";
  m_driver.TypeBurst(::GetFocus(), text);
  m_driver.Pump();
  ASSERT_NE(m_view->m_pEditedShape, nullptr);
  auto* block = dynamic_cast<CTextBlock*>(m_view->m_pEditedShape->GetTextBlock(0));
  ASSERT_NE(block, nullptr);

  const CRect box = DeviceTextBox(m_view, block);
  CRect editor;
  m_view->m_pTextEditor->GetWindowRect(&editor);
  m_view->ScreenToClient(&editor);
  EXPECT_GT(box.Height(), 2 * 14) << "the text wraps into lines";
  EXPECT_NEAR(editor.left, box.left, 2);
  EXPECT_GE(editor.Width(), box.Width());
  EXPECT_LE(editor.Width(), box.Width() + 24) << "the editor wraps where the box does";
  EXPECT_NEAR(editor.top, box.top, 2);
  EXPECT_NEAR(editor.bottom, box.bottom, 2);
  CRect client;
  m_view->GetClientRect(&client);
  EXPECT_TRUE(client.PtInRect(editor.TopLeft()) && editor.right <= client.right && editor.bottom <= client.bottom);
  EXPECT_EQ(m_view->GetPageContext()->GetWindowOrigin().y, origin.y) << "never scrolled up or down";

  Press(VK_RETURN);
  ASSERT_EQ(Topics().size(), 1u);
  EXPECT_EQ(Topics()[0]->GetText(), CString(text.c_str()));
}

// A main branch starts at the centre of the central theme. With the new
// topic still selected, a click on the theme's centre selects the theme,
// as a click anywhere else on it does; the branch's start stays put.
TEST_F(NewUserPath, AClickOnTheThemesCentreSelectsTheThemeWhileABranchIsSelected) {
  ASSERT_NO_FATAL_FAILURE(Start());
  CMapObject* theme = m_document->m_Drawing.GetPage(0)->GetRootGroup()->GetMember(0);
  ASSERT_EQ(theme->GetElementType(), 1);
  m_view->SetFocus();
  m_driver.TypeBurst(Window(), "\rGoals\r");
  m_driver.Pump();
  ASSERT_EQ(theme->m_Children.GetSize(), 1);
  CMapObject* goals = theme->m_Children[0];
  ASSERT_EQ(Selected(), std::vector<CMapObject*>{goals});
  const CDoublePoint start = ControlOnPage(goals, 0);

  const CDoubleRect box = BoxOf(theme);
  const POINT centre =
      m_view->GetPageContext()->PageToDevicePoint(CDoublePoint((box.left + box.right) / 2, (box.top + box.bottom) / 2));
  m_driver.Click(Window(), centre);
  m_driver.Pump();
  EXPECT_EQ(Selected(), std::vector<CMapObject*>{theme});
  EXPECT_EQ(ControlOnPage(goals, 0).x, start.x);
  EXPECT_EQ(ControlOnPage(goals, 0).y, start.y);
}

// A sub-topic's font made larger by the tool bar's command, with no text
// edit: its text grows up towards the sibling above, which moves clear of
// it in the command's own undo step; undoing the commands one by one puts
// every topic back.
TEST_F(NewUserPath, ALargerFontKeepsTheSiblingAboveClearInTheCommandsUndoStep) {
  constexpr UINT kIncreaseFontSize = 1173;
  ASSERT_NO_FATAL_FAILURE(Start());
  m_view->SetFocus();
  m_driver.TypeBurst(Window(), "\rGoals\r");
  m_driver.Pump();
  m_driver.KeyDown(Window(), VK_SHIFT);
  m_driver.PressKey(Window(), VK_RETURN);
  m_driver.KeyUp(Window(), VK_SHIFT);
  m_driver.Pump();
  m_driver.TypeBurst(::GetFocus(), "One\r");
  m_driver.TypeBurst(Window(), "\rTwo\r");
  m_driver.Pump();
  ASSERT_EQ(Topics().size(), 3u);
  CMapObject* one = nullptr;
  CMapObject* two = nullptr;
  for (CMapObject* topic : Topics()) {
    if (topic->GetText() == CString("One")) one = topic;
    if (topic->GetText() == CString("Two")) two = topic;
  }
  ASSERT_TRUE(one != nullptr && two != nullptr);
  ASSERT_GT(BoxOf(two).top, BoxOf(one).top) << "Two lies below One";
  const CDoubleRect oneBefore = BoxOf(one);
  const CDoubleRect twoBefore = BoxOf(two);

  m_view->ClearSelection(-1);
  m_view->AddToSelection(two, 1, 1);
  m_view->SetFocus();
  m_driver.Pump();
  constexpr int kSteps = 12;
  for (int i = 0; i < kSteps; ++i) m_frame->SendMessage(WM_COMMAND, kIncreaseFontSize, 0);
  m_driver.Pump();
  ASSERT_GT(BoxOf(two).bottom - BoxOf(two).top, 1.3 * (twoBefore.bottom - twoBefore.top)) << "the text grew";
  EXPECT_FALSE(Overlap(SubtreeFrame(one), SubtreeFrame(two)));

  for (int i = 0; i < kSteps; ++i) m_frame->SendMessage(WM_COMMAND, kUndo, 0);
  m_driver.Pump();
  EXPECT_NEAR(BoxOf(one).bottom, oneBefore.bottom, 0.01);
  EXPECT_NEAR(BoxOf(one).top, oneBefore.top, 0.01);
  EXPECT_NEAR(BoxOf(two).top, twoBefore.top, 0.01);
  EXPECT_NEAR(BoxOf(two).bottom, twoBefore.bottom, 0.01);
}

TEST_F(NewUserPath, KeysTypedRightAfterADialogClosesReachTheMap) {
  // Page > Add asks for the new page's name; the user confirms with Enter and
  // types the new page's theme at once.
  ASSERT_NO_FATAL_FAILURE(Start());
  m_view->SetFocus();
  m_driver.Pump();
  m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [](HWND, const CString&) -> INT_PTR { return IDOK; });
  m_frame->SendMessage(WM_COMMAND, CPlexarView::ID_PAGE_ADD, 0);
  m_driver.Pump();
  ASSERT_EQ(m_document->m_Drawing.GetPageCount(), 2);
  EXPECT_EQ(::GetFocus(), Window());
  m_driver.TypeBurst(::GetFocus(), "Plan B");
  // Enter breaks a theme's line; Escape ends the edit.
  m_driver.PressKey(::GetFocus(), VK_ESCAPE);
  m_driver.Pump();
  EXPECT_EQ(m_view->m_pEditedShape, nullptr);
  CMapObject* root = m_document->m_Drawing.GetPage(1)->GetRootGroup();
  ASSERT_EQ(root->GetMemberCount(), 1);
  EXPECT_EQ(root->GetMember(0)->GetText(), CString("Plan B"));
}

// A zoom typed over the one the box shows, ended with Return, is the zoom
// the map is shown at; the box then shows it as a percentage.
TEST_F(NewUserPath, AZoomTypedIntoTheZoomBoxAppliesOnReturn) {
  ASSERT_NO_FATAL_FAILURE(Start());
  CComboEx* combo = m_frame->m_pZoomCombo;
  ASSERT_NE(combo, nullptr);
  ASSERT_DOUBLE_EQ(m_view->m_dZoom, 1.0);
  m_driver.Click(combo->GetSafeHwnd(), POINT{8, 6});
  m_driver.Pump();
  combo->SetEditSel(0, -1);
  m_driver.TypeText(GetFocus(), "50");
  m_driver.Pump();
  m_driver.PressKey(GetFocus(), VK_RETURN);
  m_driver.Pump();
  EXPECT_DOUBLE_EQ(m_view->m_dZoom, 0.5);
  CString shown;
  combo->GetCurText(shown);
  EXPECT_EQ(shown, CString("50%"));
  EXPECT_EQ(GetFocus(), Window());
}

// Once the last map is closed the zoom and font boxes no longer show that
// map's zoom and font: they show what they showed before any map was open.
TEST_F(NewUserPath, ClosingTheLastMapPutsTheZoomAndFontBoxesBackAsTheProgramStarted) {
  ASSERT_NO_FATAL_FAILURE(Start());
  CComboEx* combo = m_frame->m_pZoomCombo;
  ASSERT_NE(combo, nullptr);
  CString atStart;
  combo->GetLBText(CMainFrame::kStartZoomEntry, atStart);
  ASSERT_TRUE(m_view->SetZoom(0.01));
  m_view->UpdateZoomCombo();
  m_driver.Pump();
  CString shown;
  combo->GetCurText(shown);
  ASSERT_EQ(shown, CString("1%"));
  m_view->UpdateFontCombos();
  m_driver.Pump();
  CString face;
  CString size;
  m_frame->m_pFontNameCombo->GetCurText(face);
  m_frame->m_pFontSizeCombo->GetCurText(size);
  ASSERT_FALSE(face.IsEmpty());
  ASSERT_FALSE(size.IsEmpty());
  m_document->SetModifiedFlag(FALSE);
  m_frame->SendMessage(WM_COMMAND, ID_FILE_CLOSE, 0);
  m_driver.Pump();
  ASSERT_TRUE(m_app->GetOpenDocuments().empty());
  combo->GetCurText(shown);
  EXPECT_EQ(shown, atStart);
  m_frame->m_pFontNameCombo->GetCurText(face);
  m_frame->m_pFontSizeCombo->GetCurText(size);
  EXPECT_TRUE(face.IsEmpty()) << static_cast<const char*>(face);
  EXPECT_TRUE(size.IsEmpty()) << static_cast<const char*>(size);
  m_document = nullptr;
  m_view = nullptr;
}
