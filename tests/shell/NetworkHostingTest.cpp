// Hosting and joining on the set-up screen over the in-memory network: the join page's list of
// games (found again by name, the empty name, full games, names that do not end), the start and
// join errors in the message box, and the host lobby's slots and Back.
#include "AnsweringMessage.h"
#include "FrontEndFixture.h"

#include "common/CommandTypes.h"
#include "common/FrameClock.h"
#include "platform/Image.h"
#include "platform/Net.h"
#include "platform/NetMemory.h"
#include "session/CommandTable.h"
#include "session/GameSession.h"
#include "session/LanTestMessages.h"
#include "shell/NetworkSetupScreen.h"
#include "shell/NewGameScreen.h"
#include "world/World.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

using namespace kvtest;

namespace {

std::vector<uint8_t> Published(const char* name, uint16_t players, uint16_t version = kLanProtocolVersion) {
    GameInfoBlock game;
    game.SetName(name);
    game.players = players;
    game.version = version;
    std::vector<uint8_t> image;
    game.WriteTo(image);
    return std::vector<uint8_t>(image.begin() + kGameInfoPublishedFrom, image.end());
}

class NetworkHosting : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        kvplat::NetMemReset();
        kvplat::NetSettings settings;
        settings.transport = kvplat::NetTransport::Memory;
        kvplat::NetSetSettings(settings);
        m_clock = 100000;
        FrameClock::Set(m_clock);
        g_GameSession.m_networkThreadOff = true;
        g_ScreenList.Remove(&Menu());
        Screen().Reset();
        g_ScreenList.Push(&Screen(), 5);
        Screen().Show();
        Screen().m_connection = kConnectionNetwork;
        m_message = &UseAnsweringMessage(-3);
    }
    void TearDown() override {
        g_GameSession.CloseNetwork();
        g_GameSession.m_networkThreadOff = false;
        g_GameSession.SetCommandJournal(false);
        g_GameSession.ResetWorld();
        g_GameSession.m_flags = 0;
        kvplat::NetMemSetInitializeResult(kvplat::kNetOk);
        kvplat::NetMemReset();
        FrontEndTest::TearDown();
    }
    CNetworkSetupScreen& Screen() { return *g_NetworkSetupScreen; }
    kvplat::NetMemPeer Publish(const char* name, uint16_t players, uint16_t version = kLanProtocolVersion) {
        const std::vector<uint8_t> d = Published(name, players, version);
        return kvplat::NetMemPublishGame(d.data(), uint32_t(d.size()));
    }
    // The next search of the session (every five seconds), then the page's frame.
    void Search() {
        m_clock += 6000;
        FrameClock::Set(m_clock);
        g_GameSession.NetworkPass();
        Screen().UpdateJoinPage();
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const GameInfoBlock& game : g_GameSession.GamesFound())
            names.push_back(game.Name());
        return names;
    }
    void ChooseRow(int32_t row) {
        const Point3 at{
            Screen().m_gameRect.left + 10,
            Screen().m_gameRect.top + row * Screen().m_gameRowHeight + Screen().m_gameRowHeight / 2, 0};
        Screen().OnMouse(at, 0);
        Screen().OnMouse(at, -2);
        // Past the double-click time: the next click is a single one.
        kvplat::Sleep(kDoubleClickMs + 1);
    }
    // The host lobby with players in slots 1 and 2 and slot 3 open.
    void OpenHostLobby() {
        CNetworkSetupScreen& s = Screen();
        g_GameSession.m_flags = kSessionNetwork;
        g_GameSession.m_role = 0;
        s.m_page = kPageHostLobby;
        for (uint32_t i = 0; i < kLobbySlotCount; ++i) {
            s.m_slots[i].state = i < 3 ? 2 : i == 3 ? 1 : 0;
            s.m_slots[i].accepted = i < 3;
        }
        s.ShowHostLobby();
        s.SetupChatList();
    }

    uint32_t m_clock = 0;
    AnsweringMessage* m_message = nullptr;
};

