// The letter store's save section: the three payload forms byte for byte, older versions, and
// sections that must be refused without touching the store.
#include <gtest/gtest.h>

#include <functional>

#include "LetterFixture.h"

namespace {

// A section written by hand: a plain letter, a text letter, a block letter (the chronicle, in
// that order) and a free record.
struct Section {
    // These offsets fit version 5. The 12-byte header and a plain letter of 16 bytes put the text
    // letter at 28, its 16 bytes and 3 characters put the block letter at 47, and 24 bytes with 5
    // of data put the free record at 76.
    static constexpr size_t kText = 12 + 16;          // the text letter
    static constexpr size_t kBlock = kText + 16 + 3;  // the block letter
    static constexpr size_t kFree = kBlock + 24 + 5;

    // Older versions give fewer bytes: below 5 the block letter lacks the second half of its
    // detail block, and version 1 also lacks the reserved word. kFree therefore does not fit them.
    static std::vector<uint8_t> Bytes(uint32_t version = 5) {
        std::vector<uint8_t> bytes;
        ByteWriter out(bytes);
        out.U32(0xAFFE0000u | version);
        out.U16(4);  // count
        out.U16(3);  // free head
        out.U16(0);  // chronicle head
        if (version >= 2)
            out.U16(0x1234);  // reserved word
        // day, month byte, year, kind, sub-kind, next
        auto head = [&out](uint8_t kind, uint16_t next) {
            out.U8(12);
            out.U8(0x83);
            out.U16(1301);
            out.U8(kind);
            out.U8(7);
            out.U16(next);
        };
        head(3, 1);
        for (uint8_t b = 1; b <= 8; ++b)
            out.U8(b);
        head(41, 2);
        out.U32(0);  // no meaning
        // The length lies 4 bytes into the payload, at kText + 12, where two of the malformed
        // cases overwrite it.
        out.U32(3);
        out.Bytes("won", 3);
        head(61, 0xFFFF);
        out.U32(5);
        // These are bytes 4 to 7 of the detail block, low byte first, so Detail()[4] reads 0xAA.
        out.U32(0xDDCCBBAA);
        if (version >= 5) {
            const uint8_t rest[8] = {0x02, 0x01, 9, 2, 1, 0, 0, 0};
            out.Bytes(rest, 8);
        }
        // Five bytes take in the closing null, which the string comparison after loading relies
        // on.
        out.Bytes("Mail", 5);
        out.U32(0xFFFF0000u);  // a free record
        out.U8(255);
        out.U8(0);
        // A next index equal to the count of 4 ends the free list.
        out.U16(4);
        out.Zeros(8);
        return bytes;
    }
};

std::vector<uint8_t> Saved() {
    std::vector<uint8_t> bytes;
    ByteWriter out(bytes);
    g_Letters.Save(out);
    return bytes;
}

using SectionTest = LetterTest;

TEST_F(SectionTest, AllThreePayloadFormsComeBackByteForByte) {
    const std::vector<uint8_t> section = Section::Bytes();
    ByteReader in(section);
    ASSERT_TRUE(g_Letters.Load(in));
    EXPECT_EQ(in.Pos(), section.size());
    EXPECT_EQ(g_Letters.GetSaveSize(), section.size());
    EXPECT_EQ(Saved(), section);

    // ListOf(-1) reads the chronicle, whereas -1 as the receiver of a post means every player.
    EXPECT_EQ(ListOf(-1), (std::vector<uint16_t>{0, 1, 2}));
    const CMessage& text = g_Letters.m_records[1];
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.Text()), text.TextLength()), "won");
    const CMessage& block = g_Letters.m_records[2];
    EXPECT_EQ(block.DataLength(), 5u);
    EXPECT_EQ(block.Detail()[8], 0x02);
    EXPECT_STREQ(reinterpret_cast<const char*>(block.Data()), "Mail");
    // 24 bytes for the record with its detail block, plus 5 of data.
    EXPECT_EQ(block.GetSaveSize(), 29u);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(SectionTest, AStoreOfPostedLettersSurvivesSaveAndLoad) {
    Post(kPlayer, 3);
    CMessage text;
    text.m_kind = kLetterExpedition;
    text.SetText("far away", 8);
    g_Letters.Post(-1, text);
    CMessage mission;
    mission.m_kind = 63;
    const uint8_t detail[16] = {0, 0, 0, 0, 7, 0, 0, 0, 0xFF, 0xFF, 1, 3, 255};
    mission.SetBlocks(detail, "Ask\0a b c", 10);
    g_Letters.Post(kOther, mission);
    Post(CMessageList::kToChronicle, 53);
    const std::vector<uint8_t> first = Saved();

    // The head of a trader's list is kept in the trader and not in the section, so it is carried
    // over Clear() by hand. Without it the loaded letters would be in no list of this trader.
    const uint16_t playerHead = g_World.GetTrader(kPlayer)->m_firstLetter;
    g_Letters.Clear();
    g_World.GetTrader(kPlayer)->m_firstLetter = playerHead;
    ByteReader in(first);
    ASSERT_TRUE(g_Letters.Load(in));
    EXPECT_EQ(Saved(), first);
    EXPECT_EQ(ListOf(kPlayer).size(), 2u);
}

