// The debug window's pages of one town: goods, prices, businesses, buildings, offices, lot map,
// thresholds and the shortage history.
#include <algorithm>
#include <cstdio>

#include "common/GameTime.h"
#include "common/SessionLink.h"
#include "debug/DebugPages.h"
#include "fleet/Fleet.h"
#include "world/BuildingTypes.h"
#include "world/PriceTable.h"
#include "world/Town.h"
#include "world/TownNames.h"
#include "world/World.h"
#include "world/WorldChains.h"

namespace debugpages {
namespace {

// Indexed by weapon kind in step with m_smithProgress and m_shipWeapons on page 8. The array size
// comes from the store, so a kind added there without a name here would leave a null pointer, and
// that pointer would go to a %s.
constexpr const char* kWeaponNames[CGoodsStore::kShipWeaponKinds] = {
    "small catapult", "small ballista", "large catapult", "large ballista", "bombardment", "canon"};
// Tenants one house of a class takes: rich, wealthy, poor.
constexpr int32_t kTenantsPerHouse[3] = {80, 140, 280};

// Gives an empty string for a type outside the table, so that callers can pass a lot's or
// business's type straight to %s without a range test of their own.
const char* BuildingName(int type) { return type >= 0 && type < BT_COUNT ? g_BuildingTypes[type].name : ""; }

// Joins two figures that page 8 shows apart, as "Verbrauch" (used) and "Hunger" (demanded). Pages
// 0 and 10 work with this sum. One operand is widened first, so the addition itself runs in 64
// bits.
int32_t Consumption(const CTown& t, int g) {
    return static_cast<int32_t>((int64_t(t.m_goods.m_usedToday[g]) + t.m_demandToday[g]));
}

// The goods block's column titles of pages 0 and 3.
void GoodsTitles(CDebugCanvas& dc) {
    dc.Text(100, 70, "Bestand");
    dc.Text(180, 70, "Verbrauch");
    dc.Text(260, 70, "Produktion");
    dc.Text(340, 70, "Kaufpreis");
    dc.Text(420, 70, "Verkaufspreis");
}

// Sale revenue at x and purchase cost at px of one unit; "-/-" for the purchase while the town
// holds less than a unit.
void UnitPrices(CDebugCanvas& dc, uint16_t town, int g, int32_t px, int32_t sx, int32_t y) {
    const int32_t unit = Unit(g);
    dc.Text(sx, y, "%i G", g_PriceTable.GetSaleRevenue(g, town, unit));
    if (g_Towns[town].m_goods.m_stock[g] < unit)
        dc.Text(px, y, "-/-");
    else
        dc.Text(px, y, "%i G", g_PriceTable.GetPurchaseCost(g, town, unit));
}

// "%c. %s" of a trader: first letter of the first name and the family name.
void OwnerLabel(uint32_t trader, char* out, size_t size) {
    const char* first = TraderFirstName(trader);
    // An empty first name is replaced by a space. A zero character written through %c would end
    // the string at once, and the label would then print as nothing although the family name
    // follows it.
    std::snprintf(out, size, "%c. %s", first[0] ? first[0] : ' ', TraderFamilyName(trader));
}

// The page's title, and the local player's office in the town; without one the note that the
// player has none, and null.
const CKontor* TitleAndPlayerKontor(CDebugCanvas& dc, uint16_t town, const char* title) {
    dc.Text(3, 50, "%s", title);
    const uint32_t player = LocalPlayer();
    // Both numbers are tested before the lookup, and the trader number is cut to 16 bits only
    // after it has passed. A bad town or player therefore ends in the same note as a missing
    // office, and callers have just the null result to check.
    const CKontor* office = ValidTown(town) && ValidTrader(player)
                                ? g_World.FindKontor(static_cast<uint16_t>(player), town, false)
                                : nullptr;
    if (!office)
        dc.Text(3, 70, "Der Spieler besitzt kein Kontor");
    return office;
}

// The stock's place among the thresholds, in thousandths of a band; false where the divisor
// (T0, a band's width or T3) is 0 or less.
bool StockPosition(int64_t s, const int32_t (&t)[4], int64_t& out) {
    // Numerator and divisor are chosen per band and divided once at the end. Stock 50 with T0 =
    // 200 falls in the first case and gives 50 * 1000 / 200 = 250, a quarter of the way to T0. The
    // products are formed in 64 bits because the factor 1000 could overflow 32.
    int64_t num, div;
    if (s <= t[0])
        num = s * 1000, div = t[0];
    else if (s < t[1])
        num = (s - t[0] + 1) * 1000, div = int64_t(t[1]) - t[0];
    else if (s < t[2])
        num = (s - t[1] + 2) * 1000, div = int64_t(t[2]) - t[1];
    else if (s < t[3])
        num = (s - t[2] + 3) * 1000, div = int64_t(t[3]) - t[2];
    else
        num = (s + 3) * 1000, div = t[3];
    // The middle cases cannot fail here: a stock at or above one threshold and below the next
    // proves that the width is positive. The test catches a stock at or below a T0 that is 0 or
    // negative, and a stock past a T3 that is 0 or negative. In both, out keeps its old value.
    if (div <= 0)
        return false;
    out = num / div;
    return true;
}

// A chart position computed in floating point, clamped before it becomes a pixel.
int32_t ChartX(double x) { return static_cast<int32_t>(std::clamp(x, -100000.0, 100000.0)); }

// House lots of a list counted by type 21..29.
void CountHouses(const CTown& t, uint16_t first, bool finishedOnly, int32_t (&counts)[9]) {
    for (uint16_t lot : LotChain(t, first)) {
        const TownLot& l = t.m_lots[lot];
        // The house test also guards the index, since types 21 to 29 map to entries 0 to 8 and
        // nothing else may reach the array. A lot with building work remaining counts unless
        // finishedOnly is set. Counts are added to what is there, so callers pass a zeroed array.
        if (IsHouseType(l.type) && (!finishedOnly || l.remaining == 0))
            ++counts[l.type - BT_MERCHANTS_HOUSE];
    }
}

// The nine entries lie in threes, one class after the other: class 1 adds entries 3, 4 and 5,
// which are the types 24 to 26. The argument must be 0 to 2.
int32_t HousesOfClass(const int32_t (&counts)[9], int cls) {
    return counts[cls * 3] + counts[cls * 3 + 1] + counts[cls * 3 + 2];
}

}  // namespace

// Page 0.
void PaintTownGoods(CDebugCanvas& dc, uint16_t town) {
    if (!ValidTown(town))
        return;
    const CTown& t = g_Towns[town];
    dc.Text(3, 50, "Warenliste der Stadt");
    GoodsTitles(dc);
    for (int g = 0; g < kGoodsCount; ++g) {
        const int32_t y = 88 + 18 * g;
        // The amounts below are whole units by integer division, so a part unit is dropped: with a
        // unit of 2000, a stock of 3999 shows as 1. Page 8 shows the same amounts undivided.
        const int32_t unit = Unit(g);
        const char c = UnitLetter(g);
        dc.Text(10, y, "%s", g_GoodNames[g]);
        // The purchase column's x comes before the sale column's, matching the titles at 340 and
        // 420. Swapping the two would put each price under the other's heading without any error.
        UnitPrices(dc, town, g, 340, 420, y);
        dc.Text(100, y, "%i %c", t.m_goods.m_stock[g] / unit, c);
        dc.Text(180, y, "%i %c", Consumption(t, g) / unit, c);
        dc.Text(260, y, "%i %c", t.m_goods.m_producedToday[g] / unit, c);
    }
}

// Page 1.
void PaintTownBuildings(CDebugCanvas& dc, uint16_t town) {
    if (!ValidTown(town))
        return;
    const CTown& t = g_Towns[town];
    dc.Text(3, 50, "Gebäude im Bau");
    int32_t y = 70;
    // One 16-bit slot holds one of three things: 0xFFFF for empty, a lot index below the lot
    // capacity, or road work. The empty test has to come first, or a free slot would be listed as
    // road work with 0 remaining.
    for (uint16_t slot : t.m_constructionSlots) {
        if (slot == 0xFFFF)
            continue;
        if (slot < t.GetLotCapacity()) {
            const TownLot& lot = t.m_lots[slot];
            dc.Text(10, y, "1");
            dc.Text(30, y, "%s", BuildingName(lot.type));
            if (ValidTrader(lot.owner))
                dc.Text(150, y, "%s", TraderFamilyName(lot.owner));
            dc.Text(350, y, "Restbaumenge %u", lot.remaining);
            dc.Text(500, y, "X=%i   Y=%i", lot.row, lot.column);
            // Three types in a row belong to one class, so the remainder is the stage within it:
            // type 25 gives (25 - 21) % 3 = 1.
            if (IsHouseType(lot.type))
                dc.Text(300, y, "Stufe %i", (lot.type - BT_MERCHANTS_HOUSE) % 3);
        } else {
            dc.Text(10, y, "Strassenbau");
            // Road work stores its remaining amount counted down from 0xFFFF, so a slot of 0xFFF0
            // shows 65535 - 65520 = 15.
            dc.Text(350, y, "Restbaumenge %u", 0xFFFFu - slot);
        }
        // Reached for used slots alone, so the second list's heading moves up directly below the
        // last entry, or to the top if nothing is being built.
        y += 18;
    }
    dc.Text(3, y, "Gebäudeliste der Stadt und der Gegner");
    y += 18;
    // Both town lists are gathered into one count per type, so the rows below come out in type
    // order and not in list order. Lots still being built count as well. A type at or above
    // BT_COUNT is left out because it would index past the array.
    int32_t counts[BT_COUNT] = {};
    for (uint16_t list : {t.m_productionList, t.m_publicList})
        for (uint16_t lot : LotChain(t, list))
            if (t.m_lots[lot].type < BT_COUNT)
                ++counts[t.m_lots[lot].type];
    for (int type = 0; type < BT_COUNT; ++type) {
        if (counts[type] == 0)
            continue;
        dc.Text(10, y, "%u", static_cast<uint32_t>(counts[type]));
        dc.Text(30, y, "%s", BuildingName(type));
        dc.Text(150, y, "Bürger");
        if (IsHouseType(type)) {
            const int cls = (type - BT_MERCHANTS_HOUSE) / 3;
            // This array is indexed by building type and not from 0 like the one HousesOfClass
            // takes, hence the offsets 21 to 23. Tenants are kept per class, so the rows of one
            // class repeat the same pair: two houses of type 24 and one of type 25 both show a
            // capacity of 140 * 3 = 420.
            const int32_t houses = counts[21 + 3 * cls] + counts[22 + 3 * cls] + counts[23 + 3 * cls];
            dc.Text(350, y, "%i / %i Mieter", t.m_townOccupants[cls], kTenantsPerHouse[cls] * houses);
        }
        y += 18;
    }
    const uint32_t player = LocalPlayer();
    for (uint16_t k : TownKontors(t)) {
        const CKontor& office = g_World.m_kontors[k];
        // The player's own office is skipped, as page 2 lists its buildings. The offices left are
        // those of the other traders in this town.
        if (office.m_owner == player)
            continue;
        char label[64];
        OwnerLabel(office.m_owner, label, sizeof label);
        dc.Text(10, y, "1");
        dc.Text(30, y, "Kontor");
        dc.Text(150, y, "%s", label);
        y += 18;
        for (uint16_t b : KontorBusinesses(office)) {
            // The pointer is used without a null test, so KontorBusinesses must yield only indices
            // that GetBusiness can resolve.
            CBusiness& business = *g_World.GetBusiness(b);
            dc.Text(10, y, "%i", business.GetBuildingCount());
            dc.Text(30, y, "%s", BuildingName(business.m_type));
            dc.Text(150, y, "%s", label);
            dc.Text(350, y, "%i / %i Mann", business.m_workers, business.m_finishedCapacity);
            y += 18;
        }
        int32_t houses[9] = {};
        // Finished houses alone are counted here, unlike on page 2. The capacity shown beside them
        // is the office's own stored figure and is not worked out from the house count.
        CountHouses(t, office.m_firstHouseLot, true, houses);
        for (int i = 0; i < 9; ++i) {
            if (houses[i] == 0)
                continue;
            const int cls = i / 3;
            dc.Text(10, y, "%i", houses[i]);
            dc.Text(30, y, "%s", BuildingName(BT_MERCHANTS_HOUSE + i));
            dc.Text(120, y, "St %i", i % 3);
            dc.Text(150, y, "%s", label);
            // Both figures belong to the class, so each stage of a class that has houses repeats
            // them. Adding up the rows would count the same tenants more than once.
            dc.Text(350, y, "%i / %i Mieter", office.m_tenants[cls], office.m_housingCapacity[cls]);
            y += 18;
        }
    }
}

// Page 2.
void PaintTraderBuildings(CDebugCanvas& dc, uint16_t town) {
    // The helper has tested the town as well as the office. Once the result is not null, g_Towns
    // may be indexed with town further down without another check.
    const CKontor* office = TitleAndPlayerKontor(dc, town, "Gebäudeliste des Spielers");
    if (!office)
        return;
    dc.Text(10, 70, "1");
    dc.Text(30, 70, "Kontor");
    int32_t y = 88;
    for (uint16_t b : KontorBusinesses(*office)) {
        CBusiness& business = *g_World.GetBusiness(b);
        dc.Text(10, y, "%i", business.GetBuildingCount());
        dc.Text(30, y, "%s", BuildingName(business.m_type));
        dc.Text(150, y, "%i M / %i M", business.m_workers, business.m_finishedCapacity);
        y += 18;
    }
    int32_t houses[9] = {};
    // False takes in houses still being built, so the tenant capacity worked out below from
    // kTenantsPerHouse includes them too.
    CountHouses(g_Towns[town], office->m_firstHouseLot, false, houses);
    for (int i = 0; i < 9; ++i) {
        if (houses[i] == 0)
            continue;
        const int cls = i / 3;
        dc.Text(10, y, "%i", houses[i]);
        dc.Text(30, y, "%s", BuildingName(BT_MERCHANTS_HOUSE + i));
        dc.Text(150, y, "%i Mieter / %i", office->m_tenants[cls],
                kTenantsPerHouse[cls] * HousesOfClass(houses, cls));
        y += 18;
    }
}

// Page 3.
void PaintKontorGoods(CDebugCanvas& dc, uint16_t town) {
    const CKontor* office = TitleAndPlayerKontor(dc, town, "Warenliste des Spielerkontors");
    if (!office)
        return;
    GoodsTitles(dc);
    for (int g = 0; g < kGoodsCount; ++g) {
        const int32_t y = 88 + 18 * g;
        // The amounts are scaled as floating point, so the two day figures can show parts of a
        // unit that the whole-number division on page 0 drops.
        const double f = UnitFactor(g);
        const char c = UnitLetter(g);
        dc.Text(10, y, "%s", g_GoodNames[g]);
        dc.Text(100, y, "%.0f %c", office->m_goods.m_stock[g] * f, c);
        dc.Text(180, y, "%.2f %c", office->m_goods.m_usedToday[g] * f, c);
        dc.Text(260, y, "%.2f %c", office->m_goods.m_producedToday[g] * f, c);
        // Stock and day figures on this page are the office's, but the prices are the town's. They
        // are asked for a fixed amount of 2000 and not for Unit(g) as on pages 0, 7 and 8, and a
        // purchase price appears even if the town's stock is low.
        dc.Text(340, y, "%.0f G", static_cast<double>(g_PriceTable.GetPurchaseCost(g, town, 2000)));
        dc.Text(420, y, "%.0f G", static_cast<double>(g_PriceTable.GetSaleRevenue(g, town, 2000)));
    }
}

// Page 7.
void PaintOverview(CDebugCanvas& dc, uint16_t town) {
    if (!ValidTown(town))
        return;
    const CTown& t = g_Towns[town];
    DateLine(dc, 2, 2);
    dc.Text(220, 2, "%s", GetTownName(town));
    std::string flags = ":";
    // Each bit is tested by itself, so several words can follow the colon. They appear in the
    // order of this table, and with no bit set the colon stands alone.
    const struct {
        uint32_t bit;
        const char* text;
    } kFlags[] = {{TSF_WINTER, " Winter"},
                  {0x4, " Sommer"},
                  {TSF_BAD_HARVEST, " Missernte"},
                  {TSF_GOOD_HARVEST, " gute Ernte"},
                  {TSF_ICE, " Eisdecke"}};
    for (const auto& f : kFlags)
        if (t.m_stateFlags & f.bit)
            flags += f.text;
    dc.TextOut(420, 2, flags.c_str());

    int32_t y = 20;
    for (int type = 0; type < kWorkforceTypeCount; ++type) {
        const CBusiness& b = t.m_businesses[type];
        // A workforce is left out only when both figures are 0. One without workers that still has
        // a productivity keeps its row.
        if (b.m_workers == 0 && b.m_productivity == 0)
            continue;
        // Holds the y of the lowest line drawn for this workforce, from which the next block
        // starts 20 lower. Beginning at y = 20, a plain entry ends at 23 and the next starts at
        // 43. With the places line it ends at 38 and the next starts at 58; with the shipyard line
        // it ends at 53 and the next starts at 73.
        int32_t last = y + 3;
        dc.Text(2, last, "%s", GetWorkforceName(type));
        dc.Text(125, last, "%u Mann", b.m_workers);
        // Productivity is a fixed-point number in which 1024 stands for 1, so 512 prints as 0.500.
        dc.Text(200, last, "Eff.: %.3f", b.m_productivity / 1024.0);
        dc.Text(410, last, "HM: %u M.", b.m_favouredCapacity);
        const int out = GetWorkforceOutputGood(type);
        if (ValidGood(out)) {
            // The day's use is set against the stock left after the consumption balance: stock
            // 5000, balance 1000 and use 400 give 400 / 4000 = 0.100. With nothing left over, the
            // division would be by zero or turn negative, so a word takes its place.
            const int64_t rest = int64_t(t.m_goods.m_stock[out]) - t.m_consumptionBalance[out];
            if (rest > 0)
                dc.Text(550, last, "APV %.3f", t.m_goods.m_usedToday[out] / static_cast<double>(rest));
            else
                dc.Text(550, last, "Lieferung");
        }
        if (type > 2) {
            last = y + 18;
            dc.Text(125, last, "%u Plätze", static_cast<uint32_t>(b.GetWorkerDemand()));
        }
        if (type == WF_SHIPYARD_WORKERS) {
            last = y + 33;
            dc.Text(200, last, "Werftqualität %.2f   mittlere Qualität %.1f [ %.2f ]",
                    t.m_shipyard.totalWork / 2800.0, static_cast<double>(t.m_shipyard.experience),
                    t.m_shipyard.weekWork / 2800.0);
        }
        y = last + 20;
    }
    // CitizenRows returns the y below its last row, and the total population goes there. The rows
    // start where the workforce list ended, so the block moves with the number of workforces
    // shown.
    y = CitizenRows(dc, town, 10, 100, 200, 300, y, 20);
    dc.Text(100, y, "%u", static_cast<uint32_t>(t.m_population));

    dc.Text(680, 20, "Bedarfsdeckung");
    dc.Text(790, 20, "Kaufpreis");
    dc.Text(870, 20, "Verkaufpreis");
    dc.Text(950, 20, "Grundpreis");
    for (int g = 0; g < kGoodsCount; ++g) {
        const int32_t row = 60 + 20 * g;
        const int32_t unit = Unit(g);
        dc.Text(650, row, "%s", g_GoodNames[g]);
        dc.Text(740, row, "%.3f", static_cast<double>(g_PriceTable.GetStockBand(g, town)));
        // UnitPrices is not used here, so the purchase cost of a unit is printed even when the
        // town holds less than one.
        dc.Text(790, row, "%i G", g_PriceTable.GetPurchaseCost(g, town, unit));
        dc.Text(870, row, "%i G", g_PriceTable.GetSaleRevenue(g, town, unit));
        dc.Text(950, row, "%.0f G", unit * static_cast<double>(g_GoodBasePrice[g]));
    }
}

// Page 8.
void PaintTownUnits(CDebugCanvas& dc, uint16_t town) {
    if (!ValidTown(town))
        return;
    const CTown& t = g_Towns[town];
    dc.Text(3, 3, "%u. %s %u (Uhrzeit %u) (ID %u)", g_World.m_day, MonthName(g_World.m_month), g_World.m_year,
            TickInDay(g_World.GetTick()), static_cast<uint32_t>(CurrentSession().m_role));
    dc.Text(3, 23, "%s  mit %i Einwohnern (Zuwachs %i)", GetTownName(town), t.m_population,
            PopulationChange(town));
    dc.Text(3, 50, "Warenliste der Stadt");
    // The order is tied to the x values used below: title i stands at 100 + 80 * i. "Kaufpreis" is
    // entry 4 and so at 420, "Menge0" is entry 7 at 660, and "Liefer." is entry 11 at 980.
    // Inserting a title means moving each column to its right.
    const char* const titles[] = {"Bestand", "Hunger", "Verbrauch", "Produktion", "Kaufpreis", "Verkaufsp.",
                                  "Deckung", "Menge0", "Menge1",    "Menge2",     "Menge3",    "Liefer."};
    for (int i = 0; i < 12; ++i)
        dc.Text(100 + 80 * i, 70, "%s", titles[i]);
    int32_t y = 88;
    for (int g = 0; g < kGoodsCount; ++g, y += 18) {
        dc.Text(10, y, "%s", g_GoodNames[g]);
        UnitPrices(dc, town, g, 420, 500, y);
        // The four amounts are printed as stored, without dividing by the good's unit, so small
        // changes that other pages round away can be seen here.
        dc.Text(100, y, "%i", t.m_goods.m_stock[g]);
        dc.Text(180, y, "%i", t.m_demandToday[g]);
        dc.Text(260, y, "%i", t.m_goods.m_usedToday[g]);
        dc.Text(340, y, "%i", t.m_goods.m_producedToday[g]);
        dc.Text(580, y, "%f", static_cast<double>(g_PriceTable.GetStockBand(g, town)));
        for (int k = 0; k < 4; ++k)
            dc.Text(660 + 80 * k, y, "%i", t.m_thresholds[g][k]);
        dc.Text(980, y, "%i", g_GoodsEnRoute[town][g]);
    }
    // The weapon rows carry on from the y the goods loop left behind, so they follow the last good
    // however many goods there are.
    for (int k = 0; k < CGoodsStore::kShipWeaponKinds; ++k, y += 18) {
        dc.Text(10, y, "%s", kWeaponNames[k]);
        dc.Text(100, y, "%i", t.m_smithProgress[k]);
        dc.Text(200, y, "%i Stk", t.m_goods.m_shipWeapons[k]);
    }
}

// Page 10 (below the header pane).
void PaintSupplyForecast(CDebugCanvas& dc, uint16_t town) {
    if (!ValidTown(town))
        return;
    const CTown& t = g_Towns[town];
    dc.Text(3, 45, "%i", static_cast<int32_t>(g_World.GetTick()));
    for (int g = 0; g < kGoodsCount; ++g) {
        const int32_t y = 62 + 20 * g;
        const char c = UnitLetter(g);
        dc.Text(10, y, "%s", g_GoodNames[g]);
        // Distance of the stock from the second threshold, in display units. A surplus of 5 or
        // more is printed at 100 and a lack of more than 1 at 175 without its sign. So 7.2 shows 7
        // on the left, -3 shows 3 on the right, and 4 shows nothing.
        const double e = (int64_t(t.m_goods.m_stock[g]) - t.m_thresholds[g][1]) * UnitFactor(g);
        if (e >= 5)
            dc.Text(100, y, "%.0f %c", e, c);
        else if (e < -1)
            dc.Text(175, y, "%.0f %c", -e, c);
        // The added 1 keeps the divisor above zero on a day without consumption. The result is the
        // number of days one unit lasts: a unit of 2000 and a consumption of 399 give 2000 / 400 =
        // 5.0. The dashes are left for a negative consumption.
        const int64_t use = int64_t(Consumption(t, g)) + 1;
        if (use > 0)
            dc.Text(250, y, "%.1f d/%c", Unit(g) / static_cast<double>(use), c);
        else
            dc.Text(250, y, "-/-");
        dc.Text(350, y, "Pos.: %.3f", static_cast<double>(g_PriceTable.GetStockBand(g, town)));
    }
}

// Pages 11 and 12.
void PaintBusinessTable(CDebugCanvas& dc, uint16_t town, bool details) {
    if (!ValidTown(town))
        return;
    const CTown& t = g_Towns[town];
    DateLine(dc, 3, 3);
    dc.Text(300, 3, "%s", GetTownName(town));
    dc.Text(3, 23, "Gewerbe");
    dc.Text(130, 23, "Menge");
    if (details)
        for (int i = 0; i < 4; ++i)
            dc.Text(190 + 60 * i, 23, "x[%i]", i);
    // Left edge of the columns both pages share. The detailed page needs room for four threshold
    // columns of 60 before it, hence 190 + 240 = 430. Its two extra columns at the end push the
    // pool column out by another 100.
    const int32_t m = details ? 430 : 190;
    const int32_t pool = details ? m + 580 : m + 480;
    struct Title {
        int32_t dx;
        const char* text;
        bool detail;
    };
    // The dx values place the titles and, 3 pixels to the left, the vertical lines drawn at the
    // end. The cells in the row loop repeat these offsets as plain numbers, so a moved column has
    // to be changed in both places.
    const Title titles[] = {{0, "Pos", false},      {60, "Prod.", false},   {110, "G-Ver.", false},
                            {160, "M-Ver.", false}, {210, "Anteil", false}, {250, "Export", false},
                            {300, "akt", false},    {360, "max.", false},   {420, "Gewinn", false},
                            {480, "Effiz.", true},  {530, "Subv.", true}};
    for (const Title& title : titles)
        if (details || !title.detail)
            dc.Text(m + title.dx, 23, "%s", title.text);
    dc.Text(pool, 23, "Pool");

    int32_t y = 43;
    int64_t workers = 0;
    // The first three workforce types are passed over. They are the ones for which page 7 prints
    // no places either.
    for (int type = 3; type < kWorkforceTypeCount; ++type, y += 22) {
        const CBusiness& b = t.m_businesses[type];
        const int out = GetWorkforceOutputGood(type);
        dc.Line(0, y - 2, pool + 50, y - 2);
        dc.Text(3, y, "%s", GetWorkforceName(type));
        // A workforce without an output good leaves the goods columns blank. The test is also what
        // permits out as an index into the goods arrays.
        if (ValidGood(out)) {
            const int32_t u = Unit(out);
            const char c = UnitLetter(out);
            dc.Text(130, y, "%i %c", t.m_goods.m_stock[out] / u, c);
            if (details)
                for (int i = 0; i < 4; ++i)
                    dc.Text(190 + 60 * i, y, "%i %c", t.m_thresholds[out][i] / u, c);
            int64_t position = 0;
            if (StockPosition(t.m_goods.m_stock[out], t.m_thresholds[out], position))
                dc.Text(m, y, "%i", static_cast<int32_t>(position));
            else
                dc.Text(m, y, "-/-");
            dc.Text(m + 60, y, "%i %c", t.m_goods.m_producedToday[out] / u, c);
            dc.Text(m + 110, y, "%i %c", t.m_goods.m_usedToday[out] / u, c);
            dc.Text(m + 160, y, "%i %c", t.m_demandToday[out] / u, c);
            dc.Text(m + 250, y, "%i %c", t.m_pendingProduction[out] / u, c);
        }
        dc.Text(m + 300, y, "%u M", b.m_workers);
        if (details) {
            dc.Text(m + 480, y, "%.3f", b.m_productivity / 1024.0);
            // The business's one floating figure, its production level, as 1 / level.
            if (b.m_workers > 0 && b.m_level != 0.0f)
                dc.Text(m + 530, y, "%.2f", 1.0 / static_cast<double>(b.m_level));
            else
                dc.Text(m + 530, y, "-/-");
        }
        dc.Text(pool, y, "%u M", b.m_favouredCapacity);
        workers += b.m_workers;
    }
    // After the loop y stands one row below the last workforce, so the total lands under the
    // column of current workers.
    dc.Text(m + 300, y, "%i M", static_cast<int32_t>(workers));
    const int32_t bottom = y + 20;
    dc.Line(0, bottom, pool + 50, bottom);
    dc.Line(127, 23, 127, bottom);
    if (details)
        for (int i = 0; i < 4; ++i)
            dc.Line(187 + 60 * i, 23, 187 + 60 * i, bottom);
    for (const Title& title : titles)
        if (details || !title.detail)
            dc.Line(m + title.dx - 3, 23, m + title.dx - 3, bottom);
    dc.Line(pool - 3, 23, pool - 3, bottom);
    const int32_t classes = y - 22 + 62;  // 62 below the last business row
    const int32_t below = CitizenRows(dc, town, 620, 700, 800, 900, classes, 18);
    dc.Text(700, below, "%u", static_cast<uint32_t>(t.m_population));
}

// Page 13.
void PaintThresholdChart(CDebugCanvas& dc, uint16_t town) {
    if (!ValidTown(town))
        return;
    const CTown& t = g_Towns[town];
    dc.Text(3, 0, "%s", GetTownName(town));
    // Top edge of a good's band, 2 above its text. It advances in the loop header, so a good
    // skipped by the continue below still takes up its band, and after the loop it is the chart's
    // bottom edge.
    int32_t d = 32;
    for (int g = 0; g < kGoodsCount; ++g, d += 20) {
        const int32_t label = 34 + 20 * g;
        const int32_t(&th)[4] = t.m_thresholds[g];
        dc.Text(3, label, "%s", g_GoodNames[g]);
        dc.Line(100, d, 900, d);
        // The scale divides by the top threshold, so a good without a positive one gets its name
        // and line but no marks.
        if (th[3] <= 0)
            continue;
        // Each good has its own scale, which puts its top threshold at the right edge, 900. With a
        // top threshold of 4000 a pixel stands for 5, and a threshold of 1000 is drawn at 100 +
        // 200 = 300.
        const double s = 800.0 / th[3];
        for (int k = 0; k < 3; ++k) {
            const int32_t x = ChartX(100 + th[k] * s);
            dc.Line(x, d, x, d + 20);
        }
        // A stock above the top threshold puts the mark to the right of the frame. ChartX limits
        // the value before the cast, since converting a double outside the range of int32_t is
        // undefined.
        dc.TextOut(ChartX(100 + t.m_goods.m_stock[g] * s), label, "M");
        // Marks the point two thirds of the way from the second threshold to the third: 1000 and
        // 2500 give (1000 + 5000) / 3 = 2000. The factor 2.0 moves the sum into floating point, so
        // it cannot overflow.
        dc.TextOut(ChartX(100 + (th[1] + 2.0 * th[2]) * s / 3), label, "|");
    }
    dc.Line(100, d, 900, d);
    dc.Line(100, 34, 100, d);
    dc.Line(900, 34, 900, d);
}

// Page 14.
void PaintRawFigures(CDebugCanvas& dc, uint16_t town) {
    if (!ValidTown(town))
        return;
    const CTown& t = g_Towns[town];
    dc.Text(3, 0, "%s", GetTownName(town));
    dc.Text(3, 20, "%i", static_cast<int32_t>(g_World.GetTick()));
    for (int g = 0; g < kGoodsCount; ++g) {
        const int32_t y = 40 + 20 * g;
        dc.Text(10, y, "%s", g_GoodNames[g]);
        dc.Text(100, y, "%i", t.m_goods.m_stock[g]);
        dc.Text(250, y, "%i", t.m_goods.m_producedToday[g]);
        dc.Text(400, y, "%i", t.m_demandToday[g]);
    }
}

// Turns a map cell into one character by testing bits in a fixed order, the earlier test winning.
// Bit 0x40 overrides everything, then comes the group with 0x20 set, and what remains is looked up
// by its low five bits. PaintLotMap calls it once per cell.
char LotMapChar(uint8_t b) {
    static const char kLetters[32] = {'k', 'p', 'n', 'a', 's', 'm', '#', 'l', 'r', 'q', 'i',
                                      'h', '~', '*', 'f', 'b', '?', 'z', 'u', 'z', 'z', 'z',
                                      'z', 'z', 'z', 'z', 'z', 'z', 'z', 'z', 'b', 'g'};
    if (b & 0x40)
        return '@';
    // Has to stand before the next test: a cell with 0x20 and none of the lower bits would
    // otherwise fall through to the digits and print as 0.
    if ((b & 0x3F) == 0x20)
        return (b & 0x80) ? ',' : '.';
    if (b & 0x20) {
        if (b & 0x04)
            return 't';
        if (b & 0x10)
            return '8';
        // Bit 0x08 adds 4 to the two lowest bits, so 0x2A gives '4' + 2 = '6'. With the plain 0x20
        // cell already handled, the digits 1 to 7 are left.
        return static_cast<char>(((b & 0x08) ? '4' : '0') + (b & 3));
    }
    char c = kLetters[b & 0x1F];
    // For a letter, taking off 32 gives the ASCII capital: 0x81 looks up 'p' and prints 'P'.
    if (b & 0x80)
        c = static_cast<char>(c - 32);
    return c;
}

// Page 16.
void PaintLotMap(CDebugCanvas& dc, uint16_t town, int32_t x0, int32_t y0) {
    if (!ValidTown(town))
        return;
    const CTownLotMap& map = g_Towns[town].m_lotMap;
    const int64_t rows = map.m_rows, columns = map.m_columns;
    for (int64_t i = 0; i < rows; ++i) {
        for (int64_t j = 0; j < columns; ++j) {
            // Cells are stored row by row. The test against the real size stops the reading if the
            // stated rows and columns promise more cells than the vector holds.
            const size_t index = static_cast<size_t>(i * columns + j);
            if (index >= map.m_cells.size())
                break;
            const char text[2] = {LotMapChar(map.m_cells[index]), 0};
            // The grid is drawn slanted. A step in i goes 16 right and, in the next line, 16 up,
            // while columns go right and down in steps of 16 taken at every second j. With x0 = y0
            // = 0, 10 rows, i = 2 and j = 3, x is 32 + 32 = 64 and y is 8 * (2 + 16) = 144.
            const int64_t x = 16 * (x0 + i) + ((8 + 8 * j) & ~int64_t(15));
            const int64_t y = 8 * ((j & ~int64_t(1)) + 2 * (y0 + rows - i));
            // The origin can be scrolled without limit by the keys, so the position is worked out
            // in 64 bits and cut to the range of int32_t before the cast.
            dc.TextOut(static_cast<int32_t>(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)),
                       static_cast<int32_t>(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX)), text);
        }
    }
    dc.Text(10, 10, " X=%i    Y=%i   %s", map.m_rows, map.m_columns, GetTownName(town));
    dc.Text(10, 30, "x0=%i   y0=%i", x0, y0);
}

