// The property file of the built-in host: what it writes, that every value comes back, that a
// damaged file is refused with a clear error before anything is applied, and that a failed save
// leaves the old file as it was.
#include "host/raster/property_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "control_fixture.h"
#include "host/raster/picture_io.h"

namespace clb::raster {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// A folder of its own for each test, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    static int counter = 0;
    path_ = fs::temp_directory_path() /
            ("clb_property_file_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    fs::create_directories(path_);
  }
  ~TempFolder() { fs::remove_all(path_); }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

 private:
  fs::path path_;
};

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// An opaque tile with a different colour in every pixel, premultiplied ARGB.
PictureRef Tile() {
  return Picture::FromPixels(
      3, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF102030, 0xFFFFFFFF, 0xFF000000});
}

FontRef SerifFont() {
  auto font = std::make_shared<Font>();
  font->Name = "DejaVu Serif";
  font->Size = 9.5;
  font->Bold = true;
  font->Underline = true;
  return font;
}

std::string Base64Png(const Picture& picture) {
  // Written and read back once, to take the encoding from the file itself.
  TempFolder folder;
  PropertyFile file;
  file.WriteProperty("Picture", std::make_shared<Picture>(picture));
  file.Save(folder.File("p.json"));
  return Json::parse(ReadText(folder.File("p.json")))["properties"]["Picture"]["picture"]["png"];
}

TEST(PropertyFile, WritesFormatVersionAndKeysInWriteOrderWithTheirForms) {
  TempFolder folder;
  PropertyFile file;
  file.WriteProperty("SelBoxColor", Long{12632064});
  file.WriteProperty("BackColor", static_cast<Long>(0x80000008u));
  file.WriteProperty("Graphical", BooleanValue{kTrue});
  file.WriteProperty("Picture", Tile());
  file.WriteProperty("Empty", Picture::Empty());
  file.WriteProperty("None", NothingValue{});
  file.WriteProperty("FontInfo", SerifFont());
  file.WriteProperty("SelBoxColor", Long{255});  // written again: keeps its place, new value
  file.Save(folder.File("settings.json"));

  const Json document = Json::parse(ReadText(folder.File("settings.json")));
  EXPECT_EQ(document["format"], "CustomListBox properties");
  EXPECT_EQ(document["version"], 1);
  std::vector<std::string> keys;
  for (const auto& [key, value] : document["properties"].items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"SelBoxColor", "BackColor", "Graphical", "Picture",
                                            "Empty", "None", "FontInfo"}));
  const Json& p = document["properties"];
  EXPECT_EQ(p["SelBoxColor"], 255);
  EXPECT_EQ(p["BackColor"], -2147483640);
  EXPECT_EQ(p["Graphical"], Json({{"boolean", -1}}));
  EXPECT_EQ(p["Picture"]["picture"]["width"], 3);
  EXPECT_EQ(p["Picture"]["picture"]["height"], 2);
  EXPECT_TRUE(p["Picture"]["picture"]["png"].is_string());
  EXPECT_EQ(p["Empty"], Json({{"picture", {{"width", 0}, {"height", 0}}}}));
  EXPECT_TRUE(p["None"].is_null());
  EXPECT_EQ(p["FontInfo"], Json({{"font",
                                  {{"name", "DejaVu Serif"},
                                   {"size", 9.5},
                                   {"bold", true},
                                   {"italic", false},
                                   {"underline", true},
                                   {"strikethrough", false}}}}));
}

