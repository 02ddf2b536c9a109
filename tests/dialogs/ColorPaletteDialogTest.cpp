// The Color Palette dialog and its ".pal" file: the bytes written, what
// reading takes from whole, short and damaged files, the files that cannot
// be read or written, and the grid the dialog opens on.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/controls/CColorGrid.h"
#include "dialogs/CColorPaletteDialog.h"
#include "dialogs/PaletteFile.h"
#include "platform/shell/Resources.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/framework/CWinApp.h"
#include "resources/resource.h"
#include "tests/support/HelpWindow.h"
#include "tests/support/ScriptedPrompt.h"

namespace {

// Opened in binary mode so that the CR LF pairs arrive as they are stored and can be compared byte
// for byte.
std::string PaletteFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WritePaletteFileBytes(const std::string& path, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are in the file when the
  // function returns.
  std::ofstream(path, std::ios::binary) << bytes;
}

// The file is plain text, one line per entry. The expected size adds 9 bytes for the first line, 7
// for the second and 7 for each of the 254 black ones, 1794 in all.
TEST(CColorPaletteDialogFile, WritesEachEntryAsRedGreenBlueWithCrLf) {
  COLORREF colors[kPaletteFileEntries] = {};
  colors[0] = RGB(255, 0, 0);
  colors[1] = RGB(1, 2, 3) | 0xFF000000u;  // the high byte is not written
  const std::string text = FormatPaletteFile(colors);
  EXPECT_EQ(text.substr(0, 19), "255\t0\t0\r\n1\t2\t3\r\n0\t0");
  EXPECT_EQ(text.size(), 9u + 7u + 254u * 7u);
}

TEST(CColorPaletteDialogFile, ReadsUntilTheFirstIncompleteOrDamagedEntry) {
  // Here entries is the number of complete triples that the parser reports, and first is the
  // colour of entry 0 afterwards. RGB(9, 9, 9) there means that nothing was stored, not even part
  // of a triple.
  struct Case {
    std::string text;
    int entries;
    COLORREF first;
  };
  std::string ten;
  for (int i = 0; i < 10; ++i) ten += std::to_string(i) + "\t0\t0\r\n";
  // In the first case 256 keeps 0 and 300 keeps 300 - 256 = 44. The same rule turns 4294967295
  // into 255, while a number one higher no longer fits 32 bits and ends the reading.
  const Case cases[] = {
      {"256\t300\t255\n", 1, RGB(0, 44, 255)},           // values keep their low 8 bits
      {"  1 2\n\n 3   ", 1, RGB(1, 2, 3)},              // any white space
      {ten, 10, RGB(0, 0, 0)},                           // a short file
      {ten + "7\t8", 10, RGB(0, 0, 0)},                  // a last line cut short
      {"1\t2\tx\n", 0, RGB(9, 9, 9)},                    // not a number
      {"4294967295\t0\t0\n", 1, RGB(255, 0, 0)},         // the largest 32-bit value
      {"4294967296\t0\t0\n", 0, RGB(9, 9, 9)},           // beyond 32 bits: refused, not wrapped
      {"-1\t0\t0\n", 0, RGB(9, 9, 9)},
      {"", 0, RGB(9, 9, 9)},
  };
  // A whole file is read to its end.
  COLORREF whole[kPaletteFileEntries] = {};
  // Only the last entry has a colour, so reading it back proves that the parser got through all of
  // them.
  whole[255] = RGB(4, 5, 6);
  COLORREF back[kPaletteFileEntries] = {};
  EXPECT_EQ(ParsePaletteFile(FormatPaletteFile(whole), back), kPaletteFileEntries);
  EXPECT_EQ(back[255], RGB(4, 5, 6));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 30));
    COLORREF colors[kPaletteFileEntries];
    // Filled with a colour that no case contains, so that an entry the parser wrote can be told
    // from one it left alone.
    for (COLORREF& colour : colors) colour = RGB(9, 9, 9);
    EXPECT_EQ(ParsePaletteFile(c.text, colors), c.entries);
    EXPECT_EQ(colors[0], c.first);
    EXPECT_EQ(colors[c.entries], RGB(9, 9, 9)) << "the entries after the last read keep their colours";
  }
}

