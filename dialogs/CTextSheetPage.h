// What the pages of the Text Properties sheet share: the control accessors
// they make when their window opens and drop when it closes, a swatch of a
// palette entry on an owner-drawn colour button, and the colour popup.
#pragma once

#include <vector>

#include "platform/base/WinTypes.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/propsheet/CPropertyPage.h"

class CDlgControl;

class CTextSheetPage : public CPropertyPage {
 public:
  explicit CTextSheetPage(UINT templateId) : CPropertyPage(templateId) {}
  ~CTextSheetPage() override;
  CTextSheetPage(const CTextSheetPage&) = delete;
  CTextSheetPage& operator=(const CTextSheetPage&) = delete;

  struct ControlSpec {
    int id;
    int kind;
  };

 protected:
  // Makes one accessor for each entry of specs. When that fails the user is told memory
  // ran out and the whole sheet ends as cancelled: false.
  bool AttachControls(const ControlSpec* specs, int count);
  // The accessor of a control id; null before the page opened.
  CDlgControl* Control(int id) const;
  void MarkChanged(int id);

  void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void DeleteControls();

  std::vector<CDlgControl*> m_controls;
};
