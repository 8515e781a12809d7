// The window and what every part of the demo shares: calls into the control that log their
// run-time errors, the event log and the status line. The log view keeps the latest lines only
// (a filled list raises thousands of moves); standard output keeps them all, flushed, so that a
// program that drives the demo can follow it.
#include "apps/qt-demo/demo_window.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>

namespace qtdemo {
namespace {

constexpr int kLinesKept = 2000;

}  // namespace

DemoWindow::DemoWindow(int fill_step, bool conveniences)
    : fill_step_(fill_step),
      list_(new clb::qt::ListBoxWidget),
      log_(new QPlainTextEdit),
      status_(new QLabel) {
  setWindowTitle("CustomListBox Qt demo");
  list_->setObjectName("list");
  log_->setReadOnly(true);
  log_->setMaximumBlockCount(kLinesKept);
  log_->setMinimumHeight(120);
  ConnectLog();
  auto* both = new QHBoxLayout(this);
  both->addWidget(MakeLeft(), 1);
  both->addWidget(MakeRight(conveniences));
  ActionDone();
}

// Every event with its arguments, every notice, every input failure and every selection change.
void DemoWindow::ConnectLog() {
  event_log_ = list_->OnEvent([this](clb::ControlEvent event, const clb::EventArguments& a) {
    if (hide_moves_ && event == clb::ControlEvent::MouseMove) return;
    Log("event " + demo::DescribeEvent(event, a));
  });
  connect(list_, &clb::qt::ListBoxWidget::propertyChanged, this, [this](const QString& name) {
    Log("changed " + name.toStdString());
    if (sync_sheet) sync_sheet();
  });
  connect(list_, &clb::qt::ListBoxWidget::inputError, this,
          [this](const QString& message) { LogError("input", message.toStdString()); });
  connect(list_, &clb::qt::ListBoxWidget::selectionChanged, this, [this](int from, int to) {
    Log("selectionChanged " + std::to_string(from) + " to " + std::to_string(to));
    ActionDone();
  });
}

// The control above the status line and the log.
QWidget* DemoWindow::MakeLeft() {
  auto* left = new QWidget;
  auto* column = new QVBoxLayout(left);
  column->addWidget(list_);
  column->addWidget(status_);
  column->addWidget(new QLabel("Events and notices"));
  column->addWidget(log_, 1);
  auto* hide = new QCheckBox("Hide MouseMove");
  hide->setObjectName("hide_moves");
  connect(hide, &QCheckBox::toggled, this, [this](bool on) { hide_moves_ = on; });
  auto* clear = new QPushButton("Clear the log");
  connect(clear, &QPushButton::clicked, log_, &QPlainTextEdit::clear);
  auto* row = new QHBoxLayout;
  row->addWidget(hide);
  row->addWidget(clear);
  column->addLayout(row);
  return left;
}

// The methods, the property sheet with its file buttons, then the conveniences.
QWidget* DemoWindow::MakeRight(bool conveniences) {
  auto* right = new QWidget;
  auto* column = new QVBoxLayout(right);
  column->addWidget(new QLabel("<b>Methods</b>"));
  column->addWidget(MakeMethodPanel(*this));
  column->addWidget(new QLabel("<b>Properties</b>"));
  column->addWidget(MakePropertySheet(*this));
  column->addWidget(MakeSettingsButtons(*this));
  column->addWidget(new QLabel("<b>Desktop conveniences</b>"));
  column->addWidget(MakeConvenienceToggles(*this, conveniences));
  column->addStretch(1);
  return right;
}

bool DemoWindow::Run(const std::string& method, const std::function<std::string()>& arguments,
                     const std::function<void(clb::CustomListBox&)>& call,
                     const std::string* result) {
  bool done = true;
  try {
    call(list_->control());
  } catch (...) {
    LogError("call " + method + "(" + arguments() + ")",
             demo::FailureMessage(list_->control(), method, std::current_exception()));
    done = false;
  }
  if (done && result) Log("call " + method + "(" + arguments() + "): " + *result);
  list_->Refresh();
  ActionDone();
  return done;
}

void DemoWindow::LogError(const std::string& what, const std::string& message,
                          const std::string& file) {
  // A message that starts with the file's name (a property file's errors do) names it once.
  const std::string named = file.empty() ? "" : file + ": ";
  const bool has_name = !named.empty() && message.starts_with(named);
  Log(what + ": error: " + named + (has_name ? message.substr(named.size()) : message));
}

clb::PictureRef DemoWindow::LoadPicture(const std::string& file,
                                        std::span<const std::uint8_t> data) {
  try {
    return data.empty() ? list_->Services().LoadPicture(file)
                        : list_->Services().LoadPictureData(data);
  } catch (...) {
    LogError("LoadPicture",
             demo::FailureMessage(list_->control(), "LoadPicture", std::current_exception()), file);
    return nullptr;
  }
}

void DemoWindow::Log(const std::string& line) {
  std::fprintf(stdout, "%s\n", line.c_str());
  std::fflush(stdout);
  log_->appendPlainText(QString::fromStdString(line));
}

void DemoWindow::ActionDone() {
  const clb::CustomListBox& control = list_->control();
  status_->setText(
      QString("LCount %1    Listindex %2").arg(control.LCount()).arg(control.Listindex()));
}

}  // namespace qtdemo
