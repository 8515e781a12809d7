// The property file of the built-in host: what it writes, that every value comes back, that a
// damaged file is refused with a clear error before anything is applied, and that a failed save
// leaves the old file as it was.
#include "clb/hosts/raster/property_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "clb/hosts/raster/picture_io.h"
#include "control_fixture.h"

namespace clb::raster {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// A folder of its own for each test, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    // The process id keeps apart test programs running at the same time, and the counter keeps
    // apart the folders that one process makes, as in loops where every case has a folder of its
    // own.
    static int counter = 0;
    path_ = fs::temp_directory_path() /
            ("clb_property_file_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    fs::create_directories(path_);
  }
  ~TempFolder() { fs::remove_all(path_); }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  // The names come in whatever order the system lists them, so a test that compares more than one
  // name sorts both sides first. The listing doesn't go into subfolders, and it includes hidden
  // names, which is how leftover temporary files show up.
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

// Reads the bytes with no newline conversion, so that two results can be compared to show that a
// file didn't change. A file that can't be opened gives an empty text and no error.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces whatever the file held. The stream is a temporary object that closes at the end of the
// statement, so the bytes are in the file before the caller loads it.
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// An opaque tile with a different colour in every pixel, premultiplied ARGB.
PictureRef Tile() {
  // Three pixels across and two down, row by row. Every alpha is 0xFF, so the premultiplied values
  // equal the plain colours.
  return raster::RasterPicture::FromPixels(
      3, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF102030, 0xFFFFFFFF, 0xFF000000});
}

// Makes a new object on each call, so a test may change its font, such as setting the size to 0,
// without touching the one another test compares with. Italic and Strikethrough keep the defaults
// of Font, which the tests expect to be false.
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
  // A property holds a shared picture while the caller only lends a reference, so the pixels go
  // into a new picture that the file can own.
  file.WriteProperty("Picture", std::make_shared<RasterPicture>(PixelsOf(picture)));
  file.Save(folder.File("p.json"));
  // The result is converted to a string here. If a member on the way were missing, the lookup
  // would give null and the conversion would throw, so a wrong layout can't pass as an empty
  // encoding.
  return Json::parse(ReadText(folder.File("p.json")))["properties"]["Picture"]["picture"]["png"];
}

