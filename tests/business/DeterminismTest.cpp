// The headless driver's new game is deterministic: the same seed gives the same digest of the
// simulation state after the same days, another seed another one; the digest covers every
// section, the fleet and the random generator, and a world saved and loaded again goes on
// exactly as the original.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/SeaBattleList.h"
#include "common/ByteIO.h"
#include "common/GameSettings.h"
#include "common/GameTime.h"
#include "common/Random.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "fleet/FleetFormats.h"
#include "kvdriver/DemoRun.h"
#include "kvdriver/DemoWorld.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "session/WorldDigest.h"
#include "world/StatHistory.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

constexpr uint32_t kDays = 60;

uint64_t DigestAfter(uint32_t seed, uint32_t days) {
    SetUpDemoWorld(seed, 1300);
    uint32_t counted = 0;
    EXPECT_TRUE(RunDemoDays(days, [&counted](uint32_t day, uint32_t) { counted = day; }));
    EXPECT_EQ(counted, days);
    EXPECT_GE(g_World.GetTick(), (1300u * kDaysPerYear + days) * kTicksPerDay);
    return HashSimulation();
}

TEST(Fnv1a64, KnownValues) {
    EXPECT_EQ(Fnv1a64(nullptr, 0), 0xCBF29CE484222325ull);
    const std::string a = "a";
    const std::string foobar = "foobar";
    EXPECT_EQ(Fnv1a64(reinterpret_cast<const uint8_t*>(a.data()), a.size()), 0xAF63DC4C8601EC8Cull);
    EXPECT_EQ(Fnv1a64(reinterpret_cast<const uint8_t*>(foobar.data()), foobar.size()), 0x85944171F73967E8ull);
    // Continuing a hash is hashing the concatenation.
    const uint64_t foo = Fnv1a64(reinterpret_cast<const uint8_t*>(foobar.data()), 3);
    EXPECT_EQ(Fnv1a64(reinterpret_cast<const uint8_t*>(foobar.data()) + 3, 3, foo), 0x85944171F73967E8ull);
}

TEST(Determinism, SameSeedSameWorldOtherSeedOtherWorld) {
    const uint64_t first = DigestAfter(7, kDays);
    const uint64_t second = DigestAfter(7, kDays);
    EXPECT_EQ(first, second);
    EXPECT_NE(DigestAfter(8, kDays), first);
    // The fixed league agrees with itself as well.
    EXPECT_EQ(DigestAfter(0, kDays), DigestAfter(0, kDays));
}

// With the pirates about, sea battles start, are fought and end; the same game repeats them.
TEST(Determinism, AGameWithSeaBattlesRepeats) {
    uint64_t digest[2] = {};
    uint32_t battles[2] = {};
    for (int run = 0; run < 2; ++run) {
        GameSettings settings;
        settings.m_startYear = 1300;
        settings.m_pirateActivity = 2;
        ASSERT_TRUE(StartDemoGame(settings, 1));
        const uint32_t before = g_SeaBattleList.m_totals.ended;
        ASSERT_TRUE(RunDemoDays(kDays));
        battles[run] = g_SeaBattleList.m_totals.ended - before;
        digest[run] = HashSimulation();
    }
    EXPECT_GT(battles[0], 0u);
    EXPECT_EQ(battles[0], battles[1]);
    EXPECT_EQ(digest[0], digest[1]);
}

// The new game of seed 0 as it was reviewed once: any change to how a new world comes out
// changes this digest. The same seed gives the same world, another seed another one, from the
// first day on.
TEST(Determinism, NewWorldOfSeedZeroKeepsItsDigest) {
    SetUpDemoWorld(0, 1300);
    const uint64_t zero = HashSimulation();
    // (Changed since: a ship's load figures follow its cargo after trading in port, and
    // fresh captain entries carry the flag 1 a load reads their 0xFF as; a waiting hot-seat
    // turn's notice row is taken in full 16 bits; the control event and the computer traders'
    // passes run in the first weeks; the towns load their maps and place their first buildings,
    // whose houses take in the citizens; the churches count their days; the loaded missions join the digest;
    // the new game's end condition, town logic and the towns' loan offers are scheduled and filled;
    // the councils draw their members; new captains draw their names, ages and skills; the statistics
    // history joins the digest; the marriage broker runs on the new game's first day; the towns
    // start with the first stage of their wall, have house lots for wells and build for themselves;
    // the first pepper ship arrives and plans the next; the pirate bands get their first ships; the battle
    // list joins the digest; the towns' walls have gates and no first building stands on
    // their wall line.)
    EXPECT_EQ(zero, 0x30c8d5ab17aafc86ull);
    SetUpDemoWorld(0, 1300);
    EXPECT_EQ(HashSimulation(), zero);
    SetUpDemoWorld(1, 1300);
    EXPECT_NE(HashSimulation(), zero);
}

