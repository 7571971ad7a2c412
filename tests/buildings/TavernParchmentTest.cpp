// The tavern window on a small headless game: the local player's ships in the shown town, the
// guests set in the town's tavern records, the window loaded from a small layout file with the
// shared template buttons, its pages chosen and ticked as the tavern side page and the frame
// do. Commands are read from the session's journal.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "2DLib/FrameClockStep.h"
#include "2DLib/SGLFont.h"
#include "buildings/TavernParchment.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/Random.h"
#include "common/Views.h"
#include "fleet/Convoy.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "widgets/WidgetFixture.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

namespace {

class TavernTownView : public ILightningView {
public:
    bool Exists() const override { return true; }
    int ShownTown() const override { return town; }
    int town = 0;
};

class TavernParchmentTest : public WidgetTest {
protected:
    static constexpr uint8_t kTown = 4;

    void SetUp() override {
        WidgetTest::SetUp();
        ResetSimulation();
        std::destroy_at(&g_GameSession);
        std::construct_at(&g_GameSession);
        g_GameSession.m_flags = kSessionSinglePlayer | kSessionGameRunning;
        m_player = g_World.AddTrader(kTown, 1, 0, 0);
        g_GameSession.m_currentPlayer = m_player;
        g_GameSession.SetCommandJournal(true);
        g_UiRandom.Seed(1234);
        m_view.town = kTown;
        Views().townView = &m_view;
        std::string buttons;
        for (int n : {0, 1, 2, 4, 5})
            buttons += "[Button" + std::to_string(n) +
                       "]\nMotion = -1\nDisable = -1\nNeutral = -1\nPressed = -1\nHover = -1\nSize = 20 16\n";
        WriteFile("scripts/buttons.ini", buttons);
        for (int n : {0, 1, 2, 4, 5})
            g_SharedButtons[n].LoadFromIni("./scripts/buttons.ini", n);
        WriteFile("scripts/BuildingParchment.ini",
                  "[TextBox1]\nSize = 36 16\nFont = 0\n"
                  "[Kneipeparchment]\nBestaet2DPos = 164 440 0\nQuantity2DPos = 140 322 0\nChartID = 21\n");
        m_window = std::make_unique<CTavernParchment>();
        m_window->SetSize(425, 510, 0);
        ASSERT_TRUE(m_window->LoadFromIni("./scripts/BuildingParchment.ini", 0));
        m_window->SetVisible(false);
    }
    void TearDown() override {
        if (m_window->IsVisible())
            m_window->Close();
        m_window->ReleaseControls();
        m_window.reset();
        for (int n : {0, 1, 2, 4, 5})
            g_SharedButtons[n].Reset();
        ResetViews();
        g_GameSession.SetCommandJournal(false);
        ResetSimulation();
        WidgetTest::TearDown();
    }

