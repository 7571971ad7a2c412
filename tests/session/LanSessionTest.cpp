// The LAN session over the in-memory network: a real host session with scripted clients, and
// a real client session with a scripted host. Network passes run by hand with the clock set.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "LanTestMessages.h"
#include "common/ByteIO.h"
#include "common/CommandTypes.h"
#include "common/FrameClock.h"
#include "common/LzPacker.h"
#include "common/MessageSink.h"
#include "fleet/Fleet.h"
#include "kvdriver/DemoWorld.h"
#include "platform/Net.h"
#include "platform/NetMemory.h"
#include "platform/Time.h"
#include "session/CommandTable.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "world/World.h"

namespace {

using kvplat::NetMemPeer;
using kvplat::NetMemState;

constexpr uint32_t kStart = 500000;

struct Received {
    uint32_t sequence;
    uint16_t slot;
    uint16_t count;
    uint32_t total;  // chunks only
    size_t length;
    std::vector<GameCommand> cmds;
};

Received Parse(const std::vector<uint8_t>& m) {
    ByteReader r(m);
    Received out{};
    r.Skip(8);
    out.sequence = r.U32();
    out.slot = r.U16();
    out.count = r.U16();
    out.length = m.size();
    if (out.count & 0x8000) {
        out.total = r.U32();
        return out;
    }
    for (uint32_t i = 0; i < out.count && r.Ok(); ++i) {
        GameCommand c;
        c.type = r.U32();
        c.p1 = r.U32();
        c.p2 = r.U32();
        c.p3 = r.U32();
        c.p4 = r.U32();
        out.cmds.push_back(c);
    }
    return out;
}

std::vector<Received> Drain(NetMemPeer peer) {
    std::vector<Received> all;
    std::vector<uint8_t> m;
    while (kvplat::NetMemReceive(peer, &m))
        all.push_back(Parse(m));
    return all;
}

class LanHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        kvplat::NetMemReset();
        kvplat::NetSettings settings;
        settings.transport = kvplat::NetTransport::Memory;
        kvplat::NetSetSettings(settings);
        FrameClock::Set(kStart);
        previous = SetMessageReceiver([this](const std::string& m) { messages.push_back(m); });
        host.m_networkThreadOff = true;
    }
    void TearDown() override {
        host.CloseNetwork();
        SetMessageReceiver(previous);
        kvplat::NetMemReset();
    }
    void Start(std::vector<uint8_t> keptWorld = {}, std::vector<uint8_t> keptStats = {}) {
        host.m_keptWorldState = std::move(keptWorld);
        host.m_keptStatistics = std::move(keptStats);
        ASSERT_EQ(host.StartHost(8, true, "harbour"), 1u);
    }
    NetMemPeer Join(uint32_t version = kLanProtocolVersion) {
        const std::vector<uint8_t> data = JoinData(version);
        const NetMemPeer peer = kvplat::NetMemRequestJoin(data.data(), static_cast<uint32_t>(data.size()));
        host.NetworkPass();
        return peer;
    }
    // A joined client that has sent its first message (in the game, or the transfer begun).
    NetMemPeer JoinAndGreet() {
        const NetMemPeer peer = Join();
        Send(peer, {GameCommand(CMD_BROADCAST_LOBBY)});
        host.NetworkPass();
        return peer;
    }
    void Send(NetMemPeer peer, std::vector<GameCommand> cmds) {
        const std::vector<uint8_t> m = ClientMessage(std::move(cmds));
        ASSERT_TRUE(kvplat::NetMemSend(peer, m.data(), static_cast<uint32_t>(m.size())));
    }
    uint32_t SlotOf(NetMemPeer peer) const {
        for (uint32_t s = 1; s < kMaxPeers; ++s)
            if (host.m_peers[s].remoteId == peer && host.m_peers[s].state >= 2)
                return s;
        return 0;
    }

    CGameSession host;
    std::vector<std::string> messages;
    MessageReceiver previous;
};