// Writes the shortage held in a state word to out and returns out, so the call can stand inside
// TextOut. The good's number is in bits 18 to 22: good 5 is stored as 5 << 18 = 0x140000. Five
// bits reach 31, so numbers above 23 are turned away before the name table is read. Without the
// out-of-stock bit, the good of currentWord appears in brackets.
const char* DecodeShortage(uint32_t word, uint32_t currentWord, char* out, size_t size) {
    const uint32_t good = (word >> 18) & 31;
    if (word & TSF_OUT_OF_STOCK) {
        std::snprintf(out, size, "%s", good > 23 ? "falsche Nummer" : g_GoodNames[good]);
    } else {
        const uint32_t current = (currentWord >> 18) & 31;
        if (good > 23 || current > 23)
            std::snprintf(out, size, "-/-");
        else
            std::snprintf(out, size, "-/- (%s)", g_GoodNames[current]);
    }
    return out;
}

// Page 22.
void PaintShortages(CDebugCanvas& dc, uint16_t town) {
    if (!ValidTown(town))
        return;
    const uint32_t current = g_Towns[town].m_stateFlags;
    const uint8_t t8 = static_cast<uint8_t>(town);
    const CTownInfoHistory& history = g_World.m_townInfo;
    char text[64];
    DateLine(dc, 2, 2);
    dc.Text(220, 2, "%s", GetTownName(town));
    dc.Text(10, 25, "aktuell:");
    // The current word is passed as both arguments, so without a shortage the brackets name the
    // good in that same word.
    dc.TextOut(150, 25, DecodeShortage(current, current, text, sizeof text));
    dc.Text(10, 44, "Spieler:");
    dc.TextOut(150, 44, DecodeShortage(history.GetKnownTownState(t8), current, text, sizeof text));
    dc.Text(450, 44, "Alter: %i Tage", static_cast<int32_t>(history.GetInfoAge(t8)));
    // The history is a ring of 16 days. Adding 16 keeps the unsigned s - k from wrapping below
    // zero for k up to 15. On day 35, s is 3 + 16 = 19: row 0 shows i = 3 and row 5 shows 14.
    // GetEntry receives s - k itself, which can be above 15.
    const uint32_t s = TickToDay(g_World.GetTick()) % 16 + 16;
    for (uint32_t k = 0; k < 16; ++k) {
        const int32_t y = 63 + 19 * static_cast<int32_t>(k);
        dc.Text(10, y, "Tag %u: i=%i", k, static_cast<int32_t>((s - k) % 16));
        // The one buffer is filled again for each row, so it holds a row's text just until the
        // next call.
        dc.TextOut(150, y, DecodeShortage(history.GetEntry(t8, s - k), current, text, sizeof text));
    }
}

}  // namespace debugpages
