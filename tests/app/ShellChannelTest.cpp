// What reaches the running program from outside: the shell's commands from
// later starts through the main frame, the FTP worker's two messages, the
// template server's hooks and the drag-scroll timers.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/CMainFrame.h"
#include "document/FtpMessages.h"
#include "exchange/ftp/CFTPClientDlg.h"
#include "platform/base/AppInfo.h"
#include "platform/base/GlobalMemory.h"
#include "platform/gdi/Printer.h"
#include "platform/shell/Registry.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Timers.h"
#include "platform/ui/shell/CInstanceChannel.h"
#include "platform/ui/shell/DdeCommand.h"
#include "resources/resource.h"
#include "tests/app/ShellSupport.h"

namespace shelltests {

using commandtests::CBuilderView;
namespace {

// A map view under a drag, counting its scroll steps.
class CHoveredView : public CView, public IDragScrollTarget {
 public:
  void OnDraw(CDC*) override {}
  // Both timer callbacks write into the same list, so one comparison of steps checks how often
  // each came and in which order they mixed.
  void OnDragScrollTick() override { steps.push_back("tick"); }
  void OnDragScrollDelay(int flag) override { steps.push_back("delay " + std::to_string(flag)); }
  std::vector<std::string> steps;
};

// Adds a real main frame and a sender on another thread to the shared fixture. The frame is made
// only by tests that call CreateMainFrame; the others leave m_frame null.
class ShellChannelTest : public ShellTest {
 protected:
  // The application's pointer is cleared before the window goes, so nothing that runs during the
  // destruction finds a half-destroyed main window. There is no delete, because an MFC frame
  // window deletes itself once its window is destroyed.
  ~ShellChannelTest() override {
    if (m_frame != nullptr) {
      m_app.m_pMainWnd = nullptr;
      m_frame->DestroyWindow();
    }
  }

  void CreateMainFrame() {
    // m_frame is set before the assertion, so the destructor cleans up even when LoadFrame fails.
    // A failed assertion here leaves only this helper; the calling test goes on.
    m_frame = new CMainFrame;
    ASSERT_TRUE(m_frame->LoadFrame(IDR_MAINFRAME));
    m_app.m_pMainWnd = m_frame;
    m_driver.Pump();
  }

  // Runs work on another thread, as another program would, while this
  // thread keeps delivering messages.
  template <typename Work>
  auto WhilePumping(Work work) {
    // The launch::async policy forces a real second thread. With a deferred launch the work would
    // run on this thread inside get(), and nobody would deliver the messages it waits for.
    auto result = std::async(std::launch::async, work);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready &&
           std::chrono::steady_clock::now() < deadline)
      m_driver.Pump();
    // The loop stops as soon as the result is ready, so messages that came in after its last round
    // are delivered here, before the caller checks their effects.
    m_driver.Pump();
    m_driver.Pump();
    return result.get();
  }

  CInstanceChannel::SendResult Send(const std::string& command) {
    // The channel name has to match the m_pszExeName that a test sets before StartInstanceChannel.
    // The command is captured by value, so the other thread works on its own copy.
    return WhilePumping([command] { return CInstanceChannel::Send("tessivo", CString(command.c_str())); });
  }

  // A library file whose [open("…")] command is exactly length bytes long.
  std::string LibraryWithCommandLength(int length) {
    // The empty command [open("")] takes 10 bytes, so a length of 600 leaves 590 for the path.
    const int pathLength = length - static_cast<int>(std::strlen("[open(\"\")]"));
    // Names of a path are at most 255 bytes each.
    std::string folder = m_folder.Path() + "/" + std::string(200, 'd') + "/" + std::string(200, 'e');
    std::filesystem::create_directories(folder);
    // Takes off the slash and the four bytes of ".pxl". With a folder of 422 bytes and a path of
    // 590 the name gets 163 letters, and 422 + 1 + 163 + 4 is 590 again. The result has to stay
    // between 1 and 251: a negative count would turn into a huge string size, and more than 251
    // breaks the limit on a single name.
    const int nameLength = pathLength - static_cast<int>(folder.size()) - 1 - 4;
    std::string path = folder + "/" + std::string(nameLength, 'n') + ".pxl";
    // The part below the test folder is cut out, since the other tests give WriteFile names
    // relative to that folder as well.
    WriteFile(path.substr(m_folder.Path().size() + 1), "x");
    // A file that could not be written would spoil the length tests: a refusal could then come
    // from the missing file instead of the length.
    EXPECT_TRUE(std::filesystem::exists(path));
    return path;
  }

