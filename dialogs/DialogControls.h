// Making the control accessors a dialog needs when it opens.
#pragma once

class CDialog;
class CDlgControl;

// One accessor of the kind for each id, attached, into controls (which
// start null). When one
// cannot be made or its control is missing, the ones made are deleted (the
// slots left null), the user is told the program is out of memory and the
// dialog ends with Cancel: false, and OnInitDialog answers at once.
bool AttachDlgControlsOrEnd(CDialog& dialog, const int* ids, int count, int kind, CDlgControl** controls);
// As above with a kind for each id.
bool AttachDlgControlsOrEnd(CDialog& dialog, const int* ids, const int* kinds, int count, CDlgControl** controls);

