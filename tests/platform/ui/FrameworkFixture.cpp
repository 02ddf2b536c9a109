// The runtime-class and message-map tables of the framework tests' note program.
#include "tests/platform/ui/FrameworkFixture.h"

namespace fw {

// Ties each command ID to the handler that the note document, view, frame or application runs for
// it, and makes the first three creatable from their runtime classes, as the document templates
// need. kSharedCommand is mapped in document, view and frame alike, so the log entry tells which
// one received it.
IMPLEMENT_DYNCREATE(CNoteDoc, CDocument)
BEGIN_MESSAGE_MAP(CNoteDoc, CDocument)
  ON_COMMAND(kDocCommand, OnDocCommand)
  ON_COMMAND(kSharedCommand, OnSharedCommand)
  ON_COMMAND(kDisabledCommand, OnDisabled)
  ON_UPDATE_COMMAND_UI(kDisabledCommand, OnUpdateDisabled)
END_MESSAGE_MAP()

IMPLEMENT_DYNCREATE(CNoteView, CView)
BEGIN_MESSAGE_MAP(CNoteView, CView)
  ON_COMMAND(kViewCommand, OnViewCommand)
  ON_COMMAND(kSharedCommand, OnSharedCommand)
END_MESSAGE_MAP()

IMPLEMENT_DYNCREATE(CNoteFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(CNoteFrame, CFrameWnd)
  ON_COMMAND(kFrameCommand, OnFrameCommand)
  ON_COMMAND(kSharedCommand, OnSharedCommand)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
  ON_COMMAND(kAppCommand, OnAppCommand)
  ON_COMMAND(ID_FILE_NEW, OnFileNew)
END_MESSAGE_MAP()

}  // namespace fw
