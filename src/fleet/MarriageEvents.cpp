// The marriage chain of a human player: the broker who offers his services every 90 days, the
// spouse he proposes once his fee is paid, and the wedding with its dowry ships, which turns
// into the wedding feast in the player's home town.
#include <algorithm>
#include <cstdint>

#include "common/Goods.h"
#include "common/SessionLink.h"
#include "common/Views.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "fleet/FleetRules.h"
#include "world/MessageList.h"
#include "world/NameGenerator.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"
#include "world/WorldChains.h"
#include "world/WorldDate.h"

namespace {

constexpr uint32_t kFirstPlayer = 20;
constexpr uint32_t kTicksPerDayHere = 256;
constexpr uint32_t kTicksPerYearHere = 93440;
constexpr uint8_t kNoDowryShip = 255;
constexpr uint8_t kWeddingFilm = 14;
constexpr uint32_t kWeddingNotice = 23;
constexpr uint16_t kDowryReadiness = 1792;  // level 7
constexpr uint16_t kEnteringHarbour = 3;
constexpr int32_t kDowryCrew[4] = {5, 8, 10, 12};

// An index into a name list of count names; a list without names gives 0.
uint32_t NameIndex(uint32_t value, uint32_t count) { return count == 0 ? 0 : value % count; }

// A letter's date as a day number: its month's first day, the year's days and the day.
uint32_t LetterDay(const CMessage& letter) {
    const uint32_t month = std::min<uint32_t>(letter.m_month & 15u, 11);
    return kMonthStart[month] + letter.m_year * 365u + letter.m_day;
}

// The broker's look at one trader; true when the trader may be offered a spouse.
bool EligibleForBroker(const CTrader& trader) {
    if (trader.m_spouseTown < kTownCount)
        return false;
    int32_t e = trader.m_companyValue / 10000;
    if (e > 30)
        e = 30;
    if (e < 1)
        return false;
    const int32_t s = trader.GetMeanStandingA() + trader.GetMeanStandingB();
    int32_t h = e + std::min(s, 30);
    if (h < 20)
        return false;
    const int8_t p = static_cast<int8_t>(static_cast<uint16_t>(trader.m_penalty) >> 8);
    if (p >= 20)
        return false;
    h = p < 10 ? h + 10 : h - p;
    if (!trader.IsHuman())
        return false;
    const int32_t t =
        (g_Towns[0].m_goods.m_stock[GOOD_SALT] & 15) + (g_Towns[3].m_citizens[CITIZENS_POOR] & 15) +
        (g_Towns[7].m_demandToday[GOOD_BEER] & 15) + (g_Towns[9].m_satisfaction[CITIZENS_POOR] & 15);
    return h >= t;
}

enum class LetterCheck { Offer, Postpone100, Postpone80 };

// The trader's latest broker letters: an offer younger than 42 days, or a proposal whose
// answer time and 18 days have not passed, hold the broker back.
LetterCheck CheckBrokerLetters(const CTrader& trader, uint32_t now) {
    for (uint16_t l : g_Letters.Chain(trader.m_firstLetter)) {
        const CMessage& letter = g_Letters.m_records[l];
        if (letter.m_kind == kLetterMarriageBroker)
            return uint64_t{now} <= (uint64_t{LetterDay(letter)} + 42) * kTicksPerDayHere
                       ? LetterCheck::Postpone100
                       : LetterCheck::Offer;
        if (letter.m_kind == kLetterAdvertising)
            return uint64_t{now} <=
                           (uint64_t{LetterDay(letter)} + letter.m_payload[7] + 18) * kTicksPerDayHere
                       ? LetterCheck::Postpone80
                       : LetterCheck::Offer;
    }
    return LetterCheck::Offer;
}

// Units of a dowry good worth the value, cut to the cap and rounded down to whole barrels or
// loads; the amount the letter shows (barrels, a load counting 10) comes back too.
int32_t DowryGood(int good, uint32_t value, int32_t cap, int32_t& letterAmount) {
    const float price = g_GoodBasePrice[good];
    int32_t units = price > 0.0f ? static_cast<int32_t>(static_cast<float>(value) / price) : 0;
    if (units < 100)
        units = 0;
    if (units > cap)
        units = cap;
    if (g_GoodIsBarrel[good]) {
        const int32_t barrels = units / kUnitsPerBarrel;
        letterAmount = barrels;
        return barrels * kUnitsPerBarrel;
    }
    const int32_t loads = units / kUnitsPerLoad;
    letterAmount = 10 * loads;
    return loads * kUnitsPerLoad;
}

struct WeddingTerms {
    uint16_t trader;
    uint8_t spouseTown;
    int32_t a, b, c;
    uint8_t selector;
};

// One dowry ship of the class made in the spouse town for the trader, laden; the letter's
// amount comes back. False when the fleet has no room for it.
bool GiveDowryShip(const WeddingTerms& w, uint8_t shipClass, bool second, int32_t& letterAmount) {
    letterAmount = 0;
    uint16_t n = kNone16;
    if (!g_Fleet.CreateShip(n, w.spouseTown, NEW_SHIP_IN_PORT))
        return false;
    g_Towns[w.spouseTown].SetNewShipSpecs(n, shipClass);
    CShip& ship = g_Fleet.m_ships[n];
    ship.InitWeaponSlots();
    ship.UpdateLoad();
    CTrader& trader = *g_World.GetTrader(w.trader);
    ship.m_owner = static_cast<uint8_t>(w.trader);
    ship.m_changeFlags |= SHIP_CHANGED_OWNER;
    ship.m_nextOfOwner = trader.m_firstShip;
    trader.m_firstShip = n;
    ship.m_homeTown = trader.m_homeTown;
    ship.m_hull = (ship.m_maxHull >> 5) * (2 * w.a + w.b - 3 * w.c + 23);
    // The ship was built years ago: 810 to 1,620 days, less 120 a unit of c.
    const int64_t age = int64_t{2 * w.b - w.a - 15} * 23040 + int64_t{w.c} * 30720;
    ship.m_lastDecisionTick = static_cast<uint32_t>(ship.m_lastDecisionTick + static_cast<uint64_t>(age));

    const int first = w.selector & 15;
    if (ship.UpdateLoad() <= 0) {
        ship.m_cargo[first] = 0;
    } else {
        const uint32_t value = ((n & 15u) + 15) * 170;
        ship.m_cargo[first] = DowryGood(first, value, ship.m_capacity / 2, letterAmount);
    }
    int secondGood = w.selector >> 4;
    if (secondGood == first)
        secondGood = first != GOOD_IRON_GOODS ? GOOD_IRON_GOODS : GOOD_BEER;
    // Loaded whatever room is left: the dowry may overload the ship.
    const uint32_t value = ((g_World.GetTick() & 15u) + 15) * 170;
    int32_t secondAmount = 0;
    ship.m_cargo[secondGood] = DowryGood(secondGood, value, ship.m_capacity / 4, secondAmount);
    letterAmount += secondAmount;

    ship.m_state = kEnteringHarbour;
    if (CurrentSession().IsHotSeat())
        ship.m_stateTimer = second ? 21 : 32;
    ship.m_crew = static_cast<uint16_t>(kDowryCrew[shipClass & 3]);
    ship.UpdateLoad();
    ship.m_readiness = static_cast<int16_t>(kDowryReadiness);
    g_Fleet.GiveShipName(n);
    return true;
}

}  // namespace

