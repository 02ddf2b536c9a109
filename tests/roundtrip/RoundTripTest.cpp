// Sequences of the map's own commands played into a real map window, each
// of which must undo to its first bytes, redo to its last and survive a
// save and an open unchanged: a fixed set of seeds, a replay of any seed
// from the environment, the harness's own check on a planted fault, and the
// faults it found, each under the name of what it broke.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "tests/support/RoundTripSteps.h"
#include "tests/support/TreePaths.h"
#include "tests/support/ShapeScene.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/common_interface_defs.h>
#define ROUNDTRIP_HAS_SANITIZER 1
#endif
#endif

namespace {

using round_trip::Session;
using round_trip::Step;
using round_trip::Steps;

// Steps per generated sequence.
constexpr int kSequenceLength = 24;

// What runs now, said again if a sanitizer ends the process mid-sequence.
std::string& Running() {
  static std::string running;
  return running;
}

class RoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef ROUNDTRIP_HAS_SANITIZER
    __sanitizer_set_death_callback([] {
      std::fprintf(stderr, "round trip: the sanitizer stopped %s\n", Running().c_str());
    });
#endif
    m_window = std::make_unique<round_trip::MapWindow>(treepaths::BranchesFolder().c_str());
    ASSERT_TRUE(m_window->Ready());
    m_window->m_PicturePath = treepaths::TestData() + "/gdi/dash-gradient.png";
    m_window->m_ProgramFolder = treepaths::ProgramFolder();
    m_session = std::make_unique<Session>(*m_window);
    m_session->Kinds() = round_trip::DefaultStepKinds();
  }
  void TearDown() override {
    m_session.reset();
    m_window.reset();
#ifdef ROUNDTRIP_HAS_SANITIZER
    __sanitizer_set_death_callback(nullptr);
#endif
  }

  // Plays steps; on a failure shrinks them and reports the shortest list.
  void ExpectRoundTrip(const Steps& steps, const std::string& origin) {
    Running() = origin + " " + round_trip::Describe(steps);
    const Session::Failure failure = m_session->Run(steps);
    if (failure.Failed()) {
      const Steps shortest = round_trip::Minimise(*m_session, steps, failure.check);
      const Session::Failure again = m_session->Run(shortest);
      ADD_FAILURE() << origin << ": " << failure.check << " failed\n"
                    << failure.detail << "\nshortest step list (" << again.check << "):\n"
                    << round_trip::Describe(shortest) << "\n"
                    << again.detail;
    }
    Running().clear();
  }
  void ExpectSeed(std::uint32_t seed, int length = kSequenceLength) {
    ExpectRoundTrip(round_trip::Generate(m_session->Kinds(), seed, length),
                    "seed " + std::to_string(seed) + " (replay with ROUNDTRIP_SEED=" + std::to_string(seed) + ")");
  }

  // ROUNDTRIP_WITHOUT=Kind,Kind leaves kinds out of generated sequences,
  // to look at the others while a known fault of those is open.
  void LeaveOutTheKindsTheEnvironmentNames() {
    const char* without = std::getenv("ROUNDTRIP_WITHOUT");
    if (without == nullptr) return;
    for (round_trip::StepKind& kind : m_session->Kinds())
      if (("," + std::string(without) + ",").find("," + kind.name + ",") != std::string::npos) kind.weight = 0;
  }

  // The native bytes of a map file opened with every page shown.
  round_trip::Bytes OpenShowAndSave(const std::string& path) {
    CPlexarDoc* document = m_window->OpenFile(path);
    if (document == nullptr) return round_trip::Bytes();
    m_session->ShowEveryPage(*document);
    round_trip::Bytes bytes = round_trip::NativeBytes(*document);
    document->OnCloseDocument();
    m_session->Pump();
    return bytes;
  }

  std::unique_ptr<round_trip::MapWindow> m_window;
  std::unique_ptr<Session> m_session;
};

// ---- The fixed seed set ----

class RoundTripSeeds : public RoundTrip, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(RoundTripSeeds, UndoRedoAndReopenGiveTheSameDocument) { ExpectSeed(GetParam()); }

// A few minutes on two cores under the sanitizers. The set holds the first
// ones chosen, those that found a fault since, and a few of the later ones.
// A new step kind changes every seed's sequence, so the set is chosen again
// when one is added. With the symbols bar, typing into free shapes and Send
// to New Page drawn, every seed of 1-500 passes but 499 (a redo that gives
// a zero-width topic's member a plain origin where the step left a
// proportional one); the set is seeds 1-50, and 62, 68, 70, 72, 89, 91 and
// 253, which found faults mended since.
INSTANTIATE_TEST_SUITE_P(Fixed, RoundTripSeeds,
                         ::testing::Values<std::uint32_t>(
                             1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
                             25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46,
                             47, 48, 49, 50, 62, 68, 70, 72, 89, 91, 253));

// ROUNDTRIP_SEED=n (and ROUNDTRIP_LENGTH=m) plays one seed again.
TEST_F(RoundTrip, ReplayOfTheSeedTheEnvironmentNames) {
  const char* seed = std::getenv("ROUNDTRIP_SEED");
  if (seed == nullptr) GTEST_SKIP() << "ROUNDTRIP_SEED is not set";
  const char* length = std::getenv("ROUNDTRIP_LENGTH");
  LeaveOutTheKindsTheEnvironmentNames();
  ExpectSeed(static_cast<std::uint32_t>(std::strtoul(seed, nullptr, 10)),
             length != nullptr ? std::atoi(length) : kSequenceLength);
}

// ROUNDTRIP_STEPS="Kind,a,b;Kind,a,b" plays one step list, as a failure
// prints it, without shrinking; ROUNDTRIP_DUMP=1 prints the played model.
TEST_F(RoundTrip, ReplayOfTheStepsTheEnvironmentNames) {
  const char* text = std::getenv("ROUNDTRIP_STEPS");
  if (text == nullptr) GTEST_SKIP() << "ROUNDTRIP_STEPS is not set";
  Steps steps;
  std::string rest = text;
  while (!rest.empty()) {
    const std::size_t end = rest.find(';');
    const std::string one = rest.substr(0, end);
    rest = end == std::string::npos ? "" : rest.substr(end + 1);
    const std::size_t first = one.find(',');
    const std::size_t second = one.find(',', first + 1);
    ASSERT_NE(second, std::string::npos) << "not Kind,a,b: " << one;
    steps.push_back({one.substr(0, first), std::atoi(one.substr(first + 1).c_str()),
                     std::atoi(one.substr(second + 1).c_str())});
  }
  if (std::getenv("ROUNDTRIP_DUMP") != nullptr) {
    ASSERT_FALSE(m_session->Play(steps).Failed());
    std::printf("%s\n", round_trip::DumpModel(*m_session->Document()).c_str());
    m_session->Close();
  }
  const Session::Failure failure = m_session->Run(steps);
  EXPECT_FALSE(failure.Failed()) << failure.check << " failed\n" << failure.detail;
}

// ROUNDTRIP_SURVEY=n plays seeds 1..n and prints the check each fails,
// without shrinking: how the seed set was chosen.
TEST_F(RoundTrip, DISABLED_Survey) {
  const char* count = std::getenv("ROUNDTRIP_SURVEY");
  const int seeds = count != nullptr ? std::atoi(count) : 40;
  LeaveOutTheKindsTheEnvironmentNames();
  const int first = std::getenv("ROUNDTRIP_FIRST") != nullptr ? std::atoi(std::getenv("ROUNDTRIP_FIRST")) : 1;
  for (int seed = first; seed < first + seeds; ++seed) {
    const Session::Failure failure = m_session->Run(round_trip::Generate(m_session->Kinds(), seed, kSequenceLength));
    std::printf("seed %d: %s\n", seed, failure.Failed() ? (failure.check + ": " + failure.detail).c_str() : "passes");
    std::fflush(stdout);
  }
}

// ---- The harness itself ----

// A step whose undo leaves one cell out: the theme's width goes through
// the undo record, its pin does not.
bool PlantedFault(Session& s, const Step&) {
  CMapObject* theme = s.Pick(0);
  if (theme == nullptr) return false;
  CPlexarDoc* document = s.Document();
  document->BeginUndoStep();
  theme->ClearCellFormulaSetValue(&theme->m_Cells.Width, theme->m_Cells.Width.GetValue() + 30);
  shape_scene::SetPlain(theme->m_Cells.OriginX, theme->m_Cells.OriginX.GetValue() + 50);
  document->EndUndoStep();
  return true;
}

TEST_F(RoundTrip, APlantedUndoThatSkipsACellIsReportedAndShrunkToItsStep) {
  m_session->Kinds().push_back({"PlantedSkipCell", 0, PlantedFault});
  Steps steps = {{"TypeText", 0, 1}, {"MoveTopic", 0, 30}, {"TypeText", 0, 2},
                 {"PlantedSkipCell", 0, 0}, {"TypeText", 0, 5}, {"Undo", 0, 0}};
  const Session::Failure failure = m_session->Run(steps);
  ASSERT_EQ(failure.check, "undo bytes") << failure.detail;
  const Steps shortest = round_trip::Minimise(*m_session, steps, failure.check);
  EXPECT_EQ(shortest, (Steps{{"PlantedSkipCell", 0, 0}})) << round_trip::Describe(shortest);
}

// The kinds of the rest of the map's commands each change what the
// document saves where they have something to act on.
class RoundTripLaterSteps : public RoundTrip {
 public:
  // Each case played after the start changes what the document saves, as
  // does every step of the start.
  static void ExpectEachChangesTheDocument(Session& session, const Steps& start, const std::vector<Steps>& cases) {
    for (const Steps& tail : cases) {
      Steps steps = start;
      steps.insert(steps.end(), tail.begin(), tail.end());
      const Session::Failure failure = session.Play(steps);
      ASSERT_FALSE(failure.Failed()) << failure.check << ": " << failure.detail;
      const std::vector<Session::StepEffect>& effects = session.Effects();
      ASSERT_EQ(effects.size(), steps.size());
      for (std::size_t i = 0; i < effects.size(); ++i)
        EXPECT_EQ(effects[i], Session::StepEffect::Changed)
            << "step " << i << " of " << round_trip::Describe(steps)
            << (effects[i] == Session::StepEffect::NotApplied ? " was not applied" : " changed nothing");
      session.Close();
    }
  }

 protected:
  void ExpectEachChangesTheDocument(const std::vector<Steps>& cases) {
    // Two main topics, one with a sub-topic, and two rectangles.
    const Steps start = {{"AddMainTopic", 0, 1}, {"AddMainTopic", 0, 3}, {"AddSubtopic", 2, 1},
                         {"Rectangle", 0, 0},    {"Rectangle", 5, 3}};
    ExpectEachChangesTheDocument(*m_session, start, cases);
  }
};

