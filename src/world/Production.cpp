// Daily production of the businesses by workforce type.
#include "common/Goods.h"
#include "world/Business.h"
#include "world/GoodsStore.h"

int GetWorkforceOutputGood(int type) {
    static constexpr int8_t kOutput[kWorkforceTypeCount] = {
        -1, -1, -1,           // soldiers, shipyard workers, bricklayers
        GOOD_SKINS, GOOD_FISH, GOOD_BEER, GOOD_IRON_GOODS, GOOD_HONEY, GOOD_GRAIN, GOOD_MEAT,
        GOOD_TIMBER, GOOD_CLOTH, GOOD_SALT, GOOD_IRON_ORE, GOOD_WOOL, GOOD_WINE, GOOD_POTTERY,
        GOOD_TILES, GOOD_PITCH, GOOD_SWORD, GOOD_HEMP};
    return type >= 0 && type < kWorkforceTypeCount ? kOutput[type] : -1;
}

// The per-type production rules are built with the businesses' daily production.
void CBusiness::ProduceDaily(CGoodsStore& /*store*/) {}
