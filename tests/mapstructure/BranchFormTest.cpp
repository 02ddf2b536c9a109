// Changing a topic's branch form: the new copy takes the old topic's place,
// formats, text, symbols, attachments, sub-topics and connectors; undo
// brings the old topic back with every glue; the branch-style commands'
// forms and the records that put attached objects back.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>

#include "core/CUndoList.h"
#include "core/CUndoStep.h"
#include "objects/mapobject/GlueUndoRecords.h"
#include "objects/mapobject/TopicFormulaSupport.h"
#include "objects/mapobject/TransformUndoRecords.h"
#include "tests/document/UndoRoundTrip.h"
#include "tests/mapstructure/BranchMasters.h"
#include "tests/mapstructure/BranchFormScene.h"

namespace {

using formscene::FormMap;
using formscene::SetPlain;

// Undo lets go of the branch start a step glued.
constexpr int kUndoUnglueBegin = 115;

CDoublePoint ControlOnPage(const CMapObject* topic, int row) {
  const CControlRow* control = topic->GetControlRow(row);
  CDoublePoint page;
  topic->LocalToWorld(&page, CDoublePoint(control->X.GetValue(), control->Y.GetValue()));
  return page;
}

int IndexIn(const CMapObject* group, const CMapObject* object) {
  for (int i = 0; i < group->GetMemberCount(); ++i)
    if (group->GetMember(i) == object) return i;
  return -1;
}

// The form change inside an open step, as the command runs it; answers
// how many actions it recorded.
int ChangeInStep(FormMap& map, CMapObject* topic, int form, CMapObject** result) {
  CMapObject* objects[] = {topic};
  map.ops->BeginOperation(objects, 1, true);
  *result = map.ops->ChangeBranchForm(topic, form);
  const int recorded = static_cast<int>(map.Drawing().GetUndoList()->GetOpenStep()->GetSize());
  map.ops->EndOperation(1, 0, 1);
  return recorded;
}

TEST(BranchForm, TheSameFormOrAMissingMasterChangesNothing) {
  struct Case {
    const char* name;
    int form;
    bool removeMaster;
  };
  for (const Case& c : {Case{"the form it has", 3, false}, Case{"no master", 16, true}}) {
    FormMap map;
    CGroupObject* topic = map.AddTopic(3, 5, 100, 100);
    if (c.removeMaster) map.libraries.branches.erase("MainBranchStar");
    const undotrip::Bytes before = map.Snapshot();
    CMapObject* result = nullptr;
    EXPECT_EQ(ChangeInStep(map, topic, c.form, &result), 0) << c.name;
    EXPECT_EQ(result, topic) << c.name;
    EXPECT_EQ(map.Root()->GetMember(0), topic) << c.name;
    EXPECT_EQ(map.Snapshot(), before) << c.name;
  }
}

TEST(BranchForm, TheArrowSubBranchHasAFillOfItsOwn) {
  struct Case {
    int form;
    int fill, patternColour, pattern;
  };
  for (const Case& c : {Case{17, 7, 15, 52}, Case{2, 4, 9, 3}}) {
    FormMap map;
    CGroupObject* topic = map.AddTopic(3, 5, 100, 100);
    // The line and fill a topic shows are those of its last shape member;
    // here that is the figure inside the body, so give the topic a shape of
    // its own at the end.
    CShapeObject* figure = formscene::MakeBox(100, 40);
    formscene::AddMember(topic, figure);
    figure->FillForegnd.SetDouble(4);
    figure->m_FillPatColor = 9;
    figure->m_FillPattern = 3;
    figure->m_LineColor = 12;
    figure->m_LineWeight = 6;
    CMapObject* fresh = map.ChangeForm(topic, c.form);
    ASSERT_NE(fresh, topic) << c.form;
    CMapObject* text = fresh->GetTopicBody()->GetMember(0);
    EXPECT_EQ(text->FillForegnd.GetDouble(), c.fill) << c.form;
    EXPECT_EQ(text->m_FillPatColor, c.patternColour) << c.form;
    EXPECT_EQ(text->m_FillPattern, c.pattern) << c.form;
    EXPECT_EQ(text->m_LineColor, 12) << c.form;
    EXPECT_EQ(text->m_LineWeight, 6) << c.form;
    EXPECT_EQ(fresh->GetElementType(), c.form);
  }
}

TEST(BranchForm, AFloatingTopicKeepsBothBranchPointsAndAHungOneIsHungAgain) {
  FormMap map;
  CGroupObject* theme = map.AddTheme();
  CGroupObject* floating = map.AddTopic(3, 2, 400, 300);
  CGroupObject* hung = map.AddTopic(3, 3, 200, 100);
  map.Hang(hung, theme);
  const CDoublePoint floatingStart = ControlOnPage(floating, 0);
  const CDoublePoint floatingEnd = ControlOnPage(floating, 1);
  const CDoublePoint hungEnd = ControlOnPage(hung, 1);

  CMapObject* a = map.ChangeForm(floating, 9);
  CMapObject* b = map.ChangeForm(hung, 9);
  EXPECT_NEAR(ControlOnPage(a, 0).x, floatingStart.x, 1e-6);
  EXPECT_NEAR(ControlOnPage(a, 0).y, floatingStart.y, 1e-6);
  EXPECT_NEAR(ControlOnPage(a, 1).x, floatingEnd.x, 1e-6);
  EXPECT_NEAR(ControlOnPage(a, 1).y, floatingEnd.y, 1e-6);
  EXPECT_EQ(a->GetParent(), nullptr);

  EXPECT_EQ(b->GetParent(), theme);
  ASSERT_EQ(theme->m_Children.GetSize(), 1);
  EXPECT_EQ(theme->m_Children[0], b);
  EXPECT_NE(b->GetControlRow(0)->X.GetFormula().Find("ObjID1."), -1) << "glued to the theme by formula";
  EXPECT_NEAR(ControlOnPage(b, 1).x, hungEnd.x, 1e-6);
  EXPECT_NEAR(ControlOnPage(b, 1).y, hungEnd.y, 1e-6);
}

TEST(BranchForm, TheNewTopicTakesTheOldOnesPlaceAmongItsSiblingsAndUndoGivesItBack) {
  FormMap map;
  CGroupObject* theme = map.AddTheme();
  CGroupObject* first = map.AddTopic(3, 2, 200, 0);
  CGroupObject* middle = map.AddTopic(3, 3, 200, 100);
  CGroupObject* last = map.AddTopic(3, 4, 200, 200);
  for (CMapObject* topic : {first, middle, last}) map.Hang(topic, theme);
  const int memberIndex = IndexIn(map.Root(), middle);

  CMapObject* fresh = map.ChangeForm(middle, 14);
  ASSERT_EQ(theme->m_Children.GetSize(), 3);
  EXPECT_EQ(theme->m_Children[0], first);
  EXPECT_EQ(theme->m_Children[1], fresh);
  EXPECT_EQ(theme->m_Children[2], last);
  EXPECT_EQ(IndexIn(map.Root(), fresh), memberIndex);
  EXPECT_EQ(IndexIn(map.Root(), middle), -1) << "the old topic is kept by the step, not the page";

  map.document->Undo();
  ASSERT_EQ(theme->m_Children.GetSize(), 3);
  EXPECT_EQ(theme->m_Children[0], first);
  EXPECT_EQ(theme->m_Children[1], middle);
  EXPECT_EQ(theme->m_Children[2], last);
  EXPECT_EQ(IndexIn(map.Root(), middle), memberIndex);
}

TEST(BranchForm, SubTopicsKeepTheirBranchLengthTowardTheTopicsSide) {
  struct Case {
    const char* name;
    double endX;    // the old topic's branch end; its start is at 0
    double childX;  // where the sub-topic's pin lies
  };
  for (const Case& c : {Case{"branch runs right", 100, 500}, Case{"branch runs left", -100, -300}}) {
    FormMap map;
    CGroupObject* topic = map.AddTopic(3, 2, 200, 100);
    SetPlain(topic->GetControlRow(1)->X, c.endX);
    CGroupObject* child = map.AddTopic(2, 3, c.childX, 100);
    map.Hang(child, topic);
    const double childEnd = ControlOnPage(child, 1).x;
    const double length = std::fabs(child->GetControlRow(1)->X.GetValue() - child->GetControlRow(0)->X.GetValue());

    CMapObject* fresh = map.ChangeForm(topic, 9);
    ASSERT_EQ(child->GetParent(), fresh) << c.name;
    CString expected;
    expected.Format("_IF(ObjID%d.Controls.X2>=ObjID%d.Controls.X1;Controls.X1+%f;Controls.X1-%f)",
                    fresh->GetObjectId(), fresh->GetObjectId(), length, length);
    EXPECT_STREQ(child->GetControlRow(1)->X.GetFormula(), expected) << c.name;
    EXPECT_NE(child->GetControlRow(0)->X.GetFormula().Find("_LOCALX(ObjID"), -1) << c.name;
    EXPECT_TRUE(child->GetControlRow(0)->X.HasKind(CellGlueMark)) << c.name;
    EXPECT_NEAR(ControlOnPage(child, 1).x, childEnd, 1e-6) << c.name;
  }
}

TEST(BranchForm, SymbolsComeBackInOrderAndWidenTheBody) {
  for (double scale : {1.0, 2.0}) {
    FormMap map;
    map.Drawing().GetScaleCell()->SetDouble(scale);
    for (int number : {31, 27}) map.libraries.symbols[number].reset(formscene::MakeBox(16, 16));
    CGroupObject* topic = map.AddTopic(3, 2, 200, 100);
    CMapObject* body = topic->GetTopicBody();
    for (int number : {31, 44, 27}) {
      // On the page the symbols have the drawing's scale.
      CShapeObject* symbol = formscene::MakeBox(16 * scale, 16 * scale);
      symbol->SetElementType(number);
      symbol->Extras().m_DblClickText.Format("symbol %d", number);
      formscene::AddMember(body, symbol);
    }

    CMapObject* fresh = map.ChangeForm(topic, 7);
    // The new topic takes the old one's size, which is at the drawing's
    // scale already; the symbols come from the library at scale 1.
    EXPECT_DOUBLE_EQ(fresh->GetTransformCells()->Width.GetValue(), 100) << scale;
    CMapObject* freshBody = fresh->GetTopicBody();
    EXPECT_STREQ(freshBody->GetMember(0)->GetText(), "Topic") << "the text is the topic's, not a symbol's";
    // Number 44 has no template (a Codes library shorter than the
    // document's symbols): the old topic's symbol is carried over as it
    // was. All keep their order.
    ASSERT_EQ(freshBody->GetMemberCount(), 4) << scale;
    const int numbers[] = {31, 44, 27};
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(freshBody->GetMember(k + 1)->GetElementType(), numbers[k]);
      CString name;
      name.Format("symbol %d", numbers[k]);
      EXPECT_STREQ(freshBody->GetMember(k + 1)->PeekExtras().m_DblClickText, name);
    }
    const double width = 16 * scale;
    const double grow = 10 * scale + width;
    EXPECT_DOUBLE_EQ(freshBody->GetTransformCells()->Width.GetValue(), 100 + 3 * grow) << scale;
    // Each symbol starts a scaled gap of 10 after the right end the body
    // had before it, clear of the text.
    for (int k = 0; k < 3; ++k)
      EXPECT_DOUBLE_EQ(freshBody->GetMember(k + 1)->GetTransformCells()->OriginX.GetValue(),
                       100 + k * grow + 10 * scale + width / 2)
          << k;
    EXPECT_DOUBLE_EQ(freshBody->GetMember(2)->GetTransformCells()->Width.GetValue(), width) << "carried at its size";
    CString formula;
    formula.Format("=%f", width);
    EXPECT_STREQ(freshBody->GetMember(3)->GetTransformCells()->Width.GetFormula(), formula) << scale;
  }
}

