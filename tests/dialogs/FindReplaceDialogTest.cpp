// Find and Replace: matching in a text, the histories and options in the
// registry, the dialog's enabling and keys run with a scripted user, and
// the search over small documents with its undo steps.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CUndoList.h"
#include "dialogs/CMapFindReplaceDialog.h"
#include "document/CPlexarDoc.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/CodePage.h"
#include "platform/shell/Registry.h"
#include "platform/shell/RegistryStore.h"
#include "platform/shell/Resources.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/framework/CWinApp.h"
#include "resources/resource.h"
#include "tests/document/DocumentFakes.h"
#include "tests/support/SectionBuilders.h"

namespace {

// ---- matching ----

TEST(FindInText, MatchesOnCharactersAndWordsAsTheOptionsSay) {
  // Each row is one search and the byte offset it must give, or -1 for no match.
  struct Case {
    const char* text;
    const char* pattern;
    // -1 starts at the near end for the direction, so "ab" in "abab" is found at 0 forwards and at
    // 2 backwards. Forwards a match may begin at start itself; backwards it must begin before it,
    // which is why start 2 gives 0 and not 2.
    int start;
    BOOL matchCase, wholeWord, backwards;
    // In page 932 a lead byte takes the next byte with it, and a match may begin only where a
    // character does. Offsets still count bytes: after one two-byte character the A lies at 2. The
    // rows split that text into two literals because the final A would otherwise be read as one
    // more hex digit of the escape.
    UINT codePage;
    int expected;
  };
  const Case cases[] = {
      {"cat, bobcat and cat_", "cat", -1, 0, 1, 0, 1252, 0},
      {"cat, bobcat and cat_", "cat", 1, 0, 1, 0, 1252, 16},  // "bobcat" is no word; '_' separates
      {"cat, bobcat and cat_", "cat", 1, 0, 0, 0, 1252, 8},
      {"strasse", "STRASSE", -1, 0, 0, 0, 1252, 0},
      {"strasse", "STRASSE", -1, 1, 0, 0, 1252, -1},
      {"abab", "ab", -1, 0, 0, 1, 1252, 2},
      {"abab", "ab", 2, 0, 0, 1, 1252, 0},
      {"abab", "ba", 2, 0, 0, 1, 1252, 1},  // a match found backwards may run past the start
      {"caf\xe9 x", "caf", -1, 0, 1, 0, 1252, -1},  // bytes from 0x80 belong to words
      {"\xe0la", "\xc0LA", -1, 0, 0, 0, 1252, 0},    // accented letters upper-cased in the page
      {"\x83\x41", "A", -1, 1, 0, 0, 932, -1},       // 'A' is the trail byte of a katakana
      {"\x83\x41" "A", "A", -1, 1, 0, 0, 932, 2},
      {"\x83\x41" "A", "A", -1, 1, 0, 1, 932, 2},
      {"x\x83", "\x83", -1, 1, 0, 0, 932, 1},  // a lone lead byte at the end is a character of its own
      {"abc", "", -1, 0, 0, 0, 1252, -1},
      {"ab", "abc", -1, 0, 0, 0, 1252, -1},
      {"abc", "c", 99, 0, 0, 0, 1252, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "'" << c.text << "' / '" << c.pattern << "' from " << c.start);
    EXPECT_EQ(CMapFindReplaceDialog::FindInText(c.text, c.pattern, c.start, c.matchCase, c.wholeWord, c.backwards,
                                                c.codePage),
              c.expected);
  }
}

// Texts whose characters are all one byte are matched where they lie;
// random ones, in a single-byte page and in a double-byte page they hold no
// lead byte of, answer as the plain reading of the rule does: upper-case
// copies of both, every byte a character, words bounded by separators.
TEST(FindInText, TextsOfSingleByteCharactersMatchAsTheirUpperCaseCopies) {
  // Tells separators for the model below. The alphabets used hold no others than these, and bytes
  // from 0x80 count as parts of words.
  const auto separator = [](unsigned char c) {
    return c < 0x80 && (c == ' ' || c == ',' || c == '_' || c == '\t');
  };
  const auto plain = [&](const std::string& text, const std::string& pattern, int start, BOOL matchCase,
                         BOOL wholeWord, BOOL backwards, UINT codePage) {
    CString t(text.c_str()), p(pattern.c_str());
    if (!matchCase) {
      // Upper-casing goes by the page: 0xE0 becomes 0xC0 in 1252, so the two match when case is
      // ignored.
      t.MakeUpper(codePage);
      p.MakeUpper(codePage);
    }
    const int n = t.GetLength(), m = p.GetLength();
    if (m == 0 || m > n) return -1;
    // A negative start becomes the near end for the direction, and one past the end becomes n.
    // With a text of 4 bytes, 99 becomes 4: nothing is left forwards, while backwards the first
    // position tried is 3.
    if (start < 0 || start > n) start = start < 0 ? (backwards ? n : 0) : n;
    const auto at = [&](int i) {
      // The range is checked before the compare, because the backwards loop begins at start - 1,
      // where the pattern may no longer fit. With n = 4 and m = 2, position 3 is refused and 2 is
      // the first real candidate.
      if (i < 0 || i + m > n || t.Mid(i, m) != p) return false;
      // The neighbours are read from the original text while the compare uses the upper-cased
      // copy. This holds because the characters are single bytes, so both have the same positions,
      // and upper-casing leaves separators alone.
      return !wholeWord || ((i == 0 || separator(static_cast<unsigned char>(text[i - 1]))) &&
                            (i + m == n || separator(static_cast<unsigned char>(text[i + m]))));
    };
    if (!backwards) {
      for (int i = start; i + m <= n; ++i)
        if (at(i)) return i;
    } else {
      // Begins one before start, so a match at start itself is not found again, though a match may
      // reach across it.
      for (int i = start - 1; i >= 0; --i)
        if (at(i)) return i;
    }
    return -1;
  };
  // 0xE0 and 0xC0 are one letter in two cases in 1252; 0xC0 is a
  // character of one byte in 932, where 0xE0 would lead two. The pattern
  // may hold a character of two bytes that the text lacks.
  std::mt19937 random(11);
  const auto word = [&](int most, const std::string& alphabet) {
    // The length runs from 0 to most, so empty texts and empty patterns come up too.
    std::string text(random() % (most + 1), ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    return text;
  };
  // The generator has a fixed seed, so a failing round comes back with the same inputs in the next
  // run.
  for (int round = 0; round < 3000; ++round) {
    const UINT codePage = random() % 2 != 0 ? 1252 : 932;
    const std::string alphabet = codePage == 1252 ? "aAbB ,_\xe0\xc0" : "aAbB ,_\xc0";
    std::string source = word(12, alphabet);
    std::string pattern = word(3, alphabet);
    // The text's alphabets hold no 0x83, so these patterns must not be found; they check that a
    // two-byte character in the pattern alone does no harm.
    if (round % 50 == 0) pattern += "\x83\x41";
    // Patterns longer than any room kept for them on the stack.
    if (round % 97 == 0) {
      // Text and pattern are 70 bytes each and differ only in case, so they match only when case
      // is ignored. This replaces both strings, including a two-byte character just added: in
      // round 0 both conditions hold.
      source = std::string(69, 'A') + "b";
      pattern = std::string(69, 'a') + "B";
    }
    // Gives -2 to 14, which for texts of up to 12 bytes covers starts before, inside and past the
    // end.
    const int start = static_cast<int>(random() % 17) - 2;
    const BOOL matchCase = random() % 2, wholeWord = random() % 2, backwards = random() % 2;
    SCOPED_TRACE(testing::Message() << "'" << source << "' / '" << pattern << "' from " << start << " case "
                                    << matchCase << " word " << wholeWord << " back " << backwards << " page "
                                    << codePage);
    ASSERT_EQ(CMapFindReplaceDialog::FindInText(source.c_str(), pattern.c_str(), start, matchCase, wholeWord,
                                                backwards, codePage),
              plain(source, pattern, start, matchCase, wholeWord, backwards, codePage));
  }
}

// ---- histories and placement ----

TEST(FindReplaceHistory, ThirtyLinesWithLineBreaksInsideItemsKeptOnTheirLine) {
  CStringArray find;
  find.Add("abc");
  find.Add("two\nlines");
  CStringArray replace;
  CStringArray path;
  path.Add("/maps");
  const CString text = CMapFindReplaceDialog::BuildHistoryText(find, replace, path);
  // The layout is ten lines each for find, replace and path. Two find texts leave 8 empty lines,
  // the empty replace history adds 10, which makes the 18, and one path is followed by 9 more: 30
  // line feeds in all.
  const std::string expected = "abc\ntwo lines\n" + std::string(18, '\n') + "/maps\n" + std::string(9, '\n');
  EXPECT_EQ(std::string(text, text.GetLength()), expected);

  CStringArray find2, replace2, path2;
  CMapFindReplaceDialog::SplitHistoryText(text, find2, replace2, path2);
  // Empty lines fill up a history and are not items, so two texts come back and not ten. The line
  // break in the second one was turned into a space when the text was built and does not return.
  ASSERT_EQ(find2.GetSize(), 2);
  EXPECT_EQ(find2[1], CString("two lines"));
  EXPECT_EQ(replace2.GetSize(), 0);
  ASSERT_EQ(path2.GetSize(), 1);
  EXPECT_EQ(path2[0], CString("/maps"));

  // Only the first thirty lines count; text after the last line feed is
  // not a line.
  CStringArray f3, r3, p3;
  CMapFindReplaceDialog::SplitHistoryText(CString(std::string(30, '\n').c_str()) + "extra\nmore", f3, r3, p3);
  EXPECT_EQ(f3.GetSize() + r3.GetSize() + p3.GetSize(), 0);
}

TEST(FindReplacePlacement, StoredCornersAreMovedIntoTheWorkArea) {
  const RECT screen{0, 0, 1600, 1000};
  struct Case {
    POINT stored;
    POINT expected;
  };
  // A window of 400 by 200 on a screen of 1600 by 1000 can have its corner at 1200, 800 at most.
  // The last row uses the largest and the smallest int, where adding the window's size to the
  // stored corner would overflow. The smallest is written as a subtraction because 2147483648 does
  // not fit an int.
  const Case cases[] = {{{100, 200}, {100, 200}},
                        {{-5000, 50}, {0, 50}},
                        {{1590, 990}, {1200, 800}},
                        {{2147483647, -2147483647 - 1}, {1200, 0}}};
  for (const Case& c : cases) {
    const POINT corner = CMapFindReplaceDialog::ClampIntoWorkArea(c.stored, SIZE{400, 200}, screen);
    EXPECT_EQ(corner.x, c.expected.x);
    EXPECT_EQ(corner.y, c.expected.y);
  }
}

// ---- the dialog with a scripted user ----

// A map view that shows the page it is sent to and keeps the marked object.
class FindReplaceTestView : public docfakes::RecordingMapView {
 public:
  // The base records the call first, so an index without a page still shows up in calls while the
  // view stays on its old page.
  void GoToPage(int index) override {
    RecordingMapView::GoToPage(index);
    CMapPage* page = drawing != nullptr ? drawing->GetPage(index) : nullptr;
    if (page == nullptr) return;
    pageIndex = index;
    shown = page->GetRootGroup();
    context->SetCurrentPage(page);
  }
  void SetMarkedObject(CMapObject* object) override { marked = object; }
  void ScrollIntoView(CMapObject* object) override { scrolled.push_back(object); }
  // Holds the latest object passed in, and is null again once the dialog clears the mark.
  CMapObject* marked = nullptr;
  std::vector<CMapObject*> scrolled;
};

// Gives each test a registry store of its own and a document with a view, and drives the dialog
// one modal turn at a time. A test that works on pages calls MakePages first and adds its shapes
// after that, since AddShape needs the page's root group. Run then opens a new dialog, so whatever
// a second Run finds has come through the registry store or the document.
class FindReplaceDialogTest : public ::testing::Test {
 protected:
  FindReplaceDialogTest() {
    AfxSetResourceTables(&TessivoResourceTables());
    // The store that was in use is kept and put back by the destructor, so the options and
    // histories written here stay out of other tests.
    m_previousStore = AfxSetRegistryStore(&m_store);
    // Whether the dialog has been opened before is remembered beyond a single dialog object.
    // Without this reset the result would depend on the tests that ran earlier.
    CMapFindReplaceDialog::ResetFirstOpening();
    m_document = std::make_unique<CPlexarDoc>();
    // A document of this framework deletes itself when its last view goes, unless this is off. The
    // unique_ptr owns this one, and removing the view would otherwise lead to a second delete.
    m_document->m_bAutoDelete = FALSE;
  }
  ~FindReplaceDialogTest() override {
    // The counter is static, so a failure set up by one test would carry over to the next.
    CMapFindReplaceDialog::s_nFailReplacementAfter = -1;
    // The view is a member and outlives the document, so it is taken off the document's list
    // first. The flag is needed because one test has already removed the view itself.
    if (m_viewAdded) m_document->RemoveView(&m_view);
    m_document.reset();
    AfxSetRegistryStore(m_previousStore);
    AfxSetResourceTables(nullptr);
    // CollectMessages queues more answers than a test may use; those left over are taken off here,
    // or they would answer boxes of the next test.
    while (UiTestDriver::NextScriptedAnswer(UiTestDriver::Prompt::MessageBox, nullptr)) {
    }
  }

  // The document gets pages and the view, which shows page 0.
  void MakePages(int count) {
    docfakes::ReplacePages(m_document->m_Drawing, m_context, count);
    // The view needs its drawing and context before GoToPage, which looks up the page in the one
    // and sets it as current in the other.
    m_view.drawing = &m_document->m_Drawing;
    m_view.context = &m_context;
    m_document->AddView(&m_view);
    m_viewAdded = true;
    m_view.GoToPage(0);
  }
  CMapObject* Root(int page) { return m_document->m_Drawing.GetPage(page)->GetRootGroup(); }
  // A shape of the element type with a text and a note, in front of the
  // page's other objects.
  CShapeObject* AddShape(int page, const char* text, const char* note = "", int elementType = 2) {
    auto* shape = docfakes::AddMember<CShapeObject>(Root(page));
    SetPlainText(*shape->m_TextBlock, text);
    // The element type sits in the upper 16 bits of m_TypeWord and the lower 16 are kept: type 2
    // gives 0x0002 followed by the old low word.
    shape->m_TypeWord = (static_cast<UINT>(elementType) << 16) | (shape->m_TypeWord & 0xFFFF);
    shape->Extras().m_Description = note;
    shape->SetPageContext(&m_context);
    return shape;
  }
  static CString TextOf(CShapeObject* shape) { return shape->m_TextBlock->GetText(); }
  CUndoList* Undo() { return m_document->m_Drawing.GetUndoList(); }

  static HWND Item(HWND dialog, int id) { return ::GetDlgItem(dialog, id); }
  static bool Enabled(HWND dialog, int id) { return ::IsWindowEnabled(Item(dialog, id)) != FALSE; }
  static bool Checked(HWND dialog, int id) { return ::SendMessage(Item(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
  // BM_SETCHECK sends no click notification, so the dialog's handler for the box does not run. The
  // tests rely on the dialog reading the box when a command runs or when it closes.
  static void Check(HWND dialog, int id, bool on) {
    ::SendMessage(Item(dialog, id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  static void Click(HWND dialog, int id) { ::SendMessage(Item(dialog, id), BM_CLICK, 0, 0); }
  // Typing into a box: its text, then the edit change the box reports.
  static void Type(HWND dialog, int id, const char* text) {
    ::SetDlgItemText(dialog, id, text);
    ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_EDITCHANGE), reinterpret_cast<LPARAM>(Item(dialog, id)));
  }
  static int Count(HWND dialog, int id) { return static_cast<int>(::SendMessage(Item(dialog, id), CB_GETCOUNT, 0, 0)); }
  static std::string ItemText(HWND dialog, int id, int index) {
    char text[512] = {};
    ::SendMessage(Item(dialog, id), CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    return text;
  }
  // The next message boxes are answered OK and kept.
  void CollectMessages(int count = 4) {
    // count is the number of answers made ready, not the number of messages expected; a test
    // checks m_messages for that.
    for (int i = 0; i < count; ++i)
      m_driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [this](HWND, const CString& text) -> INT_PTR {
        m_messages.push_back(text.Str());
        return IDOK;
      });
  }

  // Opens a new dialog for a single turn. That turn ends in IDCANCEL, so the options and histories
  // found afterwards were stored by a dialog that was cancelled, not confirmed. A null view stands
  // for having no map window.
  INT_PTR Run(IDocMapView* view, const std::function<void(HWND, CMapFindReplaceDialog&)>& user) {
    CMapFindReplaceDialog dialog(view, nullptr);
    m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND hwnd, const CString&) -> INT_PTR {
      user(hwnd, dialog);
      return IDCANCEL;
    });
    return dialog.DoModal();
  }

  // Answers 0xFFFFFFFF when the key or value is absent, is not REG_BINARY or is not 4 bytes long,
  // so a badly stored option cannot pass for an option that is 0 or 1.
  DWORD StoredOption(const char* name) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, CMapFindReplaceDialog::kRegistryKey, 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS)
      return 0xFFFFFFFF;
    BYTE bytes[4] = {};
    DWORD type = 0;
    DWORD size = 4;
    const LONG result = RegQueryValueEx(key, name, nullptr, &type, bytes, &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_BINARY || size != 4) return 0xFFFFFFFF;
    // The bytes are stored lowest first, so 01 00 00 00 reads as 1.
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<DWORD>(bytes[3]) << 24);
  }
  // Size and type are parameters so that a test can also write values the dialog has to turn down.
  void StoreOption(const char* name, DWORD value, DWORD size = 4, DWORD type = REG_BINARY) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, CMapFindReplaceDialog::kRegistryKey, 0, nullptr, 0, KEY_SET_VALUE,
                             nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // Eight bytes, the upper four zero, so that a size of 8 still reads inside the array.
    const BYTE bytes[8] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
                           static_cast<BYTE>(value >> 24)};
    RegSetValueEx(key, name, 0, type, bytes, size);
    RegCloseKey(key);
  }

  UiTestDriver m_driver;
  CWinApp m_app;
  CRegistryStore m_store;
  CRegistryStore* m_previousStore = nullptr;
  std::unique_ptr<CPlexarDoc> m_document;
  CPageContext m_context;
  FindReplaceTestView m_view;
  bool m_viewAdded = false;
  std::vector<std::string> m_messages;
};

