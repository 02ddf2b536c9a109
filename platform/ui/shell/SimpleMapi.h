// Simple MAPI's MAPISendMail in place of the mail system library: hands the message to the desktop's composer (xdg-email).
#pragma once

#include "platform/base/WinTypes.h"

using LHANDLE = ULONG_PTR;
using FLAGS = ULONG;

struct MapiRecipDesc {
  ULONG ulReserved;
  ULONG ulRecipClass;
  LPSTR lpszName;
  LPSTR lpszAddress;
  ULONG ulEIDSize;
  LPVOID lpEntryID;
};
using lpMapiRecipDesc = MapiRecipDesc*;

struct MapiFileDesc {
  ULONG ulReserved;
  ULONG flFlags;
  ULONG nPosition;
  LPSTR lpszPathName;
  LPSTR lpszFileName;
  LPVOID lpFileType;
};
using lpMapiFileDesc = MapiFileDesc*;

struct MapiMessage {
  ULONG ulReserved;
  LPSTR lpszSubject;
  LPSTR lpszNoteText;
  LPSTR lpszMessageType;
  LPSTR lpszDateReceived;
  LPSTR lpszConversationID;
  FLAGS flFlags;
  lpMapiRecipDesc lpOriginator;
  ULONG nRecipCount;
  lpMapiRecipDesc lpRecips;
  ULONG nFileCount;
  lpMapiFileDesc lpFiles;
};
using lpMapiMessage = MapiMessage*;

constexpr ULONG MAPI_ORIG = 0;
constexpr ULONG MAPI_TO = 1;
constexpr ULONG MAPI_CC = 2;
constexpr ULONG MAPI_BCC = 3;

constexpr FLAGS MAPI_LOGON_UI = 0x00000001;
constexpr FLAGS MAPI_NEW_SESSION = 0x00000002;
constexpr FLAGS MAPI_DIALOG = 0x00000008;

constexpr ULONG SUCCESS_SUCCESS = 0;
constexpr ULONG MAPI_USER_ABORT = 1;
constexpr ULONG MAPI_E_FAILURE = 2;
constexpr ULONG MAPI_E_LOGIN_FAILURE = 3;
constexpr ULONG MAPI_E_TOO_MANY_FILES = 9;
constexpr ULONG MAPI_E_TOO_MANY_RECIPIENTS = 10;
constexpr ULONG MAPI_E_ATTACHMENT_NOT_FOUND = 11;
constexpr ULONG MAPI_E_BAD_RECIPTYPE = 15;
constexpr ULONG MAPI_E_INVALID_MESSAGE = 17;
constexpr ULONG MAPI_E_INVALID_RECIPS = 25;

// The framework's messages about the mail system.
inline constexpr const char kMailLoadFailedText[] = "Unable to load mail system support.";
inline constexpr const char kMailInvalidText[] = "Mail system DLL is invalid.";
inline constexpr const char kMailSendFailedText[] = "Send Mail failed to send message.";

// Whether the mail system can be reached (xdg-email is installed); when it
// cannot, the caller shows kMailLoadFailedText.
BOOL AfxMailSystemAvailable();

// Opens the desktop's mail composer with the message's subject, text,
// recipients and attachments; the composer always shows its window, with or
// without MAPI_DIALOG. Texts and paths are in the process ANSI code page;
// attachment paths may be stored Windows paths. An attachment that is not
// an existing file gives MAPI_E_ATTACHMENT_NOT_FOUND. A recipient's address
// (its name when it has none; an "SMTP:" prefix is dropped) must be a bare
// user@domain with no spaces, quotes, scheme or any of ,;:?&%<>()[]\#,
// else MAPI_E_INVALID_RECIPS: the composer builds a mail URL from it.
ULONG MAPISendMail(LHANDLE session, ULONG_PTR uiParam, lpMapiMessage message, FLAGS flags, ULONG reserved);