TEST(BranchForm, TheUsersActionNameAndProtectionComeAlong) {
  for (int action : {5, 2}) {
    FormMap map;
    CGroupObject* topic = map.AddTopic(3, 2, 200, 100);
    topic->m_DblClickAction = action;
    topic->Extras().m_DblClickArg = 7;
    topic->Extras().m_DblClickText = "Budget";
    topic->Extras().m_Description = "a note";
    topic->m_Protection = LockDelete | LockRotate;
    CMapObject* fresh = map.ChangeForm(topic, 11);
    EXPECT_EQ(fresh->GetDblClickAction(), action);
    EXPECT_EQ(fresh->PeekExtras().m_DblClickArg, 7);
    EXPECT_STREQ(fresh->PeekExtras().m_DblClickText, "Budget");
    EXPECT_STREQ(fresh->PeekExtras().m_Description, "a note");
    EXPECT_EQ(fresh->m_Protection, LockDelete | LockRotate);
  }
}

TEST(BranchForm, AConnectorWhosePointTheNewFormLacksLetsGoCleanly) {
  FormMap map;
  CGroupObject* topic = map.AddTopic(3, 2, 200, 100);
  // The topic has connection points 0 to 2; the new master only 0.
  CShapeObject* kept = map.AddGluedLine(8, CDoublePoint(0, 0), topic, 0);
  CShapeObject* lost = map.AddGluedLine(9, CDoublePoint(0, 50), topic, 2, true);
  const CDoublePoint lostBegin(lost->PeekLineEnds().BeginX.GetValue(), lost->PeekLineEnds().BeginY.GetValue());

  CMapObject* fresh = map.ChangeForm(topic, 8);
  EXPECT_EQ(kept->m_pGluedEnd, fresh);
  EXPECT_EQ(kept->PeekLineEnds().ConnectEnd.GetLinkedCell(), &fresh->GetConnectionPoint(0)->X);
  CMapObjectArray connectors;
  map.context.GetConnectorsOf(fresh, connectors);
  ASSERT_EQ(connectors.GetSize(), 1);
  EXPECT_EQ(connectors[0], kept);

  EXPECT_EQ(lost->m_pGluedBegin, nullptr) << "no target the page does not know of";
  EXPECT_EQ(lost->PeekLineEnds().ConnectBegin.GetLinkedCell(), nullptr);
  EXPECT_EQ(lost->PeekLineEnds().ConnectBeginY.GetLinkedCell(), nullptr);
  EXPECT_DOUBLE_EQ(lost->PeekLineEnds().BeginX.GetValue(), lostBegin.x);
  EXPECT_DOUBLE_EQ(lost->PeekLineEnds().BeginY.GetValue(), lostBegin.y);
}

