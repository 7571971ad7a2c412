// The weapon smith window: prices by town and day, the trade buttons following the local
// player's office and the trade command they post.
#include "buildings/WeaponSmithParchment.h"
#include "PageFixture.h"
#include "TownDialogFixture.h"
#include "common/CommandTypes.h"
#include "world/Kontor.h"

namespace {

// Checks the weapon smith window from the price formula to the commands its buttons post. The
// fixture writes the ini files the window loads, and links a recording panel and sound that log
// what opening and closing ask of them. Tests then change the day, the stock or the player's
// office and call Tick, after which the window must show or hide its buttons to match. Trades are
// checked as posted commands, not as moved goods.
class WeaponSmithTest : public TownDialogTest {
protected:
    void SetUp() override {
        TownDialogTest::SetUp();
        WriteFile("scripts/buttons.ini", "[Button2]\nMotion = -1\nDisable = -1\nNeutral = -1\nPressed = -1\n"
                                         "Hover = -1\nSize = 40 16\n[Button5]\nMotion = -1\nDisable = -1\n"
                                         "Neutral = -1\nPressed = -1\nHover = -1\nSize = 20 16\n");
        WriteFile("scripts/BuildingParchment.ini", "[Schmiedparchment]\nWaffenTex = 32040\n");
        PageLinks().panel = &m_panel;
        PageLinks().sound = &m_sound;
        m_window.LoadFromIni("./scripts/BuildingParchment.ini", 0);
        m_window.SetSize(425, 510, 0);
        m_window.SetVisible(false);
    }
    void TearDown() override {
        // Close still reports to the panel and sound, so it has to come before the links are
        // reset.
        m_window.Close();
        ResetPageLinks();
        TownDialogTest::TearDown();
    }
    // A trade button repeats while held: one tick with it held down, then the release.
    void HoldForATick(CViperButton& button) {
        // The button must be entered and held before the clock steps, and the window's Tick then
        // fires the repeat. One call amounts to one trade, which the exact command list below
        // relies on.
        button.OnMouseEnter(0);
        button.OnMouse({}, kMouseLeftHeld);
        StepFrameClock();
        m_window.Tick();
        button.OnMouse({}, kMouseLeftReleased);
    }
    CWeaponSmithParchment m_window;
    RecordingPanel m_panel;
    RecordingSound m_sound;
};

TEST_F(WeaponSmithTest, PricesByTownAndDayAndTheHalfForSelling) {
    // The price is the base plus 3 x ((town number + day) mod 5). On day 363 in town 1, 364 mod 5
    // = 4 adds 12, so the first weapon costs 338.
    const int32_t bases[kSmithWeaponRows] = {326, 489, 815, 1304, 1793, 2282};
    // The day of the year with the step it adds in town 1: (1 + day) mod 5 times 3.
    const struct {
        uint16_t day;
        int32_t add;
    } days[] = {{0, 3}, {1, 6}, {3, 12}, {4, 0}, {363, 12}};
    for (const auto& d : days) {
        g_World.m_dayOfYear = d.day;
        CTown& town = Town();
        // The formula uses the town's stored number, so changing it suffices; it is put back
        // before the window opens.
        town.m_index = 1;
        for (int k = 0; k < kSmithWeaponRows; ++k)
            EXPECT_EQ(static_cast<int32_t>(town.GetShipWeaponPrice(k)), bases[k] + d.add)
                << d.day << " " << k;
    }
    // The window's captions: the price and its half, rounded down.
    Town().m_index = kTown;
    g_World.m_dayOfYear = 1;  // (5 + 1) mod 5 = 1
    ASSERT_NE(g_World.FindKontor(m_player, kTown, true), nullptr);
    m_window.Open();
    EXPECT_EQ(m_window.GetTextureId(), 32040);
    EXPECT_EQ(m_window.GetPrice(0), 329);
    EXPECT_EQ(m_window.BuyButton(0).GetText(), "329");
    // Half of 329 is 164.5, shown as 164; the last weapon costs 2282 + 3 = 2285 and sells for
    // 1142.
    EXPECT_EQ(m_window.SellButton(0).GetText(), "164");
    EXPECT_EQ(m_window.SellButton(5).GetText(), "1142");
    EXPECT_EQ(m_panel.calls, (std::vector<std::string>{"open", "show 9", "curtain 110"}));
    EXPECT_EQ(m_sound.modes, (std::vector<int>{9}));
    m_window.Close();
    EXPECT_EQ(m_sound.modes, (std::vector<int>{9, -1}));
    EXPECT_EQ(m_panel.calls.back(), "hide");
}

TEST_F(WeaponSmithTest, AnOfficeFoundedWhileOpenBringsTradingButtons) {
    Town().m_goods.m_shipWeapons[2] = 3;
    // The smith's count includes finished pieces still held as progress: 3 + 4100 / 2000 = 5, and
    // the remaining 100 does not show.
    Town().m_smithProgress[2] = 4100;  // two more of 2000 each
    m_window.Open();
    EXPECT_TRUE(m_window.HasNoOffice());
    EXPECT_EQ(m_window.GetSmithCount(2), 5);
    for (int k = 0; k < kSmithWeaponRows; ++k) {
        EXPECT_FALSE(m_window.BuyButton(k).IsVisible());
        EXPECT_FALSE(m_window.SellButton(k).IsVisible());
    }
    // Clicks on hidden buttons post nothing.
    HoldForATick(m_window.BuyButton(1));
    EXPECT_TRUE(PostedOfType(CMD_SMITH_WEAPON_TRADE).empty());

    CKontor* office = g_World.FindKontor(m_player, kTown, true);
    ASSERT_NE(office, nullptr);
    office->m_goods.m_shipWeapons[4] = 2;
    // The window looks for the office again at each Tick, so it need not be reopened after one is
    // founded.
    m_window.Tick();
    EXPECT_FALSE(m_window.HasNoOffice());
    EXPECT_EQ(m_window.GetOfficeCount(4), 2);
    for (int k = 0; k < kSmithWeaponRows; ++k) {
        EXPECT_TRUE(m_window.BuyButton(k).IsVisible());
        EXPECT_TRUE(m_window.BuyButton(k).IsEnabled());
        // Selling is enabled in every row, though the test puts only weapon 4 into the office.
        EXPECT_TRUE(m_window.SellButton(k).IsEnabled());
    }
    HoldForATick(m_window.BuyButton(3));
    HoldForATick(m_window.SellButton(4));
    // The day is not set in this test, so the expected prices are asked of the town instead of
    // written as numbers.
    const int32_t price3 = static_cast<int32_t>(Town().GetShipWeaponPrice(3));
    const int32_t price4 = static_cast<int32_t>(Town().GetShipWeaponPrice(4));
    // Both directions share one command type. A purchase carries the full price and the plain town
    // number; a sale carries half the price, rounded down, and adds 256 to the town number.
    EXPECT_EQ(PostedOfType(CMD_SMITH_WEAPON_TRADE),
              (std::vector<GameCommand>{
                  {CMD_SMITH_WEAPON_TRADE, m_player, 3, static_cast<uint32_t>(price3), kTown},
                  {CMD_SMITH_WEAPON_TRADE, m_player, 4, static_cast<uint32_t>(price4 / 2), kTown + 256u}}));

    // The office given up: the buttons go again.
    g_World.RemoveKontor(m_player, kTown);
    m_window.Tick();
    EXPECT_TRUE(m_window.HasNoOffice());
    EXPECT_FALSE(m_window.SellButton(0).IsVisible());
}

}  // namespace
