/// \file
/// The one record of every instance of the control. The control's routines read and change it;
/// a host that shows what the control holds (the scripted host's `state`) and the tests read it
/// through the control's State(). Every field starts as zero, false or empty; Initialize then sets
/// the values that need it.
#pragma once

#include <memory>
#include <string>

#include "clb/control/shared_array.h"
#include "clb/core/numbers.h"
#include "clb/host/font.h"
#include "clb/host/picture.h"

namespace clb {

/// Everything one control holds: its items and pictures, its selection, its scrolling and its
/// settings.
struct ControlState {
  SharedArray<std::u16string> Items;  ///< item texts, in list order; no storage at first
  Integer LastItem = 0;               ///< index of the last item; -1 when the list is empty
  Boolean Sorted = kFalse;            ///< sort after each added item
  Integer CurIndex = 0;               ///< the selected index, -1 for none; may lie past LastItem
  Integer ShownIndex = 0;             ///< the row that carries the selection box, -1 for none
  Long RowHeight = 0;                 ///< pixels; taken from the canvas font
  Colour SelBoxColor = 0;             ///< colour of the selection box
  Boolean Scrolling = kFalse;         ///< the rows do not all fit, so thumb and track are live
  Integer DragY = 0;                  ///< screen y of the cursor at the last press on the thumb
  Integer DragTop = 0;                ///< thumb position at that press
  PictureRef Picture;                 ///< the background tile; null is "no object"
  Boolean Graphical = kFalse;         ///< tile Picture behind the rows
  Integer TileWidth = 0;              ///< width of the tile as last measured
  Integer TileHeight = 0;             ///< height of the tile as last measured
  SharedArray<PictureRef> Images;     ///< pictures added by AddImage, shared with the caller
  Integer LastImage = 0;              ///< index of the last picture; -1 when there is none
  SharedArray<Integer> ItemImages;    ///< per item, its index into Images; -1 for no picture
  FontRef TheFont;                    ///< the object behind FontInfo
  Long LastWidth = 0;                 ///< inner width at the end of the previous resize handling
  Long LastHeight = 0;                ///< inner height likewise
  /// The order the last sort laid over Items and ItemImages; a later sort that finds it still laid
  /// over both places only the item added since. Weak, so a dropped order is not kept alive.
  std::weak_ptr<const Arrangement> SortOrder;
};

}  // namespace clb
