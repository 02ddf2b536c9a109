// The map view's central-theme commands: plain objects become central
// themes, and a central theme takes a new image from the chooser while its
// text, link, place, topics and connectors stay with the map.
#include <memory>
#include <vector>

#include "core/BatchEditScope.h"
#include "core/CDrawing.h"
#include "core/CPageContext.h"
#include "core/CUndoAction.h"
#include "core/CUndoList.h"
#include "core/ElementTypes.h"
#include "core/IFormulaTextBlock.h"
#include "dialogs/CCentralThemeDialog.h"
#include "document/CPlexarDoc.h"
#include "document/LoadText.h"
#include "mapstructure/BuiltInLibraries.h"
#include "mapstructure/CMapOperations.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/MapObjectRows.h"
#include "objects/mapobject/StructureUndoRecords.h"
#include "objects/shape/CTextBlock.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "resources/resource.h"
#include "view/mapview/CPlexarView.h"
#include "objects/mapobject/TopicFormulaSupport.h"

namespace {

constexpr int kGuideKind = 4;
constexpr int kLockDeleteKind = 7;
constexpr int kDeleteLockedCode = 4;
constexpr int kUndoUnglueBegin = 115;
constexpr int kUndoUnglueEnd = 116;
// The double-click actions a new image gets: follow its link, edit its text.
constexpr int kFollowLink = 5;
constexpr int kEditText = 2;

// The text of a central theme follows its content on one line: its height
// is measured at the text's own width. Only a text of the object's own
// turns with its flips.
const CMapOperations::ThemeTextRules kThemeText{"=_TextWidth(TheText)", "=_TextHeight(TheText;TextWidth)", false};

bool IsPlainObject(const CMapObject* object) {
  return object != nullptr && object->GetElementType() == 0 && object->GetType() != kGuideKind;
}

// An object without text is wrapped with a copy of the "TextBox" master.
bool CanBecomeTheme(CMapObject* object) {
  return IsPlainObject(object) && (object->GetTextBlock(0) != nullptr || FindBranchTemplate("TextBox") != nullptr);
}

using topic_formulas::IsGuarded;

void CentralThemesSetUnlessGuarded(CCell& cell, double value) {
  if (!IsGuarded(cell)) cell.SetDouble(value);
}

void CentralThemesWriteFormula(CMapObject* object, CCell& cell, const CString& text) {
  cell.SetFormula(text);
  cell.CompileFormula(object);
}

CString FormatNumbered(const char* format, int n) {
  CString text;
  text.Format(format, n);
  return text;
}

// The control row that moves an object's text, -1 when it has none.
int FindTextHandle(const CMapObject* object) {
  const CString name = LoadText(IDS_REPOSITION_TEXT);
  for (int i = 0; i < object->GetControlRowCount(); ++i)
    if (object->GetControlRow(i)->m_Comment == name) return i;
  return -1;
}

// value = base × factor, kept as that product; a base of no size leaves a
// plain value, since no factor would keep the place.
void PlaceProportionally(CCell& cell, CCell& base, double factor) {
  CentralThemesSetUnlessGuarded(cell, base.GetDouble() * factor);
  if (base.GetDouble() == 0.0) {
    cell.ClearFormula();
    return;
  }
  cell.SetScaledReference(&base, factor);
}

// Switches the undo list's recording off for a scope and back to what it
// was on every way out.
class CentralThemesRecordingPause {
 public:
  explicit CentralThemesRecordingPause(CUndoList* list) : m_list(list), m_was(list->IsRecording()) { list->SetRecording(FALSE); }
  ~CentralThemesRecordingPause() { m_list->SetRecording(m_was); }
  CentralThemesRecordingPause(const CentralThemesRecordingPause&) = delete;
  CentralThemesRecordingPause& operator=(const CentralThemesRecordingPause&) = delete;

