// The citizens of a town: the four classes, their satisfaction, workers out of the beggars,
// rising and falling between the classes, and immigration. One worker stands for four
// citizens.
#include <algorithm>

#include "common/GameTime.h"
#include "common/SimMath.h"
#include "fleet/Fleet.h"
#include "world/LabourRequestList.h"
#include "world/Town.h"
#include "world/TownOffices.h"
#include "world/TownTables.h"
#include "world/World.h"

namespace {

// UpdateCitizenClasses adds 40 to the satisfaction before scaling, so this lower limit gives a
// factor of exactly 0 and no negative class size.
constexpr int kSatisfactionMin = -40;
constexpr int kSatisfactionMax = 80;
constexpr int kGrainGrowers = 8;
// Only workers above these counts make a town business give up busy workers in ReleaseWorkers;
// grain growers keep twice as many.
constexpr int kReleaseThreshold = 30;
constexpr int kGrainReleaseThreshold = 60;

// Idle workers kept by a town business.
uint16_t& Reserve(CBusiness& b) { return b.m_favouredCapacity; }
uint16_t Reserve(const CBusiness& b) { return b.m_favouredCapacity; }

// Limits from above only. It takes 64 bits so that the products passed in are not cut before the
// limit applies.
int32_t CapAt4(int64_t v) { return static_cast<int32_t>(v > 4 ? 4 : v); }

}  // namespace

// Idle workers count as jobs, and each worker stands for four citizens. The flag decides whether
// office workers are added or taken off: 100 own and 30 office workers give 520 or 280.
int32_t CTown::TownJobs(bool addOfficeWorkers) const {
    int64_t own = 0;
    for (const CBusiness& b : m_businesses)
        own += b.m_workers + Reserve(b);
    const int64_t office = SumKontorWorkers(*this);
    const int64_t jobs = 4 * own + (addOfficeWorkers ? 4 * office : -4 * office);
    return static_cast<int32_t>(jobs);
}

// The rich and wealthy get their floors first because the floor of the poor is what remains of the
// jobs after them. Counts are only raised, and m_population is not recounted here.
void CTown::ClampPopulation() {
    const int32_t jobs = TownJobs(false);
    int32_t* c = m_citizens;
    c[CITIZENS_RICH] = std::max(c[CITIZENS_RICH], 1);
    c[CITIZENS_WEALTHY] = std::max(c[CITIZENS_WEALTHY], 1);
    c[CITIZENS_POOR] = std::max(c[CITIZENS_POOR], jobs - c[CITIZENS_RICH] - c[CITIZENS_WEALTHY]);
    c[CITIZENS_BEGGARS] = std::max(c[CITIZENS_BEGGARS], 1);
}

