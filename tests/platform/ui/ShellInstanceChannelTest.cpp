// The single-instance channel: commands from a second start, refusals, stale sockets, the enabled gate.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "platform/ui/MessageLoop.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/shell/CInstanceChannel.h"
#include "platform/ui/shell/InstanceMessage.h"
#include "tests/platform/ui/ShellTestSupport.h"

namespace {

using Channel = CInstanceChannel;

// Keeps copies of what the command handler was given, since it gets its arguments only by
// reference.
struct Received {
  std::string text;
  DdeCommand command;
};

// Raw exchange on a connected socket: the answer byte, or -1 when the server
// closed without one.
int Exchange(const std::string& path, const std::string& bytes) {
  // Works below Channel::Send, so tests can deliver bytes that Send would not. A failed connect
  // returns -2, which keeps it apart from a server that took the connection and gave no answer.
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The structure starts zeroed and the last byte is never written, so the path stays terminated
  // even when it is cut.
  std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    close(fd);
    return -2;
  }
  // If the server has already closed, MSG_NOSIGNAL makes this an error return instead of a signal
  // that would end the test program.
  send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  // A server that never answers ends the wait after five seconds, and the result is then -1 too.
  timeval timeout{5, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
  char answer = 0;
  ssize_t got = recv(fd, &answer, 1, 0);
  close(fd);
  return got == 1 ? answer : -1;
}

// Puts the length in front as four bytes, lowest first: 18 becomes 12 00 00 00 in hex. It is
// passed apart from the text so that a test can announce a length that does not match.
std::string Framed(const std::string& text, std::uint32_t length) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((length >> (8 * i)) & 0xff);
  return out + text;
}

class ShellInstanceChannel : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(m_runtime.Path().empty());
    // The handler is in place before any test calls Listen, so no command can arrive without one.
    m_channel.SetCommandHandler([this](const CString& text, const DdeCommand& command) {
      m_received.push_back({static_cast<const char*>(text), command});
    });
  }

  // Runs work on another thread (as a second program would) while this
  // thread keeps delivering messages, then delivers what is left.
  template <typename Work>
  auto WhilePumping(Work work) {
    // The channel is served from this thread's message loop. A client that waited for its answer
    // on this same thread would keep that answer from being given, so the work runs elsewhere.
    auto result = std::async(std::launch::async, work);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready &&
           std::chrono::steady_clock::now() < deadline)
      m_driver.Pump();
    // The work may finish between two pumps, so what it left in the queue is delivered before the
    // caller looks at m_received.
    m_driver.Pump();
    m_driver.Pump();
    return result.get();
  }

  Channel::SendResult SendPumping(const std::string& text) {
    // The text is captured by value and the CString is made on the worker thread, so the two
    // threads share no string.
    return WhilePumping([text] { return Channel::Send("unit", CString(text.c_str())); });
  }

  std::string SocketPath() const { return m_runtime.Path() + "/unit.socket"; }

  UiTestDriver m_driver;
  ShellTempFolder m_runtime;
  // The order of these members matters. The variable needs the path of m_runtime, and m_channel
  // comes later so that it is built and destroyed while the variable is set and the folder exists.
  ScopedEnvironment m_env{"XDG_RUNTIME_DIR", m_runtime.Path()};
  Channel m_channel{"unit"};
  std::vector<Received> m_received;
};