TEST(PropertyFile, WritesFormatVersionAndKeysInWriteOrderWithTheirForms) {
  TempFolder folder;
  PropertyFile file;
  file.WriteProperty("SelBoxColor", Long{12632064});
  // 0x80000008 is 2147483656, beyond the largest signed 32-bit value. The cast wraps it to
  // 2147483656 - 4294967296 = -2147483640, the number expected in the file below.
  file.WriteProperty("BackColor", static_cast<Long>(0x80000008u));
  file.WriteProperty("Graphical", BooleanValue{kTrue});
  file.WriteProperty("Picture", Tile());
  file.WriteProperty("Empty", Picture::Empty());
  file.WriteProperty("None", NothingValue{});
  file.WriteProperty("FontInfo", SerifFont());
  file.WriteProperty("SelBoxColor", Long{255});  // written again: keeps its place, new value
  file.Save(folder.File("settings.json"));

  // Json is the ordered variant of the library's type, so the keys come out in the order of the
  // file. The default variant would sort them, and the check of the write order would then test
  // nothing.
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
  // The Boolean is wrapped in an object and keeps its number, so -1 and 1 stay different and
  // neither can be mistaken for a Long.
  EXPECT_EQ(p["Graphical"], Json({{"boolean", -1}}));
  EXPECT_EQ(p["Picture"]["picture"]["width"], 3);
  EXPECT_EQ(p["Picture"]["picture"]["height"], 2);
  EXPECT_TRUE(p["Picture"]["picture"]["png"].is_string());
  // An empty picture is written as 0 x 0 without a "png" member, which keeps it apart from no
  // picture at all, written as null.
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

// Every kind of value comes back from a file under the control's keys, in two rounds, since a
// value of any kind may stand under any of them.
TEST(PropertyFile, EveryKindOfValueComesBack) {
  TempFolder folder;
  RasterHost host;
  // PNG stores colours that are not premultiplied, so these pixels are divided by alpha on saving
  // and multiplied again on loading. For 0x40 under alpha 0x80 that is 64 * 255 / 128 = 127.5, and
  // both 127 and 128 lead back to 64 when multiplied and rounded.
  const PictureRef translucent = raster::RasterPicture::FromPixels(
      2, 1, {0x80402010, 0x00000000});  // premultiplied, with alpha
  PropertyFile first;
  first.WriteProperty("BackColor", Integer{-7});
  // The smallest 32-bit value, written as a subtraction because 2147483648 alone doesn't fit an
  // int.
  first.WriteProperty("ForeColor", Long{-2147483647 - 1});
  first.WriteProperty("SelBoxColor", 2.5);
  // A double with a whole value: the file has to keep it distinguishable from the integer 3, since
  // a PropertyValue equals another only when both hold the same type.
  first.WriteProperty("ScrollBarBackColor", 3.0);
  // Letters outside ASCII, quotes and a line break: the text has to survive both the UTF-8
  // encoding and the escaping of JSON.
  first.WriteProperty("ScrollBarBorderColor", std::string("Grüße \"quoted\"\n"));
  first.WriteProperty("Graphical", BooleanValue{1});
  first.WriteProperty("Sorted", NothingValue{});
  first.WriteProperty("Picture", Tile());
  first.WriteProperty("FontInfo", SerifFont());
  first.Save(folder.File("first.json"));
  PropertyFile second;
  // A null reference, unlike the empty picture written next. It comes back as NothingValue, while
  // the empty picture comes back as an object whose handle is 0.
  second.WriteProperty("BackColor", PictureRef{});
  second.WriteProperty("Picture", Picture::Empty());
  second.WriteProperty("FontInfo", translucent);
  second.Save(folder.File("second.json"));

  PropertyFile loaded = PropertyFile::Load(folder.File("first.json"), host);
  PropertyFile loaded_second = PropertyFile::Load(folder.File("second.json"), host);
  // The default is std::monostate, which none of the stored values is. A key that was lost in the
  // file would therefore show as monostate and not pass for a stored NothingValue.
  auto read = [&](const std::string& name) { return loaded.ReadProperty(name, std::monostate{}); };
  EXPECT_EQ(read("BackColor"), PropertyValue(Long{-7}));  // integers come back as longs
  EXPECT_EQ(read("ForeColor"), PropertyValue(Long{-2147483647 - 1}));
  EXPECT_EQ(read("SelBoxColor"), PropertyValue(2.5));
  EXPECT_EQ(read("ScrollBarBackColor"), PropertyValue(3.0));
  EXPECT_EQ(read("ScrollBarBorderColor"), PropertyValue(std::string("Grüße \"quoted\"\n")));
  EXPECT_EQ(read("Graphical"), PropertyValue(BooleanValue{1}));
  EXPECT_EQ(read("Sorted"), PropertyValue(NothingValue{}));
  EXPECT_EQ(read("absent"), PropertyValue(std::monostate{}));  // the default
  EXPECT_EQ(loaded_second.ReadProperty("BackColor", std::monostate{}),
            PropertyValue(NothingValue{}));  // no picture object

  const PictureRef empty = ToPictureValue(loaded_second.ReadProperty("Picture", std::monostate{}));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->Handle(), 0);
  // Each loaded picture is paired with what was written: the opaque tile under its usual key, and
  // the translucent picture under FontInfo, where a picture is not expected but is still decoded.
  const std::pair<PictureRef, PictureRef> pictures[] = {
      {ToPictureValue(read("Picture")), Tile()},
      {ToPictureValue(loaded_second.ReadProperty("FontInfo", std::monostate{})), translucent}};
  for (const auto& [back, original] : pictures) {
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back->Handle(), 0);
    EXPECT_EQ(back->Width(), original->Width());
    EXPECT_EQ(back->Height(), original->Height());
    EXPECT_EQ(PixelsOf(*back).Pixels(), PixelsOf(*original).Pixels());
  }
  const FontRef font = ToFontValue(read("FontInfo"));
  ASSERT_NE(font, nullptr);
  // Compared member by member, since a FontRef is a shared pointer and two of them are equal only
  // when they point to the same object.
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
  // 4294967296 is 2 to the power 32, one more than the largest unsigned 32-bit value. A double
  // holds it exactly, so the comparison needs no tolerance.
  EXPECT_EQ(read("SelBoxColor"), PropertyValue(4294967296.0));  // beyond 32 bits: a double
  // A plain JSON true is taken as a Boolean too, with the value -1, although saving writes the
  // object form.
  EXPECT_EQ(read("Sorted"), PropertyValue(BooleanValue{kTrue}));
  EXPECT_EQ(read("Graphical"), PropertyValue(Long{2}));
  EXPECT_EQ(read("Picture"), PropertyValue(BooleanValue{kFalse}));
  EXPECT_TRUE(std::holds_alternative<PictureRef>(read("FontInfo")));
  EXPECT_EQ(read("Extra"), PropertyValue(std::monostate{}));  // not the control's: never read
}

struct DamagedFile {
  const char* what;
  std::string text;
  const char* message;  // a part of the error's message
};

// The properties are pasted in as raw text. That lets a case hold what a Json object can't, such
// as the same key twice, and lets it be wrong in one place while the rest of the document stays
// valid.
std::string Document(const std::string& properties) {
  return R"({"format": "CustomListBox properties", "version": 1, "properties": )" + properties +
         "}";
}

// The size stated in the file and the image are given separately, so that a case can make them
// disagree.
std::string PictureDocument(int width, int height, const std::string& png) {
  return Document(R"({"Picture": {"picture": {"width": )" + std::to_string(width) +
                  R"(, "height": )" + std::to_string(height) + R"(, "png": ")" + png + R"("}}})");
}

