// The game screen's rules without a window: chat pieces, speeds by tick length, the display mode
// asked for after the options, and the ship each cycling button takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/CommandTypes.h"
#include "fleet/Fleet.h"
#include "gamescreen/GameScreenRules.h"
#include "session/SimulationState.h"
#include "shell/OptionsScreen.h"
#include "world/World.h"

namespace {

// The 16 parameter bytes of a command.
std::vector<uint8_t> Bytes(const GameCommand& cmd) {
    std::vector<uint8_t> out;
    for (uint32_t word : {cmd.p1, cmd.p2, cmd.p3, cmd.p4})
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(word >> (8 * i)));
    return out;
}

TEST(ChatTextCommands, CutsTheTextIntoPiecesOfFourteen) {
    const std::string alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJ";
    struct Case {
        size_t length;
        std::vector<size_t> pieces;  // characters per command
        bool lastTerminated;         // the last piece has a zero after its characters
    };
    const Case cases[] = {
        {0, {0}, true},      {5, {5}, true},      {13, {13}, true},
        {14, {14, 0}, true}, {15, {14, 1}, true}, {28, {14, 14, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " characters");
        const std::string text = alphabet.substr(0, c.length);
        const std::vector<GameCommand> cmds = ChatTextCommands(3, 42, text);
        ASSERT_EQ(cmds.size(), c.pieces.size());
        std::string joined;
        for (size_t k = 0; k < cmds.size(); ++k) {
            EXPECT_EQ(cmds[k].type, uint32_t(CMD_CHAT_TEXT));
            const std::vector<uint8_t> b = Bytes(cmds[k]);
            EXPECT_EQ(b[0], 3);   // the session role
            EXPECT_EQ(b[1], 42);  // the trader
            const size_t n = c.pieces[k];
            joined.append(reinterpret_cast<const char*>(b.data() + 2), n);
            // Full pieces have no room for a zero; a short one is ended by one, zeros after it.
            for (size_t i = 2 + n; i < 16; ++i)
                EXPECT_EQ(b[i], 0) << "byte " << i;
        }
        EXPECT_EQ(joined, text);
    }
}

TEST(SpeedOfTickLength, KnowsTheSixDayLengths) {
    // Day seconds x 1000 / 256, rounded toward zero.
    const std::pair<int64_t, int32_t> cases[] = {
        {468, 0}, {351, 1}, {234, 2}, {117, 3}, {78, 4}, {3515, 5}, {469, -1}, {125, -1}, {0, -1}, {-1, -1},
    };
    for (const auto& [ms, speed] : cases)
        EXPECT_EQ(SpeedOfTickLength(ms), speed) << ms << " ms";
}

TEST(DisplayModeRequest, KeepsTheWindowAndFullScreenFlags) {
    GraphicsConfig current;
    current.fullScreen = true;
    current.useFlip = true;
    current.adapter = "first";
    current.width = 800;
    current.height = 600;
    current.colourDepth = 16;
    struct Case {
        int32_t resolution, depth, width, height, bits;
    };
    const Case cases[] = {
        {0, 0, 800, 600, 16},
        {1, 1, 1024, 768, 32},
        {2, 0, 1280, 1024, 16},
        // A hand-edited settings file: options outside the tables count as the first entry.
        {7, -1, 800, 600, 16},
    };
    for (const Case& c : cases) {
        const GraphicsConfig mode = DisplayModeRequest(current, c.resolution, c.depth);
        EXPECT_EQ(mode.width, c.width);
        EXPECT_EQ(mode.height, c.height);
        EXPECT_EQ(mode.colourDepth, c.bits);
        EXPECT_TRUE(mode.fullScreen);
        EXPECT_TRUE(mode.useFlip);
        EXPECT_EQ(mode.adapter, "first");
    }
}

// The local player's ships, in chain order, for the cycling tests.
class CyclingTest : public ::testing::Test {
protected:
    static constexpr uint16_t kTrader = 0;
    void SetUp() override {
        ResetSimulation();
        ASSERT_NE(g_World.AddTrader(0, 1, 0, 0), kNone16);
    }
    void TearDown() override { ResetSimulation(); }

    // Appends a ship in the state to the end of the trader's chain.
    uint16_t Ship(uint16_t state) {
        uint16_t index = kNone16;
        CShip* ship = g_Fleet.CreateShip(index, 0, NEW_SHIP_IN_PORT);
        EXPECT_NE(ship, nullptr);
        ship->m_owner = 0;
        ship->m_state = state;
        ship->m_nextOfOwner = kNone16;
        if (m_last == kNone16)
            g_World.GetTrader(kTrader)->m_firstShip = index;
        else
            g_Fleet.m_ships[m_last].m_nextOfOwner = index;
        m_last = index;
        return index;
    }
    static void Lead(uint16_t leader, const std::vector<uint16_t>& others, uint16_t state) {
        const uint16_t convoy = g_Fleet.TakeConvoyEntry();
        g_Fleet.m_convoys[convoy].m_state = state;
        g_Fleet.m_convoys[convoy].m_leader = leader;
        g_Fleet.m_ships[leader].m_convoy = convoy;
        for (uint16_t s : others)
            g_Fleet.m_ships[s].m_convoy = convoy;
    }
    uint16_t m_last = kNone16;
};

TEST_F(CyclingTest, ShipsInPortGoRoundTheChain) {
    const uint16_t a = Ship(0);
    Ship(13);  // at sea
    const uint16_t b = Ship(3);
    const uint16_t member = Ship(1);
    const uint16_t leader = Ship(1);
    Lead(leader, {member}, 1);
    Ship(4);  // going to the shipyard: not in port for the buttons
    const uint16_t c = Ship(2);

    const CycleKind port = CycleKind::ShipInPort;
    EXPECT_EQ(NextCycleShip(port, kTrader, kNone16), a);  // nothing selected: the first
    EXPECT_EQ(NextCycleShip(port, kTrader, a), b);
    EXPECT_EQ(NextCycleShip(port, kTrader, b), c);       // convoy ships are skipped
    EXPECT_EQ(NextCycleShip(port, kTrader, c), a);       // round again
    EXPECT_EQ(NextCycleShip(port, kTrader, leader), a);  // not a candidate of this kind
    EXPECT_EQ(NextCycleShip(CycleKind::ConvoyInPort, kTrader, a), leader);
    EXPECT_EQ(NextCycleShip(CycleKind::ConvoyInPort, kTrader, leader), leader);
    EXPECT_EQ(NextCycleShip(CycleKind::ConvoyAtSea, kTrader, kNone16), kNone16);
}

TEST_F(CyclingTest, OneShipInPortIsTakenAgainWhenSelected) {
    const uint16_t only = Ship(0);
    Ship(13);
    EXPECT_EQ(NextCycleShip(CycleKind::ShipInPort, kTrader, kNone16), only);
    EXPECT_EQ(NextCycleShip(CycleKind::ShipInPort, kTrader, only), only);
}

TEST_F(CyclingTest, StaleSelectionsAndConvoysStartAtTheFirstCandidate) {
    const uint16_t first = Ship(13);
    const uint16_t second = Ship(13);
    const uint16_t sold = Ship(13);
    // The sold ship's entry is freed (and may come back for anyone); the selection still names it.
    g_Fleet.m_ships[second].m_nextOfOwner = kNone16;
    g_Fleet.RemoveShip(sold);
    const CycleKind sea = CycleKind::ShipAtSea;
    EXPECT_EQ(NextCycleShip(sea, kTrader, sold), first);
    EXPECT_EQ(NextCycleShip(sea, kTrader, g_Fleet.GetShipCapacity()), first);
    EXPECT_EQ(NextCycleShip(sea, kTrader, first), second);
    // A convoy at sea whose entry was freed leads nothing any more.
    Lead(second, {}, 13);
    EXPECT_EQ(NextCycleShip(CycleKind::ConvoyAtSea, kTrader, kNone16), second);
    uint16_t convoy = g_Fleet.m_ships[second].m_convoy;
    g_Fleet.ReleaseConvoyEntry(convoy);
    EXPECT_EQ(NextCycleShip(CycleKind::ConvoyAtSea, kTrader, kNone16), kNone16);
}

TEST_F(CyclingTest, AnUnknownTraderHasNoShips) {
    Ship(0);
    EXPECT_EQ(NextCycleShip(CycleKind::ShipInPort, 200, kNone16), kNone16);
}

}  // namespace
