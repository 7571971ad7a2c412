// The land siege of a town on a small fixture town: the army raised at the start, the march
// planned from the gate, the battle of unit counts, the two ways a siege ends, and its record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/TownSiege.h"
#include "common/ByteIO.h"
#include "common/CommandTypes.h"
#include "common/FieldLayout.h"
#include "common/GameCommand.h"
#include "common/SessionLink.h"
#include "common/Views.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "world/BuildingTypes.h"
#include "world/MessageList.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

constexpr uint8_t kTown = 4;

struct PostedCommands : ISessionEvents {
    std::vector<GameCommand> posted;
    void PostFromSimulation(const GameCommand& cmd) override { posted.push_back(cmd); }
};

class TownSiegeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetViews();
        ResetSimulation();
        m_session.m_role = 0;
        LinkSession(&m_session, &m_events);
    }
    void TearDown() override {
        LinkSession(&g_GameSession, &g_GameSession);
        ResetViews();
        ResetSimulation();
    }

    static CTown& Town() { return g_Towns[kTown]; }
    static CTownSiege& Siege() { return g_TownSieges[kTown]; }

    // The town's people (a tenth rich, a fifth wealthy, the rest poor) and its standing guard.
    static void People(int32_t population, std::vector<uint8_t> guard = {0, 0, 0, 0}) {
        CTown& town = Town();
        town.m_population = population;
        town.m_citizens[CITIZENS_RICH] = population / 10;
        town.m_citizens[CITIZENS_WEALTHY] = population / 5;
        town.m_citizens[CITIZENS_POOR] = population - population / 10 - population / 5;
        town.m_citizens[CITIZENS_BEGGARS] = 0;
        for (int k = 0; k < 4; ++k)
            town.m_guardStanding[k] = guard[k];
    }
    // A gate of the town's wall stage at the lot cell, and wall towers at the cells.
    static uint16_t Gate(int row = 60, int column = 120) {
        CTown& town = Town();
        return town.AddLotAtHead(town.m_wallList, row, column,
                                 static_cast<uint8_t>(255 - town.GetWallStage()), BT_TOWN_GATE_A, 0, 0);
    }
    static uint16_t Tower(int row, int column) {
        return Town().AddLotAtHead(Town().m_wallList, row, column, 255, BT_GATE_TOWER, 0, 0);
    }

    // Ticks of the siege alone, the world clock running with them.
    static void Ticks(int n) {
        for (int i = 0; i < n; ++i) {
            Siege().Tick();
            ++g_World.m_tick;
        }
    }
    // The phases a siege passes through until it is idle again (at most limit ticks).
    static std::vector<SiegePhase> PhasesUntilIdle(int limit = 40000) {
        std::vector<SiegePhase> phases = {Siege().GetPhase()};
        for (int i = 0; i < limit && Siege().IsRunning(); ++i) {
            Ticks(1);
            if (Siege().GetPhase() != phases.back())
                phases.push_back(Siege().GetPhase());
        }
        return phases;
    }
    static std::vector<const CMessage*> Chronicle(uint8_t kind) {
        std::vector<const CMessage*> out;
        for (uint16_t i : g_Letters.Chain(g_Letters.GetChronicleHead()))
            if (g_Letters.GetLetter(i)->m_kind == kind)
                out.push_back(g_Letters.GetLetter(i));
        return out;
    }
    static std::vector<uint8_t> Hash(const CTownSiege& siege) {
        ByteWriter out;
        siege.HashInto(out);
        return out.Buffer();
    }
    // A siege in its battle: the march over, the units as given (whole units, no fraction).
    static void Battle(std::vector<uint32_t> attackers, std::vector<uint32_t> defenders, bool gateOpen) {
        CTownSiege& s = Siege();
        s.m_marchCountdown = 0;
        s.m_gateOpen = gateOpen ? 1 : 0;
        for (int k = 0; k < CTownSiege::kKinds; ++k) {
            s.m_attackerUnits[k] = attackers[k] << 16;
            s.m_defenderUnits[k] = defenders[k] << 16;
        }
        for (int k = 0; k < 4; ++k)
            Town().m_guardStanding[k] = static_cast<uint8_t>(defenders[k]);
    }

    SessionState m_session;
    PostedCommands m_events;
};