// A PNG of the tile whose header claims another size (the header's checksum then no longer
// matches, but the size is checked first).
std::string PngClaimingSize(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> png = EncodePng(*Tile());
  // A PNG begins with an 8-byte signature, then the header chunk's 4-byte length and 4-byte type,
  // so the width is at byte 16 and the height at byte 20, highest byte first. A width of 65535
  // becomes the bytes 0, 0, 255, 255.
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = std::uint8_t(width >> (24 - 8 * i));
    png[20 + i] = std::uint8_t(height >> (24 - 8 * i));
  }
  // Base64 by hand: the file itself would encode the picture afresh.
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Takes three bytes at a time as a 24-bit group and writes it as four characters of 6 bits each.
  // Bytes past the end count as zero.
  for (std::size_t at = 0; at < png.size(); at += 3) {
    std::uint32_t group = std::uint32_t(png[at]) << 16;
    if (at + 1 < png.size()) group |= std::uint32_t(png[at + 1]) << 8;
    if (at + 2 < png.size()) group |= png[at + 2];
    for (std::size_t i = 0; i < 4; ++i) {
      // The comparison decides the padding. With one byte left, at + i <= size holds for i = 0 and
      // 1, giving two characters and two '='; with two bytes left it gives three characters and
      // one '='; a full group gives four characters.
      out += at + i <= png.size() ? kAlphabet[(group >> (18 - 6 * i)) & 0x3F] : '=';
    }
  }
  return out;
}

std::vector<DamagedFile> DamagedFiles() {
  const std::string tile_png = Base64Png(*Tile());
  std::string damaged_png = tile_png;
  // The replacement has the same length and stops 20 characters before the end, so the base64 and
  // its padding stay valid. The size in the header still reads 3 x 2 as well, so that only
  // decoding the image can fail.
  damaged_png.replace(damaged_png.size() - 40, 20, std::string(20, 'A'));  // inside the data
  const std::string good = Document(R"({"BackColor": 255, "Sorted": {"boolean": -1}})");
  // Four objects, one in another, which stand inside the properties and the document and make six
  // levels in all. The deepest valid value, a font, needs four: the document, the properties, the
  // value and the font's own members.
  std::string deep = "{\"a\": 1}";
  for (int i = 0; i < 3; ++i) deep = "{\"a\": " + deep + "}";
  std::string many = "{";
  // 1100 members, clearly above the 1024 that a file may hold. The keys are all different, so the
  // refusal can't come from the check for a repeated key.
  for (int i = 0; i < 1100; ++i) many += (i ? ", \"k" : "\"k") + std::to_string(i) + "\": 0";
  many += "}";
  // Each message is one that only the intended check gives, so a case also shows which check came
  // first. The picture of 100000 x 100000 falls on its stated size alone, while the one whose PNG
  // claims 65535 x 65535 falls on the comparison of that header with the stated 3 x 2.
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
      {"a key the control does not read, of no valid form",
       Document(R"({"Extra": {"picture": {"width": 3, "height": 2, "png": "****"}}})"),
       "property \"Extra\": the PNG image is not valid base64"},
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
       "a font size of 0"},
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
    // A new control for every case, so that a setting changed by one damaged file can't hide what
    // the next one does.
    ControlFixture f;
    std::vector<std::string> notices;
    f.form().OnPropertyChanged([&](const std::string& name) { notices.push_back(name); });
    try {
      // Loading has to throw here, before ReadProperties is reached. Were a file accepted, the
      // control would read it and the failure below would be recorded together with any setting
      // that changed.
      PropertyFile file = PropertyFile::Load(path, f.host());
      f.control().ReadProperties(file);
      ADD_FAILURE() << "loaded";
    } catch (const PropertyFileError& e) {
      EXPECT_NE(std::string(e.what()).find(damaged.message), std::string::npos) << e.what();
      // The search starts and ends at position 0, so the message has to begin with the path and
      // not merely contain it.
      EXPECT_EQ(std::string(e.what()).rfind(path, 0), 0u) << e.what();  // names the file
    }
    // Every write to a property sends a notice, so an empty list shows that no property was
    // written, even with the value it already had.
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(f.control().BackColor(), 0x00FFFFFFu);
    EXPECT_EQ(f.control().Sorted(), kFalse);
    EXPECT_EQ(f.control().Picture(), nullptr);
  }
}

