// Central Theme (290): a new image for the selected central theme, taken
// from a topical set or a picture file. After OK the caller takes the
// chosen object with TakeCandidate; it may be null when nothing was chosen.
#pragma once

#include "dialogs/CentralThemePicker.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/dialogs/CDialog.h"

class CMapObject;
class CPlexarDoc;

class CCentralThemeDialog : public CDialog {
 public:
  static constexpr UINT IDD = 290;

  // document takes the fonts of a chosen set image; null for none.
  CCentralThemeDialog(CWnd* parent, CPlexarDoc* document);
  ~CCentralThemeDialog() override;
  CCentralThemeDialog(const CCentralThemeDialog&) = delete;
  CCentralThemeDialog& operator=(const CCentralThemeDialog&) = delete;

  // The chosen object, owned by the caller from now on; null for none.
  CMapObject* TakeCandidate() { return m_Picker.TakePicture(); }
  CCentralThemePicker& GetPicker() { return m_Picker; }

 protected:
  BOOL OnInitDialog() override;
  void OnDestroy();
  void OnSetChange();
  void OnImageClick();
  void OnAddLibrary();
  void OnRemoveSet();
  void OnImageFromFile();
  void OnHelp();
  LRESULT OnHelpInfo(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  CCentralThemePicker m_Picker{CCentralThemePicker::Rules::Chooser};
};
