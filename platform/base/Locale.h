// Locales: which one the user runs in, its settings, and dates and times
// written in its pictures and names.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/Clock.h"
#include "platform/base/WinTypes.h"

using LCID = DWORD;
using LCTYPE = DWORD;
using LANGID = WORD;

// Pseudo locales resolved at each call.
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;

// The locale named by LC_ALL, else LC_CTYPE, else LANG ("de_DE.UTF-8" is
// 0x0407); a language without its country gives that language's first
// locale, and "C", "POSIX", unset or unknown give en-US. The user and the
// system locale are the same here.
LCID GetUserDefaultLCID();
LCID GetSystemDefaultLCID();
LANGID GetUserDefaultLangID();
// Makes both defaults report lcid; 0 goes back to the environment.
void SetUserLocaleForTesting(LCID lcid);

// Or'ed into an LCTYPE; there are no user overrides to skip here.
constexpr LCTYPE LOCALE_NOUSEROVERRIDE = 0x80000000;

constexpr LCTYPE LOCALE_ILANGUAGE = 0x0001;
constexpr LCTYPE LOCALE_SLANGUAGE = 0x0002;
constexpr LCTYPE LOCALE_SABBREVLANGNAME = 0x0003;
constexpr LCTYPE LOCALE_IDEFAULTCODEPAGE = 0x000B;  // the OEM page
constexpr LCTYPE LOCALE_SLIST = 0x000C;
constexpr LCTYPE LOCALE_IMEASURE = 0x000D;  // 0 metric, 1 US
constexpr LCTYPE LOCALE_SDECIMAL = 0x000E;
constexpr LCTYPE LOCALE_STHOUSAND = 0x000F;
constexpr LCTYPE LOCALE_SSHORTDATE = 0x001F;
constexpr LCTYPE LOCALE_SLONGDATE = 0x0020;
constexpr LCTYPE LOCALE_IDATE = 0x0021;  // 0 month-day-year, 1 day-month-year, 2 year-month-day
constexpr LCTYPE LOCALE_ITIME = 0x0023;  // 0 12-hour, 1 24-hour
constexpr LCTYPE LOCALE_S1159 = 0x0028;
constexpr LCTYPE LOCALE_S2359 = 0x0029;
constexpr LCTYPE LOCALE_SDAYNAME1 = 0x002A;  // Monday; through SDAYNAME7, Sunday
constexpr LCTYPE LOCALE_SDAYNAME2 = 0x002B;
constexpr LCTYPE LOCALE_SDAYNAME3 = 0x002C;
constexpr LCTYPE LOCALE_SDAYNAME4 = 0x002D;
constexpr LCTYPE LOCALE_SDAYNAME5 = 0x002E;
constexpr LCTYPE LOCALE_SDAYNAME6 = 0x002F;
constexpr LCTYPE LOCALE_SDAYNAME7 = 0x0030;
constexpr LCTYPE LOCALE_SABBREVDAYNAME1 = 0x0031;
constexpr LCTYPE LOCALE_SABBREVDAYNAME2 = 0x0032;
constexpr LCTYPE LOCALE_SABBREVDAYNAME3 = 0x0033;
constexpr LCTYPE LOCALE_SABBREVDAYNAME4 = 0x0034;
constexpr LCTYPE LOCALE_SABBREVDAYNAME5 = 0x0035;
constexpr LCTYPE LOCALE_SABBREVDAYNAME6 = 0x0036;
constexpr LCTYPE LOCALE_SABBREVDAYNAME7 = 0x0037;
constexpr LCTYPE LOCALE_SMONTHNAME1 = 0x0038;
constexpr LCTYPE LOCALE_SMONTHNAME2 = 0x0039;
constexpr LCTYPE LOCALE_SMONTHNAME3 = 0x003A;
constexpr LCTYPE LOCALE_SMONTHNAME4 = 0x003B;
constexpr LCTYPE LOCALE_SMONTHNAME5 = 0x003C;
constexpr LCTYPE LOCALE_SMONTHNAME6 = 0x003D;
constexpr LCTYPE LOCALE_SMONTHNAME7 = 0x003E;
constexpr LCTYPE LOCALE_SMONTHNAME8 = 0x003F;
constexpr LCTYPE LOCALE_SMONTHNAME9 = 0x0040;
constexpr LCTYPE LOCALE_SMONTHNAME10 = 0x0041;
constexpr LCTYPE LOCALE_SMONTHNAME11 = 0x0042;
constexpr LCTYPE LOCALE_SMONTHNAME12 = 0x0043;
constexpr LCTYPE LOCALE_SABBREVMONTHNAME1 = 0x0044;
constexpr LCTYPE LOCALE_SABBREVMONTHNAME2 = 0x0045;
constexpr LCTYPE LOCALE_SABBREVMONTHNAME3 = 0x0046;
constexpr LCTYPE LOCALE_SABBREVMONTHNAME4 = 0x0047;
constexpr LCTYPE LOCALE_SABBREVMONTHNAME5 = 0x0048;
constexpr LCTYPE LOCALE_SABBREVMONTHNAME6 = 0x0049;
constexpr LCTYPE LOCALE_SABBREVMONTHNAME7 = 0x004A;
constexpr LCTYPE LOCALE_SABBREVMONTHNAME8 = 0x004B;
constexpr LCTYPE LOCALE_SABBREVMONTHNAME9 = 0x004C;
constexpr LCTYPE LOCALE_SABBREVMONTHNAME10 = 0x004D;
constexpr LCTYPE LOCALE_SABBREVMONTHNAME11 = 0x004E;
constexpr LCTYPE LOCALE_SABBREVMONTHNAME12 = 0x004F;
constexpr LCTYPE LOCALE_SENGLANGUAGE = 0x1001;
constexpr LCTYPE LOCALE_SENGCOUNTRY = 0x1002;
constexpr LCTYPE LOCALE_STIMEFORMAT = 0x1003;
constexpr LCTYPE LOCALE_IDEFAULTANSICODEPAGE = 0x1004;

// Writes a locale setting, in the locale's ANSI page, with its terminator
// and returns the bytes written; with size 0 returns the size needed. 0 for
// an unknown locale or type or a buffer too small.
int GetLocaleInfo(LCID lcid, LCTYPE type, LPSTR buffer, int size);
// The setting as a string; empty on failure.
CString GetLocaleString(LCID lcid, LCTYPE type);

constexpr DWORD DATE_SHORTDATE = 0x01;
constexpr DWORD DATE_LONGDATE = 0x02;

// A date in a picture (the locale's short date unless flags or picture say
// otherwise): d dd ddd dddd, M MM MMM MMMM, y yy yyyy, gg (no era), and
// text in single quotes where '' is a quote. A null date is today by
// AfxGetClock(); the weekday is computed, not read. The picture and the
// result are in the locale's ANSI page; the size protocol is
// GetLocaleInfo's. 0 for an invalid date, a picture given with a format
// flag, or unknown flags.
int GetDateFormat(LCID lcid, DWORD flags, const SYSTEMTIME* date, LPCSTR picture, LPSTR buffer, int size);

constexpr DWORD TIME_NOMINUTESORSECONDS = 0x01;
constexpr DWORD TIME_NOSECONDS = 0x02;
constexpr DWORD TIME_NOTIMEMARKER = 0x04;
constexpr DWORD TIME_FORCE24HOURFORMAT = 0x08;

// A time in a picture (the locale's unless given): h hh H HH m mm s ss t tt.
// A part the flags leave out takes the separator before it along.
int GetTimeFormat(LCID lcid, DWORD flags, const SYSTEMTIME* time, LPCSTR picture, LPSTR buffer, int size);
