// The Base64 coder of the XML format's picture and object data.
#pragma once

// The 64 digits of RFC 4648 in digit order, then the pad character.
extern const char kBase64Alphabet[66];

class CDataCoder {
 public:
  virtual ~CDataCoder() = default;
  // The number of characters written; no line breaks, no terminator.
  virtual int Encode(const unsigned char* data, char* output, int length);
  // The number of bytes written, or 0 for a text the coder refuses.
  virtual int Decode(const char* text, unsigned char* output);

  int m_DecodedTextLength = 0;
};

class CBase64Coder : public CDataCoder {
 public:
  // Writes 4 characters per 3 bytes, padding the last group with "=".
  int Encode(const unsigned char* data, char* output, int length) override;
  // White space is skipped; a character outside the alphabet, or the end
  // of the text inside a group, answers 0. The output needs room for three
  // bytes per four characters.
  int Decode(const char* text, unsigned char* output) override;
};
