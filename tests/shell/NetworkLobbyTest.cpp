// The network lobby of the set-up screen: one command stream given to the screens of several
// machines (each with its own slot), whose slot tables and chats must then agree; the chat's
// pieces, its 100 lines and the list that follows them; the host's Start and the client's Ready.
#include "FrontEndFixture.h"

#include "common/CommandTypes.h"
#include "platform/Image.h"
#include "session/CommandTable.h"
#include "session/GameSession.h"
#include "shell/NetworkSetupScreen.h"
#include "shell/NewGameScreen.h"

#include <cstdlib>
#include <filesystem>
#include <tuple>

using namespace kvtest;

namespace {

// One machine of the lobby: its screen and its own slot (the session's role there).
struct Peer {
    CNetworkSetupScreen* screen;
    int32_t slot;
};

// Writes the text into the parameter bytes from `at` on (0 = the first byte of p1).
void PutText(GameCommand& cmd, size_t at, const std::string& text) {
    uint32_t* words[4] = {&cmd.p1, &cmd.p2, &cmd.p3, &cmd.p4};
    for (size_t i = 0; i < text.size() && at + i < 16; ++i)
        *words[(at + i) / 4] |= uint32_t(uint8_t(text[i])) << (8 * ((at + i) % 4));
}

using SlotRow = std::tuple<int, int, int, int, int, std::string, int, std::string>;

std::vector<SlotRow> SlotTable(const CNetworkSetupScreen& screen) {
    std::vector<SlotRow> rows;
    for (const LobbySlot& s : screen.m_slots)
        rows.emplace_back(s.state, s.options, s.ready, s.accepted, s.male, s.name, s.trader, s.chat);
    return rows;
}

std::vector<std::pair<uint32_t, std::string>> ChatOf(const CNetworkSetupScreen& screen) {
    std::vector<std::pair<uint32_t, std::string>> lines;
    for (const LobbyChatLine& line : screen.m_chat)
        lines.emplace_back(line.slot, line.text);
    return lines;
}

class NetworkLobby : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        g_ScreenList.Remove(&Menu());
        ASSERT_TRUE(m_second.LoadFromIni("./scripts/options.ini", 0));
        ASSERT_TRUE(m_third.LoadFromIni("./scripts/options.ini", 0));
        m_peers = {{g_NetworkSetupScreen, 0}, {&m_second, 1}, {&m_third, 2}};
        for (Peer& peer : m_peers)
            OpenLobby(peer);
        g_GameSession.m_flags = kSessionNetwork;
    }
    void TearDown() override {
        Views().networkSetup = g_NetworkSetupScreen;
        g_GameSession.SetCommandJournal(false);
        g_GameSession.ResetWorld();
        g_GameSession.m_flags = 0;
        FrontEndTest::TearDown();
    }
    // The lobby as the host and two clients see it after their joins: slots 0..2 with players,
    // 3..7 open.
    static void OpenLobby(Peer& peer) {
        CNetworkSetupScreen& s = *peer.screen;
        s.Reset();
        s.m_ownSlotIndex = peer.slot;
        s.m_ownSlot = uint32_t(peer.slot);
        s.m_page = peer.slot == 0 ? kPageHostLobby : kPageClientLobby;
        s.m_loaded = false;
        for (uint32_t i = 0; i < kLobbySlotCount; ++i) {
            s.m_slots[i].state = i < 3 ? 2 : 1;
            s.m_slots[i].name = "Name";
        }
        s.SetupChatList();
    }
    // The commands this machine posts while the action runs (the journal; nothing runs).
    std::vector<GameCommand> PostedBy(const Peer& peer, const std::function<void()>& action) {
        Views().networkSetup = peer.screen;
        g_GameSession.m_role = peer.slot;
        g_GameSession.SetCommandJournal(true);
        action();
        std::vector<GameCommand> out;
        for (const JournalEntry& entry : g_GameSession.GetCommandJournal())
            out.push_back(entry.command);
        g_GameSession.SetCommandJournal(false);
        return out;
    }
    // Every machine runs the command, as the session runs the merged block on each.
    void RunEverywhere(const GameCommand& command) {
        for (Peer& peer : m_peers)
            RunOn(peer, command);
        Views().networkSetup = g_NetworkSetupScreen;
    }
    static void RunOn(Peer& peer, GameCommand command) {
        Views().networkSetup = peer.screen;
        g_GameSession.m_role = peer.slot;
        static_cast<void>(ExecuteCommand(command));
    }
    CNetworkSetupScreen& Host() { return *g_NetworkSetupScreen; }

    CNetworkSetupScreen m_second;
    CNetworkSetupScreen m_third;
    std::vector<Peer> m_peers;
};

