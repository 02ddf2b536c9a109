// Measuring a text whose size formulas were just written, so that what a
// session shows is what the next open of the map shows.
#pragma once

class CMapObject;

namespace text_fitting {

// Evaluates the object's text-size formulas (TextWidth, TextHeight) at
// once and places its text by them again: written formulas are otherwise
// measured only when something asks them, and the next open of the map
// measures them, so the text would change its size there. Nothing without
// a text block.
void MeasureWrittenTextSize(CMapObject& object);

}  // namespace text_fitting
