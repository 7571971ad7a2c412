// What a town does for and with the traders beyond its market: the guard units raised and
// lost, the guild's fee and the days a building still needs.
#include <cmath>
#include <limits>

#include "TraderFixture.h"

namespace {

// Checks a town's guard, guild and building arithmetic by writing its fields directly, calling one
// method and comparing the result with fixed figures. The fixture builds a cleared world with the
// traders and one prepared town before each test, so nothing carries over between tests. Within a
// test the table rows share that town, and the loops write the varying inputs again before the
// call. The guard tests also follow the citizens, because gaining or losing a unit moves people
// between classes.
constexpr uint8_t kTown = 3;

class TownServices : public TraderTest {
protected:
    // The base set-up clears the world, so it has to run before the traders and the town are
    // filled in. AddTraders makes indices 0 to 21, which Trader(kComputer) relies on.
    void SetUp() override {
        TraderTest::SetUp();
        AddTraders();
        SetUpTown(kTown);
    }
    static CTown& Town() { return g_Towns[kTown]; }
    // Returns a reference, so a test can set the guard's head count as well as read it.
    static uint16_t& Soldiers() { return Town().m_businesses[WF_SOLDIERS].m_workers; }
    static void SetCitizens(int32_t rich, int32_t wealthy, int32_t poor, int32_t beggars) {
        Town().m_citizens[CITIZENS_RICH] = rich;
        Town().m_citizens[CITIZENS_WEALTHY] = wealthy;
        Town().m_citizens[CITIZENS_POOR] = poor;
        Town().m_citizens[CITIZENS_BEGGARS] = beggars;
        // Keeps the total in step with the classes just written, so a later check of m_population
        // starts from a matching figure.
        Town().RecountPopulation();
    }
};

// A town whose wall has no stage holds 10 units a kind, recruits and standing together.
TEST_F(TownServices, AFifthSwordUnitWithoutAWallStage) {
    Town().m_lotMap.m_entryPoints[1] = {3, 4};
    Town().m_lotMap.m_entryPoints[2] = {5, 6};
    ASSERT_EQ(Town().GetWallStage(), 0);
    Town().m_goods.m_stock[GOOD_SWORD] = 500;
    SetCitizens(100, 100, 100, 100);
    Town().m_guardStanding[0] = 2;
    Town().m_guardRecruited[0] = 2;
    Soldiers() = 20;
    Town().HireGuardUnit(0);
    // 2 standing and 2 recruited make 4, below the limit of 10, so the hire goes through. It adds
    // 5 soldiers, uses 50 swords and moves 20 beggars to the poor.
    EXPECT_EQ(Town().m_guardRecruited[0], 3);
    EXPECT_EQ(Soldiers(), 25);
    EXPECT_EQ(Town().m_citizens[CITIZENS_BEGGARS], 80);
    EXPECT_EQ(Town().m_citizens[CITIZENS_POOR], 120);
    EXPECT_EQ(Town().m_goods.m_stock[GOOD_SWORD], 450);
}

TEST_F(TownServices, GuardUnitsLostAndRaisedInASiege) {
    struct Case {
        const char* what;
        bool lose;
        uint8_t standing;
        uint16_t soldiers;
        int32_t citizens[4];  // rich, wealthy, poor, beggars
        uint8_t standingAfter;
        uint16_t soldiersAfter;
        int32_t after[4];
    };
    // A loss takes 20 from the poor and gives 15 to the beggars, so the town shrinks by 5. With 5
    // poor, one stays behind: 4 come from them and 16 from the wealthy, 100 to 84. Raising moves
    // 15 beggars and adds 20 poor; with 14 beggars the class stops at 0 while the poor still gain
    // 20.
    const Case cases[] = {
        {"a loss", true, 2, 10, {100, 100, 100, 50}, 1, 5, {100, 100, 80, 65}},
        {"a loss from few poor", true, 1, 10, {100, 100, 5, 0}, 0, 5, {100, 84, 1, 15}},
        {"a loss with the guard at 3 stops at 0", true, 1, 3, {100, 100, 100, 0}, 0, 0, {100, 100, 80, 15}},
        {"no standing unit to lose", true, 0, 10, {100, 100, 100, 0}, 0, 10, {100, 100, 100, 0}},
        {"a unit raised", false, 1, 5, {100, 100, 100, 50}, 2, 10, {100, 100, 120, 35}},
        {"raised from 14 beggars", false, 0, 0, {100, 100, 100, 14}, 1, 5, {100, 100, 120, 0}},
        {"255 units stay 255", false, 255, 50, {100, 100, 100, 50}, 255, 50, {100, 100, 100, 50}},
    };
    for (const Case& c : cases) {
        Town().m_guardStanding[2] = c.standing;
        Town().m_guardRecruited[2] = 1;
        Soldiers() = c.soldiers;
        SetCitizens(c.citizens[0], c.citizens[1], c.citizens[2], c.citizens[3]);
        if (c.lose)
            Town().LoseGuardUnit(2);
        else
            Town().AddGuardUnit(2);
        EXPECT_EQ(Town().m_guardStanding[2], c.standingAfter) << c.what;
        // Siege losses and gains change the standing units; the recruit count stays as set.
        EXPECT_EQ(Town().m_guardRecruited[2], 1) << c.what;
        EXPECT_EQ(Soldiers(), c.soldiersAfter) << c.what;
        int32_t sum = 0;
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(Town().m_citizens[k], c.after[k]) << c.what << " class " << k;
            sum += c.after[k];
        }
        EXPECT_EQ(Town().m_population, sum) << c.what;
    }
}

