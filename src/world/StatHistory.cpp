/*
 * Keeps statistics of the towns and traders by day, week, month and year, and saves and loads
 * them. CStatHistory::DailySample drives it: it takes the day's town snapshot, averages days into
 * weeks and months and months into years, then has the trader histories do the same with their own
 * samples. Taking a sample also sets counters of the towns and traders back to 0, so it must
 * happen once a day. The town rings for weeks and months keep the newest entry in front, while the
 * daily ring and the trader rings go round by a position.
 */
#include "world/StatHistory.h"

#include <algorithm>
#include <memory>
#include <new>

#include "common/ByteIO.h"
#include "common/GameTime.h"
#include "common/MessageSink.h"
#include "common/SimMath.h"
#include "fleet/Fleet.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"
#include "world/WorldChains.h"

CStatHistory g_StatHistory;

namespace {

// Players and competitors have the trader indexes from here on.
constexpr uint32_t kFirstPlayerTrader = 20;
constexpr int32_t kMonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

int32_t AddSat(int32_t a, int32_t b) { return SimClamp32(int64_t{a} + b); }
int16_t AddSat16(int16_t a, int16_t b) {
    return static_cast<int16_t>(std::clamp<int32_t>(int32_t{a} + b, INT16_MIN, INT16_MAX));
}
uint16_t AddSatU16(uint16_t a, uint16_t b) {
    return static_cast<uint16_t>(std::min<uint32_t>(uint32_t{a} + b, UINT16_MAX));
}

template <class T, size_t N> void AddArray(T (&into)[N], const T (&from)[N]) {
    for (size_t i = 0; i < N; ++i)
        into[i] = AddSat(into[i], from[i]);
}

using fields::Member;
using fields::Wire;
using Snap = CTownStatSnapshot;
using Samp = CTraderStatSample;

const fields::Field<Snap> kSnapshotLayout[] = {
    Member<&Snap::m_demand>(Wire::I32),         Member<&Snap::m_production>(Wire::I32),
    Member<&Snap::m_stock>(Wire::I32),          Member<&Snap::m_tradeBalance>(Wire::I32),
    Member<&Snap::m_averageOutflow>(Wire::I32), Member<&Snap::m_citizens>(Wire::I32),
    Member<&Snap::m_satisfaction>(Wire::I16),   Member<&Snap::m_shipCounter>(Wire::U16),
    Member<&Snap::m_stateFlags>(Wire::U32),
};

// Samples before the f32 sums kept the fleet crew in the low half of a word and the standings'
// sum, as a whole number, in its high half.
void WriteCrewWord(const Samp& s, ByteWriter& out, uint32_t) {
    out.U16(static_cast<uint16_t>(s.m_fleetCrew));
    out.U16(static_cast<uint16_t>(std::clamp(s.m_standingSum, 0.0f, 65535.0f)));
}
void ReadCrewWord(Samp& s, ByteReader& in, uint32_t) {
    s.m_fleetCrew = in.U16();
    s.m_standingSum = static_cast<float>(in.U16());
}
uint32_t CrewWordSize(const Samp*, uint32_t) { return 4; }
constexpr fields::Hooks<Samp> kCrewWord = {&WriteCrewWord, &ReadCrewWord, &CrewWordSize};

// A member listed twice has one form until a version and another since it, so a given version uses
// one of the two. The order and types are the file format: a changed entry needs its own version
// with Until and Since, or older files are read wrongly.
const fields::Field<Samp> kSampleLayout[] = {
    Member<&Samp::m_companyValue>(Wire::I32).Until(kStatVersionFloatMoney),
    Member<&Samp::m_companyValue>(Wire::F32).Since(kStatVersionFloatMoney),
    Member<&Samp::m_money>(Wire::I32).Until(kStatVersionFloatMoney),
    Member<&Samp::m_money>(Wire::F32).Since(kStatVersionFloatMoney),
    Member<&Samp::m_officeWages>(Wire::I32),
    Member<&Samp::m_shipWages>(Wire::I32),
    Member<&Samp::m_debt>(Wire::I32).Until(kStatVersionFloatSums),
    Member<&Samp::m_debt>(Wire::F32).Since(kStatVersionFloatSums),
    Member<&Samp::m_sales>(Wire::I32).Until(kStatVersionFloatSums),
    Member<&Samp::m_sales>(Wire::F32).Since(kStatVersionFloatSums),
    Member<&Samp::m_purchases>(Wire::I32).Until(kStatVersionFloatSums),
    Member<&Samp::m_purchases>(Wire::F32).Since(kStatVersionFloatSums),
    Member<&Samp::m_sums>(Wire::I32),
    Member<&Samp::m_produced>(Wire::I32).Until(kStatVersionFloatSums),
    Member<&Samp::m_produced>(Wire::F32).Since(kStatVersionFloatSums),
    Member<&Samp::m_producedValue>(Wire::I32).Until(kStatVersionFloatSums),
    Member<&Samp::m_producedValue>(Wire::F32).Since(kStatVersionFloatSums),
    Member<&Samp::m_fleetCapacity>(Wire::I32),
    Member<&Samp::m_usableShips>(Wire::U16),
    Member<&Samp::m_productionBuildings>(Wire::U16),
    Member<&Samp::m_houses>(Wire::U16),
    Member<&Samp::m_offices>(Wire::U16),
    Member<&Samp::m_officeStaff>(Wire::I32),
    fields::Custom<Samp>(kCrewWord).Until(kStatVersionFloatSums),
    Member<&Samp::m_fleetCrew>(Wire::I32).Since(kStatVersionFloatSums),
    Member<&Samp::m_standingA>(Wire::F32),
    Member<&Samp::m_standingB>(Wire::F32),
    Member<&Samp::m_standingSum>(Wire::F32).Since(kStatVersionFloatSums),
};

// The smallest trader history on file of the version: its header and 80 samples.
uint64_t MinHistorySize(uint32_t version) {
    // The 8 bytes are the header that CTraderHistory::Save writes: 2 + 2 + 1 + 1 + 2. Years are
    // left out, so this is a lower bound, good for refusing a count of histories before one is
    // read.
    return 8 + uint64_t{CTraderHistory::kDays + 2 * CTraderHistory::kRing} * Samp::SizeForVersion(version);
}

}  // namespace