// The driver's game with its human player, made as the new-game screen makes one, repeats
// too, and the player is part of the world.
TEST(Determinism, AGameWithTheDriversPlayerRepeats) {
    auto withPlayer = [](uint32_t seed) {
        SetUpDemoWorld(seed, 1300);
        const uint16_t trader = AddDemoPlayer(DemoPlayer(), seed);
        EXPECT_NE(trader, 0xFFFF);
        EXPECT_TRUE(g_World.GetTrader(trader)->IsHuman());
        EXPECT_EQ(g_GameSession.m_currentPlayer, trader);
        EXPECT_TRUE(RunDemoDays(kDays));
        EXPECT_EQ(g_GameSession.m_currentPlayer, trader);
        return HashSimulation();
    };
    const uint64_t first = withPlayer(7);
    EXPECT_EQ(withPlayer(7), first);
    EXPECT_NE(DigestAfter(7, kDays), first);
}

TEST(Determinism, TheWorldChangesFromDayToDay) {
    SetUpDemoWorld(7, 1300);
    const uint64_t start = HashSimulation();
    ASSERT_TRUE(RunDemoDays(1));
    EXPECT_NE(HashSimulation(), start);
}

// Any field of any section changes the digest.
TEST(Determinism, DigestCoversEverySection) {
    SetUpDemoWorld(7, 1300);
    ASSERT_TRUE(RunDemoDays(3));
    // A ship with cargo, as the trade commands change it.
    const uint16_t ship = g_Fleet.TakeShipEntry();
    g_Fleet.m_ships[ship].Init(g_World.GetTick());
    g_Fleet.m_ships[ship].m_cargo[GOOD_SALT] = 2000;
    // A new game's offices run no businesses yet: the first office gets one.
    CKontor& office = *g_World.GetKontor(0);
    if (office.m_firstBusiness == kNone16) {
        office.m_firstBusiness = g_World.AllocateBusiness();
        ASSERT_NE(office.m_firstBusiness, kNone16);
    }
    const uint64_t base = HashSimulation();
    ASSERT_GT(g_World.GetBusinessPoolSize(), 0);
    ASSERT_GT(g_World.GetTraderCount(), 0);

    auto changes = [base](const char* what, auto&& poke) {
        poke(+1);
        EXPECT_NE(HashSimulation(), base) << what;
        poke(-1);
        EXPECT_EQ(HashSimulation(), base) << what;
    };
    const uint16_t business = g_World.GetKontor(0)->m_firstBusiness;
    ASSERT_LT(business, g_World.GetBusinessPoolSize());
    changes("office business",
            [&](int d) { g_World.GetBusiness(business)->m_workers += static_cast<uint16_t>(d); });
    changes("trader", [&](int d) { g_World.GetTrader(g_World.GetTraderCount() - 1)->m_accounts[21] += d; });
    changes("world clock", [&](int d) { g_World.m_tick += static_cast<uint32_t>(d); });
    changes("first town", [&](int d) { g_Towns[0].m_goods.m_stock[GOOD_GRAIN] += d; });
    changes("town business",
            [&](int d) { g_Towns[19].m_businesses[20].m_favouredCapacity += static_cast<uint16_t>(d); });
    changes("goods under way", [&](int d) { g_GoodsEnRoute[19][23] += d; });
    changes("ship cargo", [&](int d) { g_Fleet.m_ships[ship].m_cargo[GOOD_SALT] += 200 * d; });
    changes("random generator",
            [&](int d) { g_SimRandom.Seed(g_SimRandom.State() + static_cast<uint32_t>(d)); });
}

