/*
 * Runs a dialog that picks a pattern and two palette colours each for a fill and its shadow. The
 * caller's values sit in members: OnInitDialog loads the pattern members into two owner-drawn
 * lists, and OnOK reads them back. Colours take another path, going into their members as soon as
 * one is picked. The first change of each value sets its flag and marks its label. WM_DRAWITEM
 * paints swatches and list entries from the current members, so a colour change needs only a
 * repaint.
 */
#include "dialogs/CFillShadowDialog.h"

#include "app/controls/CDlgControl.h"
#include "app/controls/OwnerDrawPainters.h"
#include "core/CGdiOutputDevice.h"
#include "dialogs/DialogControls.h"
#include "platform/gdi/CDC.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/controls/ControlTypes.h"
#include "resources/resource.h"

namespace {

// Indexes into m_controls. The id and kind tables below are in this same order, so a slot added or
// moved here must change in both.
enum FillSlot { kShadowPatternSlot, kFillPatternSlot, kShadowForeSlot, kShadowBackSlot, kFillBackSlot, kFillForeSlot };
constexpr int kFillControlIds[CFillShadowDialog::kControlCount] = {
    IDC_SHADOW_PATTERN, IDC_FILL_PATTERN, IDC_SHADOW_FORE, IDC_SHADOW_BACK, IDC_FILL_BACK, IDC_FILL_FORE};
constexpr int kFillControlKinds[CFillShadowDialog::kControlCount] = {
    CDlgControl::kComboBox,        CDlgControl::kComboBox,        CDlgControl::kOwnerDrawButton,
    CDlgControl::kOwnerDrawButton, CDlgControl::kOwnerDrawButton, CDlgControl::kOwnerDrawButton};
// The fill list's entries after the solid fill and the patterns: the
// gradients 50..53.
constexpr int kFirstGradient = 50;
constexpr int kGradientCount = 4;

}  // namespace

BEGIN_MESSAGE_MAP(CFillShadowDialog, CContextHelpDialog)
ON_WM_DESTROY()
ON_CONTROL(BN_CLICKED, IDC_FILL_FORE, OnFillFore)
ON_CONTROL(BN_CLICKED, IDC_FILL_BACK, OnFillBack)
ON_CONTROL(BN_CLICKED, IDC_SHADOW_FORE, OnShadowFore)
ON_CONTROL(BN_CLICKED, IDC_SHADOW_BACK, OnShadowBack)
ON_CONTROL(CBN_SELCHANGE, IDC_FILL_PATTERN, OnFillPatternChange)
ON_CONTROL(CBN_SELCHANGE, IDC_SHADOW_PATTERN, OnShadowPatternChange)
ON_MESSAGE(WM_DRAWITEM, OnDrawItemMessage)
END_MESSAGE_MAP()

CFillShadowDialog::CFillShadowDialog(CWnd* parent) : CContextHelpDialog(IDD, parent, kHelpContext) {}

CFillShadowDialog::~CFillShadowDialog() { DeleteControls(); }

// Runs from OnDestroy and again from the destructor. Each slot is set to null through the
// reference, so the second pass deletes nothing and handlers can test a slot before using it.
void CFillShadowDialog::DeleteControls() {
  for (CDlgControl*& control : m_controls) {
    delete control;
    control = nullptr;
  }
}

// Turns a list position into a pattern number. With 10 patterns, entries 0 to 11 stand for
// themselves and 12 to 15 become 50 to 53. No selection stays -1.
int CFillShadowDialog::FillPatternOfEntry(int entry, int patternCount) {
  if (entry < 0) return -1;
  return entry < patternCount + 2 ? entry : entry - patternCount + kFirstGradient - 2;
}

// The inverse: with 10 patterns, 50 gives entry 12, and -1 passes through. Numbers from 50 up
// count as gradients, so the two agree only while patternCount + 2 is at most 50.
int CFillShadowDialog::EntryOfFillPattern(int pattern, int patternCount) {
  return pattern >= kFirstGradient ? pattern + patternCount - kFirstGradient + 2 : pattern;
}

BOOL CFillShadowDialog::OnInitDialog() {
  CContextHelpDialog::OnInitDialog();
  if (!AttachDlgControlsOrEnd(*this, kFillControlIds, kFillControlKinds, kControlCount, m_controls)) return TRUE;
  const int patterns = m_PatternCount;
  // The text is never drawn by this dialog; only the number of entries matters, since painting
  // goes by item index. With 10 patterns the fill list gets 16 entries and the shadow list, which
  // has no gradients, 12.
  for (int i = 0; i < patterns + 2 + kGradientCount; ++i) m_controls[kFillPatternSlot]->AddString("Draw Item");
  for (int i = 0; i < patterns + 2; ++i) m_controls[kShadowPatternSlot]->AddString("Draw Item");
  m_controls[kFillPatternSlot]->SetValue(EntryOfFillPattern(m_FillPattern, patterns));
  m_controls[kShadowPatternSlot]->SetValue(m_ShadowPattern);
  const int dropped = m_InitialFocus == 1 ? kFillPatternSlot : m_InitialFocus == 2 ? kShadowPatternSlot : -1;
  if (dropped < 0) return TRUE;
  m_controls[dropped]->SetFocus();
  m_controls[dropped]->ShowDropDown(TRUE);
  // FALSE tells the dialog manager to leave the focus on the list just opened.
  return FALSE;
}

