// The GTK host on a HiDPI display: run with GDK_SCALE=2, the widget shows the control in twice as
// many pixels each way, and what the window holds is, pixel for pixel, what the scripted host
// writes with `png FILE 2` for the same control: drawn at that resolution, not the scale-1 frame
// enlarged. Input stays in the control's pixels. Every suite here is named ScaledDisplay..., and
// runs only on a display of scale 2.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "clb/control/CustomListBox.h"
#include "clb/core/text_encoding.h"
#include "clb/hosts/gtk/gtk_host.h"
#include "clb/hosts/raster/picture_io.h"
#include "tests/gtk/display_support.h"
#include "tests/painting_support.h"

namespace clb::gtk {
namespace {

namespace fs = std::filesystem;

constexpr int kScale = 2;

// The frame a png line of the scripted host wrote, as 0x00RRGGBB pixels.
raster::Image ReadFrame(const std::string& path) {
  const raster::RasterPictureRef picture = raster::ReadPictureFile(path);
  raster::Image image;
  image.Width = picture->Width();
  image.Height = picture->Height();
  for (const std::uint32_t pixel : picture->Pixels()) image.Pixels.push_back(pixel & 0xFFFFFF);
  return image;
}

// What the window shows of the widget, in device pixels.
raster::Image WindowPixels(GtkWidget* widget) {
  GtkAllocation area;
  gtk_widget_get_allocation(widget, &area);
  GdkPixbuf* pixbuf =
      gdk_pixbuf_get_from_window(gtk_widget_get_window(widget), 0, 0, area.width, area.height);
  raster::Image image;
  if (!pixbuf) return image;
  image.Width = gdk_pixbuf_get_width(pixbuf);
  image.Height = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* data = gdk_pixbuf_read_pixels(pixbuf);
  for (int y = 0; y < image.Height; ++y) {
    for (int x = 0; x < image.Width; ++x) {
      const guchar* p = data + std::size_t(y) * stride + std::size_t(x) * channels;
      image.Pixels.push_back(std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2]);
    }
  }
  g_object_unref(pixbuf);
  return image;
}

// The scripted host's frames of the same control at scale 1 and at scale 2.
struct ShellFrames {
  raster::Image plain, scaled;
};

ShellFrames RunShell(const std::string& setup) {
  const fs::path dir = fs::temp_directory_path() / ("clb_scaled_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string script = (dir / "frames.clb").string();
  std::ofstream(script) << setup << "png plain.png\npng scaled.png " << kScale << "\n";
  const std::string command =
      "cd '" + dir.string() + "' && '" CLB_SHELL_PATH "' '" + script + "' > /dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  ShellFrames frames{ReadFrame((dir / "plain.png").string()),
                     ReadFrame((dir / "scaled.png").string())};
  fs::remove_all(dir);
  return frames;
}

// A host widget alone in a window, shown at the display's scale.
class ScaledDisplayWidget : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    host_ = std::make_unique<GtkListBoxHost>();
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_move(GTK_WINDOW(window_), 40, 40);
    gtk_container_add(GTK_CONTAINER(window_), host_->Widget());
    gtk_widget_show_all(window_);
    ASSERT_TRUE(RunUntil([&] { return gtk_widget_get_mapped(host_->Widget()); }));
    ASSERT_EQ(gtk_widget_get_scale_factor(host_->Widget()), kScale)
        << "these tests run under GDK_SCALE=" << kScale;
  }
  void TearDown() override {
    host_.reset();
    if (window_) gtk_widget_destroy(window_);
  }

  // The window's pixels once the widget has painted the control's latest frame.
  raster::Image Painted() {
    host_->Refresh();
    raster::Image painted;
    RunUntil([&] {
      painted = WindowPixels(host_->Widget());
      return painted.Pixels == host_->Shown().Pixels;
    });
    return painted;
  }

  std::unique_ptr<GtkListBoxHost> host_;
  GtkWidget* window_ = nullptr;
};

// A list that scrolls, with a row selected below the first view: text, the selection box, the
// moved list and the thumb all show.
TEST_F(ScaledDisplayWidget, TheWindowShowsTheControlAsTheBuiltInHostDrawsItAtThatScale) {
  std::string setup = "new\n";
  for (const char* text : {"Apple", "Banana", "Cherry", "Damson", "Elderberry", "Fig", "Grape",
                           "Huckleberry", "Kiwi", "Lime"}) {
    host_->control().AddItem(Utf16FromWtf8(text));
    setup += "call AddItem \"" + std::string(text) + "\"\n";
  }
  host_->control().SetListindex(8);
  setup += "select 8\n";

  const raster::Image painted = Painted();
  const ShellFrames shell = RunShell(setup);
  EXPECT_EQ(host_->Form().Surface().ScaleWidth(), kPlacementWidth);
  ASSERT_EQ(painted.Width, int(kPlacementWidth) * kScale);
  ASSERT_EQ(painted.Height, int(kPlacementHeight) * kScale);
  EXPECT_TRUE(SamePixels(painted, shell.scaled));
  EXPECT_FALSE(SamePixels(painted, Enlarged(shell.plain, kScale)));
}

// GDK gives input in logical pixels, which are the control's: a press lands on the row under it.
TEST_F(ScaledDisplayWidget, APressSelectsTheRowUnderItInTheControlsPixels) {
  for (int i = 0; i < 5; ++i) host_->control().AddItem(u"Row");
  const Long row = host_->control().State().RowHeight;
  SendButton(host_->Widget(), GDK_BUTTON_PRESS, 20, double(3 * row + row / 2));
  EXPECT_EQ(host_->control().Listindex(), 3);
  // The selection box fills the row's band of device pixels.
  const raster::Image painted = Painted();
  for (const int y : {int(3 * row) * kScale, int(4 * row) * kScale - 1}) {
    EXPECT_EQ(painted.At(150 * kScale, y), 0x00C0C0u) << "device row " << y;
  }
}

}  // namespace
}  // namespace clb::gtk
