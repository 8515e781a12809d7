// The Qt widget on a screen of two device pixels to a pixel, and of one and a half: the frame is
// composed in device pixels, at 2 it is the window's pixels one for one, and input stays in the
// control's pixels. Run with QT_SCALE_FACTOR set, as the test list does.
#include <gtest/gtest.h>

#include <QTest>

#include "tests/qt/widget_fixture.h"

namespace clb::qt {
namespace {

class QtScaledWidget : public ShownWidget {};

TEST_F(QtScaledWidget, TheWindowShowsTheBuiltInHostsFrameAtScaleTwo) {
  ASSERT_EQ(widget_.devicePixelRatioF(), 2.0) << "run with QT_SCALE_FACTOR=2";
  EXPECT_EQ(widget_.Shown().Width, 2 * widget_.width());
  ExpectOnScreenAsComposed("fill", 2);
  QTest::mouseClick(&widget_, Qt::LeftButton, {}, RowMiddle(3));
  EXPECT_EQ(widget_.control().Listindex(), 3) << "presses are in the control's pixels";
  ExpectOnScreenAsComposed("click", 2);
  widget_.painted.clear();
  QTest::keyClick(&widget_, Qt::Key_Down);
  Settle();
  // Only the two rows the selection left and reached are repainted, in the widget's pixels.
  ASSERT_FALSE(widget_.painted.empty());
  const QRect rows(0, int(3 * Row()), int(Box("TheList").Width()), int(2 * Row()));
  for (const QRect& rect : widget_.painted) EXPECT_TRUE(rows.contains(rect)) << rect.y();
  ExpectOnScreenAsComposed("Down", 2);
}

// Qt scales the frame down from the next whole scale to the screen's device pixels.
TEST_F(QtScaledWidget, AFractionalRatioIsComposedAtTheNextWholeScale) {
  ASSERT_EQ(widget_.devicePixelRatioF(), 1.5) << "run with QT_SCALE_FACTOR=1.5";
  EXPECT_EQ(widget_.Shown().Width, 2 * widget_.width());
  EXPECT_EQ(widget_.Shown().Height, 2 * widget_.height());
  QTest::mouseClick(&widget_, Qt::LeftButton, {}, RowMiddle(3));
  EXPECT_EQ(widget_.control().Listindex(), 3);
  const QImage grabbed = widget_.grab().toImage();
  EXPECT_EQ(grabbed.width(), int(std::ceil(1.5 * widget_.width())));
}

}  // namespace
}  // namespace clb::qt
