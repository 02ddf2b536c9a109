// The map view's hyperlinks: editing with its undo step and the copy on a
// topic's body, opening each kind (document, program, address, page) with
// nothing run before the user agreed, removing, and Search the Internet.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/CDrawing.h"
#include "core/CUndoList.h"
#include "core/PathsAndLinks.h"
#include "dialogs/CHyperlinkDialog.h"
#include "tests/support/ScriptedDialog.h"
#include "document/LoadText.h"
#include "mapstructure/CMapOperations.h"
#include "objects/mapobject/EditUndoRecords.h"
#include "platform/base/Paths.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/controls/ControlTypes.h"
#include "resources/resource.h"
#include "tests/mapstructure/BranchMasters.h"
#include "tests/view/HyperlinkSupport.h"
#include "view/mapview/LinkTargets.h"

namespace {

using link_support::LinkFixture;

class Hyperlinks : public LinkFixture {
 protected:
  // The script and the failure switch belong to the dialog's factory and not to this fixture, so
  // they would otherwise carry over into the next test.
  void TearDown() override {
    ScriptDialog<CHyperlinkDialog>(nullptr);
    CDialogFactory<CHyperlinkDialog>::SetCreationFails(false);
    LinkFixture::TearDown();
  }
  // The dialog answers OK with this kind and target.
  void AnswerDialog(int kind, const char* target) {
    // Kind and target are captured by value because the script runs later, when the dialog opens.
    // Only the pointer to the target is copied, so the text must live until then; the tests pass
    // literals.
    ScriptDialog<CHyperlinkDialog>([kind, target](CHyperlinkDialog& dialog) {
      dialog.m_LinkKind = kind;
      dialog.m_Target = target;
      return static_cast<INT_PTR>(IDOK);
    });
  }
  // Puts a link on the object directly, without the view, so no undo step arises and
  // m_DblClickAction keeps its value. The old link is deleted first, which makes a pointer from an
  // earlier call on the same object invalid.
  CHyperlink* LinkOn(CMapObject* object, int kind, const char* target) {
    delete object->m_pHyperlink;
    object->m_pHyperlink = new CHyperlink;
    object->m_pHyperlink->m_Kind = kind;
    object->m_pHyperlink->SetTarget(target);
    return object->m_pHyperlink;
  }
};

// ---- Edit ----

TEST_F(Hyperlinks, EditSetsOrResetsTheFollowLinkActionAndUndoRestoresLinkAndAction) {
  // Action 5 follows the link at a double click. The rows cover going to 5 (2 becomes 5), leaving
  // it (5 becomes 2 when the dialog answers kind -1) and staying at 5.
  struct Case {
    const char* what;
    int oldAction;
    bool oldLink;
    int kind;
    int action;
  } cases[] = {
      {"a new link makes a double click follow it", 2, false, 3, 5},
      {"no link stops a double click that followed the old one", 5, true, -1, 2},
      {"a link on an object that already follows one", 5, true, 2, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CShapeObject* box = AddBox(m_root, 500, 500);
    box->m_DblClickAction = c.oldAction;
    if (c.oldLink) LinkOn(box, 3, "http://old.example/");
    SelectOnly(box);
    // Counted after the box and its old link are in place, so that the difference below belongs to
    // the edit alone.
    const int steps = UndoSteps();
    AnswerDialog(c.kind, "http://new.example/");
    m_view->EditHyperlink(nullptr);

    // Holds for kind -1 too: choosing no link leaves a link object with that kind on the box, not
    // a null pointer.
    ASSERT_NE(box->m_pHyperlink, nullptr);
    EXPECT_EQ(box->m_pHyperlink->m_Kind, c.kind);
    EXPECT_EQ(box->m_pHyperlink->m_Target, CString("http://new.example/"));
    EXPECT_EQ(box->m_DblClickAction, c.action);
    // Link and action must share one step; with two, the single Undo below would bring back only
    // one of them.
    ASSERT_EQ(UndoSteps(), steps + 1);

    m_document->Undo();
    EXPECT_EQ(box->m_DblClickAction, c.oldAction);
    if (c.oldLink) {
      ASSERT_NE(box->m_pHyperlink, nullptr);
      EXPECT_EQ(box->m_pHyperlink->m_Target, CString("http://old.example/"));
    } else {
      // A box that had no link must return to a null pointer, not to an empty link object.
      EXPECT_EQ(box->m_pHyperlink, nullptr);
    }
  }
}

TEST_F(Hyperlinks, EditFillsTheDialogWithTheLinkAndChangesNothingOnCancelOrFailedCreation) {
  CShapeObject* box = AddBox(m_root, 500, 500);
  CHyperlink* link = LinkOn(box, 4, "");
  // A page link names its page by id, while the dialog works with an index. The first page is
  // used, so the dialog should see 0.
  link->m_PageId = m_document->m_Drawing.GetPageId(0);
  SelectOnly(box);
  const int steps = UndoSteps();
  int seenKind = 0;
  // Starts at a value that differs from the expected index 0, so the check fails if the script
  // never ran.
  int seenPage = -2;
  ScriptDialog<CHyperlinkDialog>([&](CHyperlinkDialog& dialog) {
    seenKind = dialog.m_LinkKind;
    seenPage = dialog.m_SelectedPage;
    return static_cast<INT_PTR>(IDCANCEL);
  });
  m_view->EditHyperlink(nullptr);
  EXPECT_EQ(seenKind, 4);
  EXPECT_EQ(seenPage, 0) << "the page id goes to the dialog as its index";
  // Compares the pointer, not the content: cancelling must leave the very same link object, not an
  // equal copy.
  EXPECT_EQ(box->m_pHyperlink, link);
  EXPECT_EQ(UndoSteps(), steps);

  // From here the dialog cannot be created at all, so the script above no longer plays a part.
  CDialogFactory<CHyperlinkDialog>::SetCreationFails(true);
  m_view->EditHyperlink(nullptr);
  EXPECT_EQ(box->m_pHyperlink, link);
  EXPECT_EQ(UndoSteps(), steps);
  // The list covers both attempts: the cancelled one said nothing, and the failed creation gave
  // exactly one message.
  EXPECT_EQ(m_prompt.Texts(), std::vector<std::string>{LoadText(IDS_OUT_OF_MEMORY).Str()});
}

TEST_F(Hyperlinks, TheRealDialogGivesALinkThatUndoTakesAwayAndRedoBrings) {
  CShapeObject* box = AddBox(m_root, 500, 500);
  SelectOnly(box);
  const int steps = UndoSteps();
  // No script is set here, so the real dialog runs and is worked through its controls: choose the
  // Internet kind, type the target, press OK.
  m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [](HWND dialog, const CString&) -> INT_PTR {
    ::SendMessage(::GetDlgItem(dialog, IDC_LINK_INTERNET), BM_CLICK, 0, 0);
    ::SetDlgItemText(dialog, IDC_LINK_TARGET, "www.example.org");
    ::SendMessage(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    return IDOK;
  });
  m_view->OnInsertHyperlink();
  ASSERT_NE(box->m_pHyperlink, nullptr);
  EXPECT_EQ(box->m_pHyperlink->m_Kind, 3);
  // The target is stored as typed. The missing scheme is added only on opening, as the address
  // test below shows.
  EXPECT_EQ(box->m_pHyperlink->m_Target, CString("www.example.org"));
  EXPECT_EQ(box->m_DblClickAction, 5);
  EXPECT_EQ(UndoSteps(), steps + 1);
  m_document->Undo();
  EXPECT_EQ(box->m_pHyperlink, nullptr);
  // The link is read from the box again after Redo, since Undo had set the pointer to null.
  m_document->Redo();
  ASSERT_NE(box->m_pHyperlink, nullptr);
  EXPECT_EQ(box->m_pHyperlink->m_Target, CString("www.example.org"));
  EXPECT_EQ(box->m_DblClickAction, 5);
}

TEST_F(Hyperlinks, EditOnATopicCopiesTheLinkToItsBodyMemberByElementType) {
  // A topic with three members and no text figure: the link goes on the topic and
  // its copy on the body, the first member for types 2 to 11 and the third
  // for 12 to 17.
  for (const auto& [type, body] : {std::pair{5, 0}, std::pair{13, 2}}) {
    SCOPED_TRACE(type);
    auto* topic = Add(m_root, new CGroupObject, 800, 800, 300, 200);
    std::vector<CGroupObject*> members;
    // Member i becomes the topic's i-th child, so the body index in the pair counts from 0: type 5
    // expects the link on members[0], type 13 on members[2].
    for (int i = 0; i < 3; ++i) members.push_back(Add(topic, new CGroupObject, 100 + 50 * i, 100, 40, 40));
    topic->SetElementType(type);
    SelectOnly(topic);
    AnswerDialog(2, "C:\\tools\\run.exe");
    m_view->EditHyperlink(nullptr);

    ASSERT_NE(topic->m_pHyperlink, nullptr);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      if (i == body) {
        ASSERT_NE(members[i]->m_pHyperlink, nullptr);
        // The body needs a link object of its own. Each object's link is deleted separately, so a
        // shared pointer would be freed twice.
        EXPECT_NE(members[i]->m_pHyperlink, topic->m_pHyperlink);
        EXPECT_EQ(members[i]->m_pHyperlink->m_Target, CString("C:\\tools\\run.exe"));
      } else {
        EXPECT_EQ(members[i]->m_pHyperlink, nullptr);
      }
    }
    // One Undo has to clear both the topic's link and the copy on its body.
    m_document->Undo();
    EXPECT_EQ(topic->m_pHyperlink, nullptr);
    EXPECT_EQ(members[body]->m_pHyperlink, nullptr);
  }
}

// ---- Open ----

class OpenLinks : public Hyperlinks {
 protected:
  // Builds a small disk in a temporary folder and maps drive C: and the UNC root onto it, so that
  // links written as Windows paths reach real files. The process id in the folder's name keeps
  // test runs at the same time apart.
  void SetUp() override {
    Hyperlinks::SetUp();
    namespace fs = std::filesystem;
    m_drive = fs::temp_directory_path() / ("tessivo-links-" + std::to_string(::getpid()));
    fs::create_directories(m_drive / "bin");
    fs::create_directories(m_drive / "maps" / "docs");
    fs::create_directories(m_drive / "shared");
    fs::create_directories(m_drive / "unc" / "srv" / "pub");
    WriteFile(m_drive / "bin" / "prog", "#!/bin/sh\n");
    ::chmod((m_drive / "bin" / "prog").c_str(), 0755);
    WriteFile(m_drive / "maps" / "docs" / "notes.txt", "notes\n");
    WriteFile(m_drive / "shared" / "plan.txt", "plan\n");
    WriteFile(m_drive / "unc" / "srv" / "pub" / "list.txt", "list\n");
    // From here C:\bin\prog stands for bin/prog below m_drive, and \\srv\pub\list.txt for
    // unc/srv/pub/list.txt.
    SetDriveRoot('C', m_drive.string());
    SetUncRoot((m_drive / "unc").string());
    // Relative links start from the folder of this path, C:\maps; the map file itself is not
    // written to the disk.
    m_document->m_strPathName = "C:\\maps\\map.pxd";
    m_box = AddBox(m_root, 500, 500);
    SelectOnly(m_box);
  }
  // The path mappings are set through free functions and outlast the fixture, so they are cleared
  // here, before the folder they point to is deleted.
  void TearDown() override {
    SetDriveRoot('C', "");
    SetUncRoot("");
    std::filesystem::remove_all(m_drive);
    Hyperlinks::TearDown();
  }
  static void WriteFile(const std::filesystem::path& path, const char* text) { std::ofstream(path) << text; }
  // The path on the real disk, which is what the starter and the launcher are expected to receive
  // instead of the Windows form.
  std::string Native(const char* relative) { return (m_drive / relative).string(); }

