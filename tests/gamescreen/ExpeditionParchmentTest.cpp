// The expedition parchment on the ship menu's headless world: a convoy of the player's, the
// parchment loaded with the shared template buttons, destinations set in the world's records.
// Commands are read from the session's journal.
#include "ShipMenuFixture.h"

#include "2DLib/FrameClockStep.h"
#include "buildings/ExpeditionParchment.h"
#include "common/CommandTypes.h"
#include "fleet/Convoy.h"
#include "world/Trader.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint8_t kTown = 2;
using EP = CExpeditionParchment;

class ExpeditionParchmentTest : public ShipMenuTest {
protected:
    void SetUp() override {
        ShipMenuTest::SetUp();
        std::string buttons;
        for (int n = 0; n < 6; ++n)
            buttons += "[Button" + std::to_string(n) +
                       "]\nMotion = -1\nDisable = -1\nNeutral = -1\nPressed = -1\nHover = -1\nSize = 20 16\n";
        WriteFile("scripts/buttons.ini", buttons);
        for (int n = 0; n < 6; ++n)
            g_SharedButtons[n].LoadFromIni("./scripts/buttons.ini", n);
        WriteFile("scripts/parchment.ini", "[Parchment4]\nLO_Size=16\nRE_Size=16\nUN_Size=16\nTitelHoehe="
                                           "30\nIDBack=21000\nIDRahmen=31002\n");
        ASSERT_TRUE(m_window.LoadFromIni("./scripts/parchment.ini", 4));
        g_GameSession.SetCommandJournal(true);
        m_ships = {Ship(static_cast<uint8_t>(m_player), kTown), Ship(static_cast<uint8_t>(m_player), kTown)};
        m_convoy = Convoy(m_ships);
        Trader().m_money = 1000;
        g_Fleet.m_convoys[m_convoy].m_voyageMoney = 300;
        // Destination i has id i and is known to the player, all but the last two.
        for (int i = 0; i < EP::kDestinations; ++i) {
            g_World.m_destinations[i].m_id = static_cast<uint8_t>(i);
            g_World.m_destinations[i].m_discoveryTick = 0;
        }
        Trader().m_exploration.m_flags = 0x3FF;
    }
    void TearDown() override {
        m_window.Close();
        m_window.ReleaseControls();
        for (CViperButton& b : g_SharedButtons)
            b.Reset();
        g_GameSession.SetCommandJournal(false);
        g_GameSession.m_outgoing.FreeChain();
        g_GameSession.m_outgoing.Reset();
        ShipMenuTest::TearDown();
    }
    CTrader& Trader() { return *g_World.GetTrader(m_player); }
    void OpenFor(uint16_t convoy) {
        m_window.SetConvoy(convoy);
        m_window.Open();
    }
    static std::vector<GameCommand> Posted() {
        std::vector<GameCommand> out;
        for (const JournalEntry& e : g_GameSession.GetCommandJournal())
            if (CommandTypeOf(e.command) == CMD_SEND_EXPEDITION)
                out.push_back(e.command);
        return out;
    }
    // One click of a button, polled by a tick.
    // (A tick first brings the enabling up to date; "+" and "-" answer while held.)
    void Click(CViperButton& button) {
        m_window.Tick();
        button.OnMouseEnter(0);
        button.OnMouse({}, kMouseLeftHeld);
        if (button.GetType() == kButtonPermanent) {
            StepFrameClock();
            m_window.Tick();
            button.OnMouse({}, kMouseLeftReleased);
        } else {
            button.OnMouse({}, kMouseLeftReleased);
            m_window.Tick();
        }
        button.OnMouseLeave(0);
    }
    // A click on the chart at a picture point.
    void ClickChart(int32_t px, int32_t py) {
        const Point3 c = m_window.ChartOrigin();
        m_window.OnMouse({c.x + px, c.y + py, 0}, kMouseLeftReleased);
    }
    void ClickMarker(int destination) {
        const EP::Marker& m = m_window.GetMarker(destination);
        m_window.OnMouse({m.x, m.y, 0}, kMouseLeftReleased);
    }

    EP m_window;
    std::vector<uint16_t> m_ships;
    uint16_t m_convoy = 0;
};

struct Bytes {
    uint32_t type;
    int32_t gold;
    int16_t x1, y1, x2, y2;
    uint16_t convoy;
    uint8_t priority1, priority2;
};
static_assert(sizeof(Bytes) == 20);

Bytes Decode(const GameCommand& cmd) {
    Bytes b{};
    std::memcpy(&b, &cmd, sizeof b);
    return b;
}

