// The buttons and fields that call the control's methods. Fill adds its items in slices from an
// idle callback, so the window stays live and the progress bar moves while a long list fills; a
// graphical fill of 32,767 items takes many seconds, so Cancel stops it between two slices, and
// the items added by then stay. A fill logs its calls as one line rather than one per item, which
// would bury the rest of the log.
#include <chrono>

#include "apps/demo/demo.h"
#include "clb/core/text_encoding.h"
#include "clb/hosts/raster/picture_io.h"

namespace demo {
namespace {

// Each slice of a fill runs for about this long before GTK gets the window back.
constexpr auto kFillSlice = std::chrono::milliseconds(40);

// A text GTK gives (always UTF-8) as the control's; empty should it not be UTF-8 after all.
std::u16string ToUtf16(const char* utf8) {
  return clb::Utf16FromUtf8(utf8).value_or(u"");
}

GtkWidget* Row(std::initializer_list<GtkWidget*> widgets) {
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  for (GtkWidget* widget : widgets) gtk_box_pack_start(GTK_BOX(row), widget, FALSE, FALSE, 0);
  return row;
}

GtkWidget* Spin(double lowest, double highest, double value) {
  GtkWidget* spin = gtk_spin_button_new_with_range(lowest, highest, 1);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(spin), value);
  return spin;
}

clb::Integer SpinValue(GtkWidget* spin) {
  return clb::Integer(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(spin)));
}

struct Fill {
  Demo& demo;
  GtkWidget* count;
  GtkWidget* button;
  GtkWidget* cancel;
  GtkWidget* progress;
  int target = 0;
  int added = 0;
  guint source = 0;
};

// The text of a fill's item `index`, from "Item 1".
std::u16string FillText(int index) {
  return u"Item " + ToUtf16(std::to_string(index + 1).c_str());
}

// Logs what the fill did and gives the buttons back.
void EndFill(Fill& fill, bool cancelled) {
  if (fill.added > 0) {
    fill.demo.log.Add("call AddItem(" + Quoted(FillText(0)) + ") … AddItem(" +
                      Quoted(FillText(fill.added - 1)) + "): done");
  }
  fill.demo.log.Add(std::string("Fill: ") + (cancelled ? "cancelled, " : "") +
                    std::to_string(fill.added) + " of " + std::to_string(fill.target) +
                    " items added");
  gtk_widget_set_sensitive(fill.button, TRUE);
  gtk_widget_set_sensitive(fill.cancel, FALSE);
  fill.source = 0;
}

// One slice: items are added until the time is up, then the window is shown once.
gboolean FillSlice(gpointer data) {
  auto& fill = *static_cast<Fill*>(data);
  const auto until = std::chrono::steady_clock::now() + kFillSlice;
  const int most = fill.demo.fill_step > 0 ? fill.demo.fill_step : fill.target;
  int added_now = 0;
  const bool ok = fill.demo.Run(
      "AddItem", [&] { return Quoted(FillText(fill.added)); },
      [&](clb::CustomListBox& c) {
        while (fill.added < fill.target && added_now < most &&
               std::chrono::steady_clock::now() < until) {
          c.AddItem(FillText(fill.added));
          ++fill.added;
          ++added_now;
        }
      },
      nullptr);
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(fill.progress),
                                double(fill.added) / double(fill.target));
  if (ok && fill.added < fill.target) return G_SOURCE_CONTINUE;
  EndFill(fill, false);
  return G_SOURCE_REMOVE;
}

void StartFill(Fill& fill) {
  gtk_spin_button_update(GTK_SPIN_BUTTON(fill.count));  // a number still being typed counts
  fill.target = SpinValue(fill.count);
  fill.added = 0;
  gtk_widget_set_sensitive(fill.button, FALSE);
  gtk_widget_set_sensitive(fill.cancel, TRUE);
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(fill.progress), 0);
  fill.source = g_idle_add(FillSlice, &fill);
}

void CancelFill(Fill& fill) {
  if (fill.source == 0) return;
  g_source_remove(fill.source);
  EndFill(fill, true);
}

void FreeFill(gpointer data) {
  auto* fill = static_cast<Fill*>(data);
  if (fill->source != 0) g_source_remove(fill->source);
  delete fill;
}

// Adds a picture to the control's list of pictures; the result is the index it got.
void AddImage(Demo& demo, const clb::PictureRef& picture) {
  demo.Call("AddImage", PictureArgument(picture), [&](clb::CustomListBox& c) {
    c.AddImage(picture);
    return "picture " + std::to_string(c.State().LastImage);
  });
}

}  // namespace