uint32_t HandleMarriageBroker(CEventQueue& queue, uint16_t index, uint32_t now) {
    EventRecord* record = queue.GetRecord(index);
    if (!record)
        return 1;
    const uint32_t w1 = record->U16(8), w2 = record->U16(10), w3 = record->U16(12);
    for (uint32_t i = kFirstPlayer; i < g_World.GetTraderCount(); ++i) {
        const CTrader& trader = *g_World.GetTrader(static_cast<uint16_t>(i));
        if (!EligibleForBroker(trader))
            continue;
        switch (CheckBrokerLetters(trader, now)) {
        case LetterCheck::Postpone100: record->m_due += 100 * kTicksPerDayHere; return 1;
        case LetterCheck::Postpone80: record->m_due += 80 * kTicksPerDayHere; return 1;
        case LetterCheck::Offer: break;
        }
        uint32_t v = record->U8(14) + 1u;
        if (v > 8)
            v = 1;
        record->SetU8(14, static_cast<uint8_t>(v));
        CMessage letter;
        letter.m_kind = kLetterMarriageBroker;
        letter.m_subKind = static_cast<uint8_t>(v * w1 % kTownCount);
        letter.SetPayloadU16(0, static_cast<uint16_t>(NameIndex(v * w2, g_NameGenerator.GetMaleCount())));
        letter.SetPayloadU16(2, static_cast<uint16_t>(NameIndex(v * w3, g_NameGenerator.GetFamilyCount())));
        letter.SetPayloadU16(4, static_cast<uint16_t>((w1 * (now & 7u) % 6 + 3) * 1000));
        letter.SetPayloadU16(6, static_cast<uint16_t>(g_World.m_dayOfYear + 14));
        g_Letters.Post(static_cast<int>(i), letter);
        // The post may grow the pool: the record is fetched again.
        record = queue.GetRecord(index);
        if (!record)
            return 1;
    }
    const uint32_t yearStart = static_cast<uint32_t>(g_World.m_year) * kTicksPerYearHere;
    if (yearStart > record->m_due)
        record->m_due = yearStart;
    else
        record->m_due += 90 * kTicksPerDayHere;
    return 1;
}

