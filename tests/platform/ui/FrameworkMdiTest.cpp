// MDI: child frames per document, activation switching the menu bar to
// the document type's, the Window menu's list, and arranging children.
#include "platform/ui/framework/CMDIChildWnd.h"
#include "platform/ui/framework/CMDIFrameWnd.h"
#include "platform/ui/SysCommands.h"
#include "platform/ui/SystemMetrics.h"
#include "tests/platform/ui/FrameworkFixture.h"

namespace fw {
namespace {

// Checks a main frame that holds several document windows: which child is active, which menu bar
// shows, and where the children lie. The fixture registers a note and a sketch template that
// differ only in their resource ID, so a change of menu, title or file extension must come from
// that ID. Tests open untitled documents through a template, find a document's child window
// through its first view, then drive the frame by direct calls, posted-in messages or simulated
// mouse input. Most geometry checks take a rectangle before an action and compare it with one
// taken afterwards.
class FrameworkMdi : public FrameworkTest {
 protected:
  // Both templates are registered before the frame is loaded. m_pMainWnd is set only when
  // LoadFrame succeeds, so a failed load shows up as a null main window.
  FrameworkMdi() {
    m_note = new CMultiDocTemplate(kNoteTypeId, RUNTIME_CLASS(CNoteDoc), RUNTIME_CLASS(CMDIChildWnd),
                                   RUNTIME_CLASS(CNoteView));
    m_sketch = new CMultiDocTemplate(kSketchTypeId, RUNTIME_CLASS(CNoteDoc), RUNTIME_CLASS(CMDIChildWnd),
                                     RUNTIME_CLASS(CNoteView));
    m_app.AddDocTemplate(m_note);
    m_app.AddDocTemplate(m_sketch);
    m_main = new CMDIFrameWnd;
    if (m_main->LoadFrame(kMainFrameId)) m_app.m_pMainWnd = m_main;
  }
  // Goes from document to first view to the frame around it. The result is null when the document
  // is null, has no view, or sits in a frame that is not an MDI child.
  static CMDIChildWnd* ChildOf(CDocument* document) {
    CView* view = FirstView(document);
    return view ? dynamic_cast<CMDIChildWnd*>(view->GetParentFrame()) : nullptr;
  }
  // The first title is enough to tell the bars apart here: the sketch bar starts with "&Sketch",
  // the others with "&File".
  std::string FirstMenuTitle() const {
    char text[64] = {};
    GetMenuString(GetMenu(m_main->GetSafeHwnd()), 0, text, sizeof text, MF_BYPOSITION);
    return text;
  }

