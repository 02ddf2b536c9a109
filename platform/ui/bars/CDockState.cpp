// Docking layouts in the settings.
#include "platform/ui/bars/CDockState.h"

#include <algorithm>
#include <cstdio>

#include "platform/shell/Profile.h"
#include "platform/ui/bars/BarTypes.h"

// Writes a docking layout to profile sections and reads it back. Saving puts the bars in numbered
// sections and then their count in a summary section; loading reads that count first and walks the
// same numbers. Both sides build section names through SectionName, so they agree on the keys.
// What is read is clamped or zeroed before it enters m_arrBarInfo, whose earlier contents are
// dropped.
IMPLEMENT_DYNAMIC(CDockState, CObject)

namespace {
// Stored positions beyond this are damaged settings.
constexpr int kPositionLimit = 100000;
constexpr int kMaxStoredBars = 256;
constexpr int kMaxRow = 64;

bool IsSideDock(UINT id) { return id >= AFX_IDW_DOCKBAR_TOP && id <= AFX_IDW_DOCKBAR_BOTTOM; }

// A negative index means no number: for a section "Main", the suffix "Summary" with -1 gives
// "Main-Summary", and "Bar" with 2 gives "Main-Bar2".
CString SectionName(LPCTSTR section, const char* suffix, int index) {
  char name[64];
  if (index >= 0) {
    std::snprintf(name, sizeof name, "-%s%d", suffix, index);
  } else {
    std::snprintf(name, sizeof name, "-%s", suffix);
  }
  return CString(section) + name;
}

// The cast comes first, so a stored -5, which arrives as a huge UINT, is clamped as -5.
int Clamp(UINT stored, int low, int high) { return std::clamp(static_cast<int>(stored), low, high); }
}  // namespace

void CDockState::SaveState(LPCTSTR section) const {
  if (!section) return;
  CProfileSettings& profile = AfxGetProfile();
  int n = 0;
  for (const BarInfo& info : m_arrBarInfo) {
    const CString name = SectionName(section, "Bar", n++);
    profile.WriteProfileString(name, nullptr, nullptr);
    profile.WriteProfileInt(name, "BarID", static_cast<int>(info.id));
    profile.WriteProfileInt(name, "Visible", info.visible ? 1 : 0);
    profile.WriteProfileInt(name, "Floating", info.floating ? 1 : 0);
    profile.WriteProfileInt(name, "DockBarID", static_cast<int>(info.dockBarId));
    profile.WriteProfileInt(name, "Row", info.row);
    profile.WriteProfileInt(name, "Pos", info.pos);
    profile.WriteProfileInt(name, "XPos", info.floatPos.x);
    profile.WriteProfileInt(name, "YPos", info.floatPos.y);
    profile.WriteProfileInt(name, "MRUDockID", static_cast<int>(info.mruDockId));
    profile.WriteProfileInt(name, "MRURow", info.mruRow);
    profile.WriteProfileInt(name, "MRUPos", info.mruPos);
  }
  // By now n is the number of bars written, the bound of LoadState's loop. Sections numbered
  // higher, left by a longer layout, are not read.
  profile.WriteProfileInt(SectionName(section, "Summary", -1), "Bars", n);
}

void CDockState::LoadState(LPCTSTR section) {
  Clear();
  if (!section) return;
  CProfileSettings& profile = AfxGetProfile();
  const int count = Clamp(profile.GetProfileInt(SectionName(section, "Summary", -1), "Bars", 0), 0, kMaxStoredBars);
  for (int i = 0; i < count; ++i) {
    const CString name = SectionName(section, "Bar", i);
    BarInfo info;
    info.id = profile.GetProfileInt(name, "BarID", 0);
    // An id of 0 skips the entry but not the later ones, so the list can end up shorter than
    // count.
    if (info.id == 0) continue;
    info.visible = profile.GetProfileInt(name, "Visible", 1) != 0;
    info.floating = profile.GetProfileInt(name, "Floating", 0) != 0;
    info.dockBarId = profile.GetProfileInt(name, "DockBarID", 0);
    if (!IsSideDock(info.dockBarId)) info.dockBarId = 0;
    info.row = Clamp(profile.GetProfileInt(name, "Row", 0), 0, kMaxRow);
    info.pos = Clamp(profile.GetProfileInt(name, "Pos", 0), 0, kPositionLimit);
    info.floatPos = CPoint(Clamp(profile.GetProfileInt(name, "XPos", 0), -kPositionLimit, kPositionLimit),
                           Clamp(profile.GetProfileInt(name, "YPos", 0), -kPositionLimit, kPositionLimit));
    info.mruDockId = profile.GetProfileInt(name, "MRUDockID", 0);
    if (!IsSideDock(info.mruDockId)) info.mruDockId = 0;
    // The low bound is -1, the default of BarInfo::mruRow, so an unset row survives saving and
    // loading.
    info.mruRow = Clamp(profile.GetProfileInt(name, "MRURow", 0), -1, kMaxRow);
    info.mruPos = Clamp(profile.GetProfileInt(name, "MRUPos", 0), 0, kPositionLimit);
    m_arrBarInfo.push_back(info);
  }
}