    // A crayer of the player lying in the town, appended to his ships.
    CShip& Ship(uint16_t& index) {
        CShip* ship = g_Fleet.CreateShip(index, kTown, NEW_SHIP_IN_PORT);
        EXPECT_NE(ship, nullptr);
        ship->m_owner = static_cast<uint8_t>(m_player);
        ship->m_class = SHIP_CRAYER;
        ship->m_capacity = 40000;
        ship->m_maxHull = 1000;
        ship->m_hull = 1000;
        ship->m_crew = 8;
        std::snprintf(ship->m_name, sizeof ship->m_name, "Ship %u", index);
        uint16_t* link = &g_World.GetTrader(m_player)->m_firstShip;
        while (*link != kNone16)
            link = &g_Fleet.m_ships[*link].m_nextOfOwner;
        *link = index;
        return g_Fleet.m_ships[index];
    }
    // A captain waiting in the tavern: tavern byte 10 is a captain, above 32 a pirate.
    uint16_t TavernCaptain(uint8_t tavernByte) {
        const uint16_t c = g_Towns[kTown].AddTavernCaptain(1);
        EXPECT_LT(c, g_Fleet.GetCaptainCapacity());
        g_Fleet.m_captains[c].m_tavern = tavernByte;
        g_Fleet.m_captains[c].m_reservedFor = kNone8;
        return c;
    }
    void OpenAt(int page) {
        m_window->Open();
        m_window->SelectPerson(page);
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
    // An arrow repeats while held: one tick with it held down, then the release.
    void HoldForATick(CViperButton& button) {
        button.OnMouseEnter(0);
        button.OnMouse({}, kMouseLeftHeld);
        StepFrameClock();
        m_window->Tick();
        button.OnMouse({}, kMouseLeftReleased);
    }
    void SetSailorsWaiting(uint8_t n) { g_World.GetTrader(m_player)->m_townBytes[kTown] = n; }

    TavernTownView m_view;
    std::unique_ptr<CTavernParchment> m_window;
    uint16_t m_player = 0;
};

// The amount box's limits: the tavern's offer (a crowd over 50 shows one number 10..50 for the
// whole visit), the ship's crew room and nothing typed.
TEST_F(TavernParchmentTest, SailorAmountIsBoundedByTheTavernAndTheCrewRoom) {
    uint16_t s = 0;
    CShip& ship = Ship(s);
    struct Case {
        uint8_t waiting;
        uint16_t crew;  // a crayer of 40000 units takes 20 at most
        int32_t typed;
        int32_t maximum;  // -1: the visit's crowd figure
        int32_t value;
    } cases[] = {
        {40, 17, 40, 3, 3},                     // room for 3 more
        {40, 8, 12, 12, 12}, {5, 8, 12, 5, 5},  // more than the tavern has
        {0, 8, 0, 0, 0},     {200, 0, 99, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.waiting) + " waiting, crew " + std::to_string(c.crew));
        ship.m_crew = c.crew;
        SetSailorsWaiting(c.waiting);
        OpenAt(CTavernParchment::PAGE_SAILORS);
        m_window->AmountBox().SetValue(c.typed);
        m_window->Tick();
        const int32_t crowd = static_cast<int32_t>(m_window->GetFraction() * 40.0f + 10.5f);
        const int32_t maximum = c.maximum < 0 ? std::min(crowd, ship.QueryCrewRoom()) : c.maximum;
        EXPECT_EQ(m_window->AmountBox().GetMaximum(), maximum);
        EXPECT_EQ(m_window->AmountBox().GetNumber(), c.value < 0 ? maximum : c.value);
        EXPECT_EQ(m_window->ActionButton().IsEnabled(), m_window->AmountBox().GetNumber() != 0);
        EXPECT_EQ(m_window->PlusButton().IsEnabled(), m_window->AmountBox().GetNumber() < maximum);
        if (c.waiting > 50) {
            EXPECT_GE(m_window->GetAvailableSailors(), 10);
            EXPECT_LE(m_window->GetAvailableSailors(), 50);
            // Fixed for the visit: more ticks show the same number.
            const int32_t shown = m_window->GetAvailableSailors();
            for (int i = 0; i < 5; ++i)
                m_window->Tick();
            EXPECT_EQ(m_window->GetAvailableSailors(), shown);
        }
        m_window->Close();
    }
    EXPECT_TRUE(Posted().empty());
}

// The hire posts command 4 with the ship and the amount; the fields it leaves are 0.
TEST_F(TavernParchmentTest, HiringSailorsPostsTheShipAndTheAmount) {
    uint16_t s = 0;
    Ship(s);
    SetSailorsWaiting(30);
    OpenAt(CTavernParchment::PAGE_SAILORS);
    m_window->AmountBox().SetValue(6);
    m_window->Tick();
    HoldForATick(m_window->MinusButton());
    EXPECT_EQ(m_window->AmountBox().GetNumber(), 5);
    EXPECT_EQ(m_window->RemainderBox().GetText(), "25");
    Click(m_window->ActionButton());
    m_window->Tick();
    const std::vector<GameCommand> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], GameCommand(CMD_HIRE_SAILORS, s, 5, 0, 0));
    EXPECT_EQ(m_window->AmountBox().GetNumber(), 0);
    EXPECT_EQ(m_window->GetPage(), CTavernParchment::PAGE_SAILORS);
}

