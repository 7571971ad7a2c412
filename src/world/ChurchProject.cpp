/*
 * Keeps two separate accounts for a town church: a fund that decorates it and a payment account
 * for the stage being built. PayStage fills m_paid up to the stage's target; from then on
 * AdvanceDaily draws materials from the town's stock day by day, and when the last is in it clears
 * the account and restarts m_dayCounter. That counter then drives the rest: at day 40 the next
 * stage is selected, and after day 100 payments are accepted again. Donations raise m_fund, which
 * shrinks daily and is read back as a level. FeedThePoor touches neither account and shares only
 * the standing gained by the trader.
 */
#include "world/ChurchProject.h"

#include <algorithm>

#include "common/ByteIO.h"
#include "common/Goods.h"
#include "common/SaveVersions.h"
#include "common/Views.h"
#include "fleet/Fleet.h"
#include "world/Kontor.h"
#include "world/PriceTable.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"
#include "world/WorldChains.h"

// A day counter of 255 lies past both day 40 and the 100-day pause, so a new project takes
// payments at once and its first stage is not skipped.
void CChurchProject::Reset() {
    m_fund = 0;
    m_paid = 0;
    m_dayCounter = 255;
    m_timber = m_ironGoods = m_tiles = m_stage = 0;
}

namespace {
constexpr uint32_t kPauseDays = 100;  // after a finished stage no payments for so many days
constexpr uint32_t kNextStageDay = 40;
constexpr int32_t kFundDecay = 100;
constexpr int32_t kFundCapStep = 12000;  // the fund's cap per step of the money scale
constexpr int kChurchTile = 4;
constexpr uint8_t kNoTileOwner = 255;
constexpr int kFoodGoods[kFoodKinds] = {GOOD_GRAIN, GOOD_BEER, GOOD_FISH, GOOD_MEAT, GOOD_WINE};

using C = CChurchProject;
using fields::Member;
using fields::Wire;
// The order of the entries is the byte order in the save. Without the pad they make 16 bytes;
// saves from the pad's version range carry four more between the day counter and the timber count.
constexpr fields::Field<C> kLayout[] = {
    Member<&C::m_fund>(Wire::I32),
    Member<&C::m_paid>(Wire::I32),
    Member<&C::m_dayCounter>(Wire::U32),
    fields::Pad<C>(4).Since(kSaveVersionChurchSpare).Until(kSaveVersionTownSpare96),
    Member<&C::m_timber>(Wire::U8),
    Member<&C::m_ironGoods>(Wire::U8),
    Member<&C::m_tiles>(Wire::U8),
    Member<&C::m_stage>(Wire::U8),
};
}  // namespace

fields::Layout<CChurchProject> CChurchProject::SaveLayout() { return kLayout; }

void CChurchProject::Save(ByteWriter& w) const { fields::Write(SaveLayout(), *this, w, kSaveVersion); }

// The fields are read straight into this object before the reader's state is checked, so after a
// false result their values must not be relied on.
bool CChurchProject::Load(ByteReader& r, uint32_t version) {
    fields::Read(SaveLayout(), *this, r, version);
    return r.Ok();
}

// One level costs 2000 per step of the money scale, so at scale 0 a fund of 7500 gives level 3.
// Donate keeps the fund just below six levels, and the daily decay costs one level in 20 days at
// that scale.
int CChurchProject::GetDonationLevel() const {
    int level = m_fund / (2000 * (g_World.m_moneyScale + 1));
    return level > 5 ? 5 : level;
}

int32_t CChurchProject::GetStageTarget(int stage) {
    if (stage < 0 || stage >= kStageCount)
        return 0;
    const ChurchStage& s = kChurchStages[stage];
    return s.target + s.targetPerScale * g_World.m_moneyScale;
}

