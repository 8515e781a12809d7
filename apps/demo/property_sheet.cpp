// The property sheet: one widget per setting, each writing through the control's accessor, and
// a sync that reads them all back after a restore. While the sheet is being synced its own
// signals are ignored, so showing a value never writes it again.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "apps/demo/demo.h"
#include "clb/control/design.h"
#include "clb/core/colours.h"
#include "clb/hosts/gtk/theme.h"
#include "clb/hosts/raster/property_file.h"

namespace demo {
namespace {

using clb::Colour;
using clb::CustomListBox;
using clb::PropertyId;
using clb::PropertyName;

// Ties a property's name to its getter and setter as member pointers, so Sync and the colour
// buttons run one piece of code over a table instead of a branch per colour.
struct ColourProperty {
  const char* name;
  Colour (CustomListBox::*get)() const;
  void (CustomListBox::*set)(Colour);
};

// The order here sets both the row order in the grid and the index into Sheet::colours, which Sync
// walks in step with this table. Each button also keeps a pointer to its entry, so the entries
// must stay at fixed addresses.
constexpr ColourProperty kColours[] = {
    {PropertyName(PropertyId::BackColor), &CustomListBox::BackColor, &CustomListBox::SetBackColor},
    {PropertyName(PropertyId::ForeColor), &CustomListBox::ForeColor, &CustomListBox::SetForeColor},
    {PropertyName(PropertyId::SelBoxColor), &CustomListBox::SelBoxColor,
     &CustomListBox::SetSelBoxColor},
    {PropertyName(PropertyId::ScrollBarBackColor), &CustomListBox::ScrollBarBackColor,
     &CustomListBox::SetScrollBarBackColor},
    {PropertyName(PropertyId::ScrollBarBorderColor), &CustomListBox::ScrollBarBorderColor,
     &CustomListBox::SetScrollBarBorderColor},
};

// The name of a property's setter, as the log shows a call of it.
std::string Setter(PropertyId property) {
  return std::string("Set") + PropertyName(property);
}

// The colour is resolved to red, green and blue first, then each channel is scaled from 0..255 to
// 0..1: 255 gives 1.0 and 51 gives 0.2. Alpha is always 1.
GdkRGBA ToRgba(Colour colour) {
  const clb::Rgb rgb = clb::ResolveColour(colour);
  return GdkRGBA{rgb.Red / 255.0, rgb.Green / 255.0, rgb.Blue / 255.0, 1.0};
}

// The %g format drops trailing zeros, so 12.0 shows as "12" and 8.25 as "8.25".
std::string FormatSize(double points) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", points);
  return text;
}

// The state shared by the sheet's handlers. The grid made in MakePropertySheet owns it and deletes
// it; the widget pointers are borrowed from the GTK containers that hold them, and the Demo must
// outlive it.
struct Sheet {
  Demo& demo;
  // Raised and lowered by Sync alone, and tested by the handlers that OnSignal connects.
  bool syncing = false;
  GtkWidget* colours[std::size(kColours)] = {};
  GtkWidget* font = nullptr;       // the button that opens the font chooser
  GtkWidget* font_name = nullptr;  // the font object's own name and size
  GtkWidget* underline = nullptr;
  GtkWidget* strikethrough = nullptr;
  GtkWidget* picture = nullptr;  // a label that says what the picture is
  GtkWidget* graphical = nullptr;
  GtkWidget* sorted = nullptr;
};

// Connects a signal to a member of the sheet that runs only when the sheet is not syncing.
template <typename Widget>
void OnSignal(GtkWidget* widget, const char* signal, Sheet& sheet, void (*handler)(Sheet&)) {
  struct Binding {
    Sheet* sheet;
    void (*handler)(Sheet&);
  };
  // Each connection gets its own Binding on the heap, because a GTK callback is a plain function
  // with one data pointer. The closure's destroy notifier deletes it when the connection goes, so
  // it needs no other owner.
  g_signal_connect_data(
      widget, signal, G_CALLBACK(+[](Widget*, gpointer data) {
        auto* binding = static_cast<Binding*>(data);
        if (!binding->sheet->syncing) binding->handler(*binding->sheet);
      }),
      new Binding{&sheet, handler},
      [](gpointer data, GClosure*) { delete static_cast<Binding*>(data); }, GConnectFlags(0));
}

void Sync(Sheet& sheet);

// A new font object from the chooser's description and the two toggles; null keeps the name,
// size, weight and style of the control's font.
void WriteFont(Sheet& sheet, const PangoFontDescription* description) {
  // The changes go into a fresh object, not into the one the control holds: fonts are shared by
  // pointer, so editing that one would alter the control's font without a call of its setter. If
  // the control has no font, the defaults of Font are the base.
  clb::FontRef font = std::make_shared<clb::Font>();
  if (const clb::FontRef now = sheet.demo.list.control().FontInfo()) *font = *now;
  if (description) {
    const char* family = pango_font_description_get_family(description);
    // Pango returns null when the description sets no family, and a std::string must not be built
    // from null.
    font->Name = family ? family : "";
    // Pango counts sizes in units of 1/1024, so 12800 gives 12.5; converting to double before the
    // division keeps the half. An absolute 16384 gives 16 pixels, which become 12 points below.
    const double size = double(pango_font_description_get_size(description)) / PANGO_SCALE;
    // An absolute size is in pixels; the control's fonts are in points at 96 pixels per inch.
    font->Size = pango_font_description_get_size_is_absolute(description) ? size * 72 / 96 : size;
    // Weights from 700 up count as bold, so semi-bold (600) does not. For the slant below, oblique
    // counts as italic.
    font->Bold = pango_font_description_get_weight(description) >= PANGO_WEIGHT_BOLD;
    font->Italic = pango_font_description_get_style(description) != PANGO_STYLE_NORMAL;
  }
  // A Pango description carries neither of these two, so they come from the toggles on both paths,
  // after a choice of font as well as after a toggle.
  font->Underline = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(sheet.underline));
  font->Strikethrough = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(sheet.strikethrough));
  sheet.demo.Call(Setter(PropertyId::FontInfo), FontArgument(font),
                  [&](CustomListBox& c) { c.SetFontInfo(font); });
  // Reads the font back from the control whatever became of the call, so the label and toggles
  // show what it holds, not what was asked for.
  Sync(sheet);
}