TEST_F(TownSiegeTest, APopulationTooSmallForOneSwordsmanStartsNoSiegeAndTheTickOnlyClearsTheFlag) {
    People(200);
    Gate();
    Siege().Start(0, 0, 0);  // F = 120: 120 x 262 + 0x7FFF is below one unit
    EXPECT_EQ(Siege().AttackerUnits(CTownSiege::kSwordsmen), 0);
    EXPECT_FALSE(Siege().IsRunning());
    EXPECT_TRUE(Town().m_stateFlags & TSF_SIEGE);
    const std::vector<uint8_t> before = Hash(Siege());
    Ticks(1);
    EXPECT_FALSE(Town().m_stateFlags & TSF_SIEGE);
    EXPECT_EQ(Hash(Siege()), before);
}

// F = ((strength + 2) x 765 + 2 x variation) x population / 2550: 0.8 x population for
// variation 255 and strength 0, 0.3 more per step of strength; computed in 64 bits, so a large
// town's army is cut at the caps instead of wrapping.
TEST_F(TownSiegeTest, TheArmyGrowsWithStrengthAndTownAndIsCutAtTheCaps) {
    struct Case {
        uint8_t strength, variation;
        int32_t population;
        uint16_t swordsmen, catapults;
    };
    const Case cases[] = {
        {0, 255, 1000, 3, 1},        // F = 800
        {1, 255, 1000, 4, 1},        // F = 1100
        {10, 255, 1000, 15, 3},      // F = 3800
        {255, 255, 2000000, 30, 4},  // F above 2^27: the 32-bit product would wrap
    };
    for (const Case& c : cases) {
        ResetSimulation();
        People(c.population);
        Gate();
        Siege().Start(c.strength, 0, c.variation);
        EXPECT_EQ(Siege().AttackerUnits(CTownSiege::kSwordsmen), c.swordsmen) << int(c.strength);
        EXPECT_EQ(Siege().AttackerUnits(CTownSiege::kCatapults), c.catapults) << int(c.strength);
        for (uint32_t word : Siege().m_attackerUnits)
            EXPECT_EQ(word & 0xFFFF, 0xFFFFu);
    }
    // The capped army of composition 0: archers 15, crossbowmen 12, no musketeers.
    EXPECT_EQ(Siege().AttackerUnits(CTownSiege::kArchers), 15);
    EXPECT_EQ(Siege().AttackerUnits(CTownSiege::kCrossbowmen), 12);
    EXPECT_EQ(Siege().AttackerUnits(CTownSiege::kMusketeers), 0);
    EXPECT_EQ(Siege().m_campCount, 6);
}

// Gate lot (60, 120) of the first orientation: gate cell (60, 117), nearest corner (0, 225) at
// √26064 ≈ 161; without targets R = 161 + 30, march 191 x 65 / 4 = 3103, set off at
// 3103 - 3103 x 30 / 191 = 2616; withdrawal half 161 x 65 / 4 = 2616. A gate by a corner
// gives the shortest march and withdrawal the bounds allow.
TEST_F(TownSiegeTest, TheMarchIsPlannedFromTheGateWithinItsBounds) {
    struct Case {
        int row, column;
        uint16_t march, setOff, half;
    };
    const Case cases[] = {{60, 120, 3103, 2616, 2616}, {1, 5, 2304, 2304 - 2304 * 30 / 34, 2304}};
    for (const Case& c : cases) {
        ResetSimulation();
        People(3000);
        Gate(c.row, c.column);
        Siege().Start(5, 0, 100);
        EXPECT_EQ(Siege().m_marchLength, c.march);
        EXPECT_EQ(Siege().m_marchCountdown, c.march);
        EXPECT_EQ(Siege().m_setOffTime, c.setOff);
        EXPECT_EQ(Siege().m_withdrawalHalf, c.half);
        EXPECT_EQ(Siege().m_currentTarget, CTownSiege::kNoTarget);
        EXPECT_EQ(Siege().m_occupationLength, (Town().GetWallStage() + 1) * 2560);
    }
    EXPECT_EQ(Siege().m_gateCell, (SiegeCell{2, 2}));
}

