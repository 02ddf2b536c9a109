// Platform-internal bridge: the toolkit forms of a realized font, for the
// backends that draw text. Never include this outside platform/gdi.
#pragma once

#include <QFont>
#include <QPainter>
#include <QPointF>
#include <QRawFont>
#include <QString>
#include <string_view>

#include "platform/gdi/FontEngine.h"

// The face at the font's device em size, unstretched and unrotated.
QRawFont ToQRawFont(const CRealizedFont& font);
// A QFont matching the realized face and device pixel size, with weight,
// italic, underline, strike-out and stretch set; kerning off.
QFont ToQFont(const CRealizedFont& font);
QString ToQString(const CRealizedFont& font, std::string_view text);

// Horizontal stretch factor that lfWidth asks for (1 when it is 0).
double HorizontalStretch(const CRealizedFont& font);
// lfEscapement in degrees, counter-clockwise on the screen.
double EscapementDegrees(const CRealizedFont& font);

// Draws text with its baseline starting at origin (device pixels) in the
// painter's pen colour, turned by the escapement about origin, with the
// underline and strike-out the font asks for. deviceDx (null for the
// font's own advances) holds one device advance per byte, as ExtTextOut's
// spacing array after mapping; charExtra is in device units.
void DrawTextRun(QPainter& painter, const CRealizedFont& font, QPointF origin, std::string_view text,
                 const int* deviceDx = nullptr, int charExtra = 0);
