// What the text-note window needs of the view whose object's note it
// shows: the view's window (for the focus), its document (for the undo
// step) and, for the map view, ending a keyboard nudge and repainting. The
// map view and the outline implement these; tests give doubles.
#pragma once

class CPlexarDoc;
class CWnd;

class ITextNoteOwner {
 public:
  virtual ~ITextNoteOwner() = default;
  // The window that takes the focus back: the map view, or the outline's
  // item control.
  virtual CWnd* GetNoteWindow() = 0;
  virtual CPlexarDoc* GetNoteDocument() = 0;
};

class ITextNoteView : public ITextNoteOwner {
 public:
  // Finishes a pending keyboard nudge, with its undo actions, before the
  // note opens an undo step of its own.
  virtual void EndKeyboardNudge() = 0;
  virtual void InvalidateView() = 0;
};
