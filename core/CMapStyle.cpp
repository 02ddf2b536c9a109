// The map style's values, their marks and its record in the map settings
// chunk.
#include "core/CMapStyle.h"

#include <type_traits>

#include "core/CArchiveStream.h"
#include "core/ClipboardText.h"
#include "platform/base/Locale.h"
#include "resources/resource.h"

namespace {

// The charset is set back to 0 when the locale lookup fails, so a value the call may have left
// behind is not used.
BYTE UserCharset() {
  BYTE charset = 0;
  if (!GetLocaleCharset(GetUserDefaultLCID(), charset)) charset = 0;
  return charset;
}

// The five reserved values of a text format, in the order the record
// keeps the main topic's: second, first, third, fourth, fifth.
constexpr int TopicReservedOrder[5] = {1, 0, 2, 3, 4};
// The subtopics' reserved values are stored in index order, unlike the main topic's, where index 1
// goes before index 0. Both tables list each index from 0 to 4 once, so every value is written and
// read exactly once.
constexpr int SubReservedOrder[5] = {0, 1, 2, 3, 4};

// The built-in styles 1 to 22 over the defaults (row 0 is the defaults
// themselves, kept so that indexes match). Strike-outs, alignments and the
// reserved values are 0 in every one, and both character sets the user's.
struct BuiltInText {
  // The table rows below fill these members by position. Nearly all of them are int, so moving one
  // would still compile and quietly shift the values of every row.
  const char* face;
  int size;
  int bold, italic, underline;
  int fore, back, transparent;
};

// Subtopic lines come before topic lines here, while the text blocks run the other way, topic
// first. A new member needs a value in each row and an Assign in SetBuiltIn, which copies the
// members one by one.
struct BuiltInStyle {
  int subLineColor, subLineWidth, subLineStyle;
  int topicLineColor, topicLineWidth, topicLineStyle;
  int topicFillFore, topicFillBack, topicFillPattern;
  int subShape, topicShape;
  BuiltInText topic;
  BuiltInText sub;
};

constexpr const char* Times = "Times New Roman";
constexpr const char* SansSerif = "Microsoft Sans Serif";
constexpr const char* Courier = "Courier New";

constexpr BuiltInStyle BuiltInStyles[] = {
    {123, 4, 1, 123, 4, 1, 124, 15, 1, 1, 3, {"Arial", 14, 0, 0, 0, 0, 15, 1}, {"Arial", 12, 0, 0, 0, 0, 15, 1}},
    {123, 4, 1, 123, 4, 1, 124, 15, 1, 1, 3, {"Arial", 14, 0, 0, 0, 0, 15, 1}, {"Arial", 12, 0, 0, 0, 0, 15, 1}},
    {123, 4, 1, 123, 4, 1, 7, 15, 52, 3, 6, {"Arial", 14, 0, 0, 0, 0, 15, 1}, {"Arial", 12, 0, 0, 0, 0, 15, 1}},
    {123, 4, 1, 123, 4, 1, 5, 15, 52, 1, 7, {"Arial", 14, 0, 0, 0, 0, 15, 1}, {"Arial", 12, 0, 0, 0, 0, 15, 1}},
    {123, 4, 1, 123, 4, 1, 1, 2, 52, 2, 8, {"Arial", 14, 0, 0, 0, 0, 15, 1}, {"Arial", 12, 0, 0, 0, 0, 15, 1}},
    {123, 4, 1, 123, 4, 1, 5, 4, 52, 1, 9, {"Arial", 14, 0, 0, 0, 0, 15, 1}, {"Arial", 12, 0, 0, 0, 0, 15, 1}},
    {123, 4, 1, 123, 4, 1, 2, 1, 52, 1, 10, {"Arial", 14, 0, 0, 0, 0, 15, 1}, {"Arial", 12, 0, 0, 0, 0, 15, 1}},
    {0, 8, 5, 0, 8, 8, 3, 11, 50, 0, 5, {Times, 12, 0, 1, 0, 0, 15, 1}, {Times, 10, 0, 1, 0, 0, 15, 1}},
    {119, 8, 5, 119, 8, 8, 1, 9, 50, 0, 5, {Times, 12, 0, 1, 0, 0, 15, 1}, {Times, 10, 0, 1, 0, 0, 15, 1}},
    {1, 4, 11, 231, 4, 1, 224, 231, 51, 0, 5, {"Tahoma", 11, 1, 0, 0, 0, 15, 1}, {"Tahoma", 10, 1, 0, 0, 0, 15, 1}},
    {0, 16, 1, 0, 16, 1, 224, 0, 5, 0, 2, {"Impact", 11, 0, 0, 0, 0, 224, 0}, {"Impact", 10, 0, 0, 0, 0, 224, 0}},
    {0, 1, 1, 0, 24, 7, 0, 15, 1, 0, 4, {"Arial Black", 18, 0, 0, 0, 200, 223, 0}, {"Arial", 9, 0, 0, 0, 0, 15, 1}},
    {141, 4, 1, 15, 8, 1, 143, 156, 52, 0, 8, {"Tahoma", 9, 1, 0, 0, 15, 15, 1}, {"Verdana", 10, 1, 0, 0, 0, 15, 1}},
    {129, 8, 1, 129, 4, 1, 133, 128, 53, 1, 6, {Times, 11, 1, 0, 0, 0, 0, 1}, {"Arial", 9, 1, 0, 0, 0, 15, 1}},
    {1, 8, 1, 161, 8, 1, 1, 15, 1, 0, 2, {Courier, 11, 1, 0, 0, 1, 15, 1}, {Courier, 10, 1, 0, 0, 161, 15, 1}},
    {0, 4, 1, 0, 1, 1, 240, 255, 52, 0, 7, {"Arial", 14, 0, 0, 1, 15, 15, 1}, {"Arial", 10, 1, 0, 0, 0, 15, 1}},
    {6, 8, 1, 6, 8, 1, 112, 15, 52, 2, 8, {"Arial", 9, 1, 0, 0, 0, 15, 1}, {"Arial", 9, 1, 0, 0, 0, 15, 1}},
    {1, 16, 1, 1, 16, 1, 1, 15, 8, 1, 6, {"Impact", 14, 0, 0, 0, 0, 1, 0}, {"Impact", 12, 0, 0, 0, 0, 15, 1}},
    {9, 4, 1, 9, 4, 7, 2, 15, 1, 1, 5, {Times, 12, 0, 1, 1, 0, 15, 1}, {Times, 11, 0, 1, 1, 0, 15, 1}},
    {9, 4, 8, 9, 4, 10, 2, 15, 22, 1, 5, {Times, 12, 0, 1, 1, 1, 15, 1}, {Times, 11, 0, 1, 1, 1, 15, 1}},
    {0, 1, 1, 0, 1, 1, 0, 15, 1, 0, 0, {"Arial", 9, 0, 0, 0, 0, 15, 1}, {"Arial", 9, 0, 0, 0, 0, 15, 1}},
    {0, 12, 10, 0, 8, 10, 229, 15, 1, 0, 9, {"Tahoma", 10, 1, 0, 0, 0, 15, 1}, {"Arial", 9, 1, 0, 0, 229, 15, 1}},
    {5, 8, 1, 5, 4, 4, 124, 5, 53, 0, 6, {SansSerif, 12, 1, 0, 0, 15, 5, 0}, {SansSerif, 9, 1, 0, 0, 0, 15, 1}},
};
constexpr int BuiltInStyleCount = static_cast<int>(sizeof(BuiltInStyles) / sizeof(BuiltInStyles[0]));
// Inserting or dropping a row stops the build here, a reminder that the names text and the indexes
// AssistantBuiltInStyle answers depend on the rows' positions.
static_assert(BuiltInStyleCount == 23);

// Line index of the built-in names' text, whose lines are separated by line
// feeds; empty when the text has fewer lines.
CString BuiltInStyleName(int index) {
  CString names;
  names.LoadString(IDS_MAP_STYLE_NAMES);
  // start is kept at the first character of the current line. For "A\nB\nC" and index 2 it goes
  // from 0 to 2 to 4, no further line feed is found, and the rest, "C", is the answer.
  int start = 0;
  for (int line = 0; line < index; ++line) {
    start = names.Find('\n', start);
    if (start < 0) return CString();
    ++start;
  }
  const int end = names.Find('\n', start);
  // The last line need not end in a line feed, so a failed search here means the name runs to the
  // end of the text.
  return end < 0 ? names.Mid(start) : names.Mid(start, end - start);
}

// One helper serves both directions, so a single list of calls in Serialize fixes the order for
// writing and reading alike.
void SerializeInt(CArchiveStream& ar, CStyleValue& entry) {
  if (ar.IsStoring())
    ar.WriteInt32(entry.Get());
  else
    entry.Assign(ar.ReadInt32());
}

// Takes one byte in the record where SerializeInt takes four; the two character sets are stored
// this way.
void SerializeByte(CArchiveStream& ar, CStyleByteValue& entry) {
  if (ar.IsStoring())
    ar.WriteByte(entry.Get());
  else
    entry.Assign(ar.ReadByte());
}

void SerializeText(CArchiveStream& ar, CStringProperty& entry) {
  if (ar.IsStoring()) {
    ar.WriteString(entry.Get());
  } else {
    // The text is read into a local first, because the entry takes its new value through Assign.
    CString text;
    ar.ReadString(text);
    entry.Assign(text);
  }
}

}  // namespace

