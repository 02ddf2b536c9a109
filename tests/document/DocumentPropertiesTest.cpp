// Document Properties: what the pages show, what OK applies and in which
// cases the views, shadows and fit scales follow; the document's own
// command states.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/CMapPage.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/MeasureText.h"
#include "core/MeasureUnits.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "platform/ui/framework/FrameworkIds.h"
#include "tests/document/DocumentFakes.h"
#include "tests/document/DocumentFixture.h"
#include "tests/support/CommandState.h"

namespace {

using namespace docfakes;

// The sheet as a script: it records what it was shown, lets the test edit
// the values, and answers OK or Cancel.
struct ScriptedSheet : IDocumentPropertiesSheet {
  // FALSE plays a sheet whose pages could not be made.
  BOOL BuildPages() override { return built; }
  void HideApplyButton() override { applyHidden = true; }
  // The edit runs whatever the answer is, so a cancelled sheet also hands back changed values, and
  // the caller has to drop them.
  INT_PTR DoModal(CDocumentPropertyValues& values) override {
    if (edit) edit(values);
    return answer;
  }
  BOOL built = TRUE;
  bool applyHidden = false;
  INT_PTR answer = IDOK;
  std::function<void(CDocumentPropertyValues&)> edit;
};

struct SheetApplication : FakeApplication {
  std::unique_ptr<IDocumentPropertiesSheet> CreatePropertiesSheet(const CString& caption, CWnd*) override {
    this->caption = static_cast<const char*>(caption);
    // The caller owns and destroys the sheet, so it gets a copy of the script. What happens to the
    // copy, such as applyHidden being set, does not come back to the member.
    return std::make_unique<ScriptedSheet>(sheet);
  }
  // The script each sheet made follows.
  ScriptedSheet sheet;
  std::string caption;
};

// A map view that counts the refreshes a properties change causes.
class CountingView : public RecordingMapView {
 public:
  // Both overrides count in place of doing the work, so the numbers show what the document asked
  // for.
  void UpdateZoomLimits() override { ++zoomed; }
  void PrepareAllPages() override { ++prepared; }
  int zoomed = 0;
  int prepared = 0;
};

class DocumentPropertiesTest : public DocumentTest {
 protected:
  DocumentPropertiesTest() {
    m_Document = NewDocument();
    AddPage(m_Document->m_Drawing, "Page-1");
    m_View.shown = m_Document->m_Drawing.GetPage(0)->GetRootGroup();
    m_Document->AddView(&m_View);
  }
  // The view is a member of this fixture and is gone before the DocumentTest base is torn down, so
  // it is taken off the document first.
  ~DocumentPropertiesTest() override { m_Document->RemoveView(&m_View); }

  // Runs the sheet with the script; answers what it was shown.
  CDocumentPropertyValues Run(std::function<void(CDocumentPropertyValues&)> edit, INT_PTR answer = IDOK) {
    m_Application.sheet.answer = answer;
    CDocumentPropertyValues shown;
    // The values are copied before the edit touches them, so Run answers what the user would have
    // seen on opening. The script refers to the local shown and must not be used after Run
    // returns; the next Run replaces it.
    m_Application.sheet.edit = [&shown, edit = std::move(edit)](CDocumentPropertyValues& values) {
      shown = values;
      if (edit) edit(values);
    };
    m_Document->EditProperties(m_Document->m_Drawing.PageWidth, m_Document->m_Drawing.PageHeight);
    return shown;
  }

  void AddUndoSteps(int count) {
    for (int i = 0; i < count; ++i) {
      // Each pass opens and closes a step of its own, so count passes give count steps and not one
      // step with many actions.
      m_Document->BeginUndoStep();
      m_Document->AddUndoAction(std::make_unique<CUndoAction>(UndoKindStepName, nullptr, 33305));
      m_Document->EndUndoStep();
    }
  }

