// Turning an ordinary object into the central theme of a map: an object
// with text gets text-size formulas and a control point that moves its
// text; one without text is wrapped, with a "Main Idea" text box, in a new
// group that becomes the theme.
#include "mapstructure/CMapOperations.h"

#include <memory>

#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/ClipboardText.h"
#include "core/ElementTypes.h"
#include "core/IFormulaTextBlock.h"
#include "document/CPlexarDoc.h"
#include "document/LoadText.h"
#include "mapstructure/BuiltInLibraries.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/RowUndoRecords.h"
#include "objects/mapobject/StructureUndoRecords.h"
#include "objects/mapobject/TextFitting.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/Locale.h"
#include "resources/resource.h"
#include "objects/mapobject/TopicFormulaSupport.h"

namespace {

using topic_formulas::IsGuarded;

void MapCentralThemeSetUnlessGuarded(CCell& cell, double value) {
  if (!IsGuarded(cell)) cell.SetDouble(value);
}

CString FormatRow(const char* format, int row) {
  CString text;
  text.Format(format, row);
  return text;
}

void MapCentralThemeWriteFormula(CMapObject* object, CCell& cell, const CString& text) {
  cell.SetFormula(text);
  cell.CompileFormula(object);
}

void ReportChanged(CPageContext* context, CMapObject* owner, CCell* cell) {
  if (context != nullptr) context->CellChanged(cell, owner);
  owner->MarkCellChanged(cell);
}

// A control row that drags a text about: flag bytes 0 and 1, named
// "Reposition Text", its dynamic point in the middle of the box. X and Y
// are left for the caller.
CControlRow* NewTextControlRow() {
  auto* row = new CControlRow;
  row->m_RowFlag = 0;
  row->m_HandleShown = 1;
  row->m_Comment = LoadText(IDS_REPOSITION_TEXT);
  return row;
}

// Appends the row and gives it its dynamic point and behaviours; answers
// its number in formulas.
int AppendTextControlRow(CMapObject* object, CControlRow* row) {
  object->AddControlRow(row);
  const int n = object->GetControlRowCount();
  MapCentralThemeWriteFormula(object, row->XDyn, CString("Width*0.5"));
  MapCentralThemeWriteFormula(object, row->YDyn, CString("Height*0.5"));
  row->XDyn.ForceEvaluate();
  row->YDyn.ForceEvaluate();
  MapCentralThemeSetUnlessGuarded(row->XBehaviour, 0);
  MapCentralThemeSetUnlessGuarded(row->YBehaviour, 0);
  return n;
}

// X (or Y) becomes base × (its value / base); a base of no size leaves the
// plain value, as a factor over zero would be no number.
void MakeProportional(CCell& cell, CCell& base) {
  if (base.GetDouble() == 0.0) return;
  cell.SetScaledReference(&base, cell.GetDouble() / base.GetDouble());
}

void RecordIfOpen(CUndoList* undo, std::unique_ptr<CUndoAction> action) {
  if (undo->IsRecording()) undo->RecordAction(std::move(action));
}

// The object without text in a new group with a "Main Idea" text box; the
// group, which then stands for the object, is answered.
CMapObject* WrapWithMainIdea(CPlexarDoc& document, CMapObject* object, CPageContext* context);

}  // namespace

