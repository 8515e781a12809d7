// Pictures are copied each way: the built-in host keeps premultiplied ARGB32 pixels row by row,
// which is Qt's ARGB32_Premultiplied format on a little-endian machine, so a copy is all a
// conversion takes; the copy keeps a picture that the control shares apart from an image the
// application goes on changing.
#include "clb/hosts/qt/property_values.h"

#include <cstring>
#include <vector>

#include "clb/core/colours.h"
#include "clb/hosts/raster/raster_picture.h"

namespace clb::qt {

QColor ToQColor(Colour colour) {
  const Rgb rgb = ResolveColour(colour);
  return QColor(rgb.Red, rgb.Green, rgb.Blue);
}

Colour FromQColor(const QColor& colour) {
  const QRgb rgb = colour.rgb();
  return Colour(qRed(rgb)) | Colour(qGreen(rgb)) << 8 | Colour(qBlue(rgb)) << 16;
}

QFont ToQFont(const FontRef& font) {
  QFont qfont;
  if (!font) return qfont;
  qfont.setFamily(QString::fromStdString(font->Name));
  if (font->Size > 0) qfont.setPointSizeF(font->Size);
  qfont.setBold(font->Bold);
  qfont.setItalic(font->Italic);
  qfont.setUnderline(font->Underline);
  qfont.setStrikeOut(font->Strikethrough);
  return qfont;
}

void CopyQFont(const QFont& from, Font& to) {
  to.Name = from.family().toStdString();
  if (from.pointSizeF() > 0) to.Size = from.pointSizeF();
  to.Bold = from.bold();
  to.Italic = from.italic();
  to.Underline = from.underline();
  to.Strikethrough = from.strikeOut();
}

QImage ToQImage(const PictureRef& picture) {
  if (!picture || !picture->HasImage()) return QImage();
  const raster::RasterPicture& pixels = raster::PixelsOf(*picture);
  QImage image(pixels.Width(), pixels.Height(), QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < image.height(); ++y) {
    std::memcpy(image.scanLine(y), &pixels.Pixels()[std::size_t(y) * std::size_t(pixels.Width())],
                std::size_t(pixels.Width()) * 4);
  }
  return image;
}

PictureRef FromQImage(const QImage& image) {
  if (image.isNull()) return nullptr;
  const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  std::vector<std::uint32_t> pixels(std::size_t(source.width()) * std::size_t(source.height()));
  for (int y = 0; y < source.height(); ++y) {
    std::memcpy(&pixels[std::size_t(y) * std::size_t(source.width())], source.constScanLine(y),
                std::size_t(source.width()) * 4);
  }
  return raster::RasterPicture::FromPixels(source.width(), source.height(), std::move(pixels));
}

}  // namespace clb::qt
