// The day of a town's own business: production into the town's store, then its staffing; the
// smithy's choice of product and the town guard kept by the soldiers' business.
#include <algorithm>

#include "common/GameTime.h"
#include "world/Business.h"
#include "world/LabourRequestList.h"
#include "world/MessageList.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

namespace {

constexpr int32_t kShipyardBaseWorkers = 10;
constexpr int32_t kShipyardMaxWorkers = 40;
constexpr int32_t kMinBricklayers = 5;
constexpr int32_t kSmithyWorkers = 5;
// Below this many workers a business hires directly before asking the labour market.
constexpr int32_t kDirectHireLimit = 30;
constexpr int32_t kGrainDirectHireLimit = 60;
// The smith's shipyard value: quality points per step of the weapons it can make.
constexpr uint32_t kSmithyQualityStep = 420000;
constexpr int32_t kSmithyBest = 1024;
// Guard: soldiers per unit, the human mayor's monthly pay per unit of each kind.
constexpr int32_t kSoldiersPerUnit = 5;
constexpr int32_t kGuardPay[CTown::kGuardKinds] = {1000, 800, 1200, 1400};
constexpr uint32_t kGuardAlarmFlags = 0x0F10;  // siege and flags 8..11
constexpr int32_t kPopulationPerSwordUnit = 80;
constexpr int32_t kWallPerUnit = 5;

uint16_t& Reserve(CBusiness& b) { return b.m_favouredCapacity; }

// The good a town business's day is judged by: the weapon the smithy makes (none for a ship
// weapon), else the type's output good.
int JudgedGood(int type, uint8_t product) {
    if (type != WF_SMITHY)
        return GetWorkforceOutputGood(type);
    return IsSmithyShipWeapon(product) ? -1 : SmithyHandWeapon(product);
}

int32_t GuardUnits(const CTown& town, int kind) {
    return town.m_guardStanding[kind] + town.m_guardRecruited[kind];
}

}  // namespace

void CBusiness::ProduceDaily(CGoodsStore& store) {
    if (m_workers == 0 || m_type >= kWorkforceTypeCount || m_town >= kTownCount)
        return;
    CTown& town = g_Towns[m_town];
    const int type = m_type;

    // Production. A stock already above its fourth threshold keeps its value: the day's
    // output is thrown away, the inputs stay used.
    const uint8_t product = type == WF_SMITHY ? ChooseSmithyProduct() : kSmithyNothingShort;
    const int good = JudgedGood(type, product);
    const int32_t before = good >= 0 ? store.m_stock[good] : 0;
    if (good >= 0)
        town.m_consumptionBalance[good] -= before;
    const int32_t routine = RunProduction(store, GetTownWorkerCap(type), Reserve(*this), product, true);
    if (good >= 0) {
        town.m_consumptionBalance[good] += store.m_stock[good];
        if (before > town.T(good, 3))
            store.m_stock[good] = before;
    }

    // Worker target.
    int32_t target;
    switch (type) {
    case WF_SOLDIERS:
        ManageTownGuard();
        target = m_workers;
        break;
    case WF_SHIPYARD_WORKERS: {
        const float quality = std::clamp(town.m_shipyard.experience, -1000.0f, 1000.0f);
        target = std::min(3 * static_cast<int32_t>(quality) + kShipyardBaseWorkers, kShipyardMaxWorkers);
        break;
    }
    case WF_BRICKLAYERS: target = std::max(routine, kMinBricklayers); break;
    case WF_SMITHY: target = kSmithyWorkers; break;
    default: target = GetWorkerDemand(); break;
    }

    // Enough or too many: the surplus waits in the reserve.
    if (m_workers >= target) {
        ReleaseTownWorkers(m_workers - target);
        return;
    }

    // Too few: the reserve first, then direct hiring and the labour market.
    int32_t need = target - m_workers;
    const int32_t fromReserve = std::min<int32_t>(need, Reserve(*this));
    Reserve(*this) = static_cast<uint16_t>(Reserve(*this) - fromReserve);
    m_workers = static_cast<uint16_t>(m_workers + fromReserve);
    need -= fromReserve;

    const int32_t limit = type == WF_GRAIN_GROWERS ? kGrainDirectHireLimit : kDirectHireLimit;
    const int16_t key = static_cast<int16_t>(type);
    if (m_workers >= limit) {
        g_LabourRequests.Push(key, need);
    } else if (need > limit - m_workers) {
        int32_t left = need;
        HireTownWorkers(left);
        g_LabourRequests.Push(key, left);
    } else {
        const int32_t direct = limit - m_workers;
        int32_t left = direct;
        HireTownWorkers(left);
        g_LabourRequests.Push(key, need - (direct - left));
    }
}

