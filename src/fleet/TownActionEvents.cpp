// The yearly town logic and the town actions: from 1 March the towns outside the league are
// examined one after another; a town that dominates a good or a business of the league puts a
// surcharge on a good or holds its upkeep rate, and the league meets in a diet about it. While
// a blockade lasts the action counts its days, and the town takes the foreign offices' goods.
#include <algorithm>

#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/Random.h"
#include "common/SessionLink.h"
#include "fleet/EventQueue.h"
#include "world/Kontor.h"
#include "world/MessageList.h"
#include "world/Town.h"
#include "world/TownOffices.h"
#include "world/Trader.h"
#include "world/World.h"

namespace {
constexpr int kOrderAt = 8;     // u8 x 8: towns to examine, 255 examined
constexpr int kCounterAt = 16;  // u8 x 8: extra ticks and days after each town's turn
constexpr int kPlaces = 8;
constexpr uint8_t kExamined = 255;
constexpr uint16_t kLastDay = 304;  // 1 November
constexpr uint32_t kSkipTicks = 7680;

// The town action's payload.
constexpr int kActionLatestEndAt = 8;
constexpr int kActionEarliestEndAt = 12;
constexpr int kActionKindAt = 16;
constexpr int kActionTownAt = 17;
constexpr int kActionUpkeepAt = 18;
constexpr int kActionEnduranceAt = 20;
constexpr int kActionBlockadeDayAt = 21;
constexpr uint32_t kActionEarliest = 5376;
constexpr uint32_t kActionLatest = 17152;
constexpr uint8_t kKindSurcharge = 0;
constexpr uint8_t kKindUpkeep = 1;
constexpr uint8_t kConfiscationDay = 4;
constexpr int32_t kGiveUpSatisfaction = -30;
constexpr uint32_t kDietDelayDays = 10;
constexpr uint32_t kBlockadeFlags = TSF_BLOCKADE_1 | TSF_BLOCKADE_2;

constexpr uint8_t kDominatedGoods[] = {GOOD_MEAT,       GOOD_HONEY, GOOD_WINE,   GOOD_SKINS,
                                       GOOD_IRON_GOODS, GOOD_WOOL,  GOOD_POTTERY};
constexpr int kFirstBusinessKind = 3;
constexpr uint32_t kDominantProductivity = 950;
constexpr int64_t kDominantWorkers = 150;

template <class F> void ForEveryKontor(F&& f) {
    for (const CTown& town : g_Towns)
        ForEachTownKontor(town, [&](CKontor& office, uint16_t) { f(office); });
}

// Workers of the business kind: the towns' own and the offices' businesses, in one town or
// (town 255) in all.
int64_t WorkersOfKind(int kind, uint8_t town) {
    int64_t sum = 0;
    for (const CTown& t : g_Towns) {
        if (town != 255 && t.m_index != town)
            continue;
        sum += t.m_businesses[kind].m_workers;
        ForEachTownKontor(t, [&](CKontor& office, uint16_t) {
            ForEachKontorBusiness(office, [&](CBusiness& b) {
                if (b.m_type == kind)
                    sum += b.m_workers;
            });
        });
    }
    return sum;
}

// 1 when the town dominates a business kind of the league (its surcharge good becomes grain),
// 0 when it dominates a good (which it surcharges), -1 when neither.
int FindDominance(CTown& town) {
    if (g_World.GetBusinessPoolSize() > 0 && (town.m_stateFlags & TSF_PLANNING)) {
        for (int kind = kFirstBusinessKind; kind < kWorkforceTypeCount; ++kind) {
            if (town.m_businesses[kind].m_productivity <= kDominantProductivity)
                continue;
            const int64_t local = WorkersOfKind(kind, town.m_index);
            if (local > kDominantWorkers && local * 20 > WorkersOfKind(kind, 255)) {
                town.m_council.m_surchargeGood = GOOD_GRAIN;
                return kKindUpkeep;
            }
        }
    }
    for (uint8_t good : kDominatedGoods) {
        if (town.m_averageOutflow[good] <= 0)
            continue;
        int64_t produced = 0, demand = 0;
        for (const CTown& t : g_Towns) {
            produced += t.m_goods.m_producedToday[good];
            demand += int64_t{t.m_demandToday[good]} + t.m_goods.m_usedToday[good];
        }
        ForEveryKontor([&](CKontor& office) {
            produced += office.m_goods.m_producedToday[good];
            demand += office.m_goods.m_usedToday[good];
        });
        if (int64_t{town.m_goods.m_producedToday[good]} * 20 > produced &&
            int64_t{town.m_averageOutflow[good]} * 20 > demand) {
            town.m_council.m_surchargeGood = good;
            return kKindSurcharge;
        }
    }
    return -1;
}

// The action against a dominant town, and the diet about its surcharge.
void ScheduleTownAction(CEventQueue& queue, CTown& town, int kind, uint8_t counter, uint8_t lastCounter,
                        uint32_t now) {
    const uint32_t due = now + 256 + counter;
    if (EventRecord* action = queue.Schedule(due, EREIGNIS_AKTIONDERSTADT)) {
        action->SetU32(kActionLatestEndAt, due + kActionLatest);
        action->SetU32(kActionEarliestEndAt, due + kActionEarliest);
        action->SetU8(kActionKindAt, static_cast<uint8_t>(kind));
        action->SetU8(kActionTownAt, town.m_index);
        action->SetU16(kActionUpkeepAt, kind == kKindUpkeep ? town.m_upkeepRate : 0xFFFF);
        action->SetU8(kActionEnduranceAt, static_cast<uint8_t>((counter & 7) + ((counter >> 3) & 3) + 5));
        action->SetU8(kActionBlockadeDayAt, lastCounter & 1);
        action->SetU8(22, 255);
        action->SetU8(23, 0);
    }
    const uint8_t good = town.m_council.m_surchargeGood;
    if (good >= kGoodsCount)
        return;
    if (EventRecord* diet = queue.Schedule(((now >> 8) + kDietDelayDays) << 8, EREIGNIS_HANSETAG)) {
        diet->SetU8(kDietHostAt, g_World.m_aldermanTown);
        diet->SetU8(kDietTownAt, town.m_index);
        diet->SetU8(kDietKindAt, static_cast<uint8_t>(kind));
        diet->SetU8(kDietGoodAt, good);
    }
}

// The foreign offices in the town lose their stock and ship weapons to it; each owner who
// lost anything is told.
void ConfiscateForeignOffices(CTown& town) {
    ForEachTownKontor(town, [&](CKontor& office, uint16_t) {
        if (office.m_owner < kTownCount || office.m_owner >= g_World.GetTraderCount())
            return;
        bool took = false;
        for (int g = 0; g < kGoodsCount; ++g) {
            const int32_t amount = office.m_goods.m_stock[g];
            if (amount <= 0)
                continue;
            int32_t& stock = town.m_goods.m_stock[g];
            stock = static_cast<int32_t>(std::min<int64_t>(int64_t{stock} + amount, INT32_MAX));
            office.m_goods.m_stock[g] = 0;
            took = true;
        }
        for (int k = 0; k < CGoodsStore::kShipWeaponKinds; ++k) {
            const uint16_t amount = office.m_goods.m_shipWeapons[k];
            if (amount == 0)
                continue;
            uint16_t& weapons = town.m_goods.m_shipWeapons[k];
            weapons = static_cast<uint16_t>(std::min<uint32_t>(uint32_t{weapons} + amount, 0xFFFF));
            office.m_goods.m_shipWeapons[k] = 0;
            took = true;
        }
        if (!took)
            return;
        CMessage letter;
        letter.m_kind = kLetterPlundered;
        letter.m_subKind = g_World.GetTrader(office.m_owner)->m_homeTown;
        letter.SetPayloadU16(0, town.m_index);
        g_Letters.Post(office.m_owner, letter);
    });
}
}  // namespace