// Every common step, played where it has something to act on, changes
// what the document saves: a step that silently misses (a drag that never
// meets its topic, a command its handler ignores) would let a sequence
// pass without testing what it names.
TEST_F(RoundTrip, TheCommonStepsChangeTheDocument) {
  // The first topic with two main topics, the second with a sub-topic.
  const Steps start = {{"AddMainTopic", 0, 1}, {"AddMainTopic", 0, 3}, {"AddSubtopic", 2, 1}};
  const std::vector<Steps> cases = {
      {{"AddMainTopic", 0, 1}},
      {{"AddSubtopic", 1, 1}},
      {{"AddSibling", 1, 1}},
      {{"TypeText", 1, 1}},
      {{"TypeText", 0, 2}},
      {{"FormatText", 1, 0}},
      {{"FormatText", 1, 1}},
      {{"Delete", 0, 0}},
      {{"RemoveTopic", 1, 0}},
      {{"DeleteSelection", 0, 1}},
      {{"MoveTopic", 0, 30}},
      {{"DropOnTopic", 1, 2}},
      {{"MoveUp", 1, 0}},
      {{"MoveDown", 0, 0}},
      {{"Indent", 1, 0}},
      {{"AddFreeTopic", 0, 1}},
      {{"AddMainTopic", 0, 1}, {"Undo", 0, 0}},
      {{"AddMainTopic", 0, 1}, {"Undo", 0, 0}, {"Redo", 0, 0}},
      {{"UnderlineOrSize", 1, 0}},
      {{"UnderlineOrSize", 1, 1}},
      {{"Stacking", 1, 1}},
      {{"Clipboard", 1, 0}},
      {{"Clipboard", 1, 1}},
      {{"Clipboard", 1, 2}},
      {{"Duplicate", 1, 0}},
      {{"ArrangeMap", 0, 1}},
      {{"BranchOrder", 0, 1}},
      {{"BranchForm", 0, 3}},
      {{"Numbering", 0, 0}},
      {{"Protection", 1, 0}},
      {{"Protection", 1, 13}},
  };
  // Topics neither rotate, flip nor group: FlipOrRotate and GroupOrUngroup
  // wait for the shapes and pictures that do. Outdent and TurnIntoTheme
  // want a target this start does not make at a fixed place.
  RoundTripLaterSteps::ExpectEachChangesTheDocument(*m_session, start, cases);
}

TEST_F(RoundTripLaterSteps, TopicCommandsChangeTheDocument) {
  ExpectEachChangesTheDocument({
      {{"SecondFont", 1, 0}},
      {{"SecondFont", 0, 3}},
      {{"MapStyle", 0, 1}},
      {{"Relationship", 1, 2}},
      {{"TextNote", 1, 0}},
      {{"TextNote", 1, 0}, {"TextNote", 1, 1}},
      {{"Hyperlink", 1, 0}},
      {{"Hyperlink", 1, 2}},
      {{"Hyperlink", 1, 4}},
      {{"Hyperlink", 1, 6}},
      {{"Hyperlink", 1, 8}},
      {{"Hyperlink", 1, 10}},
      {{"Hyperlink", 1, 12}},
      {{"Hyperlink", 1, 14}},
      {{"Hyperlink", 1, 0}, {"Hyperlink", 1, 1}},
      {{"Preset", 1, 0}},
      {{"Preset", 1, 13}},
      {{"PasteText", 0, 0}},
      {{"PasteText", 1, 3}},
      {{"TextProperties", 1, 0}},
      {{"TextProperties", 0, 5}},
      {{"FormatMap", 0, 0}},
      {{"FormatMap", 0, 10}},
      {{"LineProperties", 1, 0}},
      {{"LineProperties", 0, 7}},
      {{"FillShadow", 1, 0}},
      {{"FillShadow", 1, 41}},
      {{"DocumentProperties", 0, 0}},
      {{"DocumentProperties", 0, 1}},
      {{"DocumentProperties", 0, 2}},
      {{"GridProperties", 0, 0}},
      {{"GridProperties", 0, 5}},
  });
}

// The outline window's editing, Find and Replace, the Branch Wizard and
// the Solution Assistant's map.
TEST_F(RoundTripLaterSteps, OutlineFindAndBuilderCommandsChangeTheDocument) {
  ExpectEachChangesTheDocument({
      {{"Outline", 2, 0}},
      {{"Outline", 2, 4}},
      // A rectangle turned into the theme, two topics added to it by the
      // wizard, the second indented under the first and outdented again.
      {{"Outline", 0, 3}, {"BranchWizard", 0, 1}, {"Outline", 2, 1}},
      {{"Outline", 0, 3}, {"BranchWizard", 0, 1}, {"Outline", 2, 1}, {"Outline", 2, 2}},
      {{"Outline", 2, 3}},
      {{"FindReplace", 1, 0}},
      {{"FindReplace", 1, 3}},
      {{"FindReplace", 1, 7}},
      {{"BranchWizard", 1, 0}},
      {{"BranchWizard", 0, 1}},
      {{"SolutionMap", 0, 0}},
      {{"SolutionMap", 0, 7}},
  });
}

TEST_F(RoundTripLaterSteps, PageAndShapeCommandsChangeTheDocument) {
  ExpectEachChangesTheDocument({
      {{"AddPage", 0, 0}},
      {{"AddPage", 0, 1}},
      {{"AddPage", 0, 0}, {"DeletePage", 0, 1}},
      {{"AddPage", 0, 0}, {"DeletePage", 1, 0}},
      {{"AddPage", 0, 1}, {"ReorderPages", 0, 0}},
      {{"AddPage", 0, 0}, {"AddPage", 0, 1}, {"ReorderPages", 1, 1}},
      {{"Picture", 0, 0}},
      {{"Preset", 0, 61}},
      {{"Rectangle", 2, 7}},
      {{"ShapeFlipOrRotate", 0, 0}},
      {{"ShapeFlipOrRotate", 1, 1}},
      {{"ShapeFlipOrRotate", 0, 2}},
      {{"ShapeFlipOrRotate", 1, 3}},
      {{"ShapeStacking", 0, 0}},
      {{"ShapeStacking", 1, 1}},
      {{"ShapeGroup", 0, 2}},
      {{"ShapeGroup", 0, 2}, {"ShapeGroup", 0, 1}},
  });
}

// The symbols bar's click (in the map and in the outline window), a library
// item dragged onto the map and Change Central Theme Image.
TEST_F(RoundTripLaterSteps, SymbolLibraryAndThemeImageCommandsChangeTheDocument) {
  ExpectEachChangesTheDocument({
      {{"SymbolFromBar", 1, 0}},
      {{"SymbolFromBar", 1, 0}, {"SymbolFromBar", 1, 0}},
      {{"SymbolFromBar", 0, 3}, {"SymbolFromBar", 1, 3}, {"SymbolFromBar", 0, 3}},
      {{"Outline", 2, 3}, {"SymbolFromBar", 1, 46 + 7}},
      {{"LibraryItemOntoMap", 0, 0}},
      {{"LibraryItemOntoMap", 3, 1}},
      {{"LibraryItemOntoMap", 5, 12}},
      {{"CentralThemeImage", 0, 0}},
      {{"CentralThemeImage", 0, 1}, {"CentralThemeImage", 0, 2}},
  });
}

// Text typed into a free shape by each way a user opens its edit, and
// Send to New Page on one topic and on two selected: each changes what the
// document saves, and the typed text is the shape's.
TEST_F(RoundTripLaterSteps, TypingIntoAShapeAndSendToNewPageChangeTheDocument) {
  ExpectEachChangesTheDocument({
      {{"TypeIntoShape", 0, 0}},
      {{"TypeIntoShape", 1, 1}},
      {{"TypeIntoShape", 0, 2}},
      {{"TypeIntoShape", 1, 4}},
      {{"TypeIntoShape", 0, 6}, {"TypeIntoShape", 0, 3}},
      {{"SendToNewPage", 2, 0}},
      {{"SendToNewPage", 1, 3}},
  });
  // A page with no free shape gets a rectangle, or a text box typed into
  // as its drag opens it.
  RoundTripLaterSteps::ExpectEachChangesTheDocument(*m_session, {{"AddMainTopic", 0, 1}},
                                                    {{{"TypeIntoShape", 0, 1}}, {{"TypeIntoShape", 0, 12}}});
  struct Case {
    Steps steps;
    const char* text;
  };
  const Case cases[] = {
      {{{"Rectangle", 0, 0}, {"TypeIntoShape", 0, 0}}, "Plan"},
      {{{"Rectangle", 0, 0}, {"TypeIntoShape", 0, 13}}, "Budget review"},
      {{{"Rectangle", 0, 0}, {"TypeIntoShape", 0, 38}}, "Q3 figures"},
      {{{"Rectangle", 0, 0}, {"TypeIntoShape", 0, 1}, {"TypeIntoShape", 0, 40}}, "PlanQ3 figures"},
      {{{"TypeIntoShape", 0, 12}}, "Budget review"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(round_trip::Describe(c.steps));
    ASSERT_FALSE(m_session->Play(c.steps).Failed());
    CMapObject* shape = m_session->PickShape(0);
    ASSERT_NE(shape, nullptr);
    EXPECT_STREQ(static_cast<const char*>(shape->GetText()), c.text);
    m_session->Close();
  }
}

// A library item and a new theme image undo, redo and reopen to the same
// document; the image also with a free shape on the page, whose references
// once kept the image's freed text runs.
TEST_F(RoundTrip, LibraryItemAndThemeImageStepsRoundTrip) {
  const Steps start = {{"AddMainTopic", 0, 1}, {"AddMainTopic", 0, 3}, {"AddSubtopic", 2, 1}};
  for (const Steps& tail : std::vector<Steps>{
           {{"LibraryItemOntoMap", 0, 0}, {"LibraryItemOntoMap", 3, 1}, {"Undo", 0, 0}},
           {{"LibraryItemOntoMap", 2, 9}, {"DeleteSelection", 0, 1}},
           {{"CentralThemeImage", 0, 1}, {"AddMainTopic", 0, 1}, {"CentralThemeImage", 0, 0}},
           {{"Rectangle", 0, 0}, {"CentralThemeImage", 0, 0}, {"Undo", 0, 0}, {"Redo", 0, 0}},
       }) {
    Steps steps = start;
    steps.insert(steps.end(), tail.begin(), tail.end());
    ExpectRoundTrip(steps, "library item and theme image");
  }
}

// A symbol added from the symbols bar came back from Redo with its
// position rewritten: the pin's "Parent.Height" became
// "Parent.Height*1.000000" and was marked referenced.
TEST_F(RoundTrip, ASymbolFromTheBarRedoesToTheSameBytes) {
  ExpectRoundTrip({{"AddMainTopic", 0, 1}, {"AddMainTopic", 0, 3}, {"SymbolFromBar", 1, 0}}, "regression");
  ExpectRoundTrip({{"AddMainTopic", 0, 1}, {"Outline", 2, 3}, {"SymbolFromBar", 1, 46 + 7}}, "regression");
}

// Seed 53: a change of branch form carries a topic's symbols to the new
// topic and kept the master's plain height, which the next open wrote on
// the body's height.
TEST_F(RoundTrip, ASymbolCarriedByAChangeOfBranchFormReopensWithItsHeight) {
  ExpectRoundTrip({{"AddMainTopic", 90, 198}, {"AddMainTopic", 100, 134}, {"SymbolFromBar", 142, 16},
                   {"SolutionMap", 42, 190}, {"Undo", 167, 251}, {"BranchForm", 145, 185}},
                  "regression");
}

// A page renamed after an added one keeps its name through a save and an
// open. (The Parts make a rename no undo step: Undo keeps the name.)
TEST_F(RoundTrip, ARenamedPageKeepsItsNameThroughASaveAndAnOpen) {
  m_session->Kinds().push_back({"RenamePage", 0, round_trip::steps::RenamePage});
  ASSERT_FALSE(m_session->Play({{"AddPage", 0, 0}, {"RenamePage", 0, 3}}).Failed());
  ASSERT_EQ(m_session->Effects().back(), Session::StepEffect::Changed);
  const std::string model = round_trip::DumpModel(*m_session->Document());
  EXPECT_NE(model.find("\"Q3 figures\""), std::string::npos) << model.substr(0, 400);
  round_trip::ScratchFolder scratch;
  CPlexarDoc* reopened = m_window->OpenFile(round_trip::WriteFile(round_trip::NativeBytes(*m_session->Document()), scratch));
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(round_trip::FirstDifference(model, round_trip::DumpModel(*reopened)), "");
  reopened->OnCloseDocument();
  m_session->Close();
}

// A palette colour changed in the Color Palette dialog is kept through a
// save and an open.
TEST_F(RoundTrip, AChangedPaletteColourIsKeptThroughASaveAndAnOpen) {
  m_session->Kinds().push_back({"PaletteColor", 0, round_trip::steps::PaletteColor});
  ASSERT_FALSE(m_session->Play({{"AddMainTopic", 0, 1}, {"PaletteColor", 5, 40}}).Failed());
  ASSERT_EQ(m_session->Effects().back(), Session::StepEffect::Changed);
  EXPECT_EQ(m_session->Document()->m_Drawing.GetPaletteColor(5), RGB(40, 24, 215));
  round_trip::ScratchFolder scratch;
  CPlexarDoc* reopened = m_window->OpenFile(round_trip::WriteFile(round_trip::NativeBytes(*m_session->Document()), scratch));
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->m_Drawing.GetPaletteColor(5), RGB(40, 24, 215));
  reopened->OnCloseDocument();
  m_session->Close();
}

