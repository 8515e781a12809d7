// What a screen reader is given of the Qt widget, read through QAccessible in this process: the
// list and its name, item interfaces made only when asked for and kept with their items, the
// selection read and set through the list as a one-column table, and the notices of added and
// removed items, of the selection and of the focus, in the order a reader gets them.
#include "clb/hosts/qt/accessible.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "clb/hosts/qt/list_box_widget.h"

namespace clb::qt {
namespace {

// The row an item's notice is about: by then its text may have gone from the list.
std::string Row(QAccessibleEvent* event) {
  return std::to_string(event->accessibleInterface()->tableCellInterface()->rowIndex());
}

// A notice Qt was given, in a few words.
std::string Words(QAccessibleEvent* event) {
  const std::string child = std::to_string(event->child());
  switch (event->type()) {
    case QAccessible::TableModelChanged: {
      auto* change = static_cast<QAccessibleTableModelChangeEvent*>(event);
      const char* what =
          change->modelChangeType() == QAccessibleTableModelChangeEvent::RowsInserted ? "added"
          : change->modelChangeType() == QAccessibleTableModelChangeEvent::RowsRemoved
              ? "removed"
              : "other change";
      return std::string(what) + " " + std::to_string(change->firstRow()) + "-" +
             std::to_string(change->lastRow());
    }
    case QAccessible::ObjectDestroyed:
      return "gone " + Row(event);
    case QAccessible::StateChanged:
      return "state " + Row(event);
    case QAccessible::Selection:
      return "selection " + child;
    case QAccessible::SelectionRemove:
      return "selection none";
    case QAccessible::Focus:
      return "focus " + child;
    default:
      return "other";
  }
}

class QtAccessible : public ::testing::Test {
 protected:
  void SetUp() override {
    widget_ = std::make_unique<ListBoxWidget>();
    // Qt passes notices to a reader only while one is active, which none is on this platform.
    AccessibilityOf(widget_.get())->OnNotice([this](QAccessibleEvent* event) {
      if (const std::string words = Words(event); !words.empty()) notices_.push_back(words);
    });
    widget_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget_.get()));
    // The widget has the keys, so that a reader that follows the focus is told of the selection.
    widget_->activateWindow();
    widget_->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(widget_.get()));
    list_ = QAccessible::queryAccessibleInterface(widget_.get());
    ASSERT_NE(list_, nullptr);
    table_ = list_->tableInterface();
    ASSERT_NE(table_, nullptr);
  }
  void TearDown() override { widget_.reset(); }
  void Add(std::initializer_list<const char16_t*> texts) {
    for (const char16_t* text : texts) widget_->control().AddItem(text);
    widget_->Refresh();
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int i = 0; i < list_->childCount(); ++i) {
      names.push_back(list_->child(i)->text(QAccessible::Name).toStdString());
    }
    return names;
  }
  std::size_t Made() { return AccessibilityOf(widget_.get())->ItemObjectsMade(); }
  QPoint RowMiddle(int index) {
    const int row = int(widget_->control().State().RowHeight);
    return QPoint(20, index * row + row / 2);
  }

  std::unique_ptr<ListBoxWidget> widget_;
  QAccessibleInterface* list_ = nullptr;
  QAccessibleTableInterface* table_ = nullptr;
  std::vector<std::string> notices_;
};

TEST_F(QtAccessible, ALongListMakesNoItemInterfaceUntilOneIsAskedFor) {
  for (int i = 1; i <= 32767; ++i) widget_->control().AddItem("Item " + std::to_string(i));
  widget_->Refresh();
  EXPECT_EQ(list_->childCount(), 32767);
  EXPECT_EQ(table_->rowCount(), 32767);
  EXPECT_EQ(table_->columnCount(), 1);
  EXPECT_EQ(table_->selectedRowCount(), 0);
  EXPECT_EQ(notices_, std::vector<std::string>{"added 0-32766"});
  EXPECT_EQ(Made(), 0u);
  QAccessibleInterface* last = list_->child(32766);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->text(QAccessible::Name), "Item 32767");
  EXPECT_EQ(last->role(), QAccessible::ListItem);
  EXPECT_EQ(last->parent(), list_);
  EXPECT_EQ(list_->indexOfChild(last), 32766);
  EXPECT_EQ(last->tableCellInterface()->rowIndex(), 32766);
  EXPECT_EQ(list_->child(32766), last);
  EXPECT_EQ(table_->cellAt(32766, 0), last);
  EXPECT_EQ(Made(), 1u);
  EXPECT_EQ(list_->child(32767), nullptr);
  EXPECT_EQ(list_->child(-1), nullptr);
  EXPECT_EQ(table_->cellAt(0, 1), nullptr);
  // Clearing it is one notice, and makes no interface either.
  notices_.clear();
  widget_->control().Clear();
  widget_->Refresh();
  EXPECT_EQ(notices_, (std::vector<std::string>{"gone 32766", "removed 0-32766"}));
  EXPECT_EQ(list_->childCount(), 0);
  EXPECT_EQ(Made(), 1u);
}