TEST_F(ShellInstanceChannel, SecondStartHandsItsCommandToTheFirst) {
  ASSERT_EQ(m_channel.Listen(), Channel::ListenResult::Listening);
  EXPECT_EQ(Channel::SocketPath("unit"), SocketPath());

  // The same name in the same process is enough to collide; the second channel must report the
  // first and not take over its socket.
  Channel second("unit");
  EXPECT_EQ(second.Listen(), Channel::ListenResult::AlreadyRunning);

  EXPECT_EQ(SendPumping(R"([printto("/maps/plan.pxd","Laser","drv","lpt1")])"), Channel::SendResult::Acknowledged);
  ASSERT_EQ(m_received.size(), 1u);
  // The handler gets the text exactly as sent, along with its parsed form.
  EXPECT_EQ(m_received[0].text, R"([printto("/maps/plan.pxd","Laser","drv","lpt1")])");
  EXPECT_EQ(m_received[0].command.verb, DdeVerb::PrintTo);
  EXPECT_STREQ(m_received[0].command.file, "/maps/plan.pxd");
  EXPECT_STREQ(m_received[0].command.port, "lpt1");

  struct stat st{};
  ASSERT_EQ(lstat(SocketPath().c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  // The mask 077 covers the rights of group and others, none of which may be set on the socket.
  EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(ShellInstanceChannel, RefusesMalformedOversizedAndTrailingMessages) {
  ASSERT_EQ(m_channel.Listen(), Channel::ListenResult::Listening);
  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::string open = R"([open("/a.pxd")])";
  // The first two have correct lengths and fail on their content, while the others fail on the
  // framing. For the two excessive lengths no text follows, so the refusal must come from the
  // count alone.
  const Case cases[] = {
      {"unknown verb", Framed(R"([delete("/a.pxd")])", 18)},
      {"shell text", Framed("rm -rf /", 8)},
      {"empty", Framed("", 0)},
      {"over the limit", Framed("", Channel::kMaxCommandBytes + 1)},
      {"huge length", Framed("", 0xffffffffu)},
      {"bytes past the length", Framed(open + "X", static_cast<std::uint32_t>(open.size()))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = SocketPath();
    std::string bytes = c.bytes;
    int answer = WhilePumping([path, bytes] { return Exchange(path, bytes); });
    // 0 is an explicit refusal, whereas -1 would mean that the server closed or stayed silent.
    EXPECT_EQ(answer, 0);
  }
  EXPECT_TRUE(m_received.empty());

  // No messages are pumped here, so the refusal has to come from Send itself, before any server
  // answer.
  EXPECT_EQ(Channel::Send("unit", CString(std::string(Channel::kMaxCommandBytes + 1, 'x').c_str())),
            Channel::SendResult::Refused);
  // A good command after all the bad ones shows that the channel still listens.
  EXPECT_EQ(SendPumping("[open(\"/a.pxd\")]"), Channel::SendResult::Acknowledged);
  EXPECT_EQ(m_received.size(), 1u);
}

TEST_F(ShellInstanceChannel, StalledClientsAreBoundedAndReleased) {
  ASSERT_EQ(m_channel.Listen(), Channel::ListenResult::Listening);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, SocketPath().c_str(), sizeof(address.sun_path) - 1);
  // Sends two of the four length bytes and keeps the connection open, so the server can neither
  // accept nor refuse the message yet.
  auto openStalled = [&address] {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    send(fd, "\x10\x00", 2, MSG_NOSIGNAL);
    return fd;
  };

  int first = openStalled();
  // Lets the server take the stalled connection first, so the next command has to get past it.
  m_driver.Pump();
  EXPECT_EQ(SendPumping("[print(\"/b.pxd\")]"), Channel::SendResult::Acknowledged);
  ASSERT_EQ(m_received.size(), 1u);
  EXPECT_EQ(m_received[0].command.verb, DdeVerb::Print);

  // Past a handful of open connections new ones are turned away...
  std::vector<int> stalled{first};
  // With the first one this makes eight connections that stay open.
  for (int i = 0; i < 7; ++i) stalled.push_back(openStalled());
  m_driver.Pump();
  // Only the absence of an acknowledgement is required, because being turned away may show up as
  // more than one result.
  EXPECT_NE(SendPumping("[open(\"/c.pxd\")]"), Channel::SendResult::Acknowledged);
  // ...until the stalled ones go.
  for (int fd : stalled) close(fd);
  // The server notices the closed connections while messages are delivered, and it must do so
  // before the next client comes.
  for (int i = 0; i < 5; ++i) m_driver.Pump();
  EXPECT_EQ(SendPumping("[open(\"/d.pxd\")]"), Channel::SendResult::Acknowledged);
  // Two and not three: the command for /c.pxd never reached the handler.
  ASSERT_EQ(m_received.size(), 2u);
  EXPECT_STREQ(m_received[1].command.file, "/d.pxd");
}

TEST_F(ShellInstanceChannel, StaleSocketOfACrashedInstanceIsReplaced) {
  // A socket file nobody listens on any more.
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, SocketPath().c_str(), sizeof(address.sun_path) - 1);
  // Binding creates the file, and closing the descriptor does not remove it. The path therefore
  // exists, but a connection to it is refused.
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  close(fd);
  EXPECT_EQ(Channel::Send("unit", "[open(\"/a.pxd\")]"), Channel::SendResult::NoInstance);

  // Listen must tell such a leftover from a running instance, which would make it answer
  // AlreadyRunning.
  ASSERT_EQ(m_channel.Listen(), Channel::ListenResult::Listening);
  EXPECT_EQ(SendPumping("[open(\"/a.pxd\")]"), Channel::SendResult::Acknowledged);
  EXPECT_EQ(m_received.size(), 1u);

  m_channel.Close();
  EXPECT_EQ(Channel::Send("unit", "[open(\"/a.pxd\")]"), Channel::SendResult::NoInstance);
}

TEST_F(ShellInstanceChannel, CommandsWhileDisabledAreAcknowledgedButDropped) {
  bool enabled = false;
  // The gate captures the variable by reference and is asked when a command arrives, so changing
  // the variable later needs no new gate.
  m_channel.SetEnabledGate([&enabled] { return enabled; });
  ASSERT_EQ(m_channel.Listen(), Channel::ListenResult::Listening);

  // The sender still gets its acknowledgement and cannot tell that the command was dropped.
  EXPECT_EQ(SendPumping("[open(\"/first.pxd\")]"), Channel::SendResult::Acknowledged);
  EXPECT_TRUE(m_received.empty());

  enabled = true;
  EXPECT_EQ(SendPumping("[open(\"/second.pxd\")]"), Channel::SendResult::Acknowledged);
  // Only the second command is there: the first was not kept back until the gate opened.
  ASSERT_EQ(m_received.size(), 1u);
  EXPECT_STREQ(m_received[0].command.file, "/second.pxd");
}

TEST_F(ShellInstanceChannel, WithoutAPrivateRuntimeFolderSocketsLiveInTheUsersCacheFolder) {
  ShellTempFolder home;
  ScopedEnvironment homeEnv("HOME", home.Path());
  // A relative path in this variable is ignored, which leaves .cache under HOME.
  ScopedEnvironment cacheEnv("XDG_CACHE_HOME", "relative/cache");
  ASSERT_EQ(chmod(m_runtime.Path().c_str(), 0755), 0);  // open to others: not used
  std::string folder = Channel::SocketFolder();
  // A folder in the shared /tmp could be made first by another user.
  EXPECT_EQ(folder, home.Path() + "/.cache/tessivo");
  struct stat st{};
  // lstat does not follow links, so a symbolic link in place of the folder would fail the next
  // check.
  ASSERT_EQ(lstat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, geteuid());

  // Without the variable the result must be the same as with the folder that was open to others.
  unsetenv("XDG_RUNTIME_DIR");
  Channel channel("fallback");
  ASSERT_EQ(channel.Listen(), Channel::ListenResult::Listening);
  EXPECT_EQ(Channel::SocketPath("fallback"), folder + "/fallback.socket");
  EXPECT_TRUE(std::filesystem::exists(folder + "/fallback.socket"));
}

// Several programs started at the same moment: exactly one becomes the
// instance, however their looks and listens interleave.
TEST_F(ShellInstanceChannel, StartsAtTheSameMomentGiveOneInstance) {
  constexpr int kStarts = 12;
  // Three pipes steer the children: closing go starts them, results brings back one letter each,
  // and closing done lets them leave.
  int go[2], results[2], done[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(results), 0);
  ASSERT_EQ(pipe(done), 0);
  std::vector<pid_t> starts;
  for (int i = 0; i < kStarts; ++i) {
    const pid_t child = fork();
    if (child == 0) {
      // Each child drops its own copies of the two write ends. A pipe reports its end only when no
      // writer is left, so a copy kept here would make the reads below wait forever.
      close(go[1]);
      close(done[1]);
      char byte;
      // A return of 0 is the end of the pipe and serves as the starting signal; no byte is ever
      // sent.
      if (read(go[0], &byte, 1) != 0) _exit(2);
      Channel channel("race");
      // "A" stands for every result other than Listening, so a failed start is not told apart from
      // one that found the instance.
      const char result = channel.Listen() == Channel::ListenResult::Listening ? 'L' : 'A';
      if (write(results[1], &result, 1) != 1) _exit(2);
      // Stay the instance until every start has decided.
      while (read(done[0], &byte, 1) > 0) {
      }
      // Leaves without running destructors, so the child's copy of the fixture does not clean up
      // what the parent is still using.
      _exit(0);
    }
    ASSERT_GT(child, 0);
    starts.push_back(child);
  }
  close(go[0]);
  close(go[1]);  // releases them all at once
  // With the parent's own copy closed, the reading below ends if children die without answering,
  // and the count check then fails instead of the test hanging.
  close(results[1]);
  std::string answers;
  char byte;
  while (answers.size() < kStarts && read(results[0], &byte, 1) == 1) answers += byte;
  // This must wait until the answers are in. If the winner left earlier, its name would be free
  // again and a late start could become a second instance.
  close(done[1]);
  for (pid_t child : starts) waitpid(child, nullptr, 0);
  EXPECT_EQ(answers.size(), static_cast<size_t>(kStarts));
  EXPECT_EQ(std::count(answers.begin(), answers.end(), 'L'), 1) << answers;
}

TEST_F(ShellInstanceChannel, RefusesConnectionsOfAnotherUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs to run as root to connect as another user";
  ASSERT_EQ(m_channel.Listen(), Channel::ListenResult::Listening);
  // Let the other user reach the socket, so only the peer check stands in the way.
  ASSERT_EQ(chmod(m_runtime.Path().c_str(), 0711), 0);
  // Connecting needs write permission on the socket file. The rights are opened up only after
  // Listen, because a runtime folder open to others would not have been chosen.
  ASSERT_EQ(chmod(SocketPath().c_str(), 0666), 0);

  // The message is well formed and its length of 19 is right, so nothing but the sender can be the
  // reason for refusing it.
  std::string message = Framed(R"([open("/evil.pxd")])", 19);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, SocketPath().c_str(), sizeof(address.sun_path) - 1);
  // In the child the group is changed before the user, because after giving up root the process
  // may no longer change its group.
  pid_t child = fork();
  if (child == 0) {
    // 3: setup failed, 4: could not connect, 1: acknowledged, 0: refused.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) _exit(4);
    send(fd, message.data(), message.size(), MSG_NOSIGNAL);
    char answer = 0;
    // Both a 0 byte and a connection closed without an answer count as refused.
    _exit(recv(fd, &answer, 1, 0) == 1 && answer == 1 ? 1 : 0);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  // The wait for the child runs on the other thread, so this one can serve the connection
  // meanwhile. A child ended by a signal gives -1 and fails the check.
  int exitCode = WhilePumping([child, &status] {
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  });
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(m_received.empty());
}

}  // namespace

// The framing alone, over every way the bytes of one message can arrive.
TEST(InstanceMessageReader, FramesAMessageWhateverItsDeliveryAndRefusesTheRest) {
  using State = CInstanceMessageReader::State;
  auto frame = [](std::uint32_t length, const std::string& text) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    return bytes + text;
  };
  // Seven bytes: 03 00 00 00 and then "abc". The first six lack the "c", and the first three lack
  // the last byte of the count.
  const std::string whole = frame(3, "abc");
  struct Case {
    const char* what;
    std::vector<std::string> deliveries;
    State state;
  };
  // The limit is 10, so 10 passes and 11 does not. Extra bytes in the same delivery spoil the
  // message, but bytes fed after it is complete leave the state alone. The zero bytes are built by
  // count, since a literal would end at the first zero.
  const Case cases[] = {
      {"at once", {whole}, State::Complete},
      {"byte by byte", {"\x03", std::string(1, '\0'), std::string(2, '\0'), "a", "b", "c"}, State::Complete},
      {"count split from text", {whole.substr(0, 4), whole.substr(4)}, State::Complete},
      {"text still missing", {whole.substr(0, 6)}, State::NeedMore},
      {"count still missing", {whole.substr(0, 3)}, State::NeedMore},
      {"bytes past the text", {whole + "X"}, State::Refused},
      {"a second message behind", {whole + whole}, State::Refused},
      {"later bytes change nothing", {whole, "more"}, State::Complete},
      {"count of 0", {frame(0, "")}, State::Refused},
      {"count over the limit", {frame(11, std::string(11, 'x'))}, State::Refused},
      {"count at the limit", {frame(10, std::string(10, 'x'))}, State::Complete},
      {"huge count, refused before any text", {frame(0xffffffffu, "")}, State::Refused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CInstanceMessageReader reader(10);
    State state = State::NeedMore;
    // One reader sees all deliveries of a case, and only the state after the last one is compared.
    for (const std::string& bytes : c.deliveries) state = reader.Feed(bytes);
    EXPECT_EQ(state, c.state);
    if (state == State::Complete) EXPECT_LE(reader.Text().size(), 10u);
  }
  CInstanceMessageReader reader(10);
  ASSERT_EQ(reader.Feed(whole), State::Complete);
  EXPECT_EQ(reader.Text(), "abc");
}