// Each later kind alone after the same start: undo, redo and reopen.
TEST_F(RoundTrip, DISABLED_EachLaterKindRoundTrips) {
  const Steps start = {{"AddMainTopic", 0, 1}, {"AddMainTopic", 0, 3}, {"AddSubtopic", 2, 1},
                       {"Rectangle", 0, 0},    {"Rectangle", 5, 3}};
  const char* only = std::getenv("ROUNDTRIP_KIND");
  for (const char* kind : {"SecondFont", "MapStyle", "Relationship", "TextNote", "Hyperlink", "AddPage", "DeletePage",
                           "ReorderPages", "Picture", "Preset", "PasteText", "Rectangle", "ShapeFlipOrRotate", "ShapeStacking",
                           "ShapeGroup"}) {
    if (only != nullptr && std::string(only) != kind) continue;
    for (int b = 0; b < 8; ++b) {
      Steps steps = start;
      if (std::string(kind) == "DeletePage" || std::string(kind) == "ReorderPages") steps.push_back({"AddPage", 0, 0});
      steps.push_back({kind, 1, b});
      const Session::Failure failure = m_session->Run(steps);
      std::printf("%s b %d: %s\n", kind, b, failure.Failed() ? (failure.check + ": " + failure.detail).c_str() : "passes");
      std::fflush(stdout);
    }
  }
}

// A dragged topic's sub-topic keeps its place relative to it once the
// move ends, its frame with its branch; Undo puts both back where they
// stood and Redo moves them again as one step.
TEST_F(RoundTrip, AMovedTopicsSubtreeFollowsIt) {
  const Session::Failure failure =
      m_session->Play({{"AddMainTopic", 0, 1}, {"AddMainTopic", 0, 3}, {"AddSubtopic", 2, 1}});
  ASSERT_FALSE(failure.Failed()) << failure.check << ": " << failure.detail;
  CMapObject* parent = nullptr;
  for (CMapObject* topic : m_session->Topics())
    if (topic->IsBranchTopic() && topic->m_Children.GetSize() > 0) parent = topic;
  ASSERT_NE(parent, nullptr);
  CMapObject* child = parent->m_Children[0];
  const CDoublePoint before = Session::PinOf(parent);
  const CDoublePoint childBefore = Session::PinOf(child);
  const CDoublePoint bodyBefore = Session::BodyOf(child);
  m_session->Select({});
  // Taken by its box: its pin is where its branch leaves its parent.
  const CDoublePoint grip = Session::BodyOf(parent);
  m_session->Drag(grip, CDoublePoint(grip.x + 180, grip.y + 120));
  const CDoublePoint after = Session::PinOf(parent);
  const CDoublePoint childAfter = Session::PinOf(child);
  const CDoublePoint bodyAfter = Session::BodyOf(child);
  ASSERT_GT(std::fabs(after.x - before.x) + std::fabs(after.y - before.y), 1.0) << "the drag never moved the topic";
  EXPECT_NEAR(childAfter.x - after.x, childBefore.x - before.x, 1e-6);
  EXPECT_NEAR(childAfter.y - after.y, childBefore.y - before.y, 1e-6);
  // The branch drawn from the frame moved by the same step, not twice.
  EXPECT_NEAR(bodyAfter.x - bodyBefore.x, after.x - before.x, 1e-6);
  EXPECT_NEAR(bodyAfter.y - bodyBefore.y, after.y - before.y, 1e-6);

  m_session->View()->SendMessage(WM_COMMAND, Session::kUndoCommand, 0);
  m_session->Pump();
  EXPECT_EQ(Session::PinOf(parent).x, before.x);
  EXPECT_EQ(Session::PinOf(parent).y, before.y);
  EXPECT_EQ(Session::PinOf(child).x, childBefore.x);
  EXPECT_EQ(Session::PinOf(child).y, childBefore.y);
  EXPECT_NEAR(Session::BodyOf(child).x, bodyBefore.x, 1e-6);
  EXPECT_NEAR(Session::BodyOf(child).y, bodyBefore.y, 1e-6);
  m_session->View()->SendMessage(WM_COMMAND, Session::kRedoCommand, 0);
  m_session->Pump();
  EXPECT_NEAR(Session::PinOf(child).x, childAfter.x, 1e-6);
  EXPECT_NEAR(Session::PinOf(child).y, childAfter.y, 1e-6);
  m_session->Close();
}

// ---- Faults the harness found ----

// The map's first topic, put on the empty page with Enter: the paths of
// its parts (its branch line is a spline, whose points are kept in page
// units) stood where the master stood in its library, so the bounds and
// the extent saved with them reached back to the page's origin and came
// out otherwise after an undo or an open.
TEST_F(RoundTrip, ANewTopicsPartsAreBoundedWhereTheTopicStands) {
  ASSERT_TRUE(m_session->Open());
  CMapObject* topic = m_session->Pick(0);
  ASSERT_NE(topic, nullptr);
  int checked = 0;
  for (int i = 0; i < topic->GetMemberCount(); ++i) {
    CMapObject* part = topic->GetMember(i);
    if (dynamic_cast<CGroupObject*>(part) != nullptr) continue;
    const CDoublePoint low = *part->GetBoundsCorner1();
    const CDoublePoint high = *part->GetBoundsCorner2();
    part->UpdateGeometry();
    part->ComputeShadowRect();
    EXPECT_EQ(low.x, part->GetBoundsCorner1()->x) << "part " << i;
    EXPECT_EQ(low.y, part->GetBoundsCorner1()->y) << "part " << i;
    EXPECT_EQ(high.x, part->GetBoundsCorner2()->x) << "part " << i;
    EXPECT_EQ(high.y, part->GetBoundsCorner2()->y) << "part " << i;
    ++checked;
  }
  EXPECT_GE(checked, 2);
  m_session->Close();
}

// The page's root group kept the extent its first layout gave it (none,
// on a new map), while a reopened map works it out from the topics, and
// steps that touched it were not undone to it: every sequence failed here
// first, at the root's record.
TEST_F(RoundTrip, ThePageRootsExtentSurvivesASaveAndAnOpen) { ExpectRoundTrip({}, "regression"); }

// Typing into the first topic widened its group's extent, which its
// undo left wide: a group's extent followed its members only where a
// repaint of the group happened to work it out again.
TEST_F(RoundTrip, TypingIntoTheFirstTopicUndoesItsGroupsExtent) { ExpectRoundTrip({{"TypeText", 0, 5}}, "regression"); }

// Typing into the first topic, moving it and undoing did not come back to
// the same bytes.
TEST_F(RoundTrip, TypingMovingAndUndoingTheFirstTopicUndoesToTheSameBytes) {
  ExpectRoundTrip({{"TypeText", 0, 1}, {"MoveTopic", 0, 30}, {"TypeText", 0, 2}, {"TypeText", 0, 5}, {"Undo", 0, 0}},
                  "regression");
}

// Adding a sub-topic under the first topic and undoing it left one value
// of the page root's record changed: its extent, which the step set and
// Undo left (it was the branch line's extent, -4 for 1046, until the
// new topic's paths were worked out where it stands).
TEST_F(RoundTrip, AddingASubtopicUnderTheFirstTopicUndoesToTheSameBytes) {
  ExpectRoundTrip({{"AddSubtopic", 6, 192}}, "regression");
}

