// Letter and chronicle texts: letters posted into the letter store of a small world, composed,
// and the text's structure checked: header, fonts, aspect, seal, buttons, the arguments in their
// places. The info menu's composing step is checked through the command journal.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "common/CommandTypes.h"
#include "common/Goods.h"
#include "common/SessionLink.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "fleet/MissionScript.h"
#include "gamescreen/InfoMenu.h"
#include "gamescreen/LetterComposer.h"
#include "gamescreen/LetterTextTable.h"
#include "session/CommandTable.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "world/BuildingTypes.h"
#include "world/MessageList.h"
#include "world/NameGenerator.h"
#include "world/TownNames.h"
#include "world/Trader.h"
#include "world/World.h"

namespace {

constexpr uint16_t kPlayer = 20;
constexpr uint16_t kYear = 1300;
constexpr uint32_t kToday = (kYear * 365 + 40) * 256;

size_t Count(const std::string& text, const std::string& piece) {
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
        ++n;
    return n;
}

std::string Town(int town) { return GetTownName(town); }

class LetterTextsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSimulation();
        g_NameGenerator.LoadFromIni();
        for (int t = 0; t < kTownCount; ++t)
            g_World.AddTrader(static_cast<uint8_t>(t), 1, 0, 0);
        g_World.AddTrader(0, 0, 0, 0);  // 20, the player
        g_World.AddTrader(1, 0, 0, 0);  // 21
        g_Letters.Clear();
        g_World.m_tick = kToday;
        CTrader& player = *g_World.GetTrader(kPlayer);
        player.m_male = 1;
        g_NameGenerator.ClearCustomPersonName(player.m_firstNameIndex, player.m_familyNameIndex, kPlayer,
                                              true);
        g_NameGenerator.AppendNameText(NAMES_MALE, player.m_firstNameIndex, "Aldo");
        g_NameGenerator.AppendNameText(NAMES_FAMILY, player.m_familyNameIndex, "Stone");
        LinkSession(&g_GameSession, &g_GameSession);
        g_GameSession.m_currentPlayer = kPlayer;
        g_GameSession.SetCommandJournal(true);
    }
    void TearDown() override {
        g_GameSession.SetCommandJournal(false);
        g_GameSession.m_outgoing.FreeChain();
        g_GameSession.m_outgoing.Reset();
        ResetSimulation();
    }

    // A letter of the player dated 2-5-1300, unread.
    static CMessage& Letter(uint8_t kind, uint8_t town = 3, uint16_t* index = nullptr) {
        CMessage* letter = nullptr;
        const uint16_t at = g_Letters.AddLetter(kPlayer, kind, letter);
        letter->m_subKind = town;
        letter->m_day = 5;
        letter->m_month = 1 | kLetterUnread;
        letter->m_year = kYear;
        if (index)
            *index = at;
        return *letter;
    }
    static void Words(CMessage& letter, uint16_t w8, uint16_t w10, uint16_t w12, uint16_t w14) {
        letter.SetPayloadU16(0, w8);
        letter.SetPayloadU16(2, w10);
        letter.SetPayloadU16(4, w12);
        letter.SetPayloadU16(6, w14);
    }
    static ComposedLetter Compose(const CMessage& letter, uint32_t tick = kToday, bool* composed = nullptr) {
        LetterContext context;
        context.player = kPlayer;
        context.tick = tick;
        context.rowDate = "02-05-1300";
        ComposedLetter out;
        const bool ok = ComposeLetterText(letter, context, out);
        if (composed)
            *composed = ok;
        return out;
    }
    // The body: the text after the header's "\n\n\l".
    static std::string Body(const ComposedLetter& letter) {
        const size_t at = letter.text.find("\n\n\\l");
        return at == std::string::npos ? std::string() : letter.text.substr(at + 4);
    }
    static void AddShips(int count) {
        g_Fleet.m_ships.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            std::snprintf(g_Fleet.m_ships[i].m_name, sizeof g_Fleet.m_ships[i].m_name, "Ship%d", i);
            g_Fleet.m_ships[i].m_owner = static_cast<uint8_t>(kPlayer);
        }
    }
    static std::vector<GameCommand> Posted(uint32_t type) {
        std::vector<GameCommand> out;
        for (const JournalEntry& e : g_GameSession.GetCommandJournal())
            if (e.command.type == type)
                out.push_back(e.command);
        return out;
    }
};

