// The rich-edit control's stream forms of a CRtfDocument (SF_TEXT,
// SF_TEXT | SF_UNICODE and SF_RTF, whole or selection-only) and the
// EDITSTREAM callback loops that carry their bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/base/CRtfDocument.h"
#include "platform/base/RichEditTypes.h"

// The code page of a plain-text stream: the high word with
// SF_USECODEPAGE, else the given page (the process ANSI page by default).
UINT RtfStreamCodePage(DWORD format, UINT ansiCodePage = CP_ACP);

// The bytes of a stream. Plain text ends each paragraph but the last with
// CR LF (a line break \v too), in the stream's code page or, with
// SF_UNICODE, as UTF-16 little-endian. RTF writes the document whole, or
// with SFF_SELECTION as a selection (the caller passes the selected range).
std::string RtfStreamOut(const CRtfDocument& document, DWORD format, UINT ansiCodePage = CP_ACP);

// Reads a stream into document. Plain text takes the given formats, and
// CR LF, CR and LF each end a paragraph; an odd last byte of UTF-16 is
// dropped. An SF_RTF stream that does not begin as RTF is read as plain
// text in the ANSI page, as the control does. False when RTF is damaged
// beyond reading; document is then empty.
bool RtfStreamIn(std::string_view bytes, DWORD format, CRtfDocument& document,
                 const RichCharFormat& textFormat = RichCharFormat{},
                 const RichParaFormat& paraFormat = RichParaFormat{}, UINT ansiCodePage = CP_ACP);

// Portion size handed to a callback, and the most bytes a stream-in takes.
constexpr LONG kEditStreamPortion = 4096;
constexpr std::size_t kMaxEditStreamBytes = std::size_t{64} << 20;

// Calls the callback until it gives no more bytes. False when it reports an
// error (kept in dwError), claims more bytes than asked for, or the total
// passes maxBytes; bytes then holds what was read.
bool ReadEditStream(EDITSTREAM& stream, std::string& bytes, std::size_t maxBytes = kMaxEditStreamBytes);

// Hands the bytes to the callback in portions. False when it reports an
// error (kept in dwError) or stops taking bytes.
bool WriteEditStream(EDITSTREAM& stream, std::string_view bytes);
