#include "DemoWorld.h"

#include <algorithm>
#include <vector>

#include "common/Goods.h"
#include "common/Random.h"
#include "common/Views.h"
#include "fleet/Fleet.h"
#include "session/SimulationState.h"
#include "world/Business.h"
#include "world/Kontor.h"
#include "world/NameGenerator.h"
#include "world/Town.h"
#include "world/World.h"
#include "world/WorldChains.h"

namespace {

// Town state flags of the demo league (which towns brew, have a harbour guard, ...).
constexpr uint32_t kInitialFlags[kTownCount] = {0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xA0,
                                                0,    0,    0x80, 0,    0x80, 0x80, 0xE0, 0xE0, 0xC0, 0};

struct ExtraSupply {
    uint8_t town, type;
    uint16_t rate;
};
constexpr ExtraSupply kSupplies[] = {{0, 12, 300},  {3, 12, 150}, {7, 12, 250}, {7, 15, 100},
                                     {14, 15, 400}, {8, 3, 50},   {13, 3, 50},  {12, 3, 50}};

// How well each town makes each type (rows: workforce types; columns: towns 0..19):
// 0 not at all, 1 poorly, 2..4 at the type's own productivity, 5..7 at full productivity.
constexpr const char* kProductionCodes[kWorkforceTypeCount] = {
    "33663366333113333331", "66363366333333636633", "66666666636636666633", "00006300070000000060",
    "76066033300033600003", "06070606000000060000", "60000006600000000067", "00307060000300303600",
    "37360763000000333733", "30000630336670003373", "33033000667373306603", "00600000000600070006",
    "06060060000000600060", "00000003630003336007", "00600603000300373303", "00000000000000006000",
    "00730600303000607000", "60300036033303300700", "30003600360037000000", "65666656660060767560",
    "37360763000000333733"};
constexpr uint16_t kTypeProductivity[kWorkforceTypeCount] = {666, 666,  819, 683, 768,  1024, 1024,
                                                             768, 683,  683, 768, 1024, 819,  683,
                                                             683, 1024, 768, 683, 683,  683,  683};
constexpr float kTypeMultiplier[kWorkforceTypeCount] = {1.0f,  1.0f, 1.0f, 1.5f, 0.85f, 1.0f,  1.5f,
                                                        0.85f, 1.0f, 1.2f, 1.0f, 1.0f,  0.85f, 1.1f,
                                                        1.0f,  1.1f, 0.9f, 1.0f, 1.0f,  1.0f,  1.0f};
// A town can run a trade whose productivity word is above this.
constexpr uint16_t kProducingWord = 400;

// The town's productivity word of a type.
uint16_t ProductivityWord(int town, int type) {
    switch (kProductionCodes[type][town]) {
    case '1': return 341;
    case '2':
    case '3':
    case '4': return kTypeProductivity[type];
    case '5':
    case '6':
    case '7': return 1024;
    default: return 0;
    }
}

// Workers of a trade: fixed for seed 0, drawn from the seed otherwise; none where the town
// cannot run it.
int WorkersOf(int town, int type, CRandom* rng) {
    if (type == WF_SOLDIERS)
        return 10;  // a sword and a bow unit
    if (type == WF_SHIPYARD_WORKERS)
        return 5;
    if (ProductivityWord(town, type) <= kProducingWord)
        return 0;
    const int k = rng ? rng->Below(11) : (town * 13 + type * 7) % 11;
    return 4 + k * 4;
}

// A finished production building of the owner at the end of the town's lot table, put at the
// head of the office's production list.
void AddProductionLot(CTown& town, CKontor& office, uint8_t type) {
    TownLot lot;
    lot.row = 1;
    lot.column = static_cast<uint8_t>(2 * (town.m_lots.size() % 100));
    lot.owner = static_cast<uint8_t>(office.m_owner);
    lot.type = type;
    lot.remaining = 0;
    lot.next = office.m_firstProductionLot;
    office.m_firstProductionLot = static_cast<uint16_t>(town.m_lots.size());
    town.m_lots.push_back(lot);
    town.m_lotFreeHead = static_cast<uint16_t>(town.m_lots.size());  // no free records
}

constexpr int kCompetitors = 3;
constexpr int kOfficesEach = 4;
constexpr int kTypesPerOffice = 2;
// Goods the offices keep for their businesses; everything else they sell to the town daily.
constexpr int kKeptGoods[] = {GOOD_GRAIN,   GOOD_SALT, GOOD_TIMBER,   GOOD_IRON_GOODS,
                              GOOD_LEATHER, GOOD_WOOL, GOOD_IRON_ORE, GOOD_HEMP};
constexpr int32_t kKeepAmount = 6000;

// How much wear a computer trader's ship takes before it is sent to the shipyard: a ship
// docking below (512 - caution) / 512 of its hull goes for repair.
constexpr uint8_t kCaution = 96;

// The towns' own merchants (computer traders 0..19), then competitors with offices.
void AddTradersAndOffices(CRandom* rng) {
    for (int t = 0; t < kTownCount; ++t)
        g_World.AddTrader(static_cast<uint8_t>(t), 1, 0, kCaution);
    for (int c = 0; c < kCompetitors; ++c) {
        const int home = rng ? rng->Below(kTownCount) : 4 + 5 * c;
        const uint16_t trader = g_World.AddTrader(static_cast<uint8_t>(home), 1, 0, kCaution);
        if (trader == kNone16)
            return;
        for (int k = 0; k < kOfficesEach; ++k) {
            const int t = (home + (rng ? 1 + rng->Below(kTownCount - 1) : 3 * k + c)) % kTownCount;
            CTown& town = g_Towns[t];
            CKontor* office = g_World.FindKontor(trader, static_cast<uint16_t>(t), true);
            if (!office || office->m_firstProductionLot != kNone16)
                continue;
            office->m_buildDays = 0;
            office->m_flags = CKontor::KF_STOCK_BALANCING;
            for (int g : kKeptGoods)
                office->m_keepAmount[g] = kKeepAmount;

            // Trades the town can run, from a starting type on.
            int placed = 0;
            const int first = rng ? rng->Below(kWorkforceTypeCount) : (t * 7 + c) % kWorkforceTypeCount;
            for (int i = 0; i < kWorkforceTypeCount && placed < kTypesPerOffice; ++i) {
                const int type = (first + i) % kWorkforceTypeCount;
                if (type < WF_SKIN_HUNTERS || ProductivityWord(t, type) <= kProducingWord)
                    continue;
                const int buildings = rng ? 1 + rng->Below(3) : 1 + (t + type) % 3;
                for (int b = 0; b < buildings; ++b)
                    AddProductionLot(town, *office, static_cast<uint8_t>(type));
                ++placed;
            }
            office->RecountBuildings();
        }
    }
}

constexpr int kMostShipsEach = 3;
// An escort carries this many large ballistas: enough weapon strength to lead a convoy.
constexpr int kEscortBallistas = 3;
constexpr uint8_t kLargeBallista = 3;

// A large ship fitted out to fight: a captain and heavy weapons in its first free slot pairs,
// so that it may lead the escorted convoys of its town.
void FitOutAsEscort(CShip& ship) {
    ship.m_flags |= SHIP_FITTED_TO_FIGHT;
    ship.m_captain = g_Fleet.CreateCaptain(0);
    int placed = 0;
    for (int slot = 0; slot + 1 < kWeaponSlotCount && placed < kEscortBallistas; slot += 2) {
        if (ship.m_weaponSlots[slot] != kSlotEmpty || ship.m_weaponSlots[slot + 1] != kSlotEmpty)
            continue;
        ship.m_weaponSlots[slot] = kLargeBallista;
        ship.m_weaponSlots[slot + 1] = kSlotHeavySecondHalf;
        ++placed;
    }
}

// Every trader gets one to three ships lying in its towns (the home town, then the towns of its
// offices), armed for their class and manned with the class's normal crew. The large ones are
// escorts.
void AddShips(CRandom* rng) {
    for (uint16_t t = 0; t < g_World.GetTraderCount(); ++t) {
        const CTrader& owner = *g_World.GetTrader(t);
        std::vector<uint8_t> towns = {owner.m_homeTown};
        for (uint16_t k : TraderKontors(owner))
            towns.push_back(static_cast<uint8_t>(g_World.GetKontor(k)->m_town));
        const int count = 1 + (rng ? rng->Below(kMostShipsEach) : t % kMostShipsEach);
        for (int n = 0; n < count; ++n) {
            const uint8_t town = towns[n % towns.size()];
            if (town >= kTownCount)
                continue;
            uint16_t index = kNone16;
            if (!g_Fleet.CreateShip(index, town, NEW_SHIP_IN_PORT))
                return;
            g_Towns[town].SetNewShipSpecs(index, (t + n) % 4);
            CShip& ship = g_Fleet.m_ships[index];
            ship.InitWeaponSlots();
            ship.m_crew = static_cast<uint16_t>(g_NormalCrewByClass[ship.Class()]);
            ship.m_hull = ship.m_maxHull;
            ship.m_owner = static_cast<uint8_t>(t);
            ship.m_homeTown = owner.m_homeTown;
            CTrader& trader = *g_World.GetTrader(t);
            ship.m_nextOfOwner = trader.m_firstShip;
            trader.m_firstShip = index;
            if (ship.IsLarge())
                FitOutAsEscort(ship);
            ship.UpdateLoad();
            g_Fleet.GiveShipName(index);
        }
    }
}

// Every trader's first and family name from the lists loaded (pirate names left out), spread
// over the lists by the trader's index and the seed.
void NameTraders(uint32_t seed) {
    const uint32_t firstNames = std::min(g_NameGenerator.GetMaleCount(), g_NameGenerator.GetFemaleCount());
    const uint32_t familyNames = g_NameGenerator.GetFamilyCount();
    for (uint16_t t = 0; t < g_World.GetTraderCount(); ++t) {
        CTrader& trader = *g_World.GetTrader(t);
        trader.m_firstNameIndex = static_cast<uint8_t>(firstNames ? (seed + 7u * t) % firstNames : 0);
        trader.m_familyNameIndex = static_cast<uint8_t>(familyNames ? (3u * seed + 5u * t) % familyNames : 0);
        trader.UpdateFirstName();
        trader.UpdateFamilyName();
    }
}

}  // namespace

