/*
 * Checks that registering a clipboard format name gives it a lasting number from
 * CF_REGISTERED_FIRST up, and that a null or empty name gives 0.
 */
#include "platform/shell/ClipboardFormats.h"

#include <gtest/gtest.h>

TEST(ClipboardFormats, ANameKeepsItsNumberInAnyCase) {
  const UINT first = RegisterClipboardFormat("Tessivo Test Format A");
  const UINT second = RegisterClipboardFormat("Tessivo Test Format B");
  EXPECT_GE(first, CF_REGISTERED_FIRST);
  EXPECT_GE(second, CF_REGISTERED_FIRST);
  EXPECT_NE(first, second);
  // Another name was registered in between, so the earlier number must have been kept.
  EXPECT_EQ(RegisterClipboardFormat("TESSIVO test format a"), first);
  EXPECT_EQ(RegisterClipboardFormat("Tessivo Test Format B"), second);
}

TEST(ClipboardFormats, NoNameHasNoNumber) {
  EXPECT_EQ(RegisterClipboardFormat(nullptr), 0u);
  EXPECT_EQ(RegisterClipboardFormat(""), 0u);
}
