// The FTP control connection over libcurl's multi interface.
#include "platform/net/FtpLink.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <mutex>
#include <vector>

namespace net_detail {
namespace {

static_assert(CURLUSESSL_ALL == 3, "FtpLink.h starts m_sslLevel at CURLUSESSL_ALL by its value");

// A listing larger than this is not a folder a user picks maps from.
constexpr size_t kListingLimit = 16u << 20;

void InitialiseCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string EscapeSegment(CURL* easy, const std::string& segment) {
  char* escaped = curl_easy_escape(easy, segment.data(), static_cast<int>(segment.size()));
  std::string text = escaped != nullptr ? escaped : "";
  curl_free(escaped);
  return text;
}

struct SlistGuard {
  curl_slist* list = nullptr;
  ~SlistGuard() { curl_slist_free_all(list); }
};

}  // namespace

FtpLink::FtpLink(FtpLinkSettings settings) : m_settings(std::move(settings)) {
  InitialiseCurlOnce();
  m_easy = curl_easy_init();
  m_multi = curl_multi_init();
  const std::string host = m_settings.host.find(':') != std::string::npos ? "[" + m_settings.host + "]" : m_settings.host;
  m_base = "ftp://" + host + ":" + std::to_string(m_settings.port);
  Configure();
}

FtpLink::~FtpLink() {
  Disconnect();
  if (m_multi != nullptr) curl_multi_cleanup(m_multi);
  if (m_easy != nullptr) curl_easy_cleanup(m_easy);
  // The password's bytes do not outlive the link.
  volatile char* bytes = m_settings.password.data();
  for (size_t i = 0; i < m_settings.password.size(); ++i) bytes[i] = 0;
}

void FtpLink::Configure() {
  if (m_easy == nullptr) return;
  curl_easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(m_easy, CURLOPT_PROTOCOLS_STR, "ftp");
  curl_easy_setopt(m_easy, CURLOPT_REDIR_PROTOCOLS_STR, "ftp");
  curl_easy_setopt(m_easy, CURLOPT_USERNAME, m_settings.user.c_str());
  curl_easy_setopt(m_easy, CURLOPT_PASSWORD, m_settings.password.c_str());
  curl_easy_setopt(m_easy, CURLOPT_ERRORBUFFER, m_error);
  curl_easy_setopt(m_easy, CURLOPT_CONNECTTIMEOUT_MS, m_settings.connectTimeoutMs);
  const long stallSeconds = m_settings.stallTimeoutMs < 1000 ? 1 : m_settings.stallTimeoutMs / 1000;
  curl_easy_setopt(m_easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, stallSeconds);
  curl_easy_setopt(m_easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(m_easy, CURLOPT_LOW_SPEED_TIME, stallSeconds);
  curl_easy_setopt(m_easy, CURLOPT_ACCEPTTIMEOUT_MS, m_settings.stallTimeoutMs);
  // Paths are absolute and sent whole: no walk of CWD commands whose
  // failure would leave the server in another folder.
  curl_easy_setopt(m_easy, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
  if (m_settings.passive) {
    curl_easy_setopt(m_easy, CURLOPT_FTPPORT, nullptr);
  } else {
    // Active mode: the server connects back to the address of our end of
    // the control connection.
    curl_easy_setopt(m_easy, CURLOPT_FTPPORT, "-");
  }
  // TLS when the server offers it; a plain server keeps working.
  curl_easy_setopt(m_easy, CURLOPT_USE_SSL, m_sslLevel);
  curl_easy_setopt(m_easy, CURLOPT_SSL_VERIFYPEER, m_verify ? 1L : 0L);
  curl_easy_setopt(m_easy, CURLOPT_SSL_VERIFYHOST, m_verify ? 2L : 0L);
  curl_easy_setopt(m_easy, CURLOPT_OPENSOCKETFUNCTION, &FtpLink::OpenSocketCallback);
  curl_easy_setopt(m_easy, CURLOPT_OPENSOCKETDATA, this);
  curl_easy_setopt(m_easy, CURLOPT_WRITEFUNCTION, &FtpLink::WriteCallback);
  curl_easy_setopt(m_easy, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(m_easy, CURLOPT_READFUNCTION, &FtpLink::ReadCallback);
  curl_easy_setopt(m_easy, CURLOPT_READDATA, this);
  curl_easy_setopt(m_easy, CURLOPT_TRANSFERTEXT, 0L);
}

int FtpLink::OpenSocketCallback(void* self, int purpose, void* address) {
  auto* link = static_cast<FtpLink*>(self);
  auto* socketAddress = static_cast<curl_sockaddr*>(address);
  if (purpose == CURLSOCKTYPE_IPCXN && link->m_settings.onConnecting) {
    char text[INET6_ADDRSTRLEN] = {};
    if (socketAddress->family == AF_INET)
      inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&socketAddress->addr)->sin_addr, text, sizeof text);
    else if (socketAddress->family == AF_INET6)
      inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&socketAddress->addr)->sin6_addr, text, sizeof text);
    auto report = std::move(link->m_settings.onConnecting);
    link->m_settings.onConnecting = nullptr;
    report(text);
  }
  return socket(socketAddress->family, socketAddress->socktype, socketAddress->protocol);
}