TEST(BranchForm, UndoBringsBackTheOldTopicAndEveryGlue) {
  FormMap map;
  CGroupObject* theme = map.AddTheme();
  CGroupObject* topic = map.AddTopic(3, 2, 200, 100, "Main");
  map.Hang(topic, theme);
  CGroupObject* child = map.AddTopic(2, 3, 400, 100, "Sub");
  map.Hang(child, topic);
  CShapeObject* line = map.AddGluedLine(8, CDoublePoint(0, 300), topic, 1);
  CShapeObject* note = map.Place(formscene::MakeBox(30, 10), 9);
  note->SetAttachedTo(topic, false);
  note->FollowAttachTarget();
  map.LayOut();
  const undotrip::Bytes before = map.Snapshot();
  const int highestId = map.Page()->GetHighestObjectId();

  CMapObject* fresh = map.ChangeForm(topic, 13);
  ASSERT_NE(fresh, topic);
  EXPECT_EQ(child->GetParent(), fresh);
  EXPECT_EQ(line->m_pGluedEnd, fresh);
  EXPECT_EQ(note->m_pAttachedTo, fresh);
  EXPECT_NE(map.Snapshot(), before);

  map.document->Undo();
  // The ids the new topic took stay handed out; everything else is back.
  map.Page()->SetHighestObjectId(highestId);
  map.LayOut();
  EXPECT_EQ(map.Snapshot(), before);
  EXPECT_EQ(IndexIn(map.Root(), topic), 1);
  EXPECT_EQ(IndexIn(map.Root(), fresh), -1);
  EXPECT_EQ(topic->GetParent(), theme);
  EXPECT_EQ(child->GetParent(), topic);
  EXPECT_EQ(line->m_pGluedEnd, topic);
  EXPECT_EQ(note->m_pAttachedTo, topic);
}