// The flag and label change only on the first accepted pick, even if it is the same colour; a
// cancelled pick leaves value and flag alone.
void CFillShadowDialog::ChooseColor(int& value, int& flag, int label, int button, int list) {
  int chosen = 0;
  if (ChoosePaletteColor(m_pPalette, m_ColorCount, value, chosen)) {
    if (flag == 0) {
      flag = 1;
      MarkChanged(label);
    }
    value = chosen;
  }
  // The group's pattern entries are drawn in its colours.
  if (m_controls[list] != nullptr) m_controls[list]->Invalidate();
  if (m_controls[button] != nullptr) m_controls[button]->Invalidate();
}

void CFillShadowDialog::OnFillFore() {
  ChooseColor(m_FillFore, m_FillForeChanged, IDC_FILL_FORE_LABEL, kFillForeSlot, kFillPatternSlot);
}
void CFillShadowDialog::OnFillBack() {
  ChooseColor(m_FillBack, m_FillBackChanged, IDC_FILL_BACK_LABEL, kFillBackSlot, kFillPatternSlot);
}
void CFillShadowDialog::OnShadowFore() {
  ChooseColor(m_ShadowFore, m_ShadowForeChanged, IDC_SHADOW_FORE_LABEL, kShadowForeSlot, kShadowPatternSlot);
}
void CFillShadowDialog::OnShadowBack() {
  ChooseColor(m_ShadowBack, m_ShadowBackChanged, IDC_SHADOW_BACK_LABEL, kShadowBackSlot, kShadowPatternSlot);
}

void CFillShadowDialog::OnFillPatternChange() {
  if (m_FillPatternChanged != 0) return;
  m_FillPatternChanged = 1;
  MarkChanged(IDC_FILL_PATTERN_LABEL);
}

void CFillShadowDialog::OnShadowPatternChange() {
  if (m_ShadowPatternChanged != 0) return;
  m_ShadowPatternChanged = 1;
  MarkChanged(IDC_SHADOW_PATTERN_LABEL);
}

void CFillShadowDialog::OnOK() {
  // Read before the base class ends the dialog, because OnDestroy deletes the controls.
  if (m_controls[kShadowPatternSlot] != nullptr) {
    m_ShadowPattern = m_controls[kShadowPatternSlot]->GetValue();
    m_FillPattern = FillPatternOfEntry(m_controls[kFillPatternSlot]->GetValue(), m_PatternCount);
  }
  CContextHelpDialog::OnOK();
}

// An index outside the usable palette, such as a negative one, gives the button face colour
// instead of reading past the array.
COLORREF CFillShadowDialog::ColorOf(int index) const {
  return index >= 0 && index < UsablePaletteColors(m_pPalette, m_ColorCount) ? m_pPalette[index]
                                                                              : ::GetSysColor(COLOR_BTNFACE);
}

LRESULT CFillShadowDialog::OnDrawItemMessage(WPARAM wParam, LPARAM lParam) {
  auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
  if (item == nullptr) return FALSE;
  const int id = static_cast<int>(wParam);
  switch (id) {
    case IDC_FILL_FORE: DrawPaletteSwatch(item, m_pPalette, m_ColorCount, m_FillFore); return TRUE;
    case IDC_FILL_BACK: DrawPaletteSwatch(item, m_pPalette, m_ColorCount, m_FillBack); return TRUE;
    case IDC_SHADOW_FORE: DrawPaletteSwatch(item, m_pPalette, m_ColorCount, m_ShadowFore); return TRUE;
    case IDC_SHADOW_BACK: DrawPaletteSwatch(item, m_pPalette, m_ColorCount, m_ShadowBack); return TRUE;
    case IDC_FILL_PATTERN:
    case IDC_SHADOW_PATTERN: {
      const int entry = static_cast<int>(item->itemID);
      // Windows sends itemID -1 for a list with nothing to draw; the cast makes it negative, and
      // the message counts as handled.
      if (entry < 0) return TRUE;
      const bool fill = id == IDC_FILL_PATTERN;
      CDC* dc = CDC::FromHandle(item->hDC);
      CGdiOutputDevice device(dc);
      // Takes the list position, not the 50-based gradient number.
      DrawFillPatternItem(&device, item->rcItem, entry, ColorOf(fill ? m_FillFore : m_ShadowFore),
                          ColorOf(fill ? m_FillBack : m_ShadowBack), m_pPatterns, m_PatternCount);
      DrawItemFrame(dc, item->itemState, item->rcItem);
      return TRUE;
    }
    default: return FALSE;
  }
}

void CFillShadowDialog::OnDestroy() {
  DeleteControls();
  CContextHelpDialog::OnDestroy();
}
