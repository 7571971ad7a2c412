// A trader's day: the weekly balance against the money, the recount of fleet and company
// value, the standing in the twenty towns rebuilt from what the trader holds there, the
// monthly rank check and the slow drift of the personal values. Also the seizure of goods
// for an overdue loan.
#include <algorithm>

#include "common/GameTime.h"
#include "common/NoticeKinds.h"
#include "common/SessionLink.h"
#include "common/Views.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "world/Kontor.h"
#include "world/MessageList.h"
#include "world/PriceTable.h"
#include "world/ShipValue.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"
#include "world/WorldChains.h"

namespace {
constexpr uint16_t kShipUnderConstruction = 12;
constexpr uint16_t kShipSunk = 15;
constexpr int32_t kMaxHullSumBeforeScaling = 2147483;
constexpr int kOfficeTileCategory = 44;
constexpr int kOfficeBuildDays = 40;
constexpr int32_t kShipSeizureLimit = 65000;

// Seizure letter sources.
constexpr uint8_t kSeizedMoney = 0;
constexpr uint8_t kSeizedOffice = 1;
constexpr uint8_t kSeizedShip = 2;

void SetPayloadI32(CMessage& letter, int offset, int32_t value) {
    const uint32_t bits = static_cast<uint32_t>(value);
    letter.SetPayloadU16(offset, static_cast<uint16_t>(bits));
    letter.SetPayloadU16(offset + 2, static_cast<uint16_t>(bits >> 16));
}

// A weekly balance letter to the trader: two sums and the home town.
void PostBalanceLetter(uint16_t index, uint8_t kind, uint8_t homeTown, int32_t first, int32_t second) {
    CMessage letter;
    letter.m_kind = kind;
    letter.m_subKind = homeTown;
    SetPayloadI32(letter, 0, first);
    SetPayloadI32(letter, 4, second);
    g_Letters.Post(index, letter);
}

// Wrapping 32-bit sum of the fleet and company figures and of a letter's amounts: these are
// recounted daily and only read, never money (which has the trader's saturating operations).
int32_t AddWrapped(int32_t a, int64_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(a) + b));
}

// The seizure letter: the amount taken, where it came from, whether the debt is covered and,
// for a ship, which one.
void PostSeizureLetter(uint16_t debtor, uint8_t town, int32_t seized, uint8_t source, bool covered,
                       uint16_t ship) {
    CMessage letter;
    letter.m_kind = kLetterDistraint;
    letter.m_subKind = town;
    SetPayloadI32(letter, 0, seized);
    letter.m_payload[4] = source;
    letter.m_payload[5] = covered ? 1 : 0;
    letter.SetPayloadU16(6, ship);
    g_Letters.Post(debtor, letter);
}

// The hot-seat game type of the game settings shows every player's events at this machine.
bool IsHotSeatGame() { return CurrentSession().IsHotSeat(); }
}  // namespace

// Every figure the pass rebuilds is recomputed from scratch, so a loaded game is consistent
// after each trader's first pass. The order matters: the company value collects the loans, the
// fleet, the offices and the money before the bonuses read it.
void CTrader::DailyUpdate(uint16_t index) {
    const bool weekly = (g_World.GetTick() >> 8) % kDaysPerWeek == 0;
    ClearStandings();
    if (weekly)
        SettleWeek(index);
    RecountLoans(index);
    RecountFleet();
    AddHoldingsStanding(index);
    m_companyValue = AddWrapped(m_companyValue, m_money);
    if (m_loanBlock != 0 && weekly)
        --m_loanBlock;
    AddStandingBonuses();
    FadeStandings();
    if (g_World.m_day == 1)
        MonthlyRankCheck(index);
    DriftPersonalValues();
}

// The standings are rebuilt each day from what the trader holds.
void CTrader::ClearStandings() {
    std::fill(std::begin(m_standingA), std::end(m_standingA), 0.0f);
    std::fill(std::begin(m_standingB), std::end(m_standingB), 0.0f);
}

