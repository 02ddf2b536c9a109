// Legends: a group on the page that shows one row per kind of symbol used
// there, a copy of the symbol beside its name, inside a frame. Legend
// inserts one or rebuilds the page's legends; Refresh Legend rebuilds the
// selected one.
#include <algorithm>
#include <memory>
#include <vector>

#include "core/CDrawing.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/ClipboardText.h"
#include "document/CPlexarDoc.h"
#include "document/LoadText.h"
#include "libraries/CShapeLibrary.h"
#include "mapstructure/BuiltInLibraries.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/StructureUndoRecords.h"
#include "objects/shape/CShapeObject.h"
#include "objects/shape/CTextBlock.h"
#include "platform/base/Exceptions.h"
#include "platform/base/IPrompt.h"
#include "platform/base/Locale.h"
#include "platform/ui/CCmdUI.h"
#include "resources/resource.h"
#include "view/mapview/CPlexarView.h"

namespace {

constexpr int kLegend = 23;
constexpr int kFirstSymbol = 25;
constexpr char kLabelMaster[] = "TextBox";

bool IsLegend(const CMapObject* object) {
  return object != nullptr && object->GetType() == 1 && object->GetElementType() == kLegend;
}

// The symbol table: entry k holds the first symbol number k + 25 found on
// the page, legends left out. The Codes library's item count bounds it;
// symbols numbered beyond it are not shown.
std::vector<CMapObject*> CollectPageSymbols(CGroupObject* root, int codeCount, bool& any) {
  std::vector<CMapObject*> table(static_cast<size_t>(codeCount) + kFirstSymbol, nullptr);
  any = root->CollectSymbols(table.data(), static_cast<int>(table.size()));
  any = any && std::any_of(table.begin(), table.end(), [](CMapObject* symbol) { return symbol != nullptr; });
  return table;
}

void SetPlain(CCell& cell, double value) {
  cell.ClearFormula();
  cell.SetDouble(value);
}

void CopyFrameFormat(CMapObject& frame, const CMapObject& source) {
  frame.m_LinePattern = source.m_LinePattern;
  frame.m_LineWeight = source.m_LineWeight;
  frame.m_LineColor = source.m_LineColor;
  frame.m_LineBegin = source.m_LineBegin;
  frame.m_LineEnd = source.m_LineEnd;
  frame.m_LineEndSize = source.m_LineEndSize;
  frame.FillForegnd.SetValue(source.FillForegnd.GetValue());
  frame.m_FillPatColor = source.m_FillPatColor;
  frame.m_FillPattern = source.m_FillPattern;
  frame.m_ShadowColor = source.m_ShadowColor;
  frame.m_ShadowPatColor = source.m_ShadowPatColor;
  frame.m_ShadowPattern = source.m_ShadowPattern;
}

// TheText shows the name through a formula of one text literal. The
// formula language has no way to write a quote inside a literal, so a name
// the literal cannot carry unchanged is stored as a plain text value.
void SetLabelText(CTextBlock& block, CMapObject* label, const CString& name, BYTE charset) {
  block.SetText(name, &charset, nullptr);
  if (name.Find('"') < 0) {
    block.TheText.SetFormula("=\"" + name + "\"");
    if (block.TheText.CompileFormula(label)) {
      block.TheText.ForceEvaluate();
      if (block.TheText.GetText() == name) return;
    }
  }
  block.TheText.ClearFormula();
  block.TheText.SetText(name);
}

void SetFormulaCell(CCell& cell, CMapObject* object, const char* formula) {
  cell.SetFormula(formula);
  if (cell.CompileFormula(object)) cell.ForceEvaluate();
}

CMapObject* LegendsCloneOrNull(const CMapObject* source) {
  try {
    return source->Clone();
  } catch (CException& e) {
    e.Delete();
  } catch (const std::bad_alloc&) {
  }
  return nullptr;
}

}  // namespace

void CPlexarView::OnInsertLegend() {
  if (m_pEditedShape != nullptr) EndTextEdit(TRUE, TRUE);
  CPlexarDoc* document = GetDocument();
  if (document == nullptr || m_pRootGroup == nullptr) return;
  document->BeginUndoStep();
  std::vector<CMapObject*> legends;
  for (int i = m_pRootGroup->GetMemberCount() - 1; i >= 0; --i)
    if (IsLegend(m_pRootGroup->GetMember(i))) legends.push_back(m_pRootGroup->GetMember(i));
  for (CMapObject* legend : legends) {
    BuildLegend(legend);
    DeleteObject(legend, 1);
  }
  if (legends.empty()) BuildLegend(nullptr);
  document->EndUndoStep();
  document->RedrawAllViews(FALSE, FALSE);
}

void CPlexarView::OnUpdateInsertLegend(CCmdUI* cmdUI) {
  CShapeLibrary* codes = GetCodesLibrary();
  bool any = false;
  if (codes != nullptr && m_pRootGroup != nullptr) CollectPageSymbols(m_pRootGroup, codes->GetItemCount(), any);
  cmdUI->Enable(any);
}

