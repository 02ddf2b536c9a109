// Maps generated from topic trees: where the objects enter the page, how
// they hang and are glued together, the progress window, the one undo step
// that takes the whole map back, the Branch Wizard command and deleting a
// topic's subtree.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/CMapStyle.h"
#include "core/CPointTransform.h"
#include "core/ElementTypes.h"
#include "export/raster/DibAccessors.h"
#include "export/raster/PngFile.h"
#include "mapstructure/CTopicTree.h"
#include "mapstructure/StructureSupport.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/ConnectionPointLocator.h"
#include "platform/ui/framework/ole/COleDataSource.h"
#include "objects/picture/CRasterPictureObject.h"
#include "geometry/CGeometryRow.h"
#include "geometry/CGeometrySection.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/IPrompt.h"
#include "tests/view/HyperlinkSupport.h"
#include "tests/view/MapCommandsSupport.h"
#include "tests/view/MapGenerationSupport.h"
#include "view/commands/BranchWizard.h"
#include "dialogs/CBranchWizardDialog.h"
#include "platform/shell/Resources.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/controls/ControlTypes.h"
#include "resources/resource.h"

namespace {

using map_commands::MapCommandsFixture;
using map_generation::NewObject;
using map_generation::TextOf;

constexpr UINT kBranchWizard = 1239;

// Where connection point index of parent lies on the page.
CDoublePoint ConnectionOnPage(const CMapObject* parent, int index) {
  const CConnectionPointRow* row = parent->GetConnectionPoint(index);
  CDoublePoint page;
  if (row != nullptr) parent->LocalToWorld(&page, CDoublePoint(row->X.GetValue(), row->Y.GetValue()));
  return page;
}

class MapGenerationTest : public MapCommandsFixture {
 protected:
  // The page as text: each top-level object in drawing order with its
  // element type, text, parent's text and the place of its pin.
  std::string Dump() {
    std::ostringstream out;
    for (int i = 0; i < m_root->GetMemberCount(); ++i) {
      CMapObject* object = m_root->GetMember(i);
      CDoublePoint pin;
      object->LocalToWorld(&pin, CDoublePoint(object->GetLocPinX(), object->GetLocPinY()));
      out << object->GetElementType() << " '" << TextOf(object) << "' under '"
          << (object->GetParent() != nullptr ? TextOf(object->GetParent()) : "-") << "' at "
          << std::lround(pin.x) << "," << std::lround(pin.y) << "\n";
    }
    return out.str();
  }

  int IndexOf(const CMapObject* object) {
    for (int i = 0; i < m_root->GetMemberCount(); ++i)
      if (m_root->GetMember(i) == object) return i;
    return -1;
  }

