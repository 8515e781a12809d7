// The widget's accessible interface and its items' interfaces, and the side of the host they read.
//
// The interfaces hold no copy of the list: the list's interface asks the widget for its
// accessibility, an item's interface asks its accessibility, by index. Qt keeps interfaces by id
// and a reader holds ids, so an item whose item goes is deleted, and its id then finds nothing;
// the others are moved to their new indices. The list is a one-column table for a reader, as a
// table is what Qt 6.4 lets a reader select rows through; each notice of added or removed items
// is one table change for the whole run, so a cleared list of 32,767 items is one notice, and no
// item interface is made to tell it.
#include "clb/hosts/qt/accessible.h"

#include <QAccessibleWidget>
#include <QWidget>
#include <limits>
#include <unordered_map>
#include <utility>

#include "clb/core/text_encoding.h"
#include "clb/hosts/qt/list_box_widget.h"

namespace clb::qt {
namespace {

std::unordered_map<const QObject*, ListAccessibility*>& Registry() {
  static std::unordered_map<const QObject*, ListAccessibility*> registry;
  return registry;
}

}  // namespace

// ---- An item: role list item, its text as name, states and place read from the control ----

class ItemAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
 public:
  ItemAccessible(ListAccessibility& owner, Integer index) : owner_(owner), index_(index) {}

  Integer Index() const { return index_; }
  void MoveTo(Integer index) { index_ = index; }

  bool isValid() const override { return true; }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return owner_.Widget().window()->windowHandle(); }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(&owner_.Widget());
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name ? owner_.ItemName(index_) : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override { return owner_.ItemRect(index_); }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QAccessible::State state() const override { return owner_.ItemState(index_); }
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TableCellInterface) {
      return static_cast<QAccessibleTableCellInterface*>(this);
    }
    return nullptr;
  }

  // As a table's cell: the only column of its row.
  bool isSelected() const override { return owner_.Selected() == index_; }
  QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  int columnIndex() const override { return 0; }
  int rowIndex() const override { return int(index_); }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override { return parent(); }

 private:
  ListAccessibility& owner_;  // an item's interface is deleted before its accessibility goes
  Integer index_;
};

// ---- The widget: role list, the items as children and as a table's rows, the selection ----

class ListAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  explicit ListAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::List) {}

  // The application's accessible name comes first, then the widget's object name.
  QString text(QAccessible::Text t) const override {
    const QString text = QAccessibleWidget::text(t);
    if (t == QAccessible::Name && text.isEmpty()) return widget()->objectName();
    return text;
  }
  int childCount() const override { return Rows(); }
  QAccessibleInterface* child(int index) const override {
    ListAccessibility* accessibility = Accessibility();
    return accessibility ? accessibility->Item(index) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    const auto* item = dynamic_cast<const ItemAccessible*>(child);
    return item && item->parent() == this ? int(item->Index()) : -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    ListAccessibility* accessibility = Accessibility();
    return accessibility ? accessibility->ItemAt(QPoint(x, y)) : nullptr;
  }
  // The keyboard is on the selected item while the widget has the focus.
  QAccessibleInterface* focusChild() const override {
    ListAccessibility* accessibility = Accessibility();
    if (!accessibility || !widget()->hasFocus()) return nullptr;
    return accessibility->Item(accessibility->Selected());
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  // As a table: one column, a row per item, one selected row at most.
  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QAccessibleInterface* cellAt(int row, int column) const override {
    return column == 0 ? child(row) : nullptr;
  }
  int selectedCellCount() const override { return selectedRowCount(); }
  QList<QAccessibleInterface*> selectedCells() const override {
    QList<QAccessibleInterface*> cells;
    for (const int row : selectedRows()) cells.append(child(row));
    return cells;
  }
  QString columnDescription(int) const override { return {}; }
  QString rowDescription(int) const override { return {}; }
  int selectedColumnCount() const override { return 0; }
  int selectedRowCount() const override { return int(selectedRows().size()); }
  int columnCount() const override { return 1; }
  int rowCount() const override { return Rows(); }
  QList<int> selectedColumns() const override { return {}; }
  QList<int> selectedRows() const override {
    const ListAccessibility* accessibility = Accessibility();
    if (!accessibility || accessibility->Selected() < 0) return {};
    return {int(accessibility->Selected())};
  }
  bool isColumnSelected(int) const override { return false; }
  bool isRowSelected(int row) const override {
    const ListAccessibility* accessibility = Accessibility();
    return accessibility && row >= 0 && accessibility->Selected() == Integer(row);
  }
  bool selectRow(int row) override {
    ListAccessibility* accessibility = Accessibility();
    return accessibility && row >= 0 && row < Rows() && accessibility->Select(row);
  }
  bool selectColumn(int) override { return false; }
  bool unselectRow(int row) override { return isRowSelected(row) && Accessibility()->Select(-1); }
  bool unselectColumn(int) override { return false; }
  // The host tells the changes itself and keeps its item interfaces up to date as it does.
  void modelChange(QAccessibleTableModelChangeEvent*) override {}

 private:
  ListAccessibility* Accessibility() const { return AccessibilityOf(object()); }
  int Rows() const {
    const ListAccessibility* accessibility = Accessibility();
    return accessibility ? int(accessibility->Count()) : 0;
  }
};