TEST_F(NetworkLobby, AChatLineGoesInFourteenCharacterPiecesAndShowsOnlyWhenComplete) {
    m_second.m_slots[1].name = "B. Vell";
    for (Peer& peer : m_peers)
        peer.screen->m_slots[1].name = "B. Vell";
    // The prefix "<Vell>   " has nine characters: texts of 5, 19 and 10 give 14, 28 and 19.
    const struct {
        const char* text;
        size_t pieces;
    } cases[] = {{"ahoy!", 2}, {"fair winds to all!!", 3}, {"to Visby!!", 2}};
    size_t lines = 0;
    for (const auto& c : cases) {
        m_second.m_chatText.SetText(c.text);
        const std::vector<GameCommand> posted = PostedBy(m_peers[1], [&] { m_second.SendChatInput(); });
        ASSERT_EQ(posted.size(), c.pieces) << c.text;
        for (size_t i = 0; i < posted.size(); ++i) {
            EXPECT_EQ(CommandTypeOf(posted[i]), CMD_LOBBY_CHAT);
            EXPECT_EQ(posted[i].p1 & 0xFF, 1u);
            EXPECT_EQ(posted[i].p1 >> 8 & 0xFF, i) << c.text;
            // The line is shown only once its last (short) piece has run.
            EXPECT_EQ(Host().m_chat.size(), lines) << c.text << " piece " << i;
            RunEverywhere(posted[i]);
        }
        ++lines;
        const std::string expected = std::string("<Vell>   ") + c.text;
        ASSERT_EQ(Host().m_chat.size(), lines);
        EXPECT_EQ(Host().m_chat.back().text, expected);
        EXPECT_EQ(Host().m_chat.back().slot, 1u);
    }
    // A 28-character line ends with an empty piece.
    EXPECT_EQ(Host().m_chat[1].text.size(), 28u);
    for (Peer& peer : m_peers) {
        EXPECT_EQ(ChatOf(*peer.screen), ChatOf(Host()));
        EXPECT_EQ(SlotTable(*peer.screen), SlotTable(Host()));
    }
}

TEST_F(NetworkLobby, TheHundredAndFirstLineDropsTheOldestAndBothReadersKeepTheirView) {
    CNetworkSetupScreen& end = Host();
    CNetworkSetupScreen& up = m_second;
    const auto addLine = [&](int n) {
        for (CNetworkSetupScreen* s : {&end, &up}) {
            s->m_slots[2].chat = "line " + std::to_string(n);
            s->AddChatLine(2);
            s->UpdateChatList();
        }
    };
    for (int n = 0; n < 100; ++n)
        addLine(n);
    const int32_t visible = end.ChatVisibleRows();
    ASSERT_LT(visible, 100);
    ASSERT_EQ(end.m_chat.size(), 100u);
    // The list followed the lines to the end.
    EXPECT_EQ(end.m_chatList.GetFirstRow(), 100 - visible);
    // The second reader scrolls up to row 40.
    up.m_chatList.GetScrollbar().SetScrollPosition(40 * up.m_chatRowHeight);
    up.UpdateChatList();
    ASSERT_EQ(up.m_chatList.GetFirstRow(), 40);
    const std::string seenAtTop = up.m_chat[40].text;

    addLine(100);
    ASSERT_EQ(end.m_chat.size(), 100u);
    EXPECT_EQ(end.m_chat.front().text, "line 1");
    EXPECT_EQ(end.m_chat.back().text, "line 100");
    EXPECT_EQ(end.m_chatList.GetFirstRow(), 100 - visible);
    EXPECT_EQ(up.m_chatList.GetFirstRow(), 39);
    EXPECT_EQ(up.m_chat[size_t(up.m_chatList.GetFirstRow())].text, seenAtTop);
}

TEST_F(NetworkLobby, ASlotMaskWithoutTheOwnSlotDropsThatMachineAndLooksNoFurther) {
    // Slot 5 (open) and slot 2 (the third machine) are left out; only the third machine leaves.
    const GameCommand slots(CMD_LOBBY_SLOTS, 0b11011011, 0);
    RunEverywhere(slots);
    EXPECT_EQ(m_third.m_page, kPageConnection);
    EXPECT_TRUE(m_third.m_abort);
    EXPECT_TRUE(m_third.m_transferDone.load());
    // The slots after its own were not looked at.
    EXPECT_EQ(m_third.m_slots[5].state, 1);
    for (CNetworkSetupScreen* s : {&Host(), &m_second}) {
        EXPECT_EQ(s->m_page == kPageHostLobby || s->m_page == kPageClientLobby, true);
        EXPECT_EQ(s->m_slots[2].state, 0);
        EXPECT_EQ(s->m_slots[5].state, 0);
    }
    EXPECT_EQ(SlotTable(m_second), SlotTable(Host()));
}