// Bold or italic on part of a typed text, undone: the runs came back, but
// the drawing's default style that the command made sticky for new text
// did not, and that default is saved with the map. It is a setting no undo
// record holds, now one of the fields the undo comparison takes as they
// were at the start.
TEST_F(RoundTrip, FormattingPartOfATypedTextUndoesToTheSameBytes) {
  ExpectRoundTrip({{"FormatText", 0, 1}}, "regression");
  ExpectRoundTrip({{"FormatText", 0, 2}}, "regression");
}

// Underline and the size steps on a selected topic, with no edit open.
TEST_F(RoundTrip, UnderlineAndSizeStepsUndoToTheSameBytes) {
  for (int variant = 0; variant < 3; ++variant) ExpectRoundTrip({{"UnderlineOrSize", 0, variant}}, "regression");
}

// Removing the page's last topic left the root's extent where the topic
// had been: nothing asked the page to gather its root again, so only the
// Redo, which refreshes the root itself, came to the empty root's extent.
TEST_F(RoundTrip, RemovingThePagesLastTopicGathersTheRootAgain) {
  ExpectRoundTrip({{"RemoveTopic", 0, 0}}, "regression");
  ExpectRoundTrip({{"AddMainTopic", 0, 1}, {"RemoveTopic", 0, 0}}, "regression");
}

// A topic dragged by its box onto another topic's box hangs under it, and
// that undoes, redoes and reopens. The step took hold of topics by their
// pins, where a branch leaves its parent: every sibling's pin is the same
// point, so the drag went nowhere and re-parented nothing.
TEST_F(RoundTrip, ATopicDroppedOntoAnotherHangsUnderIt) {
  const Steps steps = {{"AddMainTopic", 0, 1}, {"AddMainTopic", 0, 3}, {"AddSubtopic", 2, 1}, {"DropOnTopic", 1, 2}};
  ASSERT_FALSE(m_session->Play(steps).Failed());
  CMapObject* moved = m_session->Pick(1, true);
  CMapObject* target = m_session->Pick(2);
  ASSERT_NE(moved, nullptr);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(moved->GetParent(), target);
  m_session->Close();
}

// Lists that failed before and pass since: glue lost on reopen after a
// deleted main topic, and the root's record longer after undoing the first
// free topic.
TEST_F(RoundTrip, FreeTopicsDeletedOrUndoneSurviveAReopen) {
  ExpectRoundTrip({{"AddFreeTopic", 0, 1}, {"AddMainTopic", 224, 171}, {"Delete", 107, 171}}, "regression");
  ExpectRoundTrip({{"AddFreeTopic", 0, 1}, {"Undo", 0, 0}}, "regression");
}

// Pasting two lines of text gave the text a second paragraph whose
// indents and spacings no measuring formula read, while an open compiles
// the formulas again and registers them: the reopened map saved other
// bytes.
TEST_F(RoundTrip, APastedParagraphIsReadByTheTextMeasuresAsAfterAnOpen) {
  ExpectRoundTrip({{"PasteText", 21, 39}}, "regression");
}

// The same paragraph taken back by Undo and given back by Redo.
TEST_F(RoundTrip, PastingTextAndTypingUndoesToTheSameBytes) {
  ExpectRoundTrip({{"PasteText", 182, 155}, {"TypeText", 1, 178}}, "regression");
}

// A line width preset makes its width the drawing's default outside the
// undo step, as the presets are meant to; its change to the topic undoes.
TEST_F(RoundTrip, ALineWidthPresetUndoesOnTheTopicAndKeepsItsDefault) {
  ExpectRoundTrip({{"Preset", 111, 162}}, "regression");
}

// A topic given another branch form is a clone of the new form's master:
// its formulas were left compiled for the master and unregistered, so the
// body kept the sizes and control values of the master while a redo, which
// binds the topic to the page, worked them out from the topic (and a reopen
// gave the pins "Parent.Width*0.000000" formulas the played map lacked).
TEST_F(RoundTrip, ATopicGivenAnotherBranchFormIsBoundToItsPage) {
  ExpectRoundTrip({{"BranchForm", 246, 143}}, "regression");
}

// A pasted topic placed by the arrangement: its branch's second point was
// given an offset formula written to six decimals while it kept the value
// it had, a few billionths away, which a redo then worked out from the
// formula.
TEST_F(RoundTrip, APlacedBranchPointTakesTheValueOfItsOffsetFormulas) {
  ExpectRoundTrip({{"Picture", 21, 39}, {"Clipboard", 231, 252}}, "regression");
}

// A topic placed a hair above its branch's start holds the offset
// "-0.000000". A layout that moved it and was undone wrote the offset again
// from the point's values, as "0.000000": the same place, other bytes.
TEST_F(RoundTrip, AMoveOfATopicsPlaceUndoneGivesBackANegativeZeroOffsetAsItWasWritten) {
  ASSERT_FALSE(m_session->Play({{"AddMainTopic", 0, 1}, {"AddMainTopic", 0, 3}}).Failed());
  CMapObject* topic = nullptr;
  for (CMapObject* each : m_session->Topics())
    if (each->IsBranchTopic() && each->GetControlRowCount() >= 2 && each->GetParent() != nullptr) topic = each;
  ASSERT_NE(topic, nullptr);
  auto placeAt = [&](double dy) {
    const CControlRow* first = topic->GetControlRow(0);
    CDoublePoint page;
    topic->LocalToWorld(&page, CDoublePoint(topic->GetControlRow(1)->X.GetValue(), first->Y.GetValue() + dy));
    return page;
  };
  auto offsetY = [&] { return std::string(topic->GetControlRow(1)->Y.GetFormula().View()); };
  // Just off the start, on whichever side gives the negative offset in
  // the topic's own frame.
  CPlexarDoc& document = *m_session->Document();
  auto placeAsALayoutDoes = [&](double dy) {
    document.BeginUndoStep();
    topic->MoveControlPointTo(placeAt(dy), 1, true);
    document.EndUndoStep();
    if (CMapPage* page = m_session->View()->GetPageContext()->GetCurrentPage()) page->ApplyPendingUpdates();
  };
  for (const double hair : {1e-9, -1e-9}) {
    placeAsALayoutDoes(hair);
    if (offsetY() == "Controls.Y1+-0.000000") break;
  }
  ASSERT_EQ(offsetY(), "Controls.Y1+-0.000000");
  m_session->Select({});
  const round_trip::Bytes before = round_trip::MaskedBytes(document);

  placeAsALayoutDoes(75);
  ASSERT_NE(offsetY(), "Controls.Y1+-0.000000");
  const round_trip::Bytes moved = round_trip::MaskedBytes(document);

  ASSERT_TRUE(m_session->Command(round_trip::Session::kUndoCommand));
  EXPECT_EQ(offsetY(), "Controls.Y1+-0.000000");
  const round_trip::Bytes undone = round_trip::MaskedBytes(document);
  EXPECT_TRUE(undone == before) << round_trip::FirstByteDifference(before, undone);
  ASSERT_TRUE(m_session->Command(round_trip::Session::kRedoCommand));
  const round_trip::Bytes redone = round_trip::MaskedBytes(document);
  EXPECT_TRUE(redone == moved) << round_trip::FirstByteDifference(moved, redone);
  m_session->Close();
}

// Numbering a new map prepared its page as a page read from a file is
// prepared: every object was bound again and the root's bounds narrowed,
// which no redo or reopen does. A new map's empty page is prepared at once.
TEST_F(RoundTrip, NumberingANewMapLeavesItsPageRootAsARedoDoes) {
  ExpectRoundTrip({{"Picture", 91, 10}, {"Numbering", 15, 146}}, "regression");
}

// Text pasted onto an emptied page becomes a text box the page's root did
// not gather: the root kept the empty page's bounds, saved as they were
// until a redo gathered them.
TEST_F(RoundTrip, TextPastedOntoAnEmptiedPageIsGatheredByTheRoot) {
  ASSERT_FALSE(m_session->Play({{"Clipboard", 155, 251}, {"PasteText", 124, 175}}).Failed());
  CGroupObject* root = m_session->Root();
  ASSERT_EQ(root->GetMemberCount(), 1);
  CMapObject* box = root->GetMember(0);
  EXPECT_LE(root->GetBoundsCorner1()->x, box->GetBoundsCorner1()->x);
  EXPECT_LE(root->GetBoundsCorner1()->y, box->GetBoundsCorner1()->y);
  EXPECT_GE(root->GetBoundsCorner2()->x, box->GetBoundsCorner2()->x);
  EXPECT_GE(root->GetBoundsCorner2()->y, box->GetBoundsCorner2()->y);
  EXPECT_GT(root->m_ExtentRect.right, root->m_ExtentRect.left);
  m_session->Close();
}

// A pasted text box was bounded before its text was laid out: the text,
// which reaches a little below the frame, was left out of the box's
// bounds until a redo read the box back with its laid-out text.
TEST_F(RoundTrip, APastedTextBoxIsBoundedWithItsLaidOutText) {
  ExpectRoundTrip({{"PasteText", 0, 2}}, "regression");
  ExpectRoundTrip({{"Clipboard", 155, 251}, {"PasteText", 124, 175}}, "regression");
}

// Cutting the central theme left its main topic with glue and control
// formulas naming the cut theme, which an open could not read back and
// kept as values: a cut turns the formulas that read a deleted object
// into their values, and Undo gives them back.
TEST_F(RoundTrip, FormulasNamingACutTopicTakeTheirValues) {
  ExpectRoundTrip({{"AddSibling", 142, 12}, {"Clipboard", 101, 5}}, "regression");
}

// Lists that failed before and pass since: a redone sub-topic or main topic
// at another width than it was played, and a glued sub-topic not worked out
// again after a redone text change.
TEST_F(RoundTrip, AddedTopicsAndTheirTextsRedoAsTheyWerePlayed) {
  ExpectRoundTrip({{"AddSubtopic", 20, 248}, {"AddSubtopic", 24, 46}}, "regression");
  ExpectRoundTrip({{"AddFreeTopic", 162, 114}, {"AddMainTopic", 239, 194}}, "regression");
  ExpectRoundTrip({{"AddMainTopic", 181, 215}, {"AddSubtopic", 130, 145}, {"FormatText", 229, 4}}, "regression");
}

// A relationship between two topics lost the glue of both ends on reopen:
// its ends looked for the side middles of the topics' boxes while the page
// was bound, before any box was measured.
TEST_F(RoundTrip, ARelationshipKeepsItsGlueOnReopen) {
  ExpectRoundTrip({{"AddMainTopic", 0, 1}, {"AddMainTopic", 0, 3}, {"Relationship", 1, 2}}, "regression");
  ExpectRoundTrip({{"AddMainTopic", 0, 3}, {"Relationship", 1, 2}}, "regression");
}