uint32_t HandleTownLogic(CEventQueue& queue, uint16_t index, uint32_t now) {
    EventRecord* record = queue.GetRecord(index);
    if (!record)
        return 0;
    int d = 0;
    while (d < kPlaces && record->U8(kOrderAt + d) >= kTownCount)
        ++d;
    int examinedWithoutCounter = 0;
    for (int i = 0; i < d; ++i)
        if (record->U8(kCounterAt + i) == 0)
            ++examinedWithoutCounter;
    if (g_World.m_dayOfYear >= kLastDay || d == kPlaces || examinedWithoutCounter > 1) {
        // Next year's record, asked for by the machine that draws.
        if (DrawsForWorld()) {
            GameCommand cmd;
            cmd.type = CMD_SCHEDULE_TOWN_LOGIC;
            cmd.p1 = static_cast<uint32_t>(g_SimRandom.Next());
            cmd.p2 = static_cast<uint32_t>(g_SimRandom.Next());
            cmd.p3 = static_cast<uint32_t>(g_SimRandom.Next());
            cmd.p4 = static_cast<uint32_t>(g_SimRandom.Next());
            PostFromSimulation(cmd);
        }
        return 0;
    }
    CTown& town = g_Towns[record->U8(kOrderAt + d)];
    const uint8_t counter = record->U8(kCounterAt + d);
    const uint8_t lastCounter = record->U8(kCounterAt + kPlaces - 1);
    const int kind = FindDominance(town);
    uint32_t skipped = 0;
    if (kind >= 0) {
        ScheduleTownAction(queue, town, kind, counter, lastCounter, now);
        record = queue.GetRecord(index);  // scheduling may have moved the pool
        // The next one or two towns wait for another year.
        for (int next = d + 1; next <= d + 2; ++next)
            if ((next == d + 1 && d < 6) || (next == d + 2 && d < 5)) {
                record->SetU8(kOrderAt + next, kExamined);
                skipped += kSkipTicks;
            }
    }
    record->SetU8(kOrderAt + d, kExamined);
    // The counter stays: it tells a turn taken from a place never reached.
    record->m_due += skipped + ((counter & 7u) + 20u) * 256u + counter;
    return 1;
}