CMapObject* CMapOperations::MakeCentralTheme(CMapObject* object, const ThemeTextRules* textRules) {
  if (object == nullptr || element_type::IsCentralTheme(object->GetElementType())) return object;
  CPageContext* context = m_pPageContext != nullptr ? m_pPageContext : object->GetPageContext();
  CUndoList* undo = m_pDocument->m_Drawing.GetUndoList();

  if (IFormulaTextBlock* block = object->GetTextBlock(0)) {
    CMapObject* owner = block->GetOwnerShape();
    if (owner == nullptr) owner = object;
    CCell* textWidth = block->GetFormulaCell(TextBlockCell::TextWidth);
    CCell* textHeight = block->GetFormulaCell(TextBlockCell::TextHeight);
    if (textWidth == nullptr || textHeight == nullptr) return object;
    // The cells' present state is recorded whatever it is: clearing records
    // only a formula of the user's, and a plain or proportional size would
    // come back from Undo still following the text.
    for (CCell* cell : {textWidth, textHeight}) {
      owner->RecordCellUndo(cell);
      owner->ClearCellFormula(cell, 0);
    }
    // The formulas every page's preparation gives a central theme: written
    // otherwise, the next open would rewrite them, and measure the text
    // differently from what the session showed.
    static constexpr ThemeTextRules kTopicThemeText{"=_TextWidth(TheText)", "=_TextHeight(TheText;TextWidth)", true};
    if (textRules == nullptr) textRules = &kTopicThemeText;
    MapCentralThemeWriteFormula(owner, *textWidth, CString(textRules->width));
    MapCentralThemeWriteFormula(owner, *textHeight, CString(textRules->height));
    if (context != nullptr) context->BeginBatchEdit(nullptr);
    ReportChanged(context, owner, textWidth);
    ReportChanged(context, owner, textHeight);
    if (context != nullptr) context->EndBatchEdit();

    // The handle stands where the text stands in the shape (the text's
    // location, proportional to the shape's size); the point of the text
    // that stands there, its own pin, stays in the middle of the text, so
    // dragging the handle carries the text with it.
    CCell* atX = block->GetFormulaCell(TextBlockCell::TextOriginX);
    CCell* atY = block->GetFormulaCell(TextBlockCell::TextOriginY);
    if (owner == object && atX != nullptr && atY != nullptr && atX->HasKind(CellScaledReference) && atY->HasKind(CellScaledReference)) {
      CControlRow* row = NewTextControlRow();
      MapCentralThemeSetUnlessGuarded(row->X, atX->GetDouble());
      MapCentralThemeSetUnlessGuarded(row->Y, atY->GetDouble());
      MakeProportional(row->X, object->m_Cells.Width);
      MakeProportional(row->Y, object->m_Cells.Height);
      const int n = AppendTextControlRow(object, row);
      RecordIfOpen(undo, std::make_unique<CUndoAction>(UndoRemoveControlRow, object, n - 1));
      object->RecordCellUndo(atX);
      object->RecordCellUndo(atY);
      MapCentralThemeWriteFormula(object, *atX, FormatRow("=Controls.X%d", n));
      MapCentralThemeWriteFormula(object, *atY, FormatRow("=Controls.Y%d", n));
    }

    CCell* angle = block->GetFormulaCell(TextBlockCell::TextAngle);
    if (angle != nullptr && angle->HasKind(CellPlainValue) && (owner == object || textRules->memberTextAngle)) {
      owner->RecordCellUndo(angle);
      MapCentralThemeWriteFormula(owner, *angle, CString("=_if(_xor(FlipX;FlipY);Angle;-Angle)"));
      angle->ForceEvaluate();
      if (context != nullptr) context->BeginBatchEdit(nullptr);
      ReportChanged(context, owner, angle);
      if (context != nullptr) context->EndBatchEdit();
    }
    // Measured now, as the next open of the map measures them.
    text_fitting::MeasureWrittenTextSize(*object);
  } else {
    object = WrapWithMainIdea(*m_pDocument, object, context);
  }

  // The undo gives back the element type the object had, which is 0 for
  // every object the Add Topic command turns into a theme.
  const int formerType = object->GetElementType();
  object->SetElementType(element_type::CentralTheme);
  RecordIfOpen(undo, std::make_unique<CUndoAction>(UndoBecomeCentralTheme, object, formerType));
  return object;
}

