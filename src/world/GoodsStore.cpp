#include "world/GoodsStore.h"

#include <cstring>

#include "common/ByteIO.h"

void CGoodsStore::Clear() {
    m_status = 0;
    std::memset(m_stock, 0, sizeof m_stock);
    std::memset(m_usedToday, 0, sizeof m_usedToday);
    std::memset(m_producedToday, 0, sizeof m_producedToday);
    std::memset(m_shipWeapons, 0, sizeof m_shipWeapons);
    std::memset(m_history, 0, sizeof m_history);
}

void CGoodsStore::Save(ByteWriter& out) const {
    out.U32(m_status);
    for (int32_t v : m_stock) out.I32(v);
    for (int32_t v : m_usedToday) out.I32(v);
    for (int32_t v : m_producedToday) out.I32(v);
    for (uint16_t v : m_shipWeapons) out.U16(v);
    for (const auto& ring : m_history)
        for (uint16_t v : ring) out.U16(v);
}

void CGoodsStore::Load(ByteReader& in, uint32_t version) {
    if (version > 23) m_status = in.U32();
    for (int32_t& v : m_stock) v = in.I32();
    for (int32_t& v : m_usedToday) v = in.I32();
    for (int32_t& v : m_producedToday) v = in.I32();
    for (uint16_t& v : m_shipWeapons) v = in.U16();
    if (version > 20) {
        for (auto& ring : m_history)
            for (uint16_t& v : ring) v = in.U16();
    } else {
        std::memset(m_history, 0, sizeof m_history);
    }
}

uint32_t CGoodsStore::SizeForVersion(uint32_t version) {
    uint32_t size = 3 * 96 + 12;
    if (version > 23) size += 4;
    if (version > 20) size += 384;
    return size;
}
