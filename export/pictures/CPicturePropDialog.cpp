// Picture Properties and its live preview.
#include "export/pictures/CPicturePropDialog.h"

#include <cstdlib>

#include "app/controls/CDlgControl.h"
#include "dialogs/DialogControls.h"
#include "document/LoadText.h"
#include "export/page/RenderMapToBitmap.h"
#include "platform/gdi/CBitmap.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/controls/ControlTypes.h"
#include "resources/resource.h"

namespace {

// The accessors in the order of the dialog's Control enumeration, by kind.
constexpr int kPictureButtonIds[] = {IDC_PICTURE_ORIGINAL_SIZE, IDC_PICTURE_FIT_SIZE, IDC_PICTURE_USE_ZOOM};
constexpr int kPictureEditIds[] = {IDC_PICTURE_WIDTH, IDC_PICTURE_HEIGHT};
constexpr int kPictureGroupIds[] = {IDC_PICTURE_FORMAT_GROUP};
// Runs from the least to the most bits, in step with the depths table in OnInitDialog and with the
// slots from kBiLevel to kBit24, so a loop index means the same button in each.
constexpr int kPictureDepthIds[] = {IDC_PICTURE_BILEVEL, IDC_PICTURE_16_COLOR, IDC_PICTURE_256_COLOR,
                                    IDC_PICTURE_24_BIT};
constexpr int kPictureTrackIds[] = {IDC_PICTURE_QUALITY};
constexpr int kPictureLabelIds[] = {IDC_PICTURE_QUALITY_LABEL};
constexpr int kPictureObjectIds[] = {IDC_PICTURE_SELECTED, IDC_PICTURE_ALL, IDC_PICTURE_WHOLE_PAGE,
                                     IDC_PICTURE_SHOW_PREVIEW};

CString PictureNumberText(int value) {
  CString text;
  text.Format("%d", value);
  return text;
}

}  // namespace

// OnPreviewSwitch and OnPreviewChoice do the same work; the second takes the control id because
// ON_CONTROL_RANGE passes one. A range takes in every id between its two ends, so the depth and
// object ids have to stay consecutive in the resource header.
BEGIN_MESSAGE_MAP(CPicturePropDialog, CContextHelpDialog)
ON_WM_DESTROY()
ON_WM_HSCROLL()
ON_CONTROL(BN_CLICKED, IDC_PICTURE_ORIGINAL_SIZE, OnOriginalSize)
ON_CONTROL(BN_CLICKED, IDC_PICTURE_FIT_SIZE, OnFitSize)
ON_CONTROL(BN_CLICKED, IDC_PICTURE_USE_ZOOM, OnPreviewSwitch)
ON_CONTROL(BN_CLICKED, IDC_PICTURE_SHOW_PREVIEW, OnPreviewSwitch)
ON_CONTROL_RANGE(BN_CLICKED, IDC_PICTURE_BILEVEL, IDC_PICTURE_BILEVEL, OnPreviewChoice)
ON_CONTROL_RANGE(BN_CLICKED, IDC_PICTURE_16_COLOR, IDC_PICTURE_24_BIT, OnPreviewChoice)
ON_CONTROL_RANGE(BN_CLICKED, IDC_PICTURE_SELECTED, IDC_PICTURE_WHOLE_PAGE, OnPreviewChoice)
END_MESSAGE_MAP()

CPicturePropDialog::CPicturePropDialog(CWnd* view)
    : CContextHelpDialog(IDD, view, kHelpContext), m_pView(view) {}

// Covers a dialog whose window was never created and so never reached OnDestroy; after OnDestroy
// the slots are null and this does nothing.
CPicturePropDialog::~CPicturePropDialog() { DeleteControls(); }

// The view has to register the same string to receive the same number. The static keeps the number
// after the first call, since it stays fixed for the session.
UINT CPicturePropDialog::GetPreviewMessage() {
  static const UINT message = ::RegisterWindowMessage("ImageExport Preview Notify");
  return message;
}

// Runs from both OnDestroy and the destructor. The loop takes each slot by reference so that the
// null lands in the array itself, which makes a second run harmless and lets the null tests
// elsewhere notice that the controls are gone.
void CPicturePropDialog::DeleteControls() {
  for (CDlgControl*& control : m_controls) {
    delete control;
    control = nullptr;
  }
}

// A slot that was never attached counts as unchecked.
bool CPicturePropDialog::IsChecked(Control control) const {
  return m_controls[control] != nullptr && m_controls[control]->GetValue() == BST_CHECKED;
}

