// The yield is one pass of Qt's event loop, bounded, because a nested drag selection runs inside
// it and must come back while the pointer keeps moving. With nothing pending it sleeps until an
// event comes or a short timer ends the wait, because the drag pause yields over and over until
// its time is up and would otherwise keep a core busy all the while.
#include "clb/hosts/qt/qt_services.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QTimer>

namespace clb::qt {

void QtServices::DoEvents() {
  if (!QCoreApplication::instance()) return;
  // Wakes the loop should no event come meanwhile.
  QTimer wake;
  wake.setSingleShot(true);
  wake.start(desktop::kYieldWaitMilliseconds);
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void QtServices::GetCursorPos(CursorPoint& point) {
  const QPoint place = QCursor::pos();
  point = CursorPoint{Long(place.x()), Long(place.y())};
}

}  // namespace clb::qt