TEST_F(LetterTextsTest, TheTableHoldsTheClassNamesTheStoresTitlesAndThePieces) {
    EXPECT_STREQ(LetterClassName(0), "Public news");
    EXPECT_STREQ(LetterClassName(1), "Official letters");
    EXPECT_STREQ(LetterClassName(2), "Personal letters");
    EXPECT_STREQ(LetterClassName(3), "Trade information");
    EXPECT_STREQ(LetterClassName(4), "");
    for (int kind = 0; kind < 100; ++kind)
        EXPECT_STREQ(LetterKindTitle(kind), LetterTitle(static_cast<uint8_t>(kind))) << kind;
    EXPECT_STREQ(LetterKindTitle(33), "Marriage Broker");
    EXPECT_STREQ(LetterKindTitle(69), "");
    EXPECT_STREQ(LetterText(kLetterPieceBase), LetterText(LP_LAUNCHED));
    EXPECT_STREQ(LetterText(kLetterTextCount), "");
    EXPECT_STREQ(LetterText(-1), "");
}

// The header: place (towns 0..19 only) and date, then the font digit by class and kind; the
// aspect and the seal each kind sets.
TEST_F(LetterTextsTest, TheHeaderNamesPlaceAndDateWithTheFontTheKindAsks) {
    struct Case {
        uint8_t kind;
        uint8_t town;
        const char* font;
        bool place;
        float aspect;
        uint8_t seal;
    };
    const Case cases[] = {
        {0, 3, "3", true, 1.375f, 255},    // a personal letter
        {0, 20, "3", false, 1.375f, 255},  // written in no town: the date alone
        {0, 255, "3", false, 1.375f, 255}, {1, 3, "1", true, 1.375f, 255},  // trade information
        {3, 3, "1", true, 0.75f, 255},                                      // F1, A 0.75
        {11, 7, "3", true, 1.375f, 255},                                    // F3
        {10, 4, "3", true, 1.375f, 4},                                      // sealed by the town of writing
        {25, 30, "3", false, 1.375f, 255},                                  // no town: no place and no seal
        {32, 2, "1", true, 0.9f, 255},     {94, 2, "3", true, 0.75f, 255}, {99, 2, "1", true, 0.85f, 255},
    };
    for (const Case& c : cases) {
        const ComposedLetter letter = Compose(Letter(c.kind, c.town));
        std::string header = std::string("\n\\r\\f") + c.font + "_";
        if (c.place)
            header += Town(c.town) + ",  ";
        header += "2-5-1300\n\n\\l";
        EXPECT_EQ(letter.text.substr(0, header.size()), header) << int(c.kind);
        EXPECT_FLOAT_EQ(letter.params.aspect, c.aspect) << int(c.kind);
        EXPECT_EQ(letter.params.sealPicture, c.seal) << int(c.kind);
        EXPECT_EQ(letter.params.framed, 0);
        EXPECT_EQ(letter.params.trader, 255);
    }
}

TEST_F(LetterTextsTest, OnlyTheKindsOfTheThreeListedClassesComposeAText) {
    for (int kind = 0; kind < 110; ++kind) {
        CMessage letter;
        letter.m_kind = static_cast<uint8_t>(kind);
        letter.m_subKind = 3;
        bool composed = false;
        const ComposedLetter out = Compose(letter, kToday, &composed);
        const int letterClass = kind < 100 ? LetterClass(static_cast<uint8_t>(kind)) : 0;
        EXPECT_EQ(composed, letterClass >= 1 && letterClass <= 3) << kind;
        if (!composed) {
            EXPECT_TRUE(out.text.empty()) << kind;
        }
    }
}

