// The lobby, player set-up and sync-round commands on a new game of the driver with the
// headless lobby: the players' traders and names, the lobby's slots and chat, the sync
// reports, and commands a client may have sent malformed.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ScratchGameFolder.h"
#include "common/CommandTypes.h"
#include "common/GameSettings.h"
#include "common/GameTime.h"
#include "common/Random.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "kvdriver/DemoRun.h"
#include "kvdriver/DemoWorld.h"
#include "kvdriver/NameFixture.h"
#include "session/CommandTable.h"
#include "session/GameSession.h"
#include "session/HeadlessLobby.h"
#include "session/OutgoingQueue.h"
#include "session/PlayerCommands.h"
#include "session/SimulationState.h"
#include "world/NameGenerator.h"
#include "world/Town.h"
#include "world/World.h"
#include "world/WorldChains.h"

namespace {

constexpr uint8_t kHome = 6;

class PlayerCommandsTest : public ScratchGameFolderTest {
protected:
    void SetUp() override {
        EnterScratchFolder("players");
        std::string error;
        ASSERT_TRUE(WriteNameFixture(m_folder.string(), &error)) << error;
        // The lists load once; a test before may have found none.
        g_NameGenerator.Free();
        g_NameGenerator.LoadFromIni();
        ASSERT_GT(g_NameGenerator.GetMaleCount(), 0u);
        SetUpDemoWorld(0, 1300);
        ASSERT_GE(g_World.GetTraderCount(), 20);
        Views().networkSetup = &lobby;
        lobby.m_ownFirstName = "Anna";
        lobby.m_ownFamilyName = "Lindqvist";
        lobby.m_ownHomeTown = kHome;
    }
    void TearDown() override {
        ResetViews();
        ResetSimulation();
        LeaveScratchFolder();
    }

    // Runs what the session has queued until nothing is left (time stands still).
    static void RunQueued() {
        for (int frame = 0; frame < 16 && g_GameSession.OutgoingHeadCount() != 0; ++frame)
            g_GameSession.RunCommands();
    }
    static std::vector<GameCommand> Queued() { return QueuedCommands(); }
    static void ClearQueue() { ClearQueuedCommands(); }
    static CommandResult Run(GameCommand cmd) { return ExecuteCommand(cmd); }
    // Takes the queued commands and executes them in order, as every machine would.
    static void ExecuteQueued() {
        const std::vector<GameCommand> queued = Queued();
        ClearQueue();
        for (GameCommand cmd : queued)
            ExecuteCommand(cmd);
    }
    static GameCommand Create(uint32_t slot, uint8_t equipment, uint8_t capital, uint8_t ships) {
        return MakeCreatePlayerCommand(slot, equipment, kHome, capital, ships, true, 100, 0x1234);
    }
    static std::vector<uint16_t> ShipsOf(uint16_t trader) {
        std::vector<uint16_t> ships;
        for (uint16_t s : TraderShips(*g_World.GetTrader(trader)))
            ships.push_back(s);
        return ships;
    }
    // A lobby piece of a name: slot, options, male flag, name offset and 12 characters.
    static GameCommand NamePiece(uint8_t slot, uint8_t offset, const char* text) {
        GameCommand cmd(CMD_LOBBY_PLAYER, slot | 5u << 8 | 1u << 16 | static_cast<uint32_t>(offset) << 24);
        PackCommandText(cmd, 2, text, 12);
        return cmd;
    }
    static GameCommand ChatPiece(uint8_t slot, uint8_t piece, const char* text) {
        GameCommand cmd(CMD_LOBBY_CHAT, slot | static_cast<uint32_t>(piece) << 8);
        // 14 characters from the third byte of p1 on.
        uint8_t* bytes = reinterpret_cast<uint8_t*>(&cmd.p1);
        for (int i = 0; i < 14 && text[i]; ++i)
            bytes[2 + i] = static_cast<uint8_t>(text[i]);
        return cmd;
    }

