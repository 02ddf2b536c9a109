// A map style: the line, fill and text formats of main topics and
// sub-topics and the forms of new branches, each value marked as set and as
// changed, so that applying a style can write only what changed.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class CArchiveStream;

// One value of a style with its two marks. Set: the entry holds a valid
// value. Changed: it was given a different value after it was first set
// and has not been cleared since. No assignment ever lowers a mark.
template <class T>
class CStyleEntry {
 public:
  // Stores a value the entry does not hold yet (or any value while it is
  // unset); the first such store marks the entry set, later ones changed.
  void Assign(const T& value) {
    if (m_Set && m_Value == value) return;
    m_Value = value;
    if (m_Set)
      m_Changed = TRUE;
    else
      m_Set = TRUE;
  }
  const T& Get() const { return m_Value; }
  BOOL IsSet() const { return m_Set; }
  BOOL IsChanged() const { return m_Changed; }
  void MarkChanged() { m_Changed = TRUE; }
  void ClearChanged() { m_Changed = FALSE; }

 private:
  BYTE m_Set = FALSE;
  BYTE m_Changed = FALSE;
  T m_Value{};
};

using CStyleValue = CStyleEntry<int>;
using CStyleByteValue = CStyleEntry<BYTE>;
// Font faces; texts compare byte for byte, case-sensitively.
using CStringProperty = CStyleEntry<CString>;

class CMapStyle {
 public:
  // Every entry set to the built-in default formats, none changed, named
  // "Default".
  CMapStyle();
  // Every mark lowered, then CopyFrom: the copy is wholly set and carries
  // the source's pending changes.
  CMapStyle(const CMapStyle& other);
  CMapStyle& operator=(const CMapStyle&) = delete;

  // Lowers every mark and empties the faces, then gives every entry its
  // default and the name "Default": the style is then wholly set and
  // unchanged, whatever it held before.
  void SetDefaults();
  // The values and the name of built-in style index (0 to 22; any other
  // index gives the defaults and the name "Default"). Every value goes
  // through the entries' rule, so marks are kept and what differs from the
  // previous contents becomes changed.
  void SetBuiltIn(int index);
  // The element types of the branch masters that new main branches and new
  // sub-branches are made from, by topic_shape and sub_shape.
  int GetTopicMaster() const;
  int GetSubTopicMaster() const;
  // The name as plain text; every entry assigned the source's value (those
  // that differ become changed); then every entry changed in the source is
  // marked changed here too.
  void CopyFrom(const CMapStyle& source);
  // The 39 integers, both character sets and both faces; name and marks
  // do not count.
  bool IsEqual(const CMapStyle& other) const;
  bool operator!=(const CMapStyle& other) const { return !IsEqual(other); }
  // Lowers every changed mark; values and set marks stay.
  void ClearFlags();
  // Whether some entry is marked changed.
  bool HasChanges() const;

  // The style record of the map settings chunk, for the chunk's inner
  // version. Loading assigns every value through the entries' rule, reads
  // the name when the version is above 0 and then clears the changed marks.
  void Serialize(CArchiveStream& ar, int version);

  CString m_Name;
  CStyleValue sub_line_color;
  CStyleValue sub_line_width;
  CStyleValue sub_line_style;
  CStyleValue topic_line_color;
  CStyleValue topic_line_width;
  CStyleValue topic_line_style;
  CStyleValue topic_fill_fore;
  CStyleValue topic_fill_back;
  CStyleValue topic_fill_pattern;
  CStyleValue topic_bold;
  CStyleValue topic_italic;
  CStyleValue topic_underline;
  CStyleValue topic_strikeout;
  // Kept, copied, compared and stored with the document; never applied.
  CStyleValue topic_reserved[5];
  CStyleValue topic_alignment;
  CStringProperty topic_font_name;
  CStyleByteValue topic_code_page;
  CStyleValue topic_font_size;
  CStyleValue topic_text_fore;
  CStyleValue topic_text_back;
  CStyleValue topic_text_transparent;
  CStyleValue sub_bold;
  CStyleValue sub_italic;
  CStyleValue sub_underline;
  CStyleValue sub_strikeout;
  CStyleValue sub_reserved[5];
  CStyleValue sub_alignment;
  CStringProperty sub_font_name;
  CStyleByteValue sub_code_page;
  CStyleValue sub_font_size;
  CStyleValue sub_text_fore;
  CStyleValue sub_text_back;
  CStyleValue sub_text_transparent;
  CStyleValue sub_shape;
  CStyleValue topic_shape;

 private:
  // Calls f(entry of a, same entry of b) for every value entry, in
  // declared order.
  template <class A, class B, class F>
  static void ForEachEntry(A& a, B& b, F f);
  // The built-in defaults through the entries' rule, both character sets
  // set to charset.
  void AssignDefaultValues(BYTE charset);
};

// The built-in map style that the new-map assistant fills for a branch form
// (a main-branch shape, 0 to 10); -1 when the form keeps the style's other
// values.
int AssistantBuiltInStyle(int branchForm);