void AddShippedPicture(Demo& demo, const ShippedPicture& shipped) {
  const std::string file = std::string("built-in ") + shipped.name + ".png";
  if (const clb::PictureRef picture = demo.LoadPicture(file, shipped.data())) {
    AddImage(demo, picture);
  }
}

namespace {

void AddPictureFile(Demo& demo) {
  const std::string path =
      ChooseFile(demo, "AddImage", false, "Pictures (PNG, JPEG)", "*.png;*.jpg;*.jpeg");
  if (path.empty()) return;
  if (const clb::PictureRef picture = demo.LoadPicture(path)) AddImage(demo, picture);
}

}  // namespace

GtkWidget* MakeItemPanel(Demo& demo) {
  GtkWidget* panel = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);

  GtkWidget* text = gtk_entry_new();
  gtk_entry_set_placeholder_text(GTK_ENTRY(text), "item text");
  gtk_entry_set_width_chars(GTK_ENTRY(text), 14);
  GtkWidget* picture_index = Spin(-1, 32767, -1);
  GtkWidget* add = ActionButton("AddItem", [&demo, text, picture_index] {
    const std::u16string item = ToUtf16(gtk_entry_get_text(GTK_ENTRY(text)));
    const clb::Integer index = SpinValue(picture_index);
    demo.Call("AddItem", Quoted(item) + ", " + std::to_string(index),
              [&](clb::CustomListBox& c) { c.AddItem(item, index); });
  });
  gtk_box_pack_start(GTK_BOX(panel), Row({text, gtk_label_new("picture"), picture_index, add}),
                     FALSE, FALSE, 0);

  GtkWidget* pictures = Row({ActionButton("AddImage…", [&demo] { AddPictureFile(demo); })});
  for (const ShippedPicture& shipped : ShippedPictures()) {
    gtk_box_pack_start(
        GTK_BOX(pictures),
        ActionButton(shipped.name, [&demo, &shipped] { AddShippedPicture(demo, shipped); }), FALSE,
        FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(panel), pictures, FALSE, FALSE, 0);

  GtkWidget* remove_index = Spin(-32768, 32767, 0);
  GtkWidget* remove = ActionButton("RemoveItem", [&demo, remove_index] {
    const clb::Integer index = SpinValue(remove_index);
    demo.Call("RemoveItem", std::to_string(index),
              [&](clb::CustomListBox& c) { c.RemoveItem(index); });
  });
  gtk_box_pack_start(GTK_BOX(panel), Row({remove_index, remove}), FALSE, FALSE, 0);

  gtk_box_pack_start(
      GTK_BOX(panel),
      Row({ActionButton(
               "Clear",
               [&demo] { demo.Call("Clear", "", [](clb::CustomListBox& c) { c.Clear(); }); }),
           ActionButton("SortTheList",
                        [&demo] {
                          demo.Call("SortTheList", "",
                                    [](clb::CustomListBox& c) { c.SortTheList(); });
                        }),
           ActionButton(
               "MoveUp",
               [&demo] { demo.Call("MoveUp", "", [](clb::CustomListBox& c) { c.MoveUp(); }); }),
           demo.Name("move_down", ActionButton("MoveDown",
                                               [&demo] {
                                                 demo.Call(
                                                     "MoveDown", "",
                                                     [](clb::CustomListBox& c) { c.MoveDown(); });
                                               }))}),
      FALSE, FALSE, 0);

  auto* fill = new Fill{demo, Spin(1, kMostItems, 1000), nullptr, nullptr, gtk_progress_bar_new()};
  demo.Name("fill_count", fill->count);
  fill->button = demo.Name("fill", ActionButton("Fill", [fill] { StartFill(*fill); }));
  fill->cancel = demo.Name("cancel", ActionButton("Cancel", [fill] { CancelFill(*fill); }));
  gtk_widget_set_sensitive(fill->cancel, FALSE);
  g_object_set_data_full(G_OBJECT(panel), "fill", fill, FreeFill);
  gtk_widget_set_valign(fill->progress, GTK_ALIGN_CENTER);
  GtkWidget* fill_row = Row({fill->count, fill->button, fill->cancel});
  gtk_box_pack_start(GTK_BOX(fill_row), fill->progress, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(panel), fill_row, FALSE, FALSE, 0);
  return panel;
}

}  // namespace demo
