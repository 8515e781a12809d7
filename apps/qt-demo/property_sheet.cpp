// The property sheet: one widget per property, each writing through the widget's Qt property
// (which writes the control's own), and a sync that reads them all back after every notice, so
// the sheet also follows a change made elsewhere. While the sheet is synced its widgets' signals
// are blocked, so showing a value never writes it again.
#include <QCheckBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <iterator>
#include <memory>

#include "apps/qt-demo/demo_window.h"
#include "clb/control/design.h"

namespace qtdemo {
namespace {

using clb::PropertyId;
using clb::PropertyName;

// A colour property: the control's name for it and the widget's Qt property.
struct ColourProperty {
  PropertyId id;
  const char* qt_name;
};

constexpr ColourProperty kColours[] = {
    {PropertyId::BackColor, "backColor"},
    {PropertyId::ForeColor, "foreColor"},
    {PropertyId::SelBoxColor, "selBoxColor"},
    {PropertyId::ScrollBarBackColor, "scrollBarBackColor"},
    {PropertyId::ScrollBarBorderColor, "scrollBarBorderColor"},
};

// The name of a property's setter, as the log shows a call of it.
std::string Setter(PropertyId property) {
  return std::string("Set") + PropertyName(property);
}

// The plain colour (0x00BBGGRR) a QColor is written as.
clb::Colour PlainColour(const QColor& colour) {
  return clb::Colour(colour.red() | colour.green() << 8 | colour.blue() << 16);
}

struct Sheet {
  DemoWindow& demo;
  QPushButton* colours[std::size(kColours)] = {};
  QPushButton* font = nullptr;
  QPushButton* picture = nullptr;  // says what the picture is, and chooses a file
  QCheckBox* graphical = nullptr;
  QCheckBox* sorted = nullptr;
};

// Shows every property as the control has it now.
void Sync(Sheet& sheet) {
  clb::qt::ListBoxWidget& list = sheet.demo.List();
  for (std::size_t i = 0; i < std::size(kColours); ++i) {
    const QColor colour = list.property(kColours[i].qt_name).value<QColor>();
    sheet.colours[i]->setText(QString::fromStdString(demo::ColourArgument(PlainColour(colour))));
    sheet.colours[i]->setStyleSheet("background-color: " + colour.name());
  }
  sheet.font->setText(QString::fromStdString(demo::FontArgument(list.control().FontInfo())));
  sheet.picture->setText(QString::fromStdString(demo::PictureArgument(list.control().Picture())));
  const QSignalBlocker graphical(sheet.graphical), sorted(sheet.sorted);
  sheet.graphical->setChecked(list.graphical());
  sheet.sorted->setChecked(list.sorted());
}

void ChooseColour(Sheet& sheet, const ColourProperty& property) {
  clb::qt::ListBoxWidget& list = sheet.demo.List();
  const QColor chosen = QColorDialog::getColor(list.property(property.qt_name).value<QColor>(),
                                               &sheet.demo, PropertyName(property.id));
  if (!chosen.isValid()) return;
  sheet.demo.Call(Setter(property.id), demo::ColourArgument(PlainColour(chosen)),
                  [&](clb::CustomListBox&) { list.setProperty(property.qt_name, chosen); });
}

void ChooseFont(Sheet& sheet) {
  clb::qt::ListBoxWidget& list = sheet.demo.List();
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, list.fontInfo(), &sheet.demo, "FontInfo");
  if (!ok) return;
  const std::string argument = "<font " + demo::Quoted(chosen.family().toStdString()) + " " +
                               QString::number(chosen.pointSizeF()).toStdString() + ">";
  sheet.demo.Call(Setter(PropertyId::FontInfo), argument,
                  [&](clb::CustomListBox&) { list.setFontInfo(chosen); });
}

void WritePicture(Sheet& sheet, const clb::PictureRef& picture) {
  sheet.demo.Call(Setter(PropertyId::Picture), demo::PictureArgument(picture),
                  [&](clb::CustomListBox& c) { c.SetPicture(picture); });
}

void ChoosePicture(Sheet& sheet) {
  const QString path = QFileDialog::getOpenFileName(&sheet.demo, "Picture", QString(),
                                                    "Pictures (*.png *.jpg *.jpeg)");
  if (path.isEmpty()) return;
  if (const clb::PictureRef picture = sheet.demo.LoadPicture(path.toStdString())) {
    WritePicture(sheet, picture);
  }
}

QWidget* PictureRow(std::shared_ptr<Sheet> sheet) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  sheet->picture = new QPushButton;
  sheet->picture->setToolTip("Choose a picture file");
  QObject::connect(sheet->picture, &QPushButton::clicked, row, [sheet] { ChoosePicture(*sheet); });
  auto* tile = new QPushButton("tile");
  QObject::connect(tile, &QPushButton::clicked, row, [sheet] {
    if (const clb::PictureRef picture =
            sheet->demo.LoadPicture("built-in tile.png", demo::TilePictureData())) {
      WritePicture(*sheet, picture);
    }
  });
  auto* none = new QPushButton("Nothing");
  QObject::connect(none, &QPushButton::clicked, row, [sheet] { WritePicture(*sheet, nullptr); });
  layout->addWidget(sheet->picture, 1);
  layout->addWidget(tile);
  layout->addWidget(none);
  return row;
}

// A check box for a Boolean property, written as the control stores it (-1 or 0).
QCheckBox* BooleanBox(Sheet& sheet, PropertyId id, void (clb::qt::ListBoxWidget::*set)(bool)) {
  auto* box = new QCheckBox(PropertyName(id));
  box->setObjectName(PropertyName(id));
  QObject::connect(box, &QCheckBox::toggled, &sheet.demo, [&sheet, id, set](bool on) {
    sheet.demo.Call(Setter(id), on ? "-1" : "0",
                    [&](clb::CustomListBox&) { (sheet.demo.List().*set)(on); });
  });
  return box;
}

}  // namespace

QWidget* MakePropertySheet(DemoWindow& demo) {
  auto* panel = new QWidget;
  auto* form = new QFormLayout(panel);
  auto sheet = std::make_shared<Sheet>(Sheet{demo});
  for (std::size_t i = 0; i < std::size(kColours); ++i) {
    sheet->colours[i] = new QPushButton;
    sheet->colours[i]->setObjectName(kColours[i].qt_name);
    const ColourProperty& property = kColours[i];
    QObject::connect(sheet->colours[i], &QPushButton::clicked, panel,
                     [sheet, &property] { ChooseColour(*sheet, property); });
    form->addRow(PropertyName(property.id), sheet->colours[i]);
  }
  sheet->font = new QPushButton;
  QObject::connect(sheet->font, &QPushButton::clicked, panel, [sheet] { ChooseFont(*sheet); });
  form->addRow(PropertyName(PropertyId::FontInfo), sheet->font);
  form->addRow(PropertyName(PropertyId::Picture), PictureRow(sheet));
  sheet->graphical =
      BooleanBox(*sheet, PropertyId::Graphical, &clb::qt::ListBoxWidget::setGraphical);
  sheet->sorted = BooleanBox(*sheet, PropertyId::Sorted, &clb::qt::ListBoxWidget::setSorted);
  form->addRow(sheet->graphical);
  form->addRow(sheet->sorted);
  demo.sync_sheet = [sheet] { Sync(*sheet); };
  Sync(*sheet);
  return panel;
}

}  // namespace qtdemo