TEST(PropertyFile, MissingOversizedAndFolderFilesAreRefused) {
  TempFolder folder;
  RasterHost host;
  // Gives the error's text, or "loaded" when nothing was thrown, so that success and failure can
  // be checked with the same kind of comparison.
  auto message = [&](const std::string& path) -> std::string {
    try {
      PropertyFile::Load(path, host);
    } catch (const PropertyFileError& e) {
      return e.what();
    }
    return "loaded";
  };
  EXPECT_NE(message(folder.File("missing.json")).find("cannot open it"), std::string::npos);
  // A file of exactly the most bytes loads; one byte more is refused before it is read.
  const std::string big = folder.File("big.json");
  std::string at_bound = Document("{\"BackColor\": 7}");
  // JSON allows white space after the document, so padding with blanks brings the file to exactly
  // the largest size and leaves it valid.
  at_bound.resize(kMaxPropertyFileBytes, ' ');
  WriteText(big, at_bound);
  EXPECT_EQ(message(big), "loaded");
  // Adds one zero byte, which would not be valid JSON either. The expected message names the size,
  // which shows that the size is checked first.
  fs::resize_file(big, kMaxPropertyFileBytes + 1);
  EXPECT_NE(message(big).find("larger than 64 MiB"), std::string::npos);
  fs::create_directory(folder.File("folder.json"));
  EXPECT_NE(message(folder.File("folder.json")).find("not a regular file"), std::string::npos);
}

// Lowers the largest file size that this process may write for as long as the object lives, which
// makes writes fail as on a full disk. The limit holds for the whole process, including a log the
// test program may be writing, so the object belongs in a small scope around the one save.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    // By default this signal ends the process. With the signal ignored, the write returns an error
    // that the code under test can report.
    old_handler_ = ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
    // Starts from the old limits and lowers only the soft one. A process without privileges may
    // raise its soft limit up to the hard one again, but could not restore a lowered hard limit,
    // and the destructor relies on this.
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, old_handler_);
  }

 private:
  // The limits and the signal handler found by the constructor, which the destructor puts back.
  rlimit old_{};
  sighandler_t old_handler_;
};

// Gives the message of a refused save, or "saved". An exception of another type is not caught and
// fails the test.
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
  big.WriteProperty("Picture", raster::RasterPicture::FromPixels(
                                   64, 64, std::vector<std::uint32_t>(64 * 64, 0xFF123456)));
  // The picture has a single colour and compresses to little, so this text makes sure that the
  // file is far longer than the limit set below.
  big.WriteProperty("Text", std::string(8000, 'x'));
  {
    // The limit leaves room for a file of the old size and 100 bytes more, so the save gets as far
    // as writing and fails partway, not at the start.
    FileSizeLimit limit(old_text.size() + 100);  // the disk is full, in effect
    EXPECT_NE(SaveError(big, path).find("cannot write it"), std::string::npos);
  }
  EXPECT_EQ(ReadText(path), old_text);
  // Checks that the temporary file is removed also when writing to it fails.
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"settings.json"});  // no temporary left

  // The next three saves fail on a value that the format can't hold. Each WriteProperty replaces
  // the previous bad value under the same key, so that each save meets exactly one.
  PropertyFile unsavable;
  unsavable.WriteProperty("BackColor", Long{2});
  auto font = SerifFont();
  font->Size = 0;
  unsavable.WriteProperty("FontInfo", font);
  EXPECT_NE(SaveError(unsavable, path).find("property \"FontInfo\": a font size of 0"),
            std::string::npos);
  // The byte 0xFF occurs nowhere in valid UTF-8, and JSON text has to be UTF-8.
  unsavable.WriteProperty("FontInfo", std::string("\xff not UTF-8"));
  EXPECT_NE(SaveError(unsavable, path).find("not valid UTF-8"), std::string::npos);
  // JSON has no way to write NaN, so the value has to be refused and not turned into null, which
  // would load as nothing.
  unsavable.WriteProperty("FontInfo", std::nan(""));
  EXPECT_NE(SaveError(unsavable, path).find("not finite"), std::string::npos);
  EXPECT_EQ(ReadText(path), old_text);

  // This file can be saved as such, so the error can come only from the missing folder.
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
  // The second file never had a BackColor. Getting the default back shows that the save replaced
  // the old file and did not merge the two.
  EXPECT_EQ(loaded.ReadProperty("BackColor", NothingValue{}), PropertyValue(NothingValue{}));
  EXPECT_EQ(loaded.ReadProperty("ForeColor", NothingValue{}), PropertyValue(Long{2}));
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"settings.json"});
}

// A host that counts the pictures it decodes and the fonts it makes.
class CountingHost : public RasterHost {
 public:
  // Counts the call and lets the real host do the work, so that loading behaves as usual while a
  // test sees how often the file asked for a picture.
  PictureRef LoadPictureData(std::span<const std::uint8_t> data) override {
    ++pictures_decoded;
    return RasterHost::LoadPictureData(data);
  }
  FontRef NewFont() override {
    ++fonts_made;
    return RasterHost::NewFont();
  }
  int pictures_decoded = 0;
  int fonts_made = 0;
};

std::string TileJson() {
  return R"({"picture": {"width": 3, "height": 2, "png": ")" + Base64Png(*Tile()) + R"("}})";
}