 private:
  CUndoList* m_list;
  BOOL m_was;
};

// One connector end glued to the theme that is replaced: which end, and
// the theme's connection point (-1 the theme as a whole).
struct GluedEnd {
  CMapObject* line;
  bool begin;
  int point;
};

std::vector<GluedEnd> CollectGluedEnds(CPageContext* context, CMapObject* theme) {
  std::vector<GluedEnd> ends;
  CMapObjectArray connectors;
  context->GetConnectorsOf(theme, connectors);
  for (int i = 0; i < connectors.GetSize(); ++i) {
    CMapObject* line = connectors[i];
    if (line == nullptr) continue;
    for (const bool begin : {true, false}) {
      if ((begin ? line->m_pGluedBegin : line->m_pGluedEnd) != theme) continue;
      const int type = begin ? line->m_ConnectTypeBegin : line->m_ConnectTypeEnd;
      const CLinkCell& x = begin ? line->LineEnds().ConnectBegin : line->LineEnds().ConnectEnd;
      const CLinkCell& y = begin ? line->LineEnds().ConnectBeginY : line->LineEnds().ConnectEndY;
      const int point = type == 1 ? -1 : theme->FindConnectionPoint(x.GetLinkedCell(), y.GetLinkedCell());
      ends.push_back({line, begin, point});
    }
  }
  return ends;
}

// Glues the end to the new theme, at the same connection point or to the
// whole of it, with undo; an end whose point the new theme lacks stays
// free.
void GlueEndTo(CPlexarDoc* document, CPageContext* context, const GluedEnd& end, CMapObject* theme) {
  CMapObject* line = end.line;
  CConnectionPointRow* point = nullptr;
  if (end.point >= 0) {
    point = theme->GetConnectionPoint(end.point);
    if (point == nullptr) return;
  }
  (end.begin ? line->m_pGluedBegin : line->m_pGluedEnd) = theme;
  (end.begin ? line->m_ConnectTypeBegin : line->m_ConnectTypeEnd) = point != nullptr ? 0 : 1;
  CLinkCell& linkX = end.begin ? line->LineEnds().ConnectBegin : line->LineEnds().ConnectEnd;
  CLinkCell& linkY = end.begin ? line->LineEnds().ConnectBeginY : line->LineEnds().ConnectEndY;
  linkX.SetLinkedCell(point != nullptr ? &point->X : nullptr);
  linkY.SetLinkedCell(point != nullptr ? &point->Y : nullptr);
  CDoubleCell& x = end.begin ? line->LineEnds().BeginX : line->LineEnds().EndX;
  CDoubleCell& y = end.begin ? line->LineEnds().BeginY : line->LineEnds().EndY;
  if (point != nullptr) {
    CDoublePoint page;
    theme->LocalToWorld(&page, CDoublePoint(point->X.GetValue(), point->Y.GetValue()));
    CDoublePoint local = page;
    if (CMapObject* group = line->GetOwningGroup()) group->WorldToLocal(&local, page);
    CentralThemesSetUnlessGuarded(x, local.x);
    CentralThemesSetUnlessGuarded(y, local.y);
  }
  context->AddConnection(line, theme);
  document->AddUndoAction(std::make_unique<CUndoAction>(end.begin ? kUndoUnglueBegin : kUndoUnglueEnd, line, 0));
  for (CCell* cell : {static_cast<CCell*>(&x), static_cast<CCell*>(&y)}) {
    context->CellChanged(cell, line);
    line->MarkCellChanged(cell);
  }
}

int IndexInGroup(const CMapObject* group, const CMapObject* member) {
  for (int i = 0; i < group->GetMemberCount(); ++i)
    if (group->GetMember(i) == member) return i;
  return -1;
}

}  // namespace

// ---- Turn Into Central Theme ----

void CPlexarView::OnUpdateTurnIntoCentralTheme(CCmdUI* cmdUI) {
  bool enable = false;
  for (int i = 0; i < m_selection.GetSize() && !enable && m_pMapOperations != nullptr; ++i)
    enable = CanBecomeTheme(m_selection[i]->m_pObject);
  cmdUI->Enable(enable ? TRUE : FALSE);
}