// The reverse of WriteFont's reading of a description. The caller owns the result and must free it
// with pango_font_description_free.
PangoFontDescription* DescriptionOf(const clb::Font& font) {
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, font.Name.c_str());
  // Converting a NaN, an infinity or a value beyond gint's range to an integer is undefined. Below
  // 10000 the product stays under 10,240,000, which fits; any other size is left unset in the
  // description.
  if (std::isfinite(font.Size) && font.Size > 0 && font.Size < 10000) {
    pango_font_description_set_size(description, gint(font.Size * PANGO_SCALE));
  }
  pango_font_description_set_weight(description,
                                    font.Bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(description,
                                   font.Italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return description;
}

// The chooser starts at the control's font (a name that is not installed shows as the nearest).
void ChooseFont(Sheet& sheet) {
  GtkWidget* dialog = gtk_font_chooser_dialog_new(PropertyName(PropertyId::FontInfo),
                                                  GTK_WINDOW(sheet.demo.window));
  if (const clb::FontRef font = sheet.demo.list.control().FontInfo()) {
    PangoFontDescription* description = DescriptionOf(*font);
    gtk_font_chooser_set_font_desc(GTK_FONT_CHOOSER(dialog), description);
    pango_font_description_free(description);
  }
  // Blocks in a nested main loop until the dialog is answered. Cancelling or closing it gives
  // another response, so the font stays as it is, and the dialog is destroyed below in either
  // case.
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK) {
    // The description returned belongs to this function, and is null when no font is selected.
    // WriteFont copies what it needs, so it can be freed right after.
    PangoFontDescription* chosen = gtk_font_chooser_get_font_desc(GTK_FONT_CHOOSER(dialog));
    if (chosen) {
      WriteFont(sheet, chosen);
      pango_font_description_free(chosen);
    }
  }
  gtk_widget_destroy(dialog);
}

// Tells three states apart: a null reference, an object without an image, and an image, shown by
// its size, such as "32 × 16". The null test must come first, as the others use the object.
void ShowPicture(Sheet& sheet) {
  const clb::PictureRef picture = sheet.demo.list.control().Picture();
  const std::string text = !picture               ? "no object"
                           : !picture->HasImage() ? "empty picture"
                                                  : std::to_string(picture->Width()) + " × " +
                                                        std::to_string(picture->Height());
  gtk_label_set_text(GTK_LABEL(sheet.picture), text.c_str());
}

// Only the picture's label is refreshed, since no other widget shows the picture. It is read back
// from the control, so after a failed call it still tells what is there.
void WritePicture(Sheet& sheet, const clb::PictureRef& picture) {
  sheet.demo.Call(Setter(PropertyId::Picture), PictureArgument(picture),
                  [&](CustomListBox& c) { c.SetPicture(picture); });
  ShowPicture(sheet);
}

void ChoosePicture(Sheet& sheet) {
  const std::string path = ChooseFile(sheet.demo, PropertyName(PropertyId::Picture), false,
                                      "Pictures (PNG, JPEG)", "*.png;*.jpg;*.jpeg");
  if (path.empty()) return;
  // A null result means that no picture was loaded; the control then keeps the one it has.
  if (const clb::PictureRef picture = sheet.demo.LoadPicture(path)) WritePicture(sheet, picture);
}