// The name is pasted in without escaping, so it must hold no quotes, backslashes or control
// characters.
std::string FontJson(const std::string& name) {
  return R"({"font": {"name": ")" + name + R"(", "size": 9, "bold": false, "italic": false,
             "underline": false, "strikethrough": false}})";
}

// Only the control's keys are decoded: pictures and fonts under any other key are kept as the
// file held them, read as absent, and are written back unchanged.
TEST(PropertyFile, KeysTheControlDoesNotReadAreKeptAsReadButNeverDecoded) {
  TempFolder folder;
  // One picture under a key the control reads, then a font, a text and eight pictures under keys
  // it doesn't: eleven keys in all, the number expected after saving.
  std::string properties = "{\"Picture\": " + TileJson() +
                           ", \"Other font\": " + FontJson("Verdana") + ", \"Note\": \"kept\"";
  for (int i = 0; i < 8; ++i)
    properties += ", \"Picture " + std::to_string(i) + "\": " + TileJson();
  properties += "}";
  WriteText(folder.File("many.json"), Document(properties));

  CountingHost host;
  PropertyFile file = PropertyFile::Load(folder.File("many.json"), host);
  // Nine pictures are in the file, and only the one under "Picture" is decoded. The font under
  // "Other font" is not made either.
  EXPECT_EQ(host.pictures_decoded, 1);
  EXPECT_EQ(host.fonts_made, 0);
  EXPECT_TRUE(std::holds_alternative<PictureRef>(file.ReadProperty("Picture", NothingValue{})));
  // These keys are in the file, yet the default of 5 comes back, the same as for a key that is
  // absent.
  for (const char* name : {"Picture 0", "Other font", "Note"}) {
    EXPECT_EQ(file.ReadProperty(name, Long{5}), PropertyValue(Long{5})) << name;
  }

  // A key whose value was kept unread can still be written. The new value takes the place of the
  // kept one, so the saved file again has eleven keys and not twelve.
  file.WriteProperty("Note", std::string("written again"));
  file.Save(folder.File("saved.json"));
  // The properties are copied out, since the parsed document is a temporary that ends with this
  // statement.
  const Json before = Json::parse(ReadText(folder.File("many.json")))["properties"];
  const Json after = Json::parse(ReadText(folder.File("saved.json")))["properties"];
  EXPECT_EQ(after["Picture 7"], before["Picture 7"]);
  EXPECT_EQ(after["Other font"], before["Other font"]);
  EXPECT_EQ(after["Note"], "written again");
  std::vector<std::string> keys;
  for (const auto& [key, value] : after.items()) keys.push_back(key);
  EXPECT_EQ(keys.size(), 11u);
  EXPECT_EQ(keys[1], "Other font");  // in the order in which they were read
}

// The pictures under the control's keys are counted together against the file's budget before
// any of them is decoded; saving refuses what loading would.
TEST(PropertyFile, PicturesAFileBringsAreBoundedInAllBeforeAnyIsDecoded) {
  PropertyFileLimits limits;
  // With room for exactly 6 pixels, a 3 x 2 tile fits, a tile and a single pixel make 7, and two
  // tiles make 12. A tile under a key the control doesn't read adds nothing to the sum.
  limits.max_decoded_pixels = 6;  // one 3 x 2 tile
  const std::string one_pixel = R"({"picture": {"width": 1, "height": 1, "png": ")" +
                                Base64Png(*raster::RasterPicture::FromPixels(1, 1, {0xFF000000})) +
                                R"("}})";
  const struct {
    const char* what;
    std::string properties;
    bool loads;
    const char* refusal;
  } cases[] = {
      {"one tile, at the bound", "{\"Picture\": " + TileJson() + "}", true, ""},
      {"a tile under another key besides",
       "{\"Picture\": " + TileJson() + ", \"Extra\": " + TileJson() + "}", true, ""},
      {"a tile and one pixel more",
       "{\"Picture\": " + TileJson() + ", \"ForeColor\": " + one_pixel + "}", false,
       "7 pixels in all, more than the 6"},
      {"two tiles under the control's keys",
       "{\"Picture\": " + TileJson() + ", \"BackColor\": " + TileJson() + "}", false,
       "12 pixels in all, more than the 6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    WriteText(folder.File("p.json"), Document(c.properties));
    // A new host for each case, so that the counts below start at zero.
    CountingHost host;
    try {
      PropertyFile::Load(folder.File("p.json"), host, limits);
      EXPECT_TRUE(c.loads);
      EXPECT_EQ(host.pictures_decoded, 1);
    } catch (const PropertyFileError& e) {
      EXPECT_FALSE(c.loads) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
      // The first picture alone would have fitted, so a count of zero shows that the sum is
      // complete before decoding starts.
      EXPECT_EQ(host.pictures_decoded, 0);
    }
  }

  TempFolder folder;
  const std::string path = folder.File("settings.json");
  PropertyFile old_file;
  old_file.WriteProperty("BackColor", Long{1});
  old_file.Save(path);
  const std::string old_text = ReadText(path);
  PropertyFile two;
  two.WriteProperty("Picture", Tile());
  // The second tile stands under a key meant for a colour and counts all the same: 6 + 6 = 12
  // pixels against the limit of 6.
  two.WriteProperty("BackColor", Tile());
  try {
    two.Save(path, limits);
    ADD_FAILURE() << "saved";
  } catch (const PropertyFileError& e) {
    EXPECT_NE(std::string(e.what()).find("pixels in all"), std::string::npos) << e.what();
  }
  EXPECT_EQ(ReadText(path), old_text);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"settings.json"});
}