  CMainFrame* m_frame = nullptr;
};

// ---- The shell's commands ----

TEST_F(ShellChannelTest, ACommandLongerThanTheFramesBufferIsRefusedWhole) {
  CreateMainFrame();
  // The two commands lie on either side of the limit, one byte apart, and both files exist. Length
  // is therefore the one difference that can explain different answers.
  const std::string fits = LibraryWithCommandLength(CMainFrame::kMaxDdeCommandBytes);
  const std::string tooLong = LibraryWithCommandLength(CMainFrame::kMaxDdeCommandBytes + 1);

  auto execute = [this](const std::string& path) {
    const std::string command = "[open(\"" + path + "\")]";
    // One byte more than the text, for the terminating null that is copied along with it.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, command.size() + 1);
    std::memcpy(GlobalLock(block), command.c_str(), command.size() + 1);
    GlobalUnlock(block);
    // SendMessage returns only after the frame has handled the command, so the block can be freed
    // right after it. Posting the message instead would let the frame read freed memory.
    const LRESULT taken = m_frame->SendMessage(WM_DDE_EXECUTE, 0, reinterpret_cast<LPARAM>(block));
    GlobalFree(block);
    return taken;
  };
  // The long command goes first, while nothing has been opened yet. The empty list and the zero
  // count then show that it was neither carried out nor kept for later.
  EXPECT_EQ(execute(tooLong), 0);
  EXPECT_TRUE(m_app.bar.opened.empty());
  EXPECT_EQ(m_frame->GetPendingShellCommandCount(), 0u);
  EXPECT_NE(execute(fits), 0);
  // Only file names are compared. That still tells the two libraries apart, because the name of
  // the longer one has one more letter.
  EXPECT_EQ(m_app.bar.opened, std::vector<std::string>{PathFileName(fits.c_str()).Str()});

  // The second start hears the refusal over the channel too.
  m_app.m_pszExeName = "tessivo";
  // A command line with nothing but the program name has no command to hand over, so
  // StartInstanceChannel goes on to serve the channel itself.
  m_app.SetCommandLine(1, std::vector<const char*>{"tessivo"}.data());
  ASSERT_TRUE(m_app.StartInstanceChannel());
  // The direct messages above already opened a library; without this the empty list expected after
  // the refusal would fail.
  m_app.bar.opened.clear();
  EXPECT_EQ(Send("[open(\"" + tooLong + "\")]"), CInstanceChannel::SendResult::Refused);
  EXPECT_TRUE(m_app.bar.opened.empty());
  EXPECT_EQ(Send("[open(\"" + fits + "\")]"), CInstanceChannel::SendResult::Acknowledged);
  EXPECT_EQ(m_app.bar.opened, std::vector<std::string>{PathFileName(fits.c_str()).Str()});
}

TEST_F(ShellChannelTest, ACommandSentDuringAModalDialogIsCarriedOutAfterIt) {
  CreateMainFrame();
  const std::string plan = SaveMap("Plan.PXD");
  m_app.m_pszExeName = "tessivo";
  m_app.SetCommandLine(1, std::vector<const char*>{"tessivo"}.data());
  ASSERT_TRUE(m_app.StartInstanceChannel());

  // A disabled main window stands for the modal dialog. The sender still gets its acknowledgement
  // at once, while the command waits in the frame's pending list and no document appears.
  m_frame->EnableWindow(FALSE);
  EXPECT_EQ(Send("[open(\"" + plan + "\")]"), CInstanceChannel::SendResult::Acknowledged);
  EXPECT_EQ(DocumentCount(), 0);
  EXPECT_EQ(m_frame->GetPendingShellCommandCount(), 1u);
  // Enabling the window is what releases the waiting command: no messages are pumped between this
  // call and the check, so the map is opened within the call.
  m_frame->EnableWindow(TRUE);
  ASSERT_EQ(DocumentCount(), 1);
  EXPECT_EQ(Document(0)->GetPathName().Str(), plan);
}

TEST_F(ShellChannelTest, ALaterStartHandsItsCommandToTheRunningProgramAndEnds) {
  // The running program: a channel of the same name in this process.
  CInstanceChannel running("tessivo");
  ASSERT_EQ(running.Listen(), CInstanceChannel::ListenResult::Listening);
  std::vector<std::string> received;
  running.SetCommandHandler([&received](const CString& text, const DdeCommand&) { received.push_back(text.Str()); });
  // The first case gives a relative name; the running program may have another current folder, so
  // the command has to carry the full path.
  const std::string cwd = std::filesystem::current_path().string();
  struct Case {
    std::vector<const char*> arguments;
    std::string handedOver;  // empty: this start runs on its own
  };
  // Quotes inside a name are doubled, so A "quoted".pxd travels as A ""quoted"".pxd within its own
  // pair of quotes. The switches /p and /pt choose the command and are not sent along. A bare
  // start and a lone /dde have nothing to send.
  const Case cases[] = {
      {{"tessivo", "maps/Plan.pxd"}, "[open(\"" + cwd + "/maps/Plan.pxd\")]"},
      {{"tessivo", "/p", "/tmp/maps/A \"quoted\".pxd"}, "[print(\"/tmp/maps/A \"\"quoted\"\".pxd\")]"},
      {{"tessivo", "/pt", "/tmp/a.pxd", "Laser", "drv", "lpt1"}, "[printto(\"/tmp/a.pxd\",\"Laser\",\"drv\",\"lpt1\")]"},
      {{"tessivo"}, ""},
      {{"tessivo", "/dde"}, ""},
  };
  m_app.m_pszExeName = "tessivo";
  for (const Case& c : cases) {
    received.clear();
    m_app.SetCommandLine(static_cast<int>(c.arguments.size()), c.arguments.data());
    // A start that hands nothing over goes on to serve the channel, which
    // this process already does: it then runs on its own.
    const BOOL goesOn = WhilePumping([this] { return m_app.StartInstanceChannel(); });
    EXPECT_EQ(goesOn, c.handedOver.empty() ? TRUE : FALSE) << c.handedOver;
    // The whole list is compared, so a command delivered twice would fail as well as one that is
    // lost.
    EXPECT_EQ(received, c.handedOver.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.handedOver});
  }
}

