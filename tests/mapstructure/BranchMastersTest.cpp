// The shipped Branches masters as the base map object reads a topic: the
// branch start and place, the text owner and its text-size formulas, the
// point children start at and the topic's box, on either side of the
// parent; the other masters; and a picture of each for a person to check.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "core/CDoubleRect.h"
#include "core/ElementTypes.h"
#include "core/IFormulaTextBlock.h"
#include "geometry/CGeometryRow.h"
#include "objects/group/CGroupObject.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "tests/mapstructure/BranchMasters.h"
#include "tests/mapstructure/MastersScene.h"

namespace {

using branch_masters::BranchMasters;
using branch_masters::CloneMaster;
using BranchMastersScene = masters_scene::Scene;

constexpr double Near = 0.01;

CDoublePoint ControlOnPage(CMapObject* topic, int row) {
  CDoublePoint page;
  const CControlRow* control = topic->GetControlRow(row);
  topic->LocalToWorld(&page, CDoublePoint(control->X.GetValue(), control->Y.GetValue()));
  return page;
}

CDoublePoint ConnectionOnPage(CMapObject* topic, int index) {
  CDoublePoint page;
  const CConnectionPointRow* point = topic->GetConnectionPoint(index);
  topic->LocalToWorld(&page, CDoublePoint(point->X.GetValue(), point->Y.GetValue()));
  return page;
}

CDoubleRect BoundsOf(CMapObject* object) {
  const CDoublePoint a = *object->GetBoundsCorner1();
  const CDoublePoint b = *object->GetBoundsCorner2();
  return CDoubleRect(std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y));
}

CTextBlock* TextOf(CMapObject* topic) {
  auto* shape = dynamic_cast<CShapeObject*>(topic->GetTextOwner());
  return shape != nullptr ? shape->m_TextBlock : nullptr;
}

// Moves the topic's place to (dx, dy) from its branch start, as layout
// does, and lets the members follow.
void PlaceAt(BranchMastersScene& scene, CMapObject* topic, double dx, double dy) {
  CControlRow* start = topic->GetControlRow(0);
  CControlRow* place = topic->GetControlRow(1);
  place->X.ClearFormula();
  place->X.SetDouble(start->X.GetValue() + dx);
  place->Y.ClearFormula();
  place->Y.SetDouble(start->Y.GetValue() + dy);
  scene.Settle(topic);
}

bool IsFinitePoint(const CDoublePoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

const int TopicForms[] = {2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};

}  // namespace

TEST(BranchMasters, EveryFormIsATopicOfTheTableWithItsTextOwner) {
  BranchMasters masters;
  ASSERT_TRUE(masters.Loaded());
  for (int type : TopicForms) {
    const char* name = element_type::BranchMasterName(type);
    SCOPED_TRACE(name);
    std::unique_ptr<CMapObject> clone = CloneMaster(name);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(type, clone->GetElementType());
    EXPECT_GE(clone->GetControlRowCount(), 2);
    EXPECT_TRUE(clone->IsIntactTopic());
    // Layout moves a topic's parts away from the frame it was made in, so
    // the frame offers no resize handles; the branch outline and the
    // control handles show the selection.
    EXPECT_EQ(ShowControlHandles | ShowAlignBox, clone->GetDisplayFlags());
    // The body is a group that takes the number mark and the symbols; it
    // holds a text block, or binding takes the topic role away.
    ASSERT_NE(clone->GetTopicBody(), nullptr);
    EXPECT_EQ(1, clone->GetTopicBody()->GetType());
    EXPECT_NE(clone->GetTopicBody()->GetTextBlock(0), nullptr);
    // The text owner is the last member, the one whose end the parent's
    // children glue to.
    CMapObject* owner = clone->GetTextOwner();
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner, clone->GetMember(clone->GetMemberCount() - 1));
    // A topic's line and fill values are read from its last shape: a
    // sub-topic takes its line from there, so it must not be blank.
    EXPECT_NE(0, owner->m_LinePattern);
    EXPECT_GT(owner->m_LineWeight, 0);
    if (type >= 13 && type <= 16) {
      // What the group's decoration layout expects: four members, the first
      // a line-like group of at least three decorations between the start
      // and the place.
      EXPECT_GE(clone->GetMemberCount(), 4);
      CMapObject* line = clone->GetMember(0);
      EXPECT_EQ(1, line->GetType());
      EXPECT_EQ(0, line->Is2D());
      EXPECT_GE(line->GetMemberCount(), 3);
      EXPECT_EQ(CString("=Parent.Controls.X1"), line->PeekLineEnds().BeginX.GetFormula());
      EXPECT_EQ(CString("=Parent.Controls.Y2"), line->PeekLineEnds().EndY.GetFormula());
    }
    const std::string words = element_type::IsSubBranchTopic(type) ? "Subtopic" : "Main Topic";
    EXPECT_EQ(words, std::string(clone->GetText().c_str()));
    EXPECT_EQ(CString("=_Min(_TextWidth(TheText);600)"), TextOf(clone.get())->TextWidth.GetFormula());
    EXPECT_EQ(CString("=_TextHeight(TheText;TextWidth)"), TextOf(clone.get())->TextHeight.GetFormula());
  }
}