size_t FtpLink::WriteCallback(char* data, size_t size, size_t count, void* self) {
  auto* link = static_cast<FtpLink*>(self);
  const size_t bytes = size * count;
  if (link->m_inboxLimit != 0 && link->m_inbox.size() + bytes > link->m_inboxLimit) {
    link->m_inboxOverflow = true;
    return 0;  // ends the transfer with a write error
  }
  // The bytes already read go before the buffer grows: dropping them on
  // every read would move the whole buffer per 1024-byte block.
  if (link->m_inboxRead > 0) {
    link->m_inbox.erase(0, link->m_inboxRead);
    link->m_inboxRead = 0;
  }
  link->m_inbox.append(data, bytes);
  return bytes;
}

size_t FtpLink::ReadCallback(char* data, size_t size, size_t count, void* self) {
  auto* link = static_cast<FtpLink*>(self);
  if (link->m_outbox.empty()) {
    if (link->m_outboxEnd) return 0;
    link->m_readPaused = true;
    return CURL_READFUNC_PAUSE;
  }
  const size_t bytes = std::min(size * count, link->m_outbox.size());
  std::memcpy(data, link->m_outbox.data(), bytes);
  link->m_outbox.erase(0, bytes);
  return bytes;
}

std::string FtpLink::Url(const std::string& path, bool folder) const {
  // "%2F" makes the path absolute; each segment is escaped on its own.
  std::string url = m_base + "/%2F";
  size_t start = 1;
  bool first = true;
  while (start < path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) {
      if (!first) url += "/";
      url += EscapeSegment(m_easy, path.substr(start, end - start));
      first = false;
    }
    start = end + 1;
  }
  if (folder && !first) url += "/";
  return url;
}

bool FtpLink::Resolve(const std::string& name, std::string* path) const {
  if (name.find_first_of("\r\n") != std::string::npos) return false;
  std::string joined = !name.empty() && name[0] == '/' ? name : m_cwd + "/" + name;
  std::vector<std::string> segments;
  size_t start = 0;
  while (start <= joined.size()) {
    size_t end = joined.find('/', start);
    if (end == std::string::npos) end = joined.size();
    const std::string segment = joined.substr(start, end - start);
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    start = end + 1;
  }
  std::string result;
  for (const std::string& segment : segments) result += "/" + segment;
  *path = result.empty() ? "/" : result;
  return true;
}

FtpResult FtpLink::Outcome(int code) {
  FtpResult result;
  result.code = code;
  if (m_easy != nullptr) curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &result.reply);
  if (code != CURLE_OK) result.detail = m_error[0] != 0 ? m_error : curl_easy_strerror(static_cast<CURLcode>(code));
  return result;
}

FtpResult FtpLink::Start() {
  m_error[0] = 0;
  m_done = false;
  m_doneResult = FtpResult();
  if (m_easy == nullptr || m_multi == nullptr) return Outcome(CURLE_FAILED_INIT);
  if (curl_multi_add_handle(m_multi, m_easy) != CURLM_OK) return Outcome(CURLE_FAILED_INIT);
  m_attached = true;
  return FtpResult();
}

bool FtpLink::Drive(const std::function<bool()>& enough, FtpResult* result) {
  // libcurl's connect, response and low-speed time-outs end every transfer
  // on which nothing moves, so this loop always ends.
  for (;;) {
    int running = 0;
    curl_multi_perform(m_multi, &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(m_multi, &queued)) {
      if (message->msg == CURLMSG_DONE && message->easy_handle == m_easy) {
        m_done = true;
        m_doneResult = Outcome(message->data.result);
      }
    }
    if (m_done) {
      curl_multi_remove_handle(m_multi, m_easy);
      m_attached = false;
      *result = m_doneResult;
      return true;
    }
    if (enough && enough()) return false;
    curl_multi_poll(m_multi, nullptr, 0, 100, nullptr);
  }
}

