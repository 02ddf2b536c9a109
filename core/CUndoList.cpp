// The document's undo list: committed steps with a current position, the step
// being recorded, its depth and the texts of the Undo and Redo menu items.
#include "core/CUndoList.h"

#include <algorithm>
#include <utility>

#include "core/CUndoAction.h"
#include "core/CUndoStep.h"
#include "resources/resource.h"

namespace {

// How an action kind weighs in the choice of its step's name. A name chosen
// at level 2 holds against later level-1 kinds unless they are forced; a
// decisive kind names the step at once.
enum class NameClass { Decisive, Level2Strong, Level2Weak, Level1, Level1Forced };

// A row covers the action codes first to last, both included, and gives the step's name for each
// direction. Mirrored rows such as 2 and 3 swap their ids: when Undo has replaced an action of
// code 3 by its reverse of code 2, the redo name of 2 is still the Group name that 3 had for Undo.
struct KindName {
  int first;
  int last;
  NameClass nameClass;
  UINT undoId;
  UINT redoId;
};

// The rows ascend without overlapping, so the first match is the sole one, and a new row must keep
// it so. Code 129 has no row because GetStepTextId handles it before the lookup; codes without a
// row, such as 66, have no say in the name.
constexpr KindName kKindNames[] = {
    {2, 2, NameClass::Level2Strong, IDS_UNDO_UNGROUP, IDS_UNDO_GROUP},
    {3, 3, NameClass::Level2Strong, IDS_UNDO_GROUP, IDS_UNDO_UNGROUP},
    {5, 5, NameClass::Level2Strong, IDS_UNDO_ADD_PAGE, IDS_UNDO_DELETE_PAGE},
    {6, 6, NameClass::Level2Strong, IDS_UNDO_DELETE_PAGE, IDS_UNDO_ADD_PAGE},
    {11, 11, NameClass::Level2Strong, IDS_UNDO_ROTATE_OBJECT, IDS_UNDO_ROTATE_OBJECT},
    {12, 12, NameClass::Level2Strong, IDS_UNDO_MODIFY_TEXT_BLOCK, IDS_UNDO_MODIFY_TEXT_BLOCK},
    {13, 13, NameClass::Level2Strong, IDS_UNDO_SIZE_OBJECT, IDS_UNDO_SIZE_OBJECT},
    {14, 14, NameClass::Level2Strong, IDS_UNDO_MODIFY_TEXT_BLOCK, IDS_UNDO_MODIFY_TEXT_BLOCK},
    {15, 15, NameClass::Level2Strong, IDS_UNDO_EDIT_FIGURES, IDS_UNDO_EDIT_FIGURES},
    {18, 18, NameClass::Level1, IDS_UNDO_SIZE_OBJECT, IDS_UNDO_SIZE_OBJECT},
    {19, 19, NameClass::Level1, IDS_UNDO_MODIFY_CONNECT, IDS_UNDO_MODIFY_CONNECT},
    {20, 27, NameClass::Level2Strong, IDS_UNDO_EDIT_FIGURES, IDS_UNDO_EDIT_FIGURES},
    {28, 29, NameClass::Level1, IDS_UNDO_ADD_CONNECT, IDS_UNDO_ADD_CONNECT},
    {30, 30, NameClass::Level1, IDS_UNDO_DELETE_CONTROL, IDS_UNDO_ADD_CONTROL},
    {31, 31, NameClass::Level1, IDS_UNDO_ADD_CONTROL, IDS_UNDO_DELETE_CONTROL},
    {32, 32, NameClass::Level1, IDS_UNDO_DELETE_VARIABLE, IDS_UNDO_ADD_VARIABLE},
    {33, 33, NameClass::Level1, IDS_UNDO_ADD_VARIABLE, IDS_UNDO_DELETE_VARIABLE},
    {34, 34, NameClass::Level1, IDS_UNDO_DELETE_ACTION, IDS_UNDO_ADD_ACTION},
    {35, 35, NameClass::Level1, IDS_UNDO_ADD_ACTION, IDS_UNDO_DELETE_ACTION},
    {36, 36, NameClass::Level2Strong, IDS_UNDO_ACTION, IDS_UNDO_ACTION},
    {37, 37, NameClass::Level2Strong, IDS_UNDO_SET_PIN, IDS_UNDO_SET_PIN},
    {38, 38, NameClass::Level2Strong, IDS_UNDO_FLIP_HORIZONTAL, IDS_UNDO_FLIP_HORIZONTAL},
    {39, 39, NameClass::Level2Strong, IDS_UNDO_FLIP_VERTICAL, IDS_UNDO_FLIP_VERTICAL},
    {42, 42, NameClass::Level2Strong, IDS_UNDO_MOVE_OBJECT, IDS_UNDO_MOVE_OBJECT},
    {43, 43, NameClass::Level2Strong, IDS_UNDO_MODIFY_TEXT_BLOCK, IDS_UNDO_MODIFY_TEXT_BLOCK},
    {47, 47, NameClass::Level2Weak, IDS_UNDO_DELETE_OBJECT, IDS_UNDO_ADD_OBJECT},
    {48, 48, NameClass::Level2Weak, IDS_UNDO_ADD_OBJECT, IDS_UNDO_DELETE_OBJECT},
    {49, 49, NameClass::Level2Weak, IDS_UNDO_DELETE_OBJECT, IDS_UNDO_ADD_OBJECT},
    {50, 50, NameClass::Level2Weak, IDS_UNDO_ADD_OBJECT, IDS_UNDO_DELETE_OBJECT},
    {51, 60, NameClass::Level2Strong, IDS_UNDO_PROTECTION_PROPERTIES, IDS_UNDO_PROTECTION_PROPERTIES},
    {61, 65, NameClass::Level2Strong, IDS_UNDO_BEHAVIOUR_PROPERTIES, IDS_UNDO_BEHAVIOUR_PROPERTIES},
    {67, 67, NameClass::Level2Strong, IDS_UNDO_BEHAVIOUR_PROPERTIES, IDS_UNDO_BEHAVIOUR_PROPERTIES},
    {68, 68, NameClass::Level1Forced, IDS_UNDO_DOUBLE_CLICK_ACTION, IDS_UNDO_DOUBLE_CLICK_ACTION},
    {69, 69, NameClass::Level1, IDS_UNDO_LINE_STYLE, IDS_UNDO_LINE_STYLE},
    {70, 74, NameClass::Level2Strong, IDS_UNDO_LINE_PROPERTIES, IDS_UNDO_LINE_PROPERTIES},
    {75, 75, NameClass::Level1, IDS_UNDO_FILL_STYLE, IDS_UNDO_FILL_STYLE},
    {76, 78, NameClass::Level2Strong, IDS_UNDO_FILL_PROPERTIES, IDS_UNDO_FILL_PROPERTIES},
    {79, 79, NameClass::Level1, IDS_UNDO_FILL_STYLE, IDS_UNDO_FILL_STYLE},
    {80, 80, NameClass::Level2Strong, IDS_UNDO_FILL_PROPERTIES, IDS_UNDO_FILL_PROPERTIES},
    {81, 81, NameClass::Level1, IDS_UNDO_MODIFY_TEXT_PROPERTIES, IDS_UNDO_MODIFY_TEXT_PROPERTIES},
    {89, 90, NameClass::Level1, IDS_UNDO_MODIFY_TEXT_PROPERTIES, IDS_UNDO_MODIFY_TEXT_PROPERTIES},
    {91, 91, NameClass::Decisive, IDS_UNDO_SET_TEXT, IDS_UNDO_SET_TEXT},
    {92, 104, NameClass::Level1, IDS_UNDO_MODIFY_TEXT_PROPERTIES, IDS_UNDO_MODIFY_TEXT_PROPERTIES},
    {106, 106, NameClass::Level1, IDS_UNDO_SET_FORMULA_OR_NAME, IDS_UNDO_SET_FORMULA_OR_NAME},
    {108, 111, NameClass::Level1, IDS_UNDO_SET_FORMULA_OR_NAME, IDS_UNDO_SET_FORMULA_OR_NAME},
    {112, 112, NameClass::Level2Strong, IDS_UNDO_MODIFY_CONTROL, IDS_UNDO_MODIFY_CONTROL},
    {119, 119, NameClass::Level2Strong, IDS_UNDO_PROTECTION_PROPERTIES, IDS_UNDO_PROTECTION_PROPERTIES},
    {120, 120, NameClass::Level2Strong, IDS_UNDO_SET_LAYER, IDS_UNDO_SET_LAYER},
    {121, 121, NameClass::Level2Strong, IDS_UNDO_REMOVE_HYPERLINK, IDS_UNDO_REMOVE_HYPERLINK},
    {122, 122, NameClass::Level2Strong, IDS_UNDO_EDIT_HYPERLINK, IDS_UNDO_EDIT_HYPERLINK},
    {123, 123, NameClass::Level2Strong, IDS_UNDO_REVERSE_ENDS, IDS_UNDO_REVERSE_ENDS},
    {124, 124, NameClass::Decisive, IDS_UNDO_KIND_124, IDS_UNDO_KIND_124},
    {125, 125, NameClass::Level1Forced, IDS_UNDO_EDIT_INFORMATION, IDS_UNDO_EDIT_INFORMATION},
    {126, 126, NameClass::Decisive, IDS_UNDO_KIND_126, IDS_UNDO_KIND_126},
    {127, 127, NameClass::Decisive, IDS_UNDO_KIND_127, IDS_UNDO_KIND_127},
    {128, 128, NameClass::Decisive, IDS_UNDO_KIND_128, IDS_UNDO_KIND_128},
    {130, 130, NameClass::Decisive, IDS_ARRANGE_MAP, IDS_ARRANGE_MAP},
    {131, 131, NameClass::Decisive, IDS_UNDO_FORMAT_MAP, IDS_UNDO_FORMAT_MAP},
    {132, 132, NameClass::Decisive, IDS_UNDO_DETACH_FROM_BRANCH, IDS_UNDO_ATTACH_TO_BRANCH},
    {133, 133, NameClass::Decisive, IDS_UNDO_ATTACH_TO_BRANCH, IDS_UNDO_DETACH_FROM_BRANCH},
    {134, 134, NameClass::Level2Weak, IDS_UNDO_TURN_INTO_CENTRAL_THEME, IDS_UNDO_TURN_INTO_CENTRAL_THEME},
    {135, 135, NameClass::Decisive, IDS_UNDO_INSERT_AUTO_NUMERATION, IDS_UNDO_INSERT_AUTO_NUMERATION},
    {136, 136, NameClass::Decisive, IDS_UNDO_REMOVE_AUTO_NUMERATION, IDS_UNDO_REMOVE_AUTO_NUMERATION},
    {137, 137, NameClass::Decisive, IDS_UNDO_BRANCH_ORDERING, IDS_UNDO_BRANCH_ORDERING},
    {138, 138, NameClass::Level2Strong, IDS_UNDO_REORDER_PAGES, IDS_UNDO_REORDER_PAGES},
};

const KindName* FindKindName(int kind) {
  for (const KindName& entry : kKindNames)
    if (kind >= entry.first && kind <= entry.last) return &entry;
  return nullptr;
}

}  // namespace

