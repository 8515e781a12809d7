// Save… and Open… of the property file, as the GTK demo has them. Each button asks for a file and
// hands its path to SaveSettings or OpenSettings, which the self-test calls with a path of its
// own. Every failure is logged in the demo's one error style, naming the file; a settings file
// that cannot be read changes nothing in the control.
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>

#include "apps/qt-demo/demo_window.h"
#include "clb/hosts/raster/property_file.h"

namespace qtdemo {
namespace {

constexpr const char kFilter[] = "Property files (*.json)";

}  // namespace

bool SaveSettings(DemoWindow& demo, const std::string& path) {
  clb::raster::PropertyFile bag;
  if (!demo.Call("WriteProperties", "<" + path + ">",
                 [&](clb::CustomListBox& c) { c.WriteProperties(bag); })) {
    return false;
  }
  try {
    bag.Save(path);
  } catch (...) {
    demo.LogError("Save",
                  demo::FailureMessage(demo.List().control(), "Save", std::current_exception()),
                  path);
    return false;
  }
  demo.Log("Saved the settings to " + path);
  return true;
}

// The settings are read into the control that is there, so its items stay.
bool OpenSettings(DemoWindow& demo, const std::string& path) {
  bool done = false;
  try {
    clb::raster::PropertyFile bag = clb::raster::PropertyFile::Load(path, demo.List().Services());
    done = demo.Call("ReadProperties", "<" + path + ">",
                     [&](clb::CustomListBox& c) { c.ReadProperties(bag); });
  } catch (...) {
    demo.LogError("Open",
                  demo::FailureMessage(demo.List().control(), "Open", std::current_exception()),
                  path);
  }
  if (done) demo.Log("Read the settings from " + path);
  if (demo.sync_sheet) demo.sync_sheet();
  return done;
}

QWidget* MakeSettingsButtons(DemoWindow& demo) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* save = new QPushButton("Save…");
  save->setObjectName("save_settings");
  QObject::connect(save, &QPushButton::clicked, row, [&demo] {
    const QString path = QFileDialog::getSaveFileName(&demo, "Save the settings", {}, kFilter);
    if (!path.isEmpty()) SaveSettings(demo, path.toStdString());
  });
  auto* open = new QPushButton("Open…");
  open->setObjectName("open_settings");
  QObject::connect(open, &QPushButton::clicked, row, [&demo] {
    const QString path = QFileDialog::getOpenFileName(&demo, "Open settings", {}, kFilter);
    if (!path.isEmpty()) OpenSettings(demo, path.toStdString());
  });
  layout->addWidget(save);
  layout->addWidget(open);
  return row;
}

}  // namespace qtdemo