TEST_F(NetworkLobby, ResetSlotNamesAndReadyAsEveryMachineSeesThem) {
    // The second machine stores its settings and sends them.
    m_second.m_page = kPageClientLobby;
    m_second.m_firstName.SetText("Bertil");
    m_second.m_familyName.SetText("Abcdefghijklmn");
    m_second.SetCurrentHomeTown(4);
    ASSERT_TRUE(m_second.AcceptPersonalSettings(1));
    m_second.m_okButton.SetEnabled(false);
    const std::vector<GameCommand> state = PostedBy(m_peers[1], [] { g_GameSession.BroadcastLobbyState(); });
    ASSERT_EQ(state.size(), 2u);  // "B. Abcdefghijklmn": 0..11, then 12..16
    EXPECT_EQ(state[1].p1 >> 24, 12u);
    for (const GameCommand& cmd : state)
        RunEverywhere(cmd);
    for (Peer& peer : m_peers) {
        const LobbySlot& row = peer.screen->m_slots[1];
        EXPECT_EQ(row.name, "B. Abcdefghijklmn");
        EXPECT_EQ(row.options, 4);
        EXPECT_EQ(row.accepted, 1);
        EXPECT_EQ(row.ready, 0);
    }
    // Its own state came back accepted and not ready: "Ready" can be pressed.
    EXPECT_TRUE(m_second.m_okButton.IsEnabled());
    // A piece at offset 0 starts the name anew; one at 12 appends to its first twelve.
    GameCommand fresh(CMD_LOBBY_PLAYER, 1u | 4u << 8 | 1u << 16);
    PutText(fresh, 4, "Kurt");
    RunEverywhere(fresh);
    EXPECT_EQ(m_third.m_slots[1].name, "Kurt");
    GameCommand more(CMD_LOBBY_PLAYER, 1u | 4u << 8 | 1u << 16 | 12u << 24);
    m_third.m_slots[1].name = "Abcdefghijklmnop";
    PutText(more, 4, "xy");
    RunOn(m_peers[2], more);
    EXPECT_EQ(m_third.m_slots[1].name, "Abcdefghijklxy");

    // The second machine leaves: the others see an open slot without home town.
    RunEverywhere(GameCommand(CMD_LOBBY_RESET_SLOT, 1));
    EXPECT_EQ(m_second.m_page, kPageConnection);
    for (CNetworkSetupScreen* s : {&Host(), &m_third}) {
        EXPECT_EQ(s->m_slots[1].state, 1);
        EXPECT_EQ(s->m_slots[1].options, kNoHomeTown);
        EXPECT_EQ(s->m_slots[1].accepted, 0);
        EXPECT_EQ(s->m_slots[1].ready, 0);
    }
}

TEST_F(NetworkLobby, MalformedLobbyCommandsChangeNothingTheyMustNot) {
    GameCommand longChat(CMD_LOBBY_CHAT, 1u | 16u << 8);
    PutText(longChat, 2, "abcdefghijklmn");
    GameCommand town127(CMD_LOBBY_PLAYER, 1u | 127u << 8 | 1u << 16);
    const struct {
        const char* what;
        GameCommand command;
        bool changes;
    } cases[] = {
        {"player slot 8", GameCommand(CMD_LOBBY_PLAYER, 8u | 3u << 8), false},
        {"player slot 255", GameCommand(CMD_LOBBY_PLAYER, 255u | 3u << 8), false},
        {"chat slot 8", GameCommand(CMD_LOBBY_CHAT, 8u), false},
        {"chat slot 255", GameCommand(CMD_LOBBY_CHAT, 255u), false},
        {"reset slot 8", GameCommand(CMD_LOBBY_RESET_SLOT, 8), false},
        {"reset slot 255", GameCommand(CMD_LOBBY_RESET_SLOT, 255), false},
        {"chat piece beyond the line's cap", longChat, false},
        {"home town 127", town127, true},
    };
    for (const auto& c : cases) {
        for (Peer& peer : m_peers)
            OpenLobby(peer);
        const std::vector<SlotRow> before = SlotTable(Host());
        RunEverywhere(c.command);
        EXPECT_EQ(SlotTable(Host()) != before, c.changes) << c.what;
        EXPECT_TRUE(Host().m_chat.empty()) << c.what;
        for (Peer& peer : m_peers)
            EXPECT_EQ(SlotTable(*peer.screen), SlotTable(Host())) << c.what;
    }
    // The home town 127 is kept as sent, and drawn as none: the frame shows "Home town".
    EXPECT_EQ(Host().m_slots[1].options, 127);
    Host().Show();
    Step();
    Step();
}