TEST_F(LanHostTest, SevenClientsTakeTheSlotsAndTheEighthIsRefused) {
    Start();
    std::vector<NetMemPeer> peers;
    for (int i = 0; i < 7; ++i)
        peers.push_back(Join());
    for (NetMemPeer p : peers)
        EXPECT_EQ(kvplat::NetMemPeerState(p), NetMemState::Connected);
    EXPECT_EQ(host.CountConnectedPeers(), 7u);
    EXPECT_EQ(host.m_gameInfo.players, 8);

    const NetMemPeer eighth = Join();
    EXPECT_EQ(kvplat::NetMemPeerState(eighth), NetMemState::Kicked);
    EXPECT_EQ(host.CountConnectedPeers(), 7u);
}

TEST_F(LanHostTest, AnotherVersionIsKickedAndARepeatedRequestKeepsOneSlot) {
    Start();
    EXPECT_EQ(kvplat::NetMemPeerState(Join(85)), NetMemState::Kicked);
    const NetMemPeer peer = Join();
    kvplat::NetMemRepeatJoin(peer);
    host.NetworkPass();
    EXPECT_EQ(host.CountConnectedPeers(), 1u);
    EXPECT_EQ(SlotOf(peer), 1u);
}

TEST_F(LanHostTest, FiveFailedSendsFreeTheSlotAndItCountsAsOpenAgain) {
    Start();
    const NetMemPeer stays = JoinAndGreet();
    const NetMemPeer fails = JoinAndGreet();
    const uint32_t slot = SlotOf(fails);
    ASSERT_EQ(host.m_peers[slot].state, 3u);
    host.ClosePlayerSlot(7);
    EXPECT_EQ(host.m_gameInfo.openSlots, 7);

    // Four failures are retried away; the fifth in a row gives the slot up.
    kvplat::NetMemFailSends(fails, 4, kvplat::kNetBusy);
    FrameClock::Advance(1001);
    host.NetworkPass();
    EXPECT_EQ(host.m_peers[slot].state, 3u);
    kvplat::NetMemFailSends(fails, 5, kvplat::kNetBusy);
    FrameClock::Advance(1001);
    host.NetworkPass();
    EXPECT_EQ(host.m_peers[slot].state, 1u);
    EXPECT_EQ(host.CountConnectedPeers(), 1u);
    EXPECT_EQ(host.m_gameInfo.openSlots, 7);  // the freed slot is open, the closed one is not
    EXPECT_EQ(host.m_gameInfo.players, 2);
    EXPECT_EQ(SlotOf(stays), 1u);  // the other client goes on
}

TEST_F(LanHostTest, AnEmptyBlockGoesToEveryClientInTheGameEverySecond) {
    Start();
    const NetMemPeer a = JoinAndGreet();
    const NetMemPeer b = JoinAndGreet();
    const NetMemPeer waiting = Join();  // accepted, nothing sent yet: not in the game
    Drain(a);
    Drain(b);
    FrameClock::Advance(1000);
    host.NetworkPass();
    EXPECT_TRUE(Drain(a).empty());
    FrameClock::Advance(1);
    host.NetworkPass();
    for (NetMemPeer p : {a, b}) {
        const std::vector<Received> got = Drain(p);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].count, 0);
        EXPECT_EQ(got[0].length, kCommandPacketHeaderSize);
        EXPECT_EQ(got[0].slot, SlotOf(p));
    }
    EXPECT_TRUE(Drain(waiting).empty());
}

TEST_F(LanHostTest, ATransferStartsOnlyWhenTheHostKeepsALoadedGame) {
    Start();
    const NetMemPeer plain = JoinAndGreet();
    EXPECT_EQ(host.m_peers[SlotOf(plain)].state, 3u);
    host.CloseNetwork();

    kvplat::NetMemReset();
    Start(std::vector<uint8_t>(100, 7), {});
    EXPECT_EQ(host.m_gameInfo.loadedGame, 1);
    const NetMemPeer joining = JoinAndGreet();
    const std::vector<Received> got = Drain(joining);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0].count, kWorldStateChunkMark);
    EXPECT_EQ(got[0].total, 100u);
    EXPECT_EQ(got[0].length, kCommandPacketSize);
}

