// The buttons and fields that call the control's methods. Fill adds its items in slices from a
// zero-interval timer, so the window stays live and the progress bar moves while a long list
// fills; a graphical fill of 32,767 items takes many seconds, so Cancel stops it between two
// slices, and the items added by then stay. A fill logs its calls as one line rather than one per
// item, which would bury the rest of the log.
#include <QFileDialog>
#include <QGridLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <chrono>
#include <memory>

#include "apps/qt-demo/demo_window.h"

namespace qtdemo {
namespace {

// Each slice of a fill runs for about this long before Qt gets the window back.
constexpr auto kFillSlice = std::chrono::milliseconds(40);

QPushButton* Button(QWidget* parent, const char* label, std::function<void()> action) {
  auto* button = new QPushButton(label, parent);
  QObject::connect(button, &QPushButton::clicked, parent, std::move(action));
  return button;
}

QSpinBox* Spin(int lowest, int highest, int value, const char* name = "") {
  auto* spin = new QSpinBox;
  spin->setRange(lowest, highest);
  spin->setValue(value);
  spin->setObjectName(name);
  return spin;
}

// The text of a fill's item `index`, from "Item 1".
std::u16string FillText(int index) {
  return u"Item " + QString::number(index + 1).toStdU16String();
}

struct Fill {
  DemoWindow& demo;
  QSpinBox* count;
  QPushButton* button = nullptr;
  QPushButton* cancel = nullptr;
  QProgressBar* progress = new QProgressBar;
  QTimer* timer = new QTimer;
  int target = 0;
  int added = 0;
};

// Logs what the fill did and gives the buttons back.
void EndFill(Fill& fill, bool cancelled) {
  fill.timer->stop();
  if (fill.added > 0) {
    fill.demo.Log("call AddItem(" + demo::Quoted(FillText(0)) + ") … AddItem(" +
                  demo::Quoted(FillText(fill.added - 1)) + "): done");
  }
  fill.demo.Log(std::string("Fill: ") + (cancelled ? "cancelled, " : "") +
                std::to_string(fill.added) + " of " + std::to_string(fill.target) + " items added");
  fill.button->setEnabled(true);
  fill.cancel->setEnabled(false);
}

// One slice: items are added until the time is up, then the window is shown once.
void FillSlice(Fill& fill) {
  const auto until = std::chrono::steady_clock::now() + kFillSlice;
  const int most = fill.demo.FillStep() > 0 ? fill.demo.FillStep() : fill.target;
  int added_now = 0;
  const bool ok = fill.demo.Run(
      "AddItem", [&] { return demo::Quoted(FillText(fill.added)); },
      [&](clb::CustomListBox& c) {
        while (fill.added < fill.target && added_now < most &&
               std::chrono::steady_clock::now() < until) {
          c.AddItem(FillText(fill.added));
          ++fill.added;
          ++added_now;
        }
      },
      nullptr);
  fill.progress->setValue(fill.added);
  if (!ok || fill.added == fill.target) EndFill(fill, false);
}

void StartFill(Fill& fill) {
  fill.count->interpretText();  // a number still being typed counts
  fill.target = fill.count->value();
  fill.added = 0;
  fill.button->setEnabled(false);
  fill.cancel->setEnabled(true);
  fill.progress->setRange(0, fill.target);
  fill.progress->setValue(0);
  fill.timer->start(0);
}

// The Fill row: the count, Fill, Cancel and the progress bar.
void AddFillRow(DemoWindow& demo, QWidget* panel, QGridLayout* grid, int row) {
  auto fill = std::make_shared<Fill>(Fill{demo, Spin(1, demo::kMostItems, 1000, "fill_count")});
  fill->timer->setParent(panel);
  QObject::connect(fill->timer, &QTimer::timeout, panel, [fill] { FillSlice(*fill); });
  fill->button = Button(panel, "Fill", [fill] { StartFill(*fill); });
  fill->button->setObjectName("fill");
  fill->cancel = Button(panel, "Cancel", [fill] {
    if (fill->timer->isActive()) EndFill(*fill, true);
  });
  fill->cancel->setObjectName("cancel");
  fill->cancel->setEnabled(false);
  grid->addWidget(fill->count, row, 0);
  grid->addWidget(fill->button, row, 1);
  grid->addWidget(fill->cancel, row, 2);
  grid->addWidget(fill->progress, row, 3);
}

// Adds a picture to the control's list of pictures; the result is the index it got.
void AddImage(DemoWindow& demo, const clb::PictureRef& picture) {
  demo.Call("AddImage", demo::PictureArgument(picture), [&](clb::CustomListBox& c) {
    c.AddImage(picture);
    return "picture " + std::to_string(c.State().LastImage);
  });
}

void AddPictureFile(DemoWindow& demo) {
  const QString path =
      QFileDialog::getOpenFileName(&demo, "AddImage", QString(), "Pictures (*.png *.jpg *.jpeg)");
  if (path.isEmpty()) return;
  if (const clb::PictureRef picture = demo.LoadPicture(path.toStdString())) {
    AddImage(demo, picture);
  }
}

// AddImage from a file, and one button for each picture that ships built in.
void AddPictureRow(DemoWindow& demo, QWidget* panel, QGridLayout* grid, int row) {
  grid->addWidget(Button(panel, "AddImage…", [&demo] { AddPictureFile(demo); }), row, 0);
  int column = 1;
  for (const demo::ShippedPicture& shipped : demo::ShippedPictures()) {
    grid->addWidget(
        Button(panel, shipped.name,
               [&demo, &shipped] {
                 const std::string file = std::string("built-in ") + shipped.name + ".png";
                 if (const clb::PictureRef picture = demo.LoadPicture(file, shipped.data())) {
                   AddImage(demo, picture);
                 }
               }),
        row, column++);
  }
}

// A method without arguments, called by a button of its name.
QPushButton* PlainCall(DemoWindow& demo, QWidget* panel, const char* method,
                       void (clb::CustomListBox::*call)()) {
  return Button(panel, method, [&demo, method, call] {
    demo.Call(method, "", [call](clb::CustomListBox& c) { (c.*call)(); });
  });
}

}  // namespace

QWidget* MakeMethodPanel(DemoWindow& demo) {
  auto* panel = new QWidget;
  auto* grid = new QGridLayout(panel);

  auto* text = new QLineEdit;
  text->setObjectName("item_text");
  text->setPlaceholderText("item text");
  auto* picture_index = Spin(-1, 32767, -1, "item_picture");
  grid->addWidget(text, 0, 0);
  grid->addWidget(picture_index, 0, 1);
  auto* add = Button(panel, "AddItem", [&demo, text, picture_index] {
    const std::u16string item = text->text().toStdU16String();
    const clb::Integer index = clb::Integer(picture_index->value());
    demo.Call("AddItem", demo::Quoted(item) + ", " + std::to_string(index),
              [&](clb::CustomListBox& c) { c.AddItem(item, index); });
  });
  add->setObjectName("add_item");
  grid->addWidget(add, 0, 2);

  AddPictureRow(demo, panel, grid, 1);

  auto* remove_index = Spin(-32768, 32767, 0, "remove_index");
  grid->addWidget(remove_index, 2, 0);
  auto* remove = Button(panel, "RemoveItem", [&demo, remove_index] {
    const clb::Integer index = clb::Integer(remove_index->value());
    demo.Call("RemoveItem", std::to_string(index),
              [&](clb::CustomListBox& c) { c.RemoveItem(index); });
  });
  remove->setObjectName("remove");
  grid->addWidget(remove, 2, 1);

  grid->addWidget(PlainCall(demo, panel, "Clear", &clb::CustomListBox::Clear), 3, 0);
  grid->addWidget(PlainCall(demo, panel, "SortTheList", &clb::CustomListBox::SortTheList), 3, 1);
  grid->addWidget(PlainCall(demo, panel, "MoveUp", &clb::CustomListBox::MoveUp), 3, 2);
  grid->addWidget(PlainCall(demo, panel, "MoveDown", &clb::CustomListBox::MoveDown), 3, 3);

  AddFillRow(demo, panel, grid, 4);
  return panel;
}

}  // namespace qtdemo
