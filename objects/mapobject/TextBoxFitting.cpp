// A box that holds its own text: centred in it, and grown to it.
#include <algorithm>

#include "core/IFormulaTextBlock.h"
#include "objects/mapobject/CMapObject.h"
#include "objects/mapobject/TextFitting.h"
#include "objects/mapobject/TopicFormulaSupport.h"

namespace {
// The margin left between the text and each side of its box, before the
// drawing's scale: 4 mm beside the text, 2 mm above and below it.
constexpr double kSideMargin = 40.0;
constexpr double kTopMargin = 20.0;

// A block without an owner shape counts as the object's own; one owned by another shape gives
// null.
IFormulaTextBlock* OwnTextBlock(CMapObject& object) {
  IFormulaTextBlock* block = object.GetTextBlock(0);
  if (block == nullptr) return nullptr;
  CMapObject* owner = block->GetOwnerShape();
  return owner == nullptr || owner == &object ? block : nullptr;
}
}  // namespace

bool text_fitting::GrowBoxToText(CMapObject& object) {
  IFormulaTextBlock* block = OwnTextBlock(object);
  if (block == nullptr) return false;
  CCell* width = block->GetFormulaCell(TextBlockCell::TextWidth);
  CCell* height = block->GetFormulaCell(TextBlockCell::TextHeight);
  if (width == nullptr || height == nullptr) return false;
  const double scale = topic_formulas::DrawingScale(&object);
  // Growth is what the text and both its margins need beyond the present size. At scale 1 a text
  // 300 wide needs 380, so a box of 350 grows by 30, while for a box of 400 the difference of -20
  // becomes 0.
  const double dw = std::max(0.0, width->GetDouble() + 2 * kSideMargin * scale - object.m_Cells.Width.GetValue());
  const double dh = std::max(0.0, height->GetDouble() + 2 * kTopMargin * scale - object.m_Cells.Height.GetValue());
  if (dw <= 0.0 && dh <= 0.0) return false;
  return object.ResizeBy(dw, dh, 0, 0) != 0;
}

void text_fitting::FitThemeToText(CMapObject& object) {
  // The choice rests on who holds the text, not on whether the box grew: a box already large
  // enough must not fall through to FitSizeToText.
  if (OwnTextBlock(object) != nullptr) {
    GrowBoxToText(object);
    return;
  }
  object.FitSizeToText(1);
}

void text_fitting::CentreTextInBox(CMapObject& object) {
  IFormulaTextBlock* block = OwnTextBlock(object);
  if (block == nullptr) return;
  const struct {
    TextBlockCell which;
    const char* formula;
  } cells[] = {{TextBlockCell::TextPinX, "TextWidth*0.5"},
               {TextBlockCell::TextPinY, "TextHeight*0.5"},
               {TextBlockCell::TextOriginX, "Width*0.5"},
               {TextBlockCell::TextOriginY, "Height*0.5"}};
  for (const auto& entry : cells) {
    CCell* cell = block->GetFormulaCell(entry.which);
    // Each cell is judged alone, so a guarded one keeps its formula while the others are still
    // written.
    if (cell == nullptr || topic_formulas::IsGuarded(*cell)) continue;
    topic_formulas::WriteFormula(&object, *cell, CString(entry.formula));
    // Evaluated here so that the cells hold their new values before the text is placed again
    // below.
    cell->ForceEvaluate();
  }
  object.RefreshTextPlacement();
}
