// An upload's way into the store: its name checked, its size bounded as a property file's is
// (with the property file's own words), and the file written by the atomic replace that saves
// use, so that an upload is one more file the host writes. The page hands an upload to the host
// through the gate, and the host puts it here from its own turn.
#include "clb/hosts/web/store.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "clb/hosts/raster/atomic_file.h"
#include "clb/hosts/raster/file_descriptor.h"
#include "clb/hosts/raster/property_schema.h"

namespace clb::web {
namespace {

constexpr std::size_t kMaxNameBytes = 255;  // a folder entry's most

// The name as a message shows it: a zero byte would end the message there.
std::string Shown(std::string_view name) {
  std::string shown;
  for (const char c : name) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
  return shown;
}

[[noreturn]] void Refuse(std::string_view name, const std::string& why) {
  throw StoreError(Shown(name) + ": " + why);
}

void CheckSize(std::string_view name, std::size_t bytes) {
  try {
    raster::property_schema::CheckFileSize(bytes, raster::PropertyFileLimits{}, "it is");
  } catch (const raster::PropertyFileError& e) {
    Refuse(name, e.what());
  }
}

// The uploads' folder, made when the first upload comes.
void MakeUploadFolder(std::string_view name) {
  if (::mkdir(kUploadFolder, 0777) != 0 && errno != EEXIST) {
    Refuse(name,
           "cannot make the folder " + std::string(kUploadFolder) + ": " + raster::ErrnoText());
  }
}

}  // namespace

std::string UploadPath(std::string_view name) {
  if (name.empty()) Refuse(name, "an upload needs a file name");
  if (name == "." || name == "..") Refuse(name, "is not a file's name");
  if (name.size() > kMaxNameBytes) Refuse(name.substr(0, 40), "a file name over 255 bytes");
  if (name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos) {
    Refuse(name, "a file name may hold no '/' and no zero byte");
  }
  return std::string(kUploadFolder) + "/" + std::string(name);
}

std::string PutUpload(std::string_view name, std::span<const std::uint8_t> bytes) {
  const std::string path = UploadPath(name);
  CheckSize(name, bytes.size());
  MakeUploadFolder(name);
  try {
    raster::ReplaceFile(path, std::string(bytes.begin(), bytes.end()));
  } catch (const raster::AtomicFileError& e) {
    Refuse(path, e.what());
  }
  return path;
}

}  // namespace clb::web
