/// \file
/// A CustomListBox in a Qt 6 widget. One ListBoxWidget owns one control and the surfaces it is
/// drawn on; an application adds the widget to a layout and calls the control through control():
///
///   auto* list = new clb::qt::ListBoxWidget;
///   layout->addWidget(list);
///   list->control().AddItem(u"Apple");
///   QObject::connect(list, &clb::qt::ListBoxWidget::selectionChanged, ...);
///
/// The surfaces are the built-in host's, which keep the list canvas as a record of drawing, so the
/// widget shows exactly the pixels every other host of this project shows. After each piece of
/// input the widget composes the control, compares the frame with the one on screen and asks Qt
/// to repaint only the rectangle that changed. On a HiDPI screen the frame is composed at the
/// widget's device pixel ratio; a fractional ratio (1.25, 1.5) is composed at the next whole scale
/// and Qt scales the frame down to the screen.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "clb/control/CustomListBox.h"
#include "clb/hosts/raster/raster_host.h"

/// The Qt host: a control in a Qt 6 widget.
namespace clb::qt {

/// One control in a QWidget, with the surfaces it is drawn on and Qt's input routed to it. Make it
/// after the QApplication.
///
/// The control's eight events come as Qt signals, after the control's own handling and while the
/// input is delivered. Their arguments are the very variables the control hands to its host: a
/// slot connected directly (the default within one thread) gets references and may change them,
/// as an event handler may. Qt cannot queue references, so these signals take direct connections
/// only; a slot elsewhere is reached through a direct one that passes the values on.
class ListBoxWidget : public QWidget {
  Q_OBJECT
  /// Whether the rows lie on the tiled picture.
  Q_PROPERTY(bool graphical READ graphical WRITE setGraphical)
  /// The background tile; a null image for none.
  Q_PROPERTY(QImage picture READ picture WRITE setPicture)
  /// The rows' font.
  Q_PROPERTY(QFont fontInfo READ fontInfo WRITE setFontInfo)
  /// The colour of the selection box.
  Q_PROPERTY(QColor selBoxColor READ selBoxColor WRITE setSelBoxColor)
  /// The colour of the item texts.
  Q_PROPERTY(QColor foreColor READ foreColor WRITE setForeColor)
  /// The border colour of the scroll track.
  Q_PROPERTY(QColor scrollBarBorderColor READ scrollBarBorderColor WRITE setScrollBarBorderColor)
  /// The fill colour of the scroll track.
  Q_PROPERTY(QColor scrollBarBackColor READ scrollBarBackColor WRITE setScrollBarBackColor)
  /// The background colour of the list, behind rows without tiles.
  Q_PROPERTY(QColor backColor READ backColor WRITE setBackColor)
  /// Whether each added item sorts the list.
  Q_PROPERTY(bool sorted READ sorted WRITE setSorted)

 public:
  /// A newly placed control, with its first settings.
  explicit ListBoxWidget(QWidget* parent = nullptr);
  /// A control whose settings are restored from the store; a value that does not convert raises
  /// its error, and no widget is made.
  explicit ListBoxWidget(PropertyBag& settings, QWidget* parent = nullptr);
  ~ListBoxWidget() override;

  /// The control, to call its methods and properties. What those calls change is shown when Qt
  /// next runs its events; Refresh shows it at once.
  CustomListBox& control();
  /// Shows what the control's calls changed at once, without waiting for Qt's events.
  void Refresh();

  /// Adds a subscriber to the control's raised events, as they come, beside the signals (any
  /// number of them, each removable through the token).
  Subscription OnEvent(std::function<void(ControlEvent, const EventArguments&)> sink);
  /// Adds a subscriber to the control's property-changed notices, likewise.
  Subscription OnPropertyChanged(std::function<void(const std::string&)> sink);

  /// The host's services (pictures, fonts, clock, yield, cursor, window rectangle) and the form
  /// that holds the surfaces, for applications that read them.
  ///@{
  HostServices& Services();
  raster::RasterForm& Form();
  ///@}
  /// The control as last shown, inner width × height pixels.
  const raster::Image& Shown() const;