uint32_t HandleTownAction(CEventQueue& queue, uint16_t index, uint32_t now) {
    EventRecord* record = queue.GetRecord(index);
    if (!record)
        return 0;
    const uint8_t townIndex = record->U8(kActionTownAt);
    if (townIndex >= kTownCount)
        return 0;
    CTown& town = g_Towns[townIndex];
    const int32_t satisfaction =
        int32_t{town.m_satisfaction[0]} + town.m_satisfaction[1] + town.m_satisfaction[2];
    const bool blockaded = (town.m_stateFlags & kBlockadeFlags) != 0;
    uint8_t endurance = record->U8(kActionEnduranceAt);
    if (blockaded && endurance > 0)
        record->SetU8(kActionEnduranceAt, --endurance);
    if (record->U8(kActionBlockadeDayAt) == kConfiscationDay) {
        record->SetU8(kActionBlockadeDayAt, kConfiscationDay + 1);
        ConfiscateForeignOffices(town);
    }
    const bool goOn =
        now < record->U32(kActionEarliestEndAt) ||
        (now < record->U32(kActionLatestEndAt) && satisfaction > kGiveUpSatisfaction && endurance > 0);
    if (goOn) {
        if (blockaded)
            record->SetU8(kActionBlockadeDayAt,
                          static_cast<uint8_t>((record->U8(kActionBlockadeDayAt) + 1) & 63));
        record->m_due += 256;
        return 1;
    }
    if (record->U8(kActionKindAt) == kKindSurcharge) {
        town.m_council.m_surchargeGood = 255;
    } else {
        town.m_upkeepRate = record->U16(kActionUpkeepAt);
        town.m_stateFlags &= ~static_cast<uint32_t>(TSF_UPKEEP_RAISED);
    }
    return 0;
}