  SheetApplication m_Application;
  ScriptedPrompt m_Prompt;
  CPlexarDoc* m_Document = nullptr;
  CountingView m_View;
};

TEST_F(DocumentPropertiesTest, UndoDepthTakesOnlyNumbersInRangeAndALowerOneKeepsTheNewestSteps) {
  struct Case {
    const char* text;
    int depth;
    INT_PTR steps;
  };
  // 0, 1001 and "abc" are refused and leave the depth at 30. 10 and 50 are taken and still have
  // room for all 5 steps; 3 drops the two oldest.
  const Case cases[] = {{"0", 30, 5}, {"1001", 30, 5}, {"abc", 30, 5}, {"10", 10, 5}, {"3", 3, 3}, {"50", 50, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CUndoList* list = m_Document->m_Drawing.GetUndoList();
    list->Clear();
    list->SetUndoDepth(30);
    AddUndoSteps(5);
    std::vector<CUndoStep*> newest;
    // With 3 steps to keep, i runs from 2 to 4, the last three of the five. Pointers are compared,
    // so the steps kept must be the same objects in the same order.
    for (INT_PTR i = 5 - c.steps; i < 5; ++i) newest.push_back(list->GetAt(i));
    const CDocumentPropertyValues shown = Run([&](CDocumentPropertyValues& v) { v.undoDepthText = c.text; });
    EXPECT_STREQ(shown.undoDepthText, "30");
    EXPECT_EQ(list->GetUndoDepth(), c.depth);
    ASSERT_EQ(list->GetSize(), c.steps);
    std::vector<CUndoStep*> kept;
    for (INT_PTR i = 0; i < c.steps; ++i) kept.push_back(list->GetAt(i));
    EXPECT_EQ(kept, newest);
    // The position is an index into the shortened list and has to move with it: 2 when 3 steps are
    // left, 4 when all 5 are.
    EXPECT_EQ(list->GetPosition(), static_cast<int>(c.steps) - 1) << "Undo takes the newest step";
  }
}

TEST_F(DocumentPropertiesTest, LandscapePagesShowTheirSidesExchangedAndStoreThemBack) {
  CDrawing& drawing = m_Document->m_Drawing;
  drawing.PageOrientation = 2;
  drawing.PageSizeType = 3;
  drawing.PageWidth = 2100;
  drawing.PageHeight = 2970;
  const int base = BaseMeasureUnit(drawing.GetMeasureUnit());
  // No edit is made, so OK applies the very values shown. The sides shown as 2970 by 2100 must be
  // exchanged once more on the way back, or each visit to the sheet would turn the page.
  const CDocumentPropertyValues shown = Run(nullptr);
  EXPECT_STREQ(shown.widthText, FormatMeasure(2970, base, true));
  EXPECT_STREQ(shown.heightText, FormatMeasure(2100, base, true));
  EXPECT_EQ(drawing.PageWidth, 2100);
  EXPECT_EQ(drawing.PageHeight, 2970);
  EXPECT_EQ(m_View.prepared, 0);
}

TEST_F(DocumentPropertiesTest, CancelPutsBackThePrintOrientationPageSetupChanged) {
  m_Document->SetOrientation(1);
  m_Document->m_Drawing.SnapSettings = 4;
  Run(
      [&](CDocumentPropertyValues& v) {
        // This changes the document at once and not through the values, so Cancel has to restore
        // it. The snap text is only in the values and is simply not applied.
        m_Document->SetOrientation(2);
        v.snapText = "9";
      },
      IDCANCEL);
  EXPECT_EQ(m_Document->GetOrientation(), 1);
  EXPECT_EQ(m_Document->m_Drawing.SnapSettings, 4);
  EXPECT_FALSE(m_Document->IsModified());
}

// Which refreshes each kind of change brings about.
TEST_F(DocumentPropertiesTest, EachChangeRefreshesOnlyWhatItAffects) {
  struct Case {
    const char* name;
    std::function<void(CDocumentPropertyValues&)> edit;
    int prepared;
    int zoomed;
    int scrollBars;
    bool redrawn;
  };
  // The cases run in order on one document and their changes add up, so an edit must differ from
  // the current state; the unit is flipped rather than set for that reason.
  const Case cases[] = {
      {"nothing", nullptr, 0, 0, 0, false},
      {"unit", [](CDocumentPropertyValues& v) { v.unit = v.unit == 0 ? 1 : 0; }, 1, 0, 1, false},
      {"shadow", [](CDocumentPropertyValues& v) { v.shadowRightText = "7"; }, 0, 0, 1, false},
      {"bad shadow", [](CDocumentPropertyValues& v) { v.shadowRightText = "far"; }, 0, 0, 0, false},
      {"placement", [](CDocumentPropertyValues& v) { v.placement = 2; }, 0, 0, 0, true},
      {"margin", [](CDocumentPropertyValues& v) { v.margin += 50; }, 0, 0, 0, true},
      {"background", [](CDocumentPropertyValues& v) { v.background = RGB(1, 2, 3); }, 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_View.prepared = m_View.zoomed = m_View.scrollBarUpdates = m_View.invalidated = 0;
    m_Document->SetModifiedFlag(FALSE);
    // Taken before the sheet runs, for the case whose text is not a number: the offset must then
    // stay what the earlier shadow case made it.
    const double shadow = m_Document->m_Drawing.ShadowOffsetX;
    Run(c.edit);
    EXPECT_EQ(m_View.prepared, c.prepared);
    EXPECT_EQ(m_View.zoomed, c.zoomed);
    EXPECT_EQ(m_View.scrollBarUpdates, c.scrollBars);
    // Just whether a redraw was asked for is compared, as the number of requests does not matter.
    EXPECT_EQ(m_View.invalidated > 0, c.redrawn);
    // OK marks the document as modified even if nothing was edited or the text was refused.
    EXPECT_TRUE(m_Document->IsModified());
    if (std::string(c.name) == "bad shadow") EXPECT_EQ(m_Document->m_Drawing.ShadowOffsetX, shadow);
  }
  EXPECT_FALSE(m_Document->m_DefaultBackground);
  EXPECT_EQ(m_Document->m_BackgroundColor, RGB(1, 2, 3));
}

TEST_F(DocumentPropertiesTest, ASheetWithoutPagesChangesNothing) {
  m_Application.sheet.built = FALSE;
  // This would change a setting if the sheet were run, but without pages the user gets one message
  // and the document is left alone.
  m_Application.sheet.edit = [](CDocumentPropertyValues& v) { v.snapText = "9"; };
  m_Document->EditProperties(2100, 2970);
  EXPECT_EQ(m_Prompt.shown.size(), 1u);
  EXPECT_FALSE(m_Document->IsModified());
  // The sheet is created with its caption before its pages are built, so the caption arrives even
  // when building fails.
  EXPECT_EQ(m_Application.caption, "Document Properties...");
}

BOOL Enabled(CPlexarDoc* document, UINT id) { return CommandEnabled(document, id, FALSE); }

TEST_F(DocumentPropertiesTest, DeselectAllFollowsTheFirstViewOnly) {
  RecordingMapView second;
  second.shown = m_View.shown;
  m_Document->AddView(&second);
  second.selection.push_back(m_View.shown);
  // A selection in the second view alone does not enable the command. Once the first view has one,
  // the command clears the selection in both.
  EXPECT_FALSE(Enabled(m_Document, 35164));
  m_View.selection.push_back(m_View.shown);
  EXPECT_TRUE(Enabled(m_Document, 35164));
  m_Document->OnCmdMsg(35164, 0, nullptr, nullptr);
  EXPECT_TRUE(m_View.selection.empty());
  EXPECT_TRUE(second.selection.empty());
  // The second view is local to this test, so it must leave the document before it goes out of
  // scope.
  m_Document->RemoveView(&second);
}

TEST_F(DocumentPropertiesTest, FileCommandsAreTheContainersWhileEmbedded) {
  const UINT commands[] = {32965, ID_FILE_SAVE, ID_FILE_SAVE_AS, 33036, 33030, ID_WINDOW_NEW, 32986};
  for (BOOL embedded : {FALSE, TRUE}) {
    m_Document->m_bEmbedded = embedded;
    for (UINT id : commands) EXPECT_EQ(Enabled(m_Document, id), !embedded) << id;
    // This command is not among those given up to the container and stays enabled in both states.
    EXPECT_TRUE(Enabled(m_Document, 33228));
  }
  m_Document->m_bEmbedded = FALSE;
}

}  // namespace

TEST_F(DocumentPropertiesTest, APageSideBeyondTheLongestTheProgramTakesLeavesThePage) {
  CDrawing& drawing = m_Document->m_Drawing;
  // With this orientation the sides are not exchanged, so the width text belongs to PageWidth.
  drawing.PageOrientation = 1;
  drawing.PageSizeType = 3;
  drawing.PageWidth = 2100;
  drawing.PageHeight = 2970;
  const int base = BaseMeasureUnit(drawing.GetMeasureUnit());
  Run([&](CDocumentPropertyValues& v) {
    // The sides are judged one by one: twice the longest length is refused and the width stays
    // 2100, while the height of 4000 from the same OK is taken.
    v.widthText = FormatMeasure(2.0 * CDrawing::kMaxPageLength, base, true);
    v.heightText = FormatMeasure(4000, base, true);
  });
  EXPECT_EQ(drawing.PageWidth, 2100);
  // The height went through text and a unit conversion and back, so it is compared with a small
  // tolerance.
  EXPECT_NEAR(drawing.PageHeight, 4000, 1e-6);
}
