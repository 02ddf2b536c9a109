// The handle painters over the page context's strip and output device.
#include "objects/mapobject/HandleMarks.h"

#include "core/CGdiOutputDevice.h"
#include "core/CPageContext.h"
#include "platform/gdi/CRgn.h"

namespace {

// The strip's layout, whatever size the marks are drawn at.
constexpr int kStripCell = 16;

int g_cellWidth = 16;
int g_cellHeight = 16;

// Points into the innermost installed scope's own m_memo and owns nothing, so scopes must end in
// the reverse order of their making.
const HandleClipScope::Memo* g_clipMemo = nullptr;

// The device and its clip as the innermost scope for this context, device
// and device context took them; false when none did.
bool RememberedClip(CPageContext* context, CGdiOutputDevice*& device, int& kind, RECT& clip) {
  const HandleClipScope::Memo* memo = g_clipMemo;
  // Only the innermost memo is tried; an enclosing scope for another context is not searched. The
  // order of the tests matters: the remembered device is asked for its device context only after
  // the context is known to hold that same output still.
  if (memo == nullptr || memo->context != context || context->GetOutputDevice() != memo->output ||
      memo->device->GetDC() != memo->dc)
    return false;
  device = memo->device;
  kind = memo->kind;
  clip = memo->box;
  return true;
}

}  // namespace

void SetHandleCellSize(int width, int height) {
  g_cellWidth = width;
  g_cellHeight = height;
}

int GetHandleCellWidth() { return g_cellWidth; }
int GetHandleCellHeight() { return g_cellHeight; }

HandleClipScope::HandleClipScope(CPageContext* context) : m_previous(g_clipMemo) {
  auto* device = context != nullptr ? dynamic_cast<CGdiOutputDevice*>(context->GetOutputDevice()) : nullptr;
  // Without a GDI output device the enclosing scope's memo stays in force, and m_installed stays
  // false so that the destructor leaves it alone.
  if (device == nullptr) return;
  m_memo.context = context;
  m_memo.output = context->GetOutputDevice();
  m_memo.device = device;
  m_memo.dc = device->GetDC();
  m_memo.kind = device->GetClipBox(&m_memo.box);
  // Published only once every field is filled. The address is that of a member, so the scope must
  // stay where it was built.
  g_clipMemo = &m_memo;
  m_installed = true;
}

HandleClipScope::~HandleClipScope() {
  if (m_installed) g_clipMemo = m_previous;
}

void DrawHandleCell(int x, int y, CPageContext* context, int row, int state) {
  if (context == nullptr) return;
  CGdiOutputDevice* device = nullptr;
  RECT clip{};
  int kind = ERROR;
  const bool remembered = RememberedClip(context, device, kind, clip);
  if (!remembered) device = dynamic_cast<CGdiOutputDevice*>(context->GetOutputDevice());
  if (device == nullptr) return;
  CGdiOutputDevice* strip = context->GetHandleStrip();
  if (strip == nullptr) return;
  // Whole-number halves: a 16-pixel cell at x = 100 covers 92 to 107, a 15-pixel one 93 to 107.
  const int left = x - g_cellWidth / 2;
  const int top = y - g_cellHeight / 2;
  // A cell wholly outside the clip draws nothing, and when a small part of
  // a large page is repainted nearly every cell is.
  if (!remembered) kind = device->GetClipBox(&clip);
  if (kind == NULLREGION) return;
  // Right and bottom edges are exclusive: with clip.left at 100, a 16-pixel cell starting at 84
  // ends at 100 and is skipped. For a complex region the box only bounds the clip, so a cell that
  // passes may still be partly or wholly clipped. Any other kind, such as ERROR, tells nothing
  // about the box and the cell is drawn.
  if ((kind == SIMPLEREGION || kind == COMPLEXREGION) &&
      (left + g_cellWidth <= clip.left || left >= clip.right || top + g_cellHeight <= clip.top || top >= clip.bottom)) {
    return;
  }
  // State 2 of row 48 is read at (32, 48) with its mask at (0, 48). Column 0 holds the masks, so
  // pictures start at state 1.
  device->TransparentBlt(left, top, g_cellWidth, g_cellHeight, strip, kStripCell * state, row, strip, 0, row);
}

void DrawHandleMark0(int x, int y, CPageContext* context, int state) { DrawHandleCell(x, y, context, 0, state); }
void DrawHandleMark16(int x, int y, CPageContext* context, int state) { DrawHandleCell(x, y, context, 16, state); }
void DrawHandleMark32(int x, int y, CPageContext* context, int state) { DrawHandleCell(x, y, context, 32, state); }
void DrawHandleMark48(int x, int y, CPageContext* context, int state) { DrawHandleCell(x, y, context, 48, state); }
void DrawHandleMark64(int x, int y, CPageContext* context, int state) { DrawHandleCell(x, y, context, 64, state); }
void DrawHandleMark80(int x, int y, CPageContext* context, int state) { DrawHandleCell(x, y, context, 80, state); }
void DrawHandleMark96(int x, int y, CPageContext* context, int state) { DrawHandleCell(x, y, context, 96, state); }
void DrawHandleMark112(int x, int y, CPageContext* context, int state) { DrawHandleCell(x, y, context, 112, state); }
void DrawHandleMark128(int x, int y, CPageContext* context) { DrawHandleCell(x, y, context, 128, 1); }
void DrawHandleMark144(int x, int y, CPageContext* context, int state) { DrawHandleCell(x, y, context, 144, state); }
void DrawHandleMark160(int x, int y, CPageContext* context, int state) { DrawHandleCell(x, y, context, 160, state); }
void DrawHandleMark176(int x, int y, CPageContext* context, int state) { DrawHandleCell(x, y, context, 176, state); }
void DrawHandleMark224(int x, int y, CPageContext* context, int state) { DrawHandleCell(x, y, context, 224, state); }
