// The debug window's automatic trade dialog (155) and trader information dialog (153), driven
// through their controls: what they show, what they post, and the trader walk.
#include <algorithm>
#include <cstring>

#include "DebugFixture.h"
#include "common/CommandTypes.h"
#include "debug/AutoTradeDebugDialog.h"
#include "debug/ShipInfoDebugDialog.h"
#include "debug/ShipInfoTexts.h"
#include "session/CommandTable.h"
#include "session/OutgoingQueue.h"
#include "world/Kontor.h"
#include "world/NameGenerator.h"
#include "world/PriceTable.h"
#include "world/TownNames.h"
#include "world/WorldChains.h"

namespace {

constexpr uint32_t kEscape = 0x1B;

class ReportDialogs : public DebugTest {
protected:
    void SetUp() override {
        DebugTest::SetUp();
        ClearQueue();
    }
    void TearDown() override {
        ClearQueue();
        DebugTest::TearDown();
    }
    static std::vector<GameCommand> Queued() { return QueuedCommands(); }
    static void ClearQueue() { ClearQueuedCommands(); }
    // The player's first office and its town.
    CKontor& Office() {
        const uint16_t k = Player().m_firstKontor;
        EXPECT_LT(k, g_World.GetKontorPoolSize());
        return *g_World.GetKontor(k);
    }
    static std::string Text(const CDebugDialog& d, uint32_t id) { return d.GetDlgItem(id)->GetText(); }
    static std::vector<std::string> Rows(const CDebugDialog& d, uint32_t id) {
        std::vector<std::string> rows;
        const auto* list = d.Item<CDebugListControl>(id);
        for (int i = 0; list && i < list->GetCount(); ++i)
            rows.push_back(list->GetItemText(i));
        return rows;
    }
};

using Auto = CAutoTradeDebugDialog;

TEST_F(ReportDialogs, AutoTradeShowsTheGoodsSettingAndMonthlyFigures) {
    CKontor& office = Office();
    office.m_tradePrice[GOOD_GRAIN] = -50;  // buy at most 50
    office.m_keepAmount[GOOD_GRAIN] = 3 * kUnitsPerLoad;
    office.m_goods.m_usedToday[GOOD_GRAIN] = 2000;
    office.m_goods.m_producedToday[GOOD_GRAIN] = 1000;
    office.m_tradePrice[GOOD_CARBINE] = 70;  // sell at least 70
    office.m_goods.m_producedToday[GOOD_CARBINE] = 200;
    Auto d(office.m_town, m_player);
    ASSERT_TRUE(d.Open());
    EXPECT_EQ(Text(d, Auto::IDC_GOOD_NAME), g_GoodNames[GOOD_GRAIN]);
    EXPECT_EQ(d.Item<CDebugRadioButton>(Auto::IDC_BUY)->GetCheck(), 1);
    EXPECT_EQ(d.Item<CDebugRadioButton>(Auto::IDC_SELL)->GetCheck(), 0);
    EXPECT_EQ(Text(d, Auto::IDC_PRICE), "50");
    EXPECT_EQ(Text(d, Auto::IDC_AMOUNT), "3");
    EXPECT_EQ(Text(d, Auto::IDC_AMOUNT_LABEL), "maximaler Bestand in Last");
    EXPECT_EQ(Text(d, Auto::IDC_CONSUMPTION), "30.410 Last");
    EXPECT_EQ(Text(d, Auto::IDC_PRODUCTION), "15.205 Last");
    char sale[64];
    std::snprintf(sale, sizeof sale, "%.0f G pro Last",
                  static_cast<double>(g_PriceTable.GetSaleRevenue(GOOD_GRAIN, office.m_town, kUnitsPerLoad)));
    EXPECT_EQ(Text(d, Auto::IDC_SALE_PRICE), sale);

    // "<<" from the first good wraps to the last, a barrel good; nothing was changed, so
    // nothing is posted.
    ASSERT_TRUE(d.Press(Auto::IDC_GOOD_PREV));
    EXPECT_EQ(d.m_good, GOOD_CARBINE);
    EXPECT_EQ(Text(d, Auto::IDC_AMOUNT_LABEL), "minimaler Bestand in Fass");
    EXPECT_EQ(Text(d, Auto::IDC_PRODUCTION), "30.410 Fass");
    EXPECT_EQ(Text(d, Auto::IDC_PRICE), "70");
    EXPECT_TRUE(Queued().empty());
}

// Buying with a typed price, then ">>": the previous good's setting goes out with the negative
// price; the handler takes it a frame later.
TEST_F(ReportDialogs, AutoTradeArrowPostsThePreviousGoodsSetting) {
    CKontor& office = Office();
    const uint16_t officeIndex = Player().m_firstKontor;
    Auto d(office.m_town, m_player);
    ASSERT_TRUE(d.Open());
    ASSERT_TRUE(d.Press(Auto::IDC_GOOD_NEXT));  // meat
    ASSERT_TRUE(d.Press(Auto::IDC_BUY));
    EXPECT_EQ(Text(d, Auto::IDC_AMOUNT_LABEL), "maximaler Bestand in Last");
    ASSERT_TRUE(d.Type(Auto::IDC_PRICE, "120"));
    ASSERT_TRUE(d.Type(Auto::IDC_AMOUNT, "4"));
    d.KillFocus();
    ASSERT_TRUE(d.Press(Auto::IDC_GOOD_NEXT));
    EXPECT_EQ(d.m_good, GOOD_FISH);
    const std::vector<GameCommand> queued = Queued();
    ASSERT_EQ(queued.size(), 1u);
    const GameCommand expected(CMD_SET_KONTOR_AUTOTRADE, 4 * kUnitsPerLoad, static_cast<uint32_t>(-120),
                               officeIndex, GOOD_MEAT);
    EXPECT_EQ(std::memcmp(&queued[0], &expected, sizeof expected), 0);

    // The office's administrator lets the setting stand.
    if (g_Fleet.GetCaptainCapacity() > 0) {
        office.m_administrator = 0;
        GameCommand cmd = queued[0];
        ExecuteCommand(cmd);
        EXPECT_EQ(office.m_tradePrice[GOOD_MEAT], -120);
        EXPECT_EQ(office.m_keepAmount[GOOD_MEAT], 4 * kUnitsPerLoad);
    }
}

TEST_F(ReportDialogs, AutoTradeClosedWithoutAnArrowPostsNothing) {
    Auto d(Office().m_town, m_player);
    ASSERT_TRUE(d.Open());
    d.Press(Auto::IDC_BUY);
    d.Type(Auto::IDC_PRICE, "99");
    d.KillFocus();
    d.KeyDown(kEscape);
    EXPECT_FALSE(d.IsOpen());
    EXPECT_EQ(d.GetResult(), CDebugDialog::IDCANCEL);
    EXPECT_TRUE(Queued().empty());
    EXPECT_EQ(Office().m_tradePrice[GOOD_GRAIN], 0);
}

TEST_F(ReportDialogs, AutoTradeEndsAtOnceWithoutAnOfficeInTheTown) {
    const uint16_t town = TownWithoutOffice();
    ASSERT_LT(town, kTownCount);
    Auto d(town, m_player);
    EXPECT_FALSE(d.Open());
    EXPECT_EQ(d.GetResult(), CDebugDialog::IDCANCEL);
}

using Info = CShipInfoDebugDialog;

// Traders 1 and 2 are the towns' own merchants (a home town below 20), the others are not.
class TraderWalk : public ReportDialogs {
protected:
    void SetUp() override {
        ReportDialogs::SetUp();
        m_count = g_World.GetTraderCount();
        ASSERT_GE(m_count, 5u);
        for (uint32_t t = 0; t < m_count; ++t)
            g_World.GetTrader(static_cast<uint16_t>(t))->m_homeTown = t == 1 || t == 2 ? 3 : kTownCount;
    }
    uint32_t m_count = 0;
};

TEST_F(TraderWalk, ArrowsAndTheIndexEditFollowTheirOwnRules) {
    Info d;
    ASSERT_TRUE(d.Open());
    EXPECT_EQ(Text(d, Info::IDC_TRADER_INDEX), "0");
    // "<<" from 0 goes down from the last trader to the last one with a town as its home.
    d.Press(Info::IDC_TRADER_PREV);
    EXPECT_EQ(d.m_traderIndex, 2);
    d.Press(Info::IDC_TRADER_PREV);
    EXPECT_EQ(d.m_traderIndex, 1);
    d.Press(Info::IDC_TRADER_NEXT);
    EXPECT_EQ(d.m_traderIndex, 2);
    // ">>" onto a trader without a town as home gives 0.
    d.Press(Info::IDC_TRADER_NEXT);
    EXPECT_EQ(d.m_traderIndex, 0);
    EXPECT_EQ(Text(d, Info::IDC_TRADER_INDEX), "0");
    // The edit takes only such a trader: 4 is taken, a town's merchant or no trader is not.
    struct Case {
        const char* typed;
        int32_t index;
    } cases[] = {{"4", 4}, {"1", 4}, {"99999", 4}, {"-3", 4}, {"", 4}, {"0", 0}};
    for (const Case& c : cases) {
        d.Type(Info::IDC_TRADER_INDEX, c.typed);
        d.KillFocus();
        EXPECT_EQ(d.m_traderIndex, c.index) << c.typed;
        EXPECT_EQ(Text(d, Info::IDC_TRADER_INDEX), std::to_string(c.index)) << c.typed;
    }
}

TEST(ShipInfoTexts, TradeModes) {
    struct Case {
        uint16_t flags;
        const char* text;
    } cases[] = {
        {0, "freier Handel"},        {0x01, "automatische Handel"},           {0x11, "automatische Handel"},
        {0x10, "Kriegsschiff (37)"}, {0x02, "Tabellenhandel (Handelspaare)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shipinfo::TradeModeText(c.flags, 37), c.text) << c.flags;
}

// The player's ships, offices and the chosen ship in detail.
TEST_F(ReportDialogs, TraderInformationShowsTraderOfficeAndShip) {
    CTrader& player = Player();
    const uint16_t first = player.m_firstShip;
    ASSERT_LT(first, g_Fleet.GetShipCapacity());
    // The first ship in the sorted list is the one of the lowest index.
    uint16_t shown = first;
    for (uint16_t s : TraderShips(player))
        shown = std::min(shown, s);
    CShip& ship = g_Fleet.m_ships[shown];
    std::fill(std::begin(ship.m_cargo), std::end(ship.m_cargo), 0);
    ship.m_cargo[GOOD_BEER] = 400;
    ship.m_cargo[GOOD_GRAIN] = 4000;
    ship.m_capacity = 40000;
    ship.m_crew = 12;
    ship.m_flags = 0;
    ship.m_hull = 50;
    ship.m_maxHull = 200;
    ship.m_voyageCount = 0;
    ship.m_originTown = 0;
    ship.m_destTown = 1;
    ship.m_finalDest = kTownCount;
    player.m_departures = 0;

    Info d;
    ASSERT_TRUE(d.Open());  // shows trader 0
    d.Type(Info::IDC_TRADER_INDEX, std::to_string(m_player));
    player.m_homeTown = kTownCount;  // the edit takes no town's own merchant
    d.KillFocus();
    ASSERT_EQ(d.m_traderIndex, m_player);
    EXPECT_EQ(Text(d, Info::IDC_NAME), std::string(player.m_firstName) + " " + player.m_familyName);
    const std::vector<std::string> ships = Rows(d, Info::IDC_SHIPS);
    ASSERT_FALSE(ships.empty());
    char row[96];
    std::snprintf(row, sizeof row, "%3u: %c. %s %s", shown, g_Fleet.GetCaptain(ship.m_captain) ? 'K' : ' ',
                  CNameGenerator::GetShipClassName(ship.m_class & 3), ship.m_name);
    EXPECT_EQ(ships[0], row);
    EXPECT_NE(Text(d, Info::IDC_FLEET).find("Auslastung 0.00000."), std::string::npos)
        << Text(d, Info::IDC_FLEET);
    EXPECT_EQ(Text(d, Info::IDC_SHIP_ROUTE), std::string(GetTownName(0)) + "->offene See");
    EXPECT_EQ(Text(d, Info::IDC_SHIP_HULL), "25 Prozent ( 50 / 200 )");
    EXPECT_EQ(Text(d, Info::IDC_SHIP_MODE), "0: freier Handel");
    EXPECT_EQ(Text(d, Info::IDC_SHIP_LOAD), "noch keine Fahrten");
    const std::vector<std::string> cargo = Rows(d, Info::IDC_CARGO);
    ASSERT_EQ(cargo.size(), 5u);
    EXPECT_EQ(cargo[0].rfind(std::to_string(ship.m_nameIndex) + ": ", 0), 0u) << cargo[0];
    EXPECT_EQ(cargo[1], "Auslastung: 11.00 Prozent");
    // The rest sorted by text.
    EXPECT_EQ(cargo[2], std::string("2.00 Fass ") + g_GoodNames[GOOD_BEER]);
    EXPECT_EQ(cargo[3], std::string("2.000 Last ") + g_GoodNames[GOOD_GRAIN]);
    EXPECT_EQ(cargo[4], "Besatzung: 12");

    // The office chosen in the combo box lists its goods.
    CKontor& office = Office();
    office.m_goods.m_stock[GOOD_FISH] = 600;
    office.m_keepAmount[GOOD_FISH] = 2000;
    office.m_goods.m_producedToday[GOOD_FISH] = 40;
    office.m_tradePrice[GOOD_FISH] = -9;
    const auto* offices = d.Item<CDebugListControl>(Info::IDC_KONTORS);
    for (int i = 0; i < offices->GetCount(); ++i)
        if (offices->GetItemData(i) == player.m_firstKontor)
            d.Select(Info::IDC_KONTORS, i);
    d.KillFocus();
    const std::vector<std::string> goods = Rows(d, Info::IDC_KONTOR_GOODS);
    const std::string fish = g_GoodNames[GOOD_FISH];
    auto has = [&](const std::string& line) {
        return std::find(goods.begin(), goods.end(), line) != goods.end();
    };
    EXPECT_TRUE(has(fish + ": 600 kg von 2000 kg"));
    EXPECT_TRUE(has(fish + ": Prd: 40 kg"));
    EXPECT_TRUE(has(fish + ":  -9 G"));

    // A ship index that names no ship empties the ship's texts.
    auto* list = d.Item<CDebugListControl>(Info::IDC_SHIPS);
    list->SetItemData(list->GetCurSel(), 0xFFFF);
    d.ShowShip();
    EXPECT_EQ(Text(d, Info::IDC_SHIP_HULL), "");
    EXPECT_EQ(Text(d, Info::IDC_SHIP_MODE), "");
    EXPECT_TRUE(Rows(d, Info::IDC_CARGO).empty());
}

// The "?" menu opens the three dialogs modally; the automatic trade only where the player
// has an office.
TEST_F(ReportDialogs, MenuOpensTheDialogs) {
    CountingHost host;
    CDebugWnd window;
    ASSERT_TRUE(window.Create(&host));
    for (uint32_t id : {ID_TRADER_INFO, ID_STATISTICS}) {
        ASSERT_TRUE(window.OnCommand(id)) << id;
        ASSERT_NE(window.GetActiveDialog(), nullptr);
        EXPECT_FALSE(window.IsCommandEnabled(ID_PAGE_TOWN_GOODS));
        window.OnKeyDown(kEscape, 1);
        EXPECT_EQ(window.GetActiveDialog(), nullptr);
    }
    window.m_town = TownWithoutOffice();
    EXPECT_FALSE(window.OnCommand(ID_KONTOR_AUTOTRADE));
    window.m_town = Office().m_town;
    ASSERT_TRUE(window.OnCommand(ID_KONTOR_AUTOTRADE));
    ASSERT_NE(window.GetActiveDialog(), nullptr);
    EXPECT_EQ(window.GetActiveDialog()->GetResource(), 155u);
}

}  // namespace
