// The traders of a saved game taken over in the set-up screen: the trader list overlay (held
// traders greyed and out of reach, the preselected one in the middle, a choice taken away by
// another player), command 132 on several machines, the saved hot-seat page and its start, and
// the network start every machine runs on 158. Writes build/shots/traderlist.png.
#include "FrontEndFixture.h"
#include "PreparedSave.h"

#include "common/CommandTypes.h"
#include "gamescreen/GameScreen.h"
#include "platform/Image.h"
#include "session/CommandTable.h"
#include "session/GameSession.h"
#include "shell/NetworkSetupScreen.h"
#include "world/World.h"

#include <filesystem>
#include <functional>

using namespace kvtest;

namespace {

// The set-up screen whose overlays run a scripted loop instead of the frame loop: the script
// moves the mouse, runs commands and steps frames, and its result ends the overlay.
class ScriptedSetup : public CNetworkSetupScreen {
public:
    int32_t ModalLoop() override {
        if (!script)
            return CNetworkSetupScreen::ModalLoop();
        ++loops;
        return script(loops);
    }
    std::function<int32_t(int)> script;
    int loops = 0;
};

const char* const kFamilies[] = {"Aalto", "Berg", "Claes", "Dahl", "Ek", "Falk", "Grip", "Hed"};

class NetworkTraders : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        g_ScreenList.Remove(&Menu());
        g_GameSession.ResetWorld();
        ASSERT_TRUE(m_screen.LoadFromIni("./scripts/options.ini", 0));
        m_screen.Reset();
        g_ScreenList.Push(&m_screen, 5);
        m_screen.Show();
    }
    void TearDown() override {
        if (CGameScreen* game = TheGameScreen())
            game->Teardown();
        g_ScreenList.Remove(&m_screen);
        Views().networkSetup = g_NetworkSetupScreen;
        g_GameSession.ResetWorld();
        g_GameSession.m_flags = 0;
        FrontEndTest::TearDown();
    }
    // The 20 town merchants and `count` traders from 20 up, the richer first in the ranking;
    // `humans` of them (every third from the first) were players when the game was saved (held
    // for a player, so that each can be taken over).
    void MakeTraders(int count, int humans) {
        for (int t = 0; t < 20; ++t)
            g_World.AddTrader(uint8_t(t), 1, 0, 0);
        int made = 0;
        for (int k = 0; k < count; ++k) {
            const bool human = k % 3 == 0 && made < humans;
            made += human ? 1 : 0;
            const uint16_t t = g_World.AddTrader(uint8_t(k % 12), human ? CTrader::kHeldForPlayer : 1, 0, 0);
            CTrader& trader = *g_World.GetTrader(t);
            trader.m_firstName = "Karin";
            trader.m_familyName = kFamilies[k % 8];
            trader.m_male = uint8_t(k % 2);
            trader.m_companyValue = 100 * (count - k) * (count - k) * 100;
            trader.m_socialRank[trader.m_homeTown] = uint8_t(k % 5);
        }
    }
    // The network lobby of a loaded game on this machine, its own slot given.
    void OpenLoadedLobby(int32_t ownSlot) {
        m_screen.m_loaded = true;
        m_screen.m_ownSlotIndex = ownSlot;
        m_screen.m_ownSlot = uint32_t(ownSlot);
        m_screen.m_page = ownSlot == 0 ? kPageHostLobby : kPageClientLobby;
        m_screen.m_ranking = RankTraders(true);
        for (uint32_t i = 0; i < kLobbySlotCount; ++i)
            m_screen.m_slots[i].state = i < 3 ? 2 : 0;
        g_GameSession.m_flags = kSessionNetwork;
        g_GameSession.m_role = ownSlot;
        if (ownSlot == 0)
            m_screen.ShowHostLobby();
        else
            m_screen.ShowClientLobby();
        m_screen.m_slots[ownSlot].name = "Name";
    }
    Point3 RowPoint(int32_t row) const {
        const int32_t top = m_screen.m_traderRect.top +
                            (row - m_screen.m_traderList.GetFirstRow()) * m_screen.m_traderRowHeight;
        return {m_screen.m_traderRect.left + 20, top + m_screen.m_traderRowHeight / 2, 0};
    }
    void Take(uint32_t slot, uint16_t trader) {
        GameCommand cmd(CMD_TAKE_OVER_TRADER, slot, trader);
        static_cast<void>(ExecuteCommand(cmd));
    }
    uint16_t TraderOfRow(int32_t row) const { return m_screen.m_ranking[size_t(row)].trader; }

    ScriptedSetup m_screen;
};

