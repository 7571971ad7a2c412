// The session commands that build a new world: the world and its towns (149), the towns' own
// merchants (150) and the computer competitors (151). Every value that varies arrives in the
// command, so every machine builds the same world.
#include <bit>
#include <cstring>
#include <vector>

#include "common/GameCommand.h"
#include "common/GameTime.h"
#include "common/Indexes.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "fleet/MissionList.h"
#include "session/GameSession.h"
#include "session/PlayerCommands.h"
#include "world/MessageList.h"
#include "world/NameGenerator.h"
#include "world/PriceTable.h"
#include "world/StatHistory.h"
#include "world/Town.h"
#include "world/TownSetup.h"
#include "world/TradeRoutePool.h"
#include "world/World.h"

namespace {

// The world clock never starts before year 50.
constexpr uint32_t kEarliestStartTick = 4672000;
constexpr int kTownTraderShips = 4;
constexpr uint32_t kMostCompetitors = 30;
constexpr int32_t kCompetitorFleetTarget = 480000;
// Crews of the ships a new trader gets, by class (snaikka, crayer, cog, holk).
constexpr uint16_t kNewShipCrew[4] = {5, 8, 10, 12};
// The computer-trader pass of a new trader starts this long after the set-up.
constexpr uint32_t kTownTraderPassDelay = 2560;
constexpr uint32_t kCompetitorPassDelay = 2565;
// Family names the competitors' search runs over.
constexpr uint32_t kCompetitorNameSlots = 64;

uint8_t Byte(uint32_t v, int n) { return static_cast<uint8_t>(v >> (8 * n)); }
uint16_t Lo(uint32_t v) { return static_cast<uint16_t>(v); }
uint16_t Hi(uint32_t v) { return static_cast<uint16_t>(v >> 16); }

// The computer-trader pass of a new trader: its record with the trader and its planning words.
void ScheduleTraderPass(uint32_t due, uint16_t trader, uint16_t secondWord, const uint8_t bytes[4]) {
    EventRecord* record = g_EventQueue.Schedule(due);
    if (!record)
        return;
    record->m_type = EREIGNIS_HANDLER;
    std::memset(record->m_payload, 0, sizeof record->m_payload);
    record->SetU16(8, static_cast<uint16_t>(trader & 0xFF));
    record->SetU16(10, 0x8300);
    record->SetU16(12, secondWord);
    for (int i = 0; i < 4; ++i)
        record->SetU8(14 + i, bytes[i]);
}

// A new ship of the trader lying in the town, to the specifications of the yard town's
// shipyard, armed, loaded, named and manned. False when the fleet cannot take another ship.
bool GiveNewTraderShip(uint16_t trader, uint8_t lyingIn, uint8_t yardTown, int shipClass, uint8_t homeTown,
                       bool homeAsFinalDestination) {
    uint16_t index = kNone16;
    if (!g_Fleet.CreateShip(index, lyingIn, NEW_SHIP_IN_PORT))
        return false;
    g_Towns[yardTown].SetNewShipSpecs(index, shipClass);
    CShip& ship = g_Fleet.m_ships[index];
    ship.InitWeaponSlots();
    HandNewShipToTrader(index, trader, homeTown);
    CShip& named = g_Fleet.m_ships[index];
    if (homeAsFinalDestination)
        named.m_finalDest = homeTown;
    if (named.Class() == SHIP_COG)
        named.m_flags |= SHIP_FITTED_TO_FIGHT;
    named.m_crew = kNewShipCrew[named.Class()];
    return true;
}

bool BuildsLargeShips(uint8_t town) { return (g_Towns[town].m_stateFlags & TSF_NO_LARGE_SHIPS) == 0; }

// n mod count, 0 for an empty list.
uint32_t NameIndex(uint32_t n, uint32_t count) { return count ? n % count : 0; }

}  // namespace

