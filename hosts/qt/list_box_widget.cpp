// The widget behind ListBoxWidget. Its state holds the built-in host's form and surfaces, this
// host's services and the input router; the widget turns Qt's events into the router's calls,
// each inside a guard that reports a run-time error through a signal and goes on, and after each
// it shows the change.
//
// Showing: the form composes the control at its inner size, rasterizing from the list canvas
// only the rows in view. The new frame is compared with the one on screen and only the rectangle
// that holds the differences is given to Qt to repaint; paintEvent paints from the kept frame
// through an image that views its pixels, without copying them. Calls an application makes
// through control() are shown from a zero-time timer, so a burst of calls costs one frame.
#include "clb/hosts/qt/list_box_widget.h"

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include "clb/control/design.h"
#include "clb/core/failure.h"
#include "clb/hosts/desktop/desktop_site.h"
#include "clb/hosts/desktop/frame_change.h"
#include "clb/hosts/desktop/input_router.h"
#include "clb/hosts/qt/accessible.h"
#include "clb/hosts/qt/key_codes.h"
#include "clb/hosts/qt/property_values.h"
#include "clb/hosts/qt/qt_services.h"

namespace clb::qt {
using desktop::InputRouter;
namespace {

// Paints the part `area` of a frame of the built-in host, through a view of its pixels.
void PaintFrame(QPainter& painter, const raster::Image& frame, const QRect& area) {
  if (frame.Width <= 0 || frame.Height <= 0) return;
  const QImage view(reinterpret_cast<const uchar*>(frame.Pixels.data()), frame.Width, frame.Height,
                    qsizetype(frame.Width) * 4, QImage::Format_RGB32);
  painter.drawImage(area, view, area);
}

QRect ToQRect(const desktop::PixelRect& rect) {
  return QRect(rect.x, rect.y, rect.width, rect.height);
}

}  // namespace

struct ListBoxWidget::State {
  explicit State(ListBoxWidget& owner) : widget(owner) {}

  ListBoxWidget& widget;
  raster::RasterHost pictures;
  raster::RasterForm form{pictures, kPlacementWidth, kPlacementHeight};
  QtServices services{pictures};
  desktop::DesktopSite site{form, services};
  std::unique_ptr<CustomListBox> control;
  std::unique_ptr<InputRouter> router;
  std::unique_ptr<ListAccessibility> accessibility;  // what a screen reader reads of the list
  Subscription event_relay;
  Subscription selection_relay;
  Subscription property_relay;
  raster::Image shown;
  QTimer show_soon;

  void Report(const std::string& message) {
    emit widget.inputError(QString::fromStdString(message));
  }

  void Show() {
    show_soon.stop();
    if (accessibility) accessibility->Sync();
    raster::Image next;
    try {
      next = form.Composite();
    } catch (...) {
      Report(FailureText(std::current_exception()));
      return;
    }
    if (next.Width != shown.Width || next.Height != shown.Height) {
      widget.update();
    } else if (const auto changed = desktop::ChangedRect(shown, next)) {
      widget.update(ToQRect(*changed));
    }
    shown = std::move(next);
  }

  // One piece of the user's input: a failure stops it and is reported, and what it had changed
  // by then is shown.
  template <typename F>
  void Deliver(F&& input) {
    try {
      input(*router);
    } catch (...) {
      Report(FailureText(std::current_exception()));
    }
    Show();
  }

  // The control's events go out as the widget's signals, with the very variables it raised.
  void RelayEvent(ControlEvent event, const EventArguments& a) {
    switch (event) {
      case ControlEvent::Click:
        emit widget.click();
        break;
      case ControlEvent::DblClick:
        emit widget.dblClick();
        break;
      case ControlEvent::KeyDown:
        emit widget.keyDown(*a.KeyCode, *a.Shift);
        break;
      case ControlEvent::KeyPress:
        emit widget.keyPress(*a.KeyAscii);
        break;
      case ControlEvent::KeyUp:
        emit widget.keyUp(*a.KeyCode, *a.Shift);
        break;
      case ControlEvent::MouseDown:
        emit widget.mouseDown(*a.Button, *a.Shift, *a.x, *a.y);
        break;
      case ControlEvent::MouseMove:
        emit widget.mouseMove(*a.Button, *a.Shift, *a.x, *a.y);
        break;
      case ControlEvent::MouseUp:
        emit widget.mouseUp(*a.Button, *a.Shift, *a.x, *a.y);
        break;
    }
  }

