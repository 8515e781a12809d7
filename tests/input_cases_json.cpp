// The shared table of desktop input printed as JSON, for the hosts whose tests are not C++ (the
// web page's, driven from a browser): every place already in the built-in host's pixels, on a
// control of the first-placement size holding the table's 20 rows, and every expected event as
// the table describes it. The web host measures its rows as the built-in host does, so the same
// pixels land on the same rows there; a page whose rows differ fails on the events' places.
#include <iostream>
#include <nlohmann/json.hpp>

#include "clb/control/design.h"
#include "tests/desktop_input_cases.h"

namespace clb::desktop_cases {
namespace {

const char* InputName(Input input) {
  switch (input) {
    case Input::Press:
      return "press";
    case Input::Release:
      return "release";
    case Input::DoubleClick:
      return "double";
    case Input::Key:
      return "key";
    case Input::Type:
      return "type";
  }
  return "";
}

nlohmann::json StepJson(const Step& step, raster::RasterForm& form, Long row_height) {
  const Point at = PlaceOf(step, form, row_height);
  return {{"input", InputName(step.input)}, {"x", at.x},           {"y", at.y},
          {"button", step.button},          {"shift", step.shift}, {"key", step.key}};
}

nlohmann::json CaseJson(const Case& c, raster::RasterForm& form, Long row_height) {
  nlohmann::json steps = nlohmann::json::array();
  for (const Step& step : c.steps) steps.push_back(StepJson(step, form, row_height));
  return {{"name", c.name},
          {"steps", steps},
          {"events", Describe(c.events, form, row_height)},
          {"listindex", c.listindex}};
}

}  // namespace
}  // namespace clb::desktop_cases

int main() {
  using namespace clb;
  raster::RasterHost host;
  raster::RasterForm form(host, kPlacementWidth, kPlacementHeight);
  const std::unique_ptr<CustomListBox> control = CustomListBox::PlaceNew(form);
  for (int i = 0; i < 20; ++i) control->AddItem(u"Row");
  const Long row_height = control->State().RowHeight;
  nlohmann::json cases = nlohmann::json::array();
  for (const desktop_cases::Case& c : desktop_cases::InputCases()) {
    cases.push_back(desktop_cases::CaseJson(c, form, row_height));
  }
  const nlohmann::json out = {{"width", kPlacementWidth},
                              {"height", kPlacementHeight},
                              {"rowHeight", row_height},
                              {"cases", cases}};
  std::cout << out.dump(1) << '\n';
}
