// Reading and writing the shell's execute commands.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/shell/DdeCommand.h"

namespace {

TEST(ShellDdeCommand, ReadsTheThreeShellCommands) {
  struct Case {
    std::string text;
    DdeVerb verb;
    const char* file;
    const char* printer;
    const char* driver;
    const char* port;
  };
  // Arguments a command does not have are expected as empty strings. The verb is matched without
  // regard to case, and blanks around the tokens are skipped. An empty printer name is accepted,
  // whereas an empty file is refused in the next test.
  const Case cases[] = {
      {R"([open("C:\Maps\a b.pxd")])", DdeVerb::Open, R"(C:\Maps\a b.pxd)", "", "", ""},
      {R"([OPEN("/m/x.pxd")])", DdeVerb::Open, "/m/x.pxd", "", "", ""},
      {R"(  [ print ( "/m/x.pxd" ) ]  )", DdeVerb::Print, "/m/x.pxd", "", "", ""},
      {R"([printto("/m/x.pxd","Laser","winspool","LPT1:")])", DdeVerb::PrintTo, "/m/x.pxd", "Laser", "winspool",
       "LPT1:"},
      {R"([printto("f", "", "d" , "p")])", DdeVerb::PrintTo, "f", "", "d", "p"},
      // Inside quotes, "" is one quote and brackets, commas and parentheses are text.
      {R"([open("/m/say ""hi"", [x]).pxd")])", DdeVerb::Open, R"(/m/say "hi", [x]).pxd)", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<DdeCommand> command = ParseDdeCommand(c.text);
    // The assertion ends the test before an empty optional could be dereferenced below.
    ASSERT_TRUE(command.has_value());
    EXPECT_EQ(command->verb, c.verb);
    EXPECT_STREQ(command->file, c.file);
    EXPECT_STREQ(command->printer, c.printer);
    EXPECT_STREQ(command->driver, c.driver);
    EXPECT_STREQ(command->port, c.port);
  }
}

TEST(ShellDdeCommand, RefusesEverythingElse) {
  // The last entry gives its length of 14 because it contains a zero byte. Built from the plain
  // literal, the string would stop after nine characters and test only a missing bracket.
  const std::string refused[] = {
      "",
      "open(\"/a\")",                    // no brackets
      "[open(\"/a\")",                   // unclosed
      "[open(/a)]",                      // unquoted
      "[open(\"/a)]",                    // unterminated quote
      "[open(\"\")]",                    // no file
      "[open(\"/a\",\"/b\")]",           // too many arguments
      "[printto(\"/a\",\"p\",\"d\")]",   // too few
      "[new(\"/a\")]",                   // another verb
      "[open(\"/a\")][open(\"/b\")]",    // more than one command
      "[open(\"/a\")] rm -rf",           // trailing text
      std::string("[open(\"/a\0b\")]", 14),
  };
  for (const std::string& text : refused) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ParseDdeCommand(text).has_value());
  }
}

TEST(ShellDdeCommand, FormattedCommandsReadBackUnchanged) {
  DdeCommand command;
  command.verb = DdeVerb::PrintTo;
  // The name holds the characters that have a meaning in the syntax, so reading it back works only
  // if the quotes are doubled when written.
  command.file = "/maps/\"quoted\", (odd) [name].pxd";
  command.printer = "Office \"A\"";
  command.driver = "drv";
  // An empty port must still be written as an argument, since printto with three arguments is
  // refused.
  command.port = "";
  CString text = FormatDdeCommand(command);
  std::optional<DdeCommand> back = ParseDdeCommand(static_cast<const char*>(text));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->verb, DdeVerb::PrintTo);
  EXPECT_STREQ(back->file, command.file);
  EXPECT_STREQ(back->printer, command.printer);
  EXPECT_STREQ(back->port, "");

  // The verb is left alone here, so the expected text also shows that a new command starts as
  // Open.
  DdeCommand open;
  open.file = "/a.pxd";
  EXPECT_STREQ(FormatDdeCommand(open), "[open(\"/a.pxd\")]");
}

}  // namespace
