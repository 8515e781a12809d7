// The record host and the shell's commands over a platform of the test's own, in a program that
// links neither cairo nor Pango nor libpng nor libjpeg: that it links at all shows that the record
// host needs none of them, and what the platform is asked shows that frames, text, pictures and
// PNG files all go through it. The platform fills rectangles exactly and draws no text or
// picture; its "PNG" is a PNG signature and header followed by the raw pixels, which it decodes
// again, so that the property file's own checks still hold. A real PNG or JPEG file (the control's
// own pictures) it reads only as far as its size, and gives a grey picture of that size.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "apps/shell/session.h"
#include "clb/core/errors.h"
#include "clb/hosts/raster/platform.h"
#include "clb/hosts/raster/property_file.h"
#include "clb/hosts/raster/raster_host.h"

namespace clb::raster {
namespace {

constexpr double kLineHeight = 10;  // every text of the test's platform is one line this high
constexpr std::uint8_t kPngStart[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                        0,    0,   0,   13,  'I',  'H',  'D',  'R'};

// A raster of plain pixels; its drawing fills rectangles within the raster and its clips.
class PlainRaster final : public KeptRaster {
 public:
  PlainRaster(const PixelRect& area, int scale)
      : area_(area), scale_(scale), pixels_(std::size_t(area.Area()) * scale * scale, 0) {}

  std::unique_ptr<Drawing> Draw() override;
  std::vector<std::uint32_t> Pixels() override { return pixels_; }

  void Set(const PixelRect& rect, std::uint32_t pixel) {
    const PixelRect r = rect.Intersect(area_);
    const std::int64_t width = (area_.x1 - area_.x0) * scale_;
    for (std::int64_t y = (r.y0 - area_.y0) * scale_; y < (r.y1 - area_.y0) * scale_; ++y) {
      for (std::int64_t x = (r.x0 - area_.x0) * scale_; x < (r.x1 - area_.x0) * scale_; ++x) {
        pixels_[std::size_t(y * width + x)] = pixel;
      }
    }
  }

 private:
  PixelRect area_;
  int scale_;
  std::vector<std::uint32_t> pixels_;
};

class PlainDrawing final : public Drawing {
 public:
  explicit PlainDrawing(PlainRaster& raster) : raster_(raster) {}
  void PushClip(const PixelRect& clip) override {
    clips_.push_back(clips_.empty() ? clip : clips_.back().Intersect(clip));
  }
  void PopClip() override { clips_.pop_back(); }
  void Fill(const PixelRect& rect, Rgb colour) override { Replace(rect, colour); }
  void Replace(const PixelRect& rect, Rgb colour) override {
    const PixelRect within = clips_.empty() ? rect : rect.Intersect(clips_.back());
    raster_.Set(within, 0xFF000000u | std::uint32_t(colour.Red) << 16 |
                            std::uint32_t(colour.Green) << 8 | colour.Blue);
  }
  void Text(const FontSpec&, const std::string&, Rgb, double, double, const PixelRect&) override {}
  void PaintPicture(const Picture&, const PictureArea&, const PixelRect&) override {}
  void Raster(const KeptRaster&, bool) override {}

 private:
  PlainRaster& raster_;
  std::vector<PixelRect> clips_;
};

std::unique_ptr<Drawing> PlainRaster::Draw() {
  return std::make_unique<PlainDrawing>(*this);
}

class PlainBackEnd final : public DrawingBackEnd {
 public:
  std::unique_ptr<KeptRaster> MakeRaster(const PixelRect& area, int scale) const override {
    return std::make_unique<PlainRaster>(area, scale);
  }
};

class OneLine final : public TextMetrics {
 public:
  explicit OneLine(std::size_t characters) : width_(double(characters) * 6) {}
  double LogicalHeight() const noexcept override { return kLineHeight; }
  TextBox Ink() const noexcept override { return {0, 2, width_, kLineHeight - 2}; }
  TextBox Logical() const noexcept override { return {0, 0, width_, kLineHeight}; }

