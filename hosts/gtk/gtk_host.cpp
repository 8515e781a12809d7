// The widget and the site behind GtkListBoxHost. The site hands out the built-in host's surfaces
// and this host's services; the widget turns GDK's events into the input router's calls, each
// inside a guard that reports a run-time error and goes on, and after each it shows the change.
//
// Showing: the form composes the control at its inner size, rasterizing from the list canvas
// only the rows in view. The new frame is compared with the one on screen and only the rectangle
// that holds the differences is queued for repainting; the draw handler paints the kept frame.
// The frame is composed at the widget's scale factor, in device pixels, and handed to cairo as a
// surface of that device scale, so a HiDPI screen shows text and pictures at its own resolution
// and not an enlarged copy. Everything else stays in the control's pixels, which are GDK's
// logical pixels: sizes, places and the input's coordinates. A new scale factor (the window moved
// to another monitor, the desktop's scale changed) shows the control afresh.
// Calls an application makes through control() are shown from an idle callback that runs just
// before GTK paints, so a burst of calls costs one frame. Each show first lets the widget's
// accessible object tell a screen reader which items came and went since the last one.
//
// The desktop theme, when asked for, is written through the control's own properties whenever
// the screen's theme settings or the widget's style change, and only when its colours differ
// from the control's, so a change of focus or of the window's state writes nothing.
// The desktop conveniences sit behind the router, so wheel and key events go to them and they
// hand the keys on. The focus ring needs room of its own: while it is on, the control lies inset
// by the ring's width, and every place, size and screen rectangle is shifted by that margin.
#include "clb/hosts/gtk/gtk_host.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "clb/core/failure.h"
#include "clb/hosts/desktop/conveniences.h"
#include "clb/hosts/desktop/desktop_site.h"
#include "clb/hosts/desktop/frame_change.h"
#include "clb/hosts/desktop/input_router.h"
#include "clb/hosts/gtk/accessible.h"
#include "clb/hosts/gtk/gtk_services.h"
#include "clb/hosts/gtk/key_codes.h"
#include "clb/hosts/gtk/theme.h"

// A drawing area that asks for the control's first-placement size, with the focus ring's margin
// around it, but can be made smaller.
struct ClbListArea {
  GtkDrawingArea parent;
};
struct ClbListAreaClass {
  GtkDrawingAreaClass parent_class;
};
G_DEFINE_TYPE(ClbListArea, clb_list_area, GTK_TYPE_DRAWING_AREA)

static const char kMarginKey[] = "clb-focus-ring-margin";

static gint clb_list_area_margin(GtkWidget* widget) {
  return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), kMarginKey));
}

static void clb_list_area_preferred_width(GtkWidget* widget, gint* minimum, gint* natural) {
  *minimum = 1;
  *natural = gint(clb::kPlacementWidth) + 2 * clb_list_area_margin(widget);
}

static void clb_list_area_preferred_height(GtkWidget* widget, gint* minimum, gint* natural) {
  *minimum = 1;
  *natural = gint(clb::kPlacementHeight) + 2 * clb_list_area_margin(widget);
}

static void clb_list_area_class_init(ClbListAreaClass* area_class) {
  GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(area_class);
  widget_class->get_preferred_width = clb_list_area_preferred_width;
  widget_class->get_preferred_height = clb_list_area_preferred_height;
  gtk_widget_class_set_accessible_type(widget_class, clb::gtk::ListAccessibleType());
}

static void clb_list_area_init(ClbListArea*) {}

namespace clb::gtk {
using desktop::Conveniences;
using desktop::InputRouter;
namespace {

// Runs before GTK's own redraw (which runs at G_PRIORITY_HIGH_IDLE + 20).
constexpr int kShowPriority = G_PRIORITY_HIGH_IDLE + 15;

// The widget's scale factor, within the scales the form can show.
int ScaleOf(GtkWidget* widget) {
  return std::clamp(gtk_widget_get_scale_factor(widget), raster::kLeastDeviceScale,
                    raster::kMostDeviceScale);
}

}  // namespace

struct GtkListBoxHost::State {
  raster::RasterHost pictures;
  raster::RasterForm form{pictures, kPlacementWidth, kPlacementHeight};
  GtkServices services{pictures};
  desktop::DesktopSite site{form, services};
  std::unique_ptr<CustomListBox> control;
  std::unique_ptr<InputRouter> router;
  std::unique_ptr<Conveniences> conveniences;
  GtkWidget* widget = nullptr;
  // The room kept around the control for the focus ring; 0 while the ring is off.
  int margin = 0;
  std::unique_ptr<ListAccessibility> accessibility;
  Subscription selection_watch;
  raster::Image shown;
  int shown_scale = 1;  // device pixels per control pixel in `shown`
  guint pending_show = 0;
  std::function<void(const std::string&)> error_sink;
  std::function<void()> done_sink;
  gulong theme_watch = 0;                 // the style-updated handler while the desktop theme is on
  GtkSettings* theme_settings = nullptr;  // the settings watched meanwhile, one reference
  std::optional<ThemeColours> own_colours;  // the control's colours before the theme came