TEST_F(QtAccessible, TheListIsAListNamedByTheApplicationOrElseByItsObjectName) {
  EXPECT_EQ(list_->role(), QAccessible::List);
  widget_->setObjectName("fruit");
  EXPECT_EQ(list_->text(QAccessible::Name), "fruit");
  widget_->setAccessibleName("Fruit and vegetables");
  EXPECT_EQ(list_->text(QAccessible::Name), "Fruit and vegetables");
  widget_->setAccessibleName("");
  EXPECT_EQ(list_->text(QAccessible::Name), "fruit");
}

TEST_F(QtAccessible, ItemNamesAreTheTextsWithBrokenHalvesReplaced) {
  Add({u"Apple", u"\u00C4pfel \u4E2D", u"cut \xD800 here", u""});
  EXPECT_EQ(Names(), (std::vector<std::string>{"Apple", "\xC3\x84pfel \xE4\xB8\xAD",
                                               "cut \xEF\xBF\xBD here", ""}));
}

// The placed control shows about five rows of 20: the first are showing, the last is not.
TEST_F(QtAccessible, ItemStatesTellWhichRowsAreInViewAndWhichIsSelected) {
  for (int i = 0; i < 20; ++i) widget_->control().AddItem(u"Item " + std::u16string(1, u'A' + i));
  widget_->control().SetListindex(1);
  widget_->Refresh();
  const QAccessible::State first = list_->child(0)->state();
  EXPECT_TRUE(first.selectable);
  EXPECT_TRUE(first.focusable);
  EXPECT_FALSE(first.selected);
  EXPECT_FALSE(first.offscreen);
  EXPECT_FALSE(first.invisible);
  EXPECT_TRUE(list_->child(1)->state().selected);
  EXPECT_TRUE(list_->child(1)->tableCellInterface()->isSelected());
  EXPECT_FALSE(list_->child(0)->tableCellInterface()->isSelected());
  EXPECT_TRUE(list_->child(19)->state().offscreen);
  // A row's rectangle is where it lies on the screen, and a point there finds the row.
  const QRect second = list_->child(1)->rect();
  EXPECT_EQ(second.topLeft(), widget_->mapToGlobal(QPoint(0, second.height())));
  EXPECT_EQ(list_->childAt(second.center().x(), second.center().y()), list_->child(1));
  // Scrolled to the end, the first row is out of view.
  widget_->control().SetListindex(19);
  widget_->Refresh();
  EXPECT_TRUE(list_->child(0)->state().offscreen);
  EXPECT_FALSE(list_->child(19)->state().offscreen);
  widget_->hide();
  EXPECT_TRUE(list_->child(19)->state().invisible);
}

TEST_F(QtAccessible, AClickAndDownMoveTheSelectedChildAndTheFocusFollows) {
  Add({u"Apple", u"Banana", u"Cherry"});
  notices_.clear();
  QTest::mouseClick(widget_.get(), Qt::LeftButton, Qt::NoModifier, RowMiddle(1));
  EXPECT_EQ(table_->selectedRows(), QList<int>{1});
  EXPECT_EQ(table_->selectedCells(), QList<QAccessibleInterface*>{list_->child(1)});
  EXPECT_EQ(list_->focusChild(), list_->child(1));
  EXPECT_TRUE(list_->child(1)->state().focused);
  QTest::keyClick(widget_.get(), Qt::Key_Down);
  EXPECT_EQ(table_->selectedRows(), QList<int>{2});
  EXPECT_TRUE(table_->isRowSelected(2));
  EXPECT_FALSE(list_->child(1)->state().selected);
  EXPECT_EQ(notices_, (std::vector<std::string>{"selection 1", "focus 1", "state 1", "selection 2",
                                                "focus 2"}));
  // Without the keys the selection moves alone.
  widget_->clearFocus();
  notices_.clear();
  EXPECT_TRUE(table_->selectRow(0));
  EXPECT_EQ(notices_, std::vector<std::string>{"selection 0"});
  EXPECT_EQ(list_->focusChild(), nullptr);
  EXPECT_FALSE(list_->child(0)->state().focused);
}

