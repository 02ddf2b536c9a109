#include <gtest/gtest.h>

#include "core/ElementTypes.h"

TEST(ElementTypes, MasterTableNamesEachBranchForm) {
  EXPECT_STREQ(element_type::BranchMasterName(3), "MainBranchCurved");
  EXPECT_EQ(element_type::BranchMasterName(19), nullptr);
  EXPECT_EQ(element_type::BranchMasterName(-1), nullptr);
  EXPECT_EQ(element_type::BranchMasterType("Relationship"), 21);
  EXPECT_EQ(element_type::BranchMasterType("relationship"), -1);
}