  void Report(const std::string& message) {
    if (error_sink) {
      error_sink(message);
    } else {
      g_warning("CustomListBox: %s", message.c_str());
    }
  }

  void Show() {
    accessibility->Sync();
    const int scale = ScaleOf(widget);
    raster::Image next;
    try {
      next = form.Composite(scale);
    } catch (...) {
      Report(DescribeFailure(std::current_exception()).Message);
      return;
    }
    if (scale != shown_scale || next.Width != shown.Width || next.Height != shown.Height) {
      gtk_widget_queue_draw(widget);
    } else if (const auto changed = desktop::ChangedRect(shown, next)) {
      QueueDrawDevicePixels(*changed, scale);
    }
    shown = std::move(next);
    shown_scale = scale;
  }

  // Queues the widget's repainting where the device pixels lie, in the widget's logical pixels.
  void QueueDrawDevicePixels(const desktop::PixelRect& device, int scale) {
    const int x0 = device.x / scale, y0 = device.y / scale;
    const int x1 = (device.x + device.width + scale - 1) / scale;
    const int y1 = (device.y + device.height + scale - 1) / scale;
    gtk_widget_queue_draw_area(widget, x0 + margin, y0 + margin, x1 - x0, y1 - y0);
  }

  void ShowSoon() {
    if (pending_show != 0) return;
    pending_show = g_idle_add_full(
        kShowPriority,
        [](gpointer data) -> gboolean {
          auto* state = static_cast<State*>(data);
          state->pending_show = 0;
          state->Show();
          return G_SOURCE_REMOVE;
        },
        this, nullptr);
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
    if (done_sink) done_sink();
  }

