// The tooltips of the swatches, the list entries and the picture views.
#pragma once

#include <QString>

#include "colour/palette.h"

namespace vantile {

class ColourListModel;
class ListBox;

// "Palette index 4: 231, 231, 42 (R, G, B)".
QString SwatchToolTip(int index);
// "Colour 60, 43, 26 (R, G, B), palette index 4".
QString EntryToolTip(TColor colour, int index);
// "sunset.png, 16 × 40 pixels": the file's name without its folder, the picture's size.
QString PictureToolTip(const QString& file_name, int width, int height);

// Shows the EntryToolTip of the entry under the mouse; made when asked, so a
// list of a million entries costs nothing until then.
void InstallEntryToolTips(ListBox* list, const ColourListModel* model);

}  // namespace vantile