TEST(PropertyFile, EveryKindOfValueComesBack) {
  TempFolder folder;
  RasterHost host;
  const PictureRef translucent =
      Picture::FromPixels(2, 1, {0x80402010, 0x00000000});  // premultiplied, with alpha
  PropertyFile file;
  file.WriteProperty("integer", Integer{-7});
  file.WriteProperty("long", Long{-2147483647 - 1});
  file.WriteProperty("double", 2.5);
  file.WriteProperty("whole double", 3.0);
  file.WriteProperty("text", std::string("Grüße \"quoted\"\n"));
  file.WriteProperty("odd Boolean", BooleanValue{1});
  file.WriteProperty("nothing", NothingValue{});
  file.WriteProperty("no picture object", PictureRef{});
  file.WriteProperty("empty picture", Picture::Empty());
  file.WriteProperty("tile", Tile());
  file.WriteProperty("translucent", translucent);
  file.WriteProperty("font", SerifFont());
  file.Save(folder.File("all.json"));

  PropertyFile loaded = PropertyFile::Load(folder.File("all.json"), host);
  auto read = [&](const std::string& name) { return loaded.ReadProperty(name, std::monostate{}); };
  EXPECT_EQ(read("integer"), PropertyValue(Long{-7}));  // integers come back as longs
  EXPECT_EQ(read("long"), PropertyValue(Long{-2147483647 - 1}));
  EXPECT_EQ(read("double"), PropertyValue(2.5));
  EXPECT_EQ(read("whole double"), PropertyValue(3.0));
  EXPECT_EQ(read("text"), PropertyValue(std::string("Grüße \"quoted\"\n")));
  EXPECT_EQ(read("odd Boolean"), PropertyValue(BooleanValue{1}));
  EXPECT_EQ(read("nothing"), PropertyValue(NothingValue{}));
  EXPECT_EQ(read("no picture object"), PropertyValue(NothingValue{}));
  EXPECT_EQ(read("absent"), PropertyValue(std::monostate{}));  // the default

  const PictureRef empty = ToPictureValue(read("empty picture"));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->Handle(), 0);
  const std::pair<const char*, PictureRef> pictures[] = {{"tile", Tile()},
                                                         {"translucent", translucent}};
  for (const auto& [name, original] : pictures) {
    SCOPED_TRACE(name);
    const PictureRef back = ToPictureValue(read(name));
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back->Handle(), 0);
    EXPECT_EQ(back->Width(), original->Width());
    EXPECT_EQ(back->Height(), original->Height());
    EXPECT_EQ(back->Pixels(), original->Pixels());
  }
  const FontRef font = ToFontValue(read("font"));
  ASSERT_NE(font, nullptr);
  const FontRef expected = SerifFont();
  EXPECT_EQ(font->Name, expected->Name);
  EXPECT_EQ(font->Size, expected->Size);
  EXPECT_EQ(font->Bold, expected->Bold);
  EXPECT_EQ(font->Italic, expected->Italic);
  EXPECT_EQ(font->Underline, expected->Underline);
  EXPECT_EQ(font->Strikethrough, expected->Strikethrough);
}

// Values of a valid form but not of the key's kind are handed out as they are: converting them
// is the reader's business.
TEST(PropertyFile, HandsOutConvertibleValuesOfAnotherKindAsTheyAre) {
  TempFolder folder;
  RasterHost host;
  WriteText(folder.File("hand.json"), R"({
    "format": "CustomListBox properties", "version": 1,
    "properties": {"BackColor": "12", "ForeColor": "abc", "SelBoxColor": 4294967296,
                   "Sorted": true, "Graphical": 2, "Picture": {"boolean": 0},
                   "FontInfo": {"picture": {"width": 0, "height": 0}}, "Extra": 0.25}})");
  PropertyFile file = PropertyFile::Load(folder.File("hand.json"), host);
  auto read = [&](const std::string& name) { return file.ReadProperty(name, std::monostate{}); };
  EXPECT_EQ(read("BackColor"), PropertyValue(std::string("12")));
  EXPECT_EQ(read("ForeColor"), PropertyValue(std::string("abc")));
  EXPECT_EQ(read("SelBoxColor"), PropertyValue(4294967296.0));  // beyond 32 bits: a double
  EXPECT_EQ(read("Sorted"), PropertyValue(BooleanValue{kTrue}));
  EXPECT_EQ(read("Graphical"), PropertyValue(Long{2}));
  EXPECT_EQ(read("Picture"), PropertyValue(BooleanValue{kFalse}));
  EXPECT_TRUE(std::holds_alternative<PictureRef>(read("FontInfo")));
  EXPECT_EQ(read("Extra"), PropertyValue(0.25));
}

struct DamagedFile {
  const char* what;
  std::string text;
  const char* message;  // a part of the error's message
};

std::string Document(const std::string& properties) {
  return R"({"format": "CustomListBox properties", "version": 1, "properties": )" + properties +
         "}";
}

std::string PictureDocument(int width, int height, const std::string& png) {
  return Document(R"({"Picture": {"picture": {"width": )" + std::to_string(width) +
                  R"(, "height": )" + std::to_string(height) + R"(, "png": ")" + png + R"("}}})");
}

// A PNG of the tile whose header claims another size (the header's checksum then no longer
// matches, but the size is checked first).
std::string PngClaimingSize(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> png = EncodePng(*Tile());
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = std::uint8_t(width >> (24 - 8 * i));
    png[20 + i] = std::uint8_t(height >> (24 - 8 * i));
  }
  // Base64 by hand: the file itself would encode the picture afresh.
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t at = 0; at < png.size(); at += 3) {
    std::uint32_t group = std::uint32_t(png[at]) << 16;
    if (at + 1 < png.size()) group |= std::uint32_t(png[at + 1]) << 8;
    if (at + 2 < png.size()) group |= png[at + 2];
    for (std::size_t i = 0; i < 4; ++i) {
      out += at + i <= png.size() ? kAlphabet[(group >> (18 - 6 * i)) & 0x3F] : '=';
    }
  }
  return out;
}

