// Fuzz target: what a later start of the same user sends the running
// program over the single-instance socket, cut into deliveries as the
// socket may hand them over. The first byte picks the delivery sizes. A
// message is complete only with exactly its declared bytes, never more than
// the limit, and the same bytes give the same outcome however they arrive.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/ui/shell/DdeCommand.h"
#include "platform/ui/shell/InstanceMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > (std::size_t{1} << 18)) return 0;
  constexpr std::size_t kLimit = 4096;
  const std::size_t step = data[0] % 16 + 1;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  CInstanceMessageReader whole(kLimit);
  const CInstanceMessageReader::State atOnce = whole.Feed(bytes);

  CInstanceMessageReader cut(kLimit);
  CInstanceMessageReader::State state = CInstanceMessageReader::State::NeedMore;
  std::size_t offset = 0;
  while (offset < bytes.size() && state == CInstanceMessageReader::State::NeedMore) {
    const std::string_view piece = bytes.substr(offset, step);
    offset += piece.size();
    state = cut.Feed(piece);
    // Bytes left behind a whole message arrive as a later delivery here,
    // which the socket refuses only when they came together.
    if (state == CInstanceMessageReader::State::Complete && offset < bytes.size()) state = CInstanceMessageReader::State::Refused;
  }
  if (state != atOnce) std::abort();
  if (atOnce == CInstanceMessageReader::State::Complete) {
    const std::string_view text = whole.Text();
    if (text.empty() || text.size() > kLimit || text.size() + 4 != bytes.size() || text != cut.Text()) std::abort();
    ParseDdeCommand(text);
  }
  return 0;
}