TEST_F(NetworkHosting, TheChosenGameIsFoundAgainByNameAndTheLaterOfTwoNamesakesIsChosen) {
    const kvplat::NetMemPeer first = Publish("Hanse", 2);
    Publish("", 1);
    Publish("Full", 8);
    Screen().ShowJoinPage();
    Search();
    // A game without a name is listed too.
    ASSERT_EQ(Names(), (std::vector<std::string>{"Hanse", "", "Full"}));
    EXPECT_EQ(Screen().m_gameCount, 3);
    EXPECT_FALSE(Screen().m_okButton.IsEnabled());
    ChooseRow(1);
    EXPECT_EQ(Screen().m_chosenGame, 1);
    Screen().UpdateJoinPage();
    EXPECT_TRUE(Screen().m_okButton.IsEnabled());
    // A full game cannot be joined.
    ChooseRow(2);
    Screen().UpdateJoinPage();
    EXPECT_FALSE(Screen().m_okButton.IsEnabled());

    // "Hanse" goes and comes back last: the list, as long as before, is reordered and the
    // choice follows the name.
    ChooseRow(0);
    kvplat::NetMemRemoveGame(first);
    Publish("Hanse", 3);
    Search();
    ASSERT_EQ(Names(), (std::vector<std::string>{"", "Full", "Hanse"}));
    EXPECT_EQ(Screen().m_chosenGame, 2);
    EXPECT_TRUE(Screen().m_okButton.IsEnabled());
    // A second "Hanse": the later one is taken.
    Publish("Hanse", 1);
    Search();
    EXPECT_EQ(Screen().m_chosenGame, 3);
    // The chosen name vanishes: nothing is chosen and Join is off.
    kvplat::NetMemReset();
    Search();
    EXPECT_EQ(Screen().m_chosenGame, -1);
    EXPECT_FALSE(Screen().m_okButton.IsEnabled());
}

TEST_F(NetworkHosting, ANameOfSixteenBytesWithoutItsEndIsCutAndTheRestStillListed) {
    Publish("Visby", 1);
    std::vector<uint8_t> bad = Published("", 1);
    std::memset(bad.data() + bad.size() - kGameNameBytes, 'X', kGameNameBytes);
    kvplat::NetMemPublishGame(bad.data(), uint32_t(bad.size()));
    Screen().ShowJoinPage();
    Search();
    for (const GameInfoBlock& game : g_GameSession.GamesFound())
        EXPECT_LE(game.Name().size(), kGameNameBytes);
    EXPECT_EQ(Names().front(), "Visby");
    // A block whose name fills all sixteen bytes reads back at most those sixteen.
    GameInfoBlock block;
    std::memset(block.name, 'Y', sizeof block.name);
    EXPECT_EQ(block.Name(), std::string(kGameNameBytes, 'Y'));
    // The page draws the list without reading past a name; the picture is kept for review.
    ChooseRow(0);
    Step();
    Step();
    kvplat::PresentedFrame frame;
    ASSERT_TRUE(kvplat::ReadPresentedFrame(Window(), &frame));
    const char* env = std::getenv("KORVALEN_SHOTS");
    const std::filesystem::path folder = env && *env ? env : KV_GAME_DIR "/../shots";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(kvplat::VexSaveArgbPixels(frame.pixels.data(), frame.width, frame.height, kvplat::kVexSavePng,
                                          (folder / "joinpage.png").string().c_str()));
}