void CPlexarView::OnTurnIntoCentralTheme() {
  CPlexarDoc* document = GetDocument();
  if (m_selection.GetSize() == 0 || document == nullptr || m_pMapOperations == nullptr) return;
  if (m_pEditedShape != nullptr) EndTextEdit(TRUE, TRUE);
  // A wrapped object's entry takes its group while the command runs: the
  // objects are taken as they were selected.
  std::vector<CMapObject*> objects;
  for (int i = 0; i < m_selection.GetSize(); ++i) objects.push_back(m_selection[i]->m_pObject);

  BeginWaitCursor();
  document->BeginUndoStep();
  for (CMapObject* object : objects) {
    if (!IsPlainObject(object) || TurnIntoCentralTheme(object) == nullptr) continue;
    object->GetBranchConnectionPoint();
  }
  document->EndUndoStep();
  document->RedrawAllViews(FALSE, FALSE);
  EndWaitCursor();
}

CMapObject* CPlexarView::TurnIntoCentralTheme(CMapObject* object) {
  if (object == nullptr || m_pMapOperations == nullptr) return nullptr;
  if (object->GetElementType() == element_type::CentralTheme) return object;
  if (!CanBecomeTheme(object)) return nullptr;
  m_pMapOperations->SetPageContext(m_pPageContext);
  return m_pMapOperations->MakeCentralTheme(object, &kThemeText);
}

// ---- Change Central Theme Image ----

void CPlexarView::OnUpdateChangeCentralThemeImage(CCmdUI* cmdUI) {
  const CMapObject* first = m_selection.GetSize() > 0 ? m_selection[0]->m_pObject : nullptr;
  cmdUI->Enable(first != nullptr && first->GetElementType() == element_type::CentralTheme ? TRUE : FALSE);
}

void CPlexarView::OnChangeCentralThemeImage() {
  if (m_pEditedShape != nullptr) EndTextEdit(TRUE, TRUE);
  CMapObject* theme = m_selection.GetSize() > 0 ? m_selection[0]->m_pObject : nullptr;
  if (theme == nullptr || theme->GetElementType() != element_type::CentralTheme) return;
  CMapObject* image = nullptr;
  {
    CCentralThemeDialog dialog(this, GetDocument());
    if (dialog.DoModal() == IDOK) image = dialog.TakeCandidate();
  }
  if (image != nullptr) ReplaceCentralTheme(theme, image);
}