TEST_F(ShellChannelTest, PrintToRunsOnlyOnAPrinterTheMachineHasWithoutTheCallersDriverAndPort) {
  const std::string plan = SaveMap("Plan.PXD");
  // Taking the last name needs at least one printer in the list; back() on an empty list is
  // undefined.
  const std::string printer = GetPrinterNames().back().Str();
  // The unknown printer is refused before the map is opened, hence no document and no print.
  EXPECT_FALSE(m_app.OnDDECommand(("[printto(\"" + plan + "\",\"No Such Printer\",\"drv\",\"lpt1\")]").c_str()));
  EXPECT_EQ(DocumentCount(), 0);
  EXPECT_TRUE(PrintsSeen().empty());

  EXPECT_TRUE(m_app.OnDDECommand(("[printto(\"" + plan + "\",\"" + printer + "\",\"/bin/evil\",\"/dev/evil\")]").c_str()));
  ASSERT_EQ(PrintsSeen().size(), 1u);
  // A print asked for through the channel runs in the document's own frame, unlike a print from
  // the command line, which ShellCommandTest expects in the main one.
  EXPECT_EQ(PrintsSeen()[0].frame, "document");
  EXPECT_EQ(PrintsSeen()[0].device, printer);
  EXPECT_EQ(PrintsSeen()[0].driver, "");
  EXPECT_EQ(PrintsSeen()[0].port, "");
  // Opened for the print only, and closed after it.
  EXPECT_EQ(DocumentCount(), 0);
  EXPECT_FALSE(m_app.OnDDECommand("[print(\"\")]"));
}

