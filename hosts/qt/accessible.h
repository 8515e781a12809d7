// What a screen reader sees of the Qt widget: a list whose children are the control's items, the
// selection read and set through the list (as a one-column table, which is how Qt 6.4 lets a
// reader select), and the notices that keep a reader's picture of the list up to date.
//
// A list may hold 32,767 items, and a reader asks for few of them, so an item's accessible
// object is made only when it is asked for and kept, by index, until its item goes. The objects
// read everything (name, states, place) from the control when asked, so nothing is copied per
// item. The control has no notice for added or removed items; the widget calls Sync each time it
// shows a change, and Sync tells what changed from the list as it was last seen.
#pragma once

#include <QAccessible>
#include <QString>
#include <cstddef>
#include <functional>
#include <map>

#include "clb/control/CustomListBox.h"
#include "clb/hosts/desktop/item_changes.h"

namespace clb::qt {

class ListBoxWidget;
class ItemAccessible;

// The accessible side of one widget. It lives as long as the widget's control and goes before
// it; the widget's accessible interface finds it through the widget.
class ListAccessibility {
 public:
  // Ties the accessibility to the widget, and makes Qt ask this host for the widget's interface.
  ListAccessibility(ListBoxWidget& widget, CustomListBox& control);
  // Unties the widget; the item interfaces made are deleted, so a reader's ids of them find none.
  ~ListAccessibility();
  ListAccessibility(const ListAccessibility&) = delete;
  ListAccessibility& operator=(const ListAccessibility&) = delete;

  // Tells a reader which items were added or removed since the last look, and whether the
  // selection moved, once a reader has asked for the list at all.
  void Sync();

  // Adds a subscriber to the notices given to Qt, each as it is given, for a tool that watches
  // them: Qt passes them on only while a reader is active, which it never is on some platforms.
  // A subscriber must not throw.
  Subscription OnNotice(std::function<void(QAccessibleEvent*)> sink);

  // How many item interfaces have been made so far; none is made until one is asked for.
  std::size_t ItemObjectsMade() const { return made_; }

  // For the interfaces: what they read and do.
  void Attach();
  ListBoxWidget& Widget() const { return widget_; }
  Integer Count() const { return control_.LCount(); }
  Integer Selected() const;
  bool Select(Integer index);
  QAccessibleInterface* Item(Integer index);
  QAccessibleInterface* ItemAt(const QPoint& screen_point);
  QString ItemName(Integer index) const;
  QAccessible::State ItemState(Integer index) const;
  QRect ItemRect(Integer index) const;

 private:
  void SelectionChanged(Integer old_index, Integer new_index);
  void Tell(QAccessibleEvent& event);
  void SyncItems();
  void TellRows(QAccessibleTableModelChangeEvent::ModelChangeType rows, Integer first, Integer end);
  void ForgetItems(Integer first, Integer end, Integer shift);
  void TellItemSelected(Integer index);
  void AnnounceSelection();

  ListBoxWidget& widget_;
  CustomListBox& control_;
  Subscription selection_watch_;
  Subscribers<QAccessibleEvent*> notice_sinks_;
  bool attached_ = false;                     // a reader asked for the widget's interface
  std::map<Integer, ItemAccessible*> items_;  // the item interfaces made, by index
  desktop::SeenItems seen_;                   // the item texts as Sync last saw them
  Integer seen_selected_ = -1;                // the item a reader was last told is selected
  std::size_t made_ = 0;
};

// The accessibility a widget carries; null for any other object.
ListAccessibility* AccessibilityOf(const QObject* widget);

}  // namespace clb::qt
