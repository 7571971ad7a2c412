// The letter store: who receives a post, dates and expiry, growth, hot-seat announcements and
// the check that repairs damaged lists.
#include <gtest/gtest.h>

#include <algorithm>

#include "LetterFixture.h"
#include "common/Random.h"
#include "world/WorldDate.h"

namespace {

// One post and its expected effect. An entry in keepers means that this trader's list holds
// exactly one letter afterwards; traders not named there must have none.
struct PostCase {
    const char* what;
    int receiver;
    uint8_t kind;
    // The index is the letter class minus 1: settings 0, 1 and 2 belong to classes 1, 2 and 3.
    // Class 4 has no setting here.
    int setting;  // letter-setting byte changed to 5 for every trader (-1: none)
    std::vector<int> keepers;
    bool announced;  // to the local player, trader 20
    bool chronicle;
};

using PostTest = LetterTest;

// A setting of 5 drops a letter on arrival, except for kinds 17 and 70, which are kept regardless.
// Valid trader numbers end at 22, so the receivers 23 and 24 must be ignored without touching a
// list.
TEST_F(PostTest, ReceiversFiltersAndCopies) {
    const PostCase cases[] = {
        {"every player: traders 20 and up, copies for humans only", -1, 3, -1, {20, 22}, true, false},
        {"class 1 with keep setting 5", kPlayer, 10, 0, {}, false, false},
        {"class 1 to every player with keep setting 5", -1, 10, 0, {}, false, false},
        {"class 2 with keep setting 5", kPlayer, 3, 1, {}, false, false},
        {"kind 70 whatever the setting", kPlayer, 70, 1, {20}, true, false},
        {"class 3 with keep setting 5", kPlayer, 1, 2, {}, false, false},
        {"kind 17 whatever the setting", kPlayer, 17, 2, {20}, true, false},
        {"class 4 whatever the settings", kPlayer, 53, 0, {20}, true, false},
        {"a computer trader keeps no copy", kComputer, 3, -1, {}, false, false},
        {"a player not at this machine", kOther, 3, -1, {22}, false, false},
        {"the chronicle", CMessageList::kToChronicle, 53, -1, {}, false, true},
        {"kind 100", -1, 100, -1, {}, false, false},
        {"the trader count", 23, 3, -1, {}, false, false},
        {"above the trader count", 24, 3, -1, {}, false, false},
    };
    for (const PostCase& c : cases) {
        SCOPED_TRACE(c.what);
        g_Letters.Clear();
        m_screen.animations = 0;
        for (int t = 0; t < g_World.GetTraderCount(); ++t) {
            // The settings go back to 0 first, so that the 5 of one case does not reach the next.
            std::fill_n(g_World.GetTrader(t)->m_letterSettings, 3, 0);
            if (c.setting >= 0)
                g_World.GetTrader(t)->m_letterSettings[c.setting] = 5;
        }
        Post(c.receiver, c.kind);
        for (int t = 0; t < g_World.GetTraderCount(); ++t) {
            const bool keeps = std::find(c.keepers.begin(), c.keepers.end(), t) != c.keepers.end();
            EXPECT_EQ(ListOf(t).size(), keeps ? 1u : 0u) << "trader " << t;
        }
        EXPECT_EQ(ListOf(-1).size(), c.chronicle ? 1u : 0u);
        // A post to every player leaves copies with traders 20 and 22 but plays one animation,
        // since just the local player is told.
        EXPECT_EQ(m_screen.animations, c.announced ? 1 : 0);
    }
}

TEST_F(PostTest, TheLocalPlayerHearsAndReadsByItsOptions) {
    // Kind 1 is class 3, "Shipyard order".
    Post(kPlayer, 1);
    EXPECT_EQ(m_sounds.played, std::vector<int>{6000});
    // The ticker line is the name of the letter's class, a colon and the letter's title.
    EXPECT_EQ(m_screen.lines, std::vector<std::string>{"Trading information: Shipyard order"});

    // Sound for class 3 off, ticker line for class 3 off: only the animation.
    g_World.GetTrader(kPlayer)->m_letterOptions = 63 & ~(4 | 32);
    Post(kPlayer, 1);
    EXPECT_EQ(m_sounds.played.size(), 1u);
    EXPECT_EQ(m_screen.lines.size(), 1u);
    EXPECT_EQ(m_screen.animations, 2);

    // A mission letter's title is the start of its data block; public news makes no sound.
    CMessage mission;
    mission.m_kind = 61;
    // The title ends at the first null, so "rest" must not reach the ticker although it is part of
    // the data.
    const char data[] = "Orders\0rest";
    mission.SetBlocks(nullptr, data, sizeof data);
    g_Letters.Post(kPlayer, mission);
    Post(kPlayer, 53);
    // The mission's line is still the last one after the kind 53 post, so that post adds neither a
    // line nor a sound. It does add an animation, which makes four.
    EXPECT_EQ(m_screen.lines.back(), "Official writing: Orders");
    EXPECT_EQ(m_sounds.played.size(), 2u);
    EXPECT_EQ(m_screen.animations, 4);
}

TEST_F(PostTest, TheStoredCopyOwnsItsText) {
    CMessage letter;
    letter.m_kind = kLetterNavalBattle;
    letter.SetText("won", 3);
    g_Letters.Post(kPlayer, letter);
    // The posted letter is changed after the post. If the store shared its text buffer with the
    // caller, the kept letter would now read differently or point to released memory.
    letter.SetText("lost at sea", 11);
    const CMessage& kept = g_Letters.m_records[ListOf(kPlayer)[0]];
    ASSERT_EQ(kept.TextLength(), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(kept.Text()), 3), "won");
    // The length is the second word of the payload, the same place it has in the save section.
    EXPECT_EQ(kept.GetPayloadU32(4), 3u);
}

