// The geometry rows' view of a shape being edited: the row its handle hit
// test committed, the handle part it hit, and the page's hit rectangle.
#pragma once

// Puts the shape's answers in force for the rows' active-row query and
// spline edit state, unless they already are. Shapes call it when made;
// other owners keep the answers that were in force before.
void InstallShapeEditState();
