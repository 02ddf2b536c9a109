// The workspace file: the open documents with their map and outline
// windows, the shape libraries the library bar holds and where the bar is,
// as the application writes them and the members it reads them into.
#pragma once

#include <memory>
#include <vector>

#include "platform/base/CList.h"
#include "platform/base/CString.h"
#include "platform/ui/UiTypes.h"

class CArchiveStream;
class CControlBar;
class IDocumentApplication;

// One map or outline window of a document.
struct CWorkspaceView {
  // 1 map view, 3 outline view.
  int kind = 0;
  // Position of the page the window shows.
  int page = -1;
  // A map view's page root group, or the object an outline shows.
  int objectId = 0;
  // A map view's tool code, which its page context takes back; 0 for an
  // outline.
  int tool = 0;
  // Whether the frame's placement was obtained when written and passed
  // the reader's checks when read.
  BOOL hasPlacement = FALSE;
  WINDOWPLACEMENT placement{};
  // Position of the window's frame among the main window's descendants.
  int zOrder = 0;
};

// One document to reopen, with its windows.
struct CWorkspaceDocument {
  CString path;
  std::vector<CWorkspaceView> views;
};

// Where the library bar is to go. An old-format file holds the placement
// only; hasDockState tells whether the fields after it were read.
struct CLibraryBarRecord {
  BOOL hasPlacement = FALSE;
  WINDOWPLACEMENT placement{};
  BOOL hasDockState = FALSE;
  // Three width, height pairs in the bar's member order.
  SIZE sizes[3] = {{150, 150}, {150, 150}, {150, 150}};
  BYTE floating = 0;
  POINT floatPosition{0, 0};
  RECT dockedRect{0, 0, 0, 0};
  int dockBarId = 0;
  BYTE flag = 0;
};

// The application's workspace members: what a reading fills and the open
// command then consumes, and what the save command sets before writing.
struct CWorkspaceState {
  // The folder of the workspace file when it was written.
  CString folder;
  // Set by a file whose placements have the old form; the open command
  // then tidies the folder and document paths.
  BYTE oldFormat = 0;
  std::vector<CWorkspaceDocument> documents;
  // The library files, in bar order.
  CStringList libraryPaths;
  // Made only when the file holds the bar's placement.
  std::unique_ptr<CLibraryBarRecord> libraryBar;

  void Clear();
};

// The library bar as the workspace writer reads it.
class IWorkspaceLibraryBar {
 public:
  virtual ~IWorkspaceLibraryBar() = default;
  // The bar's window, which knows whether it floats, where it last docked
  // and floated, and its dock context; null when it has none.
  virtual CControlBar* GetControlBar() = 0;
  // Size 0..2 of the bar's three width, height pairs.
  virtual SIZE GetBarSize(int index) = 0;
  virtual BYTE GetBarFlag() = 0;
};

// Writes the workspace of the running application, or reads a file into
// the application's workspace state, by the stream's loading flag. The
// application's documents, views, main window and library bar are reached
// through IDocumentApplication; without its workspace state nothing is
// read or written.
//
// Reading checks what it takes: a version other than 0 or 1 throws the
// stream's damage exception, and counts the data left cannot hold end the
// data. A view of another kind than 1 and 3, or on a negative page, is
// skipped; a placement whose length, show command or rectangles are out of
// range is not kept; bar sizes outside 1..MaxBarSize take 150. Each of
// these marks the stream damaged. Entries read before a failure stay.
void SerializeWorkspace(IDocumentApplication& application, CArchiveStream& ar);

// The placement as eleven int32: length, flags, showCmd, the minimised and
// maximised positions, then the normal rectangle's left, right, top, bottom.
void SerializeWindowPlacement(CArchiveStream& ar, WINDOWPLACEMENT& placement);
// The old form: length, flags and showCmd as int32, the four positions as
// int16, the normal rectangle as above. Reading sets length 44, flags 0,
// showCmd 1 and the positions to -1; writing puts the positions' low 16
// bits.
void SerializeOldWindowPlacement(CArchiveStream& ar, WINDOWPLACEMENT& placement);

// Whether a placement read from a file may be given to a frame: its length
// is sizeof(WINDOWPLACEMENT), its show command a known one, its positions
// -1 or within reach of the virtual screen, and its normal rectangle not
// inverted and within reach of the virtual screen.
bool IsUsableWindowPlacement(const WINDOWPLACEMENT& placement);

// The largest bar size a workspace may give.
constexpr int MaxBarSize = 0x7FFF;
