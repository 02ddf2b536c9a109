// CBinaryStream: text lines in 8-bit and 16-bit form, byte-order marks and
// numbers as text.
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/base/CrtCompat.h"
#include "storage/CBinaryStream.h"

namespace {

// Reads and writes lines and numbers as text on top of the buffered stream. Readers take more than
// they need, work out how much belonged to the line or number, and seek back to just behind it, so
// they depend on a device that can seek. The 16-bit forms follow the byte order in m_swap, which
// the byte-order mark functions set. Number output combines a prefix built by BuildFormatString
// with a conversion, and m_formatParams says how many extra arguments that prefix expects.
constexpr char kCR = 13;
constexpr char kLF = 10;
constexpr std::uint32_t kLineBlock = 256;

bool IsLineEnd(unsigned unit) { return unit == 13 || unit == 10; }

bool IsCrtSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

// Collects units up to a line end or the end of data. For AB CR LF CD at position 0 it reads 6
// bytes, keeps AB, seeks to 3 behind the CR, takes the LF as its partner and stops at 4.
bool CBinaryStream::ReadLineUnits(CString& text, bool wide) {
  const std::uint32_t width = wide ? 2 : 1;
  const std::uint32_t start = Tell();
  text.Empty();
  bool endFound = false;
  unsigned last = 0;
  std::uint8_t block[kLineBlock * 2];
  while (!endFound && m_error == STG_OK) {
    const std::uint32_t units = Read(block, kLineBlock * width) / width;
    if (units == 0) {
      // Nothing at all was left. An empty line does not come here, because its line end was found,
      // and it returns true with empty text.
      if (text.IsEmpty()) {
        m_eof = true;
        return false;
      }
      break;
    }
    for (std::uint32_t i = 0; i < units; ++i) {
      unsigned unit = block[i * width];
      if (wide) {
        const unsigned high = block[i * 2 + 1];
        // With swapping on, the first byte of the pair is the high one.
        unit = m_swap ? (unit << 8) | high : unit | (high << 8);
      }
      if (IsLineEnd(unit)) {
        endFound = true;
        last = unit;
        break;
      }
      text += static_cast<char>(unit & 0xFF);
    }
  }
  // A last line without a line end still counts, provided no error cut it short.
  const bool lineFound = endFound || (m_error == STG_OK && !text.IsEmpty());
  // Relies on each unit before the line end having added one character to the text.
  std::uint32_t next = start + width * static_cast<std::uint32_t>(text.GetLength());
  // Having read past the text means a line end follows it, so that unit is skipped too.
  if (Tell() > next) next += width;
  Seek(next);
  if (endFound) {
    // CR LF and LF CR end one line; CR CR and LF LF end two.
    unsigned following = 0;
    if (wide) {
      std::uint16_t unit = 0;
      ReadUInt16(unit);
      following = unit;
    } else {
      char byte = 0;
      ReadChar(byte);
      following = static_cast<std::uint8_t>(byte);
    }
    // At the end of data the unit stays 0, which is no line end, so this seek also clears the end
    // bit set by the failed read.
    if (following == last || !IsLineEnd(following)) Seek(next);
  }
  // The line was delivered, so the end is left for the next call to report.
  if (lineFound) m_eof = false;
  return lineFound;
}

bool CBinaryStream::ReadLine(CString& text) { return ReadLineUnits(text, false); }

bool CBinaryStream::ReadLine(CString& text, std::uint16_t) { return ReadLineUnits(text, false); }

bool CBinaryStream::ReadUtf16Line(CString& text) { return ReadLineUnits(text, true); }

bool CBinaryStream::ReadLineInCharset(CString& text, std::uint16_t charSet) {
  return charSet == STREAM_CHARSET_UTF16 ? ReadUtf16Line(text) : ReadLine(text);
}

bool CBinaryStream::WriteLine(const CString& text) {
  Write(text.c_str(), static_cast<std::uint32_t>(text.GetLength()));
  WriteLineEnd();
  return m_error == STG_OK;
}

bool CBinaryStream::WriteLine(const CString& text, std::uint16_t) { return WriteLine(text); }

bool CBinaryStream::WriteUtf16Text(std::u16string_view text) {
  if (!m_swap) {
    Write(text.data(), static_cast<std::uint32_t>(text.size() * 2));
  } else {
    // Swapped text goes through a copy with the high byte first: 20AC hex goes out as 20 AC,
    // unswapped as AC 20.
    std::vector<std::uint8_t> bytes(text.size() * 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
      bytes[i * 2] = static_cast<std::uint8_t>(text[i] >> 8);
      bytes[i * 2 + 1] = static_cast<std::uint8_t>(text[i] & 0xFF);
    }
    Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  }
  return m_error == STG_OK;
}

bool CBinaryStream::WriteUtf16Line(std::u16string_view text) {
  WriteUtf16Text(text);
  WriteUtf16LineEnd();
  return m_error == STG_OK;
}

bool CBinaryStream::WriteTextInCharset(const CString& text, std::uint16_t charSet) {
  if (charSet == STREAM_CHARSET_UTF16) return WriteUtf16Text(CodePageToUtf16(text.View(), CP_ACP));
  Write(text.c_str(), static_cast<std::uint32_t>(text.GetLength()));
  return m_error == STG_OK;
}

bool CBinaryStream::WriteLineInCharset(const CString& text, std::uint16_t charSet) {
  if (charSet == STREAM_CHARSET_UTF16) return WriteUtf16Line(CodePageToUtf16(text.View(), CP_ACP));
  return WriteLine(text);
}

bool CBinaryStream::WriteCharInCharset(char ch, std::uint16_t charSet) {
  if (charSet == STREAM_CHARSET_UTF16)
    WriteUInt16(static_cast<std::uint8_t>(ch));
  else
    WriteChar(ch);
  return m_error == STG_OK;
}

void CBinaryStream::WriteLineEnd() {
  if (m_lineEnd == LINEEND_CR) {
    WriteChar(kCR);
  } else if (m_lineEnd == LINEEND_LF) {
    WriteChar(kLF);
  } else {
    WriteChar(kCR);
    WriteChar(kLF);
  }
}

void CBinaryStream::WriteUtf16LineEnd() {
  if (m_lineEnd == LINEEND_CR) {
    WriteUInt16(13);
  } else if (m_lineEnd == LINEEND_LF) {
    WriteUInt16(10);
  } else {
    WriteUInt16(13);
    WriteUInt16(10);
  }
}

// Goes by the stored character set, while the other charset writers take it as an argument.
void CBinaryStream::WriteLineEndInCharset() {
  if (m_charSet == STREAM_CHARSET_UTF16)
    WriteUtf16LineEnd();
  else
    WriteLineEnd();
}

bool CBinaryStream::StartWritingUtf16Text() {
  // Must come before the mark, which is written in the current order, as is the text after it.
  SetByteOrder(STREAM_LITTLE_ENDIAN);
  WriteUInt16(0xFEFF);
  return m_error == STG_OK;
}

bool CBinaryStream::StartReadingUtf16Text() {
  const std::uint32_t start = Tell();
  std::uint16_t mark = 0;
  ReadUInt16(mark);
  if (m_eof) {
    // Too short for a mark: whatever is there stays to be read as text.
    Seek(start);
  } else if (mark == 0xFFFE) {
    // The mark came out with its bytes reversed, so the data has the opposite of the current
    // order. Bytes FE FF read as little-endian give FFFE, and the stream switches to big-endian.
    SetByteOrder(m_swap ? STREAM_LITTLE_ENDIAN : STREAM_BIG_ENDIAN);
  } else if (mark != 0xFEFF) {
    // No mark, so the two bytes are text and are given back.
    SeekRel(-2);
  }
  return m_error == STG_OK;
}

void CBinaryStream::SkipWhitespace() {
  for (;;) {
    const std::uint32_t before = Tell();
    char c = 0;
    ReadChar(c);
    // A read that delivers nothing ends the walk even when the device only
    // reports its data as pending, which does not count as end of data.
    if (m_eof || Tell() == before) return;
    if (!IsCrtSpace(c)) {
      // The first character that is not white space is left for the next read.
      SeekRel(-1);
      return;
    }
  }
}

bool CBinaryStream::ReadNumberText(char (&text)[21], std::uint32_t& start) {
  SkipWhitespace();
  if (m_eof || m_error != STG_OK) {
    // This code sticks, so further device reads deliver nothing until it is cleared.
    SetError(STG_E_GENERAL);
    return false;
  }
  start = Tell();
  std::memset(text, 0, sizeof text);
  // Taking at most 20 characters leaves the zeroed last byte as terminator; a longer number is cut
  // there.
  if (Read(text, 20) == 0 || m_error != STG_OK) {
    SetError(STG_E_GENERAL);
    return false;
  }
  return true;
}

CBinaryStream& CBinaryStream::ReadNumber(std::int32_t& value) {
  char text[21];
  std::uint32_t start;
  if (!ReadNumberText(text, start)) return *this;
  char* end = text;
  value = CrtStrtol(text, &end, m_radix);
  // Gives back what the conversion did not use: for 42;7 the end lies 2 characters in, so the
  // stream stops at the semicolon.
  Seek(start + static_cast<std::uint32_t>(end - text));
  m_eof = false;
  return *this;
}

CBinaryStream& CBinaryStream::ReadNumber(std::uint32_t& value) {
  char text[21];
  std::uint32_t start;
  if (!ReadNumberText(text, start)) return *this;
  char* end = text;
  value = CrtStrtoul(text, &end, m_radix);
  Seek(start + static_cast<std::uint32_t>(end - text));
  m_eof = false;
  return *this;
}

CBinaryStream& CBinaryStream::ReadNumber(double& value) {
  char text[21];
  std::uint32_t start;
  if (!ReadNumberText(text, start)) return *this;
  char* end = text;
  // The radix plays no part for floating-point text.
  value = CrtStrtod(text, &end);
  Seek(start + static_cast<std::uint32_t>(end - text));
  m_eof = false;
  return *this;
}

template <class V>
CBinaryStream& CBinaryStream::WriteNumberText(const char* conversion, V value) {
  std::string format = m_formatPrefix.Str() + conversion;
  if (m_radix == 16 || m_radix == 8) {
    char& last = format.back();
    // Just the integer conversions change letter; the f of a double stays whatever the radix.
    if (last == 'd' || last == 'u') last = m_radix == 16 ? 'x' : 'o';
  }
  std::string text;
  // The arguments must match the stars in the prefix, width before precision. Radix 16, width 6
  // and filler 0 give the format %0*lx, and 255 comes out as 0000ff.
  switch (m_formatParams) {
    case 1:
      text = CrtFormat(format.c_str(), int{m_width}, value);
      break;
    case 2:
      text = CrtFormat(format.c_str(), int{m_precision}, value);
      break;
    case 3:
      text = CrtFormat(format.c_str(), int{m_width}, int{m_precision}, value);
      break;
    default:
      text = CrtFormat(format.c_str(), value);
      break;
  }
  Write(text.data(), static_cast<std::uint32_t>(text.size()));
  return *this;
}

CBinaryStream& CBinaryStream::WriteNumber(std::int32_t value) { return WriteNumberText("ld", long{value}); }

CBinaryStream& CBinaryStream::WriteNumber(std::uint32_t value) {
  return WriteNumberText("lu", static_cast<unsigned long>(value));
}

CBinaryStream& CBinaryStream::WriteNumber(double value) { return WriteNumberText("lf", value); }

void CBinaryStream::SetNumberFormat(std::uint8_t radix, std::uint8_t width, std::uint8_t precision, char filler,
                                    bool leftJustify) {
  m_radix = radix;
  m_width = width;
  m_precision = precision;
  m_filler = filler;
  m_leftJustify = leftJustify ? 1 : 0;
  // Has to come last, as it builds the prefix from the fields set above.
  BuildFormatString();
}

void CBinaryStream::BuildFormatString() {
  m_formatPrefix = "%";
  m_formatParams = 0;
  if (m_leftJustify != 0) m_formatPrefix += '-';
  if (m_width != 0) {
    // Any filler but a space becomes zero padding, which printf ignores together with left
    // justification.
    if (m_filler != ' ') m_formatPrefix += '0';
    m_formatPrefix += '*';
    m_formatParams = 1;
  }
  // Leaving out a precision of 0 gives doubles the printf default of 6 decimals. Width 8 and
  // precision 2 give %*.* and parameter code 3.
  if (m_precision != 0) {
    m_formatPrefix += ".*";
    m_formatParams = m_width != 0 ? 3 : 2;
  }
}