// --- dates and expiry ---

TEST_F(LetterTest, ALetterCarriesTodaysDateAndItsTick) {
    g_World.SetDate(0, 1305);
    Post(kPlayer, 3);
    const CMessage& letter = g_Letters.m_records[ListOf(kPlayer)[0]];
    EXPECT_EQ(letter.m_day, 1);
    // Months count from 0, so a January letter has nothing but the unread flag in this byte.
    // DateTick() has to leave the flag out, or the tick below would be wrong.
    EXPECT_EQ(letter.m_month, kLetterUnread);
    EXPECT_EQ(letter.m_year, 1305);
    EXPECT_EQ(letter.DateTick(), 365u * 1305 * 256);

    g_World.SetDate(kMonthStart[11] + 30, 1305);  // 31 December
    Post(kPlayer, 3);
    // A year has 365 days without leap days and a day has 256 ticks. 31 December is day 364,
    // counted from 0.
    EXPECT_EQ(g_Letters.m_records[ListOf(kPlayer)[0]].DateTick(), (1305u * 365 + 364) * 256);
}

struct ExpiryCase {
    const char* what;
    uint8_t kind;
    uint8_t settings[3];
    // Counted in ticks, 256 to the day: 1280 is 5 days, 1792 is 7, 2560 is 10 and 10240 is 40.
    uint32_t period;  // 0xFFFFFFFF: kept for ever
};

// Each case is checked on both sides of the limit: with a period of 1280 the letter is still there
// at an age of 1280 ticks and gone at 1281.
TEST_F(LetterTest, LettersExpireStrictlyAfterTheirPeriod) {
    const ExpiryCase cases[] = {
        {"class 2, keep setting 4", 3, {0, 4, 0}, 1280},
        {"class 1, keep setting 1", 10, {1, 0, 0}, 10240},
        {"class 3, keep setting 3", 1, {0, 0, 3}, 2560},
        {"kind 17, a week whatever the setting", 17, {0, 0, 0}, 1792},
        {"kind 15, a week", 15, {0, 0, 0}, 1792},
        {"kind 70 never", 70, {0, 4, 0}, 0xFFFFFFFFu},
        {"class 4 never", 53, {4, 4, 4}, 0xFFFFFFFFu},
        {"keep setting 0 never", 3, {0, 0, 0}, 0xFFFFFFFFu},
        {"a setting outside the table keeps the letter", 3, {0, 9, 0}, 0xFFFFFFFFu},
    };
    for (const ExpiryCase& c : cases) {
        SCOPED_TRACE(c.what);
        g_Letters.Clear();
        g_World.SetDate(40, 1300);
        std::copy_n(c.settings, 3, g_World.GetTrader(kPlayer)->m_letterSettings);
        Post(kPlayer, c.kind);
        const uint32_t posted = g_World.GetTick();
        // Letters without a period are checked at 409600 ticks, or 1600 days, which is 40 times
        // the longest period in the table.
        const uint32_t last = c.period == 0xFFFFFFFFu ? 40 * 10240 : c.period;
        g_World.m_tick = posted + last;
        g_Letters.ExpireLetters(kPlayer);
        EXPECT_EQ(ListOf(kPlayer).size(), 1u) << "at exactly the period";
        g_World.m_tick = posted + last + 1;
        g_Letters.ExpireLetters(kPlayer);
        EXPECT_EQ(ListOf(kPlayer).size(), c.period == 0xFFFFFFFFu ? 1u : 0u) << "one tick later";
    }
}

