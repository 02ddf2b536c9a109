// The icon of a map object as libraries show it: the object drawn into a
// 29 x 29 canvas through an export page context over a drawing of its own,
// so that no document is needed. Paste Item, the library builder and the
// library bar draw their item icons with it.
#pragma once

#include "platform/gdi/GdiTypes.h"

class CMapObject;

// The icon of object drawn on the canvas bitmap: the object's corner
// rectangle fills a 20-pixel box, the short side in proportion, centred by
// the margins. wholeGroup: the object is a whole group rather than its only
// member, so its members are first expressed relative to its size. The
// object is bound to a temporary page context for the drawing and unbound
// after it. Null when the canvas cannot be made; the caller owns the bitmap.
HBITMAP DrawObjectIcon(CMapObject& object, bool wholeGroup);

// The icon of a library item's template: a copy of the group's only member,
// or of the whole group when it holds more, drawn by DrawObjectIcon. The
// template is not changed. Null when no copy or canvas can be made.
HBITMAP DrawTemplateIcon(const CMapObject& itemTemplate);
