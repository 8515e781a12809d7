// The rows the page's accessible stand-in shows: those of which some part lies inside the
// control, their place in the whole list, and the selection only while it is an item.
#include "clb/hosts/web/page_form.h"

#include <gtest/gtest.h>

namespace clb::web {
namespace {

TEST(PageForm, TheRowsInViewAreThoseOfWhichSomePartIsInsideTheControl) {
  const struct {
    Single list_top, height;
    Long row;
    Integer total, selected;
    Integer first, count, told_selected;
  } cases[] = {
      // Thirteen-pixel rows in a 105-pixel control: eight rows, the last one in part.
      {0, 105, 13, 20, 3, 0, 9, 3},
      {0, 104, 13, 20, 3, 0, 8, 3},
      // Scrolled by a row and a half: the half row at the top is in view.
      {-19.5, 105, 13, 20, -1, 1, 9, -1},
      // Scrolled to the end of 32,767 rows.
      {-(32767 * 13 - 105), 105, 13, 32767, 32766, 32758, 9, 32766},
      // Fewer rows than fit; a selection past the last item (an emptied list) is none.
      {0, 105, 13, 3, 5, 0, 3, -1},
      {0, 105, 13, 0, 0, 0, 0, -1},
      // No row height yet, or no height: no rows.
      {0, 105, 0, 10, 1, 0, 0, 1},
      {0, 0, 13, 10, 1, 0, 0, 1},
  };
  for (const auto& c : cases) {
    const RowsInView rows = RowsShown(c.list_top, c.height, c.row, c.total, c.selected);
    EXPECT_EQ(rows.first, c.first) << c.list_top << " " << c.total;
    EXPECT_EQ(rows.count, c.count) << c.list_top << " " << c.total;
    EXPECT_EQ(rows.total, c.total);
    EXPECT_EQ(rows.selected, c.told_selected) << c.selected;
  }
}

}  // namespace
}  // namespace clb::web
