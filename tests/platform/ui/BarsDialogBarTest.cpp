// Dialog bars: controls from a template, docked like any bar, their
// commands reaching the frame and their state coming from update handlers.
#include "platform/ui/bars/CDialogBar.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "tests/platform/ui/BarsFixture.h"

namespace bars {
namespace {

// Creates dialog bars from the fixture's template and follows one through docking, idle update and
// a click. The template supplies both the controls and the bar's size, while the frame's message
// map decides whether the button is enabled. The second test shows the failure paths: an id with
// no template, and a frame without a handler.
class BarsDialogBar : public BarsTest {};

TEST_F(BarsDialogBar, ControlsComeFromTheTemplateAndCommandTheFrame) {
  AfxEnableDocking(m_frame, CBRS_ALIGN_ANY);
  CDialogBar bar;
  ASSERT_TRUE(bar.Create(m_frame, kDialogBarId, WS_VISIBLE | CBRS_TOP, AFX_IDW_DIALOGBAR));
  CWnd* button = bar.GetDlgItem(kDialogButton);
  CWnd* edit = bar.GetDlgItem(kDialogEdit);
  ASSERT_NE(button, nullptr);
  ASSERT_NE(edit, nullptr);
  CString text;
  button->GetWindowText(text);
  EXPECT_STREQ(text, "Go");

  // Sized from the template in dialog units.
  const LONG units = GetDialogBaseUnits();
  // The template is 120 by 22 dialog units, four to the horizontal base unit and eight to the
  // vertical; base units of 8 and 16 would give 240 by 44 pixels.
  EXPECT_EQ(bar.m_sizeDefault, CSize(120 * LOWORD(units) / 4, 22 * HIWORD(units) / 8));
  bar.EnableDocking(CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM);
  AfxDockControlBar(m_frame, &bar);
  CRect client;
  m_frame->GetClientRect(&client);
  EXPECT_EQ(RectIn(bar, *m_frame), CRect(0, 0, bar.m_sizeDefault.cx, bar.m_sizeDefault.cy));
  EXPECT_EQ(RectIn(m_view, *m_frame).top, bar.m_sizeDefault.cy);

  IdleUpdate();
  EXPECT_TRUE(button->IsWindowEnabled()) << "the frame handles the button's command";
  EXPECT_TRUE(edit->IsWindowEnabled()) << "only buttons go grey for want of a handler";
  CRect place = RectIn(*button, bar);
  // The click goes to the button's own window, so the point is half its size, not its position
  // within the bar.
  m_driver.Click(bar.GetDlgItem(kDialogButton)->GetSafeHwnd(), CPoint(place.Width() / 2, place.Height() / 2));
  m_driver.Pump();
  EXPECT_EQ(m_frame->m_goCount, 1);
}

TEST_F(BarsDialogBar, UnhandledButtonsGreyAndAMissingTemplateFails) {
  CDialogBar missing;
  EXPECT_FALSE(missing.Create(m_frame, 9999, WS_VISIBLE | CBRS_TOP, AFX_IDW_DIALOGBAR));
  EXPECT_EQ(missing.GetSafeHwnd(), nullptr);

  // A frame with no handler for the button.
  auto* other = new CFrameWnd;
  ASSERT_TRUE(other->CreateEx(0, nullptr, "Other", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
  CDialogBar bar;
  ASSERT_TRUE(bar.Create(other, kDialogBarId, WS_VISIBLE | CBRS_TOP, AFX_IDW_DIALOGBAR));
  // IdleUpdate serves only m_frame, so this second frame's bars get the update message directly.
  other->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE);
  EXPECT_FALSE(bar.GetDlgItem(kDialogButton)->IsWindowEnabled());
  EXPECT_TRUE(bar.GetDlgItem(kDialogEdit)->IsWindowEnabled());
  other->DestroyWindow();
}

}  // namespace
}  // namespace bars