std::vector<DamagedFile> DamagedFiles() {
  const std::string tile_png = Base64Png(*Tile());
  std::string damaged_png = tile_png;
  damaged_png.replace(damaged_png.size() - 40, 20, std::string(20, 'A'));  // inside the data
  const std::string good = Document(R"({"BackColor": 255, "Sorted": {"boolean": -1}})");
  std::string deep = "{\"a\": 1}";
  for (int i = 0; i < 3; ++i) deep = "{\"a\": " + deep + "}";
  std::string many = "{";
  for (int i = 0; i < 1100; ++i) many += (i ? ", \"k" : "\"k") + std::to_string(i) + "\": 0";
  many += "}";
  return {
      {"empty", "", "not JSON"},
      {"truncated", good.substr(0, good.size() / 2), "not JSON"},
      {"not JSON", "BackColor=255", "not JSON"},
      {"JSON but a list", "[1, 2]", "a list"},
      {"JSON but a number", "42", "not a property file"},
      {"no format name", R"({"version": 1, "properties": {}})", "no format name"},
      {"another format", R"({"format": "Spreadsheet", "version": 1, "properties": {}})",
       "its format is \"Spreadsheet\""},
      {"newer version", R"({"format": "CustomListBox properties", "version": 2,
                           "properties": {}})",
       "version 2 is newer than this host reads (1)"},
      {"version as text", R"({"format": "CustomListBox properties", "version": "1",
                             "properties": {}})",
       "the version is a text"},
      {"version 0", R"({"format": "CustomListBox properties", "version": 0, "properties": {}})",
       "version 0 does not exist"},
      {"no properties", R"({"format": "CustomListBox properties", "version": 1})",
       "no member \"properties\""},
      {"an unknown member", R"({"format": "CustomListBox properties", "version": 1,
                               "properties": {}, "x": 1})",
       "unknown member \"x\""},
      {"a key twice", Document(R"({"BackColor": 1, "BackColor": 2})"),
       "\"BackColor\" appears twice"},
      {"a list as a value", Document(R"({"BackColor": [255]})"), "a list"},
      {"an unknown kind", Document(R"({"BackColor": {"colour": 255}})"),
       "property \"BackColor\": an unknown kind of value \"colour\""},
      {"two kinds in one", Document(R"({"Sorted": {"boolean": 0, "font": 1}})"), "2 members"},
      {"Boolean beyond 16 bits", Document(R"({"Sorted": {"boolean": 40000}})"),
       "outside -32768 to 32767"},
      {"Boolean as a text", Document(R"({"Sorted": {"boolean": "yes"}})"), "a Boolean is a text"},
      {"picture not base64", PictureDocument(3, 2, "****"), "not valid base64"},
      {"picture not a PNG", PictureDocument(3, 2, "SGVsbG8sIHdvcmxkIQ=="), "not a PNG image"},
      {"picture that does not decode", PictureDocument(3, 2, damaged_png), "does not decode"},
      {"picture of another size", PictureDocument(4, 2, tile_png),
       "said to be 4 x 2 pixels, but its PNG image is 3 x 2"},
      {"picture size made to exhaust memory", PictureDocument(100000, 100000, tile_png),
       "outside 0 to 8192"},
      {"PNG header made to exhaust memory", PictureDocument(3, 2, PngClaimingSize(65535, 65535)),
       "but its PNG image is 65535 x 65535"},
      {"picture without its image", Document(R"({"Picture": {"picture": {"width": 3,
                                                "height": 2}}})"),
       "without its image"},
      {"picture 0 on one side", Document(R"({"Picture": {"picture": {"width": 0,
                                            "height": 2}}})"),
       "only an empty picture"},
      {"font without a size", Document(R"({"FontInfo": {"font": {"name": "Verdana",
           "bold": false, "italic": false, "underline": false, "strikethrough": false}}})"),
       "the font has no member \"size\""},
      {"font size 0", Document(R"({"FontInfo": {"font": {"name": "Verdana", "size": 0,
           "bold": false, "italic": false, "underline": false, "strikethrough": false}}})"),
       "a font size of 0 points"},
      {"font size made to exhaust memory", Document(R"({"FontInfo": {"font": {"name": "V",
           "size": 1e9, "bold": false, "italic": false, "underline": false,
           "strikethrough": false}}})"),
       "outside 0 to 2048"},
      {"font attribute as a number", Document(R"({"FontInfo": {"font": {"name": "V",
           "size": 8, "bold": 1, "italic": false, "underline": false,
           "strikethrough": false}}})"),
       "the font's bold is a whole number"},
      {"nesting made to exhaust the stack", Document(deep), "nested deeper"},
      {"lists made to exhaust the stack", std::string(100000, '['), "a list"},
      {"members made to exhaust memory", Document(many), "more than 1024 members"},
  };
}