TEST_F(ExpeditionParchmentTest, OnlyTargetTwoIsSentAsTargetOneWithTheSecondUnset) {
    OpenFor(m_convoy);
    ASSERT_TRUE(m_window.IsVisible());
    ASSERT_TRUE(m_window.IsZoomed());  // nothing of the eastern part known yet
    EXPECT_FALSE(m_window.GoButton().IsEnabled());
    // A free point of the zoomed chart: (100, 100) of the picture is (239, 69) of the world.
    ClickChart(100, 100);
    EXPECT_EQ(m_window.GetSelected(), EP::kFreePoint);
    Click(m_window.TargetButton(1));
    EXPECT_EQ(m_window.GetTarget(1).destination, EP::kFreePoint);
    EXPECT_TRUE(m_window.GoButton().IsEnabled());
    Click(m_window.GoButton());
    EXPECT_FALSE(m_window.IsVisible());
    const std::vector<GameCommand> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    const Bytes b = Decode(posted[0]);
    EXPECT_EQ(b.type, 31u);
    EXPECT_EQ(b.gold, 0);
    EXPECT_EQ(b.x1, 239);
    EXPECT_EQ(b.y1, 69);
    EXPECT_EQ(b.x2, 0x7FFF);
    EXPECT_EQ(b.y2, 0x7FFF);
    EXPECT_EQ(b.convoy, m_convoy);
    EXPECT_EQ(b.priority1, 0);
    EXPECT_EQ(b.priority2, 0);
}

TEST_F(ExpeditionParchmentTest, TwoDestinationTargetsCarryTheirTablePointsAndPriorities) {
    OpenFor(m_convoy);
    ClickMarker(3);
    EXPECT_EQ(m_window.GetSelected(), 3);
    Click(m_window.TargetButton(0));
    ClickMarker(5);
    Click(m_window.TargetButton(1));
    Click(m_window.PriorityButton(1));
    // Plus 1000 of the 1000 the trader has: 1300 in all, 1000 to add.
    Click(m_window.PlusButton());
    Click(m_window.PlusButton());
    Click(m_window.PlusButton());
    EXPECT_EQ(m_window.GetGold(), 1300);
    Click(m_window.GoButton());
    const std::vector<GameCommand> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    const Bytes b = Decode(posted[0]);
    // Table points of ids 3 and 5.
    EXPECT_EQ(b.x1, 216);
    EXPECT_EQ(b.y1, 51);
    EXPECT_EQ(b.x2, 249);
    EXPECT_EQ(b.y2, 46);
    EXPECT_EQ(b.gold, 1000);
    EXPECT_EQ(b.priority1, 0);
    EXPECT_EQ(b.priority2, 1);
    EXPECT_EQ(b.convoy, m_convoy);
}

TEST_F(ExpeditionParchmentTest, GoldStepsAndTheAmountToAdd) {
    EXPECT_EQ(EP::GoldStep(300, false, 5000), 0);
    EXPECT_EQ(EP::GoldStep(500, false, 5000), 0);
    EXPECT_EQ(EP::GoldStep(501, false, 5000), 1);
    EXPECT_EQ(EP::GoldStep(1000, true, 1300), 1300);
    OpenFor(m_convoy);
    // The box starts at the convoy's own expedition money.
    EXPECT_EQ(m_window.GetGold(), 300);
    EXPECT_EQ(m_window.GoldBox().GetMaximum(), 1300);
    Click(m_window.MinusButton());
    EXPECT_EQ(m_window.GetGold(), 0);
    EXPECT_FALSE(m_window.MinusButton().IsEnabled());
    for (int i = 0; i < 5; ++i)
        Click(m_window.PlusButton());
    EXPECT_EQ(m_window.GetGold(), 1300);
    // Money spent elsewhere lowers the box on the next tick.
    Trader().m_money = 200;
    m_window.Tick();
    EXPECT_EQ(m_window.GetGold(), 500);
    // Below the convoy's money: nothing to add.
    m_window.GoldBox().SetValue(100);
    ClickChart(50, 50);
    Click(m_window.TargetButton(0));
    GameCommand cmd;
    ASSERT_TRUE(m_window.BuildCommand(cmd));
    EXPECT_EQ(Decode(cmd).gold, 0);
}

TEST_F(ExpeditionParchmentTest, PriorityOnlyForDestinationsZeroToFive) {
    Trader().m_exploration.m_flags = 0xFFF;
    OpenFor(m_convoy);
    for (int d = 0; d < EP::kDestinations; ++d) {
        SCOPED_TRACE(d);
        ASSERT_TRUE(m_window.IsKnown(d));
        ClickMarker(d);
        Click(m_window.TargetButton(0));
        m_window.Tick();
        EXPECT_EQ(m_window.GetTarget(0).destination, d);
        EXPECT_EQ(m_window.PriorityButton(0).IsEnabled(), d < 6);
    }
    ClickChart(0, 140);
    Click(m_window.TargetButton(0));
    m_window.Tick();
    EXPECT_EQ(m_window.GetTarget(0).destination, EP::kFreePoint);
    EXPECT_FALSE(m_window.PriorityButton(0).IsEnabled());
}

