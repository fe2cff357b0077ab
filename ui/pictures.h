// The program's decorations, painted at run time: the icon, the land-cover
// picture of the main window and the Stop button's glyph.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace tervano {

// A small land-cover map in a frame, at any size (window icon, About box,
// the picture beside "Finish").
QPixmap Program_icon_pixmap(int size);
QIcon Program_icon();

// A land-cover map picture of the given size: water, built-up land, forest,
// grassland and bare soil on a cell grid.
QPixmap Land_cover_picture(int width, int height);

// The glyph of an abort button: a white cross on a red disc.
QIcon Abort_glyph();

}  // namespace tervano