  CMultiDocTemplate* m_note;
  CMultiDocTemplate* m_sketch;
  CMDIFrameWnd* m_main;
};

TEST_F(FrameworkMdi, ActivationSwitchesTheDocumentTypesMenu) {
  ASSERT_EQ(m_app.m_pMainWnd, m_main);
  // With no document open, the frame shows its own default menu.
  EXPECT_EQ(GetMenu(m_main->GetSafeHwnd()), m_main->GetDefaultMenu());
  // A null path makes a new untitled document. Its title is the type's name with a running number,
  // which each template counts for itself: Note1, then Sketch1.
  CDocument* note = m_note->OpenDocumentFile(nullptr);
  CDocument* sketch = m_sketch->OpenDocumentFile(nullptr);
  ASSERT_NE(note, nullptr);
  ASSERT_NE(sketch, nullptr);
  EXPECT_STREQ(note->GetTitle(), "Note1");
  EXPECT_EQ(m_main->MDIGetActive(), ChildOf(sketch));
  EXPECT_EQ(GetMenu(m_main->GetSafeHwnd()), m_sketch->m_hMenuShared);
  EXPECT_EQ(FirstMenuTitle(), "&Sketch");
  EXPECT_STREQ(m_driver.WindowText(m_main->GetSafeHwnd()), "Test App - Sketch1");

  // Going back to the note must change menu, active document and caption together, without any
  // document being opened or closed.
  m_main->MDIActivate(ChildOf(note));
  EXPECT_EQ(GetMenu(m_main->GetSafeHwnd()), m_note->m_hMenuShared);
  EXPECT_EQ(m_main->GetActiveDocument(), note);
  EXPECT_STREQ(m_driver.WindowText(m_main->GetSafeHwnd()), "Test App - Note1");

  // Commands go to the active child's view and document first.
  Log().clear();
  SendMessage(m_main->GetSafeHwnd(), WM_COMMAND, kViewCommand, 0);
  EXPECT_EQ(Log(), std::vector<std::string>{"view"});

  // Destroying the active child hands activation to the remaining one, and the menu bar follows it
  // to the sketch type.
  ChildOf(note)->DestroyWindow();
  EXPECT_EQ(m_main->MDIGetActive(), ChildOf(sketch));
  EXPECT_EQ(GetMenu(m_main->GetSafeHwnd()), m_sketch->m_hMenuShared);
  // Closing the last document must bring back the default menu as well as destroy the document
  // objects.
  m_app.CloseAllDocuments(FALSE);
  EXPECT_EQ(LiveDocuments(), 0);
  EXPECT_EQ(m_main->MDIGetActive(), nullptr);
  EXPECT_EQ(GetMenu(m_main->GetSafeHwnd()), m_main->GetDefaultMenu());
}

TEST_F(FrameworkMdi, FilesDroppedOnTheFrameOpenAsDocuments) {
  std::vector<std::string> paths;
  for (const char* name : {"one.tnt", "two.tnt"}) {
    auto* doc = static_cast<CNoteDoc*>(m_note->OpenDocumentFile(nullptr));
    ASSERT_NE(doc, nullptr);
    // Each file holds its own name as text, so the check at the end can tell which file was
    // loaded.
    doc->m_text = name;
    paths.push_back(PathOf(name));
    ASSERT_TRUE(doc->DoSave(paths.back().c_str()));
  }
  // Closed first so that the drop has to load the files from disk, and so that the final count of
  // 2 covers only the dropped ones.
  m_app.CloseAllDocuments(FALSE);
  m_main->DragAcceptFiles();
  // The drop lands on the MDI client window although DragAcceptFiles was called on the frame, so
  // the frame must take files dropped on its inner area too.
  ASSERT_TRUE(m_driver.DropFiles(m_main->GetMDIClient()->GetSafeHwnd(), POINT{10, 10}, paths));
  CMDIChildWnd* active = m_main->MDIGetActive();
  ASSERT_NE(active, nullptr);
  auto* last = static_cast<CNoteDoc*>(active->GetActiveDocument());
  ASSERT_NE(last, nullptr);
  EXPECT_STREQ(last->GetPathName(), paths[1].c_str()) << "opened in order, the last one in front";
  EXPECT_STREQ(last->m_text, "two.tnt");
  EXPECT_EQ(LiveDocuments(), 2);
}

TEST_F(FrameworkMdi, WindowMenuListsTheChildrenAndActivates) {
  CDocument* first = m_note->OpenDocumentFile(nullptr);
  CDocument* second = m_note->OpenDocumentFile(nullptr);
  ASSERT_NE(second, nullptr);
  // The popup is looked up in the bar now showing, which is the note type's because a note is
  // active.
  HMENU window = m_main->GetWindowMenuPopup(GetMenu(m_main->GetSafeHwnd()));
  ASSERT_NE(window, nullptr);
  // Sent by hand because no menu is really opened; the list of children is filled in on this
  // message. The 2 is the popup's position in the note bar: File 0, Edit 1, Window 2.
  SendMessage(m_main->GetSafeHwnd(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(window), 2);
  // The empty string is the separator between the resource's own items and the list of children.
  const std::vector<std::string> expected{"&Cascade", "&Tile", "", "&1 Note1", "&2 Note2"};
  EXPECT_EQ(MenuTexts(window), expected);
  // Children take consecutive IDs in list order, so the second and active one has the first ID
  // plus 1 and carries the check mark.
  EXPECT_TRUE(GetMenuState(window, AFX_IDM_FIRST_MDICHILD + 1, MF_BYCOMMAND) & MF_CHECKED);

  // Choosing an entry of the list arrives as an ordinary command with that child's ID, here the
  // first.
  SendMessage(m_main->GetSafeHwnd(), WM_COMMAND, AFX_IDM_FIRST_MDICHILD, 0);
  EXPECT_EQ(m_main->MDIGetActive(), ChildOf(first));
  // With two children, next moves from the first to the second and previous moves back again.
  m_main->MDINext();
  EXPECT_EQ(m_main->MDIGetActive(), ChildOf(second));
  m_main->MDIPrev();
  EXPECT_EQ(m_main->MDIGetActive(), ChildOf(first));
}

TEST_F(FrameworkMdi, ArrangesAndMaximisesChildren) {
  CDocument* first = m_note->OpenDocumentFile(nullptr);
  CDocument* second = m_note->OpenDocumentFile(nullptr);
  CRect client;
  m_main->GetMDIClient()->GetClientRect(&client);

  // Vertical tiling makes columns side by side: the two widths add up to the client width, each
  // column has the full height, and the second starts where the first ends.
  m_main->MDITile(MDITILE_VERTICAL);
  CRect a;
  CRect b;
  ChildOf(first)->GetWindowRect(&a);
  ChildOf(second)->GetWindowRect(&b);
  EXPECT_EQ(a.Width() + b.Width(), client.Width());
  EXPECT_EQ(a.Height(), client.Height());
  EXPECT_EQ(b.left, a.right);

  m_main->MDIMaximize(ChildOf(first));
  BOOL maximized = FALSE;
  EXPECT_EQ(m_main->MDIGetActive(&maximized), ChildOf(first));
  EXPECT_TRUE(maximized);
  // A maximised child's client area fills the whole MDI client area, so neither border nor caption
  // takes any room from it.
  ChildOf(first)->GetClientRect(&a);
  EXPECT_EQ(a.Size(), client.Size());
  m_main->MDIActivate(ChildOf(second));
  EXPECT_TRUE(ChildOf(second)->IsZoomed()) << "the maximised state passes to the newly active child";

  // Cascading has to end the maximised state, since the children can only be offset from each
  // other when they are restored.
  m_main->MDICascade();
  m_main->MDIGetActive(&maximized);
  EXPECT_FALSE(maximized);
  ChildOf(first)->GetWindowRect(&a);
  ChildOf(second)->GetWindowRect(&b);
  EXPECT_NE(a.TopLeft(), b.TopLeft());
}

TEST_F(FrameworkMdi, CascadeAndTileLeaveMinimisedChildrenInTheirRow) {
  CDocument* first = m_note->OpenDocumentFile(nullptr);
  CDocument* second = m_note->OpenDocumentFile(nullptr);
  CDocument* third = m_note->OpenDocumentFile(nullptr);
  ASSERT_NE(third, nullptr);
  ::SendMessage(ChildOf(first)->GetSafeHwnd(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  ASSERT_TRUE(ChildOf(first)->IsIconic());
  CRect icon;
  // Taken before any arranging, as the place the minimised child must still have after each of the
  // three arrangements. Both rectangles are in screen coordinates and can be compared directly.
  ChildOf(first)->GetWindowRect(&icon);
  CRect area;
  m_main->GetMDIClient()->GetWindowRect(&area);

  for (const char* how : {"cascade", "tile across", "tile down"}) {
    const std::string name = how;
    // "tile across" stacks the windows in rows and "tile down" sets them in columns.
    if (name == "cascade") m_main->MDICascade();
    else m_main->MDITile(name == "tile across" ? MDITILE_HORIZONTAL : MDITILE_VERTICAL);
    EXPECT_TRUE(ChildOf(first)->IsIconic()) << how;
    CRect now;
    ChildOf(first)->GetWindowRect(&now);
    EXPECT_EQ(now, icon) << how;
    // The others share the area above the row of minimised children.
    for (CDocument* open : {second, third}) {
      CRect rect;
      ChildOf(open)->GetWindowRect(&rect);
      EXPECT_FALSE(ChildOf(open)->IsIconic()) << how;
      EXPECT_LE(rect.bottom, icon.top) << how;
      EXPECT_GE(rect.top, area.top) << how;
    }
  }
  // The loop's last pass was "tile down", so the two open children are now columns. Reordering the
  // list above would break the width check below.
  CRect a;
  CRect b;
  ChildOf(second)->GetWindowRect(&a);
  ChildOf(third)->GetWindowRect(&b);
  CRect inside;
  m_main->GetMDIClient()->GetClientRect(&inside);
  EXPECT_EQ(a.Width() + b.Width(), inside.Width()) << "two columns share the width";
}

TEST_F(FrameworkMdi, AFrameGivenTheKeyboardHandsItToTheActiveView) {
  // The main window takes the keyboard when it is activated again after a
  // floating tool window had it: the keys go on to the map's view.
  CDocument* first = m_note->OpenDocumentFile(nullptr);
  CDocument* second = m_note->OpenDocumentFile(nullptr);
  ASSERT_NE(second, nullptr);
  // Activates the child that was not opened last, so a frame that simply gave the keyboard to the
  // newest view would fail.
  m_main->MDIActivate(ChildOf(first));
  ::SetFocus(nullptr);
  // The focus was cleared just before, so it can only reach the view through the frame passing it
  // on.
  m_main->SetFocus();
  EXPECT_EQ(::GetFocus(), FirstView(first)->GetSafeHwnd());
  // A child frame passes the keyboard to its own view in the same way.
  ChildOf(second)->SetFocus();
  EXPECT_EQ(::GetFocus(), FirstView(second)->GetSafeHwnd());
}

TEST_F(FrameworkMdi, TheAreaBehindTheChildrenIsTheWorkspaceColour) {
  m_main->ShowWindow(SW_SHOW);
  HWND client = m_main->GetMDIClient()->GetSafeHwnd();
  // No document is open, so nothing covers the client area at this point.
  EXPECT_EQ(m_driver.Pixel(client, 20, 20), GetSysColor(COLOR_APPWORKSPACE));
}

TEST_F(FrameworkMdi, RestoredChildrenAreWorkedByTheirCaptions) {
  CDocument* first = m_note->OpenDocumentFile(nullptr);
  CDocument* second = m_note->OpenDocumentFile(nullptr);
  ASSERT_NE(second, nullptr);
  // Cascading leaves both children restored, each with a caption and border to click on.
  m_main->MDICascade();
  CMDIChildWnd* a = ChildOf(first);
  CMDIChildWnd* b = ChildOf(second);
  const int frame = GetSystemMetrics(SM_CXFRAME);
  const int caption = GetSystemMetrics(SM_CYCAPTION);
  const int button = GetSystemMetrics(SM_CXSIZE) - 2;
  CRect window;
  CRect client;
  a->GetWindowRect(&window);
  a->GetClientRect(&client);
  // The height lost to the frame is one border at the top, one at the bottom and the caption.
  EXPECT_EQ(client.Height(), window.Height() - 2 * frame - caption);
  const int top = -caption / 2;  // the caption, in client coordinates
  // Finds the middle of the button in client coordinates, measured from the right edge. For a
  // window 300 wide with a border of 4 and buttons 16 wide, x is 300 - 8 - 4 - 16 - 8 = 264. The
  // close button's middle, used at the end, is then 282 and the minimise button's 248.
  auto maximizeButton = [&](CMDIChildWnd* child) {
    CRect rect;
    child->GetWindowRect(&rect);
    return POINT{rect.Width() - 2 * frame - 4 - button - button / 2, top};
  };

  // A press on the inactive child's caption makes it active; dragging it moves it.
  ASSERT_EQ(m_main->MDIGetActive(), b);
  m_driver.MouseDown(a->GetSafeHwnd(), POINT{30, top});
  EXPECT_EQ(m_main->MDIGetActive(), a);
  m_driver.MouseMove(a->GetSafeHwnd(), POINT{70, top + 50}, MK_LBUTTON);
  m_driver.MouseUp(a->GetSafeHwnd(), POINT{70, top + 50});
  CRect moved;
  a->GetWindowRect(&moved);
  // The pointer went from (30, top) to (70, top + 50), so the window must have moved by exactly 40
  // and 50.
  EXPECT_EQ(moved.TopLeft(), window.TopLeft() + CPoint(40, 50));
  // A press in the other's client area activates it too.
  m_driver.Click(b->GetSafeHwnd(), POINT{5, 5});
  EXPECT_EQ(m_main->MDIGetActive(), b);

  // Its maximise button maximises it; another child then takes the
  // maximised state and this one goes back to where it was.
  CRect placeB;
  // Kept from before the maximising, to check that the child returns to this place once it loses
  // the maximised state.
  b->GetWindowRect(&placeB);
  m_driver.Click(b->GetSafeHwnd(), maximizeButton(b));
  BOOL maximized = FALSE;
  EXPECT_EQ(m_main->MDIGetActive(&maximized), b);
  EXPECT_TRUE(maximized);
  m_main->MDIActivate(a);
  EXPECT_TRUE(a->IsZoomed());
  EXPECT_FALSE(b->IsZoomed());
  CRect now;
  b->GetWindowRect(&now);
  EXPECT_EQ(now, placeB);
  // The maximised child has no caption: the main frame's menu bar carries
  // its buttons, and its restore button puts it back where it was moved to.
  CRect mainRect;
  m_main->GetWindowRect(&mainRect);
  CPoint origin(0, 0);
  m_main->ClientToScreen(&origin);
  // The restore button is the middle one of three at the right end of the menu bar, half a menu
  // height below the window's top edge. Subtracting origin turns the screen position into the
  // client coordinates that Click takes.
  const POINT restore{mainRect.right - 4 - button - button / 2 - origin.x,
                      mainRect.top + GetSystemMetrics(SM_CYMENU) / 2 - origin.y};
  // Hit testing takes screen coordinates, so origin is added back. HTMENU confirms that the point
  // lies on the menu bar before it is clicked.
  EXPECT_EQ(::SendMessage(m_main->GetSafeHwnd(), WM_NCHITTEST, 0,
                          MAKELPARAM(restore.x + origin.x, restore.y + origin.y)),
            HTMENU);
  m_driver.Click(m_main->GetSafeHwnd(), restore);
  m_main->MDIGetActive(&maximized);
  EXPECT_FALSE(maximized);
  a->GetWindowRect(&now);
  EXPECT_EQ(now, moved);

  // Minimised, it is its caption along the bottom; restored, it is back in its place.
  m_driver.Click(a->GetSafeHwnd(), POINT{now.Width() - 2 * frame - 4 - 2 * button - button / 2, top});
  EXPECT_TRUE(a->IsIconic());
  CRect icon;
  a->GetWindowRect(&icon);
  CRect area;
  m_main->GetMDIClient()->GetWindowRect(&area);
  // All that is left of a minimised child is its caption and the borders above and below it.
  EXPECT_EQ(icon.Height(), caption + 2 * frame);
  EXPECT_LE(icon.bottom, area.bottom);
  EXPECT_GT(icon.top, area.top + area.Height() / 2);
  ::SendMessage(a->GetSafeHwnd(), WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(a->IsIconic());
  a->GetWindowRect(&now);
  EXPECT_EQ(now, moved);

  // The close button closes the document the window shows.
  CRect rect;
  // Measured again because the button's position is worked out from the current width.
  a->GetWindowRect(&rect);
  m_driver.Click(a->GetSafeHwnd(), POINT{rect.Width() - 2 * frame - 2 - button / 2, top});
  // Two documents were open; closing this window must destroy only its own and activate the other
  // child.
  EXPECT_EQ(LiveDocuments(), 1);
  EXPECT_EQ(m_main->MDIGetActive(), ChildOf(second));
}

TEST_F(FrameworkMdi, OpeningByTypeAndAlreadyOpenFiles) {
  const std::string path = PathOf("s.tsk");
  CDocument* sketch = m_sketch->OpenDocumentFile(nullptr);
  ASSERT_TRUE(sketch->DoSave(path.c_str()));
  // A path that is already open gives back the same document object, not a second one loaded from
  // the file.
  EXPECT_EQ(m_app.OpenDocumentFile(path.c_str()), sketch);
  // Closed so that the next call must load the file. Both templates use CNoteDoc, so only the
  // extension can lead to the sketch template.
  m_app.CloseAllDocuments(FALSE);
  CDocument* reopened = m_app.OpenDocumentFile(path.c_str());
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->GetDocTemplate(), m_sketch) << "the extension picks the template";
  EXPECT_EQ(m_app.GetOpenDocumentCount(), 1);
}

}  // namespace
}  // namespace fw
