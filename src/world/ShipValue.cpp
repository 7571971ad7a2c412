#include "world/ShipValue.h"

#include "fleet/Fleet.h"

namespace {
// The building materials of a class at the shipyard's best row: timber and hemp in loads,
// cloth, iron goods and pitch in barrels, and the money figure of the value estimate.
struct ShipMaterials {
    int32_t timber, cloth, ironGoods, hemp, pitch, money;
};
constexpr ShipMaterials kBestRow[4] = {
    {7, 1, 2, 1, 3, 8800}, {10, 2, 3, 1, 4, 13260}, {16, 3, 4, 1, 7, 17490}, {21, 4, 5, 1, 9, 20700}};
// Base prices of the materials per load or barrel, cut to whole coins.
constexpr int32_t kTimberPerLoad = 55;
constexpr int32_t kClothPerBarrel = 206;
constexpr int32_t kIronGoodsPerBarrel = 255;
constexpr int32_t kHempPerLoad = 439;
constexpr int32_t kPitchPerBarrel = 33;
}  // namespace

// The materials at base prices plus the money figure, scaled by the hull left.
int32_t EstimateShipValue(int /*town*/, uint16_t ship) {
    const CShip* s = g_Fleet.GetShip(ship);
    if (!s || s->m_maxHull == 0)
        return 0;
    const ShipMaterials& m = kBestRow[s->Class()];
    const int64_t whole = kPitchPerBarrel * m.pitch + kHempPerLoad * m.hemp +
                          kIronGoodsPerBarrel * m.ironGoods + kClothPerBarrel * m.cloth +
                          kTimberPerLoad * m.timber + m.money;
    return static_cast<int32_t>(whole * s->m_hull / s->m_maxHull);
}
