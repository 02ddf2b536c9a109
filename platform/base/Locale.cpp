// The locale table, the environment's locale, and date and time pictures.
#include "platform/base/Locale.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/CodePage.h"

namespace {

using Names7 = std::array<const char*, 7>;  // Monday first
using Names12 = std::array<const char*, 12>;

// Texts are UTF-8 here and reach callers in the locale's ANSI page.
struct LocaleData {
  // The key FindLocale searches by: a 16-bit language code that must not be 0, since 0 there
  // stands for the user's default.
  LCID lcid;
  // Two language letters, a separator and a country part. LocaleFromEnvironment cuts this at fixed
  // positions 2 and 3, so a new entry must keep that shape.
  const char* posixName;
  // Table texts are converted to this page on the way out, and pictures are stepped through by its
  // character lengths, so the two uses have to agree.
  UINT ansiCodePage;
  // Reported as a number through LOCALE_IDEFAULTCODEPAGE; no text here is converted to it.
  UINT oemCodePage;
  const char* abbrevLanguage;
  const char* englishLanguage;
  const char* englishCountry;
  const char* decimal;
  const char* thousand;
  const char* list;
  // 0 for metric, 1 for United States measures, handed out as a digit by LOCALE_IMEASURE.
  int measure;
  // LOCALE_IDATE is read off the first d, M or y in this picture without a check, so it must hold
  // one, and no quoted text before it may contain these letters.
  const char* shortDate;
  // Letters meant as plain text have to stand in single quotes, as in the Spanish 'de', or the d
  // would be written as a day number.
  const char* longDate;
  // A capital H in it is what makes LOCALE_ITIME answer that the locale has a 24-hour clock.
  const char* timeFormat;
  // Empty in locales that use no marker. That is a valid setting, not a missing one: a t in a
  // caller's picture then writes no text.
  const char* am;
  const char* pm;
  // The name lists are shared by address, so several locales can point at one list and a change to
  // it reaches all of them.
  const Names7* days;
  const Names7* abbrevDays;
  const Names12* months;
  const Names12* abbrevMonths;
};

// Index 0 has to be Monday in every day list: LOCALE_SDAYNAME1 maps to it, and GetDateFormat turns
// its Sunday-based weekday round to match.
constexpr Names7 kEnglishDays = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
constexpr Names7 kEnglishAbbrevDays = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr Names12 kEnglishMonths = {"January", "February", "March",     "April",   "May",      "June",
                                    "July",    "August",   "September", "October", "November", "December"};
constexpr Names12 kEnglishAbbrevMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

constexpr Names7 kGermanDays = {"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"};
constexpr Names7 kGermanAbbrevDays = {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"};
constexpr Names12 kGermanMonths = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                                   "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
constexpr Names12 kGermanAbbrevMonths = {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun",
                                         "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};

// French day names are lower case and the short ones carry their own full stops; the formatter
// adds neither capitals nor stops.
constexpr Names7 kFrenchDays = {"lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche"};
constexpr Names7 kFrenchAbbrevDays = {"lun.", "mar.", "mer.", "jeu.", "ven.", "sam.", "dim."};
constexpr Names12 kFrenchMonths = {"janvier", "février", "mars",      "avril",   "mai",      "juin",
                                   "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};
constexpr Names12 kFrenchAbbrevMonths = {"janv.", "févr.", "mars",  "avr.", "mai",  "juin",
                                         "juil.", "août",  "sept.", "oct.", "nov.", "déc."};

constexpr Names7 kSpanishDays = {"lunes", "martes", "miércoles", "jueves", "viernes", "sábado", "domingo"};
constexpr Names7 kSpanishAbbrevDays = {"lun", "mar", "mié", "jue", "vie", "sáb", "dom"};
constexpr Names12 kSpanishMonths = {"enero", "febrero", "marzo",      "abril",   "mayo",      "junio",
                                    "julio", "agosto",  "septiembre", "octubre", "noviembre", "diciembre"};
constexpr Names12 kSpanishAbbrevMonths = {"ene", "feb", "mar", "abr", "may", "jun",
                                          "jul", "ago", "sep", "oct", "nov", "dic"};

constexpr Names7 kItalianDays = {"lunedì", "martedì", "mercoledì", "giovedì", "venerdì", "sabato", "domenica"};
constexpr Names7 kItalianAbbrevDays = {"lun", "mar", "mer", "gio", "ven", "sab", "dom"};
constexpr Names12 kItalianMonths = {"gennaio", "febbraio", "marzo",     "aprile",  "maggio",   "giugno",
                                    "luglio",  "agosto",   "settembre", "ottobre", "novembre", "dicembre"};
constexpr Names12 kItalianAbbrevMonths = {"gen", "feb", "mar", "apr", "mag", "giu",
                                          "lug", "ago", "set", "ott", "nov", "dic"};

constexpr Names7 kDutchDays = {"maandag", "dinsdag", "woensdag", "donderdag", "vrijdag", "zaterdag", "zondag"};
constexpr Names7 kDutchAbbrevDays = {"ma", "di", "wo", "do", "vr", "za", "zo"};
constexpr Names12 kDutchMonths = {"januari", "februari", "maart",     "april",   "mei",      "juni",
                                  "juli",    "augustus", "september", "oktober", "november", "december"};
constexpr Names12 kDutchAbbrevMonths = {"jan", "feb", "mrt", "apr", "mei", "jun",
                                        "jul", "aug", "sep", "okt", "nov", "dec"};

constexpr Names7 kPortugueseDays = {"segunda-feira", "terça-feira", "quarta-feira", "quinta-feira",
                                    "sexta-feira",   "sábado",      "domingo"};
constexpr Names7 kPortugueseAbbrevDays = {"seg", "ter", "qua", "qui", "sex", "sáb", "dom"};
constexpr Names12 kPortugueseMonths = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                                       "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
constexpr Names12 kPortugueseAbbrevMonths = {"jan", "fev", "mar", "abr", "mai", "jun",
                                             "jul", "ago", "set", "out", "nov", "dez"};

constexpr Names7 kSwedishDays = {"måndag", "tisdag", "onsdag", "torsdag", "fredag", "lördag", "söndag"};
constexpr Names7 kSwedishAbbrevDays = {"mån", "tis", "ons", "tor", "fre", "lör", "sön"};
constexpr Names12 kSwedishMonths = {"januari", "februari", "mars",      "april",   "maj",      "juni",
                                    "juli",    "augusti",  "september", "oktober", "november", "december"};
constexpr Names12 kSwedishAbbrevMonths = {"jan", "feb", "mar", "apr", "maj", "jun",
                                          "jul", "aug", "sep", "okt", "nov", "dec"};

constexpr Names7 kRussianDays = {"понедельник", "вторник", "среда",      "четверг",
                                 "пятница",     "суббота", "воскресенье"};
constexpr Names7 kRussianAbbrevDays = {"Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"};
constexpr Names12 kRussianMonths = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                                    "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
constexpr Names12 kRussianAbbrevMonths = {"янв", "фев", "мар", "апр", "май", "июн",
                                          "июл", "авг", "сен", "окт", "ноя", "дек"};

constexpr Names7 kPolishDays = {"poniedziałek", "wtorek", "środa", "czwartek", "piątek", "sobota", "niedziela"};
constexpr Names7 kPolishAbbrevDays = {"pon.", "wt.", "śr.", "czw.", "pt.", "sob.", "niedz."};
constexpr Names12 kPolishMonths = {"styczeń", "luty",     "marzec",   "kwiecień",    "maj",      "czerwiec",
                                   "lipiec",  "sierpień", "wrzesień", "październik", "listopad", "grudzień"};
constexpr Names12 kPolishAbbrevMonths = {"sty", "lut", "mar", "kwi", "maj", "cze",
                                         "lip", "sie", "wrz", "paź", "lis", "gru"};

constexpr Names7 kCzechDays = {"pondělí", "úterý", "středa", "čtvrtek", "pátek", "sobota", "neděle"};
constexpr Names7 kCzechAbbrevDays = {"po", "út", "st", "čt", "pá", "so", "ne"};
constexpr Names12 kCzechMonths = {"leden",    "únor",  "březen", "duben",  "květen",   "červen",
                                  "červenec", "srpen", "září",   "říjen", "listopad", "prosinec"};
constexpr Names12 kCzechAbbrevMonths = {"led", "úno", "bře", "dub", "kvě", "čvn",
                                        "čvc", "srp", "zář", "říj", "lis", "pro"};

constexpr Names7 kGreekDays = {"Δευτέρα", "Τρίτη", "Τετάρτη", "Πέμπτη", "Παρασκευή", "Σάββατο", "Κυριακή"};
constexpr Names7 kGreekAbbrevDays = {"Δευ", "Τρι", "Τετ", "Πεμ", "Παρ", "Σαβ", "Κυρ"};
constexpr Names12 kGreekMonths = {"Ιανουάριος", "Φεβρουάριος", "Μάρτιος",     "Απρίλιος",  "Μάιος",     "Ιούνιος",
                                  "Ιούλιος",    "Αύγουστος",   "Σεπτέμβριος", "Οκτώβριος", "Νοέμβριος", "Δεκέμβριος"};
constexpr Names12 kGreekAbbrevMonths = {"Ιαν", "Φεβ", "Μαρ", "Απρ", "Μαϊ", "Ιουν",
                                        "Ιουλ", "Αυγ", "Σεπ", "Οκτ", "Νοε", "Δεκ"};

constexpr Names7 kTurkishDays = {"Pazartesi", "Salı", "Çarşamba", "Perşembe", "Cuma", "Cumartesi", "Pazar"};
constexpr Names7 kTurkishAbbrevDays = {"Pzt", "Sal", "Çar", "Per", "Cum", "Cmt", "Paz"};
constexpr Names12 kTurkishMonths = {"Ocak",   "Şubat",   "Mart",  "Nisan", "Mayıs", "Haziran",
                                    "Temmuz", "Ağustos", "Eylül", "Ekim",  "Kasım", "Aralık"};
constexpr Names12 kTurkishAbbrevMonths = {"Oca", "Şub", "Mar", "Nis", "May", "Haz",
                                          "Tem", "Ağu", "Eyl", "Eki", "Kas", "Ara"};

constexpr Names7 kJapaneseDays = {"月曜日", "火曜日", "水曜日", "木曜日", "金曜日", "土曜日", "日曜日"};
constexpr Names7 kJapaneseAbbrevDays = {"月", "火", "水", "木", "金", "土", "日"};
// Serves as both the full and the short month list for Japanese, and as the short list for both
// Chinese locales.
constexpr Names12 kNumberedMonthsKanji = {"1月", "2月", "3月", "4月",  "5月",  "6月",
                                          "7月", "8月", "9月", "10月", "11月", "12月"};

// Shared by the mainland and Taiwan entries, whose short day names differ. The same UTF-8 text
// becomes different bytes for each, in page 936 or 950.
constexpr Names7 kChineseDays = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
constexpr Names7 kSimplifiedAbbrevDays = {"周一", "周二", "周三", "周四", "周五", "周六", "周日"};
constexpr Names7 kTraditionalAbbrevDays = {"週一", "週二", "週三", "週四", "週五", "週六", "週日"};
constexpr Names12 kChineseMonths = {"一月", "二月", "三月", "四月",  "五月",   "六月",
                                    "七月", "八月", "九月", "十月", "十一月", "十二月"};

constexpr Names7 kKoreanDays = {"월요일", "화요일", "수요일", "목요일", "금요일", "토요일", "일요일"};
constexpr Names7 kKoreanAbbrevDays = {"월", "화", "수", "목", "금", "토", "일"};
// Used for both full and short months, so MMM and MMMM give the same text in Korean.
constexpr Names12 kKoreanMonths = {"1월", "2월", "3월", "4월",  "5월",  "6월",
                                   "7월", "8월", "9월", "10월", "11월", "12월"};

// The thousands separator of several locales. It takes two bytes in UTF-8 but a single byte, A0,
// in pages 1250, 1251 and 1252, so a caller gets one character.
constexpr const char* kNbsp = "\u00A0";

// Hebrew, Arabic and Thai keep English names; their dates are Gregorian.
constexpr std::array<LocaleData, 21> kLocales = {{
    {0x0409, "en_US", 1252, 437, "ENU", "English", "United States", ".", ",", ",", 1, "M/d/yyyy",
     "dddd, MMMM dd, yyyy", "h:mm:ss tt", "AM", "PM", &kEnglishDays, &kEnglishAbbrevDays, &kEnglishMonths,
     &kEnglishAbbrevMonths},
    {0x0809, "en_GB", 1252, 850, "ENG", "English", "United Kingdom", ".", ",", ",", 0, "dd/MM/yyyy", "dd MMMM yyyy",
     "HH:mm:ss", "AM", "PM", &kEnglishDays, &kEnglishAbbrevDays, &kEnglishMonths, &kEnglishAbbrevMonths},
    {0x0407, "de_DE", 1252, 850, "DEU", "German", "Germany", ",", ".", ";", 0, "dd.MM.yyyy", "dddd, d. MMMM yyyy",
     "HH:mm:ss", "", "", &kGermanDays, &kGermanAbbrevDays, &kGermanMonths, &kGermanAbbrevMonths},
    {0x040C, "fr_FR", 1252, 850, "FRA", "French", "France", ",", kNbsp, ";", 0, "dd/MM/yyyy", "dddd d MMMM yyyy",
     "HH:mm:ss", "", "", &kFrenchDays, &kFrenchAbbrevDays, &kFrenchMonths, &kFrenchAbbrevMonths},
    {0x0C0A, "es_ES", 1252, 850, "ESN", "Spanish", "Spain", ",", ".", ";", 0, "dd/MM/yyyy",
     "dddd, d' de 'MMMM' de 'yyyy", "H:mm:ss", "", "", &kSpanishDays, &kSpanishAbbrevDays, &kSpanishMonths,
     &kSpanishAbbrevMonths},
    {0x0410, "it_IT", 1252, 850, "ITA", "Italian", "Italy", ",", ".", ";", 0, "dd/MM/yyyy", "dddd d MMMM yyyy",
     "HH:mm:ss", "", "", &kItalianDays, &kItalianAbbrevDays, &kItalianMonths, &kItalianAbbrevMonths},
    {0x0413, "nl_NL", 1252, 850, "NLD", "Dutch", "Netherlands", ",", ".", ";", 0, "d-M-yyyy", "dddd d MMMM yyyy",
     "H:mm:ss", "", "", &kDutchDays, &kDutchAbbrevDays, &kDutchMonths, &kDutchAbbrevMonths},
    {0x0416, "pt_BR", 1252, 850, "PTB", "Portuguese", "Brazil", ",", ".", ";", 0, "dd/MM/yyyy",
     "dddd, d' de 'MMMM' de 'yyyy", "HH:mm:ss", "", "", &kPortugueseDays, &kPortugueseAbbrevDays,
     &kPortugueseMonths, &kPortugueseAbbrevMonths},
    {0x0419, "ru_RU", 1251, 866, "RUS", "Russian", "Russia", ",", kNbsp, ";", 0, "dd.MM.yyyy", "d MMMM yyyy 'г.'",
     "H:mm:ss", "", "", &kRussianDays, &kRussianAbbrevDays, &kRussianMonths, &kRussianAbbrevMonths},
    {0x0415, "pl_PL", 1250, 852, "PLK", "Polish", "Poland", ",", kNbsp, ";", 0, "yyyy-MM-dd", "d MMMM yyyy",
     "HH:mm:ss", "", "", &kPolishDays, &kPolishAbbrevDays, &kPolishMonths, &kPolishAbbrevMonths},
    {0x0405, "cs_CZ", 1250, 852, "CSY", "Czech", "Czech Republic", ",", kNbsp, ";", 0, "d.M.yyyy", "d. MMMM yyyy",
     "H:mm:ss", "dop.", "odp.", &kCzechDays, &kCzechAbbrevDays, &kCzechMonths, &kCzechAbbrevMonths},
    {0x0411, "ja_JP", 932, 932, "JPN", "Japanese", "Japan", ".", ",", ",", 0, "yyyy/MM/dd", "yyyy'年'M'月'd'日'",
     "H:mm:ss", "午前", "午後", &kJapaneseDays, &kJapaneseAbbrevDays, &kNumberedMonthsKanji, &kNumberedMonthsKanji},
    {0x0804, "zh_CN", 936, 936, "CHS", "Chinese", "People's Republic of China", ".", ",", ",", 0, "yyyy/M/d",
     "yyyy'年'M'月'd'日'", "H:mm:ss", "上午", "下午", &kChineseDays, &kSimplifiedAbbrevDays, &kChineseMonths,
     &kNumberedMonthsKanji},
    {0x0404, "zh_TW", 950, 950, "CHT", "Chinese", "Taiwan", ".", ",", ",", 0, "yyyy/M/d", "yyyy'年'M'月'd'日'",
     "tt hh:mm:ss", "上午", "下午", &kChineseDays, &kTraditionalAbbrevDays, &kChineseMonths, &kNumberedMonthsKanji},
    {0x0412, "ko_KR", 949, 949, "KOR", "Korean", "Korea", ".", ",", ",", 0, "yyyy-MM-dd",
     "yyyy'년' M'월' d'일' dddd", "tt h:mm:ss", "오전", "오후", &kKoreanDays, &kKoreanAbbrevDays, &kKoreanMonths,
     &kKoreanMonths},
    {0x0408, "el_GR", 1253, 737, "ELL", "Greek", "Greece", ",", ".", ";", 0, "d/M/yyyy", "dddd, d MMMM yyyy",
     "h:mm:ss tt", "πμ", "μμ", &kGreekDays, &kGreekAbbrevDays, &kGreekMonths, &kGreekAbbrevMonths},
    {0x041F, "tr_TR", 1254, 857, "TRK", "Turkish", "Turkey", ",", ".", ";", 0, "dd.MM.yyyy", "dd MMMM yyyy dddd",
     "HH:mm:ss", "", "", &kTurkishDays, &kTurkishAbbrevDays, &kTurkishMonths, &kTurkishAbbrevMonths},
    {0x040D, "he_IL", 1255, 862, "HEB", "Hebrew", "Israel", ".", ",", ",", 0, "dd/MM/yyyy", "dddd dd MMMM yyyy",
     "HH:mm:ss", "AM", "PM", &kEnglishDays, &kEnglishAbbrevDays, &kEnglishMonths, &kEnglishAbbrevMonths},
    {0x0401, "ar_SA", 1256, 720, "ARA", "Arabic", "Saudi Arabia", ".", ",", ";", 0, "dd/MM/yyyy", "dd MMMM, yyyy",
     "hh:mm:ss tt", "AM", "PM", &kEnglishDays, &kEnglishAbbrevDays, &kEnglishMonths, &kEnglishAbbrevMonths},
    {0x041E, "th_TH", 874, 874, "THA", "Thai", "Thailand", ".", ",", ",", 0, "d/M/yyyy", "d MMMM yyyy", "H:mm:ss",
     "AM", "PM", &kEnglishDays, &kEnglishAbbrevDays, &kEnglishMonths, &kEnglishAbbrevMonths},
    {0x041D, "sv_SE", 1252, 850, "SVE", "Swedish", "Sweden", ",", kNbsp, ";", 0, "yyyy-MM-dd", "'den 'd MMMM yyyy",
     "HH:mm:ss", "", "", &kSwedishDays, &kSwedishAbbrevDays, &kSwedishMonths, &kSwedishAbbrevMonths},
}};

// The answer when the environment names no language in the table. It must itself be a table entry,
// or the default locale could not be found.
constexpr LCID kEnglishUs = 0x0409;

// 0 means that nothing is forced and the environment decides. Atomic, so it can be set while
// another thread asks for the locale.
std::atomic<LCID> g_testLocale{0};

// Folds A to Z only, without the C library's own locale, so the result can't depend on the very
// setting being worked out. Other bytes must match exactly.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Tries language and country first, then the language alone. For "de_AT.UTF-8" the name becomes
// "de_AT", which no entry has; its language "de" then finds the German entry, 0x0407.
LCID LocaleFromEnvironment() {
  std::string_view name;
  // The order is that of POSIX: LC_ALL overrides the category, and LANG is the fallback for both.
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    // A variable set to an empty text counts as unset, so the search goes on to the next one.
    if (value && *value) {
      name = value;
      break;
    }
  }
  // Cuts off the encoding and the modifier: "de_DE.UTF-8" and "de_DE@euro" both leave "de_DE".
  // With neither present, find_first_of gives npos and the whole name stays.
  name = name.substr(0, name.find_first_of(".@"));
  const std::string_view language = name.substr(0, name.find_first_of("_-"));
  for (const auto& locale : kLocales) {
    std::string_view posix = locale.posixName;
    // The equal length is tested first because substr(3) throws on a name shorter than three
    // characters. Position 2 is not compared, so "de-DE" matches as well as "de_DE".
    if (name.size() == posix.size() && EqualNoCase(name.substr(0, 2), posix.substr(0, 2)) &&
        EqualNoCase(name.substr(3), posix.substr(3)))
      return locale.lcid;
  }
  // The first entry of a language wins, so the table's order matters: "en_AU" gets en_US, which
  // stands before en_GB, and "zh_HK" gets zh_CN.
  for (const auto& locale : kLocales)
    if (EqualNoCase(language, std::string_view(locale.posixName).substr(0, 2))) return locale.lcid;
  // Reached for "C", "POSIX", an unknown language, or when none of the variables is set.
  return kEnglishUs;
}

// Turns the default codes into a real one, then searches the table. Null means an unknown locale,
// which the callers must test before use; the pointer is into a constant table and is not to be
// freed.
const LocaleData* FindLocale(LCID lcid) {
  if (lcid == LOCALE_USER_DEFAULT || lcid == 0)
    lcid = GetUserDefaultLCID();
  else if (lcid == LOCALE_SYSTEM_DEFAULT)
    lcid = GetSystemDefaultLCID();
  // The low 16 bits hold the language and the bits above them the sort order, so 0x00010407,
  // German with another sorting, still finds 0x0407.
  for (const auto& locale : kLocales)
    if (locale.lcid == (lcid & 0xFFFF)) return &locale;
  return nullptr;
}

std::string Number(unsigned value) { return std::to_string(value); }

// The setting in UTF-8; nullopt for a type the table does not hold.
std::optional<std::string> LocaleValue(const LocaleData& locale, LCTYPE type) {
  // The setting codes for names run in sequence, so the distance from the first is the list index:
  // LOCALE_SDAYNAME1 gives 0, Monday. The range test keeps the index inside the list.
  if (type >= LOCALE_SDAYNAME1 && type <= LOCALE_SDAYNAME7) return (*locale.days)[type - LOCALE_SDAYNAME1];
  if (type >= LOCALE_SABBREVDAYNAME1 && type <= LOCALE_SABBREVDAYNAME7)
    return (*locale.abbrevDays)[type - LOCALE_SABBREVDAYNAME1];
  if (type >= LOCALE_SMONTHNAME1 && type <= LOCALE_SMONTHNAME12) return (*locale.months)[type - LOCALE_SMONTHNAME1];
  if (type >= LOCALE_SABBREVMONTHNAME1 && type <= LOCALE_SABBREVMONTHNAME12)
    return (*locale.abbrevMonths)[type - LOCALE_SABBREVMONTHNAME1];
  switch (type) {
    case LOCALE_ILANGUAGE: {
      // Four digits and the terminator fit, since the table's codes have at most 16 bits: 0x0409
      // gives "0409".
      char hex[8];
      std::snprintf(hex, sizeof hex, "%04x", static_cast<unsigned>(locale.lcid));
      return hex;
    }
    case LOCALE_SLANGUAGE: return std::string(locale.englishLanguage) + " (" + locale.englishCountry + ")";
    case LOCALE_SABBREVLANGNAME: return locale.abbrevLanguage;
    case LOCALE_IDEFAULTCODEPAGE: return Number(locale.oemCodePage);
    case LOCALE_IDEFAULTANSICODEPAGE: return Number(locale.ansiCodePage);
    case LOCALE_SLIST: return locale.list;
    case LOCALE_IMEASURE: return Number(locale.measure);
    case LOCALE_SDECIMAL: return locale.decimal;
    case LOCALE_STHOUSAND: return locale.thousand;
    case LOCALE_SSHORTDATE: return locale.shortDate;
    case LOCALE_SLONGDATE: return locale.longDate;
    case LOCALE_IDATE: {
      // Derived from the picture so that the two can't disagree: "M/d/yyyy" starts with M and
      // gives 0, "dd.MM.yyyy" gives 1 and "yyyy-MM-dd" gives 2.
      const std::string_view picture = locale.shortDate;
      const char first = picture[picture.find_first_of("dMy")];
      return first == 'M' ? "0" : first == 'd' ? "1" : "2";
    }
    // "HH:mm:ss" holds a capital H and gives 1; "h:mm:ss tt" does not and gives 0.
    case LOCALE_ITIME: return std::string_view(locale.timeFormat).find('H') != std::string_view::npos ? "1" : "0";
    case LOCALE_STIMEFORMAT: return locale.timeFormat;
    case LOCALE_S1159: return locale.am;
    case LOCALE_S2359: return locale.pm;
    case LOCALE_SENGLANGUAGE: return locale.englishLanguage;
    case LOCALE_SENGCOUNTRY: return locale.englishCountry;
    // Kept apart from an empty text: GetLocaleInfo answers 0 here, but 1, the terminator alone,
    // for the empty German LOCALE_S1159.
    default: return std::nullopt;
  }
}

// For texts from the table only. A caller's picture is taken to be in the page already and would
// be garbled by a second conversion.
std::string InPage(const LocaleData& locale, std::string_view utf8) {
  return Utf8ToCodePage(utf8, locale.ansiCodePage);
}

// The size protocol shared by the locale functions.
int CopyOut(const std::string& text, LPSTR buffer, int size) {
  // The upper limit leaves room for the terminator: the longest text let through has INT32_MAX - 1
  // bytes, so needed can't overflow.
  if (size < 0 || text.size() >= static_cast<size_t>(INT32_MAX)) return 0;
  const int needed = static_cast<int>(text.size()) + 1;
  // Size 0 asks for the length and never looks at the buffer, which may be null. The answer counts
  // the terminator: 7 for "Monday".
  if (size == 0) return needed;
  // A buffer that is too small is left untouched rather than filled with a cut-off text, which
  // could end in the middle of a two-byte character.
  if (!buffer || size < needed) return 0;
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  return needed;
}

// A picture token: its letter and how many times it repeats. Gives its text,
// or nullopt when the flags leave the part out.
using TokenWriter = std::function<std::optional<std::string>(char letter, int count)>;

// Writes a picture: runs of the letters in `tokens` go to the writer, text
// in single quotes and every other character is copied. A part left out
// takes the text since the previous part with it, or, leading the picture,
// the text up to the next part.
std::string FormatPicture(UINT codePage, std::string_view picture, std::string_view tokens,
                          const TokenWriter& write) {
  std::string out;
  // The length of out just after the last part written, or npos before the first one. Cutting back
  // to it removes the text that led up to a part left out.
  size_t keptEnd = std::string::npos;
  // Set while parts have been left out and none written yet; plain text is then skipped, so the
  // result does not begin with a stray separator.
  bool droppingLead = false;
  auto literal = [&](std::string_view text) {
    if (!droppingLead) out.append(text);
  };
  // Bounds the character-length lookup, so that a lead byte at the very end can't make it read
  // past the picture.
  const char* end = picture.data() + picture.size();
  size_t i = 0;
  while (i < picture.size()) {
    const char c = picture[i];
    if (c == '\'') {
      // Two quotes in a row outside quoted text write one quote and do not open a quoted stretch.
      if (i + 1 < picture.size() && picture[i + 1] == '\'') {
        literal("'");
        i += 2;
        continue;
      }
      ++i;
      // A quote that is never closed runs to the end of the picture; this is not an error.
      while (i < picture.size()) {
        if (picture[i] == '\'') {
          // Inside quoted text a doubled quote is an apostrophe and the stretch goes on; a single
          // one closes it.
          if (i + 1 < picture.size() && picture[i + 1] == '\'') {
            literal("'");
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        // Steps by whole characters, because in the East Asian pages the second byte of a
        // character can have the value of an ASCII letter. The length must be at least 1 for the
        // loop to advance.
        const int length = CodePageCharLength(codePage, picture.data() + i, end);
        literal(picture.substr(i, length));
        i += length;
      }
      continue;
    }
    if (tokens.find(c) != std::string_view::npos) {
      // The whole run is taken as one token, since its length picks the form: "MMMM" calls the
      // writer once with M and 4.
      int count = 0;
      while (i < picture.size() && picture[i] == c) {
        ++count;
        ++i;
      }
      if (const auto text = write(c, count)) {
        // A written part ends the skipping, so the separators after it are copied again.
        droppingLead = false;
        out.append(*text);
        keptEnd = out.size();
      } else if (keptEnd != std::string::npos) {
        // With "H:mm:ss" and seconds left out, out is "14:05:" when s is reached and keptEnd is 5,
        // which leaves "14:05". Text after the missing part is still copied, so a following " tt"
        // keeps its space.
        out.resize(keptEnd);
      } else {
        // With "tt h:mm:ss" and no marker, nothing has been kept yet: the space after tt is
        // skipped and the result starts at the hour. Clearing out also removes any text before the
        // tt.
        droppingLead = true;
        out.clear();
      }
      continue;
    }
    // The same step by whole characters as in quoted text; a second byte that looks like d or M
    // would otherwise be taken for a token on the next turn.
    const int length = CodePageCharLength(codePage, picture.data() + i, end);
    literal(picture.substr(i, length));
    i += length;
  }
  return out;
}

// Keeps the last two digits, which also shortens a year: 2005 gives "05".
std::string TwoDigits(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value % 100);
  return text;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, as it indexes the list directly; GetDateFormat tests it before
// calling.
int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// 0 = Sunday, for a Gregorian date.
int DayOfWeek(int year, int month, int day) {
  static constexpr int kOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count with the year before, which puts the leap day at the end of the
  // counted year. For 29 February 2024: 2023 + 505 - 20 + 5 + 3 + 29 = 2545, and 2545 % 7 = 4, a
  // Thursday.
  if (month < 3) --year;
  return (year + year / 4 - year / 100 + year / 400 + kOffsets[month - 1] + day) % 7;
}

}  // namespace

// The environment is read again at each call and nothing is cached, so a changed variable takes
// effect at once. A forced locale goes before it.
LCID GetUserDefaultLCID() {
  const LCID forced = g_testLocale.load();
  return forced ? forced : LocaleFromEnvironment();
}

// No separate system locale is kept, so a forced test locale changes this answer too.
LCID GetSystemDefaultLCID() { return GetUserDefaultLCID(); }

LANGID GetUserDefaultLangID() { return static_cast<LANGID>(GetUserDefaultLCID() & 0xFFFF); }

// Acts on the whole process until it is set again; 0 goes back to the environment. The code is not
// checked here: one the table lacks makes lookups of the default locale fail.
void SetUserLocaleForTesting(LCID lcid) { g_testLocale.store(lcid); }

int GetLocaleInfo(LCID lcid, LCTYPE type, LPSTR buffer, int size) {
  const LocaleData* locale = FindLocale(lcid);
  if (!locale) return 0;
  // The flag asks to ignore the user's own changes. The table holds none, so it is just cleared;
  // left in, it would keep the type from matching any setting.
  const auto value = LocaleValue(*locale, type & ~LOCALE_NOUSEROVERRIDE);
  if (!value) return 0;
  // Converted before it is measured, so the size counts bytes in the locale's page: "März" has
  // five bytes in UTF-8 but needs 5 here, four and the terminator.
  return CopyOut(InPage(*locale, *value), buffer, size);
}

// An unknown locale, an unknown setting and an empty setting all give an empty string; a caller
// that must tell them apart needs GetLocaleInfo.
CString GetLocaleString(LCID lcid, LCTYPE type) {
  const LocaleData* locale = FindLocale(lcid);
  if (!locale) return CString();
  const auto value = LocaleValue(*locale, type & ~LOCALE_NOUSEROVERRIDE);
  return value ? CString(std::string_view(InPage(*locale, *value))) : CString();
}

int GetDateFormat(LCID lcid, DWORD flags, const SYSTEMTIME* date, LPCSTR picture, LPSTR buffer, int size) {
  const LocaleData* locale = FindLocale(lcid);
  flags &= ~LOCALE_NOUSEROVERRIDE;
  const DWORD format = flags & (DATE_SHORTDATE | DATE_LONGDATE);
  // Refuses flags it does not know, short and long date together, and a picture combined with
  // either, since the picture already decides the format.
  if (!locale || (flags & ~format) || format == (DATE_SHORTDATE | DATE_LONGDATE) || (picture && format)) return 0;
  const SYSTEMTIME when = date ? *date : AfxGetClock().LocalTime();
  // The years are the range a Windows SYSTEMTIME allows. The month is tested before the day
  // because DaysInMonth indexes its list with it; 29 February passes in leap years only.
  if (when.wYear < 1601 || when.wYear > 30827 || when.wMonth < 1 || when.wMonth > 12 || when.wDay < 1 ||
      when.wDay > DaysInMonth(when.wYear, when.wMonth))
    return 0;
  // Worked out from the date; the caller's wDayOfWeek is not looked at. Sunday, 0, becomes 6 and
  // Thursday, 4, becomes 3, as the name lists need.
  const int weekday = (DayOfWeek(when.wYear, when.wMonth, when.wDay) + 6) % 7;  // Monday first
  // Without a flag or a picture the short date is used.
  const char* localePicture = format == DATE_LONGDATE ? locale->longDate : locale->shortDate;
  // Both sources are in the locale's page from here on, which FormatPicture needs to find the
  // character borders.
  const std::string ownPicture = picture ? std::string(picture) : InPage(*locale, localePicture);
  const std::string text = FormatPicture(locale->ansiCodePage, ownPicture, "dMyg", [&](char letter, int count) {
    switch (letter) {
      case 'd':
        if (count == 1) return std::to_string(when.wDay);
        if (count == 2) return TwoDigits(when.wDay);
        // Three letters give the short name and four or more the full one; months follow the same
        // rule.
        return InPage(*locale, (count == 3 ? *locale->abbrevDays : *locale->days)[weekday]);
      case 'M':
        if (count == 1) return std::to_string(when.wMonth);
        if (count == 2) return TwoDigits(when.wMonth);
        return InPage(*locale, (count == 3 ? *locale->abbrevMonths : *locale->months)[when.wMonth - 1]);
      case 'y':
        // A single y drops the leading zero: 2005 gives "5", where yy gives "05". Three or more
        // write the year in full.
        if (count == 1) return std::to_string(when.wYear % 100);
        if (count == 2) return TwoDigits(when.wYear);
        return std::to_string(when.wYear);
      // The letter g is consumed but writes an empty text. Being a text and not nullopt, it counts
      // as a written part, so the separators around it stay.
      default: return std::string();  // no era is written
    }
  });
  return CopyOut(text, buffer, size);
}

int GetTimeFormat(LCID lcid, DWORD flags, const SYSTEMTIME* time, LPCSTR picture, LPSTR buffer, int size) {
  const LocaleData* locale = FindLocale(lcid);
  flags &= ~LOCALE_NOUSEROVERRIDE;
  constexpr DWORD kKnownFlags =
      TIME_NOMINUTESORSECONDS | TIME_NOSECONDS | TIME_NOTIMEMARKER | TIME_FORCE24HOURFORMAT;
  // An unknown flag fails the call instead of being passed over.
  if (!locale || (flags & ~kKnownFlags)) return 0;
  const SYSTEMTIME when = time ? *time : AfxGetClock().LocalTime();
  // Only the time fields are checked, so the date in the structure may be unset. A leap second,
  // 60, is refused.
  if (when.wHour > 23 || when.wMinute > 59 || when.wSecond > 59) return 0;
  // Hours 0 to 11 take the morning marker, 12 to 23 the other; noon is therefore PM and midnight
  // AM.
  const std::string marker = InPage(*locale, when.wHour < 12 ? locale->am : locale->pm);
  const std::string ownPicture = picture ? std::string(picture) : InPage(*locale, locale->timeFormat);
  // Any count above one gives two digits, so "hhh" writes the same as "hh".
  const auto number = [](int value, int count) { return count == 1 ? std::to_string(value) : TwoDigits(value); };
  const TokenWriter write = [&](char letter, int count) -> std::optional<std::string> {
    switch (letter) {
      case 'h':
        // On the 12-hour clock both 0 and 12 show as 12, and 13 as 1. With the 24-hour flag the
        // letter h is written like H, while the marker stays unless its own flag removes it.
        if (!(flags & TIME_FORCE24HOURFORMAT)) return number(when.wHour % 12 == 0 ? 12 : when.wHour % 12, count);
        [[fallthrough]];
      case 'H': return number(when.wHour, count);
      case 'm':
        // Leaving out the part also removes the separator before it: "HH:mm:ss" at 14:05:09 ends
        // as "14", since seconds are dropped by the same flag.
        if (flags & TIME_NOMINUTESORSECONDS) return std::nullopt;
        return number(when.wMinute, count);
      case 's':
        if (flags & (TIME_NOMINUTESORSECONDS | TIME_NOSECONDS)) return std::nullopt;
        return number(when.wSecond, count);
      // Only t gets here, the one letter in the token list passed below that has no case of its
      // own.
      default:
        if (flags & TIME_NOTIMEMARKER) return std::nullopt;
        if (count > 1) return marker;
        // A single t asks for the first character, not the first byte: the Japanese marker's
        // characters take two bytes each in page 932, and cutting one in half would leave invalid
        // text.
        return marker.substr(0, CodePageCharLength(locale->ansiCodePage, marker.data(), marker.data() + marker.size()));
    }
  };
  const std::string text = FormatPicture(locale->ansiCodePage, ownPicture, "hHmst", write);
  return CopyOut(text, buffer, size);
}