// ---- FTP transfers ----

// Posts the record as the FTP worker does, from a thread of its own.
void PostFromWorker(UINT message, void* record) {
  // The join makes sure the message is posted before the caller pumps, so one Pump is enough to
  // see it handled. The record travels as a bare pointer and the tests do not touch it again after
  // posting.
  std::thread([message, record] { PostMessage(nullptr, message, 0, reinterpret_cast<LPARAM>(record)); }).join();
}

CFtpDownloadRecord* Download(const std::string& localPath, const char* server) {
  // On the heap, because the record has to outlive this function and the posting thread until the
  // message is handled.
  auto* record = new CFtpDownloadRecord;
  record->localPath = localPath.c_str();
  record->server = server;
  record->userName = "ann";
  record->password = "s3cret";
  record->remotePath = "/maps/Plan.pxd";
  return record;
}

TEST_F(ShellChannelTest, DownloadedFilesOpenByKindAndKeepWhereTheyCameFrom) {
  const std::string plan = SaveMap("Plan.PXD");
  std::filesystem::copy_file(plan, File("Other.pxd"));
  for (const char* name : {"Picture.png", "Outline.txt", "Old.QVT", "Odd.xyz"}) WriteFile(name, "x");
  struct Case {
    std::string file;
    const char* server;
    int documents;
    std::vector<std::string> calls;
    const char* origin;  // the new document's server; null: no origin
  };
  // An empty server name means there is no origin to keep: Other.pxd opens like Plan.PXD but gets
  // none. The last row has no local file at all and must leave everything as it was.
  const Case cases[] = {
      {"Plan.PXD", "ftp.example.org", 1, {}, "ftp.example.org"},
      {"Other.pxd", "", 1, {}, nullptr},
      {"Picture.png", "ftp.example.org", 1, {}, "ftp.example.org"},
      // The importer copies the origin into what it makes itself.
      {"Outline.txt", "ftp.example.org", 0, {"outline 0 Outline.txt from ftp.example.org"}, nullptr},
      {"Old.QVT", "ftp.example.org", 0, {}, nullptr},
      {"Odd.xyz", "ftp.example.org", 0, {}, nullptr},
      {"", "ftp.example.org", 0, {}, nullptr},
  };
  for (const Case& c : cases) {
    // Each case starts without documents, so the count below belongs to its own download.
    m_app.CloseAllDocuments(FALSE);
    m_app.calls.clear();
    PostFromWorker(WM_FTP_FILE_DOWNLOADED, Download(c.file.empty() ? std::string() : File(c.file), c.server));
    m_driver.Pump();
    EXPECT_EQ(DocumentCount(), c.documents) << c.file;
    EXPECT_EQ(m_app.calls, c.calls) << c.file;
    // The application's own origin has to be null again after each message, whether or not a
    // document came of it; otherwise the next document could pick up a server it never came from.
    EXPECT_EQ(m_app.m_pFtpOrigin, nullptr) << c.file;
    if (c.documents != 1) continue;
    CPlexarDoc* document = Document(0);
    if (c.origin == nullptr) {
      EXPECT_EQ(document->m_pFtpOrigin, nullptr) << c.file;
      continue;
    }
    // An assertion rather than an expectation, since the lines below read through the pointer.
    ASSERT_NE(document->m_pFtpOrigin, nullptr) << c.file;
    // The origin uses other field names than the record: userName arrives as login, and the whole
    // remotePath, file name included, arrives as folder.
    EXPECT_EQ(document->m_pFtpOrigin->server.Str(), c.origin);
    EXPECT_EQ(document->m_pFtpOrigin->login.Str(), "ann");
    EXPECT_EQ(document->m_pFtpOrigin->folder.Str(), "/maps/Plan.pxd");
  }
  // Nothing of the download reached the user.
  EXPECT_TRUE(m_prompt.shown.empty());
}

