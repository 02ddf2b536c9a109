// The program's own compiled resource script, as the code loads it.
#include <gtest/gtest.h>

#include <string>

#include "platform/base/CString.h"
#include "platform/shell/Resources.h"
#include "resources/resource.h"

namespace {

class TessivoResources : public ::testing::Test {
 protected:
  void SetUp() override { AfxSetResourceTables(&TessivoResourceTables()); }
  void TearDown() override { AfxSetResourceTables(nullptr); }
};

}  // namespace

TEST_F(TessivoResources, StringTableIsSortedWithoutRepeats) {
  const ResourceTables& tables = TessivoResourceTables();
  ASSERT_GT(tables.stringCount, 0u);
  for (size_t i = 1; i < tables.stringCount; ++i)
    EXPECT_LT(tables.strings[i - 1].id, tables.strings[i].id) << "at index " << i;
}

TEST_F(TessivoResources, HoldsTheTextsTheCodeLoads) {
  const struct {
    UINT id;
    const char* text;
  } cases[] = {
      {33254, "#ERROR!"},
      {33192, "Page"},
      {33197, "There is not enough memory to complete current operation."},
      {1243, "Add Text Note\nAdd Text Note"},
      {1244, "Edit Text Note\nEdit Text Note"},
      {IDS_ERROR_VALUE, "#ERROR!"},
      {IDS_LAYER, "Layer"},
      {IDS_CANT_UNDO, "Can't Undo"},
      {IDS_CANT_REDO, "Can't Redo"},
      {IDS_UNDO_EDIT_FIGURES, "Edit Figure(s)"},
      {IDS_UNDO_REMOVE_HYPERLINK, "Remove HyperLink "},
      {IDS_UNDO_EDIT_HYPERLINK, "Edit HyperLink "},
      {IDS_UNDO_REORDER_PAGES, "Reorder Pages\nReorder Pages"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    CString text;
    EXPECT_TRUE(text.LoadString(c.id));
    EXPECT_EQ(text, c.text);
  }
}

TEST_F(TessivoResources, UndoStepIdsWithoutTextLoadNothing) {
  for (UINT id : {33262u, 33272u, 33274u, 33275u, 33276u, 33278u, 33279u, 33280u}) {
    SCOPED_TRACE(id);
    CString text("stale");
    EXPECT_FALSE(text.LoadString(id));
    EXPECT_TRUE(text.IsEmpty());
  }
}
