// The Action1 to Action10 commands: the n-th action row of the target that
// counts, run by the view's shape-action service, and their enable rule.
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/MapObjectRows.h"
#include "platform/ui/CCmdUI.h"
#include "view/mapview/CPlexarView.h"

namespace {

constexpr UINT kFirstActionCommand = 33049;

}  // namespace

BOOL CPlexarView::IsShapeActionEnabled(int n) {
  if (m_selection.GetSize() == 0) return FALSE;
  CMapObject* target = GetActionTarget();
  const int index = FindCountableAction(target, n);
  if (index < 0) return FALSE;
  const CActionRow* row = target->GetAction(index);
  return row != nullptr && row->Disabled.GetValue() == 0 ? TRUE : FALSE;
}

void CPlexarView::OnShapeActionCommand(UINT id) { RunShapeAction(static_cast<int>(id - kFirstActionCommand) + 1); }

void CPlexarView::OnUpdateShapeActionCommand(CCmdUI* cmdUI) {
  cmdUI->Enable(IsShapeActionEnabled(static_cast<int>(cmdUI->m_nID - kFirstActionCommand) + 1));
}