// A sub-topic drawn above its topic (as a topic moved down the page's list
// leaves its children) stays at its place in the list when the topic's form
// changes, and Undo and Redo, which glue it to the old topic and to the new
// one again, must leave it there too: no record of the step holds a move.
TEST(BranchForm, UndoAndRedoLeaveASubTopicDrawnAboveItsTopicWhereItWas) {
  FormMap map;
  CGroupObject* theme = map.AddTheme();
  CGroupObject* topic = map.AddTopic(3, 2, 200, 100, "Main");
  map.Hang(topic, theme);
  CGroupObject* child = map.AddTopic(2, 3, 400, 100, "Sub");
  map.Hang(child, topic);
  child->SetIndexInGroup(map.Root()->GetMemberCount() - 1);
  ASSERT_GT(IndexIn(map.Root(), child), IndexIn(map.Root(), topic));
  map.LayOut();
  const undotrip::Bytes before = map.Snapshot();
  const int highestId = map.Page()->GetHighestObjectId();
  const int childIndex = IndexIn(map.Root(), child);

  CMapObject* fresh = map.ChangeForm(topic, 13);
  ASSERT_NE(fresh, topic);
  ASSERT_EQ(child->GetParent(), fresh);
  const int childIndexAfter = IndexIn(map.Root(), child);

  // The ids the new topic took stay handed out; the allocator is set back
  // to compare the rest.
  map.document->Undo();
  EXPECT_EQ(child->GetParent(), topic);
  EXPECT_EQ(IndexIn(map.Root(), child), childIndex);
  map.Page()->SetHighestObjectId(highestId);
  map.LayOut();
  EXPECT_EQ(map.Snapshot(), before);

  map.document->Redo();
  EXPECT_EQ(child->GetParent(), fresh);
  EXPECT_EQ(IndexIn(map.Root(), child), childIndexAfter);
}

