// The council block of the town record: its reset and save layout, the drawing of the built-in
// members, the seats and the readers the town hall, the bath house and the elections use.
#include <algorithm>
#include <climits>

#include "common/ByteIO.h"
#include "common/Random.h"
#include "common/SaveVersions.h"
#include "fleet/EventQueue.h"
#include "world/NameGenerator.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

// Built-in members count down from 255 (255 is member 0, 252 is member 3), so this test separates
// them from traders only while the trader count is at most 252.
bool IsTraderByte(uint8_t value) { return value < g_World.GetTraderCount(); }

uint32_t CountOccupiedSeats() {
    uint32_t seats = 0;
    // 255 marks an empty seat and is skipped before the range test, which would accept it with
    // more than 255 traders.
    for (const CTown& town : g_Towns)
        for (uint8_t seat : town.m_council.m_seats)
            if (seat != 255 && IsTraderByte(seat))
                ++seats;
    return seats;
}

// The mayor byte has to be set before the ranks are laid out, because ResetCouncilRanks reads it.
// Names, seats and rank levels keep their values here.
void CTown::ResetCouncil() {
    TownCouncil& c = m_council;
    c.m_surchargeGood = 255;
    c.m_mayor = 255;
    c.m_spare = 255;
    c.m_terms = 0;
    // Mayor byte 255 names built-in member 0 while the trader count leaves 255 free.
    ResetCouncilRanks();
}

namespace {
using Co = TownCouncil;
using fields::Member;
using fields::Wire;

// Read from the council's own version on; older towns keep the reset council.
constexpr fields::Field<Co> kLayout[] = {
    Member<&Co::m_firstNames>(Wire::U8),
    Member<&Co::m_familyNames>(Wire::U8),
    Member<&Co::m_seats>(Wire::U8),
    Member<&Co::m_rankLevels>(Wire::U8).Since(kSaveVersionRankLevels).Default(5),
    Member<&Co::m_rankBytes>(Wire::U8).Since(kSaveVersionHarbourGuard).Default(5),
    Member<&Co::m_furtherNames>(Wire::U8).Since(kSaveVersionFurtherNames).Default(0),
    Member<&Co::m_surchargeGood>(Wire::U8),
    Member<&Co::m_mayor>(Wire::U8).Since(kSaveVersionMayor).Default(255),
    Member<&Co::m_spare>(Wire::U8).Since(kSaveVersionMayor),
    Member<&Co::m_terms>(Wire::U8).Since(kSaveVersionMayor),
};
}  // namespace

fields::Layout<TownCouncil> TownCouncil::SaveLayout() { return kLayout; }

namespace {
// A count of 0 returns false without reading the pointer, which is what lets NextFreeName default
// its second list to nullptr.
bool IsAmong(const uint8_t* names, uint32_t count, uint32_t value) {
    for (uint32_t k = 0; k < count; ++k)
        if (names[k] == value)
            return true;
    return false;
}

// Steps on from the value past the names among the given ones; with too few names to leave
// one free, the value after a full round is taken as it is.
uint32_t NextFreeName(uint32_t value, uint32_t n, const uint8_t* names, uint32_t count,
                      const uint8_t* alsoNames = nullptr, uint32_t alsoCount = 0) {
    // Wraps from n - 1 to 0. With n = 5, names 4 and 0 taken and a value of 4, it steps to 0 and
    // then settles on 1.
    for (uint32_t tried = 0;
         tried < n && (IsAmong(names, count, value) || IsAmong(alsoNames, alsoCount, value)); ++tried)
        value = value + 1 >= n ? 0 : value + 1;
    return value;
}
}  // namespace

// Everything is derived from a and b, so the same pair and name counts give the same council. The
// running value passes from first names to family names to rank levels, so changing the order of
// the draws changes every later result. The mayor byte is not touched.
void CTown::InitCouncil(uint32_t a, uint32_t b) {
    TownCouncil& c = m_council;
    c.m_terms = 0;
    const uint32_t firstCount = g_NameGenerator.GetMaleCount();
    const uint32_t familyCount = g_NameGenerator.GetFamilyCount();
    auto draw = [&](uint8_t(&names)[4], uint32_t n) {
        for (uint32_t i = 0; i < 4; ++i) {
            // Only the i names already drawn are compared. With n = 10, a = 3 and b = 0 the four
            // names are 3, 4, 5 and 7. An empty name list gives 0 and avoids a division by zero.
            a = n ? NextFreeName(a % n, n, names, i) : 0;
            names[i] = static_cast<uint8_t>(a);
            a = a + b + i;
        }
    };
    draw(c.m_firstNames, firstCount);
    draw(c.m_familyNames, familyCount);
    for (uint8_t& seat : c.m_seats)
        seat = 255;

    uint32_t level = a & 0xFF;
    uint32_t d = 7;
    for (uint8_t& rankLevel : c.m_rankLevels) {
        d = level & 15;
        // Keeps the levels within 1..13. A starting level of 14 becomes 7; with b = 3 the
        // following ones are 10, 13 and, as 16 & 15 is 0, 7 again.
        if (d == 0 || d >= 14)
            d = 7;
        rankLevel = static_cast<uint8_t>(d);
        level = b + d;
    }

    uint32_t e = b + d;
    // These four are taken as they fall and may repeat; the second four below avoid both each
    // other and the town's family names.
    for (uint32_t k = 0; k < 4; ++k) {
        c.m_furtherNames[k] = static_cast<uint8_t>(familyCount ? e % familyCount : 0);
        e = e + b + k;
    }
    uint8_t* second = c.m_furtherNames + 4;
    for (uint32_t k = 0; k < 4; ++k) {
        const uint32_t v =
            familyCount ? NextFreeName(e % familyCount, familyCount, second, k, c.m_familyNames, 4) : 0;
        second[k] = static_cast<uint8_t>(v);
        e = e + b + k;
    }
    for (uint8_t& rank : c.m_rankBytes)
        rank = 5;
}