TEST_F(NetworkTraders, AHeldTraderIsOutOfReachAndAChoiceTakenMeanwhileIsDropped) {
    MakeTraders(6, 3);
    OpenLoadedLobby(1);
    Take(2, TraderOfRow(1));  // another player holds the second of the ranking
    ASSERT_EQ(m_screen.m_slots[2].trader, TraderOfRow(1));
    m_screen.script = [&](int) -> int {
        m_screen.OnMouse(RowPoint(1), 0);
        EXPECT_EQ(m_screen.m_hoveredTrader, -1);
        m_screen.OnMouse(RowPoint(1), -2);
        EXPECT_EQ(m_screen.m_chosenTraderRow, -1);
        m_screen.OnMouse(RowPoint(3), 0);
        EXPECT_EQ(m_screen.m_hoveredTrader, 3);
        m_screen.OnMouse(RowPoint(3), -2);
        EXPECT_EQ(m_screen.m_chosenTraderRow, 3);
        EXPECT_TRUE(m_screen.m_overlayOk.IsEnabled());
        // Player 2 takes that trader before this one confirms: the choice goes, OK too.
        Take(2, TraderOfRow(3));
        EXPECT_EQ(m_screen.m_slots[2].trader, TraderOfRow(3));
        EXPECT_EQ(m_screen.m_chosenTraderRow, -1);
        EXPECT_EQ(m_screen.m_hoveredTrader, -1);
        EXPECT_FALSE(m_screen.m_overlayOk.IsEnabled());
        // The trader player 2 let go is back within reach.
        EXPECT_TRUE(m_screen.IsTraderRowFree(1));
        EXPECT_NE(g_World.GetTrader(TraderOfRow(1))->m_flags & CTrader::kHeldForPlayer, 0);
        EXPECT_EQ(g_World.GetTrader(TraderOfRow(3))->m_flags, 0);
        return -2;
    };
    EXPECT_FALSE(m_screen.ChooseTrader(1));
    EXPECT_EQ(m_screen.loops, 1);
    EXPECT_FALSE(m_screen.m_traderListUp);
}

TEST_F(NetworkTraders, ReopeningTheListPreselectsTheSlotsTraderInTheMiddle) {
    MakeTraders(40, 1);
    OpenLoadedLobby(0);
    const int32_t visible = m_screen.TraderVisibleRows();
    ASSERT_LT(visible, 40);
    Take(0, TraderOfRow(25));
    ASSERT_EQ(m_screen.m_slots[0].trader, TraderOfRow(25));
    // The own slot took the trader: the fields show it.
    EXPECT_EQ(m_screen.m_familyName.GetText(), kFamilies[(TraderOfRow(25) - 20) % 8]);
    EXPECT_EQ(g_GameSession.m_currentPlayer, TraderOfRow(25));
    m_screen.script = [&](int) {
        EXPECT_EQ(m_screen.m_chosenTraderRow, 25);
        EXPECT_EQ(m_screen.m_traderList.GetFirstRow(), 25 - visible / 2);
        EXPECT_TRUE(m_screen.m_overlayOk.IsEnabled());
        // It stays within reach, though its own slot holds it.
        m_screen.OnMouse(RowPoint(25), 0);
        EXPECT_EQ(m_screen.m_hoveredTrader, 25);
        // Write the overlay's picture for review.
        Step();
        Step();
        kvplat::PresentedFrame frame;
        EXPECT_TRUE(kvplat::ReadPresentedFrame(Window(), &frame));
        const char* env = std::getenv("KORVALEN_SHOTS");
        const std::filesystem::path folder = env && *env ? env : KV_GAME_DIR "/../shots";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(kvplat::VexSaveArgbPixels(frame.pixels.data(), frame.width, frame.height,
                                              kvplat::kVexSavePng,
                                              (folder / "traderlist.png").string().c_str()));
        return -3;
    };
    EXPECT_TRUE(m_screen.ChooseTrader(0));
    EXPECT_EQ(m_screen.m_chosenTraderRow, 25);

    // Taking a second trader releases the first for the others.
    const uint16_t first = TraderOfRow(25);
    Take(0, TraderOfRow(30));
    EXPECT_EQ(m_screen.m_slots[0].trader, TraderOfRow(30));
    EXPECT_EQ(g_World.GetTrader(first)->m_flags, CTrader::kHeldForPlayer);
    EXPECT_TRUE(m_screen.IsTraderUnassigned(first));
}