void CGameSession::SetUpNewWorld(const GameCommand& cmd) {
    g_Letters.Clear();
    g_TradeRoutePool.Clear();
    g_StatHistory.Clear();

    uint32_t start = cmd.p1;
    if (start < kEarliestStartTick)
        start = start == 0 ? kEarliestStartTick : kEarliestStartTick + 1;
    const uint32_t seed = cmd.p2;
    if (seed != 0)
        SetupSeededTowns(start, seed);
    else
        SetupDefaultTowns(start);
    g_Fleet.Clear(Byte(cmd.p3, 0), Byte(cmd.p3, 1));
    g_World.Reset(start);

    // The towns are primed for the day of the year the clock starts on.
    PrimeTownEconomies(g_World.m_dayOfYear);
    InitTownsForStartYear(g_World.m_year);
    PlaceInitialTownBuildings(seed);
    BalanceGoodsAcrossTowns();

    uint32_t a = Byte(cmd.p3, 0);
    uint32_t b = static_cast<uint32_t>(Byte(cmd.p3, 1)) + Byte(cmd.p3, 2);
    for (uint32_t t = 0; t < kTownCount; ++t) {
        g_Towns[t].InitCouncil(a, b);
        a = (a & 0xFFFFFF) + (b & 0xFFFFFF) * (t + 3);
        b = b / 4 + 2 * a;
    }

    g_EventQueue.ScheduleStartEvents(start, Byte(cmd.p3, 2));
    // The missions of the kind of game, each scheduled for its first run.
    g_MissionList.ScanFiles();
    std::memset(g_GoodsEnRoute, 0, sizeof g_GoodsEnRoute);
    FinishTownSetup();
    for (CTown& town : g_Towns) {
        town.AddTavernCaptain(0);
        town.AddTavernCaptain(1);
    }
    g_StatHistory.InitNewGame();
    g_World.m_townInfo.InitRing();
    g_PriceTable.SetSaleFactor(Byte(cmd.p3, 3));
}

void CGameSession::CreateTownTraders(const GameCommand& cmd) {
    const uint32_t r[4] = {Lo(cmd.p3), Hi(cmd.p3), Lo(cmd.p4), Hi(cmd.p4)};
    const uint32_t cogs = Hi(cmd.p1);
    const int32_t money = static_cast<int32_t>(cmd.p2);
    const uint32_t maleNames = g_NameGenerator.GetMaleCount();
    const uint32_t familyNames = g_NameGenerator.GetFamilyCount();
    std::vector<bool> taken(familyNames, false);
    uint32_t f = r[1] * r[3], g = r[0] * r[2], h = r[0], l = r[1];

    for (uint32_t i = 0; i < kTownCount; ++i) {
        const uint8_t home = static_cast<uint8_t>(i);
        const uint16_t flags = (g_Towns[i].m_stateFlags & TSF_LEAGUE) ? 5 : 3;
        const uint16_t o = g_World.AddTrader(home, flags, static_cast<uint8_t>(g), static_cast<uint8_t>(f));
        if (o == kNone16)
            continue;
        g += r[f & 3];
        const uint32_t v = r[g & 3];
        const uint8_t pass[4] = {static_cast<uint8_t>(o & 7), static_cast<uint8_t>((o + 7) & 15),
                                 static_cast<uint8_t>(o & 3), static_cast<uint8_t>(o & 15)};
        ScheduleTraderPass(g_World.GetTick() + kTownTraderPassDelay + o, o, 0x8300, pass);

        CTrader& trader = *g_World.GetTrader(o);
        trader.InitPersonalData(static_cast<uint16_t>(r[3]), r[2], false, true);
        h += o + r[o & 3];
        trader.m_firstNameIndex = static_cast<uint8_t>(NameIndex(h, maleNames));
        trader.UpdateFirstName();
        l += o + r[o & 3];
        uint32_t family = NameIndex(l, familyNames);
        // Step down past the names taken; with fewer names than merchants the search comes
        // round to where it began, and that name is used twice.
        for (uint32_t tried = 0; familyNames && taken[family] && tried < familyNames; ++tried)
            family = family == 0 ? familyNames - 1 : family - 1;
        trader.m_familyNameIndex = static_cast<uint8_t>(family);
        trader.UpdateFamilyName();
        if (familyNames)
            taken[family] = true;

        trader.m_boldness = 0;
        g_World.FindKontor(o, home, true);
        g_World.GetTrader(o)->m_money = money;
        f += v;
        uint32_t lyingIn = g % kTownCount;
        for (int s = 0; s < kTownTraderShips; ++s) {
            const bool cog = static_cast<uint32_t>(s) < cogs && BuildsLargeShips(home);
            if (!GiveNewTraderShip(o, static_cast<uint8_t>(lyingIn), home, cog ? SHIP_COG : SHIP_SNAIKKA,
                                   home, true))
                break;
            lyingIn = (f + lyingIn) % kTownCount;
        }
        g_World.GetTrader(o)->DailyUpdate(o);
    }
}

