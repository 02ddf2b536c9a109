// Help, the browser check and the program's web pages, each start checked
// in a recording launcher and program starter; the resource guard.
#include <cerrno>
#include <fstream>
#include <iterator>

#include "core/PathsAndLinks.h"
#include "platform/base/Paths.h"
#include "resources/resource.h"
#include "tests/app/CommandsFixture.h"
#include "tests/support/TreePaths.h"

namespace commandtests {
namespace {

// Drives the application's help, web page and resource check code and asserts on what it tried to
// open, run or tell the user. An address given to the desktop lands in m_launcher.targets, a
// program start in m_starter.calls and a message in m_prompt.shown, so a test proves both what
// happened and what did not. These records add up within a test, so a loop or second phase clears
// them or counts on from the earlier total. Dialog answers are scripted before the call that opens
// the dialog.
class HelpAndWeb : public CommandsTest {
 protected:
  // Sets the folder option and the help file path together, so both name the same place. The .chm
  // path is set whether or not such a file was written.
  void UseHelpFolder(const std::string& folder) {
    AfxGetAppOptions().m_HelpFolder = PathFromNative(folder);
    m_app.m_pszHelpFilePath = PathFromNative(folder + "/TessivoHelp.chm");
  }
};

TEST_F(HelpAndWeb, HelpOpensItsPageInTheViewerAndNoProgramOfTheHelpFolder) {
  WriteFile("help/TessivoHelp.chm", "ITSF");
  WriteFile("help/HelpHtml/WhatsNews.html", "<html></html>");
  // A planted viewer beside the help file is never run.
  WriteFile("help/hh.exe", "#!/bin/sh\n", 0755);
  UseHelpFolder(Scratch("help"));
  m_app.OnWhatsNew();
  ASSERT_EQ(m_launcher.targets.size(), 1u);
  EXPECT_EQ(m_launcher.targets[0], "file://" + Scratch("help/HelpHtml/WhatsNews.html"));
  // hh.exe is written with execute permission, so an empty call list shows that the program chose
  // not to run it, not that it could not.
  EXPECT_TRUE(m_starter.calls.empty());
  EXPECT_TRUE(m_prompt.shown.empty());
}

// Nothing is written under the folder, so no page can be found: no address may reach the launcher,
// and exactly one message must name the folder on a line of its own. The .chm name set by
// UseHelpFolder must stay out of that message.
TEST_F(HelpAndWeb, AFailedHelpStartIsReported) {
  UseHelpFolder(Scratch("no help here"));
  m_app.OpenHelpFile("");
  EXPECT_TRUE(m_launcher.targets.empty());
  ASSERT_EQ(m_prompt.shown.size(), 1u);
  EXPECT_NE(m_prompt.shown[0].text.find("The help could not be opened"), std::string::npos);
  // The folder where the pages were looked for, as this system names it.
  EXPECT_NE(m_prompt.shown[0].text.find("\n" + Scratch("no help here")), std::string::npos) << m_prompt.shown[0].text;
  EXPECT_EQ(m_prompt.shown[0].text.find(".chm"), std::string::npos);
}

// The pages installed in the program folder: Help Topics opens the start
// page, What's New its page, and every topic a help context or a dialog
// names opens a page that has it, at its anchor.
TEST_F(HelpAndWeb, EveryTopicTheProgramNamesOpensAnInstalledPage) {
  const std::string help = std::string(treepaths::ProgramFolder()) + "/Help";
  UseHelpFolder(help);
  std::vector<std::string> topics;
  for (int context = 0; context < 100; ++context)
    if (const CString topic = HelpTopicForContext(context); !topic.IsEmpty()) topics.push_back(topic.Str());
  // Contexts 0 to 99 are tried and those without a topic skipped. A context that gains or loses
  // its topic changes this count, which must then be updated here.
  ASSERT_EQ(topics.size(), 19u);
  // Topics the assistants, the branch wizard and the central-theme dialog
  // open directly.
  for (const char* direct : {"::/HelpHtml/BrainStorm.html", "::/HelpHtml/Branch.html#BrWizard",
                             "::/HelpHtml/Central.html#ModifyIm", "::/HelpHtml/TessivoAssistant.html#Assistant"})
    topics.push_back(direct);
  for (const std::string& topic : topics) {
    // Cleared for each topic, so the comparison of the whole list below also proves that one
    // request opens exactly one address.
    m_launcher.targets.clear();
    m_app.OpenHelpFile(topic.c_str());
    // Skips the leading "::/" and stops before '#'. "::/HelpHtml/Branch.html#BrWizard" has '#' at
    // 23, so 20 characters from 3 give "HelpHtml/Branch.html", and the anchor is "BrWizard".
    // Without '#', npos - 3 is still a huge count, which substr cuts at the end of the text.
    const std::string page = topic.substr(3, topic.find('#') - 3);
    const std::string anchor = topic.find('#') == std::string::npos ? "" : topic.substr(topic.find('#') + 1);
    ASSERT_EQ(m_launcher.targets, std::vector<std::string>{"file://" + help + "/" + page + (anchor.empty() ? "" : "#" + anchor)})
        << topic;
    if (!anchor.empty()) {
      std::ifstream in(help + "/" + page);
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // A page that cannot be read leaves the text empty, so a missing file fails here as a
      // missing anchor does.
      EXPECT_NE(text.find("id=\"" + anchor + "\""), std::string::npos) << topic;
    }
  }
  m_launcher.targets.clear();
  // With a null handler argument OnCmdMsg carries the command out instead of only looking up its
  // handler.
  EXPECT_TRUE(m_app.OnCmdMsg(ID_HELP, CN_COMMAND, nullptr, nullptr));
  EXPECT_TRUE(m_app.OnCmdMsg(ID_HELP_WHATS_NEW, CN_COMMAND, nullptr, nullptr));
  const std::vector<std::string> expected{"file://" + help + "/index.html", "file://" + help + "/HelpHtml/WhatsNews.html"};
  EXPECT_EQ(m_launcher.targets, expected);
  EXPECT_TRUE(m_prompt.shown.empty());
}

TEST_F(HelpAndWeb, TheNextHelpRequestUsesTheFolderChosenInPreferences) {
  WriteFile("new/HelpHtml/WhatsNews.html", "<html></html>");
  // Both help settings start at "old", so an address under "new" can only come from the sheet's
  // answer.
  UseHelpFolder(Scratch("old"));
  ScriptDialog<CDefaultSheet>([this](CDefaultSheet& sheet) -> INT_PTR {
    sheet.m_pFilePage->m_HelpFolder = PathFromNative(Scratch("new"));
    return IDOK;
  });
  m_app.ShowPreferences(1);
  m_app.OnWhatsNew();
  ASSERT_EQ(m_launcher.targets.size(), 1u);
  EXPECT_EQ(m_launcher.targets[0], "file://" + Scratch("new/HelpHtml/WhatsNews.html"));
}

// The configured browser gets the address as its one argument, '&' and
// all; with none the desktop's browser opens it.
TEST_F(HelpAndWeb, WebPagesOpenInTheConfiguredBrowserOrTheDesktops) {
  // The space in the name shows that the path reaches the starter as one piece, not split into
  // words.
  const std::string browser = WriteFile("bin/web browser", "#!/bin/sh\n", 0755);
  AfxGetAppOptions().SetBrowserPath(PathFromNative(browser));
  m_app.OnCheckForUpdate();
  ASSERT_EQ(m_starter.calls.size(), 1u);
  const std::vector<std::string> expected{browser,
                                          "https://www.brightfold.example/tessivo/update?lang=en&platf=win&prod=tsv"};
  EXPECT_EQ(m_starter.calls[0], expected);
  EXPECT_TRUE(m_launcher.targets.empty());

  AfxGetAppOptions().SetBrowserPath("");
  EXPECT_TRUE(m_app.CheckBrowser());
  m_app.OnTechnicalSupport();
  EXPECT_EQ(m_launcher.targets, std::vector<std::string>{"https://www.brightfold.example/tessivo/"});
  // Still the one call from the update check, as the list was not cleared: the support page
  // started no program.
  EXPECT_EQ(m_starter.calls.size(), 1u);
  EXPECT_TRUE(m_prompt.shown.empty());
}

// The Help and Web Site commands of the application's menu.
TEST_F(HelpAndWeb, HelpAndWebSiteCommandsReachTheirPages) {
  WriteFile("help/TessivoHelp.chm", "ITSF");
  UseHelpFolder(Scratch("help"));
  AfxGetAppOptions().SetBrowserPath("");
  EXPECT_TRUE(m_app.OnCmdMsg(ID_HELP_WEB_SITE, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(m_launcher.targets, std::vector<std::string>{"https://www.brightfold.example/"});
  EXPECT_TRUE(m_app.OnCmdMsg(ID_HELP, CN_COMMAND, nullptr, nullptr));
  ASSERT_EQ(m_launcher.targets.size(), 2u);
  EXPECT_NE(m_launcher.targets[1].find(Scratch("help")), std::string::npos) << m_launcher.targets[1];
  EXPECT_TRUE(m_prompt.shown.empty());
}

// A browser that is not a program sends the user to Preferences' Internet
// page once; what was chosen there decides.
TEST_F(HelpAndWeb, ABrowserThatCannotRunAsksForAnother) {
  const std::string program = WriteFile("bin/browser", "#!/bin/sh\n", 0755);
  const std::string document = WriteFile("bin/notes.txt", "text", 0644);
  struct Case {
    std::string configured;
    std::string chosen;
    bool passes;
  };
  // The message and the sheet come up in all three cases; only the choice made there differs. The
  // last case chooses the unusable file again and must end with nothing opened and no second
  // message.
  const Case cases[] = {
      {document, program, true},
      {Scratch("missing/browser"), "", true},  // none: the desktop's browser
      {document, document, false},
  };
  for (const Case& c : cases) {
    m_prompt.shown.clear();
    m_starter.calls.clear();
    AfxGetAppOptions().SetBrowserPath(PathFromNative(c.configured));
    // Stays -1 if the sheet never opens; the start page counts from 0, so 2 is the third page.
    int page = -1;
    ScriptDialog<CDefaultSheet>([&](CDefaultSheet& sheet) -> INT_PTR {
      page = static_cast<int>(sheet.m_psh.nStartPage);
      EXPECT_EQ(sheet.m_pBrowsePage->m_BrowserPath, PathFromNative(c.configured));
      sheet.m_pBrowsePage->m_BrowserPath = c.chosen.empty() ? CString() : PathFromNative(c.chosen);
      return IDOK;
    });
    m_app.OnTechnicalSupport();
    EXPECT_EQ(page, 2) << c.configured;
    ASSERT_FALSE(m_prompt.shown.empty());
    EXPECT_EQ(m_prompt.shown[0].caption, "Internet browser setup");
    EXPECT_EQ(m_prompt.shown[0].text,
              "Choose Internet browser for Plexar TESSIVO in the menu: Edit/Preferences/Internet");
    EXPECT_EQ(m_prompt.shown.size(), 1u) << c.configured;
    // A chosen program shows up in the starter, the desktop's browser in the launcher, so either
    // one counts as opened.
    const bool started = !m_starter.calls.empty() || !m_launcher.targets.empty();
    EXPECT_EQ(started, c.passes) << c.configured;
    m_launcher.targets.clear();
  }
}

TEST_F(HelpAndWeb, ABrowserThatFailsToStartIsReportedAndPreferencesOpen) {
  AfxGetAppOptions().SetBrowserPath(PathFromNative(WriteFile("bin/browser", "", 0755)));
  // The file is executable, so the failure comes from the start itself, which the starter answers
  // with this error code. That is why the first caption is "Warning" and not the setup message of
  // the test above.
  m_starter.answer = ENOEXEC;
  int page = -1;
  ScriptDialog<CDefaultSheet>([&page](CDefaultSheet& sheet) -> INT_PTR {
    page = static_cast<int>(sheet.m_psh.nStartPage);
    return IDCANCEL;
  });
  m_app.OnCheckForUpdate();
  ASSERT_EQ(m_prompt.shown.size(), 2u);
  EXPECT_EQ(m_prompt.shown[0].caption, "Warning");
  EXPECT_FALSE(m_prompt.shown[0].text.empty());
  EXPECT_EQ(m_prompt.shown[1].caption, "HyperLink");
  EXPECT_EQ(page, 2);
}

TEST_F(HelpAndWeb, TheResourceGuardStopsOnlyBelowTenPercent) {
  EXPECT_FALSE(m_app.CheckSystemResources()) << "nothing here can tell: every kind counts as 99";
  struct Case {
    int system, graphics, windows;
    bool stops;
  };
  // 10 is the lowest value that passes and 9 the highest that stops. One low kind is enough,
  // whichever it is.
  const Case cases[] = {{99, 99, 99, false}, {10, 10, 10, false}, {99, 9, 99, true}, {99, 99, 0, true}};
  for (const Case& c : cases) {
    m_prompt.shown.clear();
    // The meter is asked by kind: 0 is system, 1 graphics and any other windows. It holds a
    // reference to the current case, so it is replaced on each round and again after the loop.
    m_app.m_FreeResourcesMeter = [&c](int kind) { return kind == 0 ? c.system : kind == 1 ? c.graphics : c.windows; };
    EXPECT_EQ(m_app.CheckSystemResources() != FALSE, c.stops);
    EXPECT_EQ(PromptTexts(), c.stops ? std::vector<std::string>{"There is not enough memory to complete current operation."}
                                     : std::vector<std::string>{});
  }
  // A command that opens files stops before its dialog.
  m_app.m_FreeResourcesMeter = [](int) { return 3; };
  ChooseFiles({WriteFile("a.txt", "Alpha")});
  m_app.OnImportIndentedOutline();
  // The scripted file choice is still waiting, which proves that the import stopped before asking
  // for files.
  EXPECT_TRUE(UiTestDriver::NextScriptedAnswer(UiTestDriver::Prompt::FileDialog, nullptr)) << "no dialog ran";
  EXPECT_EQ(m_app.GetDocumentCount(), 0);
}

}  // namespace
}  // namespace commandtests
