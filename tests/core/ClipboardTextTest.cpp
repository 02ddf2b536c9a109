// Locale charsets and plain text on the clipboard with its locale.
#include <gtest/gtest.h>

#include <optional>

#include "core/ClipboardText.h"
#include "core/IClipboard.h"
#include "platform/base/CodePage.h"

namespace {

// A clipboard kept in memory. Text and locale are optional values, so a test can tell an absent
// format from an empty one, and canOpen and acceptText let it make a single stage of a copy or
// paste fail.
class FakeClipboard : public IClipboard {
 public:
  bool Open(HWND) override {
    // A second Open without a Close in between fails, so an operation that leaves the clipboard
    // open spoils the next one in the same test.
    if (!canOpen || open) return false;
    open = true;
    return true;
  }
  void Close() override { open = false; }
  bool Empty() override {
    text.reset();
    locale.reset();
    return true;
  }
  bool SetTextBlock(HGLOBAL block) override {
    // A refused block is not freed, because it then still belongs to the caller, as with the
    // Windows clipboard.
    if (!acceptText) return false;
    const SIZE_T size = GlobalSize(block);
    const char* bytes = static_cast<const char*>(GlobalLock(block));
    // The block holds the text and its terminator.
    text = size > 0 && bytes[size - 1] == '\0' ? CString(bytes) : CString("unterminated");
    GlobalUnlock(block);
    // Accepting the block takes it over, so it is freed here once its text has been copied.
    GlobalFree(block);
    return true;
  }
  bool SetLocale(LCID l) override {
    locale = l;
    return true;
  }
  bool HasText() const override { return text.has_value(); }
  bool GetText(CString& t) const override {
    if (!text) return false;
    t = *text;
    return true;
  }
  bool GetLocale(LCID& l) const override {
    if (!locale) return false;
    l = *locale;
    return true;
  }

  bool canOpen = true;
  bool acceptText = true;
  bool open = false;
  std::optional<CString> text;
  std::optional<LCID> locale;
};

const HWND kOwner = reinterpret_cast<HWND>(0x10);

class ClipboardText : public ::testing::Test {
 protected:
  // The code under test reaches the clipboard through a global pointer. It has to be put back
  // before the fake, a member of this fixture, is destroyed.
  void SetUp() override { m_previous = SetModelClipboard(&clipboard); }
  void TearDown() override {
    SetModelClipboard(m_previous);
    SetUserLocaleForTesting(0);
  }
  FakeClipboard clipboard;

 private:
  IClipboard* m_previous = nullptr;
};

TEST_F(ClipboardText, LocalesAndCharsetsMapBothWays) {
  // The start value differs from the expected charsets, so a call that answers true without
  // writing the result is noticed.
  BYTE charset = 0xEE;
  EXPECT_TRUE(GetLocaleCharset(0x0411, charset));
  EXPECT_EQ(charset, SHIFTJIS_CHARSET);
  EXPECT_TRUE(GetLocaleCharset(0x0419, charset));
  EXPECT_EQ(charset, RUSSIAN_CHARSET);
  EXPECT_FALSE(GetLocaleCharset(0x7777, charset));

  LCID locale = 0;
  EXPECT_TRUE(GetCharsetLocale(SHIFTJIS_CHARSET, locale));
  EXPECT_EQ(locale, 0x0411u);
  EXPECT_TRUE(GetCharsetLocale(ANSI_CHARSET, locale));
  EXPECT_EQ(locale, 0x0407u);  // the lowest locale of page 1252
  EXPECT_FALSE(GetCharsetLocale(SYMBOL_CHARSET, locale));
}

TEST_F(ClipboardText, CopyPutsTextAndTheCharsetsLocale) {
  // The bytes are Cyrillic letters in code page 1251. They must arrive unchanged, as the locale
  // beside the text tells a reader how to take them.
  const BYTE cyrillic = RUSSIAN_CHARSET;
  ASSERT_TRUE(CopyTextToClipboard(kOwner, "\xcf\xf0\xe8", &cyrillic));
  EXPECT_STREQ(*clipboard.text, "\xcf\xf0\xe8");
  EXPECT_EQ(*clipboard.locale, 0x0419u);
  EXPECT_FALSE(clipboard.open);

  // Without a charset no locale is put. The one from the first copy must be gone too, which shows
  // that a copy empties the clipboard first.
  ASSERT_TRUE(CopyTextToClipboard(kOwner, "plain", nullptr));
  EXPECT_STREQ(*clipboard.text, "plain");
  EXPECT_FALSE(clipboard.locale.has_value());
}

TEST_F(ClipboardText, ACopyThatCannotOpenTheClipboardLeavesItsContent) {
  clipboard.text = CString("kept");
  clipboard.canOpen = false;
  EXPECT_FALSE(CopyTextToClipboard(kOwner, "new", nullptr));
  EXPECT_STREQ(*clipboard.text, "kept");

  // Here the clipboard opens but refuses the text. The copy reports failure and must still close
  // it.
  clipboard.canOpen = true;
  clipboard.acceptText = false;
  EXPECT_FALSE(CopyTextToClipboard(kOwner, "new", nullptr));
  EXPECT_FALSE(clipboard.open);
}

TEST_F(ClipboardText, PasteTakesTheCharsetFromTheLocaleElseTheUsersDefault) {
  clipboard.text = CString("abc");
  clipboard.locale = 0x0411;
  CString text;
  BYTE charset = 0;
  ASSERT_TRUE(GetTextFromClipboard(kOwner, &text, &charset));
  EXPECT_STREQ(text, "abc");
  EXPECT_EQ(charset, SHIFTJIS_CHARSET);
  EXPECT_FALSE(clipboard.open);

  // With no locale beside the text the charset comes from the user's locale, here Greek.
  clipboard.locale.reset();
  SetUserLocaleForTesting(0x0408);
  ASSERT_TRUE(GetTextFromClipboard(kOwner, &text, &charset));
  EXPECT_EQ(charset, GREEK_CHARSET);

  // Null arguments fail even though text is available; the calls after them fail for want of a
  // text and then because the clipboard can't be opened.
  EXPECT_FALSE(GetTextFromClipboard(nullptr, &text, &charset));
  EXPECT_FALSE(GetTextFromClipboard(kOwner, nullptr, &charset));
  clipboard.text.reset();
  EXPECT_FALSE(GetTextFromClipboard(kOwner, &text, nullptr));
  clipboard.text = CString("x");
  clipboard.canOpen = false;
  EXPECT_FALSE(GetTextFromClipboard(kOwner, &text, nullptr));
}

}  // namespace
