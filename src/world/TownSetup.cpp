// The towns of a new world, set up from the built-in tables and the new game's seed.
#include "world/TownSetup.h"

#include <algorithm>
#include <vector>

#include "common/Goods.h"
#include "world/Town.h"
#include "world/TownSetupTables.h"

using namespace town_setup;

namespace {

constexpr int32_t kStartStock = 100000;
constexpr uint16_t kUpkeepRate = 40;
constexpr int16_t kStartSatisfaction = 50;

constexpr uint16_t kFullProductivity = 1024;
constexpr uint16_t kPoorProductivity = 341;
constexpr float kLowFactor = 10.0f / 11.0f;
constexpr float kHighFactor = 10.0f / 9.0f;

// The place loops step through 23 positions, of which 0..19 are towns.
constexpr uint32_t kPlaceCycle = 23;
constexpr uint32_t kStepRange = 22;

void SetPlace(int town, int type, uint16_t word, float factor) {
    CBusiness& b = g_Towns[town].m_businesses[type];
    b.m_next = word;
    b.SetTownFactor(factor);
}

// Productivity word and factor of a fixed-set-up code.
void SetFromCode(int town, int type) {
    const uint16_t own = kTypeProductivity[type];
    switch (FixedCode(type, town)) {
    case 1: SetPlace(town, type, kPoorProductivity, 1.0f); break;
    case 2: SetPlace(town, type, own, kHighFactor); break;
    case 3: SetPlace(town, type, own, 1.0f); break;
    case 4: SetPlace(town, type, own, kLowFactor); break;
    case 5: SetPlace(town, type, kFullProductivity, kHighFactor); break;
    case 6: SetPlace(town, type, kFullProductivity, 1.0f); break;
    case 7: SetPlace(town, type, kFullProductivity, kLowFactor); break;
    default: SetPlace(town, type, 0, 0.0f); break;
    }
}

void SetTownWords() {
    for (int t = 0; t < kTownCount; ++t)
        g_Towns[t].m_townWord = kInitialTownWords[t];
}

// Places of one type, drawn by the seed. Production places are given town by town along a
// cycle of the 23 positions; then the factor places go to towns that produce. A loop that
// passes a whole cycle without giving a place cannot give any more and ends.
bool PlaceType(int type, uint32_t s, const uint16_t (&classWords)[kClassCount]) {
    int a[kClassCount], b[kClassCount], c[kClassCount], d[kClassCount];
    int places = 0;
    int factorPlaces = 0;
    for (int k = 0; k < kClassCount; ++k) {
        const uint16_t word = classWords[k];
        a[k] = word & 15;
        b[k] = (word >> 4) & 15;
        c[k] = d[k] = 0;
        places += a[k] + b[k];
        if (a[k] + b[k] > 0) {
            const int low = (word >> 8) & 15;
            const int high = (word >> 12) & 15;
            if (low + high <= a[k] + b[k]) {
                c[k] = low;
                d[k] = high;
                factorPlaces += low + high;
            }
        }
    }

    // Towns 0..3 start from factor 1.0, the others from the reset's 0.0.
    for (int t = 0; t < kTownCount; ++t)
        SetPlace(t, type, 0, t < 4 ? 1.0f : 0.0f);

    uint32_t e = s % kPlaceCycle;
    const uint32_t u = (s >> 4) % kStepRange + 1;
    uint32_t idle = 0;
    while (places > 0 && idle < kPlaceCycle) {
        ++idle;
        if (e < kTownCount) {
            CBusiness& business = g_Towns[e].m_businesses[type];
            const int k = TownClass(type, static_cast<int>(e));
            if (a[k] > 0) {
                --a[k];
                --places;
                business.m_next = kFullProductivity;
                idle = 0;
            } else if (b[k] > 0) {
                --b[k];
                --places;
                business.m_next = kTypeProductivity[type];
                idle = 0;
            }
        }
        e = (e + u) % kPlaceCycle;
    }

    const uint32_t v = (s >> 6) % kStepRange + 1;
    idle = 0;
    while (factorPlaces > 0 && idle < kPlaceCycle) {
        ++idle;
        e = (e + v) % kPlaceCycle;
        if (e >= kTownCount)
            continue;
        CBusiness& business = g_Towns[e].m_businesses[type];
        if (business.m_next == 0)
            continue;
        const int k = TownClass(type, static_cast<int>(e));
        if (c[k] > 0) {
            --c[k];
            business.SetTownFactor(kLowFactor);
        } else if (d[k] > 0) {
            --d[k];
            business.SetTownFactor(kHighFactor);
        } else {
            continue;
        }
        --factorPlaces;
        idle = 0;
    }
    return places == 0 && factorPlaces == 0;
}

// Budget of a type; the fishermen's budget by the town's kind.
struct WorkerBudgets {
    int32_t byType[kWorkforceTypeCount] = {};
    int32_t fishermenWhaling = 0;