TEST_F(ShellChannelTest, ADownloadWithAnOverlongFieldIsDropped) {
  const std::string plan = SaveMap("Plan.PXD");
  CFtpDownloadRecord* record = Download(plan, "ftp.example.org");
  // One character over the limit, while the file is a valid map and the other fields are those
  // that opened in the test above. Only the length can be the reason for dropping it.
  record->remotePath = CString(std::string(kFtpMaxFieldLength + 1, 'r').c_str());
  PostFromWorker(WM_FTP_FILE_DOWNLOADED, record);
  m_driver.Pump();
  EXPECT_EQ(DocumentCount(), 0);
}

TEST_F(ShellChannelTest, TheFtpDialogComesBackFilledIn) {
  // Has to come before the cases are built, because they copy the value of m_mainWindow as the
  // expected parent.
  CreateRecordingMainWindow();
  // Serves both as the record of what a dialog showed and as the expectation. Both are filled by
  // position, so a new field must go to the same place in each list.
  struct Seen {
    CWnd* parent;
    int direction;
    std::string localPath;
    int option;
    std::string server, login, password, path;
  };
  std::vector<Seen> seen;
  // The real dialog, scripted: what it shows and what it was made with.
  auto answerWithWhatItShows = [&seen](HWND window, const CString&) -> INT_PTR {
    auto* dialog = dynamic_cast<CFTPClientDlg*>(CWnd::FromHandle(window));
    EXPECT_NE(dialog, nullptr);
    // ASSERT_NE cannot be used in a function that returns a value, so the null pointer is turned
    // away by hand.
    if (dialog == nullptr) return IDCANCEL;
    CString server, login, password, path;
    // The texts are read from the controls while the dialog is still open; once it has been
    // answered they are gone with its window.
    dialog->GetDlgItemText(IDC_FTP_SERVER, server);
    dialog->GetDlgItemText(IDC_FTP_LOGIN, login);
    dialog->GetDlgItemText(IDC_FTP_PASSWORD, password);
    dialog->GetDlgItemText(IDC_FTP_PATH, path);
    seen.push_back({dialog->m_pParentWnd, dialog->m_bOpen, dialog->m_strLocalPath.Str(), dialog->m_bMultiple,
                    server.Str(), login.Str(), password.Str(), path.Str()});
    return IDCANCEL;
  };
  struct Case {
    std::int32_t direction;
    const char* localNames;
    Seen expected;
  };
  // The number of local names decides the multiple option: two names joined by a carriage return
  // give 1 and a single one gives 0, although two remote names are sent each time. With direction
  // 1 the local name is not passed on and the path stays empty.
  const Case cases[] = {
      {0, "/tmp/a.pxd\r/tmp/b.pxd", {m_mainWindow, 0, "/tmp/a.pxd\r/tmp/b.pxd", 1, "ftp.example.org", "ann", "pw", "a.pxd\rb.pxd"}},
      {0, "/tmp/a.pxd", {m_mainWindow, 0, "/tmp/a.pxd", 0, "ftp.example.org", "ann", "pw", "a.pxd\rb.pxd"}},
      {1, "/tmp/a.pxd", {m_mainWindow, 1, "", 0, "ftp.example.org", "ann", "pw", "a.pxd\rb.pxd"}},
  };
  for (const Case& c : cases) {
    auto* record = new CFtpDialogRecord;
    record->direction = c.direction;
    record->server = "ftp.example.org";
    record->userName = "ann";
    record->password = "pw";
    record->remoteNames = "a.pxd\rb.pxd";
    record->localNames = c.localNames;
    // An answer is queued for each record before anything is pumped. Each worker is joined before
    // the next starts, so the messages arrive in the order of the cases and seen[i] belongs to
    // cases[i].
    m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, answerWithWhatItShows);
    PostFromWorker(WM_FTP_SHOW_DIALOG, record);
  }
  m_driver.Pump();
  // Stops the test here on a wrong count; more entries than cases would make the loop read past
  // the end of the array.
  ASSERT_EQ(seen.size(), 3u);
  for (size_t i = 0; i < seen.size(); ++i) {
    const Seen& expected = cases[i].expected;
    EXPECT_EQ(seen[i].parent, expected.parent) << i;
    EXPECT_EQ(seen[i].direction, expected.direction) << i;
    EXPECT_EQ(seen[i].localPath, expected.localPath) << i;
    EXPECT_EQ(seen[i].option, expected.option) << i;
    EXPECT_EQ(seen[i].server, expected.server) << i;
    EXPECT_EQ(seen[i].login, expected.login) << i;
    EXPECT_EQ(seen[i].password, expected.password) << i;
    EXPECT_EQ(seen[i].path, expected.path) << i;
  }
  // A message without a record does nothing.
  PostMessage(nullptr, WM_FTP_SHOW_DIALOG, 0, 0);
  PostMessage(nullptr, WM_FTP_FILE_DOWNLOADED, 0, 0);
  m_driver.Pump();
  EXPECT_EQ(seen.size(), 3u);
}

