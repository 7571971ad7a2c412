// The info side menu on a small headless game: letters are put into the letter store of the
// local player, the menu is ticked and clicked as the frame does, and what it posts is read from
// the session's command journal. The layout file gives the list font 0 (12-pixel rows).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "2DLib/DialogParchment.h"
#include "2DLib/GameWindow.h"
#include "2DLib/MenuBase.h"
#include "2DLib/ParchmentBase.h"
#include "common/ByteIO.h"
#include "common/CommandTypes.h"
#include "gamescreen/InfoMenu.h"
#include "platform/WindowMessages.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "widgets/WidgetFixture.h"
#include "world/MessageList.h"
#include "world/Trader.h"
#include "world/World.h"

namespace {

constexpr uint16_t kPlayer = 0;
constexpr int32_t kRow = 12;  // font 0's cells

class InfoMenuTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        ResetSimulation();
        std::destroy_at(&g_GameSession);
        std::construct_at(&g_GameSession);
        g_GameSession.m_flags = kSessionSinglePlayer | kSessionGameRunning;
        g_GameSession.m_currentPlayer = kPlayer;
        g_GameSession.SetCommandJournal(true);
        ASSERT_EQ(g_World.AddTrader(0, 1, 0, 0), kPlayer);
        g_World.m_day = 5;
        g_World.m_month = 2;
        g_World.m_year = 1300;
        g_World.m_tick = 0x12345;
        g_DialogParchment = &m_parchment;
        WriteFile("scripts/sidemenu.ini", "[SIDEMENU_INFOS]\nInfoGFont = 0\nInfoUFont = 0\n");
        CMenuBase::SetScrollMS(0);
        m_menu = std::make_unique<CInfoMenu>();
        m_menu->SetSize(216, 338, 0);
        m_menu->LoadFromIni("./scripts/sidemenu.ini", 0);
    }
    void TearDown() override {
        while (CParchmentBase::IsAnyOpen())
            CParchmentBase::CloseTop();
        m_menu->Unload();
        m_menu.reset();
        g_DialogParchment = nullptr;
        g_GameSession.SetCommandJournal(false);
        ResetSimulation();
        WidgetTest::TearDown();
    }

    // A letter of the kind for the local player, newest in the chain; its index.
    static uint16_t Add(uint8_t kind, bool unread = true) {
        CMessage* letter = nullptr;
        const uint16_t index = g_Letters.AddLetter(kPlayer, kind, letter);
        EXPECT_NE(letter, nullptr);
        letter->m_subKind = 3;
        if (!unread)
            letter->m_month &= uint8_t(~kLetterUnread);
        return index;
    }
    // The commands posted since the last call.
    static std::vector<GameCommand> Posted() {
        std::vector<GameCommand> out;
        for (const JournalEntry& e : g_GameSession.GetCommandJournal())
            out.push_back(e.command);
        g_GameSession.SetCommandJournal(true);
        return out;
    }
    static std::vector<GameCommand> PostedOf(uint32_t type) {
        std::vector<GameCommand> out;
        for (const GameCommand& c : Posted())
            if (c.type == type)
                out.push_back(c);
        return out;
    }
    // Opens the menu on its own, as the first side menu of the area, and finishes the slide.
    void Open() {
        CMenuBase::SwitchTo(m_menu.get(), 0);
        m_menu->Tick();
        m_menu->Tick();
        ASSERT_EQ(m_menu->GetMenuState(), kMenuOpen);
    }
    // A left click on a row of the list.
    void Click(int32_t row) {
        const Point3 at{m_menu->GetX() + 100, m_menu->GetY() + m_menu->ListTop() + row * kRow + kRow / 2, 0};
        m_menu->OnMouse(at, kMouseLeftReleased);
    }
    std::vector<uint16_t> ListedLetters() const {
        std::vector<uint16_t> out;
        for (uint16_t row = 0; row < m_menu->m_rowCount; ++row)
            out.push_back(m_menu->m_list[row].letter);
        return out;
    }
    static std::vector<uint8_t> StoreBytes() {
        std::vector<uint8_t> bytes;
        ByteWriter out(bytes);
        g_Letters.WriteSection(out);
        return bytes;
    }

    CDialogParchment m_parchment;
    std::unique_ptr<CInfoMenu> m_menu;
};