// The pause is tested before the payment because a finished stage stays in m_stage until day 40
// with m_paid back at 0. With 13000 of 20000 paid the last line gives 39000 / 20000 = 1.
int CChurchProject::GetStageProgress() const {
    if (m_stage >= kStageCount)
        return 5;
    if (m_dayCounter <= kPauseDays)
        return 4;
    const int32_t target = GetStageTarget(m_stage);
    if (m_paid >= target)
        return 3;
    return static_cast<int>(std::clamp<int64_t>(int64_t{m_paid} * 3 / target, 0, 2));
}

void CChurchProject::AdvanceDaily(uint8_t townIndex) {
    if (townIndex >= kTownCount)
        return;
    // Stopping at the maximum keeps the counter from wrapping to 0, which would start the pause
    // and the step at day 40 over again.
    if (m_dayCounter < UINT32_MAX)
        ++m_dayCounter;
    // The next stage is planned forty days after the last one was finished.
    if (m_dayCounter == kNextStageDay && m_stage < 0xFF)
        ++m_stage;
    m_fund = m_fund > kFundDecay ? m_fund - kFundDecay : 0;
    // The stage test must come first: m_stage indexes perStage below, and GetStageTarget gives 0
    // for a stage out of range, which would count as paid.
    if (m_stage >= kStageCount || m_paid < GetStageTarget(m_stage))
        return;

    // The town supplies the materials out of its stock above half its first threshold, as
    // much as it can each day.
    CTown& town = g_Towns[townIndex];
    bool complete = true;
    // A material that falls short does not end the loop, so the others are still delivered on the
    // same day and remembered in their counts.
    for (const ChurchMaterial& material : kChurchMaterials) {
        uint8_t& delivered = this->*material.delivered;
        const int32_t missing = material.perStage[m_stage] - delivered;
        if (missing <= 0)
            continue;
        int32_t& stock = town.m_goods.m_stock[material.good];
        // Half of the threshold stays with the town: a stock of 50000 with a threshold of 60000
        // leaves 20000 available. Only whole units are taken from that.
        const int64_t available =
            std::min<int64_t>(stock, int64_t{stock} - town.m_thresholds[material.good][0] / 2);
        if (available < 1) {
            complete = false;
            continue;
        }
        const int32_t unit = GoodUnitSize(material.good);
        const int32_t supplied = static_cast<int32_t>(std::min<int64_t>(available / unit, missing));
        complete = complete && supplied == missing;
        delivered = static_cast<uint8_t>(delivered + supplied);
        stock -= supplied * unit;
    }
    if (!complete)
        return;
    // m_stage is left alone here, so the tile placed below carries the stage just finished, from
    // bit 16 upwards.
    m_paid = 0;
    m_dayCounter = 0;
    m_timber = m_ironGoods = m_tiles = 0;
    ILightningView* view = Views().townView;
    if (view->Exists() && view->ShownTown() == townIndex) {
        const TownPoint church = town.m_lotMap.m_points[3];
        view->PlaceTile(church.row, church.column, kChurchTile,
                        static_cast<uint32_t>(town.GetRegionGroup()) | static_cast<uint32_t>(m_stage) << 16,
                        kNoTileOwner);
    }
}

// The target is worked out before the checks so that a refused payment returns it too. With 18500
// of 20000 paid, an offer of 5000 from a trader holding 3000 takes 1500.
int32_t CChurchProject::PayStage(uint32_t traderIndex, uint8_t town, int32_t amount) {
    const int32_t target = GetStageTarget(m_stage);
    if (amount <= 0 || traderIndex >= g_World.GetTraderCount() || town >= kTownCount ||
        m_stage >= kStageCount || m_paid >= target || m_dayCounter <= kPauseDays)
        return target;
    CTrader& trader = *g_World.GetTrader(static_cast<uint16_t>(traderIndex));
    // Only what the stage still misses is taken, and no more than the trader holds.
    const int32_t paid = static_cast<int32_t>(
        std::min<int64_t>({amount, int64_t{target} - m_paid, static_cast<int32_t>(trader.m_money)}));
    if (paid <= 0)
        return target;
    trader.Spend(CTrader::ACC_OTHER_EXPENSES, paid);
    m_paid += paid;
    trader.AddChurchStanding(town, paid);
    return target;
}

