# The headers an application includes, as paths below the source root; an install puts each one
# under include/clb/ in the same folder. A public header may include only headers of this list, so
# that an installed header never reaches for one that was left behind (the install test compiles
# each installed header on its own). The API reference is made from the same list.
include_guard(GLOBAL)

set(CLB_PUBLIC_HEADERS
  core/colours.h core/errors.h core/failure.h core/numbers.h core/text_encoding.h
  host/font.h host/graphics_device.h host/picture.h host/property_bag.h host/services.h
  host/deferred_drawing.h host/picture_scaling.h host/site.h host/subscribers.h host/surfaces.h
  host/tiled_drawing.h
  control/CustomListBox.h control/design.h control/local_shared.h control/shared_array.h
  control/state.h)
set(CLB_RASTER_PUBLIC_HEADERS
  hosts/raster/raster_host.h hosts/raster/clock.h hosts/raster/default_font.h hosts/raster/image.h
  hosts/raster/limits.h hosts/raster/picture_decoding.h hosts/raster/picture_io.h
  hosts/raster/property_file.h hosts/raster/raster_picture.h)
set(CLB_GTK_PUBLIC_HEADERS hosts/gtk/gtk_host.h)
set(CLB_QT_PUBLIC_HEADERS hosts/qt/list_box_widget.h)
