// The mission letter: its escapes, its answers and its delivery, and a text longer than the
// letter's buffer.
#include "MissionFixture.h"

#include "fleet/Ship.h"
#include "world/TownNames.h"
#include "world/Trader.h"

namespace {

class MissionLetterTest : public MissionTest {
protected:
    // Runs a letter with the text (title, body and answer strings, each ended by a zero) to the
    // player; registers 0..3 feed the escapes. The letter's index, or -1.
    int32_t Letter(const std::vector<uint8_t>& text, const std::vector<int32_t>& escapes, uint8_t answers = 0,
                   uint8_t urgent = 0, int32_t recipient = kPlayer) {
        MissionProgram p(9);
        const uint32_t t = p.AddTextBytes(text);
        p.Op(247, {Lit8(2), Reg(6), Lit8(7), Reg(5), Reg(4), Reg(7), Lit8(answers), Lit8(urgent), p.Text(t)});
        const uint32_t here = p.Here();
        p.Wait(8, here);
        std::vector<int32_t> registers = escapes;
        registers.resize(4, 0);
        registers.insert(registers.end(), {recipient, 1234, 4, 0, 0});
        g_EventQueue.Clear();
        g_MissionList.Clear();
        m_index = Start(p, registers, ++m_number);
        RunMissionScript(g_EventQueue, m_index, kMissionNow);
        return RegisterOf(m_index, 7);
    }
    // The body of a letter (behind its title).
    static std::string Body(int32_t letter) {
        const CMessage* m = g_Letters.GetLetter(static_cast<uint16_t>(letter));
        const char* data = reinterpret_cast<const char*>(m->Data());
        return std::string(data + std::strlen(data) + 1);
    }
    static std::vector<uint8_t> Text(const std::string& title, const std::vector<uint8_t>& body) {
        std::vector<uint8_t> t(title.begin(), title.end());
        t.push_back(0);
        t.insert(t.end(), body.begin(), body.end());
        t.push_back(0);
        return t;
    }
    uint16_t m_index = 0;
    uint16_t m_number = 10;
};

TEST_F(MissionLetterTest, EachEscapeWritesItsText) {
    g_World.GetTrader(0)->m_male = 1;
    g_World.GetTrader(1)->m_male = 0;
    uint16_t shipIndex = kNone16;
    CShip* ship = g_Fleet.CreateShip(shipIndex, 4, NEW_SHIP_IN_PORT);
    ASSERT_NE(ship, nullptr);
    std::strcpy(ship->m_name, "Seagull");
    struct Case {
        std::vector<uint8_t> body;
        std::vector<int32_t> registers;
        std::string expected;
    } cases[] = {
        {{'%', 'B', 0}, {-42}, "-42"},
        {{'%', 'D', 0}, {(1300 * 365 + 40) * 256}, "10-2-1300"},
        {{'%', 'K', 0}, {22}, "Ahabs Beard"},
        {{'%', 'M', 0}, {13}, "February"},
        {{'%', 'S', 0}, {6}, "cog"},
        {{'%', 'W', 0}, {24 + 3}, g_GoodNames[3]},
        {{'%', 'k', 0}, {7}, "\\t20014_\\t20015_\\t20015_"},
        {{'%', 't', 0}, {21}, GetTownName(1)},
        {{'%', 'w', 0}, {3}, std::string("\\B ") + g_GoodNames[3]},
        {{'%', 'w', 0}, {11}, std::string("\\L ") + g_GoodNames[11]},
        {{'%', 's', 0}, {shipIndex}, "Seagull"},
        {{'%', '4', 0, '|', '%', '4', 1}, {0, 1}, "Honourable Mr. |Honourable Mrs. "},
        {{'%', '7', 0, '%', '0', 1}, {1, 5000}, "dear Madam"},
        {{'%', 'R', 0}, {9}, CTrader::GetSocialRankTitle(1, true)},
        {{'1', '%', '%', 0, '2'}, {}, "1%2"},
        {{'a', '%', 'x', 0, 'b', '%', '8', 0}, {}, "ab"},
        {{'%', '+', 0, '%', '-', 0, 'Q', 'Z', 'e', 'n', 'd'}, {3}, "end"},
    };
    for (const Case& c : cases) {
        const int32_t letter = Letter(Text("Title", c.body), c.registers);
        ASSERT_GE(letter, 0);
        EXPECT_EQ(Body(letter), c.expected);
    }
    // The chosen answer and the last two bytes the escapes wrote into the detail block.
    const CMessage* last = g_Letters.GetLetter(static_cast<uint16_t>(Letter(Text("T", cases[16].body), {3})));
    EXPECT_EQ(last->Detail()[12], 3);
    EXPECT_EQ(last->Detail()[14], 'Q');
    EXPECT_EQ(last->Detail()[15], 'Z');
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(MissionLetterTest, TheDetailBlockAndAnswersAndAnUrgentLetterOpensTheParchment) {
    std::vector<uint8_t> text = Text("Title", {'B', 'o', 'd', 'y'});
    for (const char* answer : {"Yes", "No"})
        text.insert(text.end(), answer, answer + std::strlen(answer) + 1);
    const int32_t letter = Letter(text, {}, 2, 1);
    ASSERT_GE(letter, 0);
    const CMessage& m = *g_Letters.GetLetter(static_cast<uint16_t>(letter));
    EXPECT_EQ(m.m_kind, 62);
    EXPECT_EQ(m.m_subKind, 4);
    EXPECT_EQ(m.m_month & kLetterUnread, 0);
    const uint8_t* d = m.Detail();
    EXPECT_EQ(d[0] | d[1] << 8, 6 + 5 + 4 + 3);  // the bytes written, terminators included
    EXPECT_EQ(d[4] | d[5] << 8, 1234);
    EXPECT_EQ(d[8] | d[9] << 8, m_index);
    EXPECT_EQ(d[10], 7);
    EXPECT_EQ(d[11], 2);
    EXPECT_EQ(d[12], 255);
    EXPECT_EQ(g_World.GetTrader(kPlayer)->m_firstLetter, letter);
    ASSERT_EQ(m_session.interrupts.size(), 1u);
    EXPECT_EQ(m_session.interrupts[0], (std::vector<uint32_t>{kPlayer, kPlayer, 0, 0, 4, 18}));
    EXPECT_EQ(m_parchment.closed, 1);
    ASSERT_EQ(m_parchment.texts.size(), 1u);
    EXPECT_EQ(m_parchment.texts[0], "Body");
    EXPECT_EQ(m_parchment.captions[0], (std::vector<std::string>{"Yes", "No"}));
}

TEST_F(MissionLetterTest, ALongTextStopsAtTheBufferAndStaysTerminated) {
    std::vector<uint8_t> body(5000, 'x');
    const int32_t letter = Letter(Text("Title", body), {});
    ASSERT_GE(letter, 0);
    const CMessage& m = *g_Letters.GetLetter(static_cast<uint16_t>(letter));
    EXPECT_EQ(m.DataLength(), 4096u);
    EXPECT_EQ(m.Data()[4095], 0);
    EXPECT_EQ(Body(letter), std::string(4096 - 6 - 1, 'x'));
    // An expansion that would run past the end stops there too.
    const int32_t icons = Letter(Text("T", {'%', 'k', 0}), {INT32_MAX});
    EXPECT_EQ(g_Letters.GetLetter(static_cast<uint16_t>(icons))->DataLength(), 4096u);
    // An escape naming a register beyond the mission's ends the mission, and so does a letter
    // to a trader who does not exist; neither leaves a letter behind.
    const uint16_t count = g_Letters.GetCount();
    Letter(Text("T", {'%', 'B', 40}), {});
    EXPECT_TRUE(Reported("beyond the mission's registers"));
    Letter(Text("T", {'x'}), {}, 0, 0, 300);
    EXPECT_TRUE(Reported("a trader index outside the traders"));
    EXPECT_EQ(g_Letters.CountLetters(kPlayer), 2u);
    EXPECT_EQ(g_Letters.GetCount(), count);
}

}  // namespace