TEST_F(FindReplaceDialogTest, FirstOpeningOfARunTakesTheDefaultsLaterOnesTheStoredOptions) {
  MakePages(1);
  // Stored before the first opening to show that it goes by the defaults: both boxes must be off
  // although the registry says 1.
  StoreOption("FINDREPLACEWORD", 1);
  StoreOption("FINDREPLACEINFOLDER", 1);
  StoreOption("FINDREPLACECASE", 1, 8);  // a value of the wrong size is ignored
  Run(&m_view, [&](HWND dialog, CMapFindReplaceDialog&) {
    EXPECT_FALSE(Checked(dialog, IDC_FIND_WHOLE_WORD));
    EXPECT_FALSE(Checked(dialog, IDC_FIND_IN_FOLDER));
    EXPECT_TRUE(Checked(dialog, IDC_FIND_ALL_PAGES));
    EXPECT_TRUE(Checked(dialog, IDC_FIND_SUBFOLDERS));
    Check(dialog, IDC_FIND_MATCH_CASE, true);
  });
  // Closing writes what the boxes show, so the 1 stored above has become 0, and the case option,
  // stored with a wrong size, is replaced by a proper value.
  EXPECT_EQ(StoredOption("FINDREPLACEWORD"), 0u);
  EXPECT_EQ(StoredOption("FINDREPLACECASE"), 1u);
  EXPECT_EQ(StoredOption("FINDREPLACEPAGES"), 1u);

  // Set again because the first run wrote 0 over it. Match Case is not set here; it must come back
  // from what the first run stored.
  StoreOption("FINDREPLACEWORD", 1);
  StoreOption("FINDREPLACETEXTNOTES", 7, 4, REG_SZ);  // of the wrong type: off
  Run(&m_view, [&](HWND dialog, CMapFindReplaceDialog& shown) {
    EXPECT_TRUE(Checked(dialog, IDC_FIND_WHOLE_WORD));
    EXPECT_TRUE(Checked(dialog, IDC_FIND_MATCH_CASE));
    EXPECT_FALSE(Checked(dialog, IDC_FIND_TEXT_NOTES));
    EXPECT_EQ(shown.m_bTextNotes, 0);
  });
}

