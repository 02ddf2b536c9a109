// What the compiler reaches in the model: hidden operands, extra references and their registration.
#include "core/CCell.h"
#include "core/CDrawing.h"
#include "core/CFormulaEngine.h"
#include "core/CMapPage.h"
#include "core/CPageContext.h"
#include "core/CReferenceRegistry.h"
#include "core/IFormulaTextBlock.h"
#include "objects/mapobject/CMapObject.h"

// Accepts null so that a caller can pass an object it has not checked and test only the resulting
// context, as CollectScaleReference does.
CPageContext* CFormulaEngine::PageContextOf(CMapObject* object) {
  return object != nullptr ? object->GetPageContext() : nullptr;
}

// The handle travels as a double because hidden operands are stored as number tokens. With no
// object the operand is 0, so the token is still added and the operand count stays the same.
double CFormulaEngine::ObjectHandle(CMapObject* object) {
  return object != nullptr ? static_cast<double>(object->GetHandle()) : 0.0;
}

// Hands over whatever m_references holds at the time of the call, so the Collect methods must have
// run first. Without a context, a current page or a registry, nothing is registered and no failure
// is reported.
void CFormulaEngine::RegisterCollectedReferences(CPageContext* context, bool passive) {
  CMapPage* page = context != nullptr ? context->GetCurrentPage() : nullptr;
  CReferenceRegistry* registry = page != nullptr ? page->GetRegistry() : nullptr;
  if (registry == nullptr) return;
  // A formula that is not recalculated (an action, say) is still recorded,
  // so that removing a cell it reads can clear it instead of leaving it
  // pointing at freed memory.
  registry->RegisterReferences(m_references.data(), m_references.size(), m_formulaCell, m_formulaObject, passive);
}

// Besides adding tokens, this collects the references that go with the function, through
// HiddenOperands. For FunctionSetf with cell handle 7 and object handle 12 it appends 7, then 12;
// for a function with no hidden operands it appends nothing.
void CFormulaEngine::AppendHiddenOperands(int function, CFormulaTokenArray& tokens) {
  double values[2] = {0.0, 0.0};
  const int count = HiddenOperands(function, values);
  for (int i = 0; i < count; ++i) tokens.Add(CFormulaToken::MakeNumber(values[i]));
}

// The one place that decides which handles a function takes and in what order. HiddenOperandCount
// and HiddenOperands both read it, so a function added here changes the count and the values
// together.
CFormulaEngine::HiddenLayout CFormulaEngine::HiddenLayoutOf(int function) {
  switch (function) {
    case FunctionEllipseAspect:
    case FunctionEllipseAngle:
      return HiddenLayout::ObjectThenCell;
    case FunctionSetf:
      return HiddenLayout::CellThenObject;
    case FunctionWorldX:
    case FunctionWorldY:
    case FunctionLocalX:
    case FunctionLocalY:
    case FunctionTextWidth:
    case FunctionTextHeight:
    case FunctionCenterX:
    case FunctionCenterY:
    case FunctionAutorName:
    case FunctionCompanyName:
    case FunctionTitle:
    case FunctionFileName:
    case FunctionPageName:
    case FunctionPageNumber:
    case FunctionPagesCount:
    case FunctionFullFileName:
    case FunctionMeasure:
    case FunctionAuthorName:
    case FunctionScale:
    case FunctionPageWidth:
    case FunctionPageHeight:
      return HiddenLayout::Object;
    default:
      return HiddenLayout::None;
  }
}

// Gives the number of operands HiddenOperands would write, but without asking for handles or
// collecting references, so it can be called without side effects on the engine.
int CFormulaEngine::HiddenOperandCount(int function) {
  switch (HiddenLayoutOf(function)) {
    case HiddenLayout::None: return 0;
    case HiddenLayout::Object: return 1;
    case HiddenLayout::ObjectThenCell:
    case HiddenLayout::CellThenObject: return 2;
  }
  return 0;
}

// The caller must supply room for two values; only as many as the returned count are written.
int CFormulaEngine::HiddenOperands(int function, double* values) {
  // Asked only of the calls that take them: asking gives a cell or an
  // object its handle.
  int count = 0;
  // Each call fills the next free slot, so the order of the calls in the switch below is the order
  // of the operands.
  auto object = [&] { values[count++] = ObjectHandle(m_currentObject); };
  auto cell = [&] { values[count++] = m_formulaCell != nullptr ? m_formulaCell->GetHandle() : 0; };
  switch (HiddenLayoutOf(function)) {
    case HiddenLayout::None: return 0;
    case HiddenLayout::Object: object(); break;
    case HiddenLayout::ObjectThenCell:
      object();
      cell();
      break;
    case HiddenLayout::CellThenObject:
      cell();
      object();
      break;
  }
  // These functions depend on cells that their hidden handles do not name, so the cells are
  // collected as references here. A function whose layout is None has already returned and never
  // gets this far; one such as FunctionSetf takes operands but adds no references.
  switch (function) {
    case FunctionWorldX:
    case FunctionWorldY:
    case FunctionLocalX:
    case FunctionLocalY:
      CollectTransformReferences(m_currentObject);
      break;
    case FunctionEllipseAspect:
    case FunctionEllipseAngle:
      CollectSizeReferences(m_currentObject);
      break;
    case FunctionTextWidth:
    case FunctionTextHeight:
      CollectTextReferences(m_currentObject, function == FunctionTextHeight);
      break;
    case FunctionCenterX:
    case FunctionCenterY:
      CollectCenterReferences(m_currentObject, function == FunctionCenterY);
      break;
    case FunctionScale:
    case FunctionPageWidth:
    case FunctionPageHeight:
      CollectScaleReference(m_currentObject);
      break;
    default:
      break;
  }
  return count;
}