TEST_F(ExpeditionParchmentTest, ZoomFormulaAndItsWayBack) {
    const struct {
        int32_t x, y, px, py;
    } cases[] = {{186, 16, 0, 0}, {239, 69, 100, 100}, {394, 74, 392, 109}, {93, 8, -175, -15}};
    for (const auto& c : cases) {
        int32_t px = 0, py = 0;
        EP::ZoomToPicture(c.x, c.y, true, px, py);
        EXPECT_EQ(px, c.px) << c.x;
        EXPECT_EQ(py, c.py) << c.y;
        EP::ZoomToPicture(c.x, c.y, false, px, py);
        EXPECT_EQ(px, c.x);
    }
    // Back from the picture, truncating: every world point comes back within one unit.
    for (int32_t x = 186; x < 400; x += 7) {
        int32_t px = 0, py = 0, wx = 0, wy = 0;
        EP::ZoomToPicture(x, 16 + x % 79, true, px, py);
        EP::PictureToWorld(px, py, true, wx, wy);
        EXPECT_LE(x - wx, 1) << x;
        EXPECT_GE(x - wx, 0) << x;
        EXPECT_LE(16 + x % 79 - wy, 1) << x;
    }
}

TEST_F(ExpeditionParchmentTest, MarkersHitWithinFourPixelsInListOrder) {
    EP::Marker markers[EP::kDestinations];
    bool known[EP::kDestinations] = {};
    markers[0] = {100, 50};
    markers[1] = {103, 53};
    markers[2] = {200, 50};
    known[0] = known[1] = known[2] = true;
    // The nearer marker 1 comes later in the list.
    EXPECT_EQ(EP::HitMarker(markers, known, 103, 53), 0);
    // The window reaches from 4 before to 3 after.
    EXPECT_EQ(EP::HitMarker(markers, known, 204, 50), 2);
    EXPECT_EQ(EP::HitMarker(markers, known, 196, 50), -1);
    EXPECT_EQ(EP::HitMarker(markers, known, 106, 55), 1);
    known[0] = false;
    EXPECT_EQ(EP::HitMarker(markers, known, 103, 53), 1);
}

TEST_F(ExpeditionParchmentTest, DestinationsOutsideThePictureOrUnflaggedAreNotShown) {
    g_World.m_destinations[0].m_id = 21;                                // (93, 8): west of the zoomed part
    g_World.m_destinations[1].m_discoveryTick = g_World.GetTick() + 5;  // not yet found
    OpenFor(m_convoy);
    ASSERT_TRUE(m_window.IsZoomed());
    EXPECT_EQ(m_window.GetMarker(0).x, -1);
    EXPECT_FALSE(m_window.IsKnown(0));
    EXPECT_FALSE(m_window.IsKnown(1));
    EXPECT_TRUE(m_window.IsKnown(2));
    EXPECT_FALSE(m_window.IsKnown(10));  // flag bit 10 unset
    m_window.Close();
    // With the eastern part known the whole chart shows and id 21 is in it.
    Trader().m_exploration.m_bits[0] = 1;
    OpenFor(m_convoy);
    ASSERT_FALSE(m_window.IsZoomed());
    EXPECT_TRUE(m_window.IsKnown(0));
    EXPECT_EQ(m_window.GetMarker(0).x, m_window.ChartOrigin().x + 93);
}

TEST_F(ExpeditionParchmentTest, AGoneConvoyOpensNothingAndClosesAnOpenParchment) {
    OpenFor(0xFFF0);
    EXPECT_FALSE(m_window.IsVisible());
    OpenFor(m_convoy);
    ASSERT_TRUE(m_window.IsVisible());
    ClickChart(20, 20);
    Click(m_window.TargetButton(0));
    g_Fleet.m_convoys[m_convoy].m_state = kConvoyStateFree;
    Click(m_window.GoButton());
    EXPECT_FALSE(m_window.IsVisible());
    EXPECT_TRUE(Posted().empty());
}

TEST_F(ExpeditionParchmentTest, BadConditionCountsHullsBelowHalf) {
    g_Fleet.m_ships[m_ships[0]].m_maxHull = 101;
    g_Fleet.m_ships[m_ships[0]].m_hull = 49;
    g_Fleet.m_ships[m_ships[1]].m_maxHull = 100;
    g_Fleet.m_ships[m_ships[1]].m_hull = 50;
    OpenFor(m_convoy);
    EXPECT_EQ(m_window.GetBadShips(), 1u);
}

}  // namespace