CUndoList::CUndoList() = default;

CUndoList::~CUndoList() = default;

// The lower bound matters to CommitStep: with depth 0 its trimming loop would go on erasing from
// an empty list.
void CUndoList::SetUndoDepth(int depth) { m_UndoDepth = std::clamp(depth, MinUndoDepth, MaxUndoDepth); }

void CUndoList::TrimToDepth() {
  while (GetSize() > m_UndoDepth) {
    m_Steps.erase(m_Steps.begin());
    // Erasing the front shifts the remaining indexes down by one, so the position follows: five
    // steps at position 4, trimmed to depth 3, end at position 2.
    m_Position = std::max(m_Position - 1, -1);
  }
}

CUndoStep* CUndoList::GetAt(INT_PTR index) const {
  // Position -1 fails this test too, which is how GetCurrentStep reports that nothing is left to
  // undo.
  if (index < 0 || index >= GetSize()) return nullptr;
  return m_Steps[static_cast<size_t>(index)].get();
}

CUndoStep* CUndoList::BeginStep() {
  // A command that runs inside another's step adds to it rather than
  // throwing away what the outer command has recorded so far.
  if (m_Recording && m_OpenStep) {
    // The count pairs inner begins with inner commits: two nested begins raise it to 2, the next
    // two commits bring it back to 0, and the third closes the step.
    ++m_NestedBegins;
    return m_OpenStep.get();
  }
  m_NestedBegins = 0;
  // This is also reached when a step is open but recording is off; that step is then destroyed
  // together with its actions.
  m_OpenStep = std::make_unique<CUndoStep>();
  m_Recording = TRUE;
  return m_OpenStep.get();
}

