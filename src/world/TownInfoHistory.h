#pragma once
// What the players know of distant towns: each town's state word over the last 16 days and,
// per human trader (rows from trader 20), the age in days of its news of each town.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/FieldLayout.h"
#include "common/Indexes.h"

class ByteReader;
class ByteWriter;

class CTownInfoHistory {
public:
    static constexpr int kDays = 16;
    static constexpr uint8_t kRowMarker = 127;
    using Row = std::array<uint8_t, kTownCount>;

    // Every slot of every town := the town's present state word with no good out of stock.
    void InitRing();
    // New-day step of the world tick: the day's slot of the ring, and every human trader's
    // news one day older except where it has an office or where fresh news reaches by sea.
    void DailyUpdate(uint32_t tick);
    // A trader's ship lies in the town (or the trader bought news of it): its news is fresh.
    void MarkTownSeen(uint8_t town, uint8_t trader);
    // The town's state word as the local player knows it.
    uint32_t GetKnownTownState(uint8_t town) const;
    // Age 0..15 in days of the local player's news of the town.
    uint32_t GetInfoAge(uint8_t town) const;
    // The ring's entry of the town for the day.
    uint32_t GetEntry(uint8_t town, uint32_t day) const;

    uint32_t GetSaveSize() const;
    void Save(ByteWriter& out) const;
    // Replaces the rows; the reader's error flag reports a short or oversized section.
    void Load(ByteReader& in);
    static fields::Layout<CTownInfoHistory> SaveLayout();

    uint32_t m_ring[kTownCount][kDays] = {};
    // Entry i belongs to trader 20 + i; null for a trader without a row.
    std::vector<std::unique_ptr<Row>> m_rows;

private:
    // The local player's row; null for a computer trader, beyond the table or without a row.
    const Row* LocalRow() const;
};
