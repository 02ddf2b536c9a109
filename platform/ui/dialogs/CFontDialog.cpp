// The font dialog: scripted in tests, the toolkit's font dialog otherwise.
#include "platform/ui/dialogs/CFontDialog.h"

#include <QFont>
#include <QFontDialog>
#include <cstdlib>
#include <cstring>

#include "platform/gdi/CDC.h"
#include "platform/ui/WindowTable.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/dialogs/PromptSupport.h"

// Runs a modal font choice over a LOGFONT held in the dialog object. DoModal lets a script answer
// first, then falls back to the toolkit dialog when prompts are attended, converting the LOGFONT
// to a QFont and back. Each accepted answer has its point size recomputed from the pixel height
// and checked against the limits; a refusal asks again, starting from the refused font.
IMPLEMENT_DYNAMIC(CFontDialog, CCommonDialog)

namespace {
// Font heights are pixels of the 96-dpi screen; sizes tenths of a point.
constexpr int kScreenDpi = 96;

// The sign of lfHeight is dropped, so -16 and 16 both give 16 * 720 / 96 = 120, which is 12
// points.
int PointSizeOf(const LOGFONT& font) { return MulDiv(std::abs(static_cast<int>(font.lfHeight)), 720, kScreenDpi); }
}  // namespace

CFontDialog::CFontDialog(const LOGFONT* initial, DWORD flags, CDC* printer, CWnd* parent) : CCommonDialog(parent) {
  m_cf.lStructSize = sizeof(CHOOSEFONT);
  m_cf.Flags = flags;
  m_cf.lpLogFont = &m_lf;
  m_cf.hDC = printer ? printer->GetSafeHdc() : nullptr;
  if (initial) {
    m_lf = *initial;
    m_cf.Flags |= CF_INITTOLOGFONTSTRUCT;
    m_cf.iPointSize = PointSizeOf(m_lf);
  }
}

void CFontDialog::GetCurrentFont(LOGFONT* font) const {
  if (font) *font = m_lf;
}

bool CFontDialog::SizeAllowed() {
  if (!(m_cf.Flags & CF_LIMITSIZE)) return true;
  // Rounds to whole points, because whole-pixel heights shift the size: 10 points becomes 13
  // pixels, which reads back as 98 tenths and must still count as 10.
  const int points = (m_cf.iPointSize + 5) / 10;
  if (points >= m_cf.nSizeMin && points <= m_cf.nSizeMax) return true;
  CString text;
  text.Format("Size must be between %d and %d points.", m_cf.nSizeMin, m_cf.nSizeMax);
  ::MessageBox(Owner(), text, "Font", MB_OK | MB_ICONEXCLAMATION);
  return false;
}

INT_PTR CFontDialog::DoModal() {
  // Saved once, outside the loop, so cancelling after a refused size restores the values from
  // before the call.
  const LOGFONT initialFont = m_lf;
  const COLORREF initialColor = m_cf.rgbColors;
  const INT initialSize = m_cf.iPointSize;
  for (;;) {
    // Stays IDCANCEL when no script answers and prompts are unattended, which ends the loop.
    INT_PTR result = IDCANCEL;
    if (AskScript(UiTestDriver::Prompt::ModalDialog, "Font", &result)) {
      DestroyWindow();
    } else if (!ui::PromptsUnattended()) {
      QWidget* parent = nullptr;
      if (ui::WndRecord* r = ui::Find(Owner())) parent = r->widget;
      QFont font(ui::ToQt(m_lf.lfFaceName[0] ? m_lf.lfFaceName : "Arial"));
      font.setPointSizeF(m_lf.lfHeight ? PointSizeOf(m_lf) / 10.0 : 10.0);
      font.setWeight(m_lf.lfWeight >= FW_BOLD ? QFont::Bold : QFont::Normal);
      font.setItalic(m_lf.lfItalic != 0);
      font.setUnderline(m_lf.lfUnderline != 0);
      font.setStrikeOut(m_lf.lfStrikeOut != 0);
      bool accepted = false;
      const QFont chosen = QFontDialog::getFont(&accepted, font, parent);
      if (accepted) {
        result = IDOK;
        const CString face = ui::FromQt(chosen.family());
        // Zeroing first and copying one byte less keeps the name terminated; longer names are cut.
        std::memset(m_lf.lfFaceName, 0, sizeof m_lf.lfFaceName);
        std::strncpy(m_lf.lfFaceName, face, sizeof m_lf.lfFaceName - 1);
        // Negative because LOGFONT then means character height, not cell height.
        m_lf.lfHeight = -MulDiv(static_cast<int>(chosen.pointSizeF() * 10 + 0.5), kScreenDpi, 720);
        m_lf.lfWeight = chosen.bold() ? FW_BOLD : FW_NORMAL;
        m_lf.lfItalic = chosen.italic() ? 1 : 0;
        // Without CF_EFFECTS, underline and strikeout keep their earlier values.
        if (m_cf.Flags & CF_EFFECTS) {
          m_lf.lfUnderline = chosen.underline() ? 1 : 0;
          m_lf.lfStrikeOut = chosen.strikeOut() ? 1 : 0;
        }
      }
    }
    if (result != IDOK) {
      m_lf = initialFont;
      m_cf.rgbColors = initialColor;
      m_cf.iPointSize = initialSize;
      return IDCANCEL;
    }
    // Derived from m_lf because a script may have changed only the height.
    m_cf.iPointSize = PointSizeOf(m_lf);
    if (SizeAllowed()) return IDOK;
  }
}