TEST_F(NetworkHosting, EachStartAndJoinErrorShowsItsText) {
    const struct {
        uint32_t code;
        const char* text;
    } starts[] = {{0, "The network could not be initialised!"},
                  {100, "There is no TCP/IP- protocol installed!"},
                  {200, "There is no network installed!"},
                  {500, "Memory allocation error! Reserve fault in memory!"}};
    for (const auto& s : starts) {
        const auto [one, two] = CNetworkSetupScreen::StartErrorText(s.code);
        EXPECT_EQ(std::string(one) + " " + two, s.text) << s.code;
    }
    EXPECT_STREQ(CNetworkSetupScreen::StartErrorText(7).first, "");
    const char* joins[] = {"Server not found!", "Could not allocate memory!", "Network is ruined!",
                           "Server does not answer or there is no more space available!",
                           "Server uses not the same program version!"};
    for (uint32_t code = 1; code <= 5; ++code)
        EXPECT_STREQ(CNetworkSetupScreen::JoinErrorText(code), joins[code - 1]) << code;

    // A search that cannot start: its message, and the page goes back to the connections.
    kvplat::NetMemSetInitializeResult(100);
    Screen().ShowJoinPage();
    ASSERT_EQ(m_message->lines.size(), 1u);
    EXPECT_EQ(m_message->lines[0], "There is no TCP/IP- protocol installed!");
    EXPECT_TRUE(Screen().m_abort);
    Screen().UpdateJoinPage();
    EXPECT_EQ(Screen().m_page, kPageConnection);
    EXPECT_FALSE(Screen().m_abort);

    // A game of another program version: the join's message, and the page stays.
    kvplat::NetMemSetInitializeResult(kvplat::kNetOk);
    Publish("Old", 1, kLanProtocolVersion - 1);
    Screen().ShowJoinPage();
    Search();
    ChooseRow(0);
    Screen().JoinChosenGame();
    ASSERT_EQ(m_message->lines.size(), 2u);
    EXPECT_EQ(m_message->lines[1], "Server uses not the same program version! ");
    EXPECT_EQ(Screen().m_page, kPageJoin);
}

TEST_F(NetworkHosting, ClosingASlotWithAPlayerWaitsForItsDropAndOpeningMakesItAvailable) {
    OpenHostLobby();
    g_GameSession.SetCommandJournal(true);
    const auto closeTakes = [&](uint32_t slot) {
        Screen().m_rowTaken[slot].SetVisible(true);
        Screen().m_rowTaken[slot].SetEnabled(true);
        const uint32_t before = kvplat::TimeGetTime();
        ClickOn(Screen().m_rowTaken[slot]);
        return kvplat::TimeGetTime() - before;
    };
    const uint32_t openSlot = closeTakes(3);
    GameCommand first(CMD_LOBBY_SLOTS, 0b0111, 0);
    static_cast<void>(g_GameSession.ExecuteNow(first));
    const uint32_t playerSlot = closeTakes(2);
    EXPECT_GE(playerSlot, openSlot + 300);
    std::vector<uint32_t> masks;
    for (const JournalEntry& entry : g_GameSession.GetCommandJournal())
        if (CommandTypeOf(entry.command) == CMD_LOBBY_SLOTS)
            masks.push_back(entry.command.p1);
    EXPECT_EQ(masks, (std::vector<uint32_t>{0b0111, 0b0011}));

    // The mask comes back: the closed slots are "not available"; opening slot 5 posts it back.
    GameCommand close(CMD_LOBBY_SLOTS, 0b0011, 0);
    static_cast<void>(g_GameSession.ExecuteNow(close));
    EXPECT_EQ(Screen().m_slots[2].state, 0);
    EXPECT_TRUE(Screen().m_rowEmpty[2].IsVisible());
    Screen().m_rowEmpty[5].SetVisible(true);
    Screen().m_rowEmpty[5].SetEnabled(true);
    ClickOn(Screen().m_rowEmpty[5]);
    EXPECT_EQ(g_GameSession.GetCommandJournal().back().command, GameCommand(CMD_LOBBY_SLOTS, 0b100011, 0));
    GameCommand open(CMD_LOBBY_SLOTS, 0b100011, 0);
    static_cast<void>(g_GameSession.ExecuteNow(open));
    EXPECT_EQ(Screen().m_slots[5].state, 1);
    EXPECT_TRUE(Screen().m_rowTaken[5].IsVisible());
}

