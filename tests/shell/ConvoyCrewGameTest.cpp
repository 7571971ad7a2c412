// A new game through the window layer with two of the player's ships in the home port: a right
// click on one ship's figure while the other is selected opens the crew transfer, whose buttons
// move a sailor, a hand weapon and the captains (commands 17, 18, 16); the convoy button of the
// ship side menu opens the create-convoy dialog, whose first row forms a private convoy (commands
// 22 and 25); and that convoy, sent from the sea chart to its western edge while a member lacks
// crew, is sent on an expedition from the expedition parchment (command 31). Commands are read
// from the session's journal.
#include "GameScreenFixture.h"

#include <filesystem>
#include <string>
#include <vector>

#include "2DLib/DialogParchment.h"
#include "2DLib/Graphics.h"
#include "2DLib/MenuBase.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/Screen.h"
#include "buildings/ExpeditionParchment.h"
#include "common/CommandTypes.h"
#include "common/Goods.h"
#include "dialogs/CreateConvoyDialog.h"
#include "dialogs/CrewTransferDialog.h"
#include "fleet/Convoy.h"
#include "fleet/Fleet.h"
#include "gamescreen/ChartTables.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/NavMap.h"
#include "gamescreen/SideMenuShip.h"
#include "session/GameSession.h"
#include "session/PlayerCommands.h"
#include "townview/HarbourTraffic.h"
#include "townview/LightningView.h"
#include "townview/creatures/IsoShip.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

using namespace kvtest;