namespace {

CMapObject* WrapWithMainIdea(CPlexarDoc& document, CMapObject* object, CPageContext* context) {
  auto* holder = dynamic_cast<CGroupObject*>(object->GetOwningGroup());
  const int formerIndex = object->GetIndexInGroup();
  if (holder == nullptr || formerIndex < 0) return object;
  // The text box is made before anything changes, so that a missing master
  // or a failed copy leaves the object as it was, to become the theme
  // itself.
  CMapObject* master = FindBranchTemplate("TextBox");
  CMapObject* textBox = master != nullptr ? master->Clone() : nullptr;
  if (textBox == nullptr) return object;

  CDrawing& drawing = document.m_Drawing;
  CUndoList* undo = drawing.GetUndoList();
  const double s = drawing.GetScale();
  const double halfWidth = object->m_Cells.Width.GetValue() * 0.5;
  const double halfHeight = object->m_Cells.Height.GetValue() * 0.5;

  // The new group around the object.
  holder->RemoveMember(formerIndex);
  auto* group = new CGroupObject;
  group->AddChild(object);
  object->SetGroup(group);
  CDoublePoint pin;
  group->FitToChildren(context, &pin);
  // Fitting leaves the frame at the page origin; the group stands where its
  // child stood.
  group->m_Cells.OriginX.SetDouble(pin.x * s);
  group->m_Cells.OriginY.SetDouble(pin.y * s);
  if (CMapPage* page = drawing.FindPageOf(holder)) group->SetObjectId(page->NewObjectId());
  group->SetLayer(drawing.GetCurrentLayer(), false, false);
  group->SetGroup(holder);
  const CPointTransform holderFrame = holder->GetLocalFrame();
  group->SetWorldTransform(&holderFrame);
  const int groupIndex = holder->AddChild(group);
  object->MakeSizeRelativeToGroup();
  object->MakePositionRelativeToGroup();
  group->PlaceGluedEnds();

  auto ungroup = std::make_unique<CUngroupUndoRecord>();
  ungroup->m_ParentHandle = holder->GetHandle();
  ungroup->m_Index = groupIndex;
  ungroup->m_Positions.push_back(formerIndex);
  RecordIfOpen(undo, std::make_unique<CUndoAction>(UndoUngroupAt, nullptr, std::move(ungroup)));

  // The "Main Idea" text box in the middle of the object.
  textBox->SetGroup(group);
  MapCentralThemeSetUnlessGuarded(textBox->m_Cells.OriginX, halfWidth);
  MapCentralThemeSetUnlessGuarded(textBox->m_Cells.OriginY, halfHeight);
  group->AddChild(textBox);
  textBox->SetPageContext(context);
  const CPointTransform groupFrame = group->GetLocalFrame();
  textBox->SetWorldTransform(&groupFrame);
  textBox->SetLayer(drawing.GetCurrentLayer(), false, true);
  textBox->AssignObjectId();
  {
    // The clone's formulas are compiled for the master: they are bound to
    // this page, and the cells they read registered, as an open or a redo
    // of the box binds them, before anything reads them.
    CMapObjectArray parts;
    parts.Add(textBox);
    const int type = textBox->GetElementType();
    textBox->BindToPage(context, &parts);
    textBox->SetElementType(type);
  }
  CMapObjectArray merged;
  merged.Add(textBox);
  document.MergeFonts(merged, GetBranchesLibraryFonts());

  auto removal = std::make_unique<CGroupUndoRecord>();
  removal->m_GroupHandle = group->GetHandle();
  RecordIfOpen(undo, std::make_unique<CUndoAction>(UndoRemoveObject, textBox, std::move(removal)));

  // The group's control point that the text box's pin follows.
  CControlRow* row = NewTextControlRow();
  MapCentralThemeSetUnlessGuarded(row->X, halfWidth);
  MapCentralThemeSetUnlessGuarded(row->Y, halfHeight);
  row->X.SetScaledReference(&group->m_Cells.Width, 0.5);
  row->Y.SetScaledReference(&group->m_Cells.Height, 0.5);
  const int n = AppendTextControlRow(group, row);
  MapCentralThemeWriteFormula(textBox, textBox->m_Cells.OriginX, FormatRow("Parent.Controls.X%d", n));
  MapCentralThemeWriteFormula(textBox, textBox->m_Cells.OriginY, FormatRow("Parent.Controls.Y%d", n));

  // The master's text-size formulas fit the box to the new text when the
  // batch closes.
  if (IFormulaTextBlock* block = textBox->GetTextBlock(0)) {
    if (context != nullptr) context->BeginBatchEdit(nullptr);
    CMapObject* owner = block->GetOwnerShape() != nullptr ? block->GetOwnerShape() : textBox;
    if (CCell* theText = block->GetFormulaCell(TextBlockCell::TheText)) ReportChanged(context, owner, theText);
    BYTE charset = 0;
    GetLocaleCharset(LOCALE_USER_DEFAULT, charset);
    if (auto* text = dynamic_cast<CTextBlock*>(block)) text->SetText(LoadText(IDS_MAIN_IDEA), &charset, nullptr);
    if (context != nullptr) context->EndBatchEdit();
  }

  // The members' geometry is worked out after the text batch closed: the
  // page's root gathers the bounds it gives in a batch of its own, or it
  // would keep the corner the copied box had before it was placed.
  if (context != nullptr) context->BeginBatchEdit(nullptr);
  group->UpdateChildrenGeometry();
  group->ComputeShadowRect();
  if (context != nullptr) {
    context->SetPendingLayout(group);
    context->EndBatchEdit();
  }
  group->m_DblClickAction = 2;
  document.ReplaceObjectInViews(object, group);
  group->InvalidateArea();
  return group;
}

}  // namespace
