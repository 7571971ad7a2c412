// The trading office window on a small headless game: the local player's office in the shown
// town, the window loaded from a small layout file with the shared template buttons, its pages
// chosen and ticked as the office side page and the frame do. Commands are read from the
// session's journal.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "2DLib/FrameClockStep.h"
#include "2DLib/MenuBase.h"
#include "buildings/KontorParchment.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/GameTime.h"
#include "common/Views.h"
#include "fleet/Fleet.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "widgets/WidgetFixture.h"
#include "world/Business.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

namespace {

class OfficeTownView : public ILightningView {
public:
    bool Exists() const override { return true; }
    int ShownTown() const override { return town; }
    int town = 0;
};

class KontorParchmentTest : public WidgetTest {
protected:
    static constexpr uint8_t kTown = 5;

    void SetUp() override {
        WidgetTest::SetUp();
        ResetSimulation();
        std::destroy_at(&g_GameSession);
        std::construct_at(&g_GameSession);
        g_GameSession.m_flags = kSessionSinglePlayer | kSessionGameRunning;
        m_player = g_World.AddTrader(kTown, 1, 0, 0);
        g_GameSession.m_currentPlayer = m_player;
        g_GameSession.SetCommandJournal(true);
        m_office = g_World.FindKontor(m_player, kTown, true);
        ASSERT_NE(m_office, nullptr);
        m_office->m_buildDays = 0;
        m_view.town = kTown;
        Views().townView = &m_view;
        // The templates: 0 the step buttons, 1 the row buttons, 4 the action button, 5 close.
        std::string buttons;
        for (int n : {0, 1, 4, 5})
            buttons += "[Button" + std::to_string(n) +
                       "]\nMotion = -1\nDisable = -1\nNeutral = -1\nPressed = -1\nHover = -1\nSize = 20 16\n";
        WriteFile("scripts/buttons.ini", buttons);
        for (int n : {0, 1, 4, 5})
            g_SharedButtons[n].LoadFromIni("./scripts/buttons.ini", n);
        WriteFile("scripts/BuildingParchment.ini",
                  "[TextBox1]\nSize = 36 16\nFont = 0\n"
                  "[Kontorparchment]\nBestaet2DPos = 164 480 0\nKohleID = 0\nTimeID = 0\n"
                  "ChartFile = ./scripts/KontorChart.ini\n");
        WriteFile("scripts/KontorChart.ini",
                  "[Chart0]\nColumns = 10\nRows = 3\nRowHeight = 20\nHeadFontID = -1\n"
                  "ColumnSize = 30 40 40 40 20 20 20 25 30 30\n");
        m_window = std::make_unique<CKontorParchment>();
        m_window->SetSize(425, 510, 0);
        ASSERT_TRUE(m_window->LoadFromIni("./scripts/BuildingParchment.ini", 0));
        m_window->SetVisible(false);
    }
    void TearDown() override {
        if (m_window->IsVisible())
            m_window->Close();
        m_window->ReleaseControls();
        m_window.reset();
        for (int n : {0, 1, 4, 5})
            g_SharedButtons[n].Reset();
        ResetViews();
        g_GameSession.SetCommandJournal(false);
        ResetSimulation();
        WidgetTest::TearDown();
    }

    void OpenAt(int page) {
        m_window->Open();
        m_window->SelectPage(page);
        m_window->Tick();
    }
    static std::vector<GameCommand> Posted() {
        std::vector<GameCommand> out;
        for (const JournalEntry& e : g_GameSession.GetCommandJournal())
            out.push_back(e.command);
        g_GameSession.SetCommandJournal(true);
        return out;
    }
    static void Click(CViperButton& button) {
        button.OnMouseEnter(0);
        button.OnMouse({}, kMouseLeftHeld);
        button.OnMouse({}, kMouseLeftReleased);
    }
    // A row button repeats while held: one tick with it held down, then the release.
    void HoldForATick(CViperButton& button) {
        button.OnMouseEnter(0);
        button.OnMouse({}, kMouseLeftHeld);
        StepFrameClock();
        m_window->Tick();
        button.OnMouse({}, kMouseLeftReleased);
    }
    uint32_t OfficeIndex() const { return g_World.GetKontorIndex(m_office); }
    void EmployAdministrator() {
        g_Fleet.m_captains.resize(std::max<size_t>(g_Fleet.m_captains.size(), 1));
        m_office->m_administrator = 0;
    }
    uint16_t AddBusiness(uint8_t type, uint16_t workers, uint16_t wanted) {
        const uint16_t b = g_World.AllocateBusiness();
        CBusiness& business = *g_World.GetBusiness(b);
        business.m_type = type;
        business.m_town = kTown;
        business.m_workers = workers;
        business.m_favouredCapacity = wanted;
        business.m_next = m_office->m_firstBusiness;
        m_office->m_firstBusiness = b;
        return b;
    }

