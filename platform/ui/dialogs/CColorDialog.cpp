// The colour dialog: scripted in tests, the toolkit's colour dialog otherwise.
#include "platform/ui/dialogs/CColorDialog.h"

#include <QColorDialog>
#include <algorithm>
#include <array>

#include "platform/ui/WindowTable.h"
#include "platform/ui/dialogs/PromptSupport.h"

// Runs a colour choice with m_cc as both input and result. DoModal first offers the run to a
// scripted answer and shows a QColorDialog only if there is none and prompts are not unattended.
// The custom colours sit in one process-wide array unless lpCustColors is pointed elsewhere.
IMPLEMENT_DYNAMIC(CColorDialog, CCommonDialog)

namespace {
constexpr int kCustomColors = 16;

QColor ToQColor(COLORREF color) { return QColor(GetRValue(color), GetGValue(color), GetBValue(color)); }
COLORREF FromQColor(const QColor& color) { return RGB(color.red(), color.green(), color.blue()); }
}  // namespace

COLORREF* CColorDialog::GetSavedCustomColors() {
  static std::array<COLORREF, kCustomColors> colors = [] {
    std::array<COLORREF, kCustomColors> white{};
    white.fill(RGB(255, 255, 255));
    return white;
  }();
  return colors.data();
}

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd* parent) : CCommonDialog(parent) {
  m_cc.lStructSize = sizeof(CHOOSECOLOR);
  m_cc.rgbResult = initial;
  // Black is 0 and sets no CC_RGBINIT here; without the flag DoModal starts from 0, so the dialog
  // still opens on black.
  m_cc.Flags = flags | (initial != 0 ? CC_RGBINIT : 0);
  m_cc.lpCustColors = GetSavedCustomColors();
}

INT_PTR CColorDialog::DoModal() {
  // The colour and custom colours are copied first, because a script may change m_cc and then
  // cancel; any result but IDOK puts them back.
  const COLORREF initial = m_cc.rgbResult;
  std::array<COLORREF, kCustomColors> custom{};
  if (m_cc.lpCustColors) std::copy_n(m_cc.lpCustColors, kCustomColors, custom.begin());
  INT_PTR result = IDCANCEL;
  if (AskScript(UiTestDriver::Prompt::ModalDialog, "Color", &result)) {
    DestroyWindow();
  } else if (!ui::PromptsUnattended()) {
    QWidget* parent = nullptr;
    if (ui::WndRecord* r = ui::Find(Owner())) parent = r->widget;
    QColorDialog dialog(ToQColor((m_cc.Flags & CC_RGBINIT) ? m_cc.rgbResult : 0), parent);
    for (int i = 0; i < kCustomColors; ++i) QColorDialog::setCustomColor(i, ToQColor(custom[static_cast<size_t>(i)]));
    if (dialog.exec() == QDialog::Accepted) {
      result = IDOK;
      m_cc.rgbResult = FromQColor(dialog.selectedColor());
      if (m_cc.lpCustColors) {
        for (int i = 0; i < kCustomColors; ++i) m_cc.lpCustColors[i] = FromQColor(QColorDialog::customColor(i));
      }
    }
  }
  if (result != IDOK) {
    m_cc.rgbResult = initial;
    if (m_cc.lpCustColors) std::copy(custom.begin(), custom.end(), m_cc.lpCustColors);
    return IDCANCEL;
  }
  return IDOK;
}
