/*
 * Collects a length-prefixed message from pieces of any size. Feed fills the four count bytes
 * first, then the text, and keeps both in one buffer until the state leaves NeedMore.
 */
#include "platform/ui/shell/InstanceMessage.h"

#include <algorithm>

// Needs four buffered bytes; Feed checks this before each call.
std::uint32_t CInstanceMessageReader::DeclaredLength() const {
  const auto* bytes = reinterpret_cast<const unsigned char*>(m_buffer.data());
  return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

CInstanceMessageReader::State CInstanceMessageReader::Feed(std::string_view bytes) {
  while (m_state == State::NeedMore && !bytes.empty()) {
    // Never takes more than the current part lacks: with a count of 5 and 6 bytes buffered, 3 are
    // wanted.
    std::size_t wanted = 4 - std::min<std::size_t>(m_buffer.size(), 4);
    if (m_buffer.size() >= 4) wanted = DeclaredLength() + std::size_t{4} - m_buffer.size();
    const std::size_t taken = std::min(wanted, bytes.size());
    m_buffer.append(bytes.substr(0, taken));
    bytes.remove_prefix(taken);
    if (m_buffer.size() < 4) continue;
    const std::uint32_t length = DeclaredLength();
    if (length == 0 || length > m_max) {
      m_state = State::Refused;
    } else if (m_buffer.size() - 4 == length) {
      m_state = bytes.empty() ? State::Complete : State::Refused;
    }
  }
  return m_state;
}
