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
//
// HiDPI: the frame is composed at the widget's device pixel ratio, in device pixels, and painted
// one for one onto the window's device pixels, so text and pictures show at the screen's own
// resolution and not as an enlarged copy. The built-in host draws at whole scales only: a
// fractional ratio is composed at the next whole scale and Qt scales the frame down, which keeps
// it sharp where scaling up would blur it. Everything else stays in the control's pixels, which
// are Qt's logical pixels: sizes, places and the input's coordinates. A new ratio (the window
// moved to another screen) shows the control afresh.
//
// The desktop conveniences sit behind the router, so wheel and key events go to them and they
// hand the keys on. The focus rect needs room of its own: while it is on, the control lies inset
// by the rect's margin, and every place, size and screen rectangle is shifted by that margin.
#include "clb/hosts/qt/list_box_widget.h"

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "clb/control/design.h"
#include "clb/core/failure.h"
#include "clb/hosts/desktop/conveniences.h"
#include "clb/hosts/desktop/desktop_site.h"
#include "clb/hosts/desktop/frame_change.h"
#include "clb/hosts/desktop/input_router.h"
#include "clb/hosts/qt/accessible.h"
#include "clb/hosts/qt/key_codes.h"
#include "clb/hosts/qt/property_values.h"
#include "clb/hosts/qt/qt_services.h"

namespace clb::qt {
using desktop::Conveniences;
using desktop::InputRouter;
namespace {

// Paints the part `area` (in the widget's pixels) of a frame of the built-in host composed at
// `scale` and placed at `origin`, through a view of its pixels.
void PaintFrame(QPainter& painter, const raster::Image& frame, int scale, QPoint origin,
                const QRect& area) {
  if (frame.Width <= 0 || frame.Height <= 0) return;
  const QImage view(reinterpret_cast<const uchar*>(frame.Pixels.data()), frame.Width, frame.Height,
                    qsizetype(frame.Width) * 4, QImage::Format_RGB32);
  const QRect target = area & QRect(origin, QSize(frame.Width / scale, frame.Height / scale));
  if (target.isEmpty()) return;
  const QRectF source(QPointF(target.topLeft() - origin) * scale, QSizeF(target.size()) * scale);
  // A fractional ratio has fewer device pixels than the frame: Qt scales it down smoothly.
  if (painter.device()->devicePixelRatioF() != qreal(scale)) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
  }
  painter.drawImage(QRectF(target), view, source);
}

// The style's focus rect around the whole widget, the margin's background under it.
void PaintFocusMargin(QPainter& painter, QWidget& widget, bool focused) {
  painter.fillRect(widget.rect(), widget.palette().window());
  if (!focused) return;
  QStyleOptionFocusRect option;
  option.initFrom(&widget);
  option.backgroundColor = widget.palette().window().color();
  // Some styles draw the rect only after the keyboard moved the focus; this one shows whenever
  // the widget has the keyboard, however it came.
  option.state |= QStyle::State_KeyboardFocusChange;
  widget.style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, &widget);
}

// The margin the focus rect is drawn in: the style's focus frame margin, and a pixel at least.
int FocusMarginOf(const QWidget& widget) {
  const QStyle* style = widget.style();
  return std::max({style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &widget),
                   style->pixelMetric(QStyle::PM_FocusFrameVMargin, nullptr, &widget), 1});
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
  std::unique_ptr<Conveniences> conveniences;
  // The room kept around the control for the focus rect; 0 while the rect is off.
  int margin = 0;
  int shown_scale = 1;  // device pixels per control pixel in `shown`
  std::unique_ptr<ListAccessibility> accessibility;  // what a screen reader reads of the list
  Subscription event_relay;
  Subscription selection_relay;
  Subscription property_relay;
  raster::Image shown;
  QTimer show_soon;

  void Report(const std::string& message) {
    emit widget.inputError(QString::fromStdString(message));
  }

  int Scale() const { return desktop::DeviceScaleOf(widget.devicePixelRatioF()); }

  void Show() {
    show_soon.stop();
    if (accessibility) accessibility->Sync();
    const int scale = Scale();
    raster::Image next;
    try {
      next = form.Composite(scale);
    } catch (...) {
      Report(FailureText(std::current_exception()));
      return;
    }
    if (scale != shown_scale || next.Width != shown.Width || next.Height != shown.Height) {
      widget.update();
    } else if (const auto changed = desktop::ChangedRect(shown, next)) {
      widget.update(WidgetRectOf(*changed, scale));
    }
    shown = std::move(next);
    shown_scale = scale;
  }

  // Where device pixels of the frame lie in the widget's pixels, whole pixels round them.
  QRect WidgetRectOf(const desktop::PixelRect& device, int scale) const {
    const int x0 = device.x / scale, y0 = device.y / scale;
    const int x1 = (device.x + device.width + scale - 1) / scale;
    const int y1 = (device.y + device.height + scale - 1) / scale;
    return QRect(x0 + margin, y0 + margin, x1 - x0, y1 - y0);
  }

  // The control's size: the widget's, less the focus rect's margin on every side.
  void FitControl() {
    const Single width = Single(std::max(widget.width() - 2 * margin, 1));
    const Single height = Single(std::max(widget.height() - 2 * margin, 1));
    if (width == form.Surface().ScaleWidth() && height == form.Surface().ScaleHeight()) return;
    form.SetInnerSize(width, height);
    Deliver([&](InputRouter&) { control->Resize(); });
  }

  // A place in the widget as a place in the control's pixels.
  QPointF ControlPlace(QPointF place) const { return place - QPointF(margin, margin); }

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
    const QPoint origin = widget.mapToGlobal(QPoint(margin, margin));
    rect = WindowRect{Long(origin.x()), Long(origin.y()),
                      Long(origin.x() + widget.width() - 2 * margin),
                      Long(origin.y() + widget.height() - 2 * margin)};
    return true;
  }

  template <typename Make>
  void Start(Make&& start) {
    control = start(site);
    router = std::make_unique<InputRouter>(*control, form, site.Boxes());
    conveniences = std::make_unique<Conveniences>(*router, *control, form, services);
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
  state_->conveniences.reset();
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
  const int margin = 2 * state_->margin;
  return QSize(int(kPlacementWidth) + margin, int(kPlacementHeight) + margin);
}