  // Writes the theme's colours when the control does not have them all already (a change of
  // the widget's state, such as its focus, updates its style without changing the theme).
  void ApplyTheme() {
    const ThemeColours theme = ReadThemeColours(widget);
    if (ColoursOf(*control) == theme) return;
    WriteColours(*control, theme);
    Show();
  }
};

namespace {

using State = GtkListBoxHost::State;

// The theme's focus ring: its width, and how far outside the widget's edge it lies (negative
// inside it).
struct Outline {
  gint width = 0;
  gint offset = 0;
};

Outline ThemeOutline(GtkWidget* widget) {
  GtkStyleContext* style = gtk_widget_get_style_context(widget);
  Outline outline;
  gtk_style_context_get(style, gtk_style_context_get_state(style), "outline-width", &outline.width,
                        "outline-offset", &outline.offset, nullptr);
  return outline;
}

// The margin the focus ring is drawn in: the theme's ring width, and a pixel at least.
int FocusRingMargin(GtkWidget* widget) {
  return std::max(ThemeOutline(widget).width, 1);
}

// The ring drawn with its outer edge on the widget's edge. The theme may draw it thicker than the
// margin or round its corners inwards: the control's frame, painted after it, covers what falls
// on the control.
void DrawFocusRing(GtkWidget* widget, cairo_t* cr) {
  const Outline outline = ThemeOutline(widget);
  const double grow = -(outline.offset + outline.width);
  gtk_render_focus(gtk_widget_get_style_context(widget), cr, -grow, -grow,
                   gtk_widget_get_allocated_width(widget) + 2 * grow,
                   gtk_widget_get_allocated_height(widget) + 2 * grow);
}

// The kept frame, in device pixels, as a surface of its device scale: cairo copies it to the
// window's device pixels one for one, inside the focus ring's margin.
gboolean OnDraw(GtkWidget* widget, cairo_t* cr, gpointer data) {
  auto& state = *static_cast<State*>(data);
  if (state.margin > 0 && gtk_widget_has_focus(widget)) DrawFocusRing(widget, cr);
  raster::Image& shown = state.shown;
  if (shown.Width <= 0 || shown.Height <= 0) return TRUE;
  cairo_surface_t* frame = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(shown.Pixels.data()), CAIRO_FORMAT_RGB24, shown.Width,
      shown.Height, shown.Width * 4);
  if (state.shown_scale != 1) {
    cairo_surface_set_device_scale(frame, state.shown_scale, state.shown_scale);
  }
  cairo_set_source_surface(cr, frame, state.margin, state.margin);
  cairo_rectangle(cr, state.margin, state.margin, shown.Width / state.shown_scale,
                  shown.Height / state.shown_scale);
  cairo_clip(cr);
  cairo_paint(cr);
  cairo_surface_destroy(frame);
  return TRUE;
}

// The widget is on a screen of another scale now: the control is shown afresh at it.
void OnScaleFactor(GObject*, GParamSpec*, gpointer data) {
  static_cast<State*>(data)->Show();
}

void OnSizeAllocate(GtkWidget*, GdkRectangle* allocation, gpointer data) {
  auto& state = *static_cast<State*>(data);
  const Single width = Single(std::max(allocation->width - 2 * state.margin, 1));
  const Single height = Single(std::max(allocation->height - 2 * state.margin, 1));
  if (width == state.form.Surface().ScaleWidth() && height == state.form.Surface().ScaleHeight()) {
    return;
  }
  state.form.SetInnerSize(width, height);
  state.Deliver([&](InputRouter&) { state.control->Resize(); });
}

gboolean OnButtonPress(GtkWidget* widget, GdkEventButton* event, gpointer data) {
  auto& state = *static_cast<State*>(data);
  if (!gtk_widget_has_focus(widget)) gtk_widget_grab_focus(widget);
  const double x = event->x - state.margin, y = event->y - state.margin;
  if (event->type == GDK_BUTTON_PRESS) {
    const Integer button = ButtonOf(event->button);
    const Integer shift = ShiftOf(event->state);
    if (button != 0) state.Deliver([&](InputRouter& r) { r.Press(x, y, button, shift); });
  } else if (event->type == GDK_2BUTTON_PRESS) {
    state.Deliver([&](InputRouter& r) { r.DoublePress(x, y); });
  }
  return TRUE;
}

gboolean OnButtonRelease(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto& state = *static_cast<State*>(data);
  const Integer button = ButtonOf(event->button);
  if (button == 0) return TRUE;
  const double x = event->x - state.margin, y = event->y - state.margin;
  const Integer shift = ShiftOf(event->state);
  const Integer still_held = Integer(ButtonsHeld(event->state) & ~button);
  state.Deliver([&](InputRouter& r) { r.Release(x, y, button, shift, still_held); });
  return TRUE;
}

gboolean OnMotion(GtkWidget*, GdkEventMotion* event, gpointer data) {
  auto& state = *static_cast<State*>(data);
  const double x = event->x - state.margin, y = event->y - state.margin;
  const Integer held = ButtonsHeld(event->state);
  const Integer shift = ShiftOf(event->state);
  state.Deliver([&](InputRouter& r) { r.Move(x, y, held, shift); });
  return TRUE;
}

// Tab is passed on after the control has seen it, so that focus can still leave the control. The
// keys go through the conveniences, which hand them to the router first.
gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto& state = *static_cast<State*>(data);
  const Integer key_code = KeyCodeOf(event->keyval);
  const Integer key_ascii = KeyAsciiOf(event->keyval, event->state);
  const Integer shift = ShiftOf(event->state);
  Conveniences& keys = *state.conveniences;
  if (key_code != 0) state.Deliver([&](InputRouter&) { keys.KeyDown(key_code, shift); });
  if (key_ascii != 0) state.Deliver([&](InputRouter&) { keys.KeyPress(key_ascii); });
  return key_code == 9 ? FALSE : TRUE;
}

gboolean OnKeyRelease(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto& state = *static_cast<State*>(data);
  const Integer key_code = KeyCodeOf(event->keyval);
  const Integer shift = ShiftOf(event->state);
  if (key_code != 0) state.Deliver([&](InputRouter& r) { r.KeyUp(key_code, shift); });
  return key_code == 9 ? FALSE : TRUE;
}

// The theme changed, or the widget's place in the style did.
void OnStyleUpdated(GtkWidget*, gpointer data) {
  auto& state = *static_cast<State*>(data);
  try {
    state.ApplyTheme();
  } catch (...) {
    state.Report(FailureText(std::current_exception()));
    state.Show();
  }
}

void OnThemeSetting(GtkSettings*, GParamSpec*, gpointer data) {
  OnStyleUpdated(nullptr, data);
}