// The double modulo also takes months outside 0..11: 14 gives entry 2 with 31 days, and -1 gives
// entry 11. February has 28 days in each year.
int32_t MonthLength(int month) { return kMonthLengths[((month % 12) + 12) % 12]; }

// --- the town snapshot ---

fields::Layout<Snap> CTownStatSnapshot::SaveLayout() { return kSnapshotLayout; }

// Reads the towns' figures and closes two of them: the trade balance and the ship counter go back
// to 0, so a second call on the same day would record 0 for both.
void CTownStatSnapshot::Take() {
    for (int t = 0; t < kTownCount; ++t) {
        CTown& town = g_Towns[t];
        for (int g = 0; g < kGoodsCount; ++g) {
            int64_t demand = int64_t{town.m_demandToday[g]} + town.m_goods.m_usedToday[g];
            int64_t produced = town.m_goods.m_producedToday[g];
            for (uint16_t k : TownKontors(town)) {
                const CKontor& office = *g_World.GetKontor(k);
                demand += office.m_goods.m_usedToday[g];
                produced += office.m_goods.m_producedToday[g];
            }
            m_demand[t][g] = SimClamp32(demand);
            m_production[t][g] = SimClamp32(produced);
            m_stock[t][g] = town.m_goods.m_stock[g];
            m_tradeBalance[t][g] = town.m_tradeBalance[g];
            m_averageOutflow[t][g] = town.m_averageOutflow[g];
            town.m_tradeBalance[g] = 0;
        }
        for (int c = 0; c < 4; ++c) {
            m_citizens[t][c] = town.m_citizens[c];
            m_satisfaction[t][c][0] = town.m_satisfaction[c];
            m_satisfaction[t][c][1] = town.m_satisfactionTarget[c];
        }
        m_shipCounter[t] = town.m_shipCounter;
        town.m_shipCounter = 0;
        m_stateFlags[t] = town.m_stateFlags;
    }
}

// Builds running sums that stop at the limits of their types, for Divide to turn into averages.
// The state flags are joined with OR, so a state seen in one snapshot marks the whole period.
void CTownStatSnapshot::Add(const CTownStatSnapshot& other) {
    for (int t = 0; t < kTownCount; ++t) {
        AddArray(m_demand[t], other.m_demand[t]);
        AddArray(m_production[t], other.m_production[t]);
        AddArray(m_stock[t], other.m_stock[t]);
        AddArray(m_tradeBalance[t], other.m_tradeBalance[t]);
        AddArray(m_averageOutflow[t], other.m_averageOutflow[t]);
        AddArray(m_citizens[t], other.m_citizens[t]);
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 2; ++k)
                m_satisfaction[t][c][k] = AddSat16(m_satisfaction[t][c][k], other.m_satisfaction[t][c][k]);
        m_shipCounter[t] = AddSatU16(m_shipCounter[t], other.m_shipCounter[t]);
        m_stateFlags[t] |= other.m_stateFlags[t];
    }
}

