/*
 * Fills the global world with one merchant per town, a human player and a computer rival, then
 * opens two offices each for the last two. Traders come first because the offices need their
 * indices; a kNone16 index is skipped.
 */
#include "DemoTraders.h"

#include "common/Indexes.h"
#include "world/World.h"

namespace {
constexpr uint16_t kTownMerchantFlags = 2;  // limited computer trader
constexpr uint16_t kCompetitorFlags = 1;
constexpr uint16_t kHumanFlags = 0;

struct DemoOffice {
    uint16_t trader;
    uint8_t town;
};
}  // namespace

void SetUpDemoTraders() {
    for (int t = 0; t < kTownCount; ++t) g_World.AddTrader(static_cast<uint8_t>(t), kTownMerchantFlags, 50, 50);
    const uint16_t player = g_World.AddTrader(0, kHumanFlags, 50, 50);
    const uint16_t rival = g_World.AddTrader(5, kCompetitorFlags, 70, 30);
    const DemoOffice offices[] = {{player, 0}, {player, 3}, {rival, 5}, {rival, 8}};
    for (const DemoOffice& o : offices)
        if (o.trader != kNone16) g_World.FindKontor(o.trader, o.town, true);
}
