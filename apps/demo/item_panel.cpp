// The buttons and fields that call the control's methods. Fill adds its items in slices from an
// idle callback, so the window stays live and the progress bar moves while a long list fills.
#include <chrono>

#include "apps/demo/demo.h"
#include "clb/core/text_encoding.h"
#include "clb/hosts/raster/picture_io.h"

namespace demo {
namespace {

constexpr int kMostItems = 32767;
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
  GtkWidget* progress;
  int target = 0;
  int added = 0;
  guint source = 0;
};

// One slice: items are added until the time is up, then the window is shown once.
gboolean FillSlice(gpointer data) {
  auto& fill = *static_cast<Fill*>(data);
  const auto until = std::chrono::steady_clock::now() + kFillSlice;
  const bool ok = fill.demo.Call("Fill", [&](clb::CustomListBox& c) {
    while (fill.added < fill.target && std::chrono::steady_clock::now() < until) {
      c.AddItem(u"Item " + ToUtf16(std::to_string(fill.added + 1).c_str()));
      ++fill.added;
    }
  });
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(fill.progress),
                                double(fill.added) / double(fill.target));
  if (ok && fill.added < fill.target) return G_SOURCE_CONTINUE;
  fill.demo.log.Add("Fill: added " + std::to_string(fill.added) + " items");
  gtk_widget_set_sensitive(fill.button, TRUE);
  fill.source = 0;
  return G_SOURCE_REMOVE;
}

void StartFill(Fill& fill) {
  fill.target = SpinValue(fill.count);
  fill.added = 0;
  gtk_widget_set_sensitive(fill.button, FALSE);
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(fill.progress), 0);
  fill.source = g_idle_add(FillSlice, &fill);
}

void StopFill(gpointer data) {
  auto* fill = static_cast<Fill*>(data);
  if (fill->source != 0) g_source_remove(fill->source);
  delete fill;
}

void AddPictureFile(Demo& demo) {
  const std::string path =
      ChooseFile(demo, "AddImage", false, "Pictures (PNG, JPEG)", "*.png;*.jpg;*.jpeg");
  if (path.empty()) return;
  demo.Call("AddImage",
            [&](clb::CustomListBox& c) { c.AddImage(demo.list.Services().LoadPicture(path)); });
  demo.log.Add("AddImage " + path +
               " (pictures: " + std::to_string(demo.list.control().State().LastImage + 1) + ")");
}

void AddShippedPicture(Demo& demo, const ShippedPicture& picture) {
  demo.Call("AddImage", [&](clb::CustomListBox& c) {
    c.AddImage(demo.list.Services().LoadPictureData(picture.data()));
  });
  demo.log.Add(std::string("AddImage ") + picture.name +
               " (pictures: " + std::to_string(demo.list.control().State().LastImage + 1) + ")");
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
    demo.Call("AddItem", [&](clb::CustomListBox& c) { c.AddItem(item, index); });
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
    demo.Call("RemoveItem", [&](clb::CustomListBox& c) { c.RemoveItem(index); });
  });
  gtk_box_pack_start(GTK_BOX(panel), Row({remove_index, remove}), FALSE, FALSE, 0);

  gtk_box_pack_start(
      GTK_BOX(panel),
      Row({ActionButton("Clear",
                        [&demo] { demo.Call("Clear", [](clb::CustomListBox& c) { c.Clear(); }); }),
           ActionButton("SortTheList",
                        [&demo] {
                          demo.Call("SortTheList", [](clb::CustomListBox& c) { c.SortTheList(); });
                        }),
           ActionButton(
               "MoveUp",
               [&demo] { demo.Call("MoveUp", [](clb::CustomListBox& c) { c.MoveUp(); }); }),
           ActionButton(
               "MoveDown",
               [&demo] { demo.Call("MoveDown", [](clb::CustomListBox& c) { c.MoveDown(); }); })}),
      FALSE, FALSE, 0);

  auto* fill = new Fill{demo, Spin(1, kMostItems, 1000), nullptr, gtk_progress_bar_new()};
  fill->button = ActionButton("Fill", [fill] { StartFill(*fill); });
  g_object_set_data_full(G_OBJECT(panel), "fill", fill, StopFill);
  gtk_widget_set_valign(fill->progress, GTK_ALIGN_CENTER);
  GtkWidget* fill_row = Row({fill->count, fill->button});
  gtk_box_pack_start(GTK_BOX(fill_row), fill->progress, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(panel), fill_row, FALSE, FALSE, 0);
  return panel;
}

}  // namespace demo
