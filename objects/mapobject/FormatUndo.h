// Applying the undo actions of the line, fill and shadow formats.
#pragma once

class CUndoAction;

// Carries out action 69..80 through the apply operation of its code with
// the action's value; while the undo list records, the setter records the
// action that reverses it. False for any other code or without a target.
bool ApplyFormatUndoAction(CUndoAction& action);

// Whether a line, fill or shadow value (codes 69 to 80) lies in the range
// the property accepts; a default takes only what an object would.
bool IsFormatValueInRange(int code, int value);