  std::filesystem::path m_drive;
  CShapeObject* m_box = nullptr;
};

TEST_F(OpenLinks, ProgramLinksSplitOnACopyAndRunOnlyAfterTheUserSawTheCommand) {
  // confirmed is the command line shown to the user, with each part in quotes; started is the same
  // command as separate arguments without them. For the first row the user sees "-x" and "two
  // words" quoted, and the starter gets -x and two words.
  struct Case {
    const char* what;
    const char* target;
    bool agree;
    std::vector<std::string> confirmed;
    std::vector<std::vector<std::string>> started;
    std::vector<std::string> opened;
  } cases[] = {
      {"a quoted program with arguments", "\"C:\\bin\\prog\" -x \"two words\"", true,
       {"\"" + Native("bin/prog") + "\" \"-x\" \"two words\""},
       {{Native("bin/prog"), "-x", "two words"}},
       {}},
      {"an unquoted program", "C:\\bin\\prog notes.txt", true,
       {"\"" + Native("bin/prog") + "\" \"notes.txt\""},
       {{Native("bin/prog"), "notes.txt"}},
       {}},
      {"the user refuses: asked once, nothing runs", "C:\\bin\\prog -x", false,
       {"\"" + Native("bin/prog") + "\" \"-x\""},
       {},
       {}},
      {"an unclosed quote: the whole text is the file, which is not there", "\"C:\\bin\\prog -x", true, {}, {}, {}},
      {"a relative document below the map's folder", "docs\\notes.txt", true, {}, {}, {Native("maps/docs/notes.txt")}},
      {"a relative one that climbs", "..\\shared\\plan.txt", true, {}, {}, {Native("shared/plan.txt")}},
      {"a drive path", "C:\\shared\\plan.txt", true, {}, {}, {Native("shared/plan.txt")}},
      {"a UNC path", "\\\\srv\\pub\\list.txt", true, {}, {}, {Native("unc/srv/pub/list.txt")}},
  };
  // All rows share one fixture, so the recorders are emptied first; otherwise the calls of one row
  // would count in the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_confirmations.clear();
    m_starter.calls.clear();
    m_launcher.targets.clear();
    m_prompt.shown.clear();
    m_agree = c.agree;
    LinkOn(m_box, 2, c.target);
    m_view->OpenHyperlink(nullptr);
    EXPECT_EQ(m_confirmations, c.confirmed);
    EXPECT_EQ(m_starter.calls, c.started);
    EXPECT_EQ(m_launcher.targets, c.opened);
    // Splitting off the arguments must work on a copy, or the second opening of the same link
    // would find only part of its target.
    EXPECT_EQ(m_box->m_pHyperlink->m_Target, CString(c.target)) << "the stored target is never changed";
    // The question a refusal answered is all the user sees of it.
    const bool failed = c.agree && c.started.empty() && c.opened.empty();
    // Only the unclosed quote counts as failed: the user agrees, yet nothing starts or opens, so
    // one message is due. In the refusal row agree is false, which makes failed false and expects
    // none.
    EXPECT_EQ(m_prompt.shown.size(), failed ? 1u : 0u) << "a failure is reported once, a refusal not at all";
  }
}

