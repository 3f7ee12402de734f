// The re-maps the user made by swatch clicks, kept so a reload of the file can give them back.
#pragma once

#include <vector>

#include "colour/colour_map.h"

namespace vantile {

class UserRemaps {
public:
    struct Remap {
        TColor colour;
        int index;
        int position;  // where its entry was last seen, the first place to look after a reload
    };

    // The user gave `colour`, the entry at `position`, the palette index `index`; a
    // colour re-mapped again keeps its place in the order and takes the new index.
    void Record(TColor colour, int index, int position);
    // Where each re-map's colour is now (-1: gone), in the order of All().
    void Relocate(const std::vector<int>& positions);
    // Forgets every re-map: a new picture starts fresh.
    void Clear() { remaps_.clear(); }
    // Every re-map, in the order the colours were first re-mapped.
    const std::vector<Remap>& All() const { return remaps_; }
    // The re-maps whose colour has an entry in `map`, in order.
    std::vector<Remap> PresentIn(const ColourMap& map) const;

private:
    std::vector<Remap> remaps_;
};

// The position in `map` of each of `colours` (-1 for one it lacks). A colour still at
// its `hints` position costs one look; the rest are found by one walk over the entries
// that stops once all are found: after a load, cheaper than PositionOf's table.
std::vector<int> PositionsOf(const ColourMap& map, const std::vector<TColor>& colours, const std::vector<int>& hints);

}  // namespace vantile