TEST_F(TownSiegeTest, ATownWithoutAGateOfItsWallIsNotBesieged) {
    People(5000);
    Tower(60, 120);
    Siege().Start(255, 0, 255);
    EXPECT_FALSE(Siege().IsRunning());
    EXPECT_FALSE(Town().m_stateFlags & TSF_SIEGE);
    EXPECT_TRUE(Chronicle(83).empty());
}

// Towers near the gate are listed; the catapults aim at a standing one, none without towers.
TEST_F(TownSiegeTest, TheTargetTowerIsAStandingListedTowerOrNone) {
    People(3000);
    Gate();
    Siege().Start(5, 0, 100);
    EXPECT_TRUE(Siege().m_towerList.empty());
    EXPECT_EQ(Siege().m_targetTower, CTownSiege::kNoTower);
    Siege().ChooseTargetTower();
    EXPECT_EQ(Siege().m_targetTower, CTownSiege::kNoTower);

    ResetSimulation();
    People(3000);
    const uint16_t burning = Tower(62, 118);
    Tower(80, 120);  // out of reach
    Tower(58, 122);
    Gate();
    Town().m_lots[burning].remaining = 5;
    Siege().Start(5, 0, 100);
    ASSERT_EQ(Siege().m_towerList.size(), 2u);
    EXPECT_EQ(Siege().DefenderUnits(CTownSiege::kTowers), 2);
    EXPECT_EQ(Siege().CountIntactTowers(), 1u);
    ASSERT_LT(Siege().m_targetTower, 2);
    EXPECT_NE(Siege().m_towerList[Siege().m_targetTower].lot, burning);
}

// One tower against one catapult: the tower takes 3 x 34 off the tower word and the catapult
// loses 3 x 53; the ram's blow takes 26 off the gate.
TEST_F(TownSiegeTest, TowersAndCatapultsActThreeTimesATick) {
    People(3000);
    Tower(62, 118);
    Gate();
    Siege().Start(5, 0, 100);
    ASSERT_EQ(Siege().m_towerList.size(), 1u);
    Battle({1, 0, 0, 0, 1}, {0, 0, 0, 0, 1}, false);
    Ticks(1);
    EXPECT_EQ(Siege().m_attackerUnits[CTownSiege::kCatapults], (1u << 16) - 3 * 53);
    EXPECT_EQ(Siege().m_defenderUnits[CTownSiege::kTowers], (1u << 16) - 3 * 34);
    EXPECT_EQ(Siege().m_attackerUnits[CTownSiege::kSwordsmen], 1u << 16);
    EXPECT_EQ(Siege().m_gateStrength, 65536u - 26);
    EXPECT_EQ(Siege().GetPhase(), SiegePhase::Battle);
}

