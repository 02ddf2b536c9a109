/*
 * Edits the look of a line through six controls that are reached by slot in m_controls.
 * OnInitDialog attaches the controls and loads them from the public fields, and the change
 * handlers raise a flag and mark the label the first time a value is touched. The list values are
 * read back only in OnOK, while a picked colour goes into its field at once because the button is
 * painted from it. The measure and draw handlers paint the list entries and the colour button.
 */
#include "dialogs/CLinePropDialog.h"

#include "app/controls/CDlgControl.h"
#include "app/controls/OwnerDrawPainters.h"
#include "core/CGdiOutputDevice.h"
#include "dialogs/DialogControls.h"
#include "platform/gdi/CDC.h"
#include "platform/ui/WinMessages.h"
#include "platform/ui/controls/ControlTypes.h"
#include "resources/resource.h"

namespace {

// The accessors' slots, in the order they are made.
enum LineSlot { kStyleSlot, kWidthSlot, kColorSlot, kBeginSlot, kEndSlot, kSizeSlot };
// The ids, the kinds below and LineSlot share one order: entry i of each describes m_controls[i],
// so a new control must be added at the same place in all three.
constexpr int kLineControlIds[CLinePropDialog::kControlCount] = {IDC_LINE_STYLE, IDC_LINE_WIDTH, IDC_LINE_COLOR,
                                                                 IDC_LINE_BEGIN, IDC_LINE_END,   IDC_LINE_SIZE};
constexpr int kLineControlKinds[CLinePropDialog::kControlCount] = {
    CDlgControl::kComboBox, CDlgControl::kComboBox, CDlgControl::kOwnerDrawButton,
    CDlgControl::kComboBox, CDlgControl::kComboBox, CDlgControl::kComboBox};
// Entries run from 0 to 7, so the largest width code is 4 * 7 = 28.
constexpr int kLineWidthEntries = 8;
// Tall enough for the thickest width and the largest arrowhead.
constexpr UINT kLineItemHeight = 20;

}  // namespace

BEGIN_MESSAGE_MAP(CLinePropDialog, CContextHelpDialog)
ON_WM_DESTROY()
ON_CONTROL(CBN_SELCHANGE, IDC_LINE_STYLE, OnStyleChange)
ON_CONTROL(CBN_SELCHANGE, IDC_LINE_WIDTH, OnWidthChange)
ON_CONTROL(CBN_SELCHANGE, IDC_LINE_BEGIN, OnBeginChange)
ON_CONTROL(CBN_SELCHANGE, IDC_LINE_END, OnEndChange)
ON_CONTROL(CBN_SELCHANGE, IDC_LINE_SIZE, OnSizeChange)
ON_CONTROL(BN_CLICKED, IDC_LINE_COLOR, OnColorButton)
ON_MESSAGE(WM_DRAWITEM, OnDrawItemMessage)
ON_MESSAGE(WM_MEASUREITEM, OnMeasureItemMessage)
END_MESSAGE_MAP()

CLinePropDialog::CLinePropDialog(CWnd* parent) : CContextHelpDialog(IDD, parent, kHelpContext) {}

CLinePropDialog::~CLinePropDialog() { DeleteControls(); }

// Each slot is nulled after the delete, so the call from OnDestroy and the later one from the
// destructor can both run.
void CLinePropDialog::DeleteControls() {
  for (CDlgControl*& control : m_controls) {
    delete control;
    control = nullptr;
  }
}

// Entry 0 is width 1 and entry 3 is width 12. A negative entry also gives 1, so OnOK tests for "no
// selection" before it calls this.
int CLinePropDialog::WidthOfEntry(int entry) { return entry <= 0 ? 1 : 4 * entry; }

// Width 12 gives entry 3. Width 6 is no multiple of 4, and 32 would be entry 8, one past the list,
// so both give -1.
int CLinePropDialog::EntryOfWidth(int width) {
  if (width == 1) return 0;
  if (width > 0 && width % 4 == 0 && width / 4 < kLineWidthEntries) return width / 4;
  return -1;
}

BOOL CLinePropDialog::OnInitDialog() {
  CContextHelpDialog::OnInitDialog();
  // When the controls can't be attached nothing is loaded; the null tests in OnOK, Selection and
  // OnColorButton cover the empty slots.
  if (!AttachDlgControlsOrEnd(*this, kLineControlIds, kLineControlKinds, kControlCount, m_controls)) return TRUE;
  m_controls[kStyleSlot]->SetValue(m_LineStyle);
  m_controls[kWidthSlot]->SetValue(EntryOfWidth(m_LineWidth));
  m_controls[kBeginSlot]->SetValue(m_BeginArrow);
  m_controls[kEndSlot]->SetValue(m_EndArrow);
  m_controls[kSizeSlot]->SetValue(m_ArrowSize);
  // Any other value, 0 and 3 included, drops no list and leaves the focus to the dialog manager.
  const int dropped = m_InitialFocus == 1 ? kStyleSlot : m_InitialFocus == 2 ? kWidthSlot
                                                       : m_InitialFocus == 4 ? kBeginSlot
                                                                             : -1;
  if (dropped < 0) return TRUE;
  m_controls[dropped]->SetFocus();
  m_controls[dropped]->ShowDropDown(TRUE);
  // FALSE tells the dialog manager that the focus is already set; TRUE would move it away from the
  // dropped list.
  return FALSE;
}

