// Input and events: mouse, click, dblclick, key, post, on, events, arg.
//
// Each input line is delivered to the handler that the control has for that surface and event;
// a combination the control does not handle (a mouse-up on the thumb, say) is delivered as
// nothing and prints ok, as a host would deliver it to a surface without a handler.
#include "apps/shell/commands.h"
#include "apps/shell/failure.h"
#include "apps/shell/session.h"

namespace shell {
namespace {

using clb::CustomListBox;
using clb::Integer;
using clb::Single;

// The surface word of a line is turned into one of these values, which, together with the kind of
// event, picks the member function to call on the control. Arguments are read into local variables
// first and passed by reference, so a malformed line fails before any handler runs.
enum class Surface { List, Thumb, Control };

// The words match exactly, lower case included: `List` is refused with a failure that repeats the
// word.
Surface SurfaceArgument(const Arguments& args, std::size_t i) {
  const std::string name = args.Word(i, "SURFACE");
  if (name == "list") return Surface::List;
  if (name == "thumb") return Surface::Thumb;
  if (name == "control") return Surface::Control;
  throw ShellFailure("SURFACE must be list, thumb or control, not " + name);
}

using MouseHandler = void (CustomListBox::*)(Integer&, Integer&, Single&, Single&);
using KeyHandler = void (CustomListBox::*)(Integer&, Integer&);

// The control's handler for a pointer event of the surface; null when it has none.
MouseHandler MouseHandlerOf(Surface surface, const std::string& kind) {
  // `kind` must already be down, move or up, as Mouse ensures: for the list, anything other than
  // down or move selects the mouse-up handler.
  switch (surface) {
    case Surface::List:
      if (kind == "down") return &CustomListBox::TheList_MouseDown;
      if (kind == "move") return &CustomListBox::TheList_MouseMove;
      return &CustomListBox::TheList_MouseUp;
    case Surface::Thumb:
      if (kind == "down") return &CustomListBox::ScrollBox_MouseDown;
      if (kind == "move") return &CustomListBox::ScrollBox_MouseMove;
      return nullptr;
    case Surface::Control:
      if (kind == "down") return &CustomListBox::UserControl_MouseDown;
      return nullptr;
  }
  return nullptr;
}

// Covers down and up only. A key press has a handler with a single argument, which does not fit
// KeyHandler, so Key calls that one directly.
KeyHandler KeyHandlerOf(Surface surface, const std::string& kind) {
  if (kind == "down") {
    switch (surface) {
      case Surface::List:
        return &CustomListBox::TheList_KeyDown;
      case Surface::Thumb:
        return &CustomListBox::ScrollBox_KeyDown;
      case Surface::Control:
        return &CustomListBox::UserControl_KeyDown;
    }
  }
  // Only the list has a key-up handler; up on the thumb or the control gives null, and Key then
  // calls nothing.
  if (kind == "up" && surface == Surface::List) return &CustomListBox::TheList_KeyUp;
  return nullptr;
}

// A line without arguments gets the command's usage here, because the count to expect is known
// only once the kind has been read.
std::string KindArgument(const Arguments& args) {
  if (args.Count() == 0) args.FailUsage();
  return args.Word(0, "the kind of event");
}

std::optional<std::string> Mouse(Session& session, const Arguments& args) {
  const std::string kind = KindArgument(args);
  if (kind != "down" && kind != "move" && kind != "up") args.FailUsage();
  args.ExpectCount(6, 6);
  const Surface surface = SurfaceArgument(args, 1);
  // These are not const because the handlers take them by reference; whatever a handler writes
  // into them is dropped when the line ends.
  Integer button = args.Integer(2, "BUTTON");
  Integer shift = args.Integer(3, "SHIFT");
  Single x = args.Single(4, "X");
  Single y = args.Single(5, "Y");
  CustomListBox& control = session.Control();
  if (const MouseHandler handler = MouseHandlerOf(surface, kind)) {
    (control.*handler)(button, shift, x, y);
  }
  return kOk;
}

std::optional<std::string> Key(Session& session, const Arguments& args) {
  const std::string kind = KindArgument(args);
  CustomListBox& control = session.Control();
  // A press takes exactly three arguments and reads its last one with Integer, not Key, so a key's
  // name such as `F1` is for down and up only.
  if (kind == "press") {
    args.ExpectCount(3, 3);
    const Surface surface = SurfaceArgument(args, 1);
    Integer key_ascii = args.Integer(2, "KEYASCII");
    // The surface and the code are checked for every surface, but only the list receives the
    // press.
    if (surface == Surface::List) control.TheList_KeyPress(key_ascii);
    return kOk;
  }
  if (kind != "down" && kind != "up") args.FailUsage();
  args.ExpectCount(3, 4);
  const Surface surface = SurfaceArgument(args, 1);
  Integer key_code = args.Key(2, "KEY");
  // SHIFT may be left out and then counts as 0: `key down list Up` sends the same values as `key
  // down list Up 0`.
  Integer shift = args.Count() == 4 ? args.Integer(3, "SHIFT") : Integer(0);
  if (const KeyHandler handler = KeyHandlerOf(surface, kind)) {
    (control.*handler)(key_code, shift);
  }
  return kOk;
}

// One body serves both commands. With the handler as a template argument, each instantiation is an
// ordinary function that fits the table's Command type.
template <void (CustomListBox::*handler)()>
std::optional<std::string> ListClick(Session& session, const Arguments& args) {
  // The usage is given here so that a wrong count under either name shows both forms.
  args.ExpectCount(1, 1, "click list | dblclick list");
  const Surface surface = SurfaceArgument(args, 0);
  CustomListBox& control = session.Control();
  if (surface == Surface::List) (control.*handler)();
  return kOk;
}

std::optional<std::string> Post(Session& session, const Arguments& args) {
  // Must come first: the code below reads argument 0, and IsQuoted throws std::out_of_range when
  // there is none.
  if (args.Count() == 0) args.FailUsage();
  const std::string line = args.Rest(0);
  // Only an unquoted first word is compared, so `post post click list` is refused. Testing for
  // quotes first keeps Word, which reads unquoted words, away from a quoted text.
  if (!args.IsQuoted(0) && args.Word(0, "LINE") == "post") {
    throw ShellFailure("post cannot queue another post");
  }
  if (line.front() == '#') throw ShellFailure("a comment has nothing to post");
  session.Post(line);
  return kOk;
}

// Built on the first call and shared afterwards; the names are matched with their case.
const std::map<std::string, clb::ControlEvent, std::less<>>& EventsByName() {
  using clb::ControlEvent;
  static const std::map<std::string, ControlEvent, std::less<>> events = {
      {"Click", ControlEvent::Click},         {"DblClick", ControlEvent::DblClick},
      {"KeyDown", ControlEvent::KeyDown},     {"KeyPress", ControlEvent::KeyPress},
      {"KeyUp", ControlEvent::KeyUp},         {"MouseDown", ControlEvent::MouseDown},
      {"MouseMove", ControlEvent::MouseMove}, {"MouseUp", ControlEvent::MouseUp},
  };
  return events;
}

std::optional<std::string> On(Session& session, const Arguments& args) {
  if (args.Count() == 0) args.FailUsage();
  const std::string name = args.Word(0, "EVENT");
  const auto event = EventsByName().find(name);
  if (event == EventsByName().end()) {
    throw ShellFailure(
        "EVENT must be Click, DblClick, KeyDown, KeyPress, KeyUp, MouseDown, "
        "MouseMove or MouseUp, not " +
        name);
  }
  // The event name alone passes nullopt in place of a line.
  if (args.Count() == 1) {
    session.SetHandler(event->second, std::nullopt);
  } else {
    // The rest of the line is stored as written and not checked here: `on KeyDown arg KeyCode 0`
    // keeps `arg KeyCode 0`.
    session.SetHandler(event->second, args.Rest(1));
  }
  return kOk;
}

std::optional<std::string> Events(Session& session, const Arguments& args) {
  args.ExpectCount(0, 0);
  return WriteJson(session.TakeEvents());
}

// arg NAME VALUE: inside an event's handler, changes the argument the control raised it with
// (the control sees the change when the handler returns).
std::optional<std::string> Arg(Session& session, const Arguments& args) {
  args.ExpectCount(2, 2);
  const clb::EventArguments& a = session.RunningEventArguments();
  const std::string name = args.Word(0, "NAME");
  // The members of `a` are pointers to the event's arguments. One that is null ends in the same
  // failure below as an unknown name, so `arg KeyAscii 65` fails wherever KeyAscii is null. The
  // case of the name counts: `KeyCode`, but `x`.
  Integer* whole = name == "KeyCode"    ? a.KeyCode
                   : name == "Shift"    ? a.Shift
                   : name == "KeyAscii" ? a.KeyAscii
                   : name == "Button"   ? a.Button
                                        : nullptr;
  Single* single = name == "x" ? a.x : name == "y" ? a.y : nullptr;
  // The value is parsed before it is stored through the pointer, so one that does not fit its type
  // throws and leaves the event's argument as it was.
  if (whole) {
    *whole = args.Integer(1, name);
  } else if (single) {
    *single = args.Single(1, name);
  } else {
    throw ShellFailure("the running event has no argument " + name);
  }
  return kOk;
}

}  // namespace

// Each usage text serves both `help` and the command's usage failures, so it has to change along
// with the argument checks of its routine.
void AddInputCommands(CommandTable& table) {
  table["mouse"] = {Mouse, "mouse down|move|up SURFACE BUTTON SHIFT X Y"};
  table["key"] = {
      Key, "key down SURFACE KEY [SHIFT] | key up list KEY [SHIFT] | key press list KEYASCII"};
  table["click"] = {ListClick<&CustomListBox::TheList_Click>, "click list"};
  table["dblclick"] = {ListClick<&CustomListBox::TheList_DblClick>, "dblclick list"};
  table["post"] = {Post, "post LINE"};
  table["on"] = {On, "on EVENT [LINE]"};
  table["events"] = {Events, "events"};
  table["arg"] = {Arg, "arg NAME VALUE"};
}

}  // namespace shell