// Provides what the dialog needs around it: resources, a main window that records help requests, a
// temporary folder for palette files and recorded message boxes.
class CColorPaletteDialogTest : public ::testing::Test {
 protected:
  CColorPaletteDialogTest() {
    AfxSetResourceTables(&TessivoResourceTables());
    m_main = CHelpWindow::Create();
    // EXPECT is used because gtest's ASSERT macros return from the function and cannot stand in a
    // constructor.
    EXPECT_NE(m_main, nullptr);
    m_app.m_pMainWnd = m_main;
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/palette-test-XXXXXX";
    EXPECT_NE(::mkdtemp(folder), nullptr);
    m_folder = folder;
  }
  ~CColorPaletteDialogTest() override {
    ::chmod(m_folder.c_str(), 0700);
    std::system(("rm -rf '" + m_folder + "'").c_str());
    // The application's pointer is cleared before the window is destroyed, so it never refers to a
    // window that is gone.
    m_app.m_pMainWnd = nullptr;
    m_main->DestroyWindow();
    AfxSetResourceTables(nullptr);
  }

  INT_PTR Run(CColorPaletteDialog& dialog, const std::function<INT_PTR(HWND)>& user) {
    // The handler refers to the caller's function without copying it, which works because DoModal
    // returns only after the turn is over.
    m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND hwnd, const CString&) { return user(hwnd); });
    return dialog.DoModal();
  }
  // The texts of the message boxes shown while step runs, all under the
  // caption "Warning".
  std::vector<std::string> Boxes(const std::function<void()>& step) {
    // Emptied first, so that the answer holds just the messages of this step. An empty answer
    // means that the step showed no box.
    m_prompt.texts.clear();
    m_prompt.captions.clear();
    step();
    for (const std::string& caption : m_prompt.captions) EXPECT_EQ(caption, "Warning");
    return m_prompt.texts;
  }

  UiTestDriver m_driver;
  CWinApp m_app;
  CHelpWindow* m_main = nullptr;
  std::string m_folder;
  prompt_support::ScriptedPrompt m_prompt{IDOK};
};

// The colour put into entry 7 tells the two cases apart: without m_HasColors the ramp replaces it
// with RGB(7, 7, 7), with the flag set it survives.
TEST_F(CColorPaletteDialogTest, WithoutColoursFromTheOpenerTheGridIsAGreyRamp) {
  CColorPaletteDialog dialog;
  dialog.m_pGrid->m_Colors[7] = RGB(1, 2, 3);
  Run(dialog, [&](HWND) { return IDCANCEL; });
  for (int i : {0, 7, 128, 255}) EXPECT_EQ(dialog.m_pGrid->m_Colors[i], RGB(i, i, i)) << i;

  CColorPaletteDialog filled;
  filled.m_pGrid->m_Colors[7] = RGB(1, 2, 3);
  filled.m_HasColors = 1;
  Run(filled, [&](HWND) { return IDCANCEL; });
  EXPECT_EQ(filled.m_pGrid->m_Colors[7], RGB(1, 2, 3));
}

