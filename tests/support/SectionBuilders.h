// Small builders of model pieces that record, document and benchmark
// fixtures share.
#pragma once

#include "geometry/CGeometrySection.h"
#include "geometry/CSegmentRow.h"
#include "geometry/CStartRow.h"
#include "objects/group/CGroupObject.h"
#include "core/CCharRun.h"
#include "core/CParaRun.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"

// Appends a section holding a start row and rows - 1 lines.
inline void AddSection(CShapeObject& shape, int rows) {
  auto* section = new CGeometrySection(&shape);
  const int index = shape.m_Sections.GetSize();
  section->m_Rows.Add(new CStartRow(&shape, 0, section, index));
  for (int i = 1; i < rows; ++i) section->m_Rows.Add(new CSegmentRow(&shape, i, section, index, RowLineTo));
  shape.m_Sections.Add(section);
}

// Appends member to group, which then owns it.
template <class T>
T* AddMember(CGroupObject& group, T* member) {
  member->SetGroup(&group);
  group.m_Members.Add(member);
  return member;
}

// Gives the text block words in one character run and one paragraph run.
inline void SetPlainText(CTextBlock& text, const CString& words) {
  text.TheText.SetText(words);
  auto* run = new CCharRun;
  run->m_EndPosition = words.GetLength();
  text.m_Character.Add(run);
  auto* paragraph = new CParaRun;
  paragraph->m_EndPosition = words.GetLength();
  text.m_Paragraf.Add(paragraph);
}
