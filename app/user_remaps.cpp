/*
 * Keeps the user's re-maps apart from any one picture's colour map, and finds where given colours
 * stand in such a map. PresentIn picks out the re-maps whose colour a map holds, in the order they
 * were first recorded.
 */
#include "user_remaps.h"

#include <algorithm>

namespace vantile {

void UserRemaps::Record(TColor colour, int index) {
    // A colour has one record at most: a second re-map changes its index in place and keeps its
    // position in the order.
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

std::vector<int> PositionsOf(const ColourMap& map, const std::vector<TColor>& colours) {
    std::vector<int> positions(colours.size(), -1);
    std::vector<TColor> wanted;
    for (const TColor colour : colours)
        if (map.MappedIndex(colour) >= 0) wanted.push_back(colour);
    std::sort(wanted.begin(), wanted.end());
    // Each colour must be counted once in `missing`, or the walk below could not stop early.
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    // A few colours are compared in turn, more are searched.
    constexpr std::size_t kCompared = 8;
    const auto is_wanted = [&](TColor colour) {
        return wanted.size() <= kCompared ? std::find(wanted.begin(), wanted.end(), colour) != wanted.end()
                                          : std::binary_search(wanted.begin(), wanted.end(), colour);
    };
    std::size_t missing = wanted.size();
    for (int position = 0; missing > 0 && position < map.Count(); ++position) {
        const TColor colour = map.EntryColour(position);
        if (!is_wanted(colour)) continue;
        --missing;
        // A colour asked for twice gets its position twice: A, B, A with A at 5 and B absent gives
        // 5, -1, 5.
        for (std::size_t i = 0; i < colours.size(); ++i)
            if (colours[i] == colour) positions[i] = position;
    }
    return positions;
}

}  // namespace vantile