TEST_F(FindReplaceDialogTest, ButtonsFollowTheFindAndPathTextsNeverTheReplaceText) {
  MakePages(1);
  Run(&m_view, [&](HWND dialog, CMapFindReplaceDialog&) {
    const int commands[] = {IDC_FIND_NEXT, IDC_FIND_REPLACE, IDC_FIND_REPLACE_ALL};
    for (int id : commands) EXPECT_FALSE(Enabled(dialog, id));
    EXPECT_FALSE(Enabled(dialog, IDC_FIND_PATH)) << "collapsed with a map window";
    // A replace text alone must leave the three commands disabled; only the find text, typed next,
    // enables them.
    Type(dialog, IDC_FIND_REPLACE_TEXT, "y");
    for (int id : commands) EXPECT_FALSE(Enabled(dialog, id));
    Type(dialog, IDC_FIND_TEXT, "x");
    for (int id : commands) EXPECT_TRUE(Enabled(dialog, id));
    Type(dialog, IDC_FIND_TEXT, "");
    for (int id : commands) EXPECT_FALSE(Enabled(dialog, id));
  });
  // Without a map window In Folder is forced and the Path counts too.
  Run(nullptr, [&](HWND dialog, CMapFindReplaceDialog& shown) {
    EXPECT_TRUE(Checked(dialog, IDC_FIND_IN_FOLDER));
    EXPECT_EQ(shown.m_bInFolder, 1);
    EXPECT_TRUE(Enabled(dialog, IDC_FIND_PATH));
    EXPECT_FALSE(Enabled(dialog, IDC_FIND_LINKED));
    Type(dialog, IDC_FIND_TEXT, "x");
    // In a folder search the find text is not enough, and the command waits for a path.
    EXPECT_FALSE(Enabled(dialog, IDC_FIND_NEXT));
    Type(dialog, IDC_FIND_PATH, "/tmp");
    EXPECT_TRUE(Enabled(dialog, IDC_FIND_NEXT));
    CRect window;
    ::GetWindowRect(dialog, &window);
    // The dialog that needs the Path box opens at its full height, whereas the one with a map
    // window starts collapsed.
    EXPECT_EQ(window.Height(), shown.m_nFullHeight);
    EXPECT_LT(shown.m_nCollapsedHeight, shown.m_nFullHeight);
  });
}