namespace {

// Qt asks each factory for an object's interface under each of its classes' names; the widget
// (or a class made from it) answers once for the object.
QAccessibleInterface* MakeListAccessible(const QString&, QObject* object) {
  ListAccessibility* accessibility = AccessibilityOf(object);
  if (!accessibility) return nullptr;
  accessibility->Attach();
  return new ListAccessible(&accessibility->Widget());
}

}  // namespace

ListAccessibility* AccessibilityOf(const QObject* widget) {
  const auto found = Registry().find(widget);
  return found == Registry().end() ? nullptr : found->second;
}

ListAccessibility::ListAccessibility(ListBoxWidget& widget, CustomListBox& control)
    : widget_(widget), control_(control) {
  static const bool installed = (QAccessible::installFactory(MakeListAccessible), true);
  (void)installed;
  Registry()[&widget_] = this;
  selection_watch_ = control_.OnSelectionChanged(
      [this](Integer old_index, Integer new_index) { SelectionChanged(old_index, new_index); });
}

ListAccessibility::~ListAccessibility() {
  selection_watch_.Remove();
  Registry().erase(&widget_);
  ForgetItems(0, std::numeric_limits<Integer>::max(), 0);
}

Subscription ListAccessibility::OnNotice(std::function<void(QAccessibleEvent*)> sink) {
  return notice_sinks_.Add(std::move(sink));
}

// A notice that names an item by its index makes the item's interface when Qt reads it, so it
// goes to Qt only while a reader listens.
void ListAccessibility::Tell(QAccessibleEvent& event) {
  notice_sinks_.Call(&event);
  if (QAccessible::isActive()) QAccessible::updateAccessibility(&event);
}

void ListAccessibility::Attach() {
  attached_ = true;
  seen_.Look(control_);
  seen_selected_ = Selected();
}

Integer ListAccessibility::Selected() const {
  const Integer index = control_.Listindex();
  return index >= 0 && index < control_.LCount() ? index : -1;
}

bool ListAccessibility::Select(Integer index) {
  try {
    widget_.control().SetListindex(index);
  } catch (...) {
    return false;
  }
  return true;
}

QAccessibleInterface* ListAccessibility::Item(Integer index) {
  if (index < 0 || index >= control_.LCount()) return nullptr;
  auto found = items_.find(index);
  if (found == items_.end()) {
    auto* item = new ItemAccessible(*this, index);
    QAccessible::registerAccessibleInterface(item);
    found = items_.emplace(index, item).first;
    ++made_;
  }
  return found->second;
}

QAccessibleInterface* ListAccessibility::ItemAt(const QPoint& screen_point) {
  const QPoint point = widget_.mapFromGlobal(screen_point);
  if (!widget_.rect().contains(point)) return nullptr;
  const Single row = Single(control_.State().RowHeight);
  const Single list_top = widget_.Form().FindPictureBox("TheList")->Top();
  if (row <= 0 || Single(point.y()) < list_top) return nullptr;
  const Integer index = Integer((Single(point.y()) - list_top) / row);
  return ItemRect(index).contains(screen_point) ? Item(index) : nullptr;
}

QString ListAccessibility::ItemName(Integer index) const {
  if (index < 0 || index >= control_.LCount()) return {};
  return QString::fromStdString(DrawableUtf8FromUtf16(control_.List(index)));
}

