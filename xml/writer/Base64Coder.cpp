// Base64 as RFC 4648 gives it, with the reader's tolerance of white space.
#include "xml/writer/Base64Coder.h"

#include <cstring>

// Encodes bytes to Base64 text and decodes them again, with one table serving both directions:
// encoding indexes it, decoding searches it. The position found is the digit's value, and the pad
// at position 64 ends a group. Both work group by group on buffers the caller supplies and has
// sized.
const char kBase64Alphabet[66] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";

// The base class converts nothing and answers 0; the work is in the override.
int CDataCoder::Encode(const unsigned char*, char*, int) { return 0; }
int CDataCoder::Decode(const char*, unsigned char*) { return 0; }

int CBase64Coder::Encode(const unsigned char* data, char* output, int length) {
  if (length <= 0) return 0;
  int written = 0;
  for (int i = 0; i < length; i += 3) {
    const int count = length - i >= 3 ? 3 : length - i;
    const unsigned b0 = data[i];
    const unsigned b1 = count > 1 ? data[i + 1] : 0;
    const unsigned b2 = count > 2 ? data[i + 2] : 0;
    output[written++] = kBase64Alphabet[b0 >> 2];
    output[written++] = kBase64Alphabet[((b0 & 3) << 4) | (b1 >> 4)];
    // Missing input bytes count as 0 and their digits become pads: the single byte 0x4D gives
    // "TQ==".
    output[written++] = count > 1 ? kBase64Alphabet[((b1 & 15) << 2) | (b2 >> 6)] : '=';
    output[written++] = count > 2 ? kBase64Alphabet[b2 & 63] : '=';
  }
  return written;
}

int CBase64Coder::Decode(const char* text, unsigned char* output) {
  const int length = static_cast<int>(std::strlen(text));
  // The length is recorded before decoding, so it is set for refused texts as well.
  m_DecodedTextLength = length;
  int position = 0;
  int count = 0;
  while (position < length) {
    unsigned digits[4] = {0, 0, 0, 0};
    int held = 0;
    while (held < 4) {
      if (position >= length) return 0;
      const char c = text[position++];
      if (c == '\t' || c == '\n' || c == '\r' || c == ' ') continue;
      const char* found = c != '\0' ? std::strchr(kBase64Alphabet, c) : nullptr;
      // Bytes of earlier groups may already be in the output, so on 0 its contents must not be
      // used.
      if (found == nullptr) return 0;
      const int value = static_cast<int>(found - kBase64Alphabet);
      // The first pad ends the group; a second one is skipped by the loop after the group.
      if (value == 64) break;
      digits[held++] = static_cast<unsigned>(value);
    }
    const unsigned char bytes[3] = {static_cast<unsigned char>((digits[0] << 2) | ((digits[1] >> 4) & 3)),
                                    static_cast<unsigned char>((digits[1] << 4) | ((digits[2] >> 2) & 15)),
                                    static_cast<unsigned char>((digits[2] << 6) | digits[3])};
    for (int i = 0; i < held - 1; ++i) output[count++] = bytes[i];
    // Trailing white space after the last group ends nothing.
    while (position < length && (text[position] == '\t' || text[position] == '\n' || text[position] == '\r' ||
                                 text[position] == ' ' || text[position] == '='))
      ++position;
  }
  return count;
}