// The arguments land in their places, with the world's words.
TEST_F(LetterTextsTest, TheArgumentsStandInTheirPlaces) {
    AddShips(2);
    CMessage& launched = Letter(0, 2);
    Words(launched, 0, 2, 0, 0);
    EXPECT_NE(Body(Compose(launched)).find(Town(2) + " has finished a cog for you"), std::string::npos);
    Words(launched, 0, 4, 0, 0);
    EXPECT_NE(Body(Compose(launched)).find("has finished a convoy for you"), std::string::npos);

    CMessage& repair = Letter(1, 2);
    Words(repair, 3, 75, 0, 0);
    repair.SetPayloadU32(4, 900);
    EXPECT_NE(Body(Compose(repair)).find("a holk. Its condition is now 75%. The bill comes to 900\\C."),
              std::string::npos);

    // Goods named by a mask, comma-separated without a comma at the end.
    CMessage& burglary = Letter(21);
    Words(burglary, 0, 0x0009, 4, 0);
    const std::string goods = std::string(" ") + g_GoodNames[0] + ", " + g_GoodNames[3];
    const std::string body = Body(Compose(burglary));
    EXPECT_EQ(body.substr(body.size() - goods.size()), goods);

    CMessage& voyage = Letter(7);
    Words(voyage, 0, 0, 0, 0);
    voyage.SetPayloadU32(4, static_cast<uint32_t>(-500));
    EXPECT_NE(Body(Compose(voyage)).find("a loss of 500\\C"), std::string::npos);

    // Delivery order: barrel goods count in barrels, the others in loads.
    for (uint16_t good = 0; good < 2; ++good) {
        CMessage& order = Letter(26, 5);
        Words(order, 0, good, 12, static_cast<uint16_t>(32 * 3 + 9));
        const std::string unit = g_GoodIsBarrel[good] ? "12\\B " : "12\\L ";
        const std::string text = Body(Compose(order));
        EXPECT_NE(text.find("By 4-9-1300"), std::string::npos) << text;
        EXPECT_NE(text.find(std::string(MissionTavernNames[5]) + " in " + Town(5)), std::string::npos)
            << text;
        EXPECT_NE(text.find(unit + g_GoodNames[good]), std::string::npos) << text;
    }

    // The suitor: the lady's picture and the answer date 14 days after the letter.
    CMessage& suitor = Letter(34);
    suitor.m_payload[6] = 7;
    EXPECT_NE(Body(Compose(suitor)).find("\\c\\t35007_"), std::string::npos);
    EXPECT_NE(Body(Compose(suitor)).find("time until 2-19-1300 to think"), std::string::npos);
}

// The date fix: a month 0 is the first of January, a day one past its month the first of the
// next month.
TEST_F(LetterTextsTest, TheDateFixMendsMonthZeroAndTheDayPastTheMonth) {
    struct Case {
        uint32_t month, day, year;
        LetterDate fixed;
    };
    const Case cases[] = {
        {0, 17, 1300, {1, 1, 1300}},  {1, 32, 1300, {2, 1, 1300}},  {2, 29, 1300, {3, 1, 1300}},
        {12, 32, 1300, {1, 1, 1301}}, {4, 30, 1300, {4, 30, 1300}}, {13, 5, 1300, {13, 5, 1300}},
    };
    for (const Case& c : cases) {
        const LetterDate date = FixLetterDate(c.month, c.day, c.year);
        EXPECT_EQ(date.month, c.fixed.month) << c.month << "-" << c.day;
        EXPECT_EQ(date.day, c.fixed.day) << c.month << "-" << c.day;
        EXPECT_EQ(date.year, c.fixed.year) << c.month << "-" << c.day;
    }
}