TEST_F(FindReplaceDialogTest, HistoriesKeepTenTextsMostRecentFirstAndSurviveARestart) {
  MakePages(1);
  AddShape(0, "nothing to see");
  CollectMessages(16);
  Run(&m_view, [&](HWND dialog, CMapFindReplaceDialog&) {
    // Eleven different texts, as ABC and abc count as two. When x9 is added the history is full
    // and ABC, the oldest, drops out. The second abc is not added again but moves from the end to
    // the front, leaving abc, x9 down to x1.
    for (const char* text : {"ABC", "abc", "x1", "x2", "x3", "x4", "x5", "x6", "x7", "x8", "x9", "abc"}) {
      Type(dialog, IDC_FIND_TEXT, text);
      // The page holds none of these texts, so each press ends in a message; a text goes into the
      // history whether it was found or not.
      Click(dialog, IDC_FIND_NEXT);
    }
    ASSERT_EQ(Count(dialog, IDC_FIND_TEXT), 10);
    EXPECT_EQ(ItemText(dialog, IDC_FIND_TEXT, 0), "abc");
    EXPECT_EQ(ItemText(dialog, IDC_FIND_TEXT, 1), "x9");
    EXPECT_EQ(ItemText(dialog, IDC_FIND_TEXT, 9), "x1") << "ABC pushed out";
  });
  EXPECT_EQ(m_messages.size(), 12u);
  EXPECT_EQ(m_messages.front(), "No matches found");

  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Brightfold\\Plexar\\Tessivo\\FINDREPLACEDATA", 0,
                         KEY_QUERY_VALUE, &key),
            ERROR_SUCCESS);
  char stored[512] = {};
  DWORD size = sizeof stored;
  DWORD type = 0;
  // The histories lie in the unnamed default value of the key, hence the null name.
  ASSERT_EQ(RegQueryValueEx(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(stored), &size), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  // Ten find texts take the first ten lines; the empty replace and path histories add the other
  // 20.
  EXPECT_EQ(std::string(stored), "abc\nx9\nx8\nx7\nx6\nx5\nx4\nx3\nx2\nx1\n" + std::string(20, '\n'));

  // A second dialog object starts without items of its own, so the ten it shows were read from the
  // stored text.
  Run(&m_view, [&](HWND dialog, CMapFindReplaceDialog&) {
    EXPECT_EQ(Count(dialog, IDC_FIND_TEXT), 10);
    char shown[64] = {};
    ::GetDlgItemText(dialog, IDC_FIND_TEXT, shown, sizeof shown);
    EXPECT_EQ(std::string(shown), "abc") << "the most recent text is shown";
  });
}