TEST_F(NetworkTraders, OfTwoConfirmationsOfOneTraderTheFirstRunWins) {
    MakeTraders(6, 1);
    // Two machines run the same block: slot 1's and slot 2's take-over of one trader.
    ScriptedSetup other;
    ASSERT_TRUE(other.LoadFromIni("./scripts/options.ini", 0));
    OpenLoadedLobby(1);
    const uint16_t wanted = TraderOfRow(2);
    const GameCommand block[] = {GameCommand(CMD_TAKE_OVER_TRADER, 1, wanted),
                                 GameCommand(CMD_TAKE_OVER_TRADER, 2, wanted)};
    // Every machine loaded the same game: the trader is a computer's again before the second.
    const uint16_t flags = g_World.GetTrader(wanted)->m_flags;
    for (CNetworkSetupScreen* screen :
         {static_cast<CNetworkSetupScreen*>(&m_screen), static_cast<CNetworkSetupScreen*>(&other)}) {
        g_World.GetTrader(wanted)->m_flags = flags;
        screen->m_ranking = RankTraders(true);
        for (uint32_t i = 0; i < kLobbySlotCount; ++i)
            screen->m_slots[i].trader = 0xFFFF;
        Views().networkSetup = screen;
        g_GameSession.m_role = screen == &m_screen ? 1 : 2;
        for (GameCommand cmd : block)
            static_cast<void>(ExecuteCommand(cmd));
        EXPECT_EQ(screen->m_slots[1].trader, wanted);
        EXPECT_EQ(screen->m_slots[2].trader, 0xFFFF);
    }
    Views().networkSetup = &m_screen;
}

TEST_F(NetworkTraders, ASavedHotSeatGameFillsTheSlotsInRankingOrderAndItsStartLeavesTheRestToTheComputer) {
    StartPreparedGame(2);
    ASSERT_TRUE(TheGameScreen()->Teardown());
    // The saved game's players: three more human traders besides the prepared player.
    std::vector<uint16_t> competitors;
    for (uint16_t t = 21; t < g_World.GetTraderCount(); ++t)
        competitors.push_back(t);
    ASSERT_GE(competitors.size(), 4u);
    for (uint16_t t = 20; t < g_World.GetTraderCount(); ++t)
        g_World.GetTrader(t)->m_flags = 1;
    for (size_t k = 0; k < 3; ++k)
        g_World.GetTrader(competitors[k])->m_flags = 0;
    g_World.GetTrader(competitors[0])->m_companyValue = 100;
    g_World.GetTrader(competitors[1])->m_companyValue = 90000000;
    g_World.GetTrader(competitors[2])->m_companyValue = 4000000;
    g_GameSession.m_currentPlayer = 0xFFFF;
    m_screen.m_connection = kConnectionHotSeat;
    m_screen.OpenSavedHotSeatPage();
    const std::vector<TraderRankEntry> ranking = RankTraders(true);
    std::vector<uint16_t> humans;
    for (const TraderRankEntry& e : ranking)
        if (!e.computer)
            humans.push_back(e.trader);
    ASSERT_EQ(humans.size(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(m_screen.m_slots[i].trader, humans[i]) << i;
        EXPECT_EQ(m_screen.m_slots[i].accepted, 1) << i;
    }
    for (uint32_t i = 3; i < kLobbySlotCount; ++i)
        EXPECT_EQ(m_screen.m_slots[i].accepted, 0) << i;
    EXPECT_EQ(m_screen.m_familyName.GetText(), g_World.GetTrader(humans[0])->m_familyName);

    ASSERT_TRUE(m_screen.StartHotSeatGame());
    for (uint16_t t = 0; t < g_World.GetTraderCount(); ++t) {
        const bool taken = std::find(humans.begin(), humans.end(), t) != humans.end();
        EXPECT_EQ(g_World.GetTrader(t)->m_flags, taken ? 0 : 1) << t;
    }
    EXPECT_EQ(g_GameSession.m_currentPlayer, humans[0]);
    EXPECT_NE(g_GameSession.m_flags & kSessionHotSeat, 0u);
    EXPECT_EQ(m_screen.Update(), -3);
}

TEST_F(NetworkTraders, TheNetworkStartEntersTheGameOnTheOwnHomeTown) {
    StartPreparedGame(4);
    ASSERT_TRUE(TheGameScreen()->Teardown());
    OpenLoadedLobby(1);
    m_screen.m_slots[1].options = 4;
    m_screen.EnterGameScreen();
    EXPECT_TRUE(m_screen.m_leave);
    EXPECT_EQ(g_GameSession.m_flags, kSessionNetwork | kSessionGameRunning);
    EXPECT_EQ(g_GameSettings.m_gameType, 1);
    ASSERT_NE(TheGameScreen(), nullptr);
    EXPECT_EQ(m_screen.Update(), -3);
}

}  // namespace
