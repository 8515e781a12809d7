// The built-in host's services and form: pictures, fonts, the clock, the yield, windows, the
// control surface and the form's composite.
#include "clb/hosts/raster/raster_host.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>

#include "clb/control/CustomListBox.h"
#include "clb/core/colours.h"
#include "clb/core/errors.h"
#include "clb/hosts/raster/picture_io.h"
#include "clb/resources/resources.h"
#include "painting_support.h"

namespace clb::raster {
namespace {

PictureRef Solid(int w, int h, std::uint32_t argb) {
  return raster::RasterPicture::FromPixels(w, h,
                                           std::vector<std::uint32_t>(std::size_t(w) * h, argb));
}

TEST(RasterHost, PicturesAndFonts) {
  RasterHost host;
  const PictureRef empty = host.LoadPicture("");
  EXPECT_FALSE(empty->HasImage());
  EXPECT_EQ(empty->Handle(), 0);
  EXPECT_NE(host.LoadPicture(""), empty);  // a new one each time
  try {
    host.LoadPicture("/no/such/picture.png");
    ADD_FAILURE() << "no error";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.Number(), 53);
  }
  EXPECT_EQ(host.LoadPictureData(ThumbPictureData())->Width(), 10);

  const FontRef a = host.NewFont();
  const FontRef b = host.NewFont();
  EXPECT_NE(a, b);
  EXPECT_EQ(a->Name, "DejaVu Sans");
  EXPECT_EQ(a->Size, 8.0);
}

// The error number a call raises; 0 when it raises none.
template <typename Call>
int ErrorNumberOf(Call call) {
  try {
    call();
  } catch (const RuntimeError& error) {
    return error.Number();
  }
  return 0;
}

std::vector<std::uint8_t> SolidPng(int w, int h) {
  return EncodePng(*Solid(w, h, 0xFF336699));
}

TEST(RasterHost, DecodedPicturesHoldPixelsWithinABudgetWhileTheyLive) {
  RasterHost host;
  EXPECT_EQ(host.PictureBudget(), kDefaultPictureBudget);
  host.SetPictureBudget(100);
  const auto file = std::filesystem::temp_directory_path() /
                    ("clb_raster_host_" + std::to_string(::getpid()) + ".png");
  {
    const std::vector<std::uint8_t> png = SolidPng(10, 5);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  }
  PictureRef a = host.LoadPictureData(SolidPng(10, 5));
  PictureRef b = host.LoadPicture(file.string());  // files count the same
  std::filesystem::remove(file);
  EXPECT_EQ(host.HeldPicturePixels(), 100u);  // the budget is full, not passed

  // One pixel more is refused from the header: a PNG whose pixels are damaged gives the same
  // error 7, as it is never decoded.
  std::vector<std::uint8_t> damaged = SolidPng(1, 1);
  damaged[std::string(damaged.begin(), damaged.end()).find("IDAT") + 6] ^= 0xFF;
  for (const std::vector<std::uint8_t>& refused : {SolidPng(1, 1), damaged}) {
    EXPECT_EQ(ErrorNumberOf([&] { host.LoadPictureData(refused); }), 7);
    EXPECT_EQ(host.HeldPicturePixels(), 100u);
  }
  EXPECT_FALSE(host.LoadPicture("")->HasImage());  // an empty picture holds nothing

  // Pixels count until the last reference goes.
  const PictureRef shared = a;
  a.reset();
  EXPECT_EQ(host.HeldPicturePixels(), 100u);
  EXPECT_EQ(PixelsOf(*shared).PixelAt(9, 4), 0xFF336699u);
  b.reset();
  EXPECT_EQ(host.HeldPicturePixels(), 50u);
  EXPECT_EQ(host.LoadPictureData(SolidPng(5, 10))->Width(), 5);
  EXPECT_EQ(host.HeldPicturePixels(), 50u);

  // A lower budget keeps the pictures there are and refuses new ones.
  host.SetPictureBudget(10);
  EXPECT_EQ(shared->Width(), 10);
  EXPECT_EQ(ErrorNumberOf([&] { host.LoadPictureData(SolidPng(1, 1)); }), 7);
}

// A picture with an image whose pixels another host keeps in a form of its own.
class ForeignPicture final : public Picture {
 public:
  ForeignPicture() : Picture(NewHandle(), 2, 2) {}
};

TEST(RasterHost, PicturesOfAnotherHostAreRefusedWhereTheyArrive) {
  // An empty picture, of any host, has no pixels and covers nothing.
  const RasterPicture& none = PixelsOf(*Picture::Empty());
  EXPECT_TRUE(none.Pixels().empty());
  EXPECT_FALSE(none.IsOpaque());

  // One with an image is refused with a reason by the calls that take it, and changes nothing.
  RasterHost host;
  RasterForm form(host, 20, 20);
  RasterPictureBox& box = form.AddPictureBox("box", ImageKeeping::Record);
  const PictureRef own = Solid(4, 4, 0xFF336699);
  box.SetPicture(own);
  box.Cls();
  const std::size_t records = box.RecordCount();
  const auto foreign = std::make_shared<ForeignPicture>();
  const std::function<void()> calls[] = {
      [&] { PixelsOf(*foreign); },
      [&] { EncodePng(*foreign); },
      [&] { box.SetPicture(foreign); },
      [&] { box.PaintPicture(foreign, 0, 0); },
      [&] { box.PaintPicture(foreign, 0, 0, 5, 5); },
  };
  for (const auto& call : calls) EXPECT_EQ(ErrorNumberOf(call), kInvalidPicture);
  EXPECT_EQ(box.Picture(), own);
  EXPECT_EQ(box.RecordCount(), records);
}

TEST(RasterHost, APictureMayOutliveItsHost) {
  PictureRef kept;
  {
    RasterHost host;
    kept = host.LoadPictureData(SolidPng(4, 4));
  }
  EXPECT_EQ(PixelsOf(*kept).PixelAt(3, 3), 0xFF336699u);
  kept.reset();  // gives its pixels back to a ledger the host no longer has
}

TEST(RasterHost, PicturesAddedToAControlCountAndARefusalLeavesItAsItWas) {
  RasterHost host;
  RasterForm form(host, 230, 105);
  CustomListBox control(form);
  control.Initialize();
  const std::uint64_t thumb = host.HeldPicturePixels();  // the control's own scroll thumb
  EXPECT_EQ(thumb, 10u * 15u);
  host.SetPictureBudget(thumb + 2 * 64 * 64);
  for (int i = 0; i < 2; ++i) control.AddImage(host.LoadPictureData(SolidPng(64, 64)));
  EXPECT_EQ(host.HeldPicturePixels(), thumb + 2 * 64 * 64);  // the control holds them
  EXPECT_EQ(ErrorNumberOf([&] { control.AddImage(host.LoadPictureData(SolidPng(64, 64))); }), 7);
  EXPECT_EQ(control.State().LastImage, 1);  // still the two pictures
}

TEST(RasterHost, TheSteppedClockMovesOnlyAtEachYieldAndWrapsAtMidnight) {
  RasterHost host;
  host.UseSteppedClock(86399.75, 0.1);
  EXPECT_FLOAT_EQ(host.Timer(), 86399.75f);
  EXPECT_FLOAT_EQ(host.Timer(), 86399.75f);  // stands still between yields
  host.DoEvents();
  host.DoEvents();
  EXPECT_NEAR(host.Timer(), 86399.95, 1e-2);
  host.DoEvents();
  EXPECT_NEAR(host.Timer(), 0.05, 1e-3);
  host.UseSteppedClock(-10, 1);
  EXPECT_FLOAT_EQ(host.Timer(), 86390.0f);

  host.UseRealClock();
  const Single now = host.Timer();
  EXPECT_GE(now, 0);
  EXPECT_LT(now, 86400);
}

TEST(RasterHost, ASteppedClockThatCannotEndAWaitIsRefusedAndTheClockKept) {
  const struct {
    const char* what;
    double start, step;
  } refused[] = {
      {"no step", 1000, 0},
      {"backwards", 1000, -0.5},
      {"not a number", 1000, std::nan("")},
      {"endless", 1000, HUGE_VAL},
      {"far too small", 86399, 1e-12},
      {"a wait of 200,000 yields", 0, 5e-7},
      {"lost in the single's precision", 86399, 0.001},
      {"a whole day", 10, 86400},
  };
  RasterHost host;
  host.UseSteppedClock(500, 0.25);
  for (const auto& c : refused) {
    EXPECT_THROW(host.UseSteppedClock(c.start, c.step), std::invalid_argument) << c.what;
  }
  EXPECT_EQ(host.Timer(), 500.0f);
  host.DoEvents();
  EXPECT_EQ(host.Timer(), 500.25f);
}

TEST(RasterHost, TheSmallestClockStepEndsAPauseWithinAHundredThousandYields) {
  RasterHost host;
  host.UseSteppedClock(0, kShortestClockStep);
  int yields = 0;
  std::function<void()> tick = [&] {
    ++yields;
    host.Post(tick);
  };
  host.Post(tick);
  Pause(host, 0.1);
  EXPECT_GE(yields, 99'990);
  EXPECT_LE(yields, 100'010);
}

TEST(RasterHost, DoEventsRunsWhatWasPendingOldestFirst) {
  RasterHost host;
  std::string ran;
  host.Post([&] {
    ran += "a";
    host.Post([&] { ran += "c"; });  // waits for the next yield
  });
  host.Post([&] {
    ran += "b";
    host.DoEvents();  // a nested yield runs nothing that came later than its own call
  });
  host.DoEvents();
  EXPECT_EQ(ran, "abc");  // the nested yield ran "c", posted before it
  EXPECT_EQ(host.PendingEvents(), 0u);

  ran.clear();
  host.Post([&] { host.Post([&] { ran += "later"; }); });
  host.DoEvents();
  EXPECT_EQ(ran, "");
  EXPECT_EQ(host.PendingEvents(), 1u);
  host.DoEvents();
  EXPECT_EQ(ran, "later");
}

TEST(RasterForm, TheControlSurfaceReportsItsSizeWindowAndNotices) {
  RasterHost host;
  RasterForm form(host, 230, 105);
  UserControlSurface& surface = form.UserControl();
  EXPECT_EQ(surface.ScaleWidth(), 230);
  EXPECT_EQ(surface.ScaleHeight(), 105);
  EXPECT_EQ(surface.Height(), 1575);
  WindowRect rect;
  host.GetWindowRect(surface.hWnd(), rect);
  EXPECT_EQ(rect.left, 100);
  EXPECT_EQ(rect.top, 100);
  EXPECT_EQ(rect.right, 330);
  EXPECT_EQ(rect.bottom, 205);
  form.SetWindowPosition(10, 20);
  form.SetInnerSize(50, 40);
  host.GetWindowRect(surface.hWnd(), rect);
  EXPECT_EQ(rect.left, 10);
  EXPECT_EQ(rect.right, 60);
  EXPECT_EQ(rect.bottom, 60);
  host.GetWindowRect(12345, rect);
  EXPECT_EQ(rect.right, 0);

  EXPECT_EQ(surface.Font()->Name, kDefaultFontName);
  EXPECT_FALSE(surface.Picture()->HasImage());
  EXPECT_EQ(surface.Picture(), surface.Picture());

  std::vector<std::string> notices;
  form.OnPropertyChanged([&](const std::string& name) { notices.push_back(name); });
  surface.PropertyChanged("BackColor");
  EXPECT_EQ(notices, std::vector<std::string>{"BackColor"});

  // The host's handler gets the very variables and may change them.
  form.OnEvent([](ControlEvent event, const EventArguments& arguments) {
    if (event == ControlEvent::KeyDown) *arguments.KeyCode = 0;
  });
  Integer key = 40, shift = 0;
  EventArguments arguments;
  arguments.KeyCode = &key;
  arguments.Shift = &shift;
  surface.RaiseEvent(ControlEvent::KeyDown, arguments);
  EXPECT_EQ(key, 0);

  host.SetCursorPos(7, 8);
  CursorPoint cursor;
  host.GetCursorPos(cursor);
  EXPECT_EQ(cursor.x, 7);
  EXPECT_EQ(cursor.y, 8);
}

TEST(RasterForm, PictureBoxesKeepTheirPropertiesAndAutoSize) {
  RasterHost host;
  RasterForm form(host, 100, 100);
  RasterPictureBox& a = form.AddPictureBox("a", ImageKeeping::Record);
  RasterPictureBox& b = form.AddPictureBox("b", ImageKeeping::Record);
  EXPECT_EQ(&form.AddPictureBox("a"), &a);
  EXPECT_EQ(form.FindPictureBox("b"), &b);
  EXPECT_EQ(form.FindPictureBox("c"), nullptr);
  EXPECT_NE(a.Font(), b.Font());
  EXPECT_EQ(a.Font()->Name, kDefaultFontName);

  a.SetWidth(30.5f);
  a.SetHeight(12);
  EXPECT_EQ(a.ScaleWidth(), 30.5f);
  EXPECT_EQ(a.ScaleHeight(), 12);
  a.SetAutoSize(kTrue);
  a.SetPicture(Solid(16, 9, 0xFF00FF00));
  EXPECT_EQ(a.Width(), 16);
  EXPECT_EQ(a.ScaleHeight(), 9);
  a.SetPicture(Picture::Empty());  // an empty picture leaves the size
  EXPECT_EQ(a.Width(), 16);
  EXPECT_FALSE(a.Picture()->HasImage());
  a.SetAutoSize(kFalse);
  a.SetPicture(Solid(40, 40, 0xFF00FF00));
  EXPECT_EQ(a.Width(), 16);

  a.SetCurrentX(5);
  a.SetCurrentY(6);
  a.Cls();
  EXPECT_EQ(a.CurrentX(), 0);
  EXPECT_EQ(a.CurrentY(), 0);
}

// A 40 x 30 form with a track, a scrolled list with a boxed row, a thumb with a picture that runs
// off the bottom, and a hidden box over all of them: solid colours only, placed on halves.
void AddLayers(RasterForm& form) {
  Shape& track = form.AddShape("track");
  track.SetLeft(30);
  track.SetTop(0);
  track.SetWidth(10);
  track.SetHeight(30);
  track.SetBackStyle(1);
  track.SetBackColor(0x0000FF);    // red
  track.SetBorderColor(0x00FF00);  // green

  PictureBox& list = form.AddPictureBox("list");
  list.SetLeft(2.5f);  // rounds to 2
  list.SetTop(-10);    // scrolled: rows 10 and on show
  list.SetWidth(20);
  list.SetHeight(100);
  list.SetBackColor(0xFFFFFF);
  list.Cls();
  DeviceContext& dc = list.hDC();
  const Long brush = dc.CreateSolidBrush(0xFF0000);  // blue
  const Long pen = dc.CreatePen(kPenSolid, 1, 0xFF0000);
  dc.SelectObject(brush);
  dc.SelectObject(pen);
  dc.Rectangle(0, 10, 20, 12);

  PictureBox& thumb = form.AddPictureBox("thumb");
  thumb.SetLeft(31.5f);  // rounds to 32
  thumb.SetTop(25);      // runs off the bottom
  thumb.SetWidth(6);
  thumb.SetHeight(10);
  thumb.SetBackColor(0x808080);
  thumb.SetPicture(Solid(3, 3, 0xFFFFFF00));  // yellow, at the thumb's top left

  PictureBox& sizer = form.AddPictureBox("sizer");
  sizer.SetWidth(40);
  sizer.SetHeight(30);
  sizer.SetBackColor(0x00FFFF);
  sizer.SetVisible(kFalse);
}

TEST(RasterForm, TheCompositeLayersBackgroundShapesAndVisibleBoxes) {
  RasterHost host;
  RasterForm form(host, 40, 30);
  AddLayers(form);
  const Image shown = form.Composite();
  ASSERT_EQ(shown.Width, 40);
  ASSERT_EQ(shown.Height, 30);
  const struct {
    int x, y;
    std::uint32_t rgb;
    const char* what;
  } expected[] = {
      {0, 0, 0x000000, "control background left of the list"},
      {1, 15, 0x000000, "control background left of the list"},
      {2, 0, 0x0000FF, "the list's boxed row, canvas row 10"},
      {21, 1, 0x0000FF, "the list's boxed row, its last column"},
      {22, 1, 0x000000, "right of the list"},
      {2, 2, 0xFFFFFF, "the list background"},
      {30, 10, 0x00FF00, "track border"},
      {35, 10, 0xFF0000, "track fill"},
      {39, 29, 0x00FF00, "track border corner"},
      {32, 25, 0xFFFF00, "the thumb's picture"},
      {35, 25, 0x808080, "the thumb's back colour"},
      {37, 29, 0x808080, "the thumb, clipped at the bottom"},
      {38, 26, 0xFF0000, "track fill right of the thumb"},
  };
  for (const auto& e : expected) EXPECT_EQ(shown.At(e.x, e.y), e.rgb) << e.what;

  // A box added later lies over one added earlier.
  form.FindPictureBox("sizer")->SetVisible(kTrue);
  EXPECT_EQ(form.Composite().At(5, 5), 0xFFFF00u);
}

// A frame laid again over the last one (a box moved, shrank, hid or came) is black wherever no box
// lies now, whatever the last frame showed there: each is the frame drawn afresh, at every scale.
TEST(RasterForm, AFrameLaidAgainIsBlackWhereNoBoxLiesNow) {
  RasterHost host;
  RasterForm form(host, 40, 30);
  AddLayers(form);
  PictureBox& list = *form.FindPictureBox("list");
  PictureBox& thumb = *form.FindPictureBox("thumb");
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"the list moved right and down", [&] { list.SetLeft(9), list.SetTop(4); }},
      {"the list narrower", [&] { list.SetWidth(7); }},
      {"the thumb moved over the list", [&] { thumb.SetLeft(12), thumb.SetTop(6); }},
      {"the list hidden", [&] { list.SetVisible(kFalse); }},
      {"the sizer shown", [&] { form.FindPictureBox("sizer")->SetVisible(kTrue); }},
      {"the list back, moved left", [&] { list.SetVisible(kTrue), list.SetLeft(0); }},
  };
  for (const int scale : {1, 2}) {
    form.Composite(scale);
    for (const auto& [what, change] : changes) {
      change();
      EXPECT_TRUE(SamePixels(form.Composite(scale), form.FreshComposite(scale)))
          << what << " at scale " << scale;
    }
  }
}

// A box shows its back colour and its picture under its drawing until the drawing is cleared;
// from then on the clearing colour lies over both, a back colour or picture set later included,
// and only a new clearing changes it.
TEST(RasterForm, AClearedDrawingLiesOverTheBoxsBackColourAndPicture) {
  RasterHost host;
  RasterForm form(host, 20, 10);
  PictureBox& box = form.AddPictureBox("box");
  box.SetWidth(20);
  box.SetHeight(10);
  box.SetBackColor(0x0000FF);
  box.SetPicture(Solid(3, 3, 0xFF00FF00));
  EXPECT_EQ(form.Composite().At(1, 1), 0x00FF00u) << "the picture, never cleared";
  EXPECT_EQ(form.Composite().At(10, 5), 0xFF0000u) << "the back colour, never cleared";
  box.Cls();
  box.SetBackColor(0xFFFFFF);
  box.SetPicture(Solid(5, 5, 0xFFFFFF00));
  for (const int scale : {1, 2}) {
    EXPECT_EQ(form.Composite(scale).At(1, 1), 0xFF0000u) << "at scale " << scale;
    EXPECT_EQ(form.Composite(scale).At(19 * scale, 9 * scale), 0xFF0000u) << "at scale " << scale;
    EXPECT_TRUE(SamePixels(form.Composite(scale), form.FreshComposite(scale)));
  }
  box.Cls();
  EXPECT_EQ(form.Composite().At(10, 5), 0xFFFFFFu);
}

// Places, sizes, clipping and the shapes' one-pixel borders are the control's pixels at every
// device scale: solid colours show as the scale-1 frame with each pixel a square.
TEST(RasterForm, AtADeviceScaleEachPixelOfSolidColourIsASquare) {
  RasterHost host;
  RasterForm form(host, 40, 30);
  AddLayers(form);
  const Image plain = form.Composite();
  for (const int scale : {2, 3, kMostDeviceScale}) {
    EXPECT_TRUE(SamePixels(form.Composite(scale), Enlarged(plain, scale))) << "scale " << scale;
    EXPECT_TRUE(SamePixels(form.FreshComposite(scale), Enlarged(plain, scale)))
        << "scale " << scale;
  }
}

TEST(RasterForm, ADeviceScaleOutsideItsBoundsIsRefusedAndTheKeptFrameStays) {
  RasterHost host;
  RasterForm form(host, 40, 30);
  AddLayers(form);
  const Image before = form.Composite(2);
  for (const int scale : {kLeastDeviceScale - 1, kMostDeviceScale + 1, -2}) {
    EXPECT_THROW(form.Composite(scale), std::invalid_argument) << scale;
    EXPECT_THROW(form.FreshComposite(scale), std::invalid_argument) << scale;
  }
  EXPECT_TRUE(SamePixels(form.Composite(2), before));
}

// A picture shown at a device scale is scaled with the filter every host shares: a black and a
// white pixel side by side blend across their edge instead of showing as blocks, while at scale 1
// the copy is exact.
TEST(RasterForm, PicturesAtADeviceScaleAreScaledWithTheSharedFilter) {
  static_assert(kDeviceScaleFilter == PictureFilter::Bilinear);
  RasterHost host;
  RasterForm form(host, 2, 1);
  PictureBox& box = form.AddPictureBox("box");
  box.SetWidth(2);
  box.SetHeight(1);
  box.SetPicture(
      RasterPicture::FromPixels(2, 1, std::vector<std::uint32_t>{0xFF000000, 0xFFFFFFFF}));
  const Image plain = form.Composite();
  EXPECT_EQ(plain.Pixels, (std::vector<std::uint32_t>{0x000000, 0xFFFFFF}));
  // Device pixel centres at 0.25, 0.75, 1.25 and 1.75 picture pixels: a quarter and three
  // quarters of the way between the two pixel centres for the middle two.
  const Image scaled = form.Composite(2);
  ASSERT_EQ(scaled.Width, 4);
  const int expected_grey[] = {0x00, 0x40, 0xBF, 0xFF};
  for (int x = 0; x < 4; ++x) {
    for (int y = 0; y < 2; ++y) {
      EXPECT_NEAR(int(scaled.At(x, y) & 0xFF), expected_grey[x], 1) << x << ", " << y;
    }
  }
}

// Text is laid out in the control's pixels as always and drawn at the device's resolution: its
// ink lies where the scale-1 ink lies, and its edges are not those of the scale-1 pixels enlarged.
TEST(RasterForm, TextAtADeviceScaleIsDrawnAfreshWhereItLiesAtScaleOne) {
  RasterHost host;
  RasterForm form(host, 120, 20);
  PictureBox& box = form.AddPictureBox("box");
  box.SetWidth(120);
  box.SetHeight(20);
  box.SetBackColor(0xFFFFFF);
  box.Cls();
  box.SetForeColor(0x000000);
  box.Print(u"Wavy ink");
  const Image plain = form.Composite();
  const Image scaled = form.Composite(2);
  EXPECT_FALSE(SamePixels(scaled, Enlarged(plain, 2)));
  const int plain_left = FirstInkColumn(plain, 0xFFFFFF, 0, plain.Height);
  ASSERT_GE(plain_left, 0);
  EXPECT_NEAR(FirstInkColumn(scaled, 0xFFFFFF, 0, scaled.Height), 2 * plain_left, 2);
}

}  // namespace
}  // namespace clb::raster