    int32_t& For(int type, const CTown& town) {
        return type == WF_FISHERMEN && town.m_townWord != 0 ? fishermenWhaling : byType[type];
    }
};

int32_t ShareOf(int32_t n, float share) { return static_cast<int32_t>(static_cast<float>(n) * share); }

// The first workers of every town: the guard and the shipyard, and one worker in each trade
// the town can run. Returns the workforce left of n.
int32_t PlaceFirstWorkers(int32_t n) {
    constexpr uint16_t kProducingWord = 400;
    for (CTown& town : g_Towns) {
        town.m_businesses[WF_SOLDIERS].m_workers = 10;
        town.m_businesses[WF_SHIPYARD_WORKERS].m_workers = 5;
        for (int k = 0; k < CTown::kGuardKinds; ++k)
            town.m_guardStanding[k] = town.m_guardRecruited[k] = 0;
        town.m_guardStanding[0] = 1;  // a sword unit
        town.m_guardStanding[1] = 1;  // a bow unit
        n -= 20;
        for (int type = WF_BRICKLAYERS; type < kWorkforceTypeCount; ++type) {
            CBusiness& b = town.m_businesses[type];
            const bool runs = b.m_next > kProducingWord;
            b.m_workers = runs ? 1 : 0;
            n -= runs ? 1 : 0;
        }
        if (town.m_businesses[WF_PITCH_DISTILLERY].m_next > kProducingWord) {
            town.m_businesses[WF_PITCH_DISTILLERY].m_workers = 1;
            n -= 1;
        }
        if (town.m_businesses[WF_SMITHY].m_next > kProducingWord) {
            town.m_businesses[WF_SMITHY].m_workers = 5;
            n -= 5;
        }
    }
    return n;
}

// Shares the workforce out in steps: town after town, the trade with the largest budget left
// that the town runs takes the town's step. A pass over all towns that places nobody ends it.
void DistributeWorkers(WorkerBudgets& budgets) {
    for (bool progress = true; progress;) {
        progress = false;
        for (int t = 0; t < kTownCount; ++t) {
            CTown& town = g_Towns[t];
            int best = -1;
            int32_t bestBudget = 0;
            for (int type = WF_SKIN_HUNTERS; type < kWorkforceTypeCount; ++type) {
                const int32_t budget = budgets.For(type, town);
                if (town.m_businesses[type].m_workers >= 1 && budget > bestBudget) {
                    best = type;
                    bestBudget = budget;
                }
            }
            if (best < 0)
                continue;
            const int32_t step = std::min<int32_t>(kWorkersPerStep[t], bestBudget);
            CBusiness& b = town.m_businesses[best];
            b.m_workers = static_cast<uint16_t>(b.m_workers + step);
            budgets.For(best, town) -= step;
            progress = true;
        }
    }
}

// Stocks that match a day of the town's needs: the thresholds come from one day of
// consumption and production on full stores, and every stock starts at its T1.
void FillStocks(CTown& town) {
    constexpr int32_t kFullStore = 1000000;
    for (int g = 0; g < kGoodsCount; ++g)
        town.m_goods.m_stock[g] = kFullStore;
    town.ConsumeGoodsDaily();
    for (int type = 0; type < WF_HEMP_PLANTERS; ++type)
        town.m_businesses[type].ProduceDaily(town.m_goods);
    town.ComputeStockThresholds();
    for (int g = 0; g < kGoodsCount; ++g) {
        town.m_goods.m_stock[g] = town.T(g, 1);
        town.m_consumptionBalance[g] = town.T(g, 1);
        town.m_averageOutflow[g] = 0;
    }
    town.m_goods.m_stock[GOOD_SWORD] = 300;
    town.m_goods.m_stock[GOOD_BOW] = 200;
    town.m_goods.m_stock[GOOD_CROSSBOW] = 0;
    town.m_goods.m_stock[GOOD_CARBINE] = 0;
}

void AddSupply(uint16_t rate, uint8_t town, uint8_t type) {
    CTownExtraRecord record;
    record.Init(rate, town, type);
    g_Towns[town].m_extraRecords.push_front(record);
}

// Adds the building materials (timber and tiles in loads, iron goods in barrels) to the stock.
void AddMaterials(CTown& town, int32_t timber, int32_t ironGoods, int32_t tiles) {
    town.m_goods.m_stock[GOOD_TIMBER] += timber * kUnitsPerLoad;
    town.m_goods.m_stock[GOOD_IRON_GOODS] += ironGoods * kUnitsPerBarrel;
    town.m_goods.m_stock[GOOD_TILES] += tiles * kUnitsPerLoad;
}

// The first stage of the town wall, finished: its parts and gates as the wall line gives them.
void BuildFirstWallStage(CTown& town) {
    CTownLotMap& map = town.m_lotMap;
    if (!map.HasEntryPoint(0))
        return;
    CWaypointList path;
    map.TraceWallPath(0, path);
    constexpr uint8_t kWallPart = 36;
    constexpr uint8_t kLowerGate = 37;
    for (const WallPathEntry& entry : path) {
        map.MarkWallCells(entry.row, entry.column);
        if (entry.kind == kWallPart) {
            town.AddFinishedWallPart(entry.row, entry.column, entry.orientation);
            continue;
        }
        // A gate's wall reaches two cells further along the line.
        const int side = entry.kind == kLowerGate ? 1 : -1;
        map.MarkWallCells(entry.row + side, entry.column - 2);
        map.MarkWallCells(entry.row + 2 * side, entry.column - 4);
        town.AddFinishedGate(entry);
        map.OpenGateSites(entry.row, entry.column, entry.kind);
    }
    map.m_entryPoints[0] = TownPoint{};
    map.CountStreetCells(town.m_streetCells, town.m_pavedStreetCells);
}

}  // namespace

void ResetTownTables() {
    for (int t = 0; t < kTownCount; ++t) {
        CTown& town = g_Towns[t];
        town.ResetLots(static_cast<uint8_t>(t));
        town.m_index = static_cast<uint8_t>(t);

        CGoodsStore& goods = town.m_goods;
        for (int g = 0; g < kGoodsCount; ++g) {
            const bool tradeGood = g < kTradeGoodsCount;
            goods.m_stock[g] = tradeGood ? kStartStock : 0;
            if (!tradeGood)
                continue;
            goods.m_usedToday[g] = 1;
            goods.m_producedToday[g] = 1;
            town.m_demandToday[g] = 1;
            for (int k = 0; k < 4; ++k)
                town.m_thresholds[g][k] = k + 1;
        }

        town.m_harbourGuardShip = kNone16;
        town.m_shipCounter = 0;
        town.m_stateFlags = kInitialStateFlags[t];
        town.m_upkeepRate = kUpkeepRate;
        for (uint16_t& d : town.m_immigrationRing)
            d = 0;

        for (int type = 0; type < kWorkforceTypeCount; ++type) {
            CBusiness& b = town.m_businesses[type];
            b.m_type = static_cast<uint8_t>(type);
            b.m_town = static_cast<uint8_t>(t);
            b.m_workers = 0;
            b.m_favouredCapacity = 0;  // the idle reserve
            b.m_level = 0.0f;          // its fraction
        }

        town.ResetTavern();
        for (int16_t& s : town.m_satisfaction)
            s = kStartSatisfaction;
    }
}

void SetupDefaultTowns(uint32_t /*startTick*/) {
    ResetTownTables();
    SetTownWords();
    for (int t = 0; t < kTownCount; ++t)
        for (int type = 0; type < kWorkforceTypeCount; ++type)
            SetFromCode(t, type);
}

void SetupSeededTowns(uint32_t /*startTick*/, uint32_t seed) {
    ResetTownTables();
    SetTownWords();
    uint32_t s = seed;
    for (int type = 0; type < kWorkforceTypeCount; ++type) {
        PlaceType(type, s, kClassWords[type]);
        s = (s << 27) | (s >> 5);
    }
}

int32_t NewWorldWorkforce(uint32_t dayOfYear) {
    // A figure at or past the lowest start tick of a new world counts from there; a day of the
    // year always lies below it.
    constexpr uint32_t kLowestStartTick = 4672000;
    uint32_t a = dayOfYear;
    if (a >= kLowestStartTick)
        a -= kLowestStartTick;
    return static_cast<int32_t>((1.0f + 2.0f * static_cast<float>(a) / 54750.0f) * 5500.0f);
}

void SettleTownCitizens(CTown& town) {
    int32_t workers = 0;
    for (int type = 0; type < kWorkforceTypeCount; ++type) {
        CBusiness& b = town.m_businesses[type];
        workers += b.m_workers;
        b.m_productivity = static_cast<uint32_t>(static_cast<float>(b.m_next) * kTypeMultiplier[type]);
    }
    const int32_t l = 4 * workers;
    town.m_citizens[CITIZENS_RICH] = l / 10;
    town.m_citizens[CITIZENS_WEALTHY] = 3 * (l / 10);
    town.m_citizens[CITIZENS_POOR] = l - 4 * (l / 10);
    town.m_citizens[CITIZENS_BEGGARS] = l / 17;
    town.m_population = l + l / 17;
    for (int c = 0; c < kCitizenClassCount; ++c)
        town.m_yesterdayCitizens[c] = town.m_citizens[c];
}

bool PlaceSeededType(int type, uint32_t seed, const uint16_t (&classWords)[4]) {
    return type >= 0 && type < kWorkforceTypeCount && PlaceType(type, seed, classWords);
}

void PrimeTownEconomies(uint32_t dayOfYear) {
    const int32_t n = PlaceFirstWorkers(NewWorldWorkforce(dayOfYear));

    WorkerBudgets budgets;
    int32_t others = 0;
    for (int type = WF_SKIN_HUNTERS; type < kWorkforceTypeCount; ++type) {
        if (type == kRemainderType)
            continue;
        budgets.byType[type] = ShareOf(n, kWorkerShare[type]);
        others += budgets.byType[type];
    }
    budgets.fishermenWhaling = ShareOf(n, kFishermenShareWhaling);
    others += budgets.fishermenWhaling;
    budgets.byType[kRemainderType] = n - others;
    DistributeWorkers(budgets);

    for (CTown& town : g_Towns)
        SettleTownCitizens(town);
    for (CTown& town : g_Towns)
        FillStocks(town);
}

