#pragma once
// A statistics history for the statistics window's tests: town rings written as a ".kvh" body
// and loaded into the global history (zeros where a case sets nothing), with the counts of
// days, weeks and months recorded a case chooses; trader histories are added afterwards.
#include <cstdint>
#include <vector>

#include "common/ByteIO.h"
#include "world/StatHistory.h"

struct StatFixtureHistory {
    std::vector<CTownStatSnapshot> daily = std::vector<CTownStatSnapshot>(CStatHistory::kDays);
    std::vector<CTownStatSnapshot> weekly = std::vector<CTownStatSnapshot>(CStatHistory::kRing);
    std::vector<CTownStatSnapshot> monthly = std::vector<CTownStatSnapshot>(CStatHistory::kRing);
    std::vector<CTownStatSnapshot> yearly;  // newest first
    uint16_t days = CStatHistory::kDays;
    uint8_t weeks = CStatHistory::kRing;
    uint8_t months = CStatHistory::kRing;
    uint16_t slot = 5;

    bool Install() const {
        std::vector<uint8_t> image;
        ByteWriter out(image);
        out.U32(CStatHistory::kMagic | kStatVersion);
        out.U16(days);
        out.U8(weeks);
        out.U8(months);
        out.U16(slot);
        out.U16(static_cast<uint16_t>(yearly.size()));
        out.U16(static_cast<uint16_t>(yearly.size()));
        out.U16(0);
        for (const auto* list : {&daily, &weekly, &monthly, &yearly})
            for (const CTownStatSnapshot& s : *list)
                s.Save(out);
        const uint32_t length = static_cast<uint32_t>(image.size());
        out.U32(CStatHistory::kTrailer);
        out.U32(length);
        g_StatHistory.LoadImage(image, "the statistics fixture");
        return g_StatHistory.m_dailySlot == slot && g_StatHistory.m_daysSampled == days;
    }
};
