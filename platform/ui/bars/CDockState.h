// A captured docking layout: where each bar with an id sits, whether it
// shows and floats, and its last dock; kept in memory or in the settings.
#pragma once

#include <vector>

#include "platform/base/CGeometry.h"
#include "platform/base/CObject.h"

class CDockState : public CObject {
  DECLARE_DYNAMIC(CDockState)

 public:
  struct BarInfo {
    UINT id = 0;
    bool visible = true;
    bool floating = false;
    UINT dockBarId = 0;  // 0 when the bar is in no side's dock
    int row = 0;
    int pos = 0;
    CPoint floatPos{0, 0};  // screen
    UINT mruDockId = 0;
    int mruRow = -1;
    int mruPos = 0;
  };

  // Sections "<section>-Summary" and "<section>-Bar<n>". Loading checks
  // every stored number and drops what is out of range.
  void SaveState(LPCTSTR section) const;
  void LoadState(LPCTSTR section);
  void Clear() { m_arrBarInfo.clear(); }

  std::vector<BarInfo> m_arrBarInfo;
};
