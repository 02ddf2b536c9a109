// The message map of the control-bar tests' frame.
#include "tests/platform/ui/BarsFixture.h"

namespace bars {

// Routes the bars' commands, update requests and notifications to CBarFrame's counters and
// records. kCmdOrphan has no entry, leaving its button without a handler, while the tool-tip entry
// spans the whole id range.
BEGIN_MESSAGE_MAP(CBarFrame, CFrameWnd)
ON_COMMAND(kCmdNew, OnNew)
ON_COMMAND(kCmdBold, OnBold)
ON_COMMAND(kCmdLocked, OnLocked)
ON_COMMAND(kCmdShape, OnShape)
ON_COMMAND(kDialogButton, OnGo)
ON_UPDATE_COMMAND_UI(kCmdBold, OnUpdateBold)
ON_UPDATE_COMMAND_UI(kCmdLocked, OnUpdateLocked)
ON_UPDATE_COMMAND_UI(kPaneMode, OnUpdateMode)
ON_NOTIFY(TBN_DROPDOWN, AFX_IDW_TOOLBAR, OnDropDown)
ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFFFFFFu, OnToolTipText)
END_MESSAGE_MAP()

}  // namespace bars
