// Saving and restoring the nine settings: what is written and in which order, the defaults of a
// store that holds nothing, the rule that turns graphical mode off without a picture, where a
// value that does not convert stops the restore, and a save and restore through a file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "clb/hosts/raster/property_file.h"
#include "control_fixture.h"

namespace clb {
namespace {

// A property store of the built-in host that also records which keys were read and written.
class RecordingBag : public PropertyBag {
 public:
  PropertyValue ReadProperty(const std::string& name, const PropertyValue& fallback) override {
    reads.push_back(name);
    return store.ReadProperty(name, fallback);
  }
  void WriteProperty(const std::string& name, const PropertyValue& value) override {
    writes.emplace_back(name, value);
    store.WriteProperty(name, value);
  }

  raster::PropertyFile store;
  std::vector<std::string> reads;
  std::vector<std::pair<std::string, PropertyValue>> writes;
};

class PersistenceFixture : public ControlFixture {
 public:
  PersistenceFixture() {
    form().OnPropertyChanged([this](const std::string& name) { notices.push_back(name); });
  }
  std::vector<std::string> notices;
};

PictureRef Tile() {
  return raster::RasterPicture::FromPixels(
      3, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF102030, 0xFFFFFFFF, 0xFF000000});
}

FontRef SerifFont() {
  return std::make_shared<Font>(Font{"DejaVu Serif", 10, true, true, false, true});
}

// The nine values as the read accessors give them.
struct Settings {
  Colour BackColor, ForeColor, ScrollBarBackColor, ScrollBarBorderColor, SelBoxColor;
  Boolean Sorted, Graphical;
  PictureRef Picture;
  FontRef FontInfo;
  bool operator==(const Settings&) const = default;
};

Settings SettingsOf(const CustomListBox& c) {
  return {c.BackColor(),   c.ForeColor(), c.ScrollBarBackColor(), c.ScrollBarBorderColor(),
          c.SelBoxColor(), c.Sorted(),    c.Graphical(),          c.Picture(),
          c.FontInfo()};
}

// The keys in the order in which ReadProperties reads them.
const std::vector<std::string> kReadOrder = {
    "BackColor",   "ForeColor", "ScrollBarBackColor", "ScrollBarBorderColor",
    "SelBoxColor", "Sorted",    "Graphical",          "Picture",
    "FontInfo"};

TEST(Persistence, WritesEveryKeyInAlphabeticalOrderAndSendsNoNotice) {
  PersistenceFixture f;
  f.control().InitProperties();
  f.notices.clear();
  RecordingBag bag;
  f.control().WriteProperties(bag);
  const FontRef font = f.control().FontInfo();
  const std::vector<std::pair<std::string, PropertyValue>> expected = {
      {"BackColor", Long{0x00FFFFFF}},          {"FontInfo", font},
      {"ForeColor", Long{-2147483640}},  // 0x80000008 as a signed 32-bit value
      {"Graphical", BooleanValue{kFalse}},      {"Picture", NothingValue{}},
      {"ScrollBarBackColor", Long{0x00C0C0C0}}, {"ScrollBarBorderColor", Long{0x00808080}},
      {"SelBoxColor", Long{0x00C0C000}},        {"Sorted", BooleanValue{kFalse}},
  };
  EXPECT_EQ(bag.writes, expected);
  EXPECT_TRUE(f.notices.empty());

  // The values of the moment, the picture object itself, and a Boolean as it was stored.
  const PictureRef tile = Tile();
  f.control().SetPicture(tile);
  f.control().SetGraphical(1);
  bag.writes.clear();
  f.control().WriteProperties(bag);
  ASSERT_EQ(bag.writes.size(), 9u);
  EXPECT_EQ(bag.writes[3].second, PropertyValue(BooleanValue{1}));
  EXPECT_EQ(bag.writes[4].second, PropertyValue(tile));
}

TEST(Persistence, EmptyStoreRestoresEveryDefault) {
  PersistenceFixture f;
  RecordingBag bag;
  f.control().ReadProperties(bag);

  EXPECT_EQ(bag.reads, kReadOrder);
  CustomListBox& c = f.control();
  EXPECT_EQ(c.BackColor(), 0x00FFFFFFu);
  EXPECT_EQ(c.ForeColor(), 0u);  // black, where a new control has the window-text colour
  EXPECT_EQ(c.ScrollBarBackColor(), 0x00C0C0C0u);
  EXPECT_EQ(c.ScrollBarBorderColor(), 0x00808080u);
  EXPECT_EQ(c.SelBoxColor(), 0x00C0C000u);
  EXPECT_EQ(c.Sorted(), kFalse);
  EXPECT_EQ(c.Graphical(), kFalse);  // read as true, then turned off: the picture is empty
  ASSERT_NE(c.Picture(), nullptr);
  EXPECT_EQ(c.Picture()->Handle(), 0);
  // The control surface's own font, where a new control has Verdana 7.
  EXPECT_EQ(c.FontInfo(), f.form().Surface().Font());
  EXPECT_EQ(f.TheList().Font(), c.FontInfo());
  EXPECT_EQ(f.notices, (std::vector<std::string>{"SelBoxColor", "FontInfo"}));
}

struct GraphicalCase {
  const char* what;
  std::optional<PropertyValue> picture;  // nothing: the key is absent
  std::optional<PropertyValue> graphical;
  Boolean restored;
  bool tiled;
};

TEST(Persistence, GraphicalModeNeedsARestoredPictureWithAnImage) {
  const PictureRef tile = Tile();
  const GraphicalCase cases[] = {
      {"tile, true", tile, BooleanValue{kTrue}, kTrue, true},
      {"tile, Graphical absent (true)", tile, std::nullopt, kTrue, true},
      {"tile, false", tile, BooleanValue{kFalse}, kFalse, false},
      {"tile, 1 (kept, draws as false)", tile, BooleanValue{1}, 1, false},
      {"empty picture, true", Picture::Empty(), BooleanValue{kTrue}, kFalse, false},
      {"no object, true", NothingValue{}, BooleanValue{kTrue}, kFalse, false},
      {"Picture absent, true", std::nullopt, BooleanValue{kTrue}, kFalse, false},
  };
  for (const GraphicalCase& test : cases) {
    SCOPED_TRACE(test.what);
    PersistenceFixture f;
    raster::PropertyFile bag;
    if (test.picture) bag.WriteProperty("Picture", *test.picture);
    if (test.graphical) bag.WriteProperty("Graphical", *test.graphical);
    f.control().ReadProperties(bag);
    EXPECT_EQ(f.control().Graphical(), test.restored);
    const bool tiled = f.TheList().PixelAt(0, 0) == 0x00FF0000 &&
                       f.TheList().PixelAt(3, 0) == 0x00FF0000 &&
                       f.TheList().PixelAt(2, 1) == 0x00000000;
    EXPECT_EQ(tiled, test.tiled);
  }

  // A picture restored with graphical mode off is kept, and tiles once the mode is written.
  PersistenceFixture f;
  raster::PropertyFile bag;
  bag.WriteProperty("Picture", tile);
  bag.WriteProperty("Graphical", BooleanValue{kFalse});
  f.control().ReadProperties(bag);
  EXPECT_EQ(f.control().Picture(), tile);
  f.control().SetGraphical(kTrue);
  EXPECT_EQ(f.TheList().PixelAt(3, 0), 0x00FF0000u);
}

struct BadValue {
  const char* key;
  PropertyValue value;
  int error;
};

// A store of good values for every key, with the picture empty so that the final rule, when it
// runs, turns graphical mode off.
raster::PropertyFile GoodStore(const FontRef& font) {
  raster::PropertyFile bag;
  bag.WriteProperty("BackColor", Long{0x00111111});
  bag.WriteProperty("ForeColor", Long{0x00222222});
  bag.WriteProperty("ScrollBarBackColor", Long{0x00333333});
  bag.WriteProperty("ScrollBarBorderColor", Long{0x00444444});
  bag.WriteProperty("SelBoxColor", Long{0x00555555});
  bag.WriteProperty("Sorted", BooleanValue{kTrue});
  bag.WriteProperty("Graphical", BooleanValue{kTrue});
  bag.WriteProperty("Picture", Picture::Empty());
  bag.WriteProperty("FontInfo", font);
  return bag;
}

// The settings after a restore that stops at key `stop` (the index in the read order; 9 when it
// does not stop): the keys before it as stored, the others as the control had them.
Settings Expected(const Settings& before, const Settings& stored, std::size_t stop) {
  Settings s = before;
  if (stop > 0) s.BackColor = stored.BackColor;
  if (stop > 1) s.ForeColor = stored.ForeColor;
  if (stop > 2) s.ScrollBarBackColor = stored.ScrollBarBackColor;
  if (stop > 3) s.ScrollBarBorderColor = stored.ScrollBarBorderColor;
  if (stop > 4) s.SelBoxColor = stored.SelBoxColor;
  if (stop > 5) s.Sorted = stored.Sorted;
  if (stop > 6) s.Graphical = stored.Graphical;
  if (stop > 7) s.Picture = stored.Picture;
  if (stop > 8) s.FontInfo = stored.FontInfo;
  return s;
}

TEST(Persistence, AValueThatDoesNotConvertStopsTheRestoreAtItsKey) {
  const PictureRef picture = Tile();
  const FontRef font = SerifFont();
  const BadValue cases[] = {
      {"BackColor", std::string("abc"), kTypeMismatch},
      {"BackColor", 4294967296.0, kOverflow},
      {"ForeColor", std::string("4294967295"), kOverflow},
      {"ForeColor", NothingValue{}, kTypeMismatch},
      {"ScrollBarBackColor", picture, kTypeMismatch},
      {"ScrollBarBorderColor", font, kTypeMismatch},
      {"SelBoxColor", std::string("1e10"), kOverflow},
      {"Sorted", Long{1}, kTypeMismatch},
      {"Sorted", std::string("yes"), kTypeMismatch},
      {"Graphical", 0.5, kTypeMismatch},
      {"Graphical", picture, kTypeMismatch},
      {"Picture", font, kTypeMismatch},
      {"Picture", Long{0}, kTypeMismatch},
      {"FontInfo", picture, kTypeMismatch},
      {"FontInfo", std::string("Verdana"), kTypeMismatch},
  };
  for (const BadValue& bad : cases) {
    SCOPED_TRACE(std::string(bad.key) + " " + std::to_string(bad.value.index()));
    PersistenceFixture f;
    const Settings before = SettingsOf(f.control());
    raster::PropertyFile bag = GoodStore(font);
    const PictureRef stored_picture = ToPictureValue(bag.ReadProperty("Picture", {}));
    const Settings stored = {0x00111111, 0x00222222, 0x00333333,     0x00444444, 0x00555555,
                             kTrue,      kTrue,      stored_picture, font};
    bag.WriteProperty(bad.key, bad.value);

    EXPECT_EQ(ErrorOf([&] { f.control().ReadProperties(bag); }), bad.error);
    const std::size_t stop =
        std::find(kReadOrder.begin(), kReadOrder.end(), bad.key) - kReadOrder.begin();
    // Graphical stays true even when the empty picture was restored: the final rule never ran.
    EXPECT_EQ(SettingsOf(f.control()), Expected(before, stored, stop));
    EXPECT_EQ(f.notices.size(), stop > 4 ? 1u : 0u);  // "SelBoxColor", when it was reached
  }
}

TEST(Persistence, AGoodStoreRestoresEveryKeyThenTheFinalRule) {
  PersistenceFixture f;
  const FontRef font = SerifFont();
  raster::PropertyFile bag = GoodStore(font);
  f.control().ReadProperties(bag);
  const Settings s = SettingsOf(f.control());
  EXPECT_EQ(s.BackColor, 0x00111111u);
  EXPECT_EQ(s.SelBoxColor, 0x00555555u);
  EXPECT_EQ(s.Sorted, kTrue);
  EXPECT_EQ(s.Graphical, kFalse);  // the picture is empty
  EXPECT_EQ(s.FontInfo, font);     // the store's object itself
}

// A store may hold no object under "FontInfo": the canvas then draws in its own default font, and
// the next save writes no object again.
TEST(Persistence, NoFontObjectIsRestoredAndSavedAsSuch) {
  PersistenceFixture f;
  raster::PropertyFile bag;
  bag.WriteProperty("FontInfo", NothingValue{});
  EXPECT_EQ(ErrorOf([&] { f.control().ReadProperties(bag); }), std::nullopt);
  EXPECT_EQ(f.control().FontInfo(), nullptr);
  EXPECT_EQ(f.TheList().Font(), nullptr);
  RecordingBag saved;
  f.control().WriteProperties(saved);
  EXPECT_EQ(saved.store.ReadProperty("FontInfo", {}), PropertyValue(NothingValue{}));
}

struct Conversion {
  PropertyValue value;
  std::optional<Long> result;  // nothing: fails with `error`
  int error = 0;
};

TEST(Persistence, StoredValuesConvertAsTheHostsVariantsDo) {
  const PictureRef picture = Tile();
  const FontRef font = SerifFont();
  const Conversion to_long[] = {
      {Long{5}, 5},
      {Integer{-1}, -1},
      {2.5, 2},  // halves to the even neighbour
      {3.5, 4},
      {BooleanValue{kTrue}, -1},
      {std::monostate{}, 0},
      {std::string("12"), 12},
      {std::string(" -12\t"), -12},
      {std::string("+7"), 7},
      {std::string("1e3"), 1000},
      {std::string(".5"), 0},
      {std::string("2147483647"), 2147483647},
      {std::string("-2147483648"), -2147483647 - 1},
      {std::string("2147483648"), std::nullopt, kOverflow},
      {2147483647.5, std::nullopt, kOverflow},
      {std::nan(""), std::nullopt, kOverflow},
      {std::string("1e400"), std::nullopt, kOverflow},
      {std::string(""), std::nullopt, kTypeMismatch},
      {std::string("12abc"), std::nullopt, kTypeMismatch},
      {std::string("0x10"), std::nullopt, kTypeMismatch},
      {std::string("&H10"), std::nullopt, kTypeMismatch},
      {std::string("inf"), std::nullopt, kTypeMismatch},
      {std::string("1,5"), std::nullopt, kTypeMismatch},
      {std::string("."), std::nullopt, kTypeMismatch},
      {NothingValue{}, std::nullopt, kTypeMismatch},
      {picture, std::nullopt, kTypeMismatch},
      {font, std::nullopt, kTypeMismatch},
  };
  for (const Conversion& c : to_long) {
    SCOPED_TRACE("to a long, alternative " + std::to_string(c.value.index()));
    std::optional<Long> result;
    EXPECT_EQ(ErrorOf([&] { result = ToLongValue(c.value); }),
              c.result ? std::nullopt : std::optional<int>(c.error));
    EXPECT_EQ(result, c.result);
  }

  const Conversion to_boolean[] = {
      {BooleanValue{1}, 1},  // a stored Boolean is kept as it is
      {BooleanValue{kTrue}, kTrue},
      {Long{-1}, kTrue},
      {Integer{0}, kFalse},
      {-1.0, kTrue},
      {std::monostate{}, kFalse},
      {std::string("True"), kTrue},
      {std::string(" false "), kFalse},
      {std::string("TRUE"), kTrue},
      {std::string("-1"), kTrue},
      {std::string("0.0"), kFalse},
      {Long{1}, std::nullopt, kTypeMismatch},
      {Long{2}, std::nullopt, kTypeMismatch},
      {0.5, std::nullopt, kTypeMismatch},
      {std::string("1"), std::nullopt, kTypeMismatch},
      {std::string("yes"), std::nullopt, kTypeMismatch},
      {std::string(""), std::nullopt, kTypeMismatch},
      {NothingValue{}, std::nullopt, kTypeMismatch},
      {picture, std::nullopt, kTypeMismatch},
  };
  for (const Conversion& c : to_boolean) {
    SCOPED_TRACE("to a Boolean, alternative " + std::to_string(c.value.index()));
    std::optional<Long> result;
    EXPECT_EQ(ErrorOf([&] { result = ToBooleanValue(c.value); }),
              c.result ? std::nullopt : std::optional<int>(c.error));
    EXPECT_EQ(result, c.result);
  }

  EXPECT_EQ(ToPictureValue(picture), picture);
  EXPECT_EQ(ToPictureValue(NothingValue{}), nullptr);
  EXPECT_EQ(ToFontValue(font), font);
  EXPECT_EQ(ToFontValue(NothingValue{}), nullptr);
  for (const PropertyValue& other : {PropertyValue(font), PropertyValue(Long{0}),
                                     PropertyValue(std::string("x")), PropertyValue()}) {
    EXPECT_EQ(ErrorOf([&] { ToPictureValue(other); }), kTypeMismatch);
  }
  for (const PropertyValue& other : {PropertyValue(picture), PropertyValue(std::string("Verdana")),
                                     PropertyValue(BooleanValue{})}) {
    EXPECT_EQ(ErrorOf([&] { ToFontValue(other); }), kTypeMismatch);
  }
}

class TempFile {
 public:
  TempFile()
      : path_((std::filesystem::temp_directory_path() /
               ("clb_persistence_" + std::to_string(::getpid()) + ".json"))
                  .string()) {}
  ~TempFile() { std::filesystem::remove(path_); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Saves the control's settings to a file and restores them into a new control.
void SaveAndRestore(CustomListBox& from, ControlFixture& into) {
  TempFile file;
  raster::PropertyFile saved;
  from.WriteProperties(saved);
  saved.Save(file.path());
  raster::PropertyFile loaded = raster::PropertyFile::Load(file.path(), into.host());
  into.control().ReadProperties(loaded);
}

TEST(Persistence, SaveThenRestoreGivesBackTheNineSettings) {
  ControlFixture original;
  CustomListBox& c = original.control();
  c.InitProperties();
  const PictureRef tile = Tile();
  FontRef font = SerifFont();
  c.SetBackColor(0x00102030);
  c.SetForeColor(0x00405060);
  c.SetScrollBarBackColor(0x00708090);
  c.SetScrollBarBorderColor(0x00A0B0C0);
  c.SetSelBoxColor(0x80000005);  // a system colour: the top bit survives the signed store
  c.SetSorted(kTrue);
  c.SetPicture(tile);
  c.SetGraphical(kTrue);
  c.SetFontInfo(font);
  for (const char16_t* item : {u"One", u"Two", u"Three"}) c.AddItem(item);

  ControlFixture restored;
  SaveAndRestore(c, restored);
  EXPECT_EQ(restored.control().LCount(), 0);  // items are not saved
  const Settings back = SettingsOf(restored.control());
  const Settings sent = SettingsOf(c);
  EXPECT_EQ(back.BackColor, sent.BackColor);
  EXPECT_EQ(back.ForeColor, sent.ForeColor);
  EXPECT_EQ(back.ScrollBarBackColor, sent.ScrollBarBackColor);
  EXPECT_EQ(back.ScrollBarBorderColor, sent.ScrollBarBorderColor);
  EXPECT_EQ(back.SelBoxColor, sent.SelBoxColor);
  EXPECT_EQ(back.Sorted, kTrue);
  EXPECT_EQ(back.Graphical, kTrue);
  ASSERT_NE(back.Picture, nullptr);
  EXPECT_EQ(back.Picture->Width(), tile->Width());
  EXPECT_EQ(back.Picture->Height(), tile->Height());
  EXPECT_EQ(raster::PixelsOf(*back.Picture).Pixels(), raster::PixelsOf(*tile).Pixels());
  ASSERT_NE(back.FontInfo, nullptr);
  EXPECT_NE(back.FontInfo, font);  // a font of its own, with the same attributes
  EXPECT_EQ(back.FontInfo->Name, font->Name);
  EXPECT_EQ(back.FontInfo->Size, font->Size);
  EXPECT_EQ(back.FontInfo->Bold, font->Bold);
  EXPECT_EQ(back.FontInfo->Italic, font->Italic);
  EXPECT_EQ(back.FontInfo->Underline, font->Underline);
  EXPECT_EQ(back.FontInfo->Strikethrough, font->Strikethrough);

  // Given the same items, both show the same pixels.
  for (const char16_t* item : {u"One", u"Two", u"Three"}) restored.control().AddItem(item);
  const raster::Image shown = original.form().Composite();
  EXPECT_EQ(restored.form().Composite().Pixels, shown.Pixels);
}

TEST(Persistence, GraphicalComesBackFalseWhenThePictureHasNoImage) {
  for (const PictureRef& picture : {PictureRef{}, Picture::Empty()}) {
    ControlFixture original;
    original.control().InitProperties();
    original.control().SetPicture(picture);
    original.control().SetGraphical(kTrue);
    ControlFixture restored;
    SaveAndRestore(original.control(), restored);
    EXPECT_EQ(restored.control().Graphical(), kFalse);
    if (picture) {
      ASSERT_NE(restored.control().Picture(), nullptr);
      EXPECT_EQ(restored.control().Picture()->Handle(), 0);
    } else {
      EXPECT_EQ(restored.control().Picture(), nullptr);  // the store gave back no object
    }
  }
}

}  // namespace
}  // namespace clb
