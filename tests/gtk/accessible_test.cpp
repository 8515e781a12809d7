// What a screen reader is given of the GTK host's widget, read through ATK in this process: the
// list and its name, item objects made only when asked for and kept with their items, the
// selection read and set through the list, and the notices of added and removed items.
#include "clb/hosts/gtk/accessible.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clb/hosts/gtk/gtk_host.h"
#include "tests/gtk/display_support.h"

namespace clb::gtk {
namespace {

// Test fixture that owns a host and records the notices of its list's accessible object as short
// strings, such as "add 3", "remove 1" or "selection", in the order they arrive. A test changes
// the control or calls ATK, then compares notices_ with the exact sequence it expects.
class DisplayAccessible : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    host_ = std::make_unique<GtkListBoxHost>();
    list_ = gtk_widget_get_accessible(host_->Widget());
    // The unary plus turns the lambda into a plain function pointer, which G_CALLBACK can cast.
    // Such a lambda cannot capture, so the fixture comes in as the user data. The child pointer of
    // the signal is ignored and only its index is kept.
    g_signal_connect(list_, "children-changed::add",
                     G_CALLBACK(+[](AtkObject*, guint i, gpointer, gpointer self) {
                       static_cast<DisplayAccessible*>(self)->Heard("add " + std::to_string(i));
                     }),
                     this);
    g_signal_connect(list_, "children-changed::remove",
                     G_CALLBACK(+[](AtkObject*, guint i, gpointer, gpointer self) {
                       static_cast<DisplayAccessible*>(self)->Heard("remove " + std::to_string(i));
                     }),
                     this);
    g_signal_connect(list_, "selection-changed", G_CALLBACK(+[](AtkObject*, gpointer self) {
                       static_cast<DisplayAccessible*>(self)->Heard("selection");
                     }),
                     this);
  }
  // Disconnects by the user data, which takes off all three handlers at once, so none can call
  // into a fixture that is gone. list_ is null when SetUp skipped or when a test has already
  // destroyed its host.
  void TearDown() override {
    if (list_) g_signal_handlers_disconnect_by_data(list_, this);
  }
  void Heard(const std::string& notice) { notices_.push_back(notice); }
  void Add(std::initializer_list<const char16_t*> texts) {
    for (const char16_t* text : texts) host_->control().AddItem(text);
    host_->Refresh();
  }
  // The name belongs to the item object, so it is copied before the reference is dropped. "(none)"
  // tells a missing child from an item whose text is empty.
  std::string NameOf(int index) {
    AtkObject* item = atk_object_ref_accessible_child(list_, index);
    if (!item) return "(none)";
    const std::string name = atk_object_get_name(item);
    g_object_unref(item);
    return name;
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int i = 0; i < atk_object_get_n_accessible_children(list_); ++i)
      names.push_back(NameOf(i));
    return names;
  }
  // How many item objects this widget has made so far; reading it makes none.
  std::size_t Made() { return AccessibilityOf(host_->Widget())->ItemObjectsMade(); }

  std::unique_ptr<GtkListBoxHost> host_;
  // Borrowed: gtk_widget_get_accessible gives no reference, so it must not be used after host_ is
  // gone.
  AtkObject* list_ = nullptr;
  std::vector<std::string> notices_;
};

TEST_F(DisplayAccessible, ALongListMakesNoItemObjectUntilOneIsAskedFor) {
  for (int i = 1; i <= 32767; ++i) host_->control().AddItem("Item " + std::to_string(i));
  host_->Refresh();
  EXPECT_EQ(atk_object_get_n_accessible_children(list_), 32767);
  EXPECT_EQ(atk_selection_get_selection_count(ATK_SELECTION(list_)), 0);
  EXPECT_EQ(notices_.size(), 32767u);  // one per item added, none of them made for it
  EXPECT_EQ(Made(), 0u);
  AtkObject* last = atk_object_ref_accessible_child(list_, 32766);
  ASSERT_NE(last, nullptr);
  EXPECT_STREQ(atk_object_get_name(last), "Item 32767");
  EXPECT_EQ(atk_object_get_role(last), ATK_ROLE_LIST_ITEM);
  EXPECT_EQ(atk_object_get_index_in_parent(last), 32766);
  // Asking again gives the same object with a further reference, so the count stays at one and
  // both references are dropped below.
  AtkObject* again = atk_object_ref_accessible_child(list_, 32766);
  EXPECT_EQ(again, last);
  EXPECT_EQ(Made(), 1u);
  // With 32767 items the last index is 32766, so this is the first index past the end.
  EXPECT_EQ(atk_object_ref_accessible_child(list_, 32767), nullptr);
  EXPECT_EQ(atk_object_ref_accessible_child(list_, -1), nullptr);
  g_object_unref(again);
  g_object_unref(last);
}