// Random colours hardly compress, so the size of the PNG can be predicted: 64 x 64 pixels of 3
// bytes are 12288 bytes, or 16384 characters of base64. The generator's sequence is fixed by the
// C++ standard, so the same seed gives the same picture everywhere.
PictureRef Noise(int side) {
  std::mt19937 random(20261225);
  std::vector<std::uint32_t> pixels(std::size_t(side) * side);
  for (std::uint32_t& pixel : pixels) pixel = 0xFF000000 | (random() & 0xFFFFFF);
  return raster::RasterPicture::FromPixels(side, side, std::move(pixels));
}

// A save that loading would refuse leaves the old file as it was and no temporary file.
TEST(PropertyFile, SaveRefusesWhatLoadingWouldRefuseBeforeTouchingTheOldFile) {
  PropertyFileLimits small;
  // Small enough that one picture or one text of 5000 characters is too much, which tests the
  // bound without making a file of many megabytes.
  small.max_file_bytes = 4096;
  PropertyFile noise;
  noise.WriteProperty("Picture", Noise(64));  // about 16 kB of PNG
  PropertyFile long_text;
  long_text.WriteProperty("Note", std::string(5000, 'x'));
  PropertyFile many;
  // One key more than the 1024 that are allowed. These values are short, so the case can run under
  // the default limits and fail only on the number of members.
  for (int i = 0; i < 1025; ++i) many.WriteProperty("k" + std::to_string(i), Long{i});
  const struct {
    const char* what;
    // Refers to the files made above, which have to outlive the table.
    const PropertyFile& file;
    PropertyFileLimits limits;
    const char* message;
  } cases[] = {
      {"a picture larger than the file may be", noise, small,
       "property \"Picture\": the file would be larger than 4096 bytes"},
      {"a text larger than the file may be", long_text, small,
       "the file would be larger than 4096 bytes"},
      {"more keys than a file may hold", many, {}, "more than 1024 members"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    const std::string path = folder.File("settings.json");
    PropertyFile old_file;
    old_file.WriteProperty("BackColor", Long{1});
    old_file.Save(path);
    const std::string old_text = ReadText(path);
    try {
      c.file.Save(path, c.limits);
      ADD_FAILURE() << "saved";
    } catch (const PropertyFileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadText(path), old_text);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"settings.json"});
  }
}

// The file bounds a font's name only through its own size.
TEST(PropertyFile, FontNamesOfAnyLengthAreSavedAndLoaded) {
  // The lengths lie on both sides of 255, where a length kept in a single byte would overflow, and
  // go far beyond it.
  for (const std::size_t length : {255u, 256u, 300u, 100000u}) {
    SCOPED_TRACE(length);
    TempFolder folder;
    RasterHost host;
    auto font = SerifFont();
    font->Name = std::string(length, 'n');
    PropertyFile file;
    file.WriteProperty("FontInfo", font);
    file.Save(folder.File("font.json"));
    const FontRef back = ToFontValue(
        PropertyFile::Load(folder.File("font.json"), host).ReadProperty("FontInfo", {}));
    // The font is shared, so it stays valid although the PropertyFile it was read from was a
    // temporary.
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Name, font->Name);
  }
}

// Opening a FIFO or a device must not wait for a writer, and neither is read.
TEST(PropertyFile, FifosAndDevicesAreRefusedWithoutWaiting) {
  TempFolder folder;
  RasterHost host;
  const std::string fifo = folder.File("fifo.json");
  // Nothing ever opens this FIFO for writing, so a plain blocking open for reading would hang the
  // test and not fail it. The device /dev/zero opens at once but has no end, so reading it whole
  // would not finish.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  for (const std::string& path : {fifo, std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    try {
      PropertyFile::Load(path, host);
      ADD_FAILURE() << "loaded";
    } catch (const PropertyFileError& e) {
      EXPECT_NE(std::string(e.what()).find("not a regular file"), std::string::npos) << e.what();
    }
  }
}

// Uses lstat, which describes a link itself and not what it points to. A check for a regular file
// thus fails when a link stands in its place.
mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode;
}

PropertyFile Settings(Long back_colour) {
  PropertyFile file;
  file.WriteProperty("BackColor", back_colour);
  return file;
}