// The loan letters as the loan handler writes them: the sum to repay and the tick of the loan,
// whose date the text gives through the world's calendar. Composing changes nothing in the record.
TEST_F(LetterTextsTest, LoanLettersFromTheLoanHandlerNameTheSumAndTheDayOfTheLoan) {
    constexpr uint8_t kLoanTown = 6;
    struct Case {
        bool playerLends;  // kind 38 to the lender, else kind 18 to the borrower
        uint32_t loanDay;  // day of 1299 the loan was granted
        uint16_t toRepay;
        const char* expected;
    };
    const Case cases[] = {
        {false, 0, 5600, "loan of 5600\\C that you took out on 1-1-1299 is now due in "},
        {false, 58, 700, "loan of 700\\C that you took out on 2-28-1299 is now due in "},
        {false, 364, 65535, "loan of 65535\\C that you took out on 12-31-1299 is now due in "},
        {true, 59, 4700, "loan of 4700\\C that you gave on 3-1-1299 in "},
        {true, 333, 1200, "loan of 1200\\C that you gave on 11-30-1299 in "},
    };
    for (const Case& c : cases) {
        g_Letters.Clear();
        g_World.GetTrader(kPlayer)->m_money = 70000;
        g_World.m_tick = ((kYear - 1) * 365 + c.loanDay) * 256 + 77;
        g_World.UpdateDate();
        const uint32_t lender = c.playerLends ? kPlayer : kLoanCitizens;
        const uint32_t borrower = c.playerLends ? kLoanCitizens : kPlayer;
        GameCommand grant(CMD_GRANT_LOAN, /*reminder*/ c.playerLends ? 0 : 1,
                          c.toRepay | static_cast<uint32_t>(c.toRepay) << 16,
                          2u | 1u << 8 | lender << 16 | borrower << 24, kLoanTown | 6u << 8);
        const uint16_t loan = g_EventQueue.m_freeHead;
        ASSERT_TRUE(ExecuteCommand(grant).IsDone());
        g_World.m_tick = kToday;
        g_World.UpdateDate();
        g_EventQueue.HandleLoan(loan, kToday);

        const uint16_t at = g_World.GetTrader(kPlayer)->m_firstLetter;
        CMessage* letter = g_Letters.GetLetter(at);
        ASSERT_NE(letter, nullptr) << c.expected;
        EXPECT_EQ(letter->m_kind, c.playerLends ? kLetterLoanRepaid : kLetterLoanReminder);
        uint8_t before[8];
        std::memcpy(before, letter->m_payload, sizeof before);
        const ComposedLetter out = Compose(*letter);
        const std::string body = Body(out);
        EXPECT_NE(body.find(c.expected + Town(kLoanTown)), std::string::npos) << body;
        EXPECT_EQ(body.find("Repay it within") != std::string::npos, !c.playerLends) << body;
        EXPECT_NE(out.text.find(Town(kLoanTown) + ",  "), std::string::npos) << out.text;
        EXPECT_EQ(std::memcmp(before, letter->m_payload, sizeof before), 0);
    }
}

