// The map style's values, their marks and its record in the map settings
// chunk.
#include "core/CMapStyle.h"

#include "core/CArchiveStream.h"
#include "core/ClipboardText.h"
#include "platform/base/Locale.h"
#include "resources/resource.h"

namespace {

BYTE UserCharset() {
  BYTE charset = 0;
  if (!GetLocaleCharset(GetUserDefaultLCID(), charset)) charset = 0;
  return charset;
}

// The five reserved values of a text format, in the order the record
// keeps the main topic's: second, first, third, fourth, fifth.
constexpr int TopicReservedOrder[5] = {1, 0, 2, 3, 4};
constexpr int SubReservedOrder[5] = {0, 1, 2, 3, 4};

void SerializeInt(CArchiveStream& ar, CStyleValue& entry) {
  if (ar.IsStoring())
    ar.WriteInt32(entry.Get());
  else
    entry.Assign(ar.ReadInt32());
}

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
    CString text;
    ar.ReadString(text);
    entry.Assign(text);
  }
}

}  // namespace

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

CMapStyle::CMapStyle(const CMapStyle& other) { CopyFrom(other); }

void CMapStyle::SetDefaults() {
  const BYTE charset = UserCharset();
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
  m_Name.LoadString(IDS_MAP_STYLE_DEFAULT);
}

void CMapStyle::CopyFrom(const CMapStyle& source) {
  m_Name = source.m_Name;
  ForEachEntry(*this, source, [](auto& entry, const auto& from) {
    entry.Assign(from.Get());
    if (from.IsChanged()) entry.MarkChanged();
  });
}

bool CMapStyle::IsEqual(const CMapStyle& other) const {
  bool equal = true;
  ForEachEntry(*this, other,
               [&equal](const auto& entry, const auto& from) { equal = equal && entry.Get() == from.Get(); });
  return equal;
}

void CMapStyle::ClearFlags() {
  ForEachEntry(*this, *this, [](auto& entry, const auto&) { entry.ClearChanged(); });
}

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
  for (int i : TopicReservedOrder) SerializeInt(ar, topic_reserved[i]);
  SerializeByte(ar, topic_code_page);
  SerializeInt(ar, topic_font_size);
  SerializeInt(ar, topic_text_fore);
  SerializeInt(ar, topic_text_back);
  SerializeInt(ar, topic_text_transparent);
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
  SerializeInt(ar, topic_alignment);
  SerializeInt(ar, sub_alignment);
  if (ar.IsStoring()) {
    ar.WriteString(m_Name);
  } else {
    if (version > 0) ar.ReadString(m_Name);
    ClearFlags();
  }
}