void SetUpDemoWorld(uint32_t seed, uint16_t year, bool withOffices) {
    ResetViews();
    ResetSimulation();
    // The fleet's walk over the ship names starts and steps by the seed.
    g_Fleet.Clear(static_cast<uint16_t>(seed % 307), static_cast<uint16_t>(155 + 7 * seed));
    g_World.Reset(0);
    g_World.SetDate(0, year);
    CTown::SetCitizenNeedsLevel(1);
    CRandom rng(seed);
    CRandom* draw = seed ? &rng : nullptr;

    for (int t = 0; t < kTownCount; ++t) {
        CTown& town = g_Towns[t];
        town.Reset(static_cast<uint8_t>(t));
        town.m_stateFlags = kInitialFlags[t];
        town.m_upkeepRate = 40;
        town.m_townWord = (t == 8) ? 720 : (t == 12 || t == 13 || t == 19) ? 1024 : 0;
        for (int16_t& s : town.m_satisfaction)
            s = 50;

        // Four citizens per worker, split 1 : 3 : 6, with a beggar per 17.
        int32_t workers = 0;
        for (int type = 0; type < kWorkforceTypeCount; ++type) {
            CBusiness& business = town.m_businesses[type];
            const int w = WorkersOf(t, type, draw);
            business.m_workers = static_cast<uint16_t>(w);
            business.m_next = ProductivityWord(t, type);
            business.m_productivity =
                static_cast<uint32_t>(static_cast<float>(business.m_next) * kTypeMultiplier[type]);
            workers += w;
        }
        town.m_guardStanding[0] = town.m_guardStanding[1] = 1;
        const int32_t l = 4 * workers;
        town.m_citizens[CITIZENS_RICH] = l / 10;
        town.m_citizens[CITIZENS_WEALTHY] = 3 * (l / 10);
        town.m_citizens[CITIZENS_POOR] = l - 4 * (l / 10);
        town.m_citizens[CITIZENS_BEGGARS] = l / 17;
        town.RecountPopulation();
        // Room in the houses for a quarter more of the rich and wealthy and twice the poor, so
        // that beggars can move in when the businesses hire them.
        town.m_housing[CITIZENS_RICH] = static_cast<uint16_t>(town.m_citizens[CITIZENS_RICH] * 5 / 4);
        town.m_housing[CITIZENS_WEALTHY] = static_cast<uint16_t>(town.m_citizens[CITIZENS_WEALTHY] * 5 / 4);
        town.m_housing[CITIZENS_POOR] = static_cast<uint16_t>(town.m_citizens[CITIZENS_POOR] * 2);
        for (int c = 0; c < kCitizenClassCount; ++c)
            town.m_yesterdayCitizens[c] = town.m_citizens[c];

        // One day's consumption sets the thresholds; every stock starts at its T1.
        for (int g = 0; g < kGoodsCount; ++g)
            town.m_goods.m_stock[g] = 1000000;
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
    // Two captains wait in every tavern: one for the computer ships, one offered to players.
    for (CTown& town : g_Towns) {
        town.AddTavernCaptain(0);
        town.AddTavernCaptain(1);
    }
    for (const ExtraSupply& s : kSupplies) {
        CTownExtraRecord rec;
        rec.Init(s.rate, s.town, s.type);
        g_Towns[s.town].m_extraRecords.push_front(rec);
    }
    if (withOffices)
        AddTradersAndOffices(draw);
    AddShips(draw);
    NameTraders(seed);
}