TEST_F(FindReplaceDialogTest, EnterTogglesACheckBoxAndRunsFindNextFromTheReplaceBox) {
  MakePages(1);
  CShapeObject* hit = AddShape(0, "needle");
  Run(&m_view, [&](HWND dialog, CMapFindReplaceDialog&) {
    Type(dialog, IDC_FIND_TEXT, "needle");
    ::SetFocus(Item(dialog, IDC_FIND_MATCH_CASE));
    // The key goes through the dialog, which decides by the control that has the focus: on a check
    // box Enter toggles it and does not press a button.
    m_driver.PressKey(dialog, VK_RETURN);
    EXPECT_TRUE(Checked(dialog, IDC_FIND_MATCH_CASE));
    EXPECT_EQ(m_view.marked, nullptr) << "nothing ran";
    // With both texts filled in a replacement would be possible, so the unchanged text below shows
    // which command Enter chose.
    Type(dialog, IDC_FIND_REPLACE_TEXT, "pin");
    ::SetFocus(Item(dialog, IDC_FIND_REPLACE_TEXT));
    m_driver.PressKey(dialog, VK_RETURN);
    EXPECT_EQ(m_view.marked, hit) << "Find Next ran";
    EXPECT_EQ(TextOf(hit), CString("needle")) << "not Replace";
  });
  EXPECT_EQ(m_view.marked, nullptr) << "closing clears the mark";
}