uint32_t HandleSpouseProposal(CEventQueue& queue, uint16_t index, uint32_t now) {
    const EventRecord* record = queue.GetRecord(index);
    if (!record)
        return 0;
    const uint8_t t = record->U8(19);
    if (t >= g_World.GetTraderCount())
        return 0;
    const uint32_t r1 = record->U16(12), r2 = record->U16(14), r3 = record->U16(16);
    // The spouse's standing classes X and Y, and the picture group g that follows from them.
    struct Kind {
        uint8_t x, y, g;
    };
    static constexpr Kind kKinds[8] = {{0, 1, 5}, {2, 1, 5}, {3, 1, 5}, {3, 2, 5},
                                       {3, 3, 0}, {1, 0, 0}, {2, 1, 5}, {3, 1, 5}};
    const Kind& k = kKinds[r1 & 7];
    const uint8_t g = (r1 & 7) == 4 ? ((now & 1) != 0 ? 0 : 10) : k.g;
    const CTrader& trader = *g_World.GetTrader(t);
    const bool male = trader.m_male != 0;
    CMessage letter;
    letter.m_kind = kLetterAdvertising;
    letter.m_subKind = record->U8(20);
    letter.m_payload[0] = record->U8(21);
    letter.m_payload[1] = record->U8(22);
    letter.m_payload[2] = k.x;
    letter.m_payload[3] = static_cast<uint8_t>(k.y + (record->U8(18) % kTownCount) * 8);
    letter.m_payload[4] = male ? static_cast<uint8_t>(NameIndex(r2, g_NameGenerator.GetFemaleCount()) | 0x80)
                               : static_cast<uint8_t>(NameIndex(r2, g_NameGenerator.GetMaleCount()));
    letter.m_payload[5] = static_cast<uint8_t>(NameIndex(r3, g_NameGenerator.GetFamilyCount()));
    letter.m_payload[6] = static_cast<uint8_t>((male ? 0 : 15) + g + (r2 + r3) % 5);
    letter.m_payload[7] = 14;
    g_Letters.Post(t, letter);
    return 0;
}