// A trader can hold two seats in one town: none held leaves 2, one leaves 1, two or more leave 0.
int CTown::GetSeatsLeft(uint8_t trader) const {
    int held = 0;
    for (uint8_t seat : m_council.m_seats)
        if (seat == trader)
            ++held;
    return held >= 2 ? 0 : 2 - held;
}

void CTown::ResetCouncilRanks() {
    TownCouncil& c = m_council;
    c.m_rankBytes[0] = 5;
    c.m_rankBytes[1] = 5;
    c.m_rankBytes[2] = 4;
    c.m_rankBytes[3] = 4;
    // A built-in mayor's rank replaces the base rank of that member: mayor byte 254 gives 5, 6, 4,
    // 4, or 7 in place of 6 if he is also alderman. A trader as mayor leaves 5, 5, 4, 4.
    if (!IsTraderByte(c.m_mayor))
        c.m_rankBytes[BuiltInMember(c.m_mayor)] =
            (g_World.m_aldermanTown == m_index && g_World.m_alderman == c.m_mayor) ? 7 : 6;
}

float CTown::GetMayorStandingA() const {
    const uint8_t mayor = m_council.m_mayor;
    if (IsTraderByte(mayor))
        return g_World.GetTrader(mayor)->m_standingA[m_index % kTownCount];
    return static_cast<float>(kBuiltInStanding[BuiltInMember(mayor)]);
}

float CTown::GetMayorStandingB() const {
    const uint8_t mayor = m_council.m_mayor;
    if (IsTraderByte(mayor))
        return g_World.GetTrader(mayor)->m_standingB[m_index % kTownCount];
    return static_cast<float>(kBuiltInStanding[BuiltInMember(mayor)]);
}

uint8_t CTown::GetMayorRankLevel() const {
    const uint8_t mayor = m_council.m_mayor;
    if (IsTraderByte(mayor))
        return g_World.GetTrader(mayor)->GetRankLevel();
    return m_council.m_rankLevels[BuiltInMember(mayor)];
}

// INT32_MIN reports an unknown trader or a seat above 3, so callers must test for it before using
// the cost.
int32_t CTown::GetCouncillorBribeCost(uint16_t c, uint8_t s) const {
    if (c >= g_World.GetTraderCount() || s > 3)
        return INT32_MIN;
    static constexpr int32_t kRankWeight[8] = {0, 1, 2, 3, 5, 7, 10, 15};
    const CTrader* trader = g_World.GetTrader(c);
    const uint8_t own = trader->m_homeTown < kTownCount ? trader->m_socialRank[trader->m_homeTown] : 0;
    const int32_t e = kRankWeight[own & 7];
    const int32_t f = kRankWeight[m_council.m_rankBytes[s] & 7];
    // Drawn anew on each call, so two calls for one seat can differ. A negative u raises the cost:
    // with e + f = 10 and u = -5 a trader's seat costs 45000 and any other seat 22500.
    const int32_t u = -10 * g_UiRandom.Next() / 32768;
    if (IsTraderByte(m_council.m_seats[s]))
        return (e + f) * 4000 - u * 1000;
    return (e + f) * 2000 - u * 500;
}

// Looks only at the first 20 queued events for this town's election; without a match the answer is
// 31 December of the current year.
void CTown::GetNextElectionDate(uint8_t& day, uint8_t& month, uint16_t& year) const {
    year = g_World.m_year;
    const uint32_t searched = std::min<size_t>(20, g_EventQueue.m_records.size());
    for (uint32_t i = 0; i < searched; ++i) {
        const EventRecord& r = g_EventQueue.m_records[i];
        if (r.m_type != EREIGNIS_BM_WAHL || r.U8(14) != m_index)
            continue;
        day = r.U8(15);
        month = r.U8(16);
        // An event day already behind today's day of the year belongs to next year: on day 350, an
        // election on day 20 raises the year by one.
        if (g_World.m_dayOfYear > r.U16(8))
            ++year;
        return;
    }
    day = 31;
    month = 12;
}