// ---- The template server ----

TEST_F(ShellChannelTest, NoEmbeddedMapIsMadeWhileADragIsOverAMapView) {
  m_app.m_server.ConnectTemplate(kPlexarClassId, m_maps, FALSE);
  m_app.ownDragState = true;
  CHoveredView hovered;
  // This pointer is all that changes between the refused creation and the successful one below.
  m_app.dragState.hoverView = &hovered;
  EXPECT_EQ(m_app.m_server.OnCreateObject(), nullptr);
  EXPECT_EQ(DocumentCount(), 0);

  m_app.dragState.hoverView = nullptr;
  auto* document = dynamic_cast<CPlexarDoc*>(m_app.m_server.OnCreateObject());
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(DocumentCount(), 1);
  EXPECT_TRUE(document->IsModified());
  POSITION position = document->GetFirstViewPosition();
  ASSERT_NE(position, nullptr);
  CFrameWnd* frame = document->GetNextView(position)->GetParentFrame();
  ASSERT_NE(frame, nullptr);
  // The new map has a view in a frame, but the frame is not shown to the user.
  EXPECT_FALSE(frame->IsWindowVisible());
}

// A map template with the document strings of a registered type.
class CNamedTemplate : public CMultiDocTemplate {
 public:
  CNamedTemplate()
      : CMultiDocTemplate(9108, RUNTIME_CLASS(CPlexarDoc), RUNTIME_CLASS(CPrintRecordingFrame),
                          RUNTIME_CLASS(CBuilderView)) {}
  BOOL GetDocString(CString& text, DocStringIndex index) const override {
    // Indexed by DocStringIndex, so the order must follow the enumeration. In MFC's order entry 5
    // is the registry type id and entry 6 the type's name, the two texts the registration test
    // looks for.
    const char* strings[] = {"", "Map", "", "Plexar Files (*.pxd)", ".pxd", "Plexar.Document", "Plexar Map"};
    text = strings[index];
    return TRUE;
  }
};

