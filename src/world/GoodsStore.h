#pragma once
// The 688-byte goods block at the head of every town and trading office: the stock of the
// 24 goods and the day's production figures. One set of routines clears, saves and loads it
// for both owners.
#include <cstdint>

#include "common/FieldLayout.h"
#include "common/Goods.h"

class ByteReader;
class ByteWriter;

class CGoodsStore {
public:
    static constexpr uint32_t kSaveSize = 688;
    static constexpr int kHistoryDays = 8;
    static constexpr int kShipWeaponKinds = 6;

    // Fills the whole block with zero.
    void Clear();
    // Writes the 688 bytes in their fixed order.
    void Save(ByteWriter& out) const;
    // Reads a block of the given section version: the status word only from kSaveVersionWeeklyStats,
    // the history rings only from kSaveVersionGoodsHistory (zeroed before). The reader's error flag
    // reports a short block.
    void Load(ByteReader& in, uint32_t version);
    // Bytes a block of that version occupies.
    static uint32_t SizeForVersion(uint32_t version);
    // The block's saved fields.
    static fields::Layout<CGoodsStore> SaveLayout();

    // Low half set by production when a business of this store lacks an input.
    uint32_t m_status = 0;
    int32_t m_stock[kGoodsCount] = {};
    int32_t m_usedToday[kGoodsCount] = {};  // inputs the businesses asked for today
    int32_t m_producedToday[kGoodsCount] = {};
    // Town: finished ship weapons of the six kinds at the weapon smith; unused by an office.
    uint16_t m_shipWeapons[kShipWeaponKinds] = {};
    // Per good the production of the last eight days, slot = day number mod 8.
    uint16_t m_history[kGoodsCount][kHistoryDays] = {};
};