TEST_F(NetworkHosting, BackOnAHostedSavedGameLeavesAtOnceAndClearsTheWorld) {
    for (int t = 0; t < 22; ++t)
        g_World.AddTrader(uint8_t(t % 20), 1, 0, 0);
    OpenHostLobby();
    Screen().m_loaded = true;
    Screen().ShowHostLobby();
    ClickOn(Screen().m_backButton);
    EXPECT_EQ(Screen().m_page, kPageConnection);
    EXPECT_EQ(g_GameSession.m_flags, 0u);
    EXPECT_EQ(g_World.GetTraderCount(), 0);
    EXPECT_FALSE(Screen().m_loaded);
    EXPECT_EQ(g_ScreenList.GetTopScreen(), &Screen());
}

TEST_F(NetworkHosting, JoinGameWithNetworkSearchesAndListsWhatItFinds) {
    Publish("Hanse", 2);
    Screen().m_connection = kNoConnection;
    ClickOn(Screen().m_connectionButtons[kConnectionNetwork]);
    ClickOn(Screen().m_choiceButtons[1]);
    EXPECT_EQ(Screen().m_page, kPageJoin);
    EXPECT_TRUE(Screen().m_searchButton.IsVisible());
    EXPECT_FALSE(Screen().m_connectionButtons[0].IsVisible());
    EXPECT_EQ(g_GameSession.m_role, -1);
    Search();
    EXPECT_EQ(Screen().m_gameCount, 1);
    // Back: the connections again, the search given up.
    ClickOn(Screen().m_backButton);
    EXPECT_EQ(Screen().m_page, kPageConnection);
    EXPECT_EQ(g_GameSession.m_flags, 0u);
}

