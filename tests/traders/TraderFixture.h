#pragma once
// A cleared world for the trader and office tests: the 20 towns' merchants, a few players,
// empty fleet pools, no-op views and a standing factor of 1.0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/GameTime.h"
#include "common/Views.h"
#include "fleet/Fleet.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "world/Kontor.h"
#include "world/LabourRequestList.h"
#include "world/PriceTable.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

class TraderTest : public ::testing::Test {
protected:
    static constexpr uint16_t kPlayer = 20;    // first human trader
    static constexpr uint16_t kComputer = 21;  // a computer competitor

    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }

    static void Clear() {
        ResetViews();
        ResetSimulation();
        g_GameSession.m_currentPlayer = kPlayer;
        g_PriceTable.SetSaleFactor(1);
        g_World.m_standingFactor = 1.0f;
    }

    // Town merchants 0..19, then the player (home town 0) and a computer trader (home town 1).
    static void AddTraders() {
        for (int t = 0; t < kTownCount; ++t)
            g_World.AddTrader(static_cast<uint8_t>(t), 1, 0, 0);
        g_World.AddTrader(0, 0, 0, 0);
        g_World.AddTrader(1, 1, 0, 0);
    }

    static CTrader& Trader(uint16_t index) { return *g_World.GetTrader(index); }

    // Thresholds 10000/20000/30000/40000 (loads) or 1000/2000/3000/4000 (barrels) and some
    // citizens, so that prices and standing changes are well defined.
    static void SetUpTown(int t, int32_t rich = 100, int32_t wealthy = 200, int32_t poor = 300) {
        CTown& town = g_Towns[t];
        for (int g = 0; g < kGoodsCount; ++g) {
            const int32_t e = g_GoodIsBarrel[g] ? 1000 : 10000;
            for (int k = 0; k < 4; ++k)
                town.m_thresholds[g][k] = (k + 1) * e;
        }
        town.m_citizens[CITIZENS_RICH] = rich;
        town.m_citizens[CITIZENS_WEALTHY] = wealthy;
        town.m_citizens[CITIZENS_POOR] = poor;
        town.m_citizens[CITIZENS_BEGGARS] = 0;
        town.RecountPopulation();
    }

    // A finished office (no build days left).
    static CKontor& Office(uint16_t trader, uint16_t town) {
        CKontor* k = g_World.FindKontor(trader, town, true);
        k->m_buildDays = 0;
        return *k;
    }

    // A ship of the trader lying in the town, linked at the head of its ship chain.
    static CShip& AddShip(uint16_t trader, uint8_t town, uint16_t state = 0) {
        CShip ship;
        ship.m_owner = static_cast<uint8_t>(trader);
        ship.m_currentTown = town;
        ship.m_state = state;
        ship.m_nextOfOwner = Trader(trader).m_firstShip;
        g_Fleet.m_ships.push_back(ship);
        Trader(trader).m_firstShip = static_cast<uint16_t>(g_Fleet.m_ships.size() - 1);
        return g_Fleet.m_ships.back();
    }

    // A town lot linked at the head of a list.
    static uint16_t AddLot(CTown& town, uint16_t& head, uint8_t type, uint8_t remaining, uint8_t row = 10,
                           uint8_t column = 10) {
        TownLot lot;
        lot.row = row;
        lot.column = column;
        lot.type = type;
        lot.remaining = remaining;
        lot.next = head;
        town.m_lots.push_back(lot);
        head = static_cast<uint16_t>(town.m_lots.size() - 1);
        return head;
    }
};

// Records what the event parchment is asked to show.
class RecordingParchment : public IVideoParchmentView {
public:
    bool Exists() const override { return true; }
    void Open() override { ++opened; }
    void Announce(int kind, uint16_t id1, uint16_t id2, const char*, const char*) override {
        announced.push_back({kind, id1, id2});
    }
    struct Call {
        int kind;
        uint16_t id1;
        uint16_t id2;
    };
    int opened = 0;
    std::vector<Call> announced;
};

// Records the tiles and overlays the town view is given.
class RecordingTownView : public ILightningView {
public:
    explicit RecordingTownView(int town) : m_town(town) {}
    bool Exists() const override { return true; }
    int ShownTown() const override { return m_town; }
    void PlaceTile(int row, int column, int category, uint32_t key, uint8_t flags) override {
        tiles.push_back({row, column, category, static_cast<int>(key), flags});
    }
    void SetTileOverlay(int row, int column, int done, int total, int burning) override {
        overlays.push_back({row, column, done, total, burning});
    }
    struct Call {
        int a, b, c, d, e;
    };
    std::vector<Call> tiles;
    std::vector<Call> overlays;

private:
    int m_town;
};