// Turns the sums of n snapshots into averages, cut towards 0. m_shipCounter is not divided and so
// stays the total of the period, also when months are joined into a year. An n below 1 changes
// nothing.
void CTownStatSnapshot::Divide(int32_t n) {
    if (n < 1)
        return;
    for (int t = 0; t < kTownCount; ++t) {
        for (int g = 0; g < kGoodsCount; ++g) {
            m_demand[t][g] /= n;
            m_production[t][g] /= n;
            m_stock[t][g] /= n;
            m_tradeBalance[t][g] /= n;
            m_averageOutflow[t][g] /= n;
        }
        for (int c = 0; c < 4; ++c) {
            m_citizens[t][c] /= n;
            for (int k = 0; k < 2; ++k)
                m_satisfaction[t][c][k] = static_cast<int16_t>(m_satisfaction[t][c][k] / n);
        }
        // Winter and ice both seen in the period: neither counts for the average.
        if ((m_stateFlags[t] & 6u) == 6u)
            m_stateFlags[t] &= ~7u;
    }
}

void CTownStatSnapshot::Save(ByteWriter& out) const { fields::Write<Snap>(kSnapshotLayout, *this, out, 0); }

void CTownStatSnapshot::Load(ByteReader& in) { fields::Read<Snap>(kSnapshotLayout, *this, in, 0); }

// --- the trader sample ---

fields::Layout<Samp> CTraderStatSample::SaveLayout() { return kSampleLayout; }

uint32_t CTraderStatSample::SizeForVersion(uint32_t version) {
    return fields::SizeOf<Samp>(kSampleLayout, version);
}

// Reads the trader's state and empties the accounts it has read, so their figures cover the time
// since the last call, whether that came from Init or from Sample. Clearing first means that an
// index without a trader leaves an empty sample, not the slot's old contents.
void CTraderStatSample::Take(uint16_t index) {
    Clear();
    CTrader* trader = g_World.GetTrader(index);
    if (!trader)
        return;
    CTrader& tr = *trader;
    int32_t* acc = tr.m_accounts;
    m_companyValue = static_cast<float>(tr.m_companyValue);
    m_money = tr.m_money < 1 ? 0.0f : static_cast<float>(static_cast<int32_t>(tr.m_money));
    m_officeWages = acc[CTrader::ACC_OFFICE_WAGES_PERIOD];
    m_shipWages = acc[CTrader::ACC_SHIP_WAGES_PERIOD];
    m_debt = static_cast<float>(acc[CTrader::ACC_DEBT]);
    m_sales = static_cast<float>(acc[CTrader::ACC_SALES]);
    m_purchases = static_cast<float>(acc[CTrader::ACC_PURCHASES]);
    // An account read here must also stand in the list that is set to 0 below, or its amount would
    // be counted again in the next sample.
    m_sums[kOfficeTax] = acc[CTrader::ACC_OFFICE_TAX_PERIOD];
    m_sums[kRent] = acc[CTrader::ACC_RENT_PERIOD];
    m_sums[kRepairs] = acc[CTrader::ACC_REPAIRS];
    m_sums[kBuilding] = acc[CTrader::ACC_BUILDING];
    m_sums[kShipyard] = acc[CTrader::ACC_SHIPYARD];
    m_sums[kServicePay] = acc[CTrader::ACC_SERVICE_PAY];
    m_sums[kOtherIncome] = acc[CTrader::ACC_OTHER_INCOME];
    m_sums[kOtherExpenses] = acc[CTrader::ACC_OTHER_EXPENSES];
    m_sums[kAutoSales] = acc[CTrader::ACC_AUTO_SALES];
    m_sums[kAutoPurchases] = acc[CTrader::ACC_AUTO_PURCHASES];
    m_sums[kWarehouseRent] = acc[CTrader::ACC_WAREHOUSE_RENT_PERIOD];
    // The period closes: what was read starts again from 0.
    for (CTrader::Account a :
         {CTrader::ACC_OFFICE_WAGES_PERIOD, CTrader::ACC_RENT_PERIOD, CTrader::ACC_SHIP_WAGES_PERIOD,
          CTrader::ACC_DEBT, CTrader::ACC_SALES, CTrader::ACC_PURCHASES, CTrader::ACC_OFFICE_TAX_PERIOD,
          CTrader::ACC_REPAIRS, CTrader::ACC_AUTO_SALES, CTrader::ACC_AUTO_PURCHASES,
          CTrader::ACC_OTHER_INCOME, CTrader::ACC_OTHER_EXPENSES, CTrader::ACC_BUILDING,
          CTrader::ACC_SHIPYARD, CTrader::ACC_SERVICE_PAY, CTrader::ACC_WAREHOUSE_RENT_PERIOD})
        acc[a] = 0;

    m_fleetCapacity = tr.m_fleetCapacity;
    m_usableShips = tr.m_usableShips;
    m_fleetCrew = tr.m_fleetCrew;
    // An administrator index below the captain capacity counts as one more person of staff, next
    // to the workers of the office's businesses.
    const uint32_t captains = g_Fleet.GetCaptainCapacity();
    uint32_t offices = 0, buildings = 0, houses = 0;
    int64_t staff = 0;
    for (uint16_t k : TraderKontors(tr)) {
        const CKontor& office = *g_World.GetKontor(k);
        ++offices;
        buildings += office.m_productionBuildings;
        houses += office.m_houses;
        if (office.m_administrator < captains)
            ++staff;
        for (uint16_t b : KontorBusinesses(office))
            staff += g_World.GetBusiness(b)->m_workers;
        for (int g = 0; g < kGoodsCount; ++g) {
            const int32_t amount = office.m_goods.m_producedToday[g];
            if (amount > 0) {
                m_produced += static_cast<float>(amount);
                m_producedValue += static_cast<float>(amount) * g_GoodBasePrice[g];
            }
        }
    }
    m_offices = static_cast<uint16_t>(std::min<uint32_t>(offices, UINT16_MAX));
    m_productionBuildings = static_cast<uint16_t>(std::min<uint32_t>(buildings, UINT16_MAX));
    m_houses = static_cast<uint16_t>(std::min<uint32_t>(houses, UINT16_MAX));
    m_officeStaff = SimClamp32(staff);
    for (int t = 0; t < kTownCount; ++t) {
        m_standingA[t] = tr.m_standingA[t];
        m_standingB[t] = tr.m_standingB[t];
        m_standingSum += tr.m_standingA[t] + tr.m_standingB[t];
    }
}

