// Each op reads its fields, does one thing and gives a JSON value. Texts cross as UTF-8; a text
// from the control that is not valid UTF-16 crosses with its lone surrogates kept (WTF-8), so a
// list item read back is the one put in. Colours are numbers as the control keeps them.
#include "clb/hosts/web/page_host.h"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>

#include "clb/control/design.h"
#include "clb/core/errors.h"
#include "clb/core/failure.h"
#include "clb/core/text_encoding.h"
#include "clb/hosts/web/page_bridge.h"
#include "clb/hosts/web/page_keys.h"

namespace clb::web {

using nlohmann::json;

namespace {

PageHost* current_host = nullptr;

std::u16string TextArgument(const json& value) {
  return Utf16FromWtf8(value.get<std::string>());
}

json TextAnswer(const std::u16string& text) {
  return Wtf8FromUtf16(text);
}

json FontAnswer(const FontRef& font) {
  if (!font) return nullptr;
  return {{"Name", font->Name},           {"Size", font->Size},
          {"Bold", font->Bold},           {"Italic", font->Italic},
          {"Underline", font->Underline}, {"Strikethrough", font->Strikethrough}};
}

FontRef FontArgument(const json& value) {
  auto font = std::make_shared<Font>();
  font->Name = value.value("Name", std::string());
  font->Size = value.value("Size", 8.0);
  font->Bold = value.value("Bold", false);
  font->Italic = value.value("Italic", false);
  font->Underline = value.value("Underline", false);
  font->Strikethrough = value.value("Strikethrough", false);
  return font;
}

// The event as the page's subscribers get it: its name and the values of its arguments.
json EventAnswer(Long control, ControlEvent event, const EventArguments& args) {
  json out = {{"control", control}, {"event", EventName(event)}};
  if (args.KeyCode) out["KeyCode"] = *args.KeyCode;
  if (args.Shift) out["Shift"] = *args.Shift;
  if (args.KeyAscii) out["KeyAscii"] = *args.KeyAscii;
  if (args.Button) out["Button"] = *args.Button;
  if (args.x) out["x"] = *args.x;
  if (args.y) out["y"] = *args.y;
  return out;
}

Integer IntegerField(const json& entry, const char* name, Integer fallback = 0) {
  return entry.contains(name) ? entry.at(name).get<Integer>() : fallback;
}

}  // namespace

// The ops, by name; each may throw, and its error is the entry's answer.
class PageOps {
 public:
  using Op = json (*)(PageHost&, const json&);

  static Op Find(const std::string& name);