// The dividend letters as the shares handler writes them at a quarter start: the holder's
// income (39), the owner's payment (98) and the dividend the owner could not pay (40).
TEST_F(LetterTextsTest, DividendLettersFromTheSharesHandlerNameCompanyHolderPercentageAndGrowth) {
    constexpr uint16_t kRival = 21;
    constexpr uint32_t kQuarter = (kYear * 365 + 90) * 256;
    // Names of their own for the rival and a town's merchant.
    for (const auto& [trader, first, family] :
         {std::tuple<uint16_t, const char*, const char*>{kRival, "Berta", "Kell"}, {3, "Conrad", "Vale"}}) {
        CTrader& t = *g_World.GetTrader(trader);
        t.m_male = 1;
        g_NameGenerator.ClearCustomPersonName(t.m_firstNameIndex, t.m_familyNameIndex, trader, true);
        g_NameGenerator.AppendNameText(NAMES_MALE, t.m_firstNameIndex, first);
        g_NameGenerator.AppendNameText(NAMES_FAMILY, t.m_familyNameIndex, family);
    }
    const auto name = [](uint16_t trader) {
        const CTrader& t = *g_World.GetTrader(trader);
        return std::string(g_NameGenerator.GetFirstName(t.m_firstNameIndex)) + " " +
               g_NameGenerator.GetFamilyName(t.m_familyNameIndex);
    };
    ASSERT_EQ(name(kRival), "Berta Kell");
    ASSERT_EQ(name(3), "Conrad Vale");
    struct Case {
        uint16_t company, holder;
        uint8_t percent;
        uint32_t base, value;
        int64_t ownerMoney;
        uint8_t kind;  // the player's letter
        std::string expected;
        bool place;  // the header names the owner's home town
    };
    const Case cases[] = {
        // A company of a town's merchant: its index is below 20, yet no town is named.
        {3, kPlayer, 20, 120000, 200000, 100000, kLetterDividendIncome,
         "The company of " + name(3) +
             " rose in value by 80000\\C. Your dividend is 4000\\C for your 20 shares.",
         false},
        {kRival, kPlayer, 45, 1000, 1401, 100000, kLetterDividendIncome,
         "The company of " + name(kRival) +
             " rose in value by 401\\C. Your dividend is 45\\C for your 45 shares.",
         false},
        {kPlayer, kRival, 25, 100000, 260000, 100000, kLetterDividendPaid,
         "rose by 160000\\C in the past three months. " + name(kRival) +
             ", who owns 25 shares of your busi_ness, thus re_ceives 10000\\C as a dividend.",
         true},
        {kPlayer, kRival, 40, 100000, 300000, 1000, kLetterDividendDebt,
         "failed to pay a dividend of 20000\\C. Repay the remaining debt of 19000\\C within 20 days.", true},
    };
    for (const Case& c : cases) {
        g_Letters.Clear();
        g_World.m_tick = kQuarter;
        g_World.UpdateDate();
        CTrader& owner = *g_World.GetTrader(c.company);
        owner.m_companyValue = c.value;
        owner.m_money = c.ownerMoney;
        EventRecord* record = g_EventQueue.Schedule(kQuarter);
        ASSERT_NE(record, nullptr);
        record->m_type = EREIGNIS_ANTEILE;
        std::memset(record->m_payload, 0, sizeof record->m_payload);
        record->SetU32(kShareValueAt, c.base);
        record->SetU8(kShareCompanyAt, static_cast<uint8_t>(c.company));
        record->SetU8(kShareHolderAt, static_cast<uint8_t>(c.holder));
        record->SetU8(kSharePercentAt, c.percent);
        g_EventQueue.HandleShares(g_EventQueue.IndexOf(record), kQuarter);

        const CMessage* letter = g_Letters.GetLetter(g_World.GetTrader(kPlayer)->m_firstLetter);
        ASSERT_NE(letter, nullptr) << c.expected;
        EXPECT_EQ(letter->m_kind, c.kind);
        const ComposedLetter out = Compose(*letter);
        EXPECT_NE(Body(out).find(c.expected), std::string::npos) << Body(out);
        const std::string home = Town(owner.m_homeTown) + ",  ";
        EXPECT_EQ(out.text.find(home) != std::string::npos, c.place) << out.text;
    }
}

// The marriage letters offer "Accept offer" until their deadline, and ask to be composed again
// when it passes.
TEST_F(LetterTextsTest, MarriageLettersLoseTheirButtonAtTheDeadline) {
    CMessage& broker = Letter(33);
    Words(broker, 0, 0, 100, 40);
    const uint32_t brokerDeadline = (40 + kYear * 365) * 256;
    ComposedLetter before = Compose(broker, brokerDeadline - 1);
    ASSERT_EQ(before.captions.size(), 1u);
    EXPECT_EQ(before.captions[0], "Accept offer");
    EXPECT_EQ(before.params.buttonCount, 1);
    EXPECT_EQ(before.recomposeTick, brokerDeadline + 256);
    const ComposedLetter after = Compose(broker, brokerDeadline);
    EXPECT_TRUE(after.captions.empty());
    EXPECT_EQ(after.params.buttonCount, 0);
    EXPECT_EQ(after.recomposeTick, kNeverRecompose);

    CMessage& suitor = Letter(34);
    Words(suitor, 0, 0, 0, 3 * 256);
    const uint32_t suitorDeadline = (5 + 31 + kYear * 365 + 3) * 256;
    before = Compose(suitor, suitorDeadline - 1);
    EXPECT_EQ(before.captions.size(), 1u);
    EXPECT_EQ(before.recomposeTick, suitorDeadline);
    EXPECT_TRUE(Compose(suitor, suitorDeadline).captions.empty());
}

TEST_F(LetterTextsTest, OffersBetweenPlayersCarryTheirButtonsAndTheSendersWax) {
    for (uint8_t kind : {uint8_t{30}, uint8_t{31}}) {
        CMessage& offer = Letter(kind);
        Words(offer, 0, 0, 21, kPlayer);
        const ComposedLetter out = Compose(offer);
        EXPECT_NE(out.text.find("Dear Mr. Aldo Stone,\n\n\nI offer "), std::string::npos);
        EXPECT_NE(out.text.find("\n\n\\cYours faithfully\n\\r"), std::string::npos);
        EXPECT_EQ(out.params.trader, 21);
        const std::vector<std::string> captions =
            kind == 30 ? std::vector<std::string>{"Take back"}
                       : std::vector<std::string>{"Accept offer", "Reject offer"};
        EXPECT_EQ(out.captions, captions);
    }
}