// The week's income and costs are settled against the money (which may fall below zero), a
// human trader gets the balance letters, and the weekly sums start again.
void CTrader::SettleWeek(uint16_t index) {
    const int32_t* acc = m_accounts;
    m_weeklyFlag = 0;
    if ((m_experience >> 8) > 200)
        m_experience = static_cast<uint16_t>((200 << 8) | (m_experience & 0xFF));
    AddMoney(static_cast<int64_t>(acc[ACC_RENT_WEEK]) - acc[ACC_OFFICE_WAGES_WEEK] -
             acc[ACC_SHIP_WAGES_WEEK] - acc[ACC_OFFICE_TAX_WEEK] - acc[ACC_WAREHOUSE_RENT_WEEK]);
    if (IsHuman()) {
        if (acc[ACC_SHIP_WAGES_WEEK] >= 1 || acc[ACC_OFFICE_WAGES_WEEK] >= 1)
            PostBalanceLetter(index, kLetterWages, m_homeTown, acc[ACC_SHIP_WAGES_WEEK],
                              acc[ACC_OFFICE_WAGES_WEEK]);
        if (acc[ACC_RENT_WEEK] >= 1 || acc[ACC_WAREHOUSE_RENT_WEEK] >= 1)
            PostBalanceLetter(index, kLetterRents, m_homeTown, acc[ACC_RENT_WEEK],
                              acc[ACC_WAREHOUSE_RENT_WEEK]);
        if (acc[ACC_OFFICE_TAX_WEEK] >= 1)
            PostBalanceLetter(
                index, kLetterTaxBill, m_homeTown,
                AddWrapped(acc[ACC_OFFICE_TAX_WEEK], -static_cast<int64_t>(acc[ACC_HOUSE_TAX_WEEK])),
                acc[ACC_HOUSE_TAX_WEEK]);
    }
    for (Account week : {ACC_OFFICE_WAGES_WEEK, ACC_SHIP_WAGES_WEEK, ACC_RENT_WEEK, ACC_OFFICE_TAX_WEEK,
                         ACC_WAREHOUSE_RENT_WEEK, ACC_HOUSE_TAX_WEEK})
        m_accounts[week] = 0;
}

// The company value starts from the net lending; the debt account is what is borrowed.
void CTrader::RecountLoans(uint16_t index) {
    int32_t net = 0;
    int32_t debt = 0;
    g_EventQueue.SumLoansOfTrader(index, &net, &debt);
    m_companyValue = net;
    m_accounts[ACC_DEBT] = debt;
}

// Fleet figures from every ship of the trader; the usable ones add their cargo and value to
// the company value and their wages to the week. The condition is in per mille, with large
// sums scaled down so the product stays small.
void CTrader::RecountFleet() {
    m_fleetCapacity = 0;
    m_fleetCrew = 0;
    m_usableShips = 0;
    m_shipCount = 0;
    int64_t hullSum = 0;
    int64_t maxHullSum = 0;
    for (uint16_t s : TraderShips(*this)) {
        const CShip* ship = g_Fleet.GetShip(s);
        ++m_shipCount;
        if (ship->m_state == kShipUnderConstruction || ship->m_state == kShipSunk)
            continue;
        ++m_usableShips;
        m_fleetCapacity = AddWrapped(m_fleetCapacity, ship->m_capacity);
        m_fleetCrew = AddWrapped(m_fleetCrew, ship->m_crew);
        hullSum += ship->m_hull;
        maxHullSum += ship->m_maxHull;
        for (int g = kGoodsCount - 1; g >= 0; --g)
            if (ship->m_cargo[g] > 0)
                m_companyValue =
                    AddWrapped(m_companyValue, static_cast<int32_t>(static_cast<float>(ship->m_cargo[g]) *
                                                                    g_GoodBasePrice[g]));
        m_companyValue = AddWrapped(m_companyValue, EstimateShipValue(m_homeTown, s));
        const int32_t wages = ship->GetWages();
        BookToAccount(ACC_SHIP_WAGES_WEEK, wages);
        BookToAccount(ACC_SHIP_WAGES_PERIOD, wages);
    }

    while (maxHullSum > kMaxHullSumBeforeScaling) {
        hullSum /= 10;
        maxHullSum /= 10;
    }
    m_fleetCondition = static_cast<uint16_t>(maxHullSum < 1 ? 1000 : hullSum * 1000 / maxHullSum);
}

