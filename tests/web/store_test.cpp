// The page's store under Node, where it is a folder in memory: the property file's atomic save and
// its load go through the module's file system exactly as in the page, relative paths are taken
// from the store's folder, a file of the largest size a property file may have fits, and a save
// into a missing or read-only folder fails with the native host's words and leaves nothing behind.
// Uploads land in their own folder and never take another file's place.
#include "clb/hosts/web/store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "clb/hosts/raster/atomic_file.h"
#include "clb/hosts/raster/property_file.h"
#include "recording_host.h"

namespace clb::web {
namespace {

namespace fs = std::filesystem;
using raster::PropertyFile;
using raster::PropertyFileError;

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A folder of the store's own for each test, relative to the store, removed afterwards.
class StoreFolder {
 public:
  StoreFolder() {
    static int counter = 0;
    name_ = "test-" + std::to_string(++counter);
    fs::create_directory(name_);
  }
  ~StoreFolder() {
    std::error_code ignored;
    fs::permissions(name_, fs::perms::owner_all, ignored);
    fs::remove_all(name_, ignored);
  }
  std::string File(const std::string& name) const { return name_ + "/" + name; }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(name_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string name_;
};

std::string SaveError(const PropertyFile& file, const std::string& path) {
  try {
    file.Save(path);
  } catch (const PropertyFileError& e) {
    return e.what();
  }
  return "saved";
}

PropertyFile Settings() {
  PropertyFile file;
  file.WriteProperty("BackColor", Long{0x123456});
  file.WriteProperty("Graphical", BooleanValue{-1});
  file.WriteProperty("Caption", std::string("Zucchini \xc3\xa9"));  // a key kept as it is
  auto font = std::make_shared<Font>();
  font->Name = "DejaVu Sans";
  font->Size = 11.25;
  font->Italic = true;
  file.WriteProperty("FontInfo", FontRef(font));
  return file;
}

TEST(WebStore, TheWorkingFolderIsTheStoresRootAndTheSamplesAreInIt) {
  EXPECT_EQ(fs::current_path(), fs::path(kStoreRoot));
  for (const char* sample :
       {"samples/pictures/red.png", "samples/pictures/green.png", "samples/sample.clb"}) {
    EXPECT_TRUE(fs::is_regular_file(sample)) << sample;
  }
  EXPECT_EQ(ReadText("samples/sample.clb").rfind("# A list of a dozen fruits", 0), 0u);
  EXPECT_EQ(ReadText("samples/pictures/tile.png").substr(1, 3), "PNG");
  EXPECT_EQ(ReadText("samples/pictures/thumb.jpg").substr(0, 2), "\xff\xd8");
  EXPECT_TRUE(fs::is_directory("out"));  // where the sample script draws
}

TEST(WebStore, PropertyFileSavedAndLoadedAgainAtARelativePath) {
  StoreFolder folder;
  const std::string path = folder.File("settings.json");
  Settings().Save(path);
  EXPECT_TRUE(fs::is_regular_file(std::string(kStoreRoot) + "/" + path));
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"settings.json"});  // no temporary left

  web_test::RecordingServices host;
  PropertyFile loaded = PropertyFile::Load(path, host);
  EXPECT_EQ(std::get<Long>(loaded.ReadProperty("BackColor", {})), 0x123456);
  EXPECT_EQ(std::get<BooleanValue>(loaded.ReadProperty("Graphical", {})).Value, -1);
  const FontRef font = std::get<FontRef>(loaded.ReadProperty("FontInfo", {}));
  EXPECT_EQ(font->Size, 11.25);
  EXPECT_TRUE(font->Italic);
  // Saved again, the text is the same byte for byte.
  const std::string first = ReadText(path);
  loaded.Save(path);
  EXPECT_EQ(ReadText(path), first);
}

// The steps of the atomic replace that the module's file system must carry out as a disk's
// does: the rename over the old file, the mode kept, a link followed so that it stays a link.
TEST(WebStore, SaveReplacesTheOldFileKeepingItsModeAndItsLink) {
  StoreFolder folder;
  const std::string path = folder.File("settings.json");
  raster::ReplaceFile(path, "old");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  fs::create_symlink("settings.json", folder.File("link.json"));
  raster::ReplaceFile(folder.File("link.json"), "new");
  EXPECT_EQ(ReadText(path), "new");
  EXPECT_TRUE(fs::is_symlink(folder.File("link.json")));
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"link.json", "settings.json"}));
}

// Every page has the same process id, so a temporary name left by an earlier page may be the one
// a save tries first: the save must create its file anew (O_EXCL), never write into the old one.
TEST(WebStore, SaveNeverWritesIntoAnEarlierTemporaryFile) {
  StoreFolder folder;
  const std::string path = folder.File("settings.json");
  const std::string leftover(4096, '#');
  for (int count = 1; count <= 300; ++count) {
    std::ofstream(folder.File(".settings.json.tmp-" + std::to_string(::getpid()) + "-" +
                              std::to_string(count) + "-0"))
        << leftover;
  }
  raster::ReplaceFile(path, "new");
  EXPECT_EQ(ReadText(path), "new");
}

