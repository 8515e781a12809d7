// The widget's accessible object and its items' objects, and the C++ side they read.
//
// The objects hold no copy of the list: a list object asks the widget for its accessibility,
// an item object asks its list, so an object that outlives the host (a reader may keep one) finds
// nothing and says it is defunct. Items are told apart by index. When items are added or
// removed, Sync finds the one run of the list that changed, so an item object keeps standing for
// its own item however the indices move, and the reader gets one notice per item added or
// removed, at its index.
#include "clb/hosts/gtk/accessible.h"

#include <gtk/gtk-a11y.h>

#include <limits>
#include <utility>

#include "clb/core/text_encoding.h"

namespace {

constexpr char kAccessibilityKey[] = "clb-list-accessibility";

clb::gtk::ListAccessibility* AccessibilityOfList(AtkObject* list) {
  GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(list));
  return widget ? clb::gtk::AccessibilityOf(widget) : nullptr;
}

}  // namespace

// ---- An item's object: role list item, its text as name, states read from the control ----

struct ClbItemAccessible {
  AtkObject parent;
  clb::Integer index;
  gboolean gone;  // its item was removed, or the host went
  gchar* name;    // the name last handed out, kept until the next is asked for
};
struct ClbItemAccessibleClass {
  AtkObjectClass parent_class;
};
G_DEFINE_TYPE(ClbItemAccessible, clb_item_accessible, ATK_TYPE_OBJECT)

static ClbItemAccessible* AsItem(AtkObject* object) {
  return reinterpret_cast<ClbItemAccessible*>(object);
}

static clb::gtk::ListAccessibility* AccessibilityOfItem(AtkObject* object) {
  if (AsItem(object)->gone) return nullptr;
  AtkObject* list = atk_object_get_parent(object);
  return list ? AccessibilityOfList(list) : nullptr;
}

static const gchar* clb_item_accessible_get_name(AtkObject* object) {
  ClbItemAccessible* item = AsItem(object);
  const clb::gtk::ListAccessibility* accessibility = AccessibilityOfItem(object);
  if (!accessibility) return nullptr;
  g_free(item->name);
  item->name = g_strdup(accessibility->ItemName(item->index).c_str());
  return item->name;
}

static gint clb_item_accessible_get_index_in_parent(AtkObject* object) {
  return AccessibilityOfItem(object) ? gint(AsItem(object)->index) : -1;
}

static AtkStateSet* clb_item_accessible_ref_state_set(AtkObject* object) {
  AtkStateSet* states = atk_state_set_new();
  const clb::gtk::ListAccessibility* accessibility = AccessibilityOfItem(object);
  if (accessibility) {
    accessibility->AddItemStates(AsItem(object)->index, states);
  } else {
    atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
  }
  return states;
}

static void clb_item_accessible_finalize(GObject* object) {
  g_free(AsItem(ATK_OBJECT(object))->name);
  G_OBJECT_CLASS(clb_item_accessible_parent_class)->finalize(object);
}

static void clb_item_accessible_class_init(ClbItemAccessibleClass* item_class) {
  AtkObjectClass* atk_class = ATK_OBJECT_CLASS(item_class);
  atk_class->get_name = clb_item_accessible_get_name;
  atk_class->get_index_in_parent = clb_item_accessible_get_index_in_parent;
  atk_class->ref_state_set = clb_item_accessible_ref_state_set;
  G_OBJECT_CLASS(item_class)->finalize = clb_item_accessible_finalize;
}

static void clb_item_accessible_init(ClbItemAccessible* item) {
  ATK_OBJECT(item)->role = ATK_ROLE_LIST_ITEM;
}

// ---- The widget's object: role list box, the items as children, the selection ----

struct ClbListAccessible {
  GtkWidgetAccessible parent;
};
struct ClbListAccessibleClass {
  GtkWidgetAccessibleClass parent_class;
};
static void clb_list_accessible_selection_init(AtkSelectionIface* iface);
G_DEFINE_TYPE_WITH_CODE(ClbListAccessible, clb_list_accessible, GTK_TYPE_WIDGET_ACCESSIBLE,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_SELECTION,
                                              clb_list_accessible_selection_init))

static void clb_list_accessible_initialize(AtkObject* object, gpointer data) {
  ATK_OBJECT_CLASS(clb_list_accessible_parent_class)->initialize(object, data);
  object->role = ATK_ROLE_LIST_BOX;
  if (clb::gtk::ListAccessibility* accessibility = AccessibilityOfList(object)) {
    accessibility->SetListObject(object);
  }
}

// A name set on the object itself comes first, then the application's, then the widget's.
static const gchar* clb_list_accessible_get_name(AtkObject* object) {
  if (object->name) return object->name;
  GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(object));
  if (!widget) return nullptr;
  const clb::gtk::ListAccessibility* accessibility = clb::gtk::AccessibilityOf(widget);
  if (accessibility && !accessibility->Name().empty()) return accessibility->Name().c_str();
  return gtk_widget_get_name(widget);
}

