#include "objects/group/CMemberList.h"

#include <algorithm>

namespace {
bool MemberListIsGuide(const CMapObject* member) { return member != nullptr && member->GetType() == 4; }
}  // namespace

int CMemberList::Add(CMapObject* member) {
  const int at = CMapObjectArray::Add(member);
  ++m_Changes;
  if (!m_GuidesStale && MemberListIsGuide(member)) m_Guides.push_back(member);
  return at;
}

void CMemberList::InsertAt(int index, CMapObject* member) {
  const int count = GetSize();
  CMapObjectArray::InsertAt(index, member);
  ++m_Changes;
  if (m_GuidesStale || !MemberListIsGuide(member)) return;
  // At or past the end (the places grown before it are empty, no guides)
  // it is the last guide; before another member its place among the
  // guides is found by the next question.
  if (index >= count)
    m_Guides.push_back(member);
  else
    m_GuidesStale = true;
}

void CMemberList::RemoveAt(int index) {
  CMapObject* member = CMapObjectArray::GetAt(index);
  CMapObjectArray::RemoveAt(index);
  ++m_Changes;
  if (m_GuidesStale) return;
  // Known by the list alone: a member listed once among the guides is the
  // one leaving; listed more than once, which of its places left is not
  // known without a walk.
  const auto first = std::find(m_Guides.begin(), m_Guides.end(), member);
  if (first == m_Guides.end()) return;
  if (std::find(first + 1, m_Guides.end(), member) != m_Guides.end())
    m_GuidesStale = true;
  else
    m_Guides.erase(first);
}

void CMemberList::RemoveAll() {
  CMapObjectArray::RemoveAll();
  ++m_Changes;
  m_Guides.clear();
  m_GuidesStale = false;
}

const std::vector<CMapObject*>& CMemberList::Guides() const {
  if (m_GuidesStale) {
    m_Guides.clear();
    for (int i = 0; i < GetSize(); ++i)
      if (CMapObject* member = (*this)[i]; MemberListIsGuide(member)) m_Guides.push_back(member);
    m_GuidesStale = false;
  }
  return m_Guides;
}