TEST_F(LetterTest, ExpiryKeepsTheListAroundAnExpiredLetter) {
    g_World.SetDate(0, 1300);
    g_World.GetTrader(kPlayer)->m_letterSettings[1] = 4;
    Post(kPlayer, 53);  // kept
    Post(kPlayer, 3);   // expires
    Post(kPlayer, 70);  // kept
    // A list runs from the newest letter to the oldest: before[0] is kind 70, before[1] is kind 3
    // and before[2] is kind 53. The letter that expires is in the middle, so its neighbours have
    // to be joined.
    const std::vector<uint16_t> before = ListOf(kPlayer);
    // 2000 ticks is past the 1280 that keep setting 4 allows.
    g_World.m_tick += 2000;
    g_Letters.ExpireLetters(kPlayer);
    EXPECT_EQ(ListOf(kPlayer), (std::vector<uint16_t>{before[0], before[2]}));
    // The expired record becomes the head of the free list and is the next one to be used.
    EXPECT_EQ(g_Letters.GetFreeHead(), before[1]);
    EXPECT_EQ(g_Letters.m_records[before[1]].m_kind, kLetterFree);
    EXPECT_TRUE(m_messages.empty());
}

// --- growth ---

TEST_F(LetterTest, AnEmptyFreeListGrowsTheStoreBy200) {
    // The first letter owns a text, so that growth also has to carry an owned buffer to the new
    // records.
    CMessage text;
    text.m_kind = kLetterElections;
    text.SetText("ballot", 6);
    g_Letters.Post(kPlayer, text);
    // The sub-kind is set to the record's own index, which lets a record that was moved to the
    // wrong place be noticed.
    for (int i = 1; i < 200; ++i)
        Post(kPlayer, 53, static_cast<uint8_t>(i));
    EXPECT_EQ(g_Letters.GetCount(), 200);
    // Using the last free record does not grow the store yet. Growth waits for the next post,
    // which then gets record 200 and leaves 201 as the free head.
    EXPECT_EQ(g_Letters.GetFreeHead(), 200);  // empty
    Post(kPlayer, 53, 7);
    EXPECT_EQ(g_Letters.GetCount(), 400);
    EXPECT_EQ(ListOf(kPlayer).front(), 200);
    EXPECT_EQ(g_Letters.GetFreeHead(), 201);
    EXPECT_EQ(ListOf(kPlayer).size(), 201u);
    // The letters moved over keep what they were.
    EXPECT_EQ(g_Letters.m_records[199].m_subKind, 199);
    ASSERT_EQ(g_Letters.m_records[0].TextLength(), 6u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(g_Letters.m_records[0].Text()), 6), "ballot");
    EXPECT_TRUE(m_messages.empty());
}

// A section of n free records and an empty free list.
std::vector<uint8_t> FullSection(uint32_t count) {
    std::vector<uint8_t> bytes;
    ByteWriter out(bytes);
    out.U32(0xAFFE0005u);
    out.U16(static_cast<uint16_t>(count));
    out.U16(static_cast<uint16_t>(count));
    out.U16(0xFFFF);
    out.U16(0);
    for (uint32_t i = 0; i < count; ++i) {
        out.U32(0xFFFF0000u);
        out.U8(255);
        out.U8(0);
        out.U16(0xFFFF);
        out.Zeros(8);
    }
    return bytes;
}

