// The rich-edit control's stream forms of a CRtfDocument and the
// EDITSTREAM callback loops.
#include "platform/base/RtfStream.h"

#include <algorithm>

#include "platform/base/CRtfReader.h"
#include "platform/base/CRtfWriter.h"

namespace {

// Turns a document into stream bytes and back, and moves such bytes through an EDITSTREAM
// callback. Outgoing plain text is first flattened to UTF-16 and then encoded as the format flags
// ask, while RTF goes to CRtfWriter. Incoming bytes are decoded to UTF-16 and replace the
// document's content, unless they are RTF, which CRtfReader parses. The callback loops know
// nothing of formats; they carry bytes and stop at the first error.
std::u16string PlainText(const CRtfDocument& document) {
  std::u16string text;
  const auto& paragraphs = document.Paragraphs();
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    if (i > 0) text += u"\r\n";
    for (const RichTextRun& run : paragraphs[i].runs)
      for (char16_t c : run.text) {
        if (c == u'\v')
          text += u"\r\n";
        else
          text += c;
      }
  }
  return text;
}

// Mask and shift fix the byte order whatever the host's is: U+20AC becomes AC 20. No byte-order
// mark is added.
std::string Utf16LittleEndian(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

std::u16string FromUtf16LittleEndian(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size() / 2);
  // char may be signed, so each byte passes through BYTE first; otherwise a low byte of 0xAC would
  // widen to a negative int and overwrite the high byte in the OR.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    text += static_cast<char16_t>(static_cast<BYTE>(bytes[i]) | (static_cast<BYTE>(bytes[i + 1]) << 8));
  return text;
}

void ReadPlain(std::u16string_view text, CRtfDocument& document, const RichCharFormat& textFormat,
               const RichParaFormat& paraFormat) {
  // Relies on Clear leaving at least one paragraph, since Paragraph(0) is used at once.
  document.Clear();
  document.Paragraph(0).format = paraFormat;
  document.AppendText(text, textFormat);
}

}  // namespace

UINT RtfStreamCodePage(DWORD format, UINT ansiCodePage) {
  // With (1252 << 16) | SF_USECODEPAGE | SF_TEXT the result is 1252, and ansiCodePage is not
  // looked at.
  if (format & SF_USECODEPAGE) return HIWORD(format);
  return ansiCodePage == CP_ACP ? GetACP() : ansiCodePage;
}

std::string RtfStreamOut(const CRtfDocument& document, DWORD format, UINT ansiCodePage) {
  if ((format & SF_RTF) != 0) {
    const RtfScope scope = (format & SFF_SELECTION) ? RtfScope::Selection : RtfScope::WholeDocument;
    return CRtfWriter(ansiCodePage).Write(document, scope).Str();
  }
  const std::u16string text = PlainText(document);
  if (format & SF_UNICODE) return Utf16LittleEndian(text);
  return Utf16ToCodePage(text, RtfStreamCodePage(format, ansiCodePage));
}

bool RtfStreamIn(std::string_view bytes, DWORD format, CRtfDocument& document, const RichCharFormat& textFormat,
                 const RichParaFormat& paraFormat, UINT ansiCodePage) {
  if ((format & SF_RTF) != 0 && CRtfReader::LooksLikeRtf(bytes)) {
    const RtfScope scope = (format & SFF_SELECTION) ? RtfScope::Selection : RtfScope::WholeDocument;
    return CRtfReader(ansiCodePage).Read(bytes, document, scope);
  }
  if ((format & SF_RTF) == 0 && (format & SF_UNICODE) != 0) {
    ReadPlain(FromUtf16LittleEndian(bytes), document, textFormat, paraFormat);
    return true;
  }
  // SF_RTF still set here means the bytes did not look like RTF. Passing 0 as the format then
  // hides any code page in the high word.
  const UINT page = (format & SF_RTF) ? RtfStreamCodePage(0, ansiCodePage) : RtfStreamCodePage(format, ansiCodePage);
  ReadPlain(CodePageToUtf16(bytes, page), document, textFormat, paraFormat);
  return true;
}

bool ReadEditStream(EDITSTREAM& stream, std::string& bytes, std::size_t maxBytes) {
  bytes.clear();
  if (!stream.pfnCallback) return false;
  BYTE buffer[kEditStreamPortion];
  for (;;) {
    LONG got = 0;
    stream.dwError = stream.pfnCallback(stream.dwCookie, buffer, kEditStreamPortion, &got);
    // got is checked before it serves as a length, because a larger value would read past buffer.
    if (stream.dwError != 0 || got < 0 || got > kEditStreamPortion) return false;
    if (got == 0) return true;
    // Tested before appending, so bytes never grows beyond maxBytes; the portion that would pass
    // it is dropped whole.
    if (bytes.size() + static_cast<std::size_t>(got) > maxBytes) return false;
    bytes.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(got));
  }
}

bool WriteEditStream(EDITSTREAM& stream, std::string_view bytes) {
  if (!stream.pfnCallback) return false;
  std::string portion;
  while (!bytes.empty()) {
    const LONG size = static_cast<LONG>(std::min<std::size_t>(bytes.size(), kEditStreamPortion));
    // The callback gets a buffer of its own that it may not write beyond.
    portion.assign(bytes.substr(0, static_cast<std::size_t>(size)));
    LONG taken = 0;
    stream.dwError = stream.pfnCallback(stream.dwCookie, reinterpret_cast<LPBYTE>(portion.data()), size, &taken);
    // Taking less than offered is allowed, and the rest is offered again: of 5000 bytes, 4096 are
    // offered, 3000 taken, then 2000 offered. Taking none would loop for ever, so it ends the
    // call.
    if (stream.dwError != 0 || taken <= 0 || taken > size) return false;
    bytes.remove_prefix(static_cast<std::size_t>(taken));
  }
  return true;
}