void CTraderStatSample::Add(const CTraderStatSample& other, int32_t n) {
    m_companyValue += other.m_companyValue;
    m_money += other.m_money;
    m_officeWages = AddSat(m_officeWages, other.m_officeWages);
    m_shipWages = AddSat(m_shipWages, other.m_shipWages);
    m_debt += other.m_debt;
    m_sales += other.m_sales;
    m_purchases += other.m_purchases;
    AddArray(m_sums, other.m_sums);
    m_produced += other.m_produced;
    m_producedValue += other.m_producedValue;
    // The capacity is divided before it is added, which keeps the sum of a long period away from
    // the 32-bit limit, and Average therefore leaves this field alone. Each share loses its
    // fraction: seven days of 100 give 7 * 14 = 98. An n of 0 or less adds the capacity whole.
    m_fleetCapacity = AddSat(m_fleetCapacity, n > 0 ? other.m_fleetCapacity / n : other.m_fleetCapacity);
    m_usableShips = AddSatU16(m_usableShips, other.m_usableShips);
    m_productionBuildings = AddSatU16(m_productionBuildings, other.m_productionBuildings);
    m_houses = AddSatU16(m_houses, other.m_houses);
    m_offices = AddSatU16(m_offices, other.m_offices);
    m_officeStaff = AddSat(m_officeStaff, other.m_officeStaff);
    m_fleetCrew = AddSat(m_fleetCrew, other.m_fleetCrew);
    for (int t = 0; t < kTownCount; ++t) {
        m_standingA[t] += other.m_standingA[t];
        m_standingB[t] += other.m_standingB[t];
    }
    m_standingSum += other.m_standingSum;
}

// Averages the figures that describe a state, such as money, standing, staff and ships. Wages,
// sales, purchases and m_sums are not touched and stay totals of the period, so a year made from
// months holds the year's totals.
void CTraderStatSample::Average(int32_t n) {
    if (n < 1)
        return;
    const float x = 1.0f / static_cast<float>(n);
    m_companyValue *= x;
    m_money *= x;
    m_debt *= x;
    m_produced *= x;
    m_producedValue *= x;
    for (int t = 0; t < kTownCount; ++t) {
        m_standingA[t] *= x;
        m_standingB[t] *= x;
    }
    m_standingSum *= x;
    // Adding half of n first rounds to the nearest whole number: with n 7, a sum of 18 gives 21 /
    // 7 = 3 and a sum of 17 gives 20 / 7 = 2.
    const int64_t half = n / 2;
    auto rounded = [&](int64_t v) { return (v + half) / n; };
    m_officeStaff = SimClamp32(rounded(m_officeStaff));
    m_fleetCrew = SimClamp32(rounded(m_fleetCrew));
    m_usableShips = static_cast<uint16_t>(rounded(m_usableShips));
    m_productionBuildings = static_cast<uint16_t>(rounded(m_productionBuildings));
    m_houses = static_cast<uint16_t>(rounded(m_houses));
    m_offices = static_cast<uint16_t>(rounded(m_offices));
}

