// The input a desktop host turns into the control's events, and the events expected, in order and
// with their arguments. Every desktop host's tests replay these same cases into their own widget
// through their toolkit's synthesized events: a host that maps a button, a modifier, a key or a
// double click differently from the others fails against one table, instead of two tables that
// drift apart. Places on the list are rows, not pixels, so that the cases hold whatever the row
// height of the fonts at hand; each case starts on a fresh widget of 20 rows, not scrolled.
#pragma once

#include <string>
#include <vector>

#include "clb/control/CustomListBox.h"
#include "clb/hosts/raster/raster_host.h"

namespace clb::desktop_cases {

// Where a pointer input lands: the middle of a row on the list, the thumb's middle, the track
// near its bottom, well below the thumb, or below the control, outside the widget.
enum class Place { List, Thumb, Track, Below };

enum class Input {
  Press,        // a button pressed
  Release,      // that button let go
  DoubleClick,  // the toolkit's double-click notice that follows a second press
  Key,          // a key that types nothing (an arrow) pressed and let go
  Type,         // the key of an ASCII character pressed and let go
};

constexpr Integer kLeft = 1, kRight = 2;
constexpr Integer kCtrl = 2;
constexpr Integer kDown = 40, kUp = 38;

// One input; a key's code is the virtual-key code for Key and the character for Type.
struct Step {
  Input input;
  Place place = Place::List;
  int row = 0;
  Integer button = kLeft;
  Integer shift = 0;
  Integer key = 0;
};

inline Step Press(int row, Integer button = kLeft, Integer shift = 0) {
  return {Input::Press, Place::List, row, button, shift};
}
inline Step Release(int row, Integer button = kLeft, Integer shift = 0) {
  return {Input::Release, Place::List, row, button, shift};
}
inline Step PressOn(Place place) {
  return {Input::Press, place};
}
inline Step ReleaseOn(Place place, Integer button = kLeft) {
  return {Input::Release, place, 0, button};
}
inline Step DoubleClick(int row) {
  return {Input::DoubleClick, Place::List, row};
}
inline Step Key(Integer code) {
  return {Input::Key, Place::List, 0, 0, 0, code};
}
inline Step Type(char character) {
  return {Input::Type, Place::List, 0, 0, 0, Integer(character)};
}

// An event expected: a pointer event's button, Shift and place (a row on the list, or another
// place), a key event's code and Shift, KeyPress's character in `code`.
struct Event {
  ControlEvent event;
  Integer button = 0;
  Integer shift = 0;
  int row = 0;
  Integer code = 0;
  Place place = Place::List;
};

inline Event Pointer(ControlEvent event, int row, Integer button = kLeft, Integer shift = 0) {
  return {event, button, shift, row};
}
inline Event PointerAt(ControlEvent event, Place place, Integer button = kLeft) {
  return {event, button, 0, 0, 0, place};
}
inline Event KeyEvent(ControlEvent event, Integer code, Integer shift = 0) {
  return {event, 0, shift, 0, code};
}
inline Event Plain(ControlEvent event) {
  return {event};
}

struct Case {
  const char* name;
  std::vector<Step> steps;
  std::vector<Event> events;
  Integer listindex;  // the selection afterwards
};

// The x of every press on the list.
constexpr double kListX = 20;

// The widget's point of a pointer input on a control whose rows are `row_height` high.
struct Point {
  double x, y;
};
inline Point PlaceOf(const Step& step, raster::RasterForm& form, Long row_height) {
  const raster::RasterPictureBox& thumb = *form.FindPictureBox("ScrollBox");
  switch (step.place) {
    case Place::Thumb:
      return {thumb.Left() + 2, thumb.Top() + thumb.Height() / 2};
    case Place::Track:
      return {thumb.Left() + 2, form.Surface().ScaleHeight() - 10};
    case Place::Below:
      return {kListX, form.Surface().ScaleHeight() + 20};
    case Place::List:
      break;
  }
  return {kListX, double(step.row * row_height + row_height / 2)};
}

// An event as the tests compare it: its name and the arguments it carries.
inline std::string Describe(ControlEvent event, const EventArguments& a) {
  std::string text = EventName(event);
  const auto add = [&](long value) { text += " " + std::to_string(value); };
  if (a.Button) add(*a.Button);
  if (a.KeyCode) add(*a.KeyCode);
  if (a.KeyAscii) add(*a.KeyAscii);
  if (a.Shift) add(*a.Shift);
  if (a.x && a.y) text += " " + std::to_string(int(*a.x)) + "," + std::to_string(int(*a.y));
  return text;
}

// An expected event described as Describe describes the one raised, on rows `row_height` high
// (the list is not scrolled, so the canvas's y is the widget's).
inline std::string Describe(const Event& e, raster::RasterForm& form, Long row_height) {
  Integer button = e.button, shift = e.shift, code = e.code;
  const Point at = PlaceOf({Input::Press, e.place, e.row}, form, row_height);
  Single x = Single(at.x), y = Single(at.y);
  EventArguments a;
  switch (e.event) {
    case ControlEvent::MouseDown:
    case ControlEvent::MouseMove:
    case ControlEvent::MouseUp:
      a = {.Shift = &shift, .Button = &button, .x = &x, .y = &y};
      break;
    case ControlEvent::KeyDown:
    case ControlEvent::KeyUp:
      a = {.KeyCode = &code, .Shift = &shift};
      break;
    case ControlEvent::KeyPress:
      a = {.KeyAscii = &code};
      break;
    case ControlEvent::Click:
    case ControlEvent::DblClick:
      break;
  }
  return Describe(e.event, a);
}

inline std::vector<std::string> Describe(const std::vector<Event>& events, raster::RasterForm& form,
                                         Long row_height) {
  std::vector<std::string> texts;
  for (const Event& e : events) texts.push_back(Describe(e, form, row_height));
  return texts;
}

// The cases. Keys go to the surface last pressed, and only the list raises them: after a press
// on the thumb or the track, Down still moves the selection, silently.
inline std::vector<Case> InputCases() {
  using E = ControlEvent;
  return {
      {"a click on a row",
       {Press(2), Release(2)},
       {Pointer(E::MouseDown, 2), Pointer(E::MouseUp, 2), Plain(E::Click)},
       2},
      {"a double click: DblClick after its second MouseDown",
       {Press(1), Release(1), Press(1), DoubleClick(1), Release(1)},
       {Pointer(E::MouseDown, 1), Pointer(E::MouseUp, 1), Plain(E::Click), Pointer(E::MouseDown, 1),
        Plain(E::DblClick), Pointer(E::MouseUp, 1)},
       1},
      {"a right press with Ctrl",
       {Press(3, kRight, kCtrl), Release(3, kRight, kCtrl)},
       {Pointer(E::MouseDown, 3, kRight, kCtrl), Pointer(E::MouseUp, 3, kRight, kCtrl),
        Plain(E::Click)},
       3},
      {"a right press let go below the control: the list keeps the pointer, and no Click",
       {Press(2, kRight), ReleaseOn(Place::Below, kRight)},
       {Pointer(E::MouseDown, 2, kRight), PointerAt(E::MouseUp, Place::Below, kRight)},
       2},
      {"a left press let go below the control",
       {Press(2), ReleaseOn(Place::Below)},
       {Pointer(E::MouseDown, 2), PointerAt(E::MouseUp, Place::Below)},
       2},
      {"Down, Down and Up after a click",
       {Press(1), Release(1), Key(kDown), Key(kDown), Key(kUp)},
       {Pointer(E::MouseDown, 1), Pointer(E::MouseUp, 1), Plain(E::Click),
        KeyEvent(E::KeyDown, kDown), KeyEvent(E::KeyUp, kDown), KeyEvent(E::KeyDown, kDown),
        KeyEvent(E::KeyUp, kDown), KeyEvent(E::KeyDown, kUp), KeyEvent(E::KeyUp, kUp)},
       2},
      {"a typed character: KeyDown with the key's code, KeyPress with the character",
       {Press(0), Release(0), Type('a')},
       {Pointer(E::MouseDown, 0), Pointer(E::MouseUp, 0), Plain(E::Click),
        KeyEvent(E::KeyDown, 'A'), KeyEvent(E::KeyPress, 'a'), KeyEvent(E::KeyUp, 'A')},
       0},
      {"the thumb raises nothing, nor the keys it has",
       {Press(0), Release(0), PressOn(Place::Thumb), ReleaseOn(Place::Thumb), Key(kDown)},
       {Pointer(E::MouseDown, 0), Pointer(E::MouseUp, 0), Plain(E::Click)},
       1},
      {"the track raises nothing, nor the keys it has",
       {Press(4), Release(4), PressOn(Place::Track), ReleaseOn(Place::Track), Key(kDown),
        Type('a')},
       {Pointer(E::MouseDown, 4), Pointer(E::MouseUp, 4), Plain(E::Click)},
       5},
  };
}

}  // namespace clb::desktop_cases