static gint clb_list_accessible_get_n_children(AtkObject* object) {
  const clb::gtk::ListAccessibility* accessibility = AccessibilityOfList(object);
  return accessibility ? gint(accessibility->Count()) : 0;
}

static AtkObject* clb_list_accessible_ref_child(AtkObject* object, gint index) {
  clb::gtk::ListAccessibility* accessibility = AccessibilityOfList(object);
  return accessibility ? accessibility->RefItem(object, clb::Integer(index)) : nullptr;
}

static void clb_list_accessible_class_init(ClbListAccessibleClass* list_class) {
  AtkObjectClass* atk_class = ATK_OBJECT_CLASS(list_class);
  atk_class->initialize = clb_list_accessible_initialize;
  atk_class->get_name = clb_list_accessible_get_name;
  atk_class->get_n_children = clb_list_accessible_get_n_children;
  atk_class->ref_child = clb_list_accessible_ref_child;
}

static void clb_list_accessible_init(ClbListAccessible*) {}

// The selection holds one item or none.
static clb::gtk::ListAccessibility* AccessibilityOfSelection(AtkSelection* selection) {
  return AccessibilityOfList(ATK_OBJECT(selection));
}

static gboolean clb_list_accessible_add_selection(AtkSelection* selection, gint index) {
  clb::gtk::ListAccessibility* accessibility = AccessibilityOfSelection(selection);
  return accessibility && index >= 0 && accessibility->Select(clb::Integer(index));
}

static gboolean clb_list_accessible_clear_selection(AtkSelection* selection) {
  clb::gtk::ListAccessibility* accessibility = AccessibilityOfSelection(selection);
  return accessibility && accessibility->Select(-1);
}

static AtkObject* clb_list_accessible_ref_selection(AtkSelection* selection, gint i) {
  clb::gtk::ListAccessibility* accessibility = AccessibilityOfSelection(selection);
  if (!accessibility || i != 0 || accessibility->Selected() < 0) return nullptr;
  return accessibility->RefItem(ATK_OBJECT(selection), accessibility->Selected());
}

static gint clb_list_accessible_get_selection_count(AtkSelection* selection) {
  const clb::gtk::ListAccessibility* accessibility = AccessibilityOfSelection(selection);
  return accessibility && accessibility->Selected() >= 0 ? 1 : 0;
}

static gboolean clb_list_accessible_is_child_selected(AtkSelection* selection, gint index) {
  const clb::gtk::ListAccessibility* accessibility = AccessibilityOfSelection(selection);
  return accessibility && index >= 0 && accessibility->Selected() == clb::Integer(index);
}

static gboolean clb_list_accessible_remove_selection(AtkSelection* selection, gint i) {
  clb::gtk::ListAccessibility* accessibility = AccessibilityOfSelection(selection);
  if (!accessibility || i != 0 || accessibility->Selected() < 0) return FALSE;
  return accessibility->Select(-1);
}

static gboolean clb_list_accessible_select_all_selection(AtkSelection*) {
  return FALSE;  // one item at most
}

static void clb_list_accessible_selection_init(AtkSelectionIface* iface) {
  iface->add_selection = clb_list_accessible_add_selection;
  iface->clear_selection = clb_list_accessible_clear_selection;
  iface->ref_selection = clb_list_accessible_ref_selection;
  iface->get_selection_count = clb_list_accessible_get_selection_count;
  iface->is_child_selected = clb_list_accessible_is_child_selected;
  iface->remove_selection = clb_list_accessible_remove_selection;
  iface->select_all_selection = clb_list_accessible_select_all_selection;
}

