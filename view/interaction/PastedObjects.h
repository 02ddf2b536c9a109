// What the paste commands and the drop target make alike of clipboard and
// drag data: the map's own formats, text in the character set it came in,
// the media of pictures, and the objects a native carrier hands to the
// page.
#pragma once

#include <memory>
#include <new>

#include "core/CPageContext.h"
#include "objects/group/CGroupObject.h"
#include "objects/mapobject/CMapObject.h"
#include "platform/base/CString.h"
#include "platform/ui/framework/ole/COleDataObject.h"
#include "view/interaction/NativePasteStream.h"

class CPlexarDoc;
class CPlexarView;

// The registered formats of the map's own data.
CLIPFORMAT NativeDrawingFormat();
CLIPFORMAT NativeLibraryFormat();

// The update-state bits every object pasted or dropped from native data
// takes on the page.
inline constexpr UINT kPastedStateBits =
    PendingUpdate::EndsFixed | PendingUpdate::UpdateSizeInGroup | PendingUpdate::UpdatePinInGroup;

// The text of the data's CF_TEXT up to its terminator or the end of its
// block, whichever comes first, and the character set of the locale that
// CF_LOCALE names (the user's locale without one); false without text.
bool ReadClipboardText(COleDataObject& data, CString& text, BYTE& charset);

// Reads native clipboard data as ReadNativePasteStream does; a failure is
// reported (the out-of-memory message, or what the reader said) and leaves
// stream empty. False then.
bool ReadNativePasteReported(CFile* file, CPlexarDoc* document, NativePasteTail tail, NativePasteStream& stream);

// Whether the data offers a picture the picture workers paste (a bitmap or
// a metafile). Elsewhere OLE would make a static object of such data; no
// object server runs here, so the paste commands ask this beside OLE.
bool OffersPastedPicture(COleDataObject& data);

// CF_BITMAP on TYMED_GDI, CF_ENHMETAFILE on TYMED_ENHMF: true with the
// medium filled; false, holding nothing, when the data does not deliver it.
bool GetBitmapMedium(COleDataObject& data, STGMEDIUM& medium);
bool GetMetafileMedium(COleDataObject& data, STGMEDIUM& medium);

// A new picture bound to the page context and owned by root, in root's
// frame, with no id yet; null when memory runs out.
template <class Picture>
std::unique_ptr<Picture> NewPagePicture(CPageContext* context, CGroupObject* root) {
  std::unique_ptr<Picture> picture(new (std::nothrow) Picture);
  if (picture == nullptr) return picture;
  picture->SetPageContext(context);
  picture->SetGroup(root);
  const CPointTransform frame = root->GetLocalFrame();
  picture->SetWorldTransform(&frame);
  return picture;
}

// Brings a native carrier to the view's drawing while it still holds the
// copied objects: a copied drawing, kept at scale 1, to the drawing's
// scale; a library item's carrier to twice its first member's pin, so that
// its middle is that pin.
void FitCarrierToDrawing(CPlexarView& view, CGroupObject& carrier, bool library);

// A library item is kept at scale 1; on a drawing of another scale its
// first object, already bound to the page, takes the drawing's scale (its
// plain size and a line's span) and whatever reads the scale is
// recalculated, in a batch edit of its own. Nothing at scale 1.
void ScaleLibraryItemToDrawing(CPageContext* context, CMapObject* first);

// Takes the carrier's members out of it, in their order, into root's frame:
// bound to the context, owned by root (not yet among its children), with
// new ids on layer. They are appended to objects.
void TakeCarriedObjects(CGroupObject& carrier, CGroupObject& root, CPageContext* context, int layer,
                        CMapObjectArray& objects);

// A drag from a view of document holds the open undo step that covers both
// the drop and the removal of the moved objects.
bool DragSourceHoldsStep(const CPlexarDoc* document);

// The undo action that takes the objects, just added, off root again.
void RecordAddedObjects(CPlexarDoc* document, CMapObject* root, const CMapObjectArray& objects);
