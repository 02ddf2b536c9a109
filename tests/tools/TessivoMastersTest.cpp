// The tessivo-masters program: the same library bytes on every run, and the
// place and cause of a description it cannot read.
#include <gtest/gtest.h>

#include "tests/support/TreePaths.h"
#include "tests/tools/ToolRunFixture.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

class TessivoMasters : public ToolRunTest {
 protected:
  TessivoMasters() : ToolRunTest("tessivo-masters") {}

  // Builds the library of the description into output; the exit status.
  int Build(const fs::path& description, const fs::path& output) const {
    return RunTool("'" + std::string(treepaths::MastersTool()) + "' '" + description.string() + "' '" + output.string() + "'");
  }
};

}  // namespace

// Two runs over the shipped description give the file the build made, to
// the byte: nothing of a run (memory, time, order) leaks into it.
TEST_F(TessivoMasters, ShippedDescriptionGivesTheSameBytesOnEveryRun) {
  const fs::path first = m_dir / "first" / "Branches.pxl";
  const fs::path second = m_dir / "second.pxl";
  ASSERT_EQ(0, Build(treepaths::MastersDescription(), first)) << Errors();
  ASSERT_EQ(0, Build(treepaths::MastersDescription(), second)) << Errors();
  const std::string bytes = Read(first);
  EXPECT_GT(bytes.size(), 1000u);
  EXPECT_EQ(bytes, Read(second));
  EXPECT_EQ(bytes, Read(treepaths::MastersBuilt()));
}

TEST_F(TessivoMasters, UnreadableDescriptionsNameTheLineAndWriteNothing) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"master A 2 \"a\"\nshape\n  frobnicate 1\nend\n", ":3: unknown statement \"frobnicate\""},
      {"master A 2 \"a\"\nshape\n  cell Width _NOSUCH(1\nend\n", ":3: formula does not compile"},
      {"master A 2 \"a\"\nshape\n  cell Width $UNDEFINED\nend\n", ":3: undefined name $UNDEFINED"},
      {"master A 2 \"a\"\nshape\n  cell Depth 4\nend\n", ":3: unknown cell Depth"},
      {"master A 2 \"a\"\ngroup\n  lineto 1 2\nend\n", ":3: only a shape has geometry and text"},
      {"master A 2 \"a\"\nshape\n  section open\n  lineto 1 2\nend\n", ":4: a section begins with start"},
      {"master A 2 \"a\"\nshape\n", "master not closed by end"},
      {"shape\nend\n", ":1: an object outside a master"},
      {"font 0 0 \"Arial\"\nfont 0 0 \"Arial\"\n", ":2: font id given twice"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const fs::path output = m_dir / "out.pxl";
    EXPECT_EQ(1, Build(Write("bad.masters", c.text), output));
    EXPECT_NE(std::string::npos, Errors().find(c.message)) << Errors();
    EXPECT_FALSE(fs::exists(output));
  }
}