// Chunks of the world-state file a client receives before it acknowledges, and the state the
// slot is in then.
TEST_F(LanHostTest, WorldStateGoesInChunksOfAtMostFourBeforeAnAcknowledgement) {
    struct Case {
        uint32_t size;
        std::vector<uint32_t> chunkOffsetsBeforeAck;
        uint32_t stateThen;
    };
    const Case cases[] = {
        // Small files: the remaining credits carry the (empty) statistics file too.
        {1024, {0}, 3},
        {1025, {0, 1024}, 3},
        {5000, {0, 1024, 2048, 3072}, 4},
    };
    for (const Case& c : cases) {
        kvplat::NetMemReset();
        Start(std::vector<uint8_t>(c.size, 1), {});
        const NetMemPeer peer = JoinAndGreet();
        const uint32_t slot = SlotOf(peer);
        for (int pass = 0; pass < 8; ++pass)
            host.NetworkPass();
        uint32_t chunks = 0;
        for (const Received& r : Drain(peer))
            if (r.count == kWorldStateChunkMark)
                ++chunks;
        EXPECT_EQ(chunks, c.chunkOffsetsBeforeAck.size()) << c.size;
        EXPECT_EQ(host.m_peers[slot].state, c.stateThen) << c.size;
        if (c.size == 5000) {
            EXPECT_EQ(host.m_peers[slot].transferOffset, 4096u);
            Send(peer, {GameCommand(CMD_STATE_CHUNK_ACK, slot)});
            host.NetworkPass();  // the acknowledgement is gathered and merged
            host.RunCommands();  // and executed on the host: four new credits
            host.NetworkPass();
            EXPECT_EQ(host.m_peers[slot].state, 5u);  // 904 bytes went as the last chunk
        }
        host.CloseNetwork();
    }
}

TEST_F(LanHostTest, TwoClientsJoiningOneAfterTheOtherEachGetTheWholeFileWithTheirOwnCredits) {
    Start(std::vector<uint8_t>(5000, 2), std::vector<uint8_t>(10, 3));
    const NetMemPeer first = JoinAndGreet();
    for (int pass = 0; pass < 3; ++pass)
        host.NetworkPass();
    const NetMemPeer second = JoinAndGreet();
    for (int pass = 0; pass < 6; ++pass)
        host.NetworkPass();
    for (NetMemPeer p : {first, second}) {
        uint32_t expected = 0;
        for (const Received& r : Drain(p)) {
            if (r.count != kWorldStateChunkMark)
                continue;
            EXPECT_EQ(r.total, 5000u);
            ++expected;
        }
        EXPECT_EQ(expected, 4u) << "four chunks from offset 0, then a wait";
        EXPECT_EQ(host.m_peers[SlotOf(p)].transferOffset, 4096u);
    }
    // Only the second acknowledges: only it goes on.
    const uint32_t slot2 = SlotOf(second);
    Send(second, {GameCommand(CMD_STATE_CHUNK_ACK, slot2)});
    host.NetworkPass();
    host.RunCommands();
    host.NetworkPass();
    host.NetworkPass();
    EXPECT_EQ(host.m_peers[slot2].state, 3u);
    EXPECT_EQ(host.m_peers[SlotOf(first)].state, 4u);
    EXPECT_EQ(host.m_peers[SlotOf(first)].transferOffset, 4096u);
}

