// Topics that the brainstorming dialog, the branch wizard and the solution
// assistant make from typed text: copies of the Branches masters, their
// texts set, Internet addresses made into links.
#pragma once

#include "platform/base/CString.h"

class CMapObject;
class CPlexarDoc;

namespace typed_topics {

// A copy of master; null when there is none or it cannot be made.
CMapObject* CloneObject(const CMapObject* master);
// The Branches template of the document's main-branch master (topLevel) or
// sub-branch master; the main-topic master's without a document. Null when
// the library lacks it.
const CMapObject* BranchTemplate(CPlexarDoc* document, bool topLevel);
// Sets the object's text in the charset of the user's default locale.
void SetText(CMapObject* object, const CString& text);
// A new topic without a link whose text is an Internet address links to it
// (kind 3) and follows the link on a double click.
void ApplyHyperlinkRule(CMapObject* object, const CString& text);
// The object leaves any fixed place: its pin formulas go, and unguarded
// pins become 0.
void ClearPins(CMapObject* object);

}  // namespace typed_topics
