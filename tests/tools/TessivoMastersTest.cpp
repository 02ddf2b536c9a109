// The tessivo-masters program: the same library bytes on every run, and the
// place and cause of a description it cannot read.
#include <gtest/gtest.h>

#include "platform/shell/Resources.h"
#include "resources/resource.h"
#include "tests/support/TreePaths.h"
#include "tests/tools/ToolRunFixture.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The big-endian word at a PNG's offset: width at 16, height at 20.
unsigned TessivoMastersPngWord(const std::string& png, std::size_t at) {
  return (static_cast<unsigned>(static_cast<unsigned char>(png[at])) << 24) |
         (static_cast<unsigned>(static_cast<unsigned char>(png[at + 1])) << 16) |
         (static_cast<unsigned>(static_cast<unsigned char>(png[at + 2])) << 8) |
         static_cast<unsigned>(static_cast<unsigned char>(png[at + 3]));
}

class TessivoMasters : public ToolRunTest {
 protected:
  TessivoMasters() : ToolRunTest("tessivo-masters") {}

  // Builds the library of the description into output; the exit status.
  int Build(const fs::path& description, const fs::path& output) const {
    return RunTool("'" + std::string(treepaths::MastersTool()) + "' '" + description.string() + "' '" + output.string() + "'");
  }
};

}  // namespace

// Two runs over each shipped description give the file the build made, to
// the byte: nothing of a run (memory, time, order) leaks into it.
TEST_F(TessivoMasters, ShippedDescriptionsGiveTheSameBytesOnEveryRun) {
  for (const char* name : {"Branches", "Codes", "Special", "0"}) {
    SCOPED_TRACE(name);
    const std::string description = treepaths::ResourceFolder() + "/" + name + ".masters";
    const fs::path first = m_dir / "first" / (std::string(name) + ".pxl");
    const fs::path second = m_dir / (std::string(name) + "-second.pxl");
    ASSERT_EQ(0, Build(description, first)) << Errors();
    ASSERT_EQ(0, Build(description, second)) << Errors();
    const std::string bytes = Read(first);
    EXPECT_GT(bytes.size(), 1000u);
    EXPECT_EQ(bytes, Read(second));
    EXPECT_EQ(bytes, Read(treepaths::BranchesFolder() + "/" + name + ".pxl"));
  }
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
      {"font 3 0 \"Arial\"\n", ":1: Arial is font 0 in every built-in library"},
      // A master that breaks a rule of the built-in libraries.
      {"font 0 0 \"Arial\"\nmaster A 2 \"a\"\nshape\n  cell Width 1/0\nend\n", ":4: the formula reads #ERROR!: 1/0"},
      {"font 0 0 \"Arial\"\nmaster A 2 \"a\"\nshape\n  cell Width =Sheet.1!Width\nend\n", ":4: a formula names another sheet"},
      {"font 0 0 \"Arial\"\nmaster A 2 \"a\"\ngroup\n  shape\n    lock 32\n", ":5: a master is never locked against delete"},
      {"master A 2 \"a\"\nshape\n  text 10 0 1 \"x\"\nend\n", ":1: a text run names font 0, which no font statement gives"},
      {"font 0 0 \"Arial\"\nmaster A 2 \"a\"\nshape\n  section open\n    start 0 0\n    lineto 1 1\nend\n"
       "master A 2 \"b\"\nshape\nend\n", ":8: a second master named A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const fs::path output = m_dir / "out.pxl";
    EXPECT_EQ(1, Build(Write("bad.masters", c.text), output));
    EXPECT_NE(std::string::npos, Errors().find(c.message)) << Errors();
    EXPECT_FALSE(fs::exists(output));
  }
}

// The symbols bar's strips in the program's resources are the builder's
// drawing of the Codes and Special masters: 47 cells of 18 x 18, in colour
// and in grey. A master changed without the strips drawn again fails here.
TEST_F(TessivoMasters, TheSymbolStripsInTheResourcesAreTheMastersDrawn) {
  const fs::path colour = m_dir / "symbols.png";
  const fs::path grey = m_dir / "symbols_grey.png";
  ASSERT_EQ(0, RunTool("'" + std::string(treepaths::MastersTool()) + "' --strips '" + treepaths::ResourceFolder() +
                       "/Codes.masters' '" + treepaths::ResourceFolder() + "/Special.masters' '" + colour.string() +
                       "' '" + grey.string() + "'"))
      << Errors();
  const std::string drawn = Read(colour);
  // The PNG header's width and height, big-endian after "IHDR".
  ASSERT_GT(drawn.size(), 24u);
  auto word = [&drawn](std::size_t at) {
    return (static_cast<unsigned char>(drawn[at]) << 24) | (static_cast<unsigned char>(drawn[at + 1]) << 16) |
           (static_cast<unsigned char>(drawn[at + 2]) << 8) | static_cast<unsigned char>(drawn[at + 3]);
  };
  EXPECT_EQ(846, word(16));
  EXPECT_EQ(18, word(20));
  EXPECT_EQ(drawn, Read(treepaths::ResourceFolder() + "/bitmaps/symbols.png"));
  EXPECT_EQ(Read(grey), Read(treepaths::ResourceFolder() + "/bitmaps/symbols_grey.png"));
  EXPECT_NE(drawn, Read(grey));
}

// The new-map assistant's branch-form previews in the program's resources
// are the builder's drawing of the built Branches masters: the same bytes
// on every run, 278 x 127 each, every form its own picture, and each one
// drawn on. A master changed without the previews drawn again fails here.
TEST_F(TessivoMasters, TheBranchFormPreviewsInTheResourcesAreTheMastersDrawn) {
  const fs::path first = m_dir / "first";
  const fs::path second = m_dir / "second";
  for (const fs::path& folder : {first, second})
    ASSERT_EQ(0, RunTool("'" + std::string(treepaths::MastersTool()) + "' --previews '" + treepaths::BranchesFolder() +
                         "' '" + folder.string() + "'"))
        << Errors();
  struct TablesInstalled {
    TablesInstalled() { AfxSetResourceTables(&TessivoResourceTables()); }
    ~TablesInstalled() { AfxSetResourceTables(nullptr); }
  } tables;
  std::vector<std::string> drawn;
  for (int form = 0; form < 11; ++form) {
    SCOPED_TRACE(form);
    const std::string name = "branchform_" + std::to_string(form) + ".png";
    const std::string bytes = Read(first / name);
    ASSERT_GT(bytes.size(), 24u);
    EXPECT_EQ(bytes, Read(second / name));
    EXPECT_EQ(bytes, Read(treepaths::ResourceFolder() + "/bitmaps/" + name));
    EXPECT_EQ(278u, TessivoMastersPngWord(bytes, 16));
    EXPECT_EQ(127u, TessivoMastersPngWord(bytes, 20));
    for (const std::string& earlier : drawn) EXPECT_NE(bytes, earlier);
    drawn.push_back(bytes);

    // What the program loads: enough pixels off the white ground to show a
    // map, not a stray dot.
    const ResourceBitmap* picture = AfxFindResourceBitmap(IDB_BRANCH_FORM_CURVED + static_cast<UINT>(form));
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->bytes, 40u + 278u * 127u * 4u);
    int inked = 0;
    for (std::size_t at = 40; at + 4 <= picture->bytes; at += 4)
      if (picture->dib[at] != 255 || picture->dib[at + 1] != 255 || picture->dib[at + 2] != 255) ++inked;
    EXPECT_GT(inked, 278 * 127 / 50);
  }
}