// The tests' fixture maps, written by an earlier program whose central
// theme was sized otherwise than its text, opened, shown and saved without
// an edit, and the save opened and saved again: the second save writes the
// first's bytes. The open derives the theme's text size from its text
// again; the text kept the lines of its old width until the first paint,
// so the page's first bounds held two lines where one is drawn, the first
// save stored that extent (bottom 1587.78, and the root's with it) and the
// next open, which found the theme at its new size, saved 1520.59.
TEST_F(RoundTrip, AMapOpenedAndSavedOnceSavesTheSameBytesOnItsNextOpen) {
  std::vector<std::filesystem::path> maps;
  for (const auto& entry : std::filesystem::directory_iterator(treepaths::TestData() + "/maps"))
    if (entry.path().extension() == ".pxd") maps.push_back(entry.path());
  ASSERT_GE(maps.size(), 2u);
  for (const std::filesystem::path& map : maps) {
    SCOPED_TRACE(map.string());
    const round_trip::Bytes saved = OpenShowAndSave(map.string());
    ASSERT_FALSE(saved.empty());
    round_trip::ScratchFolder scratch;
    const round_trip::Bytes again = OpenShowAndSave(round_trip::WriteFile(saved, scratch));
    EXPECT_TRUE(again == saved) << round_trip::FirstByteDifference(saved, again);
  }
}

