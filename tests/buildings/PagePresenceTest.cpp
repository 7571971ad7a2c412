// The enabling and presence rules of the bath house, guild, town hall, trading office and
// shipyard pages.
#include "PageFixture.h"

#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "world/Kontor.h"
#include "world/Trader.h"

#include <algorithm>

namespace {

// The four draws of a presence roll from a generator in the given state.
std::vector<bool> Roll(uint32_t state) {
    // The first person is present without a draw. Each of the other four takes one draw and is
    // present below 0.07 * 32768 = 2293.76, that is for draws from 0 to 2293.
    CRandom r(state);
    std::vector<bool> present = {true};
    for (int k = 0; k < 4; ++k)
        present.push_back(r.Next() / 32768.0 < 0.07);
    return present;
}

// Repeats the page's draws with Roll from the same seed and compares the outcome. Which persons
// come is thus checked exactly, although it is random in the game.
TEST_F(PageTest, BathHousePresenceIsRolledAgainOnlyAfterADay) {
    // A state whose roll brings at least one councillor.
    uint32_t seed = 1;
    // The search skips the first person, who is always present. A seed that brings nobody else
    // would make a roll look the same as no roll.
    for (std::vector<bool> roll = Roll(seed); std::count(roll.begin() + 1, roll.end(), true) == 0;
         roll = Roll(++seed)) {
    }
    const uint32_t made = g_World.m_tick;
    CBathHousePage& page = Make<CBathHousePage>();
    const auto presence = [&] {
        std::vector<bool> p;
        for (int i = 0; i < 5; ++i)
            p.push_back(page.IsPersonPresent(i));
        return p;
    };
    const std::vector<bool> nobody = {true, false, false, false, false};

    // Within a day of the page's making nobody is rolled.
    g_World.m_tick = made + 256;
    // If Show drew a number, the generator's state would move away from the seed; the unchanged
    // state shows that no roll took place. Exactly 256 ticks after the making still counts as
    // within the day.
    g_UiRandom.Seed(seed);
    page.Show(0);
    EXPECT_EQ(g_UiRandom.State(), seed);
    EXPECT_EQ(presence(), nobody);
    EXPECT_EQ(page.PresentCount(), 1);
    // Switching to no menu starts the closing, and the frames after it let the page reach the
    // closed state, from which the next day is counted.
    CMenuBase::SwitchTo(nullptr, 0);
    for (int frame = 0; frame < 3; ++frame)
        page.Tick();
    ASSERT_EQ(page.GetMenuState(), kMenuClosed);
    const uint32_t closed = g_World.m_tick;
    EXPECT_EQ(page.RollTick(), closed + 256);

    // A day after the page closed the councillors come again, by the interface's generator.
    const uint32_t simState = g_SimRandom.State();
    page.ResetSelection();
    // The two ticks lie on either side of the limit: at closed + 256 nobody is rolled, at closed +
    // 257 the roll happens. The generator is seeded again for each, so both would start from the
    // same draws.
    for (const uint32_t tick : {closed + 256, closed + 257}) {
        g_World.m_tick = tick;
        g_UiRandom.Seed(seed);
        page.Show(0);
        const std::vector<bool> expected = tick > closed + 256 ? Roll(seed) : nobody;
        EXPECT_EQ(presence(), expected) << tick;
        EXPECT_EQ(page.PresentCount(), std::count(expected.begin(), expected.end(), true));
    }
    EXPECT_EQ(g_SimRandom.State(), simState);
}

TEST_F(PageTest, BathHouseWithNobodyShowsOnlyTheBathCentred) {
    Make<CBathHousePage>();
    // The world's tick has not moved since the page was made, so no roll takes place and only the
    // bath remains.
    Open();
    EXPECT_TRUE(m_page->GetButton(0).IsVisible());
    for (int i = 1; i < 5; ++i)
        EXPECT_FALSE(m_page->GetButton(i).IsVisible()) << i;
    // A single button sits at half the page's height, 338 / 2 = 169 below its top.
    EXPECT_EQ(Y(0), m_page->GetY() + kHeight / 2);
    EXPECT_EQ(m_page->GetButton(0).GetText(), "Have a bath");
    // One person: the bath house's animation 1 starts.
    EXPECT_NE(std::find(m_panel.calls.begin(), m_panel.calls.end(), "start 1"), m_panel.calls.end());
}

TEST_F(PageTest, MoveIsOfferedOnlyInTheLeagueTowns) {
    CTownHallPage& page = Make<CTownHallPage>();
    // Towns 9..15 and 19 are not towns of the league.
    const bool offered[kTownCount] = {true,  true,  true,  true,  true,  true,  true, true, true, false,
                                      false, false, false, false, false, false, true, true, true, false};
    for (int town = 0; town < kTownCount; ++town) {
        // The page takes the town from the view each time it is shown, so one page can be shown
        // for one town after another without being closed. No frame is needed between Show and the
        // check.
        m_view.map = town;
        page.Show(0);
        EXPECT_EQ(page.GetButton(2).IsEnabled(), offered[town]) << "town " << town;
        EXPECT_TRUE(page.GetButton(1).IsEnabled());
    }
}

TEST_F(PageTest, TheGuildsAuctionHallOpensWhenAnAuctionStarts) {
    // The mask holds one bit for each town; for town 3 this is 1 << 3 = 8, membership in the shown
    // town's guild alone.
    g_World.GetTrader(m_player)->m_guildMask = 1u << kTown;
    CGuildPage& page = Make<CGuildPage>();
    Open();
    ASSERT_EQ(page.GetMenuState(), kMenuOpen);
    // Button 2 is the auction hall, still off for a member because no auction is running.
    const bool member[6] = {false, true, false, true, true, true};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(page.GetButton(i).IsEnabled(), member[i]) << i;
    EXPECT_EQ(page.Heading(), "Maria's guild");

    EventRecord* auction = g_EventQueue.Schedule(g_World.m_tick + 100, EREIGNIS_VERSTEIGERUNG);
    ASSERT_NE(auction, nullptr);
    auction->SetU8(kAuctionStateAt, AUCTION_OPEN_LOT);
    // The town refers to the event by its index in the queue, and the state byte in that record
    // decides whether the hall is open.
    Town().m_auctionRecord = g_EventQueue.IndexOf(auction);
    const int32_t firstY = Y(0);
    // The page is not shown again: an ordinary frame has to notice the auction.
    page.Tick();
    EXPECT_TRUE(page.GetButton(2).IsEnabled());
    EXPECT_TRUE(page.GetButton(2).IsVisible());
    const int32_t h = page.GetButton(0).GetHeight();
    EXPECT_EQ(Y(0), firstY);
    // Buttons stand their height and a quarter apart. With the 24-pixel template that is 24 + 6 =
    // 30, so the third button lies 60 below the first, which has not moved.
    EXPECT_EQ(Y(2), firstY + 2 * (h + h / 4));
    // After the last lot the hall closes again.
    auction->SetU8(kAuctionStateAt, AUCTION_CLOSING);
    page.Tick();
    EXPECT_FALSE(page.GetButton(2).IsEnabled());
}

// Days left lock the page and hide its button, and zero days unlock it. The text has a singular
// for 1 day and a plural for 2.
TEST_F(PageTest, AnOfficeUnderConstructionShowsItsDaysAndNoButtons) {
    struct Case {
        uint8_t days;
        bool locked;
        const char* text;
    };
    for (const Case& c : {Case{1, true, "\\c\\f1_Remaining building time: 1 day"},
                          Case{2, true, "\\c\\f1_Remaining building time: 2 days"}, Case{0, false, ""}}) {
        CKontor* office = g_World.FindKontor(m_player, kTown, true);
        ASSERT_NE(office, nullptr);
        office->m_buildDays = c.days;
        // A new page for each case, so that no lock carries over from the case before.
        CKontorPage& page = Make<CKontorPage>();
        Open();
        EXPECT_EQ(page.IsLocked(), c.locked) << int(c.days);
        EXPECT_EQ(page.GetButton(0).IsVisible(), !c.locked);
        // The text is compared only while building time remains; the empty text of the last case
        // is not used.
        if (c.locked) {
            EXPECT_EQ(CKontorPage::RemainingTimeText(c.days), c.text);
        }
    }
}

TEST_F(PageTest, AnEmptyShipyardIsFreeAndRepairsNothing) {
    CShipyardPage& page = Make<CShipyardPage>();
    Open();
    const std::vector<PageTextLine> lines = page.BodyLines(0, 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "The shipyard is free");
    EXPECT_EQ(lines[0].mode, 3);
    EXPECT_EQ(lines[0].y, 60);
    const bool enabled[5] = {false, true, true, false, false};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(page.GetButton(i).IsEnabled(), enabled[i]) << i;
    // Opened without a key nothing is chosen for the player.
    EXPECT_FALSE(page.IsStartSelected());
    EXPECT_EQ(page.GetSelection(), kNoPageSelection);
    EXPECT_TRUE(m_window.selections.empty());
}

TEST_F(PageTest, TheShipyardsDatesLeaveTheWorldAsItWas) {
    uint16_t ship = 0;
    CShip* s = g_Fleet.CreateShip(ship, kTown, NEW_SHIP_IN_PORT);
    ASSERT_NE(s, nullptr);
    s->m_owner = static_cast<uint8_t>(m_rival);
    s->m_maxHull = 40000;
    // The dates treat the negative hull as 0. The hash and the check of the hull below make sure
    // that this 0 is not written back to the ship.
    s->m_hull = -5;  // counted as 0
    // 0xFFFF ends the yard's list, leaving this ship as its single entry.
    s->m_nextInList = 0xFFFF;
    Town().m_shipyard.constructionList = ship;
    Town().m_businesses[WF_SHIPYARD_WORKERS].m_workers = 10;
    CShipyardPage& page = Make<CShipyardPage>();
    // Taken after the page is made and before it opens, so the comparison covers the opening and
    // all the frames.
    const uint64_t before = HashSimulation();
    Open(1);
    for (int frame = 0; frame < 5; ++frame)
        page.Tick();
    EXPECT_EQ(HashSimulation(), before);
    EXPECT_EQ(s->m_hull, -5);
    // One ship on the stocks: it finishes with the list.
    EXPECT_FALSE(page.ListDate().empty());
    EXPECT_EQ(page.ListDate(), page.ShipDate());
    const std::vector<PageTextLine> lines = page.BodyLines(0, 0);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].text, "The shipyard will be free on " + page.ListDate() + ".");
    EXPECT_EQ(lines[3].text, "Completion on " + page.ShipDate());
    // Opened with a key, the repairs are chosen at once.
    EXPECT_TRUE(page.IsStartSelected());
    EXPECT_EQ(page.GetSelection(), 0);
    // Exactly one selection is recorded although several frames have run, so the choice is made on
    // opening and not repeated in each frame.
    EXPECT_EQ(m_window.selections, (std::vector<int>{0}));
}

}  // namespace