// The ship selector with no ship, one ship and three: hidden, disabled, wrapping.
TEST_F(TavernParchmentTest, ShipSelectorWrapsAndFollowsTheList) {
    SetSailorsWaiting(10);
    OpenAt(CTavernParchment::PAGE_SAILORS);
    EXPECT_FALSE(m_window->PreviousShip().IsVisible());
    EXPECT_FALSE(m_window->ActionButton().IsVisible());
    EXPECT_EQ(m_window->PageLines().back(), "on which you can hire sailors.");

    uint16_t a = 0, b = 0, c = 0;
    Ship(a);
    m_window->Tick();
    EXPECT_TRUE(m_window->PreviousShip().IsVisible());
    EXPECT_FALSE(m_window->PreviousShip().IsEnabled());
    EXPECT_FALSE(m_window->NextShip().IsEnabled());
    EXPECT_EQ(m_window->GetSelectedShip(), a);

    Ship(b);
    Ship(c);
    m_window->Tick();
    EXPECT_TRUE(m_window->NextShip().IsEnabled());
    EXPECT_EQ(m_window->GetSelectedShip(), a);
    const struct {
        bool next;
        uint16_t selected;
    } steps[] = {{false, c}, {false, b}, {true, c}, {true, a}, {true, b}};
    for (const auto& step : steps) {
        Click(step.next ? m_window->NextShip() : m_window->PreviousShip());
        m_window->Tick();
        EXPECT_EQ(m_window->GetSelectedShip(), step.selected);
    }
    // The selected ship sails away: "+" starts again at the first.
    g_Fleet.m_ships[b].m_currentTown = kNone8;
    m_window->Tick();
    Click(m_window->NextShip());
    m_window->Tick();
    EXPECT_EQ(m_window->GetSelectedShip(), a);
}

// The page switch: the action caption and whether it shows, and the banner.
TEST_F(TavernParchmentTest, PageSwitchSetsCaptionAndBanner) {
    const struct {
        int page;
        const char* caption;  // null: hidden
        const char* banner;
    } cases[] = {
        {CTavernParchment::PAGE_SAILORS, nullptr, "Hire sailors"},
        {CTavernParchment::PAGE_INFORMER, "Buy information", "Conversation with..."},
        {CTavernParchment::PAGE_PIRATE, nullptr, "Talk to pirate"},  // no ship: hidden
        {CTavernParchment::PAGE_TRAVELLER, nullptr, "Talk to traveller"},
        {CTavernParchment::PAGE_NONE, nullptr, ""},
    };
    g_Towns[kTown].m_tavern.informant = 3;
    g_Towns[kTown].m_tavern.traveller = 255;
    g_Towns[kTown].m_tavern.travellerDeadline = g_World.m_tick + 3000;
    TavernCaptain(200);
    m_window->Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        m_window->SetPage(c.page);
        m_window->Tick();
        EXPECT_EQ(m_window->GetPage(), c.page);
        EXPECT_EQ(m_window->ActionButton().IsVisible(), c.caption != nullptr);
        if (c.caption) {
            EXPECT_EQ(m_window->ActionButton().GetText(), c.caption);
        }
        EXPECT_EQ(m_window->Banner().rfind(c.banner, 0), 0u) << m_window->Banner();
        EXPECT_TRUE(m_window->CloseButton().IsVisible());
    }
    // Page 9 is no page.
    m_window->SetPage(9);
    EXPECT_EQ(m_window->GetPage(), CTavernParchment::PAGE_NONE);
}

// Hiring the captain posts command 6 and shows the thanks; a captain hired elsewhere while the
// page is open leaves a page without text and without action.
TEST_F(TavernParchmentTest, CaptainPageNeedsACaptain) {
    uint16_t s = 0;
    Ship(s);
    const uint16_t captain = TavernCaptain(10);
    OpenAt(CTavernParchment::PAGE_CAPTAIN);
    EXPECT_EQ(m_window->GetTavernCaptain(), captain);
    EXPECT_TRUE(m_window->ActionButton().IsVisible());
    EXPECT_FALSE(m_window->PageLines().empty());
    Click(m_window->ActionButton());
    m_window->Tick();
    std::vector<GameCommand> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], GameCommand(CMD_HIRE_CAPTAIN, captain, s, kTown, 0));
    EXPECT_EQ(m_window->GetPage(), CTavernParchment::PAGE_CAPTAIN_HIRED);
    EXPECT_FALSE(m_window->ActionButton().IsVisible());
    EXPECT_EQ(m_window->PageLines().back(), "and boards the Crayer Ship " + std::to_string(s) + " .");

    // Back on the page, the captain leaves the tavern list.
    m_window->SetPage(CTavernParchment::PAGE_CAPTAIN);
    m_window->Tick();
    ASSERT_TRUE(g_Towns[kTown].RemoveTavernCaptain(captain));
    m_window->Tick();
    EXPECT_FALSE(m_window->ActionButton().IsVisible());
    EXPECT_TRUE(m_window->PageLines().empty());
    Click(m_window->ActionButton());
    m_window->Tick();
    EXPECT_TRUE(Posted().empty());
}