TEST_F(LanHostTest, MalformedClientMessagesCloseTheClientBeforeTheMerge) {
    Start();
    const std::vector<std::vector<uint8_t>> bad = {
        ClientMessage({}),
        [] {
            std::vector<uint8_t> m = ClientMessage({GameCommand(CMD_CHAT_TEXT)});
            m.push_back(0);
            return m;
        }(),
        [] {
            std::vector<uint8_t> m = ClientMessage({});
            m.resize(kCommandPacketSize);
            m[14] = 0xFE;
            m[15] = 0xFF;
            return m;
        }(),
        std::vector<uint8_t>(kCommandPacketSize + 1, 0),
    };
    for (const std::vector<uint8_t>& m : bad) {
        const NetMemPeer peer = Join();
        ASSERT_NE(SlotOf(peer), 0u);
        ASSERT_TRUE(kvplat::NetMemSend(peer, m.data(), static_cast<uint32_t>(m.size())));
        host.NetworkPass();
        EXPECT_EQ(SlotOf(peer), 0u) << m.size();
        EXPECT_TRUE(host.m_outputRing.IsEmpty());
    }
}

TEST_F(LanHostTest, TheHostRelaysOnlyWhatAClientMaySend) {
    Start();
    const NetMemPeer peer = JoinAndGreet();
    const uint32_t slot = SlotOf(peer);
    Drain(peer);
    Send(peer, {GameCommand(CMD_STOP_TIME), GameCommand(CMD_PLAYER_LEFT, slot == 1 ? 2 : 1, 25),
                GameCommand(CMD_CHAT_TEXT, slot),
                GameCommand(CMD_SET_SPEED, 0xFFFFFFFF, 0xFFFFFFFF, 1, 0xFFFFFFFF)});
    ASSERT_TRUE(host.PostCommand(GameCommand(CMD_STOP_TIME)));
    host.NetworkPass();
    std::vector<uint32_t> types;
    for (const Received& r : Drain(peer))
        for (const GameCommand& c : r.cmds)
            types.push_back(CommandTypeOf(c));
    EXPECT_EQ(types, (std::vector<uint32_t>{CMD_CHAT_TEXT, CMD_SET_SPEED, CMD_STOP_TIME}));
    EXPECT_EQ(messages.size(), 2u);
}

// The host writes the sender's slot and trader into what it relays, over a client's own stamp;
// every machine then runs the relayed stream alike and refuses what the sender may not give.
TEST_F(LanHostTest, RelayedCommandsCarryTheSendersStampAndRunOnlyForItsTrader) {
    // A world of the town merchants and two players, each with a ship lying in town 3.
    ResetSimulation();
    for (uint8_t t = 0; t < 22; ++t)
        g_World.AddTrader(t < 20 ? t : 3, t < 20 ? 1 : 0, 0, 0);
    uint16_t ships[2];
    for (int i = 0; i < 2; ++i) {
        ships[i] = g_Fleet.TakeShipEntry();
        CShip& ship = g_Fleet.m_ships[ships[i]];
        ship.Init(g_World.GetTick());
        ship.m_owner = static_cast<uint8_t>(20 + i);
        ship.m_capacity = 20000;
        ship.m_maxHull = ship.m_hull = 28000;
        ship.m_currentTown = 3;
        ship.m_state = 0;
        ship.m_cargo[GOOD_SALT] = 4000;
        g_World.GetTrader(static_cast<uint16_t>(20 + i))->m_firstShip = ships[i];
    }
    Start();
    const NetMemPeer peer = JoinAndGreet();
    const uint32_t slot = SlotOf(peer);
    host.SetSlotTrader(slot, 21);  // as its 131 taught the host
    Drain(peer);

    const auto sale = [](uint16_t ship) {
        return GameCommand(CMD_SELL_FROM_SHIP, 1000, GOOD_SALT | static_cast<uint32_t>(ship) << 16, 3u << 16);
    };
    GameCommand forged = sale(ships[0]);
    StampCommand(forged, 0, 20);  // claims to be the host's player
    Send(peer, {sale(ships[1]), sale(ships[0]), forged, GameCommand(CMD_SET_DIFFICULTY, 0, 2, 0, 1),
                GameCommand(CMD_CREATE_PLAYER_TRADER, slot, 0, 0x01000300)});
    host.NetworkPass();
    std::vector<GameCommand> relayed;
    for (const Received& r : Drain(peer))
        for (const GameCommand& c : r.cmds)
            relayed.push_back(c);
    // The host-only type stops at the host; the rest carry the sender's slot and trader.
    ASSERT_EQ(relayed.size(), 4u);
    for (const GameCommand& c : relayed) {
        EXPECT_NE(CommandTypeOf(c), static_cast<uint32_t>(CMD_SET_DIFFICULTY));
        EXPECT_EQ(StampSlotOf(c), slot);
        EXPECT_EQ(StampTraderOf(c), 21u);
    }

    // Run as every machine runs the stream: the sale from its own ship only.
    const uint16_t traders = g_World.GetTraderCount();
    std::vector<CommandOutcome> outcomes;
    for (GameCommand c : relayed)
        outcomes.push_back(ExecuteCommand(c).outcome);
    EXPECT_EQ(outcomes, (std::vector<CommandOutcome>{CommandOutcome::Done, CommandOutcome::Refused,
                                                     CommandOutcome::Refused, CommandOutcome::Refused}));
    EXPECT_EQ(g_Fleet.m_ships[ships[1]].m_cargo[GOOD_SALT], 3000);
    EXPECT_EQ(g_Fleet.m_ships[ships[0]].m_cargo[GOOD_SALT], 4000);
    EXPECT_EQ(g_World.GetTraderCount(), traders);  // no second player for the slot
    ResetSimulation();
}

