// Objects make their line-end cells on first use: a map played with the
// map's own commands reads, saves and undoes as the same map played with
// every object holding its line ends from the start.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "objects/mapobject/CMapObject.h"
#include "tests/support/RoundTripSteps.h"
#include "tests/support/TreePaths.h"

namespace {

// Each object's line-end cells as the object reads them (value, formula,
// kind and state; for a glue link the value of the cell it names, as handle
// numbers differ from run to run), in tree order; made and unmade count the
// objects that have made theirs and those that have not.
struct LineEndDump {
  std::string text;
  int made = 0;
  int unmade = 0;
};

void DumpCell(std::string& out, const CCell& cell, double value) {
  char number[40];
  std::snprintf(number, sizeof number, " %.17g", value);
  out += number;
  out += " [" + std::string(cell.GetFormula().View()) + "] " + std::to_string(cell.GetKind()) + "/" +
         std::to_string(cell.GetState());
}

void DumpLineEnds(CMapObject* object, LineEndDump& dump) {
  ++(object->HasLineEnds() ? dump.made : dump.unmade);
  const CLineEndCells& ends = object->PeekLineEnds();
  dump.text += std::to_string(object->GetObjectId()) + ":";
  for (const CDoubleCell* cell : {&ends.BeginX, &ends.BeginY, &ends.EndX, &ends.EndY})
    DumpCell(dump.text, *cell, cell->GetValue());
  for (const CLinkCell* cell : {&ends.ConnectBegin, &ends.ConnectBeginY, &ends.ConnectEnd, &ends.ConnectEndY}) {
    const CCell* linked = cell->GetLinkedCell();
    dump.text += linked != nullptr ? " ->" : " -";
    DumpCell(dump.text, *cell, linked != nullptr ? linked->GetDouble() : 0.0);
  }
  dump.text += "\n";
  for (int i = 0; i < object->GetMemberCount(); ++i)
    if (CMapObject* member = object->GetMember(i)) DumpLineEnds(member, dump);
}

// What one played map shows at the end of the steps and once every step is
// undone: its saved bytes and its line-end cells.
struct Played {
  round_trip::Bytes end;
  LineEndDump ends;
  round_trip::Bytes undone;
  LineEndDump undoneEnds;
};

LineEndDump DumpLineEnds(CPlexarDoc& document) {
  LineEndDump dump;
  CDrawing& drawing = document.m_Drawing;
  for (int p = 0; p < drawing.GetPageCount(); ++p)
    if (CMapPage* page = drawing.GetPage(p); page != nullptr && page->GetRootGroup() != nullptr)
      DumpLineEnds(page->GetRootGroup(), dump);
  return dump;
}

Played Play(std::uint32_t seed, bool madeWhenBuilt) {
  struct Mode {
    explicit Mode(bool made) { CMapObject::SetLineEndsMadeWhenBuilt(made); }
    ~Mode() { CMapObject::SetLineEndsMadeWhenBuilt(false); }
  } mode(madeWhenBuilt);
  round_trip::MapWindow window(treepaths::BranchesFolder().c_str());
  Played played;
  if (!window.Ready()) return played;
  window.m_PicturePath = treepaths::TestData() + "/gdi/dash-gradient.png";
  round_trip::Session session(window);
  session.Kinds() = round_trip::DefaultStepKinds();
  if (session.Play(round_trip::Generate(session.Kinds(), seed, 24)).Failed()) return played;
  CPlexarDoc& document = *session.Document();
  played.end = round_trip::MaskedBytes(document);
  played.ends = DumpLineEnds(document);
  session.UndoAll();
  played.undone = round_trip::MaskedBytes(document);
  played.undoneEnds = DumpLineEnds(document);
  return played;
}

TEST(LineEndsOnFirstUse, ReadSaveAndUndoAsEverPresentOnes) {
  int unmade = 0;
  int made = 0;
  for (std::uint32_t seed : {5u, 12u, 27u, 33u, 41u}) {
    const Played lazy = Play(seed, false);
    const Played plain = Play(seed, true);
    ASSERT_FALSE(plain.end.empty()) << "seed " << seed;
    EXPECT_EQ(plain.ends.unmade, 0) << "seed " << seed;
    EXPECT_TRUE(lazy.end == plain.end) << "seed " << seed << ": "
                                       << round_trip::FirstByteDifference(plain.end, lazy.end);
    EXPECT_EQ(round_trip::FirstDifference(plain.ends.text, lazy.ends.text), "") << "seed " << seed;
    EXPECT_TRUE(lazy.undone == plain.undone)
        << "seed " << seed << ": " << round_trip::FirstByteDifference(plain.undone, lazy.undone);
    EXPECT_EQ(round_trip::FirstDifference(plain.undoneEnds.text, lazy.undoneEnds.text), "") << "seed " << seed;
    unmade += lazy.ends.unmade;
    made += lazy.ends.made;
  }
  // Both kinds must have been met, or the comparison proved nothing.
  EXPECT_GT(unmade, 0) << "no object went without line ends";
  EXPECT_GT(made, 0) << "no object made its line ends";
}

}  // namespace