// The pirate takes a ship above 20 per cent condition; his share follows his tavern byte. The
// list offers ships above a quarter, so the ship is damaged between the list and the click.
TEST_F(TavernParchmentTest, PirateTakesOnlyASoundShip) {
    const struct {
        int32_t hull;  // of 1000
        uint8_t pirateByte;
        bool posted;
        const char* share;
    } cases[] = {
        {200, 33, false, "He demands 35% of the loot."},
        {210, 255, true, "He demands 65% of the loot."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hull);
        uint16_t s = 0;
        CShip& ship = Ship(s);
        const uint16_t pirate = TavernCaptain(c.pirateByte);
        OpenAt(CTavernParchment::PAGE_PIRATE);
        ASSERT_EQ(m_window->GetSelectedShip(), s);
        EXPECT_EQ(m_window->PageLines()[2], c.share);
        ship.m_hull = c.hull;
        Click(m_window->ActionButton());
        m_window->Tick();
        const std::vector<GameCommand> posted = Posted();
        ASSERT_EQ(posted.size(), c.posted ? 1u : 0u);
        if (c.posted) {
            EXPECT_EQ(posted[0], GameCommand(CMD_HIRE_PIRATE_CAPTAIN, pirate, s,
                                             static_cast<uint32_t>(m_window->GetFollowers()), 0));
        }
        EXPECT_GE(m_window->GetFollowers(), 10);
        EXPECT_LE(m_window->GetFollowers(), 20);
        EXPECT_EQ(m_window->GetPage(), CTavernParchment::PAGE_PIRATE_ANSWER);
        EXPECT_EQ(m_window->WasRefused(), !c.posted);
        m_window->Close();
        ASSERT_TRUE(g_Towns[kTown].RemoveTavernCaptain(pirate));
        ship.m_currentTown = kNone8;
    }
}

// The traveller refuses a deadline 1792 ticks away and takes one of 1793.
TEST_F(TavernParchmentTest, TravellerTooLateAtSevenDays) {
    uint16_t s = 0;
    Ship(s);
    CTown& town = g_Towns[kTown];
    town.m_tavern.traveller = 255;
    town.m_tavern.travellerDestination = 7;
    town.m_tavern.travellerFare = 900;
    for (uint32_t ahead : {1792u, 1793u}) {
        SCOPED_TRACE(ahead);
        town.m_tavern.travellerDeadline = g_World.m_tick + ahead;
        OpenAt(CTavernParchment::PAGE_TRAVELLER);
        Click(m_window->ActionButton());
        m_window->Tick();
        const std::vector<GameCommand> posted = Posted();
        EXPECT_EQ(m_window->GetPage(), CTavernParchment::PAGE_TRAVELLER_ANSWER);
        if (ahead == 1792u) {
            EXPECT_TRUE(posted.empty());
            EXPECT_EQ(m_window->PageLines()[0].rfind("\"If your ship", 0), 0u);
        } else {
            ASSERT_EQ(posted.size(), 1u);
            EXPECT_EQ(posted[0], GameCommand(CMD_TAKE_TRAVELLER, s | 900u << 16, g_World.m_tick + ahead,
                                             kTown | 7u << 8, 0));
        }
        m_window->Close();
    }
    // The deadline passes while the page is open: expired, nothing posted.
    town.m_tavern.travellerDeadline = g_World.m_tick + 3000;
    OpenAt(CTavernParchment::PAGE_TRAVELLER);
    g_World.m_tick += 3001;
    m_window->Tick();
    EXPECT_EQ(m_window->GetPage(), CTavernParchment::PAGE_TRAVELLER_ANSWER);
    EXPECT_EQ(m_window->PageLines()[0].rfind("\"I'm sorry", 0), 0u);
    EXPECT_TRUE(Posted().empty());
}

// A guest who has gone takes the page back to none.
TEST_F(TavernParchmentTest, GuestGoneLeavesThePage) {
    g_Towns[kTown].m_tavern.informant = 3;
    OpenAt(CTavernParchment::PAGE_INFORMER);
    EXPECT_EQ(m_window->GetPage(), CTavernParchment::PAGE_INFORMER);
    g_Towns[kTown].m_tavern.informant = 255;
    m_window->Tick();
    EXPECT_EQ(m_window->GetPage(), CTavernParchment::PAGE_NONE);
    EXPECT_FALSE(m_window->ActionButton().IsVisible());
    EXPECT_TRUE(Posted().empty());
}