BOOL CPicturePropDialog::OnInitDialog() {
  CContextHelpDialog::OnInitDialog();
  // Each call fills consecutive slots from the one given, so the id arrays and the Control
  // enumeration must keep the same order: kOriginal with 3 ids fills kOriginal, kFit and kUseZoom.
  // The chain stops at the first failure, and the code below, which uses the slots without null
  // tests, is then skipped.
  const bool made =
      AttachDlgControlsOrEnd(*this, kPictureButtonIds, 3, CDlgControl::kButton, &m_controls[kOriginal]) &&
      AttachDlgControlsOrEnd(*this, kPictureEditIds, 2, CDlgControl::kEdit, &m_controls[kWidth]) &&
      AttachDlgControlsOrEnd(*this, kPictureGroupIds, 1, CDlgControl::kStatic, &m_controls[kFormatGroup]) &&
      AttachDlgControlsOrEnd(*this, kPictureDepthIds, 4, CDlgControl::kButton, &m_controls[kBiLevel]) &&
      AttachDlgControlsOrEnd(*this, kPictureTrackIds, 1, CDlgControl::kTrackBar, &m_controls[kQuality]) &&
      AttachDlgControlsOrEnd(*this, kPictureLabelIds, 1, CDlgControl::kStatic, &m_controls[kQualityLabel]) &&
      AttachDlgControlsOrEnd(*this, kPictureObjectIds, 4, CDlgControl::kButton, &m_controls[kSelected]);
  if (!made) return TRUE;
  m_Preview.SubclassDlgItem(IDC_PICTURE_PREVIEW, this);

  m_controls[kOriginal]->SetValue(m_OriginalSize != 0 ? BST_CHECKED : BST_UNCHECKED);
  m_controls[kFit]->SetValue(m_OriginalSize == 0 ? BST_CHECKED : BST_UNCHECKED);
  m_controls[kUseZoom]->SetValue(m_UseZoom != 0 ? BST_CHECKED : BST_UNCHECKED);
  // The view's zoom can be chosen only with the original size; OnOriginalSize and OnFitSize keep
  // to the same rule.
  if (m_OriginalSize != 0) m_controls[kUseZoom]->Enable();
  else m_controls[kUseZoom]->Disable();
  m_controls[kWidth]->SetText(PictureNumberText(m_Width));
  m_controls[kHeight]->SetText(PictureNumberText(m_Height));
  SetSizeEditsReadOnly(m_OriginalSize != 0);

  // A depth of 8 matches at i = 2 and checks kColor256. A depth of 0 matches nothing and leaves
  // all four unchecked.
  const int depths[] = {1, 4, 8, 24};
  for (int i = 0; i < 4; ++i)
    m_controls[kBiLevel + i]->SetValue(m_BitCount == depths[i] ? BST_CHECKED : BST_UNCHECKED);
  m_controls[kQuality]->SetRange(1, 100);
  m_controls[kQuality]->SetTicFreq(1);
  m_controls[kQuality]->SetValue(m_Quality);
  m_controls[kSelected]->SetValue(m_ObjectsMode == 2 ? BST_CHECKED : BST_UNCHECKED);
  m_controls[kAll]->SetValue(m_ObjectsMode == 1 ? BST_CHECKED : BST_UNCHECKED);
  m_controls[kWholePage]->SetValue(m_ObjectsMode == 0 ? BST_CHECKED : BST_UNCHECKED);

  // JPEG reuses the depth group for its quality: the depth buttons go and the group gets a new
  // caption. The fixed-depth formats lose the quality slider and have the depth buttons greyed;
  // BMP, PNG and TIFF come to the default case and lose only the slider.
  switch (m_FormatCode) {
    case kFormatJpeg:
      for (int i = 0; i < 4; ++i) m_controls[kBiLevel + i]->Hide();
      m_controls[kFormatGroup]->SetText(LoadText(IDS_QUALITY));
      ShowQuality();
      break;
    case kFormatFixedDepth:
      m_controls[kQuality]->Disable();
      m_controls[kQuality]->Hide();
      m_controls[kQualityLabel]->Disable();
      m_controls[kQualityLabel]->Hide();
      for (int i = 0; i < 4; ++i) m_controls[kBiLevel + i]->Disable();
      m_controls[kFormatGroup]->Disable();
      break;
    default:
      m_controls[kQuality]->Disable();
      m_controls[kQuality]->Hide();
      m_controls[kQualityLabel]->Disable();
      m_controls[kQualityLabel]->Hide();
      break;
  }
  // Has to come before UpdatePreview, whose ReadControls replaces the 0 with 24 because no depth
  // button is checked.
  if (m_BitCount == 0)
    for (int i = 0; i < 4; ++i) m_controls[kBiLevel + i]->Disable();
  m_controls[kShowPreview]->SetValue(m_ShowPreview != 0 ? BST_CHECKED : BST_UNCHECKED);
  // Comes last because it reads every control back into the fields; a control not yet set by then
  // would overwrite its field with the wrong value.
  UpdatePreview();
  return TRUE;
}

void CPicturePropDialog::SetSizeEditsReadOnly(BOOL readOnly) {
  m_controls[kWidth]->SetReadOnly(readOnly);
  m_controls[kHeight]->SetReadOnly(readOnly);
}

void CPicturePropDialog::ShowQuality() {
  if (m_controls[kQualityLabel] != nullptr) m_controls[kQualityLabel]->SetText(PictureNumberText(m_Quality));
}