TEST_F(LetterTextsTest, HeapTextsAreShownWhole) {
    for (uint8_t kind : {uint8_t{41}, uint8_t{71}, uint8_t{99}}) {
        for (size_t length : {size_t{3899}, size_t{3900}, size_t{6000}}) {
            std::string heap(length, 'x');
            for (size_t i = 0; i < length; i += 97)
                heap[i] = static_cast<char>('a' + i % 26);
            CMessage& letter = Letter(kind);
            letter.SetText(heap.data(), static_cast<uint32_t>(heap.size()));
            EXPECT_EQ(Body(Compose(letter)), heap) << int(kind) << " " << length;
        }
    }
}

// Kinds 61..63: title, body and captions from the data block; answers only before the deadline.
TEST_F(LetterTextsTest, MissionLettersTakeBodyCaptionsSealAndWaxFromTheirBlocks) {
    uint8_t detail[CMessage::kDetailSize] = {};
    const uint32_t deadline = kToday + 100;
    for (int i = 0; i < 4; ++i)
        detail[4 + i] = static_cast<uint8_t>(deadline >> (8 * i));
    detail[11] = 3;  // one answer more than the block holds
    detail[12] = 5;
    detail[14] = 'K';
    detail[15] = 'V';
    const char data[] = "Title\0The body.\0Yes\0No";
    CMessage& mission = Letter(62);
    mission.SetBlocks(detail, data, sizeof data);  // with the zero that ends "No"
    ComposedLetter out = Compose(mission, deadline - 1);
    EXPECT_EQ(Body(out), "The body.");
    EXPECT_EQ(out.captions, (std::vector<std::string>{"Yes", "No"}));
    EXPECT_EQ(out.params.sealPicture, 5);
    EXPECT_EQ(out.params.sealLetter1, 'K');
    EXPECT_EQ(out.params.sealLetter2, 'V');
    EXPECT_TRUE(Compose(mission, deadline).captions.empty());

    const char cut[] = {'T', 'i', 't', 'l', 'e', 0, 'B', 'o', 'd', 'y'};
    mission.SetBlocks(detail, cut, sizeof cut);
    out = Compose(mission, deadline - 1);
    EXPECT_EQ(Body(out), "");
    EXPECT_TRUE(out.captions.empty());
}

// Kind 17 gathers the week from itself, the first wages letter (15) of the chain and the first
// rents letter (16) after that one; lines of 0 are left out.
TEST_F(LetterTextsTest, TheWeeklyBillGathersTheWagesAndRentsLetters) {
    CMessage& olderRents = Letter(16);
    olderRents.SetPayloadU32(0, 30);
    olderRents.SetPayloadU32(4, 11);
    CMessage& wages = Letter(15);
    wages.SetPayloadU32(0, 0);
    wages.SetPayloadU32(4, 50);
    CMessage& newerRents = Letter(16);  // before the wages letter in the chain: not read
    newerRents.SetPayloadU32(0, 999);
    newerRents.SetPayloadU32(4, 999);
    CMessage& bill = Letter(17);
    bill.SetPayloadU32(0, 100);
    bill.SetPayloadU32(4, 0);
    const std::string body = Body(Compose(bill));
    EXPECT_NE(body.find("Tax on offices and workshops: 100\\C\n"), std::string::npos);
    EXPECT_NE(body.find("Wages of the office staff: 50\\C\n"), std::string::npos);
    EXPECT_NE(body.find("Rent of extra warehouses: 11\\C\n"), std::string::npos);
    EXPECT_EQ(body.find("Wages of the sailors"), std::string::npos);
    EXPECT_NE(body.find("Rent received for houses: 30\\C, less property tax of 0\\C"), std::string::npos);
    EXPECT_EQ(body.find("999"), std::string::npos);
    EXPECT_LT(body.find("Tax on"), body.find("Wages of the office"));
    EXPECT_LT(body.find("warehouses"), body.find("Rent received"));
}