// A hundred frames of the open window change nothing of the world, though the ship's cargo is
// not in whole units and its figures are stale.
TEST_F(TavernParchmentTest, FramesOfTheWindowChangeNothingOfTheWorld) {
    uint16_t s = 0;
    CShip& ship = Ship(s);
    ship.m_cargo[GOOD_GRAIN] = 2150;
    ship.m_cargoLoad = 0;
    SetSailorsWaiting(20);
    TavernCaptain(10);
    const uint64_t before = HashSimulation();
    for (int page : {CTavernParchment::PAGE_SAILORS, CTavernParchment::PAGE_CAPTAIN}) {
        OpenAt(page);
        for (int frame = 0; frame < 100; ++frame)
            m_window->Tick();
        m_window->Close();
    }
    EXPECT_EQ(HashSimulation(), before);
    EXPECT_TRUE(Posted().empty());
}

// The burglar's price by the rival's company value.
TEST(TavernBurglaryPriceTest, ByCompanyValue) {
    const struct {
        int32_t value, price;
    } cases[] = {{-1, 500},        {0, 500},         {9999, 500},        {640000, 32500},
                 {1289999, 64500}, {1290000, 65000}, {2000000000, 65000}};
    for (const auto& c : cases)
        EXPECT_EQ(CTavernParchment::BurglaryPrice(c.value), c.price) << c.value;
}

// The rivals sorted by family name and first name without regard to case; the list moves left
// for the scroll bar from seven rivals on; the hire packs price, delay, town, trader and rival.
TEST_F(TavernParchmentTest, BurglarListsTheRivalsAndPostsTheBurglary) {
    while (g_World.GetTraderCount() < kTownCount)
        g_World.AddTrader(kTown, 1, 0, 0);
    const char* names[7][2] = {{"Piet", "Dorn"}, {"Anna", "de Vries"}, {"Bo", "Zand"}, {"Cas", "Ahl"},
                               {"Dirk", "Mols"}, {"Eva", "Kort"},      {"Fen", "Borg"}};
    std::vector<uint16_t> rivals;
    for (int i = 0; i < 7; ++i) {
        const uint16_t t = g_World.AddTrader(kTown, 1, 0, 0);
        CTrader& rival = *g_World.GetTrader(t);
        rival.m_firstName = names[i][0];
        rival.m_familyName = names[i][1];
        rival.m_companyValue = 640000;
        ASSERT_NE(g_World.FindKontor(t, kTown, true), nullptr);
        rivals.push_back(t);
    }
    g_Towns[kTown].m_tavern.burglar = 255;
    ASSERT_NE(g_World.FindKontor(m_player, kTown, true), nullptr);
    ASSERT_TRUE(g_Towns[kTown].IsBurglarAvailable());
    g_World.GetTrader(m_player)->m_money = 40000;
    OpenAt(CTavernParchment::PAGE_BURGLAR);
    const std::vector<uint16_t> expected = {rivals[3], rivals[6], rivals[1], rivals[0],
                                            rivals[5], rivals[4], rivals[2]};
    EXPECT_EQ(m_window->GetRivals(), expected);
    EXPECT_TRUE(m_window->IsRivalScrollShown());
    const int32_t withBar = m_window->GetListLeft();
    EXPECT_FALSE(m_window->ActionButton().IsEnabled());

    // The player picks "de Vries": 32500 for a value of 640000.
    m_window->SelectRival(2);
    m_window->Tick();
    EXPECT_TRUE(m_window->ActionButton().IsEnabled());
    Click(m_window->ActionButton());
    m_window->Tick();
    const std::vector<GameCommand> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, CMD_HIRE_BURGLAR);
    EXPECT_EQ(posted[0].p1, 32500u);
    EXPECT_LE(posted[0].p2 & 0xFFFF, 10u);
    EXPECT_EQ(posted[0].p2 >> 16, kTown);
    EXPECT_EQ(posted[0].p3, m_player | static_cast<uint32_t>(rivals[1]) << 16);
    EXPECT_EQ(posted[0].p4, 0u);
    EXPECT_EQ(m_window->GetPage(), CTavernParchment::PAGE_BURGLAR_ANSWER);
    m_window->Close();

    // Six rivals: no scroll bar, the list 15 pixels further right; too little money: a refusal.
    g_World.FindKontor(rivals[2], kTown, false)->m_owner = kNone8;
    for (int i = 0; i < 6; ++i)
        g_World.GetTrader(rivals[static_cast<size_t>(i)])->m_familyName = names[0][1];
    g_World.GetTrader(m_player)->m_money = 100;
    OpenAt(CTavernParchment::PAGE_BURGLAR);
    if (m_window->GetRivals().size() == 6) {
        EXPECT_FALSE(m_window->IsRivalScrollShown());
        EXPECT_GE(m_window->GetListLeft(), withBar + 15 - 1);
    }
    m_window->SelectRival(0);
    m_window->Tick();
    Click(m_window->ActionButton());
    m_window->Tick();
    EXPECT_TRUE(Posted().empty());
    EXPECT_EQ(m_window->GetPage(), CTavernParchment::PAGE_BURGLAR_ANSWER);
    EXPECT_TRUE(m_window->WasRefused());
}