void CUndoList::RecordAction(std::unique_ptr<CUndoAction> action) {
  if (!m_OpenStep) {
    // Ending the recording stops callers that test IsRecording from building more actions; the one
    // passed in is destroyed on return.
    DiscardStep();
    return;
  }
  if (action) m_OpenStep->InsertAtFront(std::move(action));
}

int CUndoList::CommitStep() {
  // Nested commits are counted off before the suspension test, so begins and commits stay balanced
  // even while commits are suspended.
  if (m_NestedBegins > 0) {
    --m_NestedBegins;
    return 0;
  }
  // Recording stays on as well, so a later BeginStep nests in this step instead of replacing it.
  if (m_CommitSuspended) return 0;
  m_Recording = FALSE;
  if (!m_OpenStep) return 0;
  // An empty step must not get as far as DestroyStepsFrom, or a command that changed nothing would
  // wipe out the steps Redo can still take.
  if (m_OpenStep->IsEmpty()) {
    m_OpenStep.reset();
    return 0;
  }
  // A new edit ends the redo branch: the steps after the position go, which leaves the position on
  // the last step, or at -1 in an empty list. The trimming below relies on this when it lowers
  // size and position together.
  DestroyStepsFrom(m_Position + 1);
  // A depth lowered below the steps kept trims them all here, so the list
  // never grows past its depth.
  while (GetSize() >= m_UndoDepth) {
    // Makes room for the step about to join: at depth 30 with 30 steps, one erase leaves 29 and
    // the push brings back 30.
    m_Steps.erase(m_Steps.begin());
    --m_Position;
  }
  m_Steps.push_back(std::move(m_OpenStep));
  m_Position = static_cast<int>(GetSize()) - 1;
  return 1;
}