// What a client sends after its player command waits at the host until that command has run
// there (done or refused), so that the names the client then sends carry its trader.
TEST_F(LanHostTest, AClientsMessagesWaitUntilItsPlayerCommandHasRunOnTheHost) {
    Start();
    const NetMemPeer peer = JoinAndGreet();
    const uint32_t slot = SlotOf(peer);
    host.SetSlotTrader(slot, 21);  // so the second player command is refused when it runs
    Drain(peer);
    const auto chatsRelayed = [&] {
        size_t chats = 0;
        for (const Received& r : Drain(peer))
            for (const GameCommand& c : r.cmds)
                chats += CommandTypeOf(c) == CMD_CHAT_TEXT ? 1 : 0;
        return chats;
    };
    Send(peer, {GameCommand(CMD_CREATE_PLAYER_TRADER, slot, 0, 0x01000300)});
    host.NetworkPass();
    Send(peer, {GameCommand(CMD_CHAT_TEXT, slot)});
    host.NetworkPass();
    host.NetworkPass();
    EXPECT_EQ(chatsRelayed(), 0u) << "held back while the player command has not run here";
    host.RunCommands();
    host.NetworkPass();
    EXPECT_EQ(chatsRelayed(), 1u);
}

TEST_F(LanHostTest, ALobbyClientWithoutATraderThatLeavesIsFreedByTheFailedSends) {
    Start();
    const NetMemPeer peer = JoinAndGreet();
    const uint32_t slot = SlotOf(peer);
    Send(peer, {GameCommand(CMD_PLAYER_LEFT, slot, 0xFFFF)});
    host.NetworkPass();
    host.RunCommands();
    EXPECT_EQ(host.m_peers[slot].state, 3u) << "no trader: the slot is kept";
    kvplat::NetMemDrop(peer);
    FrameClock::Advance(1001);
    host.NetworkPass();
    EXPECT_EQ(host.m_peers[slot].state, 1u);
    EXPECT_EQ(host.CountConnectedPeers(), 0u);
}