// Standing from what the trader holds in each town: the harbour guard ship, the offices'
// tenants and the workers of the offices' businesses. The offices add their value.
void CTrader::AddHoldingsStanding(uint16_t index) {
    for (int t = 0; t < kTownCount; ++t) {
        const CShip* guard = g_Fleet.GetShip(g_Towns[t].m_harbourGuardShip);
        if (guard && guard->IsLive() && guard->m_owner == index) {
            m_standingA[t] += 1.0f;
            m_standingB[t] += 1.0f;
        }
    }
    for (uint16_t k : TraderKontors(*this)) {
        const CKontor& kontor = *g_World.GetKontor(k);
        m_companyValue = AddWrapped(m_companyValue, kontor.GetValue(m_homeTown));
        if (kontor.m_town >= kTownCount)
            continue;
        const int t = kontor.m_town;
        const float rich = kontor.m_tenants[0];
        const float wealthy = kontor.m_tenants[1];
        const float poor = kontor.m_tenants[2];
        m_standingA[t] += poor * 0.003f + wealthy * 0.003f;
        m_standingB[t] += rich * 0.006f + wealthy * 0.003f;
        for (uint16_t b : KontorBusinesses(kontor)) {
            const float gain = static_cast<float>(g_World.GetBusiness(b)->m_workers) * 0.01f;
            m_standingA[t] += gain;
            m_standingB[t] += gain;
        }
    }
}

// Bonuses in every town: fleet and company value, and the spouse's standing; a human
// trader's are scaled by the world's standing factor.
void CTrader::AddStandingBonuses() {
    const float standingFactor = g_World.m_standingFactor;
    const float fleetBonus = std::min(static_cast<float>(m_fleetCapacity) / 100000.0f, 5.0f);
    const float valueBonus = std::min(static_cast<float>(m_companyValue) * 0.00001f, 5.0f);
    float bonusB = fleetBonus + valueBonus;
    float bonusA = 0.0f;
    if (m_spouseTown < kTownCount) {
        bonusA = static_cast<float>(m_spouseStandingA) * 0.5f;
        if (IsHuman())
            bonusA *= standingFactor;
        bonusB += static_cast<float>(m_spouseStandingB) * 0.5f;
    }
    if (IsHuman())
        bonusB *= standingFactor;
    for (int t = 0; t < kTownCount; ++t) {
        m_standingB[t] += bonusB;
        m_standingA[t] += bonusA;
    }
}

// The fading parts fade; the totals add both parts and never show below zero.
void CTrader::FadeStandings() {
    for (int t = 0; t < kTownCount; ++t) {
        m_standingPartsA[t][1] *= 0.99f;
        const float a = m_standingPartsA[t][1] + m_standingPartsA[t][0] + m_standingA[t];
        m_standingA[t] = a >= 0.0f ? a : 0.0f;
        m_standingPartsB[t][1] *= 0.99f;
        const float b = m_standingPartsB[t][1] + m_standingPartsB[t][0] + m_standingB[t];
        m_standingB[t] = b >= 0.0f ? b : 0.0f;
    }
}

// Slow drifts: the day counter, the penalty toward zero, the reputation one point toward
// the target that the home-town rank and the penalty give.
void CTrader::DriftPersonalValues() {
    if (m_dayCounter < 20)
        ++m_dayCounter;
    m_penalty = static_cast<int16_t>(m_penalty < 1 ? m_penalty + 12 : m_penalty - 12);
    int32_t target = m_homeTown < kTownCount ? m_socialRank[m_homeTown] : 0;
    if (target >= 7)
        target = 2 * target - 6;
    const int8_t penaltyPoints = static_cast<int8_t>(static_cast<uint16_t>(m_penalty) >> 8);
    if (penaltyPoints > 0)
        target -= penaltyPoints;
    target = std::clamp(target * 20, -30000, 30000);
    m_reputation = static_cast<int16_t>(m_reputation > target ? m_reputation - 1 : m_reputation + 1);
}