// Copies the whole state of the controls into the public fields, and does nothing once the
// controls are deleted.
void CPicturePropDialog::ReadControls() {
  if (m_controls[kWidth] == nullptr) return;
  // An empty, zero or unreadable size is one pixel; larger sizes are
  // checked by the rendering, which refuses what it cannot make.
  const auto readSize = [](CDlgControl* edit) {
    CString text;
    edit->GetText(text);
    // Reads leading digits only, so "12abc" gives 12, while "-5" and "abc" both end as 1. The
    // upper limit matters where long is wider than int.
    const long value = std::strtol(text, nullptr, 10);
    return value <= 0 ? 1 : value > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(value);
  };
  m_Width = readSize(m_controls[kWidth]);
  m_Height = readSize(m_controls[kHeight]);
  // The last value of each chain is also the answer when nothing is checked. For a format without
  // a choice of depth this gives 24, so the caller must not take m_BitCount from such a dialog.
  m_BitCount = IsChecked(kBiLevel) ? 1 : IsChecked(kColor16) ? 4 : IsChecked(kColor256) ? 8 : 24;
  m_OriginalSize = IsChecked(kOriginal) ? 1 : 0;
  m_ObjectsMode = IsChecked(kSelected) ? 2 : IsChecked(kAll) ? 1 : 0;
  m_UseZoom = IsChecked(kUseZoom) ? 1 : 0;
  m_Quality = m_controls[kQuality]->GetValue();
  m_ShowPreview = IsChecked(kShowPreview) ? 1 : 0;
}

// Renders through the view and shows the result. The fields change at once, even if the user later
// cancels, so the caller may use them only after IDOK.
void CPicturePropDialog::UpdatePreview() {
  ReadControls();
  CPictureExportRequest request;
  request.m_pPage = m_pPage;
  request.m_Mode = m_ObjectsMode;
  request.m_OriginalSize = m_OriginalSize;
  request.m_BitCount = static_cast<WORD>(m_BitCount);
  request.m_Width = m_Width;
  request.m_Height = m_Height;
  request.m_Zoom = m_UseZoom != 0 ? m_ViewZoom : 1.0;
  request.m_Background = m_Background;
  CBitmap* bitmap = nullptr;
  if (m_ShowPreview != 0 && m_pView != nullptr && m_pView->GetSafeHwnd() != nullptr) {
    // SendMessage returns only after the view has handled the request, so passing the address of a
    // local is sound. The returned bitmap belongs to this dialog, which must pass it on or delete
    // it.
    bitmap = reinterpret_cast<CBitmap*>(
        m_pView->SendMessage(GetPreviewMessage(), 0, reinterpret_cast<LPARAM>(&request)));
  }
  // With the original size the rendering decides the dimensions. A bitmap of 640 by 480 puts 640
  // and 480 into the read-only edits, where OnOK reads them and where a switch to Fit Size starts
  // from them.
  if (bitmap != nullptr && m_OriginalSize != 0 && bitmap->GetSafeHandle() != nullptr) {
    BITMAP info{};
    if (bitmap->GetBitmap(&info) != 0) {
      m_Width = info.bmWidth;
      m_Height = info.bmHeight;
      m_controls[kWidth]->SetText(PictureNumberText(m_Width));
      m_controls[kHeight]->SetText(PictureNumberText(m_Height));
    }
  }
  if (m_Preview.GetSafeHwnd() != nullptr) {
    // With the preview switched off the pointer is null, and that null is passed on in place of
    // the previous picture.
    m_Preview.SetPreviewBitmap(bitmap);
    m_Preview.Invalidate();
  } else {
    delete bitmap;
  }
}

void CPicturePropDialog::OnOriginalSize() {
  SetSizeEditsReadOnly(TRUE);
  m_controls[kUseZoom]->Enable();
  UpdatePreview();
}

void CPicturePropDialog::OnFitSize() {
  SetSizeEditsReadOnly(FALSE);
  m_controls[kUseZoom]->Disable();
  UpdatePreview();
}

void CPicturePropDialog::OnPreviewSwitch() { UpdatePreview(); }

void CPicturePropDialog::OnPreviewChoice(UINT) { UpdatePreview(); }

// Updates the number beside the slider without rendering again, since the preview request carries
// no quality.
void CPicturePropDialog::OnHScroll(UINT code, UINT position, CWnd* scrollBar) {
  CContextHelpDialog::OnHScroll(code, position, scrollBar);
  if (m_controls[kQuality] == nullptr) return;
  m_Quality = m_controls[kQuality]->GetValue();
  ShowQuality();
}

// Reads the controls before the base class ends the dialog, because OnDestroy deletes them.
void CPicturePropDialog::OnOK() {
  ReadControls();
  CContextHelpDialog::OnOK();
}

void CPicturePropDialog::OnDestroy() {
  DeleteControls();
  CContextHelpDialog::OnDestroy();
}
