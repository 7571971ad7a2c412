// The registry of the simulation's state: it names every global of the simulation's sources,
// its reset brings each object back to its start state, and the digest sees a change in each
// object but not in the fields that differ between machines by design.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <type_traits>

#include "battle/SeaBattleList.h"
#include "battle/TownSiege.h"
#include "common/CommandTypes.h"
#include "common/GameSettings.h"
#include "common/Random.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "fleet/MissionList.h"
#include "fleet/MissionScript.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "world/ExplorationMap.h"
#include "world/LabourRequestList.h"
#include "world/MessageList.h"
#include "world/NameGenerator.h"
#include "world/PriceTable.h"
#include "world/StatHistory.h"
#include "world/Town.h"
#include "world/TradeRoutePool.h"
#include "world/World.h"

namespace {

// The name a registry entry is known by in the sources ("CTown::s_needsLevel" -> s_needsLevel).
std::string ShortName(const std::string& name) {
    const size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

// Names of the mutable globals and static members the simulation's sources define: g_ and s_
// names at namespace or class scope that are not const.
std::set<std::string> GlobalsInSources() {
    // The fixtures folder is tests/fixtures of the source tree.
    const std::filesystem::path root = std::filesystem::path(KV_FIXTURES_DIR).parent_path().parent_path();
    const std::regex definition(
        R"(^\s*(?:static\s+)?(?:inline\s+)?[A-Za-z_][\w:<>,\s\*&]*?[\s\*&]((?:\w+::)?[gs]_\w+)\s*(?:\[[^\]]*\]\s*)*(?:=[^;]*|\{[^;]*\}|\([^;]*\))?;)");
    std::set<std::string> names;
    for (const char* folder : {"common", "world", "fleet", "session", "battle"}) {
        const std::filesystem::path dir = root / "src" / folder;
        if (!std::filesystem::exists(dir))
            continue;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            std::ifstream in(entry.path());
            std::string line;
            std::smatch m;
            while (std::getline(in, line)) {
                if (line.find("const") != std::string::npos || line.find("extern") != std::string::npos ||
                    line.find("return") != std::string::npos)
                    continue;
                if (std::regex_search(line, m, definition))
                    names.insert(ShortName(m[1]));
            }
        }
    }
    return names;
}

// A fresh session and simulation before and after each test.
class SimulationRegistry : public ::testing::Test {
protected:
    void SetUp() override { Fresh(); }
    void TearDown() override { Fresh(); }
    static void Fresh() {
        ResetSimulation();
        std::destroy_at(&g_GameSession);
        std::construct_at(&g_GameSession);
    }
};

TEST_F(SimulationRegistry, NamesEveryGlobalOfTheSimulation) {
    std::set<std::string> known;
    for (const SimulationObject& object : SimulationObjects())
        EXPECT_TRUE(known.insert(ShortName(object.name)).second) << object.name << " is listed twice";
    for (const OtherGlobal& other : OtherGlobals())
        EXPECT_TRUE(known.insert(other.name).second) << other.name << " is listed twice";

    const std::set<std::string> found = GlobalsInSources();
    ASSERT_GT(found.size(), 10u) << "the source scan found too little";
    for (const std::string& name : found)
        EXPECT_TRUE(known.count(name))
            << name << " is neither in the simulation's registry nor listed as other";
    for (const SimulationObject& object : SimulationObjects())
        EXPECT_TRUE(found.count(ShortName(object.name))) << object.name << " is registered but not defined";
    EXPECT_STREQ(SimulationObjects()[0].name, "g_SimRandom");  // the generator comes first
}

// Objects with no state: a field added to one of them needs a change below.
const std::set<std::string> kStateless = {};

// One change of each registered object; every registered object must have one.
const std::map<std::string, std::function<void()>> kChanges = {
    {"g_SimRandom", [] { g_SimRandom.Next(); }},
    {"g_World", [] { g_World.AddTrader(3, 0, 0, 0); }},
    {"g_Towns", [] { g_Towns[7].m_goods.m_stock[GOOD_GRAIN] += 200; }},
    {"CTown::s_needsLevel", [] { CTown::SetCitizenNeedsLevel(3); }},
    {"g_GoodsEnRoute", [] { g_GoodsEnRoute[19][GOOD_WINE] = 2000; }},
    {"g_Fleet",
     [] {
         const uint16_t ship = g_Fleet.TakeShipEntry();
         g_Fleet.m_ships[ship].Init(0);
         g_Fleet.m_ships[ship].m_cargo[GOOD_SALT] = 400;
     }},
    {"g_EventQueue", [] { g_EventQueue.Schedule(1000)->m_type = EREIGNIS_LIEFERUNG; }},
    {"g_TradeRoutePool", [] { g_TradeRoutePool.m_stops.emplace_back(); }},
    {"g_Letters",
     [] {
         CMessage letter;
         letter.m_kind = kLetterFamine;
         g_Letters.Post(CMessageList::kToChronicle, letter);
     }},
    {"g_PriceTable", [] { g_PriceTable.SetSaleFactor(3); }},
    {"g_GuildExploration", [] { g_GuildExploration.m_bits[2] = 0x10; }},
    {"g_LabourRequests", [] { g_LabourRequests.Push(4, 2); }},
    {"g_GameSession", [] { g_GameSession.m_speedMode = kSpeedFast; }},
    {"g_GameSettings", [] { g_GameSettings.m_pirateActivity = 2; }},
    {"g_MissionList",
     [] {
         auto mission = std::make_unique<LoadedMission>();
         mission->number = 5;
         g_MissionList.m_missions.push_back(std::move(mission));
     }},
    {"g_missionStatementLimit", [] { g_missionStatementLimit = 2000; }},
    {"g_SeaBattleList", [] { g_SeaBattleList.SetEncounter(4, 9, 200); }},
    {"g_StatHistory", [] { g_StatHistory.InitNewGame(); }},
    {"g_TownSieges", [] { g_TownSieges[6].m_attackerUnits[0] = 0x50000; }},
    {"g_NameGenerator",
     [] {
         uint16_t index = 0;
         g_NameGenerator.FindOrAddShipName("Gull", index);
     }},
};

TEST_F(SimulationRegistry, ResetUndoesAChangeOfEachObjectAndTheDigestSeesIt) {
    for (const SimulationObject& object : SimulationObjects()) {
        const std::string name = object.name;
        if (kStateless.count(name))
            continue;
        const auto change = kChanges.find(name);
        ASSERT_NE(change, kChanges.end()) << name << " has no change in this test";

        ResetSimulation();
        const uint64_t start = HashSimulation();
        const uint64_t objectStart = HashSimulationObject(object);
        change->second();
        EXPECT_NE(HashSimulationObject(object), objectStart) << name << ": the change is not hashed";
        EXPECT_NE(HashSimulation(), start) << name;
        ResetSimulation();
        EXPECT_EQ(HashSimulationObject(object), objectStart)
            << name << ": the reset does not undo the change";
        EXPECT_EQ(HashSimulation(), start) << name;
    }
}

// The fields the registry leaves out differ between machines; changing them keeps the digest.
TEST_F(SimulationRegistry, FieldsThatDifferBetweenMachinesStayOutOfTheDigest) {
    const uint16_t ship = g_Fleet.TakeShipEntry();
    g_Fleet.m_ships[ship].Init(0);
    const uint16_t convoy = g_Fleet.TakeConvoyEntry();
    // Machines of one network game: only the host draws from the generator.
    g_GameSession.m_flags |= kSessionNetwork;
    const uint64_t start = HashSimulation();

    g_Fleet.m_ships[ship].m_changeFlags ^= SHIP_CHANGED_CARGO;
    g_Fleet.m_convoys[convoy].m_changeFlags ^= CONVOY_CHANGED_CARGO;
    g_Fleet.m_weather[3].m_fade = 255;
    g_Fleet.m_localCounts[1] = 4;
    g_GameSession.m_role = 3;
    g_SimRandom.Next();
    g_GameSession.m_currentPlayer = 21;
    g_GameSession.m_nextAutosave = 12345;
    g_GameSettings.m_musicVolume = 17;
    g_GameSettings.m_resolutionOption = 2;
    ASSERT_TRUE(g_GameSession.PostCommand(GameCommand(1)));
    EXPECT_EQ(HashSimulation(), start);
}

// What a trader's ship sees is the local lookout's; what a pirate sees is the target it acts on.
TEST_F(SimulationRegistry, OnlyThePiratesSightingsEnterTheDigest) {
    ASSERT_NE(g_World.AddTrader(0, 0, 0, 0), kNone16);
    const uint16_t traders = g_Fleet.TakeShipEntry();
    const uint16_t pirates = g_Fleet.TakeShipEntry();
    g_Fleet.m_ships[traders].Init(0);
    g_Fleet.m_ships[pirates].Init(0);
    g_Fleet.m_ships[traders].m_owner = 0;
    const uint64_t start = HashSimulation();

    g_Fleet.m_ships[traders].m_shipsInSight[0] = pirates;
    g_Fleet.m_ships[traders].m_shipsInSight[1] = pirates;
    EXPECT_EQ(HashSimulation(), start);
    g_Fleet.m_ships[pirates].m_shipsInSight[0] = traders;
    EXPECT_NE(HashSimulation(), start);
}

// The sync report carries the digest: equal on two machines with equal state, different
// once the state differs; the host finds the divergence.
TEST_F(SimulationRegistry, SyncReportCarriesTheDigest) {
    const GameCommand here = g_GameSession.SyncReport(5);
    EXPECT_EQ(here.type, static_cast<uint32_t>(CMD_SYNC_CHECK));
    EXPECT_EQ(here.p2 & 0xFFFF, 5u);
    const uint64_t digest = HashSimulation();
    EXPECT_EQ(here.p1, static_cast<uint32_t>(digest));
    EXPECT_EQ(here.p3, static_cast<uint32_t>(digest >> 32));
    EXPECT_EQ(g_GameSession.SyncReport(5), here);

    g_SimRandom.Next();
    const GameCommand there = g_GameSession.SyncReport(5);
    EXPECT_NE(there, here);

    // The host takes the first report of the round and meets a different one.
    g_GameSession.m_role = 0;
    GameCommand first = here;
    GameCommand second = there;
    g_GameSession.ExecuteSessionCommand(first);
    EXPECT_EQ(g_GameSession.OutgoingHeadCount(), 0u);
    g_GameSession.ExecuteSessionCommand(second);
    EXPECT_EQ(g_GameSession.OutgoingHeadCount(), 2u);  // the save and the failure message
}

}  // namespace
