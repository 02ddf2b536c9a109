// The Action1 to Action10 commands: which are enabled for the selection's
// target and which row each runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CPageContext.h"
#include "objects/mapobject/MapObjectRows.h"
#include "platform/ui/CCmdUI.h"
#include "tests/view/SelectionServicesSupport.h"

namespace {

// Identifies the row a command ran by the width it leaves behind, since each action row writes a
// different one. AddRows fills a shape, adding it to the selection makes it the target, and
// Enabled polls ten consecutive ids from this one, so index 0 of its result is Action1.
constexpr UINT kAction1 = 33049;

struct Row {
  double skip;
  bool disabled;
  int width;
};

class ShapeActionCommands : public services_support::ServicesFixture {
 protected:
  void TearDown() override {
    // Done first, so the current context is already null while the base teardown runs.
    CPageContext::SetCurrent(nullptr);
    services_support::ServicesFixture::TearDown();
  }
  void AddRows(CMapObject* object, const std::vector<Row>& rows) {
    for (const Row& r : rows) {
      auto* row = new CActionRow;
      row->Action.SetFormula(("_SETF(\"Width\";" + std::to_string(r.width) + ")").c_str());
      EXPECT_TRUE(row->Action.CompileFormula(object));
      // Formula and skip value share the Action cell. Setting the number after compiling makes the
      // cell hold r.skip whatever compiling left there.
      row->Action.SetDouble(r.skip);
      row->Disabled.SetValue(r.disabled ? 1 : 0);
      object->AddAction(row);
    }
  }
  // The enable state of Action1 to Action10 as the view's update handlers
  // give it.
  std::vector<bool> Enabled() {
    std::vector<bool> states;
    for (UINT id = kAction1; id < kAction1 + 10; ++id) {
      CCmdUI ui;
      ui.m_nID = id;
      ui.DoUpdate(m_view, TRUE);
      states.push_back(ui.IsEnabled() != FALSE);
    }
    return states;
  }
};

TEST_F(ShapeActionCommands, OnlyRowsThatCountAndAreNotDisabledAreOffered) {
  CShapeObject* box = AddBox(m_root, 500, 500);
  AddRows(box, {{0, false, 100}, {1, false, 101}, {0, false, 102}, {0, true, 103}});
  const std::vector<bool> none(10, false);
  EXPECT_EQ(Enabled(), none) << "nothing selected";

  m_view->AddToSelection(box, 1, 1);
  std::vector<bool> expected(10, false);
  expected[0] = expected[1] = true;  // rows one and three; the fourth is disabled
  EXPECT_EQ(Enabled(), expected);

  // Id 33050 asks for the second countable row. Row index 1 has skip value 1 and is passed over,
  // so index 2 runs and writes 102.
  m_view->SendMessage(WM_COMMAND, kAction1 + 1, 0);
  EXPECT_NEAR(box->m_Cells.Width.GetValue(), 102, 1e-6) << "Action2 runs the third row";
}

TEST_F(ShapeActionCommands, AMemberPickedInsideAGroupOffersItsOwnActions) {
  auto* group = Add(m_root, new CGroupObject, 800, 800, 400, 200);
  CShapeObject* member = AddBox(group, 100, 100);
  AddRows(group, {{0, false, 300}, {0, false, 301}, {0, false, 302}});
  AddRows(member, {{0, false, 50}});
  m_view->AddToSelection(group, 1, 1);
  EXPECT_EQ(Enabled(), (std::vector<bool>{true, true, true, false, false, false, false, false, false, false}));

  // With the focus on the member, its single row replaces the group's three, leaving only Action1
  // enabled.
  m_view->m_selection.GetEntry(0)->m_pFocus = member;
  EXPECT_EQ(Enabled(), (std::vector<bool>{true, false, false, false, false, false, false, false, false, false}));
}

}  // namespace
