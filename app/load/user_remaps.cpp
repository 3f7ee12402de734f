/*
 * Holds one re-map per colour and finds where colours sit in a colour map. PositionsOf tries each
 * hint first and looks for the rest in one walk over the entries. Given the colours in the order
 * of All(), its result is the list Relocate takes.
 */
#include "load/user_remaps.h"

#include <algorithm>

namespace vantile {

void UserRemaps::Record(TColor colour, int index, int position) {
    const auto same = std::find_if(remaps_.begin(), remaps_.end(), [&](const Remap& r) { return r.colour == colour; });
    if (same != remaps_.end())
        *same = {colour, index, position};
    else
        remaps_.push_back({colour, index, position});
}

void UserRemaps::Relocate(const std::vector<int>& positions) {
    // A shorter list leaves the later re-maps' positions as they were.
    for (std::size_t i = 0; i < remaps_.size() && i < positions.size(); ++i) remaps_[i].position = positions[i];
}

std::vector<UserRemaps::Remap> UserRemaps::PresentIn(const ColourMap& map) const {
    std::vector<Remap> present;
    for (const Remap& remap : remaps_)
        if (map.MappedIndex(remap.colour) >= 0) present.push_back(remap);
    return present;
}

std::vector<int> PositionsOf(const ColourMap& map, const std::vector<TColor>& colours, const std::vector<int>& hints) {
    std::vector<int> positions(colours.size(), -1);
    std::vector<TColor> wanted;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const int hint = i < hints.size() ? hints[i] : -1;
        if (hint >= 0 && hint < map.Count() && map.EntryColour(hint) == colours[i])
            positions[i] = hint;
        else if (map.MappedIndex(colours[i]) >= 0)
            wanted.push_back(colours[i]);
    }
    // Equal colours count once, so `missing` can reach 0 and end the walk. For colours {7, 9, 7}
    // and hints {4}, with 7 at entry 4 and 9 at entry 6, the first 7 takes its hint and the walk
    // stops after entry 6 with {4, 6, 4}.
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    std::size_t missing = wanted.size();
    for (int position = 0; missing > 0 && position < map.Count(); ++position) {
        const TColor colour = map.EntryColour(position);
        if (!std::binary_search(wanted.begin(), wanted.end(), colour)) continue;
        --missing;
        for (std::size_t i = 0; i < colours.size(); ++i)
            if (colours[i] == colour) positions[i] = position;
    }
    return positions;
}

}  // namespace vantile
