// A page of the store alone, for the browser test of its keeping: a property file saved in a
// folder of the store and loaded again, with the page reloaded in between. The page's script
// calls these functions by their exported names.
#include <emscripten/emscripten.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "clb/hosts/raster/atomic_file.h"
#include "clb/hosts/raster/property_file.h"
#include "recording_host.h"

namespace {

constexpr char kFolder[] = "kept";
constexpr char kPath[] = "kept/settings.json";
constexpr char kLargest[] = "kept/largest.json";
constexpr char kStream[] = "kept/stream.bin";

bool found_at_start = false;

}  // namespace

extern "C" {

// Whether the file was in the store when main began: the store is read before main.
EMSCRIPTEN_KEEPALIVE int store_page_found_at_start() {
  return found_at_start;
}

// Saves a property file with that BackColor; 1 when saved.
EMSCRIPTEN_KEEPALIVE int store_page_save(int colour) {
  try {
    std::filesystem::create_directories(kFolder);
    clb::raster::PropertyFile file;
    file.WriteProperty("BackColor", clb::Long{colour});
    file.Save(kPath);
    return 1;
  } catch (const std::exception&) {
    return 0;
  }
}

// The BackColor of the saved file, or -1 when it does not load.
EMSCRIPTEN_KEEPALIVE int store_page_load() {
  try {
    clb::web_test::RecordingServices host;
    clb::raster::PropertyFile file = clb::raster::PropertyFile::Load(kPath, host);
    return static_cast<int>(std::get<clb::Long>(file.ReadProperty("BackColor", {})));
  } catch (const std::exception&) {
    return -1;
  }
}

// Saves a property file of the most bytes one may have; 1 when saved.
EMSCRIPTEN_KEEPALIVE int store_page_save_largest() {
  try {
    std::string text = R"({"format": "CustomListBox properties", "version": 1, "properties": {}})";
    text.resize(clb::raster::kMaxPropertyFileBytes, ' ');
    clb::raster::ReplaceFile(kLargest, text);
    return 1;
  } catch (const std::exception&) {
    return 0;
  }
}

// 1 when the largest file loads as a property file.
EMSCRIPTEN_KEEPALIVE int store_page_load_largest() {
  try {
    clb::web_test::RecordingServices host;
    clb::raster::PropertyFile::Load(kLargest, host);
    return std::filesystem::file_size(kLargest) == clb::raster::kMaxPropertyFileBytes;
  } catch (const std::exception&) {
    return 0;
  }
}

// Writes a file through a C++ stream, as picture output is written; 1 when written.
EMSCRIPTEN_KEEPALIVE int store_page_write_stream() {
  std::ofstream out(kStream, std::ios::binary);
  out << "\x89PNG written by a stream";
  out.close();
  return out.good();
}

}  // extern "C"

int main() {
  found_at_start = std::filesystem::exists(kPath);
  return 0;
}