 private:
  double width_;
};

void PutBigEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(std::uint8_t(value >> shift));
}

std::uint32_t BigEndianAt(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
         std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

// The size a real PNG's header or a JPEG's frame marker gives; 0 x 0 when there is none.
std::pair<std::uint32_t, std::uint32_t> RealFileSize(std::span<const std::uint8_t> data) {
  if (HasPngSignature(data) && data.size() >= 24) {
    return {BigEndianAt(data, 16), BigEndianAt(data, 20)};
  }
  for (std::size_t at = 2; at + 9 < data.size() && data[at] == 0xFF;) {
    const std::uint8_t marker = data[at + 1];
    if (marker == 0xC0 || marker == 0xC2) {
      return {std::uint32_t(data[at + 7] << 8 | data[at + 8]),
              std::uint32_t(data[at + 5] << 8 | data[at + 6])};
    }
    at += 2 + std::size_t(data[at + 2] << 8 | data[at + 3]);
  }
  return {0, 0};
}

class TestPlatform final : public Platform {
 public:
  const DrawingBackEnd& BackEnd() const override { return back_end_; }

  std::shared_ptr<const TextMetrics> Layout(const FontSpec&, const std::string& utf8) override {
    ++layouts;
    return std::make_shared<OneLine>(utf8.size());
  }

  RasterPictureRef Decode(std::span<const std::uint8_t> data, const DecodeOptions& options,
                          DecodeReport*) override {
    if (data.size() < 24 || std::memcmp(data.data(), kPngStart, 16) != 0) return Grey(data);
    const std::uint32_t width = BigEndianAt(data, 16), height = BigEndianAt(data, 20);
    CheckDecodedSize(width, height);
    if (options.admit) options.admit(int(width), int(height));
    if (data.size() != 24 + std::size_t(width) * height * 4) RaiseInvalidPicture("short data");
    std::vector<std::uint32_t> pixels;
    for (std::size_t at = 24; at < data.size(); at += 4) pixels.push_back(BigEndianAt(data, at));
    return RasterPicture::FromPixels(int(width), int(height), std::move(pixels));
  }

  std::vector<std::uint8_t> EncodePng(int width, int height,
                                      std::span<const std::uint32_t> pixels) override {
    ++encoded;
    std::vector<std::uint8_t> bytes(std::begin(kPngStart), std::end(kPngStart));
    PutBigEndian(bytes, std::uint32_t(width));
    PutBigEndian(bytes, std::uint32_t(height));
    for (const std::uint32_t pixel : pixels) PutBigEndian(bytes, pixel);
    return bytes;
  }

  int layouts = 0;
  int encoded = 0;

 private:
  static RasterPictureRef Grey(std::span<const std::uint8_t> data) {
    const auto [width, height] = RealFileSize(data);
    if (width == 0 || height == 0) RaiseInvalidPicture("not a picture of the test's platform");
    return RasterPicture::FromPixels(int(width), int(height),
                                     std::vector<std::uint32_t>(width * height, 0xFF808080));
  }

  PlainBackEnd back_end_;
};

TestPlatform& Ours() {
  static TestPlatform platform;
  return platform;
}

// A file in the temporary folder, removed at the end of the test.
struct ScratchFile {
  explicit ScratchFile(const std::string& name)
      : path(std::filesystem::temp_directory_path() /
             ("clb-record-host-" + std::to_string(::getpid()) + "-" + name)) {}
  ~ScratchFile() {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
  std::filesystem::path path;
};

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The shell's png line: the frame is rendered on the platform's rasters and encoded by it,
// opaque, then written whole; a pixel the shell reads back is the back end's fill.
TEST(RecordHost, TheShellDrawsAndWritesItsFrameThroughThePlatform) {
  const ScratchFile file("shown.png");
  const std::filesystem::path& path = file.path;
  shell::Session session;
  const int encoded = Ours().encoded;
  ASSERT_EQ(session.Run("new").text, "ok");
  const shell::Outcome written = session.Run("png \"" + path.string() + "\"");
  ASSERT_FALSE(written.failed) << written.text;
  EXPECT_EQ(session.Run("pixel 217 50").text, "#000000");  // between the list and its track

  EXPECT_EQ(Ours().encoded, encoded + 1);
  const std::vector<std::uint8_t> png = ReadBytes(path);
  ASSERT_GE(png.size(), 24u);
  const std::uint32_t width = BigEndianAt(png, 16), height = BigEndianAt(png, 20);
  EXPECT_EQ(width, 230u);
  EXPECT_EQ(height, 105u);
  ASSERT_EQ(png.size(), 24 + std::size_t(width) * height * 4);
  EXPECT_EQ(BigEndianAt(png, 24 + (50 * width + 217) * 4), 0xFF000000u);
  bool opaque = true;
  for (std::size_t at = 24; at < png.size(); at += 4) opaque = opaque && png[at] == 0xFF;
  EXPECT_TRUE(opaque);
}

// A picture box measures its text with the platform's layout; a larger font than is drawn
// measures in proportion.
TEST(RecordHost, TextIsMeasuredByThePlatform) {
  RasterHost host;
  RasterForm form(host, 100, 100);
  PictureBox& box = form.AddPictureBox("box");
  const int layouts = Ours().layouts;
  EXPECT_EQ(box.TextHeight(u"Mg"), Single(kLineHeight));
  EXPECT_GT(Ours().layouts, layouts);
  const FontRef huge = host.NewFont();
  huge->Size = Single(kLargestDrawnSize * 2);
  box.SetFont(huge);
  EXPECT_EQ(box.TextHeight(u"Mg"), Single(kLineHeight * 2));
}

// Pictures decode through the platform, with its errors, and a property file's picture is
// encoded by it on saving and decoded by it again on loading.
TEST(RecordHost, PicturesAndThePropertyFileGoThroughThePlatform) {
  RasterHost host;
  const std::vector<std::uint32_t> pixels = {0xFF102030, 0x80402010, 0x00000000,
                                             0xFFFFFFFF, 0xFF000000, 0x40404040};
  const auto picture = RasterPicture::FromPixels(3, 2, pixels);
  const std::vector<std::uint8_t> png = Ours().EncodePng(3, 2, pixels);
  EXPECT_EQ(PixelsOf(*host.LoadPictureData(png)).Pixels(), pixels);
  const std::vector<std::uint8_t> other = {'G', 'I', 'F', '8', '9', 'a'};
  try {
    host.LoadPictureData(other);
    ADD_FAILURE() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), kInvalidPicture);
    EXPECT_NE(std::string(e.what()).find("test's platform"), std::string::npos) << e.what();
  }

  const ScratchFile file("p.json");
  const std::filesystem::path& path = file.path;
  PropertyFile saved;
  saved.WriteProperty("Picture", PictureRef(picture));
  const int encoded = Ours().encoded;
  saved.Save(path.string());
  EXPECT_EQ(Ours().encoded, encoded + 1);
  PropertyFile loaded = PropertyFile::Load(path.string(), host);
  const PropertyValue value = loaded.ReadProperty("Picture", PropertyValue{});
  const PictureRef* read = std::get_if<PictureRef>(&value);
  ASSERT_TRUE(read && *read);
  EXPECT_EQ(PixelsOf(**read).Pixels(), pixels);
}

}  // namespace

Platform& ThePlatform() {
  return Ours();
}

}  // namespace clb::raster