  const CMapStyle& Style() { return m_document->m_Drawing.GetMapStyle(); }
};

// A root, three main topics and two sub-topics under the first.
struct SmallTree {
  SmallTree() {
    theme = NewObject("TextBox", "Theme");
    tree = std::make_unique<CTopicTree>(theme);
    for (const char* text : {"A", "B", "C"}) {
      mains.push_back(NewObject("MainBranchCurved", text));
      tree->GetRoot()->AddChild(mains.back());
    }
    for (const char* text : {"A1", "A2"}) {
      subs.push_back(NewObject("SubBranchCurved", text));
      tree->GetRoot()->GetChild(0)->AddChild(subs.back());
    }
  }
  CMapObject* theme;
  std::unique_ptr<CTopicTree> tree;
  std::vector<CMapObject*> mains;
  std::vector<CMapObject*> subs;
};

TEST_F(MapGenerationTest, TreeBecomesAMapHungAndGluedLevelByLevel) {
  // A plain object already on the page stays on top of the new map.
  CMapObject* box = AddBox(0, 0);
  SmallTree t;
  m_view->GenerateMap(t.tree.get(), 1);

  // Each level goes in beneath the branch topics already there, each topic
  // beneath the one inserted before it.
  const std::vector<CMapObject*> order = {t.subs[1], t.subs[0], t.mains[2], t.mains[1], t.mains[0], t.theme, box};
  ASSERT_EQ(m_root->GetMemberCount(), static_cast<int>(order.size()));
  for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(m_root->GetMember(static_cast<int>(i)), order[i]) << i;

  EXPECT_EQ(t.theme->GetElementType(), element_type::CentralTheme);
  ASSERT_EQ(t.theme->m_Children.GetSize(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(t.theme->m_Children[i], t.mains[static_cast<size_t>(i)]);
    EXPECT_EQ(t.mains[static_cast<size_t>(i)]->GetElementType(), Style().GetTopicMaster());
    EXPECT_EQ(t.mains[static_cast<size_t>(i)]->m_TreeLevel, 1);
  }
  for (CMapObject* sub : t.subs) {
    EXPECT_EQ(sub->GetParent(), t.mains[0]);
    EXPECT_EQ(sub->GetElementType(), Style().GetSubTopicMaster());
    EXPECT_EQ(sub->m_TreeLevel, 2);
  }
  EXPECT_EQ(TextOf(t.subs[1]), "A2");

  // Every branch start follows its parent's branch connection point through
  // formulas that name the parent; moving the parent moves the starts.
  struct Hang {
    CMapObject* child;
    CMapObject* parent;
  };
  std::vector<Hang> hangs;
  for (CMapObject* main : t.mains) hangs.push_back({main, t.theme});
  for (CMapObject* sub : t.subs) hangs.push_back({sub, t.mains[0]});
  for (const Hang& hang : hangs) {
    const int point = hang.parent->GetBranchConnectionPoint();
    ASSERT_GE(point, 0);
    const CControlRow* start = hang.child->GetControlRow(0);
    ASSERT_NE(start, nullptr);
    const std::string ref = "ObjID" + std::to_string(hang.parent->GetObjectId()) + ".Connect.X" + std::to_string(point + 1);
    EXPECT_NE(std::string(static_cast<const char*>(start->X.GetFormula())).find(ref), std::string::npos)
        << TextOf(hang.child);
    EXPECT_NE(std::string(static_cast<const char*>(start->Y.GetFormula())).find(ref), std::string::npos);
    const CDoublePoint a = ConnectionOnPage(hang.parent, point);
    const CDoublePoint b = ControlPointOnPage(hang.child, 0);
    EXPECT_NEAR(a.x, b.x, 0.01) << TextOf(hang.child);
    EXPECT_NEAR(a.y, b.y, 0.01) << TextOf(hang.child);
  }
  CPageContext* context = m_view->GetPageContext();
  const CDoublePoint before = ControlPointOnPage(t.mains[1], 0);
  context->BeginBatchEdit(nullptr);
  t.theme->MoveByUndoable(100, 50);
  context->EndBatchEdit();
  const CDoublePoint after = ControlPointOnPage(t.mains[1], 0);
  EXPECT_NEAR(after.x - before.x, 100, 0.01);
  EXPECT_NEAR(after.y - before.y, 50, 0.01);

  // One window of 3n - 2 steps, all of them taken.
  ASSERT_EQ(m_progress.windows.size(), 1u);
  EXPECT_EQ(m_progress.windows[0].text, "Generate Map...");
  EXPECT_EQ(m_progress.windows[0].upper, 3 * 6 - 2);
  EXPECT_EQ(m_progress.windows[0].steps, 3 * 6 - 2);
}

// The points of every path below object, as its parts hold them (in page
// units).
void CollectHeldPaths(CMapObject* object, std::vector<double>& points) {
  if (auto* shape = dynamic_cast<CShapeObject*>(object)) {
    for (int s = 0; shape->GetSection(s) != nullptr; ++s) {
      const CGeometrySection* section = shape->GetSection(s);
      for (int r = 0; r < section->GetRowCount(); ++r) {
        const CGeometryRowPoints& held = section->GetRow(r)->GetPoints();
        for (int i = 0; i < held.GetSize(); ++i) points.insert(points.end(), {held[i].x, held[i].y});
      }
    }
  }
  for (int i = 0; i < object->GetMemberCount(); ++i) CollectHeldPaths(object->GetMember(i), points);
}
std::vector<double> HeldPaths(CMapObject* object) {
  std::vector<double> points;
  CollectHeldPaths(object, points);
  return points;
}

// A topic moved by an undoable offset takes its parts' paths along, though
// no formula of theirs reads where it stands: what the page shows and hits
// is where the topic is, and the same as paths worked out afresh.
TEST_F(MapGenerationTest, ATopicMovedByAnOffsetTakesItsPartsPathsAlong) {
  SmallTree t;
  m_view->GenerateMap(t.tree.get(), 1);
  for (CMapObject* topic : {t.theme, t.mains[1], t.subs[0]}) {
    const std::vector<double> before = HeldPaths(topic);
    ASSERT_FALSE(before.empty()) << TextOf(topic);
    CPageContext* context = m_view->GetPageContext();
    context->BeginBatchEdit(nullptr);
    topic->MoveByUndoable(100, 50);
    context->EndBatchEdit();
    const std::vector<double> held = HeldPaths(topic);
    EXPECT_NE(held, before) << TextOf(topic);
    topic->UpdateGeometry();
    EXPECT_EQ(held, HeldPaths(topic)) << TextOf(topic);
  }
}

TEST_F(MapGenerationTest, WholeMapIsOneUndoStepThatLeavesOlderStepsWhole) {
  CMapObject* box = AddBox(0, 0);
  // An older step that names the box.
  m_document->BeginUndoStep();
  box->MoveByUndoable(30, 0);
  m_document->EndUndoStep();
  const std::string plain = Dump();
  const int steps = Undo()->GetSize();

  SmallTree t;
  m_view->GenerateMap(t.tree.get(), 1);
  const std::string generated = Dump();
  EXPECT_EQ(Undo()->GetSize(), steps + 1);

  m_document->Undo();
  EXPECT_EQ(Dump(), plain);
  m_document->Redo();
  EXPECT_EQ(Dump(), generated);
  EXPECT_EQ(t.subs[0]->GetParent(), t.mains[0]);
  m_document->Undo();
  // The older step still finds its object.
  m_document->Undo();
  EXPECT_EQ(m_root->GetMemberCount(), 1);
  EXPECT_EQ(IndexOf(box), 0);
}

TEST_F(MapGenerationTest, RootAloneIsPutOnThePageAndShownWhole) {
  CMapObject* theme = NewObject("TextBox", "Alone");
  CTopicTree tree(theme);
  m_view->GenerateMap(&tree, 0);
  ASSERT_EQ(m_root->GetMemberCount(), 1);
  EXPECT_EQ(m_root->GetMember(0), theme);
  EXPECT_EQ(theme->GetElementType(), element_type::CentralTheme);
  EXPECT_EQ(TextOf(theme), "Alone");
  ASSERT_EQ(m_progress.windows.size(), 1u);
  EXPECT_EQ(m_progress.windows[0].upper, 1);
  EXPECT_EQ(m_view->m_nZoomMode, 9);
}

// A picture that becomes the central theme is brought into the range of
// theme sizes, keeping its proportions: its smaller side at least 100 and
// its larger side at most 500 drawing units.
TEST_F(MapGenerationTest, APictureThemeIsFittedWhenTheMapIsBuilt) {
  struct Case {
    double w, h, fittedW, fittedH;
  };
  const Case cases[] = {{1500, 750, 500, 250}, {50, 20, 250, 100}, {200, 300, 200, 300}};
  const double s = m_document->m_Drawing.GetScale();
  for (const Case& c : cases) {
    auto* theme = new CRasterPictureObject;
    theme->m_Cells.Width.SetDouble(c.w * s);
    theme->m_Cells.Height.SetDouble(c.h * s);
    CTopicTree tree(theme);
    tree.GetRoot()->AddChild(NewObject("MainBranchCurved", "A"));
    m_view->GenerateMap(&tree, 0);
    EXPECT_NEAR(theme->m_Cells.Width.GetValue(), c.fittedW * s, 1e-6) << c.w << " x " << c.h;
    EXPECT_NEAR(theme->m_Cells.Height.GetValue(), c.fittedH * s, 1e-6) << c.w << " x " << c.h;
  }
}

TEST_F(MapGenerationTest, ThemeAlreadyOnThePageIsNotPutThereTwice) {
  CMapObject* theme = AddBox(0, 0);
  CTopicTree tree(theme);
  tree.GetRoot()->AddChild(NewObject("MainBranchCurved", "A"));
  m_view->GenerateMap(&tree, 1);
  ASSERT_EQ(m_root->GetMemberCount(), 2);
  EXPECT_EQ(IndexOf(theme), 1);
  ASSERT_EQ(theme->m_Children.GetSize(), 1);
  // Undo takes back the topic and leaves the theme.
  m_document->Undo();
  ASSERT_EQ(m_root->GetMemberCount(), 1);
  EXPECT_EQ(m_root->GetMember(0), theme);
  EXPECT_EQ(theme->m_Children.GetSize(), 0);
}

// The main thread's stack may grow only a little (the headroom) beyond what
// it uses when a scope begins: a build that recursed once per level of a
// tree a thousand levels deep would overflow it, while a walk with its own
// stack never comes near.
class TightStack {
 public:
  explicit TightStack(size_t headroom) {
    getrlimit(RLIMIT_STACK, &m_saved);
    rlimit tight = m_saved;
    tight.rlim_cur = UsedStack() + headroom;
    setrlimit(RLIMIT_STACK, &tight);
  }
  ~TightStack() { setrlimit(RLIMIT_STACK, &m_saved); }
  TightStack(const TightStack&) = delete;
  TightStack& operator=(const TightStack&) = delete;

 private:
  // From the top of the main thread's stack down to this frame.
  static size_t UsedStack() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    const auto here = reinterpret_cast<uintptr_t>(&line);
    while (std::getline(maps, line)) {
      if (line.find("[stack]") == std::string::npos) continue;
      const uintptr_t top = std::stoull(line.substr(line.find('-') + 1), nullptr, 16);
      return top - here;
    }
    return 0;
  }
  rlimit m_saved{};
};

// Every level below a topic comes from one walk with its own stack (laying
// the map out afterwards is the arrangement's own work, left out here).
TEST_F(MapGenerationTest, DeepTreeBuildsLevelsWithoutRecursingPerLevel) {
  constexpr int kDepth = 1000;
  CMapObject* theme = GrowTheme(0, 0, 1, 0);
  CTopicTree tree(theme);
  tree.GetRoot()->AddChild(m_mains[0]);
  CTopicTreeNode* node = tree.GetRoot()->GetChild(0);
  std::vector<CMapObject*> chain{m_mains[0]};
  for (int i = 0; i < kDepth; ++i) {
    chain.push_back(NewObject("SubBranchCurved", "T"));
    node->AddChild(chain.back());
    node = node->GetChild(0);
  }
  const int before = m_root->GetMemberCount();
  int steps = 0;
  CDoublePoint centre;
  m_view->GetPageContext()->GetPageCentre(&centre);
  {
    TightStack stack(128 * 1024);
    m_view->BuildMapLevel(tree.GetRoot()->GetChild(0), CPointTransform(), centre, steps, nullptr, 0);
  }
  EXPECT_EQ(m_root->GetMemberCount(), before + kDepth);
  EXPECT_EQ(steps, 2 * kDepth);
  theme->UpdateLevels();
  EXPECT_EQ(chain.back()->m_TreeLevel, kDepth + 1);
  EXPECT_EQ(chain.back()->GetParent(), chain[chain.size() - 2]);
}

// Each batch a map is built from has its line ends search the batch through
// the batch's locator; with the check on, each answer is also walked over
// the whole batch. A flat and a deep tree, and both as imported outlines.
struct LocatorCheckOn {
  LocatorCheckOn() {
    ConnectionPointLocator::ResetCheckCounts();
    ConnectionPointLocator::SetCheckedAgainstWalk(true);
  }
  ~LocatorCheckOn() {
    ConnectionPointLocator::SetCheckedAgainstWalk(false);
    ConnectionPointLocator::ResetCheckCounts();
  }
  LocatorCheckOn(const LocatorCheckOn&) = delete;
  LocatorCheckOn& operator=(const LocatorCheckOn&) = delete;
};

TEST_F(MapGenerationTest, LineEndsFindInTheBatchWhatWalkingTheBatchFinds) {
  LocatorCheckOn on;
  std::string flat = "Theme";
  for (int i = 0; i < 40; ++i) flat += "\r\tTopic " + std::to_string(i);
  std::string deep = "Theme";
  for (int i = 0; i < 40; ++i) deep += "\r" + std::string(static_cast<std::size_t>(1 + i % 4), '\t') + "T" + std::to_string(i);

  struct Case {
    const char* name;
    std::string outline;
    bool imported;
  };
  for (const Case& c : {Case{"flat", flat, false}, Case{"deep", deep, false}, Case{"flat imported", flat, true},
                        Case{"deep imported", deep, true}}) {
    SCOPED_TRACE(c.name);
    const long before = ConnectionPointLocator::CheckedAnswers();
    GrowTheme(0, 0, 1, 0);
    if (c.imported) {
      m_view->BuildMapFromIndentedText(CString(c.outline.c_str()));
    } else {
      // The same shapes of tree, built from objects of our own.
      m_view->ClearPage();
      auto tree = std::make_unique<CTopicTree>(NewObject("TextBox", "Theme"));
      std::vector<CTopicTreeNode*> levels{tree->GetRoot()};
      const bool nested = c.outline == deep;
      for (int i = 0; i < 40; ++i) {
        const std::size_t depth = nested ? static_cast<std::size_t>(1 + i % 4) : 1;
        levels.resize(depth);
        levels.back()->AddChild(NewObject(depth == 1 ? "MainBranchCurved" : "SubBranchCurved", "T"));
        levels.push_back(levels.back()->GetChild(levels.back()->GetSize() - 1));
      }
      m_view->GenerateMap(tree.get(), 1);
    }
    EXPECT_GT(m_root->GetMemberCount(), 40);
    EXPECT_GT(ConnectionPointLocator::CheckedAnswers(), before) << "the batch's line ends searched it";
    EXPECT_EQ(ConnectionPointLocator::MismatchedAnswers(), 0);
  }
}

// A line attached to the first topic has both ends on a point inside the
// second, which the batch binds after the line: only the deep search over
// the batch reaches it, and each end takes what the walk over the whole
// batch takes, in its own direction.
TEST_F(MapGenerationTest, ALineEndOnAPointInsideALaterTopicTakesWhatTheWalkTakes) {
  LocatorCheckOn on;
  SmallTree t;
  const CPointTransform frame;
  t.mains[1]->SetWorldTransform(&frame);
  // The masters' topics carry no points: one is added to a member, below
  // the topic, out of the first passes' reach.
  ASSERT_GT(t.mains[1]->GetMemberCount(), 0);
  CMapObject* holder = t.mains[1]->GetMember(0);
  auto* row = new CConnectionPointRow;
  row->X.SetDouble(holder->m_Cells.Width.GetValue() / 2);
  row->Y.SetDouble(0);
  holder->AddConnectionPoint(row);
  CDoublePoint point;
  holder->LocalToWorld(&point, CDoublePoint(row->X.GetValue(), row->Y.GetValue()));

  auto* line = new CShapeObject;
  line->m_Is2D = 0;
  shape_scene::SetPlain(line->LineEnds().BeginX, point.x);
  shape_scene::SetPlain(line->LineEnds().BeginY, point.y);
  shape_scene::SetPlain(line->LineEnds().EndX, point.x);
  shape_scene::SetPlain(line->LineEnds().EndY, point.y);
  line->SetAttachedTo(t.mains[0], false);
  m_view->GenerateMap(t.tree.get(), 1);

  EXPECT_GT(ConnectionPointLocator::CheckedAnswers(), 0);
  EXPECT_EQ(ConnectionPointLocator::MismatchedAnswers(), 0);
}

// The line ends of a pasted map look for their points among the pasted
// objects through the batch's locator, which pasting binds inside its open
// batch; with the check on, each answer is also walked over the whole
// batch. Pasting, pasting in place and duplicating each bind so.
TEST_F(MapGenerationTest, PastedLineEndsFindAmongThePastedWhatWalkingThemFinds) {
  std::string outline = "Theme";
  for (int i = 0; i < 30; ++i)
    outline += "\r" + std::string(static_cast<std::size_t>(1 + i % 4), '\t') + "T" + std::to_string(i);
  GrowTheme(0, 0, 1, 0);
  m_view->BuildMapFromIndentedText(CString(outline.c_str()));
  const int members = m_root->GetMemberCount();
  ASSERT_GT(members, 30);
  LocatorCheckOn on;
  struct Case {
    const char* name;
    void (CPlexarView::*command)();
  };
  for (const Case& c : {Case{"paste", &CPlexarView::OnEditPaste}, Case{"paste in place", &CPlexarView::OnEditPasteInPlace},
                        Case{"duplicate", &CPlexarView::OnEditDuplicate}}) {
    SCOPED_TRACE(c.name);
    m_view->SelectAllObjects();
    m_view->OnEditCopy();
    const long before = ConnectionPointLocator::CheckedAnswers();
    (m_view->*c.command)();
    ASSERT_EQ(m_root->GetMemberCount(), 2 * members);
    EXPECT_GT(ConnectionPointLocator::CheckedAnswers(), before) << "the pasted line ends searched the batch";
    EXPECT_EQ(ConnectionPointLocator::MismatchedAnswers(), 0);
    m_document->Undo();
    ASSERT_EQ(m_root->GetMemberCount(), members);
  }
  COleDataSource::ClearClipboard();
}

// ---- the Branch Wizard ----

// What the wizard showed as it opened; the command run again while it is
// open, and Undo tried, before Close.
struct MapGenerationWizardSeen {
  int runs = 0;
  int nodes = 0;
  void* rootPayload = nullptr;
  void* activePayload = nullptr;
  CMapObject* marked = nullptr;
};

TEST_F(MapGenerationTest, BranchWizardRunsOnceOnTheTreeOfTheSelectedMap) {
  AfxSetResourceTables(&TessivoResourceTables());
  UiTestDriver driver;
  CMapObject* theme = GrowTheme(0, 0, 2, 2);
  MapGenerationWizardSeen seen;
  auto look = [this, &seen](HWND hwnd, const CString&) -> INT_PTR {
    auto* wizard = dynamic_cast<CBranchWizardDialog*>(CWnd::FromHandle(hwnd));
    if (wizard == nullptr) return IDOK;
    ++seen.runs;
    CTopicTreeNode* root = wizard->GetActiveNode();
    while (root->GetParent() != nullptr) root = root->GetParent();
    seen.nodes = root->CountNodes();
    seen.rootPayload = root->GetPayload();
    seen.activePayload = wizard->GetActiveNode()->GetPayload();
    seen.marked = m_view->m_pMarkedObject;
    m_view->SendMessage(WM_COMMAND, kBranchWizard, 0);
    return IDOK;
  };
  driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, look);
  Select({m_subs[1]});
  Command(kBranchWizard);
  EXPECT_EQ(seen.runs, 1) << "the command while the wizard is open does nothing";
  EXPECT_EQ(seen.nodes, 5);
  EXPECT_EQ(seen.rootPayload, theme);
  EXPECT_EQ(seen.activePayload, m_subs[1]);
  EXPECT_EQ(seen.marked, m_subs[1]) << "the view marks the wizard's topic";
  EXPECT_EQ(m_view->m_pMarkedObject, nullptr);
  EXPECT_FALSE(CBranchWizardPresence::Exists());

