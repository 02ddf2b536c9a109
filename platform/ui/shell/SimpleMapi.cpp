// MAPISendMail over xdg-email.
#include "platform/ui/shell/SimpleMapi.h"

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/base/Paths.h"
#include "platform/ui/shell/ProcessSpawner.h"

namespace {

constexpr const char kComposer[] = "xdg-email";
constexpr ULONG kMaxFiles = 256;
constexpr ULONG kMaxRecipients = 1024;

// xdg-email's exit status for a file that does not exist.
constexpr int kComposerFileMissing = 2;

// A bare address, which the composer cannot take for anything else: no
// scheme (a "mailto:" one would replace the whole message), no spaces or
// quotes, none of the characters that separate addresses or start and
// join URL fields (a "',attachment='" part attaches a file in some
// composers), and no leading '-' that would read as an option.
bool IsStrictAddress(std::string_view address) {
  const std::size_t at = address.find('@');
  if (at == std::string_view::npos || at == 0 || at + 1 == address.size() ||
      address.find('@', at + 1) != std::string_view::npos || address.front() == '-')
    return false;
  constexpr std::string_view kRefused = "\"'`,;:?&%<>()[]\\#";
  for (unsigned char c : address)
    if (c <= 0x20 || c == 0x7f || kRefused.find(static_cast<char>(c)) != std::string_view::npos) return false;
  return true;
}

std::string Utf8(const char* text) { return text ? CodePageToUtf8(text, CP_ACP) : std::string(); }

// The bare address of a recipient: its address, else its name, without a
// transport prefix such as "SMTP:".
std::string RecipientAddress(const MapiRecipDesc& recipient) {
  std::string address = Utf8(recipient.lpszAddress && recipient.lpszAddress[0] ? recipient.lpszAddress
                                                                               : recipient.lpszName);
  if (address.size() > 5 && (address.compare(0, 5, "SMTP:") == 0 || address.compare(0, 5, "smtp:") == 0))
    address.erase(0, 5);
  return address;
}

}  // namespace

BOOL AfxMailSystemAvailable() { return GetProcessSpawner().IsAvailable(kComposer) ? TRUE : FALSE; }

ULONG MAPISendMail(LHANDLE, ULONG_PTR, lpMapiMessage message, FLAGS, ULONG) {
  if (!message) return MAPI_E_INVALID_MESSAGE;
  if (message->nFileCount > kMaxFiles) return MAPI_E_TOO_MANY_FILES;
  if (message->nRecipCount > kMaxRecipients) return MAPI_E_TOO_MANY_RECIPIENTS;
  if ((message->nFileCount && !message->lpFiles) || (message->nRecipCount && !message->lpRecips))
    return MAPI_E_INVALID_MESSAGE;

  std::vector<std::string> argv{kComposer, "--utf8"};
  if (message->lpszSubject && message->lpszSubject[0]) {
    argv.push_back("--subject");
    argv.push_back(Utf8(message->lpszSubject));
  }
  if (message->lpszNoteText && message->lpszNoteText[0]) {
    argv.push_back("--body");
    argv.push_back(Utf8(message->lpszNoteText));
  }
  for (ULONG i = 0; i < message->nFileCount; ++i) {
    const MapiFileDesc& file = message->lpFiles[i];
    if (!file.lpszPathName || !file.lpszPathName[0]) return MAPI_E_ATTACHMENT_NOT_FOUND;
    std::string path = PathToNative(file.lpszPathName);
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return MAPI_E_ATTACHMENT_NOT_FOUND;
    argv.push_back("--attach");
    argv.push_back(path);
  }
  std::vector<std::string> to;
  for (ULONG i = 0; i < message->nRecipCount; ++i) {
    const MapiRecipDesc& recipient = message->lpRecips[i];
    if (recipient.ulRecipClass != MAPI_TO && recipient.ulRecipClass != MAPI_CC && recipient.ulRecipClass != MAPI_BCC)
      return MAPI_E_BAD_RECIPTYPE;
    std::string address = RecipientAddress(recipient);
    if (!IsStrictAddress(address)) return MAPI_E_INVALID_RECIPS;
    switch (recipient.ulRecipClass) {
      case MAPI_TO:
        to.push_back(address);
        break;
      case MAPI_CC:
        argv.push_back("--cc");
        argv.push_back(address);
        break;
      case MAPI_BCC:
        argv.push_back("--bcc");
        argv.push_back(address);
        break;
      default:
        return MAPI_E_BAD_RECIPTYPE;
    }
  }
  argv.insert(argv.end(), to.begin(), to.end());

  IProcessSpawner& spawner = GetProcessSpawner();
  if (!spawner.IsAvailable(kComposer)) return MAPI_E_FAILURE;
  int status = spawner.Run(argv);
  if (status == 0) return SUCCESS_SUCCESS;
  return status == kComposerFileMissing ? MAPI_E_ATTACHMENT_NOT_FOUND : MAPI_E_FAILURE;
}
