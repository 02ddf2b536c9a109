// The members a move drag's pointer may be over, found through a grid over
// their bounds.
#include "view/interaction/DropCandidateIndex.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "core/CPageContext.h"
#include "core/PageEditStamp.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/BoundsHitTolerance.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/shape/CShapeObject.h"

namespace {

// A member whose area covers more cells than this is tested by its area.
constexpr int kMostGridCells = 16;
constexpr int kMostGridColumns = 1024;

bool BothFinite(const CDoublePoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Whether every hit of the member's HitTestBounds lies within its bounds
// widened by the tolerance: plain groups and shapes test their bounds
// first, once a note or link icon of theirs has not taken the point.
bool HitsWithinBounds(CMapObject& member) {
  const std::type_info& kind = typeid(member);
  if (kind != typeid(CGroupObject) && kind != typeid(CShapeObject)) return false;
  if (!member.PeekExtras().m_Description.IsEmpty()) return false;
  return CHyperlink::LiveCount() == 0 || member.GetHyperlink() == nullptr;
}

// Beyond the tolerance, room for the rounding of the hit test's sums.
double RoundingSlack(double a, double b) { return 1e-6 + 1e-12 * (std::abs(a) + std::abs(b)); }

CDropCandidateIndex& KeptDropIndex() {
  static CDropCandidateIndex index;
  return index;
}

}  // namespace

const CDropCandidateIndex* CDropCandidateIndex::For(CMapObject* root) {
  if (root == nullptr || CPageEditStamp::AnyBatchOpen()) return nullptr;
  // The hit rectangle is not part of what the stamp follows.
  if (root->m_pPageContext != nullptr && root->m_pPageContext->IsHitRectSet()) return nullptr;
  CDropCandidateIndex& kept = KeptDropIndex();
  if (!kept.IsCurrentFor(root)) kept.Build(root);
  return &kept;
}

bool CDropCandidateIndex::IsCurrentFor(const CMapObject* root) const {
  // A link made since may bring an icon; it moves no stamp.
  return m_Built && m_pRoot == root && m_MemberCount == root->GetMemberCount() &&
         m_Stamp == CPageEditStamp::Current() && m_LinkCount == CHyperlink::LiveCount();
}

int CDropCandidateIndex::Column(double x) const {
  const double at = std::floor((x - m_Grid.left) * m_ColumnsPerUnit);
  if (!(at > 0)) return 0;
  return at >= m_Columns ? m_Columns - 1 : static_cast<int>(at);
}

int CDropCandidateIndex::Row(double y) const {
  const double at = std::floor((y - m_Grid.top) * m_RowsPerUnit);
  if (!(at > 0)) return 0;
  return at >= m_Rows ? m_Rows - 1 : static_cast<int>(at);
}

void CDropCandidateIndex::Build(CMapObject* root) {
  m_pRoot = root;
  m_MemberCount = root->GetMemberCount();
  m_Stamp = CPageEditStamp::Current();
  m_LinkCount = CHyperlink::LiveCount();
  m_Built = true;
  m_CellStart.clear();
  m_CellMembers.clear();
  m_Wide.clear();
  m_Always.clear();

  // The root's context answers whether its hit rectangle is set; a member
  // on another context is always asked.
  const CPageContext* context = root->m_pPageContext;
  const CDoublePoint tolerance = BoundsHitTolerance(context);
  std::vector<Wide> placed;
  placed.reserve(static_cast<size_t>(m_MemberCount));
  for (int i = m_MemberCount - 1; i >= 0; --i) {
    CMapObject* member = root->GetMember(i);
    // A member in the drag is never a target, and leaving the drag moves
    // the stamp on.
    if (member == nullptr || member->m_DragPart != -1) continue;
    const CDoublePoint& a = member->m_BoundsCorner1;
    const CDoublePoint& b = member->m_BoundsCorner2;
    if (member->m_pPageContext != context || !BothFinite(a) || !BothFinite(b) || !HitsWithinBounds(*member)) {
      m_Always.push_back(i);
      continue;
    }
    const double wx = tolerance.x + RoundingSlack(a.x, b.x);
    const double wy = tolerance.y + RoundingSlack(a.y, b.y);
    placed.push_back(Wide{Area{std::min(a.x, b.x) - wx, std::max(a.x, b.x) + wx, std::min(a.y, b.y) - wy,
                               std::max(a.y, b.y) + wy},
                          i});
  }
  m_Columns = 0;
  m_Rows = 0;
  if (placed.empty()) return;

  m_Grid = placed.front().area;
  for (const Wide& p : placed) {
    m_Grid.left = std::min(m_Grid.left, p.area.left);
    m_Grid.right = std::max(m_Grid.right, p.area.right);
    m_Grid.top = std::min(m_Grid.top, p.area.top);
    m_Grid.bottom = std::max(m_Grid.bottom, p.area.bottom);
  }
  // About one cell for each member, shaped as the page is.
  const double width = m_Grid.right - m_Grid.left;
  const double height = m_Grid.bottom - m_Grid.top;
  const double count = static_cast<double>(placed.size());
  const double aspect = width > 0 && height > 0 ? width / height : 1.0;
  const auto side = [](double cells) { return static_cast<int>(std::clamp(std::ceil(cells), 1.0, double{kMostGridColumns})); };
  m_Columns = width > 0 ? side(std::sqrt(count * aspect)) : 1;
  m_Rows = height > 0 ? side(std::sqrt(count / aspect)) : 1;
  m_ColumnsPerUnit = width > 0 && std::isfinite(m_Columns / width) ? m_Columns / width : 0;
  m_RowsPerUnit = height > 0 && std::isfinite(m_Rows / height) ? m_Rows / height : 0;

  const size_t cells = static_cast<size_t>(m_Columns) * static_cast<size_t>(m_Rows);
  m_CellStart.assign(cells + 1, 0);
  const auto forCells = [&](const Area& area, auto&& visit) {
    const int c0 = Column(area.left);
    const int c1 = Column(area.right);
    const int r0 = Row(area.top);
    const int r1 = Row(area.bottom);
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) visit(static_cast<size_t>(r) * static_cast<size_t>(m_Columns) + static_cast<size_t>(c));
  };
  const auto coversFew = [&](const Area& area) {
    return (Column(area.right) - Column(area.left) + 1) * (Row(area.bottom) - Row(area.top) + 1) <= kMostGridCells;
  };
  for (const Wide& p : placed) {
    if (coversFew(p.area))
      forCells(p.area, [&](size_t cell) { ++m_CellStart[cell + 1]; });
    else
      m_Wide.push_back(p);
  }
  for (size_t c = 0; c < cells; ++c) m_CellStart[c + 1] += m_CellStart[c];
  m_CellMembers.resize(static_cast<size_t>(m_CellStart[cells]));
  std::vector<int> filled(m_CellStart.begin(), m_CellStart.end() - 1);
  // The members come the last first, and so each cell lists them.
  for (const Wide& p : placed)
    if (coversFew(p.area)) forCells(p.area, [&](size_t cell) { m_CellMembers[static_cast<size_t>(filled[cell]++)] = p.member; });
}

void CDropCandidateIndex::Candidates(const CDoublePoint& point, std::vector<int>& members) const {
  members.clear();
  if (m_Columns > 0 && BothFinite(point)) {
    const size_t cell = static_cast<size_t>(Row(point.y)) * static_cast<size_t>(m_Columns) +
                        static_cast<size_t>(Column(point.x));
    members.insert(members.end(), m_CellMembers.begin() + m_CellStart[cell],
                   m_CellMembers.begin() + m_CellStart[cell + 1]);
    for (const Wide& wide : m_Wide)
      if (wide.area.Holds(point)) members.push_back(wide.member);
  }
  members.insert(members.end(), m_Always.begin(), m_Always.end());
  std::sort(members.begin(), members.end(), [](int a, int b) { return a > b; });
}

