// The user's locale, locale settings, and date and time pictures.
#include "platform/base/Locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/TestClock.h"

namespace {

// Checks how the user's locale is picked from the environment and how settings, dates and times
// are formatted for it. Small helpers call the formatting functions with a fixed buffer and turn a
// zero result into nullopt, so table-driven tests can compare text and failure alike. A fixture
// saves and restores the locale variables and clears the test override, since both are shared by
// the whole process. Expected texts are bytes in each locale's own code page, not UTF-8. The last
// test replaces the global clock to check what a null date or time means.
constexpr LCID kEnUs = 0x0409, kEnGb = 0x0809, kDeDe = 0x0407, kFrFr = 0x040C, kEsEs = 0x0C0A, kItIt = 0x0410,
               kNlNl = 0x0413, kPtBr = 0x0416, kRuRu = 0x0419, kPlPl = 0x0415, kCsCz = 0x0405, kJaJp = 0x0411,
               kZhCn = 0x0804, kZhTw = 0x0404, kKoKr = 0x0412, kElGr = 0x0408, kTrTr = 0x041F, kHeIl = 0x040D,
               kArSa = 0x0401, kThTh = 0x041E, kSvSe = 0x041D;
constexpr LCID kAllLocales[] = {kEnUs, kEnGb, kDeDe, kFrFr, kEsEs, kItIt, kNlNl, kPtBr, kRuRu, kPlPl, kCsCz,
                                kJaJp, kZhCn, kZhTw, kKoKr, kElGr, kTrTr, kHeIl, kArSa, kThTh, kSvSe};

// nullopt means the call failed, which differs from a setting that is empty: the German morning
// marker succeeds with "".
std::optional<std::string> Info(LCID lcid, LCTYPE type) {
  char buffer[128];
  if (GetLocaleInfo(lcid, type, buffer, sizeof buffer) == 0) return std::nullopt;
  return std::string(buffer);
}

// A null picture selects the locale's own format. The date is always passed, so the test of the
// current time calls GetDateFormat directly.
std::optional<std::string> Date(LCID lcid, DWORD flags, const SYSTEMTIME& date, const char* picture) {
  char buffer[128];
  if (GetDateFormat(lcid, flags, &date, picture, buffer, sizeof buffer) == 0) return std::nullopt;
  return std::string(buffer);
}

std::optional<std::string> Time(LCID lcid, DWORD flags, const SYSTEMTIME& time, const char* picture) {
  char buffer[128];
  if (GetTimeFormat(lcid, flags, &time, picture, buffer, sizeof buffer) == 0) return std::nullopt;
  return std::string(buffer);
}

// Saves and restores the locale variables a test sets.
class LocaleEnvironment : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      const char* value = std::getenv(kNames[i]);
      // An unset variable is kept apart from an empty one, so that TearDown can unset it again
      // rather than leave it empty.
      m_saved[i] = value ? std::optional<std::string>(value) : std::nullopt;
    }
  }
  void TearDown() override {
    for (int i = 0; i < 3; ++i) {
      if (m_saved[i])
        setenv(kNames[i], m_saved[i]->c_str(), 1);
      else
        unsetenv(kNames[i]);
    }
    // Zero drops the override, which would otherwise outrank the environment in later tests.
    SetUserLocaleForTesting(0);
  }
  // Null unsets a variable, while "" sets it to empty. All three are written each time, so nothing
  // remains from the previous case.
  void Set(const char* lcAll, const char* lcCtype, const char* lang) {
    const char* values[3] = {lcAll, lcCtype, lang};
    for (int i = 0; i < 3; ++i) {
      if (values[i])
        setenv(kNames[i], values[i], 1);
      else
        unsetenv(kNames[i]);
    }
  }

 private:
  // The order must match the argument order of Set, which pairs values with names by index.
  static constexpr const char* kNames[3] = {"LC_ALL", "LC_CTYPE", "LANG"};
  std::optional<std::string> m_saved[3];
};

