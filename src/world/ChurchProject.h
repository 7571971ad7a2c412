#pragma once
// A town church's project: the decoration fund and the three-stage extension of the church.
// Saved as a 16-byte image inside the town's lot section.
#include <cstdint>

#include "common/FieldLayout.h"
#include "common/Goods.h"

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

    static constexpr int kStageCount = 3;

    // Decoration level 0..5 from the fund; the church's part of the citizens' contentment.
    int GetDonationLevel() const;
    // The money a stage 0..2 asks at the world's money scale; 0 for any other stage.
    static int32_t GetStageTarget(int stage);
    // 0..2 the third of the stage paid, 3 paid in full, 4 no stage open yet, 5 all done.
    int GetStageProgress() const;
    // The church's day: the day counter, the fund's decay, and for a paid stage the materials
    // from the town's stock, finishing the stage once all are in.
    void AdvanceDaily(uint8_t town);

    // A trader's payment towards the open stage (only what it still misses is taken; returns
    // the stage's target) and a donation to the fund. An amount of 0 or less does nothing.
    int32_t PayStage(uint32_t trader, uint8_t town, int32_t amount);
    void Donate(uint32_t trader, uint8_t town, int32_t amount);

    bool operator==(const CChurchProject&) const = default;

    int32_t m_fund = 0;
    int32_t m_paid = 0;
    uint32_t m_dayCounter = 255;
    uint8_t m_timber = 0;     // loads delivered to the current stage
    uint8_t m_ironGoods = 0;  // barrels
    uint8_t m_tiles = 0;      // loads
    uint8_t m_stage = 0;      // 0..2; 3 and above: all stages done
};

// The stages of the church extension: money target (base and per step of the money scale)
// and the materials it then takes from the town.
struct ChurchStage {
    int32_t target;
    int32_t targetPerScale;
};
inline constexpr ChurchStage kChurchStages[CChurchProject::kStageCount] = {
    {20000, 10000},
    {40000, 15000},
    {60000, 20000},
};
// Per material its good, the project's delivered count and the loads or barrels per stage.
struct ChurchMaterial {
    int good;
    uint8_t CChurchProject::*delivered;
    uint8_t perStage[CChurchProject::kStageCount];
};
inline constexpr ChurchMaterial kChurchMaterials[] = {
    {GOOD_TIMBER, &CChurchProject::m_timber, {20, 30, 50}},
    {GOOD_IRON_GOODS, &CChurchProject::m_ironGoods, {20, 30, 50}},
    {GOOD_TILES, &CChurchProject::m_tiles, {50, 60, 80}},
};

// A trader's gift of food and drink to the poor of the town: grain, beer, fish, meat, wine in
// loads or barrels, from the trader's office there first, then its ships in port. The market
// value given counts for the trader's standing; the town notes that its poor were fed.
constexpr int kFoodKinds = 5;
void FeedThePoor(uint32_t trader, uint8_t town, const uint16_t (&amounts)[kFoodKinds]);