TEST_F(QtAccessible, TheSelectionIsSetThroughTheListAndABadRowIsRefused) {
  Add({u"Apple", u"Banana", u"Cherry"});
  notices_.clear();
  EXPECT_TRUE(table_->selectRow(2));
  EXPECT_EQ(widget_->control().Listindex(), 2);
  EXPECT_EQ(table_->selectedRowCount(), 1);
  EXPECT_EQ(table_->selectedCellCount(), 1);
  // A row outside the list, a row not selected and any column are refused and change nothing.
  EXPECT_FALSE(table_->selectRow(3));
  EXPECT_FALSE(table_->selectRow(-1));
  EXPECT_FALSE(table_->unselectRow(1));
  EXPECT_FALSE(table_->selectColumn(0));
  EXPECT_EQ(widget_->control().Listindex(), 2);
  EXPECT_TRUE(table_->unselectRow(2));
  EXPECT_EQ(widget_->control().Listindex(), -1);
  EXPECT_EQ(table_->selectedRowCount(), 0);
  EXPECT_TRUE(table_->selectedCells().isEmpty());
  EXPECT_EQ(notices_, (std::vector<std::string>{"selection 2", "focus 2", "selection none"}));
}

// Each change as the list's notices tell it, and the items a reader then finds; Banana's item
// interface has been asked for before each change.
TEST_F(QtAccessible, AddedAndRemovedItemsAreToldAsRunsOfRows) {
  struct Case {
    const char* what;
    bool sorted;
    std::function<void(CustomListBox&)> change;
    std::vector<std::string> notices;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"AddItem at the end",
       false,
       [](CustomListBox& c) { c.AddItem(u"Date"); },
       {"added 3-3"},
       {"Apple", "Banana", "Cherry", "Date"}},
      {"AddItem sorted in",
       true,
       [](CustomListBox& c) { c.AddItem(u"Avocado"); },
       {"added 1-1"},
       {"Apple", "Avocado", "Banana", "Cherry"}},
      {"two AddItem before the list is shown",
       false,
       [](CustomListBox& c) {
         c.AddItem(u"Date");
         c.AddItem(u"Elder");
       },
       {"added 3-4"},
       {"Apple", "Banana", "Cherry", "Date", "Elder"}},
      {"RemoveItem of an item not asked for",
       false,
       [](CustomListBox& c) { c.RemoveItem(0); },
       {"removed 0-0"},
       {"Banana", "Cherry"}},
      {"RemoveItem of an item asked for",
       false,
       [](CustomListBox& c) { c.RemoveItem(1); },
       {"gone 1", "removed 1-1"},
       {"Apple", "Cherry"}},
      {"Clear", false, [](CustomListBox& c) { c.Clear(); }, {"gone 1", "removed 0-2"}, {}},
      {"Clear of a list with a selection",
       false,
       [](CustomListBox& c) {
         c.SetListindex(2);
         c.Clear();
       },
       {"selection 2", "focus 2", "gone 1", "removed 0-2", "selection none"},
       {}},
      {"RemoveItem of the selected item",
       false,
       [](CustomListBox& c) {
         c.SetListindex(1);
         c.RemoveItem(1);
       },
       {"state 1", "selection 1", "focus 1", "gone 1", "removed 1-1", "selection none"},
       {"Apple", "Cherry"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    Add({u"Apple", u"Banana", u"Cherry"});
    widget_->control().SetSorted(c.sorted);
    list_->child(1);
    notices_.clear();
    c.change(widget_->control());
    widget_->Refresh();
    EXPECT_EQ(notices_, c.notices);
    EXPECT_EQ(Names(), c.names);
  }
}

TEST_F(QtAccessible, AnItemInterfaceStaysWithItsItemAndItsIdFindsNothingOnceItGoes) {
  Add({u"Apple", u"Banana", u"Cherry"});
  const QAccessible::Id banana = QAccessible::uniqueId(list_->child(1));
  QAccessibleInterface* cherry = list_->child(2);
  const QAccessible::Id cherry_id = QAccessible::uniqueId(cherry);
  widget_->control().RemoveItem(1);
  widget_->Refresh();
  EXPECT_EQ(QAccessible::accessibleInterface(banana), nullptr);
  EXPECT_EQ(list_->child(1), cherry);
  EXPECT_EQ(list_->indexOfChild(cherry), 1);
  EXPECT_EQ(cherry->tableCellInterface()->rowIndex(), 1);
  EXPECT_EQ(cherry->text(QAccessible::Name), "Cherry");
  // Nor does a reader's id find anything once the widget has gone.
  widget_.reset();
  EXPECT_EQ(QAccessible::accessibleInterface(cherry_id), nullptr);
}

}  // namespace
}  // namespace clb::qt