// 65400 and 200 would be 65600, so the store grows by 135. Indexes have 16 bits and 0xFFFF is what
// AddLetter returns for no letter, which leaves 65534 as the highest usable index.
TEST_F(LetterTest, TheStoreStopsAt65535Records) {
    // The last growth is short of 200.
    std::vector<uint8_t> section = FullSection(65400);
    ByteReader in(section);
    ASSERT_TRUE(g_Letters.Load(in));
    Post(kPlayer, 53);
    EXPECT_EQ(g_Letters.GetCount(), 65535);
    EXPECT_EQ(ListOf(kPlayer), std::vector<uint16_t>{65400});

    // A full store drops the post and says so.
    section = FullSection(65535);
    // The trader's head still names record 65400 from the section before, and loading does not
    // replace it. In the new section that record is a free one.
    g_World.GetTrader(kPlayer)->m_firstLetter = kNone16;
    ByteReader full(section);
    ASSERT_TRUE(g_Letters.Load(full));
    Post(kPlayer, 53);
    Post(CMessageList::kToChronicle, 53);
    EXPECT_EQ(g_Letters.GetCount(), 65535);
    EXPECT_TRUE(ListOf(kPlayer).empty());
    EXPECT_TRUE(ListOf(-1).empty());
    // One message for each of the two dropped posts.
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_NE(m_messages[0].find("full"), std::string::npos) << m_messages[0];
    CMessage* out = nullptr;
    EXPECT_EQ(g_Letters.AddLetter(kPlayer, 69, out), 0xFFFF);
    EXPECT_EQ(out, nullptr);
}

// --- hot seat ---

TEST_F(LetterTest, HotSeatLettersWaitForTheTurnAndReachTheTickerOldestFirst) {
    m_session.m_flags = kSessionHotSeat;
    Post(kOther, 1);   // "Shipyard order", class 3
    Post(kOther, 10);  // "Accusation", class 1
    Post(kOther, 3);   // "Completion", class 2
    Post(kComputer, 3);
    m_events.stepping = true;
    Post(kPlayer, 3);  // the local player's letter waits while the world is stepped
    EXPECT_TRUE(m_screen.lines.empty());
    EXPECT_EQ(m_screen.animations, 0);
    for (uint16_t i : ListOf(kOther))
        EXPECT_TRUE(g_Letters.m_records[i].m_month & kLetterPending);
    EXPECT_TRUE(g_Letters.m_records[ListOf(kPlayer)[0]].m_month & kLetterPending);

    m_events.stepping = false;
    m_session.m_currentPlayer = kOther;
    g_Letters.AnnouncePendingLetters(kOther);
    // The list has the newest letter first, but the ticker shows them in the order of posting. The
    // local player's own pending letter is not among them.
    EXPECT_EQ(m_screen.lines,
              (std::vector<std::string>{"Trading information: Shipyard order", "Official writing: Accusation",
                                        "Personal letter: Completion"}));
    EXPECT_EQ(m_screen.animations, 3);
    EXPECT_EQ(m_sounds.played.size(), 3u);
    for (uint16_t i : ListOf(kOther))
        EXPECT_FALSE(g_Letters.m_records[i].m_month & kLetterPending);
    // With the flags cleared a second call has nothing to announce.
    g_Letters.AnnouncePendingLetters(kOther);
    EXPECT_EQ(m_screen.animations, 3);
}

TEST_F(LetterTest, PendingAnnouncementsStopAtTheFirstLetterAnnounced) {
    m_session.m_flags = kSessionHotSeat;
    Post(kOther, 10);
    m_session.m_currentPlayer = kOther;
    Post(kOther, 3);  // announced at once: not pending
    m_session.m_currentPlayer = kPlayer;
    Post(kOther, 1);  // pending, newest
    m_screen.lines.clear();
    // The list now reads kind 1 pending, kind 3 announced, kind 10 pending. The search goes from
    // the newest letter and ends at kind 3, so kind 10 is not reached and keeps its flag.
    g_Letters.AnnouncePendingLetters(kOther);
    EXPECT_EQ(m_screen.lines, std::vector<std::string>{"Trading information: Shipyard order"});
    EXPECT_TRUE(g_Letters.m_records[ListOf(kOther)[2]].m_month & kLetterPending);
}

// --- the check with repair ---

struct DamageCase {
    const char* what;
    // Gets the record indexes of the local player's three letters, newest first, so p[2] is the
    // oldest.
    void (*damage)(const std::vector<uint16_t>& player);
    std::vector<std::string> messages;
    size_t playerLetters;
};

