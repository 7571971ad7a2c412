#pragma once
// An offer between two players: goods, a ship or money for a price, in a town. The world
// keeps the open offers as a chain, newest first.
#include <cstdint>

#include "common/FieldLayout.h"

class ByteReader;
class ByteWriter;

struct CPlayerOffer {
    static constexpr uint32_t kSaveSize = 19;
    enum Kind : uint8_t { KIND_GOODS = 0, KIND_SHIP = 1, KIND_MONEY = 2 };

    // Writes the node; hasNext tells whether another node follows on file.
    void Save(ByteWriter& out, bool hasNext) const;
    // Reads one node (skipping its extra data); returns whether another node follows.
    [[nodiscard]] bool Load(ByteReader& in);
    // The node's fields up to the link byte.
    static fields::Layout<CPlayerOffer> SaveLayout();

    uint32_t m_id = 0;
    int32_t m_price = 0;
    uint8_t m_seller = 0;
    uint8_t m_buyer = 0;
    uint8_t m_town = 0;
    uint8_t m_kind = KIND_GOODS;
    // goods: u16 good, u16 amount in loads or barrels; ship: u16 ship; money: i32 amount.
    uint8_t m_object[4] = {};
};
