// The single-instance channel over QLocalServer, with a plain-socket client.
#include "platform/ui/shell/CInstanceChannel.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/ui/UiInternal.h"
#include "platform/ui/shell/InstanceMessage.h"

namespace {

constexpr int kMaxOpenConnections = 8;
// A client that connects and then stalls must not hold its slot for ever.
constexpr int kConnectionTimeoutMs = 5000;
constexpr char kAcknowledged = 1;
constexpr char kRefused = 0;

bool IsValidName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (unsigned char c : name)
    if (!std::isalnum(c) && c != '.' && c != '-' && c != '_') return false;
  return name != "." && name != "..";
}

// A folder we own that no one else may enter.
bool IsPrivateFolder(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

// Makes the folder ours and closed to others, or says it cannot be.
bool MakePrivateFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
  return (st.st_mode & 077) == 0 || chmod(path.c_str(), 0700) == 0;
}

// Without a runtime folder the sockets live in the user's own cache folder:
// a name in the shared /tmp could be taken first by another user.
std::string FallbackFolder() {
  std::string cache;
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && xdg[0] == '/') {
    cache = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
      const passwd* entry = getpwuid(geteuid());
      home = entry ? entry->pw_dir : nullptr;
    }
    if (!home || home[0] != '/') return {};
    cache = std::string(home) + "/.cache";
  }
  if (mkdir(cache.c_str(), 0700) != 0 && errno != EEXIST) return {};
  struct stat st {};
  if (stat(cache.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return {};
  std::string path = cache + "/tessivo";
  return MakePrivateFolder(path) ? path : std::string();
}

bool PeerIsSameUser(int fd) {
  ucred cred {};
  socklen_t size = sizeof(cred);
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof(cred)) return false;
  return cred.uid == geteuid();
}

// Connects to the socket; the descriptor, or -1 with errno set.
int ConnectTo(const std::string& path) {
  sockaddr_un address {};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof(address.sun_path)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

bool SendAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t sent = send(fd, data, size, MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += sent;
    size -= static_cast<size_t>(sent);
  }
  return true;
}

// Waits up to timeoutMs for a socket at path to take connections.
void WaitUntilAnswering(const std::string& path, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    const int fd = ConnectTo(path);
    if (fd >= 0) {
      close(fd);
      return;
    }
    usleep(10 * 1000);
  }
}

}  // namespace

struct CInstanceChannel::Impl {
  std::string name;
  QLocalServer* server = nullptr;
  // Held from before the look for a running instance for as long as this
  // one serves, so that of two starts at once only one goes on to listen.
  int lockFd = -1;
  int openConnections = 0;
  std::size_t maxCommandBytes = kMaxCommandBytes;
  CommandHandler handler;
  EnabledGate gate;

  ~Impl() {
    delete server;
    if (lockFd >= 0) close(lockFd);
  }

  void Answer(QLocalSocket* socket, char answer) {
    socket->write(&answer, 1);
    socket->flush();
    socket->disconnectFromServer();
  }

  void OnNewConnection() {
    while (server && server->hasPendingConnections()) {
      QLocalSocket* socket = server->nextPendingConnection();
      if (!socket) break;
      if (openConnections >= kMaxOpenConnections || !PeerIsSameUser(static_cast<int>(socket->socketDescriptor()))) {
        socket->abort();
        socket->deleteLater();
        continue;
      }
      ++openConnections;
      auto reader = std::make_shared<CInstanceMessageReader>(maxCommandBytes);
      QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket, reader] { OnData(socket, *reader); });
      QObject::connect(socket, &QObject::destroyed, [this] { --openConnections; });
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      QTimer::singleShot(kConnectionTimeoutMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
      });
    }
  }

  void OnData(QLocalSocket* socket, CInstanceMessageReader& reader) {
    if (reader.GetState() != CInstanceMessageReader::State::NeedMore) {
      // Anything sent after a whole message is not ours to read.
      socket->readAll();
      return;
    }
    const QByteArray bytes = socket->readAll();
    switch (reader.Feed(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())))) {
      case CInstanceMessageReader::State::NeedMore:
        return;
      case CInstanceMessageReader::State::Refused:
        return Answer(socket, kRefused);
      case CInstanceMessageReader::State::Complete:
        return Deliver(socket, reader.Text());
    }
  }

  void Deliver(QLocalSocket* socket, std::string_view text) {
    std::optional<DdeCommand> command = ParseDdeCommand(text);
    if (!command) return Answer(socket, kRefused);
    Answer(socket, kAcknowledged);
    CString commandText(text.data(), static_cast<int>(text.size()));
    // The handler may open documents or modal dialogs; let the socket's own
    // signal return before that.
    QMetaObject::invokeMethod(
        server,
        [this, commandText, parsed = *command] {
          if (gate && !gate()) return;
          if (handler) handler(commandText, parsed);
        },
        Qt::QueuedConnection);
  }
};

CInstanceChannel::CInstanceChannel(std::string name) : m_impl(std::make_unique<Impl>()) {
  m_impl->name = std::move(name);
}

CInstanceChannel::~CInstanceChannel() { Close(); }

std::string CInstanceChannel::SocketFolder() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
    std::string folder = runtime;
    if (IsPrivateFolder(folder)) return folder;
  }
  return FallbackFolder();
}

