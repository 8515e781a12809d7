// The control's property values as Qt's types, for the widget's Qt properties: a colour as a
// QColor, a font object as a QFont, a picture as a QImage. A system colour reads as the colour it
// stands for; a picture with no image, and no picture at all, read as a null image, and a null
// image written is no picture.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>

#include "clb/host/font.h"
#include "clb/host/picture.h"

namespace clb::qt {

QColor ToQColor(Colour colour);
// The plain colour (0x00BBGGRR) of a QColor's red, green and blue; its alpha is left out.
Colour FromQColor(const QColor& colour);

// A font object's name, size in points and attributes as a QFont; Qt's default font for none.
QFont ToQFont(const FontRef& font);
// Writes a QFont's family, size in points and attributes into a font object.
void CopyQFont(const QFont& from, Font& to);

// A copy of the picture's pixels; a null image for no picture or an empty one. A picture with an
// image from another host raises error 481, as drawing it would.
QImage ToQImage(const PictureRef& picture);
// A picture of the built-in host with a copy of the image's pixels; null for a null image.
PictureRef FromQImage(const QImage& image);

}  // namespace clb::qt
