// The module's one host: the controls the page made, the gate every entry comes through and the
// services they share. An entry is a line of JSON the page posted, {"id": N, "op": ..., ...}, and
// each gets one answer, the value it gives or the error it ended in, so a bad entry is told to its
// caller and the entries after it still run. The ops (hosts/web/README.md lists their fields):
// frame, host, new, drop, call, get, set, theme, pointer, key, options, save, open, upload.
//
// How a control is placed, and what takes its pointer and keys, is the drawing host's business:
// the page host gets both from a factory, and routes the page's input to them in the control's
// terms (its pixels, its buttons and key codes, the double press counted here).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "clb/control/CustomListBox.h"
#include "clb/hosts/desktop/conveniences.h"
#include "clb/hosts/desktop/theme_colours.h"
#include "clb/hosts/web/click_count.h"
#include "clb/hosts/web/entry_gate.h"
#include "clb/hosts/web/page_services.h"

namespace clb::web {

// Where a control's pointer and keys go, in the control's pixels; the calls are those of the
// desktop hosts' input router.
class PageInput {
 public:
  virtual ~PageInput() = default;
  virtual void Press(double x, double y, Integer button, Integer shift) = 0;
  virtual void DoublePress(double x, double y) = 0;
  virtual void Release(double x, double y, Integer button, Integer shift, Integer still_held) = 0;
  virtual void Move(double x, double y, Integer held, Integer shift) = 0;
  virtual void KeyDown(Integer key_code, Integer shift) = 0;
  virtual void KeyPress(Integer key_ascii) = 0;
  virtual void KeyUp(Integer key_code, Integer shift) = 0;
  // The wheel turned by `notches` (positive scrolls down); input without the wheel ignores it.
  virtual void Wheel(double) {}
  // Which conveniences act; input without them ignores it.
  virtual void SetOptions(const desktop::ConvenienceOptions&) {}
};

// One control on the page, as the factory makes it: its site (which keeps its surfaces), the
// control on it, what takes its input, and what shows its surfaces on the page at each animation
// frame (may be empty). Members are destroyed in reverse order, input first.
struct PageControl {
  std::unique_ptr<ControlSite> site;
  std::unique_ptr<CustomListBox> control;
  std::unique_ptr<PageInput> input;
  std::function<void()> present;
  // The control's own colours while the page's theme has replaced them.
  std::optional<desktop::ThemeColours> own_colours;
};

// What a factory is asked for: the control's number on the page (also its window handle, by
// which the page finds its canvas), its inner size, the services, and where its events go.
struct PageControlRequest {
  Long id = 0;
  Single width = 0, height = 0;
  HostServices& services;
  std::function<void(ControlEvent, const EventArguments&)> raise;
  // The properties to restore the control from; null for a control placed new.
  PropertyBag* restore = nullptr;
};

using PageControlFactory = std::function<PageControl(const PageControlRequest&)>;

// How the drawing host keeps a control's properties in a file: `save` writes them to a path, and
// `load` reads and checks one, throwing its error, into a bag that restores a control; `upload`
// puts a file the page was given (its name, its bytes in base64) in the store and gives its path. A
// page without them answers save, open and upload with an error.
struct PageFiles {
  std::function<void(CustomListBox&, const std::string& path)> save;
  std::function<std::unique_ptr<PropertyBag>(const std::string& path, HostServices&)> load;
  std::function<std::string(const std::string& name, const std::string& base64)> upload;
};

class PageHost {
 public:
  // `pictures` answers for the services' pictures and fonts; `files` keeps properties in files.
  PageHost(PageControlFactory factory, HostServices& pictures, PageFiles files = {});
  PageHost(const PageHost&) = delete;
  PageHost& operator=(const PageHost&) = delete;

  EntryGate& Gate() { return gate_; }
  PageServices& Services() { return services_; }
  // Animation frames delivered so far.
  long Frames() const { return frames_; }
  // Entries delivered so far, of every op (a control's frame is composed only after others).
  long Delivered() const { return delivered_; }

  // The module's host, made by the program's main before the page's first turn; null before.
  static PageHost* Current();
  static void SetCurrent(PageHost* host);

  // Carries out one entry and answers it.
  void Deliver(const std::string& entry);

 private:
  PageControl& ControlNumbered(Long id);

  PageControlFactory factory_;
  PageFiles files_;
  EntryGate gate_;
  PageServices services_;
  std::map<Long, PageControl> controls_;
  Long next_id_ = 1;
  long frames_ = 0;
  long delivered_ = 0;
  ClickCounter clicks_;
  // The event whose handler throws run-time error 5 (none while empty): the page's way to see a
  // failure inside a handler come back as its entry's answer, pauses and all.
  std::string throwing_event_;

  friend class PageOps;
};

}  // namespace clb::web