// On the page each form starts where its first control row is, puts its
// text beside its place on the side away from the parent, and offers the
// point children start at: the end of its text for the underlined and arrow
// forms, the place (the centre of the box) for the decorated ones.
TEST(BranchMasters, EveryFormOffersAChildPointBesideItsTextOnEitherSide) {
  BranchMasters masters;
  ASSERT_TRUE(masters.Loaded());
  for (int type : TopicForms) {
    const char* name = element_type::BranchMasterName(type);
    for (const double side : {1.0, -1.0}) {
      SCOPED_TRACE(std::string(name) + (side > 0 ? " right" : " left"));
      BranchMastersScene scene;
      CMapObject* topic = scene.Place(CloneMaster(name), 1000, 1000);
      ASSERT_NE(topic, nullptr);
      EXPECT_EQ(type, topic->GetElementType()) << "binding keeps the topic role";
      PlaceAt(scene, topic, side * 300, -150);
      const CDoublePoint start = ControlOnPage(topic, 0);
      const CDoublePoint place = ControlOnPage(topic, 1);
      ASSERT_TRUE(IsFinitePoint(start));
      EXPECT_NEAR(start.x + side * 300, place.x, Near);
      EXPECT_NEAR(start.y - 150, place.y, Near);

      CTextBlock* text = TextOf(topic);
      ASSERT_NE(text, nullptr);
      EXPECT_GT(text->TextWidth.GetValue(), 0.0);
      EXPECT_GT(text->TextHeight.GetValue(), 0.0);
      const CDoubleRect textBox = BoundsOf(topic->GetTextOwner());
      ASSERT_GT(textBox.right - textBox.left, 0.0);
      // The text lies beyond the place, away from the parent.
      if (side > 0)
        EXPECT_GT(textBox.right, place.x + Near);
      else
        EXPECT_LT(textBox.left, place.x - Near);

      const int index = topic->GetBranchConnectionPoint();
      ASSERT_GE(index, 0);
      const CDoublePoint child = ConnectionOnPage(topic, index);
      ASSERT_TRUE(IsFinitePoint(child));
      if (type >= 13 && type <= 16) {
        EXPECT_NEAR(place.x, child.x, Near);
        EXPECT_NEAR(place.y, child.y, Near);
      } else {
        EXPECT_NEAR(place.y, child.y, Near);
        // The text figure's bounds take in half its line's weight.
        const double weight = topic->GetTextOwner()->m_LineWeight;
        if (side > 0)
          EXPECT_GE(child.x, textBox.right - weight);
        else
          EXPECT_LE(child.x, textBox.left + weight);
      }
      // Asked again, the same point is found rather than a second made.
      EXPECT_EQ(index, topic->GetBranchConnectionPoint());

      // The topic's box for layout holds its text and stays clear of the
      // branch between its start and its place.
      CDoubleRect box;
      topic->GetBranchGeometry(box);
      EXPECT_LE(box.left, textBox.left + Near);
      EXPECT_GE(box.right, textBox.right - Near);
      EXPECT_GT(box.bottom - box.top, 0.0);
      EXPECT_GT(box.top, start.y - 150 - 400) << "the box is the topic's, not the branch's";
      if (side > 0)
        EXPECT_GT(box.left, start.x);
      else
        EXPECT_LT(box.right, start.x);
    }
  }
}

// A longer text widens the text figure through the text-size formulas and
// carries the child point of an underlined or arrow topic with it.
TEST(BranchMasters, LongerTextMovesTheChildPointOut) {
  BranchMasters masters;
  for (const char* name : {"SubBranchCurved", "MainBranchStraight", "MainBranchArrow", "MainBranchStar"}) {
    SCOPED_TRACE(name);
    BranchMastersScene scene;
    CMapObject* topic = scene.Place(CloneMaster(name), 1000, 1000);
    ASSERT_NE(topic, nullptr);
    CTextBlock* text = TextOf(topic);
    ASSERT_NE(text, nullptr);
    const double width = text->TextWidth.GetValue();
    const CDoublePoint before = ConnectionOnPage(topic, topic->GetBranchConnectionPoint());
    const double ownerWidth = topic->GetTextOwner()->m_Cells.Width.GetValue();

    text->SetText("A considerably longer topic text", nullptr, nullptr);
    scene.Settle(topic);
    EXPECT_GT(text->TextWidth.GetValue(), width + 50);
    EXPECT_GT(topic->GetTextOwner()->m_Cells.Width.GetValue(), ownerWidth + 50);
    const CDoublePoint after = ConnectionOnPage(topic, topic->GetBranchConnectionPoint());
    if (std::string(name) == "MainBranchStar")
      EXPECT_NEAR(before.x, after.x, Near) << "a decorated topic's children start at its centre";
    else
      EXPECT_GT(after.x, before.x + 50);
  }
}

