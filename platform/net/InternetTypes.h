// The constants and small types the Internet classes take and report.
#pragma once

#include "platform/base/WinTypes.h"

using INTERNET_PORT = WORD;

constexpr INTERNET_PORT INTERNET_DEFAULT_FTP_PORT = 21;
constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;

// File access and transfer types of CFtpConnection::OpenFile.
constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD FTP_TRANSFER_TYPE_ASCII = 0x00000001u;
constexpr DWORD FTP_TRANSFER_TYPE_BINARY = 0x00000002u;

// Search flags of CFtpFileFind::FindFile; a search always lists the folder
// afresh, so they change nothing here.
constexpr DWORD INTERNET_FLAG_RELOAD = 0x80000000u;
constexpr DWORD INTERNET_FLAG_EXISTING_CONNECT = 0x20000000u;

// The status codes CInternetSession::OnStatusCallback receives.
constexpr DWORD INTERNET_STATUS_RESOLVING_NAME = 10;
constexpr DWORD INTERNET_STATUS_NAME_RESOLVED = 11;
constexpr DWORD INTERNET_STATUS_CONNECTING_TO_SERVER = 20;
constexpr DWORD INTERNET_STATUS_CONNECTED_TO_SERVER = 21;
constexpr DWORD INTERNET_STATUS_CLOSING_CONNECTION = 50;
constexpr DWORD INTERNET_STATUS_CONNECTION_CLOSED = 51;
constexpr DWORD INTERNET_STATUS_HANDLE_CREATED = 60;
constexpr DWORD INTERNET_STATUS_HANDLE_CLOSING = 70;
constexpr DWORD INTERNET_STATUS_REQUEST_COMPLETE = 100;
