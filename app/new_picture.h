// A load's work on a new picture when nothing in it is re-mapped, done on several threads.
#pragma once

#include <QImage>
#include <string>

#include "colour/colour_map.h"
#include "pipeline/stages.h"

namespace vantile {

struct NewPicture {
    ColourMap map;         // CollectColours of the source
    QImage source_image;   // the source as drawn
    MappedPicture mapped;  // MapPicture for that map, and its codes
    QImage mapped_image;   // the mapped picture as drawn
    std::string lines;     // LinesText of the codes; empty without codes
};

// Until something is re-mapped, the mapped picture and its codes follow from the scan
// alone, so they need not wait for the map: each part is made beside the others.
NewPicture MakeNewPicture(const Picture& source);

}  // namespace vantile