// Damaged payloads: fields out of range give empty words and read nothing outside their tables.
TEST_F(LetterTextsTest, DamagedPayloadsGiveEmptyWords) {
    AddShips(2);
    struct Case {
        uint8_t kind;
        uint16_t w8, w10, w12, w14;
        const char* expected;
    };
    const Case cases[] = {
        {0, 0, 9, 0, 0, "has finished  for you"},               // a-phrase beyond 0..4
        {3, 200, 0, 0, 0, "A new  is ready"},                   // building type beyond 38
        {4, 0xFFFF, 1, 0, 0, "Captain   has seen"},             // captain beyond the pool
        {25, 0, 0xC800, 0, 0, "in the  in the town of  with"},  // tavern and town 200
        {39, 200, 0, 0, 0, "The company of   fell"},            // trader beyond the count
        {23, 0, 0, 0, 50, "your ship Ship0 by"},                // ship beyond the fleet: ship 0
        {27, 0, 0, 7, 0, "a ship of yours went down."},         // the ship is gone
        {74, 0, 0, 30, 0, "you met in the  in the town of  in contact"},
        {50, 0, 0, 0x0C01, 0, "The convoy of Councillor"},  // rank bits 8..10 only
    };
    for (const Case& c : cases) {
        CMessage& letter = Letter(c.kind);
        Words(letter, c.w8, c.w10, c.w12, c.w14);
        if (c.kind == 39) {
            letter.m_subKind = static_cast<uint8_t>(c.w8);  // the company
            letter.SetPayloadU32(4, static_cast<uint32_t>(-5));
        }
        const std::string body = Body(Compose(letter));
        EXPECT_NE(body.find(c.expected), std::string::npos) << int(c.kind) << ": " << body;
    }
    // With no ship at all, the traveller names none.
    g_Fleet.m_ships.clear();
    CMessage& traveller = Letter(23);
    Words(traveller, 0, 0, 0, 50);
    EXPECT_NE(Body(Compose(traveller)).find("your ship  by"), std::string::npos);
}

// Every kind with every payload byte at the edges of its range and the town of writing in and
// out of range: the composer must not read outside any table (checked by the sanitizers).
TEST_F(LetterTextsTest, EveryKindWithExtremePayloadsComposesSafely) {
    AddShips(1);
    g_Fleet.m_captains.resize(1);
    for (uint8_t fill : {uint8_t{0x00}, uint8_t{0x7F}, uint8_t{0x80}, uint8_t{0xFF}}) {
        for (uint8_t town : {uint8_t{0}, uint8_t{19}, uint8_t{20}, uint8_t{255}}) {
            for (int kind = 0; kind < 100; ++kind) {
                if (IsTextLetter(static_cast<uint8_t>(kind)) || IsBlockLetter(static_cast<uint8_t>(kind)))
                    continue;
                CMessage letter;
                letter.m_kind = static_cast<uint8_t>(kind);
                letter.m_subKind = town;
                letter.m_day = fill;
                letter.m_month = fill;
                letter.m_year = static_cast<uint16_t>(fill * 257);
                std::memset(letter.m_payload, fill, sizeof letter.m_payload);
                bool composed = false;
                const ComposedLetter out = Compose(letter, kToday, &composed);
                if (composed) {
                    EXPECT_EQ(out.text.rfind("\n\\r\\f", 0), 0u) << kind;
                }
                std::string entry;
                ComposeChronicleEntry(letter, entry);
            }
        }
    }
}

