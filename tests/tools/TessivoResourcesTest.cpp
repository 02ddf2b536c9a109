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
      {33309, "Add Text Note"},
      {33310, "Edit Text Note"},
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

// Step names the undo table picks by id alone: the general names of kinds no
// operation records, and the entries of the delete-row steps, which exist
// with an empty text so that their Undo item reads "&Undo " alone.
TEST_F(TessivoResources, UndoStepIdsPickedByKind) {
  const struct {
    UINT id;
    const char* text;
  } cases[] = {
      {33262, "Reverse Ends"}, {33274, ""}, {33275, ""}, {33276, ""},
      {33272, "Edit Object"},  {33278, "Edit Object"}, {33279, "Edit Object"}, {33280, "Edit Object"},
  };
  for (const auto& c : cases) {
    CString text;
    EXPECT_TRUE(text.LoadString(c.id)) << c.id;
    EXPECT_EQ(text, c.text) << c.id;
  }
}