// A file of the most bytes a property file may have is saved and loaded; one byte more is
// refused before it is read.
TEST(WebStore, AFileOfTheLargestSizeFits) {
  StoreFolder folder;
  const std::string path = folder.File("big.json");
  std::string text =
      "{\"format\": \"CustomListBox properties\", \"version\": 1, \"properties\": {}}";
  text.resize(raster::kMaxPropertyFileBytes, ' ');
  raster::ReplaceFile(path, text);
  EXPECT_EQ(fs::file_size(path), raster::kMaxPropertyFileBytes);
  web_test::RecordingServices host;
  EXPECT_NO_THROW(PropertyFile::Load(path, host));
  fs::resize_file(path, raster::kMaxPropertyFileBytes + 1);
  try {
    PropertyFile::Load(path, host);
    ADD_FAILURE() << "loaded";
  } catch (const PropertyFileError& e) {
    EXPECT_NE(std::string(e.what()).find("larger than 64 MiB"), std::string::npos) << e.what();
  }
}

TEST(WebStore, SavesIntoAMissingOrReadOnlyFolderFailAndLeaveNothing) {
  StoreFolder folder;
  const PropertyFile settings = Settings();
  EXPECT_EQ(
      SaveError(settings, folder.File("none/settings.json")),
      folder.File("none/settings.json") +
          ": cannot save: cannot create a temporary file beside it: No such file or directory");

  const std::string path = folder.File("settings.json");
  settings.Save(path);
  const std::string old_text = ReadText(path);
  ASSERT_EQ(::chmod(folder.File("").c_str(), 0555), 0);
  PropertyFile other;
  other.WriteProperty("BackColor", Long{1});
  EXPECT_EQ(SaveError(other, path),
            path + ": cannot save: cannot create a temporary file beside it: Permission denied");
  EXPECT_EQ(ReadText(path), old_text);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"settings.json"});

  web_test::RecordingServices host;
  try {
    PropertyFile::Load(folder.File("missing.json"), host);
    ADD_FAILURE() << "loaded";
  } catch (const PropertyFileError& e) {
    EXPECT_EQ(std::string(e.what()),
              folder.File("missing.json") + ": cannot open it: No such file or directory");
  }
}

TEST(WebStore, AnUploadsNameIsOneFilesOrIsRefused) {
  EXPECT_EQ(UploadPath("settings.json"), "uploads/settings.json");
  EXPECT_EQ(UploadPath(".hidden"), "uploads/.hidden");
  const struct {
    std::string name;
    std::string why;
  } refused[] = {
      {"", "needs a file name"},
      {".", "is not a file's name"},
      {"..", "is not a file's name"},
      {"../settings.json", "no '/'"},
      {"a/b", "no '/'"},
      {std::string("a\0b", 3), "no zero byte"},
      {std::string(256, 'x'), "over 255 bytes"},
  };
  for (const auto& [name, why] : refused) {
    try {
      UploadPath(name);
      ADD_FAILURE() << name << " was taken";
    } catch (const StoreError& e) {
      EXPECT_NE(std::string(e.what()).find(why), std::string::npos) << e.what();
    }
  }
  EXPECT_NO_THROW(UploadPath(std::string(255, 'x')));
}

std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(WebStore, AnUploadReplacesOnlyAnEarlierUploadOfItsName) {
  Settings().Save("settings.json");
  const std::string saved = ReadText("settings.json");
  EXPECT_EQ(PutUpload("settings.json", Bytes("first")), "uploads/settings.json");
  EXPECT_EQ(PutUpload("settings.json", Bytes("second")), "uploads/settings.json");
  EXPECT_EQ(ReadText("uploads/settings.json"), "second");
  EXPECT_EQ(ReadText("settings.json"), saved);  // the store's own file is untouched

  // Too large, or a store that cannot take it: refused, and the earlier upload is whole.
  const std::string too_large(raster::kMaxPropertyFileBytes + 1, ' ');
  try {
    PutUpload("settings.json", Bytes(too_large));
    ADD_FAILURE() << "taken";
  } catch (const StoreError& e) {
    EXPECT_EQ(std::string(e.what()), "settings.json: it is larger than 64 MiB");
  }
  ASSERT_EQ(::chmod("uploads", 0555), 0);
  try {
    PutUpload("settings.json", Bytes("third"));
    ADD_FAILURE() << "taken";
  } catch (const StoreError& e) {
    EXPECT_NE(std::string(e.what()).find("uploads/settings.json: cannot create a temporary"),
              std::string::npos)
        << e.what();
  }
  ::chmod("uploads", 0777);
  EXPECT_EQ(ReadText("uploads/settings.json"), "second");
  fs::remove_all("uploads");
  fs::remove("settings.json");
}

}  // namespace
}  // namespace clb::web