// A step that hung a sub-topic on a connection point of its parent, undone
// and redone: the redo hangs it on that same point. The parent's own search
// for its branch point reads values, which in the middle of a replayed step
// are not yet those the step ends with, and here answers another point.
TEST(BranchForm, RedoHangsASubTopicOnThePointItHungOn) {
  FormMap map;
  CGroupObject* topic = map.AddTopic(3, 2, 200, 100, "Main");
  CGroupObject* child = map.AddTopic(2, 3, 400, 100, "Sub");
  map.LayOut();
  const int searched = topic->GetBranchConnectionPoint();
  const int point = searched == 2 ? 1 : 2;
  ASSERT_LT(point, topic->GetConnectionPointCount());

  map.document->BeginUndoStep();
  map.document->AddUndoAction(std::make_unique<CUndoAction>(kUndoUnglueBegin, child, 0));
  CControlRow* start = child->GetControlRow(0);
  topic_formulas::WriteGlueFormula(child, start->X, topic_formulas::ConnectionGlueFormula(true, 2, point + 1));
  topic_formulas::WriteGlueFormula(child, start->Y, topic_formulas::ConnectionGlueFormula(false, 2, point + 1));
  topic->AddChildNoUndo(child, false);
  map.document->EndUndoStep();
  const CString hung = start->X.GetFormula();

  map.document->Undo();
  EXPECT_NE(child->GetParent(), topic);
  map.document->Redo();
  EXPECT_EQ(child->GetParent(), topic);
  EXPECT_STREQ(start->X.GetFormula(), hung);
  EXPECT_STREQ(start->Y.GetFormula(), topic_formulas::ConnectionGlueFormula(false, 2, point + 1));
}

TEST(BranchForm, RealMastersChangeAndComeBack) {
  FormMap map;
  branch_masters::BranchMasters masters;
  ASSERT_TRUE(masters.Loaded());
  CGroupObject* theme = map.AddTheme();
  CMapObject* main = map.ops->AddTopic(theme, 1);
  ASSERT_NE(main, nullptr);
  CMapObject* sub = map.ops->AddTopic(main, 1);
  ASSERT_NE(sub, nullptr);
  const int index = IndexIn(map.Root(), main);

  // From a curved branch to the cloud, whose sub-topics hang on its box.
  CMapObject* fresh = map.ChangeForm(main, 13);
  ASSERT_NE(fresh, main);
  EXPECT_EQ(fresh->GetElementType(), 13);
  EXPECT_EQ(IndexIn(map.Root(), fresh), index);
  EXPECT_EQ(fresh->GetParent(), theme);
  EXPECT_EQ(sub->GetParent(), fresh);
  EXPECT_EQ(sub->FindFormulaTarget(sub->GetControlRow(0)->X.GetFormula()), fresh);

  map.document->Undo();
  EXPECT_EQ(IndexIn(map.Root(), main), index);
  EXPECT_EQ(IndexIn(map.Root(), fresh), -1);
  EXPECT_EQ(main->GetParent(), theme);
  EXPECT_EQ(sub->GetParent(), main);
  EXPECT_EQ(sub->FindFormulaTarget(sub->GetControlRow(0)->X.GetFormula()), main);
}