TEST_F(DisplayAccessible, TheListIsAListBoxNamedByTheApplicationOrElseByItsWidget) {
  EXPECT_EQ(atk_object_get_role(list_), ATK_ROLE_LIST_BOX);
  gtk_widget_set_name(host_->Widget(), "fruit");
  EXPECT_STREQ(atk_object_get_name(list_), "fruit");
  host_->SetAccessibleName("Fruit and vegetables");
  EXPECT_STREQ(atk_object_get_name(list_), "Fruit and vegetables");
  // An empty name withdraws the application's name, and the widget's own shows again.
  host_->SetAccessibleName("");
  EXPECT_STREQ(atk_object_get_name(list_), "fruit");
}

TEST_F(DisplayAccessible, ItemNamesAreTheTextsAsUtf8) {
  // The third text holds a surrogate without its partner, which UTF-8 cannot express; it comes out
  // as U+FFFD, the bytes EF BF BD. The empty text must still be a child, with an empty name.
  Add({u"Apple", u"\u00C4pfel \u4E2D", u"cut \xD800 here", u""});
  EXPECT_EQ(Names(), (std::vector<std::string>{"Apple", "\xC3\x84pfel \xE4\xB8\xAD",
                                               "cut \xEF\xBF\xBD here", ""}));
}

