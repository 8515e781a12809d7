// A control in a Qt 6 window: a few items, and a label under the list that says which item is
// selected, kept up to date through the widget's selectionChanged signal. The QApplication comes
// first; the widget is a QWidget and needs it.
//
//   clb-example-qt [--select N]
//
// --select N selects item N through the control's Listindex, shows the window once and exits
// after printing the label; it lets a script check the example without a person.
#include <clb/hosts/qt/list_box_widget.h>

#include <QApplication>
#include <QLabel>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// What the label says for the selected index (-1 for none).
QString Selection(clb::qt::ListBoxWidget& list, int index) {
  if (index < 0) return "Nothing selected";
  return QString("Selected: %1").arg(QString::fromStdU16String(list.control().List(index)));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);

  // The control, as newly placed on a form, above the label in a window of its own.
  QWidget window;
  window.setWindowTitle("CustomListBox");
  auto* layout = new QVBoxLayout(&window);
  auto* list = new clb::qt::ListBoxWidget;
  auto* label = new QLabel(Selection(*list, -1));
  layout->addWidget(list);
  layout->addWidget(label);

  // A few items, and the label following the selection.
  for (const char16_t* fruit : {u"Apple", u"Banana", u"Cherry", u"Damson", u"Elderberry"}) {
    list->control().AddItem(fruit);
  }
  QObject::connect(list, &clb::qt::ListBoxWidget::selectionChanged, label,
                   [list, label](int, int index) { label->setText(Selection(*list, index)); });

  window.show();
  if (argc == 3 && std::strcmp(argv[1], "--select") == 0) {
    list->control().SetListindex(clb::Integer(std::atoi(argv[2])));
    QApplication::processEvents();
    std::printf("%s\n", qPrintable(label->text()));
    return 0;
  }
  return application.exec();
}