void CTraderStatSample::Save(ByteWriter& out) const {
    fields::Write<Samp>(kSampleLayout, *this, out, kStatVersion);
}

void CTraderStatSample::Load(ByteReader& in, uint32_t version) {
    fields::Read<Samp>(kSampleLayout, *this, in, version);
}

// --- a trader's history ---

void CTraderHistory::Init(uint16_t trader) {
    m_trader = trader;
    m_dailyPos = 0;
    m_weeklyPos = 0;
    m_monthlyPos = 0;
    m_yearly.clear();
    // One sample fills the three rings, so the first averages are made from real figures instead
    // of zeros. It is taken once and copied because Take empties the accounts, and a second call
    // would find them at 0.
    m_daily[0].Take(trader);
    for (int i = 1; i < kDays; ++i)
        m_daily[i] = m_daily[0];
    m_weekly.fill(m_daily[0]);
    m_monthly.fill(m_daily[0]);
}

void CTraderHistory::Sample(bool weekly, bool monthly, bool yearly, int32_t monthLength) {
    // The mask stands in for a modulo and needs kDays to be a power of two. The same holds in
    // lastDays, where a negative m_dailyPos - i wraps to the end of the ring.
    m_dailyPos = static_cast<uint16_t>((m_dailyPos + 1) & (kDays - 1));
    m_daily[m_dailyPos].Take(m_trader);
    // The last n daily samples, each slot's link leading to the one before it.
    auto lastDays = [this](CTraderStatSample& into, int32_t n) {
        // The slot still holds the sample of the ring's last round, so it is cleared before the
        // sums start. n must not exceed kDays, or days would be counted twice.
        into.Clear();
        for (int32_t i = 0; i < n; ++i)
            into.Add(m_daily[(m_dailyPos - i) & (kDays - 1)], n);
        into.Average(n);
    };
    if (weekly) {
        m_weeklyPos = static_cast<uint8_t>(m_weeklyPos + 1 < kRing ? m_weeklyPos + 1 : 0);
        lastDays(m_weekly[m_weeklyPos], 7);
    }
    if (monthly) {
        m_monthlyPos = static_cast<uint8_t>(m_monthlyPos + 1 < kRing ? m_monthlyPos + 1 : 0);
        lastDays(m_monthly[m_monthlyPos], monthLength);
    }
    if (yearly) {
        // A year that cannot be had is left out.
        try {
            CTraderStatSample year;
            // Goes back from the month just closed, so a yearly call has to be a monthly one too,
            // with the month done first. Adding kRing keeps the index from going negative:
            // position 2 and i 5 give kRing - 3.
            for (int i = 0; i < 12; ++i)
                year.Add(m_monthly[(m_monthlyPos - i + kRing) % kRing], 12);
            year.Average(12);
            // The newest year stands in front. Save writes in this order and Load appends, which
            // keeps it.
            m_yearly.push_front(year);
        } catch (const std::bad_alloc&) {
        }
    }
}

uint32_t CTraderHistory::GetSaveSize() const {
    return static_cast<uint32_t>((m_yearly.size() + kDays + 2 * kRing) * Samp::SizeForVersion(kStatVersion) +
                                 8);
}

void CTraderHistory::Save(ByteWriter& out) const {
    const size_t years = std::min<size_t>(m_yearly.size(), UINT16_MAX);
    out.U16(m_trader);
    out.U16(m_dailyPos);
    out.U8(m_weeklyPos);
    out.U8(m_monthlyPos);
    out.U16(static_cast<uint16_t>(years));
    for (const CTraderStatSample& s : m_daily)
        s.Save(out);
    for (const CTraderStatSample& s : m_weekly)
        s.Save(out);
    for (const CTraderStatSample& s : m_monthly)
        s.Save(out);
    size_t n = 0;
    for (auto it = m_yearly.begin(); n < years; ++it, ++n)
        it->Save(out);
}