// Loading refuses the file with a clear message, and the control it was meant for keeps every
// setting it had.
TEST(PropertyFile, DamagedFilesAreRefusedBeforeAnythingIsApplied) {
  for (const DamagedFile& damaged : DamagedFiles()) {
    SCOPED_TRACE(damaged.what);
    TempFolder folder;
    const std::string path = folder.File("damaged.json");
    WriteText(path, damaged.text);
    ControlFixture f;
    std::vector<std::string> notices;
    f.form().OnPropertyChanged([&](const std::string& name) { notices.push_back(name); });
    try {
      PropertyFile file = PropertyFile::Load(path, f.host());
      f.control().ReadProperties(file);
      ADD_FAILURE() << "loaded";
    } catch (const PropertyFileError& e) {
      EXPECT_NE(std::string(e.what()).find(damaged.message), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).rfind(path, 0), 0u) << e.what();  // names the file
    }
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(f.control().BackColor(), 0x00FFFFFFu);
    EXPECT_EQ(f.control().Sorted(), kFalse);
    EXPECT_EQ(f.control().Picture(), nullptr);
  }
}

TEST(PropertyFile, MissingOversizedAndFolderFilesAreRefused) {
  TempFolder folder;
  RasterHost host;
  auto message = [&](const std::string& path) -> std::string {
    try {
      PropertyFile::Load(path, host);
    } catch (const PropertyFileError& e) {
      return e.what();
    }
    return "loaded";
  };
  EXPECT_NE(message(folder.File("missing.json")).find("cannot open it"), std::string::npos);
  const std::string big = folder.File("big.json");
  WriteText(big, "{}");
  fs::resize_file(big, (64u << 20) + 1);  // sparse: costs no disk
  EXPECT_NE(message(big).find("larger than 64 MiB"), std::string::npos);
  fs::create_directory(folder.File("folder.json"));
  EXPECT_NE(message(folder.File("folder.json")).find("not a regular file"), std::string::npos);
}

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    old_handler_ = ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_{};
  sighandler_t old_handler_;
};

std::string SaveError(const PropertyFile& file, const std::string& path) {
  try {
    file.Save(path);
  } catch (const PropertyFileError& e) {
    return e.what();
  }
  return "saved";
}

TEST(PropertyFile, FailedSaveLeavesTheOldFileAsItWas) {
  TempFolder folder;
  const std::string path = folder.File("settings.json");
  PropertyFile old_file;
  old_file.WriteProperty("BackColor", Long{1});
  old_file.Save(path);
  const std::string old_text = ReadText(path);

  PropertyFile big;
  big.WriteProperty("Picture",
                    Picture::FromPixels(64, 64, std::vector<std::uint32_t>(64 * 64, 0xFF123456)));
  big.WriteProperty("Text", std::string(8000, 'x'));
  {
    FileSizeLimit limit(old_text.size() + 100);  // the disk is full, in effect
    EXPECT_NE(SaveError(big, path).find("cannot write it"), std::string::npos);
  }
  EXPECT_EQ(ReadText(path), old_text);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"settings.json"});  // no temporary left

  PropertyFile unsavable;
  unsavable.WriteProperty("BackColor", Long{2});
  auto font = SerifFont();
  font->Size = 0;
  unsavable.WriteProperty("FontInfo", font);
  EXPECT_NE(SaveError(unsavable, path).find("property \"FontInfo\": a font size of 0"),
            std::string::npos);
  unsavable.WriteProperty("FontInfo", std::string("\xff not UTF-8"));
  EXPECT_NE(SaveError(unsavable, path).find("not valid UTF-8"), std::string::npos);
  unsavable.WriteProperty("FontInfo", std::nan(""));
  EXPECT_NE(SaveError(unsavable, path).find("not finite"), std::string::npos);
  EXPECT_EQ(ReadText(path), old_text);

  EXPECT_NE(SaveError(old_file, folder.File("no such folder/settings.json"))
                .find("cannot create a temporary file"),
            std::string::npos);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"settings.json"});
}

TEST(PropertyFile, SaveReplacesTheOldFile) {
  TempFolder folder;
  RasterHost host;
  const std::string path = folder.File("settings.json");
  PropertyFile first;
  first.WriteProperty("BackColor", Long{1});
  first.Save(path);
  PropertyFile second;
  second.WriteProperty("ForeColor", Long{2});
  second.Save(path);
  PropertyFile loaded = PropertyFile::Load(path, host);
  EXPECT_EQ(loaded.ReadProperty("BackColor", NothingValue{}), PropertyValue(NothingValue{}));
  EXPECT_EQ(loaded.ReadProperty("ForeColor", NothingValue{}), PropertyValue(Long{2}));
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"settings.json"});
}

}  // namespace
}  // namespace clb::raster
