// The names of a new game's traders: every merchant gets a family name of its own while names
// are left, and a list shorter than the merchants still gives every one a name.
#include <gtest/gtest.h>

#include <set>

#include "NameFolder.h"
#include "common/CommandTypes.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "world/World.h"

namespace {

using NewTraderNames = NameFolder;

TEST_F(NewTraderNames, FewerFamilyNamesThanMerchants) {
    struct Case {
        int familyNames;
        size_t distinctAmongFirst;  // merchants 0..n-1 have n different names
    };
    for (const Case c : {Case{3, 3}, Case{1, 1}, Case{30, 20}}) {
        SCOPED_TRACE(c.familyNames);
        g_NameGenerator.Free();
        g_IniCache.Clear();
        WriteCounts(5, 5, c.familyNames, 0, 10);
        Write("scripts/NamenMaenner.txt", Lines("M", 5));
        Write("scripts/NamenFrauen.txt", Lines("F", 5));
        Write("scripts/NamenFamilien.txt", Lines("K", c.familyNames));
        Write("scripts/NamenSchiffe_eng.txt", Lines("S", 10));
        g_NameGenerator.LoadFromIni();
        ResetSimulation();

        g_GameSession.CreateTownTraders(
            GameCommand(CMD_CREATE_TOWN_TRADERS, 1 << 16, 750000, 0x1234ABCD, 0x0F0F7777));
        ASSERT_EQ(g_World.GetTraderCount(), 20);
        std::set<int> first;
        for (uint16_t t = 0; t < 20; ++t) {
            const CTrader& trader = *g_World.GetTrader(t);
            EXPECT_LT(trader.m_familyNameIndex, c.familyNames) << t;
            EXPECT_STREQ(trader.m_familyName, NameOf("K", trader.m_familyNameIndex).c_str()) << t;
            EXPECT_LT(trader.m_firstNameIndex, 5) << t;
            if (t < c.distinctAmongFirst)
                first.insert(trader.m_familyNameIndex);
        }
        EXPECT_EQ(first.size(), c.distinctAmongFirst);
    }
    ResetSimulation();
}

}  // namespace