  // Nothing usable selected: an empty tree.
  m_view->ClearSelection(-1);
  seen = MapGenerationWizardSeen();
  driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, look);
  Command(kBranchWizard);
  EXPECT_EQ(seen.runs, 1);
  EXPECT_EQ(seen.nodes, 1);
  EXPECT_EQ(seen.rootPayload, nullptr);
  AfxSetResourceTables(nullptr);
}

// The map view's Undo command.
constexpr UINT kMapGenerationUndo = 57643;

// Undo while the wizard is open would delete topics its tree still holds:
// it is refused, and works again once the wizard is closed.
TEST_F(MapGenerationTest, UndoWaitsForTheBranchWizard) {
  AfxSetResourceTables(&TessivoResourceTables());
  UiTestDriver driver;
  CMapObject* theme = GrowTheme(0, 0, 1, 0);
  const int members = m_root->GetMemberCount();
  int membersDuringWizard = -1;
  driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [&](HWND hwnd, const CString&) -> INT_PTR {
    ::SetWindowText(::GetDlgItem(hwnd, IDC_BRWIZ_NEW_TOPIC), "Budget");
    ::SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDC_BRWIZ_ADD_TOPIC, BN_CLICKED), 0);
    Command(kMapGenerationUndo);
    membersDuringWizard = m_root->GetMemberCount();
    return IDOK;
  });
  Select({theme});
  Command(kBranchWizard);
  EXPECT_EQ(membersDuringWizard, members + 1) << "the added topic stays while the wizard is open";
  EXPECT_EQ(theme->ArrangeChildren(false).GetSize(), 2);
  Command(kMapGenerationUndo);
  EXPECT_EQ(m_root->GetMemberCount(), members) << "one undo step takes the wizard's topic back";
  AfxSetResourceTables(nullptr);
}

