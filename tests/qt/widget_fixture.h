// A Qt widget shown alone in a window, holding 20 rows, and what the tests of the widget ask of
// it: Qt run until it has painted, the places of rows and of the thumb, and the window's pixels
// checked against the built-in host's frame of the same control.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <cstdint>
#include <string>
#include <vector>

#include "clb/hosts/qt/list_box_widget.h"

namespace clb::qt {

// The widget with the rectangles Qt asked it to paint.
class RecordingWidget : public ListBoxWidget {
 public:
  std::vector<QRect> painted;

 protected:
  void paintEvent(QPaintEvent* event) override {
    painted.push_back(event->rect());
    ListBoxWidget::paintEvent(event);
  }
};

// A widget alone in a window at (200, 150), holding 20 rows, so that the list scrolls.
class ShownWidget : public ::testing::Test {
 protected:
  void SetUp() override {
    widget_.move(200, 150);
    widget_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget_));
    for (int i = 0; i < 20; ++i) {
      widget_.control().AddItem(u"Item " + std::u16string(1, char16_t(u'A' + i)));
    }
    Settle();
  }

  // Runs Qt until the updates asked for are painted.
  void Settle() {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
    }
  }

  Long Row() { return widget_.control().State().RowHeight; }
  raster::RasterPictureBox& Box(const char* name) { return *widget_.Form().FindPictureBox(name); }
  QPoint ThumbMiddle() {
    raster::RasterPictureBox& thumb = Box("ScrollBox");
    return QPoint(int(thumb.Left()) + 2, int(thumb.Top() + thumb.Height() / 2));
  }
  QPoint RowMiddle(int index) { return QPoint(20, int(index * Row() + Row() / 2)); }

  // What the window holds now, against the built-in host's frame of the same control drawn
  // afresh at that device scale; the first differing pixel is named.
  void ExpectOnScreenAsComposed(const std::string& step, int scale = 1) {
    Settle();
    // The screen's grab is in logical pixels under a scale factor: there the widget is grabbed,
    // painted at its device pixel ratio.
    const QPixmap grabbed =
        scale == 1 ? widget_.screen()->grabWindow(widget_.winId()) : widget_.grab();
    const QImage screen = grabbed.toImage().convertToFormat(QImage::Format_RGB32);
    const raster::Image composed = widget_.Form().FreshComposite(scale);
    ASSERT_EQ(screen.width(), composed.Width) << step;
    ASSERT_EQ(screen.height(), composed.Height) << step;
    for (int y = 0; y < composed.Height; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(screen.constScanLine(y));
      for (int x = 0; x < composed.Width; ++x) {
        ASSERT_EQ(row[x] & 0xFFFFFFu, composed.At(x, y)) << step << " at " << x << ", " << y;
      }
    }
  }

  RecordingWidget widget_;
};

}  // namespace clb::qt
