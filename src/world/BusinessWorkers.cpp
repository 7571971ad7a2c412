// The workers of the businesses: a town business's worker demand, hiring and release into
// its idle reserve, and the dismissal that turns workers' families into beggars. One worker
// stands for four citizens.
#include <algorithm>
#include <bit>

#include "world/Business.h"
#include "world/Town.h"

namespace {

constexpr int32_t kCitizensPerWorker = 4;
// Dismissal weights are scaled down by this while their sum is above the limit.
constexpr int64_t kWeightScale = 16;
constexpr int64_t kWeightLimit = 4096;
// Share of the idle reserve that leaves the town each day.
constexpr float kReserveLeaving = 0.02f;
// Reserve leaves only while workers, reserve and leavers together stay within this.
constexpr int32_t kReserveKeep = 30;

uint16_t& Reserve(CBusiness& b) { return b.m_favouredCapacity; }

uint16_t AddWorkers(uint16_t workers, int64_t n) {
    return static_cast<uint16_t>(std::clamp<int64_t>(workers + n, 0, 0xFFFF));
}

}  // namespace

void CBusiness::InitTownBusiness(uint8_t town, uint8_t type) {
    *this = CBusiness();
    m_type = type;
    m_town = town;
    m_next = 0;
}

float CBusiness::GetTownFactor() const {
    return std::bit_cast<float>(static_cast<uint32_t>(m_finishedCapacity) |
                                static_cast<uint32_t>(m_totalCapacity) << 16);
}

void CBusiness::SetTownFactor(float factor) {
    const uint32_t bits = std::bit_cast<uint32_t>(factor);
    m_finishedCapacity = static_cast<uint16_t>(bits);
    m_totalCapacity = static_cast<uint16_t>(bits >> 16);
}

// The citizens for the dismissed workers come from the rich, wealthy and poor in proportion to
// their size and discontent; none of these classes drops below 1. Whole groups of four that
// cannot be found keep their worker employed; single citizens left over come one at a time
// from the poor, wealthy and rich in turn. When no class can give anything more the rest is
// not taken: the workers still go, and only the citizens found become beggars.
void CBusiness::DismissWorkers(int32_t count, bool forced) {
    const int32_t workers = m_workers;
    count = std::min(count, forced ? workers : workers - 1);
    if (count <= 0)
        return;
    if (m_town >= kTownCount) {
        m_workers = AddWorkers(m_workers, -count);
        return;
    }
    CTown& town = g_Towns[m_town];
    int32_t* citizens = town.m_citizens;

    const int64_t wanted = static_cast<int64_t>(kCitizensPerWorker) * count;
    int64_t room[3];
    int64_t weight[3];
    int64_t sum = 0;
    for (int c = CITIZENS_RICH; c <= CITIZENS_POOR; ++c) {
        room[c] = std::max<int64_t>(citizens[c] - 1, 0);
        const int32_t satisfaction = town.m_satisfaction[c];
        weight[c] = (satisfaction < 0 ? 10 - satisfaction : 10) * room[c];
        sum += weight[c];
    }
    while (sum > kWeightLimit) {
        sum = 0;
        for (int64_t& w : weight) {
            w /= kWeightScale;
            sum += w;
        }
    }

    int64_t taken = 0;
    int32_t kept = 0;
    if (sum > 0) {
        for (int c = CITIZENS_RICH; c <= CITIZENS_POOR; ++c) {
            const int64_t share = std::min(wanted * weight[c] / sum, room[c]);
            citizens[c] -= static_cast<int32_t>(share);
            taken += share;
        }
        kept = static_cast<int32_t>((wanted - taken) / kCitizensPerWorker);
        int64_t singles = (wanted - taken) % kCitizensPerWorker;
        static constexpr int kSingleOrder[3] = {CITIZENS_POOR, CITIZENS_WEALTHY, CITIZENS_RICH};
        while (singles > 0) {
            bool any = false;
            for (int c : kSingleOrder) {
                if (singles == 0 || citizens[c] <= 1)
                    continue;
                --citizens[c];
                ++taken;
                --singles;
                any = true;
            }
            if (!any)
                break;
        }
    }
    // With every class down to one citizen nothing can be taken; the workers leave all the same.

    m_workers = AddWorkers(m_workers, -(count - kept));
    citizens[CITIZENS_BEGGARS] += static_cast<int32_t>(taken);
    town.RecountPopulation();
}

