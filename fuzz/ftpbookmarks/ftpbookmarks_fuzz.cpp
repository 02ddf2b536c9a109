// Fuzzes the FTP bookmarks' registry reader: arbitrary subkeys and values
// under the bookmarks' key (names, sizes and bytes, an older registry's
// scrambled passwords and their key) go through LoadBookmarks and a
// following SaveBookmarks. Nothing may crash, no more than the command
// range's bookmarks load, and what was saved loads back the same.
//
// Input: lines; "[name" opens the subkey name (the rest of the line, any
// bytes), "value=data" sets a value of the open subkey, or of the
// bookmarks' key itself before any subkey.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/ftp/CFTPClientDlg.h"
#include "platform/shell/Registry.h"
#include "platform/shell/RegistryStore.h"
#include "platform/shell/Resources.h"
#include "resources/resource.h"
#include "tests/support/MemorySecretStore.h"

namespace {

class FtpBookmarksFuzzDlg : public CFTPClientDlg {
 public:
  using CFTPClientDlg::LoadBookmarks;
  using CFTPClientDlg::SaveBookmarks;
};

struct FtpBookmarksFuzzRecord {
  std::string name, host, user, password, path;
  bool operator==(const FtpBookmarksFuzzRecord&) const = default;
};

std::vector<FtpBookmarksFuzzRecord> FtpBookmarksFuzzRecords(const FtpBookmarksFuzzDlg& dialog) {
  std::vector<FtpBookmarksFuzzRecord> records;
  for (const auto& b : dialog.m_arrBookmarks)
    records.push_back({std::string(b->m_strName), std::string(b->m_strHostName), std::string(b->m_strUserName),
                       std::string(b->m_strPassword), std::string(b->m_strPathName)});
  return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  AfxSetResourceTables(&TessivoResourceTables());
  CRegistryStore registry;
  CRegistryStore* previousRegistry = AfxSetRegistryStore(&registry);
  CMemorySecretStore secrets;
  ISecretStore* previousSecrets = SetSecretStore(&secrets);

  HKEY root = nullptr;
  if (RegCreateKey(HKEY_CURRENT_USER, kFtpBookmarksKey, &root) == ERROR_SUCCESS) {
    HKEY current = root;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    while (start <= input.size()) {
      std::size_t end = input.find('\n', start);
      if (end == std::string_view::npos) end = input.size();
      const std::string line(input.substr(start, end - start));
      start = end + 1;
      if (!line.empty() && line[0] == '[') {
        if (current != root) RegCloseKey(current);
        current = root;
        HKEY sub = nullptr;
        if (RegCreateKey(root, line.substr(1).c_str(), &sub) == ERROR_SUCCESS) current = sub;
        continue;
      }
      const std::size_t equals = line.find('=');
      if (equals == std::string::npos) continue;
      const std::string name = line.substr(0, equals);
      const std::string value = line.substr(equals + 1);
      RegSetValueEx(current, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.data()),
                    static_cast<DWORD>(value.size()));
    }
    if (current != root) RegCloseKey(current);
    RegCloseKey(root);
  }

  std::vector<FtpBookmarksFuzzRecord> first;
  {
    FtpBookmarksFuzzDlg dialog;
    dialog.LoadBookmarks();
    if (dialog.m_arrBookmarks.size() > static_cast<std::size_t>(kFtpMaxBookmarks)) std::abort();
    first = FtpBookmarksFuzzRecords(dialog);
    dialog.SaveBookmarks();
  }
  {
    FtpBookmarksFuzzDlg dialog;
    dialog.LoadBookmarks();
    if (FtpBookmarksFuzzRecords(dialog) != first) std::abort();
  }
  SetSecretStore(previousSecrets);
  AfxSetRegistryStore(previousRegistry);
  return 0;
}
