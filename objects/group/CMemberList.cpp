#include "objects/group/CMemberList.h"

#include <algorithm>

#include "core/PageEditStamp.h"

namespace {
bool MemberListIsGuide(const CMapObject* member) { return member != nullptr && member->GetType() == 4; }
}  // namespace

void CMemberList::NoteChange() {
  ++m_Changes;
  // What a drag worked out from the members' places (its snap candidates)
  // holds no longer.
  CPageEditStamp::Bump();
}

int CMemberList::Add(CMapObject* member) {
  const int at = CMapObjectArray::Add(member);
  NoteChange();
  // Its place, known here for nothing, spares a scan to whoever asks first.
  if (member != nullptr) member->m_IndexHint = at;
  CountIn(member);
  if (!m_GuidesStale && MemberListIsGuide(member)) AddGuide(member);
  return at;
}

void CMemberList::InsertAt(int index, CMapObject* member) {
  const int count = GetSize();
  CMapObjectArray::InsertAt(index, member);
  NoteChange();
  if (member != nullptr) member->m_IndexHint = index;
  CountIn(member);
  if (m_GuidesStale || !MemberListIsGuide(member)) return;
  // At or past the end (the places grown before it are empty, no guides)
  // it is the last guide; before another member its place among the
  // guides is found by the next question.
  if (index >= count)
    AddGuide(member);
  else
    m_GuidesStale = true;
}

void CMemberList::RemoveAt(int index) {
  CMapObject* member = CMapObjectArray::GetAt(index);
  CMapObjectArray::RemoveAt(index);
  NoteChange();
  CountOut(member);
  if (m_GuidesStale || m_Guides == nullptr) return;
  // Known by the list alone: a member listed once among the guides is the
  // one leaving; listed more than once, which of its places left is not
  // known without a walk.
  const auto first = std::find(m_Guides->begin(), m_Guides->end(), member);
  if (first == m_Guides->end()) return;
  if (std::find(first + 1, m_Guides->end(), member) != m_Guides->end())
    m_GuidesStale = true;
  else
    m_Guides->erase(first);
}

void CMemberList::RemoveAtPlaces(const std::vector<int>& places) {
  if (places.empty()) return;
  CMapObject** members = CMapObjectArray::GetData();
  const int count = GetSize();
  int kept = places.front();
  std::size_t next = 0;
  for (int i = places.front(); i < count; ++i) {
    if (next < places.size() && places[next] == i) {
      ++next;
      CMapObject* member = members[i];
      CountOut(member);
      // Which of the guides' places left is found by the next question.
      if (!m_GuidesStale && m_Guides != nullptr &&
          std::find(m_Guides->begin(), m_Guides->end(), member) != m_Guides->end())
        m_GuidesStale = true;
      continue;
    }
    members[kept++] = members[i];
  }
  CMapObjectArray::SetSize(kept);
  NoteChange();
}

void CMemberList::RemoveAll() {
  CMapObjectArray::RemoveAll();
  NoteChange();
  m_Guides.reset();
  m_GuidesStale = false;
  m_Listed.reset();
}

const std::vector<CMapObject*>& CMemberList::Guides() const {
  if (m_GuidesStale) {
    if (m_Guides != nullptr) m_Guides->clear();
    for (int i = 0; i < GetSize(); ++i)
      if (CMapObject* member = (*this)[i]; MemberListIsGuide(member)) AddGuide(member);
    m_GuidesStale = false;
  }
  static const std::vector<CMapObject*> none;
  return m_Guides != nullptr ? *m_Guides : none;
}

void CMemberList::AddGuide(CMapObject* guide) const {
  if (m_Guides == nullptr) m_Guides = std::make_unique<std::vector<CMapObject*>>();
  m_Guides->push_back(guide);
}

bool CMemberList::Holds(const CMapObject* member) const {
  auto walk = [this, member] {
    for (int i = 0; i < GetSize(); ++i)
      if ((*this)[i] == member) return true;
    return false;
  };
  if (member == nullptr || (m_Listed == nullptr && GetSize() < CountedFrom)) return walk();
  if (m_Listed == nullptr) {
    try {
      auto listed = std::make_unique<std::unordered_map<const CMapObject*, int>>();
      for (int i = 0; i < GetSize(); ++i)
        if (const CMapObject* each = (*this)[i]) ++(*listed)[each];
      m_Listed = std::move(listed);
    } catch (...) {
      return walk();
    }
  }
  return m_Listed->count(member) != 0;
}

void CMemberList::CountIn(const CMapObject* member) {
  if (m_Listed == nullptr || member == nullptr) return;
  try {
    ++(*m_Listed)[member];
  } catch (...) {
    m_Listed.reset();
  }
}

void CMemberList::CountOut(const CMapObject* member) {
  if (m_Listed == nullptr || member == nullptr) return;
  const auto found = m_Listed->find(member);
  if (found != m_Listed->end() && --found->second == 0) m_Listed->erase(found);
}
