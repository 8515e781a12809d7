// Picture files for the record host: it reads and writes the files itself and leaves the bytes'
// decoding and encoding to the platform, so that every platform refuses the same files with the
// same errors and every frame leaves the process the same way (replacing its file whole).
#include "clb/hosts/raster/picture_io.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "clb/core/errors.h"
#include "clb/hosts/raster/atomic_file.h"
#include "clb/hosts/raster/platform.h"

namespace clb::raster {
namespace {

// A file larger than this cannot hold a picture that decodes within the side limit.
constexpr std::uintmax_t kMaxPictureFileBytes = 256u * 1024u * 1024u;

}  // namespace

void RaiseInvalidPicture(const std::string& why) {
  throw RuntimeError(kInvalidPicture, "Invalid picture: " + why);
}

void CheckDecodedSize(std::uint64_t width, std::uint64_t height) {
  if (width == 0 || height == 0) RaiseInvalidPicture("the image has no pixels");
  if (width > std::uint64_t(kMaxPictureSide) || height > std::uint64_t(kMaxPictureSide)) {
    RaiseInvalidPicture("the image is " + std::to_string(width) + " x " + std::to_string(height) +
                        " pixels, more than " + std::to_string(kMaxPictureSide) + " on a side");
  }
}

bool HasPngSignature(std::span<const std::uint8_t> data) {
  return data.size() >= 8 && std::memcmp(data.data(), kPngSignature, 8) == 0;
}

bool HasJpegSignature(std::span<const std::uint8_t> data) {
  return data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

RasterPictureRef DecodePicture(std::span<const std::uint8_t> data, const DecodeOptions& options,
                               DecodeReport* report) {
  return ThePlatform().Decode(data, options, report);
}

RasterPictureRef ReadPictureFile(const std::string& path, const DecodeOptions& options) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (error || !std::filesystem::is_regular_file(status)) {
    throw RuntimeError(kFileNotFound, "File not found: " + path);
  }
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) throw RuntimeError(kFileNotFound, "File not found: " + path);
  if (size > kMaxPictureFileBytes) RaiseInvalidPicture("the file " + path + " is too large");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw RuntimeError(kFileNotFound, "File not found: " + path);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  if (in.gcount() != std::streamsize(bytes.size())) {
    throw RuntimeError(kFileNotFound, "File not found: " + path);
  }
  return DecodePicture(bytes, options);
}

std::vector<std::uint8_t> EncodePng(const Picture& picture) {
  if (!picture.HasImage()) RaiseInvalidPicture("the picture has no image to encode");
  return ThePlatform().EncodePng(picture.Width(), picture.Height(), PixelsOf(picture).Pixels());
}

// The shown image's pixels are opaque by nature, and go to the platform as such.
void WritePng(const Image& image, const std::string& path) {
  if (image.Width <= 0 || image.Height <= 0 ||
      image.Pixels.size() != std::size_t(image.Width) * std::size_t(image.Height)) {
    throw std::runtime_error("cannot write " + path + ": the image has no pixels");
  }
  std::vector<std::uint32_t> opaque(image.Pixels.size());
  for (std::size_t i = 0; i < opaque.size(); ++i) opaque[i] = image.Pixels[i] | 0xFF000000u;
  const std::vector<std::uint8_t> png = ThePlatform().EncodePng(image.Width, image.Height, opaque);
  try {
    ReplaceFile(path, std::string(png.begin(), png.end()));
  } catch (const AtomicFileError& error) {
    throw std::runtime_error("cannot write " + path + ": " + error.what());
  }
}

}  // namespace clb::raster
