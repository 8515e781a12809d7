// Small helpers for the painting tests: items and pictures put straight into the state record,
// test pictures, and pixel questions about a canvas.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "clb/control/CustomListBox.h"
#include "clb/core/colours.h"
#include "clb/hosts/raster/raster_host.h"

namespace clb {

struct TestItem {
  std::u16string text;
  Integer image = -1;
};

// The list holds exactly these items, as the item store would leave them.
inline void PutItems(ControlState& s, const std::vector<TestItem>& items) {
  const Long last = Long(items.size()) - 1;
  s.Items.Redim(std::max<Long>(last, 0));
  s.ItemImages.Redim(std::max<Long>(last, 0));
  for (Long i = 0; i <= last; ++i) {
    s.Items.Set(i, items[i].text);
    s.ItemImages.Set(i, items[i].image);
  }
  s.LastItem = Integer(last);
}

inline void PutImages(ControlState& s, const std::vector<PictureRef>& pictures) {
  s.Images.Redim(Long(pictures.size()) - 1);
  for (std::size_t i = 0; i < pictures.size(); ++i) s.Images.Set(Long(i), pictures[i]);
  s.LastImage = Integer(Long(pictures.size()) - 1);
}

// 0x00RRGGBB as an opaque premultiplied pixel.
inline std::uint32_t Opaque(std::uint32_t rgb) {
  return 0xFF000000u | rgb;
}

inline PictureRef SolidPicture(int width, int height, std::uint32_t rgb) {
  return raster::RasterPicture::FromPixels(
      width, height, std::vector<std::uint32_t>(std::size_t(width) * height, Opaque(rgb)));
}

// A picture in four solid quarters: top-left, top-right, bottom-left, bottom-right.
inline PictureRef QuarteredPicture(int side, std::uint32_t tl, std::uint32_t tr, std::uint32_t bl,
                                   std::uint32_t br) {
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const bool left = x < side / 2;
      const bool top = y < side / 2;
      pixels.push_back(Opaque(top ? (left ? tl : tr) : (left ? bl : br)));
    }
  }
  return raster::RasterPicture::FromPixels(side, side, std::move(pixels));
}

// An opaque tile whose every pixel has a colour of its own, so that any misplaced piece shows.
inline PictureRef DistinctTile(int width, int height) {
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      pixels.push_back(Opaque((std::uint32_t(x * 7) << 16) | (std::uint32_t(y * 5) << 8) | 0x40));
    }
  }
  return raster::RasterPicture::FromPixels(width, height, std::move(pixels));
}

// What the host shows for a colour value, as 0x00RRGGBB.
inline std::uint32_t Shown(Colour colour) {
  const Rgb rgb = ResolveColour(colour);
  return (std::uint32_t(rgb.Red) << 16) | (std::uint32_t(rgb.Green) << 8) | rgb.Blue;
}

// The canvas rows y0 <= y < y1, as the host shows them.
inline raster::Image Band(raster::RasterPictureBox& canvas, Long y0, Long y1) {
  return canvas.Rasterize(y0, y1);
}

// The number of pixels of the image in the rectangle that have the colour.
inline int CountColour(const raster::Image& image, std::uint32_t rgb, int x0 = 0, int y0 = 0,
                       int x1 = -1, int y1 = -1) {
  if (x1 < 0) x1 = image.Width;
  if (y1 < 0) y1 = image.Height;
  int count = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) count += image.At(x, y) == rgb;
  }
  return count;
}

// The first column from x0 on of the image in rows y0 <= y < y1 with a pixel other than the
// background, or -1 when there is none.
inline int FirstInkColumn(const raster::Image& image, std::uint32_t background, int y0, int y1,
                          int x0 = 0) {
  for (int x = x0; x < image.Width; ++x) {
    for (int y = y0; y < y1; ++y) {
      if (image.At(x, y) != background) return x;
    }
  }
  return -1;
}

// The image with each pixel made a square of scale × scale pixels: what showing a frame at a device
// scale by enlarging its pixels would give.
inline raster::Image Enlarged(const raster::Image& image, int scale) {
  raster::Image big;
  big.Width = image.Width * scale;
  big.Height = image.Height * scale;
  big.Pixels.resize(std::size_t(big.Width) * std::size_t(big.Height));
  for (int y = 0; y < big.Height; ++y) {
    for (int x = 0; x < big.Width; ++x) {
      big.Pixels[std::size_t(y) * big.Width + x] = image.At(x / scale, y / scale);
    }
  }
  return big;
}

// Where two images of the same size first differ, for a readable failure.
inline ::testing::AssertionResult SamePixels(const raster::Image& a, const raster::Image& b) {
  if (a.Width != b.Width || a.Height != b.Height) {
    return ::testing::AssertionFailure()
           << "sizes " << a.Width << "x" << a.Height << " and " << b.Width << "x" << b.Height;
  }
  for (int y = 0; y < a.Height; ++y) {
    for (int x = 0; x < a.Width; ++x) {
      if (a.At(x, y) != b.At(x, y)) {
        return ::testing::AssertionFailure()
               << "first difference at (" << x << ", " << y << "): " << std::hex << a.At(x, y)
               << " against " << b.At(x, y);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace clb
