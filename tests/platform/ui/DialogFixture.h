// Dialog templates built in code for the dialog tests, installed as the
// program's resources for the lifetime of the fixture.
#pragma once

#include <gtest/gtest.h>

#include "platform/gdi/FontTypes.h"
#include "platform/shell/Resources.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/controls/ControlTypes.h"
#include "platform/ui/dialogs/CDataExchange.h"
#include "platform/ui/dialogs/CDialog.h"

constexpr UINT kSettingsDialog = 100;
constexpr int kNameEdit = 10;
constexpr int kCountEdit = 11;
constexpr int kEnabledCheck = 12;
constexpr int kSmallRadio = 13;
constexpr int kLargeRadio = 14;
constexpr int kRatioEdit = 15;

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// Controls in tab order: a labelled name and count, a check box, a radio
// group, a ratio and the two buttons.
inline const ResourceDialogControl kSettingsControls[] = {
    {"Static", "&Name:", 0, false, -1, kChild | SS_LEFT, 0, 7, 7, 40, 8, 0},
    {"Edit", "", 0, false, kNameEdit, kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 50, 7, 100, 12, 0},
    {"Static", "&Count:", 0, false, -1, kChild | SS_LEFT, 0, 7, 23, 40, 8, 0},
    {"Edit", "", 0, false, kCountEdit, kChild | WS_TABSTOP | WS_BORDER, 0, 50, 23, 40, 12, 0},
    {"Button", "&Enabled", 0, false, kEnabledCheck, kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 7, 40, 60, 10, 0},
    {"Button", "&Small", 0, false, kSmallRadio, kChild | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 7, 54, 60, 10, 0},
    {"Button", "&Large", 0, false, kLargeRadio, kChild | BS_AUTORADIOBUTTON, 0, 70, 54, 60, 10, 0},
    {"Edit", "", 0, false, kRatioEdit, kChild | WS_TABSTOP | WS_GROUP | WS_BORDER, 0, 7, 68, 40, 12, 0},
    {"Button", "OK", 0, false, IDOK, kChild | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 0, 90, 82, 50, 14, 0},
    {"Button", "Cancel", 0, false, IDCANCEL, kChild | WS_TABSTOP | BS_PUSHBUTTON, 0, 145, 82, 50, 14, 0},
};

inline const ResourceDialog kTestDialogs[] = {
    {kSettingsDialog, false, DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 10, 10,
     200, 100, 0, "Settings", 0, "", 8, FW_NORMAL, 0, 0, "MS Sans Serif", kSettingsControls,
     sizeof kSettingsControls / sizeof kSettingsControls[0]},
};

// Exchanges every kind of member the settings dialog has.
class CSettingsDialog : public CDialog {
 public:
  explicit CSettingsDialog(CWnd* parent = nullptr) : CDialog(kSettingsDialog, parent) {}

  CString m_name = "Ann";
  int m_count = 3;
  int m_enabled = 1;
  int m_size = 1;
  double m_ratio = 0.5;

 protected:
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Text(dx, kNameEdit, m_name);
    DDV_MaxChars(dx, m_name, 8);
    DDX_Text(dx, kCountEdit, m_count);
    DDV_MinMaxInt(dx, m_count, 1, 10);
    DDX_Check(dx, kEnabledCheck, m_enabled);
    DDX_Radio(dx, kSmallRadio, m_size);
    DDX_Text(dx, kRatioEdit, m_ratio);
    DDV_MinMaxDouble(dx, m_ratio, 0.0, 1.0);
  }
};

class DialogFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    m_tables.dialogs = kTestDialogs;
    m_tables.dialogCount = sizeof kTestDialogs / sizeof kTestDialogs[0];
    AfxSetResourceTables(&m_tables);
  }
  void TearDown() override { AfxSetResourceTables(nullptr); }

  // The id of the focused control of a dialog, 0 when the focus is elsewhere.
  static int FocusId() { return GetFocus() ? GetDlgCtrlID(GetFocus()) : 0; }

  UiTestDriver m_driver;
  ResourceTables m_tables;
};
