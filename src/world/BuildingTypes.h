#pragma once
// The town's building types 0..38: names, lot class, materials, money, construction work and
// town-view tile category. Houses carry their level in the type (21 + 3 x class + level).
#include <cstdint>

enum BuildingTypeId : uint8_t {
    BT_ARSENAL = 0,
    // Founds the trader's office in a town; its table names call it "Shipyard".
    BT_TRADING_OFFICE = 1,
    BT_FISHERMAN = 4,
    BT_LAST_PRODUCTION = 20,
    BT_MERCHANTS_HOUSE = 21,
    BT_GABLED_HOUSE = 24,
    BT_HALF_TIMBERED_HOUSE = 27,
    BT_LAST_HOUSE = 29,
    BT_WAREHOUSE = 30,
    BT_WELL = 31,
    BT_HOSPITAL = 32,
    BT_LARGE_WELL = 33,
    BT_PORT_TOWER = 34,
    BT_GATE_TOWER = 35,
    BT_TOWN_WALL = 36,
    BT_TOWN_GATE_A = 37,
    BT_TOWN_GATE_B = 38,
    BT_COUNT = 39,
};

struct BuildingType {
    const char* title;  // capitalised, for titles
    const char* name;   // lower case, in running text
    uint8_t lotClass;   // houses: class 0 in orientation 32, class 1 in 224
    uint8_t tiles;      // loads of 2000 units
    uint8_t timber;     // loads of 2000 units
    uint8_t ironGoods;  // barrels of 200 units
    uint8_t hemp;       // loads of 2000 units
    uint16_t money;     // table value; the building money is value x 100 (an office: 130, 13,000)
    uint8_t time;       // construction work
    uint8_t category;   // town-view tile category
};

extern const BuildingType g_BuildingTypes[BT_COUNT];

constexpr bool IsHouseType(int type) { return type >= BT_MERCHANTS_HOUSE && type <= BT_LAST_HOUSE; }

// Footprint width A and depth B of the 12 lot classes.
constexpr uint8_t kLotClassWidth[12] = {2, 3, 2, 4, 4, 1, 3, 4, 2, 6, 6, 5};
constexpr uint8_t kLotClassDepth[12] = {3, 2, 2, 3, 5, 1, 4, 6, 6, 2, 4, 5};
constexpr int kLotClassCount = 12;

// Lot class of a type in an orientation (houses in orientation 224 use class 1); 255 for an
// unknown type.
inline uint8_t LotClassOf(int type, int orientation) {
    if (type < 0 || type >= BT_COUNT)
        return 255;
    if (IsHouseType(type))
        return orientation == 224 ? 1 : 0;
    return g_BuildingTypes[type].lotClass;
}
