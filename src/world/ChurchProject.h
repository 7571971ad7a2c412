#pragma once
// A town church's project: the decoration fund and the three-stage extension of the church.
// Saved as a 16-byte image inside the town's lot section.
#include <cstdint>

#include "common/FieldLayout.h"

class ByteReader;
class ByteWriter;

class CChurchProject {
public:
    static constexpr uint32_t kSaveSize = 16;

    // Fund 0, paid 0, day counter 255, the four bytes 0.
    void Reset();
    void Save(ByteWriter& w) const;
    [[nodiscard]] bool Load(ByteReader& r, uint32_t version);
    static fields::Layout<CChurchProject> SaveLayout();

    // Decoration level 0..5 from the fund; the church's part of the citizens' contentment.
    int GetDonationLevel() const;
    // The church's daily step (materials for the current stage, fund decay).
    void AdvanceDaily(uint8_t town);

    // A trader's payment towards the current stage and a donation to the fund (built with the
    // church; until then they change nothing). PayStage returns the stage's target.
    int32_t PayStage(uint32_t trader, uint8_t town, uint32_t amount);
    void Donate(uint32_t trader, uint8_t town, uint32_t amount);

    bool operator==(const CChurchProject&) const = default;

    int32_t m_fund = 0;
    int32_t m_paid = 0;
    uint32_t m_dayCounter = 255;
    uint8_t m_timber = 0;     // loads delivered to the current stage
    uint8_t m_ironGoods = 0;  // barrels
    uint8_t m_tiles = 0;      // loads
    uint8_t m_stage = 0;      // 0..2; 3 and above: all stages done
};

// A trader's gift of food and drink to the poor of the town: grain, beer, fish, meat, wine in
// loads or barrels (built with the church; until then it changes nothing).
void FeedThePoor(uint32_t trader, uint8_t town, const uint16_t (&amounts)[5]);
