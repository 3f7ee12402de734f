// A load's work on a new picture when nothing in it is re-mapped, done on several threads.
#pragma once

#include <QImage>
#include <future>
#include <string>

#include "colour/colour_map.h"
#include "pipeline/stages.h"

namespace vantile {

// On one core threads only take turns with the calling thread and cost their start.
// Asked at each load: the cores allowed may change while the program runs.
bool MoreThanOneCore();

// Until something is re-mapped, the mapped picture and its codes follow from the scan
// alone, so they need not wait for the map: the calling thread makes them while the
// map and both pictures as drawn are made beside it (for a large picture; on the
// calling thread where no thread can start). The window takes none of it until
// Wait() has returned, so a part that fails leaves the window as it was.
class NewPicture {
public:
    // Starts on `source`, which must stay as it is until Wait() returns or this ends
    // (which waits for the parts still in the making). Without `drawn` the pictures
    // as drawn are not made, and their Take functions give null images.
    explicit NewPicture(const Picture& source, bool drawn = true);
    NewPicture(const NewPicture&) = delete;
    NewPicture& operator=(const NewPicture&) = delete;

    // LinesText of the mapped picture's codes, if it has any.
    bool HasCodes() const { return mapped_.codes.has_value(); }
    const std::string& Lines() const { return lines_; }

    // Waits for every part; rethrows the first failure of one.
    void Wait();
    // After Wait(), each once: CollectColours of the source, the source as drawn,
    // MapPicture for that map, the mapped picture as drawn.
    ColourMap TakeMap() { return std::move(map_); }
    QImage TakeSourceImage() { return std::move(source_image_); }
    Picture TakeMappedPicture() { return std::move(mapped_.picture); }
    QImage TakeMappedImage() { return std::move(mapped_image_); }

private:
    MappedPicture mapped_;
    std::string lines_;
    ColourMap map_;
    QImage source_image_;
    QImage mapped_image_;
    // Last, so they are the first to go: each waits for its thread, which may read mapped_.
    std::future<ColourMap> map_future_;
    std::future<QImage> source_image_future_;
    std::future<QImage> mapped_image_future_;
};

}  // namespace vantile