// Seven rivals: the bar shows on the burglar's page only, and once it moves by a row the mouse
// rows and the hire follow it, down to the seventh rival.
TEST_F(TavernParchmentTest, RivalScrollBarShiftsTheListAndItsMouseRows) {
    while (g_World.GetTraderCount() < kTownCount)
        g_World.AddTrader(kTown, 1, 0, 0);
    for (int i = 0; i < 7; ++i) {
        const uint16_t t = g_World.AddTrader(kTown, 1, 0, 0);
        CTrader& rival = *g_World.GetTrader(t);
        static const char* const kFamilies[7] = {"Ahl", "Borg", "Dorn", "Kort", "Mols", "Vos", "Zand"};
        rival.m_firstName = "Jan";
        rival.m_familyName = kFamilies[i];
        rival.m_companyValue = 10000 * i;
        ASSERT_NE(g_World.FindKontor(t, kTown, true), nullptr);
    }
    g_Towns[kTown].m_tavern.burglar = 255;
    ASSERT_NE(g_World.FindKontor(m_player, kTown, true), nullptr);
    g_World.GetTrader(m_player)->m_money = 100000;
    // Rows of the list font's height: font 1 as the fixture's font 0.
    ASSERT_TRUE(g_Fonts[1].LoadFromIni(kFontsIniFile, 0));
    m_window->Open();
    EXPECT_FALSE(m_window->IsRivalScrollShown());
    m_window->SelectPerson(CTavernParchment::PAGE_BURGLAR);
    m_window->Tick();
    ASSERT_EQ(m_window->GetRivals().size(), 7u);
    ASSERT_TRUE(m_window->IsRivalScrollShown());

    Point3 at{};
    Point3 size{};
    m_window->GetPosition(&at);
    m_window->GetSize(&size);
    CKVScrollbar& bar = m_window->RivalScroll().GetScrollbar();
    const int32_t rowH = bar.GetStep();
    ASSERT_EQ(rowH, kFontHeight);
    // The list and its bar start together, below the burglar's texts.
    const int32_t x = at.x + m_window->GetListLeft() + 5, top = m_window->GetListTop();
    EXPECT_GE(top, at.y + size.y / 2 + 60);
    EXPECT_EQ(bar.GetY(), top);
    m_window->OnMouse({x, top + 1, 0}, kMouseMove);
    EXPECT_EQ(m_window->GetHoverRow(), 0);

    bar.ScrollDown(rowH);
    m_window->Tick();
    EXPECT_EQ(m_window->GetFirstRivalRow(), 1);
    m_window->OnMouse({x, top + 1, 0}, kMouseMove);
    EXPECT_EQ(m_window->GetHoverRow(), 1);
    m_window->OnMouse({x, top + 5 * rowH + 1, 0}, kMouseLeftReleased);
    EXPECT_EQ(m_window->GetSelectedRow(), 6);
    const std::vector<std::string> lines = m_window->PageLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "This burglary will cost you 3500"), lines.end());

    // Another guest hides the bar; the burglar shows it again.
    m_window->SelectPerson(CTavernParchment::PAGE_SAILORS);
    EXPECT_FALSE(m_window->IsRivalScrollShown());
    m_window->SelectPerson(CTavernParchment::PAGE_BURGLAR);
    EXPECT_TRUE(m_window->IsRivalScrollShown());
    m_window->OnMouse({x, top + 5 * rowH + 1, 0}, kMouseLeftReleased);
    m_window->Tick();
    Click(m_window->ActionButton());
    m_window->Tick();
    const std::vector<GameCommand> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].p1, 3500u);
    EXPECT_EQ(posted[0].p3 >> 16, m_window->GetRivals()[6]);
    EXPECT_FALSE(m_window->IsRivalScrollShown());
}

class TavernSurplusTest : public TavernParchmentTest {
protected:
    void SetUp() override {
        TavernParchmentTest::SetUp();
        CTown& town = g_Towns[kTown];
        town.m_tavern.surplusBuyer = 255;
        town.m_goods.m_stock[GOOD_GRAIN] = 200000;
        g_World.GetTrader(m_player)->m_money = 10000000;
        ASSERT_TRUE(town.IsSurplusBuyerAvailable());
    }
};