TEST_F(MapGenerationTest, DeleteTopicSubtreeTakesTheBranchAsOneUndoableStep) {
  GrowTheme(0, 0, 2, 2);
  const int before = m_root->GetMemberCount();
  m_document->BeginUndoStep();
  m_view->DeleteTopicSubtree(m_mains[0]);
  m_document->EndUndoStep();
  EXPECT_EQ(m_root->GetMemberCount(), before - 3);
  EXPECT_GE(IndexOf(m_mains[1]), 0);
  m_document->Undo();
  EXPECT_EQ(m_root->GetMemberCount(), before);
  EXPECT_EQ(m_subs[0]->GetParent(), m_mains[0]);
  EXPECT_EQ(m_mains[0]->GetParent(), m_mains[1]->GetParent());
}

// ---- a picture file placed by the application ----

TEST_F(MapGenerationTest, PictureFileIsPlacedAtThePageCentreAndShownWhole) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tessivo-place-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string png = (folder / "p.png").string();
  HGLOBAL dib = CreateDib(4, 4, 24);
  ASSERT_TRUE(WritePngFile(dib, png.c_str()));
  GlobalFree(dib);
  struct PromptScope {
    link_support::RecordingPrompt prompt;
    IPrompt* previous = SetPrompt(&prompt);
    ~PromptScope() { SetPrompt(previous); }
  } messages;

  m_view->m_nZoomMode = 0;
  EXPECT_TRUE(m_view->PlacePictureFile(png.c_str(), 9));
  ASSERT_EQ(m_root->GetMemberCount(), 1);
  CDoublePoint centre;
  m_view->GetPageContext()->GetPageCentre(&centre);
  CMapObject* picture = m_root->GetMember(0);
  EXPECT_NEAR(picture->GetTransformCells()->OriginX.GetValue(), centre.x, 1e-6);
  EXPECT_NEAR(picture->GetTransformCells()->OriginY.GetValue(), centre.y, 1e-6);
  EXPECT_EQ(m_view->m_nZoomMode, 9);

  // A file that cannot be read is reported by the picture worker and
  // places nothing.
  EXPECT_FALSE(m_view->PlacePictureFile((folder / "missing.png").string().c_str(), 9));
  EXPECT_EQ(m_root->GetMemberCount(), 1);
  EXPECT_EQ(messages.prompt.shown.size(), 1u);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace
