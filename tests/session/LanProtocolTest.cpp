/*
 * Checks the LAN wire format and the host's relay rule on bytes built in memory, with no session
 * or connection open. The game description is written, inspected at fixed offsets and read back,
 * then parsed as a search list with damaged entries. Message and Chunk build raw packets for both
 * the host's and the client's reader, because a packet valid in one direction has to fail in the
 * other. The last test asks ClientMayRelay about commands arriving from client 3.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/ByteIO.h"
#include "common/CommandTypes.h"
#include "session/LanProtocol.h"

namespace {

// The header takes count as given, while commands sets how many 20-byte bodies follow, so a test
// can make the two disagree: Message(2, 0xFFFD, 52) claims 65533 commands and carries 52.
std::vector<uint8_t> Message(uint16_t dest, uint16_t count, size_t commands) {
    std::vector<uint8_t> out;
    ByteWriter w(out);
    w.Zeros(8);
    w.U32(7);
    w.U16(dest);
    w.U16(count);
    for (size_t i = 0; i < commands; ++i) {
        w.U32(CMD_CHAT_TEXT);
        w.Zeros(16);
    }
    return out;
}

// The mark sits where an ordinary message has its command count. Zero fill brings the packet to
// full size, since a chunk of another length is rejected.
std::vector<uint8_t> Chunk(uint16_t dest, uint16_t mark) {
    std::vector<uint8_t> out = Message(dest, mark, 0);
    out.resize(kCommandPacketSize);
    return out;
}

TEST(GameInfoBlockTest, ImageHoldsSettingsCountsVersionAndAShortenedName) {
    GameInfoBlock game;
    game.settings.m_startYear = 1350;
    game.openSlots = 5;
    game.players = 3;
    game.loadedGame = 1;
    game.SetName("a name far longer than fifteen");
    std::vector<uint8_t> image;
    game.WriteTo(image);
    // Stops the test here on a wrong size, because the fixed offsets below could otherwise read
    // past the end.
    ASSERT_EQ(image.size(), kGameInfoSize);
    EXPECT_EQ(image[60] | image[61] << 8, 5);
    EXPECT_EQ(image[62] | image[63] << 8, 3);
    EXPECT_EQ(image[64] | image[65] << 8, 1);
    EXPECT_EQ(image[66] | image[67] << 8, 86);
    // Fields are stored low byte first: 1350 is 0x0546, so byte 20 holds 0x46 and byte 21 holds
    // 0x05.
    EXPECT_EQ(image[20] | image[21] << 8, 1350);
    // Fifteen characters survive and the sixteenth byte is the terminator, without which this
    // string construction would run on.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image[68])), "a name far long");

    GameInfoBlock back;
    ASSERT_TRUE(back.ReadFrom(image.data(), image.size()));
    EXPECT_EQ(back.Name(), "a name far long");
    EXPECT_EQ(back.settings.m_startYear, 1350);
    EXPECT_EQ(back.players, 3);
}

TEST(GameInfoBlockTest, SearchListTakesOnlyWholeTerminatedEntriesUpToFifty) {
    GameInfoBlock game;
    game.SetName("ok");
    std::vector<uint8_t> list;
    for (int i = 0; i < 52; ++i)
        game.WriteTo(list);
    // The second entry's name fills all 16 bytes.
    std::memset(&list[kGameInfoSize + 68], 'x', kGameNameBytes);

    // The unterminated entry uses up one of the fifty places instead of being replaced by the
    // fifty-first, hence 49.
    EXPECT_EQ(ParseGameList(list.data(), list.size(), 52).size(), 49u);          // 50 at most, one bad
    // One byte short of three entries: the first is good, the second unterminated and the third
    // incomplete, which leaves 1.
    EXPECT_EQ(ParseGameList(list.data(), kGameInfoSize * 3 - 1, 3).size(), 1u);  // third is cut
    EXPECT_EQ(ParseGameList(list.data(), list.size(), 1).size(), 1u);
    EXPECT_TRUE(ParseGameList(nullptr, 0, 5).empty());
}

struct MessageCase {
    const char* what;
    std::vector<uint8_t> bytes;
    bool host;    // what the host accepts from a client
    bool client;  // what a client with slot 2 accepts from the host
};

TEST(LanMessageTest, BothDirectionsRejectMalformedMessagesWhole) {
    std::vector<uint8_t> longByOne = Message(2, 1, 1);
    longByOne.push_back(0);
    std::vector<uint8_t> shortByOne = Message(2, 1, 1);
    shortByOne.pop_back();
    // Destination 0xFFFF marks a message from a client. A count of 0 is a keep-alive from the host
    // but an error from a client, and 53 is one above the limit even though the length matches.
    const MessageCase cases[] = {
        {"client command", Message(0xFFFF, 1, 1), true, false},
        {"host command to slot 2", Message(2, 3, 3), false, true},
        {"host keep-alive", Message(2, 0, 0), false, true},
        {"empty client message", Message(0xFFFF, 0, 0), false, false},
        {"count 53", Message(0xFFFF, 53, 53), false, false},
        {"count 0xFFFD", Message(2, 0xFFFD, 52), false, false},
        {"one byte too long", longByOne, false, false},
        {"one byte too short", shortByOne, false, false},
        {"slot 0", Message(0, 1, 1), false, false},
        {"slot 8", Message(8, 1, 1), false, false},
        {"another slot", Message(3, 1, 1), false, false},
        {"chunk from a client", Chunk(0xFFFF, kWorldStateChunkMark), false, false},
        {"chunk to slot 2", Chunk(2, kStatisticsChunkMark), false, true},
        {"short chunk", Message(2, kWorldStateChunkMark, 51), false, false},
    };
    for (const MessageCase& c : cases) {
        CCommandPacket packet;
        EXPECT_EQ(ReadClientMessage(packet, c.bytes.data(), c.bytes.size()), c.host) << c.what;
        EXPECT_EQ(ReadHostMessage(packet, c.bytes.data(), c.bytes.size(), 2), c.client) << c.what;
    }
    // Before the host named the slot, any slot 1..7 is taken.
    CCommandPacket packet;
    // The final argument 0 below means the slot is still unknown; the packet then has to report
    // the 7 it was addressed to.
    std::vector<uint8_t> toSeven = Message(7, 0, 0);
    EXPECT_TRUE(ReadHostMessage(packet, toSeven.data(), toSeven.size(), 0));
    EXPECT_EQ(packet.m_destSlot, 7);
}

TEST(LanAuthorityTest, ClientsSendOnlyTheirOwnSessionCommands) {
    constexpr uint32_t kKeep = 0xFFFFFFFF;
    struct Case {
        GameCommand cmd;
        bool fromClient3;
    };
    // Where p1 packs several values, its low byte is the sender's slot: 0x00000803 passes for
    // client 3 and 0x00000804 does not. CMD_SAVE_GAME differs, as 0x80000003 is refused despite
    // its low byte. The two CMD_SET_SPEED rows differ in p1 alone, and a client may not set it.
    const Case cases[] = {
        {GameCommand(CMD_NEW_WORLD, 1, 2, 3, 4), false},
        {GameCommand(CMD_CREATE_TOWN_TRADERS), false},
        {GameCommand(CMD_CREATE_COMPETITORS), false},
        {GameCommand(CMD_START_HOT_SEAT), false},
        {GameCommand(CMD_ADVANCE_TIME, 0, 100, 0, 0), false},
        {GameCommand(CMD_START_NETWORK_GAME), false},
        {GameCommand(CMD_STOP_TIME), false},
        {GameCommand(CMD_LOBBY_SLOTS, 0xFF, 0), false},
        {GameCommand(CMD_SET_SPEED, 100, kKeep, 1, kKeep), false},
        {GameCommand(CMD_SET_SPEED, kKeep, kKeep, 1, kKeep), true},
        {GameCommand(CMD_LOBBY_PLAYER, 0x00000803, 0, 0, 0), true},
        {GameCommand(CMD_LOBBY_PLAYER, 0x00000804, 0, 0, 0), false},
        {GameCommand(CMD_LOBBY_CHAT, 0x00000103, 0, 0, 0), true},
        {GameCommand(CMD_LOBBY_CHAT, 0x00000100, 0, 0, 0), false},
        {GameCommand(CMD_CHAT_TEXT, 0x00001503, 0, 0, 0), true},
        {GameCommand(CMD_CHAT_TEXT, 0x00001501, 0, 0, 0), false},
        {GameCommand(CMD_LOBBY_RESET_SLOT, 3), true},
        {GameCommand(CMD_LOBBY_RESET_SLOT, 1), false},
        {GameCommand(CMD_CREATE_PLAYER_TRADER, 3), true},
        {GameCommand(CMD_CREATE_PLAYER_TRADER, 2), false},
        {GameCommand(CMD_TAKE_OVER_TRADER, 3, 25), true},
        {GameCommand(CMD_TAKE_OVER_TRADER, 0, 25), false},
        {GameCommand(CMD_STATE_CHUNK_ACK, 3), true},
        {GameCommand(CMD_STATE_CHUNK_ACK, 4), false},
        {GameCommand(CMD_PLAYER_LEFT, 3, 25), true},
        {GameCommand(CMD_PLAYER_LEFT, 5, 26), false},
        {GameCommand(CMD_SAVE_GAME, 3), true},
        {GameCommand(CMD_SAVE_GAME, 0x80000003u), false},
        {GameCommand(CMD_SAVE_GAME, 0), false},
        {GameCommand(CMD_BROADCAST_LOBBY), true},
        {GameCommand(CMD_SYNC_CHECK, 1, 2, 3, 4), true},
        {GameCommand(CMD_ARM_CREW, 1, 2, 3, 4), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClientMayRelay(c.cmd, 3), c.fromClient3) << "type " << c.cmd.type << " p1 " << c.cmd.p1;
    }

    // A world type whose peer rule is host only is dropped from a client too, whatever stamp
    // the client wrote; a player's command is relayed (its trader is checked at execution).
    EXPECT_FALSE(ClientMayRelay(GameCommand(CMD_SET_DIFFICULTY, 1, 2, 3, 4), 3));
    // The stamp shares the type word, so the rule has to be looked up with those upper bits masked
    // off.
    EXPECT_FALSE(ClientMayRelay(GameCommand(CMD_SET_DIFFICULTY | 0x00FF0000u, 1, 2, 3, 4), 3));
    EXPECT_TRUE(ClientMayRelay(GameCommand(CMD_SELL_FROM_SHIP, 1, 2, 3, 4), 3));
}

}  // namespace