// Walks from the object up through its groups, since moving or turning any of them changes the
// result. For a shape inside one group on the page, seven cells of the shape are collected and
// then seven of the group. Each cell is recorded with the object that owns it, not with the
// starting object.
void CFormulaEngine::CollectTransformReferences(CMapObject* object) {
  // The page's root group has no owning group and takes no part.
  for (CMapObject* current = object; current != nullptr && current->GetOwningGroup() != nullptr;
       current = current->GetOwningGroup()) {
    CShapeCellBlock& cells = *current->GetTransformCells();
    // The casts give the braced list a single element type, which the loop needs.
    for (CCell* cell : {static_cast<CCell*>(&cells.OriginX), static_cast<CCell*>(&cells.OriginY),
                        static_cast<CCell*>(&cells.Angle), static_cast<CCell*>(&cells.FlipX),
                        static_cast<CCell*>(&cells.FlipY), static_cast<CCell*>(&cells.LocPinX),
                        static_cast<CCell*>(&cells.LocPinY)}) {
      CollectReference(current, cell);
    }
  }
}

void CFormulaEngine::CollectSizeReferences(CMapObject* object) {
  if (object == nullptr) return;
  CollectReference(object, &object->GetTransformCells()->Width);
  CollectReference(object, &object->GetTransformCells()->Height);
}

void CFormulaEngine::CollectTextReferences(CMapObject* object, bool forHeight) {
  if (object == nullptr) return;
  if (IFormulaTextBlock* block = object->GetTextBlock(1)) {
    auto collect = [&](CCell* cell) {
      if (cell != nullptr) CollectReference(object, cell);
    };
    for (int run = 0; run < block->GetCharRunCount(); ++run) {
      collect(block->GetCharRunCell(run, CharRunCell::Size));
      collect(block->GetCharRunCell(run, CharRunCell::Font));
      collect(block->GetCharRunCell(run, CharRunCell::Style));
    }
    for (int run = 0; run < block->GetParaRunCount(); ++run) {
      collect(block->GetParaRunCell(run, ParaRunCell::LeftInd));
      collect(block->GetParaRunCell(run, ParaRunCell::RightInd));
      collect(block->GetParaRunCell(run, ParaRunCell::FirstInd));
      // The paragraph cells differ by measure: a height depends on the three height values, a
      // width on the horizontal alignment instead.
      if (forHeight) {
        collect(block->GetParaRunCell(run, ParaRunCell::HeightValue1));
        collect(block->GetParaRunCell(run, ParaRunCell::HeightValue2));
        collect(block->GetParaRunCell(run, ParaRunCell::HeightValue3));
      } else {
        collect(block->GetParaRunCell(run, ParaRunCell::HAlign));
      }
    }
    collect(block->GetFormulaCell(TextBlockCell::TopMargin));
    collect(block->GetFormulaCell(TextBlockCell::BottomMargin));
    collect(block->GetFormulaCell(TextBlockCell::LeftMargin));
    collect(block->GetFormulaCell(TextBlockCell::RightMargin));
  }
  // Outside the block test, so an object without a text block still depends on the scale.
  CollectScaleReference(object);
}

void CFormulaEngine::CollectCenterReferences(CMapObject* object, bool forY) {
  if (object == nullptr) return;
  // A smart connector's centre lies on its route, so it follows the points
  // of its first geometry section rather than its size.
  if (object->GetType() == 5 && object->IsSmartConnector()) {
    // The cell number picks the coordinate within each geometry row: 0 for x, 1 for y.
    const int cellNumber = forY ? 1 : 0;
    for (int row = 0; row < object->GetGeometryRowCount(0); ++row) {
      if (CCell* cell = object->GetGeometryRowCell(0, row, cellNumber)) CollectReference(object, cell);
    }
    return;
  }
  CShapeCellBlock& cells = *object->GetTransformCells();
  CollectReference(object, forY ? static_cast<CCell*>(&cells.Height) : static_cast<CCell*>(&cells.Width));
}

// The scale cell belongs to the drawing, not to a map object, so it is collected with a null
// object.
void CFormulaEngine::CollectScaleReference(CMapObject* object) {
  CPageContext* context = PageContextOf(object);
  CDrawing* drawing = context != nullptr ? context->GetDrawing() : nullptr;
  CCell* scale = drawing != nullptr ? drawing->GetScaleCell() : nullptr;
  if (scale != nullptr) CollectReference(nullptr, scale);
}
