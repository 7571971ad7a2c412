// The ship menu's convoy actions on a small headless game: forming and joining as the
// create-convoy dialog calls them, the question before a convoy is dispersed or left (answered
// on the shared message parchment), and the departure line of a foreign public convoy. The
// commands are read from the command journal.
#include "ShipMenuFixture.h"

#include "2DLib/DialogParchment.h"
#include "common/CommandTypes.h"
#include "world/TownNames.h"
#include "world/WorldDate.h"

#include <cstring>
#include <string>

namespace {

class ShipMenuConvoyTest : public ShipMenuTest {
protected:
    void SetUp() override {
        ShipMenuTest::SetUp();
        g_GameSession.SetCommandJournal(true);
        g_DialogParchment = &m_parchment;
        m_oldTileSize = CDialogBG::GetTileSize();
    }
    void TearDown() override {
        m_parchment.Close();
        g_DialogParchment = nullptr;
        CDialogBG::SetTileSize(m_oldTileSize);
        g_GameSession.SetCommandJournal(false);
        g_GameSession.m_outgoing.FreeChain();
        g_GameSession.m_outgoing.Reset();
        ShipMenuTest::TearDown();
    }

    // An own ship in town 2 with a gun strength; fit to lead a convoy when asked.
    uint16_t Armed(int32_t strength, bool canLead) {
        const uint16_t index = Ship(static_cast<uint8_t>(m_player), 2);
        CShip& ship = g_Fleet.m_ships[index];
        ship.m_weaponStrength = strength;
        ship.m_crew = 30;
        ship.m_maxHull = ship.m_hull = 100;
        if (canLead)
            ship.m_captain = g_Fleet.CreateCaptain(1);
        EXPECT_EQ(ship.CanLeadConvoy(), canLead);
        return index;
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

    CDialogParchment m_parchment;
    int32_t m_oldTileSize = 0;
};

TEST_F(ShipMenuConvoyTest, TheLeaderOfANewConvoy) {
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, bool>> ships;  // strength, fit to lead
        uint8_t kind;
        size_t leader;
    };
    const Case cases[] = {
        {"a single ship leads however weak", {{10, false}}, 0, 0},
        {"the strongest fit ship of a group",
         {{200, false}, {80, true}, {120, true}, {90, true}},
         SEL_GROUP,
         2},
        {"the first of two equally strong", {{100, true}, {150, true}, {150, true}}, SEL_GROUP, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewMenu();
        std::vector<uint16_t> ships;
        for (const auto& [strength, canLead] : c.ships)
            ships.push_back(Armed(strength, canLead));
        Open(ships, c.kind);
        Posted();
        m_menu->FormConvoy(false, 0);
        const uint16_t leader = ships[c.leader];
        std::vector<GameCommand> expected = {GameCommand(CMD_CREATE_CONVOY, leader, 1, 5, 0)};
        for (const uint16_t ship : ships)
            if (ship != leader)
                expected.push_back(GameCommand(CMD_JOIN_CONVOY, leader, ship));
        EXPECT_EQ(Posted(), expected);
        EXPECT_FALSE(m_parchment.IsOpen()) << "a private convoy is not announced";
    }
}

TEST_F(ShipMenuConvoyTest, APublicConvoyIsAnnounced) {
    const uint16_t ship = Armed(100, true);
    std::strncpy(g_Fleet.m_ships[ship].m_name, "Swan", sizeof g_Fleet.m_ships[ship].m_name);
    Open({ship});
    m_menu->FormConvoy(true, 7);
    EXPECT_EQ(Posted(), std::vector<GameCommand>{GameCommand(CMD_CREATE_CONVOY, ship, 0, 5, 7)});
    EXPECT_TRUE(m_parchment.IsOpen());
    EXPECT_EQ(m_parchment.GetButtonCount(), 0);
}

TEST_F(ShipMenuConvoyTest, NoShipFitToLeadFormsNothing) {
    Open({Armed(100, false), Armed(100, false)}, SEL_GROUP);
    Posted();
    m_menu->FormConvoy(false, 0);
    EXPECT_TRUE(Posted().empty());
}

TEST_F(ShipMenuConvoyTest, JoiningSendsTheCurrentMemberOrTheWholeSelection) {
    const uint16_t host = Armed(100, true);
    const uint16_t hostConvoy = Convoy({host, Armed(50, false)});
    // A group joins whole, in list order.
    const uint16_t a = Armed(10, false), b = Armed(20, false);
    Open({a, b}, SEL_GROUP);
    Posted();
    m_menu->JoinConvoy(hostConvoy);
    EXPECT_EQ(Posted(), (std::vector<GameCommand>{GameCommand(CMD_JOIN_CONVOY, host, a),
                                                  GameCommand(CMD_JOIN_CONVOY, host, b)}));
    // A convoy shown sends its current member (its leader) alone.
    NewMenu();
    const uint16_t leader = Armed(100, true);
    Convoy({leader, Armed(30, false)});
    Open({leader}, SEL_CONVOY);
    Posted();
    m_menu->JoinConvoy(hostConvoy);
    EXPECT_EQ(Posted(), std::vector<GameCommand>{GameCommand(CMD_JOIN_CONVOY, host, leader)});
    // A convoy that is gone takes nobody.
    m_menu->JoinConvoy(0xFFF0);
    EXPECT_TRUE(Posted().empty());
}

TEST_F(ShipMenuConvoyTest, TheDissolveButtonAsksTheLeaderToDisperseAndAMemberToLeave) {
    struct Case {
        const char* name;
        bool member;  // the shown ship is a member, not the leader
        uint8_t kind;
        const char* asks;
        bool yes;
        uint32_t type;  // 0: nothing
    };
    const Case cases[] = {
        {"leader, yes", false, 0, "Disperse", true, CMD_DISSOLVE_CONVOY},
        {"member, yes", true, 0, "Leave", true, CMD_LEAVE_CONVOY},
        {"own convoy, yes", true, SEL_CONVOY, "Disperse", true, CMD_DISSOLVE_CONVOY},
        {"leader, no", false, 0, "Disperse", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewMenu();
        const uint16_t leader = Armed(100, true);
        const uint16_t member = Armed(10, false);
        std::strncpy(g_Fleet.m_ships[leader].m_name, "Swan", 8);
        std::strncpy(g_Fleet.m_ships[member].m_name, "Gull", 8);
        const uint16_t convoy = Convoy({leader, member});
        Open({c.member ? member : leader}, c.kind);
        // Whole parchment tiles (a new menu's dialogs reset them), so that the text is laid out.
        CDialogBG::SetTileSize(32);
        Posted();
        // Pressed twice while the question is up: asked once (a second asking would lay the
        // parchment out afresh, centred again).
        Click(m_menu->m_konvoiDissolveBtn);
        Frames(1);
        ASSERT_TRUE(m_parchment.IsOpen());
        m_parchment.SetPosition(1, 1, 0);
        Click(m_menu->m_konvoiDissolveBtn);
        Frames(1);
        EXPECT_EQ(m_parchment.GetX(), 1);
        EXPECT_EQ(m_parchment.GetButtonCount(), 2);
        std::string text;
        for (int32_t line = 0; line < m_parchment.GetLineCount(); ++line)
            for (const TextRun& run : m_parchment.GetLine(line).textRuns)
                text += run.text + " ";
        EXPECT_NE(text.find(c.asks), std::string::npos) << text;
        EXPECT_NE(text.find(c.asks[0] == 'L' ? "Gull" : "Swan"), std::string::npos) << text;
        m_parchment.Finish(c.yes ? kParchmentFirstAnswer : kParchmentFirstAnswer + 1);
        const uint16_t subject = c.type == CMD_LEAVE_CONVOY ? member : convoy;
        EXPECT_EQ(Posted(), c.type ? std::vector<GameCommand>{GameCommand(c.type, subject)}
                                   : std::vector<GameCommand>{});
    }
}

TEST_F(ShipMenuConvoyTest, AnAnswerOfAnotherCodePostsNothingAndTheQuestionGoesWithTheMenu) {
    const uint16_t leader = Armed(100, true);
    Convoy({leader, Armed(10, false)});
    Open({leader});
    Posted();
    m_menu->AskConvoyQuestion();
    ASSERT_TRUE(m_parchment.IsOpen());
    m_menu->BeginClose();
    EXPECT_FALSE(m_parchment.IsOpen());
    EXPECT_TRUE(Posted().empty()) << "closed without an answer";
    m_menu->OnConvoyQuestion(7 << 16 | 5);
    EXPECT_TRUE(Posted().empty());
}

TEST_F(ShipMenuConvoyTest, TheDepartureLineOfAForeignPublicConvoy) {
    const uint16_t leader = Ship(static_cast<uint8_t>(m_rival), 2, 1);
    const uint16_t publicConvoy = Convoy({leader, Ship(static_cast<uint8_t>(m_rival), 2, 1)}, 0);
    CConvoy& convoy = g_Fleet.m_convoys[publicConvoy];
    convoy.m_destTown = 6;
    convoy.m_timer = 256 * 3;
    g_World.m_tick = 256 * 400;
    Ship(static_cast<uint8_t>(m_player), 2);  // in sight
    Open({leader}, SEL_CONVOY);
    ASSERT_EQ(m_menu->GetView(), VIEW_FOREIGN_CONVOY);
    uint8_t day = 0, month = 0;
    uint16_t year = 0;
    SplitDate(256 * 403, day, month, year);
    const std::string expected = "Sails on " + std::to_string(month) + "-" + std::to_string(day) + "-" +
                                 std::to_string(year) + " to " + GetTownName(6) + ".";
    EXPECT_EQ(m_menu->m_departureText, expected);
    // Filled once: a later countdown does not rewrite it.
    convoy.m_timer = 0;
    Frames(1);
    EXPECT_EQ(m_menu->m_departureText, expected);
    // The convoy sails: the line goes.
    g_Fleet.m_ships[leader].m_state = 2;
    Frames(1);
    EXPECT_TRUE(m_menu->m_departureText.empty());

    // A convoy of one owner has none.
    NewMenu();
    const uint16_t own = Ship(static_cast<uint8_t>(m_rival), 2, 1);
    Convoy({own, Ship(static_cast<uint8_t>(m_rival), 2, 1)}, CONVOY_PRIVATE);
    Open({own}, SEL_CONVOY);
    Frames(1);
    EXPECT_TRUE(m_menu->m_departureText.empty());
}

}  // namespace
