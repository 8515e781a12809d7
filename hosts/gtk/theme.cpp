// Which style colour goes to which property, and why:
// - BackColor: a tree view's background (treeview.view), the colour lists and tables are drawn on,
//   which themes make lighter or darker than a window's background.
// - ForeColor: that view's text colour, made to be read on that background.
// - SelBoxColor: the background of the view's selected rows (treeview.view:selected). The
//   control draws a selected row's text in ForeColor on the box, as on any other row, so the
//   theme's text colour for selected rows has no property to go to.
// - ScrollBarBackColor: a vertical scroll bar's trough over the bar's own background, the track
//   its slider runs in, as the control's track is.
// - ScrollBarBorderColor: that bar's left border, the edge a bar on the right of a view shows
//   towards the rows.
// A theme may give a colour with transparency; each is laid over what it is drawn on (the view on
// the window's background, the selection and the bar on the view, the border on the track), so
// the control, which has plain colours only, shows what the theme shows.
#include "clb/hosts/gtk/theme.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

namespace clb::gtk {
namespace {

// One node of a widget path: the widget type, its CSS name and up to two style classes.
struct Node {
  GType type;
  const char* name;
  std::array<const char*, 2> classes;
};

// A style context for a path of nodes, below `widget` (so that its parents' rules hold), or from
// the top when `widget` is null, on `screen`.
GtkStyleContext* ContextFor(GtkWidget* widget, GdkScreen* screen, std::initializer_list<Node> nodes,
                            GtkStateFlags state) {
  GtkWidgetPath* path =
      widget ? gtk_widget_path_copy(gtk_widget_get_path(widget)) : gtk_widget_path_new();
  for (const Node& node : nodes) {
    gtk_widget_path_append_type(path, node.type);
    gtk_widget_path_iter_set_object_name(path, -1, node.name);
    for (const char* style_class : node.classes) {
      if (style_class) gtk_widget_path_iter_add_class(path, -1, style_class);
    }
  }
  GtkStyleContext* context = gtk_style_context_new();
  gtk_style_context_set_screen(context, screen);
  gtk_style_context_set_path(context, path);
  gtk_style_context_set_state(context, state);
  gtk_widget_path_unref(path);
  return context;
}

// A colour property of the node a context is for.
GdkRGBA ColourProperty(GtkStyleContext* context, const char* property) {
  GdkRGBA* value = nullptr;
  gtk_style_context_get(context, gtk_style_context_get_state(context), property, &value, nullptr);
  const GdkRGBA rgba = value ? *value : GdkRGBA{0, 0, 0, 0};
  if (value) gdk_rgba_free(value);
  return rgba;
}

// `top` laid over the opaque `below`.
GdkRGBA Over(const GdkRGBA& top, const GdkRGBA& below) {
  const double a = std::clamp(top.alpha, 0.0, 1.0);
  auto mix = [a](double over, double under) { return over * a + under * (1 - a); };
  return GdkRGBA{mix(top.red, below.red), mix(top.green, below.green), mix(top.blue, below.blue),
                 1.0};
}

// Reads one property of a node and lets go of the context.
GdkRGBA Read(GtkStyleContext* context, const char* property) {
  const GdkRGBA rgba = ColourProperty(context, property);
  g_object_unref(context);
  return rgba;
}

const Node kView{GTK_TYPE_TREE_VIEW, "treeview", {"view", nullptr}};
const Node kBar{GTK_TYPE_SCROLLBAR, "scrollbar", {"vertical", "right"}};
const Node kContents{G_TYPE_NONE, "contents", {nullptr, nullptr}};
const Node kTrough{G_TYPE_NONE, "trough", {nullptr, nullptr}};

}  // namespace

Colour ColourOf(const GdkRGBA& rgba) {
  auto channel = [](double value) {
    return Colour(std::lround(std::clamp(value, 0.0, 1.0) * 255));
  };
  return channel(rgba.red) | (channel(rgba.green) << 8) | (channel(rgba.blue) << 16);
}

ThemeColours ReadThemeColours(GtkWidget* widget) {
  GdkScreen* screen = gtk_widget_get_screen(widget);
  constexpr GtkStateFlags kNormal = GTK_STATE_FLAG_NORMAL;
  // The window's background, under everything.
  const GdkRGBA window =
      Over(Read(ContextFor(nullptr, screen, {{GTK_TYPE_WINDOW, "window", {"background", nullptr}}},
                           kNormal),
                "background-color"),
           GdkRGBA{1, 1, 1, 1});
  // The view: its background, its text and its selected rows.
  const GdkRGBA view =
      Over(Read(ContextFor(widget, screen, {kView}, kNormal), "background-color"), window);
  const GdkRGBA text = Over(Read(ContextFor(widget, screen, {kView}, kNormal), "color"), view);
  const GdkRGBA selected = Over(
      Read(ContextFor(widget, screen, {kView}, GTK_STATE_FLAG_SELECTED), "background-color"), view);
  // The scroll bar: its background under its trough, and its left border over that.
  GtkStyleContext* bar = ContextFor(widget, screen, {kBar}, kNormal);
  const GdkRGBA bar_back = Over(ColourProperty(bar, "background-color"), view);
  const GdkRGBA border_colour = ColourProperty(bar, "border-left-color");
  g_object_unref(bar);
  const GdkRGBA track = Over(
      Read(ContextFor(widget, screen, {kBar, kContents, kTrough}, kNormal), "background-color"),
      bar_back);
  return ThemeColours{ColourOf(view), ColourOf(text), ColourOf(selected), ColourOf(track),
                      ColourOf(Over(border_colour, track))};
}

}  // namespace clb::gtk