// Calls f on each pair of matching entries of a and b. Work on a single style passes it twice and
// ignores the second argument. An entry left out here would be missed by copying, comparing,
// resetting and the change marks alike. The name is not an entry, so callers handle it themselves.
// The order here is free; the record's order is spelled out separately in Serialize.
template <class A, class B, class F>
void CMapStyle::ForEachEntry(A& a, B& b, F f) {
  f(a.sub_line_color, b.sub_line_color);
  f(a.sub_line_width, b.sub_line_width);
  f(a.sub_line_style, b.sub_line_style);
  f(a.topic_line_color, b.topic_line_color);
  f(a.topic_line_width, b.topic_line_width);
  f(a.topic_line_style, b.topic_line_style);
  f(a.topic_fill_fore, b.topic_fill_fore);
  f(a.topic_fill_back, b.topic_fill_back);
  f(a.topic_fill_pattern, b.topic_fill_pattern);
  f(a.topic_bold, b.topic_bold);
  f(a.topic_italic, b.topic_italic);
  f(a.topic_underline, b.topic_underline);
  f(a.topic_strikeout, b.topic_strikeout);
  for (int i = 0; i < 5; ++i) f(a.topic_reserved[i], b.topic_reserved[i]);
  f(a.topic_alignment, b.topic_alignment);
  f(a.topic_font_name, b.topic_font_name);
  f(a.topic_code_page, b.topic_code_page);
  f(a.topic_font_size, b.topic_font_size);
  f(a.topic_text_fore, b.topic_text_fore);
  f(a.topic_text_back, b.topic_text_back);
  f(a.topic_text_transparent, b.topic_text_transparent);
  f(a.sub_bold, b.sub_bold);
  f(a.sub_italic, b.sub_italic);
  f(a.sub_underline, b.sub_underline);
  f(a.sub_strikeout, b.sub_strikeout);
  for (int i = 0; i < 5; ++i) f(a.sub_reserved[i], b.sub_reserved[i]);
  f(a.sub_alignment, b.sub_alignment);
  f(a.sub_font_name, b.sub_font_name);
  f(a.sub_code_page, b.sub_code_page);
  f(a.sub_font_size, b.sub_font_size);
  f(a.sub_text_fore, b.sub_text_fore);
  f(a.sub_text_back, b.sub_text_back);
  f(a.sub_text_transparent, b.sub_text_transparent);
  f(a.sub_shape, b.sub_shape);
  f(a.topic_shape, b.topic_shape);
}