int32_t CBusiness::GetWorkerDemand() const {
    if (m_type >= kWorkforceTypeCount || m_town >= kTownCount)
        return m_workers;
    const int good = GetWorkforceOutputGood(m_type);
    if (good < 0)
        return m_workers;
    const CTown& town = g_Towns[m_town];
    const int32_t s = town.m_goods.m_stock[good];
    if (s > town.T(good, 3))
        return 1;
    int32_t more = 8;
    if (s > town.T(good, 2))
        more = 1;
    else if (s > town.T(good, 1))
        more = 2;
    else if (s > town.T(good, 0))
        more = 4;
    return std::min(m_workers + more, GetTownWorkerCap(m_type));
}

void CBusiness::HireTownWorkers(int32_t& count) {
    if (count <= 0 || m_town >= kTownCount)
        return;
    CTown& town = g_Towns[m_town];

    // Content poor let beggars take work: four beggars become poor for each worker.
    if (town.m_satisfaction[CITIZENS_POOR] > 0) {
        int32_t& beggars = town.m_citizens[CITIZENS_BEGGARS];
        const int32_t n = std::min(count, std::max(beggars, 0) / kCitizensPerWorker);
        if (n > 0) {
            beggars -= kCitizensPerWorker * n;
            town.m_citizens[CITIZENS_POOR] += kCitizensPerWorker * n;
            m_workers = AddWorkers(m_workers, n);
            count -= n;
        }
    }

    // Then the idle workers of the town's other businesses move over.
    for (int type = WF_SHIPYARD_WORKERS; type < kWorkforceTypeCount && count > 0; ++type) {
        CBusiness& other = town.m_businesses[type];
        if (&other == this)
            continue;
        const int32_t n = std::min<int32_t>(count, Reserve(other));
        if (n <= 0)
            continue;
        Reserve(other) = static_cast<uint16_t>(Reserve(other) - n);
        m_workers = AddWorkers(m_workers, n);
        count -= n;
    }
}

// Workers not needed wait in the reserve, where they still count as the town's jobs. In a
// small business (workers, reserve and leavers together at most 30) a fiftieth of the reserve
// a day leaves through dismissal; the fraction is carried in the accumulator, and what leaves
// is taken off it twice, which spaces the departures out.
void CBusiness::ReleaseTownWorkers(int32_t count) {
    const int32_t a = std::min<int32_t>(count, m_workers - 1);
    if (m_type <= WF_BRICKLAYERS) {
        DismissWorkers(a, false);
        return;
    }
    if (a > 0) {
        Reserve(*this) = AddWorkers(Reserve(*this), a);
        m_workers = AddWorkers(m_workers, -a);
    }

    // A damaged accumulator from a save starts afresh.
    if (!(m_level > -1.0e6f && m_level < 1.0e6f))
        m_level = 0.0f;
    m_level += static_cast<float>(Reserve(*this)) * kReserveLeaving;
    int32_t k = static_cast<int32_t>(m_level);
    m_level -= static_cast<float>(k);

    const int32_t total = m_workers + Reserve(*this);
    if (total + k > kReserveKeep) {
        if (total >= kReserveKeep)
            return;
        k = kReserveKeep - total;
    }
    // Only people in the reserve can leave it.
    k = std::clamp<int32_t>(k, 0, Reserve(*this));
    m_workers = AddWorkers(m_workers, k);
    Reserve(*this) = static_cast<uint16_t>(Reserve(*this) - k);
    m_level -= static_cast<float>(k);
    if (k > 0)
        DismissWorkers(k, false);
}