// The host's screen and a client's screen over the in-memory network: the client's session is
// scripted (it sends what a client's session sends), its screen runs every command of the
// host's blocks in order, and afterwards both screens hold the same slot table and chat.
TEST_F(NetworkHosting, AHostAndAClientScreenAgreeOnTheLobbyOverTheNetwork) {
    CNetworkSetupScreen& host = Screen();
    host.m_page = kPageHostLobby;
    host.m_ownSlotIndex = 0;
    host.m_ownSlot = 0;
    for (uint32_t i = 0; i < kLobbySlotCount; ++i)
        host.m_slots[i].state = i == 0 ? 2 : 1;
    host.m_slots[0].name = "A. Brand";
    host.m_slots[0].options = 2;
    host.m_slots[0].accepted = 1;
    host.m_slots[0].ready = 1;
    host.SetupChatList();
    ASSERT_EQ(g_GameSession.StartHost(8, true, "Arvid Brand"), 1u);
    const std::vector<uint8_t> join = JoinData();
    const kvplat::NetMemPeer peer = kvplat::NetMemRequestJoin(join.data(), uint32_t(join.size()));
    g_GameSession.NetworkPass();
    uint32_t slot = 0;
    for (uint32_t s = 1; s < kMaxPeers; ++s)
        if (g_GameSession.m_peers[s].remoteId == peer && g_GameSession.m_peers[s].state >= 2)
            slot = s;
    ASSERT_EQ(slot, 1u);

    CNetworkSetupScreen client;
    ASSERT_TRUE(client.LoadFromIni("./scripts/options.ini", 0));
    Views().networkSetup = &host;
    client.Reset();
    client.m_page = kPageClientLobby;
    client.m_ownSlotIndex = int32_t(slot);
    client.m_ownSlot = slot;
    client.SetupChatList();
    for (LobbySlot& row : client.m_slots)
        row.options = kNoHomeTown;

    // What the client's session sends: the request for everyone's state, its own state, a line.
    GameCommand own(CMD_LOBBY_PLAYER, slot | (4u | 0x80u) << 8 | 0u << 16);
    const char name[] = "B. Vell";
    std::memcpy(reinterpret_cast<char*>(&own.p2), name, 4);
    std::memcpy(reinterpret_cast<char*>(&own.p3), name + 4, 3);
    GameCommand line(CMD_LOBBY_CHAT, slot);
    const char text[] = "<Vell>   hej";
    std::memcpy(reinterpret_cast<char*>(&line.p1) + 2, text, 2);
    std::memcpy(reinterpret_cast<char*>(&line.p2), text + 2, 4);
    std::memcpy(reinterpret_cast<char*>(&line.p3), text + 6, 4);
    std::memcpy(reinterpret_cast<char*>(&line.p4), text + 10, 2);
    for (const std::vector<GameCommand>& message :
         {std::vector<GameCommand>{GameCommand(CMD_BROADCAST_LOBBY)}, std::vector<GameCommand>{own, line}}) {
        const std::vector<uint8_t> bytes = ClientMessage(message);
        ASSERT_TRUE(kvplat::NetMemSend(peer, bytes.data(), uint32_t(bytes.size())));
        for (int pass = 0; pass < 3; ++pass) {
            m_clock += 100;
            FrameClock::Set(m_clock);
            g_GameSession.NetworkPass();
            host.UpdateHostLobby();
        }
    }
    // The client's screen runs the host's blocks as its session would (its own broadcast,
    // which 155 asks for, is the state the scripted session sent above).
    std::vector<uint8_t> m;
    uint32_t commands = 0;
    while (kvplat::NetMemReceive(peer, &m)) {
        CCommandPacket packet;
        ASSERT_TRUE(packet.ReadFrom(m.data(), m.size()));
        for (uint32_t i = 0; i < packet.CommandCount(); ++i) {
            GameCommand cmd = packet.m_cmds[i];
            ClearStamp(cmd);
            if (CommandTypeOf(cmd) < CMD_LOBBY_PLAYER || CommandTypeOf(cmd) > CMD_LOBBY_RESET_SLOT)
                continue;
            ++commands;
            Views().networkSetup = &client;
            g_GameSession.m_role = int32_t(slot);
            static_cast<void>(ExecuteCommand(cmd));
            g_GameSession.m_role = 0;
        }
    }
    Views().networkSetup = &host;
    EXPECT_GE(commands, 4u);
    EXPECT_EQ(host.m_slots[1].name, "B. Vell");
    EXPECT_EQ(client.m_slots[0].name, "A. Brand");
    ASSERT_EQ(host.m_chat.size(), 1u);
    EXPECT_EQ(host.m_chat[0].text, text);
    // The host marks its own and its players' slots 2, every other machine 1: in use alike.
    for (uint32_t i = 0; i < kLobbySlotCount; ++i) {
        const LobbySlot& a = host.m_slots[i];
        const LobbySlot& b = client.m_slots[i];
        EXPECT_EQ(a.state != 0, b.state != 0) << i;
        EXPECT_EQ(std::tie(a.options, a.ready, a.accepted, a.male, a.name),
                  std::tie(b.options, b.ready, b.accepted, b.male, b.name))
            << i;
    }
    ASSERT_EQ(client.m_chat.size(), 1u);
    EXPECT_EQ(client.m_chat[0].text, host.m_chat[0].text);
    // Slot 1 is ready, the open slots 2..7 are not: Start waits for them.
    EXPECT_FALSE(host.m_okButton.IsEnabled());
}