bool CTraderHistory::Load(ByteReader& in, uint32_t version) {
    m_trader = in.U16();
    m_dailyPos = in.U16();
    m_weeklyPos = in.U8();
    m_monthlyPos = in.U8();
    const uint16_t years = in.U16();
    if (in.Failed())
        return false;
    if (m_trader >= 256 || m_dailyPos >= kDays || m_weeklyPos >= kRing || m_monthlyPos >= kRing) {
        in.Fail("a trader history's trader or ring position is out of range");
        return false;
    }
    const uint32_t sampleSize = Samp::SizeForVersion(version);
    // Asks for room for the samples before the loops start, so a wrong year count is refused
    // before the list grows. The sample size is that of the file's version, which can differ from
    // the one Save writes.
    if (!in.NeedRecords(uint64_t{years} + kDays + 2 * kRing, sampleSize)) {
        in.Fail("a trader history holds more samples than the file");
        return false;
    }
    for (CTraderStatSample& s : m_daily)
        s.Load(in, version);
    for (CTraderStatSample& s : m_weekly)
        s.Load(in, version);
    for (CTraderStatSample& s : m_monthly)
        s.Load(in, version);
    m_yearly.clear();
    for (uint32_t i = 0; i < years && in.Ok(); ++i) {
        CTraderStatSample s;
        // Read outside the try, so the input moves on by one sample even when keeping it fails,
        // and the next year is still found in its place.
        s.Load(in, version);
        // A year that cannot be had is passed over in the input.
        try {
            m_yearly.push_back(s);
        } catch (const std::bad_alloc&) {
        }
    }
    return in.Ok();
}

// --- the history ---

CStatHistory::CStatHistory() : m_daily(kDays), m_weekly(kRing), m_monthly(kRing) {}

void CStatHistory::Clear() {
    m_daysSampled = 0;
    m_weeksSampled = 0;
    m_monthsSampled = 0;
    m_dailySlot = kDays - 1;
    m_yearsAdded = 0;
    m_yearlyListed = 0;
    m_historiesListed = 0;
    std::fill(std::begin(m_newData), std::end(m_newData), 0);
    for (auto* ring : {&m_daily, &m_weekly, &m_monthly})
        for (CTownStatSnapshot& s : *ring)
            s.Clear();
    m_yearly.clear();
    m_traders.clear();
}

void CStatHistory::ClearForLackOfMemory(const char* what) {
    Clear();
    ReportMessage(std::string("The statistics history was cleared: no memory for ") + what);
}

// Gives a new game a past made of its first day: one snapshot is copied into each daily slot, and
// the weeks and months average those equal days. Take runs once, as it resets town counters. The
// sampled counts start at 1 although the rings are already full.
void CStatHistory::InitNewGame() {
    m_daysSampled = 1;
    m_weeksSampled = 1;
    m_monthsSampled = 1;
    m_daily[0].Take();
    for (int i = 1; i < kDays; ++i)
        m_daily[i] = m_daily[0];
    auto firstDays = [this](CTownStatSnapshot& into, int n) {
        into.Clear();
        for (int i = 0; i < n; ++i)
            into.Add(m_daily[i]);
        into.Divide(n);
    };
    firstDays(m_weekly[0], 7);
    for (int i = 1; i < kRing; ++i)
        m_weekly[i] = m_weekly[0];
    for (int k = 0; k < 12; ++k)
        firstDays(m_monthly[k], MonthLength(k));
    for (int k = 12; k < kRing; ++k)
        m_monthly[k] = m_monthly[k - 12];
}

// Averages the n newest days, stepping back from m_dailySlot and wrapping at the start of the ring
// through the mask. n may be kDays at most; callers pass 7 or the length of a month.
void CStatHistory::AverageDays(CTownStatSnapshot& into, int n) const {
    into.Clear();
    for (int i = 0; i < n; ++i)
        into.Add(m_daily[(m_dailySlot - i) & (kDays - 1)]);
    into.Divide(n);
}

void CStatHistory::MoveUp(std::vector<CTownStatSnapshot>& ring) {
    // Works from the back so that no snapshot is overwritten before it has moved; the oldest drops
    // out. Slot 0 is left for the caller to fill, and AverageDays clears it first.
    std::move_backward(ring.begin(), ring.end() - 1, ring.end());
}