void CGameSession::CreateCompetitors(const GameCommand& cmd) {
    const uint32_t r[4] = {Lo(cmd.p3), Hi(cmd.p3), Lo(cmd.p4), Hi(cmd.p4)};
    const uint32_t count = std::min<uint32_t>(Lo(cmd.p1), kMostCompetitors);
    const uint32_t ships = Hi(cmd.p1);
    const int32_t money = static_cast<int32_t>(cmd.p2);
    const uint32_t maleNames = g_NameGenerator.GetMaleCount();
    const uint32_t familyNames = g_NameGenerator.GetFamilyCount();

    bool taken[256] = {};
    const uint16_t existing = std::min(g_World.GetTraderCount(), g_World.GetTraderCapacity());
    for (uint16_t t = 0; t < existing; ++t)
        taken[g_World.GetTrader(t)->m_familyNameIndex] = true;
    uint32_t h = r[2], f = r[0], g = r[1], d = r[3];
    // Boldness and caution from the bit patterns of two ratios of the drawn words.
    const uint32_t boldness =
        std::bit_cast<uint32_t>(static_cast<float>(r[0] + 1) / static_cast<float>(r[2] + 1));
    const uint32_t caution =
        std::bit_cast<uint32_t>(static_cast<float>(r[0] + 1) / static_cast<float>(7 * (r[2] + 1)));

    uint32_t cursor = 0;
    for (uint32_t c = 0; c < count; ++c) {
        // The next league town from the cursor on; none at all ends the placing.
        uint32_t step = 0;
        while (step < kTownCount && !(g_Towns[(cursor + step) % kTownCount].m_stateFlags & TSF_LEAGUE))
            ++step;
        if (step == kTownCount)
            break;
        const uint8_t town = static_cast<uint8_t>((cursor + step) % kTownCount);
        cursor = (town + 1u) % kTownCount;

        const uint16_t u =
            g_World.AddTrader(town, 1, static_cast<uint8_t>(boldness), static_cast<uint8_t>(caution));
        if (u == kNone16)
            continue;
        const uint8_t pass[4] = {static_cast<uint8_t>((u + 3) & 7), static_cast<uint8_t>((u + 5) & 15),
                                 static_cast<uint8_t>(u & 3), static_cast<uint8_t>(u & 15)};
        ScheduleTraderPass(g_World.GetTick() + kCompetitorPassDelay + c, u, 0xF448, pass);

        CTrader& trader = *g_World.GetTrader(u);
        trader.InitPersonalData(static_cast<uint16_t>(h), d, false, true);
        f = (c + r[0] + f) & (kCompetitorNameSlots - 1);
        // Past the names taken; when every slot is taken the search has come round and that
        // name is used twice.
        for (uint32_t tried = 0; taken[f] && tried < kCompetitorNameSlots; ++tried)
            f = (f + 1) & (kCompetitorNameSlots - 1);
        trader.m_familyNameIndex = static_cast<uint8_t>(NameIndex(f, familyNames));
        taken[f] = true;
        const uint32_t w = (c + r[1] + g) & (kCompetitorNameSlots - 1);
        trader.m_firstNameIndex = static_cast<uint8_t>(NameIndex(w, maleNames));
        g = w;
        trader.UpdateFirstName();
        trader.UpdateFamilyName();
        h = (h + r[d & 3]) & 0xFFFF;
        d += r[h & 3];

        g_World.FindKontor(u, town, true);
        CTrader& owner = *g_World.GetTrader(u);
        owner.m_fleetTarget = kCompetitorFleetTarget;
        owner.m_money = money;
        for (uint32_t s = 0; s < ships; ++s) {
            const bool cog = s > 0 && BuildsLargeShips(town);
            if (!GiveNewTraderShip(u, town, town, cog ? SHIP_COG : SHIP_SNAIKKA, town, false))
                break;
        }
        g_World.GetTrader(u)->DailyUpdate(u);
        g_StatHistory.GetTraderHistory(u);
    }
    g_World.m_startTick = g_World.GetTick();
}