// A second press of Start, or a lobby state that arrives meanwhile and recounts the ready slots,
// must not start a second new world while every machine is still building the first.
TEST_F(NetworkHosting, StartPostsANewGameOnceAndStaysOffUntilTheLobbyShowsAgain) {
    CNetworkSetupScreen& s = Screen();
    OpenHostLobby();
    s.m_slots[3].state = 0;
    for (uint32_t i = 0; i < 3; ++i)
        s.m_slots[i].ready = 1;
    s.UpdateStartButton();
    ASSERT_TRUE(s.m_okButton.IsEnabled());
    g_GameSession.SetCommandJournal(true);
    auto newWorlds = [] {
        uint32_t count = 0;
        for (const JournalEntry& entry : g_GameSession.GetCommandJournal())
            count += CommandTypeOf(entry.command) == CMD_NEW_WORLD ? 1 : 0;
        return count;
    };
    ClickOn(s.m_okButton);
    EXPECT_EQ(newWorlds(), 1u);
    EXPECT_FALSE(s.m_okButton.IsEnabled());
    s.UpdateStartButton();
    EXPECT_FALSE(s.m_okButton.IsEnabled());
    ClickOn(s.m_okButton);
    s.StartNetworkGame();
    EXPECT_EQ(newWorlds(), 1u);
    // A lobby shown again (Back to the new game screen and confirmed) can start once more.
    s.ShowHostLobby();
    s.UpdateStartButton();
    EXPECT_TRUE(s.m_okButton.IsEnabled());
}

// The new game screen confirmed at once, as its OK leaves it.
class ConfirmedNewGame : public CNewGameScreen {
public:
    int32_t RunModal() override {
        ++runs;
        return answer;
    }
    int32_t answer = -3;
    int runs = 0;
};

TEST_F(NetworkHosting, CreateGameWithNetworkHostsFromTheNewGameScreensValuesAndBackGoesThereAgain) {
    CNewGameScreen* program = g_NewGameScreen;
    ConfirmedNewGame game;
    ASSERT_TRUE(game.LoadFromIni("./scripts/options.ini", 0));
    game.SetNames("Arvid", "Brand");
    game.m_homeTown = 4;
    game.m_gender = 1;
    g_NewGameScreen = &game;
    Screen().m_connection = kNoConnection;
    ClickOn(Screen().m_connectionButtons[kConnectionNetwork]);
    ClickOn(Screen().m_choiceButtons[0]);
    EXPECT_EQ(game.runs, 1);
    EXPECT_EQ(Screen().m_page, kPageHostLobby);
    EXPECT_EQ(g_GameSession.m_flags, kSessionNetwork);
    EXPECT_EQ(g_GameSession.m_role, 0);
    EXPECT_EQ(g_GameSession.m_gameInfo.Name(), "Arvid Brand");
    const LobbySlot& own = Screen().m_slots[0];
    EXPECT_EQ(own.name, "A. Brand");
    EXPECT_EQ(own.state, 2);
    EXPECT_EQ(own.accepted, 1);
    EXPECT_EQ(own.ready, 1);
    EXPECT_EQ(own.male, 0);
    EXPECT_EQ(own.options, HomeTownWorldIndex(4));
    for (uint32_t i = 1; i < kLobbySlotCount; ++i)
        EXPECT_EQ(Screen().m_slots[i].state, 1) << i;
    EXPECT_FALSE(Screen().m_okButton.IsEnabled());
    EXPECT_TRUE(Screen().m_chatInput.IsVisible());
    EXPECT_TRUE(Screen().m_acceptButton.IsVisible());
    EXPECT_FALSE(Screen().m_traderListButton.IsVisible());

    // Back: the new game screen again with the host's values; left with Back, the lobby goes.
    game.answer = -2;
    ClickOn(Screen().m_backButton);
    EXPECT_EQ(game.runs, 2);
    EXPECT_EQ(game.GetFirstName(), "Arvid");
    EXPECT_EQ(game.m_gender, 1);
    EXPECT_EQ(Screen().m_page, kPageConnection);
    EXPECT_EQ(g_GameSession.m_flags, 0u);
    EXPECT_EQ(g_ScreenList.GetTopScreen(), &Screen());
    g_NewGameScreen = program;
}

}  // namespace