TEST_F(TownServices, GuildEntryFee) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        uint8_t home;
        float standing;
        int32_t value;
        int32_t fee;
    };
    // Away from home the fee starts at 30000 and drops 3000 per whole point of standing: 4.9 gives
    // 30000 - 4 x 3000 = 18000. Company value counts in whole steps of 500: 100499 / 500 = 200,
    // and 200 x 50 adds 10000.
    const Case cases[] = {
        {"home town, standing -2.5, no company value", kTown, -2.5f, 0, 14000},
        {"another town", 0, 0.0f, 0, 30000},
        {"4.9 counts 4", 0, 4.9f, 0, 18000},
        {"the discount stops at 15000", 0, 7.0f, 0, 15000},
        {"a huge standing", 0, 1e30f, 0, 15000},
        {"a NaN standing", 0, kNaN, 0, 15000},
        {"50 per 500 of company value", 0, 0.0f, 100499, 40000},
        {"at most 60000 more", 0, 0.0f, 2000000000, 90000},
        {"a negative company value adds nothing", 0, 0.0f, -5000, 30000},
    };
    for (const Case& c : cases) {
        CTrader& t = Trader(kComputer);
        t.m_homeTown = c.home;
        t.m_standingB[kTown] = c.standing;
        t.m_companyValue = c.value;
        EXPECT_EQ(Town().GetGuildEntryFee(kComputer), c.fee) << c.what;
    }
}

// A lot of 23 days behind one other building: one bricklayer each, four helpers for the
// first, and what is left over helps the lot.
TEST_F(TownServices, ConstructionDaysLeft) {
    // AddLot updates head, so the lots form one chain, but the returned indices are what the slots
    // and the calls use.
    uint16_t head = kNone16;
    const uint16_t first = AddLot(Town(), head, 21, 10);
    const uint16_t lot = AddLot(Town(), head, 21, 23);
    const uint16_t done = AddLot(Town(), head, 21, 0);
    Town().m_constructionSlots[1] = first;
    Town().m_constructionSlots[3] = lot;
    struct Case {
        const char* what;
        uint16_t bricklayers;
        int32_t days;
    };
    // With 8 bricklayers, 2 man the slots and 4 help the first lot, leaving 2: 3 people need 25 /
    // 3 = 8 days, rounded up from 23 / 3. With 11, 5 are left but 4 may help, so the divisor is 5.
    const Case cases[] = {
        {"no spare bricklayers", 2, 23}, {"none left after the first slot", 6, 23},
        {"2 spare", 8, (23 + 2) / 3},    {"5 spare", 11, (23 + 4) / 5},
        {"fewer than the slots", 1, 23},
    };
    for (const Case& c : cases) {
        Town().m_businesses[WF_BRICKLAYERS].m_workers = c.bricklayers;
        EXPECT_EQ(Town().GetConstructionDaysLeft(lot), c.days) << c.what;
    }
    EXPECT_EQ(Town().GetConstructionDaysLeft(done), 0);
    // The list's size is one past the last valid index, and such a lot gives 0 days.
    EXPECT_EQ(Town().GetConstructionDaysLeft(static_cast<uint16_t>(Town().m_lots.size())), 0);
}

}  // namespace