// One receiving ship and no office: the first click posts into the ship. One ship and an
// office: the first click preselects the office and asks; the second posts to the office.
TEST_F(TavernSurplusTest, OneShipPostsAtOnceAndAnOfficeAsksForAChoice) {
    uint16_t s = 0;
    Ship(s);
    OpenAt(CTavernParchment::PAGE_SURPLUS);
    ASSERT_TRUE(m_window->HasOffer());
    EXPECT_EQ(m_window->GetShipList(), std::vector<uint16_t>{s});
    Click(m_window->ActionButton());
    m_window->Tick();
    std::vector<GameCommand> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, CMD_TAVERN_BUY_GOODS);
    EXPECT_EQ(posted[0].p3 >> 16, s);
    EXPECT_GE(posted[0].p3 & 0xFFFF, 1u);
    EXPECT_EQ((posted[0].p4 >> 8) & 0xFF, m_player);
    EXPECT_EQ((posted[0].p4 >> 16) & 0xFF, static_cast<uint32_t>(GOOD_GRAIN));
    EXPECT_EQ(posted[0].p4 >> 24, kTown);
    EXPECT_EQ(m_window->GetPage(), CTavernParchment::PAGE_SURPLUS_ANSWER);
    m_window->Close();

    ASSERT_NE(g_World.FindKontor(m_player, kTown, true), nullptr);
    OpenAt(CTavernParchment::PAGE_SURPLUS);
    Click(m_window->ActionButton());
    m_window->Tick();
    EXPECT_TRUE(Posted().empty());
    EXPECT_EQ(m_window->GetPage(), CTavernParchment::PAGE_SURPLUS);
    EXPECT_EQ(m_window->ActionButton().GetText(), "Load goods");
    EXPECT_TRUE(m_window->PreviousShip().IsEnabled());
    Click(m_window->ActionButton());
    m_window->Tick();
    posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].p3 >> 16, g_Fleet.GetShipCapacity());
    EXPECT_EQ(m_window->PageLines()[0], "\"The goods were delivered to your trading office .\"");
}

// A convoy is offered through its leader, with the room of all members, and only when every
// member is the player's. The room is asked without writing the ships.
TEST_F(TavernSurplusTest, ConvoyOnlyWhenAllMembersAreThePlayers) {
    uint16_t a = 0, b = 0;
    CShip& leader = Ship(a);
    CShip& member = Ship(b);
    leader.m_capacity = member.m_capacity = 2000;
    // The convoy record by hand: leader a, then b, chained through the list links.
    g_Fleet.m_convoys.resize(1);
    CConvoy& convoy = g_Fleet.m_convoys[0];
    convoy.m_leader = a;
    convoy.m_firstMember = a;
    leader.m_convoy = member.m_convoy = 0;
    leader.m_nextInList = b;
    member.m_nextInList = kNone16;
    member.m_cargo[GOOD_GRAIN] = 150;  // stale part-lot cargo: the query leaves it as it is
    m_window->Open();
    EXPECT_EQ(m_window->ListShipsWithRoom(3000), std::vector<uint16_t>{a});
    EXPECT_TRUE(m_window->ListShipsWithRoom(5000).empty());
    EXPECT_EQ(member.m_cargo[GOOD_GRAIN], 150);
    member.m_owner = static_cast<uint8_t>(m_player + 1);
    EXPECT_TRUE(m_window->ListShipsWithRoom(1000).empty());
}

class TavernSupplyTest : public TavernParchmentTest {
protected:
    // A supply contract of the player: 5 lots of wine (barrels) at 120 a lot still to deliver.
    void SetUp() override {
        TavernParchmentTest::SetUp();
        EventRecord* order = g_EventQueue.Schedule(g_World.m_tick + 9000);
        ASSERT_NE(order, nullptr);
        order->m_type = EREIGNIS_LIEFERUNG;
        order->SetU8(8, kTown);
        order->SetU8(9, GOOD_WINE);
        order->SetU32(12, g_World.m_tick + 9000);
        order->SetU16(16, 5);
        order->SetU16(18, 8);
        order->SetU16(20, 120);
        order->SetU8(22, static_cast<uint8_t>(m_player));
        m_event = g_EventQueue.IndexOf(order);
        g_Towns[kTown].m_tavern.deliveryOrders[0] = m_event;
        ASSERT_TRUE(g_Towns[kTown].FindPlayerTavernEvent());
        uint16_t s = 0;
        Ship(s).m_cargo[GOOD_WINE] = 9 * 200;
    }
    uint16_t m_event = 0;
};