  // The control's window is the widget, while it is shown.
  bool WindowRectOf(Long hWnd, WindowRect& rect) {
    if (hWnd != form.Surface().hWnd() || !widget.isVisible()) return false;
    const QPoint origin = widget.mapToGlobal(QPoint(0, 0));
    rect = WindowRect{Long(origin.x()), Long(origin.y()), Long(origin.x() + widget.width()),
                      Long(origin.y() + widget.height())};
    return true;
  }

  template <typename Make>
  void Start(Make&& start) {
    control = start(site);
    router = std::make_unique<InputRouter>(*control, form, site.Boxes());
    accessibility = std::make_unique<ListAccessibility>(widget, *control);
    event_relay = form.OnEvent([this](ControlEvent event, const EventArguments& arguments) {
      RelayEvent(event, arguments);
    });
    property_relay = form.OnPropertyChanged([this](const std::string& name) {
      emit widget.propertyChanged(QString::fromStdString(name));
    });
    selection_relay = control->OnSelectionChanged([this](Integer old_index, Integer new_index) {
      emit widget.selectionChanged(old_index, new_index);
    });
    services.SetWindowLookup(
        [this](Long hWnd, WindowRect& rect) { return WindowRectOf(hWnd, rect); });
    show_soon.setSingleShot(true);
    show_soon.setInterval(0);
    QObject::connect(&show_soon, &QTimer::timeout, &widget, [this] { Show(); });
    widget.setFocusPolicy(Qt::StrongFocus);
    widget.setMouseTracking(true);
    widget.setAttribute(Qt::WA_OpaquePaintEvent);
    widget.resize(widget.sizeHint());
    Show();
  }
};

ListBoxWidget::ListBoxWidget(QWidget* parent)
    : QWidget(parent), state_(std::make_unique<State>(*this)) {
  state_->Start([](ControlSite& site) { return CustomListBox::PlaceNew(site); });
}

ListBoxWidget::ListBoxWidget(PropertyBag& settings, QWidget* parent)
    : QWidget(parent), state_(std::make_unique<State>(*this)) {
  state_->Start([&](ControlSite& site) { return CustomListBox::Restore(site, settings); });
}

ListBoxWidget::~ListBoxWidget() {
  state_->services.SetWindowLookup(nullptr);
  state_->event_relay.Remove();
  state_->selection_relay.Remove();
  state_->property_relay.Remove();
  state_->accessibility.reset();
  state_->router.reset();
  state_->control.reset();
}

CustomListBox& ListBoxWidget::control() {
  state_->show_soon.start();
  return *state_->control;
}

void ListBoxWidget::Refresh() {
  state_->Show();
}

Subscription ListBoxWidget::OnEvent(std::function<void(ControlEvent, const EventArguments&)> sink) {
  return state_->form.OnEvent(std::move(sink));
}

Subscription ListBoxWidget::OnPropertyChanged(std::function<void(const std::string&)> sink) {
  return state_->form.OnPropertyChanged(std::move(sink));
}

HostServices& ListBoxWidget::Services() {
  return state_->services;
}

raster::RasterForm& ListBoxWidget::Form() {
  return state_->form;
}

const raster::Image& ListBoxWidget::Shown() const {
  return state_->shown;
}

bool ListBoxWidget::graphical() const {
  return IsTrue(state_->control->Graphical());
}

void ListBoxWidget::setGraphical(bool on) {
  control().SetGraphical(on);
}

QImage ListBoxWidget::picture() const {
  return ToQImage(state_->control->Picture());
}

void ListBoxWidget::setPicture(const QImage& image) {
  control().SetPicture(FromQImage(image));
}

QFont ListBoxWidget::fontInfo() const {
  return ToQFont(state_->control->FontInfo());
}

void ListBoxWidget::setFontInfo(const QFont& font) {
  FontRef object = state_->services.NewFont();
  CopyQFont(font, *object);
  control().SetFontInfo(object);
}

QColor ListBoxWidget::selBoxColor() const {
  return ToQColor(state_->control->SelBoxColor());
}

void ListBoxWidget::setSelBoxColor(const QColor& colour) {
  control().SetSelBoxColor(FromQColor(colour));
}

QColor ListBoxWidget::foreColor() const {
  return ToQColor(state_->control->ForeColor());
}

void ListBoxWidget::setForeColor(const QColor& colour) {
  control().SetForeColor(FromQColor(colour));
}

QColor ListBoxWidget::scrollBarBorderColor() const {
  return ToQColor(state_->control->ScrollBarBorderColor());
}

void ListBoxWidget::setScrollBarBorderColor(const QColor& colour) {
  control().SetScrollBarBorderColor(FromQColor(colour));
}

QColor ListBoxWidget::scrollBarBackColor() const {
  return ToQColor(state_->control->ScrollBarBackColor());
}

void ListBoxWidget::setScrollBarBackColor(const QColor& colour) {
  control().SetScrollBarBackColor(FromQColor(colour));
}

QColor ListBoxWidget::backColor() const {
  return ToQColor(state_->control->BackColor());
}

void ListBoxWidget::setBackColor(const QColor& colour) {
  control().SetBackColor(FromQColor(colour));
}

bool ListBoxWidget::sorted() const {
  return IsTrue(state_->control->Sorted());
}

void ListBoxWidget::setSorted(bool on) {
  control().SetSorted(on);
}

QSize ListBoxWidget::sizeHint() const {
  return QSize(int(kPlacementWidth), int(kPlacementHeight));
}

void ListBoxWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  PaintFrame(painter, state_->shown, event->rect());
}