void Sync(Sheet& sheet) {
  // Must come before the first toggle is set: gtk_toggle_button_set_active emits "toggled" at once
  // when the state changes. Unguarded, setting Underline would run WriteFont while Strikethrough
  // still showed its old state, write that back to the control and enter Sync again.
  sheet.syncing = true;
  CustomListBox& control = sheet.demo.list.control();
  GtkWidget** button = sheet.colours;
  for (const ColourProperty& property : kColours) {
    const GdkRGBA rgba = ToRgba((control.*property.get)());
    gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(*button++), &rgba);
  }
  // With no font object, the label and the two font toggles keep what they showed before.
  if (const clb::FontRef font = control.FontInfo()) {
    const std::string name = font->Name + ", " + FormatSize(font->Size) + " pt";
    gtk_label_set_text(GTK_LABEL(sheet.font_name), name.c_str());
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(sheet.underline), font->Underline);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(sheet.strikethrough), font->Strikethrough);
  }
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(sheet.graphical),
                               clb::IsTrue(control.Graphical()));
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(sheet.sorted), clb::IsTrue(control.Sorted()));
  ShowPicture(sheet);
  sheet.syncing = false;
}

void Save(Demo& demo) {
  const std::string path = ChooseFile(demo, "Save the settings", true, "Property files", "*.json");
  if (path.empty()) return;
  // The properties are gathered in memory first and saved only if the control wrote them all
  // without failing, so a failed WriteProperties leaves an existing file untouched.
  clb::raster::PropertyFile bag;
  if (!demo.Call("WriteProperties", "<" + path + ">",
                 [&](CustomListBox& c) { c.WriteProperties(bag); })) {
    return;
  }
  try {
    bag.Save(path);
    demo.log.Add("Saved the settings to " + path);
  } catch (...) {
    demo.LogError("Save", demo.FailureMessage("Save", std::current_exception()), path);
  }
}

// The settings are read into the control that is there, so its items stay.
void Open(Demo& demo) {
  const std::string path = ChooseFile(demo, "Open settings", false, "Property files", "*.json");
  if (path.empty()) return;
  try {
    // The file is loaded in full before the control is called, so an exception from Load leaves
    // the control's settings as they were.
    clb::raster::PropertyFile bag = clb::raster::PropertyFile::Load(path, demo.list.Services());
    if (demo.Call("ReadProperties", "<" + path + ">",
                  [&](CustomListBox& c) { c.ReadProperties(bag); })) {
      demo.log.Add("Read the settings from " + path);
    }
  } catch (...) {
    demo.LogError("Open", demo.FailureMessage("Open", std::current_exception()), path);
  }
  // While the desktop theme is on, its colours win over the ones read.
  if (demo.list.DesktopTheme()) demo.list.SetDesktopTheme(true);
  // Runs after a failure too, so the sheet shows what the control holds even if reading stopped
  // partway.
  demo.sync_sheet();
}

// Puts the name in column 0 and the widget in column 1. An empty label still fills its cell, which
// keeps unnamed rows aligned with the others.
void Attach(GtkWidget* grid, int row, const char* label, GtkWidget* widget) {
  GtkWidget* name = gtk_label_new(label);
  gtk_widget_set_halign(name, GTK_ALIGN_START);
  gtk_grid_attach(GTK_GRID(grid), name, 0, row, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), widget, 1, row, 1, 1);
}

// A label of a fixed width, so that a new value does not shift the sheet.
GtkWidget* FixedLabel(int characters) {
  GtkWidget* label = gtk_label_new("");
  // The width sets the least size and the maximum caps the natural one; with both equal, and an
  // ellipsis for longer text, the label asks for the same room whatever it says.
  gtk_label_set_width_chars(GTK_LABEL(label), characters);
  gtk_label_set_max_width_chars(GTK_LABEL(label), characters);
  gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  return label;
}

GtkWidget* Row(std::initializer_list<GtkWidget*> widgets) {
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  for (GtkWidget* widget : widgets) gtk_box_pack_start(GTK_BOX(row), widget, FALSE, FALSE, 0);
  return row;
}

}  // namespace