void CChurchProject::Donate(uint32_t traderIndex, uint8_t town, int32_t amount) {
    if (amount <= 0 || traderIndex >= g_World.GetTraderCount() || town >= kTownCount)
        return;
    CTrader& trader = *g_World.GetTrader(static_cast<uint16_t>(traderIndex));
    const int32_t paid = std::min(amount, static_cast<int32_t>(trader.m_money));
    if (paid <= 0)
        return;
    trader.Spend(CTrader::ACC_OTHER_EXPENSES, paid);
    // The fund stays below its cap; only what fits is counted for the standing.
    const int32_t cap = kFundCapStep * (g_World.m_moneyScale + 1);
    int32_t counted = paid;
    // The trader pays the full amount even when the fund cannot hold it. At scale 0 the cap is
    // 12000: a fund of 11000 and a gift of 3000 end at 11999, with 1000 counted for the standing.
    if (int64_t{m_fund} + paid >= cap) {
        counted = std::max(cap - m_fund, 0);
        m_fund = cap - 1;
    } else {
        m_fund += paid;
    }
    trader.AddChurchStanding(town, counted);
}

void FeedThePoor(uint32_t traderIndex, uint8_t town, const uint16_t (&amounts)[kFoodKinds]) {
    if (traderIndex >= g_World.GetTraderCount() || town >= kTownCount)
        return;
    const uint16_t index = static_cast<uint16_t>(traderIndex);
    CTrader& trader = *g_World.GetTrader(index);
    // Both arrays are in stock units, not loads or barrels. takeFrom lowers wanted and raises
    // given, so each further stock is asked only for the remainder.
    int32_t wanted[kFoodKinds];
    int32_t given[kFoodKinds] = {};
    for (int i = 0; i < kFoodKinds; ++i)
        wanted[i] = amounts[i] * GoodUnitSize(kFoodGoods[i]);
    // A stock that holds enough gives what is wanted; a smaller one its whole loads or barrels.
    const auto takeFrom = [&](int32_t(&stock)[kGoodsCount]) {
        bool left = false;
        for (int i = 0; i < kFoodKinds; ++i) {
            const int good = kFoodGoods[i];
            const int32_t take = stock[good] >= wanted[i]
                                     ? wanted[i]
                                     : std::max(stock[good], 0) / GoodUnitSize(good) * GoodUnitSize(good);
            stock[good] -= take;
            wanted[i] -= take;
            given[i] += take;
            left = left || wanted[i] > 0;
        }
        return left;
    };
    // Starts as true so that the ships are searched when the trader has no office in the town.
    bool left = true;
    if (CKontor* office = g_World.FindKontor(index, town, false))
        left = takeFrom(office->m_goods.m_stock);
    if (left) {
        for (uint16_t s : TraderShips(trader)) {
            CShip& ship = g_Fleet.m_ships[s];
            if (ship.m_currentTown != town)
                continue;
            left = takeFrom(ship.m_cargo);
            // The cargo was changed directly, so the ship's load has to be brought up to date
            // before the loop can end.
            ship.UpdateLoad();
            if (!left)
                break;
        }
    }
    int64_t value = 0;
    for (int i = 0; i < kFoodKinds; ++i)
        if (given[i] > 0)
            value += g_PriceTable.GetSaleRevenue(kFoodGoods[i], town, given[i]);
    trader.AddChurchStanding(town, static_cast<int32_t>(std::min<int64_t>(value, INT32_MAX)));
    // CTown::UpdateImmigration uses this flag up when it adds beggars; during a plague it stays
    // set.
    g_Towns[town].m_stateFlags |= TSF_POOR_FED;
}