    CHeadlessLobby lobby;
};

TEST_F(PlayerCommandsTest, ANewPlayerByCapitalShipsAndEquipment) {
    struct Case {
        uint8_t capital;
        uint8_t ships;
        uint8_t equipment;
        int32_t money;
        size_t shipsMade;
    };
    const Case cases[] = {
        {0, 1, 0, 30000, 1}, {1, 2, 0, 10000, 2},   {2, 3, 1, 1000, 3},
        {0, 0, 0, 30000, 0}, {1, 255, 3, 10000, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "capital " << int(c.capital) << " ships " << int(c.ships));
        const uint16_t t = g_World.GetTraderCount();
        const uint32_t tick = g_World.GetTick();
        ASSERT_TRUE(Run(Create(0, c.equipment, c.capital, c.ships)).IsDone());
        ASSERT_EQ(g_World.GetTraderCount(), t + 1);
        const CTrader& trader = *g_World.GetTrader(t);
        EXPECT_EQ(static_cast<int32_t>(trader.m_money), c.money);
        EXPECT_TRUE(trader.IsHuman());
        EXPECT_EQ(trader.m_homeTown, kHome);
        EXPECT_NE(g_World.FindKontor(t, kHome, false), nullptr);

        const std::vector<uint16_t> ships = ShipsOf(t);
        ASSERT_EQ(ships.size(), c.shipsMade);
        for (uint16_t s : ships) {
            const CShip& ship = g_Fleet.m_ships[s];
            EXPECT_EQ(ship.m_crew, 8) << "a crayer's crew";
            EXPECT_EQ(ship.m_readiness >> 8, 5);
            EXPECT_EQ(ship.m_hull, ship.m_maxHull);
            EXPECT_EQ(ship.m_currentTown, kHome);
        }
        // The ship made last heads the chain; with equipment 0 it is the upgraded one.
        if (!ships.empty()) {
            const CShip& last = g_Fleet.m_ships[ships.front()];
            const bool upgraded = c.equipment == 0;
            EXPECT_EQ(last.m_level, upgraded ? 2 : 0);
            if (ships.size() > 1) {
                const CShip& plain = g_Fleet.m_ships[ships.back()];
                EXPECT_EQ(plain.m_level, 0);
                EXPECT_EQ(last.m_capacity, plain.m_capacity - (upgraded ? 20000 : 0));
            }
            int kindZero = 0;
            for (int slot = 0; slot < kWeaponSlotCount; slot += 2)
                kindZero += last.m_weaponSlots[slot] == 0 ? 1 : 0;
            EXPECT_EQ(kindZero, upgraded ? 4 : 0);
        }
        // Its decision pass comes 90 days after its creation.
        int passes = 0;
        for (uint16_t e : g_EventQueue.Chain(g_EventQueue.m_head)) {
            const EventRecord& r = g_EventQueue.m_records[e];
            if (r.m_type == EREIGNIS_HANDLER && r.U16(8) == t) {
                ++passes;
                EXPECT_EQ(r.m_due, tick + 90 * kTicksPerDay);
            }
        }
        EXPECT_EQ(passes, 1);
    }
}

TEST_F(PlayerCommandsTest, OnlyTheLocalSlotsTraderBecomesTheLocalPlayer) {
    g_GameSession.m_role = 2;
    const uint16_t first = g_World.GetTraderCount();
    ASSERT_TRUE(Run(Create(3, 1, 0, 1)).IsDone());
    EXPECT_EQ(g_GameSession.m_currentPlayer, kNoPlayer);
    ASSERT_TRUE(Run(Create(2, 1, 0, 1)).IsDone());
    EXPECT_EQ(g_GameSession.m_currentPlayer, first + 1u);
}

// What a client may send malformed changes nothing it must not.
TEST_F(PlayerCommandsTest, MalformedLobbyAndPlayerCommandsChangeNothing) {
    const uint64_t world = HashSimulation();
    const uint16_t traders = g_World.GetTraderCount();
    lobby.m_slots[1].name = "Old";
    lobby.m_slots[1].chat = "";
    const GameCommand cases[] = {
        Create(8, 0, 0, 1),
        Create(255, 0, 0, 1),
        Create(0, 0, 3, 1),
        Create(0, 0, 255, 1),
        NamePiece(8, 0, "Intruder"),
        NamePiece(255, 0, "Intruder"),
        NamePiece(1, kLobbyNameMax, "Tail"),
        NamePiece(1, 255, "Tail"),
        ChatPiece(8, 0, "hello"),
        ChatPiece(1, kLobbyChatMax / kLobbyChatPiece, "past the end"),
        ChatPiece(1, 255, "past the end"),
        GameCommand(CMD_LOBBY_RESET_SLOT, 8),
        GameCommand(CMD_LOBBY_RESET_SLOT, 0xFFFFFFFF),
        GameCommand(CMD_TAKE_OVER_TRADER, 8, 25),
        GameCommand(CMD_TAKE_OVER_TRADER, 1, 0xFFFF),
        GameCommand(CMD_SET_TRADER_FIRST_NAME, 0xFFFF, 0x41414141),
        GameCommand(CMD_NAME_TRADER, 5),
        GameCommand(CMD_NAME_TRADER, 0xFFFFFF),
    };
    for (const GameCommand& cmd : cases) {
        GameCommand copy = cmd;
        EXPECT_FALSE(ExecuteCommand(copy).IsDone()) << "type " << cmd.type << " p1 " << cmd.p1;
    }
    EXPECT_EQ(HashSimulation(), world);
    EXPECT_EQ(g_World.GetTraderCount(), traders);
    EXPECT_EQ(lobby.m_slots[1].name, "Old");
    EXPECT_TRUE(lobby.m_chat.empty());
    for (const LobbySlot& slot : lobby.m_slots)
        EXPECT_EQ(slot.state, 0);

    // Without a set-up screen the lobby commands do nothing either.
    ResetViews();
    EXPECT_FALSE(Run(NamePiece(1, 0, "Anna")).IsDone());
    EXPECT_FALSE(Run(GameCommand(CMD_REQUEST_PLAYER_TRADERS, 0, 1, 0)).IsDone());
    EXPECT_TRUE(Queued().empty());
}

TEST_F(PlayerCommandsTest, LobbyNamesAndChatArriveInPieces) {
    // A 16-character name as pieces with 0 and 12 characters already sent.
    ASSERT_TRUE(Run(NamePiece(1, 0, "Henrike Baumgart")).IsDone());
    EXPECT_EQ(lobby.m_slots[1].name, "Henrike Baum");
    ASSERT_TRUE(Run(NamePiece(1, 12, "gart")).IsDone());
    EXPECT_EQ(lobby.m_slots[1].name, "Henrike Baumgart");
    EXPECT_EQ(lobby.m_slots[1].state, 1);
    EXPECT_EQ(lobby.m_slots[1].options, 5);
    // A piece sent again with length 0 starts the name anew.
    ASSERT_TRUE(Run(NamePiece(1, 0, "Ida")).IsDone());
    EXPECT_EQ(lobby.m_slots[1].name, "Ida");

    // A 28-character chat line: two full pieces, shown only when the empty third arrives.
    ASSERT_TRUE(Run(ChatPiece(2, 0, "<Ida>   Fair w")).IsDone());
    ASSERT_TRUE(Run(ChatPiece(2, 1, "inds to Bergen")).IsDone());
    EXPECT_TRUE(lobby.m_chat.empty());
    ASSERT_TRUE(Run(ChatPiece(2, 2, "")).IsDone());
    ASSERT_EQ(lobby.m_chat.size(), 1u);
    EXPECT_EQ(lobby.m_chat[0].text, "<Ida>   Fair winds to Bergen");
    EXPECT_EQ(lobby.m_chat[0].slot, 2u);

    // A line at the cap is kept whole; one piece more changes nothing.
    std::string longest;
    for (uint8_t piece = 0; piece < kLobbyChatMax / kLobbyChatPiece; ++piece) {
        ASSERT_TRUE(Run(ChatPiece(3, piece, "abcdefghijklmn")).IsDone());
        longest += "abcdefghijklmn";
    }
    EXPECT_EQ(lobby.m_slots[3].chat, longest);
    EXPECT_EQ(lobby.m_chat.size(), 1u);
}

TEST_F(PlayerCommandsTest, SlotListJoinsLeavesAndDropsThisMachine) {
    g_GameSession.m_role = 2;
    lobby.m_ownSlot = 2;
    // Slots 0 and 2 join; 5 was there and leaves.
    lobby.m_slots[5].state = 2;
    lobby.m_slots[5].ready = 1;
    ASSERT_TRUE(Run(GameCommand(CMD_LOBBY_SLOTS, 0b101, 0)).IsDone());
    EXPECT_EQ(lobby.m_slots[0].state, 1);
    EXPECT_EQ(lobby.m_slots[2].state, 1);
    EXPECT_EQ(lobby.m_slots[5].state, 0);
    EXPECT_EQ(lobby.m_slots[5].ready, 0);
    EXPECT_EQ(lobby.m_leftLobby, 0u);
    // The local slot missing: this machine leaves, and the rest of the mask is not looked at.
    lobby.m_slots[6].state = 1;
    ASSERT_TRUE(Run(GameCommand(CMD_LOBBY_SLOTS, 0b001, 0)).IsDone());
    EXPECT_EQ(lobby.m_leftLobby, 1u);
    EXPECT_EQ(lobby.m_slots[6].state, 1);

    // On the host p2 = 1 closes the lobby: the session's flags become 0.
    g_GameSession.m_role = 0;
    lobby.m_ownSlot = 0;
    g_GameSession.m_flags = kSessionNetwork;
    ASSERT_TRUE(Run(GameCommand(CMD_LOBBY_SLOTS, 0b001, 1)).IsDone());
    EXPECT_EQ(g_GameSession.m_flags, 0u);

    // A reset slot is free for a new player; the local one leaves.
    lobby.m_slots[4].state = 2;
    lobby.m_slots[4].ready = 1;
    ASSERT_TRUE(Run(GameCommand(CMD_LOBBY_RESET_SLOT, 4)).IsDone());
    EXPECT_EQ(lobby.m_slots[4].state, 1);
    EXPECT_EQ(lobby.m_slots[4].ready, 0);
    EXPECT_EQ(lobby.m_slots[4].options, kTownCount);
    ASSERT_TRUE(Run(GameCommand(CMD_LOBBY_RESET_SLOT, 0)).IsDone());
    EXPECT_EQ(lobby.m_leftLobby, 2u);
}

TEST_F(PlayerCommandsTest, TheLastPlayerOnTheHostStartsTheGame) {
    // The host and two clients: the third player's trader starts the game.
    g_GameSession.m_flags = kSessionNetwork;
    g_GameSession.m_peers[1].state = 3;
    g_GameSession.m_peers[2].state = 3;
    ASSERT_EQ(g_GameSession.CountConnectedPeers(), 2u);
    ClearQueue();
    for (uint32_t slot = 0; slot < 3; ++slot) {
        ASSERT_TRUE(Run(Create(slot, 1, 0, 1)).IsDone());
        std::vector<uint32_t> types;
        for (const GameCommand& c : Queued())
            if (c.type == CMD_START_NETWORK_GAME || c.type == CMD_SET_SPEED)
                types.push_back(c.type);
        if (slot < 2) {
            EXPECT_TRUE(types.empty()) << slot;
        } else {
            EXPECT_EQ(types, (std::vector<uint32_t>{CMD_START_NETWORK_GAME, CMD_SET_SPEED}));
        }
    }
    // The host now writes each client's trader into its stamp.
    EXPECT_EQ(g_GameSession.SlotTrader(1), g_World.GetTraderCount() - 2u);
    EXPECT_EQ(g_GameSession.SlotTrader(2), g_World.GetTraderCount() - 1u);
    g_GameSession.m_flags = 0;
    ClearQueue();
}

TEST_F(PlayerCommandsTest, TakingOverTradersOfALoadedGame) {
    g_GameSession.m_flags = kSessionHotSeat;
    const uint16_t a = 22, b = 23;
    g_World.GetTrader(a)->m_flags = CTrader::kHeldForPlayer | 1;
    g_World.GetTrader(b)->m_flags = CTrader::kHeldForPlayer | 1;
    ASSERT_TRUE(Run(GameCommand(CMD_TAKE_OVER_TRADER, 1, a)).IsDone());
    EXPECT_TRUE(g_World.GetTrader(a)->IsHuman());
    EXPECT_EQ(lobby.m_slots[1].trader, a);

    // A trader another slot holds changes nothing.
    const uint64_t before = HashSimulation();
    g_World.GetTrader(a)->m_flags = CTrader::kHeldForPlayer | 1;
    const uint64_t held = HashSimulation();
    EXPECT_FALSE(Run(GameCommand(CMD_TAKE_OVER_TRADER, 3, a)).IsDone());
    EXPECT_EQ(HashSimulation(), held);
    EXPECT_EQ(lobby.m_slots[3].trader, 0xFFFF);
    g_World.GetTrader(a)->m_flags = 0;
    EXPECT_EQ(HashSimulation(), before);

    // Choosing another trader frees the first for a joining player; the local slot's choice
    // becomes the local player.
    ASSERT_TRUE(Run(GameCommand(CMD_TAKE_OVER_TRADER, 0, b)).IsDone());
    EXPECT_EQ(g_GameSession.m_currentPlayer, b);
    EXPECT_EQ(lobby.m_chosenTrader, b);
    ASSERT_TRUE(Run(GameCommand(CMD_TAKE_OVER_TRADER, 1, b)).IsDone() == false);
    g_World.GetTrader(b)->m_flags = CTrader::kHeldForPlayer;
    lobby.m_slots[0].trader = 0xFFFF;
    ASSERT_TRUE(Run(GameCommand(CMD_TAKE_OVER_TRADER, 1, b)).IsDone());
    EXPECT_EQ(g_World.GetTrader(a)->m_flags & CTrader::kHeldForPlayer, CTrader::kHeldForPlayer);
    // A human trader is not taken again.
    EXPECT_FALSE(Run(GameCommand(CMD_TAKE_OVER_TRADER, 2, b)).IsDone());
}

// The names of a new network player: the request makes this machine post its 131, which
// posts the set-up screen's names for the local player.
TEST_F(PlayerCommandsTest, ANetworkPlayerGetsTheNamesOfTheSetUpScreen) {
    g_GameSession.m_flags = kSessionNetwork;
    lobby.m_ownFirstName = "Anna-Katharina";              // 14: two pieces
    lobby.m_ownFamilyName = "von Lindqvist-Bergholmsen";  // cut to 23
    const uint16_t t = g_World.GetTraderCount();
    const uint32_t simDraws = g_SimRandom.State();
    ClearQueue();
    ASSERT_TRUE(Run(GameCommand(CMD_REQUEST_PLAYER_TRADERS, 2, 1, 0)).IsDone());
    EXPECT_EQ(g_SimRandom.State(), simDraws);
    const std::vector<GameCommand> request = Queued();
    ASSERT_EQ(request.size(), 1u);
    EXPECT_EQ(request[0].type, static_cast<uint32_t>(CMD_CREATE_PLAYER_TRADER));
    EXPECT_EQ(request[0].p3 >> 8 & 0xFF, kHome);
    EXPECT_EQ(request[0].p3 >> 16 & 0xFF, 2u);
    // The network thread would carry the queue; the commands run here one by one.
    ExecuteQueued();
    ASSERT_EQ(g_World.GetTraderCount(), t + 1);
    EXPECT_EQ(g_GameSession.m_currentPlayer, t);
    ExecuteQueued();
    g_GameSession.m_flags = 0;
    EXPECT_STREQ(g_World.GetTrader(t)->m_firstName, "Anna-Katharina");
    EXPECT_STREQ(g_World.GetTrader(t)->m_familyName, "von Lindqvist-Bergholms");
    // Fresh entries clear the names for new pieces.
    ASSERT_TRUE(Run(GameCommand(CMD_NAME_TRADER, t)).IsDone());
    EXPECT_STREQ(g_World.GetTrader(t)->m_firstName, "");
}

// The reports of a sync round: equal worlds post equal words, a changed stock makes them
// differ, and the first report after the round sets the reference even in round 0.
TEST_F(PlayerCommandsTest, SyncRoundsReportWhatEveryMachineHoldsAlike) {
    auto reports = [] {
        ClearQueue();
        GameCommand round(CMD_SYNC_ROUND, 0, 1);
        EXPECT_TRUE(ExecuteCommand(round).IsDone());
        std::vector<GameCommand> out = Queued();
        ClearQueue();
        return out;
    };
    const std::vector<GameCommand> first = reports();
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0].type, static_cast<uint32_t>(CMD_SYNC_DIGEST_C));
    EXPECT_EQ(first[1].type, static_cast<uint32_t>(CMD_SYNC_TOTALS));
    EXPECT_EQ(first[2].type, static_cast<uint32_t>(CMD_SYNC_CHECK));
    EXPECT_EQ(first[2].p2 & 0xFFFF, g_World.GetTick() & 0xFFFF);

    // The same world built again reports the same words.
    SetUpDemoWorld(0, 1300);
    Views().networkSetup = &lobby;
    EXPECT_EQ(reports(), first);
    g_Towns[3].m_goods.m_stock[GOOD_SALT] += 1;
    const std::vector<GameCommand> changed = reports();
    EXPECT_NE(changed[1], first[1]);
    EXPECT_NE(changed[2], first[2]);

    // Round 0 after a sync round is no false desynchronisation.
    g_GameSession.m_flags = kSessionNetwork;
    g_World.m_tick = (g_World.m_tick | 0xFFFF) + 1;
    GameCommand old = g_GameSession.SyncReport(0);
    old.p1 ^= 1;  // an earlier round's digest
    g_GameSession.ExecuteSessionCommand(old);
    reports();
    GameCommand mine = g_GameSession.SyncReport(0);
    GameCommand theirs = mine;
    g_GameSession.ExecuteSessionCommand(mine);
    g_GameSession.ExecuteSessionCommand(theirs);
    for (const GameCommand& c : Queued())
        EXPECT_NE(c.type, static_cast<uint32_t>(CMD_SHOW_SYNC_FAILURE));
    g_GameSession.m_flags = 0;
}