// The lists are checked in a fixed order, and the one that comes later loses a shared letter:
// trader 22 gives way to trader 20, and the chronicle gives way to the traders. The player's three
// letters therefore survive every case.
TEST_F(LetterTest, ValidateRepairsDamageAndReportsIt) {
    const DamageCase cases[] = {
        {"a free head past the count",
         [](const std::vector<uint16_t>&) { g_Letters.m_freeHead = 205; },
         {"Freibrief ist 205. Es sind 200 Briefe vorhanden"},
         3},
        {"a circle in a trader's list",
         [](const std::vector<uint16_t>& p) { g_Letters.m_records[p[2]].m_next = p[0]; },
         {"Haendler 20 hat einen Fehler in seiner Briefliste"},
         3},
        {"two traders share letters",
         [](const std::vector<uint16_t>& p) { g_World.GetTrader(kOther)->m_firstLetter = p[1]; },
         {"Haendler 22 hat einen Fehler in seiner Briefliste"},
         3},
        {"the chronicle runs into a trader's list",
         [](const std::vector<uint16_t>& p) { g_Letters.m_chronicleHead = p[1]; },
         {"Fehler in der Chronik"},
         3},
        {"a circle in the free list",
         [](const std::vector<uint16_t>&) {
             // Fresh records are chained in index order, so head + 1 is the second free record.
             // Linking it back to the head closes a circle of two.
             g_Letters.m_records[g_Letters.m_freeHead + 1].m_next = g_Letters.m_freeHead;
         },
         {"Fehler in der Freiliste"},
         3},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.what);
        g_Letters.Clear();
        for (int i = 0; i < 3; ++i)
            Post(kPlayer, 53);
        m_messages.clear();
        c.damage(ListOf(kPlayer));
        g_Letters.Validate();
        EXPECT_EQ(m_messages, c.messages);
        EXPECT_EQ(ListOf(kPlayer).size(), c.playerLetters);
        // Repaired: a second check finds nothing, and the store goes on.
        m_messages.clear();
        g_Letters.Validate();
        EXPECT_TRUE(m_messages.empty());
        // The post shows that the repaired free list can still supply a record, growing the store
        // if it is now empty.
        Post(kPlayer, 53);
        EXPECT_EQ(ListOf(kPlayer).size(), c.playerLetters + 1);
        // The text after << is evaluated only when the check fails, so front() is not called on an
        // empty vector.
        EXPECT_TRUE(m_messages.empty()) << m_messages.front();
    }
}

// A trader number equal to the trader count takes a record without linking it anywhere. The check
// must leave such a record alone and not take it back as free.
TEST_F(LetterTest, ALetterInNoListIsNoDamage) {
    CMessage* out = nullptr;
    const uint16_t index = g_Letters.AddLetter(g_World.GetTraderCount(), 69, out);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->m_kind, 69);
    EXPECT_EQ(out->m_month & kLetterUnread, kLetterUnread);
    g_Letters.Validate();
    EXPECT_TRUE(m_messages.empty());
    EXPECT_TRUE(ListOf(kPlayer).empty());
    EXPECT_EQ(g_Letters.m_records[index].m_kind, 69);
}

TEST_F(LetterTest, DeleteAndMarkReadTouchOnlyTheirOwnList) {
    Post(kPlayer, 3);
    Post(kOther, 3);
    const uint16_t mine = ListOf(kPlayer)[0];
    const uint16_t other = ListOf(kOther)[0];
    // The letter belongs to the other player, so both calls must find nothing in this player's
    // list and change nothing.
    g_Letters.MarkRead(kPlayer, other);
    g_Letters.DeleteLetter(kPlayer, other);
    EXPECT_EQ(g_Letters.m_records[other].m_month & kLetterUnread, kLetterUnread);
    EXPECT_EQ(ListOf(kOther).size(), 1u);
    g_Letters.MarkRead(kPlayer, mine);
    EXPECT_EQ(g_Letters.m_records[mine].m_month & kLetterUnread, 0);
    g_Letters.DeleteLetter(kPlayer, mine);
    EXPECT_TRUE(ListOf(kPlayer).empty());
    // The deleted record is put at the head of the free list.
    EXPECT_EQ(g_Letters.GetFreeHead(), mine);
    EXPECT_TRUE(m_messages.empty());
}

}  // namespace