// Each change as the list's notices tell it, and the items a reader then finds.
TEST_F(DisplayAccessible, AddedAndRemovedItemsAreToldAtTheirIndex) {
  struct Case {
    const char* what;
    bool sorted;
    std::function<void(CustomListBox&)> change;
    // Notices are compared in order. Clear tells its items from the last to the first, so each
    // index is still valid in what remains: 2, 1, 0.
    std::vector<std::string> notices;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"AddItem at the end",
       false,
       [](CustomListBox& c) { c.AddItem(u"Date"); },
       {"add 3"},
       {"Apple", "Banana", "Cherry", "Date"}},
      {"AddItem sorted in",
       true,
       [](CustomListBox& c) { c.AddItem(u"Avocado"); },
       {"add 1"},
       {"Apple", "Avocado", "Banana", "Cherry"}},
      {"two AddItem before the list is shown",
       false,
       [](CustomListBox& c) {
         c.AddItem(u"Date");
         c.AddItem(u"Elder");
       },
       {"add 3", "add 4"},
       {"Apple", "Banana", "Cherry", "Date", "Elder"}},
      {"RemoveItem",
       false,
       [](CustomListBox& c) { c.RemoveItem(1); },
       {"remove 1"},
       {"Apple", "Cherry"}},
      {"Clear",
       false,
       [](CustomListBox& c) { c.Clear(); },
       {"remove 2", "remove 1", "remove 0"},
       {}},
      {"Clear of a list with a selection",
       false,
       [](CustomListBox& c) {
         // Selecting gives the first "selection"; the second follows the removals, as the selected
         // item has gone.
         c.SetListindex(1);
         c.Clear();
       },
       {"selection", "remove 2", "remove 1", "remove 0", "selection"},
       {}},
      {"RemoveItem of the selected item",
       false,
       [](CustomListBox& c) {
         c.SetListindex(1);
         c.RemoveItem(1);
       },
       {"selection", "remove 1", "selection"},
       {"Apple", "Cherry"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs a fresh host. The old handlers come off first, because SetUp destroys the
    // old host when it assigns the new one; the last case's handlers are left to the framework's
    // own TearDown.
    TearDown();
    SetUp();
    Add({u"Apple", u"Banana", u"Cherry"});
    host_->control().SetSorted(c.sorted);
    // Drops the three "add" notices of the starting items, so that only those of the change are
    // compared.
    notices_.clear();
    c.change(host_->control());
    host_->Refresh();
    EXPECT_EQ(notices_, c.notices);
    EXPECT_EQ(Names(), c.names);
  }
}

TEST_F(DisplayAccessible, AnItemObjectStaysWithItsItemAndIsDefunctOnceItGoes) {
  Add({u"Apple", u"Banana", u"Cherry"});
  // These references keep both objects alive after their item, and later the host, has gone, so
  // their state can still be read.
  AtkObject* banana = atk_object_ref_accessible_child(list_, 1);
  AtkObject* cherry = atk_object_ref_accessible_child(list_, 2);
  host_->control().RemoveItem(1);
  host_->Refresh();
  EXPECT_EQ(atk_object_get_index_in_parent(cherry), 1);
  EXPECT_STREQ(atk_object_get_name(cherry), "Cherry");
  AtkObject* found = atk_object_ref_accessible_child(list_, 1);
  EXPECT_EQ(found, cherry);
  AtkStateSet* states = atk_object_ref_state_set(banana);
  EXPECT_TRUE(atk_state_set_contains_state(states, ATK_STATE_DEFUNCT));
  g_object_unref(states);
  // An object a reader keeps after the host has gone says so too.
  host_.reset();
  states = atk_object_ref_state_set(cherry);
  EXPECT_TRUE(atk_state_set_contains_state(states, ATK_STATE_DEFUNCT));
  g_object_unref(states);
  // found is the same object as cherry but holds a reference of its own, so cherry is released
  // twice.
  for (AtkObject* item : {banana, cherry, found}) g_object_unref(item);
  // The list went with the host; a null here keeps TearDown from disconnecting handlers on a dead
  // object.
  list_ = nullptr;
}

TEST_F(DisplayAccessible, TheSelectionIsReadAndSetThroughTheList) {
  Add({u"Apple", u"Banana", u"Cherry"});
  notices_.clear();
  AtkSelection* selection = ATK_SELECTION(list_);
  AtkObject* cherry = atk_object_ref_accessible_child(list_, 2);
  EXPECT_TRUE(atk_selection_add_selection(selection, 2));
  EXPECT_EQ(host_->control().Listindex(), 2);
  EXPECT_TRUE(atk_selection_is_child_selected(selection, 2));
  EXPECT_FALSE(atk_selection_is_child_selected(selection, 1));
  // The 0 counts among the selected items, not in the list: the first selected item is the one at
  // index 2.
  AtkObject* chosen = atk_selection_ref_selection(selection, 0);
  EXPECT_EQ(chosen, cherry);
  AtkStateSet* states = atk_object_ref_state_set(cherry);
  EXPECT_TRUE(atk_state_set_contains_state(states, ATK_STATE_SELECTED));
  EXPECT_TRUE(atk_state_set_contains_state(states, ATK_STATE_SELECTABLE));
  g_object_unref(states);
  // An index outside the list is refused and changes nothing; so is selecting all.
  EXPECT_FALSE(atk_selection_add_selection(selection, 3));
  EXPECT_FALSE(atk_selection_select_all_selection(selection));
  EXPECT_EQ(host_->control().Listindex(), 2);
  // The application's own call is told too.
  host_->control().SetListindex(0);
  // Here too 0 is a place in the selection; that it equals the item's index is chance. With
  // nothing selected, the second call below is refused.
  EXPECT_TRUE(atk_selection_remove_selection(selection, 0));
  EXPECT_EQ(host_->control().Listindex(), -1);
  EXPECT_EQ(atk_selection_get_selection_count(selection), 0);
  EXPECT_FALSE(atk_selection_remove_selection(selection, 0));
  // One notice each for selecting item 2, the application's SetListindex(0) and the removal. The
  // refused calls add none, and the test calls no Refresh for these to arrive.
  EXPECT_EQ(notices_, (std::vector<std::string>{"selection", "selection", "selection"}));
  g_object_unref(chosen);
  g_object_unref(cherry);
}

}  // namespace
}  // namespace clb::gtk
