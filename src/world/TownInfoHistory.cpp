#include "world/TownInfoHistory.h"

#include "common/ByteIO.h"
#include "common/SaveVersions.h"
#include "world/Town.h"

void CTownInfoHistory::InitRing() {
    for (int t = 0; t < kTownCount; ++t) {
        uint32_t word = g_Towns[t].m_stateFlags | (31u << 18);
        for (uint32_t& slot : m_ring[t])
            slot = word;
    }
}

// Filled in with the news ages of the human traders.
void CTownInfoHistory::DailyUpdate(uint32_t /*tick*/) {}

// Filled in with the ageing of the players' town news.
void CTownInfoHistory::MarkTownSeen(uint8_t /*town*/, uint8_t /*trader*/) {}

namespace {
using H = CTownInfoHistory;

// The rows: a count, then per row a marker byte and, when it is not zero, the row.
void WriteRows(const H& h, ByteWriter& out, uint32_t) {
    out.U32(static_cast<uint32_t>(h.m_rows.size()));
    for (const auto& row : h.m_rows) {
        if (row) {
            out.U8(H::kRowMarker);
            out.Bytes(row->data(), row->size());
        } else {
            out.U8(0);
        }
    }
}
void ReadRows(H& h, ByteReader& in, uint32_t) {
    h.m_rows.clear();
    const uint32_t count = in.U32();
    // Every row takes at least its marker byte.
    if (!in.NeedRecords(count, 1))
        return;
    h.m_rows.resize(count);
    for (auto& row : h.m_rows) {
        if (in.U8() != 0) {
            row = std::make_unique<H::Row>();
            in.Bytes(row->data(), row->size());
        }
        if (in.Failed())
            return;
    }
}
uint32_t RowsSize(const H* h, uint32_t) {
    if (!h)
        return 4;
    uint32_t size = 4 + static_cast<uint32_t>(h->m_rows.size());
    for (const auto& row : h->m_rows)
        if (row)
            size += kTownCount;
    return size;
}
constexpr fields::Hooks<H> kRows = {&WriteRows, &ReadRows, &RowsSize};

constexpr fields::Field<H> kLayout[] = {
    fields::Member<&H::m_ring>(fields::Wire::U32),
    fields::Custom(kRows),
};
}  // namespace

fields::Layout<CTownInfoHistory> CTownInfoHistory::SaveLayout() { return kLayout; }

uint32_t CTownInfoHistory::GetSaveSize() const { return fields::SizeOf(SaveLayout(), kSaveVersion, this); }

void CTownInfoHistory::Save(ByteWriter& out) const { fields::Write(SaveLayout(), *this, out, kSaveVersion); }

void CTownInfoHistory::Load(ByteReader& in) {
    m_rows.clear();
    fields::Read(SaveLayout(), *this, in, kSaveVersion);
}