TEST_F(OpenLinks, AddressesGoToTheBrowserAsOneArgumentAndOtherSchemesAreRefused) {
  m_settings.browser = "C:\\bin\\prog";
  // A null in passed marks an address that must be refused: a foreign scheme, a leading dash that
  // a browser could read as an option, or a line break inside the address.
  struct Case {
    const char* target;
    const char* passed;
  } cases[] = {
      {"https://example.org/a b", "https://example.org/a b"},
      {"www.example.org", "http://www.example.org"},
      {"mailto:someone@example.org", "mailto:someone@example.org"},
      {"javascript:alert(1)", nullptr},
      {"file:///etc/passwd", nullptr},
      {"-remote http://example.org", nullptr},
      {"http://example.org/\nrm", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    m_starter.calls.clear();
    m_prompt.shown.clear();
    LinkOn(m_box, 3, c.target);
    m_view->OpenHyperlink(nullptr);
    if (c.passed != nullptr) {
      // Exactly two elements, the browser and the address. The space in the first row must not
      // split the address into two arguments.
      EXPECT_EQ(m_starter.calls, (std::vector<std::vector<std::string>>{{Native("bin/prog"), c.passed}}));
      EXPECT_TRUE(m_prompt.shown.empty());
    } else {
      EXPECT_TRUE(m_starter.calls.empty());
      // A refused address is not dropped silently: the user gets one message and no program
      // starts.
      EXPECT_EQ(m_prompt.shown.size(), 1u);
    }
  }
  // Checked after the loop because neither list is emptied in it. With a browser configured, the
  // desktop's opener is not used, and a refused address does not open the preferences.
  EXPECT_TRUE(m_launcher.targets.empty());
  EXPECT_TRUE(m_application.preferencePages.empty());

  // A browser the user would not let start is not reported as failing.
  m_agree = false;
  // The last row of the loop was refused and left its message behind, which would spoil the check
  // that follows.
  m_prompt.shown.clear();
  LinkOn(m_box, 3, "https://example.org");
  m_view->OpenHyperlink(nullptr);
  EXPECT_TRUE(m_starter.calls.empty());
  EXPECT_TRUE(m_prompt.shown.empty());
  EXPECT_TRUE(m_application.preferencePages.empty());
  m_agree = true;

  // Without a configured browser the desktop's opener takes the address.
  m_settings.browser = "";
  LinkOn(m_box, 3, "www.example.org");
  m_view->OpenHyperlink(nullptr);
  EXPECT_EQ(m_launcher.targets, std::vector<std::string>{"http://www.example.org"});
  // An unusable browser the user did not fix: nothing starts.
  m_application.browserUsable = FALSE;
  // Removes the address recorded by the opening just before, so that an empty list proves the
  // second one launched nothing.
  m_launcher.targets.clear();
  m_view->OpenHyperlink(nullptr);
  EXPECT_TRUE(m_launcher.targets.empty());
}

TEST_F(OpenLinks, DocumentLinksOpenThroughTheApplicationFromTheMapsFolder) {
  // The target is relative to the map, so C:\maps and docs\other.pxd give C:\maps\docs\other.pxd.
  // The second target names a drive and is passed on unchanged.
  CHyperlink* link = LinkOn(m_box, 1, "docs\\other.pxd");
  link->m_OpenAtPage = 1;
  link->m_PageName = "Plans";
  m_view->OpenHyperlink(nullptr);
  // This frees the first link, so the pointer named link must not be used from here on.
  LinkOn(m_box, 1, "C:\\elsewhere\\third.pxt");
  m_view->OpenHyperlink(nullptr);
  // The application receives the Windows form of the path, not the one on the real disk. The
  // second link sets no page name, hence the bar with nothing behind it.
  EXPECT_EQ(m_application.opened,
            (std::vector<std::string>{"C:\\maps\\docs\\other.pxd|Plans", "C:\\elsewhere\\third.pxt|"}));
  // Neither opened: only the map document is reported, with 33115.
  EXPECT_EQ(m_prompt.Texts(), std::vector<std::string>{LoadText(IDS_LINKED_FILE_NOT_OPENED).Str()});
}

TEST_F(OpenLinks, APageLinkToADocumentFoundFurtherUpReachesTheOpenerWithItsPageName) {
  // Answers true, unlike the application double, so this test follows the successful way and
  // expects no message. A dash would show that the page name came as a null pointer.
  struct PageRecordingOpener : IDocumentOpener {
    bool OpenFileByType(const CString& path, const char* pageName, int) override {
      opened.push_back(path.Str() + "|" + (pageName != nullptr ? pageName : "-"));
      return true;
    }
    std::vector<std::string> opened;
  } opener;
  SetDocumentOpener(&opener);
  // The file lies only in the root of drive C:. The link asks for Archive\plan.pxd and the map is
  // in C:\maps, so the search has to climb one folder and drop Archive to find C:\plan.pxd.
  WriteFile(m_drive / "plan.pxd", "map\n");
  CHyperlink* link = LinkOn(m_box, 1, "Archive\\plan.pxd");
  link->m_OpenAtPage = 1;
  link->m_PageName = "Budget";
  m_view->OpenHyperlink(nullptr);
  // Taken out before the checks, since opener is a local object and must not stay installed after
  // the test.
  SetDocumentOpener(nullptr);
  EXPECT_EQ(opener.opened, std::vector<std::string>{"C:\\plan.pxd|Budget"});
  EXPECT_TRUE(m_prompt.Texts().empty());
}

TEST_F(OpenLinks, APageLinkToAPageThatIsGoneSays33111AndNoLinkOpensTheDialog) {
  CHyperlink* link = LinkOn(m_box, 4, "");
  // An id that stands for a page that is no longer in the map.
  link->m_PageId = 12345;
  m_view->OpenHyperlink(nullptr);
  EXPECT_EQ(m_prompt.Texts(), std::vector<std::string>{LoadText(IDS_PAGE_NOT_OPENED).Str()});

  delete m_box->m_pHyperlink;
  // The pointer must become null after the delete, because a null link is what makes the next
  // opening ask through the dialog.
  m_box->m_pHyperlink = nullptr;
  int dialogs = 0;
  ScriptDialog<CHyperlinkDialog>([&](CHyperlinkDialog&) {
    ++dialogs;
    return static_cast<INT_PTR>(IDCANCEL);
  });
  m_view->OpenHyperlink(nullptr);
  EXPECT_EQ(dialogs, 1);
}

TEST_F(OpenLinks, SearchTheInternetStartsTheBrowserAndReportsAFailureInThreeSteps) {
  m_settings.browser = "C:\\bin\\prog";
  m_settings.searcher = "https://search.example/?q=";
  m_view->OnSearchInternet();
  // The configured search address goes to the browser unchanged, as its single argument.
  EXPECT_EQ(m_starter.calls, (std::vector<std::vector<std::string>>{{Native("bin/prog"), "https://search.example/?q="}}));
  EXPECT_EQ(m_confirmations.size(), 1u);

  // The starter's result is an error number, with 0 for success; the first message below is the
  // system's text for it.
  m_starter.answer = ENOENT;
  m_view->OnSearchInternet();
  // The failure is told in order: the system's reason, then the advice to check the browser, and
  // after that preferences page 2 opens. The list also shows that the successful search before
  // gave no message.
  EXPECT_EQ(m_prompt.Texts(), (std::vector<std::string>{std::strerror(ENOENT), LoadText(IDS_CHECK_DEFAULT_BROWSER).Str()}));
  EXPECT_EQ(m_application.preferencePages, std::vector<int>{2});
}

// ---- Remove ----

class TopicLinks : public Hyperlinks {
 protected:
  // A failed ASSERT here keeps the test body from running, so the tests may use m_topic without
  // checking it. The topic is made by the map operations, which therefore have to be installed
  // first.
  void SetUp() override {
    Hyperlinks::SetUp();
    ASSERT_TRUE(m_masters.Loaded());
    m_ops = InstallMapOperations();
    m_theme = AddBox(m_root, 500, 400);
    m_theme->SetElementType(1);
    m_topic = m_ops->AddTopic(m_theme, 1);
    ASSERT_NE(m_topic, nullptr);
  }
  void TearDown() override {
    m_view->ClearSelection(-1);
    RemoveMapOperations(m_ops);
    Hyperlinks::TearDown();
  }
  branch_masters::BranchMasters m_masters;
  CMapOperations* m_ops = nullptr;
  CShapeObject* m_theme = nullptr;
  CMapObject* m_topic = nullptr;
};

TEST_F(TopicLinks, RemoveOnATopicTakesTheLinkFromItsTextFigureAndBodyAndUndoBringsThemBack) {
  m_topic->SetHyperlinkFromText("http://example.org/", 3);
  // Figure and body are fetched before the removal and used again after Undo, so Undo must restore
  // the links on these same objects and not on replacements.
  CMapObject* figure = m_topic->GetTextFigure();
  CMapObject* body = m_topic->GetTopicBody();
  ASSERT_NE(figure, nullptr);
  ASSERT_NE(figure->m_pHyperlink, nullptr);
  ASSERT_EQ(m_topic->m_DblClickAction, 5);
  SelectOnly(m_topic);
  const int steps = UndoSteps();

  m_view->RemoveHyperlink(nullptr);
  EXPECT_EQ(m_topic->GetHyperlink(), nullptr);
  EXPECT_EQ(figure->m_pHyperlink, nullptr);
  // A topic may have no separate body, so the check runs only if there is one.
  if (body != nullptr) EXPECT_EQ(body->m_pHyperlink, nullptr);
  EXPECT_NE(m_topic->m_DblClickAction, 5);
  // Links on several objects and the double click action all go in one step, which the single Undo
  // below relies on.
  EXPECT_EQ(UndoSteps(), steps + 1);
  EXPECT_EQ(m_prompt.Texts(), std::vector<std::string>{LoadText(IDS_HYPERLINK_REMOVED).Str()});

  m_document->Undo();
  ASSERT_NE(figure->m_pHyperlink, nullptr);
  EXPECT_EQ(figure->m_pHyperlink->m_Target, CString("http://example.org/"));
  // The body can be the text figure itself, whose link has just been checked.
  if (body != nullptr && body != figure) EXPECT_NE(body->m_pHyperlink, nullptr);
  EXPECT_EQ(m_topic->m_DblClickAction, 5);

  // Now there is a link again; with none, 33107 and no step.
  m_prompt.shown.clear();
  CShapeObject* plain = AddBox(m_root, 1500, 1500);
  SelectOnly(plain);
  // Counted after the plain box is added, so an unchanged value shows that a removal without a
  // link records nothing.
  const int before = UndoSteps();
  m_view->RemoveHyperlink(nullptr);
  EXPECT_EQ(m_prompt.Texts(), std::vector<std::string>{LoadText(IDS_HYPERLINK_MISSING).Str()});
  EXPECT_EQ(UndoSteps(), before);
}

TEST_F(TopicLinks, EditOnATopicPutsTheLinkOnItsTextFigureWithACopyOnItsBody) {
  SelectOnly(m_topic);
  AnswerDialog(3, "http://example.org/");
  m_view->EditHyperlink(nullptr);
  CMapObject* figure = m_topic->GetTextFigure();
  ASSERT_NE(figure, nullptr);
  ASSERT_NE(figure->m_pHyperlink, nullptr);
  // The topic answers with its text figure's link, the same object and not a copy. This differs
  // from the topic without a text figure above, which holds the link itself.
  EXPECT_EQ(m_topic->GetHyperlink(), figure->m_pHyperlink);
  EXPECT_EQ(m_topic->m_DblClickAction, 5);
  CMapObject* body = m_topic->GetTopicBody();
  // A copy can be expected only on a body that exists and is not the figure.
  if (body != nullptr && body != figure) {
    ASSERT_NE(body->m_pHyperlink, nullptr);
    EXPECT_EQ(body->m_pHyperlink->m_Target, CString("http://example.org/"));
  }
}

// ---- Reading targets ----

TEST(LinkTargets, AbsoluteTargetsAndTheSplitOfProgramLinks) {
  // Without quotes the text splits at the first space, so docs\a b.txt gives the file docs\a and
  // the parameter b.txt. A closed pair of quotes keeps the spaces and is removed. An unclosed one
  // stays in the file name and nothing is split off, yet the target still counts as absolute.
  struct Case {
    const char* target;
    bool absolute;
    const char* file;
    const char* parameters;
  } cases[] = {
      {"C:\\x", true, "C:\\x", ""},
      {"\\\\srv\\x", true, "\\\\srv\\x", ""},
      {"..\\x", false, "..\\x", ""},
      {"docs\\a b.txt", false, "docs\\a", "b.txt"},
      {"\"C:\\Program Files\\p.exe\" -a b", true, "C:\\Program Files\\p.exe", "-a b"},
      {"\"C:\\p.exe\"", true, "C:\\p.exe", ""},
      {"\"C:\\p.exe -a", true, "\"C:\\p.exe -a", ""},
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(IsAbsoluteLinkTarget(c.target), c.absolute);
    CString file;
    CString parameters;
    SplitProgramTarget(c.target, file, parameters);
    EXPECT_EQ(file, CString(c.file));
    EXPECT_EQ(parameters, CString(c.parameters));
  }
  // The folder is joined with a backslash and the two dots stay in the result; they are not worked
  // out here.
  EXPECT_EQ(ResolveLinkTarget("C:\\maps", "..\\x"), CString("C:\\maps\\..\\x"));
  // With no folder the target comes back alone, without a backslash in front that would turn it
  // into a path from the root.
  EXPECT_EQ(ResolveLinkTarget("", "x"), CString("x"));
  // An absolute target ignores the folder, even when it is on another drive.
  EXPECT_EQ(ResolveLinkTarget("C:\\maps", "D:\\x"), CString("D:\\x"));
}

}  // namespace