namespace {

// Cargo units of one hand weapon.
constexpr int32_t kUnitsPerHandWeapon = 10;

// The tests build on each other's helpers in a fixed order: StartGame, then TwoShipsInPort, which
// fills m_a and m_b, then FormConvoy, which needs both and fills m_convoy. A failed ASSERT inside
// a helper leaves only that helper, so the tests look at HasFatalFailure before they go on with
// indices that may still be kNone16.
class ConvoyCrewGameTest : public GameScreenTest {
protected:
    // Filters the whole journal by type and keeps the order of posting, so the result also holds
    // commands of earlier steps unless ClearJournal ran first.
    std::vector<GameCommand> Posted(uint32_t type) {
        std::vector<GameCommand> out;
        for (const JournalEntry& e : g_GameSession.GetCommandJournal())
            if (CommandTypeOf(e.command) == type)
                out.push_back(e.command);
        return out;
    }
    // Called just before a click whose commands are counted; the checks for exactly one command
    // depend on it.
    void ClearJournal() { g_GameSession.SetCommandJournal(true); }
    // Press and release fall in separate frames so the window layer meets each as its own event.
    // The two frames at the end give the click's effects time to show before the caller looks.
    void ClickAt(int32_t x, int32_t y, uint32_t button = kvplat::VK_LBUTTON) {
        MoveTo(x, y);
        Frames(1);
        kvplat::InjectButton(Window(), button, true);
        Frames(1);
        kvplat::InjectButton(Window(), button, false);
        Frames(2);
    }
    // The player's ships lying in the home town.
    std::vector<uint16_t> ShipsInPort() const {
        // Indices come out in ascending order, which decides which ship becomes m_a in
        // TwoShipsInPort.
        std::vector<uint16_t> ships;
        for (uint16_t i = 0; i < g_Fleet.m_ships.size(); ++i) {
            const CShip& ship = g_Fleet.m_ships[i];
            if (ship.IsLive() && ship.m_owner == m_player && ship.m_currentTown == m_town &&
                ship.m_state < kShipStateInPortLimit)
                ships.push_back(i);
        }
        return ships;
    }
    // Two ships of the player in port, the first fit to lead a convoy with a captain, sailors and
    // hand weapons aboard, the second with a small crew.
    void TwoShipsInPort() {
        // At most one ship is added, so the new game must already have at least one in port. With
        // none, or with more than two, the count below fails the test.
        if (ShipsInPort().size() < 2) {
            uint16_t index = kNone16;
            ASSERT_NE(g_Fleet.CreateShip(index, uint8_t(m_town), NEW_SHIP_IN_PORT), nullptr);
            g_Towns[m_town].SetNewShipSpecs(index, 0);
            g_Fleet.m_ships[index].InitWeaponSlots();
            HandNewShipToTrader(index, m_player, uint8_t(m_town));
            // The ship did not sail in, so the harbour traffic is told of it here; ClickShip later
            // needs a figure of it in the town view.
            Views().harbourTraffic->OnShipInPort(index);
        }
        Frames(20);
        const std::vector<uint16_t> ships = ShipsInPort();
        ASSERT_EQ(ships.size(), 2u);
        // The lower index becomes m_a, the ship that FormConvoy expects as leader.
        m_a = ships[0];
        m_b = ships[1];
        CShip& a = g_Fleet.m_ships[m_a];
        CShip& b = g_Fleet.m_ships[m_b];
        // The first test counts from these crews: one sailor moved turns 25 and 8 into 24 and 9.
        a.m_crew = 25;
        a.m_weaponStrength = 100;
        a.m_hull = a.m_maxHull;
        // A captain index at or beyond the capacity, kNone16 among them, means the ship has no
        // captain. One is made only in that case.
        if (a.m_captain >= g_Fleet.GetCaptainCapacity())
            a.m_captain = g_Fleet.CreateCaptain(0);
        ASSERT_LT(a.m_captain, g_Fleet.GetCaptainCapacity());
        // The other hand weapons are emptied first so that swords are the only kind aboard: 3 * 10
        // = 30 cargo units, which agrees with the armed crew of 3.
        for (int good = GOOD_SWORD; good <= GOOD_CARBINE; ++good)
            a.m_cargo[good] = 0;
        a.m_cargo[GOOD_SWORD] = 3 * kUnitsPerHandWeapon;
        a.m_armedCrew = 3;
        b.m_armedCrew = 0;
        b.m_crew = 8;
        b.m_hull = b.m_maxHull;
        // The captain is given back to the fleet before the index is overwritten, or he would stay
        // taken with no ship pointing at him. With no captain here, the later swap must leave the
        // first ship without one.
        if (b.m_captain < g_Fleet.GetCaptainCapacity())
            g_Fleet.FreeCaptain(b.m_captain);
        b.m_captain = kNone16;
        Frames(2);
    }
    // Goes through the view's ship figures and returns null if none stands for this ship. The
    // pointer belongs to the view, so it is fetched anew for each click.
    const CIsoShip* FigureOf(uint16_t ship) const {
        for (uint16_t id : g_TownView->GetShipFigures())
            if (const auto* f = dynamic_cast<const CIsoShip*>(g_TownView->GetCreature(id));
                f && f->GetShipIndex() == ship)
                return f;
        return nullptr;
    }
    // A click on the ship's figure, the view first centred on it.
    void ClickShip(uint16_t ship, uint32_t button) {
        const CIsoShip* figure = FigureOf(ship);
        ASSERT_NE(figure, nullptr);
        uint32_t column = 0, row = 0;
        ASSERT_TRUE(g_TownView->MapToCell(figure->MapX(), figure->MapY(), &column, &row));
        // Half the visible cells are taken off to put the ship in the middle, and the mask rounds
        // the top row down to an even one: row 41 with 20 visible rows gives 31, then 30.
        g_TownView->ScrollTo(int32_t(column) - g_TownView->GetVisibleColumns() / 2,
                             (int32_t(row) - g_TownView->GetVisibleRows() / 2) & ~1);
        g_TownView->InvalidateView(true);
        Frames(2);
        // The rectangle is read only after the view has scrolled and drawn. It is in map pixels,
        // so the scroll is taken off and the view's corner added: edges 400 and 480 with a scroll
        // of 300 and a view at 0 give x = 140.
        DodRect rect{};
        figure->GetFrameRect(&rect);
        ClickAt(g_TownView->GetX() + (rect.left + rect.right) / 2 - g_TownView->m_scrollX,
                g_TownView->GetY() + (rect.top + rect.bottom) / 2 - g_TownView->m_scrollY, button);
    }
    bool WaitForShipMenu() {
        return FramesUntil(
            [] { return CMenuBase::GetActive() == g_ShipMenu && g_ShipMenu->GetMenuState() == kMenuOpen; },
            100);
    }
    // The two ships selected together and formed into a private convoy through the dialog.
    void FormConvoy() {
        // Selecting both ships at once is what brings up the convoy button, checked below before
        // it is clicked.
        ShipSelection both;
        both.ships = {m_a, m_b};
        g_ShipMenu->SetSelection(&both);
        ASSERT_TRUE(WaitForShipMenu());
        Frames(2);
        ASSERT_EQ(g_ShipMenu->GetView(), VIEW_SHIPS);
        ASSERT_TRUE(g_ShipMenu->m_konvoiBuildBtn.IsVisible());
        ASSERT_NE(g_CreateConvoyDialog, nullptr);
        CCreateConvoyDialog& dialog = *g_CreateConvoyDialog;
        Click(g_ShipMenu->m_konvoiBuildBtn);
        ASSERT_TRUE(FramesUntil([&] { return dialog.IsShown(); }, 10));
        ASSERT_FALSE(dialog.Choices().empty());
        ASSERT_EQ(dialog.Choices()[0], CCreateConvoyDialog::kFormPrivate);
        // Four pixels below the top of the rows lies within the first one, the private convoy.
        ClickAt(dialog.GetX() + dialog.GetWidth() / 2, dialog.RowTop() + 4);
        EXPECT_EQ(dialog.GetSelected(), CCreateConvoyDialog::kFormPrivate);
        ClearJournal();
        Click(dialog.OkButton());
        Frames(2);
        EXPECT_FALSE(dialog.IsShown());
        const std::vector<GameCommand> created = Posted(CMD_CREATE_CONVOY);
        ASSERT_EQ(created.size(), 1u);
        // The low 16 bits of the create command name the leader. The single join command must then
        // carry the same leader and the other of the two ships.
        const uint16_t leader = uint16_t(created[0].p1);
        EXPECT_TRUE(leader == m_a || leader == m_b);
        EXPECT_EQ(created[0].p2, 1u) << "private";
        const std::vector<GameCommand> joined = Posted(CMD_JOIN_CONVOY);
        ASSERT_EQ(joined.size(), 1u);
        EXPECT_EQ(joined[0].p1, leader);
        EXPECT_EQ(joined[0].p2, leader == m_a ? m_b : m_a);
        // An index below the capacity shows that the commands were carried out and not just
        // posted. Without this check, two ships with no convoy would also compare as equal.
        ASSERT_LT(g_Fleet.m_ships[m_a].m_convoy, g_Fleet.GetConvoyCapacity());
        EXPECT_EQ(g_Fleet.m_ships[m_a].m_convoy, g_Fleet.m_ships[m_b].m_convoy);
        m_convoy = g_Fleet.m_ships[m_a].m_convoy;
        EXPECT_EQ(g_Fleet.m_convoys[m_convoy].m_leader, m_a);
    }

