// The keys every in-place editor shares.
#include "outline/grid/CInPlaceEditor.h"

#include "outline/grid/CGridCross.h"

// Sends the closing keys to the attached grid rather than to this editor's own EndEdit or
// CommitEdit.
bool CInPlaceEditor::OnKey(int key) {
  if (m_pGrid == nullptr) return false;
  if (key == 13) {
    m_pGrid->EndEdit();
    return true;
  }
  if (key == 27) {
    m_pGrid->CancelEdit();
    return true;
  }
  return false;
}