std::string CInstanceChannel::SocketPath(const std::string& name) {
  if (!IsValidName(name)) return {};
  std::string folder = SocketFolder();
  if (folder.empty()) return {};
  std::string path = folder + "/" + name + ".socket";
  if (path.size() >= sizeof(sockaddr_un::sun_path)) return {};
  return path;
}

CInstanceChannel::ListenResult CInstanceChannel::Listen() {
  if (IsListening()) return ListenResult::Listening;
  std::string path = SocketPath(m_impl->name);
  if (path.empty()) return ListenResult::Failed;
  // Qt's listen renames its socket over whatever holds the name, a live
  // instance's socket included, so the look below must not race another
  // start's listen.
  const std::string lockPath = path.substr(0, path.size() - std::strlen(".socket")) + ".lock";
  const int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (lock < 0) return ListenResult::Failed;
  if (flock(lock, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(lock);
    if (error != EWOULDBLOCK) return ListenResult::Failed;
    // The other start may still be on its way to listening; a command sent
    // next should find it there.
    WaitUntilAnswering(path, kConnectionTimeoutMs);
    return ListenResult::AlreadyRunning;
  }
  const ListenResult result = ListenLocked(path);
  if (result == ListenResult::Listening)
    m_impl->lockFd = lock;
  else
    close(lock);
  return result;
}

CInstanceChannel::ListenResult CInstanceChannel::ListenLocked(const std::string& path) {
  // The server hears connections through the toolkit's loop, which the
  // program may not have made yet: without it the server would listen and
  // never learn of a connection.
  ui::EnsureUiApplication();
  auto server = std::make_unique<QLocalServer>();
  server->setSocketOptions(QLocalServer::UserAccessOption);
  for (int attempt = 0; attempt < 2; ++attempt) {
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0) {
      int fd = ConnectTo(path);
      if (fd >= 0) {
        close(fd);
        return ListenResult::AlreadyRunning;
      }
      // A full backlog means someone is there, only busy.
      if (errno == EAGAIN) return ListenResult::AlreadyRunning;
      if (errno != ECONNREFUSED && errno != ENOENT) return ListenResult::Failed;
      // Nothing answers: a program that crashed left it behind.
      if (unlink(path.c_str()) != 0 && errno != ENOENT) return ListenResult::Failed;
    }
    if (server->listen(QString::fromLocal8Bit(path.c_str()))) {
      chmod(path.c_str(), 0600);
      m_impl->server = server.release();
      QObject::connect(m_impl->server, &QLocalServer::newConnection, m_impl->server,
                       [impl = m_impl.get()] { impl->OnNewConnection(); });
      return ListenResult::Listening;
    }
    // Another start may have bound it between our look and our listen.
    if (server->serverError() != QAbstractSocket::AddressInUseError) return ListenResult::Failed;
  }
  return ListenResult::Failed;
}

void CInstanceChannel::Close() {
  if (m_impl->server) {
    m_impl->server->close();
    delete m_impl->server;
    m_impl->server = nullptr;
  }
  if (m_impl->lockFd >= 0) {
    close(m_impl->lockFd);
    m_impl->lockFd = -1;
  }
}

bool CInstanceChannel::IsListening() const { return m_impl->server && m_impl->server->isListening(); }

void CInstanceChannel::SetCommandHandler(CommandHandler handler) { m_impl->handler = std::move(handler); }

void CInstanceChannel::SetMaxCommandBytes(std::size_t bytes) {
  m_impl->maxCommandBytes = bytes < kMaxCommandBytes ? bytes : kMaxCommandBytes;
}

void CInstanceChannel::SetEnabledGate(EnabledGate gate) { m_impl->gate = std::move(gate); }

CInstanceChannel::SendResult CInstanceChannel::Send(const std::string& name, const CString& commandText,
                                                    int timeoutMs) {
  if (commandText.GetLength() <= 0 || static_cast<size_t>(commandText.GetLength()) > kMaxCommandBytes)
    return SendResult::Refused;
  std::string path = SocketPath(name);
  if (path.empty()) return SendResult::Failed;
  int fd = ConnectTo(path);
  if (fd < 0) return (errno == ENOENT || errno == ECONNREFUSED) ? SendResult::NoInstance : SendResult::Failed;
  auto result = SendResult::Failed;
  std::uint32_t length = static_cast<std::uint32_t>(commandText.GetLength());
  char header[4] = {static_cast<char>(length & 0xff), static_cast<char>((length >> 8) & 0xff),
                    static_cast<char>((length >> 16) & 0xff), static_cast<char>((length >> 24) & 0xff)};
  if (PeerIsSameUser(fd) && SendAll(fd, header, sizeof(header)) &&
      SendAll(fd, static_cast<const char*>(commandText), static_cast<size_t>(length))) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd waitFor{fd, POLLIN, 0};
      int ready = poll(&waitFor, 1, static_cast<int>(left.count()));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) break;
      char answer = 0;
      ssize_t got = read(fd, &answer, 1);
      if (got < 0 && errno == EINTR) continue;
      result = (got == 1 && answer == kAcknowledged) ? SendResult::Acknowledged : SendResult::Refused;
      break;
    }
  }
  close(fd);
  return result;
}