// Handing over all the missing lots shows the complete texts, one fewer the partial ones with
// one lot missing; command 70 carries the trader, the event and the lots, p2 0.
TEST_F(TavernSupplyTest, DeliveryTextsByTheLotsStillMissing) {
    for (int32_t lots : {5, 4}) {
        SCOPED_TRACE(lots);
        OpenAt(CTavernParchment::PAGE_SUPPLY);
        EXPECT_EQ(m_window->GetSupplyMaximum(), 5);
        EXPECT_FALSE(m_window->ActionButton().IsEnabled());
        m_window->AmountBox().SetValue(lots);
        m_window->Tick();
        EXPECT_EQ(m_window->RemainderBox().GetText(), std::to_string(9 - lots));
        Click(m_window->ActionButton());
        m_window->Tick();
        const std::vector<GameCommand> posted = Posted();
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0],
                  GameCommand(CMD_DELIVER_ORDER, m_player, 0, m_event, static_cast<uint32_t>(lots)));
        EXPECT_EQ(m_window->GetPage(), CTavernParchment::PAGE_SUPPLY_ANSWER);
        const std::vector<std::string> lines = m_window->PageLines();
        if (lots == 5) {
            EXPECT_EQ(lines[0], "\"I thank you for the supply,");
        } else {
            EXPECT_EQ(lines[1], "Please remember that 1 wine");
        }
        m_window->Close();
    }
}

// The weapons dealer with no ship but an office trades with the office, arrows disabled; with one
// ship and an office the arrows switch between the two. Holdings of 0 show "0" as his paying
// price. Command 69 packs town, trader, weapon and direction into p3 and the holder into p4.
TEST_F(TavernParchmentTest, WeaponsDealerTradesWithTheShipOrTheOffice) {
    CTown& town = g_Towns[kTown];
    town.m_goods.m_stock[GOOD_SWORD] = 400;
    town.m_tavern.weaponsDealer = 255;
    ASSERT_TRUE(town.IsWeaponsDealerAvailable());
    CKontor* office = g_World.FindKontor(m_player, kTown, true);
    ASSERT_NE(office, nullptr);
    office->m_goods.m_stock[GOOD_BOW] = 70;
    g_World.GetTrader(m_player)->m_money = 100000;
    OpenAt(CTavernParchment::PAGE_WEAPONS);
    EXPECT_TRUE(m_window->IsOfficeChosen());
    EXPECT_TRUE(m_window->PreviousShip().IsVisible());
    EXPECT_FALSE(m_window->PreviousShip().IsEnabled());
    EXPECT_EQ(m_window->GetHoldings(1), 7);
    EXPECT_EQ(m_window->GetDealerStock(0), 40);
    EXPECT_EQ(m_window->SellButton(0).GetText(), "0");
    EXPECT_NE(m_window->SellButton(1).GetText(), "0");
    HoldForATick(m_window->BuyButton(0));
    std::vector<GameCommand> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0],
              GameCommand(CMD_BUY_WEAPONS_TAVERN, static_cast<uint32_t>(m_window->GetAskingPrice(0)), 1,
                          kTown | m_player << 8 | 0u << 16 | 1u << 24, g_Fleet.GetShipCapacity()));

    // One ship and the office: the arrows switch between them.
    uint16_t s = 0;
    Ship(s).m_cargo[GOOD_SWORD] = 30;
    m_window->Tick();
    EXPECT_TRUE(m_window->NextShip().IsEnabled());
    Click(m_window->NextShip());
    m_window->Tick();
    EXPECT_FALSE(m_window->IsOfficeChosen());
    EXPECT_EQ(m_window->GetSelectedShip(), s);
    EXPECT_EQ(m_window->GetHoldings(0), 3);
    // "5" sells the smaller of 5 and the holdings.
    Click(m_window->QuantityButton(1));
    m_window->Tick();
    HoldForATick(m_window->SellButton(0));
    posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].p2, 3u);
    EXPECT_EQ(posted[0].p3, kTown | m_player << 8 | 0u << 16 | 0u << 24);
    EXPECT_EQ(posted[0].p4, s);
    Click(m_window->NextShip());
    m_window->Tick();
    EXPECT_TRUE(m_window->IsOfficeChosen());
}

}  // namespace