TEST(BranchForm, WithoutAStepAttachmentsStayOnTheNewTopic) {
  FormMap map;
  CGroupObject* topic = map.AddTopic(3, 2, 200, 100);
  CShapeObject* note = map.Place(formscene::MakeBox(30, 10), 9);
  note->SetAttachedTo(topic, false);
  map.ops->SetPageContext(&map.context);
  // The old topic is destroyed at once: the sanitizer sees any later use.
  CMapObject* fresh = map.ops->ChangeBranchForm(topic, 9);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(note->m_pAttachedTo, fresh);
  EXPECT_EQ(note->GetElementType(), element_type::Attachment);
  ASSERT_NE(fresh->m_pAttachedObjects, nullptr);
  EXPECT_EQ(fresh->m_pAttachedObjects->GetSize(), 1);
  EXPECT_EQ(IndexIn(map.Root(), fresh), 0);
}

TEST(BranchFormForParent, OnlyATopicThatChangesLevelTakesTheStylesForm) {
  struct Case {
    const char* name;
    int topicType;
    int parentType;  // -1: no new parent
    int expected;    // -1: the same topic comes back
  };
  const Case cases[] = {
      {"main branch onto a sub-topic", 3, 2, 5},
      {"main branch onto a main branch", 9, 3, 5},
      {"sub-branch onto the theme", 2, 1, 9},
      {"sub-branch onto a plain object", 6, 0, 9},
      {"sub-branch let loose", 17, -1, 9},
      {"text box onto a topic", 4, 2, -1},
      {"main branch onto the theme", 3, 1, -1},
      {"sub-branch onto a topic", 2, 3, -1},
  };
  for (const Case& c : cases) {
    FormMap map;
    map.Drawing().GetMapStyle().sub_shape.Assign(1);    // SubBranchAngled
    map.Drawing().GetMapStyle().topic_shape.Assign(3);  // MainBranchStraight
    CGroupObject* parent = c.parentType >= 0 ? map.AddTopic(3, 1, 0, 0) : nullptr;
    if (parent != nullptr) parent->SetElementType(c.parentType);
    CGroupObject* topic = map.AddTopic(c.topicType, 2, 200, 100);
    CMapObject* objects[] = {topic};
    map.ops->BeginOperation(objects, 1, true);
    CMapObject* result = map.ops->AdaptBranchFormToParent(topic, parent);
    map.ops->EndOperation(1, 0, 1);
    if (c.expected < 0) {
      EXPECT_EQ(result, topic) << c.name;
    } else {
      EXPECT_NE(result, topic) << c.name;
      EXPECT_EQ(result->GetElementType(), c.expected) << c.name;
    }
  }
}

TEST(BranchFormForParent, AttachedObjectsAreRecordedToMoveBack) {
  FormMap map;
  CGroupObject* parent = map.AddTopic(3, 1, 0, 0);
  CGroupObject* topic = map.AddTopic(3, 2, 200, 100);
  CShapeObject* note = map.Place(formscene::MakeBox(30, 10), 9);
  note->SetAttachedTo(topic, false);
  CMapObject* objects[] = {topic};
  map.ops->BeginOperation(objects, 1, true);
  map.context.BeginBatchEdit(nullptr);
  note->FollowAttachTarget();
  map.context.EndBatchEdit();
  const double x = note->m_Cells.OriginX.GetValue();
  CMapObject* fresh = map.ops->AdaptBranchFormToParent(topic, parent);
  ASSERT_NE(fresh, topic);
  EXPECT_EQ(note->m_pAttachedTo, fresh);
  CUndoStep* step = map.Drawing().GetUndoList()->GetOpenStep();
  ASSERT_NE(step, nullptr);
  CUndoAction* newest = step->GetAt(0);
  EXPECT_EQ(newest->GetCode(), 42);
  EXPECT_EQ(newest->GetTarget(), note);
  auto* move = dynamic_cast<CMoveUndoRecord*>(newest->GetRecord());
  ASSERT_NE(move, nullptr);
  EXPECT_DOUBLE_EQ(move->m_Dx, x - note->m_Cells.OriginX.GetValue());
  map.ops->EndOperation(1, 0, 1);
}