// The theme is watched where it changes, in the screen's settings (a new theme, or its dark
// variant), and where the widget's own style changes (moved into another window, or styled anew
// by the application).
void WatchTheme(State& state) {
  GtkSettings* settings = gtk_settings_get_for_screen(gtk_widget_get_screen(state.widget));
  state.theme_settings = GTK_SETTINGS(g_object_ref(settings));
  for (const char* setting :
       {"notify::gtk-theme-name", "notify::gtk-application-prefer-dark-theme"}) {
    g_signal_connect(settings, setting, G_CALLBACK(OnThemeSetting), &state);
  }
  state.theme_watch =
      g_signal_connect(state.widget, "style-updated", G_CALLBACK(OnStyleUpdated), &state);
}

void UnwatchTheme(State& state) {
  g_signal_handler_disconnect(state.widget, state.theme_watch);
  state.theme_watch = 0;
  g_signal_handlers_disconnect_by_data(state.theme_settings, &state);
  g_clear_object(&state.theme_settings);
}

// A notch of the wheel is one step up or down; smooth scrolling gives fractions of a notch. While
// the wheel is not the control's, the event goes on to the widgets around it.
gboolean OnScroll(GtkWidget*, GdkEventScroll* event, gpointer data) {
  auto& state = *static_cast<State*>(data);
  if (!state.conveniences->Options().wheel) return FALSE;
  double notches = 0;
  if (event->direction == GDK_SCROLL_UP) {
    notches = -1;
  } else if (event->direction == GDK_SCROLL_DOWN) {
    notches = 1;
  } else if (event->direction == GDK_SCROLL_SMOOTH) {
    double dx = 0;
    gdk_event_get_scroll_deltas(reinterpret_cast<GdkEvent*>(event), &dx, &notches);
  } else {
    return FALSE;
  }
  state.Deliver([&](InputRouter&) { state.conveniences->Wheel(notches); });
  return TRUE;
}

// The ring shows and goes with the keyboard focus.
gboolean OnFocusChange(GtkWidget* widget, GdkEventFocus*, gpointer data) {
  if (static_cast<State*>(data)->margin > 0) gtk_widget_queue_draw(widget);
  return FALSE;
}

void MakeWidget(State& state) {
  GtkWidget* widget = GTK_WIDGET(g_object_new(clb_list_area_get_type(), nullptr));
  state.widget = GTK_WIDGET(g_object_ref_sink(widget));
  gtk_widget_set_can_focus(widget, TRUE);
  gtk_widget_add_events(widget, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                    GDK_POINTER_MOTION_MASK | GDK_KEY_PRESS_MASK |
                                    GDK_KEY_RELEASE_MASK | GDK_SCROLL_MASK |
                                    GDK_SMOOTH_SCROLL_MASK | GDK_FOCUS_CHANGE_MASK);
  g_signal_connect(widget, "draw", G_CALLBACK(OnDraw), &state);
  g_signal_connect(widget, "size-allocate", G_CALLBACK(OnSizeAllocate), &state);
  g_signal_connect(widget, "notify::scale-factor", G_CALLBACK(OnScaleFactor), &state);
  g_signal_connect(widget, "button-press-event", G_CALLBACK(OnButtonPress), &state);
  g_signal_connect(widget, "button-release-event", G_CALLBACK(OnButtonRelease), &state);
  g_signal_connect(widget, "motion-notify-event", G_CALLBACK(OnMotion), &state);
  g_signal_connect(widget, "key-press-event", G_CALLBACK(OnKeyPress), &state);
  g_signal_connect(widget, "key-release-event", G_CALLBACK(OnKeyRelease), &state);
  g_signal_connect(widget, "scroll-event", G_CALLBACK(OnScroll), &state);
  g_signal_connect(widget, "focus-in-event", G_CALLBACK(OnFocusChange), &state);
  g_signal_connect(widget, "focus-out-event", G_CALLBACK(OnFocusChange), &state);
  // The control's window is the widget less the focus ring's margin.
  state.services.SetWindowLookup([&state](Long hWnd, WindowRect& rect) {
    if (hWnd != state.form.Surface().hWnd() || !ScreenRectOf(state.widget, rect)) return false;
    rect = WindowRect{rect.left + state.margin, rect.top + state.margin, rect.right - state.margin,
                      rect.bottom - state.margin};
    return true;
  });
}

// What a screen reader reads of the list, and the selection notices it is told.
void MakeAccessible(State& state) {
  state.accessibility = std::make_unique<ListAccessibility>(
      state.widget, *state.control,
      [&state] {
        return ListView{state.form.FindPictureBox("TheList")->Top(),
                        state.form.Surface().ScaleHeight()};
      },
      [&state] { state.ShowSoon(); });
  state.selection_watch =
      state.control->OnSelectionChanged([&state](Integer old_index, Integer new_index) {
        state.accessibility->SelectionChanged(old_index, new_index);
      });
}