void InitTownsForStartYear(uint32_t year) {
    constexpr uint32_t kWorkPerYear = 2800;
    uint32_t b = 0;
    if (year > 1400)
        b = 500;
    else if (year >= 1350)
        b = 10 * year - 13500;
    for (CTown& town : g_Towns) {
        TownShipyard& yard = town.m_shipyard;
        yard.totalWork = b * kWorkPerYear;
        yard.weekWork = 0;
        yard.experience = 0.0f;
        yard.constructionList = kNone16;
        yard.repairList = kNone16;
        yard.convoyRepairList = kNone16;
        for (int k = 0; k < 4; ++k) {
            yard.qualityLevels[k] = 0;
            yard.capacityBonus[k] = 0;
        }
    }
}

void PlaceInitialTownBuildings(uint32_t seed) {
    if (seed == 0) {
        for (const ExtraSupply& s : kFixedSupplies)
            AddSupply(s.rate, s.town, s.type);
        return;
    }
    uint32_t a = seed;
    uint32_t i = 0;
    for (const SupplyGroup& group : kSupplyGroups) {
        uint8_t candidates[6];
        std::copy(std::begin(group.candidates), std::end(group.candidates), candidates);
        for (int r = 0; r < 3; ++r) {
            i = (a + i) % 6;
            const uint8_t town = candidates[i];
            AddSupply(group.rates[r], town, group.type);
            a = a / 2 + 3;
            if (r == 2)
                break;
            // The town just used gives way to another candidate, so it gets no second record
            // of this group.
            uint32_t j = (i + (a & 3)) % 6;
            for (int tries = 0; tries < 6 && candidates[j] == town; ++tries)
                j = (j + 5) % 6;
            const uint8_t other = candidates[j];
            for (uint8_t& c : candidates)
                if (c == town)
                    c = other;
        }
    }
}

void BalanceGoodsAcrossTowns() {
    int64_t shortage[kGoodsCount] = {};
    int64_t surplus[kGoodsCount] = {};
    auto rest = [](const CTown& town, int g) {
        return static_cast<int64_t>(town.m_goods.m_producedToday[g]) - town.m_demandToday[g] -
               town.m_goods.m_usedToday[g];
    };
    for (const CTown& town : g_Towns)
        for (int g = 0; g < kGoodsCount; ++g) {
            const int64_t r = rest(town, g);
            if (r < 0)
                shortage[g] -= r;
            else
                surplus[g] += r;
        }
    int64_t ratio[kGoodsCount] = {};
    for (int g = 0; g < kGoodsCount; ++g)
        if (surplus[g] > 0)
            ratio[g] = shortage[g] * 100 / surplus[g];
    for (CTown& town : g_Towns)
        for (int g = 0; g < kGoodsCount; ++g) {
            const int64_t r = rest(town, g);
            const int32_t share = r > 0 ? static_cast<int32_t>(r * ratio[g] / 100) : 0;
            // What the other towns will take away also starts the town's average daily outflow.
            town.m_pendingProduction[g] = share;
            town.m_averageOutflow[g] = share;
        }
}

void FinishTownSetup() {
    struct HouseKind {
        int cls;
        int type;
        int32_t housing;
        int32_t timber, ironGoods, tiles;
    };
    constexpr HouseKind kHouses[] = {
        {CITIZENS_RICH, 21, 80, 20, 20, 50},
        {CITIZENS_WEALTHY, 24, 140, 10, 10, 40},
        {CITIZENS_POOR, 27, 280, 2, 2, 25},
    };
    constexpr int kPortTower = 34;
    for (CTown& town : g_Towns) {
        AddMaterials(town, 20, 20, 20);
        town.BuildByTown(kPortTower, true);
        for (const HouseKind& house : kHouses) {
            for (int32_t housed = 0; housed < town.m_citizens[house.cls];) {
                AddMaterials(town, house.timber, house.ironGoods, house.tiles);
                if (town.BuildByTown(house.type, true) != 1)
                    break;
                housed += house.housing * 3 / 4;
                town.FinishAllConstructions();
            }
        }
        BuildFirstWallStage(town);
    }
}
