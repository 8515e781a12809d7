// What the module asks of the page, in the one file that names the page's JavaScript: the
// queue of the gate (hosts/web/gate.js), the answers and events that go back to it, the canvas's
// place on the page, the page's clock and the yield. Each is a plain function, so the host's
// rules around them are plain C++.
#pragma once

#include <optional>
#include <string>

#include "clb/host/services.h"

namespace clb::web {

// Takes the oldest entry of the page's queue, or none when it is empty.
std::optional<std::string> TakePageEntry();
// Settles the page's promise of entry `id`: with the answer (JSON text) when `ok`, else failed
// with that message.
void AnswerPage(double id, bool ok, const std::string& text);
// Hands an event (JSON text) to the page's subscribers.
void RaiseOnPage(const std::string& event);
// The page-pixel rectangle of the control's canvas, false when the page shows none for it.
bool PageWindowRect(Long control, WindowRect& rect);
// Seconds since local midnight by the page's clock.
double PageSecondsSinceMidnight();
// Gives the browser its turn: the module's stack is saved, the page runs, and the call returns.
void YieldToPage();

}  // namespace clb::web