// A real client and a scripted host.
class LanClientTest : public LanHostTest {
protected:
    void Publish(uint16_t version = kLanProtocolVersion) {
        GameInfoBlock game;
        game.version = version;
        game.SetName("remote");
        std::vector<uint8_t> image;
        game.WriteTo(image);
        scriptedHost =
            kvplat::NetMemPublishGame(image.data() + kGameInfoPublishedFrom, kGameInfoPublishedSize);
        client.m_networkThreadOff = true;
        ASSERT_EQ(client.StartLanSearch(), 1u);
        client.NetworkPass();
        ASSERT_EQ(client.m_gameListCount, 1u);
    }
    // Joins and lets the scripted host name slot 2 with an empty block.
    void JoinAsSlot2() {
        // The join waits for the first host message; the host's keep-alive is sent first.
        ASSERT_EQ(client.m_role, -1);
        client.m_role = -4096;
        client.NetworkPass();
        ASSERT_EQ(client.m_role, -4097);
        peer = kvplat::NetMemJoinedClients(scriptedHost).at(0);
        SendFromHost(HostBlock(2, 0));
        client.NetworkPass();
        ASSERT_EQ(client.m_role, 2);
    }
    std::vector<uint8_t> HostBlock(uint16_t slot, uint16_t count) {
        std::vector<uint8_t> out;
        ByteWriter w(out);
        w.Zeros(8);
        w.U32(++sequence);
        w.U16(slot);
        w.U16(count);
        for (uint16_t i = 0; i < count && !(count & 0x8000); ++i) {
            w.U32(CMD_CHAT_TEXT);
            w.Zeros(16);
        }
        return out;
    }
    std::vector<uint8_t> Chunk(uint16_t mark, uint32_t total, uint8_t fill) {
        std::vector<uint8_t> out = HostBlock(2, mark);
        ByteWriter w(out);
        w.U32(total);
        out.resize(kCommandPacketSize, fill);
        return out;
    }
    void SendFromHost(const std::vector<uint8_t>& m) {
        ASSERT_TRUE(kvplat::NetMemSend(peer, m.data(), static_cast<uint32_t>(m.size())));
    }
    void TearDown() override {
        client.CloseNetwork();
        LanHostTest::TearDown();
    }

    CGameSession client;
    NetMemPeer scriptedHost = 0;
    NetMemPeer peer = 0;
    uint32_t sequence = 0;
};

// The host sends nothing to a connection before its first message, so a joined client speaks
// first, before any message has named its slot.
TEST_F(LanClientTest, AJoinedClientSendsItsFirstMessageBeforeItKnowsItsSlot) {
    Publish();
    client.m_role = -4096;
    client.NetworkPass();
    ASSERT_EQ(client.m_role, -4097);
    peer = kvplat::NetMemJoinedClients(scriptedHost).at(0);
    ASSERT_TRUE(client.PostCommand(GameCommand(CMD_BROADCAST_LOBBY)));
    client.NetworkPass();
    const std::vector<Received> sent = Drain(peer);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].slot, kFromClient);
    ASSERT_EQ(sent[0].cmds.size(), 1u);
    EXPECT_EQ(sent[0].cmds[0].type, static_cast<uint32_t>(CMD_BROADCAST_LOBBY));
    EXPECT_EQ(client.m_outgoing.m_count, 0);
}

TEST_F(LanClientTest, AGameOfAnotherVersionGivesJoinErrorFive) {
    Publish(85);
    EXPECT_EQ(client.JoinLanGame(0), 5u);
    EXPECT_EQ(client.m_role, -1);
    EXPECT_TRUE(kvplat::NetMemJoinedClients(scriptedHost).empty());
}