// The default of -1 is none of the colours that the tests save, so a file without the property
// can't pass for a saved one.
Long SavedBackColour(const std::string& path) {
  RasterHost host;
  return ToLongValue(PropertyFile::Load(path, host).ReadProperty("BackColor", Long{-1}));
}

// A save replaces the file that the path names after its links, with that file's mode; the
// links stay links.
TEST(PropertyFile, SaveFollowsLinksToTheFileAndKeepsItsMode) {
  TempFolder folder;
  fs::create_directory(folder.File("real"));
  const std::string target = folder.File("real/settings.json");
  Settings(1).Save(target);
  // A relative link is resolved from the folder that holds the link, not from the working
  // directory of the process, and a save has to do the same.
  fs::create_symlink("real/settings.json", folder.File("link.json"));  // relative to its folder
  fs::create_symlink(folder.File("link.json"), folder.File("link to link.json"));
  // Points to a file that doesn't exist yet, so the save has to create that file in "real" and
  // must not put a file in place of the link.
  fs::create_symlink("real/later.json", folder.File("dangling.json"));

  // The mode 0400 forbids writing even to the owner, yet the save is expected to succeed:
  // replacing a file needs permission on its folder, not on the file. A mode of 0 means that there
  // is no file to prepare and no mode to compare.
  const struct {
    const char* path;
    const char* file;
    mode_t mode;
  } cases[] = {
      {"link.json", "real/settings.json", 0600},
      {"link to link.json", "real/settings.json", 0400},
      {"real/settings.json", "real/settings.json", 0640},
      {"dangling.json", "real/later.json", 0},  // a new file: the usual mode
  };
  Long colour = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    if (c.mode) ::chmod(folder.File(c.file).c_str(), c.mode);
    // The colour grows with each case, 11 for the first and 14 for the last, so a file left over
    // from the case before can't satisfy the check.
    Settings(++colour).Save(folder.File(c.path));
    EXPECT_EQ(SavedBackColour(folder.File(c.file)), colour);
    if (c.mode) {
      // The mask drops the bits for the file's type and keeps the permissions with the set-id and
      // sticky bits.
      EXPECT_EQ(ModeOf(folder.File(c.file)) & 07777, c.mode);
    }
    EXPECT_TRUE(S_ISREG(ModeOf(folder.File(c.file))));
  }
  for (const char* link : {"link.json", "link to link.json", "dangling.json"}) {
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder.File(link)))) << link;
  }
  // The four are "real" and the three links.
  EXPECT_EQ(folder.Names().size(), 4u);  // no temporary file beside the links
}

TEST(PropertyFile, SaveKeepsTheOwnerWhereTheSystemAllows) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file away";
  TempFolder folder;
  const std::string path = folder.File("settings.json");
  Settings(1).Save(path);
  // The two ids need not belong to an account. They only have to differ from root's, because a
  // file newly made by root would belong to root if the save didn't carry the owner over.
  ASSERT_EQ(::chown(path.c_str(), 1234, 5678), 0);
  Settings(2).Save(path);
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 1234u);
  EXPECT_EQ(info.st_gid, 5678u);
}

