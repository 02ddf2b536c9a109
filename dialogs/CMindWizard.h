// The new-map assistant: three wizard pages ask for the central theme, the
// main topics around it and the branch form; Finish turns the answers into
// a topic tree that the caller generates the map from, and sets the target
// document's map style to the chosen form.
#pragma once

#include <memory>
#include <vector>

#include "app/controls/CImageGridStatic.h"
#include "dialogs/CentralThemePicker.h"
#include "platform/base/CArray.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"
#include "platform/gdi/CBitmap.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/controls/CStatic.h"
#include "platform/ui/propsheet/CPropertySheet.h"

class CDocument;
class CMapObject;
class CPlexarDoc;
class CShapeLibrary;
class CTopicTree;
class CTopicTreeNode;
class CWnd;

// The document the running assistant builds for; null while none runs.
extern CPlexarDoc* g_pAssistantDoc;

// A page's step picture: the mouse over it is the page's, in the page's
// client coordinates.
class CStepPictureStatic : public CStatic {
 protected:
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonDown(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  void PassOn(UINT message, UINT flags, CPoint point);
};

// Step 1: the central theme's text and a picture from a topical set: the
// built-in sets beside the program, then the user's own.
class CMindwizStep1 : public CPropertyPage {
 public:
  explicit CMindwizStep1(UINT templateId);
  ~CMindwizStep1() override;

  // A new object for the central theme, owned by the caller; the page
  // keeps nothing of it.
  CMapObject* CreateCentralTheme();
  // A new text box carrying the theme text at (x, y) of group (or of the
  // page without one), owned by the caller; null without a TextBox master.
  CMapObject* CreateThemeTextBox(CMapObject* group, double x, double y);

  CString m_ThemeText;

  int GetSetCount() const { return m_Picker.GetSetCount(); }
  int GetBuiltInSetCount() const { return m_Picker.GetNumberedSetCount(); }
  int GetCurrentSet() const { return m_Picker.GetCurrentSet(); }
  const std::vector<CString>& GetCustomPaths() const { return m_Picker.GetCustomPaths(); }
  // The chosen picture; null for none.
  const CMapObject* GetPicture() const { return m_Picker.GetPicture(); }
  // The sets, the picture and its preview.
  CCentralThemePicker& GetPicker() { return m_Picker; }
  // Makes set index current and takes the grid's image from it; an index
  // of no set selects nothing and empties the grid.
  void SelectSet(int index) { m_Picker.SelectSet(index); }
  // Removes the current set when it is one of the user's own.
  void RemoveCurrentSet() { m_Picker.RemoveCurrentSet(); }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  void OnDestroy();
  void OnSetChange();
  void OnImageClick();
  void OnAddSets();
  void OnRemoveSet();
  void OnPictureFromFile();
  // The theme of a picture without text: a group of the picture and the
  // theme's text box, which follows the group's "Reposition Text" point.
  CMapObject* CreatePictureTheme(const CMapObject& picture);
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonDown(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  CCentralThemePicker m_Picker{CCentralThemePicker::Rules::Page};
  CStepPictureStatic m_StepPicture;
};

// Step 2: the main topics, in list order.
class CMindwizStep2 : public CPropertyPage {
 public:
  static constexpr UINT IDD = 307;
  CMindwizStep2();

  // One new main topic per listed text, each a child of root.
  void CreateMainTopics(CTopicTreeNode* root);

  CStringArray m_Topics;
  CStepPictureStatic m_StepPicture;

  // Enter in the edit adds, Delete in the list removes; neither reaches
  // the sheet's default button.
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  void OnAddTopic();
  void OnRemoveTopic();
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonDown(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()
};

// Step 3: the branch form, an index into the eleven forms of the combo.
class CMindwizStep3 : public CPropertyPage {
 public:
  static constexpr UINT IDD = 424;
  static constexpr int kFormCount = 11;
  CMindwizStep3();

  int m_BranchForm = 0;
  CStepPictureStatic m_StepPicture;
  // Shows the preview of the current branch form.
  CStatic m_Preview;
  // One preview per form, loaded while the page's window lives.
  CBitmap m_Previews[kFormCount];

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  void OnDestroy();
  void OnFormChange();
  void ShowFormPreview();
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonDown(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()
};

class CMindWizard : public CPropertySheet {
 public:
  // The result of a run that ended with the Finish button.
  static constexpr INT_PTR kFinished = 12325;
  static constexpr UINT kThemeTemplate = 423;

  CMindWizard(CWnd* parent, int startPage, CDocument* document);
  ~CMindWizard() override;
  CMindWizard(const CMindWizard&) = delete;
  CMindWizard& operator=(const CMindWizard&) = delete;

  // After Finish: the tree of the theme and its main topics, owned by the
  // caller; sets the target document's map style to the branch form.
  CTopicTree* BuildTopicTree();
  // The same, for the caller that ran the assistant.
  CTopicTree* TakeTopicTree() { return BuildTopicTree(); }

  CMindwizStep1 m_Step1;
  CMindwizStep2 m_Step2;
  CMindwizStep3 m_Step3;

 protected:
  void OnSheetHelp();
  LRESULT OnHelpInfo(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  CPlexarDoc* m_pTarget = nullptr;
};

// The step whose band of the step picture holds a point of a page's client
// area (0, 1 or 2; right and bottom edges outside); -1 outside every band.
int AssistantStepAt(int x, int y);
