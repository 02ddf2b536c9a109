// The framing of one single-instance message, apart from the socket: a
// 32-bit little-endian byte count, then that many bytes of command text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CInstanceMessageReader {
 public:
  enum class State { NeedMore, Complete, Refused };

  explicit CInstanceMessageReader(std::size_t maxCommandBytes) : m_max(maxCommandBytes) {}

  // Takes the next bytes that arrived. A count of 0 or above the limit is
  // refused as soon as its four bytes are in; so is a message followed by
  // more bytes in the same delivery, since the sender is not one of ours.
  // Once complete or refused, later bytes change nothing.
  State Feed(std::string_view bytes);
  State GetState() const { return m_state; }
  // The command text of a complete message.
  std::string_view Text() const { return std::string_view(m_buffer).substr(4); }

 private:
  std::uint32_t DeclaredLength() const;

  std::size_t m_max;
  std::string m_buffer;
  State m_state = State::NeedMore;
};
