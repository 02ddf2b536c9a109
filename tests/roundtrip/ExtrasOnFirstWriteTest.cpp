// Objects make their rarely set fields on the first write of a value other
// than the one they start with: a map played with the map's own commands
// (notes, symbols, numbering, copy and paste, undo among them) reads, saves
// and undoes as the same map played with every object holding them from
// the start.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "objects/mapobject/CMapObject.h"
#include "tests/support/RoundTripSteps.h"
#include "tests/support/TreePaths.h"

namespace {

// Each object's rarely set fields as the object reads them, in tree order;
// made and unmade count the objects that have made them and those that
// have not, named those whose description or name is not empty.
struct ExtrasDump {
  std::string text;
  int made = 0;
  int unmade = 0;
  int named = 0;
};

void DumpExtras(CMapObject* object, ExtrasDump& dump) {
  ++(object->HasExtras() ? dump.made : dump.unmade);
  const CMapObjectExtras& extras = object->PeekExtras();
  if (!extras.m_Description.IsEmpty() || !extras.m_DblClickText.IsEmpty()) ++dump.named;
  char numbers[200];
  std::snprintf(numbers, sizeof numbers, " %d %d %.17g %.17g %.17g %.17g %d %d %d %d %d %d %d", extras.m_DblClickArg,
                extras.m_NextAction, extras.m_DragFrameWidth, extras.m_DragFrameHeight, extras.m_DragFrameOrigin.x,
                extras.m_DragFrameOrigin.y, extras.m_Variables.GetSize(), extras.m_Actions.GetSize(),
                extras.m_pFontMap != nullptr ? 1 : 0, extras.m_ArchiveWord1, extras.m_ArchiveWord2,
                extras.m_HoverMarker, extras.m_ImportIndex);
  dump.text += std::to_string(object->GetObjectId()) + ": [" + extras.m_Description.Str() + "] [" +
               extras.m_DblClickText.Str() + "]" + numbers + "\n";
  for (int i = 0; i < object->GetMemberCount(); ++i)
    if (CMapObject* member = object->GetMember(i)) DumpExtras(member, dump);
}

ExtrasDump DumpExtras(CPlexarDoc& document) {
  ExtrasDump dump;
  CDrawing& drawing = document.m_Drawing;
  for (int p = 0; p < drawing.GetPageCount(); ++p)
    if (CMapPage* page = drawing.GetPage(p); page != nullptr && page->GetRootGroup() != nullptr)
      DumpExtras(page->GetRootGroup(), dump);
  return dump;
}

// What one played map shows at the end of the steps and once every step is
// undone: its saved bytes and its objects' rarely set fields.
struct PlayedExtras {
  round_trip::Bytes end;
  ExtrasDump extras;
  round_trip::Bytes undone;
  ExtrasDump undoneExtras;
};

// Every kind of step, those that write the rarely set fields (notes,
// symbols' names, numbering) or copy objects that hold them more often, so
// that a few short runs copy and undo objects with and without them.
std::vector<round_trip::StepKind> NotesAndCopiesOften() {
  std::vector<round_trip::StepKind> kinds = round_trip::DefaultStepKinds();
  for (round_trip::StepKind& kind : kinds) {
    for (const char* often : {"TextNote", "SymbolFromBar", "Numbering", "Clipboard", "Duplicate", "CopyTopic"})
      if (kind.name == often) kind.weight *= 8;
  }
  return kinds;
}

PlayedExtras PlayExtras(std::uint32_t seed, bool madeWhenBuilt) {
  struct Mode {
    explicit Mode(bool made) { CMapObject::SetExtrasMadeWhenBuilt(made); }
    ~Mode() { CMapObject::SetExtrasMadeWhenBuilt(false); }
  } mode(madeWhenBuilt);
  round_trip::MapWindow window(treepaths::BranchesFolder().c_str());
  PlayedExtras played;
  if (!window.Ready()) return played;
  window.m_PicturePath = treepaths::TestData() + "/gdi/dash-gradient.png";
  round_trip::Session session(window);
  session.Kinds() = NotesAndCopiesOften();
  if (session.Play(round_trip::Generate(session.Kinds(), seed, 32)).Failed()) return played;
  CPlexarDoc& document = *session.Document();
  played.end = round_trip::MaskedBytes(document);
  played.extras = DumpExtras(document);
  session.UndoAll();
  played.undone = round_trip::MaskedBytes(document);
  played.undoneExtras = DumpExtras(document);
  return played;
}

TEST(ExtrasOnFirstWrite, ReadSaveCopyAndUndoAsEverPresentOnes) {
  int unmade = 0;
  int made = 0;
  int named = 0;
  for (std::uint32_t seed : {3u, 8u, 19u, 27u, 44u, 58u}) {
    const PlayedExtras lazy = PlayExtras(seed, false);
    const PlayedExtras plain = PlayExtras(seed, true);
    ASSERT_FALSE(plain.end.empty()) << "seed " << seed;
    EXPECT_EQ(plain.extras.unmade, 0) << "seed " << seed;
    EXPECT_TRUE(lazy.end == plain.end) << "seed " << seed << ": "
                                       << round_trip::FirstByteDifference(plain.end, lazy.end);
    EXPECT_EQ(round_trip::FirstDifference(plain.extras.text, lazy.extras.text), "") << "seed " << seed;
    EXPECT_TRUE(lazy.undone == plain.undone)
        << "seed " << seed << ": " << round_trip::FirstByteDifference(plain.undone, lazy.undone);
    EXPECT_EQ(round_trip::FirstDifference(plain.undoneExtras.text, lazy.undoneExtras.text), "") << "seed " << seed;
    unmade += lazy.extras.unmade;
    made += lazy.extras.made;
    named += lazy.extras.named;
  }
  // Both kinds of object, and set values, must have been met, or the
  // comparison proved nothing.
  EXPECT_GT(unmade, 0) << "no object went without its rarely set fields";
  EXPECT_GT(made, 0) << "no object made its rarely set fields";
  EXPECT_GT(named, 0) << "no object was given a description or a name";
}

}  // namespace
