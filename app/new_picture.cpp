/*
 * Makes the map and the source image on two threads while the calling thread maps the source, then
 * draws the mapped picture on a third while the calling thread writes the lines.
 */
#include "new_picture.h"

#include <future>

#include "pipeline/line_text.h"
#include "picture_bridge.h"

namespace vantile {

NewPicture MakeNewPicture(const Picture& source) {
    // The futures wait for their threads however this ends, so `source` outlives them.
    std::future<ColourMap> map = std::async(std::launch::async, [&source] {
        ColourMap collected;
        CollectColours(source, collected);
        return collected;
    });
    std::future<QImage> source_image = std::async(std::launch::async, [&source] { return ToQImage(source); });
    NewPicture made;
    made.mapped = MapCollected(source);
    // Starts once made.mapped is filled. Declared after `made`, this future is destroyed first, so
    // on an exception its thread ends before `made` does.
    std::future<QImage> mapped_image =
        std::async(std::launch::async, [&made] { return ToQImage(made.mapped.picture); });
    if (made.mapped.codes) made.lines = LinesText(*made.mapped.codes);
    made.map = map.get();
    made.source_image = source_image.get();
    made.mapped_image = mapped_image.get();
    return made;
}

}  // namespace vantile
