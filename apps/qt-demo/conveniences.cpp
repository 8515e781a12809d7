// The Qt widget's desktop conveniences, one toggle each, as in the GTK demo. They start all on,
// as a desktop user expects, or all off (the flag --no-conveniences) to try the control exactly
// as its rules have it; each toggle then changes its option at once.
#include <QCheckBox>
#include <QGridLayout>

#include "apps/qt-demo/demo_window.h"

namespace qtdemo {
namespace {

using Setter = void (clb::qt::ListBoxWidget::*)(bool);

struct Convenience {
  const char* name;  // the toggle's object name, for the self-test
  const char* label;
  Setter set;
};

constexpr Convenience kConveniences[] = {
    {"wheel_scrolling", "Wheel scrolls the list", &clb::qt::ListBoxWidget::SetWheelScrolling},
    {"page_keys", "PageUp/PageDown, Home/End", &clb::qt::ListBoxWidget::SetPageKeys},
    {"type_ahead", "Typing selects an item", &clb::qt::ListBoxWidget::SetTypeAhead},
    {"first_selection", "Down/Up make a first selection",
     &clb::qt::ListBoxWidget::SetFirstSelectionByArrows},
    {"focus_ring", "Focus ring", &clb::qt::ListBoxWidget::SetFocusRing},
};

}  // namespace

QWidget* MakeConvenienceToggles(DemoWindow& demo, bool on) {
  // Two columns, so that the toggles take little of the window's height.
  auto* panel = new QWidget;
  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(0, 0, 0, 0);
  int place = 0;
  for (const Convenience& convenience : kConveniences) {
    (demo.List().*convenience.set)(on);
    auto* toggle = new QCheckBox(convenience.label);
    toggle->setObjectName(convenience.name);
    toggle->setChecked(on);
    // The toggle never takes the keyboard from the list, so trying a key needs no click back.
    toggle->setFocusPolicy(Qt::NoFocus);
    QObject::connect(toggle, &QCheckBox::toggled, panel, [&demo, &convenience](bool checked) {
      (demo.List().*convenience.set)(checked);
    });
    grid->addWidget(toggle, place / 2, place % 2);
    ++place;
  }
  return panel;
}

}  // namespace qtdemo
