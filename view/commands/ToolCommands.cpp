// The drawing-tool commands: each chooses the tool that the next drag in
// this view works with, keeps the one it replaces and shows the selection's
// handles in the new tool's style.
#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/ToolsAndDragModes.h"
#include "document/CPlexarDoc.h"
#include "platform/ui/CCmdUI.h"
#include "view/mapview/CPlexarView.h"

namespace {

struct ToolCommand {
  UINT id;
  int tool;
};

constexpr ToolCommand kToolCommands[] = {
    {32774, ToolSelect},    {32778, ToolRotate},      {32787, ToolSector},          {32777, ToolLine},
    {32788, ToolArc},       {32790, ToolRectangle},   {32789, ToolSpline},          {32791, ToolEllipse},
    {32823, ToolConnector}, {32824, ToolConnectionPoint}, {33158, ToolInsertVertex}, {33027, ToolScrollHand},
    {33214, ToolDirectConnector}, {633, ToolRelationship},
};

}  // namespace

int CPlexarView::ToolOfCommand(UINT id) {
  for (const ToolCommand& command : kToolCommands)
    if (command.id == id) return command.tool;
  return -1;
}

void CPlexarView::OnToolCommand(UINT id) {
  const int tool = ToolOfCommand(id);
  if (tool < 0 || m_pPageContext == nullptr) return;
  // Choosing the current tool again runs every step as well.
  BeginToolChange();
  m_PreviousTool = m_pPageContext->m_Tool;
  m_pPageContext->m_Tool = tool;
  // The hand only looks around: points selected before it stay selected.
  if (tool != ToolScrollHand) ClearPointSelection();
  EndToolChange();

  if (tool != ToolConnectionPoint) return;
  CPlexarDoc* document = GetDocument();
  if (document == nullptr || document->m_Drawing.m_ShowConnectionPoints != 0) return;
  // The points the tool edits must show, in every view of the document.
  document->m_Drawing.m_ShowConnectionPoints = 1;
  document->DeselectInViews(-3);
  document->UpdateAllViews(nullptr);
}

void CPlexarView::OnUpdateToolCommand(CCmdUI* cmdUI) {
  const int tool = ToolOfCommand(cmdUI->m_nID);
  cmdUI->SetCheck(tool >= 0 && m_pPageContext != nullptr && m_pPageContext->m_Tool == tool ? 1 : 0);
  if (tool == ToolConnectionPoint) cmdUI->Enable(TRUE);
}

void CPlexarView::OnUpdateUncheckedTool(CCmdUI* cmdUI) { cmdUI->SetCheck(0); }