 private:
  static json Frame(PageHost& host, const json&);
  // The frames so far and the deepest delivery since the last time this was asked; `throw_in`
  // names an event whose handler throws from then on ("" for none).
  static json Host(PageHost& host, const json& entry);
  static json New(PageHost& host, const json& entry);
  static json Drop(PageHost& host, const json& entry);
  static json Call(PageHost& host, const json& entry);
  static json Get(PageHost& host, const json& entry);
  static json Set(PageHost& host, const json& entry);
  static json Theme(PageHost& host, const json& entry);
  static json Pointer(PageHost& host, const json& entry);
  static json Key(PageHost& host, const json& entry);
  static json Options(PageHost& host, const json& entry);
  // The control's properties to a property file, and a control restored from one in its place.
  static json Save(PageHost& host, const json& entry);
  static json Open(PageHost& host, const json& entry);
  static json Upload(PageHost& host, const json& entry);
  static PageControlRequest Request(PageHost& host, Long id, const json& entry);
};

PageOps::Op PageOps::Find(const std::string& name) {
  static const std::map<std::string, Op> ops = {
      {"frame", &Frame}, {"new", &New},       {"drop", &Drop},       {"call", &Call},
      {"get", &Get},     {"set", &Set},       {"pointer", &Pointer}, {"key", &Key},
      {"host", &Host},   {"theme", &Theme},   {"options", &Options}, {"save", &Save},
      {"open", &Open},   {"upload", &Upload},
  };
  const auto found = ops.find(name);
  if (found == ops.end()) throw std::invalid_argument("no such op: " + name);
  return found->second;
}

// Each control shows what it drew since the last frame.
json PageOps::Frame(PageHost& host, const json&) {
  for (auto& [id, placed] : host.controls_) {
    if (placed.present) placed.present();
  }
  return ++host.frames_;
}

json PageOps::Host(PageHost& host, const json& entry) {
  if (entry.contains("throw_in")) host.throwing_event_ = entry.at("throw_in").get<std::string>();
  const json told = {{"frames", host.frames_}, {"deepest", host.gate_.DeepestSeen()}};
  host.gate_.ForgetDeepest();
  return told;
}

// {name, bytes (base64)}: the file put in the store, then opened as by open. The store's write
// may wait for the browser's database, so it is made here, from the host's turn, and never by
// the page calling into the module itself.
json PageOps::Upload(PageHost& host, const json& entry) {
  host.ControlNumbered(entry.at("control").get<Long>());
  if (!host.files_.upload) throw std::invalid_argument("this page keeps no property files");
  json opened = entry;
  opened["path"] =
      host.files_.upload(entry.at("name").get<std::string>(), entry.at("bytes").get<std::string>());
  Open(host, opened);
  return {{"path", opened["path"]}};
}

// A control numbered `id`, of the entry's inner size (the first-placement size by default).
PageControlRequest PageOps::Request(PageHost& host, Long id, const json& entry) {
  return PageControlRequest{
      .id = id,
      .width = entry.value("width", kPlacementWidth),
      .height = entry.value("height", kPlacementHeight),
      .services = host.services_,
      .raise =
          [id, &host](ControlEvent event, const EventArguments& args) {
            RaiseOnPage(EventAnswer(id, event, args).dump());
            // A handler that fails after the page heard it, as a host's own handler may.
            if (EventName(event) == host.throwing_event_) {
              throw RuntimeError(kInvalidProcedureCall);
            }
          },
  };
}

json PageOps::New(PageHost& host, const json& entry) {
  const Long id = host.next_id_++;
  host.controls_.emplace(id, host.factory_(Request(host, id, entry)));
  return {{"control", id}};
}

// {path}: the nine properties as the built-in host's property file writes them.
json PageOps::Save(PageHost& host, const json& entry) {
  CustomListBox& c = *host.ControlNumbered(entry.at("control").get<Long>()).control;
  if (!host.files_.save) throw std::invalid_argument("this page keeps no property files");
  host.files_.save(c, entry.at("path").get<std::string>());
  return nullptr;
}

// {path, width, height}: the file is read and checked first, so a bad one leaves the control as it
// was; then the control is replaced under the same number, so the page's canvas shows the new one.
// A control cannot be replaced while a call of it waits in a pause.
json PageOps::Open(PageHost& host, const json& entry) {
  const Long id = entry.at("control").get<Long>();
  host.ControlNumbered(id);
  if (!host.files_.load) throw std::invalid_argument("this page keeps no property files");
  const std::unique_ptr<PropertyBag> bag =
      host.files_.load(entry.at("path").get<std::string>(), host.services_);
  if (host.gate_.Depth() > 1) {
    throw std::invalid_argument("the control cannot be replaced while it is running");
  }
  host.controls_.erase(id);
  PageControlRequest request = Request(host, id, entry);
  request.restore = bag.get();
  host.controls_.emplace(id, host.factory_(request));
  return {{"control", id}};
}

json PageOps::Drop(PageHost& host, const json& entry) {
  host.ControlNumbered(entry.at("control").get<Long>());
  host.controls_.erase(entry.at("control").get<Long>());
  return nullptr;
}

json PageOps::Call(PageHost& host, const json& entry) {
  CustomListBox& c = *host.ControlNumbered(entry.at("control").get<Long>()).control;
  const std::string name = entry.at("name").get<std::string>();
  const json args = entry.value("args", json::array());
  if (name == "AddItem") {
    c.AddItem(TextArgument(args.at(0)), args.size() > 1 ? args.at(1).get<Integer>() : -1);
  } else if (name == "RemoveItem") {
    c.RemoveItem(args.at(0).get<Integer>());
  } else if (name == "Clear") {
    c.Clear();
  } else if (name == "MoveUp") {
    c.MoveUp();
  } else if (name == "MoveDown") {
    c.MoveDown();
  } else if (name == "SortTheList") {
    c.SortTheList();
  } else if (name == "List") {
    return TextAnswer(c.List(args.at(0).get<Integer>()));
  } else if (name == "LCount") {
    return c.LCount();
  } else if (name == "Listindex") {
    return c.Listindex();
  } else {
    throw std::invalid_argument("no such method: " + name);
  }
  return nullptr;
}

json PageOps::Get(PageHost& host, const json& entry) {
  const CustomListBox& c = *host.ControlNumbered(entry.at("control").get<Long>()).control;
  const std::string name = entry.at("name").get<std::string>();
  if (name == "Graphical") return c.Graphical();
  if (name == "Sorted") return c.Sorted();
  if (name == "SelBoxColor") return c.SelBoxColor();
  if (name == "ForeColor") return c.ForeColor();
  if (name == "ScrollBarBorderColor") return c.ScrollBarBorderColor();
  if (name == "ScrollBarBackColor") return c.ScrollBarBackColor();
  if (name == "BackColor") return c.BackColor();
  if (name == "FontInfo") return FontAnswer(c.FontInfo());
  if (name == "Picture") return c.Picture() && c.Picture()->HasImage();
  throw std::invalid_argument("no such property: " + name);
}

json PageOps::Set(PageHost& host, const json& entry) {
  CustomListBox& c = *host.ControlNumbered(entry.at("control").get<Long>()).control;
  const std::string name = entry.at("name").get<std::string>();
  const json& value = entry.at("value");
  if (name == "Graphical") {
    c.SetGraphical(value.get<bool>());
  } else if (name == "Sorted") {
    c.SetSorted(value.get<bool>());
  } else if (name == "SelBoxColor") {
    c.SetSelBoxColor(value.get<Colour>());
  } else if (name == "ForeColor") {
    c.SetForeColor(value.get<Colour>());
  } else if (name == "ScrollBarBorderColor") {
    c.SetScrollBarBorderColor(value.get<Colour>());
  } else if (name == "ScrollBarBackColor") {
    c.SetScrollBarBackColor(value.get<Colour>());
  } else if (name == "BackColor") {
    c.SetBackColor(value.get<Colour>());
  } else if (name == "FontInfo") {
    c.SetFontInfo(FontArgument(value));
  } else if (name == "Picture") {
    // A path the drawing host loads; an empty one clears the picture.
    const std::string path = value.get<std::string>();
    c.SetPicture(path.empty() ? Picture::Empty() : host.services_.LoadPicture(path));
  } else {
    throw std::invalid_argument("no such property: " + name);
  }
  return nullptr;
}

// {colours: the page theme's five colours by property name, or null}: the first theme keeps the
// control's own colours, which null writes back.
json PageOps::Theme(PageHost& host, const json& entry) {
  PageControl& placed = host.ControlNumbered(entry.at("control").get<Long>());
  const json& given = entry.at("colours");
  if (given.is_null()) {
    if (placed.own_colours) desktop::WriteColours(*placed.control, *placed.own_colours);
    placed.own_colours.reset();
    return nullptr;
  }
  const desktop::ThemeColours theme{
      given.at("BackColor").get<Colour>(), given.at("ForeColor").get<Colour>(),
      given.at("SelBoxColor").get<Colour>(), given.at("ScrollBarBackColor").get<Colour>(),
      given.at("ScrollBarBorderColor").get<Colour>()};
  if (!placed.own_colours) placed.own_colours = desktop::ColoursOf(*placed.control);
  if (desktop::ColoursOf(*placed.control) != theme) desktop::WriteColours(*placed.control, theme);
  return nullptr;
}

// {kind: down|up|move, x, y (control pixels), pageX, pageY (page pixels), button (one button's
// bit, for down and up), buttons (held after the event), shift, time (milliseconds)}
json PageOps::Pointer(PageHost& host, const json& entry) {
  PageInput& input = *host.ControlNumbered(entry.at("control").get<Long>()).input;
  const std::string kind = entry.at("kind").get<std::string>();
  const double x = entry.at("x").get<double>(), y = entry.at("y").get<double>();
  const double page_x = entry.value("pageX", x), page_y = entry.value("pageY", y);
  const Integer shift = IntegerField(entry, "shift");
  const Integer held = IntegerField(entry, "buttons");
  host.services_.SetCursor(Long(page_x), Long(page_y));
  if (kind == "down") {
    const Integer button = IntegerField(entry, "button", 1);
    const bool second = host.clicks_.Press(entry.value("time", 0.0), page_x, page_y, button);
    input.Press(x, y, button, shift);
    if (second) input.DoublePress(x, y);
  } else if (kind == "up") {
    input.Release(x, y, IntegerField(entry, "button", 1), shift, held);
  } else if (kind == "move") {
    input.Move(x, y, held, shift);
  } else if (kind == "wheel") {
    input.Wheel(entry.at("notches").get<double>());
  } else {
    throw std::invalid_argument("no such pointer event: " + kind);
  }
  return nullptr;
}

// {kind: down|up, key and code (KeyboardEvent's), shift}: a key down that types an ASCII
// character is followed by its KeyPress.
json PageOps::Key(PageHost& host, const json& entry) {
  PageInput& input = *host.ControlNumbered(entry.at("control").get<Long>()).input;
  const std::string kind = entry.at("kind").get<std::string>();
  const std::string key = entry.at("key").get<std::string>();
  const Integer shift = IntegerField(entry, "shift");
  const Integer key_code = KeyCodeOfKey(key, entry.value("code", std::string()));
  if (kind == "down") {
    if (key_code != 0) input.KeyDown(key_code, shift);
    if (const Integer ascii = KeyAsciiOfKey(key, shift)) input.KeyPress(ascii);
  } else if (kind == "up") {
    if (key_code != 0) input.KeyUp(key_code, shift);
  } else {
    throw std::invalid_argument("no such key event: " + kind);
  }
  return {{"KeyCode", key_code}};
}

// {wheel, page_keys, type_ahead, first_selection}: which conveniences act, each off unless true.
json PageOps::Options(PageHost& host, const json& entry) {
  PageInput& input = *host.ControlNumbered(entry.at("control").get<Long>()).input;
  desktop::ConvenienceOptions options;
  options.wheel = entry.value("wheel", false);
  options.page_keys = entry.value("page_keys", false);
  options.type_ahead = entry.value("type_ahead", false);
  options.first_selection = entry.value("first_selection", false);
  input.SetOptions(options);
  return nullptr;
}

PageHost::PageHost(PageControlFactory factory, HostServices& pictures, PageFiles files)
    : factory_(std::move(factory)),
      files_(std::move(files)),
      gate_(
          TakePageEntry, [this](const std::string& entry) { Deliver(entry); }, YieldToPage),
      services_(pictures, gate_) {}

PageHost* PageHost::Current() {
  return current_host;
}

void PageHost::SetCurrent(PageHost* host) {
  current_host = host;
}

void PageHost::Deliver(const std::string& text) {
  ++delivered_;
  double id = 0;
  try {
    const json entry = json::parse(text);
    id = entry.value("id", 0.0);
    const json answer = PageOps::Find(entry.at("op").get<std::string>())(*this, entry);
    AnswerPage(id, true, answer.dump());
  } catch (...) {
    const Failure failure = DescribeFailure(std::current_exception());
    json told = {{"message", failure.Message}};
    if (failure.ErrorNumber) told["number"] = *failure.ErrorNumber;
    AnswerPage(id, false, told.dump());
  }
}

PageControl& PageHost::ControlNumbered(Long id) {
  const auto found = controls_.find(id);
  if (found == controls_.end()) throw std::invalid_argument("no control " + std::to_string(id));
  return found->second;
}

}  // namespace clb::web
