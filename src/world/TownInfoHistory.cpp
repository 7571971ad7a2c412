#include "world/TownInfoHistory.h"

#include <algorithm>

#include "common/ByteIO.h"
#include "common/GameTime.h"
#include "common/SaveVersions.h"
#include "common/SessionLink.h"
#include "fleet/Ship.h"
#include "world/Town.h"
#include "world/World.h"
#include "world/WorldChains.h"

void CTownInfoHistory::InitRing() {
    for (int t = 0; t < kTownCount; ++t) {
        uint32_t word = g_Towns[t].m_stateFlags | (31u << 18);
        for (uint32_t& slot : m_ring[t])
            slot = word;
    }
}

namespace {
constexpr uint32_t kOutOfStockBits = 0x7E0000;  // bits 17..22: a good out of stock and which
constexpr uint8_t kOldest = 15;
constexpr uint16_t kFirstHuman = kTownCount;  // traders below are the towns' own merchants

uint32_t LocalPlayer() { return CurrentSession().m_currentPlayer; }

// News travels by sea: a town that has fresh news passes it on to every town within sailing
// distance, a day's sailing per day of age. Ages above 15 (from an old save) become 15.
void CapRow(CTownInfoHistory::Row& row) {
    for (int j = 0; j < kTownCount; ++j) {
        if (row[j] == 0) {
            for (int k = 0; k < kTownCount; ++k)
                row[k] = std::min<uint8_t>(row[k], static_cast<uint8_t>(g_TownTravelTable[j][k] / 16 + 1));
        } else if (row[j] > kOldest) {
            row[j] = kOldest;
        }
    }
}
}  // namespace

void CTownInfoHistory::DailyUpdate(uint32_t tick) {
    const uint32_t slot = TickToDay(tick) % kDays;
    for (int t = 0; t < kTownCount; ++t) {
        uint32_t word = g_Towns[t].m_stateFlags;
        // A good field that names no good records no shortage.
        if (((word >> 18) & 31) >= kGoodsCount)
            word &= ~TSF_OUT_OF_STOCK;
        m_ring[t][slot] = word;
    }

    const uint16_t traders = g_World.GetTraderCount();
    for (uint16_t i = kFirstHuman; i < traders; ++i) {
        const CTrader& trader = *g_World.GetTrader(i);
        if (!trader.IsHuman())
            continue;
        if (m_rows.size() < static_cast<size_t>(traders - kFirstHuman))
            m_rows.resize(traders - kFirstHuman);
        std::unique_ptr<Row>& row = m_rows[i - kFirstHuman];
        if (!row) {
            row = std::make_unique<Row>();
            row->fill(kOldest);
        }
        for (uint8_t& age : *row)
            ++age;
        for (uint16_t k : TraderKontors(trader)) {
            const uint16_t town = g_World.GetKontor(k)->m_town;
            if (town < kTownCount)
                (*row)[town] = 0;
        }
        CapRow(*row);
    }
}

void CTownInfoHistory::MarkTownSeen(uint8_t town, uint8_t trader) {
    if (town >= kTownCount || trader < kFirstHuman)
        return;
    const size_t r = trader - kFirstHuman;
    if (r >= m_rows.size() || !m_rows[r] || (*m_rows[r])[town] == 0)
        return;
    (*m_rows[r])[town] = 0;
    CapRow(*m_rows[r]);
}

const CTownInfoHistory::Row* CTownInfoHistory::LocalRow() const {
    const uint32_t player = LocalPlayer();
    if (player < kFirstHuman || player - kFirstHuman >= m_rows.size())
        return nullptr;
    return m_rows[player - kFirstHuman].get();
}

uint32_t CTownInfoHistory::GetKnownTownState(uint8_t town) const {
    if (town >= kTownCount)
        return 0;
    const uint32_t present = g_Towns[town].m_stateFlags | kOutOfStockBits;
    const uint32_t today = TickToDay(g_World.GetTick()) % kDays;
    return present & m_ring[town][(today + kDays - GetInfoAge(town)) % kDays];
}

uint32_t CTownInfoHistory::GetInfoAge(uint8_t town) const {
    if (LocalPlayer() < kFirstHuman)
        return 0;
    const Row* row = LocalRow();
    if (!row || town >= kTownCount)
        return kOldest;
    // A save may hold any age; the ring reaches back no further than 15 days.
    return std::min<uint32_t>((*row)[town], kOldest);
}

uint32_t CTownInfoHistory::GetEntry(uint8_t town, uint32_t day) const {
    return town < kTownCount ? m_ring[town][day % kDays] : 0;
}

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
