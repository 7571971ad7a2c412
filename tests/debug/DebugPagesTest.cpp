// The debug window's pages: the figures the edge cases turn on, the mended divisions, and
// walks over damaged chains and indexes.
#include "DebugFixture.h"

#include "fleet/EventQueue.h"
#include "world/BuildingTypes.h"
#include "world/TownNames.h"

using namespace debugpages;

namespace {

using DebugPages = DebugTest;

// The expected texts below contain this town's name, Hamburg, so another number would need other
// texts.
constexpr int kTown = 3;

TEST_F(DebugPages, TownGoodsShowNoPurchaseBelowOneUnit) {
    CTown& town = g_Towns[kTown];
    // One unit short of a load: the stock rounds down to "0 L" and no purchase price is shown,
    // while a sale price still is. Rows are 18 pixels apart, so row 3 lies at 88 + 3 x 18 = 142.
    town.m_goods.m_stock[GOOD_GRAIN] = kUnitsPerLoad - 1;  // row 0, bulk
    town.m_goods.m_stock[GOOD_BEER] = kUnitsPerBarrel;     // row 3, exactly one barrel
    CRecordingCanvas c;
    PaintTownGoods(c, kTown);
    EXPECT_EQ(TextAt(c, 340, 88), "-/-");
    const std::string sale = TextAt(c, 420, 88);
    // The price depends on the demo world, so just its form is checked: at least two characters
    // before the closing G, or one digit and a blank, with no leading zero.
    EXPECT_TRUE(sale.size() > 2 && sale.back() == 'G' && sale[0] >= '1' && sale[0] <= '9') << sale;
    EXPECT_NE(TextAt(c, 340, 142), "-/-");
    EXPECT_EQ(TextAt(c, 100, 88), "0 L");
    EXPECT_EQ(TextAt(c, 100, 142), "1 F");
}

// Needs no world, since the character follows from the cell byte alone. 0x20 and 0xA0, like 0x00
// and 0x80, differ only in the top bit and must still give different characters.
TEST(DebugLotMap, CellCharacters) {
    struct Case {
        uint8_t cell;
        char c;
    } cases[] = {
        {0x93, 'Z'}, {0x40, '@'}, {0xC5, '@'}, {0x20, '.'}, {0xA0, ','}, {0x21, '1'}, {0x2B, '7'},
        {0x24, 't'}, {0x3C, 't'}, {0x30, '8'}, {0x38, '8'}, {0x00, 'k'}, {0x80, 'K'}, {0x0E, 'f'},
        {0x1F, 'g'}, {0x9E, 'B'}, {0x11, 'z'}, {0x12, 'u'}, {0x10, '?'},
    };
    // The cell is printed as an int, because a uint8_t would go to the stream as a character and
    // not as a hex number.
    for (const Case& k : cases)
        EXPECT_EQ(LotMapChar(k.cell), k.c) << std::hex << int(k.cell);
}

TEST_F(DebugPages, LotMapPlacesCellsIsometrically) {
    CTownLotMap& map = g_Towns[kTown].m_lotMap;
    map.m_rows = 2;
    map.m_columns = 3;
    // Cells are stored row by row: cell (1, 1) is index 1 x 3 + 1 = 4, the value 0x93, which is
    // drawn as Z.
    map.m_cells = {0x40, 0x20, 0xA0, 0x00, 0x93, 0x21};
    CRecordingCanvas c;
    PaintLotMap(c, kTown, 1, 0);
    // Cell (1, 1): x = 16 (1 + 1) + 16, y = 8 (0 + 2 (0 + 2 - 1)).
    EXPECT_EQ(TextAt(c, 48, 16), "Z");
    EXPECT_EQ(TextAt(c, 16, 32), "@");  // cell (0, 0)
    // X shows m_rows and Y shows m_columns; the line below gives the origin passed to the page.
    EXPECT_EQ(TextAt(c, 10, 10), " X=2    Y=3   Hamburg");
    EXPECT_EQ(TextAt(c, 10, 30), "x0=1   y0=0");
    // A map whose cells are fewer than its size reads no further than they go.
    map.m_cells.resize(2);
    CRecordingCanvas cut;
    PaintLotMap(cut, kTown, 0, 0);
    // Two heading texts and one text for each of the two cells left, although the map still claims
    // 2 x 3.
    EXPECT_EQ(cut.Items().size(), 2u + 2u);
}

TEST_F(DebugPages, ShortageWordsDecode) {
    char text[64];
    // The good's number starts at bit 18, and bit 17 (0x20000) decides the form: with it the good
    // is named outright, without it the first case shows the name in brackets after "-/-". Number
    // 24 is past the goods: with bit 17 it gives "falsche Nummer", without it nothing is added.
    struct Case {
        uint32_t word, current;
        const char* shown;
    } cases[] = {
        {16u << 18, 16u << 18, "-/- (iron ore)"},
        {0x20000u | (16u << 18), 0, "iron ore"},
        {0x20000u | (24u << 18), 0, "falsche Nummer"},
        {24u << 18, 0, "-/-"},
        {0, 24u << 18, "-/-"},
    };
    for (const Case& k : cases)
        EXPECT_STREQ(DecodeShortage(k.word, k.current, text, sizeof text), k.shown) << std::hex << k.word;
    // The same word as in the first case, now read by the page from the town's flags.
    g_Towns[kTown].m_stateFlags = 16u << 18;
    CRecordingCanvas c;
    PaintShortages(c, kTown);
    EXPECT_EQ(TextAt(c, 150, 25), "-/- (iron ore)");
    EXPECT_EQ(TextAt(c, 220, 2), "Hamburg");
}

TEST_F(DebugPages, KontorPagesWithoutAnOfficeShowTheirTitleAndTheNote) {
    const uint16_t town = TownWithoutOffice();
    // The helper returns kTownCount if the player has an office in every town; the case could not
    // be tested then.
    ASSERT_LT(town, kTownCount);
    CRecordingCanvas goods, buildings;
    PaintKontorGoods(goods, town);
    PaintTraderBuildings(buildings, town);
    // Exactly title and note: no column heading or row of the table may follow.
    ASSERT_EQ(goods.Items().size(), 2u);
    EXPECT_EQ(TextAt(goods, 3, 50), "Warenliste des Spielerkontors");
    EXPECT_EQ(TextAt(goods, 3, 70), "Der Spieler besitzt kein Kontor");
    ASSERT_EQ(buildings.Items().size(), 2u);
    EXPECT_EQ(TextAt(buildings, 3, 50), "Gebäudeliste des Spielers");
}

TEST_F(DebugPages, SupplyForecastLeavesTheBandAroundT1Empty) {
    CTown& town = g_Towns[kTown];
    // Taken from the demo town, so the cases move with its threshold instead of relying on fixed
    // stocks.
    const int32_t t1 = town.m_thresholds[GOOD_GRAIN][1];
    const int32_t unit = kUnitsPerLoad;
    // The band reaches from one load below T1 to just under five loads above it. One load below
    // shows nothing, 400 units further down shows "1 L"; five full loads above show "5 L", one
    // unit less shows nothing.
    struct Case {
        int32_t stock;
        const char* surplus;   // at 100
        const char* shortage;  // at 175
    } cases[] = {
        {t1 - unit, "<none>", "<none>"},         {t1, "<none>", "<none>"},
        {t1 + 5 * unit - 1, "<none>", "<none>"}, {t1 + 5 * unit, "5 L", "<none>"},
        {t1 - unit - 400, "<none>", "1 L"},
    };
    for (const Case& k : cases) {
        town.m_goods.m_stock[GOOD_GRAIN] = k.stock;
        CRecordingCanvas c;
        PaintSupplyForecast(c, kTown);
        // The message gives the distance from T1, which tells the failing case apart.
        EXPECT_EQ(TextAt(c, 100, 62), k.surplus) << k.stock - t1;
        EXPECT_EQ(TextAt(c, 175, 62), k.shortage) << k.stock - t1;
    }
}

TEST_F(DebugPages, BusinessTableShowsNoPositionForAZeroDivisorAndSubsidyFromTheLevel) {
    CTown& town = g_Towns[kTown];
    // The fishermen's row (type 4, the second row) and its output good.
    const int row = 43 + 22;
    CBusiness& fishermen = town.m_businesses[WF_FISHERMEN];
    // The divisor depends on where the stock lies: T0 below T0, the width T2 - T1 between those
    // two, T3 above T3. For stock 25 that is 7 x 1000 / (30 - 20) = 700. Where the divisor is 0
    // the page shows "-/-".
    struct Case {
        int32_t stock;
        int32_t t[4];
        const char* position;
    } cases[] = {
        {0, {0, 10, 20, 30}, "-/-"},     // stock <= T0 = 0
        {10, {0, 0, 0, 0}, "-/-"},       // all equal: stock above T3 = 0
        {-5, {0, 0, 0, 0}, "-/-"},       // a stock below a T0 of 0
        {5, {10, 20, 30, 40}, "500"},    // 5 x 1000 / 10
        {25, {10, 20, 30, 40}, "700"},   // (25 - 20 + 2) x 1000 / 10
        {45, {10, 20, 30, 40}, "1200"},  // (45 + 3) x 1000 / 40
    };
    for (const Case& k : cases) {
        town.m_goods.m_stock[GOOD_FISH] = k.stock;
        std::copy(std::begin(k.t), std::end(k.t), town.m_thresholds[GOOD_FISH]);
        // Both layouts must show the same position; only the column moves, from x 190 to x 430.
        for (bool details : {false, true}) {
            CRecordingCanvas c;
            PaintBusinessTable(c, kTown, details);
            EXPECT_EQ(TextAt(c, details ? 430 : 190, row), k.position) << k.stock << " details " << details;
        }
    }
    // The shown figure is 1 divided by the level: 1 / 0.5 = 2.00 and 1 / 4 = 0.25. A level of 0 or
    // a business without workers gives "-/-".
    struct Level {
        uint16_t workers;
        float level;
        const char* shown;
    } levels[] = {{10, 0.5f, "2.00"}, {10, 4.0f, "0.25"}, {10, 0.0f, "-/-"}, {0, 0.5f, "-/-"}};
    for (const Level& l : levels) {
        fishermen.m_workers = l.workers;
        fishermen.m_level = l.level;
        CRecordingCanvas c;
        PaintBusinessTable(c, kTown, true);
        EXPECT_EQ(TextAt(c, 430 + 530, row), l.shown) << l.workers << " " << l.level;
    }
}

TEST_F(DebugPages, WorldWithoutPopulationShowsOnlyTheHundred) {
    // Totals and citizen classes are both cleared, so every share on the page would have 0 as its
    // divisor.
    for (CTown& town : g_Towns) {
        town.m_population = 0;
        std::fill(std::begin(town.m_citizens), std::end(town.m_citizens), 0);
    }
    CRecordingCanvas c;
    PaintWorldPeople(c);
    // Twenty town rows of 19 pixels start at 53, which puts the row of shares at 53 + 380 + 50 =
    // 483.
    const int32_t row = 53 + 20 * 19 + 50;
    EXPECT_EQ(TextAt(c, 100, row), "100");
    for (int x : {200, 300, 400, 500})
        EXPECT_EQ(TextAt(c, x, row), "<none>") << x;
    // The row of sums lies 20 pixels higher and does show 0: a count of nobody is a valid figure,
    // a share of nobody is left out.
    EXPECT_EQ(TextAt(c, 200, row - 20), "0");
}

// The limit is inclusive, ignores the sign and depends on the good: grain counts from 6000 units,
// beer from 1000.
TEST(DebugTradePairs, OnlyLargeAmountsMakeTheTitle) {
    struct Case {
        int good;
        int32_t amount;
        bool counts;
    } cases[] = {
        {GOOD_GRAIN, 5999, false}, {GOOD_GRAIN, 6000, true}, {GOOD_GRAIN, -5999, false},
        {GOOD_GRAIN, -6000, true}, {GOOD_GRAIN, 0, false},   {GOOD_BEER, 999, false},
        {GOOD_BEER, 1000, true},   {GOOD_BEER, -999, false}, {GOOD_BEER, -1000, true},
    };
    for (const Case& k : cases)
        EXPECT_EQ(CountsForTitle(k.good, k.amount), k.counts) << k.good << " " << k.amount;
}

TEST_F(DebugPages, TradePairsWithoutAnyTradeHaveNoTitle) {
    // Every town holds just its first threshold: nothing is worth carrying anywhere.
    for (CTown& town : g_Towns)
        for (int g = 0; g < kGoodsCount; ++g)
            town.m_goods.m_stock[g] = town.m_thresholds[g][0];
    CRecordingCanvas c;
    PaintTradePairs(c, kTown);
    EXPECT_EQ(TextAt(c, 0, 0), "<none>");
    // Columns are 50 pixels wide from x 100, so town 3 stands at 250. A point at index 1 means a
    // single character before it; the digits are not fixed here.
    EXPECT_EQ(TextAt(c, 100 + 50 * kTown, 40).find('.'), 1u) << "the town's own column shows its stock band";
    CRecordingCanvas none;
    // kTownCount is the first number past the last town; the page then paints nothing, not even
    // headings.
    PaintTradePairs(none, kTownCount);
    EXPECT_TRUE(none.Items().empty());
}

TEST_F(DebugPages, EmptyEventQueueShowsTitlesAndNoEvents) {
    // 0xFFFF as head marks the queue as empty.
    g_EventQueue.m_head = 0xFFFF;
    CRecordingCanvas c;
    PaintEvents(c);
    // The count line is one of these five texts, so no event row was painted.
    ASSERT_EQ(c.Items().size(), 5u);
    EXPECT_EQ(TextAt(c, 400, 20), "0 Ereignisse");
}

TEST_F(DebugPages, EventsOfUnnamedTypesShowEmpty) {
    // The first record is overwritten below, so the queue must hold at least one event.
    ASSERT_TRUE(g_EventQueue.m_head < g_EventQueue.GetCapacity());
    const uint16_t head = g_EventQueue.m_head;
    g_EventQueue.m_records[head].m_type = 42;
    // A due time packs three figures: 93440 = 365 x 256 units to the year and 256 to the day.
    // Dividing gives back 1300, 5 and 7, one for each column.
    g_EventQueue.m_records[head].m_due = 93440 * 1300 + 256 * 5 + 7;
    CRecordingCanvas c;
    PaintEvents(c);
    EXPECT_EQ(TextAt(c, 3, 30), "1300");
    EXPECT_EQ(TextAt(c, 45, 30), "5");
    EXPECT_EQ(TextAt(c, 90, 30), "7");
    EXPECT_EQ(TextAt(c, 200, 30), "<none>");
    g_EventQueue.m_records[head].m_type = EREIGNIS_KAPITAEN_FREIGEBEN;
    CRecordingCanvas named;
    PaintEvents(named);
    EXPECT_EQ(TextAt(named, 200, 30), "EREIGNIS_KAPITAEN_FREIGEBEN");
}

TEST_F(DebugPages, ShipWatchHasNoThirdTownWhenTheFinalDestinationIsTheDestination) {
    CShip& ship = g_Fleet.m_ships[0];
    ship.m_originTown = 0;
    ship.m_destTown = 5;
    ship.m_finalDest = 5;
    CRecordingCanvas same;
    PaintShipWatch(same, 0);
    // The places of the third town must stay free: no text at x 420, and at 620 and 880 only on
    // the line at y 149. With destination 7 below, the same places are filled.
    for (const DebugCanvasItem& item : same.Items()) {
        if (item.kind == DebugCanvasItem::TEXT) {
            EXPECT_TRUE(item.x != 420 && ((item.x != 620 && item.x != 880) || item.y == 149))
                << item.x << " " << item.y << " " << item.text;
        }
    }
    EXPECT_EQ(TextAt(same, 360, 149), GetTownName(5));
    ship.m_finalDest = 7;
    CRecordingCanvas other;
    PaintShipWatch(other, 0);
    EXPECT_EQ(TextAt(other, 420, 149), GetTownName(7));
    EXPECT_NE(TextAt(other, 880, 167), "<none>");
    // A ship at sea without a valid start town shows "?" for its stock band.
    ship.m_originTown = 255;
    CRecordingCanvas sea;
    PaintShipWatch(sea, 0);
    EXPECT_EQ(TextAt(sea, 300, 167), "?");
}

TEST_F(DebugPages, WorldBalanceTakesTownZeroForTownTwentyOrMore) {
    // The casts give the list one element type; a plain int among them would not compile.
    for (uint16_t town : {uint16_t(20), uint16_t(21), uint16_t(0xFFFF)}) {
        // The page takes the town by reference and corrects it, so it needs a variable of its own
        // that can be checked afterwards.
        uint16_t selected = town;
        CRecordingCanvas c;
        PaintWorldBalance(c, selected);
        EXPECT_EQ(selected, 0);
        EXPECT_EQ(TextAt(c, 10, 23), std::string("Ausgeleichsmengen für ") + GetTownName(0) +
                                         " in Last und Sack; Summe in Last");
    }
}

TEST_F(DebugPages, LoopingChainsEnd) {
    // A convoy list, a band's ships, a convoy's members and the event queue each running in a
    // circle: every page still ends.
    if (g_Fleet.m_convoys.empty())
        g_Fleet.m_convoys.resize(2);
    g_Fleet.m_convoyListHead = 0;
    // Convoy 0 follows itself and its members run 1, 2, 1. The band uses ship 3 and the player's
    // chain ship 4, each pointing to itself, so the rings do not disturb one another.
    g_Fleet.m_convoys[0].m_next = 0;
    g_Fleet.m_convoys[0].m_firstMember = 1;
    g_Fleet.m_ships[1].m_nextInList = 2;
    g_Fleet.m_ships[2].m_nextInList = 1;
    g_Fleet.m_bands.resize(1);
    g_Fleet.m_bands[0].m_firstShip = 3;
    g_Fleet.m_ships[3].m_nextOfOwner = 3;
    ASSERT_LT(g_EventQueue.m_head, g_EventQueue.GetCapacity());
    g_EventQueue.m_records[g_EventQueue.m_head].m_next = g_EventQueue.m_head;
    Player().m_firstShip = 4;
    g_Fleet.m_ships[4].m_nextOfOwner = 4;

    // A ring can be walked at most as often as its table has records, which gives the limits: one
    // heading and 7 items for a convoy, one and 9 for a ship, 5 and 5 for an event. A walk without
    // an end would hang the test.
    const size_t ships = g_Fleet.GetShipCapacity();
    CRecordingCanvas convoys, pirates, events;
    PaintConvoys(convoys);
    PaintPirates(pirates);
    PaintEvents(events);
    EXPECT_LE(convoys.Items().size(), 1 + 7 * size_t(g_Fleet.GetConvoyCapacity()));
    EXPECT_LE(pirates.Items().size(), 1 + 9 * ships);
    EXPECT_LE(events.Items().size(), 5 + 5 * size_t(g_EventQueue.GetCapacity()));
    CDebugWnd window;
    window.m_convoy = 0;
    CRecordingCanvas header = Paint(window);
    // The window's header walks the members of the selected convoy, so finding this title shows
    // that it too came to an end.
    EXPECT_TRUE(header.HasText("Schiffsliste des selektierten Konvois"));
}

TEST_F(DebugPages, InvalidIndexesOfRecordsShowNothing) {
    // A construction slot past the lot table is street paving; a lot with an unknown type and
    // owner names neither.
    CTown& town = g_Towns[kTown];
    // Past the lot table, so it must not be used as an index.
    town.m_constructionSlots[0] = 0xFFF0;
    // A real lot, so its row is painted; just the type and owner in it are out of range.
    const uint16_t lot = town.AllocateLot();
    ASSERT_NE(lot, 0xFFFF);
    town.m_lots[lot].type = 200;
    town.m_lots[lot].owner = 250;
    town.m_constructionSlots[1] = lot;
    CRecordingCanvas c;
    PaintTownBuildings(c, kTown);
    EXPECT_EQ(TextAt(c, 10, 70), "Strassenbau");
    // The slot value itself gives the amount: 0xFFFF - 0xFFF0 = 15.
    EXPECT_EQ(TextAt(c, 350, 70), "Restbaumenge 15");
    // The unknown type is painted as an empty text, whereas the unknown owner is not painted at
    // all.
    EXPECT_EQ(TextAt(c, 30, 88), "");
    EXPECT_EQ(TextAt(c, 150, 88), "<none>");
    // A ship with an owner, captain, escort and towns out of range.
    CShip& ship = g_Fleet.m_ships[0];
    ship.m_owner = 254;
    ship.m_captain = 0xFFFE;
    ship.m_shipsInSight[0] = 0xFFFE;
    ship.m_currentTown = 200;
    CRecordingCanvas watch, pane;
    PaintShipWatch(watch, 0);
    EXPECT_EQ(TextAt(watch, 200, 86), "<none>");
    CDebugWnd window;
    window.m_ship = 0;
    window.PaintShipPane(pane, 0);
    EXPECT_FALSE(pane.HasText("Kapitän:  "));
    for (const DebugCanvasItem& item : pane.Items())
        EXPECT_EQ(item.text.find("Schiff "), std::string::npos) << item.text;
}

TEST_F(DebugPages, EveryPageOfEveryTownPaints) {
    // Pages and towns beyond their ranges included; none may read outside a table.
    for (uint16_t town : {uint16_t(0), uint16_t(kTown), uint16_t(19), uint16_t(20), uint16_t(0xFFFF)}) {
        // Page 23 lies past the last page, as towns 20 and 0xFFFF lie past the last town.
        for (uint16_t page = 0; page <= 23; ++page) {
            // A new window for each pair, so that no page or town carries over from the one
            // before.
            CDebugWnd window;
            window.m_page = page;
            window.m_town = town;
            window.m_ship = 0;
            CRecordingCanvas c = Paint(window);
            // Pages and towns out of range need only return, and page 19 may stay empty even for a
            // valid town; the others must paint something.
            if (page < 23 && town < kTownCount && page != 19) {
                EXPECT_FALSE(c.Items().empty()) << "page " << page << " town " << town;
            }
        }
    }
}

}  // namespace
