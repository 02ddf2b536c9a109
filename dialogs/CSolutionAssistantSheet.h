// The solution-finding assistant: a four-step wizard asking for the goal,
// the factors of the current situation by category, the known barriers
// and the possible solutions; Finish leaves the answers for the caller,
// which builds the map.
#pragma once

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "platform/base/CArray.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/propsheet/CPropertySheet.h"

class CDlgControl;
class CMapObject;
class CMindwizStep1;
class CPlexarDoc;
class CTopicTree;

// The pieces of text between separators: every piece before a separator,
// also an empty one, and the piece after the last only when not empty.
CStringArray* SplitString(const CString& text, char separator, CStringArray* pieces);

// A step with an edit, an Add button, a list and a Remove button.
class CSolutionPage : public CPropertyPage {
 public:
  CSolutionPage(UINT templateId, int editId, int listId);
  ~CSolutionPage() override;

  // The list's entries in order.
  void GetListItems(CStringArray& items) const;
  void OnAdd();
  void OnRemove();
  // Enter in the edit adds the text and stays on the step.
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  void OnHelpCommand() {}
  LRESULT OnHelpInfo(WPARAM, LPARAM) { return TRUE; }

  std::unique_ptr<CDlgControl> m_pEdit;
  std::unique_ptr<CDlgControl> m_pList;
  const int m_EditId;
  const int m_ListId;
  DECLARE_MESSAGE_MAP()
};

class CSolutionAssistantSheet;

// Step 2: the factors, one list per category.
class CSolutionFactorsPage : public CSolutionPage {
 public:
  CSolutionFactorsPage();
  ~CSolutionFactorsPage() override;
  void OnCategoryChanged();
  CString m_CurrentCategory;

 protected:
  BOOL OnInitDialog() override;
  LRESULT OnWizardNext() override;
  DECLARE_MESSAGE_MAP()

 private:
  // The list's entries become the current category's factors.
  void StoreCurrentCategory();
  std::unique_ptr<CDlgControl> m_pCategory;
};

class CSolutionBarriersPage : public CSolutionPage {
 public:
  CSolutionBarriersPage();
};

class CSolutionSolutionsPage : public CSolutionPage {
 public:
  CSolutionSolutionsPage();

 protected:
  BOOL OnSetActive() override;
  BOOL OnWizardFinish() override;
};

class CSolutionAssistantSheet : public CPropertySheet {
 public:
  // Ordered byte by byte, as the category texts are compared.
  struct ByteOrder {
    bool operator()(const CString& a, const CString& b) const {
      return std::strcmp(static_cast<LPCTSTR>(a), static_cast<LPCTSTR>(b)) < 0;
    }
  };
  using FactorMap = std::map<CString, std::vector<CString>, ByteOrder>;

  explicit CSolutionAssistantSheet(CWnd* parent = nullptr);
  ~CSolutionAssistantSheet() override;
  CSolutionAssistantSheet(const CSolutionAssistantSheet&) = delete;
  CSolutionAssistantSheet& operator=(const CSolutionAssistantSheet&) = delete;

  // The categories in the order of their text.
  const CStringArray& GetCategories() const { return m_Categories; }
  // Fills barriers, solutions and the goal topic from the pages.
  void CollectResults();
  // The Situational Analysis tree of the factors; the caller deletes the
  // tree and owns its objects. Null without the master.
  CTopicTree* BuildTopicTree();
  // The goal made on Finish, owned by the caller; null without one.
  CMapObject* TakeGoal() { return m_pGoalTopic.release(); }

  BOOL PreTranslateMessage(MSG* msg) override;

  FactorMap m_Factors;
  CStringArray m_Barriers;
  CStringArray m_Solutions;
  std::unique_ptr<CMapObject> m_pGoalTopic;
  CPlexarDoc* m_pDocument = nullptr;

  std::unique_ptr<CMindwizStep1> m_pGoalPage;
  std::unique_ptr<CSolutionFactorsPage> m_pFactorsPage;
  std::unique_ptr<CSolutionBarriersPage> m_pBarriersPage;
  std::unique_ptr<CSolutionSolutionsPage> m_pSolutionsPage;

 private:
  CStringArray m_Categories;
};