uint32_t HandleWedding(CEventQueue& queue, uint16_t index, uint32_t now) {
    EventRecord* record = queue.GetRecord(index);
    if (!record)
        return 0;
    const uint8_t t = record->U8(22);
    if (t >= g_World.GetTraderCount())
        return 0;
    CTrader& trader = *g_World.GetTrader(t);
    if (static_cast<uint32_t>(trader.m_value1) <= now)
        return 0;  // married already
    // The command's values are taken in the ranges they are drawn from.
    WeddingTerms w{};
    w.trader = t;
    w.spouseTown = static_cast<uint8_t>(record->U8(18) % kTownCount);
    w.a = record->U8(19) & 3;
    w.b = record->U8(20) & 3;
    w.c = record->U8(21) & 3;
    w.selector = record->U8(14);
    const uint32_t age = record->U16(12);
    const uint8_t firstName = record->U8(16), familyName = record->U8(17);
    const uint16_t nameWord = static_cast<uint16_t>(firstName * 256 + familyName);

    trader.m_value1 = static_cast<int32_t>(now - age * kTicksPerDayHere);
    trader.m_byteAfterOptions = record->U8(15);
    trader.m_spouseFirstName = firstName;
    trader.m_spouseTown = w.spouseTown;
    trader.m_spouseStandingA = static_cast<uint8_t>(w.a);
    trader.m_spouseStandingB = static_cast<uint8_t>(w.b);
    trader.m_spouseBytes[0] = static_cast<uint8_t>(w.c);

    // The chronicle shows the bride's age: a male trader's wife, or the trader herself.
    const uint32_t years = trader.m_male ? age / 365 : (now - trader.m_birthTick) / kTicksPerYearHere;
    CMessage news;
    news.m_kind = kLetterWeddingNews;
    news.m_subKind = trader.m_homeTown;
    news.SetPayloadU16(0, t);
    news.SetPayloadU16(2, nameWord);
    news.SetPayloadU16(4, w.spouseTown);
    news.SetPayloadU16(6, static_cast<uint8_t>(years));
    g_Letters.Post(CMessageList::kToChronicle, news);

    // The dowry grows with the spouse's standing and the trader's fleet (a class per 40,000
    // units of capacity).
    int64_t x = w.a + 2 * w.b;
    for (uint16_t s : TraderShips(trader))
        x += g_Fleet.m_ships[s].m_capacity / 40000;
    uint8_t classes[2] = {SHIP_SNAIKKA, kNoDowryShip};
    if (x == 6 || x == 8)
        classes[0] = SHIP_CRAYER;
    else if (x == 7 || x >= 9)
        classes[0] = SHIP_COG;
    if (x == 8 || x == 10)
        classes[1] = SHIP_SNAIKKA;
    else if (x >= 11)
        classes[1] = SHIP_CRAYER;
    int32_t amounts[2] = {};
    for (int k = 0; k < 2; ++k) {
        if (classes[k] > SHIP_HOLK)
            continue;
        if ((g_Towns[w.spouseTown].m_stateFlags & TSF_NO_LARGE_SHIPS) && (classes[k] & 2))
            classes[k] = SHIP_CRAYER;
        // A ship the fleet has no room for is left out, and the letter names none.
        if (!GiveDowryShip(w, classes[k], k == 1, amounts[k]))
            classes[k] = kNoDowryShip;
    }
    CMessage dowry;
    dowry.m_kind = kLetterDowry;
    dowry.m_subKind = w.spouseTown;
    dowry.SetPayloadU16(0, classes[0]);
    dowry.SetPayloadU16(2, classes[1]);
    dowry.SetPayloadU16(4, static_cast<uint16_t>(amounts[0]));
    dowry.SetPayloadU16(6, static_cast<uint16_t>(amounts[1]));
    g_Letters.Post(t, dowry);

    if (trader.IsHuman()) {
        SessionEvents().InterruptForEvent(t, 0, 0, trader.m_homeTown, kWeddingNotice, nameWord);
        if (IsLocalPlayer(t)) {
            Views().videoParchment->Open();
            Views().videoParchment->Announce(kWeddingFilm, t, nameWord, "", "");
        }
    }

    // The record becomes the wedding feast in the home town, without a film; it runs in this
    // same pass.
    record = queue.GetRecord(index);
    if (!record)
        return 0;
    record->m_type = EREIGNIS_STADTFEST;
    record->SetU32(8, t);
    record->SetU32(12, trader.m_homeTown);
    record->SetU32(16, 0);
    return 1;
}