// Builds a target for the rich, wealthy and poor from a base value, the supply of goods and a
// bonus common to the town, then moves each satisfaction one step towards it. The satisfaction of
// the beggars is not changed here. Today's demand and the thresholds are read, so they have to be
// filled in beforehand.
void CTown::UpdateSatisfaction() {
    // The town's situation, the same for every class.
    int32_t bonus = 0;
    const int64_t pop = m_population;
    // Also keeps the divisions by the population below from dividing by zero.
    if (pop < 1) {
        bonus = 40;
    } else {
        const uint32_t f = m_stateFlags;
        if (f & TSF_SIEGE)
            bonus -= 10;
        if (f & TSF_PIRATES)
            bonus -= 8;
        if (f & TSF_PLAGUE)
            bonus -= 10;
        if (f & TSF_BLOCKADE_1)
            bonus -= 6;
        if (f & TSF_BLOCKADE_2)
            bonus -= 4;
        if (f & TSF_FAMINE)
            bonus -= 10;

        // Integer division drops fractions: two wells among 3000 citizens give 6000 / 3000 = 2
        // points, and five wells reach the limit of 4.
        bonus += CapAt4((m_wells + 1) * 2000LL / pop);
        bonus += CapAt4(m_hospitals * 20000LL / pop);
        if (m_streetCells > 0)
            bonus += CapAt4(4LL * m_pavedStreetCells / m_streetCells);
        // The first week after m_feastWord gives 4 points, the next 3, and after four full weeks
        // nothing is left.
        const uint32_t weeks = (g_World.GetTick() - m_feastWord) / kTicksPerWeek;
        if (weeks < 4)
            bonus += static_cast<int32_t>(4 - weeks);
        bonus += CapAt4(m_guardStanding[0] * 2000LL / pop);
        if (m_productionTotal > 0) {
            // Half the production inside is enough for all 4 points: 50 of 100 gives r = 2 and so
            // 4, while 30 of 100 gives r = 1 and so 2.
            const int64_t r = 4LL * m_productionInside / m_productionTotal;
            bonus += r <= 1 ? static_cast<int32_t>(2 * r) : 4;
        }
        // An index at or beyond the ship capacity stands for no guard ship. A ship counts as three
        // towers, which is worth one point.
        const bool guardShip = m_harbourGuardShip < g_Fleet.GetShipCapacity();
        bonus += CapAt4((m_towers + (guardShip ? 3 : 0)) / 3);
        if (m_wallSize > 0) {
            const int64_t guards = m_guardStanding[1] + m_guardStanding[2] + m_guardStanding[3];
            const int64_t v = guards * 50 / m_wallSize;
            bonus += v > 3 ? 4 : static_cast<int32_t>(v);
        }
        bonus += m_church.GetDonationLevel();
    }

    // The mask keeps the index within 0..3.
    const SatisfactionLevel& level = g_SatisfactionLevels[s_needsLevel & 3];
    for (int c = CITIZENS_RICH; c <= CITIZENS_POOR; ++c) {
        int64_t target = level.base[c];
        for (int g = 0; g < kGoodsCount; ++g) {
            if (m_demandToday[g] <= 0)
                continue;
            // The weight counts from fully against to fully in favour as stock goes from nothing
            // to twice the first threshold. At half the threshold half the weight is lost, at the
            // threshold it is neutral, at one and a half times half is gained. A threshold of 0
            // gives the full weight.
            const int64_t weight = g_SatisfactionWeights[g][c];
            const int64_t s = m_goods.m_stock[g];
            const int64_t t = m_thresholds[g][0];
            if (t > 0 && s < t)
                target -= weight * (t - s) / t;
            else if (t > 0 && s < 2 * t)
                target += weight * (s - t) / t;
            else
                target += weight;
        }
        target += bonus;
        m_satisfactionTarget[c] = static_cast<int16_t>(target);

        // The stored satisfaction runs at twice the scale of the target, so a target of 10 pulls
        // it towards 20. A step is cut short only at the outer limits, not at the goal itself.
        int32_t v = m_satisfaction[c];
        if (2 * target > v)
            v = std::min(v + level.stepUp, kSatisfactionMax);
        else if (2 * target < v)
            v = std::max(v - level.stepDown, kSatisfactionMin);
        m_satisfaction[c] = static_cast<int16_t>(v);
    }
}

// Turns beggars into poor in fours, one worker each, and spreads the workers over the labour
// requests in proportion to their size.
void CTown::AssignWorkers() {
    int32_t& beggars = m_citizens[CITIZENS_BEGGARS];
    int32_t& poor = m_citizens[CITIZENS_POOR];
    const int32_t poorHousing = m_housing[CITIZENS_POOR];
    // These limits make n at least 1, which the division by n below needs, and ensure that one
    // beggar is left over.
    if (beggars <= 4 || poorHousing <= poor + 3)
        return;

    int32_t n = std::min(beggars - 1, poorHousing - poor) / 4;
    const int32_t total = g_LabourRequests.GetTotal();
    // One worker is handed out per this many requested: 35 requested and 10 available give a ratio
    // of 3.
    const int32_t ratio = total > n ? total / n : 1;

    int32_t sum = 0;
    int32_t hired = 0;
    for (int i = g_LabourRequests.Size() - 1; i >= 0; --i) {
        const LabourRequest& req = g_LabourRequests[i];
        // The part not yet served is carried to the next request. At a ratio of 3, two requests of
        // 4 get one worker each: the first leaves 1, which makes 5 with the second, and 2 stay
        // over.
        sum += req.count;
        if (sum < ratio)
            continue;
        const int32_t f = std::min({sum / ratio, n, static_cast<int32_t>(req.count)});

        CBusiness* business = nullptr;
        // A negative key is the complement of an index into the business pool, so -1 means
        // business 0. The town is compared because this town's beggars may staff only its own
        // businesses.
        if (req.key < 0) {
            const uint16_t index = static_cast<uint16_t>(~req.key);
            if (index < g_World.GetBusinessPoolSize()) {
                CBusiness* b = g_World.GetBusiness(index);
                if (b->m_town == m_index)
                    business = b;
            }
        } else if (req.key < kWorkforceTypeCount) {
            business = &m_businesses[req.key];
        }
        // A skipped request keeps its count in the sum, so its share passes to the requests
        // visited after it.
        if (!business)
            continue;

        business->m_workers = static_cast<uint16_t>(business->m_workers + f);
        sum -= ratio * f;
        n -= f;
        hired += f;
    }
    beggars -= 4 * hired;
    poor += 4 * hired;
}