TEST_F(LocaleEnvironment, UserLocaleComesFromTheEnvironment) {
  struct Case {
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    LCID expected;
  };
  // LC_ALL wins over LC_CTYPE, which wins over LANG, and an empty LC_ALL is passed over. The
  // encoding after '.' and the modifier after '@' do not affect the choice. Names such as "C" or
  // the unknown "xx_YY" end as US English.
  const Case cases[] = {
      {nullptr, nullptr, "de_DE.UTF-8", kDeDe},
      {nullptr, nullptr, "en_US", kEnUs},
      {nullptr, nullptr, "en_GB.ISO-8859-1", kEnGb},
      {nullptr, nullptr, "sv_SE@euro", kSvSe},
      {nullptr, nullptr, "pt_BR.utf8", kPtBr},
      {nullptr, nullptr, "de_AT.UTF-8", kDeDe},  // a language without its country
      {nullptr, nullptr, "C", kEnUs},
      {nullptr, nullptr, "POSIX", kEnUs},
      {nullptr, nullptr, nullptr, kEnUs},
      {nullptr, nullptr, "xx_YY", kEnUs},
      {"fr_FR.UTF-8", "ja_JP.UTF-8", "de_DE.UTF-8", kFrFr},
      {"", "ja_JP.UTF-8", "de_DE.UTF-8", kJaJp},
      {nullptr, nullptr, "zh_TW.Big5", kZhTw},
  };
  for (const auto& c : cases) {
    // The variables change between cases, so the lookup must follow their present values and not
    // an earlier answer.
    Set(c.lcAll, c.lcCtype, c.lang);
    EXPECT_EQ(GetUserDefaultLCID(), c.expected) << (c.lang ? c.lang : "(unset)");
    EXPECT_EQ(GetSystemDefaultLCID(), c.expected);
    EXPECT_EQ(GetUserDefaultLangID(), static_cast<LANGID>(c.expected));
  }
  // The override outranks the environment and also reaches settings asked for through the user and
  // system default identifiers.
  SetUserLocaleForTesting(kRuRu);
  EXPECT_EQ(GetUserDefaultLCID(), kRuRu);
  EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE), "1251");
  EXPECT_EQ(Info(LOCALE_SYSTEM_DEFAULT, LOCALE_SENGLANGUAGE), "Russian");
  SetUserLocaleForTesting(0);
  // With the override gone the environment counts again, and the last case in the table left it at
  // zh_TW.
  EXPECT_EQ(GetUserDefaultLCID(), kZhTw);
}

TEST(Locale, InfoSizeProtocol) {
  EXPECT_EQ(GetLocaleInfo(kDeDe, LOCALE_SENGLANGUAGE, nullptr, 0), 7);  // "German" and its terminator
  char buffer[7];
  EXPECT_EQ(GetLocaleInfo(kDeDe, LOCALE_SENGLANGUAGE, buffer, 7), 7);
  EXPECT_STREQ(buffer, "German");
  // One byte short gives failure, not a cut-off text. A null buffer is accepted only together with
  // size 0, as the next line shows.
  EXPECT_EQ(GetLocaleInfo(kDeDe, LOCALE_SENGLANGUAGE, buffer, 6), 0);
  EXPECT_EQ(GetLocaleInfo(kDeDe, LOCALE_SENGLANGUAGE, nullptr, 7), 0);
  EXPECT_EQ(GetLocaleInfo(kDeDe, LOCALE_SENGLANGUAGE, buffer, -1), 0);
  // Looking up by number does not fall back to the language, although the name de_AT in the
  // environment does lead to German (Germany).
  EXPECT_EQ(GetLocaleInfo(0x0C07, LOCALE_SENGLANGUAGE, buffer, 7), 0);  // not in the table
  EXPECT_EQ(GetLocaleInfo(kDeDe, 0x7777, buffer, 7), 0);
  EXPECT_EQ(GetLocaleInfo(kDeDe, LOCALE_SENGLANGUAGE | LOCALE_NOUSEROVERRIDE, buffer, 7), 7);
  EXPECT_EQ(GetLocaleString(kDeDe, LOCALE_SDECIMAL), CString(std::string_view(",")));
  // Failure gives an empty string here, so a caller cannot tell it from a setting that is empty.
  EXPECT_TRUE(GetLocaleString(0x0C07, LOCALE_SDECIMAL).IsEmpty());
}