TEST_F(SectionTest, OlderVersionsLoad) {
    // Version 4: 8-byte detail blocks; the rest of the block takes the defaults.
    std::vector<uint8_t> v4 = Section::Bytes(4);
    ByteReader in(v4);
    ASSERT_TRUE(g_Letters.Load(in));
    EXPECT_EQ(in.Pos(), v4.size());
    const uint8_t defaults[8] = {0xFF, 0xFF, 0, 0, 255, 0, 0, 0};
    EXPECT_EQ(std::memcmp(g_Letters.m_records[2].Detail() + 8, defaults, 8), 0);
    EXPECT_EQ(g_Letters.m_records[2].Detail()[4], 0xAA);
    EXPECT_EQ(g_Letters.m_reserved, 0x1234);
    // Saving writes the newest form, so the one block letter grows from 8 to 16 detail bytes.
    EXPECT_EQ(g_Letters.GetSaveSize(), v4.size() + 8);

    // Version 1: a 10-byte header without the reserved word.
    std::vector<uint8_t> v1 = Section::Bytes(1);
    ByteReader old(v1);
    ASSERT_TRUE(g_Letters.Load(old));
    EXPECT_EQ(old.Pos(), v1.size());
    // The load before this one left 0x1234 here, so 0 shows that a version 1 section resets the
    // word.
    EXPECT_EQ(g_Letters.m_reserved, 0);
    EXPECT_EQ(ListOf(-1).size(), 3u);
}

struct BadCase {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> spoil;
};

// Writes the low byte first, as the section does: 100 becomes 100, 0, 0, 0.
void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A refused section must leave the store as it was, however far the reading got. The length
// 0xFFFFFFF0 tests overflow: the text starts at 44, and a 32-bit sum of the two would wrap to 28
// and seem to fit.
TEST_F(SectionTest, MalformedSectionsAreRefusedAndChangeNothing) {
    const BadCase cases[] = {
        {"cut in the header", [](std::vector<uint8_t>& b) { b.resize(7); }},
        {"no bytes at all", [](std::vector<uint8_t>& b) { b.clear(); }},
        {"more records than bytes", [](std::vector<uint8_t>& b) { b[4] = 7; }},
        {"a record count of 65535", [](std::vector<uint8_t>& b) { b[4] = b[5] = 0xFF; }},
        {"a text longer than the section",
         [](std::vector<uint8_t>& b) { PutU32(b, Section::kText + 12, 100); }},
        {"a text length near 4 GB",
         [](std::vector<uint8_t>& b) { PutU32(b, Section::kText + 12, 0xFFFFFFF0u); }},
        {"a data block longer than the section",
         [](std::vector<uint8_t>& b) { PutU32(b, Section::kBlock + 8, 0x7FFFFFFFu); }},
        {"cut inside the data block", [](std::vector<uint8_t>& b) { b.resize(Section::kFree - 2); }},
        {"cut inside the last record", [](std::vector<uint8_t>& b) { b.pop_back(); }},
        {"a version not yet written", [](std::vector<uint8_t>& b) { b[0] = 6; }},
        {"version 0", [](std::vector<uint8_t>& b) { b[0] = 0; }},
    };
    // The store gets contents of its own first, because damage done by a half-finished load would
    // not show in an empty one.
    Post(kPlayer, 3);
    Post(CMessageList::kToChronicle, 53);
    std::vector<uint8_t> before;
    ByteWriter out(before);
    g_Letters.WriteSection(out);
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> section = Section::Bytes();
        c.spoil(section);
        ByteReader in(section);
        std::string error;
        EXPECT_FALSE(g_Letters.Load(in, &error));
        // The reader must report failure even where the bytes are complete and just the version
        // number is refused.
        EXPECT_TRUE(in.Failed());
        EXPECT_EQ(error.rfind("letter section: ", 0), 0u) << error;
        std::vector<uint8_t> after;
        ByteWriter again(after);
        g_Letters.WriteSection(again);
        EXPECT_EQ(after, before);
    }
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(SectionTest, ALoadedStoreWithBrokenListsIsRepaired) {
    std::vector<uint8_t> section = Section::Bytes();
    // The next index is at offset 6 of a record. Setting it to 0 makes the chronicle run 0, 1, 2,
    // 0.
    section[Section::kBlock + 6] = 0;  // the block letter links back to the first: a circle
    section[Section::kBlock + 7] = 0;
    section[6] = 9;  // free head past the count
    ByteReader in(section);
    ASSERT_TRUE(g_Letters.Load(in));
    EXPECT_EQ(m_messages, (std::vector<std::string>{"Freibrief ist 9. Es sind 4 Briefe vorhanden",
                                                    "Fehler in der Chronik"}));
    EXPECT_EQ(ListOf(-1).size(), 3u);
    // The repaired free head equals the count, which stands for an empty free list.
    EXPECT_EQ(g_Letters.GetFreeHead(), 4);
}

}  // namespace
