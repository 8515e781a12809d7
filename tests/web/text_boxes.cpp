// The built-in host's side of the browser check of the web host's text (check_web_text.py): for
// each line of standard input, a JSON array [font name, size, attributes, text] (attributes: 1
// bold, 2 italic, 4 underline, 8 strikethrough), prints the layout's ink and logical boxes and
// logical height, as the page's clb_check_layout prints them.
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "clb/hosts/raster/text.h"

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    const nlohmann::json c = nlohmann::json::parse(line);
    const int attributes = c[2].get<int>();
    const clb::raster::FontSpec font{.Name = c[0].get<std::string>(),
                                     .Size = c[1].get<double>(),
                                     .Bold = (attributes & 1) != 0,
                                     .Italic = (attributes & 2) != 0,
                                     .Underline = (attributes & 4) != 0,
                                     .Strikethrough = (attributes & 8) != 0};
    const clb::raster::TextLayout layout(font, c[3].get<std::string>());
    const clb::raster::TextBox ink = layout.Ink(), logical = layout.Logical();
    for (const double value : {ink.x0, ink.y0, ink.x1, ink.y1, logical.x0, logical.y0, logical.x1,
                               logical.y1, layout.LogicalHeight()}) {
      std::cout << value << ' ';
    }
    std::cout << std::endl;
  }
}