TEST_F(LanClientTest, MalformedHostMessagesEndTheSessionCleanly) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"slot 0", {}});
    cases.push_back({"slot 8", {}});
    cases.push_back({"slot 0xFFFF", {}});
    cases.push_back({"another slot", {}});
    cases.push_back({"count 53", {}});
    cases.push_back({"oversized total", {}});
    cases.push_back({"statistics first", {}});
    cases.push_back({"changing total", {}});
    for (size_t i = 0; i < cases.size(); ++i) {
        kvplat::NetMemReset();
        client.CloseNetwork();
        sequence = 0;
        Publish();
        JoinAsSlot2();
        std::vector<std::vector<uint8_t>> send;
        switch (i) {
        case 0: send = {HostBlock(0, 1)}; break;
        case 1: send = {HostBlock(8, 1)}; break;
        case 2: send = {HostBlock(0xFFFF, 1)}; break;
        case 3: send = {HostBlock(3, 1)}; break;
        case 4: send = {HostBlock(2, 53)}; break;
        case 5: send = {Chunk(kWorldStateChunkMark, kMaxTransferSize + 1, 0)}; break;
        case 6: send = {Chunk(kStatisticsChunkMark, 10, 0)}; break;
        case 7: send = {Chunk(kWorldStateChunkMark, 3000, 0), Chunk(kWorldStateChunkMark, 2999, 0)}; break;
        }
        for (const std::vector<uint8_t>& m : send)
            SendFromHost(m);
        client.NetworkPass();
        EXPECT_EQ(client.m_flags, 0u) << cases[i].what;
        EXPECT_EQ(client.m_role, -1) << cases[i].what;
        EXPECT_FALSE(client.StateArrived()) << cases[i].what;
    }
}

TEST_F(LanClientTest, ReceivedChunksAreAcknowledgedEveryFourAndCommandsWaitForTheLoad) {
    Publish();
    JoinAsSlot2();
    for (int i = 0; i < 4; ++i)
        SendFromHost(Chunk(kWorldStateChunkMark, 5000, 1));
    SendFromHost(HostBlock(2, 3));  // a block during the transfer is held back
    client.NetworkPass();
    std::vector<Received> sent = Drain(peer);
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].cmds.size(), 1u);
    EXPECT_EQ(sent[0].cmds[0].type, static_cast<uint32_t>(CMD_STATE_CHUNK_ACK));
    EXPECT_EQ(sent[0].cmds[0].p1, 2u);
    EXPECT_EQ(client.m_execution.m_count, 0);

    SendFromHost(Chunk(kWorldStateChunkMark, 5000, 1));  // the last 904 bytes
    SendFromHost(Chunk(kStatisticsChunkMark, 0, 0));     // an empty history
    client.NetworkPass();
    EXPECT_EQ(client.m_receivedWorldState.size(), 5000u);
    EXPECT_TRUE(client.StateArrived());
    EXPECT_EQ(client.m_execution.m_count, 0) << "held back until the main thread loaded the state";

    // The bytes are no packed image: the main thread's load refuses them and the session ends.
    messages.clear();
    client.RunCommands();
    EXPECT_FALSE(client.StateArrived());
    EXPECT_EQ(client.m_flags, 0u);
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages[0].find("could not be unpacked"), std::string::npos) << messages[0];
}

