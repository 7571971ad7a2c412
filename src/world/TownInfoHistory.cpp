#include "world/TownInfoHistory.h"

#include "common/ByteIO.h"
#include "world/Town.h"

void CTownInfoHistory::InitRing() {
    for (int t = 0; t < kTownCount; ++t) {
        uint32_t word = g_Towns[t].m_stateFlags | (31u << 18);
        for (uint32_t& slot : m_ring[t]) slot = word;
    }
}

// Filled in with the news ages of the human traders.
void CTownInfoHistory::DailyUpdate(uint32_t /*tick*/) {}

uint32_t CTownInfoHistory::GetSaveSize() const {
    uint32_t size = 1284 + static_cast<uint32_t>(m_rows.size());
    for (const auto& row : m_rows)
        if (row) size += kTownCount;
    return size;
}

void CTownInfoHistory::Save(ByteWriter& out) const {
    for (const auto& town : m_ring)
        for (uint32_t w : town) out.U32(w);
    out.U32(static_cast<uint32_t>(m_rows.size()));
    for (const auto& row : m_rows) {
        if (row) {
            out.U8(kRowMarker);
            out.Bytes(row->data(), row->size());
        } else {
            out.U8(0);
        }
    }
}

void CTownInfoHistory::Load(ByteReader& in) {
    m_rows.clear();
    for (auto& town : m_ring)
        for (uint32_t& w : town) w = in.U32();
    uint32_t count = in.U32();
    // Every row takes at least its marker byte.
    if (!in.NeedRecords(count, 1)) return;
    m_rows.resize(count);
    for (auto& row : m_rows) {
        if (in.U8() != 0) {
            row = std::make_unique<Row>();
            in.Bytes(row->data(), row->size());
        }
        if (in.Failed()) return;
    }
}
