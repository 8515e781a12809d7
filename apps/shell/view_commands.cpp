// Looking at the control: state, items, png, canvas, pixel, canvaspixel.
//
// Pixels are rasterized on request, so each command bounds what it asks for: the form's image
// and a band of the canvas are refused above kMostPixels, and a band of the canvas above
// kMostCanvasRows rows, rather than exhausting memory on a canvas hundreds of thousands of
// pixels tall.
#include <cmath>

#include "apps/shell/commands.h"
#include "apps/shell/failure.h"
#include "apps/shell/session.h"
#include "clb/core/text_encoding.h"

namespace shell {
namespace {

// Held as a double so that it is compared with products also computed in double, which cannot wrap
// the way integer products could. Both checks refuse only what exceeds it, so exactly 33,554,432
// pixels still pass.
constexpr double kMostPixels = 1 << 25;
// A band of this full height reaches the pixel limit at a width of 2048, since 16384 * 2048 is 1
// << 25. A wider canvas must be asked for in shorter bands.
constexpr clb::Long kMostCanvasRows = 16384;

Json Place(float left, float top, float width, float height) {
  return {{"Left", double(left)},
          {"Top", double(top)},
          {"Width", double(width)},
          {"Height", double(height)}};
}

Json TheListState(const clb::raster::RasterPictureBox& box) {
  Json j = Place(box.Left(), box.Top(), box.Width(), box.Height());
  j["ScaleWidth"] = double(box.ScaleWidth());
  j["ScaleHeight"] = double(box.ScaleHeight());
  j["BackColor"] = box.BackColor();
  j["ForeColor"] = box.ForeColor();
  return j;
}

Json VScrollBarState(const clb::raster::RasterShape& shape) {
  Json j = Place(shape.Left(), shape.Top(), shape.Width(), shape.Height());
  j["BackColor"] = shape.BackColor();
  j["BorderColor"] = shape.BorderColor();
  return j;
}

Json ScrollBoxState(const clb::raster::RasterPictureBox& box) {
  Json j = Place(box.Left(), box.Top(), box.Width(), box.Height());
  j["ScaleHeight"] = double(box.ScaleHeight());
  return j;
}

Json ImageSizerState(const clb::raster::RasterPictureBox& box) {
  return {{"Width", double(box.Width())},
          {"Height", double(box.Height())},
          {"AutoRedraw", box.AutoRedraw()},
          {"Picture", DescribePicture(box.Picture())}};
}

Json UserControlState(const clb::raster::RasterUserControl& surface) {
  return {{"ScaleWidth", double(surface.ScaleWidth())},
          {"ScaleHeight", double(surface.ScaleHeight())},
          {"Height", double(surface.Height())}};
}

// A missing font becomes JSON null, so the TheFont key is present either way.
Json FontState(const clb::FontRef& font) {
  if (!font) return nullptr;
  return {{"Name", font->Name}, {"Size", font->Size}};
}

std::optional<std::string> State(Session& session, const Arguments& args) {
  args.ExpectCount(0, 0);
  const clb::ControlState& s = session.Control().State();
  Json j = {{"LastItem", s.LastItem},
            {"CurIndex", s.CurIndex},
            {"ShownIndex", s.ShownIndex},
            {"RowHeight", s.RowHeight},
            {"Scrolling", s.Scrolling},
            {"Sorted", s.Sorted},
            {"Graphical", s.Graphical},
            {"SelBoxColor", s.SelBoxColor},
            {"DragY", s.DragY},
            {"DragTop", s.DragTop},
            {"TileWidth", s.TileWidth},
            {"TileHeight", s.TileHeight},
            {"LastImage", s.LastImage},
            {"LastWidth", s.LastWidth},
            {"LastHeight", s.LastHeight},
            {"Picture", DescribePicture(s.Picture)},
            {"TheFont", FontState(s.TheFont)}};
  // The nested objects go into the same object as the plain fields above, so a name used twice
  // would overwrite the earlier value.
  j["TheList"] = TheListState(session.PictureBox("TheList"));
  j["VScrollBar"] = VScrollBarState(session.Shape("VScrollBar"));
  j["ScrollBox"] = ScrollBoxState(session.PictureBox("ScrollBox"));
  j["ImageSizer"] = ImageSizerState(session.PictureBox("ImageSizer"));
  j["UserControl"] = UserControlState(session.Form().Surface());
  return WriteJson(j);
}

std::optional<std::string> Items(Session& session, const Arguments& args) {
  args.ExpectCount(0, 0);
  const clb::ControlState& s = session.Control().State();
  // Null tells an array without storage from one that has storage but no elements, which prints as
  // []. Items and ItemImages are tested separately, so one can be null while the other is an
  // array.
  Json items = nullptr;
  if (s.Items.HasStorage()) {
    items = Json::array();
    for (std::size_t i = 0; i < s.Items.Size(); ++i) {
      // UTF-16 text can hold unpaired surrogates, which strict UTF-8 cannot encode and WTF-8 can.
      items.push_back(clb::Wtf8FromUtf16(s.Items.At(clb::Long(i))));
    }
  }
  Json images = nullptr;
  if (s.ItemImages.HasStorage()) {
    images = Json::array();
    for (std::size_t i = 0; i < s.ItemImages.Size(); ++i) {
      images.push_back(s.ItemImages.At(clb::Long(i)));
    }
  }
  return WriteJson(Json{{"Items", items}, {"ItemImages", images}});
}

// A device scale as the form takes it.
int Scale(const Arguments& args, std::size_t i) {
  const clb::Long scale = args.Long(i, "SCALE");
  // Both ends are accepted, and the test comes before the narrowing to int.
  if (scale < clb::raster::kLeastDeviceScale || scale > clb::raster::kMostDeviceScale) {
    throw ShellFailure(
        "SCALE must be a whole number from " + std::to_string(clb::raster::kLeastDeviceScale) +
        " to " + std::to_string(clb::raster::kMostDeviceScale) + ", not " + std::to_string(scale));
  }
  return int(scale);
}

// Whole pixels that a box's persistent image covers.
clb::Long PixelsOf(clb::Single size) {
  // Rounding up counts a partly covered pixel, so 100.25 gives 101. The cap is applied before the
  // conversion because converting a double beyond the range of Long is undefined. Zero, negative
  // and NaN sizes all give 0.
  return size > 0 ? clb::Long(std::ceil(std::min(double(size), 1e9))) : 0;
}

void CheckInside(clb::Long x, clb::Long y, clb::Long width, clb::Long height) {
  // Tested first, since an empty image would otherwise be reported with an upper corner of -1.
  if (width <= 0 || height <= 0) throw ShellFailure("the image has no pixels");
  if (x < 0 || y < 0 || x >= width || y >= height) {
    throw ShellFailure("X Y must lie within 0 0 to " + std::to_string(width - 1) + " " +
                       std::to_string(height - 1));
  }
}

std::optional<std::string> Png(Session& session, const Arguments& args) {
  args.ExpectCount(1, 2);
  const std::string path = args.File(0, "FILE");
  // SCALE is validated before anything is rasterized.
  const int scale = args.Count() == 2 ? Scale(args, 1) : 1;
  clb::raster::WritePng(Shown(session, scale), path);
  return kOk;
}

std::optional<std::string> Canvas(Session& session, const Arguments& args) {
  args.ExpectCount(1, 3);
  // The count check lets two arguments through, but Y0 without Y1 is no range.
  if (args.Count() == 2) args.FailUsage();
  const std::string path = args.File(0, "FILE");
  clb::raster::RasterPictureBox& canvas = session.PictureBox("TheList");
  const clb::Long rows = PixelsOf(canvas.Height());
  clb::Long y0 = 0;
  clb::Long y1 = rows;
  if (args.Count() == 3) {
    // The range is clamped to the canvas rather than refused, and Y1 is exclusive: on 500 rows,
    // -20 600 becomes 0 to 500.
    y0 = std::max(args.Long(1, "Y0"), clb::Long(0));
    y1 = std::min(args.Long(2, "Y1"), rows);
  }
  // This catches an empty canvas, a reversed range and one wholly outside the canvas. Past it, 0
  // <= y0 < y1 <= rows holds, so the subtractions below cannot overflow.
  if (y1 <= y0) throw ShellFailure("no rows of the canvas lie in that range");
  if (y1 - y0 > kMostCanvasRows) {
    throw ShellFailure("at most " + std::to_string(kMostCanvasRows) +
                       " rows of the canvas at once; give Y0 Y1");
  }
  if (double(y1 - y0) * PixelsOf(canvas.Width()) > kMostPixels) {
    throw ShellFailure("that band of the canvas is too large to rasterize at once");
  }
  clb::raster::WritePng(canvas.Rasterize(y0, y1), path);
  return kOk;
}

std::optional<std::string> Pixel(Session& session, const Arguments& args) {
  args.ExpectCount(2, 2);
  const clb::Long x = args.Long(0, "X");
  const clb::Long y = args.Long(1, "Y");
  const clb::raster::Image image = Shown(session);
  // The bounds come from the finished image, so the form is composed even for a point that is then
  // refused.
  CheckInside(x, y, image.Width, image.Height);
  return FormatPixel(image.At(x, y));
}

std::optional<std::string> CanvasPixel(Session& session, const Arguments& args) {
  args.ExpectCount(2, 2);
  const clb::Long x = args.Long(0, "X");
  const clb::Long y = args.Long(1, "Y");
  clb::raster::RasterPictureBox& canvas = session.PictureBox("TheList");
  // Checked against the canvas size alone, without building an image, so pixels of a canvas too
  // large for the canvas command can still be read.
  CheckInside(x, y, PixelsOf(canvas.Width()), PixelsOf(canvas.Height()));
  return FormatPixel(canvas.PixelAt(x, y));
}

}  // namespace

clb::raster::Image Shown(Session& session, int scale) {
  const clb::raster::RasterUserControl& surface = session.Form().Surface();
  // Scale counts twice because it stretches both directions: a 1000 by 1000 surface passes at 5
  // with 25,000,000 pixels and is refused at 6 with 36,000,000. The web page's ShowForm relies on
  // the throw to skip drawing.
  if (double(surface.ScaleWidth()) * double(surface.ScaleHeight()) * scale * scale > kMostPixels) {
    throw ShellFailure("the control is too large to rasterize at once");
  }
  if (scale == 1) return session.Form().Composite();
  return session.Form().FreshComposite(scale);
}

void AddViewCommands(CommandTable& table) {
  // Each entry pairs a handler with its usage text, which must agree with the counts the handler
  // checks: canvas FILE [Y0 Y1] means one or three arguments, as Canvas enforces.
  table["state"] = {State, "state"};
  table["items"] = {Items, "items"};
  table["png"] = {Png, "png FILE [SCALE]"};
  table["canvas"] = {Canvas, "canvas FILE [Y0 Y1]"};
  table["pixel"] = {Pixel, "pixel X Y"};
  table["canvaspixel"] = {CanvasPixel, "canvaspixel X Y"};
}

}  // namespace shell