// Moves citizens between the poor and the two upper classes, then lets poor leave the town when
// they are unhappy or lack housing. Both classes are measured against p, the poor at the start, so
// the first class handled does not shift the goal of the second.
void CTown::UpdateCitizenClasses() {
    int32_t& poor = m_citizens[CITIZENS_POOR];
    const int64_t p = poor;
    int64_t moved = 0;
    // At most one in 128 citizens changes into or out of a class per call: 39 for a population of
    // 5000, none below 128.
    const int32_t cap = std::max(m_population >> 7, 0);

    for (int c = CITIZENS_RICH; c <= CITIZENS_WEALTHY; ++c) {
        // How many of the poor this class should count, from its satisfaction and housing.
        int64_t t = (m_satisfaction[c] + 40) * p / 160;
        // The goal lies between 3.5 and 50 percent of the poor. With 3200 poor and satisfaction 0
        // it is 40 * 3200 / 160 = 800 for the wealthy and, halved, 400 for the rich.
        if (t > p / 2)
            t = p / 2;
        else
            t = std::max(t, 35 * p / 1000);
        // At least 2, so that halving for the rich still leaves 1 and the division by t below is
        // defined.
        t = std::max<int64_t>(t, 2);
        if (c == CITIZENS_RICH)
            t >>= 1;
        if (m_housing[c] < t)
            t = std::max<int64_t>(m_housing[c], 10);

        int32_t& e = m_citizens[c];
        if (t < e) {
            // Too many: some fall back to the poor, but the class never empties.
            const int64_t g = std::min<int64_t>(2 * e / t + 1, cap);
            if (g < e) {
                e -= static_cast<int32_t>(g);
                poor += static_cast<int32_t>(g);
                moved -= g;
            } else {
                poor += e - 1;
                moved += 1 - e;
                e = 1;
            }
        } else {
            // A class far below its goal grows faster: 100 against 400 gains 9. An empty class is
            // handled apart to avoid dividing by zero.
            int64_t f = e == 0 ? 2 * t + 1 : 2 * t / e + 1;
            f = std::min<int64_t>(f, cap);
            // Only poor that exist can rise.
            f = std::min<int64_t>(f, std::max(poor, 0));
            poor -= static_cast<int32_t>(f);
            e += static_cast<int32_t>(f);
            moved += f;
        }
    }

    const int64_t excess = std::max<int64_t>(poor - static_cast<int64_t>(m_housing[CITIZENS_POOR]), 0);
    // Unhappy poor leave at one percent, less those who have already risen: 3000 poor with 12
    // risen lose 18. Poor beyond the housing leave even when content.
    int64_t leave = m_satisfaction[CITIZENS_POOR] < 0 ? p / 100 - moved : 0;
    leave = std::max(leave, excess);
    // The poor fall by what was really released, which may be less than asked. They do not become
    // beggars, so the population shrinks and has to be recounted.
    if (leave > 4)
        poor -= 4 * ReleaseWorkers(static_cast<int32_t>(leave / 4));
    RecountPopulation();
}

