// Arguments of in-process automation calls: what converts to a typed
// parameter and what is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/ui/framework/ole/OleAutomation.h"

namespace {

TEST(OleAutomation, DoublesBecomeIntegersRoundedHalfToEvenWithinRange) {
  const struct {
    double value;
    HRESULT expected;
    // The range is checked on the rounded value: 2147483647.6 would become 2147483648, one too
    // many for a LONG. The halves show the rounding, with 2.5 going down to 2 and 3.5 up to 4,
    // each to the even neighbour.
    LONG result;
  } cases[] = {
      {2.5, S_OK, 2},
      {3.5, S_OK, 4},
      {-2.5, S_OK, -2},
      {2.4999, S_OK, 2},
      {2147483647.0, S_OK, 2147483647},
      {-2147483648.0, S_OK, -2147483647 - 1},
      {2147483647.6, DISP_E_OVERFLOW, 0},
      {-2147483649.0, DISP_E_OVERFLOW, 0},
      {std::numeric_limits<double>::infinity(), DISP_E_OVERFLOW, 0},
      {std::nan(""), DISP_E_OVERFLOW, 0},
  };
  for (const auto& c : cases) {
    COleVariant out;
    EXPECT_EQ(ChangeVariantType(COleVariant(c.value), VT_I4, out), c.expected) << c.value;
    if (c.expected == S_OK) {
      EXPECT_EQ(out.vt, VT_I4);
      EXPECT_EQ(out.lVal, c.result) << c.value;
    }
  }
}

TEST(OleAutomation, OnlyNumbersConvertToNumbers) {
  COleVariant out;
  EXPECT_EQ(ChangeVariantType(COleVariant(LONG{-7}), VT_R8, out), S_OK);
  EXPECT_EQ(out.vt, VT_R8);
  EXPECT_EQ(out.dblVal, -7.0);
  // The text is not parsed, although it spells a number.
  EXPECT_EQ(ChangeVariantType(COleVariant(CString("7")), VT_R8, out), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(ChangeVariantType(COleVariant(), VT_I4, out), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(ChangeVariantType(COleVariant(1.0), VT_BSTR, out), DISP_E_TYPEMISMATCH);
}

// The handler sees converted arguments and its answer takes the declared
// result type; a refused call never reaches it.
TEST(OleAutomation, TheTableConvertsArgumentsAndResult) {
  CDispatchTable table;
  int calls = 0;
  // The parameter is declared VT_R8, so the handler can read dblVal without checking the type,
  // even when the caller passes a LONG.
  const DISPID half = table.AddMethod("Half", VT_I4, {VT_R8}, [&calls](const std::vector<COleVariant>& arguments) {
    ++calls;
    return COleVariant(arguments[0].dblVal / 2);
  });
  COleVariant result;
  EXPECT_EQ(table.Invoke(half, {COleVariant(LONG{5})}, &result), S_OK);
  EXPECT_EQ(result.vt, VT_I4);
  // 5 arrives as 5.0, the handler returns 2.5, and conversion to VT_I4 rounds that to the even 2.
  EXPECT_EQ(result.lVal, 2);
  EXPECT_EQ(calls, 1);
  // Starts at a value the call cannot mean, so the 0 below proves that the index of the refused
  // argument was written.
  UINT position = 9;
  EXPECT_EQ(table.Invoke(half, {COleVariant(CString("5"))}, &result, &position), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(position, 0u);
  EXPECT_EQ(table.Invoke(half, {}, &result), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(calls, 1);
  // The result held 2 after the first call; a refused call leaves it empty and not stale.
  EXPECT_EQ(result.vt, VT_EMPTY);
}

}  // namespace