TEST_F(NetworkLobby, StartNeedsEverySlotInUseReadyAndAnOpenSlotBlocksIt) {
    Host().m_slots[0].ready = 1;
    Host().m_slots[0].accepted = 1;
    for (uint32_t i = 1; i < 3; ++i) {
        Host().m_slots[i].ready = 1;
        Host().m_slots[i].accepted = 1;
    }
    Host().UpdateStartButton();
    // Slots 3..7 are open without a player: never ready.
    EXPECT_FALSE(Host().m_okButton.IsEnabled());
    RunOn(m_peers[0], GameCommand(CMD_LOBBY_SLOTS, 0b111, 0));
    EXPECT_TRUE(Host().m_okButton.IsEnabled());
    // A new player in slot 3 is not ready yet.
    RunOn(m_peers[0], GameCommand(CMD_LOBBY_SLOTS, 0b1111, 0));
    EXPECT_FALSE(Host().m_okButton.IsEnabled());
    GameCommand ready(CMD_LOBBY_PLAYER, 3u | (4u | 0x80u) << 8 | 1u << 16);
    PutText(ready, 4, "D. Nor");
    RunOn(m_peers[0], ready);
    EXPECT_TRUE(Host().m_okButton.IsEnabled());
}

// The host's and a client's lobby as they draw, written to build/shots for review: the rows
// of players, open and closed slots, "ready", and the chat with the own lines in blue.
TEST_F(NetworkLobby, TheLobbiesDrawTheirRowsAndTheChat) {
    const char* env = std::getenv("KORVALEN_SHOTS");
    const std::filesystem::path folder = env && *env ? env : KV_GAME_DIR "/../shots";
    std::filesystem::create_directories(folder);
    const char* names[3] = {"A. Brand", "B. Vell", "C. Nordby"};
    const uint8_t towns[3] = {2, 4, 17};
    const char* chat[4][2] = {{"0", "hello from the host"},
                              {"1", "ready when you are"},
                              {"2", "which town do you take?"},
                              {"1", "Lubeck, as always"}};
    for (Peer& peer : m_peers) {
        CNetworkSetupScreen& s = *peer.screen;
        for (uint32_t i = 0; i < 3; ++i) {
            s.m_slots[i].name = names[i];
            s.m_slots[i].options = towns[i];
            s.m_slots[i].accepted = 1;
            s.m_slots[i].ready = i != 2;
            s.m_slots[i].male = i != 1;
        }
        s.m_slots[6].state = 0;
        s.m_slots[7].state = 0;
        for (const auto& line : chat) {
            const uint32_t slot = uint32_t(line[0][0] - '0');
            s.m_slots[slot].chat = s.GetChatPrefix(int32_t(slot), line[1]);
            s.AddChatLine(slot);
            s.UpdateChatList();
        }
    }
    const struct {
        Peer& peer;
        const char* file;
    } shots[] = {{m_peers[0], "lobby-host.png"}, {m_peers[1], "lobby-client.png"}};
    for (const auto& shot : shots) {
        CNetworkSetupScreen& s = *shot.peer.screen;
        Views().networkSetup = &s;
        g_GameSession.m_role = shot.peer.slot;
        s.m_firstName.SetText(std::string(1, names[shot.peer.slot][0]) + "rvid");
        s.m_familyName.SetText(names[shot.peer.slot] + 3);
        s.SetCurrentHomeTown(towns[shot.peer.slot]);
        // The client lobby takes its fields from the new game screen.
        g_NewGameScreen->SetNames(s.m_firstName.GetText(), s.m_familyName.GetText());
        g_NewGameScreen->m_homeTown = s.m_homeTownPosition;
        g_NewGameScreen->m_gender = shot.peer.slot == 1 ? 1 : 0;
        if (shot.peer.slot == 0)
            s.ShowHostLobby();
        else
            s.ShowClientLobby();
        s.ShowPersonalWidgets(true);
        s.m_chatInput.SetVisible(true);
        g_ScreenList.Push(&s, 5);
        s.Show();
        Step();
        Step();
        kvplat::PresentedFrame frame;
        ASSERT_TRUE(kvplat::ReadPresentedFrame(Window(), &frame));
        EXPECT_TRUE(kvplat::VexSaveArgbPixels(frame.pixels.data(), frame.width, frame.height,
                                              kvplat::kVexSavePng, (folder / shot.file).string().c_str()));
        // The own chat lines are blue, the others white.
        int blue = 0;
        for (int32_t y = s.m_chatRect.top; y < s.m_chatRect.bottom; ++y)
            for (int32_t x = s.m_chatRect.left; x < s.m_chatRect.right; ++x)
                blue += Near(frame.Pixel(x, y), 0xFF0CA0FFu, 8) ? 1 : 0;
        EXPECT_GT(blue, 20) << shot.file;
        g_ScreenList.Remove(&s);
    }
}

}  // namespace