// Takes up to n workers out of the businesses and returns how many went; the caller must lower the
// poor by four for each. Workforce type 0 is passed over in both loops.
int32_t CTown::ReleaseWorkers(int32_t n) {
    int32_t released = 0;
    if (n <= 0)
        return 0;

    // Idle workers go first; meanwhile sum what the busy businesses have above their share.
    int64_t surplus = 0;
    for (int type = 1; type < kWorkforceTypeCount; ++type) {
        CBusiness& b = m_businesses[type];
        uint16_t& reserve = Reserve(b);
        if (reserve >= n) {
            reserve = static_cast<uint16_t>(reserve - n);
            return released + n;
        }
        released += reserve;
        n -= reserve;
        reserve = 0;
        const int threshold = type == kGrainGrowers ? kGrainReleaseThreshold : kReleaseThreshold;
        if (b.m_workers > threshold)
            surplus += b.m_workers - threshold;
    }
    surplus += SumKontorWorkers(*this);
    // n is still above 0 here, since a reserve covering it would have returned. A surplus of 100
    // with 20 to release gives a ratio of 5, one worker out of every five.
    const int64_t ratio = std::max<int64_t>(surplus / n, 2);

    // Then the town businesses above their share, in proportion to the surplus.
    int64_t acc = 0;
    for (int type = 1; type < kWorkforceTypeCount; ++type) {
        CBusiness& b = m_businesses[type];
        const int threshold = type == kGrainGrowers ? kGrainReleaseThreshold : kReleaseThreshold;
        if (b.m_workers <= threshold)
            continue;
        acc += b.m_workers - threshold;
        if (acc < ratio)
            continue;
        int64_t g = std::min<int64_t>(acc / ratio, n);
        if (g < b.m_workers) {
            b.m_workers = static_cast<uint16_t>(b.m_workers - g);
        } else {
            // A town business keeps at least one worker, unlike the office businesses below, which
            // can be emptied.
            g = b.m_workers - 1;
            b.m_workers = 1;
        }
        acc -= ratio * g;
        released += static_cast<int32_t>(g);
        n -= static_cast<int32_t>(g);
    }

    // Then the offices' businesses, round after round while anything is left to give.
    while (n > 0) {
        bool anyWorkers = false;
        ForEachTownKontor(*this, [&](CKontor& kontor, uint16_t) {
            ForEachKontorBusiness(kontor, [&](CBusiness& b) {
                if (n <= 0 || b.m_workers == 0)
                    return;
                anyWorkers = true;
                // acc carries over between businesses and rounds, so even a few workers add up to
                // the ratio in the end and each round makes progress.
                acc += b.m_workers;
                if (acc < ratio)
                    return;
                int64_t m = std::min<int64_t>(acc / ratio, n);
                if (b.m_workers < m) {
                    m = b.m_workers;
                    b.m_workers = 0;
                } else {
                    b.m_workers = static_cast<uint16_t>(b.m_workers - m);
                }
                acc -= ratio * m;
                released += static_cast<int32_t>(m);
                n -= static_cast<int32_t>(m);
            });
        });
        // With no workers left acc no longer grows, and without this exit the loop would not end.
        if (!anyWorkers)
            break;
    }
    return released;
}

// Moves the number of beggars towards a target that grows with their satisfaction and the square
// root of the population.
void CTown::UpdateImmigration() {
    int32_t& beggars = m_citizens[CITIZENS_BEGGARS];
    const int32_t before = m_yesterdayCitizens[CITIZENS_BEGGARS];
    const int32_t attraction = m_satisfaction[CITIZENS_BEGGARS];
    const bool plague = (m_stateFlags & TSF_PLAGUE) != 0;

    int32_t target = 8;
    // A population of 5000 at satisfaction 40 gives a root of 316, and 316 / 3 + 8 = 113. Without
    // attraction the target stays at 8.
    if (attraction >= 1)
        target = SimSqrtTrunc(static_cast<int64_t>(m_population) * attraction / 2) / 3 + 8;
    const int32_t d = SimSqrtTrunc(m_population);

    int32_t e = 0;
    // Beggars arrive about twice as fast as they leave: a population of 5000 has a root of 70,
    // giving 14 in or 7 out. Neither step passes the target, and a plague stops only arrivals.
    if (beggars < target) {
        if (!plague) {
            e = (d + 4) / 5;
            beggars += std::min(e, target - beggars);
        }
    } else {
        e = (d + 9) / 10;
        beggars -= std::min(e, beggars - target);
    }

    // This gain comes on top of the target, so the surplus drains away through the branch above on
    // later calls. The flag is cleared so that one feeding counts once.
    if ((m_stateFlags & TSF_POOR_FED) && !plague) {
        m_stateFlags &= ~static_cast<uint32_t>(TSF_POOR_FED);
        beggars += e / 6 + target / 2;
    }

    // The change is measured against yesterday's count, so it covers more than this method's own
    // step. A fall wraps in 16 bits: -7 is stored as 65529.
    m_immigrationRing[TickToDay(g_World.GetTick()) % 8] = static_cast<uint16_t>(beggars - before);
    RecountPopulation();
}

// Scales the three working classes so that together they match the jobs. With 1000 jobs and
// classes of 100, 300 and 1200 the shares are 62, 187 and 750, and the 1 lost to truncation goes
// to the poor.
void CTown::RescaleClassesToJobs() {
    const int32_t jobs = TownJobs(true);
    const int32_t working =
        m_citizens[CITIZENS_RICH] + m_citizens[CITIZENS_WEALTHY] + m_citizens[CITIZENS_POOR];
    if (working == 0)
        return;
    const float x = static_cast<float>(jobs) / static_cast<float>(working);
    int32_t rest = jobs;
    for (int c = CITIZENS_RICH; c <= CITIZENS_POOR; ++c) {
        int32_t share = static_cast<int32_t>(static_cast<float>(m_citizens[c]) * x);
        // Float rounding could push the shares past the number of jobs; this keeps the rest from
        // going negative.
        if (share > rest)
            share = rest;
        m_citizens[c] = share;
        rest -= share;
    }
    m_citizens[CITIZENS_POOR] += rest;
    RecountPopulation();
}
