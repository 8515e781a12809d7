/// \file
/// What a screen reader sees of the GTK host's widget: an accessible list box whose children are
/// the control's items, the selection read and set through the list, and the notices that keep a
/// reader's picture of the list up to date.
///
/// A list may hold 32,767 items, and a reader asks for few of them, so an item's accessible
/// object is made only when it is asked for and kept, by index, until its item goes. The objects
/// read everything (name, states) from the control when asked, so nothing is copied per item.
/// The control has no notice for added or removed items; the host calls Sync after each piece of
/// input and each shown change, and Sync tells what changed from the list as it was last seen.
#pragma once

#include <gtk/gtk.h>

#include <cstddef>
#include <functional>
#include <map>
#include <string>

#include "clb/control/CustomListBox.h"
#include "clb/hosts/desktop/item_changes.h"

namespace clb::gtk {

/// The part of the view that the items' states depend on.
struct ListView {
  Single list_top = 0;  ///< the list canvas's top in the control: 0, or less when scrolled
  Single height = 0;    ///< the control's inner height
};

/// The accessible side of one host widget. It lives as long as the host's control and must go
/// before the widget; the widget's accessible object reads it through the widget.
class ListAccessibility {
 public:
  /// Ties the accessibility to the widget. `view` tells where the list is scrolled to; `changed`
  /// is called after a reader has moved the selection, so that the host shows it.
  ListAccessibility(GtkWidget* widget, CustomListBox& control, std::function<ListView()> view,
                    std::function<void()> changed);
  /// Unties the widget; the item objects a reader still holds say they are gone (defunct).
  ~ListAccessibility();
  ListAccessibility(const ListAccessibility&) = delete;
  ListAccessibility& operator=(const ListAccessibility&) = delete;

  /// Sets the list's accessible name (UTF-8); an empty one gives back the widget's name.
  void SetName(const std::string& name);
  /// Tells a reader which items were added or removed since the last look, when a reader has
  /// asked for the list at all.
  void Sync();
  /// The selection moved from `old_index` to `new_index`: the items' states and the list say so.
  void SelectionChanged(Integer old_index, Integer new_index);

  /// How many item objects have been made so far; none is made until one is asked for.
  std::size_t ItemObjectsMade() const { return made_; }

  /// For the accessible objects: what they read and do.
  ///@{
  const std::string& Name() const { return name_; }
  Integer Count() const { return control_.LCount(); }
  Integer Selected() const;
  bool Select(Integer index);
  AtkObject* RefItem(AtkObject* list, Integer index);
  std::string ItemName(Integer index) const;
  void AddItemStates(Integer index, AtkStateSet* states) const;
  void SetListObject(AtkObject* list);
  ///@}

 private:
  void ForgetItems(Integer first, Integer end, Integer shift);
  void Announce(const char* detail, Integer index);
  void AnnounceSelection();

  GtkWidget* widget_;
  CustomListBox& control_;
  std::function<ListView()> view_;
  std::function<void()> changed_;
  std::string name_;
  AtkObject* list_ = nullptr;  // the widget's accessible object, once a reader asked for it
  std::map<Integer, AtkObject*> items_;  // the item objects made, by index; each one reference
  desktop::SeenItems seen_;              // the item texts as Sync last saw them
  Integer seen_selected_ = -1;           // the item a reader was last told is selected
  std::size_t made_ = 0;
};

/// The type of the widget's accessible object, for gtk_widget_class_set_accessible_type.
GType ListAccessibleType();

/// The accessibility a host widget carries; null for any other widget.
ListAccessibility* AccessibilityOf(GtkWidget* widget);

}  // namespace clb::gtk