// A target that is there and is not a regular file is refused before anything is written.
TEST(PropertyFile, SaveRefusesATargetThatIsNotARegularFile) {
  TempFolder folder;
  ASSERT_EQ(::mkfifo(folder.File("fifo").c_str(), 0644), 0);
  fs::create_directory(folder.File("folder"));
  fs::create_symlink("fifo", folder.File("link to fifo"));
  // A link to itself: following it never reaches a file, so the save has to stop after a fixed
  // number of links.
  fs::create_symlink("loop", folder.File("loop"));
  // Making a device node needs privileges that many test environments lack. When it fails, the
  // case gets no message and is skipped below.
  const bool device = ::mknod(folder.File("device").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
  const std::vector<std::string> before = folder.Names();
  const struct {
    const char* path;
    const char* message;
  } cases[] = {
      {"fifo", "not a regular file"},
      {"folder", "not a regular file"},
      {"link to fifo", "not a regular file"},
      {"loop", "more than 40"},
      {"device", device ? "not a regular file" : nullptr},
  };
  for (const auto& c : cases) {
    if (!c.message) continue;  // no device nodes may be made here
    SCOPED_TRACE(c.path);
    EXPECT_NE(SaveError(Settings(1), folder.File(c.path)).find(c.message), std::string::npos);
  }
  // The refused targets have to be what they were. A save that moved its new file over them would
  // have turned the FIFO or the device into a regular file.
  EXPECT_TRUE(S_ISFIFO(ModeOf(folder.File("fifo"))));
  EXPECT_TRUE(fs::is_directory(folder.File("folder")));
  if (device) {
    EXPECT_TRUE(S_ISCHR(ModeOf(folder.File("device"))));
  }
  // Checks for temporary files left in the folder. Both lists are sorted because a listing has no
  // fixed order.
  std::vector<std::string> after = folder.Names();
  std::sort(after.begin(), after.end());
  std::vector<std::string> expected = before;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(after, expected);
}

// The id of a process that has ended.
pid_t EndedProcess() {
  const pid_t child = ::fork();
  // Leaves at once, without running destructors or exit handlers, so the child can't remove the
  // parent's temporary folder or print test results a second time. Waiting for the child then
  // frees its id, since a process that has ended but was not waited for still counts as existing.
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

// A save that was killed leaves its temporary file; the next save of the same file removes it,
// and nothing else: not another file's, not one whose writer still runs, not another name.
TEST(PropertyFile, NextSaveRemovesTheLeftoversOfAKilledSave) {
  TempFolder folder;
  const std::string ended = std::to_string(EndedProcess());
  // The parent process runs as long as the test does, and its id differs from that of the process
  // doing the save.
  const std::string running = std::to_string(::getppid());
  const std::vector<std::string> leftovers = {".settings.json.tmp-" + ended + "-1-0",
                                              ".settings.json.tmp-" + ended + "-7-3"};
  const std::vector<std::string> kept = {
      ".settings.json.tmp-" + running + "-1-0",  // its writer still runs
      ".other.json.tmp-" + ended + "-1-0",       // another file's
      ".settings.json.tmp-" + ended + "-1-0-x",  // not a name that a save gives
      ".settings.json.tmp-" + ended,             // nor this
      "settings.json.tmp-" + ended + "-1-0",     // nor this
  };
  for (const auto& name : leftovers) WriteText(folder.File(name), "{ half written");
  for (const auto& name : kept) WriteText(folder.File(name), "{ half written");
  // The new file's text replaces nothing here, since only leftovers of earlier saves exist. One
  // save has to clear away both of them, whatever their last two numbers are.
  Settings(1).Save(folder.File("settings.json"));

  std::vector<std::string> names = folder.Names();
  std::sort(names.begin(), names.end());
  std::vector<std::string> expected = kept;
  expected.push_back("settings.json");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
}

// Saves the settings in a child process that is killed halfway through writing its temporary
// file, as a killed save would be; true when it was.
bool SaveKilledHalfway(const std::string& path) {
  const pid_t child = ::fork();
  if (child == 0) {
    // This signal normally writes a core dump. A limit of zero prevents one, so that no extra file
    // appears in a folder whose entries are counted.
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    // The text below has 5000 characters, so the save passes 100 bytes while it is still writing
    // the temporary file. The limits need no restoring, as they end with the child.
    const rlimit small{100, 100};  // a write past it kills the process
    ::setrlimit(RLIMIT_FSIZE, &small);
    ::signal(SIGXFSZ, SIG_DFL);
    PropertyFile file;
    file.WriteProperty("Note", std::string(5000, 'x'));
    // No exception may leave this block, or the child would go on into the rest of the test as a
    // second copy of the test program.
    try {
      file.Save(path);
    } catch (...) {
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child that finished its save, or caught an error, exits normally and gives false. The
  // callers assert on the result, so a save that wasn't interrupted can't pass as a killed one.
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ;
}

// A killed save leaves its temporary file behind, and the next save of that file removes it,
// also for names as long as a folder entry allows, which still leave room for a temporary name;
// a long name that begins alike is another file, whose leftover stays.
TEST(PropertyFile, NextSaveRemovesWhatAKilledSaveLeft) {
  // The usual limit for a name in a folder is 255 bytes. A name of 254 leaves no room for the
  // leading dot and the ending that a temporary name adds, so the name can't be used in it whole.
  for (const std::size_t length : {13u, 254u}) {
    SCOPED_TRACE(length);
    TempFolder folder;
    const std::string name = std::string(length - 5, 'n') + ".json";
    // Equal to the other name up to the last five characters. With 254 characters the first 249
    // agree, so a temporary name made only by cutting the target's name short would look the same
    // for both files.
    const std::string alike = std::string(length - 5, 'n') + ".copy";
    for (const std::string& target : {name, alike}) Settings(1).Save(folder.File(target));
    ASSERT_TRUE(SaveKilledHalfway(folder.File(name)));
    ASSERT_TRUE(SaveKilledHalfway(folder.File(alike)));
    ASSERT_EQ(folder.Names().size(), 4u);              // each file and its leftover
    EXPECT_EQ(SavedBackColour(folder.File(name)), 1);  // never a damaged file

    Settings(2).Save(folder.File(name));
    EXPECT_EQ(SavedBackColour(folder.File(name)), 2);
    // What remains is both files and the leftover of the second one, which only a save of that
    // second file may remove.
    EXPECT_EQ(folder.Names().size(), 3u);
    Settings(2).Save(folder.File(alike));
    std::vector<std::string> names = folder.Names();
    std::sort(names.begin(), names.end());
    // After sorting, ".copy" comes before ".json", hence this order.
    EXPECT_EQ(names, (std::vector<std::string>{alike, name}));
  }
}

}  // namespace
}  // namespace clb::raster