void CPlexarView::OnRefreshLegend() {
  CMapObject* legend = m_selection.GetSize() > 0 ? m_selection[0]->m_pObject : nullptr;
  CPlexarDoc* document = GetDocument();
  if (!IsLegend(legend) || document == nullptr) return;
  if (m_pEditedShape != nullptr) EndTextEdit(TRUE, TRUE);
  document->BeginUndoStep();
  BuildLegend(legend);
  DeleteObject(legend, 1);
  document->EndUndoStep();
  document->RedrawAllViews(FALSE, FALSE);
}

void CPlexarView::BuildLegend(CMapObject* oldLegend) {
  // Whatever happens, the page is laid out and the views' ranges follow.
  struct PageRefresh {
    CPlexarView& view;
    ~PageRefresh() {
      if (view.m_pRootGroup == nullptr) return;
      view.m_pPageContext->SetPendingLayout(view.m_pRootGroup);
      if (CMapPage* page = view.m_pPageContext->GetCurrentPage()) page->ApplyPendingUpdates();
      if (CPlexarDoc* document = view.GetDocument()) document->UpdateAllScrollBars();
    }
  } refresh{*this};

  CShapeLibrary* codes = GetCodesLibrary();
  CPlexarDoc* document = GetDocument();
  if (codes == nullptr || document == nullptr || m_pRootGroup == nullptr) return;
  bool any = false;
  const std::vector<CMapObject*> table = CollectPageSymbols(m_pRootGroup, codes->GetItemCount(), any);
  if (!any) return;
  const CMapObject* labelMaster = FindBranchTemplate(kLabelMaster);
  if (labelMaster == nullptr) {
    CString text = LoadText(IDS_LEGEND_MASTER_MISSING);
    text.Replace("%1", kLabelMaster);
    ShowPrompt(text, CString(), MB_ICONEXCLAMATION);
    return;
  }
  BYTE charset = 0;
  GetLocaleCharset(GetUserDefaultLCID(), charset);
  CDrawing& drawing = document->m_Drawing;

  auto group = std::make_unique<CGroupObject>();
  group->SetPageContext(m_pPageContext);
  CShapeObject* frame = CreateRectangle(0, 0, 1, 1);
  if (frame == nullptr) return;
  m_pPageContext->BeginBatchEdit(nullptr);
  if (oldLegend != nullptr && oldLegend->GetMemberCount() > 0) {
    CopyFrameFormat(*frame, *oldLegend->GetMember(0));
  } else {
    frame->m_LinePattern = 0;
    frame->m_LineWeight = 1;
    frame->m_LineColor = 15;
    frame->m_FillPattern = 0;
  }
  // A unit square at the group's origin until the group's size is known.
  SetPlain(frame->m_Cells.Width, 1);
  SetPlain(frame->m_Cells.Height, 1);
  SetPlain(frame->m_Cells.LocPinX, 0.5);
  SetPlain(frame->m_Cells.LocPinY, 0.5);
  SetPlain(frame->m_Cells.OriginX, 0.5);
  SetPlain(frame->m_Cells.OriginY, 0.5);
  frame->SetGroup(group.get());
  group->AddChild(frame);

  const double h = frame->m_LineWeight / 2.0;
  double widest = 0;
  for (CMapObject* symbol : table)
    if (symbol != nullptr) widest = std::max(widest, symbol->m_Cells.Width.GetValue());
  double y = 20 + h;
  double right = 1;
  double bottom = 1;
  for (CMapObject* symbol : table) {
    if (symbol == nullptr) continue;
    std::unique_ptr<CMapObject> icon(LegendsCloneOrNull(symbol));
    std::unique_ptr<CMapObject> label(LegendsCloneOrNull(labelMaster));
    auto* block = label != nullptr ? dynamic_cast<CTextBlock*>(label->GetTextBlock(0)) : nullptr;
    if (icon == nullptr || block == nullptr) continue;

    icon->SetGroup(group.get());
    icon->SetPageContext(m_pPageContext);
    SetPlain(icon->m_Cells.OriginX, h);
    SetPlain(icon->m_Cells.LocPinX, 0);
    SetPlain(icon->m_Cells.LocPinY, 0);
    icon->RecompileCells();

    label->SetGroup(group.get());
    label->SetPageContext(m_pPageContext);
    // The clone's text formulas still name the master's cells: compiled for
    // the label, the text is laid out at the name's width, not the master's.
    block->CompileAll();
    label->m_LinePattern = 0;
    label->m_FillPattern = 0;
    SetLabelText(*block, label.get(), symbol->PeekExtras().m_DblClickText, charset);
    SetFormulaCell(label->m_Cells.Width, label.get(), "=_textwidth(thetext)");
    SetFormulaCell(label->m_Cells.Height, label.get(), "=_textheight(thetext; width)");
    SetPlain(label->m_Cells.OriginX, widest + 20 + h);
    SetPlain(label->m_Cells.LocPinX, 0);
    SetPlain(label->m_Cells.LocPinY, 0);
    for (CCell* cell : {static_cast<CCell*>(&block->TheText), static_cast<CCell*>(&label->m_Cells.Width),
                        static_cast<CCell*>(&label->m_Cells.Height), static_cast<CCell*>(&label->m_Cells.OriginX)})
      m_pPageContext->CellChanged(cell, label.get());

    const double iconHeight = icon->m_Cells.Height.GetValue();
    const double labelHeight = label->m_Cells.Height.GetValue();
    const double row = std::max(iconHeight, labelHeight);
    if (iconHeight > labelHeight) {
      SetPlain(icon->m_Cells.OriginY, y);
      SetPlain(label->m_Cells.OriginY, y + (row - labelHeight) / 2);
    } else {
      SetPlain(label->m_Cells.OriginY, y);
      SetPlain(icon->m_Cells.OriginY, y + (row - iconHeight) / 2);
    }
    right = std::max({right, h + icon->m_Cells.Width.GetValue(),
                      label->m_Cells.OriginX.GetValue() + label->m_Cells.Width.GetValue()});
    bottom = std::max(bottom, y + row);
    y += row + 20;
    group->AddChild(icon.release());
    group->AddChild(label.release());
  }
  m_pPageContext->EndBatchEdit();

  CGroupObject* legend = group.get();
  legend->SetLayer(drawing.GetCurrentLayer(), false, true);
  legend->SetElementType(kLegend);
  ClearSelection(-1);
  legend->SetGroup(m_pRootGroup);
  const CPointTransform rootFrame = m_pRootGroup->GetLocalFrame();
  legend->SetWorldTransform(&rootFrame);
  legend->AssignObjectId();

  // The box holds the members from the group's origin: the frame's corner.
  const double width = right + h;
  const double height = bottom + h;
  SetPlain(legend->m_Cells.Width, width);
  SetPlain(legend->m_Cells.Height, height);
  SetPlain(legend->m_Cells.LocPinX, width / 2);
  SetPlain(legend->m_Cells.LocPinY, height / 2);
  if (oldLegend != nullptr) {
    SetPlain(legend->m_Cells.OriginX, oldLegend->m_Cells.OriginX.GetValue());
    SetPlain(legend->m_Cells.OriginY, oldLegend->m_Cells.OriginY.GetValue());
  } else {
    // The new legend's corner goes to the far corner of the drawing.
    m_pRootGroup->ComputeChildrenBounds();
    m_pRootGroup->ComputeShadowRect();
    const CDoublePoint a = *m_pRootGroup->GetBoundsCorner1();
    const CDoublePoint b = *m_pRootGroup->GetBoundsCorner2();
    SetPlain(legend->m_Cells.OriginX, std::max(a.x, b.x) + width / 2);
    SetPlain(legend->m_Cells.OriginY, std::max(a.y, b.y) + height / 2);
  }
  legend->SetLockWidth(1);
  legend->SetLockHeight(1);

  m_pPageContext->BeginBatchEdit(nullptr);
  SetPlain(frame->m_Cells.Width, width);
  SetPlain(frame->m_Cells.Height, height);
  SetPlain(frame->m_Cells.LocPinX, width / 2);
  SetPlain(frame->m_Cells.LocPinY, height / 2);
  SetPlain(frame->m_Cells.OriginX, width / 2);
  SetPlain(frame->m_Cells.OriginY, height / 2);
  for (CCell* cell : {&frame->m_Cells.Width, &frame->m_Cells.Height, &frame->m_Cells.LocPinX, &frame->m_Cells.LocPinY,
                      &frame->m_Cells.OriginX, &frame->m_Cells.OriginY})
    m_pPageContext->CellChanged(cell, frame);
  m_pPageContext->CellChanged(&legend->m_Cells.Width, legend);
  m_pPageContext->CellChanged(&legend->m_Cells.Height, legend);
  m_pPageContext->EndBatchEdit();

  // The members were made before the group had its size and place: their
  // frames follow the group's now, or they would be drawn from the page's
  // corner, away from the legend's box.
  legend->ResetChildOffset();
  for (int i = 0; i < legend->GetMemberCount(); ++i) legend->GetMember(i)->ResetChildOffset();
  legend->SetWorldTransform(&rootFrame);
  m_pRootGroup->AddChild(group.release());
  legend->UpdateGeometry();
  legend->UpdateChildrenGeometry();
  legend->ComputeShadowRect();
  legend->UpdateHandleState();
  AddToSelection(legend, 1, 1);
  auto record = std::make_unique<CGroupUndoRecord>();
  record->m_GroupHandle = m_pRootGroup->GetHandle();
  document->AddUndoAction(std::make_unique<CUndoAction>(UndoRemoveObject, legend, std::move(record)));
  legend->InvalidateArea();
  if (oldLegend == nullptr) ScrollIntoView(legend);
}
