// A page of the store alone, for the browser test of its keeping: a property file saved in a
// folder of the store and loaded again, with the page reloaded in between. The page's script
// calls these functions by their exported names.
#include <emscripten/emscripten.h>

#include <filesystem>
#include <string>

#include "clb/hosts/raster/property_file.h"
#include "recording_host.h"

namespace {

constexpr char kFolder[] = "kept";
constexpr char kPath[] = "kept/settings.json";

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

}  // extern "C"

int main() {
  found_at_start = std::filesystem::exists(kPath);
  return 0;
}