// The chronicle: one date line per day, the first without blank lines before it, a separator
// after every entry, and entries without text keep their date line and separator.
TEST_F(LetterTextsTest, TheChronicleGroupsEntriesByDay) {
    g_World.m_day = 9;
    g_World.m_month = 2;
    g_World.m_year = kYear;
    std::string text;
    EXPECT_FALSE(ComposeChronicleText(text));

    auto post = [](uint8_t kind, uint8_t town, uint8_t day) {
        CMessage letter;
        letter.m_kind = kind;
        letter.m_subKind = town;
        g_Letters.Post(CMessageList::kToChronicle, letter);
        CMessage& stored = g_Letters.m_records[g_Letters.GetChronicleHead()];
        stored.m_day = day;
        stored.m_month = 2;
        stored.m_year = kYear;
    };
    post(89, 1, 7);  // the oldest, a day of its own
    post(88, 2, 8);
    post(8, 3, 8);  // a kind without a chronicle text
    post(6, 4, 8);  // a promotion of a trader outside the world
    g_Letters.m_records[g_Letters.GetChronicleHead()].SetPayloadU16(4, 999);

    ASSERT_TRUE(ComposeChronicleText(text));
    const std::string heading = "\\c\\f2_chronic of 3-9-1300\n\\l";
    EXPECT_EQ(text.substr(0, heading.size() + 14), heading + "\\c\\f3_3-8-1300");
    EXPECT_EQ(Count(text, "\\c\\f3_"), 2u);
    EXPECT_EQ(Count(text, "\n\n\\c\\f3_3-7-1300"), 1u);
    EXPECT_EQ(Count(text, "\n\n\\l\\f0_"), 4u);
    EXPECT_EQ(Count(text, "\n\n\\c\\t16220_"), 4u);
    EXPECT_EQ(Count(text, "\\f0_\n\n"), 2u);  // the two entries without text
    EXPECT_NE(text.find("The black death has broken out in " + Town(2) + "."), std::string::npos);
    EXPECT_NE(text.find("A great fire is spreading through " + Town(1) + "."), std::string::npos);
    EXPECT_EQ(text.back(), ' ');
}

// The menu's composing step marks the letter read by command, keeps the answer letter and the
// recompose tick, and changes nothing in the store.
TEST_F(LetterTextsTest, ShowingALetterPostsTheReadMarkAndKeepsTheAnswerLetter) {
    uint16_t broker = 0;
    uint16_t launched = 0;
    uint16_t harvest = 0;
    Words(Letter(33, 3, &broker), 0, 0, 10, 200);
    Letter(0, 3, &launched);
    Letter(8, 3, &harvest);
    CInfoMenu menu;
    menu.m_list = std::make_unique<LetterListEntry[]>(4);
    const uint16_t letters[3] = {broker, launched, harvest};
    for (int i = 0; i < 3; ++i) {
        menu.m_list[i].letter = letters[i];
        menu.m_list[i].unread = 1;
    }
    menu.m_rowCount = 3;
    const uint32_t before = g_Letters.CountLetters(kPlayer);

    menu.m_selectedRow = 0;
    menu.ComposeLetter();
    std::vector<GameCommand> read = Posted(CMD_MARK_LETTER_READ);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].p1, kPlayer);
    EXPECT_EQ(read[0].p2, broker);
    EXPECT_EQ(menu.m_answerLetter, broker);
    EXPECT_EQ(menu.m_recomposeTick, (200 + kYear * 365) * 256u + 256);
    EXPECT_EQ(menu.m_list[0].unread, 0);
    EXPECT_TRUE(menu.GetButton(kInfoDeleteBtn).IsEnabled());

    menu.m_selectedRow = 1;
    menu.ComposeLetter();
    read = Posted(CMD_MARK_LETTER_READ);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1].p2, launched);
    EXPECT_EQ(menu.m_answerLetter, -1);
    EXPECT_EQ(menu.m_recomposeTick, kNeverRecompose);

    // A chronicle-only kind shows nothing and is not marked.
    menu.m_selectedRow = 2;
    menu.ComposeLetter();
    EXPECT_EQ(Posted(CMD_MARK_LETTER_READ).size(), 2u);

    EXPECT_EQ(g_Letters.CountLetters(kPlayer), before);
    EXPECT_NE(g_Letters.m_records[broker].m_month & kLetterUnread, 0);

    // A row up to the selected one that points past the store: nothing is shown or marked.
    menu.m_list[0].letter = g_Letters.GetCount();
    menu.m_selectedRow = 1;
    menu.ComposeLetter();
    EXPECT_EQ(Posted(CMD_MARK_LETTER_READ).size(), 2u);
    EXPECT_FALSE(menu.GetButton(kInfoDeleteBtn).IsEnabled());
}

}  // namespace