GtkWidget* MakePropertySheet(Demo& demo) {
  auto* sheet = new Sheet{demo};
  GtkWidget* grid = gtk_grid_new();
  // From here the grid owns the sheet and deletes it when the grid itself is finalized. The
  // handlers and demo.sync_sheet hold the bare pointer, so they may run only while the grid lives.
  g_object_set_data_full(G_OBJECT(grid), "sheet", sheet,
                         [](gpointer data) { delete static_cast<Sheet*>(data); });
  gtk_grid_set_row_spacing(GTK_GRID(grid), 2);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 8);
  int row = 0;
  for (std::size_t i = 0; i < std::size(kColours); ++i) {
    sheet->colours[i] = gtk_color_button_new();
    g_object_set_data(G_OBJECT(sheet->colours[i]), "property", (gpointer)&kColours[i]);
    // Connected without OnSignal's guard, because GTK emits "color-set" only when the user picks a
    // colour, not when Sync calls gtk_color_chooser_set_rgba.
    g_signal_connect(
        sheet->colours[i], "color-set", G_CALLBACK(+[](GtkColorButton* button, gpointer data) {
          auto& sheet = *static_cast<Sheet*>(data);
          const auto& property =
              *static_cast<const ColourProperty*>(g_object_get_data(G_OBJECT(button), "property"));
          GdkRGBA rgba;
          gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(button), &rgba);
          const Colour colour = clb::gtk::ColourOf(rgba);
          sheet.demo.Call(std::string("Set") + property.name, ColourArgument(colour),
                          [&](CustomListBox& c) { (c.*property.set)(colour); });
        }),
        sheet);
    Attach(grid, row++, kColours[i].name, sheet->colours[i]);
  }

  sheet->font = ActionButton("Choose…", [sheet] { ChooseFont(*sheet); });
  sheet->font_name = FixedLabel(18);
  sheet->underline = gtk_check_button_new_with_label("Underline");
  sheet->strikethrough = gtk_check_button_new_with_label("Strikethrough");
  // Null tells WriteFont that only the toggles changed. The lambda captures nothing, so it
  // converts to the plain function pointer that OnSignal takes.
  auto toggled = [](Sheet& s) { WriteFont(s, nullptr); };
  OnSignal<GtkToggleButton>(sheet->underline, "toggled", *sheet, toggled);
  OnSignal<GtkToggleButton>(sheet->strikethrough, "toggled", *sheet, toggled);
  Attach(grid, row++, PropertyName(PropertyId::FontInfo), Row({sheet->font_name, sheet->font}));
  Attach(grid, row++, "", Row({sheet->underline, sheet->strikethrough}));

  // Thirteen characters are just enough for "empty picture", the longest of the fixed texts.
  sheet->picture = FixedLabel(13);
  Attach(grid, row++, PropertyName(PropertyId::Picture),
         Row({sheet->picture, ActionButton("Choose…", [sheet] { ChoosePicture(*sheet); }),
              demo.Name("tile", ActionButton("Tile",
                                             [sheet] {
                                               if (const clb::PictureRef tile =
                                                       sheet->demo.LoadPicture("built-in tile.png",
                                                                               TilePictureData())) {
                                                 WritePicture(*sheet, tile);
                                               }
                                             })),
              ActionButton("None", [sheet] {
                // This button also passes the control an object from LoadPicture, never null: a
                // null result skips the write.
                if (const clb::PictureRef none = sheet->demo.LoadPicture("")) {
                  WritePicture(*sheet, none);
                }
              })}));

  sheet->graphical =
      demo.Name("graphical", gtk_check_button_new_with_label(PropertyName(PropertyId::Graphical)));
  sheet->sorted = gtk_check_button_new_with_label(PropertyName(PropertyId::Sorted));
  // GTK emits "toggled" after the change, so the handler reads the new state. The log shows it as
  // the number ToBoolean gives, the same value the setter receives.
  OnSignal<GtkToggleButton>(sheet->graphical, "toggled", *sheet, [](Sheet& s) {
    const bool on = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(s.graphical));
    s.demo.Call(Setter(PropertyId::Graphical), std::to_string(clb::ToBoolean(on)),
                [&](CustomListBox& c) { c.SetGraphical(clb::ToBoolean(on)); });
    Sync(s);  // the control may keep its own opinion
  });
  OnSignal<GtkToggleButton>(sheet->sorted, "toggled", *sheet, [](Sheet& s) {
    const bool on = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(s.sorted));
    s.demo.Call(Setter(PropertyId::Sorted), std::to_string(clb::ToBoolean(on)),
                [&](CustomListBox& c) { c.SetSorted(clb::ToBoolean(on)); });
    Sync(s);
  });
  Attach(grid, row++, "", Row({sheet->graphical, sheet->sorted}));

  Attach(grid, row++, "Settings",
         Row({ActionButton("Save…", [&demo] { Save(demo); }),
              ActionButton("Open…", [&demo] { Open(demo); })}));

  // Lets code that has only the Demo, such as Open, refresh the sheet.
  demo.sync_sheet = [sheet] { Sync(*sheet); };
  // The first fill must wait until every widget that Sync touches exists. The signals are already
  // connected by now, and the syncing flag keeps this fill from writing to the control.
  Sync(*sheet);
  return grid;
}

}  // namespace demo