TEST(BranchForm, EachBranchStyleCommandNamesItsForm) {
  const int expected[] = {2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
  for (UINT command = 35147; command <= 35161; ++command)
    EXPECT_EQ(CMapOperations::BranchFormOfCommand(command), expected[command - 35147]) << command;
  EXPECT_EQ(CMapOperations::BranchFormOfCommand(35146), -1);
  EXPECT_EQ(CMapOperations::BranchFormOfCommand(35162), -1);
}

TEST(AttachmentMoves, EachObjectGetsTheRecordThatPutsItBack) {
  FormMap map;
  CGroupObject* topic = map.AddTopic(3, 2, 200, 100);
  CShapeObject* box = map.Place(formscene::MakeBox(30, 10), 5);
  CShapeObject* free = map.AddGluedLine(6, CDoublePoint(0, 0), topic, 0);
  CShapeObject* byBegin = map.AddGluedLine(7, CDoublePoint(40, 50), topic, 1, true);
  free->m_pGluedEnd = nullptr;
  CMapObjectArray objects;
  EXPECT_FALSE(map.ops->RecordAttachmentMoves(5, 5, objects));

  objects.Add(box);
  objects.Add(free);
  objects.Add(byBegin);
  map.document->BeginUndoStep();
  EXPECT_TRUE(map.ops->RecordAttachmentMoves(10, -20, objects));
  CUndoStep* step = map.Drawing().GetUndoList()->GetOpenStep();
  ASSERT_NE(step, nullptr);
  ASSERT_EQ(step->GetSize(), 3);
  // Newest first: the line glued at its begin, the free line, the box.
  CUndoAction* end = step->GetAt(0);
  EXPECT_EQ(end->GetCode(), 18);
  auto* point = dynamic_cast<CEndPointUndoRecord*>(end->GetRecord());
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->m_End, 1);
  EXPECT_DOUBLE_EQ(point->m_X, 40 - 10);
  EXPECT_DOUBLE_EQ(point->m_Y, 50 + 20);
  for (int i : {1, 2}) {
    EXPECT_EQ(step->GetAt(i)->GetCode(), 42);
    auto* move = dynamic_cast<CMoveUndoRecord*>(step->GetAt(i)->GetRecord());
    ASSERT_NE(move, nullptr);
    EXPECT_DOUBLE_EQ(move->m_Dx, -10);
    EXPECT_DOUBLE_EQ(move->m_Dy, 20);
  }
  map.document->EndUndoStep();
}

}  // namespace

