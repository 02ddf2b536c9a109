#include "platform/ui/DropFiles.h"

#include <cstring>

#include "platform/base/CGeometry.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/WindowApi.h"

namespace {

constexpr UINT kCountQuery = 0xFFFFFFFF;

// The paths of a well-formed block; empty for anything else. The block may
// come from outside (the clipboard), so every offset is checked against its
// size and the list must end inside it.
std::vector<std::pair<const char*, size_t>> ReadPaths(const char* data, SIZE_T size) {
  std::vector<std::pair<const char*, size_t>> paths;
  if (data == nullptr || size < sizeof(DROPFILES)) return paths;
  DROPFILES header;
  std::memcpy(&header, data, sizeof header);
  if (header.fWide || header.pFiles < sizeof(DROPFILES) || header.pFiles >= size) return {};
  for (SIZE_T at = header.pFiles; at < size;) {
    const void* end = std::memchr(data + at, 0, size - at);
    if (end == nullptr) return {};
    const size_t length = static_cast<size_t>(static_cast<const char*>(end) - (data + at));
    if (length == 0) return paths;  // the list's closing zero
    paths.emplace_back(data + at, length);
    at += length + 1;
  }
  return {};  // no closing zero
}

// Holds the block locked while it is read.
class LockedDrop {
 public:
  explicit LockedDrop(HDROP drop)
      : m_drop(drop), m_data(static_cast<const char*>(GlobalLock(drop))), m_size(m_data ? GlobalSize(drop) : 0) {}
  ~LockedDrop() {
    if (m_data) GlobalUnlock(m_drop);
  }
  LockedDrop(const LockedDrop&) = delete;
  LockedDrop& operator=(const LockedDrop&) = delete;
  const char* data() const { return m_data; }
  SIZE_T size() const { return m_size; }

 private:
  HDROP m_drop;
  const char* m_data;
  SIZE_T m_size;
};

}  // namespace

HDROP CreateDropHandle(const std::vector<CString>& paths, POINT point, BOOL nonClient) {
  SIZE_T size = sizeof(DROPFILES) + 1;
  for (const CString& path : paths) size += static_cast<SIZE_T>(path.GetLength()) + 1;
  HDROP drop = GlobalAlloc(GHND, size);
  auto* data = static_cast<char*>(GlobalLock(drop));
  if (data == nullptr) {
    GlobalFree(drop);
    return nullptr;
  }
  const DROPFILES header{static_cast<DWORD>(sizeof(DROPFILES)), point, nonClient, FALSE};
  std::memcpy(data, &header, sizeof header);
  char* at = data + sizeof(DROPFILES);
  for (const CString& path : paths) {
    // A path cannot hold a zero; one that did would end the list early.
    const size_t length = std::strlen(path.c_str());
    std::memcpy(at, path.c_str(), length);
    at += length + 1;
  }
  GlobalUnlock(drop);
  return drop;
}

UINT DragQueryFile(HDROP drop, UINT index, LPSTR buffer, UINT size) {
  LockedDrop block(drop);
  const auto paths = ReadPaths(block.data(), block.size());
  if (index == kCountQuery) return static_cast<UINT>(paths.size());
  if (index >= paths.size()) return 0;
  const auto& [text, length] = paths[index];
  if (buffer == nullptr) return static_cast<UINT>(length);
  if (size == 0) return 0;
  const size_t copied = std::min<size_t>(length, size - 1);
  std::memcpy(buffer, text, copied);
  buffer[copied] = '\0';
  return static_cast<UINT>(copied);
}

BOOL DragQueryPoint(HDROP drop, POINT* point) {
  LockedDrop block(drop);
  if (block.data() == nullptr || block.size() < sizeof(DROPFILES) || point == nullptr) return FALSE;
  DROPFILES header;
  std::memcpy(&header, block.data(), sizeof header);
  *point = header.pt;
  return header.fNC ? FALSE : TRUE;
}

void DragFinish(HDROP drop) { GlobalFree(drop); }

namespace ui {

HWND DropFilesTarget(HWND window) {
  for (HWND w = window; w != nullptr && ::IsWindow(w); w = ::GetParent(w)) {
    if (::GetWindowLongPtr(w, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) return ::IsWindowEnabled(w) ? w : nullptr;
  }
  return nullptr;
}

bool DeliverDroppedFiles(HWND window, POINT point, const std::vector<CString>& paths) {
  HWND target = DropFilesTarget(window);
  if (target == nullptr || paths.empty()) return false;
  ::MapWindowPoints(window, target, &point, 1);
  RECT client{};
  ::GetClientRect(target, &client);
  const BOOL nonClient = ::PtInRect(&client, point) ? FALSE : TRUE;
  HDROP drop = CreateDropHandle(paths, point, nonClient);
  if (drop == nullptr) return false;
  ::SendMessage(target, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
  // The receiver normally frees it; a window that ignored the message
  // leaves it to us, and a second free of a freed handle is harmless.
  GlobalFree(drop);
  return true;
}

}  // namespace ui
