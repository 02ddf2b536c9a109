// The central-theme commands through the map view: plain objects become
// themes with text formulas and handles, pictures are wrapped with a
// "Main Idea" box, and Change Central Theme Image carries text, topics and
// connectors over to the chooser's object; the saved document bytes before
// and after are the oracle of Undo.
#include <gtest/gtest.h>

#include <string>

#include "core/ElementTypes.h"
#include "dialogs/CCentralThemeDialog.h"
#include "libraries/CLibraryItem.h"
#include "libraries/CShapeLibrary.h"
#include "core/IFormulaTextBlock.h"
#include "mapstructure/BuiltInLibraries.h"
#include "objects/mapobject/MapObjectRows.h"
#include "objects/picture/CRasterPictureObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/dialogs/DialogApi.h"
#include "tests/document/UndoRoundTrip.h"
#include "tests/support/TreePaths.h"
#include "tests/view/MapCommandsSupport.h"
#include "tests/support/CommandState.h"

namespace {

using map_commands::MapCommandsFixture;

constexpr UINT kTurnIntoTheme = 33419;
constexpr UINT kChangeImage = 1241;
constexpr UINT kUndo = 57643;
constexpr UINT kRedo = 57644;

std::string FormulaOf(const CCell* cell) { return static_cast<const char*>(cell->GetFormula()); }

std::string TextOf(CMapObject* object) {
  auto* block = dynamic_cast<CTextBlock*>(object->GetTextBlock(0));
  return block != nullptr ? std::string(static_cast<const char*>(block->GetText())) : "-";
}

CCell* TextCell(CMapObject* object, TextBlockCell which) { return object->GetTextBlock(0)->GetFormulaCell(which); }

// The control row that moves the text, -1 without one.
int TextHandleOf(const CMapObject* object) {
  for (int i = 0; i < object->GetControlRowCount(); ++i)
    if (object->GetControlRow(i)->m_Comment == "Reposition Text") return i;
  return -1;
}

int IndexIn(const CMapObject* group, const CMapObject* member) {
  for (int i = 0; i < group->GetMemberCount(); ++i)
    if (group->GetMember(i) == member) return i;
  return -1;
}

// Answers the next Central Theme dialog: hands over the object it was
// given with OK, or cancels without one; counts the runs.
class FakeChooser {
 public:
  explicit FakeChooser(UiTestDriver& driver) : m_driver(driver) {}
  ~FakeChooser() { delete next; }
  FakeChooser(const FakeChooser&) = delete;
  FakeChooser& operator=(const FakeChooser&) = delete;
  void Arm() {
    m_driver.AnswerNext(UiTestDriver::Prompt::ModalDialog, [this](HWND dialog, const CString&) -> INT_PTR {
      ++runs;
      auto* chooser = dynamic_cast<CCentralThemeDialog*>(CWnd::FromHandle(dialog));
      if (chooser == nullptr || next == nullptr) return IDCANCEL;
      chooser->GetPicker().SetPicture(next);
      next = nullptr;
      return IDOK;
    });
  }
  CMapObject* next = nullptr;
  int runs = 0;

 private:
  UiTestDriver& m_driver;
};

// A picture that says when it is freed.
class TrackedPicture : public CRasterPictureObject {
 public:
  explicit TrackedPicture(bool* freed) : m_freed(freed) {}
  ~TrackedPicture() override { *m_freed = true; }

