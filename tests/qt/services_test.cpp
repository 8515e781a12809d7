// The Qt host's own services: the yield, which must come back and must not spin while a pause
// waits, and the cursor, read from Qt.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCursor>
#include <QTimer>

#include "clb/control/CustomListBox.h"
#include "clb/hosts/qt/qt_services.h"

namespace clb::qt {
namespace {

class QtServicesTest : public ::testing::Test {
 protected:
  void SetUp() override { QCoreApplication::processEvents(); }
  raster::RasterHost pictures_;
  QtServices services_{pictures_};
};

TEST_F(QtServicesTest, DoEventsRunsWhatIsPendingAndComesBack) {
  int once = 0;
  QTimer::singleShot(0, [&] { ++once; });
  // A timer that is always due again cannot keep the yield from returning.
  int always = 0;
  QTimer again;
  QObject::connect(&again, &QTimer::timeout, [&] { ++always; });
  again.start(0);
  services_.DoEvents();
  services_.DoEvents();
  again.stop();
  EXPECT_EQ(once, 1);
  EXPECT_GE(always, 1);
  EXPECT_LE(always, 2);
}

// The Qt services with each yield counted.
class CountedYields : public QtServices {
 public:
  using QtServices::QtServices;
  void DoEvents() override {
    ++yields;
    QtServices::DoEvents();
  }
  int yields = 0;
};

TEST_F(QtServicesTest, APauseWithNothingPendingSleepsBetweenItsYields) {
  CountedYields counted(pictures_);
  // A drag pause of a tenth of a second: each yield waits for an event that does not come.
  Pause(counted, 0.1);
  EXPECT_GE(counted.yields, 1);
  EXPECT_LE(counted.yields, 2 * int(100 / desktop::kYieldWaitMilliseconds));
}

TEST_F(QtServicesTest, AYieldWithNothingPendingStillRunsAnEventThatComes) {
  int ran = 0;
  QTimer::singleShot(1, [&] { ++ran; });
  services_.DoEvents();
  EXPECT_EQ(ran, 1);
}

TEST_F(QtServicesTest, CursorIsQtsCursorOnTheScreen) {
  for (const QPoint place : {QPoint(321, 123), QPoint(7, 600)}) {
    QCursor::setPos(place);
    CursorPoint cursor;
    services_.GetCursorPos(cursor);
    EXPECT_EQ(cursor.x, place.x());
    EXPECT_EQ(cursor.y, place.y());
  }
}

}  // namespace
}  // namespace clb::qt