// A row's rectangle on the screen, as the list canvas lays it: it may lie outside the widget.
QRect ListAccessibility::ItemRect(Integer index) const {
  const auto& list = *widget_.Form().FindPictureBox("TheList");
  const Single row = Single(control_.State().RowHeight);
  const QPoint top_left(int(list.Left()), int(list.Top() + Single(index) * row));
  return QRect(widget_.mapToGlobal(top_left), QSize(int(list.Width()), int(row)));
}

QAccessible::State ListAccessibility::ItemState(Integer index) const {
  QAccessible::State state;
  state.selectable = true;
  state.focusable = true;
  state.selected = index == Selected();
  state.focused = state.selected && widget_.hasFocus();
  state.invisible = !widget_.isVisible();
  // Showing: some of the row lies inside the control's height.
  const Single row = Single(control_.State().RowHeight);
  const Single top = widget_.Form().FindPictureBox("TheList")->Top() + Single(index) * row;
  state.offscreen = !(top < widget_.Form().Surface().ScaleHeight() && top + row > 0);
  return state;
}

void ListAccessibility::Sync() {
  if (!attached_) return;
  SyncItems();
  // Clearing the list, say, leaves no item selected though Listindex stays.
  AnnounceSelection();
}

void ListAccessibility::SyncItems() {
  if (const auto change = seen_.LookAgain(control_)) {
    // A removed item's interface says it goes before the rows are told gone.
    for (auto it = items_.lower_bound(change->first);
         it != items_.end() && it->first < change->removed_end; ++it) {
      QAccessibleEvent gone(it->second, QAccessible::ObjectDestroyed);
      Tell(gone);
    }
    TellRows(QAccessibleTableModelChangeEvent::RowsRemoved, change->first, change->removed_end);
    ForgetItems(change->first, change->removed_end, change->added_end - change->removed_end);
    TellRows(QAccessibleTableModelChangeEvent::RowsInserted, change->first, change->added_end);
  }
}

// One notice for the rows from `first` below `end`, when there are any.
void ListAccessibility::TellRows(QAccessibleTableModelChangeEvent::ModelChangeType rows,
                                 Integer first, Integer end) {
  if (end <= first) return;
  QAccessibleTableModelChangeEvent change(&widget_, rows);
  change.setFirstRow(int(first));
  change.setLastRow(int(end - 1));
  change.setFirstColumn(0);
  change.setLastColumn(0);
  Tell(change);
}

// The item interfaces from `first` below `end` are deleted; those after them move by `shift`.
void ListAccessibility::ForgetItems(Integer first, Integer end, Integer shift) {
  std::map<Integer, ItemAccessible*> kept;
  for (auto& [index, item] : items_) {
    if (index < first) {
      kept.emplace(index, item);
    } else if (index >= end) {
      item->MoveTo(Integer(index + shift));
      kept.emplace(item->Index(), item);
    } else {
      QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(item));
    }
  }
  items_ = std::move(kept);
}

void ListAccessibility::SelectionChanged(Integer old_index, Integer new_index) {
  if (!attached_) return;
  SyncItems();
  for (const Integer index : {old_index, new_index}) TellItemSelected(index);
  AnnounceSelection();
  // The keyboard is on the selected item: a reader that follows the focus reads it.
  if (widget_.hasFocus() && Selected() >= 0) {
    QAccessibleEvent focus(&widget_, QAccessible::Focus);
    focus.setChild(int(Selected()));
    Tell(focus);
  }
}

// An item interface already made says whether it is selected now.
void ListAccessibility::TellItemSelected(Integer index) {
  const auto found = items_.find(index);
  if (found == items_.end()) return;
  QAccessible::State selected;
  selected.selected = true;
  QAccessibleStateChangeEvent change(found->second, selected);
  Tell(change);
}

// The list says its selection changed: to the item selected now, or to none.
void ListAccessibility::AnnounceSelection() {
  if (Selected() == seen_selected_) return;
  seen_selected_ = Selected();
  QAccessibleEvent selection(
      &widget_, seen_selected_ >= 0 ? QAccessible::Selection : QAccessible::SelectionRemove);
  if (seen_selected_ >= 0) selection.setChild(int(seen_selected_));
  Tell(selection);
}

}  // namespace clb::qt
