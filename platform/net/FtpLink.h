// One FTP control connection over libcurl: one easy handle in one multi
// handle, whose connection cache keeps the server's control connection open
// from one operation to the next. Internal to platform/net.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "platform/base/WinTypes.h"

typedef void CURL;
typedef void CURLM;

namespace net_detail {

// The outcome of one operation: libcurl's code, the server's last reply
// code and libcurl's description (never a password: credentials go through
// their own options, never into an address or a command).
struct FtpResult {
  int code = 0;          // CURLcode, 0 for success
  long reply = 0;        // the server's last response code
  std::string detail;
  bool Ok() const { return code == 0; }
};

struct FtpLinkSettings {
  std::string host;
  int port = 21;
  std::string user;
  std::string password;
  bool passive = false;
  long connectTimeoutMs = 20000;
  // Ends an operation on which nothing has moved for this long: no reply on
  // the control connection, no byte on the data connection.
  long stallTimeoutMs = 30000;
  // Called once the address is known, before the connection is made.
  std::function<void(const std::string& address)> onConnecting;
};

class FtpLink {
 public:
  explicit FtpLink(FtpLinkSettings settings);
  ~FtpLink();
  FtpLink(const FtpLink&) = delete;
  FtpLink& operator=(const FtpLink&) = delete;

  // Logs in (TLS first when the server offers it) and learns the login folder.
  FtpResult Connect();
  // Whether data connections are encrypted (known once connected).
  bool DataEncrypted() const { return m_dataTls; }
  // Whether data connections are made by this end (passive mode).
  bool Passive() const { return m_settings.passive; }
  // Whether this libcurl leaves a data connection the server makes (active
  // mode) unencrypted although TLS was agreed for it.
  static bool ActiveTlsDataBroken();
  // Goes on without verifying the server's certificate (the user agreed).
  void AllowUnverifiedCertificate();
  // Ends the control connection.
  void Disconnect();

  // Absolute server path of a name relative to the current folder; false for
  // a name that cannot be carried in a command (line breaks, NUL).
  bool Resolve(const std::string& name, std::string* path) const;
  const std::string& CurrentFolder() const { return m_cwd; }
  void SetCurrentFolder(const std::string& path) { m_cwd = path; }

  // Raw commands on absolute paths, sent on the control connection.
  FtpResult Command(const std::string& first, const std::string& second = std::string());
  // The names in a folder (NLST), cut to their last segment; fails above a
  // size limit instead of growing without end.
  FtpResult List(const std::string& folder, std::string* names);

  // Pull-style transfers: Begin, then Pull or Push in the caller's blocks,
  // then Finish (or Abort, which drops the connection; the next operation
  // connects again).
  FtpResult BeginDownload(const std::string& path);
  FtpResult BeginUpload(const std::string& path);
  // Up to count bytes; 0 at the end of the file. A failure sets *result.
  size_t Pull(char* buffer, size_t count, FtpResult* result);
  FtpResult Push(const char* data, size_t count);
  FtpResult Finish();
  void Abort();
  bool InTransfer() const { return m_transfer != Transfer::None; }

 private:
  enum class Transfer { None, Download, Upload };
  static size_t WriteCallback(char* data, size_t size, size_t count, void* self);
  static size_t ReadCallback(char* data, size_t size, size_t count, void* self);
  static int OpenSocketCallback(void* self, int purpose, void* address);

  void Configure();
  FtpResult LogIn();
  std::string Url(const std::string& path, bool folder) const;
  FtpResult Start();
  // Drives the transfer until it is done or enough() holds; returns true
  // when it is done, with its outcome in *result.
  bool Drive(const std::function<bool()>& enough, FtpResult* result);
  FtpResult Run();
  FtpResult Outcome(int code);

  FtpLinkSettings m_settings;
  CURL* m_easy = nullptr;
  CURLM* m_multi = nullptr;
  bool m_attached = false;
  bool m_verify = true;
  long m_sslLevel = 3;  // CURLUSESSL_ALL, lowered to CURLUSESSL_TRY for a server that refuses it
  bool m_dataTls = false;
  char m_error[256] = {};
  std::string m_cwd = "/";
  std::string m_base;  // scheme, host and port
  Transfer m_transfer = Transfer::None;
  bool m_done = false;
  FtpResult m_doneResult;
  std::string m_inbox;      // bytes received; those from m_inboxRead on are not read yet
  size_t m_inboxRead = 0;   // reading moves this rather than the bytes behind it
  bool InboxEmpty() const { return m_inboxRead >= m_inbox.size(); }
  void ClearInbox() {
    m_inbox.clear();
    m_inboxRead = 0;
  }
  size_t m_inboxLimit = 0;  // for a listing: the most it may hold
  bool m_inboxOverflow = false;
  std::string m_outbox;     // bytes written and not sent yet
  bool m_outboxEnd = false;
  bool m_readPaused = false;
};

// The Internet error number that stands for a failed operation.
DWORD InternetErrorOf(const FtpResult& result);

}  // namespace net_detail
