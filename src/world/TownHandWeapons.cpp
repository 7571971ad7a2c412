// The tavern's weapons dealer takes hand weapons out of the town's stock.
#include "world/Town.h"

void CTown::TakeHandWeapons(int kind, int32_t& amount) {
    int32_t& stock = m_goods.m_stock[kTradeGoodsCount + kind];
    if (stock < amount)
        amount = stock > 0 ? stock / kUnitsPerWeapon * kUnitsPerWeapon : 0;
    if (amount < 0)
        amount = 0;
    stock -= amount;
}