TEST(Locale, SettingsInTheLocalesPage) {
  struct Case {
    LCID lcid;
    LCTYPE type;
    const char* expected;
  };
  // The date order setting goes with the short date: 0 is month first, 1 day first and 2 year
  // first. The byte \xA0 is the no-break space that French puts between thousands.
  const Case cases[] = {
      {kEnUs, LOCALE_ILANGUAGE, "0409"},
      {kFrFr, LOCALE_ILANGUAGE, "040c"},
      {kEnUs, LOCALE_SLANGUAGE, "English (United States)"},
      {kEsEs, LOCALE_SABBREVLANGNAME, "ESN"},
      {kEnGb, LOCALE_SENGCOUNTRY, "United Kingdom"},
      {kRuRu, LOCALE_IDEFAULTANSICODEPAGE, "1251"},
      {kRuRu, LOCALE_IDEFAULTCODEPAGE, "866"},
      {kJaJp, LOCALE_IDEFAULTANSICODEPAGE, "932"},
      {kEnUs, LOCALE_IMEASURE, "1"},
      {kEnGb, LOCALE_IMEASURE, "0"},
      {kDeDe, LOCALE_SDECIMAL, ","},
      {kDeDe, LOCALE_STHOUSAND, "."},
      {kFrFr, LOCALE_STHOUSAND, "\xA0"},
      {kDeDe, LOCALE_SLIST, ";"},
      {kEnUs, LOCALE_SSHORTDATE, "M/d/yyyy"},
      {kEnUs, LOCALE_IDATE, "0"},
      {kDeDe, LOCALE_IDATE, "1"},
      {kJaJp, LOCALE_IDATE, "2"},
      {kEnUs, LOCALE_ITIME, "0"},
      {kDeDe, LOCALE_ITIME, "1"},
      {kEnUs, LOCALE_STIMEFORMAT, "h:mm:ss tt"},
      {kEnUs, LOCALE_S2359, "PM"},
      {kDeDe, LOCALE_S1159, ""},
      {kJaJp, LOCALE_S1159, "\x8C\xDF\x91\x4F"},  // 午前
      {kEnGb, LOCALE_SDAYNAME1, "Monday"},
      {kEnGb, LOCALE_SDAYNAME7, "Sunday"},
      {kEnUs, LOCALE_SABBREVDAYNAME3, "Wed"},
      {kEnUs, LOCALE_SMONTHNAME12, "December"},
      {kEnUs, LOCALE_SABBREVMONTHNAME9, "Sep"},
      {kDeDe, LOCALE_SMONTHNAME3, "M\xE4rz"},
      {kRuRu, LOCALE_SMONTHNAME1, "\xDF\xED\xE2\xE0\xF0\xFC"},  // Январь
      {kPlPl, LOCALE_SDAYNAME3, "\x9C" "roda"},                // środa
      {kTrTr, LOCALE_SMONTHNAME2, "\xDE" "ubat"},              // Şubat
      {kHeIl, LOCALE_SDAYNAME1, "Monday"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Info(c.lcid, c.type), c.expected) << std::hex << c.lcid << " " << c.type;
}

TEST(Locale, EveryTextFitsItsLocalesPage) {
  // A '?' would be a character the page cannot hold.
  const LCTYPE scalarTypes[] = {LOCALE_ILANGUAGE, LOCALE_SLANGUAGE, LOCALE_SABBREVLANGNAME, LOCALE_IDEFAULTCODEPAGE,
                                LOCALE_SLIST, LOCALE_IMEASURE, LOCALE_SDECIMAL, LOCALE_STHOUSAND,
                                LOCALE_SSHORTDATE, LOCALE_SLONGDATE, LOCALE_IDATE, LOCALE_ITIME, LOCALE_S1159,
                                LOCALE_S2359, LOCALE_SENGLANGUAGE, LOCALE_SENGCOUNTRY, LOCALE_STIMEFORMAT,
                                LOCALE_IDEFAULTANSICODEPAGE};
  for (LCID lcid : kAllLocales) {
    std::vector<LCTYPE> types(std::begin(scalarTypes), std::end(scalarTypes));
    // Counts through the day and month names, full and abbreviated, so their constants must form
    // one unbroken range.
    for (LCTYPE type = LOCALE_SDAYNAME1; type <= LOCALE_SABBREVMONTHNAME12; ++type) types.push_back(type);
    for (LCTYPE type : types) {
      const auto value = Info(lcid, type);
      // Stops before the optional is dereferenced below.
      ASSERT_TRUE(value) << std::hex << lcid << " " << type;
      EXPECT_EQ(value->find('?'), std::string::npos) << std::hex << lcid << " " << type;
      // Lower-numbered settings may be empty, as the German morning marker is; the day and month
      // names may not.
      if (type >= LOCALE_SDAYNAME1) {
        EXPECT_FALSE(value->empty()) << std::hex << lcid << " " << type;
      }
    }
    SYSTEMTIME noon{2024, 12, 0, 31, 12, 0, 0, 0};
    EXPECT_TRUE(Date(lcid, DATE_LONGDATE, noon, nullptr)) << std::hex << lcid;
    EXPECT_TRUE(Time(lcid, 0, noon, nullptr)) << std::hex << lcid;
  }
}

TEST(Locale, DatePictures) {
  // Tuesday; the weekday in the struct is wrong on purpose.
  const SYSTEMTIME march5{2024, 3, 0, 5, 10, 0, 0, 0};
  // A year ending in a single digit separates "y", which gives 9, from "yy", which gives 09.
  const SYSTEMTIME year2009{2009, 11, 0, 21, 0, 0, 0, 0};
  struct Case {
    LCID lcid;
    DWORD flags;
    SYSTEMTIME date;
    const char* picture;
    const char* expected;
  };
  // Runs longer than the longest known form act like that form, so "ddddd" gives the full day
  // name. "gg" yields nothing but its following space stays. Quoted text is copied, a doubled
  // quote gives one quote inside or outside quotes, and an unclosed quote runs to the end: "'d' d
  // ''yy''" becomes "d 5 '24'". The Japanese literal is split because a hex escape would otherwise
  // take in the digit after it.
  const Case cases[] = {
      {kEnUs, 0, march5, nullptr, "3/5/2024"},
      {kEnUs, DATE_SHORTDATE, march5, nullptr, "3/5/2024"},
      {kEnUs, DATE_LONGDATE, march5, nullptr, "Tuesday, March 05, 2024"},
      {kDeDe, DATE_LONGDATE, march5, nullptr, "Dienstag, 5. M\xE4rz 2024"},
      {kEsEs, DATE_LONGDATE, march5, nullptr, "martes, 5 de marzo de 2024"},
      {kJaJp, DATE_LONGDATE, march5, nullptr, "2024\x94\x4E" "3\x8C\x8E" "5\x93\xFA"},  // 年 月 日
      {kEnUs, 0, march5, "d dd ddd dddd ddddd", "5 05 Tue Tuesday Tuesday"},
      {kEnUs, 0, march5, "M MM MMM MMMM MMMMM", "3 03 Mar March March"},
      {kEnUs, 0, year2009, "y yy yyyy yyyyy", "9 09 2009 2009"},
      {kEnUs, 0, march5, "gg yyyy", " 2024"},
      {kEnUs, 0, march5, "'d' d ''yy''", "d 5 '24'"},
      {kEnUs, 0, march5, "'o''clock' d", "o'clock 5"},
      {kEnUs, 0, march5, "'open d", "open d"},
      {kFrFr, 0, year2009, "dddd d MMMM", "samedi 21 novembre"},
      // The trail bytes of 嬰 and Ｂ are 'd' and 'a': not picture letters.
      {kJaJp, 0, march5, "\x89\x64\x82\x61 d", "\x89\x64\x82\x61 5"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Date(c.lcid, c.flags, c.date, c.picture), c.expected) << (c.picture ? c.picture : "(locale)");
}

TEST(Locale, DateFormatFailures) {
  char buffer[4];
  const SYSTEMTIME date{2024, 3, 0, 5, 0, 0, 0, 0};
  // A size query: "3/5/2024" has 8 characters, and the terminator makes 9. The 4-byte buffer on
  // the next line is therefore too small, and the call fails.
  EXPECT_EQ(GetDateFormat(kEnUs, 0, &date, nullptr, nullptr, 0), 9);
  EXPECT_EQ(GetDateFormat(kEnUs, 0, &date, nullptr, buffer, 4), 0);
  EXPECT_FALSE(Date(kEnUs, DATE_LONGDATE, date, "d"));  // picture and format flag
  // The long and short formats exclude each other, and an unknown flag is refused as well.
  EXPECT_FALSE(Date(kEnUs, DATE_LONGDATE | DATE_SHORTDATE, date, nullptr));
  EXPECT_FALSE(Date(kEnUs, 0x100, date, nullptr));
  EXPECT_FALSE(Date(0x0C07, 0, date, nullptr));
  // In turn: 29 February outside a leap year, month 13, month 0, 31 April, day 0, and a year
  // before 1601, where the system's calendar range begins.
  for (SYSTEMTIME bad : {SYSTEMTIME{2023, 2, 0, 29, 0, 0, 0, 0}, SYSTEMTIME{2024, 13, 0, 1, 0, 0, 0, 0},
                         SYSTEMTIME{2024, 0, 0, 1, 0, 0, 0, 0}, SYSTEMTIME{2024, 4, 0, 31, 0, 0, 0, 0},
                         SYSTEMTIME{2024, 4, 0, 0, 0, 0, 0, 0}, SYSTEMTIME{1600, 1, 0, 1, 0, 0, 0, 0}})
    EXPECT_FALSE(Date(kEnUs, 0, bad, "d")) << bad.wYear << "-" << bad.wMonth << "-" << bad.wDay;
  // The same day is accepted in 2024, a leap year, so the check looks at the year as well as the
  // month.
  EXPECT_EQ(Date(kEnUs, 0, SYSTEMTIME{2024, 2, 0, 29, 0, 0, 0, 0}, "d"), "29");
}

TEST(Locale, TimePictures) {
  const SYSTEMTIME afternoon{2024, 3, 0, 5, 14, 5, 9, 0};
  const SYSTEMTIME midnight{2024, 3, 0, 5, 0, 7, 0, 0};
  struct Case {
    LCID lcid;
    DWORD flags;
    SYSTEMTIME time;
    const char* picture;
    const char* expected;
  };
  // At midnight "h" gives 12 and "H" gives 0. Leaving out seconds or minutes also drops the
  // separator before them: "2:05:09 PM" becomes "2:05 PM", then "2 PM". Leaving out the marker
  // drops its adjoining space too, whether it stands last or, as in the Korean picture, first. The
  // 24-hour flag makes "h" count like "H", so 2 becomes 14. A single "t" takes one whole
  // character, which is two bytes in Japanese.
  const Case cases[] = {
      {kEnUs, 0, afternoon, nullptr, "2:05:09 PM"},
      {kEnUs, 0, midnight, nullptr, "12:07:00 AM"},
      {kDeDe, 0, afternoon, nullptr, "14:05:09"},
      {kEnUs, 0, afternoon, "h hh H HH m mm s ss t tt", "2 02 14 14 5 05 9 09 P PM"},
      {kEnUs, 0, midnight, "H HH", "0 00"},
      {kEnUs, TIME_NOSECONDS, afternoon, nullptr, "2:05 PM"},
      {kEnUs, TIME_NOMINUTESORSECONDS, afternoon, nullptr, "2 PM"},
      {kEnUs, TIME_NOTIMEMARKER, afternoon, nullptr, "2:05:09"},
      {kEnUs, TIME_FORCE24HOURFORMAT | TIME_NOTIMEMARKER, afternoon, nullptr, "14:05:09"},
      {kKoKr, TIME_NOTIMEMARKER, afternoon, "tt h:mm:ss", "2:05:09"},
      {kJaJp, 0, afternoon, "t", "\x8C\xDF"},  // the first character of 午後
      {kJaJp, 0, afternoon, nullptr, "14:05:09"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Time(c.lcid, c.flags, c.time, c.picture), c.expected) << (c.picture ? c.picture : "(locale)");
  // Hour 24 and, below, minute 60 lie one past the valid range, so the call fails instead of
  // carrying over.
  EXPECT_FALSE(Time(kEnUs, 0, SYSTEMTIME{2024, 3, 0, 5, 24, 0, 0, 0}, nullptr));
  EXPECT_FALSE(Time(kEnUs, 0, SYSTEMTIME{2024, 3, 0, 5, 1, 60, 0, 0}, nullptr));
  EXPECT_FALSE(Time(kEnUs, 0x100, afternoon, nullptr));
}

TEST(Locale, NowComesFromTheClock) {
  CTestClock clock;
  clock.SetLocalTime(SYSTEMTIME{2031, 7, 0, 4, 23, 58, 1, 0});
  // The global clock now points at a local object, so the earlier one must be put back before this
  // test ends.
  IClock* previous = AfxSetClock(&clock);
  char date[32], time[32];
  // A null date asks for the current one, which must come from the installed clock; the time call
  // below does the same.
  const int dateSize = GetDateFormat(kEnGb, DATE_LONGDATE, nullptr, nullptr, date, sizeof date);
  const int timeSize = GetTimeFormat(kEnGb, 0, nullptr, nullptr, time, sizeof time);
  // Restored before the ASSERT lines, which return from the test on failure and would leave the
  // global pointer dangling.
  AfxSetClock(previous);
  ASSERT_NE(dateSize, 0);
  ASSERT_NE(timeSize, 0);
  EXPECT_STREQ(date, "04 July 2031");
  EXPECT_STREQ(time, "23:58:01");
}

}  // namespace