// The fixture maps, each made by the program from its start template and
// the map's own commands (tests/fixtures/maps/README.md), opened and saved
// without an edit, write what they were read from: a rectangle whose typed
// text wraps, a central theme made from a wider box, a linked text box, a
// topic sent to a new page with its sub-topics, and topics with symbols.
TEST_F(RoundTrip, AnUneditedOpenAndSaveWritesWhatWasRead) {
  std::vector<std::filesystem::path> maps;
  for (const auto& entry : std::filesystem::directory_iterator(treepaths::TestData() + "/maps"))
    if (entry.path().extension() == ".pxd") maps.push_back(entry.path());
  ASSERT_GE(maps.size(), 6u);
  for (const std::filesystem::path& map : maps) {
    SCOPED_TRACE(map.string());
    std::ifstream in(map, std::ios::binary);
    const round_trip::Bytes read((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const round_trip::Bytes saved = OpenShowAndSave(map.string());
    ASSERT_FALSE(saved.empty());
    EXPECT_TRUE(saved == read) << round_trip::FirstByteDifference(read, saved);
  }
}

// A text typed into a drawn rectangle wraps past its bottom, and the
// rectangle's bounds grow with it; nothing asked for the page's layout, so
// the page's root kept the rectangle's old bounds, which the save wrote
// and the next open gathered again.
TEST_F(RoundTrip, ATextWrappingPastItsRectangleWidensThePageItIsSavedWith) {
  ExpectRoundTrip({{"Rectangle", 0, 0}, {"TypeIntoShape", 0, 7}}, "regression");
}

// Send to New Page took the topic's sub-topics off its page outside a
// batch, so the page was not laid out again: its root's bounds still
// reached the sub-topic that went past the page's edge, which the save
// wrote and a redo or an open gathered smaller.
TEST_F(RoundTrip, TopicsSentToANewPageLeaveTheirPageLaidOutWithoutThem) {
  ExpectRoundTrip({{"AddSubtopic", 1, 10}, {"AddSubtopic", 1, 10}, {"SendToNewPage", 2, 0}}, "regression");
}

// Seed 68 with Send to New Page drawn: the new page moved before the
// first by Reorder. Its theme's link names the first page by its id, which
// an open gives again by place (the file keeps places): the link reopens to
// the same page under another id, which the model compared as a change.
TEST_F(RoundTrip, APageLinkToAPageReorderedPastAnotherReopensToTheSamePage) {
  ExpectRoundTrip({{"SendToNewPage", 177, 213}, {"ReorderPages", 215, 74}}, "regression");
}

// Seeds 72 and 91 with Send to New Page drawn: numbering on the new page.
// Redo put the page back with its object ids rebuilt, which raised its id
// mark over the ids the undone numbering had given up, so the redone marks
// took new ids and the map saved other ids than the played one.
TEST_F(RoundTrip, NumberingRedoneOnAPageSentToGivesEachMarkTheIdItHad) {
  ExpectRoundTrip({{"SendToNewPage", 0, 0}, {"AddMainTopic", 0, 0}, {"Numbering", 0, 0}}, "regression");
}

// A symbol from the bar left its cells as the command wrote them, where an
// open binds them to the page: the pin's "Parent.Height" became
// "Parent.Height*1.000000", the figures' origins relative to the symbol,
// the body's widened width relative to its topic, and the cells that
// others read marked so. The saved map, reopened, saves the bytes the
// played map saved.
TEST_F(RoundTrip, ASymbolFromTheBarSavesWhatItsReopenSaves) {
  ASSERT_FALSE(m_session->Play({{"AddMainTopic", 0, 1}, {"SymbolFromBar", 1, 0}}).Failed());
  ASSERT_EQ(m_session->Effects().back(), Session::StepEffect::Changed);
  const round_trip::Bytes played = round_trip::NativeBytes(*m_session->Document());
  round_trip::ScratchFolder scratch;
  const round_trip::Bytes reopened = OpenShowAndSave(round_trip::WriteFile(played, scratch));
  EXPECT_TRUE(reopened == played) << round_trip::FirstByteDifference(played, reopened);
  m_session->Close();
}

// Seed 7: a sibling dropped onto the theme it overlaps, with a
// relationship between the two. Binding the reopened page before any topic
// box was measured found no topic side under either end and glued them to
// the text parts inside the topics, whose sides face elsewhere: the ends
// moved and the relationship's width and pin, which read them, stayed.
TEST_F(RoundTrip, ARelationshipBetweenOverlappingTopicsKeepsItsTopicsOnReopen) {
  ExpectRoundTrip({{"AddSibling", 119, 25}, {"Relationship", 80, 45}, {"DropOnTopic", 184, 107}}, "regression");
}

// A map style makes the topics' face the drawing's second font, and only
// that font is written; read with no font box, the face came back as the
// first font and every run was renumbered, so the reopened map saved other
// ids.
TEST_F(RoundTrip, AMapStyleAndASecondFaceKeepTheirFontIdsOnReopen) {
  ExpectRoundTrip({{"MapStyle", 45, 165}, {"SecondFont", 175, 176}}, "regression");
}

// A free topic on an added page, and a pasted text turned on one: a
// reopened map works a page out only when it is shown, so the harness
// compared pages the played map had shown with pages not yet worked out.
TEST_F(RoundTrip, TopicsOnAnAddedPageReopenAsTheyWere) {
  ExpectRoundTrip({{"AddPage", 207, 186}, {"AddFreeTopic", 186, 212}}, "regression");
  ExpectRoundTrip({{"AddPage", 50, 104}, {"PasteText", 224, 149}, {"ShapeFlipOrRotate", 119, 142}}, "regression");
}

// A picture made a central theme is wrapped with a "Main Idea" text box,
// a clone of its master whose formulas were left compiled for the master:
// none of the cells they read was registered, so the box followed no
// change until a redo or an open bound it to its page. The open then took
// the box, a shape of the topic element type "TextBox", for a topic that
// lost its group and made it a plain shape.
TEST_F(RoundTrip, AMainIdeaBoxAroundAPictureIsBoundToItsPage) {
  ExpectRoundTrip({{"Picture", 83, 69}, {"AddFreeTopic", 154, 17}}, "regression");
}

// A topic pasted with nothing selected hangs on a drawn rectangle, which
// becomes a central theme: its text box kept the rectangle's size, while
// an open writes a theme the formulas that fit the box to its text.
TEST_F(RoundTrip, AShapeATopicHangsOnFitsItsTextBoxAsAThemeDoes) {
  ExpectRoundTrip({{"Rectangle", 17, 206}, {"Clipboard", 14, 132}}, "regression");
}

// A relationship from a main topic to the first topic, whose text then
// grew: the main topic was pushed aside within the batch, and the end on
// it was put on the side of the box where the topic had stood, which an
// open then found on no topic and left unglued.
TEST_F(RoundTrip, ARelationshipEndFollowsATopicPushedAsideByAGrownText) {
  ExpectRoundTrip({{"AddMainTopic", 182, 53}, {"Relationship", 190, 27}, {"TypeText", 81, 109}}, "regression");
}

// A relationship ending on a main topic whose body the next sibling moved
// up: the topic's frame stayed, so the end stayed where the body had
// been, and an open found it on no topic.
TEST_F(RoundTrip, ARelationshipEndFollowsATopicBodyASiblingMoved) {
  ExpectRoundTrip({{"AddSibling", 139, 63}, {"AddMainTopic", 61, 221}, {"Relationship", 188, 6}, {"AddSibling", 7, 82}},
                  "regression");
}

// A page added beside a map whose central theme is a drawn rectangle takes
// a copy of the theme: its text was not laid out, and the page's root took
// the extent a repaint gives an object, 2 units wider each way than the
// page's layout leaves it, until a redo of the page laid both out.
TEST_F(RoundTrip, APageAddedWithACopiedThemeIsLaidOutAsARedoLaysItOut) {
  ExpectRoundTrip({{"Rectangle", 248, 220}, {"Clipboard", 38, 232}, {"AddPage", 114, 121}}, "regression");
}

// A topic added while numbering is on: its body's width, widened for the
// number, stayed a plain value and the number's pin a bare "Parent.Height",
// which a redo or an open re-expressed on their groups' sizes; and the
// number's outline rows followed the master's size, not its own.
TEST_F(RoundTrip, ATopicNumberedAsItIsAddedRedoesAndReopensAsPlayed) {
  ExpectRoundTrip({{"Rectangle", 247, 45}, {"Numbering", 219, 120}, {"AddFreeTopic", 88, 254}}, "regression");
}

// Numbering taken away again narrows the body by the number's width: the
// width kept the formula written for the wider body, and the next open
// wrote it again with another factor.
TEST_F(RoundTrip, ANumberTakenAwayAgainReopensWithTheNarrowerBody) {
  ExpectRoundTrip({{"Rectangle", 247, 45}, {"Numbering", 219, 120}, {"AddFreeTopic", 88, 254}, {"Numbering", 1, 1}},
                  "regression");
}

// A pasted free topic dragged so that the theme hangs under it: the undo
// moved the theme's branch points back through its control handle and left
// them following its size, where they had been plain points.
TEST_F(RoundTrip, AThemeHungUnderAPastedTopicUndoesToItsPlainBranchPoints) {
  ExpectRoundTrip({{"AddSubtopic", 192, 111}, {"Clipboard", 190, 46}, {"MoveTopic", 106, 226}}, "regression");
}

// Seed 53: a relationship whose end topic moved after it was drawn. Its
// curve's control cells follow its width by a factor no file holds; the
// redo attached the relationship again and took each factor anew as value
// / width, one unit in the last place away, so the redone sub-topic moved
// the curve to other bytes than the played one.
TEST_F(RoundTrip, ARedoneRelationshipKeepsTheFactorsOfItsCurve) {
  ExpectRoundTrip({{"AddMainTopic", 90, 198}, {"MapStyle", 89, 153}, {"PasteText", 66, 75}, {"AddMainTopic", 100, 134},
                   {"SecondFont", 142, 16}, {"Relationship", 42, 190}, {"AddSubtopic", 155, 111}},
                  "regression");
}

// Seeds 79 and 65: a relationship from a main topic to the central theme,
// and the theme deleted. The end on the theme was let go where it lay, but
// the end on the topic stayed on the side that had faced the theme, where
// an open (and a redo) puts it on the side facing the loose end; the move
// is recorded, so that an undo puts it back.
TEST_F(RoundTrip, ARelationshipEndLeftByADeletedThemeFacesTheLooseEnd) {
  ExpectRoundTrip({{"AddMainTopic", 58, 20}, {"Relationship", 104, 145}, {"Delete", 71, 97}}, "regression");
  ExpectRoundTrip({{"AddSibling", 173, 44},
                   {"CopyTopic", 25, 175},
                   {"AddMainTopic", 161, 44},
                   {"Relationship", 89, 146},
                   {"DeleteSelection", 77, 85}},
                  "regression");
}

// Seed 110: a map style that resizes the topics a relationship joins. Its
// ends followed the topics late in the pass that had already worked out
// their cells, so the new ends went unheard and the relationship kept the
// width, pin and angle of where they had been.
TEST_F(RoundTrip, ARelationshipsWidthAndPinFollowEndsAMapStyleMoved) {
  ExpectRoundTrip({{"AddSibling", 174, 165}, {"Relationship", 2, 159}, {"MapStyle", 182, 110}}, "regression");
}

// Seed 78: a picture and a drawn rectangle grouped. The group is fitted to
// its members with its frame at the page's origin and then moved to their
// middle; the rectangle's outline stayed where the fitting had worked it
// out, so its bounds (and the group's saved extent) reached from that point
// to where it stands, until a redo of the grouping worked them out again.
TEST_F(RoundTrip, GroupedShapesAreBoundedWhereTheyStand) {
  const Steps steps = {{"Picture", 170, 232}, {"Rectangle", 85, 224}, {"ShapeGroup", 155, 112}};
  ASSERT_FALSE(m_session->Play(steps).Failed());
  ASSERT_EQ(m_session->Effects().back(), Session::StepEffect::Changed);
  const std::vector<CMapObject*> shapes = m_session->Shapes();
  ASSERT_EQ(shapes.size(), 1u);
  CMapObject* group = shapes[0];
  ASSERT_EQ(group->GetMemberCount(), 2);
  for (int i = 0; i < group->GetMemberCount(); ++i) {
    CMapObject* member = group->GetMember(i);
    EXPECT_NEAR(member->GetBoundsCorner2()->x - member->GetBoundsCorner1()->x, member->m_Cells.Width.GetValue(), 1.0)
        << "member " << i;
    EXPECT_NEAR(member->GetBoundsCorner2()->y - member->GetBoundsCorner1()->y, member->m_Cells.Height.GetValue(), 1.0)
        << "member " << i;
  }
  m_session->Close();
}

// Seed 78: the same list redone. A rectangle drawn on the page took the
// angle that cancels its parent's turn, the negation of 0, and so -0,
// which the file keeps; the redo of the grouping worked the angle out
// again as +0.
TEST_F(RoundTrip, ADrawnRectanglesAngleIsAPlainZero) {
  ExpectRoundTrip({{"Picture", 170, 232}, {"Rectangle", 85, 224}, {"ShapeGroup", 155, 112}}, "regression");
  ASSERT_FALSE(m_session->Play({{"Rectangle", 0, 0}}).Failed());
  CMapObject* rectangle = m_session->PickShape(0);
  ASSERT_NE(rectangle, nullptr);
  EXPECT_FALSE(std::signbit(rectangle->m_Cells.Angle.GetValue()));
  m_session->Close();
}

// Old seed 41: a topic pasted onto a drawn rectangle, which it hangs on,
// and a relationship drawn to it. The reopened page fitted the ends while
// the pasted topic was still its own root (the tree is rebuilt from glue
// only after the page is bound), so both ends took the topics' bottom
// sides and the relationship's width and pin, which read them, stayed:
// the ends search again once the tree stands.
TEST_F(RoundTrip, ARelationshipToATopicHungOnAShapeKeepsItsEndsOnReopen) {
  ExpectRoundTrip({{"Rectangle", 107, 205}, {"AddSubtopic", 149, 179}, {"RemoveTopic", 32, 19},
                   {"Clipboard", 55, 196}, {"Relationship", 184, 223}},
                  "regression");
}

// The Solution Assistant's map without barriers: its box is bound and
// never changed again by the build, so it kept the empty extent a new
// object has, which the file stores, until a redo or an open worked its
// geometry out; the page's root gathered that empty box as well.
TEST_F(RoundTrip, ASolutionMapsUntouchedBoxIsBoundedAsItIsBuilt) {
  ExpectRoundTrip({{"SolutionMap", 0, 0}}, "regression");
  ExpectRoundTrip({{"SolutionMap", 0, 7}}, "regression");
}

// A picture turned into the theme (the outline wants one): the page's root
// kept the extent from where the theme's new text box stood as it was
// copied, since the box's geometry was worked out after the last batch
// and the root never gathered it; a redo gathered it.
TEST_F(RoundTrip, APictureTurnedIntoTheThemeForTheOutlineRedoesItsRootsExtent) {
  ExpectRoundTrip({{"Picture", 15, 146}, {"Outline", 227, 209}}, "regression");
}

// Seed 17: a picture flipped, then turned into the theme for the outline.
// The flip negated the picture's angle of 0 to -0, which the file keeps,
// while the redo of the wrapping group worked the angle out again as +0.
TEST_F(RoundTrip, AFlippedPictureTurnedIntoTheThemeKeepsAPlainZeroAngle) {
  ExpectRoundTrip({{"Picture", 15, 146}, {"ShapeFlipOrRotate", 30, 57}, {"Outline", 227, 209}}, "regression");
}

// The Solution Assistant's map on an added page, a topic deleted and one
// dropped on another: the dropped topic's branch end took a formula with
// its offset to six decimals and kept the exact value, which a redo or an
// open works out from the formula, a few units in the last places away.
TEST_F(RoundTrip, ATopicDroppedInASolutionMapRedoesToTheSameBytes) {
  ExpectRoundTrip({{"AddPage", 253, 99}, {"SolutionMap", 253, 6}, {"Delete", 223, 251}, {"DropOnTopic", 21, 116}},
                  "regression");
}

// Seed 35 with the SolutionMap kind drawn: the Solution Assistant's map
// with main topics and a sibling added. A topic hung on its parent got its
// branch end's offset as a formula written to six decimals while the end
// kept its exact value, a few units in the last places away; a redo worked
// the end (and the extents it bounds) out from the formula.
TEST_F(RoundTrip, TopicsAddedToASolutionMapRedoToTheSameBytes) {
  ExpectRoundTrip({{"SolutionMap", 253, 6}, {"AddMainTopic", 44, 234}, {"AddSibling", 87, 76}, {"AddMainTopic", 212, 160}},
                  "regression");
}

// Seed 70: the theme locked against moving up and down (or across), then
// dragged aside and down. The drag moved it along the free axis only, but
// its undo took it back by the whole drag and left it off where it had
// stood.
TEST_F(RoundTrip, AThemeLockedOnOneAxisUndoesADragAlongTheOther) {
  ExpectRoundTrip({{"Protection", 37, 8}, {"MoveTopic", 67, 33}}, "regression");
  ExpectRoundTrip({{"Protection", 37, 7}, {"MoveTopic", 67, 33}}, "regression");
}

// Numbering put back by a redo of taking it away: the marks were taken
// away in the order numbering gives them, so the page's free ids (the most
// recently freed first) gave the first topic's new mark the last one's id
// and the redone map saved the two marks' ids exchanged.
TEST_F(RoundTrip, NumberingRedoneGivesEachMarkTheIdItHad) {
  ExpectRoundTrip({{"PasteText", 229, 234}, {"Clipboard", 79, 234}, {"AddFreeTopic", 181, 169}, {"Numbering", 235, 1}},
                  "regression");
}


// A decorated main branch (cloud, rectangle, rounded, star) dragged away and
// back: its marks are placed again along the moved line, and undo, redo and
// a reopen give them back as they were; a change to a decorated form, alone
// or on a pasted topic whose line's end moves twice, redoes to its bytes.
TEST_F(RoundTrip, ADecoratedBranchMovedAndUndoneKeepsItsMarks) {
  for (int form = 10; form <= 13; ++form) {
    SCOPED_TRACE(form);
    ExpectRoundTrip({{"AddMainTopic", 0, 0}, {"BranchForm", 0, form}, {"MoveTopic", 0, 19}, {"MoveTopic", 0, 30},
                     {"Undo", 0, 0}},
                    "regression");
  }
  ExpectRoundTrip({{"BranchForm", 160, 55}}, "regression");
  // Seed 26: a pasted rectangle's topic changed to a decorated form.
  ExpectRoundTrip({{"Rectangle", 165, 61}, {"Clipboard", 174, 72}, {"BranchForm", 218, 205}}, "regression");
}

}  // namespace

namespace {

// Seed 22: a relationship from the central theme to a main topic, then a
// wider line or an arrow on the theme. The theme's box, which its sides
// are read from, grows with its line, but the end glued to its side stayed
// where the narrower box had it: an open found that point on no side and
// let the end go. The ends now follow, and the Line dialog and the arrow
// and shadow presets apply their changes in a batch, so that the
// relationship's width and pin follow the moved end before the step ends.
TEST_F(RoundTrip, ARelationshipEndFollowsATopicBoxItsLineWidened) {
  ExpectRoundTrip({{"AddSibling", 143, 28}, {"Relationship", 149, 102}, {"Preset", 253, 237}}, "regression");
  ExpectRoundTrip({{"AddSibling", 143, 28}, {"Relationship", 149, 102}, {"Preset", 253, 26}}, "regression");
  ExpectRoundTrip({{"AddSibling", 143, 28}, {"Relationship", 149, 102}, {"LineProperties", 203, 140}}, "regression");
}

// Seed 8: numbering redone on a map whose sub-topic takes "1.1". The body
// is widened by the number's width, read right after its text is set; a
// redo numbers inside a batch of its own, which left the width of the
// number's text before it ("1"), so the redone body was 30 units narrower
// and the number stood 15 units further left than played.
TEST_F(RoundTrip, ARedoneNumberWidensItsTopicByItsOwnWidth) {
  ExpectRoundTrip({{"Picture", 103, 102},
                   {"AddMainTopic", 109, 90},
                   {"AddFreeTopic", 249, 223},
                   {"AddSubtopic", 69, 170},
                   {"Numbering", 154, 35}},
                  "regression");
}

// Seed 8: a removed topic keeps its id taken while its undo holds it, but
// its redo gave the id back to the page, so numbering redone after it made
// its mark with the removed topic's id (18) where the played one had taken
// a new id (24). The redo now keeps the ids taken as the removal did.
TEST_F(RoundTrip, ARedoneTopicRemovalKeepsItsIdsFromLaterTopics) {
  ExpectRoundTrip({{"Picture", 103, 102},
                   {"AddMainTopic", 109, 90},
                   {"AddFreeTopic", 249, 223},
                   {"RemoveTopic", 90, 70},
                   {"AddSubtopic", 69, 170},
                   {"Numbering", 154, 35}},
                  "regression");
}

// Seed 43: Format Map gives a main topic with a sub-topic another branch
// form and then makes room for its text, moving the new topic's branch
// end. A redo replays the step in one batch: the sub-topic's glue to the
// new topic, and its branch end's formula restored, were worked out before
// the topic's end moved and kept as given, so the redone sub-topic stayed
// 85.6 units left of where it was played. A value its own formula gave now
// follows a source that changes later in the batch.
TEST_F(RoundTrip, ASubtopicGluedToATopicFormatMapMovedRedoesWithIt) {
  ExpectRoundTrip({{"AddSibling", 61, 44},
                   {"Rectangle", 219, 19},
                   {"AddMainTopic", 138, 156},
                   {"Clipboard", 187, 64},
                   {"AddSibling", 205, 2},
                   {"AddSubtopic", 46, 240},
                   {"FormatMap", 70, 238}},
                  "regression");
}

// Seeds 74, 82 and 42 with the Central Theme chooser drawn: a theme with
// main topics given a new image. The topics' branch starts were written to
// name the new theme without the glue mark, so an open hung them on
// nothing; and their records were taken before the old theme left, so a
// redo wrote the formulas before the new theme was back and left them
// unhung, its connection points unmarked as read.
TEST_F(RoundTrip, TopicsOnACentralThemeGivenANewImageStayOnItThroughRedoAndReopen) {
  ExpectRoundTrip({{"SolutionMap", 3, 45}, {"MoveTopic", 39, 131}, {"CentralThemeImage", 157, 32}}, "regression");
  ExpectRoundTrip({{"SolutionMap", 206, 246}, {"AddPage", 102, 252}, {"AddSubtopic", 136, 157},
                   {"CentralThemeImage", 169, 4}},
                  "regression");
  ExpectRoundTrip({{"Rectangle", 153, 152}, {"AddFreeTopic", 221, 85}, {"AddSibling", 181, 166},
                   {"AddMainTopic", 248, 184}, {"CentralThemeImage", 46, 158}, {"AddSibling", 169, 193}},
                  "regression");
}

// Text typed into a Solution Assistant map's theme widened it, and its
// main topics' branch starts were read while its origin held the corner of
// the widened frame (the pin, a formula of the width, was placed only
// after the batch): the branches started at the theme's corner until the
// next Undo or open read them again.
TEST_F(RoundTrip, TextTypedIntoASolutionMapsThemeKeepsItsBranchesOnItsCentre) {
  ExpectRoundTrip({{"SolutionMap", 249, 22}, {"TypeText", 0, 171}}, "regression");
  ExpectRoundTrip({{"SolutionMap", 249, 22}, {"Delete", 143, 61}, {"FormatText", 100, 171}}, "regression");
  ExpectRoundTrip({{"AddSubtopic", 206, 2}, {"SolutionMap", 162, 154}, {"AddSibling", 176, 133}, {"TypeText", 182, 51}},
                  "regression");
}

// A topic dragged onto another kept the numbers it had, and the rest kept
// theirs, until an Undo or Redo numbered the map again.
TEST_F(RoundTrip, ATopicDraggedOntoAnotherIsNumberedAtOnce) {
  ExpectRoundTrip({{"Numbering", 177, 144}, {"SolutionMap", 47, 238}, {"DropOnTopic", 180, 74}}, "regression");
}

// Seed 30: the "Barriers" box of a second Solution Assistant map dragged
// last. The drag moves the pin by many small steps and recorded their sum,
// so a redo (the start plus the sum) put it one unit in the last place of
// its OriginX away from where the drag left it (1319.1230769230765 against
// ...767). The redo of a move puts the pin back on the place its undo
// left.
TEST_F(RoundTrip, ABoxDraggedByManyStepsRedoesToTheSameBytes) {
  ExpectRoundTrip({{"DocumentProperties", 97, 55}, {"AddMainTopic", 104, 112}, {"AddSibling", 139, 63},
                   {"SolutionMap", 196, 18}, {"Delete", 254, 127}, {"AddMainTopic", 61, 221}, {"AddSibling", 7, 82},
                   {"BranchWizard", 96, 254}, {"AddSibling", 120, 248}, {"SolutionMap", 190, 14},
                   {"AddSubtopic", 178, 102}, {"MoveTopic", 68, 195}},
                  "regression");
}

// Seed 89: a relationship from a main topic to a box of a Solution
// Assistant map, and the topic at its begin removed with Remove Topic. The
// begin was let go where it lay, but the end on the box stayed on the side
// that had faced the topic, where an open puts it on the side facing the
// loose begin (EndX, EndY 1650, 1485 against the 2000, 1185 saved). Delete
// already turned it; Remove Topic now does the same, recorded for undo.
TEST_F(RoundTrip, ARelationshipWhoseEndTopicWasRemovedReopensWhereItWas) {
  ExpectRoundTrip({{"SolutionMap", 16, 102}, {"AddMainTopic", 26, 220}, {"AddSubtopic", 10, 193},
                   {"Relationship", 139, 153}, {"AddMainTopic", 44, 143}, {"RemoveTopic", 81, 84}},
                  "regression");
  ExpectRoundTrip({{"AddMainTopic", 0, 0}, {"AddMainTopic", 0, 0}, {"AddMainTopic", 0, 0}, {"Relationship", 1, 2},
                   {"RemoveTopic", 1, 0}},
                  "regression");
}

// A relationship between two main topics, one of them removed or deleted,
// the end on the other staying where it was. The curve's control points
// held the values the program had placed past their formulas; the open,
// which places the curve only for a relationship glued at both ends,
// recalculated those that follow the width and kept the rest: the saved
// map reopened with another curve and another page extent.
TEST_F(RoundTrip, ARelationshipLeftWithALooseEndReopensWithItsCurve) {
  for (const char* removal : {"RemoveTopic", "Delete"})
    ExpectRoundTrip({{"AddMainTopic", 0, 0}, {"AddSubtopic", 1, 0}, {"Relationship", 1, 2}, {removal, 1, 0}},
                    std::string("regression with ") + removal);
  // Seed 157: the same through the Delete of a selection, with later steps
  // and an Undo.
  ExpectRoundTrip({{"AddSubtopic", 66, 226},
                   {"AddSibling", 163, 1},
                   {"Delete", 141, 84},
                   {"AddMainTopic", 228, 253},
                   {"Relationship", 220, 99},
                   {"TypeLongText", 163, 117},
                   {"DeleteSelection", 34, 151},
                   {"LineProperties", 78, 132},
                   {"Undo", 216, 67}},
                  "regression");
}

// Seed 184: a topic with two sub-topics dropped onto a central theme given
// a new image, which takes the topic into another branch form. Its redo
// glues the sub-topics again, which ties their branch ends from values
// taken with the start already on the new topic's point: the formulas held
// the distance the topic travelled ("Controls.X1+-1474.787478" against
// "+200") until the glue's record carried the ends as the step left them.
// The new topic's connection point, put back by the redo with the value it
// had as the undo took it out, joins a cell that waits to be worked out
// (Child3.EndX); it was passed by when that cell was, and the sub-topics hung
// on a stale point. A reader joining a cell that waits is now worked out
// after it.
TEST_F(RoundTrip, SubtopicsOfATopicDroppedOntoAThemeRedoOnItsConnectionPoint) {
  ExpectRoundTrip({{"Rectangle", 15, 135}, {"AddMainTopic", 90, 125}, {"AddMainTopic", 78, 234},
                   {"CentralThemeImage", 186, 50}, {"DropOnTopic", 188, 120}},
                  "regression");
}

// Seed 62 with the symbols bar drawn: a text pasted as topics, and its free
// topic copied by a drag onto the central theme. A topic hung from no
// parent before has its branch start moved back by its undo, which drops
// the glue's formulas before the cell records capture them for the redo:
// Redo left the copy's start unglued, and it hung from its source instead
// (the whole seed showed it as the page root's extent, 57.5 units short).
// The move records the start's cells once more, applied first on undo.
TEST_F(RoundTrip, ATopicCopiedAfterAPastedTextRedoesToTheSameBytes) {
  ExpectRoundTrip({{"AddFreeTopic", 105, 181}, {"AddMainTopic", 244, 6}, {"AddSibling", 188, 16},
                   {"AddSubtopic", 75, 36}, {"PasteText", 119, 177}, {"CopyTopic", 26, 234}},
                  "regression");
}

// Seed 86 with Send to New Page drawn: the one topic sent to a new page,
// then Replace All over every page, which changes its text on both. The
// Undo ran with the new page current, so the first page's text went back
// but its width, height and bounds stayed those of the replaced text (the
// root's extent 0 1434.5 against the 0 1487 it had): its cells were
// reported to the registry of the page shown, which holds no formula of
// theirs, and its layout queued on that page's root. Each action of a step
// now runs on the page of what it changes.
TEST_F(RoundTrip, TextReplacedOnAPageNotShownUndoesItsPagesBounds) {
  ExpectRoundTrip({{"SendToNewPage", 53, 233}, {"FindReplace", 122, 80}}, "regression");
}

// Seed 38 with Send to New Page drawn: a Solution Assistant map, a topic of
// it sent to a new page, Format Map. Changing a topic's form hangs its
// sub-topics on the new topic, and Redo hung them again by gluing, which
// ties a branch end from the values it finds halfway through the step:
// the end's formula read "Controls.Y1+-21.78125" where the step left
// "+-65". The glue's record now carries the end as the step left it. The
// shorter list shows the same on a sub-topic of the first page.
TEST_F(RoundTrip, FormatMapAfterASolutionMapTopicWasSentToANewPageRedoesItsBranches) {
  ExpectRoundTrip({{"SolutionMap", 243, 20}, {"DeleteSelection", 157, 76}, {"AddSubtopic", 61, 65},
                   {"SendToNewPage", 153, 231}, {"AddSibling", 207, 155}, {"AddSubtopic", 23, 181},
                   {"FormatMap", 253, 105}},
                  "regression");
  ExpectRoundTrip({{"SolutionMap", 243, 20}, {"AddSubtopic", 61, 65}, {"FormatMap", 253, 105}}, "regression");
}

// Seed 7: a topic pasted with nothing selected is hung under the central
// topic, which takes a branch connection point for it. The hanging is
// recorded in the paste's own step, so Undo takes the point back with the
// topic; before, it stayed on the central topic, lost its ratio to the
// width once the typing that sized the topic was undone, and Redo rebuilt
// the topic with it at 0.
TEST_F(RoundTrip, APastedTopicsConnectionPointOnItsNewParentUndoesWithThePaste) {
  ExpectRoundTrip({{"SolutionMap", 34, 114}, {"TypeText", 119, 25}, {"Clipboard", 90, 79}}, "regression");
}

// Seed 125: a Solution Assistant map, its outline opened and a row typed
// into, then the map's first topic copied and pasted with nothing
// selected, which hangs the copy under the map's goal. Redo gave the
// goal a connection point at X 0 where the paste made it at 125 (half its
// width), and its geometry's half-width values with it: the goal took
// that point as the paste hung the copy, before the paste's undo step was
// open. The fault of the pasted topic's connection point above, seen here
// on a theme.
TEST_F(RoundTrip, ATopicPastedUnderASolutionMapsGoalRedoesItsConnectionPoint) {
  ExpectRoundTrip({{"SolutionMap", 201, 5}, {"Outline", 124, 76}, {"Clipboard", 134, 0}}, "regression");
}

// Seed 165: a Solution Assistant map and a picture, its two boxes grouped,
// topics added, a relationship drawn whose end is glued to the group of
// the boxes as a whole, then a sibling added. The end belongs on the side
// middle that faces the other end (the group's top centre). The Group
// command left the new group's handle points at 0, so the end sat on the
// group's top left corner as drawn; Redo, after the undo had worked the
// points out, put it on the top centre, and an open, which finds no side
// middle at the corner, let go of the glue. The group now takes its handle
// points with its size. The shorter list is the reopen.
TEST_F(RoundTrip, ARelationshipGluedToGroupedBoxesRedoesAndReopensWhereItWasDrawn) {
  ExpectRoundTrip({{"SolutionMap", 157, 12}, {"Picture", 15, 63}, {"AddSubtopic", 60, 157}, {"AddSibling", 47, 96},
                   {"ShapeGroup", 96, 8}, {"AddSibling", 29, 120}, {"AddSubtopic", 81, 82}, {"Relationship", 52, 118},
                   {"AddSibling", 247, 121}},
                  "regression");
  ExpectRoundTrip({{"SolutionMap", 157, 12}, {"Picture", 15, 63}, {"AddSubtopic", 60, 157}, {"AddSibling", 47, 96},
                   {"ShapeGroup", 96, 8}, {"AddSibling", 29, 120}, {"AddSubtopic", 81, 82}, {"Relationship", 52, 118}},
                  "regression");
}

// Seed 499: a second page, a picture, Format Map, the outline, a main and a
// free topic, Document Properties, and a topic dropped onto another. The
// drop draws the dropped topic's branch line down to no length, and the
// members of the line's group keep their group-relative formulas
// ("Parent.Width*0.000000" for the OriginX of one) on its width of 0.
// Redo of the topic's move marks its members for their places in the group
// again, and the open writes every such formula again: with no width to
// take a factor from, both made the formulas plain values. A formula of
// ours that still gives the cell's value now stays.
TEST_F(RoundTrip, AMemberOfATopicDroppedOntoAnotherRedoesAndReopensItsProportionalOrigin) {
  ExpectRoundTrip({{"AddPage", 36, 118}, {"Picture", 188, 58}, {"FormatMap", 197, 217}, {"Outline", 167, 220},
                   {"AddMainTopic", 80, 129}, {"AddFreeTopic", 143, 164}, {"DocumentProperties", 92, 121},
                   {"DropOnTopic", 239, 177}},
                  "regression");
}

// Seed 34: a relationship drawn over a Solution Assistant map after a
// picture and a cut and paste. The reopened file differed from the saved
// one by one unit in the last place of a spline control of the
// relationship, a cell proportional to its Width (1752.8548142958107 saved
// against 1752.854814295811 after the open). The file keeps such a cell's
// value only: the open takes the factor that gives the value back, and a
// cell whose value no factor gives on its Width takes the value its
// product gives when it is made proportional.
TEST_F(RoundTrip, ARelationshipOverASolutionMapReopensToTheSameBytes) {
  ExpectRoundTrip({{"Picture", 40, 2}, {"Clipboard", 54, 52}, {"SolutionMap", 127, 157}, {"Relationship", 239, 252}},
                  "regression");
}

// Seed 253: a Solution Assistant map, a main topic and a sub-topic of it,
// then Format Map to a shape whose form hangs sub-topics on a connection
// point that follows the branch end (ChangeBranchForm). Redo hung the
// sub-topic by gluing it to the point the new topic's search answered,
// which compares the point with the branch end's values halfway through
// the replayed step: none matched, and the topic took a second point and
// the sub-topic hung on it (Connect.X2 where the step left Connect.X1).
// The glue's record now carries the point the branch hung on.
TEST_F(RoundTrip, FormatMapToAFormThatHangsOnItsBranchEndRedoesOnTheSamePoint) {
  ExpectRoundTrip({{"SolutionMap", 237, 225}, {"AddMainTopic", 189, 234}, {"AddSubtopic", 53, 222}, {"FormatMap", 9, 219}},
                  "regression");
}


// Seed 509: a topic sent to a new page, numbering turned on, then two
// topics added through the Branch Wizard. The wizard's adds left the new
// topics without numbers, and Undo and Redo, which renumber after each
// step, numbered them: the redone map had two number marks the map at the
// end had not. The wizard now renumbers after each of its steps, as every
// other command that adds or removes topics does.
TEST_F(RoundTrip, TopicsTheBranchWizardAddsAreNumberedAsRedoNumbersThem) {
  ExpectRoundTrip({{"SendToNewPage", 26, 100}, {"Numbering", 48, 190}, {"BranchWizard", 214, 95}}, "regression");
}


// Seed 668: a Solution Assistant map, topics, a relationship glued to two
// of them, and a text format that makes one topic taller. The relationship's
// begin, on its topic's side, took the side point worked out again, a few
// billionths off the old one, and was not announced (an end that moved less
// than a tolerance counted as not moved): its pin kept the mean of the old
// ends while the file kept the new, and the reopened map's pin differed in
// its ninth decimal. Every end whose value changes is now announced.
TEST_F(RoundTrip, ARelationshipsPinFollowsAnEndThatMovedByAHair) {
  ExpectRoundTrip({{"AddSibling", 25, 252}, {"SolutionMap", 98, 16}, {"AddSibling", 11, 23}, {"AddMainTopic", 195, 102},
                   {"Relationship", 106, 73}, {"AddSubtopic", 183, 70}, {"AddMainTopic", 2, 149}, {"FormatText", 10, 80}},
                  "regression");
}

// Seed 772: a topic sent to a new page and the send undone, Line
// Properties on the theme (the thinnest weight), then Format Map, whose
// style gives the theme's lines their weight back. Format Map set the
// weight without giving the lines their new bounds, so the page root kept
// the narrow box and saved an extent 2 units short of the one Redo, which
// applies the weight through the undo records, gave it (0..1485 against
// 0..1487). The style's weight now goes on as Line Properties puts it on.
TEST_F(RoundTrip, FormatMapThatWidensTheThemesLinesSavesTheWiderPage) {
  ExpectRoundTrip({{"SendToNewPage", 194, 196}, {"Undo", 37, 51}, {"LineProperties", 164, 248}, {"FormatMap", 221, 13}},
                  "regression");
}

// Seed 867: a picture, a cut and paste, a sibling, Format Map, a topic
// from the Branch Wizard under the pasted theme and a drag that hangs the
// theme on the first one, which gives it a topic's form: a new object takes
// its place and the wizard's topic is glued to that one without moving in
// the page's list. Undo glued the wizard's topic back to the old theme the
// way a new glue does, putting it beneath its parent, a move no record
// held; Redo then put it back at that wrong place, and the page root, which
// answers its last member's text, saved "Central idea" for "Plan". The
// glue an undo record gives back leaves the member where it is.
TEST_F(RoundTrip, BranchWizardTopicsAfterFormatMapAndAMoveRedoToTheSameTexts) {
  ExpectRoundTrip({{"Picture", 114, 189}, {"Clipboard", 34, 114}, {"AddSibling", 221, 230}, {"FormatMap", 134, 142},
                   {"BranchWizard", 9, 0}, {"MoveTopic", 37, 170}},
                  "regression");
}

// Found by a run of the edit-sequence fuzz target: the same symbol dropped
// from the bar twice, which adds it and takes it off again. Taking it off
// narrowed the body's group to a plain width, while its add and an open
// give that width as a share of its parent's: the reopened map held
// "Parent.Width*0.750000" where the played one held 225. The longer list
// the fuzzer found (Picture, Clipboard, AddSibling, SymbolFromBar,
// MapStyle, Numbering, SymbolFromBar) failed the same way.
TEST_F(RoundTrip, ASymbolAddedAndTakenOffLeavesItsTopicAsItReopens) {
  ExpectRoundTrip({{"SymbolFromBar", 45, 28}, {"SymbolFromBar", 45, 28}}, "regression");
}

// Remove Symbols narrows the body's group the same way, from the map view
// and from the outline, for one topic or two.
TEST_F(RoundTrip, RemoveSymbolsLeavesItsTopicsAsTheyReopen) {
  ExpectRoundTrip({{"SymbolFromBar", 45, 28}, {"RemoveSymbols", 45, 0}}, "map view");
  ExpectRoundTrip({{"SymbolFromBar", 45, 28}, {"RemoveSymbols", 45, 2}}, "outline");
  ExpectRoundTrip({{"SymbolFromBar", 45, 29}, {"RemoveSymbols", 45, 3}}, "two topics in the outline");
}

}  // namespace