void CUndoList::DiscardStep() {
  m_Recording = FALSE;
  m_NestedBegins = 0;
  m_OpenStep.reset();
}

void CUndoList::Clear() {
  m_Steps.clear();
  m_Position = -1;
}

CUndoStep* CUndoList::StepBack() {
  CUndoStep* step = GetCurrentStep();
  if (!step) return nullptr;
  // The step stays in the list and now sits just after the position, where StepForward finds it
  // for Redo.
  --m_Position;
  return step;
}

CUndoStep* CUndoList::StepForward() {
  if (m_Position + 1 >= GetSize()) return nullptr;
  ++m_Position;
  return GetAt(m_Position);
}

CUndoStep* CUndoList::GetCurrentStep() const { return GetAt(m_Position); }

int CUndoList::RemoveCurrentStep() {
  if (!GetCurrentStep()) return 0;
  m_Steps.erase(m_Steps.begin() + m_Position);
  if (m_Steps.empty())
    m_Position = -1;
  else if (m_Position == GetSize() && m_Position > 0)
    --m_Position;
  return 1;
}

int CUndoList::RemoveStep(CUndoStep* step) {
  for (INT_PTR i = 0; i < GetSize(); ++i) {
    if (m_Steps[static_cast<size_t>(i)].get() != step) continue;
    m_Steps.erase(m_Steps.begin() + i);
    // With steps A, B, C and the position on B, removing A keeps B current at index 0, removing B
    // makes A current, and removing C changes nothing.
    if (m_Position >= i) --m_Position;
    return 1;
  }
  return 0;
}