// Acts once per flag, so a label is marked a single time. The flag stays set even if the user goes
// back to the first value.
void CLinePropDialog::FirstChange(int& flag, int label) {
  if (flag != 0) return;
  flag = 1;
  MarkChanged(label);
}

void CLinePropDialog::OnStyleChange() { FirstChange(m_StyleChanged, IDC_LINE_STYLE_LABEL); }
void CLinePropDialog::OnWidthChange() { FirstChange(m_WidthChanged, IDC_LINE_WIDTH_LABEL); }
void CLinePropDialog::OnBeginChange() { FirstChange(m_BeginArrowChanged, IDC_LINE_BEGIN_LABEL); }
void CLinePropDialog::OnEndChange() { FirstChange(m_EndArrowChanged, IDC_LINE_END_LABEL); }
void CLinePropDialog::OnSizeChange() { FirstChange(m_ArrowSizeChanged, IDC_LINE_SIZE_LABEL); }

void CLinePropDialog::OnColorButton() {
  int chosen = 0;
  // The chosen index is taken only when the picker reports a choice; otherwise both the colour and
  // its flag stay as they were.
  if (ChoosePaletteColor(m_pPalette, m_ColorCount, m_LineColor, chosen)) {
    FirstChange(m_ColorChanged, IDC_LINE_COLOR_LABEL);
    m_LineColor = chosen;
  }
  if (m_controls[kColorSlot] != nullptr) m_controls[kColorSlot]->Invalidate();
}

int CLinePropDialog::Selection(int slot) const {
  return m_controls[slot] != nullptr ? m_controls[slot]->GetValue() : -1;
}

void CLinePropDialog::OnOK() {
  // The style slot stands for the whole set: without attached controls the fields keep the
  // caller's values instead of becoming -1.
  if (m_controls[kStyleSlot] != nullptr) {
    m_LineStyle = Selection(kStyleSlot);
    // A width the list never held stays as it came unless one was picked.
    const int width = Selection(kWidthSlot);
    if (width >= 0) m_LineWidth = WidthOfEntry(width);
    m_BeginArrow = Selection(kBeginSlot);
    m_EndArrow = Selection(kEndSlot);
    m_ArrowSize = Selection(kSizeSlot);
  }
  CContextHelpDialog::OnOK();
}

// This message can arrive while the controls are still being created, before OnInitDialog, so it
// relies on constants and not on m_controls.
LRESULT CLinePropDialog::OnMeasureItemMessage(WPARAM, LPARAM lParam) {
  auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
  if (item == nullptr || item->CtlType != ODT_COMBOBOX) return FALSE;
  item->itemHeight = kLineItemHeight;
  return TRUE;
}

LRESULT CLinePropDialog::OnDrawItemMessage(WPARAM wParam, LPARAM lParam) {
  auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
  if (item == nullptr) return FALSE;
  const int id = static_cast<int>(wParam);
  if (id == IDC_LINE_COLOR) {
    DrawPaletteSwatch(item, m_pPalette, m_ColorCount, m_LineColor);
    return TRUE;
  }
  // The size list isn't painted here, so its id is left unhandled.
  if (id != IDC_LINE_STYLE && id != IDC_LINE_WIDTH && id != IDC_LINE_BEGIN && id != IDC_LINE_END) return FALSE;
  const int entry = static_cast<int>(item->itemID);
  // An empty selection comes as itemID 0xFFFFFFFF, which is -1 after the cast; there is no entry
  // to draw.
  if (entry < 0) return TRUE;
  CDC* dc = CDC::FromHandle(item->hDC);
  CGdiOutputDevice device(dc);
  // Transparent mode keeps text drawing from filling its background. The old mode is put back
  // because the device context belongs to the sender.
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  switch (id) {
    case IDC_LINE_STYLE: DrawLineStyleItem(&device, item->rcItem, entry); break;
    case IDC_LINE_WIDTH: DrawLineWidthItem(&device, item->rcItem, entry); break;
    case IDC_LINE_BEGIN: DrawLineBeginItem(&device, item->rcItem, entry); break;
    default: DrawLineEndItem(&device, item->rcItem, entry); break;
  }
  dc->SetBkMode(oldMode);
  DrawItemFrame(dc, item->itemState, item->rcItem);
  return TRUE;
}

void CLinePropDialog::OnDestroy() {
  DeleteControls();
  CContextHelpDialog::OnDestroy();
}