TEST_F(CColorPaletteDialogTest, SavingAndLoadingAgainGivesTheSameColours) {
  const std::string path = m_folder + "/mine.pal";
  CColorPaletteDialog dialog;
  dialog.m_HasColors = 1;
  // The three channels run differently, so swapped channels or entries would show. Entry 100, for
  // example, is RGB(100, 155, 188), as 700 & 0xFF is 188.
  for (int i = 0; i < 256; ++i) dialog.m_pGrid->m_Colors[i] = RGB(i, 255 - i, (i * 7) & 0xFF);
  COLORREF saved[256];
  for (int i = 0; i < 256; ++i) saved[i] = dialog.m_pGrid->m_Colors[i];
  Run(dialog, [&](HWND) {
    EXPECT_TRUE(Boxes([&] { dialog.SavePaletteTo(path.c_str()); }).empty());
    // The grid is blackened between saving and loading, so the colours compared at the end can
    // only come from the file.
    for (COLORREF& colour : dialog.m_pGrid->m_Colors) colour = 0;
    EXPECT_TRUE(Boxes([&] { dialog.LoadPaletteFrom(path.c_str()); }).empty());
    return IDOK;
  });
  for (int i = 0; i < 256; ++i) EXPECT_EQ(dialog.m_pGrid->m_Colors[i], saved[i]) << i;
  EXPECT_EQ(PaletteFileBytes(path).substr(0, 10), "0\t255\t0\r\n1");
}

TEST_F(CColorPaletteDialogTest, FilesThatCannotBeReadOrWrittenOrAreShortAreReported) {
  CColorPaletteDialog dialog;
  dialog.m_HasColors = 1;
  // One known colour throughout, so that each entry a failed or partial load has touched can be
  // recognised.
  for (COLORREF& colour : dialog.m_pGrid->m_Colors) colour = RGB(5, 5, 5);
  const std::string shortFile = m_folder + "/short.pal";
  std::string ten;
  for (int i = 0; i < 10; ++i) ten += "1\t2\t3\r\n";
  WritePaletteFileBytes(shortFile, ten);
  const std::string locked = m_folder + "/locked";
  ::mkdir(locked.c_str(), 0700);
  const std::string old = locked + "/old.pal";
  // The file has to be written before the permissions are taken away, after which neither it nor
  // its folder can be written to.
  WritePaletteFileBytes(old, "old");
  ::chmod(locked.c_str(), 0500);
  ::chmod(old.c_str(), 0400);
  Run(dialog, [&](HWND) {
    EXPECT_EQ(Boxes([&] { dialog.LoadPaletteFrom((m_folder + "/missing.pal").c_str()); }),
              std::vector<std::string>{"Incorrect file name or file does not open up !"});
    EXPECT_EQ(dialog.m_pGrid->m_Colors[0], RGB(5, 5, 5));
    // A short file is reported and still used: its ten entries replace 0 to 9, and the grid keeps
    // its own colours from there on.
    const std::vector<std::string> shortBox = Boxes([&] { dialog.LoadPaletteFrom(shortFile.c_str()); });
    EXPECT_EQ(shortBox.size(), 1u);
    EXPECT_EQ(dialog.m_pGrid->m_Colors[9], RGB(1, 2, 3));
    EXPECT_EQ(dialog.m_pGrid->m_Colors[10], RGB(5, 5, 5)) << "the grid's own colours from entry 10 on";
    // Permission bits do not stop root, so the save would succeed there and this part is left out.
    if (::geteuid() != 0) {
      EXPECT_EQ(Boxes([&] { dialog.SavePaletteTo(old.c_str()); }),
                std::vector<std::string>{"File protected for writing or File doesn't open up!"});
      // The refused save must leave the old contents whole, neither emptied nor partly
      // overwritten.
      EXPECT_EQ(PaletteFileBytes(old), "old");
    }
    return IDCANCEL;
  });
}

TEST_F(CColorPaletteDialogTest, HelpAsksTheMainWindowForContext29) {
  CColorPaletteDialog dialog;
  Run(dialog, [&](HWND hwnd) {
    ::SendMessage(::GetDlgItem(hwnd, 57670), BM_CLICK, 0, 0);
    return IDCANCEL;
  });
  // The main window outlives the dialog, so the request it recorded can still be read after the
  // dialog has closed.
  EXPECT_EQ(m_main->info.dwContextId, 29u);
}

}  // namespace