// The order matters: the day's snapshot must be in the daily ring before month and week average
// it, the month must be in m_monthly[0] before the year is summed, and the trader histories come
// last because they need the flags found on the way.
void CStatHistory::DailySample() {
    const uint32_t d = g_World.GetTick() / kTicksPerDay;
    m_dailySlot = static_cast<uint16_t>(d & (kDays - 1));
    m_daily[m_dailySlot].Take();
    m_daysSampled = static_cast<uint16_t>(std::min(m_daysSampled + 1, kDays));

    bool monthly = false, yearly = false;
    // MonthLength works modulo 12, so + 11 is one month back without going below 0: an m_month of
    // 0 gives entry 11 with 31 days.
    const int32_t monthLength = MonthLength(g_World.m_month + 11);
    if (g_World.m_day == 1) {
        monthly = true;
        MoveUp(m_monthly);
        AverageDays(m_monthly[0], monthLength);
        m_monthsSampled = static_cast<uint8_t>(std::min(m_monthsSampled + 1, kRing));
        // The year is summed from the twelve newest months, the one just closed included. The size
        // test keeps the number of years within the 16 bits it has on file.
        if (g_World.m_dayOfYear == 0 && m_yearly.size() < UINT16_MAX) {
            try {
                CTownStatSnapshot& year = m_yearly.emplace_front();
                for (int k = 0; k < 12; ++k)
                    year.Add(m_monthly[k]);
                year.Divide(12);
                ++m_yearsAdded;
                m_yearlyListed = static_cast<uint16_t>(m_yearly.size());
                // Set last, once the town year is in the list. When there is no memory for it,
                // yearly stays false and the trader histories add no year either.
                yearly = true;
            } catch (const std::bad_alloc&) {
                // A year that cannot be had is left out.
            }
        }
    }
    // The town week closes when d % 7 is 6 and so averages the days 0 to 6 of the seven. The
    // trader histories close theirs a day later, when d % 7 is 0, and m_newData[1] follows that
    // later day.
    if (d % 7 == 6) {
        MoveUp(m_weekly);
        AverageDays(m_weekly[0], 7);
        m_weeksSampled = static_cast<uint8_t>(std::min(m_weeksSampled + 1, kRing));
    }
    if (m_traders.empty()) {
        // Runs downwards because GetTraderHistory puts a new history in front, which leaves the
        // list in rising order. With 23 traders it makes 22, 21 and 20, with 20 or fewer none.
        // When one cannot be made, the statistics have just been cleared and the day's work ends.
        for (uint32_t t = g_World.GetTraderCount(); t-- > kFirstPlayerTrader;)
            if (!GetTraderHistory(static_cast<uint16_t>(t)))
                return;
    }
    const bool weekly = d % 7 == 0;
    // A history, for example one from a loaded file, can name an index that has no trader now. It
    // is kept but takes no samples.
    for (CTraderHistory& history : m_traders)
        if (history.m_trader < g_World.GetTraderCount())
            history.Sample(weekly, monthly, yearly, monthLength);
    // Flags are only raised here and Clear lowers them, so one that is up survives the days that
    // bring no new week, month or year.
    m_newData[0] = 1;
    m_newData[1] |= weekly ? 1 : 0;
    m_newData[2] |= monthly ? 1 : 0;
    m_newData[3] |= yearly ? 1 : 0;
}

// Finds the trader's history or makes one from the trader's present state. A null result means
// that memory ran out and the whole history, towns included, has been cleared, so pointers from
// earlier calls are no longer valid.
CTraderHistory* CStatHistory::GetTraderHistory(uint16_t trader) {
    for (CTraderHistory& history : m_traders)
        if (history.m_trader == trader)
            return &history;
    try {
        CTraderHistory& history = m_traders.emplace_front();
        history.Init(trader);
        m_historiesListed = static_cast<uint16_t>(std::min<size_t>(m_traders.size(), UINT16_MAX));
        return &history;
    } catch (const std::bad_alloc&) {
        ClearForLackOfMemory("a trader's history");
        return nullptr;
    }
}

uint16_t CStatHistory::CountSnapshots() {
    m_yearlyListed = static_cast<uint16_t>(std::min<size_t>(m_yearly.size(), UINT16_MAX));
    return m_yearlyListed;
}

uint32_t CStatHistory::GetSaveSize() {
    CountSnapshots();
    m_historiesListed = static_cast<uint16_t>(std::min<size_t>(m_traders.size(), UINT16_MAX));
    // Has to match what Save writes: the header, the town rings and years, the trader histories
    // added below, and 8 bytes for the end mark and the length. The two counts are refreshed first
    // because they can lag behind the lists.
    uint32_t size = CTownStatSnapshot::kSaveSize * (m_yearlyListed + kDays + 2 * kRing) + kHeaderSize + 8;
    size_t n = 0;
    for (auto it = m_traders.begin(); n < m_historiesListed; ++it, ++n)
        size += it->GetSaveSize();
    return size;
}