TEST_F(FindReplaceDialogTest, MatchCaseWithEqualTextsReplacesNothingAndRecordsNoHistory) {
  MakePages(1);
  CShapeObject* shape = AddShape(0, "same");
  Run(&m_view, [&](HWND dialog, CMapFindReplaceDialog&) {
    // Match Case is what makes this pointless: without it "same" could also match "SAME", and
    // replacing that would change something.
    Check(dialog, IDC_FIND_MATCH_CASE, true);
    Type(dialog, IDC_FIND_TEXT, "same");
    Type(dialog, IDC_FIND_REPLACE_TEXT, "same");
    Click(dialog, IDC_FIND_REPLACE);
    Click(dialog, IDC_FIND_REPLACE_ALL);
    // Both commands give up before the texts are recorded, so the history stays empty as well.
    EXPECT_EQ(Count(dialog, IDC_FIND_TEXT), 0);
    EXPECT_EQ(m_view.marked, nullptr);
  });
  EXPECT_EQ(TextOf(shape), CString("same"));
  EXPECT_EQ(Undo()->GetSize(), 0);
}

// ---- the search ----

TEST_F(FindReplaceDialogTest, ReplaceTakesOneOccurrenceAPressEachItsOwnSetTextStep) {
  MakePages(1);
  CShapeObject* shape = AddShape(0, "a a a");
  Run(&m_view, [&](HWND dialog, CMapFindReplaceDialog&) {
    Type(dialog, IDC_FIND_TEXT, "a");
    Type(dialog, IDC_FIND_REPLACE_TEXT, "b");
    // Replace finds its own match, with no Find Next before it. The three presses take "a a a" to
    // "b a a", "b b a" and "b b b".
    Click(dialog, IDC_FIND_REPLACE);
    EXPECT_EQ(TextOf(shape), CString("b a a"));
    Click(dialog, IDC_FIND_REPLACE);
    Click(dialog, IDC_FIND_REPLACE);
  });
  EXPECT_EQ(TextOf(shape), CString("b b b"));
  ASSERT_EQ(Undo()->GetSize(), 3);
  EXPECT_GE(Undo()->GetUndoText().Find("Set Text"), 0) << Undo()->GetUndoText().Str();
  // Takes back the third press only, since each press has made a step of its own.
  m_document->Undo();
  EXPECT_EQ(TextOf(shape), CString("b b a"));
}

TEST_F(FindReplaceDialogTest, FindNextThenReplaceLeavesTheShownMatchAndReplacesTheNext) {
  MakePages(1);
  CShapeObject* later = AddShape(0, "cat");
  CShapeObject* front = AddShape(0, "Cat cat catalog");  // the front object comes first
  CollectMessages();
  Run(&m_view, [&](HWND dialog, CMapFindReplaceDialog&) {
    // Case does not count here, so the front text holds three matches, at 0, 4 and 8. Find Next
    // has shown that object, and Replace goes on to the object behind it, not to the next match
    // inside the same text.
    Type(dialog, IDC_FIND_TEXT, "cat");
    Click(dialog, IDC_FIND_NEXT);
    EXPECT_EQ(m_view.marked, front);
    ASSERT_FALSE(m_view.scrolled.empty());
    EXPECT_EQ(m_view.scrolled.back(), front);
    Type(dialog, IDC_FIND_REPLACE_TEXT, "dog");
    Click(dialog, IDC_FIND_REPLACE);
  });
  EXPECT_EQ(TextOf(front), CString("Cat cat catalog"));
  EXPECT_EQ(TextOf(later), CString("dog"));
}

TEST_F(FindReplaceDialogTest, FindNextOnTheShownPageLeavesThePageInPlace) {
  MakePages(2);
  CShapeObject* second = AddShape(0, "pin two");
  CShapeObject* first = AddShape(0, "pin one");
  CollectMessages();
  Run(&m_view, [&](HWND dialog, CMapFindReplaceDialog&) {
    Check(dialog, IDC_FIND_ALL_PAGES, false);
    Type(dialog, IDC_FIND_TEXT, "pin");
    // Clears what setting up the pages and opening the dialog recorded, so that calls holds only
    // what the presses do.
    m_view.calls.clear();
    Click(dialog, IDC_FIND_NEXT);
    EXPECT_EQ(m_view.marked, first);
    Click(dialog, IDC_FIND_NEXT);
    EXPECT_EQ(m_view.marked, second);
    // Going to the page shown already would lay it out anew at each press
    // and put back an old scroll position.
    EXPECT_TRUE(m_view.calls.empty()) << m_view.calls.front();
    // A view on another page is sent back to the page the search is on.
    m_view.GoToPage(1);
    m_view.calls.clear();
    Click(dialog, IDC_FIND_NEXT);
    EXPECT_EQ(m_view.calls, (std::vector<std::string>{"GoToPage 0"}));
    // The press before marked the second object, so the search has come round to the front again,
    // and without a message.
    EXPECT_EQ(m_view.marked, first);
  });
  EXPECT_TRUE(m_messages.empty());
}