CMapStyle::CMapStyle() { SetDefaults(); }

// SetDefaults is not needed first, since CopyFrom gives the name and each visited entry the
// source's value.
CMapStyle::CMapStyle(const CMapStyle& other) { CopyFrom(other); }

void CMapStyle::SetDefaults() {
  // Each entry is overwritten with a newly constructed one before the defaults are assigned. The
  // entries are of different types, so decay_t strips the reference to get the type to construct.
  ForEachEntry(*this, *this, [](auto& entry, const auto&) { entry = std::decay_t<decltype(entry)>(); });
  AssignDefaultValues(UserCharset());
  m_Name.LoadString(IDS_MAP_STYLE_DEFAULT);
}

// Sets the same values as row 0 of the built-in table. SetBuiltIn starts from them too, so the
// strike-outs, alignments, reserved values and character sets given here also hold for every
// built-in style.
void CMapStyle::AssignDefaultValues(BYTE charset) {
  sub_line_color.Assign(123);
  sub_line_width.Assign(4);
  sub_line_style.Assign(1);
  topic_line_color.Assign(123);
  topic_line_width.Assign(4);
  topic_line_style.Assign(1);
  topic_fill_fore.Assign(124);
  topic_fill_back.Assign(15);
  topic_fill_pattern.Assign(1);
  topic_bold.Assign(0);
  topic_italic.Assign(0);
  topic_underline.Assign(0);
  topic_strikeout.Assign(0);
  for (CStyleValue& value : topic_reserved) value.Assign(0);
  topic_alignment.Assign(0);
  topic_font_name.Assign("Arial");
  topic_code_page.Assign(charset);
  topic_font_size.Assign(14);
  topic_text_fore.Assign(0);
  topic_text_back.Assign(15);
  topic_text_transparent.Assign(1);
  sub_bold.Assign(0);
  sub_italic.Assign(0);
  sub_underline.Assign(0);
  sub_strikeout.Assign(0);
  for (CStyleValue& value : sub_reserved) value.Assign(0);
  sub_alignment.Assign(0);
  sub_font_name.Assign("Arial");
  sub_code_page.Assign(charset);
  sub_font_size.Assign(12);
  sub_text_fore.Assign(0);
  sub_text_back.Assign(15);
  sub_text_transparent.Assign(1);
  sub_shape.Assign(1);
  topic_shape.Assign(3);
}

