// The single-instance channel: a per-user local socket on which a second start hands its shell command to the first.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/base/CString.h"
#include "platform/ui/shell/DdeCommand.h"

// The server side lives on the user-interface thread of the running
// program; the client side needs no application object, so a second start
// can hand its command over before it builds any window.
//
// A message is a 32-bit little-endian byte count followed by that many
// bytes of command text; the answer is one byte, 1 for acknowledged and 0
// for refused. Only connections from the same user are served, and only
// the three shell commands are acknowledged.
class CInstanceChannel {
 public:
  enum class ListenResult { Listening, AlreadyRunning, Failed };
  enum class SendResult { Acknowledged, Refused, NoInstance, Failed };

  // Receives every acknowledged command on the user-interface thread, after
  // the sender has its answer.
  using CommandHandler = std::function<void(const CString& text, const DdeCommand& command)>;
  // Asked before each command is handed on; while it answers false,
  // commands are still acknowledged but dropped (a modal dialog is open).
  using EnabledGate = std::function<bool()>;

  static constexpr std::size_t kMaxCommandBytes = 64 * 1024;

  // name: letters, digits, '.', '-' or '_'; the socket is "<name>.socket".
  explicit CInstanceChannel(std::string name);
  ~CInstanceChannel();
  CInstanceChannel(const CInstanceChannel&) = delete;
  CInstanceChannel& operator=(const CInstanceChannel&) = delete;

  // Starts serving. A socket left behind by a program that ended without
  // closing it is replaced; one that still answers means another instance
  // runs, and so does another start that got here first, even when it
  // does not answer yet. Needs the widget application.
  ListenResult Listen();
  void Close();
  bool IsListening() const;

  void SetCommandHandler(CommandHandler handler);
  // Commands longer than bytes (at most kMaxCommandBytes) are refused
  // whole rather than handed on cut.
  void SetMaxCommandBytes(std::size_t bytes);
  void SetEnabledGate(EnabledGate gate);

  // Hands a command to the running instance and waits up to timeoutMs for
  // its answer.
  static SendResult Send(const std::string& name, const CString& commandText, int timeoutMs = 5000);

  // The owner-only folder of this user's sockets: $XDG_RUNTIME_DIR when it
  // is a folder of ours closed to others, else the 0700 folder "tessivo"
  // in the user's cache folder ($XDG_CACHE_HOME, or ~/.cache). Empty when
  // neither is safe to use.
  static std::string SocketFolder();
  // The socket's path for a channel name; empty for an unusable name.
  static std::string SocketPath(const std::string& name);

 private:
  ListenResult ListenLocked(const std::string& path);

  struct Impl;
  std::unique_ptr<Impl> m_impl;
};