FtpResult FtpLink::Run() {
  FtpResult result = Start();
  if (!result.Ok()) return result;
  Drive(nullptr, &result);
  return result;
}

FtpResult FtpLink::LogIn() {
  curl_easy_setopt(m_easy, CURLOPT_URL, (m_base + "/").c_str());
  curl_easy_setopt(m_easy, CURLOPT_NOBODY, 1L);
  FtpResult result = Run();
  curl_easy_setopt(m_easy, CURLOPT_NOBODY, 0L);
  return result;
}

FtpResult FtpLink::Connect() {
  // TLS is asked for on both connections first, so that it is known whether
  // data connections are encrypted; a server that refuses it for either is
  // then talked to with whatever TLS it takes, or none.
  FtpResult result = LogIn();
  if (result.code == CURLE_USE_SSL_FAILED && m_sslLevel == static_cast<long>(CURLUSESSL_ALL)) {
    m_sslLevel = static_cast<long>(CURLUSESSL_TRY);
    Configure();
    result = LogIn();
  }
  m_dataTls = result.Ok() && m_sslLevel == static_cast<long>(CURLUSESSL_ALL);
  if (m_dataTls && !m_settings.passive && ActiveTlsDataBroken()) {
    // libcurl 7.87 and 7.88 never start TLS on a data connection the server
    // makes: a download waits for the stall time-out and an upload is cut
    // off. Such connections are made by this end instead.
    m_settings.passive = true;
    Configure();
  }
  if (result.Ok()) {
    const char* entry = nullptr;
    curl_easy_getinfo(m_easy, CURLINFO_FTP_ENTRY_PATH, &entry);
    std::string start = entry != nullptr ? entry : "";
    m_cwd = "/";
    if (!start.empty() && start[0] == '/') Resolve(start, &m_cwd);
  }
  return result;
}

bool FtpLink::ActiveTlsDataBroken() {
  const curl_version_info_data* version = curl_version_info(CURLVERSION_NOW);
  return version != nullptr && version->version_num >= 0x075700 && version->version_num < 0x080000;
}

void FtpLink::AllowUnverifiedCertificate() {
  m_verify = false;
  Configure();
}

void FtpLink::Disconnect() {
  if (m_transfer != Transfer::None) Abort();
  if (m_multi == nullptr || m_easy == nullptr) return;
  // Closing the multi handle's cached connection sends QUIT; a fresh multi
  // handle serves the next connection, should there be one.
  curl_multi_cleanup(m_multi);
  m_multi = curl_multi_init();
}

