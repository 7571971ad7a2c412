// The production of a trading office's business: its day into the office's store, the average
// purchase price of what it made, and the figures the building window shows.
#include <algorithm>
#include <cmath>

#include "world/BuildingInfo.h"
#include "world/Business.h"
#include "world/Kontor.h"
#include "world/Town.h"

namespace {

constexpr uint8_t kNoGood = 0xFF;
// Train oil costs the fishermen this much a worker more (in thirds of a coin), and takes
// this share of their costs.
constexpr int32_t kWhalingWage = 25;
constexpr float kTrainOilShare = 0.4f;
constexpr float kLeatherShare = 0.49f;

// The second output: train oil for fishermen where the town has whaling, leather for cattle
// breeders; -1 for none.
int SecondGood(int type, int town) {
    if (type == WF_FISHERMEN && g_Towns[town].m_townWord == 0)
        return -1;
    return GetProductionRecipe(type).second;
}

// Whole units into tenths of a barrel (barrel goods) or of a load.
int64_t Tenths(int good, int64_t units) { return units * 10 / GoodUnitSize(good); }

// New average price per unit: the day's cost and the old stock at its old average.
void AverageIn(CKontor& office, int good, float cost, int32_t produced) {
    const int32_t stock = office.m_goods.m_stock[good];
    if (produced <= 0 || stock <= 0)
        return;
    float& average = office.m_averagePrice[good];
    average = (cost + static_cast<float>(stock - produced) * average) / static_cast<float>(stock);
}

}  // namespace

void CBusiness::ProduceForKontor(CKontor& office, uint32_t& idleMask) {
    if (m_type >= kWorkforceTypeCount || m_town >= kTownCount)
        return;
    const int type = m_type;
    CGoodsStore& store = office.m_goods;
    const int first = GetWorkforceOutputGood(type);
    const int second = SecondGood(type, m_town);
    const int32_t before1 = first >= 0 ? store.m_stock[first] : 0;
    const int32_t before2 = second >= 0 ? store.m_stock[second] : 0;

    // An office's smithy always makes swords.
    RunProduction(store, m_totalCapacity, 0, GOOD_SWORD, false);
    if (first < 0)
        return;

    const int32_t made1 = store.m_stock[first] - before1;
    const int32_t made2 = second >= 0 ? store.m_stock[second] - before2 : 0;
    UpdateAveragePrice(office, made1, made2);
    const bool grew = made1 > 0 || (type == WF_FISHERMEN && made2 > 0);
    if (m_workers > 0 && !grew)
        idleMask |= 1u << type;
}

void CBusiness::UpdateAveragePrice(CKontor& office, int32_t firstAmount, int32_t secondAmount) {
    if (m_type < WF_SKIN_HUNTERS || m_type >= kWorkforceTypeCount || m_town >= kTownCount)
        return;
    if (firstAmount <= 0 && secondAmount <= 0)
        return;
    const int type = m_type;
    const CTown& town = g_Towns[m_town];

    // Wages at the human owner's rate, the buildings' upkeep and the inputs at the office's
    // own average prices.
    const int32_t wages = m_workers * GetWorkforceWage(type, true) / 3;
    const int32_t upkeep = m_finishedCapacity / GetWorkersPerBuilding(type) * town.m_upkeepRate;
    float cost = static_cast<float>(wages) + static_cast<float>(upkeep);
    if (type != WF_CATTLE_BREEDERS) {
        const ProductionRecipe& recipe = GetProductionRecipe(type);
        for (int i = 0; i < recipe.inputCount; ++i) {
            const RecipeInput& input = recipe.inputs[i];
            cost += static_cast<float>(input.For(firstAmount)) * office.m_averagePrice[input.good];
        }
    }

    const int first = GetWorkforceOutputGood(type);
    if (type == WF_FISHERMEN && town.m_townWord != 0) {
        cost += static_cast<float>(m_workers * kWhalingWage / 3);
        const float oil = cost * kTrainOilShare;
        AverageIn(office, GOOD_TRAIN_OIL, oil, secondAmount);
        AverageIn(office, first, cost - oil, firstAmount);
    } else if (type == WF_CATTLE_BREEDERS) {
        const float leather = cost * kLeatherShare;
        AverageIn(office, GOOD_LEATHER, leather, secondAmount);
        AverageIn(office, first, cost - leather, firstAmount);
    } else {
        AverageIn(office, first, cost, firstAmount);
    }
}