CMapObject* CPlexarView::ReplaceCentralTheme(CMapObject* theme, CMapObject* image) {
  // Freed on every way out until the page holds it.
  std::unique_ptr<CMapObject> owned(image);
  CPlexarDoc* document = GetDocument();
  CGroupObject* root = m_pRootGroup;
  CPageContext* context = m_pPageContext;
  if (!owned || theme == nullptr || document == nullptr || root == nullptr || context == nullptr) return nullptr;
  // Everything that could refuse is asked before the page changes.
  if (theme->IsLocked(kLockDeleteKind) != 0) {
    ShowDeleteMessage(kDeleteLockedCode);
    return nullptr;
  }
  IFormulaTextBlock* ownText = image->GetTextBlock(0);
  std::unique_ptr<CMapObject> textBox;
  if (ownText == nullptr) {
    CMapObject* master = FindBranchTemplate("TextBox");
    if (master != nullptr) textBox.reset(master->Clone());
    if (!textBox) {
      AfxMessageBox(IDS_THEME_TEXTBOX_MISSING, MB_OK | MB_ICONEXCLAMATION);
      return nullptr;
    }
  }
  CDrawing& drawing = document->m_Drawing;

  ClearSelection(-1);
  BeginWaitCursor();
  image->SetGroup(root);
  image->SetPageContext(context);

  // The shape whose text block takes the theme's text.
  CMapObject* textOwner = nullptr;
  auto* from = dynamic_cast<CTextBlock*>(theme->GetTextBlock(0));
  if (ownText != nullptr) {
    textOwner = ownText->GetOwnerShape() != nullptr ? ownText->GetOwnerShape() : image;
    // The text goes in before the formulas that measure it: from then on
    // the page's references name its runs, which must stay.
    auto* to = dynamic_cast<CTextBlock*>(textOwner->GetTextBlock(0));
    if (from != nullptr && to != nullptr) to->CopyFrom(*from, 1);
    CentralThemesWriteFormula(textOwner, *ownText->GetFormulaCell(TextBlockCell::TextWidth), CString(kThemeText.width));
    CentralThemesWriteFormula(textOwner, *ownText->GetFormulaCell(TextBlockCell::TextHeight), CString(kThemeText.height));
  } else {
    if (dynamic_cast<CGroupObject*>(image) == nullptr) {
      // A picture goes into a group of its size that stands for it.
      auto wrapper = std::make_unique<CGroupObject>();
      const double w = image->m_Cells.Width.GetValue();
      const double h = image->m_Cells.Height.GetValue();
      wrapper->m_Cells.Width.SetDouble(w);
      wrapper->m_Cells.Height.SetDouble(h);
      image->m_Cells.OriginX.ClearFormula();
      image->m_Cells.OriginY.ClearFormula();
      CentralThemesSetUnlessGuarded(image->m_Cells.OriginX, image->m_Cells.LocPinX.GetValue());
      CentralThemesSetUnlessGuarded(image->m_Cells.OriginY, image->m_Cells.LocPinY.GetValue());
      PlaceProportionally(wrapper->m_Cells.LocPinX, wrapper->m_Cells.Width, 0.5);
      PlaceProportionally(wrapper->m_Cells.LocPinY, wrapper->m_Cells.Height, 0.5);
      image->SetGroup(wrapper.get());
      wrapper->AddChild(image);
      owned.release();
      owned.reset(wrapper.release());
      image = owned.get();
      image->SetGroup(root);
      image->SetPageContext(context);
      const CPointTransform frame = image->GetLocalFrame();
      image->GetMember(0)->SetWorldTransform(&frame);
      image->GetMember(0)->SetPageContext(context);
    }
    CMapObject* box = textBox.release();
    CentralThemesSetUnlessGuarded(box->m_Cells.OriginX, image->m_Cells.Width.GetValue() * 0.5);
    CentralThemesSetUnlessGuarded(box->m_Cells.OriginY, image->m_Cells.Height.GetValue() * 0.5);
    box->SetGroup(image);
    static_cast<CGroupObject*>(image)->AddChild(box);
    box->SetPageContext(context);
    const CPointTransform frame = image->GetLocalFrame();
    box->SetWorldTransform(&frame);
    CMapObjectArray merged;
    merged.Add(box);
    document->MergeFonts(merged, GetBranchesLibraryFonts());
    IFormulaTextBlock* boxText = box->GetTextBlock(0);
    textOwner = boxText != nullptr && boxText->GetOwnerShape() != nullptr ? boxText->GetOwnerShape() : box;
    auto* to = dynamic_cast<CTextBlock*>(textOwner->GetTextBlock(0));
    if (from != nullptr && to != nullptr) to->CopyFrom(*from, 1);
  }
  // The object that stands for the theme takes over its link and its
  // descriptions; a double click follows the link, else edits the text.
  if (theme->m_pHyperlink != nullptr) image->CopyHyperlinkFrom(*theme);
  {
    const CHyperlink* link = image->m_pHyperlink;
    const int action =
        link != nullptr && link->m_Kind != -1 ? kFollowLink : (image->GetTextBlock(0) != nullptr ? kEditText : kFollowLink);
    CUndoAction set(UndoDblClickAction, image,
                    std::make_unique<CDblClickUndoRecord>(action, image->PeekExtras().m_DblClickArg));
    image->ApplyDblClickUndo(&set);
  }
  image->SetExtra(&CMapObjectExtras::m_Description, theme->PeekExtras().m_Description);
  image->SetExtra(&CMapObjectExtras::m_DblClickText, theme->PeekExtras().m_DblClickText);

  // The text handle, where the old theme had its handle or in the middle.
  int handle = FindTextHandle(image);
  if (handle < 0) {
    image->AddControlRow(CMapObject::CreateControlRow());
    handle = image->GetControlRowCount() - 1;
  }
  CControlRow* row = image->GetControlRow(handle);
  double factorX = 0.5;
  double factorY = 0.5;
  const int oldHandle = FindTextHandle(theme);
  if (oldHandle >= 0) {
    const CControlRow* old = theme->GetControlRow(oldHandle);
    const double oldWidth = theme->m_Cells.Width.GetValue();
    const double oldHeight = theme->m_Cells.Height.GetValue();
    if (oldWidth != 0.0) factorX = old->X.GetValue() / oldWidth;
    if (oldHeight != 0.0) factorY = old->Y.GetValue() / oldHeight;
  }
  PlaceProportionally(row->X, image->m_Cells.Width, factorX);
  PlaceProportionally(row->Y, image->m_Cells.Height, factorY);
  CentralThemesWriteFormula(image, row->XDyn, CString("Width*0.5"));
  CentralThemesWriteFormula(image, row->YDyn, CString("Height*0.5"));
  row->XDyn.SetDouble(row->X.GetValue());
  row->YDyn.SetDouble(row->Y.GetValue());
  CentralThemesSetUnlessGuarded(row->XBehaviour, 0);
  CentralThemesSetUnlessGuarded(row->YBehaviour, 0);
  row->m_RowFlag = 0;
  row->m_Comment = LoadText(IDS_REPOSITION_TEXT);
  const int n = handle + 1;
  if (textOwner != image) {
    CentralThemesWriteFormula(textOwner, textOwner->m_Cells.OriginX, FormatNumbered("Parent.Controls.X%d", n));
    CentralThemesWriteFormula(textOwner, textOwner->m_Cells.OriginY, FormatNumbered("Parent.Controls.Y%d", n));
  } else if (IFormulaTextBlock* text = image->GetTextBlock(0)) {
    // The handle is where the text stands in the shape; the point of the
    // text that stands there (its own pin) stays the image's.
    CentralThemesWriteFormula(image, *text->GetFormulaCell(TextBlockCell::TextOriginX), FormatNumbered("Controls.X%d", n));
    CentralThemesWriteFormula(image, *text->GetFormulaCell(TextBlockCell::TextOriginY), FormatNumbered("Controls.Y%d", n));
  }

  // What hangs on the old theme, taken before it leaves the page.
  const CShapeCellBlock& place = theme->m_Cells;
  const double pinX = place.OriginX.GetValue();
  const double pinY = place.OriginY.GetValue();
  const double angle = place.Angle.GetValue();
  const BYTE flipX = place.FlipX.GetValue();
  const BYTE flipY = place.FlipY.GetValue();
  std::vector<CMapObject*> children;
  for (int i = 0; i < theme->m_Children.GetSize(); ++i) children.push_back(theme->m_Children[i]);
  const std::vector<GluedEnd> gluedEnds = CollectGluedEnds(context, theme);

  document->BeginUndoStep();
  image->SetLayer(theme->m_LayerIndex >= 0 ? theme->m_LayerIndex : drawing.GetCurrentLayer(), false, true);
  const CPointTransform rootFrame = root->GetLocalFrame();
  image->SetWorldTransform(&rootFrame);
  image->SetElementType(element_type::CentralTheme);
  document->ReplaceOutlineTarget(theme, image);
  // The connectors let go of the old theme before it goes, so that Undo
  // glues them back once it is on the page again.
  for (const GluedEnd& end : gluedEnds) {
    // Where the end is now comes back last, over what re-gluing computes.
    end.line->RecordCellUndo(end.begin ? &end.line->LineEnds().BeginX : &end.line->LineEnds().EndX);
    end.line->RecordCellUndo(end.begin ? &end.line->LineEnds().BeginY : &end.line->LineEnds().EndY);
    end.line->RecordReferenceChange(theme, end.begin ? 1 : 2);
  }
  // Likewise the branch starts' formulas that name it: Undo writes them back
  // once it is there to be named, which hangs the topics on it again.
  for (CMapObject* child : children) {
    if (CControlRow* start = child->GetControlRow(0)) {
      child->RecordCellUndo(&start->X);
      child->RecordCellUndo(&start->Y);
    }
  }
  const int index = IndexInGroup(root, theme);
  DeleteObject(theme, 1);
  context->BeginCopyTable();
  if (index < 0 || !root->InsertMember(index, image)) root->AddChild(image);
  owned.release();
  image->AssignObjectId();
  CMapObjectArray placed;
  placed.Add(image);
  image->BindToPage(context, &placed);
  context->EndCopyTable();

  {
    CBatchEditScope batch(context);
    CShapeCellBlock& cells = *image->GetTransformCells();
    if (image->Is2D() == 0) {
      const double dx = pinX - cells.OriginX.GetValue();
      const double dy = pinY - cells.OriginY.GetValue();
      for (CDoubleCell* cell : {&image->LineEnds().BeginX, &image->LineEnds().EndX})
        CentralThemesSetUnlessGuarded(*cell, cell->GetValue() + dx);
      for (CDoubleCell* cell : {&image->LineEnds().BeginY, &image->LineEnds().EndY})
        CentralThemesSetUnlessGuarded(*cell, cell->GetValue() + dy);
    }
    CentralThemesSetUnlessGuarded(cells.OriginX, pinX);
    CentralThemesSetUnlessGuarded(cells.OriginY, pinY);
    CentralThemesSetUnlessGuarded(cells.Angle, angle);
    CentralThemesSetUnlessGuarded(cells.FlipX, flipX);
    CentralThemesSetUnlessGuarded(cells.FlipY, flipY);
    for (CCell* cell : {static_cast<CCell*>(&cells.OriginX), static_cast<CCell*>(&cells.OriginY),
                        static_cast<CCell*>(&cells.Angle), static_cast<CCell*>(&cells.FlipX),
                        static_cast<CCell*>(&cells.FlipY)}) {
      context->CellChanged(cell, image);
      image->MarkCellChanged(cell);
    }
    // The chooser's images are library templates at scale 1.
    if (drawing.GetScale() != 1.0) {
      if (image->GetMemberCount() > 0)
        ScaleToDrawing(image);
      else
        image->ApplyDrawingScale();
      context->CellChanged(drawing.GetScaleCell(), image);
    }
    batch.End();
  }

  AddToSelection(image, 1, 1);
  int point = -1;
  {
    CentralThemesRecordingPause pause(drawing.GetUndoList());
    point = image->GetBranchConnectionPoint();
  }
  auto insertion = std::make_unique<CGroupUndoRecord>();
  insertion->m_GroupHandle = root->GetHandle();
  document->AddUndoAction(std::make_unique<CUndoAction>(UndoRemoveObject, image, std::move(insertion)));

  {
    CBatchEditScope batch(context);
    // The main branches start on the new theme's branch connection point.
    const int id = image->GetObjectId();
    const int c = point + 1;
    CString worldX;
    worldX.Format("ObjID%d._WORLDX(ObjID%d.Connect.X%d;ObjID%d.Connect.Y%d)", id, id, c, id, c);
    CString worldY;
    worldY.Format("ObjID%d._WORLDY(ObjID%d.Connect.X%d;ObjID%d.Connect.Y%d)", id, id, c, id, c);
    const CString localX = "_LOCALX(" + worldX + ";" + worldY + ")";
    const CString localY = "_LOCALY(" + worldX + ";" + worldY + ")";
    for (CMapObject* child : children) {
      CControlRow* start = child->GetControlRow(0);
      if (start != nullptr && point >= 0) {
        const std::pair<CDoubleCell*, const CString*> writes[] = {{&start->X, &localX}, {&start->Y, &localY}};
        for (const auto& [cell, formula] : writes) {
          // Recorded once the new theme is on the page, so that Redo writes
          // the formula that names it after it is back, which hangs the
          // topic on it again; the records taken before the old theme left
          // give the old formulas back on Undo.
          child->RecordCellUndo(cell);
          // Marked as glue, as every branch start on its parent is: an open
          // of the map hangs the topic on the theme by that mark.
          topic_formulas::WriteGlueFormula(child, *cell, *formula);
          if (cell->HasKind(CellPlainValue)) child->MakeControlFormulas(0, cell == &start->X ? 1 : 0);
          context->CellChanged(cell, child);
          child->MarkCellChanged(cell);
        }
      }
      image->AddChild(child, false, nullptr);
    }
    for (const GluedEnd& end : gluedEnds) GlueEndTo(document, context, end, image);
    batch.End();
  }
  for (const GluedEnd& end : gluedEnds) end.line->PlaceGluedEnds();

  document->AddUndoAction(std::make_unique<CUndoAction>(UndoKindStepName, nullptr, IDS_UNDO_CHANGE_IMAGE));
  document->EndUndoStep();
  RefreshAfterPageChange();
  EndWaitCursor();
  return image;
}
