// The drawing layer in one include: types, objects, device contexts.
#pragma once

#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/CImageList.h"
#include "platform/gdi/CRgn.h"
#include "platform/gdi/GdiDevices.h"
#include "platform/gdi/GdiFunctions.h"
#include "platform/gdi/GdiTypes.h"