// Both last swordsmen fall in one tick: the defenders get one back (and the town its guard
// unit), so the attackers, left without swordsmen, give up: letter 56 and happier citizens.
TEST_F(TownSiegeTest, BothSidesLosingTheirLastSwordsmanLeavesTheDefendersOne) {
    People(3000);
    Gate();
    Siege().Start(5, 0, 100);
    Battle({1, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, true);
    const int16_t satisfaction = Town().m_satisfaction[2];
    Ticks(1);
    EXPECT_EQ(Siege().DefenderUnits(CTownSiege::kSwordsmen), 1);
    EXPECT_EQ(Town().m_guardStanding[0], 1);
    EXPECT_EQ(Siege().AttackerUnits(CTownSiege::kSwordsmen), 0);
    EXPECT_EQ(Siege().GetPhase(), SiegePhase::Withdrawal);
    EXPECT_EQ(Siege().m_withdrawalCountdown, 2 * Siege().m_withdrawalHalf);
    EXPECT_EQ(Chronicle(56).size(), 1u);
    EXPECT_EQ(Town().m_satisfaction[2], satisfaction + 20);
}

// A weak army against a strong guard: it marches in and gives up at its first battle tick; the chronicle
// tells of the days it lasted, the citizens are glad, and the town is free again.
TEST_F(TownSiegeTest, AnArmyTooWeakGivesUpAndMarchesOff) {
    People(1000, {40, 20, 20, 20});
    Gate();
    Siege().Start(0, 0, 0);
    ASSERT_TRUE(Siege().IsRunning());
    EXPECT_EQ(Chronicle(83).size(), 1u);
    const int16_t satisfaction = Town().m_satisfaction[0];
    const uint16_t march = Siege().m_marchLength;
    const std::vector<SiegePhase> phases = PhasesUntilIdle();
    EXPECT_EQ(phases, (std::vector<SiegePhase>{SiegePhase::March, SiegePhase::Battle, SiegePhase::Withdrawal,
                                               SiegePhase::Idle}));
    const std::vector<const CMessage*> letters = Chronicle(56);
    ASSERT_EQ(letters.size(), 1u);
    EXPECT_EQ(letters[0]->m_subKind, kTown);
    EXPECT_EQ(letters[0]->GetPayloadU16(0), march / 256 + 1);  // given up in the tick after the march
    EXPECT_EQ(letters[0]->GetPayloadU16(2), 0xFFFF);
    EXPECT_EQ(Town().m_satisfaction[0], satisfaction + 20);
    EXPECT_FALSE(Town().m_stateFlags & TSF_SIEGE);
    EXPECT_TRUE(m_events.posted.empty());
}

// A strong army before an unguarded town: it batters the gate, storms, occupies the town and
// marches off. Half way through the occupation the machine that takes the world's decisions
// posts the plunder (60..100 % of the amount, in hundreds); a client only notes the day.
TEST_F(TownSiegeTest, AStormedTownIsOccupiedPlunderedAndLeft) {
    for (int32_t role : {0, 1}) {
        ResetSimulation();
        m_events.posted.clear();
        m_session.m_role = role;
        People(5000);
        Gate();
        const uint16_t trader = g_World.AddTrader(0, 1, 0, 0);
        ASSERT_NE(g_World.FindKontor(trader, kTown, true), nullptr);
        Siege().Start(255, 0, 255);
        const std::vector<SiegePhase> phases = PhasesUntilIdle();
        EXPECT_EQ(phases,
                  (std::vector<SiegePhase>{SiegePhase::March, SiegePhase::Battle, SiegePhase::Occupation,
                                           SiegePhase::Withdrawal, SiegePhase::Idle}));
        EXPECT_NE(Siege().m_lastPlunderDay, 0u);
        EXPECT_FALSE(Town().m_stateFlags & TSF_SIEGE);
        if (role != 0) {
            EXPECT_TRUE(m_events.posted.empty());
            continue;
        }
        ASSERT_EQ(m_events.posted.size(), 1u);
        const GameCommand& cmd = m_events.posted[0];
        EXPECT_EQ(cmd.type, uint32_t{CMD_PLUNDER_TOWN});
        EXPECT_EQ(cmd.p4, kTown);
        const uint64_t amount = cmd.p2;
        ASSERT_GT(amount, 0u);
        EXPECT_GE(cmd.p1, (60 * amount + 5000) / 10000 * 100);
        EXPECT_LE(cmd.p1, (100 * amount + 5000) / 10000 * 100);
        EXPECT_EQ(cmd.p3 >> 16, 0u);  // no outside targets
        EXPECT_EQ(cmd.p3 & 0xFFFF, Siege().m_lastPlunderDay - Siege().m_startDay + 1);
    }
}

// A world saved in the battle of a siege and loaded again goes on as the one that ran on.
TEST_F(TownSiegeTest, ASaveDuringASiegeResumesTheSamePhaseWithTheSameCounts) {
    People(5000, {10, 2, 2, 2});
    Tower(62, 118);
    Gate();
    Siege().Start(60, 1, 30);
    Ticks(Siege().m_marchLength + 40);
    ASSERT_EQ(Siege().GetPhase(), SiegePhase::Battle);
    ByteWriter image;
    g_GameSession.SaveState(image);
    const std::vector<uint8_t> saved = image.Buffer();
    Ticks(1500);
    const std::vector<uint8_t> ranOn = Hash(Siege());
    const SiegePhase phase = Siege().GetPhase();

    std::string error;
    ASSERT_TRUE(g_GameSession.LoadState(saved.data(), saved.size(), &error)) << error;
    EXPECT_EQ(Siege().GetPhase(), SiegePhase::Battle);
    Ticks(1500);
    EXPECT_EQ(Siege().GetPhase(), phase);
    EXPECT_EQ(Hash(Siege()), ranOn);
}

TEST_F(TownSiegeTest, ARecordOfVersion74LoadsCampCount2) {
    People(3000);
    Gate();
    Siege().Start(5, 0, 100);
    ByteWriter old;
    fields::Write(CTownSiege::SaveLayout(), Siege(), old, 74);
    EXPECT_EQ(old.Buffer().size(), CTownSiege::kRecordSize - 1);
    CTownSiege loaded(kTown);
    ByteReader in(old.Buffer().data(), old.Buffer().size());
    ASSERT_TRUE(loaded.Load(in, 74, nullptr));
    EXPECT_EQ(in.Pos(), old.Buffer().size());
    EXPECT_EQ(loaded.m_campCount, 2);
    EXPECT_EQ(loaded.m_marchCountdown, Siege().m_marchCountdown);
    EXPECT_EQ(loaded.m_gateCell, Siege().m_gateCell);
}

// Records that do not hold together are refused with a reason, and the controller stays as
// it was.
TEST_F(TownSiegeTest, MalformedRecordsAreRefusedWhole) {
    People(3000);
    const uint16_t gate = Gate();
    Siege().Start(5, 0, 100);
    ByteWriter out;
    Siege().Save(out);
    const std::vector<uint8_t> good = out.Buffer();
    ASSERT_EQ(good.size(), CTownSiege::kRecordSize);

    struct Case {
        const char* what;
        size_t offset;
        uint8_t value;
        std::vector<uint8_t> tail;  // bytes appended (targets)
    };
    const Case cases[] = {
        {"more than 100 targets", 81, 101, {}},
        {"a current target at the count", 82, 0, {}},
        {"a gate index of 3", 39, 3, {}},
        {"a camp count of 0", 40, 0, {}},
        {"a camp count of 7", 40, 7, {}},
        {"a target beyond the lots", 81, 1, {}},
        {"cut short", 0, 0, {}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> record = good;
        if (std::string(c.what) == "cut short") {
            record.pop_back();
        } else {
            record[c.offset] = c.value;
            if (std::string(c.what) == "a target beyond the lots") {
                record[82] = 0;
                record.insert(record.end(), {0, 0, 0, 0, 0x60, 0xEA, 0, 0});  // lot 60000
            }
        }
        const std::vector<uint8_t> before = Hash(Siege());
        ByteReader in(record.data(), record.size());
        std::string why;
        EXPECT_FALSE(Siege().Load(in, kSaveVersion, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        EXPECT_EQ(Hash(Siege()), before) << c.what;
    }
    // A running siege whose attacked gate is gone from the town.
    Town().m_lots[gate].type = BT_TOWN_WALL;
    ByteReader in(good.data(), good.size());
    std::string why;
    EXPECT_FALSE(Siege().Load(in, kSaveVersion, &why));
    EXPECT_NE(why.find("gate"), std::string::npos) << why;
}

}  // namespace
