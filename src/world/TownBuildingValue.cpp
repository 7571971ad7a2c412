// What a building on a town lot is worth: its building money and its materials at base
// prices (the trading offices' asset sums).
#include "common/Goods.h"
#include "world/BuildingTypes.h"
#include "world/Town.h"

namespace {
constexpr float kLoad = 2000.0f;
constexpr float kBarrel = 200.0f;

int32_t AtBasePrice(int good, float units) { return static_cast<int32_t>(units * g_GoodBasePrice[good]); }
}  // namespace

int32_t CTown::GetBuildingValue(uint16_t lotIndex) const {
    if (lotIndex >= m_lots.size() || m_lots[lotIndex].type >= BT_COUNT)
        return 0;
    const int type = m_lots[lotIndex].type;
    const BuildingType& bt = g_BuildingTypes[type];
    int64_t value;
    // A fisherman's house where no whales are hunted needs half the hemp and half the money.
    if (type == BT_FISHERMAN && m_townWord == 0)
        value = int64_t{100} * bt.money + AtBasePrice(GOOD_HEMP, static_cast<float>(bt.hemp / 2) * kLoad);
    else
        value = int64_t{200} * bt.money + AtBasePrice(GOOD_HEMP, static_cast<float>(bt.hemp) * kLoad);
    value += AtBasePrice(GOOD_TILES, static_cast<float>(bt.tiles) * kLoad);
    value += AtBasePrice(GOOD_TIMBER, static_cast<float>(bt.timber) * kLoad);
    value += AtBasePrice(GOOD_IRON_GOODS, static_cast<float>(bt.ironGoods) * kBarrel);
    return static_cast<int32_t>(value);
}
