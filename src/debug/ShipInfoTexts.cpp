/*
 * Turns world records into the German texts and list entries of the trader dialog. The three
 * trader-walk functions choose an index, and the Describe functions look up a trader, office or
 * ship by index and return a struct of finished strings. A bad index gives a default struct, so
 * the caller can pass on a list selection unchecked. The entries for ships and offices carry their
 * world index as data, which comes back as the argument of DescribeShip or DescribeKontor. Nothing
 * is kept between calls.
 */
#include "debug/ShipInfoTexts.h"

#include <cstdio>

#include "common/Goods.h"
#include "common/Indexes.h"
#include "debug/DebugPages.h"
#include "fleet/Fleet.h"
#include "world/Business.h"
#include "world/Kontor.h"
#include "world/NameGenerator.h"
#include "world/TownNames.h"
#include "world/Trader.h"
#include "world/World.h"
#include "world/WorldChains.h"

using namespace debugpages;

namespace shipinfo {

namespace {

// Dereferences the trader without a null check, so the index must be below the trader count; the
// three callers below make sure of that first.
bool HomeIsTown(uint32_t trader) {
    return g_World.GetTrader(static_cast<uint16_t>(trader))->m_homeTown < kTownCount;
}

// Turns a missing name into an empty string, because a null pointer must not reach a "%s".
const char* Text(const char* s) { return s ? s : ""; }

// "first family" of a captain; empty for an index that is no captain.
std::string CaptainName(uint16_t captain) {
    const CCaptain* c = g_Fleet.GetCaptain(captain);
    if (!c)
        return "";
    return Format("%s %s", Text(g_NameGenerator.GetFirstName(c->m_firstName)),
                  Text(g_NameGenerator.GetFamilyName(c->m_familyName)));
}

// A sum over a count, 0 when nothing was counted (rather than a division by zero).
double Ratio(float sum, uint32_t count) {
    return count != 0 ? static_cast<double>(sum / static_cast<float>(count)) : 0.0;
}

}  // namespace

// Above 0 this is a plain step down with no look at the home town. From 0 it searches back from
// the end: with 30 traders of whom 25 to 29 have no town as home, the result is 24. If none is
// found it stays at 0. The test for an empty world keeps count - 1 from wrapping around.
uint32_t PrevTrader(uint32_t index) {
    const uint32_t count = g_World.GetTraderCount();
    if (count == 0)
        return 0;
    if (index > 0)
        return index - 1;
    uint32_t t = count - 1;
    while (t > 0 && !HomeIsTown(t))
        --t;
    return t;
}

uint32_t NextTrader(uint32_t index) {
    const uint32_t next = index + 1;
    // The range test comes first so that HomeIsTown is not asked about an index past the end. At
    // the last trader, or when the next one has no town as home, the walk returns to 0.
    return next >= g_World.GetTraderCount() || !HomeIsTown(next) ? 0 : next;
}

uint32_t TypedTrader(int64_t typed, uint32_t previous) {
    // The typed value is 64 bits wide and signed, so -1 is caught as negative and large numbers
    // are compared before they are narrowed. The home town is read last, once the index is known
    // to be in range.
    if (typed < 0 || typed >= g_World.GetTraderCount() || HomeIsTown(static_cast<uint32_t>(typed)))
        return previous;
    return static_cast<uint32_t>(typed);
}

// The order of the tests decides: bit 0x01 wins over 0x10, so 0x11 reads as automatic trade. Flags
// with neither bit, such as 0x02, fall through to the trade-pair table. The war value appears in
// the war ship text alone.
std::string TradeModeText(uint16_t flags, int32_t warValue) {
    if (flags == 0)
        return "freier Handel";
    if (flags & 0x01)
        return "automatische Handel";
    if (flags & 0x10)
        return Format("Kriegsschiff (%i)", warValue);
    return Format("Tabellenhandel (%s)", kTradePairsCaption);
}

TraderTexts DescribeTrader(uint32_t index) {
    TraderTexts out;
    if (!ValidTrader(index))
        return out;
    const CTrader& trader = *g_World.GetTrader(static_cast<uint16_t>(index));
    out.name = Format("%s %s", Text(trader.m_firstName), Text(trader.m_familyName));
    out.homeTown = GetTownName(trader.m_homeTown);
    uint32_t ships = 0, crew = 0;
    int64_t capacity = 0;
    for (uint16_t s : TraderShips(trader)) {
        const CShip& ship = g_Fleet.m_ships[s];
        // Same precedence as TradeModeText: 'A' for bit 0x01, '*' for 0x10 without it, '.'
        // otherwise. The 'K' before it marks a ship with a captain.
        const char mode = (ship.m_flags & 0x01) ? 'A' : (ship.m_flags & 0x10) ? '*' : '.';
        out.ships.push_back({Format("%3u: %c%c %s %.31s", s, g_Fleet.GetCaptain(ship.m_captain) ? 'K' : ' ',
                                    mode, ShipTypeName(ship.m_class), ship.m_name),
                             s});
        ++ships;
        crew += ship.m_crew;
        capacity += ship.m_capacity;
    }
    // Capacities are held in raw units, 2000 to a Last, so 40000 prints as 20. The utilisation is
    // the average load ratio per departure, 0 before the first one.
    out.summary = Format("%u Schiffe mit %.0f Last Ladekapazität, %u Mann Besatzung und einer relativen "
                         "Auslastung %.5f. gewünschte Kapazität %.0f Last",
                         ships, static_cast<double>(capacity) * 0.0005, crew,
                         Ratio(trader.m_loadRatioSum, trader.m_departures), trader.m_fleetTarget * 0.0005);
    // The rank table is indexed by town, so it is read only for a home town in range. This one
    // rank, from the home town, is repeated beside each office in the list.
    const uint32_t rank = trader.m_homeTown < kTownCount ? trader.m_socialRank[trader.m_homeTown] : 0;
    uint32_t offices = 0;
    for (uint16_t k : TraderKontors(trader)) {
        out.offices.push_back({Format("%s ( %u )", GetTownName(g_World.GetKontor(k)->m_town), rank), k});
        ++offices;
    }
    out.money = Format("%i G und %u Kontore", static_cast<int32_t>(trader.m_money), offices);
    out.settings.push_back({Format("%3u:  Gewinnsucht", trader.m_boldness), 0});
    out.settings.push_back({Format("%3u:  Abstand der Logikberechnungen", trader.m_caution), 0});
    return out;
}

KontorTexts DescribeKontor(uint32_t index) {
    KontorTexts out;
    // The index is compared at full width before the cast; otherwise the dialog's all-ones value
    // would be cut to 65535 and could look like a real slot. A slot can also exist but be free,
    // which the next test catches.
    const CKontor* office =
        index < g_World.GetKontorPoolSize() ? g_World.GetKontor(static_cast<uint16_t>(index)) : nullptr;
    if (!office || office->IsFree())
        return out;
    const CGoodsStore& goods = office->m_goods;
    for (int g = 0; g < kGoodsCount; ++g) {
        const int32_t produced = goods.m_producedToday[g], used = goods.m_usedToday[g];
        // A good is left out when nothing was made, used, stocked or set to be kept. Otherwise it
        // gets two or three rows: stock against the amount to keep, today's production and use if
        // there was some, and the price.
        if (produced <= 0 && used <= 0 && goods.m_stock[g] <= 0 && office->m_keepAmount[g] <= 0)
            continue;
        out.goods.push_back(
            Format("%s: %i kg von %i kg", g_GoodNames[g], goods.m_stock[g], office->m_keepAmount[g]));
        if (produced != 0 || used != 0) {
            std::string line = Format("%s:", g_GoodNames[g]);
            if (produced != 0)
                line += Format(" Prd: %i kg", produced);
            if (used != 0)
                line += Format(" Vbr: %i kg", used);
            out.goods.push_back(line);
        }
        out.goods.push_back(Format("%s:  %i G", g_GoodNames[g], office->m_tradePrice[g]));
    }
    for (uint16_t b : KontorBusinesses(*office)) {
        const CBusiness& business = *g_World.GetBusiness(b);
        out.businesses.push_back(
            Format("%i %s", business.m_workers, Text(GetWorkforceName(business.m_type))));
    }
    return out;
}

ShipTexts DescribeShip(uint32_t index) {
    ShipTexts out;
    if (!ValidShip(index))
        return out;
    const CShip& ship = g_Fleet.m_ships[index];
    out.valid = true;
    out.state = Format("Status %i", ship.m_state);
    // If either target is no town, the route ends in the open sea and neither target's name is
    // looked up.
    if (ship.m_destTown >= kTownCount || ship.m_finalDest >= kTownCount)
        out.route = Format("%s->offene See", GetTownName(ship.m_originTown));
    else
        out.route = Format("%s->%s->%s", GetTownName(ship.m_originTown), GetTownName(ship.m_destTown),
                           GetTownName(ship.m_finalDest));
    out.homePort = Format("Heimathafen %s", GetTownName(ship.m_homeTown));
    // Multiplied in 64 bits so that a large hull value cannot overflow, then rounded down: 150 of
    // 400 gives 37. A maximum of 0 gives 0 percent instead of a division by zero.
    const int32_t percent =
        ship.m_maxHull != 0 ? static_cast<int32_t>(int64_t(ship.m_hull) * 100 / ship.m_maxHull) : 0;
    out.hull = Format("%i Prozent ( %i / %i )", percent, ship.m_hull, ship.m_maxHull);
    out.mode = Format("%u: %s", ship.m_flags, TradeModeText(ship.m_flags, ship.m_weaponStrength).c_str());
    out.captain = CaptainName(ship.m_captain);
    // The average over past voyages, for example a sum of 2.4 over 3 voyages gives 0.8000. The
    // "Auslastung" in topLines below is the load on board now.
    out.load = ship.m_voyageCount != 0
                   ? Format("Auslastung %.4f bei %u Fahrten",
                            Ratio(ship.m_shippedCargoSum, ship.m_voyageCount), ship.m_voyageCount)
                   : "noch keine Fahrten";
    int64_t cargo = 0;
    for (int g = 0; g < kGoodsCount; ++g) {
        if (ship.m_cargo[g] == 0)
            continue;
        cargo += ship.m_cargo[g];
        // A barrel is 200 raw units and a Last 2000, so 500 units read as 2.50 Fass or 0.250 Last.
        out.sortedLines.push_back(g_GoodIsBarrel[g]
                                      ? Format("%.2f Fass %s", ship.m_cargo[g] * 0.005, g_GoodNames[g])
                                      : Format("%.3f Last %s", ship.m_cargo[g] * 0.0005, g_GoodNames[g]));
    }
    out.sortedLines.push_back(Format("Besatzung: %u", ship.m_crew));
    // Cargo and capacity are both in raw units, so 15000 in a ship of 20000 gives 75.00. The
    // capacity test avoids a division by zero.
    const double load = ship.m_capacity != 0 ? static_cast<double>(cargo) * 100.0 / ship.m_capacity : 0.0;
    // Name first, load second, as they are to be read; ShowShip inserts them at row 0 in reverse
    // to keep this order. The name here comes from the generator by index, not from the ship's own
    // m_name.
    out.topLines.push_back(
        Format("%i: %s", ship.m_nameIndex, Text(g_NameGenerator.GetShipName(ship.m_nameIndex))));
    out.topLines.push_back(Format("Auslastung: %.2f Prozent", load));
    return out;
}

}  // namespace shipinfo
