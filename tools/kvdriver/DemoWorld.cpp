#include "DemoWorld.h"

#include "common/Goods.h"
#include "common/Random.h"
#include "common/Views.h"
#include "world/LabourRequestList.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

// Town state flags of the demo league (which towns brew, have a harbour guard, ...).
constexpr uint32_t kInitialFlags[kTownCount] = {0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xA0,
                                                0,    0,    0x80, 0,    0x80, 0x80, 0xE0, 0xE0, 0xC0, 0};

struct ExtraSupply {
    uint8_t town, type;
    uint16_t rate;
};
constexpr ExtraSupply kSupplies[] = {{0, 12, 300}, {3, 12, 150}, {7, 12, 250}, {7, 15, 100},
                                     {14, 15, 400}, {8, 3, 50},  {13, 3, 50},  {12, 3, 50}};

// Workers of a trade: fixed for seed 0, drawn from the seed otherwise.
int WorkersOf(int town, int type, CRandom* rng) {
    if (type == 0) return 10;
    if (type == 1) return 5;
    const int k = rng ? rng->Below(11) : (town * 13 + type * 7) % 11;
    return 4 + k * 4;
}

}  // namespace

void SetUpDemoWorld(uint32_t seed, uint16_t year) {
    ResetViews();
    g_World.Reset(0);
    g_World.SetDate(0, year);
    g_LabourRequests.Clear();
    CTown::SetCitizenNeedsLevel(1);
    CRandom rng(seed);
    CRandom* draw = seed ? &rng : nullptr;

    for (int t = 0; t < kTownCount; ++t) {
        CTown& town = g_Towns[t];
        town.Reset(static_cast<uint8_t>(t));
        town.m_stateFlags = kInitialFlags[t];
        town.m_upkeepRate = 40;
        town.m_townWord = (t == 8) ? 720 : (t == 12 || t == 13 || t == 19) ? 1024 : 0;
        for (int16_t& s : town.m_satisfaction) s = 50;

        // Four citizens per worker, split 1 : 3 : 6, with a beggar per 17.
        int32_t workers = 0;
        for (int type = 0; type < kWorkforceTypeCount; ++type) {
            const int w = WorkersOf(t, type, draw);
            town.m_businesses[type].m_workers = static_cast<uint16_t>(w);
            workers += w;
        }
        const int32_t l = 4 * workers;
        town.m_citizens[CITIZENS_RICH] = l / 10;
        town.m_citizens[CITIZENS_WEALTHY] = 3 * (l / 10);
        town.m_citizens[CITIZENS_POOR] = l - 4 * (l / 10);
        town.m_citizens[CITIZENS_BEGGARS] = l / 17;
        town.RecountPopulation();
        for (int c = CITIZENS_RICH; c <= CITIZENS_POOR; ++c)
            town.m_housing[c] = static_cast<uint16_t>(town.m_citizens[c] * 5 / 4);
        for (int c = 0; c < kCitizenClassCount; ++c) town.m_yesterdayCitizens[c] = town.m_citizens[c];

        // One day's consumption sets the thresholds; every stock starts at its T1.
        for (int g = 0; g < kGoodsCount; ++g) town.m_goods.m_stock[g] = 1000000;
        town.ConsumeGoodsDaily();
        town.ComputeStockThresholds();
        for (int g = 0; g < kGoodsCount; ++g) {
            town.m_goods.m_stock[g] = town.T(g, 1);
            town.m_consumptionBalance[g] = town.T(g, 1);
        }
        town.m_goods.m_stock[GOOD_SWORD] = 300;
        town.m_goods.m_stock[GOOD_BOW] = 200;
        town.m_goods.m_stock[GOOD_CROSSBOW] = 0;
        town.m_goods.m_stock[GOOD_CARBINE] = 0;
    }
    for (const ExtraSupply& s : kSupplies) {
        CTownExtraRecord rec;
        rec.Init(s.rate, s.town, s.type);
        g_Towns[s.town].m_extraRecords.push_front(rec);
    }
}