void ListBoxWidget::resizeEvent(QResizeEvent*) {
  State& state = *state_;
  const Single width = Single(this->width());
  const Single height = Single(this->height());
  if (width == state.form.Surface().ScaleWidth() && height == state.form.Surface().ScaleHeight()) {
    return;
  }
  state.form.SetInnerSize(width, height);
  state.Deliver([&](InputRouter&) { state.control->Resize(); });
}

void ListBoxWidget::mousePressEvent(QMouseEvent* event) {
  const Integer button = ButtonsOf(event->button());
  if (button == 0) return;
  const QPointF place = event->position();
  const Integer shift = ShiftOf(event->modifiers());
  state_->Deliver([&](InputRouter& r) { r.Press(place.x(), place.y(), button, shift); });
}

// Qt gives the second press of a double click as this event alone: it is a press first.
void ListBoxWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  if (ButtonsOf(event->button()) == 0) return;
  mousePressEvent(event);
  const QPointF place = event->position();
  state_->Deliver([&](InputRouter& r) { r.DoublePress(place.x(), place.y()); });
}

void ListBoxWidget::mouseReleaseEvent(QMouseEvent* event) {
  const Integer button = ButtonsOf(event->button());
  if (button == 0) return;
  const QPointF place = event->position();
  const Integer shift = ShiftOf(event->modifiers());
  const Integer still_held = Integer(ButtonsOf(event->buttons()) & ~button);
  state_->Deliver(
      [&](InputRouter& r) { r.Release(place.x(), place.y(), button, shift, still_held); });
}

void ListBoxWidget::mouseMoveEvent(QMouseEvent* event) {
  const QPointF place = event->position();
  const Integer held = ButtonsOf(event->buttons());
  const Integer shift = ShiftOf(event->modifiers());
  state_->Deliver([&](InputRouter& r) { r.Move(place.x(), place.y(), held, shift); });
}

void ListBoxWidget::keyPressEvent(QKeyEvent* event) {
  const Integer key_code = KeyCodeOf(event->key(), event->modifiers());
  const Integer key_ascii = KeyAsciiOf(event->key(), event->modifiers(), event->text());
  const Integer shift = ShiftOf(event->modifiers());
  if (key_code != 0) state_->Deliver([&](InputRouter& r) { r.KeyDown(key_code, shift); });
  if (key_ascii != 0) state_->Deliver([&](InputRouter& r) { r.KeyPress(key_ascii); });
}

// A key held down repeats its press alone, as on other desktops: Qt's repeated releases are
// dropped.
void ListBoxWidget::keyReleaseEvent(QKeyEvent* event) {
  if (event->isAutoRepeat()) return;
  const Integer key_code = KeyCodeOf(event->key(), event->modifiers());
  const Integer shift = ShiftOf(event->modifiers());
  if (key_code != 0) state_->Deliver([&](InputRouter& r) { r.KeyUp(key_code, shift); });
}

// Tab and Backtab, which Qt spends on moving the focus before any key handler sees them, reach
// the control first; then the focus moves on as usual.
bool ListBoxWidget::event(QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      keyPressEvent(key);
      focusNextPrevChild(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
      return true;
    }
  }
  return QWidget::event(event);
}

}  // namespace clb::qt