namespace clb::gtk {

GType ListAccessibleType() {
  return clb_list_accessible_get_type();
}

ListAccessibility* AccessibilityOf(GtkWidget* widget) {
  return static_cast<ListAccessibility*>(g_object_get_data(G_OBJECT(widget), kAccessibilityKey));
}

ListAccessibility::ListAccessibility(GtkWidget* widget, CustomListBox& control,
                                     std::function<ListView()> view, std::function<void()> changed)
    : widget_(widget), control_(control), view_(std::move(view)), changed_(std::move(changed)) {
  g_object_set_data(G_OBJECT(widget_), kAccessibilityKey, this);
}

ListAccessibility::~ListAccessibility() {
  g_object_set_data(G_OBJECT(widget_), kAccessibilityKey, nullptr);
  ForgetItems(0, std::numeric_limits<Integer>::max(), 0);
}

void ListAccessibility::SetName(const std::string& name) {
  name_ = name;
  if (list_) g_object_notify(G_OBJECT(list_), "accessible-name");
}

void ListAccessibility::SetListObject(AtkObject* list) {
  list_ = list;
  seen_.Look(control_);
  seen_selected_ = Selected();
}

Integer ListAccessibility::Selected() const {
  const Integer index = control_.Listindex();
  return index >= 0 && index < control_.LCount() ? index : -1;
}

bool ListAccessibility::Select(Integer index) {
  try {
    control_.SetListindex(index);
  } catch (...) {
    return false;
  }
  if (changed_) changed_();
  return true;
}

AtkObject* ListAccessibility::RefItem(AtkObject* list, Integer index) {
  if (index < 0 || index >= control_.LCount()) return nullptr;
  auto found = items_.find(index);
  if (found == items_.end()) {
    AtkObject* item = ATK_OBJECT(g_object_new(clb_item_accessible_get_type(), nullptr));
    AsItem(item)->index = index;
    atk_object_set_parent(item, list);
    found = items_.emplace(index, item).first;
    ++made_;
  }
  return ATK_OBJECT(g_object_ref(found->second));
}

std::string ListAccessibility::ItemName(Integer index) const {
  if (index < 0 || index >= control_.LCount()) return {};
  return DrawableUtf8FromUtf16(control_.List(index));
}

void ListAccessibility::AddItemStates(Integer index, AtkStateSet* states) const {
  for (const AtkStateType state : {ATK_STATE_SELECTABLE, ATK_STATE_VISIBLE, ATK_STATE_ENABLED,
                                   ATK_STATE_SENSITIVE, ATK_STATE_FOCUSABLE}) {
    atk_state_set_add_state(states, state);
  }
  if (index == Selected()) {
    atk_state_set_add_state(states, ATK_STATE_SELECTED);
    if (gtk_widget_has_focus(widget_)) atk_state_set_add_state(states, ATK_STATE_FOCUSED);
  }
  // Showing: some of the row lies inside the control's height.
  const ListView view = view_();
  const Single row = Single(control_.State().RowHeight);
  const Single top = view.list_top + Single(index) * row;
  if (gtk_widget_get_mapped(widget_) && top < view.height && top + row > 0) {
    atk_state_set_add_state(states, ATK_STATE_SHOWING);
  }
}

void ListAccessibility::Sync() {
  if (!list_) return;
  if (const auto change = seen_.LookAgain(control_)) {
    // Removed last to first, so that each notice's index is right when it is read in order.
    for (Integer index = change->removed_end - 1; index >= change->first; --index) {
      Announce("remove", index);
    }
    ForgetItems(change->first, change->removed_end, change->added_end - change->removed_end);
    for (Integer index = change->first; index < change->added_end; ++index) Announce("add", index);
  }
  // Clearing the list, say, leaves no item selected though Listindex stays.
  AnnounceSelection();
}

void ListAccessibility::AnnounceSelection() {
  if (Selected() == seen_selected_) return;
  seen_selected_ = Selected();
  g_signal_emit_by_name(list_, "selection-changed");
}

void ListAccessibility::Announce(const char* detail, Integer index) {
  const auto found = items_.find(index);
  AtkObject* item = found == items_.end() ? nullptr : found->second;
  const std::string signal = std::string("children-changed::") + detail;
  g_signal_emit_by_name(list_, signal.c_str(), guint(index), item);
}

// The items from `first` below `end` are gone; those after them move by `shift`.
void ListAccessibility::ForgetItems(Integer first, Integer end, Integer shift) {
  std::map<Integer, AtkObject*> kept;
  for (auto& [index, item] : items_) {
    if (index < first) {
      kept.emplace(index, item);
    } else if (index >= end) {
      AsItem(item)->index = Integer(index + shift);
      kept.emplace(AsItem(item)->index, item);
    } else {
      AsItem(item)->gone = TRUE;
      atk_object_notify_state_change(item, ATK_STATE_DEFUNCT, TRUE);
      g_object_unref(item);
    }
  }
  items_ = std::move(kept);
}

void ListAccessibility::SelectionChanged(Integer old_index, Integer new_index) {
  if (!list_) return;
  Sync();
  for (const auto& [index, selected] :
       {std::pair<Integer, gboolean>{old_index, FALSE}, {new_index, TRUE}}) {
    const auto found = items_.find(index);
    if (found != items_.end()) {
      atk_object_notify_state_change(found->second, ATK_STATE_SELECTED, selected);
    }
  }
  AnnounceSelection();
  // The keyboard is on the selected item: a reader that follows the focus reads it.
  if (gtk_widget_has_focus(widget_) && Selected() >= 0) {
    AtkObject* item = RefItem(list_, Selected());
    g_signal_emit_by_name(list_, "active-descendant-changed", item);
    atk_object_notify_state_change(item, ATK_STATE_FOCUSED, TRUE);
    g_object_unref(item);
  }
}

}  // namespace clb::gtk
