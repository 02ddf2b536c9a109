#include "objects/group/CMemberAreaIndex.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <typeinfo>

#include "objects/connector/CConnectorObject.h"
#include "objects/group/CGroupObject.h"
#include "objects/picture/CRasterPictureObject.h"
#include "objects/picture/CVectorPictureObject.h"
#include "objects/shape/CShapeObject.h"

namespace {

// A member that covers more cells than this is asked at every question
// rather than listed in each of them.
constexpr long kMostCellsPerMember = 64;

bool AreaIndexFinite(const CDoubleRect& rect) {
  return std::isfinite(rect.left) && std::isfinite(rect.right) && std::isfinite(rect.top) &&
         std::isfinite(rect.bottom);
}

// The bounds test of the repaint reads a box as it is stored; whatever
// order its sides are in, a box it finds meeting the area overlaps it once
// both are put in order, so the grid keeps boxes in order.
CDoubleRect AreaIndexOrdered(const CDoubleRect& rect) {
  return CDoubleRect(std::min(rect.left, rect.right), std::max(rect.left, rect.right), std::min(rect.top, rect.bottom),
                     std::max(rect.top, rect.bottom));
}

bool AreaIndexMeets(const CDoubleRect& a, const CDoubleRect& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

bool g_AreaIndexChecked = false;
long g_AreaIndexCheckedAnswers = 0;
long g_AreaIndexMismatches = 0;

int AreaIndexCell(double at, double start, double size, int cells) {
  const double place = std::floor((at - start) / size);
  if (!(place > 0.0)) return 0;
  return place >= cells - 1 ? cells - 1 : static_cast<int>(place);
}

}  // namespace

CMemberAreaIndex::Judged CMemberAreaIndex::JudgeMember(CGroupObject& group, CMapObject* member,
                                                        CDoubleRect& extent) {
  if (member == nullptr) return Judged::Never;
  // Only the kinds whose paint starts with the bounds test of their extent
  // (or, for a group, of its members' union) are judged by it, told apart
  // by their exact type: any other kind, a guide line or a test's own
  // shape among them, is asked at every repaint as before.
  const std::type_info& type = typeid(*member);
  if (type == typeid(CGroupObject)) {
    auto* memberGroup = static_cast<CGroupObject*>(member);
    // A member group that names another group would not tell this one of
    // its changes, and one without a page context draws unjudged.
    if (member->GetOwningGroup() != &group || member->GetPageContext() == nullptr) return Judged::Always;
    const CDoubleRect* known = memberGroup->KnownMembersExtent();
    if (known == nullptr) return Judged::Always;
    extent = *known;
  } else if (type == typeid(CShapeObject) || type == typeid(CConnectorObject) ||
             type == typeid(CRasterPictureObject) || type == typeid(CVectorPictureObject)) {
    if (member->GetOwningGroup() != &group) return Judged::Always;
    extent = member->m_ExtentRect;
  } else {
    return Judged::Always;
  }
  // An empty extent is never drawn; one that is not a number meets every
  // area.
  if (extent.IsNull()) return Judged::Never;
  if (!AreaIndexFinite(extent)) return Judged::Always;
  extent = AreaIndexOrdered(extent);
  return Judged::ByExtent;
}

void CMemberAreaIndex::CellRange(const CDoubleRect& extent, int& column1, int& column2, int& row1,
                                 int& row2) const {
  column1 = AreaIndexCell(extent.left, m_Left, m_CellWidth, m_Columns);
  column2 = AreaIndexCell(extent.right, m_Left, m_CellWidth, m_Columns);
  row1 = AreaIndexCell(extent.top, m_Top, m_CellHeight, m_Rows);
  row2 = AreaIndexCell(extent.bottom, m_Top, m_CellHeight, m_Rows);
}

void CMemberAreaIndex::Rebuild(CGroupObject& group) {
  const int count = group.m_Members.GetSize();
  std::vector<Judged> judged(static_cast<std::size_t>(count));
  std::vector<CDoubleRect> extents(static_cast<std::size_t>(count));
  std::vector<double> middlesX;
  std::vector<double> middlesY;
  for (int i = 0; i < count; ++i) {
    CMapObject* member = group.m_Members[i];
    // Each member's place is known now, which is how a later change of
    // its extent finds its entry at once.
    if (member != nullptr) member->m_IndexHint = i;
    judged[i] = JudgeMember(group, member, extents[i]);
    if (judged[i] != Judged::ByExtent) continue;
    middlesX.push_back(extents[i].left / 2 + extents[i].right / 2);
    middlesY.push_back(extents[i].top / 2 + extents[i].bottom / 2);
  }
  // The grid spans where most members' middles lie: a few far out or very
  // large (a frame round the page) would otherwise crowd the rest into a
  // few cells. What lies beyond falls into the edge cells, which reach to
  // infinity, and a member across many cells is asked at every question.
  const bool any = !middlesX.empty();
  CDoubleRect bounds;
  if (any) {
    const std::size_t low = middlesX.size() / 50;
    const std::size_t high = middlesX.size() - 1 - low;
    auto nth = [](std::vector<double>& values, std::size_t at) {
      std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
      return values[at];
    };
    bounds = CDoubleRect(nth(middlesX, low), nth(middlesX, high), nth(middlesY, low), nth(middlesY, high));
  }
  // About two members a cell, the cells shaped as the members' bounds.
  const double width = any ? bounds.right - bounds.left : 0.0;
  const double height = any ? bounds.bottom - bounds.top : 0.0;
  const double cells = std::max(1.0, count / 2.0);
  m_Columns = 1;
  m_Rows = 1;
  if (width > 0.0 && height > 0.0) {
    m_Columns = static_cast<int>(std::clamp(std::lround(std::sqrt(cells * width / height)), 1L, 4096L));
    m_Rows = static_cast<int>(std::clamp(std::lround(cells / m_Columns), 1L, 4096L));
  } else if (width > 0.0) {
    m_Columns = static_cast<int>(std::min(cells, 4096.0));
  } else if (height > 0.0) {
    m_Rows = static_cast<int>(std::min(cells, 4096.0));
  }
  m_Left = any ? bounds.left : 0.0;
  m_Top = any ? bounds.top : 0.0;
  m_CellWidth = width > 0.0 ? width / m_Columns : 1.0;
  m_CellHeight = height > 0.0 ? height / m_Rows : 1.0;
  // Cells too small to tell apart from their neighbours in doubles would
  // not place members where the bounds test finds them.
  if (!(m_CellWidth > 0.0) || !std::isfinite(m_CellWidth) || m_Left + m_CellWidth == m_Left) {
    m_Columns = 1;
    m_CellWidth = 1.0;
  }
  if (!(m_CellHeight > 0.0) || !std::isfinite(m_CellHeight) || m_Top + m_CellHeight == m_Top) {
    m_Rows = 1;
    m_CellHeight = 1.0;
  }

  const std::size_t cellCount = static_cast<std::size_t>(m_Columns) * static_cast<std::size_t>(m_Rows);
  m_CellStart.assign(cellCount + 1, 0);
  m_Always.clear();
  for (int i = 0; i < count; ++i) {
    if (judged[i] == Judged::Always) m_Always.push_back(i);
    if (judged[i] != Judged::ByExtent) continue;
    int column1, column2, row1, row2;
    CellRange(extents[i], column1, column2, row1, row2);
    if (static_cast<long>(column2 - column1 + 1) * (row2 - row1 + 1) > kMostCellsPerMember) {
      judged[i] = Judged::Always;
      m_Always.push_back(i);
      continue;
    }
    for (int row = row1; row <= row2; ++row)
      for (int column = column1; column <= column2; ++column)
        ++m_CellStart[static_cast<std::size_t>(row) * m_Columns + column + 1];
  }
  for (std::size_t c = 0; c < cellCount; ++c) m_CellStart[c + 1] += m_CellStart[c];
  m_CellMembers.assign(static_cast<std::size_t>(m_CellStart[cellCount]), 0);
  std::vector<int> filled(m_CellStart.begin(), m_CellStart.end() - 1);
  for (int i = 0; i < count; ++i) {
    if (judged[i] != Judged::ByExtent) continue;
    int column1, column2, row1, row2;
    CellRange(extents[i], column1, column2, row1, row2);
    for (int row = row1; row <= row2; ++row)
      for (int column = column1; column <= column2; ++column)
        m_CellMembers[static_cast<std::size_t>(filled[static_cast<std::size_t>(row) * m_Columns + column]++)] = i;
  }

  m_Moved.clear();
  m_MovedSlot.assign(static_cast<std::size_t>(count), -1);
  m_Seen.assign(static_cast<std::size_t>(count), 0);
  m_Question = 0;
  m_Changed.clear();
  m_AllChanged = false;
  m_ListChanges = group.m_Members.Changes();
  m_Built = true;
}

void CMemberAreaIndex::NoteMemberChanged(const CGroupObject& group, const CMapObject* member) {
  if (!m_Built || m_AllChanged || group.m_Members.Changes() != m_ListChanges) return;
  // The grid set every member's place when it was built and the list has
  // not changed since, so a member is where its place says; an object that
  // only names the group (one being made, or one kept by an undo step)
  // is not, and costs the next question a new grid rather than a search.
  const int index = member != nullptr ? member->m_IndexHint : -1;
  const int count = group.m_Members.GetSize();
  if (index < 0 || index >= count || group.m_Members[index] != member) {
    m_AllChanged = true;
    m_Changed.clear();
    return;
  }
  // A member is noted once per question, however often it changed.
  if (!m_Changed.empty() && m_Changed.back() == index) return;
  if (m_Changed.size() >= static_cast<std::size_t>(count)) {
    std::sort(m_Changed.begin(), m_Changed.end());
    m_Changed.erase(std::unique(m_Changed.begin(), m_Changed.end()), m_Changed.end());
    if (m_Changed.size() >= static_cast<std::size_t>(count) / 2) {
      m_AllChanged = true;
      m_Changed.clear();
      return;
    }
  }
  m_Changed.push_back(index);
}

void CMemberAreaIndex::PlaceChanged(CGroupObject& group) {
  std::sort(m_Changed.begin(), m_Changed.end());
  m_Changed.erase(std::unique(m_Changed.begin(), m_Changed.end()), m_Changed.end());
  for (const int index : m_Changed) {
    CMoved moved{index, Judged::Never, CDoubleRect()};
    moved.judged = JudgeMember(group, group.m_Members[index], moved.extent);
    int& slot = m_MovedSlot[static_cast<std::size_t>(index)];
    if (slot < 0) {
      slot = static_cast<int>(m_Moved.size());
      m_Moved.push_back(moved);
    } else {
      m_Moved[static_cast<std::size_t>(slot)] = moved;
    }
  }
  m_Changed.clear();
}

bool CMemberAreaIndex::Visit(int index, std::vector<int>& found) {
  std::uint32_t& seen = m_Seen[static_cast<std::size_t>(index)];
  if (seen == m_Question) return false;
  seen = m_Question;
  found.push_back(index);
  return true;
}

bool CMemberAreaIndex::FindMembersMeeting(CGroupObject& group, const CDoubleRect& area, std::vector<int>& found) {
  if (!AreaIndexFinite(area)) return false;
  const int count = group.m_Members.GetSize();
  if (!m_Built || m_AllChanged || group.m_Members.Changes() != m_ListChanges) Rebuild(group);
  if (!m_Changed.empty()) PlaceChanged(group);
  // Members placed on their own are judged one by one at each question:
  // past a share of the page a new grid costs less.
  if (m_Moved.size() > 64 + static_cast<std::size_t>(count) / 8) Rebuild(group);
  if (++m_Question == 0) {
    std::fill(m_Seen.begin(), m_Seen.end(), 0);
    m_Question = 1;
  }
  found.clear();
  const CDoubleRect ordered = AreaIndexOrdered(area);
  int column1, column2, row1, row2;
  CellRange(ordered, column1, column2, row1, row2);
  for (int row = row1; row <= row2; ++row) {
    for (int column = column1; column <= column2; ++column) {
      const std::size_t cell = static_cast<std::size_t>(row) * m_Columns + column;
      for (int at = m_CellStart[cell]; at < m_CellStart[cell + 1]; ++at)
        Visit(m_CellMembers[static_cast<std::size_t>(at)], found);
    }
  }
  for (const int index : m_Always) Visit(index, found);
  for (const CMoved& moved : m_Moved)
    if (moved.judged == Judged::Always || (moved.judged == Judged::ByExtent && AreaIndexMeets(moved.extent, ordered)))
      Visit(moved.index, found);
  std::sort(found.begin(), found.end());
  if (g_AreaIndexChecked) {
    ++g_AreaIndexCheckedAnswers;
    std::size_t at = 0;
    for (int i = 0; i < count; ++i) {
      while (at < found.size() && found[at] < i) ++at;
      const bool listed = at < found.size() && found[at] == i;
      if (!listed && WalkMayDraw(group.m_Members[i], area)) {
        ++g_AreaIndexMismatches;
        break;
      }
    }
  }
  return true;
}

bool CMemberAreaIndex::WalkMayDraw(CMapObject* member, const CDoubleRect& area) {
  if (member == nullptr) return false;
  const std::type_info& type = typeid(*member);
  if (type == typeid(CGroupObject)) {
    auto* group = static_cast<CGroupObject*>(member);
    if (group->GetPageContext() == nullptr) return true;
    const CDoubleRect* known = group->KnownMembersExtent();
    return known == nullptr || (!known->IsNull() && !known->IsApartFrom(area));
  }
  if (type == typeid(CShapeObject) || type == typeid(CConnectorObject) || type == typeid(CRasterPictureObject) ||
      type == typeid(CVectorPictureObject))
    return !member->m_ExtentRect.IsNull() && !member->m_ExtentRect.IsApartFrom(area);
  return true;
}

void CMemberAreaIndex::SetCheckedAgainstWalk(bool checked) { g_AreaIndexChecked = checked; }
bool CMemberAreaIndex::CheckedAgainstWalk() { return g_AreaIndexChecked; }
long CMemberAreaIndex::CheckedAnswers() { return g_AreaIndexCheckedAnswers; }
long CMemberAreaIndex::MismatchedAnswers() { return g_AreaIndexMismatches; }
void CMemberAreaIndex::ResetCheckCounts() {
  g_AreaIndexCheckedAnswers = 0;
  g_AreaIndexMismatches = 0;
}