  /// @name The control's nine properties as Qt values
  /// Each write goes through the control's own property, which sends its notice
  /// (propertyChanged). A colour is read as the colour it stands for, also a system colour; a
  /// picture is copied each way, and a font is written as a new font object.
  ///@{
  /// Whether the rows lie on the tiled picture (Graphical is -1).
  bool graphical() const;
  /// Sets Graphical: true stores -1, false 0.
  void setGraphical(bool on);
  /// A copy of the Picture; a null image when there is none, or it has no image.
  QImage picture() const;
  /// Sets the Picture to a copy of the image; a null image sets none.
  void setPicture(const QImage& image);
  /// The FontInfo object's name, size and attributes.
  QFont fontInfo() const;
  /// Sets FontInfo to a new font object with the font's family, size in points and attributes.
  void setFontInfo(const QFont& font);
  /// SelBoxColor.
  QColor selBoxColor() const;
  /// Sets SelBoxColor (its alpha is left out, as for every colour).
  void setSelBoxColor(const QColor& colour);
  /// ForeColor.
  QColor foreColor() const;
  /// Sets ForeColor.
  void setForeColor(const QColor& colour);
  /// ScrollBarBorderColor.
  QColor scrollBarBorderColor() const;
  /// Sets ScrollBarBorderColor.
  void setScrollBarBorderColor(const QColor& colour);
  /// ScrollBarBackColor.
  QColor scrollBarBackColor() const;
  /// Sets ScrollBarBackColor.
  void setScrollBarBackColor(const QColor& colour);
  /// BackColor.
  QColor backColor() const;
  /// Sets BackColor.
  void setBackColor(const QColor& colour);
  /// Whether each added item sorts the list (Sorted is -1).
  bool sorted() const;
  /// Sets Sorted: true stores -1, false 0.
  void setSorted(bool on);
  ///@}

  /// The size of a newly placed control, 230 × 105 pixels, and the focus rect's margin around it
  /// while that is on.
  QSize sizeHint() const override;

  /// @name The desktop conveniences, each off by default
  ///@{
  /// The wheel scrolls the list by three rows a notch (120 eighths of a degree), or by one thumb
  /// pixel where that is more, moving the thumb as a press on the track does; a touchpad's pixel
  /// deltas scroll by as many pixels of the list. While off, the wheel goes to the widgets around.
  void SetWheelScrolling(bool on);
  /// PageUp and PageDown move the selection by the whole rows in view less one, Home and End to
  /// the first and the last row.
  void SetPageKeys(bool on);
  /// A typed character selects the next item whose text starts with what was typed, case folded
  /// as the control sorts; a pause of a second starts a new prefix.
  void SetTypeAhead(bool on);
  /// With nothing selected, Down selects the first row and Up the last.
  void SetFirstSelectionByArrows(bool on);
  /// A focus rect in the style's look while the widget has the keyboard, drawn in a margin the
  /// widget keeps around the control (the style's focus frame margin on every side, a pixel at
  /// least), never over its pixels.
  void SetFocusRing(bool on);
  ///@}

  struct State;

 signals:
  /// @name The control's events
  ///@{
  /// A click on the list.
  void click();
  /// A double click on the list, after the MouseDown of its second press.
  void dblClick();
  /// A key pressed while the list has the keys.
  void keyDown(clb::Integer& keyCode, clb::Integer& shift);
  /// A character typed while the list has the keys.
  void keyPress(clb::Integer& keyAscii);
  /// A key released while the list has the keys.
  void keyUp(clb::Integer& keyCode, clb::Integer& shift);
  /// A button pressed on the list; x and y are on the list canvas, y from the first row's top.
  void mouseDown(clb::Integer& button, clb::Integer& shift, clb::Single& x, clb::Single& y);
  /// The pointer moved over the list, or anywhere while a press on the list is held.
  void mouseMove(clb::Integer& button, clb::Integer& shift, clb::Single& x, clb::Single& y);
  /// A button released after a press on the list.
  void mouseUp(clb::Integer& button, clb::Integer& shift, clb::Single& x, clb::Single& y);
  ///@}
  /// The control told its host that the property of that name (as the control names it:
  /// "BackColor", "FontInfo", ...) has a new value.
  void propertyChanged(const QString& name);
  /// The selected index changed from oldIndex to newIndex (-1 for none), by input or by a call.
  void selectionChanged(int oldIndex, int newIndex);
  /// A failure raised while input was delivered (by the control, or by a slot or subscriber it
  /// raised an event to), as clb::FailureText tells it. The widget goes on.
  void inputError(const QString& message);

 protected:
  /// @name Qt's events, delivered to the control
  ///@{
  /// Paints the shown frame where Qt asks.
  void paintEvent(QPaintEvent* event) override;
  /// Gives the control the widget's new size.
  void resizeEvent(QResizeEvent* event) override;
  /// A button pressed.
  void mousePressEvent(QMouseEvent* event) override;
  /// The second press of a double click.
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  /// A button released.
  void mouseReleaseEvent(QMouseEvent* event) override;
  /// The pointer moved.
  void mouseMoveEvent(QMouseEvent* event) override;
  /// A key pressed.
  void keyPressEvent(QKeyEvent* event) override;
  /// A key released.
  void keyReleaseEvent(QKeyEvent* event) override;
  /// Tab reaches the control before it moves the focus on; a new screen shows the control at
  /// its device pixel ratio.
  bool event(QEvent* event) override;
  /// The wheel, while it scrolls the list.
  void wheelEvent(QWheelEvent* event) override;
  /// The focus rect comes with the keyboard.
  void focusInEvent(QFocusEvent* event) override;
  /// The focus rect goes with the keyboard.
  void focusOutEvent(QFocusEvent* event) override;
  ///@}

 private:
  std::unique_ptr<State> state_;
};

}  // namespace clb::qt