void CTrader::MonthlyRankCheck(uint16_t index) {
    const bool home = m_homeTown < kTownCount;
    const uint8_t oldRank = home ? m_socialRank[m_homeTown] : 0;
    UpdateSocialRanks(index);
    if (!home || !IsHuman())
        return;
    const uint8_t newRank = m_socialRank[m_homeTown];
    if (newRank <= oldRank || newRank >= 6)
        return;

    CMessage letter;
    letter.m_kind = kLetterPromotion;
    letter.m_subKind = m_homeTown;
    letter.SetPayloadU16(0, oldRank);
    letter.SetPayloadU16(2, newRank);
    letter.SetPayloadU16(4, index);
    g_Letters.Post(CMessageList::kToChronicle, letter);

    IVideoParchmentView* parchment = Views().videoParchment;
    if (newRank != 0 && parchment->Exists()) {
        SessionEvents().InterruptForEvent(index, 0, 0, m_homeTown, kNoticeRank, m_homeTown);
        if (index == CurrentSession().m_currentPlayer || IsHotSeatGame()) {
            parchment->Open();
            parchment->Announce(newRank - 1, index, m_homeTown, nullptr, nullptr);
        }
    }

    // The office marker in the town view shows the new rank.
    ILightningView* view = Views().townView;
    if (!view->Exists())
        return;
    const int shown = view->ShownTown();
    if (shown < 0 || shown >= kTownCount)
        return;
    const CKontor* kontor = g_World.FindKontor(index, static_cast<uint16_t>(shown), false);
    if (!kontor)
        return;
    const TownPoint site = g_Towns[shown].m_lotMap.m_points[1];
    const uint32_t key = newRank < 4 ? newRank : (newRank == 4 ? 3 : 4);
    view->PlaceTile(site.row, site.column, kOfficeTileCategory, key, static_cast<uint8_t>(index));
    const int done =
        kontor->GetExtensionLevel() == 0 ? kOfficeBuildDays - kontor->m_buildDays : kOfficeBuildDays;
    view->SetTileOverlay(site.row, site.column, done, kOfficeBuildDays, 0);
}

void CTrader::SeizeGoodsForDebt(int32_t* outstanding, uint16_t debtor, uint8_t town) {
    int32_t& amount = *outstanding;
    int32_t seized = 0;

    // Money first.
    if (m_money >= 1) {
        if (m_money >= amount) {
            AddMoney(-static_cast<int64_t>(amount));
            seized = amount;
            amount = 0;
            PostSeizureLetter(debtor, town, seized, kSeizedMoney, true, kNone16);
            return;
        }
        amount -= m_money;
        seized = m_money;
        m_money = 0;
    }
    if (town >= kTownCount)
        return;
    CTown& place = g_Towns[town];

    // What was taken beyond the debt goes back to the trader.
    auto settle = [&](uint8_t source, uint16_t ship) {
        bool covered = false;
        if (amount <= 0) {
            const int32_t surplus = -amount;
            AddMoney(surplus);
            seized -= surplus;
            amount = 0;
            covered = true;
        }
        if (IsHuman()) {
            PostSeizureLetter(debtor, town, seized, source, covered, ship);
            SessionEvents().InterruptForEvent(debtor, 0, 0, town, kNoticeDistraint, town);
        }
    };

    // Then the office's goods, at what the town would pay for them.
    if (CKontor* kontor = g_World.FindKontor(debtor, town, false)) {
        bool taken = false;
        for (int g = kGoodsCount - 1; g >= 0 && amount >= 1; --g) {
            const int32_t stock = kontor->m_goods.m_stock[g];
            if (stock <= 0)
                continue;
            const int32_t value = g_PriceTable.GetSaleRevenue(g, town, stock);
            amount -= value;
            seized += value;
            place.m_goods.m_stock[g] += stock;
            kontor->m_goods.m_stock[g] = 0;
            taken = true;
        }
        if (taken) {
            settle(kSeizedOffice, kNone16);
            return;
        }
    }

    // Last the cargo of one ship lying in the town; no single seizure reaches 65,000.
    for (uint16_t s : TraderShips(*this)) {
        if (amount < 1)
            break;
        CShip* ship = g_Fleet.GetShip(s);
        if (ship->m_currentTown != town || ship->m_state >= kShipStateInPortLimit)
            continue;
        bool taken = false;
        for (int g = kGoodsCount - 1; g >= 0 && amount >= 1; --g) {
            const int32_t cargo = ship->m_cargo[g];
            if (cargo <= 0)
                continue;
            const int32_t value = g_PriceTable.GetSaleRevenue(g, town, cargo);
            if (static_cast<int64_t>(seized) + value >= kShipSeizureLimit)
                continue;
            amount -= value;
            seized += value;
            place.m_goods.m_stock[g] += cargo;
            ship->m_cargo[g] = 0;
            taken = true;
        }
        if (taken) {
            ship->m_changeFlags |= SHIP_CHANGED_CARGO;
            ship->UpdateLoad();
            settle(kSeizedShip, s);
            return;
        }
    }

    // Only money could be taken.
    if (seized > 0 && IsHuman()) {
        PostSeizureLetter(debtor, town, seized, kSeizedMoney, false, kNone16);
        SessionEvents().InterruptForEvent(debtor, 0, 0, town, kNoticeDistraint, town);
    }
}