// A long topic text wraps into a box no wider than 60 mm, as many lines
// high as it needs, instead of running on in one line off the page; the
// children's point stays beside that box.
TEST(BranchMasters, ALongTopicTextWrapsAtTheWidestBox) {
  BranchMasters masters;
  const char* const longText =
      "A topic text typed on and on, far longer than any topic should be, until it would leave the page";
  for (int form : TopicForms) {
    const char* name = element_type::BranchMasterName(form);
    SCOPED_TRACE(name);
    BranchMastersScene scene;
    CMapObject* topic = scene.Place(CloneMaster(name), 1000, 1000);
    ASSERT_NE(topic, nullptr);
    CTextBlock* text = TextOf(topic);
    ASSERT_NE(text, nullptr);
    const double oneLineHeight = text->TextHeight.GetValue();
    text->SetText(longText, nullptr, nullptr);
    scene.Settle(topic);
    ASSERT_GT(text->GetTextWidthFor(longText, 100.0, 0), 1000.0) << "the text is long enough to wrap";
    EXPECT_NEAR(text->TextWidth.GetValue(), 600.0, 1.0);
    EXPECT_GT(text->TextHeight.GetValue(), 2.5 * oneLineHeight) << "three lines or more";
    EXPECT_NEAR(text->TextHeight.GetValue(), text->GetTextHeightFor(longText, text->TextWidth.GetValue()), Near);
    const CDoublePoint start = ControlOnPage(topic, 0);
    const CDoublePoint children = ConnectionOnPage(topic, topic->GetBranchConnectionPoint());
    EXPECT_LT(std::abs(children.x - start.x), 1200.0);

    // A short text is as wide as it is.
    text->SetText("Short", nullptr, nullptr);
    scene.Settle(topic);
    EXPECT_NEAR(text->TextWidth.GetValue(), text->GetTextWidthFor("Short", 100.0, 0), Near);
  }
}

TEST(BranchMasters, TextBoxAndNumberMarkFollowTheirText) {
  BranchMasters masters;
  for (const char* name : {"TextBox", "AutoNumber"}) {
    SCOPED_TRACE(name);
    BranchMastersScene scene;
    std::unique_ptr<CMapObject> clone = CloneMaster(name);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(element_type::BranchMasterType(name), clone->GetElementType());
    CMapObject* object = scene.Place(std::move(clone), 500, 500);
    CTextBlock* text = TextOf(object);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(CString("=_TextWidth(TheText)"), text->TextWidth.GetFormula());
    const double width = object->m_Cells.Width.GetValue();
    EXPECT_GT(width, 0.0);
    text->SetText("12.4.10", nullptr, nullptr);
    scene.Settle(object);
    EXPECT_GT(object->m_Cells.Width.GetValue(), width);
    EXPECT_NEAR(text->TextWidth.GetValue(), object->m_Cells.Width.GetValue(), Near);
    EXPECT_NEAR(text->TextHeight.GetValue(), object->m_Cells.Height.GetValue(), Near);
  }
}