TEST_F(ShellChannelTest, TheServerRegistersOnlyWithARegistryTypeId) {
  const std::string classKey = "CLSID\\{" + kPlexarClassId.GetHyphenatedText().Str() + "}";
  auto text = [](const std::string& path) {
    HKEY key = nullptr;
    // Both returns must have the same type for the lambda's result to be deduced, hence the
    // explicit std::string around the dash.
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return std::string("-");
    char buffer[512] = {};
    DWORD size = sizeof buffer;
    RegQueryValueEx(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    // The reported size is taken as it is. A terminator counted in it would end up in the string
    // and make the comparison fail.
    return std::string(buffer, size);
  };
  // The test template has no document strings.
  m_app.m_server.ConnectTemplate(kPlexarClassId, m_maps, FALSE);
  m_app.m_server.UpdateRegistry(OAT_INPLACE_SERVER);
  EXPECT_EQ(text(classKey), "-");

  auto* named = new CNamedTemplate;
  // Added after the fixture's template, which gives it the second place that its icon number
  // depends on. The application's template list owns it from here on.
  m_app.AddDocTemplate(named);
  m_app.m_server.ConnectTemplate(kPlexarClassId, named, FALSE);
  m_app.m_server.UpdateRegistry(OAT_INPLACE_SERVER);
  const std::string module = AfxGetModuleFileName().Str();
  EXPECT_EQ(text("Plexar.Document"), "Plexar Map");
  EXPECT_EQ(text("Plexar.Document\\CLSID"), "{" + kPlexarClassId.GetHyphenatedText().Str() + "}");
  EXPECT_EQ(text(classKey), "Plexar Map");
  EXPECT_EQ(text(classKey + "\\ProgID"), "Plexar.Document");
  // No short name: the type name stands in.
  EXPECT_EQ(text(classKey + "\\AuxUserType\\2"), "Plexar Map");
  // The second template of the application.
  EXPECT_EQ(text(classKey + "\\DefaultIcon"), "\"" + module + "\",2");
}

// ---- Drag scrolling ----

TEST_F(ShellChannelTest, DragScrollTimersStepTheirTargetUntilItIsGone) {
  m_app.ownDragState = true;
  auto* view = new CHoveredView;
  m_app.dragState.hoverView = view;
  const MMRESULT viewTick = timeSetEvent(150, 5, OnViewDragScrollTick, 0, TIME_PERIODIC);
  const MMRESULT viewDelay = timeSetEvent(250, 5, OnViewDragScrollDelay, 0, TIME_ONESHOT);
  // Within 300 ms the periodic timer is due at 150 and 300 and the one-shot timer at 250, which
  // gives tick, delay, tick.
  m_driver.Advance(300);
  EXPECT_EQ(view->steps, (std::vector<std::string>{"tick", "delay 1", "tick"}));
  // A one-shot timer is gone once it has fired, so its id is no longer valid.
  EXPECT_EQ(timeKillEvent(viewDelay), MMSYSERR_INVALPARAM);

  // The view goes without its timer being killed: the next tick finds
  // nothing to step and stops it.
  delete view;
  // Another 150 ms is one period, from 300 to 450, so exactly one tick falls due after the view is
  // gone. That the id is unknown afterwards shows that the callback stopped its own timer.
  m_driver.Advance(150);
  EXPECT_EQ(timeKillEvent(viewTick), MMSYSERR_INVALPARAM);
}

}  // namespace
}  // namespace shelltests

// The program changes its own current folder before it opens the command
// line's file, so a relative name is taken from the working directory first.
TEST(CommandLineFile, ARelativeNameIsTakenFromTheWorkingDirectory) {
  const std::string directory = std::filesystem::current_path().string();
  // An empty name stays empty. Putting the directory in front of it would turn a start without a
  // file into an attempt to open a folder.
  EXPECT_EQ(AbsoluteCommandLineFile(CString()), CString());
  EXPECT_EQ(AbsoluteCommandLineFile("/maps/a.pxd"), CString("/maps/a.pxd"));
  EXPECT_EQ(AbsoluteCommandLineFile("maps/a.pxd"), CString((directory + "/maps/a.pxd").c_str()));
  // The two dots are kept as written: the directory is only put in front and the path is not
  // simplified.
  EXPECT_EQ(AbsoluteCommandLineFile("../a.pxd"), CString((directory + "/../a.pxd").c_str()));
}