// The walk gives up after as many steps as the page has objects. Going
// through the shapes of two top-level groups takes more steps than the
// page has top-level objects, and the shape it comes to last is still
// reached.
TEST_F(FindReplaceDialogTest, ShapesOfGroupsAreReachedPastTheTopLevelCount) {
  MakePages(1);
  std::vector<CShapeObject*> shapes;
  // The page gets 2 top-level objects but 14 objects in all, counting 12 shapes and their 2
  // groups. A limit of 2 steps would end the walk long before the target.
  for (int g = 0; g < 2; ++g) {
    CGroupObject* group = docfakes::AddMember(Root(0));
    group->SetPageContext(&m_context);
    for (int i = 0; i < 6; ++i) {
      auto* shape = docfakes::AddMember<CShapeObject>(group);
      SetPlainText(*shape->m_TextBlock, "other");
      shape->SetPageContext(&m_context);
      shapes.push_back(shape);
    }
  }
  // The walk starts at the front, the last member of the last group, and
  // takes the first member of the first group last.
  CShapeObject* target = shapes.front();
  SetPlainText(*target->m_TextBlock, "pin");
  CollectMessages();
  Run(&m_view, [&](HWND dialog, CMapFindReplaceDialog&) {
    Check(dialog, IDC_FIND_ALL_PAGES, false);
    Type(dialog, IDC_FIND_TEXT, "pin");
    Click(dialog, IDC_FIND_NEXT);
    EXPECT_EQ(m_view.marked, target);
  });
  EXPECT_TRUE(m_messages.empty()) << m_messages.front();
}

TEST_F(FindReplaceDialogTest, ReplaceAllCountsEveryMatchInOneStepForwardsAndBackwards) {
  for (bool backwards : {false, true}) {
    SCOPED_TRACE(backwards ? "backwards" : "forwards");
    // Each round builds its page anew and adds the view again, which is why the view is removed at
    // the end of the round.
    MakePages(1);
    CShapeObject* shape = AddShape(0, "aaa");
    CShapeObject* other = AddShape(0, "xa");
    m_messages.clear();
    CollectMessages();
    Run(&m_view, [&](HWND dialog, CMapFindReplaceDialog&) {
      Check(dialog, IDC_FIND_BACKWARDS, backwards);
      Type(dialog, IDC_FIND_TEXT, "a");
      // The new text contains the one searched for, so the search has to go on past what it has
      // just put in, or it would not end. "aaa" gives three replacements and "xa" one, hence the 4
      // in the message.
      Type(dialog, IDC_FIND_REPLACE_TEXT, "aa");
      Click(dialog, IDC_FIND_REPLACE_ALL);
    });
    EXPECT_EQ(TextOf(shape), CString("aaaaaa"));
    EXPECT_EQ(TextOf(other), CString("xaa"));
    ASSERT_FALSE(m_messages.empty());
    EXPECT_EQ(m_messages[0], "4 item(s) have been replaced.");
    EXPECT_EQ(Undo()->GetOpenStep(), nullptr);
    // One step takes every replacement back.
    m_document->Undo();
    EXPECT_EQ(TextOf(shape), CString("aaa"));
    EXPECT_EQ(TextOf(other), CString("xa"));
    m_document->RemoveView(&m_view);
    m_viewAdded = false;
  }
}

// One pattern serves every text and note of a press: each object's text
// read where it lies, longer ones too, and the case of neither side counts.
TEST_F(FindReplaceDialogTest, FindNextMeetsTextsAndNotesInTurnWhateverTheirCase) {
  MakePages(1);
  CShapeObject* last = AddShape(0, "a text longer than a string keeps in place, with a MILESTONE at its end");
  CShapeObject* noted = AddShape(0, "none", "a Milestone in the note");
  // Does not match because of the space, so the walk must pass over it on its way to the object
  // behind.
  AddShape(0, "mile stone");
  CShapeObject* first = AddShape(0, "milestone, milestone");
  CollectMessages();
  std::vector<CMapObject*> marked;
  Run(&m_view, [&](HWND dialog, CMapFindReplaceDialog&) {
    Check(dialog, IDC_FIND_TEXT_NOTES, true);
    Type(dialog, IDC_FIND_TEXT, "mileSTONE");
    for (int press = 0; press < 3; ++press) {
      Click(dialog, IDC_FIND_NEXT);
      marked.push_back(m_view.marked);
    }
  });
  // Three presses mark three objects. The front text holds the word twice but is shown once, and
  // the second object is marked for its note, as its own text does not match.
  EXPECT_EQ(marked, (std::vector<CMapObject*>{first, noted, last}));
}