TEST_F(InfoMenuTest, TheListHoldsTheClassNewestFirstEndsWithTheEndRowAndChangesNoLetter) {
    const uint16_t official = Add(10);
    const uint16_t personalOld = Add(0, false);
    const uint16_t trade = Add(17);
    Add(6);  // chronicle only: never listed
    const uint16_t personalNew = Add(3);
    // An old tax bill the store's expiry would remove: the list only reads the store.
    g_Letters.m_records[trade].m_year = 1200;
    const std::vector<uint8_t> before = StoreBytes();
    struct Case {
        uint16_t letterClass;
        std::vector<uint16_t> letters;
    };
    const Case cases[] = {
        {1, {official}},
        {2, {personalNew, personalOld}},
        {3, {trade}},
        // Above 3 counts as 3.
        {7, {trade}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << c.letterClass);
        m_menu->m_letterClass = c.letterClass;
        m_menu->m_list = m_menu->BuildLetterList();
        ASSERT_NE(m_menu->m_list, nullptr);
        EXPECT_EQ(ListedLetters(), c.letters);
        EXPECT_EQ(m_menu->m_list[m_menu->m_rowCount].letter, kNoLetterRow);
    }
    EXPECT_EQ(StoreBytes(), before);

    m_menu->m_letterClass = 2;
    m_menu->m_list = m_menu->BuildLetterList();
    const LetterListEntry& row = m_menu->m_list[1];
    EXPECT_EQ(row.kind, 0);
    EXPECT_EQ(row.town, 3);
    EXPECT_EQ(row.unread, 0);
    EXPECT_EQ(std::string(row.date), "03-05-1300");
    EXPECT_EQ(row.date[10], 0);
    EXPECT_EQ(row.date[11], 0);
    EXPECT_EQ(m_menu->m_list[0].unread, 1);
}

TEST_F(InfoMenuTest, AClassWithoutLettersOrAPlayerWithoutAnyGivesNoRows) {
    // Letters, none of the class: only the end row.
    Add(10);
    m_menu->m_letterClass = 3;
    m_menu->m_list = m_menu->BuildLetterList();
    ASSERT_NE(m_menu->m_list, nullptr);
    EXPECT_EQ(m_menu->m_rowCount, 0);
    EXPECT_EQ(m_menu->m_list[0].letter, kNoLetterRow);
    // A local player that is no trader has no list.
    g_GameSession.m_currentPlayer = 5;
    EXPECT_EQ(m_menu->BuildLetterList(), nullptr);
    EXPECT_EQ(m_menu->m_rowCount, 0);
}

