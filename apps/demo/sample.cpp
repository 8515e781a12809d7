// The sample list that --sample starts with: the same list the README's picture shows, with the
// pictures that ship built in (from resources/demo/, so the demo runs from any folder).
#include "apps/demo/demo.h"

namespace demo {

void AddSampleList(Demo& demo) {
  struct Item {
    const char16_t* text;
    clb::Integer picture;
  };
  static constexpr Item kItems[] = {
      {u"Apple", 0},    {u"Avocado", 1}, {u"Bilberry", 2},   {u"Cherry", 0},
      {u"Cucumber", 1}, {u"Fig", -1},    {u"Grape", -1},     {u"Kale", 1},
      {u"Lemon", -1},   {u"Plum", 2},    {u"Strawberry", 0}, {u"Zucchini", 1},
  };
  for (const ShippedPicture& picture : ShippedPictures()) AddShippedPicture(demo, picture);
  for (const Item& item : kItems) {
    demo.Call("AddItem", Quoted(item.text) + ", " + std::to_string(item.picture),
              [&](clb::CustomListBox& c) { c.AddItem(item.text, item.picture); });
  }
}

}  // namespace demo
