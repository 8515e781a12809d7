// clb-shell in a web page: the same session as the native shell (its simulated screen, cursor and
// clock, its form on the record host), with the page's platform under it, so every line answers
// as it does natively. Only drawing, text and pictures differ underneath: pictures are decoded by
// the browser and PNG is deflated by it, both awaited while the module's stack is saved, so a
// line that reaches them sleeps inside the gate's turn and the page goes on meanwhile.
//
// The page reaches the module only through a gate of its own (hosts/web/gate.js), with entries
//   {op: "line", text, number}  runs one line as script line `number`; answers {text, printed,
//                               failed, quit}, and shows the form afterwards
//   {op: "reset"}               starts a fresh session, as a new run of the native shell does
//   {op: "frame"}               the gate's frame entry; nothing to do
// Files are the page's store's: the working folder is its root, so relative paths in a script
// name the same files as in the native shell's folder.
#include <emscripten.h>

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "apps/shell/commands.h"
#include "apps/shell/session.h"
#include "clb/hosts/web/entry_gate.h"
#include "clb/hosts/web/page_bridge.h"

// clang-format off
// Hands the form's frame (RGBA bytes, row by row) to the page's Module.clbShowForm, if it has one.
EM_JS(void, clb_shell_show_form, (int width, int height, const std::uint8_t* rgba), {
  const end = rgba + width * height * 4;
  if (Module.clbShowForm) Module.clbShowForm(width, height, HEAPU8.subarray(rgba, end));
});
// clang-format on

// In the shell's namespace, so that the names to save around a yield (shell::*) take them in.
namespace shell {
namespace {

std::unique_ptr<shell::Session> session;

// The form as the native shell's png shows it, put on the page's canvas; nothing when there is
// no control or it is too large to rasterize.
void ShowForm() {
  clb::raster::Image image;
  try {
    image = shell::Shown(*session);
  } catch (...) {
    return;
  }
  std::vector<std::uint8_t> rgba(image.Pixels.size() * 4);
  for (std::size_t i = 0; i < image.Pixels.size(); ++i) {
    const std::uint32_t pixel = image.Pixels[i];
    rgba[i * 4] = std::uint8_t(pixel >> 16);
    rgba[i * 4 + 1] = std::uint8_t(pixel >> 8);
    rgba[i * 4 + 2] = std::uint8_t(pixel);
    rgba[i * 4 + 3] = 255;
  }
  clb_shell_show_form(image.Width, image.Height, rgba.data());
}

// One line, answered as the native shell prints it (a line that could not even be answered is
// the native shell's out-of-memory line).
shell::Json RunLine(const shell::Json& entry) {
  session->SetScriptLine(entry.value("number", std::size_t(0)));
  shell::Outcome outcome;
  try {
    outcome = session->Run(entry.value("text", std::string()));
  } catch (const std::bad_alloc&) {
    outcome = {.text = "error 7: Out of memory", .printed = true};
  }
  const bool quit = session->QuitRequested();
  ShowForm();
  return {{"text", outcome.text},
          {"printed", outcome.printed},
          {"failed", outcome.failed},
          {"quit", quit}};
}

// Carries out one entry of the page and settles its promise.
void Deliver(const std::string& text) {
  const shell::Json entry = shell::Json::parse(text, nullptr, false);
  if (entry.is_discarded() || !entry.contains("id")) return;
  const double id = entry["id"].get<double>();
  try {
    const std::string op = entry.value("op", std::string());
    if (op == "line") {
      clb::web::AnswerPage(id, true, RunLine(entry).dump());
    } else if (op == "reset") {
      session.reset();
      session = std::make_unique<shell::Session>();
      clb::web::AnswerPage(id, true, "null");
    } else if (op == "frame") {
      clb::web::AnswerPage(id, true, "null");
    } else {
      clb::web::AnswerPage(id, false, shell::Json{{"message", "unknown entry " + op}}.dump());
    }
  } catch (const std::exception& error) {
    clb::web::AnswerPage(id, false, shell::Json{{"message", error.what()}}.dump());
  }
}

clb::web::EntryGate& Gate() {
  static clb::web::EntryGate gate(clb::web::TakePageEntry, Deliver, clb::web::YieldToPage);
  return gate;
}

}  // namespace
}  // namespace shell

// The module's one way in: the gate's turn.
extern "C" EMSCRIPTEN_KEEPALIVE void clb_web_turn() {
  shell::Gate().Turn();
}

int main() {
  shell::session = std::make_unique<shell::Session>();
  return 0;
}