// Every field of a convoy record, in its order, for the fleet carried below.
template <class Convoy, class Visit> void ConvoyFields(Convoy& c, Visit visit) {
    visit(c.m_owner);
    visit(c.m_classMask);
    visit(c.m_expeditionChoice[0]);
    visit(c.m_expeditionChoice[1]);
    visit(c.m_capacity);
    visit(c.m_next);
    visit(c.m_firstMember);
    visit(c.m_minSpeed);
    visit(c.m_leader);
    visit(c.m_state);
    visit(c.m_flags);
    visit(c.m_timer);
    visit(c.m_changeFlags);
    visit(c.m_currentTown);
    visit(c.m_originTown);
    visit(c.m_destTown);
    visit(c.m_farX);
    visit(c.m_farY);
    visit(c.m_expeditionWord);
    visit(c.m_voyageMoney);
}
template <class T> void WriteField(ByteWriter& w, const T& v) {
    if constexpr (sizeof(T) == 1)
        w.U8(static_cast<uint8_t>(v));
    else if constexpr (sizeof(T) == 2)
        w.U16(static_cast<uint16_t>(v));
    else
        w.U32(static_cast<uint32_t>(v));
}
template <class T> void ReadField(ByteReader& in, T& v) {
    if constexpr (sizeof(T) == 1)
        v = static_cast<T>(in.U8());
    else if constexpr (sizeof(T) == 2)
        v = static_cast<T>(in.U16());
    else
        v = static_cast<T>(in.U32());
}

// The traders' ships, record by record in pool order, until the fleet has a section of its own.
std::vector<uint8_t> SaveShips() {
    std::vector<uint8_t> out;
    ByteWriter w(out);
    w.U16(g_Fleet.GetShipCapacity());
    for (const CShip& ship : g_Fleet.m_ships)
        ship.Save(w);
    // The heads of the lists the ships are threaded on, which the fleet tick walks.
    for (uint16_t head : {g_Fleet.m_shipFreeHead, g_Fleet.m_portListHead, g_Fleet.m_seaListHead})
        w.U16(head);
    // The captains serving on the escorts and the convoys they lead, with their lists.
    w.U16(g_Fleet.GetCaptainCapacity());
    for (const CCaptain& captain : g_Fleet.m_captains)
        captain.Save(w);
    w.U16(g_Fleet.GetConvoyCapacity());
    for (const CConvoy& c : g_Fleet.m_convoys)
        ConvoyFields(c, [&w](auto& field) { WriteField(w, field); });
    for (uint16_t head : {g_Fleet.m_captainFreeHead, g_Fleet.m_convoyFreeHead, g_Fleet.m_convoyListHead})
        w.U16(head);
    // The weather areas among the ships.
    for (const WeatherSlot& slot : g_Fleet.m_weather)
        fields::Write(WeatherSlot::SaveLayout(), slot, w, kFleetFormat);
    return out;
}

void LoadShips(const std::vector<uint8_t>& saved) {
    ByteReader in(saved);
    const uint16_t capacity = in.U16();
    g_Fleet.Clear(0, 0);
    while (g_Fleet.GetShipCapacity() < capacity)
        ASSERT_NE(g_Fleet.TakeShipEntry(), kNone16);
    std::string error;
    for (CShip& ship : g_Fleet.m_ships)
        ASSERT_TRUE(ship.Load(in, kFleetFormat, &error)) << error;
    for (uint16_t* head : {&g_Fleet.m_shipFreeHead, &g_Fleet.m_portListHead, &g_Fleet.m_seaListHead})
        *head = in.U16();
    const uint16_t captains = in.U16();
    while (g_Fleet.GetCaptainCapacity() < captains)
        ASSERT_NE(g_Fleet.TakeCaptainEntry(), kNone16);
    for (CCaptain& captain : g_Fleet.m_captains)
        ASSERT_TRUE(captain.Load(in, kFleetFormat, &error)) << error;
    const uint16_t convoys = in.U16();
    while (g_Fleet.GetConvoyCapacity() < convoys)
        ASSERT_NE(g_Fleet.TakeConvoyEntry(), kNone16);
    for (CConvoy& c : g_Fleet.m_convoys)
        ConvoyFields(c, [&in](auto& field) { ReadField(in, field); });
    for (uint16_t* head : {&g_Fleet.m_captainFreeHead, &g_Fleet.m_convoyFreeHead, &g_Fleet.m_convoyListHead})
        *head = in.U16();
    for (WeatherSlot& slot : g_Fleet.m_weather)
        fields::Read(WeatherSlot::SaveLayout(), slot, in, kFleetFormat);
    EXPECT_EQ(in.Pos(), saved.size());
}