void CStatHistory::Save(ByteWriter& out) const {
    const size_t start = out.Pos();
    const size_t years = std::min<size_t>(m_yearly.size(), UINT16_MAX);
    const size_t histories = std::min<size_t>(m_traders.size(), UINT16_MAX);
    out.U32(kMagic | kStatVersion);
    out.U16(m_daysSampled);
    out.U8(m_weeksSampled);
    out.U8(m_monthsSampled);
    out.U16(m_dailySlot);
    out.U16(m_yearsAdded);
    out.U16(static_cast<uint16_t>(years));
    out.U16(static_cast<uint16_t>(histories));
    for (const auto* ring : {&m_daily, &m_weekly, &m_monthly})
        for (const CTownStatSnapshot& s : *ring)
            s.Save(out);
    size_t n = 0;
    for (auto it = m_yearly.begin(); n < years; ++it, ++n)
        it->Save(out);
    n = 0;
    for (auto it = m_traders.begin(); n < histories; ++it, ++n)
        it->Save(out);
    // Measured before the end mark is written, so it covers the header up to the last history but
    // neither of the two closing words. Load has to measure at the same point.
    const size_t length = out.Pos() - start;
    out.U32(kTrailer);
    out.U32(static_cast<uint32_t>(length));
}

bool CStatHistory::Load(ByteReader& in, std::string* why) {
    // Leaves the object empty instead of half filled. The reader's own reason goes to the caller
    // when there is one, otherwise the reason given here.
    auto fail = [&](const char* reason) {
        in.Fail(reason);
        if (why)
            *why = in.Why() ? in.Why() : reason;
        Clear();
        return false;
    };
    const size_t start = in.Pos();
    // Save joins the mark and the version with OR, so the subtraction gives the version back only
    // as long as the two share no bits.
    const uint32_t version = in.U32() - kMagic;
    if (in.Failed())
        return fail("the body ends before its header");
    if (version <= 7)
        return fail("the body's version is 7 or older");
    m_daysSampled = in.U16();
    m_weeksSampled = in.U8();
    m_monthsSampled = in.U8();
    m_dailySlot = in.U16();
    m_yearsAdded = in.U16();
    const uint16_t years = in.U16();
    const uint16_t histories = in.U16();
    if (in.Failed())
        return fail("the body ends before its header");
    if (m_daysSampled > kDays || m_weeksSampled > kRing || m_monthsSampled > kRing || m_dailySlot >= kDays)
        return fail("a count of the header is out of range");
    if (!in.NeedRecords(uint64_t{years} + kDays + 2 * kRing, CTownStatSnapshot::kSaveSize))
        return fail("the body holds fewer snapshots than its header counts");
    for (auto* ring : {&m_daily, &m_weekly, &m_monthly})
        for (CTownStatSnapshot& s : *ring)
            s.Load(in);
    m_yearly.clear();
    for (uint32_t i = 0; i < years && in.Ok(); ++i) {
        CTownStatSnapshot s;
        s.Load(in);
        // A year that cannot be had is passed over in the input.
        try {
            m_yearly.push_back(s);
        } catch (const std::bad_alloc&) {
        }
    }
    m_yearlyListed = static_cast<uint16_t>(m_yearly.size());
    if (!in.NeedRecords(histories, MinHistorySize(version)))
        return fail("the body holds fewer trader histories than its header counts");
    m_traders.clear();
    for (uint32_t i = 0; i < histories; ++i) {
        CTraderHistory* history = nullptr;
        try {
            // Appended, to keep the order on file, whereas GetTraderHistory adds in front.
            history = &m_traders.emplace_back();
        } catch (const std::bad_alloc&) {
            return fail("no memory for a trader history");
        }
        if (!history->Load(in, version))
            return fail("a trader history is damaged");
    }
    m_historiesListed = static_cast<uint16_t>(m_traders.size());
    const size_t length = in.Pos() - start;
    const uint32_t trailer = in.U32();
    const uint32_t storedLength = in.U32();
    if (in.Failed() || trailer != kTrailer)
        return fail("the body's end mark is missing");
    // Compares the bytes read with the bytes written, which shows whether the layouts of this
    // version took as much input as Save had put out.
    if (storedLength != length)
        return fail("the body's length does not match");
    return true;
}

std::vector<uint8_t> CStatHistory::SaveImage() const {
    std::vector<uint8_t> image;
    ByteWriter out(image);
    Save(out);
    return image;
}

void CStatHistory::LoadImage(const std::vector<uint8_t>& image, const std::string& what) {
    std::string why;
    try {
        // Loads into a separate object, so this one is replaced only by a complete history. On
        // failure its former contents go as well: it is cleared and the reason is reported.
        auto fresh = std::make_unique<CStatHistory>();
        ByteReader in(image);
        if (fresh->Load(in, &why)) {
            *this = std::move(*fresh);
            return;
        }
    } catch (const std::bad_alloc&) {
        why = "no memory for the history";
    }
    Clear();
    ReportMessage("The statistics history of " + what + " was not loaded and starts empty: " + why);
}