template <typename Start>
std::unique_ptr<State> MakeState(Start&& start) {
  auto state = std::make_unique<State>();
  state->control = start(state->site);
  state->router = std::make_unique<InputRouter>(*state->control, state->form, state->site.Boxes());
  state->conveniences =
      std::make_unique<Conveniences>(*state->router, *state->control, state->form, state->services);
  MakeWidget(*state);
  MakeAccessible(*state);
  state->Show();
  return state;
}

}  // namespace

GtkListBoxHost::GtkListBoxHost()
    : state_(MakeState([](ControlSite& site) { return CustomListBox::PlaceNew(site); })) {}

GtkListBoxHost::GtkListBoxHost(PropertyBag& settings)
    : state_(MakeState([&](ControlSite& site) { return CustomListBox::Restore(site, settings); })) {
}

GtkListBoxHost::~GtkListBoxHost() {
  if (state_->pending_show != 0) g_source_remove(state_->pending_show);
  if (state_->theme_watch != 0) UnwatchTheme(*state_);
  g_signal_handlers_disconnect_by_data(state_->widget, state_.get());
  state_->services.SetWindowLookup(nullptr);
  state_->selection_watch.Remove();
  state_->accessibility.reset();
  gtk_widget_destroy(state_->widget);
  g_object_unref(state_->widget);
  state_->conveniences.reset();
  state_->router.reset();
  state_->control.reset();
}

GtkWidget* GtkListBoxHost::Widget() const {
  return state_->widget;
}

CustomListBox& GtkListBoxHost::control() {
  state_->ShowSoon();
  return *state_->control;
}

void GtkListBoxHost::SetAccessibleName(const std::string& name) {
  state_->accessibility->SetName(name);
}

void GtkListBoxHost::SetWheelScrolling(bool on) {
  state_->conveniences->Options().wheel = on;
}

void GtkListBoxHost::SetPageKeys(bool on) {
  state_->conveniences->Options().page_keys = on;
}

void GtkListBoxHost::SetTypeAhead(bool on) {
  state_->conveniences->Options().type_ahead = on;
}

void GtkListBoxHost::SetFirstSelectionByArrows(bool on) {
  state_->conveniences->Options().first_selection = on;
}

// The control gives up the margin on every side, or takes it back, at once when the widget is on
// screen; GTK then allocates the widget anew for its new natural size.
void GtkListBoxHost::SetFocusRing(bool on) {
  const int margin = on ? FocusRingMargin(state_->widget) : 0;
  if (margin == state_->margin) return;
  state_->margin = margin;
  g_object_set_data(G_OBJECT(state_->widget), kMarginKey, GINT_TO_POINTER(margin));
  if (gtk_widget_get_realized(state_->widget)) {
    GtkAllocation allocation;
    gtk_widget_get_allocation(state_->widget, &allocation);
    OnSizeAllocate(state_->widget, &allocation, state_.get());
  }
  gtk_widget_queue_resize(state_->widget);
}

void GtkListBoxHost::Refresh() {
  state_->Show();
}

Subscription GtkListBoxHost::OnEvent(
    std::function<void(ControlEvent, const EventArguments&)> sink) {
  return state_->form.OnEvent(std::move(sink));
}

Subscription GtkListBoxHost::OnPropertyChanged(std::function<void(const std::string&)> sink) {
  return state_->form.OnPropertyChanged(std::move(sink));
}

void GtkListBoxHost::OnInputError(std::function<void(const std::string&)> sink) {
  state_->error_sink = std::move(sink);
}

void GtkListBoxHost::OnInputDone(std::function<void()> sink) {
  state_->done_sink = std::move(sink);
}

HostServices& GtkListBoxHost::Services() {
  return state_->services;
}

raster::RasterForm& GtkListBoxHost::Form() {
  return state_->form;
}

void GtkListBoxHost::SetDesktopTheme(bool on) {
  State& state = *state_;
  if (on && state.theme_watch == 0) {
    state.own_colours = ColoursOf(*state.control);
    WatchTheme(state);
  }
  if (on) {
    state.ApplyTheme();
    return;
  }
  if (state.theme_watch == 0) return;
  UnwatchTheme(state);
  const ThemeColours own = *state.own_colours;
  state.own_colours.reset();
  WriteColours(*state.control, own);
  state.Show();
}

bool GtkListBoxHost::DesktopTheme() const {
  return state_->theme_watch != 0;
}

const raster::Image& GtkListBoxHost::Shown() const {
  return state_->shown;
}

}  // namespace clb::gtk
