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

// A box that shows its own text (a central theme's) grows, about its
// centre, until its text fits inside with a margin on every side; it never
// shrinks, so a size the user gave it stays. Runs in the caller's batch
// edit and undo step. Answers whether the box changed.
bool GrowBoxToText(CMapObject& object);

// A central theme placed anew (on a new page, at the root of a generated
// map) fits its text. A box that shows its own text grows to it as typing
// into it does, and keeps the size the theme was given when the text fits
// already: sized to the bare text it would lose its margins and cut into
// its border. Any other theme (a group whose member holds the text) sizes
// itself to its text.
void FitThemeToText(CMapObject& object);

// Keeps the object's own text centred in its box whatever the text's size:
// its text pin at the text's centre, its text origin at the box's centre.
void CentreTextInBox(CMapObject& object);

}  // namespace text_fitting