    OfficeTownView m_view;
    std::unique_ptr<CKontorParchment> m_window;
    CKontor* m_office = nullptr;
    uint16_t m_player = 0;
};

// The forecast of one weekly sum, by the day of the week and the sum's booking time.
TEST(KontorForecastTest, ByWeekdayAndBookingTime) {
    const struct {
        int32_t thisWeek, lastWeek, k;
        bool dayStart;
        int32_t forecast;
    } cases[] = {
        {0, 840, 0, false, 840},   // first day, nothing booked: last week's figure
        {0, 0, 0, false, 0},       // ... which may be 0
        {0, 300, 0, true, 300},    // the tax likewise
        {50, 840, 0, false, 350},  // booked on the first day: seven times that
        {300, 0, 2, false, 700},   // booked at the town's slot: k + 1 days so far
        {300, 0, 3, true, 700},    // the tax on day 3: this week's / 3 x 7
        {100, 0, 3, true, 231},    // integer division before the multiplication
        {-90, 0, 2, false, -210},  // truncated toward zero
    };
    for (const auto& c : cases)
        EXPECT_EQ(KontorForecast(c.thisWeek, c.lastWeek, c.k, c.dayStart), c.forecast)
            << c.thisWeek << " " << c.lastWeek << " k=" << c.k << (c.dayStart ? " tax" : "");
}

// The overview's forecast reads the week's day from the world tick (the tax) and from the
// town's daily slot (the rest).
TEST_F(KontorParchmentTest, OverviewForecastsByTheDayOfTheWeek) {
    // Day 3 of the week, at a tick past this town's slot: the slot's sums count four days.
    g_World.m_tick = 7 * kTicksPerWeek + 3 * kTicksPerDay + 100;
    m_office->m_weeklyStats[CKontor::STAT_RENT][0] = 400;
    m_office->m_weeklyStats[CKontor::STAT_OFFICE_TAX][0] = 90;
    m_office->m_weeklyStats[CKontor::STAT_OFFICE_TAX][1] = 200;
    m_office->m_weeklyStats[CKontor::STAT_WAGES][1] = 50;
    OpenAt(CKontorParchment::PAGE_OVERVIEW);
    EXPECT_EQ(m_window->GetBalance(0), 400 / 4 * 7);
    EXPECT_EQ(m_window->GetBalance(6), 90 / 3 * 7);
    EXPECT_EQ(m_window->GetBalance(7), 200);
    EXPECT_EQ(m_window->GetForecastSum(), 700 - 210);
    EXPECT_EQ(m_window->GetLastWeekSum(), -50 - 200);

    // The first day of the week with nothing booked: last week's figures.
    g_World.m_tick = 8 * kTicksPerWeek + 10;
    m_office->m_weeklyStats[CKontor::STAT_RENT][0] = 0;
    m_office->m_weeklyStats[CKontor::STAT_RENT][1] = 500;
    m_office->m_weeklyStats[CKontor::STAT_OFFICE_TAX][0] = 0;
    m_window->Tick();
    EXPECT_EQ(m_window->GetBalance(6), 200);
    EXPECT_EQ(m_window->GetBalance(2), 0);  // automatic purchase: nothing either week
    EXPECT_FALSE(m_window->GetWeekText().empty());
}

TEST_F(KontorParchmentTest, WarehouseFormByLevel) {
    // Level 3 and nothing running: the closing text, no buttons.
    m_office->m_extensionLevel = 3;
    OpenAt(CKontorParchment::PAGE_WAREHOUSE);
    EXPECT_TRUE(m_window->WarehouseFullyExtended());
    EXPECT_FALSE(m_window->ActionButton().IsVisible());
    EXPECT_FALSE(m_window->MinusButton().IsVisible());
    EXPECT_FALSE(m_window->PlusButton().IsVisible());
    m_window->Close();

    // Level 2: "-" and "+" are shown but disabled, and the only target is level 3.
    m_office->m_extensionLevel = 2;
    OpenAt(CKontorParchment::PAGE_WAREHOUSE);
    EXPECT_FALSE(m_window->WarehouseFullyExtended());
    EXPECT_TRUE(m_window->MinusButton().IsVisible());
    EXPECT_FALSE(m_window->MinusButton().IsEnabled());
    EXPECT_FALSE(m_window->PlusButton().IsEnabled());
    EXPECT_EQ(m_window->GetTargetSelection(), 2);
    EXPECT_EQ(m_window->GetCosts().money, 3500);
    EXPECT_EQ(m_window->GetCosts().buildDays, 8 * 7);
    m_window->Close();

    // Level 0: the selection cycles through levels 1..3 and wraps.
    m_office->m_extensionLevel = 0;
    OpenAt(CKontorParchment::PAGE_WAREHOUSE);
    ASSERT_TRUE(m_window->PlusButton().IsEnabled());
    std::vector<int> targets;
    for (int i = 0; i < 3; ++i) {
        Click(m_window->PlusButton());
        m_window->Tick();
        targets.push_back(m_window->GetTargetSelection() + 1);
    }
    Click(m_window->MinusButton());
    m_window->Tick();
    targets.push_back(m_window->GetTargetSelection() + 1);
    EXPECT_EQ(targets, (std::vector<int>{2, 3, 1, 3}));
}

TEST_F(KontorParchmentTest, OrderPostsTheExtensionAndShowsTheBuildingTime) {
    m_office->m_extensionLevel = 0;
    g_World.GetTrader(m_player)->m_money = 1000000;
    for (int good : {GOOD_TIMBER, GOOD_TILES})
        m_office->m_goods.m_stock[good] = 50 * kUnitsPerLoad;
    m_office->m_goods.m_stock[GOOD_IRON_GOODS] = 50 * kUnitsPerBarrel;
    OpenAt(CKontorParchment::PAGE_WAREHOUSE);
    Click(m_window->PlusButton());  // level 2
    m_window->Tick();
    ASSERT_TRUE(m_window->ActionButton().IsEnabled());
    Posted();
    Click(m_window->ActionButton());
    m_window->Tick();
    EXPECT_EQ(Posted(), (std::vector<GameCommand>{{CMD_BUILD_KONTOR_EXTENSION, m_player, kTown, 2, 0}}));
    EXPECT_TRUE(m_window->IsOrdered());
    EXPECT_EQ(m_window->GetRemainingDays(), (6 + 7) * 7);
    EXPECT_FALSE(m_window->ActionButton().IsVisible());
}

TEST_F(KontorParchmentTest, AutomaticPurchaseRowsPostTheirSettings) {
    EmployAdministrator();
    OpenAt(CKontorParchment::PAGE_PURCHASE);
    ASSERT_TRUE(m_window->AmountBox(GOOD_GRAIN).IsVisible());
    EXPECT_EQ(m_window->ActionButton().GetText(), "Dismiss administrator");
    Posted();

    // "+" at 9999 keeps the figure and still posts it, in loads (grain) or barrels (beer).
    m_window->AmountBox(GOOD_GRAIN).SetValue(9999);
    HoldForATick(m_window->RowPlus(GOOD_GRAIN));
    m_window->AmountBox(GOOD_BEER).SetValue(3);
    HoldForATick(m_window->RowPlus(GOOD_BEER));
    const uint32_t office = OfficeIndex();
    EXPECT_EQ(Posted(),
              (std::vector<GameCommand>{
                  {CMD_SET_KONTOR_AUTOTRADE, 9999 * kUnitsPerLoad, kKontorBuyAnyPrice, office, GOOD_GRAIN},
                  {CMD_SET_KONTOR_AUTOTRADE, 4 * kUnitsPerBarrel, kKontorBuyAnyPrice, office, GOOD_BEER}}));
    EXPECT_EQ(m_window->AmountBox(GOOD_GRAIN).GetNumber(), 9999);
    EXPECT_FALSE(m_window->RowPlus(GOOD_GRAIN).IsEnabled());
    EXPECT_FALSE(m_window->RowMinus(GOOD_MEAT).IsEnabled());  // at 0

    // Dismissal: twenty settings of 0, then the administrator command.
    Click(m_window->ActionButton());
    m_window->Tick();
    const std::vector<GameCommand> posted = Posted();
    ASSERT_EQ(posted.size(), 21u);
    for (uint32_t good = 0; good < 20; ++good)
        EXPECT_EQ(posted[good], (GameCommand{CMD_SET_KONTOR_AUTOTRADE, 0, kKontorBuyAnyPrice, office, good}));
    EXPECT_EQ(posted[20], (GameCommand{CMD_KONTOR_ADMINISTRATOR, m_player, kTown, 1, 0}));

    // Once the dismissal has run the rows vanish; employing posts the other choice.
    m_office->m_administrator = 0xFFFF;
    m_window->Tick();
    EXPECT_FALSE(m_window->AmountBox(GOOD_GRAIN).IsVisible());
    EXPECT_EQ(m_window->ActionButton().GetText(), "Employ administrator");
    Click(m_window->ActionButton());
    m_window->Tick();
    EXPECT_EQ(Posted(), (std::vector<GameCommand>{{CMD_KONTOR_ADMINISTRATOR, m_player, kTown, 0, 0}}));
}

TEST_F(KontorParchmentTest, AFocusedBoxPostsOncePerChangeNotPerTick) {
    EmployAdministrator();
    m_office->m_keepAmount[GOOD_SALT] = 7 * kUnitsPerBarrel;
    OpenAt(CKontorParchment::PAGE_PURCHASE);
    CNumberEditBox& box = m_window->AmountBox(GOOD_SALT);
    EXPECT_EQ(box.GetNumber(), 7);
    Posted();
    box.Activate();
    for (int i = 0; i < 5; ++i)
        m_window->Tick();
    EXPECT_TRUE(Posted().empty());  // focus alone changes nothing
    box.SetValue(12);
    for (int i = 0; i < 5; ++i)
        m_window->Tick();
    box.SetValue(15);
    m_window->Tick();
    const uint32_t office = OfficeIndex();
    EXPECT_EQ(Posted(),
              (std::vector<GameCommand>{
                  {CMD_SET_KONTOR_AUTOTRADE, 12 * kUnitsPerBarrel, kKontorBuyAnyPrice, office, GOOD_SALT},
                  {CMD_SET_KONTOR_AUTOTRADE, 15 * kUnitsPerBarrel, kKontorBuyAnyPrice, office, GOOD_SALT}}));
    // Leaving the box posts its value once more.
    box.Deactivate();
    m_window->Tick();
    m_window->Tick();
    EXPECT_EQ(Posted(), (std::vector<GameCommand>{{CMD_SET_KONTOR_AUTOTRADE, 15 * kUnitsPerBarrel,
                                                   kKontorBuyAnyPrice, office, GOOD_SALT}}));
}

TEST_F(KontorParchmentTest, UnderstaffedBusinessesMarkTheirGoods) {
    const struct {
        uint8_t type;
        std::vector<int> marked;
    } cases[] = {
        {WF_FISHERMEN, {GOOD_FISH, GOOD_TRAIN_OIL}},
        {WF_CATTLE_BREEDERS, {GOOD_MEAT, GOOD_LEATHER}},
        {WF_SMITHY, {}},  // swords have no row
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.type));
        m_office->m_firstBusiness = 0xFFFF;
        AddBusiness(WF_GRAIN_GROWERS, 5, 5);  // fully staffed
        AddBusiness(c.type, 3, 8);
        OpenAt(CKontorParchment::PAGE_GOODS);
        std::vector<int> marked;
        for (int row = 0; row < kKontorRows; ++row)
            if (m_window->IsUnderstaffed(row))
                marked.push_back(row);
        EXPECT_EQ(marked, c.marked);
        m_window->Close();
    }
}

TEST_F(KontorParchmentTest, PersonalPageEndsAfterTheHomeTownWithoutASpouse) {
    CTrader& trader = *g_World.GetTrader(m_player);
    trader.m_spouseTown = kTownCount;
    OpenAt(CKontorParchment::PAGE_PERSONAL);
    std::vector<std::string> lines = m_window->PersonalLines();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[4], "Home town");

    // Married: the spouse's block follows, and reading it leaves the trader's record alone.
    trader.m_male = 1;
    trader.m_spouseTown = 2;
    trader.m_spouseFirstName = 3;
    trader.m_spouseStandingA = 2;
    trader.m_spouseStandingB = 3;
    lines = m_window->PersonalLines();
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[6], "Name of wife");
    EXPECT_EQ(trader.m_spouseFirstName, 3);
    EXPECT_NE(lines[12].find("Your wife is respected by the citizens of"), std::string::npos);
    EXPECT_EQ(lines[13], "and enjoys the highest respect among councillors.");
}

}  // namespace