void CMapStyle::SetBuiltIn(int index) {
  // The rows hold no strike-outs, alignments, reserved values or character sets, so without this
  // step those would stay as the previous style had them.
  AssignDefaultValues(UserCharset());
  // Index 0, a negative one such as the -1 of AssistantBuiltInStyle, and anything from 23 up all
  // end as the default style under its default name.
  if (index < 1 || index >= BuiltInStyleCount) {
    m_Name.LoadString(IDS_MAP_STYLE_DEFAULT);
    return;
  }
  const BuiltInStyle& row = BuiltInStyles[index];
  sub_line_color.Assign(row.subLineColor);
  sub_line_width.Assign(row.subLineWidth);
  sub_line_style.Assign(row.subLineStyle);
  topic_line_color.Assign(row.topicLineColor);
  topic_line_width.Assign(row.topicLineWidth);
  topic_line_style.Assign(row.topicLineStyle);
  topic_fill_fore.Assign(row.topicFillFore);
  topic_fill_back.Assign(row.topicFillBack);
  topic_fill_pattern.Assign(row.topicFillPattern);
  sub_shape.Assign(row.subShape);
  topic_shape.Assign(row.topicShape);
  topic_font_name.Assign(row.topic.face);
  topic_font_size.Assign(row.topic.size);
  topic_bold.Assign(row.topic.bold);
  topic_italic.Assign(row.topic.italic);
  topic_underline.Assign(row.topic.underline);
  topic_text_fore.Assign(row.topic.fore);
  topic_text_back.Assign(row.topic.back);
  topic_text_transparent.Assign(row.topic.transparent);
  sub_font_name.Assign(row.sub.face);
  sub_font_size.Assign(row.sub.size);
  sub_bold.Assign(row.sub.bold);
  sub_italic.Assign(row.sub.italic);
  sub_underline.Assign(row.sub.underline);
  sub_text_fore.Assign(row.sub.fore);
  sub_text_back.Assign(row.sub.back);
  sub_text_transparent.Assign(row.sub.transparent);
  m_Name = BuiltInStyleName(index);
}

int CMapStyle::GetTopicMaster() const {
  const int shape = topic_shape.Get();
  // Shapes 1 to 10 map to masters 7 to 16, so the default shape 3 gives 9; any other shape, 0
  // included, falls back to master 3.
  return shape >= 1 && shape <= 10 ? shape + 6 : 3;
}

// Masters 5 and 6 lie just below the topics' range of 7 to 16 and 17 just above it, so shape 3
// breaks the sequence and the cases are listed singly. Other shapes give 2.
int CMapStyle::GetSubTopicMaster() const {
  switch (sub_shape.Get()) {
    case 1:
      return 5;
    case 2:
      return 6;
    case 3:
      return 17;
    default:
      return 2;
  }
}