// A world saved and loaded again goes on exactly as the original would.
TEST(Determinism, SavedWorldGoesOnAlike) {
    SetUpDemoWorld(9, 1300);
    ASSERT_TRUE(RunDemoDays(20));
    const std::vector<uint8_t> saved = SaveWorldState();
    const std::vector<uint8_t> ships = SaveShips();
    const uint32_t tick = g_World.GetTick();
    // The events (the traders' passes among them) and the generator go on from here as well.
    const CEventQueue events = g_EventQueue;
    const CRandom random = g_SimRandom;

    g_World.Tick(tick + 10 * kTicksPerDay, 0);
    const uint64_t original = ComputeWorldDigest();

    SetUpDemoWorld(3, 1310);  // something else entirely
    ByteReader in(saved);
    std::string error;
    ASSERT_TRUE(g_World.Load(in, CWorld::kSaveVersion, &error)) << error;
    for (CTown& town : g_Towns)
        ASSERT_TRUE(town.Load(in, CWorld::kSaveVersion));
    for (auto& town : g_GoodsEnRoute)
        for (int32_t& amount : town)
            amount = in.I32();
    ASSERT_TRUE(in.Ok());
    EXPECT_EQ(in.Pos(), saved.size());
    LoadShips(ships);
    g_EventQueue = events;
    g_SimRandom = random;
    // Loading links each extra record at the head of its town's list, so the lists come back
    // reversed; turned round here, everything else must come back byte for byte.
    for (CTown& town : g_Towns)
        town.m_extraRecords.reverse();
    const std::vector<uint8_t> again = SaveWorldState();
    ASSERT_EQ(again.size(), saved.size());
    for (size_t i = 0; i < saved.size(); ++i)
        ASSERT_EQ(again[i], saved[i]) << "byte " << i;

    g_World.Tick(tick + 10 * kTicksPerDay, 0);
    EXPECT_EQ(ComputeWorldDigest(), original);
}

// The driver's world after a month, saved into a world-state image (the digest then covers
// the moment of saving in the settings).
std::vector<uint8_t> FirstMonthImage() {
    SetUpDemoWorld(7, 1300);
    EXPECT_TRUE(RunDemoDays(30));
    // The new game set the sale factor from the settings' trade difficulty, as a load does.
    std::vector<uint8_t> image;
    ByteWriter out(image);
    g_GameSession.SaveState(out);
    return image;
}

// Swaps every member of the two fleets.
void SwapFleets(CFleet& a, CFleet& b) {
    std::swap(a.m_captains, b.m_captains);
    std::swap(a.m_ships, b.m_ships);
    std::swap(a.m_convoys, b.m_convoys);
    std::swap(a.m_bands, b.m_bands);
    std::swap(a.m_weather, b.m_weather);
    for (uint16_t CFleet::*field :
         {&CFleet::m_captainFreeHead, &CFleet::m_shipFreeHead, &CFleet::m_convoyFreeHead,
          &CFleet::m_portListHead, &CFleet::m_seaListHead, &CFleet::m_convoyListHead, &CFleet::m_nameCursor,
          &CFleet::m_nameStep, &CFleet::m_spareWord, &CFleet::m_acquisitionRange2, &CFleet::m_pursuitRange2,
          &CFleet::m_scanHalfWidth})
        std::swap(a.*field, b.*field);
    std::swap(a.m_localCounts, b.m_localCounts);
}

// Loaded through the world-state image into a cleared simulation, the world goes on to day 60
// with the same digest as the world that ran through.
TEST(Determinism, WorldLoadedFromItsImageGoesOnAlike) {
    FirstMonthImage();
    ASSERT_TRUE(RunDemoDays(30));
    const uint64_t throughout = HashSimulation();

    const std::vector<uint8_t> image = FirstMonthImage();
    // The statistics history goes into a file of its own beside the image.
    const std::vector<uint8_t> history = g_StatHistory.SaveImage();
    // What the image does not hold: the simulation's generator (its values travel in the
    // commands) and the feast schedule; and the fleet while its section is empty.
    const uint32_t random = g_SimRandom.State();
    const uint8_t feastTown = g_World.m_feastTown;
    const uint32_t feastDue = g_World.m_feastDueTick;
    CFleet carried;
    SwapFleets(carried, g_Fleet);

    ResetSimulation();
    std::string error;
    ASSERT_TRUE(g_GameSession.LoadState(image.data(), image.size(), &error)) << error;
    g_StatHistory.LoadImage(history, "the first month");
    g_SimRandom.Seed(random);
    g_World.m_feastTown = feastTown;
    g_World.m_feastDueTick = feastDue;
    if (g_Fleet.GetShipCapacity() == 0)
        SwapFleets(carried, g_Fleet);
    // The load links each extra record at the head of its town's list (a kept rule of the
    // town section); turned round, the towns are as saved.
    for (CTown& town : g_Towns)
        town.m_extraRecords.reverse();

    ASSERT_TRUE(RunDemoDays(30));
    EXPECT_EQ(HashSimulation(), throughout);
}

}  // namespace