uint8_t CBusiness::ChooseSmithyProduct() const {
    if (m_town >= kTownCount)
        return kSmithyNothingShort;
    const CTown& town = g_Towns[m_town];
    const uint32_t g = town.m_shipyard.totalWork / kSmithyQualityStep;
    const int handWeapons = g == 0 ? 2 : g <= 2 ? 3 : 4;
    const int shipKinds = static_cast<int>(std::min<uint32_t>(g + 2, CGoodsStore::kShipWeaponKinds));
    const int firstHand = town.m_goods.m_stock[GOOD_IRON_ORE] <= 0 ? 1 : 0;

    int64_t best = kSmithyBest;
    uint8_t product = kSmithyNothingShort;
    for (int k = firstHand; k < handWeapons; ++k) {
        const int good = GOOD_SWORD + k;
        const int64_t s = town.m_goods.m_stock[good];
        const int64_t t2 = town.T(good, 2);
        if (t2 <= 0 || s >= t2)
            continue;
        const int64_t r = s * 1024 / t2;
        if (r < best) {
            best = r;
            product = static_cast<uint8_t>(good);
        }
    }
    const int64_t divisor = std::max<int64_t>((town.m_index * 3 + 10) % 6 + town.m_population / 512 + 5, 1);
    for (int j = 0; j < shipKinds; ++j) {
        const int64_t r = static_cast<int64_t>(town.m_goods.m_shipWeapons[j]) * 128 / divisor;
        if (r < best) {
            best = r;
            product = static_cast<uint8_t>(kSmithyFirstShipWeapon + j);
        }
    }
    return product;
}

void CBusiness::ManageTownGuard() {
    if (m_town >= kTownCount)
        return;
    CTown& town = g_Towns[m_town];

    // Once a week the recruits of each kind become one standing unit more.
    if (TickToDay(g_World.GetTick()) % kDaysPerWeek == 0) {
        for (int k = 0; k < CTown::kGuardKinds; ++k) {
            if (town.m_guardRecruited[k] == 0 || town.m_guardStanding[k] == 0xFF)
                continue;
            --town.m_guardRecruited[k];
            ++town.m_guardStanding[k];
        }
    }

    // The guard's size follows its units; four beggars become poor for each soldier more.
    int32_t units = 0;
    for (int k = 0; k < CTown::kGuardKinds; ++k)
        units += GuardUnits(town, k);
    const int32_t soldiers = std::min(kSoldiersPerUnit * units, 0xFFFF);
    const int32_t d = soldiers - m_workers;
    m_workers = static_cast<uint16_t>(soldiers);
    if (d != 0) {
        int32_t* c = town.m_citizens;
        c[CITIZENS_BEGGARS] -= 4 * d;
        c[CITIZENS_POOR] += 4 * d;
        // Beggars missing for the new soldiers join the town.
        if (c[CITIZENS_BEGGARS] < 0)
            c[CITIZENS_BEGGARS] = 0;
        // Poor missing for the dismissed ones come from the rich, then the wealthy.
        if (c[CITIZENS_POOR] < 0) {
            int32_t deficit = -c[CITIZENS_POOR];
            c[CITIZENS_POOR] = 0;
            for (int k : {CITIZENS_RICH, CITIZENS_WEALTHY}) {
                const int32_t take = std::clamp(c[k] - 1, 0, deficit);
                c[k] -= take;
                deficit -= take;
            }
        }
        town.RecountPopulation();
    }

    // A human mayor pays the guard on the first day of each month, and keeps it as it is.
    const uint8_t mayor = town.m_council.m_mayor;
    if (mayor < g_World.GetTraderCount() && g_World.GetTrader(mayor)->IsHuman()) {
        if (g_World.m_day != 1)
            return;
        int32_t sum = 0;
        for (int k = 0; k < CTown::kGuardKinds; ++k)
            sum += GuardUnits(town, k) * kGuardPay[k];
        CTrader& trader = *g_World.GetTrader(mayor);
        trader.Spend(CTrader::ACC_OTHER_EXPENSES, sum);
        CMessage letter;
        letter.m_kind = kLetterGuardPay;
        letter.m_subKind = town.m_index;
        letter.SetPayloadU16(0, trader.m_firstNameIndex);
        letter.SetPayloadU16(2, trader.m_familyNameIndex);
        letter.SetPayloadU16(4, static_cast<uint16_t>(sum));
        letter.SetPayloadU16(6, static_cast<uint16_t>(static_cast<uint32_t>(sum) >> 16));
        g_Letters.Post(mayor, letter);
        return;
    }

    // Otherwise the town keeps its guard: all kinds at once in an emergency; else swords by
    // the population and the other kinds by the size of the wall, one unit a day.
    if (town.m_stateFlags & kGuardAlarmFlags) {
        for (int k = 0; k < CTown::kGuardKinds; ++k)
            town.HireGuardUnit(k);
        return;
    }
    const int32_t swords = town.m_population / kPopulationPerSwordUnit;
    if (GuardUnits(town, 0) < swords)
        town.HireGuardUnit(0);
    else if (GuardUnits(town, 0) > swords)
        town.DismissGuardUnit(0);

    const int32_t others = town.m_wallSize / kWallPerUnit;
    const int32_t have = GuardUnits(town, 1) + GuardUnits(town, 2) + GuardUnits(town, 3);
    if (have < others) {
        town.HireGuardUnit(g_World.m_dayOfYear % 2 == 0 ? 1 : 2);
    } else if (have > others) {
        for (int k = 1; k < CTown::kGuardKinds; ++k) {
            if (GuardUnits(town, k) == 0)
                continue;
            town.DismissGuardUnit(k);
            break;
        }
    }
}
