#include "user_remaps.h"

#include <algorithm>

namespace vantile {

void UserRemaps::Record(TColor colour, int index) {
    const auto same = std::find_if(remaps_.begin(), remaps_.end(), [&](const Remap& r) { return r.colour == colour; });
    if (same != remaps_.end())
        same->index = index;
    else
        remaps_.push_back({colour, index});
}

std::vector<UserRemaps::Remap> UserRemaps::PresentIn(const ColourMap& map) const {
    std::vector<Remap> present;
    for (const Remap& remap : remaps_)
        if (map.MappedIndex(remap.colour) >= 0) present.push_back(remap);
    return present;
}

}  // namespace vantile