FtpResult FtpLink::Command(const std::string& first, const std::string& second) {
  if (InTransfer()) return Outcome(CURLE_FAILED_INIT);
  SlistGuard quote;
  quote.list = curl_slist_append(quote.list, first.c_str());
  if (!second.empty()) quote.list = curl_slist_append(quote.list, second.c_str());
  curl_easy_setopt(m_easy, CURLOPT_URL, (m_base + "/").c_str());
  curl_easy_setopt(m_easy, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(m_easy, CURLOPT_QUOTE, quote.list);
  FtpResult result = Run();
  curl_easy_setopt(m_easy, CURLOPT_QUOTE, nullptr);
  curl_easy_setopt(m_easy, CURLOPT_NOBODY, 0L);
  return result;
}

FtpResult FtpLink::List(const std::string& folder, std::string* names) {
  if (InTransfer()) return Outcome(CURLE_FAILED_INIT);
  ClearInbox();
  m_inboxLimit = kListingLimit;
  m_inboxOverflow = false;
  curl_easy_setopt(m_easy, CURLOPT_URL, Url(folder, true).c_str());
  curl_easy_setopt(m_easy, CURLOPT_DIRLISTONLY, 1L);
  FtpResult result = Run();
  curl_easy_setopt(m_easy, CURLOPT_DIRLISTONLY, 0L);
  m_inboxLimit = 0;
  names->swap(m_inbox);
  ClearInbox();
  return result;
}

FtpResult FtpLink::BeginDownload(const std::string& path) {
  if (InTransfer()) return Outcome(CURLE_FAILED_INIT);
  ClearInbox();
  curl_easy_setopt(m_easy, CURLOPT_URL, Url(path, false).c_str());
  curl_easy_setopt(m_easy, CURLOPT_UPLOAD, 0L);
  FtpResult result = Start();
  if (!result.Ok()) return result;
  m_transfer = Transfer::Download;
  // Waits until the first bytes came or the transfer ended, so that a
  // missing file fails here as opening it did.
  FtpResult outcome;
  if (Drive([this] { return !InboxEmpty(); }, &outcome) && !outcome.Ok()) {
    m_transfer = Transfer::None;
    return outcome;
  }
  return FtpResult();
}

size_t FtpLink::Pull(char* buffer, size_t count, FtpResult* result) {
  *result = FtpResult();
  if (m_transfer != Transfer::Download) {
    *result = Outcome(CURLE_FAILED_INIT);
    return 0;
  }
  if (InboxEmpty() && !m_done) {
    FtpResult outcome;
    if (Drive([this] { return !InboxEmpty(); }, &outcome) && !outcome.Ok()) {
      *result = outcome;
      return 0;
    }
  }
  if (InboxEmpty() && m_done && !m_doneResult.Ok()) {
    *result = m_doneResult;
    return 0;
  }
  const size_t bytes = std::min(count, m_inbox.size() - std::min(m_inboxRead, m_inbox.size()));
  if (bytes > 0) std::memcpy(buffer, m_inbox.data() + m_inboxRead, bytes);
  m_inboxRead += bytes;
  if (InboxEmpty()) ClearInbox();
  return bytes;
}

FtpResult FtpLink::BeginUpload(const std::string& path) {
  if (InTransfer()) return Outcome(CURLE_FAILED_INIT);
  m_outbox.clear();
  m_outboxEnd = false;
  m_readPaused = false;
  curl_easy_setopt(m_easy, CURLOPT_URL, Url(path, false).c_str());
  curl_easy_setopt(m_easy, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(m_easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(-1));
  FtpResult result = Start();
  if (!result.Ok()) return result;
  m_transfer = Transfer::Upload;
  // Runs until the server is ready for data (the first read asks for it) or
  // the transfer failed, so that a refused file fails here.
  FtpResult outcome;
  if (Drive([this] { return m_readPaused; }, &outcome)) {
    m_transfer = Transfer::None;
    curl_easy_setopt(m_easy, CURLOPT_UPLOAD, 0L);
    return outcome.Ok() ? Outcome(CURLE_SEND_ERROR) : outcome;
  }
  return FtpResult();
}

FtpResult FtpLink::Push(const char* data, size_t count) {
  if (m_transfer != Transfer::Upload) return Outcome(CURLE_FAILED_INIT);
  if (m_done) return m_doneResult.Ok() ? Outcome(CURLE_SEND_ERROR) : m_doneResult;
  m_outbox.append(data, count);
  m_readPaused = false;
  curl_easy_pause(m_easy, CURLPAUSE_CONT);
  FtpResult outcome;
  if (Drive([this] { return m_outbox.empty(); }, &outcome)) return outcome.Ok() ? Outcome(CURLE_SEND_ERROR) : outcome;
  return FtpResult();
}

FtpResult FtpLink::Finish() {
  FtpResult result;
  if (m_transfer == Transfer::Upload) {
    m_outboxEnd = true;
    if (!m_done) {
      curl_easy_pause(m_easy, CURLPAUSE_CONT);
      Drive(nullptr, &result);
    } else {
      result = m_doneResult;
    }
    curl_easy_setopt(m_easy, CURLOPT_UPLOAD, 0L);
  } else if (m_transfer == Transfer::Download) {
    if (!m_done) {
      // The rest is not wanted: closing early ends the transfer.
      Abort();
      return result;
    }
    result = m_doneResult;
  }
  m_transfer = Transfer::None;
  ClearInbox();
  m_outbox.clear();
  return result;
}

void FtpLink::Abort() {
  if (m_attached) {
    curl_multi_remove_handle(m_multi, m_easy);
    m_attached = false;
  }
  // A transfer cut short leaves the control connection in the middle of a
  // reply; it is dropped, and the next operation connects again.
  curl_multi_cleanup(m_multi);
  m_multi = curl_multi_init();
  curl_easy_setopt(m_easy, CURLOPT_UPLOAD, 0L);
  m_transfer = Transfer::None;
  ClearInbox();
  m_outbox.clear();
  m_done = false;
}

}  // namespace net_detail