 private:
  bool* m_freed;
};

// A chooser's object: a library template, w × h at scale 1 about the origin.
template <class T>
T* Template(T* object, double w, double h) {
  object->m_Cells.Width.SetDouble(w);
  object->m_Cells.Height.SetDouble(h);
  object->m_Cells.LocPinX.SetDouble(w / 2);
  object->m_Cells.LocPinY.SetDouble(h / 2);
  return object;
}

void GiveText(CShapeObject* shape, const char* text) {
  CTextBlock& block = *shape->m_TextBlock;
  block.TheText.SetText(CString(text));
  block.DeleteCharRuns();
  block.DeleteParagraphRuns();
  auto* run = new CCharRun;
  run->m_EndPosition = block.TheText.GetText().GetLength();
  run->Size.SetValue(10);
  block.m_Character.Add(run);
  auto* paragraph = new CParaRun;
  paragraph->m_EndPosition = run->m_EndPosition;
  block.m_Paragraf.Add(paragraph);
  shape->SetShowText(1);
  block.ResetTransform();
  for (CCell* cell : {&block.TextOriginX, &block.TextOriginY, &block.TextWidth, &block.TextHeight, &block.TextPinX,
                      &block.TextPinY})
    cell->ForceEvaluate();
}

class CentralThemes : public MapCommandsFixture {
 protected:
  CShapeObject* AddTextBox(double x, double y, const char* text, double w = 100, double h = 40) {
    CShapeObject* box = AddBox(x, y, nullptr, w, h);
    GiveText(box, text);
    return box;
  }
  CRasterPictureObject* AddPicture(double x, double y, double w, double h) {
    CRasterPictureObject* picture = PlaceMember(m_root, new CRasterPictureObject, x, y, w, h);
    const CPointTransform frame = m_root->GetLocalFrame();
    picture->SetWorldTransform(&frame);
    return picture;
  }
  // Lays the page and its texts out and paints it. The extent rectangles
  // the file keeps are what the last paint covered, not part of the map:
  // they are left out of the comparisons. The fonts of the "TextBox" master
  // join the document as with every object taken from a library, and stay
  // there after Undo.
  void Settle() {
    std::unique_ptr<CMapObject> box = branch_masters::CloneMaster("TextBox");
    CMapObjectArray merged;
    if (box) merged.Add(box.get());
    m_document->MergeFonts(merged, GetBranchesLibraryFonts());
    LayOutTexts(m_root);
    m_context->SetPendingLayout(m_root);
    m_document->m_Drawing.GetPage(0)->ApplyPendingUpdates();
    m_document->RedrawAllViews(FALSE, FALSE);
    m_driver.Pump();
    m_root->m_ExtentRect = CDoubleRect();
    ForgetExtents(m_root);
  }
  static void ForgetExtents(CMapObject* group) {
    for (int i = 0; i < group->GetMemberCount(); ++i) {
      group->GetMember(i)->m_ExtentRect = CDoubleRect();
      ForgetExtents(group->GetMember(i));
    }
  }
  static void LayOutTexts(CMapObject* group) {
    for (int i = 0; i < group->GetMemberCount(); ++i) {
      group->GetMember(i)->LayoutText();
      LayOutTexts(group->GetMember(i));
    }
  }
  undotrip::Bytes Snapshot() { return undotrip::Snapshot(*m_document); }
  int HighestId() { return m_document->m_Drawing.GetPage(0)->GetHighestObjectId(); }
  // The settled page saves as it did before the command; the ids the
  // command took stay taken, so that a redo finds them free.
  void ExpectUndoneTo(const undotrip::Bytes& before, int highestId) {
    CMapPage* page = m_document->m_Drawing.GetPage(0);
    EXPECT_GE(page->GetHighestObjectId(), highestId);
    page->SetHighestObjectId(highestId);
    Settle();
    const undotrip::Bytes after = Snapshot();
    size_t same = 0;
    while (same < after.size() && same < before.size() && after[same] == before[same]) ++same;
    EXPECT_TRUE(after == before) << "first difference at byte " << same << " of " << before.size();
  }
  bool Enabled(UINT id) { return CommandEnabled(m_view, id); }
  CMapObject* FirstSelected() {
    CSelectionEntry* entry = m_view->GetSelection()->GetEntry(0);
    return entry != nullptr ? entry->m_pObject : nullptr;
  }
  // Where a topic's branch starts, and the theme's branch connection
  // point, on the page.
  static CDoublePoint BranchStart(const CMapObject* topic) {
    CDoublePoint page;
    const CControlRow* row = topic->GetControlRow(0);
    topic->LocalToWorld(&page, CDoublePoint(row->X.GetValue(), row->Y.GetValue()));
    return page;
  }
  static CDoublePoint ConnectionPoint(CMapObject* theme) {
    CDoublePoint page;
    const CConnectionPointRow* point = theme->GetConnectionPoint(theme->GetBranchConnectionPoint());
    theme->LocalToWorld(&page, CDoublePoint(point->X.GetValue(), point->Y.GetValue()));
    return page;
  }
};

TEST_F(CentralThemes, TurnsShapesAndPicturesIntoThemesInOneUndoStep) {
  CShapeObject* plain = AddTextBox(100, 100, "Idea");
  // A text the user placed by formula, and a text angle of their own.
  CShapeObject* pinned = AddTextBox(300, 100, "Pinned");
  CCell* pinX = TextCell(pinned, TextBlockCell::TextOriginX);
  CCell* angle = TextCell(pinned, TextBlockCell::TextAngle);
  pinX->SetFormula(CString("=Width*0.25+1"));
  pinX->CompileFormula(pinned);
  angle->SetFormula(CString("=Angle*0"));
  angle->CompileFormula(pinned);
  pinX->ForceEvaluate();
  angle->ForceEvaluate();
  CRasterPictureObject* picture = AddPicture(100, 300, 80, 60);
  CShapeObject* later = AddBox(300, 300);
  // A group whose text is a member's.
  auto* holder = PlaceMember(m_root, new CGroupObject, 300, 450, 100, 40);
  holder->ResetChildOffset();
  const CPointTransform rootFrame = m_root->GetLocalFrame();
  holder->SetWorldTransform(&rootFrame);
  CShapeObject* member = AddBox(50, 20, holder, 100, 40);
  GiveText(member, "Inside");
  Settle();
  const undotrip::Bytes before = Snapshot();
  const int highestId = HighestId();
  Select({plain, pinned, picture, holder});
  ASSERT_TRUE(Enabled(kTurnIntoTheme));

  Command(kTurnIntoTheme);

  // A shape's own text: size formulas the engine compiled, a text handle
  // where the text stood, and an angle that follows flips.
  EXPECT_EQ(plain->GetElementType(), element_type::CentralTheme);
  EXPECT_EQ(FormulaOf(TextCell(plain, TextBlockCell::TextWidth)), "=_TextWidth(TheText)");
  EXPECT_EQ(FormulaOf(TextCell(plain, TextBlockCell::TextHeight)), "=_TextHeight(TheText;TextWidth)");
  for (TextBlockCell which : {TextBlockCell::TextWidth, TextBlockCell::TextHeight}) {
    EXPECT_GT(TextCell(plain, which)->GetDouble(), 0.0);
    EXPECT_STRNE(TextCell(plain, which)->GetValueText(), "#ERROR!");
  }
  ASSERT_EQ(plain->GetControlRowCount(), 1);
  const CControlRow& handle = *plain->GetControlRow(0);
  EXPECT_STREQ(handle.m_Comment, "Reposition Text");
  // The handle keeps its place in the box as the box is resized.
  EXPECT_TRUE(handle.X.HasKind(CellScaledReference));
  EXPECT_TRUE(handle.Y.HasKind(CellScaledReference));
  EXPECT_DOUBLE_EQ(handle.X.GetValue(), TextCell(plain, TextBlockCell::TextOriginX)->GetDouble());
  EXPECT_EQ(FormulaOf(TextCell(plain, TextBlockCell::TextOriginX)), "=Controls.X1");
  EXPECT_EQ(FormulaOf(TextCell(plain, TextBlockCell::TextOriginY)), "=Controls.Y1");
  EXPECT_EQ(FormulaOf(TextCell(plain, TextBlockCell::TextAngle)), "=_if(_xor(FlipX;FlipY);Angle;-Angle)");
  EXPECT_GE(plain->GetBranchConnectionPoint(), 0);

  // The user's placing and angle stay; only the size follows the text.
  EXPECT_EQ(pinned->GetElementType(), element_type::CentralTheme);
  EXPECT_EQ(FormulaOf(TextCell(pinned, TextBlockCell::TextWidth)), "=_TextWidth(TheText)");
  EXPECT_EQ(pinned->GetControlRowCount(), 0);
  EXPECT_EQ(FormulaOf(pinX), "=Width*0.25+1");
  EXPECT_EQ(FormulaOf(angle), "=Angle*0");

  // A member's text follows its content, but the group is the theme and
  // no handle or angle formula is added.
  EXPECT_EQ(holder->GetElementType(), element_type::CentralTheme);
  EXPECT_EQ(FormulaOf(TextCell(member, TextBlockCell::TextWidth)), "=_TextWidth(TheText)");
  EXPECT_EQ(holder->GetControlRowCount(), 0);
  EXPECT_EQ(member->GetControlRowCount(), 0);
  EXPECT_EQ(FormulaOf(TextCell(member, TextBlockCell::TextAngle)), "");

  // The picture is wrapped with a "Main Idea" box in a group that goes to
  // the front of the page and takes the picture's place in the selection.
  CMapObject* group = picture->GetOwningGroup();
  ASSERT_NE(group, m_root);
  EXPECT_EQ(group->GetElementType(), element_type::CentralTheme);
  EXPECT_EQ(picture->GetElementType(), 0);
  EXPECT_GT(IndexIn(m_root, group), IndexIn(m_root, later));
  ASSERT_EQ(group->GetMemberCount(), 2);
  EXPECT_EQ(group->GetMember(0), picture);
  EXPECT_EQ(TextOf(group->GetMember(1)), "Main Idea");
  EXPECT_GE(m_view->FindInSelection(group), 0);
  EXPECT_LT(m_view->FindInSelection(picture), 0);

  EXPECT_FALSE(Enabled(kTurnIntoTheme)) << "nothing plain is left selected";
  Command(kUndo);
  ExpectUndoneTo(before, highestId);
}

TEST_F(CentralThemes, TurnIntoIsEnabledOnlyForObjectsThatCanBecomeThemes) {
  CShapeObject* text = AddTextBox(100, 100, "Idea");
  CRasterPictureObject* picture = AddPicture(300, 100, 80, 60);
  CMapObject* theme = GrowTheme(200, 300, 0, 0);
  Select({theme});
  EXPECT_FALSE(Enabled(kTurnIntoTheme));
  Select({picture});
  EXPECT_TRUE(Enabled(kTurnIntoTheme));

  // Without the "TextBox" master a picture cannot be wrapped: the command
  // is disabled for it and leaves it alone, while a text still turns.
  IBuiltInLibraries* previous = SetBuiltInLibraries(nullptr);
  EXPECT_FALSE(Enabled(kTurnIntoTheme));
  Select({picture, text});
  EXPECT_TRUE(Enabled(kTurnIntoTheme));
  Command(kTurnIntoTheme);
  SetBuiltInLibraries(previous);
  EXPECT_EQ(picture->GetElementType(), 0);
  EXPECT_EQ(picture->GetOwningGroup(), m_root);
  EXPECT_EQ(text->GetElementType(), element_type::CentralTheme);
}

TEST_F(CentralThemes, ChangeImageCarriesTextTopicsAndConnectorsAndUndoes) {
  // A theme with its own text and text handle, and two main branches.
  m_ops->SetPageContext(m_context);
  CMapObject* theme = m_ops->MakeCentralTheme(AddTextBox(200, 200, "Old Theme"));
  m_mains = {m_ops->AddTopic(theme, 1), m_ops->AddTopic(theme, 1)};
  ASSERT_EQ(theme->m_Children.GetSize(), 2);
  theme->Extras().m_Description = "about";
  theme->SetHyperlinkFromText(CString("http://example.org/"), -1);
  CShapeObject* other = AddBox(420, 420);
  CMapObjectArray ends;
  ends.Add(theme);
  ends.Add(other);
  m_view->ConnectObjects(ends, TRUE, TRUE);
  CMapObject* line = m_root->GetMember(m_root->GetMemberCount() - 1);
  ASSERT_EQ(line->m_pGluedBegin, theme);
  // Its ends on the sides of the boxes, where every later recalculation
  // puts them.
  line->FitEndsToShapes();
  const double pinX = theme->m_Cells.OriginX.GetValue();
  const double pinY = theme->m_Cells.OriginY.GetValue();
  const int themeIndex = IndexIn(m_root, theme);
  FakeChooser chooser(m_driver);
  auto* picture = Template(new CRasterPictureObject, 80, 60);
  chooser.next = picture;
  Select({theme});
  Settle();
  const undotrip::Bytes before = Snapshot();
  const int highestId = HighestId();
  ASSERT_TRUE(Enabled(kChangeImage));

  chooser.Arm();
  Command(kChangeImage);

  CMapObject* image = FirstSelected();
  ASSERT_NE(image, nullptr);
  ASSERT_NE(image, theme);
  EXPECT_EQ(IndexIn(m_root, theme), -1);
  EXPECT_EQ(IndexIn(m_root, image), themeIndex);
  EXPECT_EQ(image->GetElementType(), element_type::CentralTheme);
  // The picture in a group with a text box that carries the old text.
  ASSERT_EQ(picture->GetOwningGroup(), image);
  EXPECT_EQ(TextOf(image), "Old Theme");
  EXPECT_STREQ(image->PeekExtras().m_Description, "about");
  ASSERT_NE(image->m_pHyperlink, nullptr);
  EXPECT_STREQ(image->m_pHyperlink->m_Target, "http://example.org/");
  EXPECT_EQ(image->m_DblClickAction, 5) << "a double click follows the link";
  const int handle = TextHandleOf(image);
  ASSERT_GE(handle, 0);
  CString follows;
  follows.Format("Parent.Controls.X%d", handle + 1);
  EXPECT_STREQ(image->GetMember(1)->m_Cells.OriginX.GetFormula(), follows);
  EXPECT_DOUBLE_EQ(image->m_Cells.OriginX.GetValue(), pinX);
  EXPECT_DOUBLE_EQ(image->m_Cells.OriginY.GetValue(), pinY);
  // The main branches hang on the new theme and start on its branch point.
  const CDoublePoint point = ConnectionPoint(image);
  CString objId;
  objId.Format("ObjID%d._WORLDX(", image->GetObjectId());
  for (CMapObject* main : m_mains) {
    EXPECT_EQ(main->GetParent(), image);
    EXPECT_NE(FormulaOf(&main->GetControlRow(0)->X).find(static_cast<const char*>(objId)), std::string::npos);
    EXPECT_NEAR(BranchStart(main).x, point.x, 1e-6);
    EXPECT_NEAR(BranchStart(main).y, point.y, 1e-6);
  }
  EXPECT_EQ(line->m_pGluedBegin, image);
  EXPECT_EQ(line->m_pGluedEnd, other);
  EXPECT_EQ(UndoText(), "&Undo Change Image\tCtrl+Z");

  Command(kUndo);
  ExpectUndoneTo(before, highestId);
  EXPECT_EQ(IndexIn(m_root, theme), themeIndex);
  for (CMapObject* main : m_mains) EXPECT_EQ(main->GetParent(), theme);
  EXPECT_EQ(line->m_pGluedBegin, theme);
}

// An image of the first topical set measures its own text with formulas:
// the theme's text is in it before they are written, so the page's
// references never name the runs it came with (which the copy frees). Its
// text stays centred on the text handle.
TEST_F(CentralThemes, ChangeImageToASetImageWithItsOwnTextKeepsThePageSound) {
  CShapeLibrary set;
  ASSERT_EQ(set.LoadFromFile(CString((treepaths::BranchesFolder() + "/0.pxl").c_str())), 1);
  ASSERT_GT(set.GetItemCount(), 0);
  m_ops->SetPageContext(m_context);
  CMapObject* theme = m_ops->MakeCentralTheme(AddTextBox(200, 200, "Old Theme"));
  m_mains = {m_ops->AddTopic(theme, 1)};
  AddBox(420, 420);
  Select({theme});
  Settle();
  const undotrip::Bytes before = Snapshot();
  const int highestId = HighestId();
  FakeChooser chooser(m_driver);
  chooser.next = set.GetItem(0)->GetObject()->Clone();
  chooser.Arm();
  Command(kChangeImage);
  CMapObject* image = FirstSelected();
  ASSERT_NE(image, nullptr);
  ASSERT_NE(image, theme);
  EXPECT_EQ(TextOf(image), "Old Theme");
  EXPECT_EQ(FormulaOf(image->GetTextBlock(0)->GetFormulaCell(TextBlockCell::TextWidth)), "=_TextWidth(TheText)");
  // The text stands at the handle by its own middle, as in the set.
  const int handle = TextHandleOf(image);
  ASSERT_GE(handle, 0);
  CString at;
  at.Format("Controls.X%d", handle + 1);
  EXPECT_STREQ(TextCell(image, TextBlockCell::TextOriginX)->GetFormula(), at);
  EXPECT_DOUBLE_EQ(TextCell(image, TextBlockCell::TextOriginX)->GetDouble(), image->GetControlRow(handle)->X.GetValue());
  EXPECT_EQ(FormulaOf(TextCell(image, TextBlockCell::TextPinX)), "TextWidth*0.5");
  EXPECT_EQ(FormulaOf(TextCell(image, TextBlockCell::TextPinY)), "TextHeight*0.5");
  Command(kUndo);
  ExpectUndoneTo(before, highestId);
  Command(kRedo);
  EXPECT_EQ(TextOf(FirstSelected()), "Old Theme");
}

TEST_F(CentralThemes, ChangeImageMakesAMissingTextHandleAtTheCentreAtAnyScale) {
  for (const double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    m_document->m_Drawing.GetScaleCell()->SetDouble(scale);
    CShapeObject* theme = AddTextBox(200 + 200 * (scale - 1), 200, "Idea");
    theme->SetElementType(element_type::CentralTheme);
    FakeChooser chooser(m_driver);
    auto* shape = Template(new CShapeObject, 60, 30);
    shape_scene::AddSection(shape, shape_scene::Rectangle(0, 0, 60, 30), true);
    GiveText(shape, "x");
    chooser.next = shape;
    Select({theme});

    chooser.Arm();
    Command(kChangeImage);

    ASSERT_EQ(FirstSelected(), shape);
    EXPECT_EQ(TextOf(shape), "Idea");
    EXPECT_DOUBLE_EQ(shape->m_Cells.Width.GetValue(), 60 * scale);
    EXPECT_DOUBLE_EQ(shape->m_Cells.Height.GetValue(), 30 * scale);
    ASSERT_EQ(shape->GetControlRowCount(), 1);
    const CControlRow* handle = shape->GetControlRow(0);
    EXPECT_STREQ(handle->m_Comment, "Reposition Text");
    EXPECT_DOUBLE_EQ(handle->X.GetValue(), 30 * scale);
    EXPECT_DOUBLE_EQ(handle->Y.GetValue(), 15 * scale);
    EXPECT_EQ(FormulaOf(TextCell(shape, TextBlockCell::TextOriginX)), "Controls.X1");
    EXPECT_EQ(FormulaOf(TextCell(shape, TextBlockCell::TextWidth)), "=_TextWidth(TheText)");
  }
}

TEST_F(CentralThemes, ChangeImageThatStopsEarlyChangesNothingAndFreesTheChosenObject) {
  CShapeObject* theme = AddTextBox(200, 200, "Idea");
  theme->SetElementType(element_type::CentralTheme);
  Select({theme});
  // Measured as the view paints, which it does while the dialog runs.
  Settle();
  FakeChooser chooser(m_driver);
  EXPECT_TRUE(Enabled(kChangeImage));
  const undotrip::Bytes before = Snapshot();
  const INT_PTR steps = Undo()->GetSize();

  // Cancel in the chooser.
  chooser.Arm();
  Command(kChangeImage);
  EXPECT_EQ(chooser.runs, 1);
  EXPECT_EQ(Snapshot(), before) << "a Cancel changes nothing";

  // A picture needs the "TextBox" master for the old text.
  bool freed = false;
  chooser.next = Template(new TrackedPicture(&freed), 80, 60);
  std::string said;
  m_driver.AnswerNext(UiTestDriver::Prompt::MessageBox, [&](HWND, const CString& text) -> INT_PTR {
    said = static_cast<const char*>(text);
    return IDOK;
  });
  IBuiltInLibraries* previous = SetBuiltInLibraries(nullptr);
  chooser.Arm();
  Command(kChangeImage);
  SetBuiltInLibraries(previous);
  EXPECT_TRUE(freed);
  EXPECT_NE(said.find("\"TextBox\""), std::string::npos) << said;

  EXPECT_EQ(FirstSelected(), theme);
  EXPECT_EQ(Undo()->GetSize(), steps);
  EXPECT_EQ(Snapshot(), before);
}

}  // namespace