// Numbering a topic hangs a number mark made from the master on its body;
// the mark's text box takes the width of its number at once, so that
// "1.1" stands on one line and the body makes room for it.
TEST(BranchMasters, ANumberMarkIsAsWideAsItsNumber) {
  BranchMasters masters;
  ASSERT_TRUE(masters.Loaded());
  const CMapObject* numberMaster = branch_masters::SharedLibraries().FindBranchTemplate("AutoNumber");
  ASSERT_NE(numberMaster, nullptr);
  for (const char* name : {"SubBranchCurved", "MainBranchStraight", "MainBranchRectangular"}) {
    SCOPED_TRACE(name);
    BranchMastersScene scene;
    auto* topic = dynamic_cast<CGroupObject*>(scene.Place(CloneMaster(name), 1000, 1000));
    ASSERT_NE(topic, nullptr);
    CMapObject* body = topic->GetTopicBody();
    ASSERT_NE(body, nullptr);
    const double bodyWidth = body->m_Cells.Width.GetValue();
    for (const char* number : {"1.1", "12.10.3"}) {
      SCOPED_TRACE(number);
      ASSERT_TRUE(topic->SetAutoNumber(numberMaster, number));
      auto* mark = dynamic_cast<CShapeObject*>(static_cast<CGroupObject*>(body)->FindChildByElementType(18));
      ASSERT_NE(mark, nullptr);
      CTextBlock* text = mark->m_TextBlock;
      const double oneLine = text->GetTextWidthFor(number, 100.0, 0);
      EXPECT_NEAR(text->TextWidth.GetValue(), oneLine, Near);
      EXPECT_NEAR(mark->m_Cells.Width.GetValue(), oneLine, Near);
      EXPECT_NEAR(text->GetTextHeightFor(number, text->TextWidth.GetValue()), text->GetTextHeightFor("1", oneLine), Near)
          << "one line at the box's width";
      EXPECT_NEAR(body->m_Cells.Width.GetValue(), bodyWidth + 10 + oneLine, Near);
    }
  }
}

// The program draws a relationship as one Bezier span and places its two
// control points itself; the master gives it that shape and an arrowhead.
TEST(BranchMasters, RelationshipIsOneCurvedArrow) {
  BranchMasters masters;
  std::unique_ptr<CMapObject> clone = CloneMaster("Relationship");
  ASSERT_NE(clone, nullptr);
  auto* line = dynamic_cast<CShapeObject*>(clone.get());
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(0, line->Is2D());
  EXPECT_NE(0, line->m_LineEnd);
  ASSERT_EQ(1, line->GetGeometrySectionCount());
  ASSERT_EQ(3, line->GetGeometryRowCount(0));
  EXPECT_EQ(RowStart, line->GetGeometryRowType(0, 0));
  EXPECT_EQ(RowSplineStart, line->GetGeometryRowType(0, 1));
  EXPECT_EQ(RowSplineKnot, line->GetGeometryRowType(0, 2));
}

// Writes build/tests/mapstructure/masters/<name>.png: every master on the
// right of its start and, mirrored, on the left, as a person sees them.
TEST(BranchMasters, EveryMasterIsDrawnForAPersonToLookAt) {
  BranchMasters masters;
  ASSERT_TRUE(masters.Loaded());
  std::filesystem::create_directories("masters");
  for (int type = 2; type <= 21; ++type) {
    const char* name = element_type::BranchMasterName(type);
    if (name == nullptr) continue;
    SCOPED_TRACE(name);
    BranchMastersScene scene;
    const bool topic = element_type::IsSubBranchTopic(type) || element_type::IsMainBranchTopic(type);
    CMapObject* right = scene.Place(CloneMaster(name), topic ? 1100 : 800, 600);
    ASSERT_NE(right, nullptr);
    if (topic) {
      CMapObject* left = scene.Place(CloneMaster(name), 900, 600);
      PlaceAt(scene, right, 350, -250);
      PlaceAt(scene, left, -350, 150);
    }
    // Something of every master shows: its lines, fill or text.
    EXPECT_GT(scene.SavePng(std::string("masters/") + name + ".png", 800, 480), 10);
  }
}

// A sub-topic hung on a real main topic by the model's own glue starts at
// the end of the parent's underline and stays there when the parent's text
// grows.
TEST(BranchMasters, ChildHungOnATopicFollowsTheEndOfItsText) {
  BranchMasters masters;
  BranchMastersScene scene;
  CMapObject* parent = scene.Place(CloneMaster("MainBranchCurved"), 500, 500);
  CMapObject* child = scene.Place(CloneMaster("SubBranchCurved"), 1500, 900);
  ASSERT_NE(parent, nullptr);
  ASSERT_NE(child, nullptr);
  child->GlueToConnectionPoint(parent, true);
  scene.Settle(child);
  EXPECT_EQ(parent, child->GetParent());
  const CDoublePoint end = ConnectionOnPage(parent, parent->GetBranchConnectionPoint());
  CDoublePoint start = ControlOnPage(child, 0);
  EXPECT_NEAR(end.x, start.x, Near);
  EXPECT_NEAR(end.y, start.y, Near);

  TextOf(parent)->SetText("A considerably longer main topic", nullptr, nullptr);
  scene.Settle(parent);
  scene.Settle(child);
  const CDoublePoint moved = ConnectionOnPage(parent, parent->GetBranchConnectionPoint());
  EXPECT_GT(moved.x, end.x + 50);
  start = ControlOnPage(child, 0);
  EXPECT_NEAR(moved.x, start.x, Near);
  EXPECT_NEAR(moved.y, start.y, Near);
}