TEST_F(FindReplaceDialogTest, NotesAreSearchedOnlyForTopicsAndCentralThemes) {
  MakePages(1);
  // The last argument is the element type: 2 and 1 have their notes searched, 0 does not. The
  // texts t, c and b do not contain "note", so the count of 2 comes from the notes alone.
  CShapeObject* topic = AddShape(0, "t", "one note", 2);
  CShapeObject* theme = AddShape(0, "c", "note", 1);
  CShapeObject* box = AddShape(0, "b", "note", 0);
  CollectMessages();
  Run(&m_view, [&](HWND dialog, CMapFindReplaceDialog&) {
    Check(dialog, IDC_FIND_TEXT_NOTES, true);
    Type(dialog, IDC_FIND_TEXT, "note");
    Type(dialog, IDC_FIND_REPLACE_TEXT, "memo");
    Click(dialog, IDC_FIND_REPLACE_ALL);
  });
  EXPECT_EQ(topic->PeekExtras().m_Description, CString("one memo"));
  EXPECT_EQ(theme->PeekExtras().m_Description, CString("memo"));
  EXPECT_EQ(box->PeekExtras().m_Description, CString("note"));
  EXPECT_EQ(m_messages.at(0), "2 item(s) have been replaced.");
  m_document->Undo();
  EXPECT_EQ(topic->PeekExtras().m_Description, CString("one note"));
  EXPECT_EQ(theme->PeekExtras().m_Description, CString("note"));
}

TEST_F(FindReplaceDialogTest, LinkedPagesAreSearchedInTheOrderTheirLinksGive) {
  MakePages(4);
  // The ids 20 to 23 differ from the page indexes, so a link followed by index instead of by id
  // would lead nowhere.
  for (int i = 0; i < 4; ++i) m_document->m_Drawing.GetPage(i)->SetPageId(20 + i);
  CShapeObject* start = AddShape(0, "start");
  start->m_pHyperlink = new CHyperlink;
  start->m_pHyperlink->m_Kind = 4;
  start->m_pHyperlink->m_PageId = m_document->m_Drawing.GetPageId(2);
  // This page links to itself, which must not keep the search going round or have the page visited
  // twice over.
  CShapeObject* self = AddShape(2, "self");
  self->m_pHyperlink = new CHyperlink;
  self->m_pHyperlink->m_Kind = 4;
  self->m_pHyperlink->m_PageId = m_document->m_Drawing.GetPageId(2);
  CShapeObject* unlinked = AddShape(1, "hit");
  CShapeObject* linked = AddShape(2, "hit");
  CollectMessages();
  std::vector<CMapObject*> marked;
  // Switching Search Linked on retargets the active map window, which
  // these tests have none of: the options come from the previous opening.
  Run(&m_view, [&](HWND dialog, CMapFindReplaceDialog&) {
    Check(dialog, IDC_FIND_ALL_PAGES, false);
    Check(dialog, IDC_FIND_LINKED, true);
  });
  // This second opening takes both options from the registry, where closing the first one stored
  // them.
  Run(&m_view, [&](HWND dialog, CMapFindReplaceDialog&) {
    Type(dialog, IDC_FIND_TEXT, "hit");
    // Page 2 holds the only match within reach, so each press must come round to it again and not
    // move to the hit on page 1.
    for (int i = 0; i < 3; ++i) {
      Click(dialog, IDC_FIND_NEXT);
      marked.push_back(m_view.marked);
    }
  });
  EXPECT_EQ(marked, (std::vector<CMapObject*>{linked, linked, linked})) << "page 1 is never reached";
  EXPECT_TRUE(m_messages.empty());
  (void)unlinked;
}

TEST_F(FindReplaceDialogTest, AFailedReplacementStopsReplaceAllWithTheCountSoFar) {
  MakePages(1);
  // Added in reverse, because the object added last lies in front and is searched first.
  CShapeObject* third = AddShape(0, "a");
  CShapeObject* second = AddShape(0, "a");
  CShapeObject* first = AddShape(0, "a");
  CollectMessages();
  // Two replacements go through and the third fails, which leaves the object at the back with its
  // old text.
  CMapFindReplaceDialog::s_nFailReplacementAfter = 2;
  Run(&m_view, [&](HWND dialog, CMapFindReplaceDialog&) {
    Type(dialog, IDC_FIND_TEXT, "a");
    Type(dialog, IDC_FIND_REPLACE_TEXT, "b");
    Click(dialog, IDC_FIND_REPLACE_ALL);
  });
  EXPECT_EQ(TextOf(first), CString("b"));
  EXPECT_EQ(TextOf(second), CString("b"));
  EXPECT_EQ(TextOf(third), CString("a"));
  // The count comes first, then the reason for stopping.
  ASSERT_EQ(m_messages.size(), 2u);
  EXPECT_EQ(m_messages[0], "2 item(s) have been replaced.");
  EXPECT_EQ(m_messages[1], "A replacement could not be made. Replace All has stopped.");
  // The two replacements made before the failure stay, together in one closed step, so a single
  // undo takes them back.
  EXPECT_EQ(Undo()->GetSize(), 1);
  EXPECT_EQ(Undo()->GetOpenStep(), nullptr);
}

TEST_F(FindReplaceDialogTest, AnEmptyPageEndsReplaceAllWithItsStepClosed) {
  MakePages(1);
  CollectMessages();
  Run(&m_view, [&](HWND dialog, CMapFindReplaceDialog&) {
    Type(dialog, IDC_FIND_TEXT, "a");
    Click(dialog, IDC_FIND_REPLACE_ALL);
  });
  ASSERT_FALSE(m_messages.empty());
  // A count of 0 is still reported, so the user sees that the command ran.
  EXPECT_EQ(m_messages[0], "0 item(s) have been replaced.");
  EXPECT_EQ(Undo()->GetOpenStep(), nullptr);
  // A step in which nothing was replaced is closed without being kept, so there is no empty entry
  // to undo.
  EXPECT_EQ(Undo()->GetSize(), 0);
}

}  // namespace