namespace {

// A box form's children start under its box: making room around it (after
// it grew, or a child came) puts each branch end beyond the box's edge by
// the minimum gap, and leaves one that ends further out where it is.
TEST(BranchForm, ChildrenOfABoxFormEndBeyondTheBoxAfterMakingRoom) {
  for (int form : {13, 14, 15, 16}) {
    FormMap map;
    CGroupObject* box = map.AddTopic(form, 1, 1000, 1000, "Box");
    // Both children start at the box's branch end (1100, 1020): one ends
    // 100 beyond it, on the box's text; the other 400 beyond it.
    CGroupObject* near = map.AddTopic(2, 2, 1100, 1000, "Near");
    CGroupObject* far = map.AddTopic(2, 3, 1400, 1000, "Far");
    map.Hang(near, box);
    map.Hang(far, box);
    map.LayOut();
    ASSERT_NEAR(ControlOnPage(near, 1).x, 1200, 1e-6) << form;
    ASSERT_NEAR(ControlOnPage(far, 1).x, 1500, 1e-6) << form;

    map.Drawing().GetUndoList()->BeginStep();
    map.ops->SetPageContext(&map.context);
    map.ops->MakeRoomAround(box);
    map.Drawing().GetUndoList()->CommitStep();
    map.LayOut();
    CDoubleRect edge;
    box->GetBranchGeometry(edge);
    EXPECT_NEAR(ControlOnPage(near, 1).x, edge.right + 200, 1e-6) << form;
    EXPECT_NEAR(ControlOnPage(far, 1).x, 1500, 1e-6) << form;
    EXPECT_NEAR(ControlOnPage(near, 0).x, 1100, 1e-6) << form << ": the branch still starts at the box";
  }
}

// A box form that grew over its central theme moves out until its box
// keeps the minimum gap from the theme's edge.
TEST(BranchForm, ABoxFormThatGrewOverTheThemeMovesClearOfIt) {
  FormMap map;
  CShapeObject* theme = map.Place(formscene::MakeBox(400, 100), 9);
  theme->SetElementType(1);
  SetPlain(theme->m_Cells.OriginX, 600);
  SetPlain(theme->m_Cells.OriginY, 1000);
  const CPointTransform frame = map.Root()->GetLocalFrame();
  theme->SetWorldTransform(&frame);
  // Its box spans 950 to 1050: 50 over the theme's right edge at 1000.
  CGroupObject* cloud = map.AddTopic(13, 1, 950, 1000, "Cloud");
  map.Hang(cloud, theme);
  map.LayOut();
  CDoubleRect before;
  cloud->GetBranchGeometry(before);
  ASSERT_NEAR(before.left, 950, 1e-6);

  map.Drawing().GetUndoList()->BeginStep();
  map.ops->SetPageContext(&map.context);
  map.ops->MakeRoomAround(cloud);
  map.Drawing().GetUndoList()->CommitStep();
  // The scene's box does not follow the branch end by formulas as a
  // master's does: the end tells where the box goes, 100 right of its left.
  EXPECT_NEAR(ControlOnPage(cloud, 1).x, 1000 + 200 + 100, 1e-6);
}

}  // namespace

namespace {

// A sub-tree is measured through transforms, so a column already spaced
// can measure a few billionths too close. Making room must leave it where
// it is, with nothing recorded (pushing it would move and record every
// sub-tree below it on each edit of a topic's text), yet still push one
// that is really too close.
TEST(BranchForm, MakingRoomPushesOnlyASubTreeThatIsReallyTooClose) {
  struct Case {
    double shortfall;
    bool pushed;
  };
  for (const Case& c : {Case{1e-9, false}, Case{10.0, true}}) {
    FormMap map;
    CGroupObject* parent = map.AddTopic(2, 1, 1000, 1000, "Parent");
    CGroupObject* upper = map.AddTopic(3, 2, 1400, 1000, "Upper");
    CGroupObject* lower = map.AddTopic(3, 3, 1400, 1400, "Lower");
    map.Hang(upper, parent);
    map.Hang(lower, parent);
    map.LayOut();
    const auto extent = [](CMapObject* topic) {
      double range[2] = {0.0, 0.0};
      bool first = true;
      topic->GetSubtreeExtent(range, first);
      return std::pair<double, double>(range[0], range[1]);
    };
    const double gap = map.context.GetBranchSpacing();
    const double dy = extent(upper).second + gap - c.shortfall - extent(lower).first;
    SetPlain(lower->m_Cells.OriginY, lower->m_Cells.OriginY.GetValue() + dy);
    const CPointTransform frame = map.Root()->GetLocalFrame();
    lower->SetWorldTransform(&frame);
    map.LayOut();
    const double before = ControlOnPage(lower, 1).y;
    ASSERT_NEAR(extent(upper).second + gap - extent(lower).first, c.shortfall, 1e-12) << c.shortfall;

    map.Drawing().GetUndoList()->BeginStep();
    map.ops->SetPageContext(&map.context);
    map.ops->MakeRoomAround(upper);
    const INT_PTR recorded = map.Drawing().GetUndoList()->GetOpenStep()->GetSize();
    map.Drawing().GetUndoList()->CommitStep();
    if (c.pushed) {
      EXPECT_NEAR(ControlOnPage(lower, 1).y, before + c.shortfall, 1e-6);
      EXPECT_GT(recorded, 0);
    } else {
      EXPECT_EQ(ControlOnPage(lower, 1).y, before);
      EXPECT_EQ(recorded, 0) << "a billionth of a unit moved the sub-tree";
    }
  }
}

}  // namespace
