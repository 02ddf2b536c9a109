// What the application's openers share: the current folder as text, the
// picture kinds by extension and the texts of the string table.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class CDocTemplate;
class CPlexarDoc;
class CWinApp;
class IMapBuilderView;

namespace opener {

// The whole current folder, however long.
CString CurrentFolder();
// The picture kinds' filter pairs, "Windows Bitmap (*.bmp)|*.bmp|" to the
// TARGA pair, in the order both file dialogs list them.
CString AllPictureFilterPairs();
// The picture kind of an extension without its full stop, in capitals
// ("BMP" 1 ... "TGA" 10); 0 for a kind the picture import does not take.
// "VSD" (6) counts only where withVsd is set.
int PictureKind(const CString& extension, bool withVsd);
// The extension of the path's file name after its last full stop, in
// capitals; empty when the name has none.
CString UpperExtension(LPCTSTR path);
// The first document template of the application (the map template).
CDocTemplate* FirstTemplate(CWinApp& app);
// The map view of the document the new-map commands act on: the active
// one when it shows the document, else its first; null without one.
IMapBuilderView* MapViewOf(CPlexarDoc* document);

}  // namespace opener
