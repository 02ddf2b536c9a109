// The text rules that turn a hyperlink's target into an address for HTML
// output, and the checks that keep a received link from injecting markup
// or script into that output.
#pragma once

#include "platform/base/CString.h"

// The kinds a hyperlink's target can be: none, a document, a program with
// its argument, an Internet address, a page of this drawing.
constexpr int kLinkKindNone = -1;
constexpr int kLinkKindDocument = 1;
constexpr int kLinkKindProgram = 2;
constexpr int kLinkKindInternet = 3;
constexpr int kLinkKindPage = 4;

// The text without blanks (character 32 only) at either end.
CString TrimLinkBlanks(const CString& text);

// Splits a program-link text: without a double quote the whole text is the
// program; else the program is the first quoted part and the argument the
// next quoted part of the rest (or the whole rest when it holds no quote).
// false when a quote is not closed.
bool SplitCommandLineLink(const CString& text, CString& program, CString& argument);

// An Internet target as an address: kept when it holds a colon, "mailto:"
// before a mail address, kept when it begins with "/", "./" or "../", else
// "http://" in front.
CString WebAddressOf(const CString& target);

// Whether an address may stand in an HREF: a web, mail, FTP or file
// address, or a relative path; never an address of another scheme (such
// as script) and never one holding control characters.
bool IsSafeLinkAddress(const CString& address);

// &, <, > and the double quote as character entities.
CString EscapeHtmlAttribute(const CString& text);
