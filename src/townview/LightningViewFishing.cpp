// The fishermen's boats of the town view.
#include "townview/LightningView.h"

namespace {

constexpr uint32_t kFishingBoatType = 24;
// A boat goes out only when a free fishing path starts closer than this (squared pixels).
constexpr int64_t kFishingBoatReach2 = 92251;

}  // namespace

// The boat goes on the first free fishing path that starts near the house; without a boat kind
// CreateCreature gives none and the house works without one.
CCreature* CLightningView::SpawnFishingBoat(int32_t mapX, int32_t mapY) {
    const std::vector<NodePath>& paths = m_nodePaths[kNodeClassFishingBoat];
    for (size_t i = 0; i < paths.size(); ++i) {
        if (paths[i].empty() || i >= m_fishingPathFree.size() || m_fishingPathFree[i] == 0)
            continue;
        const int64_t dx = int64_t(mapX) - paths[i][0].x;
        const int64_t dy = int64_t(mapY) - paths[i][0].y;
        if (dx * dx + dy * dy >= kFishingBoatReach2)
            continue;
        return AddCreature(int32_t(uint32_t(mapX) << 16), int32_t(uint32_t(mapY) << 16), kFishingBoatType, 0,
                           0x20, 0, nullptr);
    }
    return nullptr;
}