void CBusiness::DescribeProduction(BuildingInfoRecord& info, const CGoodsStore& store) const {
    info.workers = m_workers;
    info.maxWorkers = m_finishedCapacity;
    if (m_level >= 1.0f)
        info.level = 100;
    else if (m_level > 0.0f)
        info.level = static_cast<uint8_t>(std::lround(m_level * 100.0f));
    else
        info.level = 0;
    info.rate = 0;
    info.producedGoods[0] = info.producedGoods[1] = kNoGood;
    info.consumedGoods[0] = info.consumedGoods[1] = kNoGood;
    info.producedAmounts[0] = info.producedAmounts[1] = 0;
    info.consumedAmounts[0] = info.consumedAmounts[1] = 0;
    info.shortage[0] = info.shortage[1] = 0;
    info.weeklyCost = 0;
    if (m_type >= kWorkforceTypeCount || m_town >= kTownCount)
        return;
    const int type = m_type;
    const CTown& town = g_Towns[m_town];

    const int first = GetWorkforceOutputGood(type);
    const int second = SecondGood(type, m_town);
    const int64_t made1 = first >= 0 ? store.m_producedToday[first] : 0;
    const int64_t made2 = second >= 0 ? store.m_producedToday[second] : 0;
    if (first >= 0)
        info.producedGoods[0] = static_cast<uint8_t>(first);
    if (second >= 0)
        info.producedGoods[1] = static_cast<uint8_t>(second);
    if (first >= 0)
        info.producedAmounts[0] = static_cast<uint32_t>(made1 * 7 * 10 / GoodUnitSize(first));
    if (second >= 0)
        info.producedAmounts[1] = static_cast<uint32_t>(made2 * 7 * 10 / GoodUnitSize(second));

    // Seven days of the inputs that today's output implies; short when the office holds less
    // than one day of it.
    const ProductionRecipe& recipe = GetProductionRecipe(type);
    bool inputMissing = false;
    for (int i = 0; i < recipe.inputCount; ++i) {
        const RecipeInput& in = recipe.inputs[i];
        const int64_t day = made1 * in.num / in.den + made2 * in.num2 / in.den2;
        const int64_t week = (made1 * 7 * in.num / in.den) + (made2 * 7 * in.num2 / in.den2);
        info.consumedGoods[i] = static_cast<uint8_t>(in.good);
        info.consumedAmounts[i] = static_cast<uint16_t>(Tenths(in.good, week));
        info.shortage[i] = store.m_stock[in.good] < day ? 1 : 0;
        if (store.m_stock[in.good] <= 0)
            inputMissing = true;
    }

    // Utilisation: today's output against the output of the finished capacity.
    const int64_t full =
        GetDailyOutput(m_finishedCapacity) + (second >= 0 ? GetSecondOutput(m_finishedCapacity) : 0);
    if (first >= 0 && full > 0 && !inputMissing) {
        const int64_t percent = ((made1 + made2) * 100 + full / 2) / full;
        info.rate = static_cast<uint8_t>(std::min<int64_t>(percent, 100));
    }

    int64_t cost =
        static_cast<int64_t>(GetWorkforceWage(type, true)) * m_workers * 7 / 3 +
        static_cast<int64_t>(m_finishedCapacity / GetWorkersPerBuilding(type)) * town.m_upkeepRate * 7;
    if (type == WF_FISHERMEN && town.m_townWord != 0)
        cost += static_cast<int64_t>(m_workers) * 175 / 3;
    info.weeklyCost = static_cast<int32_t>(cost);
}