void ListBoxWidget::SetWheelScrolling(bool on) {
  state_->conveniences->Options().wheel = on;
}

void ListBoxWidget::SetPageKeys(bool on) {
  state_->conveniences->Options().page_keys = on;
}

void ListBoxWidget::SetTypeAhead(bool on) {
  state_->conveniences->Options().type_ahead = on;
}

void ListBoxWidget::SetFirstSelectionByArrows(bool on) {
  state_->conveniences->Options().first_selection = on;
}

// The control gives up the margin on every side, or takes it back, at once; the layout then
// learns of the new size hint.
void ListBoxWidget::SetFocusRing(bool on) {
  const int margin = on ? FocusMarginOf(*this) : 0;
  if (margin == state_->margin) return;
  state_->margin = margin;
  state_->FitControl();
  updateGeometry();
  update();
}

// A ratio that changed without word (the scale shown is not the widget's) is shown afresh first.
void ListBoxWidget::paintEvent(QPaintEvent* event) {
  State& state = *state_;
  if (state.Scale() != state.shown_scale) state.Show();
  QPainter painter(this);
  if (state.margin > 0) PaintFocusMargin(painter, *this, hasFocus());
  PaintFrame(painter, state.shown, state.shown_scale, QPoint(state.margin, state.margin),
             event->rect());
}

void ListBoxWidget::resizeEvent(QResizeEvent*) {
  state_->FitControl();
}

void ListBoxWidget::mousePressEvent(QMouseEvent* event) {
  const Integer button = ButtonsOf(event->button());
  if (button == 0) return;
  const QPointF place = state_->ControlPlace(event->position());
  const Integer shift = ShiftOf(event->modifiers());
  state_->Deliver([&](InputRouter& r) { r.Press(place.x(), place.y(), button, shift); });
}

// Qt gives the second press of a double click as this event alone: it is a press first.
void ListBoxWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  if (ButtonsOf(event->button()) == 0) return;
  mousePressEvent(event);
  const QPointF place = state_->ControlPlace(event->position());
  state_->Deliver([&](InputRouter& r) { r.DoublePress(place.x(), place.y()); });
}

void ListBoxWidget::mouseReleaseEvent(QMouseEvent* event) {
  const Integer button = ButtonsOf(event->button());
  if (button == 0) return;
  const QPointF place = state_->ControlPlace(event->position());
  const Integer shift = ShiftOf(event->modifiers());
  const Integer still_held = Integer(ButtonsOf(event->buttons()) & ~button);
  state_->Deliver(
      [&](InputRouter& r) { r.Release(place.x(), place.y(), button, shift, still_held); });
}

void ListBoxWidget::mouseMoveEvent(QMouseEvent* event) {
  const QPointF place = state_->ControlPlace(event->position());
  const Integer held = ButtonsOf(event->buttons());
  const Integer shift = ShiftOf(event->modifiers());
  state_->Deliver([&](InputRouter& r) { r.Move(place.x(), place.y(), held, shift); });
}

void ListBoxWidget::keyPressEvent(QKeyEvent* event) {
  const Integer key_code = KeyCodeOf(event->key(), event->modifiers());
  const Integer key_ascii = KeyAsciiOf(event->key(), event->modifiers(), event->text());
  const Integer shift = ShiftOf(event->modifiers());
  Conveniences& keys = *state_->conveniences;
  if (key_code != 0) state_->Deliver([&](InputRouter&) { keys.KeyDown(key_code, shift); });
  if (key_ascii != 0) state_->Deliver([&](InputRouter&) { keys.KeyPress(key_ascii); });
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
  if (event->type() == QEvent::ScreenChangeInternal) state_->Show();
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
  if (event->type() == QEvent::DevicePixelRatioChange) state_->Show();
#endif
  return QWidget::event(event);
}

// A notch is 120 eighths of a degree, positive away from the user (scrolling up); a touchpad's
// pixels are pixels of the list, three rows to a notch. While the wheel is not the control's,
// or the turn is sideways, the event goes on to the widgets around it.
void ListBoxWidget::wheelEvent(QWheelEvent* event) {
  State& state = *state_;
  const QPoint pixels = event->pixelDelta();
  const QPoint angle = event->angleDelta();
  const Long row_height = std::max<Long>(state.control->State().RowHeight, 1);
  double notches = 0;
  if (pixels.y() != 0) {
    notches = -pixels.y() / (desktop::kWheelRowsPerNotch * double(row_height));
  } else {
    notches = -angle.y() / 120.0;
  }
  if (!state.conveniences->Options().wheel || notches == 0) {
    event->ignore();
    return;
  }
  state.Deliver([&](InputRouter&) { state.conveniences->Wheel(notches); });
}

void ListBoxWidget::focusInEvent(QFocusEvent* event) {
  if (state_->margin > 0) update();
  QWidget::focusInEvent(event);
}

void ListBoxWidget::focusOutEvent(QFocusEvent* event) {
  if (state_->margin > 0) update();
  QWidget::focusOutEvent(event);
}

}  // namespace clb::qt
