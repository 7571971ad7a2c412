// The debug window's pages across all towns, of the fleet, the pirates and the event queue,
// and the local player's standing.
#include <algorithm>
#include <cstring>
#include <string>

#include "common/GameTime.h"
#include "debug/DebugPages.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "world/PriceTable.h"
#include "world/Town.h"
#include "world/TownNames.h"
#include "world/World.h"
#include "world/WorldChains.h"

namespace debugpages {

// Indexed by good; PaintTradePairs multiplies the price estimate by these to rank trades. The last
// four entries are 0, so those goods get weight 0, which cannot beat the starting best of 0, and
// they stay out of the headline.
const uint8_t kTradeWeights[kGoodsCount] = {11, 9, 9,  9, 8, 9, 9, 9, 9, 9, 9, 11,
                                            11, 9, 11, 8, 8, 9, 9, 8, 0, 0, 0, 0};

// Indexed directly by an event record's m_type, so the order of the entries is the numbering of
// the types. PaintEvents guards the lookup with the literal 42; a longer table needs that test
// changed with it.
const char* const kEventNames[42] = {
    "EREIGNIS_PFEFFER",
    "EREIGNIS_KREDITE",
    "EREIGNIS_BM_WAHL",
    "EREIGNIS_CONTROL",
    "EREIGNIS_HANDLER",
    "EREIGNIS_ANKLAGE",
    "EREIGNIS_WERFTQUALITAET",
    "EREIGNIS_STADTFEST",
    "EREIGNIS_KAPITAENUPDATE",
    "EREIGNIS_MISSERNTE",
    "EREIGNIS_VERSTEIGERUNG",
    "EREIGNIS_SCHIFFNEUBAU",
    "EREIGNIS_GEBURTSTAG",
    "EREIGNIS_WETTERKONTROLLE",
    "EREIGNIS_ENDBEDINGUNG",
    "EREIGNIS_EINBRECHER",
    "EREIGNIS_REISENDER",
    "EREIGNIS_LIEFERUNG",
    "EREIGNIS_EXPEDITION",
    "EREIGNIS_SPIELERANGEBOT",
    "EREIGNIS_HOTSEATSPIELER",
    "EREIGNIS_SPIELERHEIRAT",
    "EREIGNIS_WERBER",
    "EREIGNIS_NEUEBRAUT",
    "EREIGNIS_ANTEILE",
    "EREIGNIS_KREDITUPDATER",
    "EREIGNIS_NEUESEELEUTE",
    "EREIGNIS_MISSION",
    "EREIGNIS_SEUCHEINDERSTADT",
    "EREIGNIS_FEUERINDERSTADT",
    "EREIGNIS_AKTIONDERSTADT",
    "EREIGNIS_STADTLOGIK",
    "EREIGNIS_AELDERMANNWAHL",
    "EREIGNIS_HANSETAG",
    "EREIGNIS_STADTANGEBOTE",
    "EREIGNIS_EISFELDENDE",
    "EREIGNIS_BLOCKADE",
    "EREIGNIS_TURMFEUER",
    "EREIGNIS_BELAGERUNGSFEUER",
    "EREIGNIS_KAPITAEN_ABSCHIED",
    "EREIGNIS_KAPITAEN_ABWERBEN",
    "EREIGNIS_KAPITAEN_FREIGEBEN",
};

// The sign of w is the direction of the trade and its size must reach the limit either way. For
// whole numbers w < -(limit - 1) is the same as w <= -limit: a barrel good passes at 1000 and at
// -1000, but not at 999 or -999.
bool CountsForTitle(int good, int32_t w) {
    const int32_t limit = g_GoodIsBarrel[good] ? 1000 : 6000;
    return w >= 0 ? w >= limit : w < -(limit - 1);
}

namespace {

// The four-letter heads of goods 0..19 at y.
void GoodHeads(CDebugCanvas& dc, int32_t y) {
    // The start at 100 and the step of 46 are repeated in the cells of PaintWorldTrade and
    // PaintWorldBalance; changing them here alone would move the heads off their columns.
    for (int g = 0; g < kTradeGoodsCount; ++g)
        dc.Text(100 + 46 * g, y, "%.4s", g_GoodNames[g]);
}

}  // namespace

// Page 4.
void PaintWorldPeople(CDebugCanvas& dc) {
    DateLine(dc, 3, 3);
    const char* const titles[] = {"Stadt", "Einwohner", "Reiche", "Mittel", "Arme", "Bettler", "Schiffe"};
    const int32_t titleX[] = {10, 100, 200, 300, 400, 500, 580};
    for (int i = 0; i < 7; ++i)
        dc.Text(titleX[i], 23, "%s", titles[i]);
    // The totals are summed in 64 bits over the towns and narrowed when printed. The stock is
    // gathered in the same town loop, for the goods table on the right half of the page.
    int64_t population = 0, classes[kCitizenClassCount] = {}, stock[kGoodsCount] = {};
    int32_t y = 53;
    for (int t = 0; t < kTownCount; ++t, y += 20) {
        const CTown& town = g_Towns[t];
        dc.Text(10, y, "%s", GetTownName(t));
        dc.Text(100, y, "%i", town.m_population);
        for (int c = 0; c < kCitizenClassCount; ++c) {
            // Two figures share a class column: the head count to the left, and the satisfaction
            // at 200 + 100 * c, directly above that class's total and percentage.
            dc.Text(155 + 100 * c, y, "%i", town.m_citizens[c]);
            // Satisfaction is stored in half steps, so a stored 7 prints as 3.5.
            dc.Text(200 + 100 * c, y, "%.1f", town.m_satisfaction[c] / 2.0);
            classes[c] += town.m_citizens[c];
        }
        population += town.m_population;
        for (int g = 0; g < kGoodsCount; ++g)
            stock[g] += town.m_goods.m_stock[g];
    }
    // The loop leaves y one row past the last town. With 20 towns y ends at 453 and last is 433,
    // which puts the totals at 463 and the percentages at 483.
    const int32_t last = y - 20;
    dc.Text(100, last + 30, "%i", static_cast<int32_t>(population));
    for (int c = 0; c < kCitizenClassCount; ++c)
        dc.Text(200 + 100 * c, last + 30, "%i", static_cast<int32_t>(classes[c]));
    // The population's share of itself, printed as a constant above which no class share needs
    // comparing.
    dc.Text(100, last + 50, "%i", 100);
    // An empty world would divide by zero, so the shares are then left out. The division drops the
    // fraction: 1 of 3 gives 33, and the four shares may add up to less than 100.
    if (population != 0)
        for (int c = 0; c < kCitizenClassCount; ++c)
            dc.Text(200 + 100 * c, last + 50, "%i", static_cast<int32_t>(classes[c] * 100 / population));

    const char* const goodTitles[] = {"Ware", "Menge", "Verbrauch", "Produktion", "ProdKapaz.", "Verhältnis"};
    // Columns after the first move 20 to the right to make room for the names, giving 750, 820,
    // 890, 960 and 1030, the x values the cells below use.
    for (int i = 0; i < 6; ++i)
        dc.Text(660 + 70 * i + (i > 0 ? 20 : 0), 23, "%s", goodTitles[i]);
    for (int g = 0; g < kGoodsCount; ++g) {
        const int32_t row = 53 + 20 * g;
        const int32_t unit = Unit(g);
        const char c = UnitLetter(g);
        int32_t production = 0, consumption = 0, capacity = 0;
        // The call gives production before consumption, while the page prints consumption first;
        // keep the two orders apart when editing the columns.
        g_World.GetGoodTotals(g, production, consumption, capacity);
        dc.Text(660, row, "%s", g_GoodNames[g]);
        dc.Text(750, row, "%i %c", static_cast<int32_t>(stock[g] / unit), c);
        dc.Text(820, row, "%i %c", consumption / unit, c);
        dc.Text(890, row, "%i %c", production / unit, c);
        dc.Text(960, row, "%i %c", capacity / unit, c);
        // Guards the division below, so a good with no consumption, or a consumption of 1, gets a
        // dash. The ratio uses the raw amounts because the unit would cancel out: capacity 3000
        // against consumption 2000 prints 1.50.
        if (consumption < 2)
            dc.Text(1030, row, "-/-");
        else
            dc.Text(1030, row, "%.2f", static_cast<double>(capacity) / consumption);
    }
}

// Page 5.
void PaintWorldTrade(CDebugCanvas& dc) {
    DateLine(dc, 3, 3);
    dc.Text(10, 23, "Stadt");
    GoodHeads(dc, 23);
    int64_t sums[kTradeGoodsCount] = {};
    int32_t y = 53;
    for (int t = 0; t < kTownCount; ++t, y += 20) {
        const CTown& town = g_Towns[t];
        dc.Text(10, y, "%s", GetTownName(t));
        for (int g = 0; g < kTradeGoodsCount; ++g) {
            // What the town holds above its second threshold, negative when it is short. The
            // subtraction runs in 64 bits, and the division rounds toward zero: stock 500,
            // threshold 3500 and a unit of 2000 give -1, not -1.5.
            const int32_t v =
                static_cast<int32_t>((int64_t(town.m_goods.m_stock[g]) - town.m_thresholds[g][1]) / Unit(g));
            dc.Text(100 + 46 * g, y, "%i", v);
            // Adds the already rounded figures, so the bottom row matches the column as displayed
            // and can differ from the total of the raw amounts.
            sums[g] += v;
        }
    }
    // The loop has left y on the row just below the last town, which is where the sums go.
    for (int g = 0; g < kTradeGoodsCount; ++g)
        dc.Text(100 + 46 * g, y, "%i", static_cast<int32_t>(sums[g]));
}

// Page 6.
void PaintWorldBalance(CDebugCanvas& dc, uint16_t& town) {
    DateLine(dc, 3, 3);
    // The parameter is a reference, so this reset also changes the caller's selection and the page
    // goes on with town 0. PaintTradePairs takes its town by value and draws nothing instead.
    if (!ValidTown(town))
        town = 0;  // 20 is no town either: the name table has 20 entries
    dc.Text(10, 23, "Ausgeleichsmengen für %s in Last und Sack; Summe in Last", GetTownName(town));
    dc.Text(10, 53, "Stadt");
    GoodHeads(dc, 53);
    for (int t = 0; t < kTownCount; ++t) {
        const int32_t y = 83 + 20 * t;
        dc.Text(10, y, "%s", GetTownName(t));
        int64_t sum = 0;
        for (int g = 0; g < kTradeGoodsCount; ++g) {
            const int32_t v = EstimateTradeProfit(town, t, g, 0);
            dc.Text(100 + 46 * g, y, "%.2f", v * UnitFactor(g));
            // Negative estimates are still printed in their cell but left out of the sum, so that
            // they do not cancel the positive ones.
            if (v > 0)
                sum += v;
        }
        // The sum mixes barrel goods and load goods, so it is given in one measure: 2000 raw units
        // make 1.00 Last, whatever the good.
        dc.Text(1020, y, "%.2f", static_cast<double>(sum) * 0.0005);
    }
}

// Page 9.
void PaintTradePairs(CDebugCanvas& dc, uint16_t town) {
    if (!ValidTown(town))
        return;
    // Columns are 50 apart, so neighbouring names are set at two heights, odd towns higher, to
    // keep long names from running into each other.
    for (int t = 0; t < kTownCount; ++t)
        dc.Text(100 + 50 * t, (t & 1) ? 7 : 22, "%s", GetTownName(t));
    for (int g = 0; g < kGoodsCount; ++g) {
        dc.Line(0, 39 + 34 * g, 1500, 39 + 34 * g);
        dc.Text(5, 40 + 34 * g, "%s", g_GoodNames[g]);
    }
    // The headline trade needs a weight strictly above this, so a weight of 0 cannot win and, of
    // two equal weights, the one found first stays.
    float best = 0.0f;
    int bestTown = -1, bestGood = 0;
    bool toTown = true;
    for (int h = 0; h < kTownCount; ++h) {
        const int32_t x = 100 + 50 * h;
        // A town does not trade with itself; its own column shows its stock band for each good
        // instead.
        if (h == town) {
            for (int g = 0; g < kGoodsCount; ++g)
                dc.Text(x, 40 + 34 * g, "%.4f", static_cast<double>(g_PriceTable.GetStockBand(g, h)));
            continue;
        }
        // Rounds the table's travel time up to whole days of 16 steps: 16 gives 1, 17 gives 2.
        const int days = (g_TownTravelTable[h][town] + 15) / 16;
        for (int g = 0; g < kGoodsCount; ++g) {
            float price = 0.0f;
            // The trade from the chosen town to h is tried first and, when it pays, gives a
            // positive w. Otherwise the opposite direction is asked and a positive result is
            // stored negated: 1500 from h to the chosen town becomes -1500. Amounts above 30000
            // are cut to 30000.
            int32_t a = g_PriceTable.EstimateTradeProfit(town, h, g, days, price);
            int32_t w;
            if (a > 0) {
                w = std::min(a, 30000);
            } else {
                a = g_PriceTable.EstimateTradeProfit(h, town, g, 0, price);
                w = -std::min(a, 30000);
            }
            // Uses the price of whichever estimate ran last, so it belongs to the direction that w
            // describes.
            const float weight = kTradeWeights[g] * price;
            dc.Text(x, 40 + 34 * g, "%i %c", w / Unit(g), UnitLetter(g));
            dc.Text(x, 54 + 34 * g, "%.0f", static_cast<double>(weight) * 1000);
            // The amount must be large enough as well as the weight the highest so far; a small
            // trade with a high weight is shown in the grid but not in the headline. The
            // comparison uses the raw w, before the division by the unit.
            if (CountsForTitle(g, w) && weight > best) {
                best = weight;
                bestTown = h;
                bestGood = g;
                toTown = w >= 0;
            }
        }
    }
    // When no trade qualified, bestTown is still -1 and the headline stays blank. The text reads
    // "nach" for a trade out of the chosen town and "aus" for one into it.
    if (bestTown >= 0)
        dc.Text(0, 0, toTown ? "%s  nach %s" : "%s  aus  %s", g_GoodNames[bestGood], GetTownName(bestTown));
}

// Page 15.
void PaintShipWatch(CDebugCanvas& dc, uint16_t ship) {
    const uint32_t tick = g_World.GetTick();
    dc.Text(10, 10, "%i  %i.%i", g_World.m_year, static_cast<int32_t>(TickToDay(tick)),
            static_cast<int32_t>(TickInDay(tick)));
    // Drawn before the check, so a number that names no ship is still visible on an otherwise
    // empty page.
    dc.Text(10, 30, "Schiff Nr. %i", ship);
    if (!ValidShip(ship))
        return;
    const CShip& sh = g_Fleet.m_ships[ship];
    dc.Text(10, 48, "%.31s", sh.m_name);
    // An owner index that is out of range is shown as trader 0. The second check is still needed
    // because trader 0 need not exist either.
    const uint32_t owner = ValidTrader(sh.m_owner) ? sh.m_owner : 0;
    if (ValidTrader(owner))
        dc.Text(200, 48, "%s %s aus %s", TraderFirstName(owner), TraderFamilyName(owner),
                GetTownName(g_World.GetTrader(static_cast<uint16_t>(owner))->m_homeTown));
    const struct {
        const char* label;
        uint8_t town;
        int32_t y;
    } rows[] = {{"Startort:", sh.m_originTown, 68},
                {"akt. Ort:", sh.m_currentTown, 86},
                {"Zielort:", sh.m_destTown, 104},
                {"Endziel:", sh.m_finalDest, 122}};
    // The raw town number is printed in every case; the name is added when it is a valid town, so
    // a ship without a target shows a bare number.
    for (const auto& r : rows) {
        dc.Text(10, r.y, "%s", r.label);
        dc.Text(150, r.y, "%i", r.town);
        if (ValidTown(r.town))
            dc.Text(200, r.y, "%s", GetTownName(r.town));
    }
    dc.Text(400, 68, "Koll_high: %i", sh.m_seaPrev);
    // Positions are fixed point with 16 fraction bits, and the shift keeps the whole part: 229376
    // is 3.5 and prints as 3.
    dc.Text(500, 68, "Pos X: %i", sh.m_x >> 16);
    dc.Text(400, 86, "Koll_low:  %i", sh.m_seaNext);
    dc.Text(500, 86, "Pos Y: %i", sh.m_y >> 16);

    const int s = sh.m_originTown, d = sh.m_destTown, f = sh.m_finalDest;
    // When the final destination equals the next one, its columns would repeat the same figures,
    // so they are left out here and in the goods loop.
    const bool third = f != d;
    dc.Text(200, 149, "Schiff");
    dc.Text(300, 149, "%s", GetTownName(s));
    dc.Text(360, 149, "%s", GetTownName(d));
    if (third)
        dc.Text(420, 149, "%s", GetTownName(f));
    dc.Text(520, 149, "Ziel");
    dc.Text(620, 149, "Endziel");
    dc.Text(720, 149, "Angebot");
    dc.Text(800, 149, "Zielbedarf");
    dc.Text(880, 149, "Endzielbedarf");
    // Amount worth carrying from the start town to a target, or back as a negative figure.
    auto carry = [&](int target, int g) {
        // The outward trade takes precedence; when it comes to less than 1, the trade back to the
        // start town is used with its sign turned, so 800 worth bringing back is shown as -800.
        int32_t amount = EstimateTradeProfit(s, target, g, 1);
        if (amount < 1)
            amount = -EstimateTradeProfit(target, s, g, 1);
        return amount;
    };
    // The need of a target town and its stock band, or "?" for no town.
    auto target = [&](int to, int g, int32_t y, int32_t xAmount, int32_t xNeed, int32_t xBand) {
        if (!ValidTown(to)) {
            dc.Text(xBand, y, "?");
            return;
        }
        // The amount needs both ends of the route, while the need and the band below depend on the
        // target alone and are drawn even if the start is no town.
        if (ValidTown(s))
            dc.Text(xAmount, y, "%i kg", carry(to, g));
        // The shortfall below the second threshold, taken in 64 bits: threshold 5000 and stock
        // 3200 give 1800 kg. A town at or above the threshold shows a dash.
        const int64_t need = int64_t(g_Towns[to].m_thresholds[g][1]) - g_Towns[to].m_goods.m_stock[g];
        if (need < 1)
            dc.Text(xNeed, y, "-/-");
        else
            dc.Text(xNeed, y, "%i kg", static_cast<int32_t>(need));
        dc.Text(xBand, y, "%.4f", static_cast<double>(g_PriceTable.GetStockBand(g, to)));
    };
    for (int g = 0; g < kGoodsCount; ++g) {
        const int32_t y = 167 + 18 * g;
        dc.Text(10, y, "%s", g_GoodNames[g]);
        if (sh.m_cargo[g] != 0)
            dc.Text(200, y, "%i kg", sh.m_cargo[g]);
        if (ValidTown(s)) {
            // The mirror of the need in the helper above: what the start town holds beyond the
            // same threshold. Stock 5000 against a threshold of 3200 offers 1800 kg.
            const int64_t offer = int64_t(g_Towns[s].m_goods.m_stock[g]) - g_Towns[s].m_thresholds[g][1];
            if (offer < 1)
                dc.Text(720, y, "-/-");
            else
                dc.Text(720, y, "%i kg", static_cast<int32_t>(offer));
            dc.Text(300, y, "%.4f", static_cast<double>(g_PriceTable.GetStockBand(g, s)));
        } else {
            dc.Text(300, y, "?");
        }
        target(d, g, y, 520, 800, 360);
        if (third)
            target(f, g, y, 620, 880, 420);
    }
}

// Page 17.
void PaintGoodsGrid(CDebugCanvas& dc) {
    dc.Text(3, 45, "%i", static_cast<int32_t>(g_World.GetTick()));
    for (int g = 0; g < kGoodsCount; ++g)
        dc.Text(100 + 30 * g, 50, "%s", g_GoodNames[g]);
    for (int t = 0; t < kTownCount; ++t)
        dc.Text(3, 70 + 18 * t, "%s", GetTownName(t));
}

// Page 18.
void PaintEvents(CDebugCanvas& dc) {
    dc.Text(3, 10, "Jahr");
    dc.Text(45, 10, "Tag");
    dc.Text(90, 10, "Zeit");
    dc.Text(130, 10, "Nummer");
    uint32_t rows = 0;
    // Rows appear in the order of the queue's links, not by record number; the record number is
    // the last figure printed.
    for (uint16_t index : g_EventQueue.Chain(g_EventQueue.m_head)) {
        const EventRecord& record = g_EventQueue.m_records[index];
        const int32_t y = 30 + 17 * static_cast<int32_t>(rows);
        // Splits the due tick into year, day within the year and tick within the day, with days
        // counted from 0. A tick of 2 years, 3 days and 5 ticks prints 2, 3 and 5.
        const uint32_t year = record.m_due / kTicksPerYear;
        dc.Text(3, y, "%u", year);
        dc.Text(45, y, "%u", (record.m_due - year * kTicksPerYear) / kTicksPerDay);
        dc.Text(90, y, "%u", record.m_due % kTicksPerDay);
        dc.Text(130, y, "%u", index);
        // A type outside the name table leaves the name blank, but the row is still drawn and
        // counted.
        if (record.m_type < 42)
            dc.Text(200, y, "%s", kEventNames[record.m_type]);
        ++rows;
    }
    // Printed after the loop because the count is known once the chain has been walked to its end.
    dc.Text(400, 20, "%u Ereignisse", rows);
}

// Page 19.
void PaintPirates(CDebugCanvas& dc) {
    // Top edge of the current band's block, which grows with its ships: a band without ships takes
    // 27, one with two ships 27 + 2 * 17 = 61.
    int32_t top = 0;
    for (const CPirateBand& band : g_Fleet.m_bands) {
        dc.Text(20, top + 5, "Position X= %i  Y= %i", band.m_homeX, band.m_homeY);
        int32_t y = top + 22;
        // The band's ships are linked through m_nextOfOwner. The "next=" column shows
        // m_nextInList, a different link, so it need not name the ship on the following row.
        for (uint16_t s : ShipChain(band.m_firstShip, &CShip::m_nextOfOwner)) {
            CShip& sh = g_Fleet.m_ships[s];
            dc.Text(20, y, "%i: %.31s", s, sh.m_name);
            // Whole part first, then the low 16 bits as a raw fraction out of 65536, so 3.5 shows
            // as 3 (32768).
            dc.Text(200, y, "X= %i (%i)", sh.m_x >> 16, sh.m_x & 0xFFFF);
            dc.Text(320, y, "Y= %i (%i)", sh.m_y >> 16, sh.m_y & 0xFFFF);
            dc.Text(400, y, "Konv= %i", sh.m_convoy);
            dc.Text(520, y, "Status %i", sh.m_state);
            dc.Text(740, y, "next= %i", sh.m_nextInList);
            dc.Text(840, y, "links= %i", sh.m_seaPrev);
            dc.Text(940, y, "rechts= %i", sh.m_seaNext);
            dc.Text(1040, y, "%iMann(%i)", sh.m_crew, sh.GetMaxCrew());
            y += 17;
        }
        top = y + 5;
    }
}

// Page 20.
void PaintStanding(CDebugCanvas& dc) {
    const uint32_t player = LocalPlayer();
    if (!ValidTrader(player))
        return;
    const CTrader& trader = *g_World.GetTrader(static_cast<uint16_t>(player));
    dc.Text(10, 10, "Stadt");
    dc.Text(100, 10, "soziales Ansehen");
    dc.Text(600, 10, "gesellschaftliches Ansehen");
    const char* const titles[] = {"Bleibend", "Abklingend", "Summe"};
    for (int i = 0; i < 3; ++i) {
        dc.Text(100 + 150 * i, 30, "%s", titles[i]);
        dc.Text(600 + 150 * i, 30, "%s", titles[i]);
    }
    int32_t y = 50;
    for (int t = 0; t < kTownCount; ++t, y += 17) {
        dc.Text(10, y, "%s", GetTownName(t));
        // The first two columns are the stored parts and the third is the trader's own stored
        // total. Nothing is added up here, so a disagreement between them becomes visible.
        dc.Text(100, y, "%.3f", static_cast<double>(trader.m_standingPartsA[t][0]));
        dc.Text(250, y, "%.3f", static_cast<double>(trader.m_standingPartsA[t][1]));
        dc.Text(400, y, "%.3f", static_cast<double>(trader.m_standingA[t]));
        dc.Text(600, y, "%.3f", static_cast<double>(trader.m_standingPartsB[t][0]));
        dc.Text(750, y, "%.3f", static_cast<double>(trader.m_standingPartsB[t][1]));
        dc.Text(900, y, "%.3f", static_cast<double>(trader.m_standingB[t]));
    }
    // After the loop y is the row below the last town.
    dc.Text(100, y, "Zuverlässigkeit: %i", trader.m_reputation);
}

// Page 21.
void PaintConvoys(CDebugCanvas& dc) {
    dc.Text(10, 10, "%u. %u. %u : %u", g_World.m_day, g_World.m_month, g_World.m_year,
            TickInDay(g_World.GetTick()));
    int32_t y = 30;
    for (uint16_t c : ConvoyList()) {
        const CConvoy& convoy = g_Fleet.m_convoys[c];
        dc.Text(20, y, "Nr.: %u ( HanNum == %u )", c, convoy.m_owner);
        // Checked before the ship array is indexed; a convoy whose leader is no valid ship is
        // still listed.
        if (ValidShip(convoy.m_leader))
            dc.Text(200, y, "Führer: %u %.31s", convoy.m_leader, g_Fleet.m_ships[convoy.m_leader].m_name);
        else
            dc.Text(200, y, "kein Fuehrer");
        dc.Text(450, y, "Status %u in %s", convoy.m_state,
                ValidTown(convoy.m_currentTown) ? GetTownName(convoy.m_currentTown) : "See");
        dc.Text(650, y, "%s", (convoy.m_flags & CONVOY_PRIVATE) ? "privat" : "öffentlich");
        dc.Text(800, y, "Ladezeit %u", convoy.m_timer);
        std::string names;
        for (uint16_t s : ShipChain(convoy.m_firstMember, &CShip::m_nextInList)) {
            const CShip& sh = g_Fleet.m_ships[s];
            names += '[';
            // The name is a fixed-size array, so the length is bounded by its size instead of
            // relying on a terminating zero, as "%.31s" does elsewhere.
            names.append(sh.m_name, strnlen(sh.m_name, sizeof sh.m_name));
            names += "] ";
        }
        dc.TextOut(50, y + 16, names.c_str());
        // Two lines per convoy: the data at y and the members 16 below.
        y += 32;
    }
}

}  // namespace debugpages