    uint16_t m_a = kNone16;
    uint16_t m_b = kNone16;
    uint16_t m_convoy = kNone16;
};

TEST_F(ConvoyCrewGameTest, ASailorAHandWeaponAndTheCaptainsMoveBetweenTwoShipsInPort) {
    StartGame();
    TwoShipsInPort();
    if (HasFatalFailure())
        return;
    ASSERT_NE(g_CrewTransferDialog, nullptr);
    CCrewTransferDialog& dialog = *g_CrewTransferDialog;
    ClickShip(m_a, kvplat::VK_LBUTTON);
    const uint16_t* selected = nullptr;
    ASSERT_EQ(g_ShipMenu->GetSelectedShips(&selected, nullptr, false), 1u);
    ASSERT_EQ(selected[0], m_a);
    ClickShip(m_b, kvplat::VK_RBUTTON);
    ASSERT_TRUE(dialog.IsShown());
    EXPECT_EQ(dialog.GetShipA(), m_a);
    EXPECT_EQ(dialog.GetShipB(), m_b);
    // References, so the checks after the clicks see the changed ships. The captain's index is
    // copied because the swap overwrites it.
    const CShip& a = g_Fleet.m_ships[m_a];
    const CShip& b = g_Fleet.m_ships[m_b];
    const uint16_t captain = a.m_captain;
    Frames(2);

    // One click to try: the dialog row, the direction (false gives from ship A to ship B) and the
    // command it must post.
    struct Move {
        int row;
        bool toA;
        uint32_t type;
    };
    for (const Move& move : {Move{CCrewTransferDialog::ROW_SAILORS, false, CMD_TRANSFER_SAILORS},
                             Move{CCrewTransferDialog::ROW_WEAPONS, false, CMD_TRANSFER_HAND_WEAPONS},
                             Move{CCrewTransferDialog::ROW_CAPTAIN, false, CMD_SWAP_CAPTAINS}}) {
        SCOPED_TRACE(move.type);
        CViperButton& button = dialog.Button(move.row, move.toA);
        ASSERT_TRUE(button.IsVisible());
        ASSERT_TRUE(button.IsEnabled());
        // Cleared for each move, so a count of one belongs to this click alone.
        ClearJournal();
        ClickOn(button);
        Frames(2);
        const std::vector<GameCommand> posted = Posted(move.type);
        ASSERT_EQ(posted.size(), 1u) << "one unit for one click";
        // A captain swap carries no amount, while sailors and hand weapons move one per click.
        const uint32_t amount = move.type == CMD_SWAP_CAPTAINS ? 0u : 1u;
        EXPECT_EQ(posted[0], GameCommand(move.type, m_a, m_b, amount));
    }
    EXPECT_EQ(a.m_crew, 24);
    EXPECT_EQ(b.m_crew, 9);
    // The weapons command moves the crew's swords.
    EXPECT_EQ(a.m_armedCrew, 2);
    EXPECT_EQ(b.m_armedCrew, 1);
    EXPECT_EQ(b.m_captain, captain);
    EXPECT_EQ(a.m_captain, kNone16);
    Frames(2);
    EXPECT_FALSE(dialog.Button(CCrewTransferDialog::ROW_CAPTAIN, false).IsEnabled())
        << "the left ship has no captain left to give";
    ClickOn(dialog.CloseButton());
    Frames(2);
    EXPECT_FALSE(dialog.IsShown());
}

TEST_F(ConvoyCrewGameTest, AConvoyFormedInPortIsSentOnAnExpeditionFromTheChartsWesternEdge) {
    StartGame();
    TwoShipsInPort();
    if (HasFatalFailure())
        return;
    FormConvoy();
    if (HasFatalFailure())
        return;
    CTrader& me = *g_World.GetTrader(m_player);
    me.m_money = 20000;
    // A member without its crew: the chart asks whether the convoy still sails.
    g_Fleet.m_ships[m_b].m_crew = 0;

    ASSERT_NE(g_NavMap, nullptr);
    Press(0x77);  // F8
    Frames(3);
    ASSERT_TRUE(g_NavMap->IsVisible());
    // The middle of the expedition area in chart coordinates. The chart is centred on it first, so
    // that the converted screen point is in sight for the right click.
    const int32_t x = (kExpeditionArea.left + kExpeditionArea.right) / 2;
    const int32_t y = (kExpeditionArea.top + kExpeditionArea.bottom) / 2;
    g_NavMap->CenterOn(x, y);
    Frames(2);
    ClearJournal();
    ClickAt(g_NavMap->MapToScreenX(x), g_NavMap->MapToScreenY(y), kvplat::VK_RBUTTON);
    ASSERT_NE(g_DialogParchment, nullptr);
    ASSERT_TRUE(FramesUntil([] { return g_DialogParchment->IsVisible(); }, 20)) << "no question asked";
    ASSERT_EQ(g_DialogParchment->GetButtonCount(), 2);
    // The answer buttons stand in the game screen at their offsets.
    Point3 sail{};
    CViperButton& sailButton = *g_DialogParchment->GetButton(0);
    ASSERT_TRUE(g_GameScreen->GetChildOffset(&sailButton, &sail));
    ClickAt(sail.x + sailButton.GetWidth() / 2, sail.y + sailButton.GetHeight() / 2);
    ASSERT_NE(g_ExpeditionParchment, nullptr);
    CExpeditionParchment& parchment = *g_ExpeditionParchment;
    ASSERT_TRUE(FramesUntil([&] { return parchment.IsVisible(); }, 20));
    EXPECT_EQ(parchment.GetConvoy(), m_convoy);
    EXPECT_TRUE(Posted(CMD_SHIP_SAIL_TO).empty()) << "the convoy waits for the expedition's orders";
    EXPECT_TRUE(parchment.IsZoomed()) << "a new game knows nothing beyond the home waters";
    Frames(2);

    // A free point of the chart as the first target, the gold raised twice.
    const Point3 chart = parchment.ChartOrigin();
    // The point on the chart is clicked first and the target button then takes it; a negative x
    // would mean that no target was set.
    ClickAt(chart.x + 120, chart.y + 110);
    Click(parchment.TargetButton(0));
    ASSERT_GE(parchment.GetTarget(0).point.x, 0);
    Click(parchment.PlusButton());
    Click(parchment.PlusButton());
    EXPECT_EQ(parchment.GetGold(), 2 * CExpeditionParchment::kGoldStep);
    {
        // The picture is only written out for viewing and compared with nothing.
        kvplat::PresentedFrame frame;
        ASSERT_TRUE(kvplat::ReadPresentedFrame(Window(), &frame));
        const std::filesystem::path dir = std::filesystem::path(KV_SHOTS_DIR) / "windows";
        std::filesystem::create_directories(dir);
        kvplat::WriteFramePng(frame, (dir / "game-expedition.png").string().c_str());
    }
    ClearJournal();
    Click(parchment.GoButton());
    Frames(2);
    const std::vector<GameCommand> sent = Posted(CMD_SEND_EXPEDITION);
    ASSERT_EQ(sent.size(), 1u);
    int32_t wx = 0, wy = 0;
    // The same 120 and 110 as in the click, without the chart's origin, and with the zoomed flag
    // that was checked above, so both go through the same conversion.
    CExpeditionParchment::PictureToWorld(120, 110, true, wx, wy);
    // The target is packed with x in the low half and y in the high half. The cast to 16 bits
    // keeps a negative x out of y's half: -5 becomes 0xFFFB. Only target 0 was chosen, and the
    // next word holds 0x7FFF in both halves.
    const GameCommand expected(CMD_SEND_EXPEDITION, 2 * CExpeditionParchment::kGoldStep,
                               uint32_t(uint16_t(wx)) | uint32_t(uint16_t(wy)) << 16, 0x7FFFu | 0x7FFFu << 16,
                               m_convoy);
    EXPECT_EQ(sent[0], expected);
    EXPECT_FALSE(parchment.IsVisible());
    // The gold has reached the convoy, so the command was executed as well as posted.
    EXPECT_EQ(g_Fleet.m_convoys[m_convoy].m_voyageMoney, 2 * CExpeditionParchment::kGoldStep);
}

}  // namespace