void CMapStyle::CopyFrom(const CMapStyle& source) {
  m_Name = source.m_Name;
  ForEachEntry(*this, source, [](auto& entry, const auto& from) {
    entry.Assign(from.Get());
    // The mark travels with the value, so an entry changed in the source counts as changed here
    // even if both styles already held the same value.
    if (from.IsChanged()) entry.MarkChanged();
  });
}

// Only values count: two styles that differ just in name or in change marks are equal.
bool CMapStyle::IsEqual(const CMapStyle& other) const {
  bool equal = true;
  ForEachEntry(*this, other,
               [&equal](const auto& entry, const auto& from) { equal = equal && entry.Get() == from.Get(); });
  return equal;
}

// True as soon as one entry is marked; a new name alone does not show here.
bool CMapStyle::HasChanges() const {
  bool changed = false;
  ForEachEntry(*this, *this, [&changed](const auto& entry, const auto&) { changed = changed || entry.IsChanged(); });
  return changed;
}

void CMapStyle::ClearFlags() {
  ForEachEntry(*this, *this, [](auto& entry, const auto&) { entry.ClearChanged(); });
}

// The sequence of calls is the record's layout. No field carries a tag or length of its own to
// find it by, so swapping, adding or dropping a call makes existing records read into the wrong
// entries.
void CMapStyle::Serialize(CArchiveStream& ar, int version) {
  SerializeInt(ar, sub_line_color);
  SerializeInt(ar, sub_line_width);
  SerializeInt(ar, sub_line_style);
  SerializeInt(ar, topic_line_color);
  SerializeInt(ar, topic_line_width);
  SerializeInt(ar, topic_line_style);
  SerializeInt(ar, topic_fill_fore);
  SerializeInt(ar, topic_fill_back);
  SerializeInt(ar, topic_fill_pattern);
  SerializeInt(ar, topic_bold);
  SerializeInt(ar, topic_italic);
  SerializeInt(ar, topic_underline);
  SerializeInt(ar, topic_strikeout);
  // Index 1 is handled before index 0, then 2, 3 and 4.
  for (int i : TopicReservedOrder) SerializeInt(ar, topic_reserved[i]);
  SerializeByte(ar, topic_code_page);
  SerializeInt(ar, topic_font_size);
  SerializeInt(ar, topic_text_fore);
  SerializeInt(ar, topic_text_back);
  SerializeInt(ar, topic_text_transparent);
  // Both font names sit together between the two text formats, the subtopics' first.
  SerializeText(ar, sub_font_name);
  SerializeText(ar, topic_font_name);
  SerializeInt(ar, sub_bold);
  SerializeInt(ar, sub_italic);
  SerializeInt(ar, sub_underline);
  SerializeInt(ar, sub_strikeout);
  for (int i : SubReservedOrder) SerializeInt(ar, sub_reserved[i]);
  SerializeByte(ar, sub_code_page);
  SerializeInt(ar, sub_font_size);
  SerializeInt(ar, sub_text_fore);
  SerializeInt(ar, sub_text_back);
  SerializeInt(ar, sub_text_transparent);
  SerializeInt(ar, sub_shape);
  SerializeInt(ar, topic_shape);
  // The alignments come after the shapes, apart from the text formats they belong to.
  SerializeInt(ar, topic_alignment);
  SerializeInt(ar, sub_alignment);
  if (ar.IsStoring()) {
    ar.WriteString(m_Name);
  } else {
    // A version 0 record has no name, so m_Name keeps what it held before the load. Storing writes
    // the name whatever the version.
    if (version > 0) ar.ReadString(m_Name);
    // Values just read are the stored state, not edits, so HasChanges is false after a load.
    ClearFlags();
  }
}

// Except for form 0, the form equals the topic shape in the row it picks: form 6 gives row 2,
// whose topic shape is 6. Form 0 picks the defaults, and -1 tells an unknown form apart from that.
int AssistantBuiltInStyle(int branchForm) {
  switch (branchForm) {
    case 0: return 0;
    case 3: return 1;
    case 6: return 2;
    case 7: return 3;
    case 8: return 4;
    case 9: return 5;
    case 10: return 6;
    default: return -1;
  }
}