CString CUndoList::GetUndoText() const {
  CString text;
  if (m_Position < 0) {
    text.LoadString(IDS_CANT_UNDO);
    return text;
  }
  return CString("&Undo ") + GetStepName(m_Position, TRUE) + "\tCtrl+Z";
}

CString CUndoList::GetRedoText() const {
  CString text;
  if (m_Position + 1 >= GetSize()) {
    text.LoadString(IDS_CANT_REDO);
    return text;
  }
  return CString("&Redo ") + GetStepName(m_Position + 1, FALSE) + "\tCtrl+Y";
}

// Walks the actions from index 0, keeping the best name so far and its level. Codes 47 then 13 end
// with the size name, since a strong kind replaces a weak one, and 13 then 47 keep it. Codes 42
// then 30 stay with the move name, because plain level 1 cannot displace level 2.
UINT CUndoList::GetStepTextId(INT_PTR index, BOOL forUndo) const {
  const CUndoStep* step = GetAt(index);
  UINT chosen = 0;
  int level = 0;
  for (INT_PTR i = 0; step && i < step->GetSize(); ++i) {
    const CUndoAction* action = step->GetAt(i);
    if (!action) continue;
    // An explicit name overrides whatever was chosen so far, unless a decisive kind at a lower
    // index has already returned.
    if (action->GetCode() == UndoKindStepName) return static_cast<UINT>(action->GetValue());
    const KindName* entry = FindKindName(action->GetCode());
    if (!entry) continue;
    const UINT id = forUndo ? entry->undoId : entry->redoId;
    switch (entry->nameClass) {
      case NameClass::Decisive:
        return id;
      case NameClass::Level2Strong:
        chosen = id;
        level = 2;
        break;
      case NameClass::Level2Weak:
        if (level < 2) {
          chosen = id;
          level = 2;
        }
        break;
      case NameClass::Level1:
        if (level < 2) {
          chosen = id;
          level = 1;
        }
        break;
      case NameClass::Level1Forced:
        chosen = id;
        // Dropping to level 1 reopens the choice: after codes 42 and 68 a code 69 takes the name,
        // though after 42 alone it could not.
        level = 1;
        break;
    }
  }
  // This fallback also answers for an index outside the list and for a step whose kinds have no
  // row.
  return chosen ? chosen : IDS_UNDO_MOVE_OBJECT;
}

// Steps go from the back, newest first, and a negative first empties the list. The position is
// left alone, so the caller must set it right.
void CUndoList::DestroyStepsFrom(INT_PTR first) {
  while (GetSize() > std::max<INT_PTR>(first, 0)) m_Steps.pop_back();
}

CString CUndoList::GetStepName(INT_PTR index, BOOL forUndo) const {
  CString name;
  name.LoadString(GetStepTextId(index, forUndo));
  // The name is the text before the first line feed; a string without one is used whole.
  const int lineFeed = name.Find('\n');
  if (lineFeed >= 0) name = name.Left(lineFeed);
  return name;
}