// The digest waits for room in the outgoing head only while a network thread can make some.
TEST_F(PlayerCommandsTest, TheSyncRoundsWaitForRoomEnds) {
    for (uint32_t flags : {0u, kSessionNetwork}) {
        SCOPED_TRACE(flags);
        g_GameSession.m_flags = flags;
        ClearQueue();
        for (uint32_t i = 0; i < kOutgoingHeadFull; ++i)
            ASSERT_TRUE(g_GameSession.PostCommand(GameCommand(200)));
        GameCommand round(CMD_SYNC_ROUND, 0, 0);
        EXPECT_TRUE(ExecuteCommand(round).IsDone());
        for (const GameCommand& c : Queued())
            EXPECT_NE(c.type, static_cast<uint32_t>(CMD_SYNC_CHECK));
    }
    g_GameSession.m_flags = 0;
    ClearQueue();
}

// A command posted for a day of the driver's run runs on that day.
TEST_F(PlayerCommandsTest, APostedCommandRunsOnItsDay) {
    const GameCommand marker(CMD_SET_EXPEDITION_TARGET, 99, 1, 2, 3);  // names no destination
    uint32_t today = 0;
    std::vector<uint32_t> ranOn;
    SetCommandObserver([&](const GameCommand& c) {
        if (c == marker)
            ranOn.push_back(today);
    });
    ASSERT_TRUE(RunDemoDays(4, {}, [&](uint32_t day) {
        today = day;
        if (day == 3) {
            ASSERT_TRUE(g_GameSession.PostCommand(marker));
        }
    }));
    SetCommandObserver({});
    EXPECT_EQ(ranOn, std::vector<uint32_t>{3});
}

// The failure message closes the topmost parchment and shows the network failure text with one
// button at scale 0.75.
TEST_F(PlayerCommandsTest, TheSyncFailureShowsItsMessage) {
    struct Parchments : IParchmentView {
        std::vector<std::string> calls;
        bool CloseTop() override {
            calls.push_back("close");
            return true;
        }
        void Show(const ParchmentRequest& r) override {
            calls.push_back(std::string(r.text) + "|" + std::to_string(r.buttonCount) + "|" +
                            std::to_string(r.aspect));
        }
    } parchments;
    Views().parchment = &parchments;
    ASSERT_TRUE(Run(GameCommand(CMD_SHOW_SYNC_FAILURE)).IsDone());
    ASSERT_EQ(parchments.calls.size(), 2u);
    EXPECT_EQ(parchments.calls[0], "close");
    EXPECT_EQ(parchments.calls[1].rfind("\n\\c\\f0_Network failure\n\n", 0), 0u) << parchments.calls[1];
    EXPECT_NE(parchments.calls[1].find("savegame \"network\""), std::string::npos);
    EXPECT_NE(parchments.calls[1].find("|1|0.75"), std::string::npos) << parchments.calls[1];
}

}  // namespace