// A transferred game that fails to unpack or to load leaves the client's running world as it
// was and ends the session.
TEST_F(LanClientTest, ADamagedTransferredGameKeepsTheRunningWorldAndEndsTheSession) {
    SetUpDemoWorld(5, 1300);
    std::vector<uint8_t> image;
    {
        ByteWriter w(image);
        client.SaveState(w);
    }
    // A well-packed image whose world is cut off halfway through.
    std::vector<uint8_t> cutShort(LzPackCapacity(static_cast<uint32_t>(image.size() / 2)));
    uint32_t packedSize = 0;
    ASSERT_EQ(CLzPacker().Pack(image.data(), cutShort.data(), static_cast<uint32_t>(image.size() / 2),
                               cutShort.size(), &packedSize),
              LzStatus::Ok);
    cutShort.resize(packedSize);
    // A header that claims more than the packed words hold.
    std::vector<uint8_t> badHeader = cutShort;
    badHeader[0] ^= 0x40;

    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        const char* message;
    };
    const Case cases[] = {
        {"not unpackable", badHeader, "could not be unpacked"},
        {"cut short", cutShort, "could not be loaded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kvplat::NetMemReset();
        client.CloseNetwork();
        sequence = 0;
        Publish();
        JoinAsSlot2();
        const uint64_t before = HashSimulation();
        const uint32_t total = static_cast<uint32_t>(c.file.size());
        for (uint32_t at = 0; at < total; at += kChunkBytes) {
            std::vector<uint8_t> m = HostBlock(2, kWorldStateChunkMark);
            ByteWriter w(m);
            w.U32(total);
            m.insert(m.end(), c.file.begin() + at,
                     c.file.begin() + std::min<uint32_t>(total, at + kChunkBytes));
            m.resize(kCommandPacketSize, 0);
            SendFromHost(m);
        }
        SendFromHost(Chunk(kStatisticsChunkMark, 0, 0));
        for (int pass = 0; pass < 1000 && !client.StateArrived(); ++pass)
            client.NetworkPass();
        ASSERT_TRUE(client.StateArrived());
        ASSERT_EQ(client.m_receivedWorldState, c.file);

        messages.clear();
        client.RunCommands();
        EXPECT_EQ(HashSimulation(), before);
        EXPECT_FALSE(client.StateArrived());
        EXPECT_EQ(client.m_flags, 0u);
        EXPECT_EQ(client.m_role, -1);
        ASSERT_FALSE(messages.empty());
        EXPECT_NE(messages[0].find(c.message), std::string::npos) << messages[0];
    }
    ResetSimulation();
}

}  // namespace

namespace {

// The real network thread: it accepts a client and keeps it fed; closing the network stops
// and joins the thread before the library is released.
TEST_F(LanHostTest, TheNetworkThreadServesClientsAndStopsOnClose) {
    host.m_networkThreadOff = false;
    Start();
    const std::vector<uint8_t> data = JoinData();
    const NetMemPeer peer = kvplat::NetMemRequestJoin(data.data(), static_cast<uint32_t>(data.size()));
    Send(peer, {GameCommand(CMD_CHAT_TEXT, 1)});
    for (int wait = 0; wait < 400 && host.CountConnectedPeers() == 0; ++wait)
        kvplat::Sleep(5);
    ASSERT_EQ(host.CountConnectedPeers(), 1u);
    std::vector<uint8_t> m;
    for (int wait = 0; wait < 400 && !kvplat::NetMemReceive(peer, &m); ++wait)
        kvplat::Sleep(5);
    EXPECT_EQ(Parse(m).slot, 1);
    host.CloseNetwork();
    EXPECT_EQ(host.m_networkThread, nullptr);
    EXPECT_EQ(host.m_networkHandle, nullptr);
    EXPECT_EQ(host.m_flags, 0u);
    EXPECT_EQ(kvplat::NetMemPeerState(peer), NetMemState::Closed);
}

// Hosting a loaded game right after a search: the search's thread ends first, and its teardown
// leaves the files of the game offered now alone, so the description and the transfer agree.
TEST_F(LanHostTest, HostingAfterASearchKeepsTheFilesOfTheOfferedGame) {
    host.m_networkThreadOff = false;
    ASSERT_EQ(host.StartLanSearch(), 1u);
    const std::vector<uint8_t> world(3000, 7), statistics(4, 0);
    {
        std::lock_guard<std::mutex> lock(host.m_netMutex);
        host.m_keptWorldState = world;
        host.m_keptStatistics = statistics;
    }
    ASSERT_EQ(host.StartHost(8, true, "harbour"), 1u);
    EXPECT_EQ(host.m_gameInfo.loadedGame, 1);
    std::lock_guard<std::mutex> lock(host.m_netMutex);
    EXPECT_EQ(host.m_keptWorldState, world);
    EXPECT_EQ(host.m_keptStatistics, statistics);
}

}  // namespace