TEST_F(InfoMenuTest, F7ShowsTheNewestUnreadLettersClassAndTheLetterOrNothing) {
    struct Case {
        const char* what;
        std::vector<std::pair<uint8_t, bool>> letters;  // oldest first: kind, unread
        uint16_t letterClass;
        bool shown;
    };
    const Case cases[] = {
        {"unread official letter newest", {{0, true}, {17, true}, {10, true}}, 1, true},
        {"the newest unread letter is trade information", {{10, true}, {17, true}, {3, false}}, 3, true},
        {"everything read", {{10, false}, {0, false}}, 2, false},
        {"only chronicle letters unread", {{6, true}, {0, false}}, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_Letters.Clear();
        g_World.m_traders[kPlayer].m_firstLetter = 0xFFFF;
        uint16_t newestUnread = kNoLetterRow;
        for (const auto& [kind, unread] : c.letters) {
            const uint16_t index = Add(kind, unread);
            if (unread && LetterClass(kind) != 4)
                newestUnread = index;
        }
        Posted();
        m_menu->ShowLetters();
        EXPECT_EQ(m_menu->m_letterClass, c.letterClass);
        EXPECT_EQ(m_parchment.IsOpen(), c.shown);
        const std::vector<GameCommand> read = PostedOf(CMD_MARK_LETTER_READ);
        if (c.shown) {
            ASSERT_LT(m_menu->m_selectedRow, m_menu->m_rowCount);
            EXPECT_EQ(m_menu->m_list[m_menu->m_selectedRow].letter, newestUnread);
            ASSERT_EQ(read.size(), 1u);
            EXPECT_EQ(read[0].p2, newestUnread);
        } else {
            EXPECT_EQ(m_menu->m_selectedRow, kNoLetterRow);
            EXPECT_TRUE(read.empty());
        }
        CMenuBase::CloseActive();
        m_parchment.Close();
    }
}

TEST_F(InfoMenuTest, OpeningPostsTheCheckedExpiryAndEachNewTickByteAnother) {
    Open();
    std::vector<GameCommand> expire = PostedOf(CMD_EXPIRE_LETTERS);
    ASSERT_EQ(expire.size(), 1u);
    EXPECT_EQ(expire[0], GameCommand(CMD_EXPIRE_LETTERS, kPlayer, 1));
    m_menu->Tick();
    EXPECT_TRUE(PostedOf(CMD_EXPIRE_LETTERS).empty());
    // The tick's low byte changes: once more, without the check.
    g_World.m_tick += 1;
    m_menu->Tick();
    m_menu->Tick();
    expire = PostedOf(CMD_EXPIRE_LETTERS);
    ASSERT_EQ(expire.size(), 1u);
    EXPECT_EQ(expire[0], GameCommand(CMD_EXPIRE_LETTERS, kPlayer, 0));
    // A whole day later the low byte is the same: nothing.
    g_World.m_tick += 256;
    m_menu->Tick();
    EXPECT_TRUE(PostedOf(CMD_EXPIRE_LETTERS).empty());
}

TEST_F(InfoMenuTest, ClickingARowShowsItsLetterAndDeletingTheLastRowPostsItsLetterIndex) {
    const uint16_t oldest = Add(0, false);
    Add(3, false);
    Add(5, false);
    Open();
    m_menu->SelectClass(2, false);
    ASSERT_EQ(m_menu->m_rowCount, 3);
    Posted();
    Click(2);
    EXPECT_EQ(m_menu->m_selectedRow, 2);
    EXPECT_TRUE(m_parchment.IsOpen());
    EXPECT_EQ(PostedOf(CMD_MARK_LETTER_READ),
              std::vector<GameCommand>{GameCommand(CMD_MARK_LETTER_READ, kPlayer, oldest)});
    EXPECT_TRUE(m_menu->GetButton(kInfoDeleteBtn).IsEnabled());

    KeyStateTable[kvplat::VK_DELETE] = 1;
    m_menu->Tick();
    EXPECT_EQ(KeyStateTable[kvplat::VK_DELETE] & 1, 0);
    // The letter's index in the store, not the row.
    EXPECT_EQ(PostedOf(CMD_DELETE_LETTER),
              std::vector<GameCommand>{GameCommand(CMD_DELETE_LETTER, kPlayer, oldest)});
    EXPECT_EQ(m_menu->m_selectedRow, kNoLetterRow);
    EXPECT_EQ(m_menu->m_firstRow, 0);
    EXPECT_EQ(m_menu->m_rowCount, 2);
    EXPECT_EQ(m_menu->m_list[2].letter, kNoLetterRow);
    EXPECT_FALSE(m_parchment.IsOpen());
    EXPECT_FALSE(m_menu->GetButton(kInfoDeleteBtn).IsEnabled());
    // Until the command has run the store still holds the letter; the row does not come back.
    m_menu->Tick();
    EXPECT_EQ(m_menu->m_rowCount, 2);
    // Delete with nothing selected posts nothing.
    KeyStateTable[kvplat::VK_DELETE] = 1;
    m_menu->Tick();
    EXPECT_TRUE(PostedOf(CMD_DELETE_LETTER).empty());
}

TEST_F(InfoMenuTest, ALetterArrivingWhileOpenKeepsTheShownLetterSelectedAtItsNewRow) {
    const uint16_t shown = Add(0, false);
    Add(3, false);
    Open();
    m_menu->SelectClass(2, false);
    Click(1);
    ASSERT_EQ(m_menu->m_selectedRow, 1);
    Add(77);
    Add(10);  // another class: no row
    m_menu->Tick();
    EXPECT_EQ(m_menu->m_rowCount, 3);
    EXPECT_EQ(m_menu->m_selectedRow, 2);
    EXPECT_EQ(m_menu->m_list[2].letter, shown);
    EXPECT_TRUE(m_parchment.IsOpen());
    // The shown letter expires: the rows follow the store and nothing stays selected.
    g_Letters.DeleteLetter(kPlayer, shown);
    m_menu->Tick();
    EXPECT_EQ(m_menu->m_rowCount, 2);
    EXPECT_EQ(m_menu->m_selectedRow, kNoLetterRow);
}

TEST_F(InfoMenuTest, ClosingTheParchmentWithAnAnswerButtonAnswersTheLetter) {
    // An offer between players: its answer is the command that carries the choice.
    struct Case {
        int32_t result;
        bool answered;
        uint32_t answer;
    };
    const Case cases[] = {
        {kParchmentFirstAnswer, true, 0}, {kParchmentFirstAnswer + 1, true, 1}, {0, false, 0}};
    const uint16_t offer = Add(kLetterOffer);
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        ParchmentParams params;
        params.text = "offer";
        m_parchment.Show(params);
        m_menu->m_answerLetter = offer;
        Posted();
        m_menu->Tick();  // still open: nothing
        EXPECT_EQ(m_menu->m_answerLetter, offer);
        m_parchment.Finish(c.result);
        m_menu->Tick();
        const std::vector<GameCommand> answers = PostedOf(CMD_ANSWER_PLAYER_OFFER);
        ASSERT_EQ(answers.size(), c.answered ? 1u : 0u);
        if (c.answered) {
            EXPECT_EQ(answers[0].p4, c.answer);
        }
        EXPECT_EQ(m_menu->m_answerLetter, -1);
    }
}

}  // namespace
