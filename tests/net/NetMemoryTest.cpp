// The in-memory network and the controls tests drive it with.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/Net.h"
#include "platform/NetMemory.h"

using namespace kvplat;

namespace {
// Eight bytes, the amount NextRequest copies back out of a request, so the two can be compared
// directly.
const std::vector<uint8_t> kJoinData = {86, 0, 0, 0, 0, 0, 0, 0};

std::vector<uint8_t> Bytes(uint32_t length, uint8_t seed) {
    std::vector<uint8_t> m(length);
    for (uint32_t i = 0; i < length; ++i)
        m[i] = static_cast<uint8_t>(seed + i);
    return m;
}

// Runs the Net functions over the memory transport. m_handle is the side under test; the other
// side is either a scripted peer driven through the NetMem calls or a second handle. Nothing here
// waits on a real network, so each test decides exactly when a request, message or drop happens.
class NetMemory : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings are global to the process, so they are kept here and put back by TearDown.
        // The transport must be chosen before NetInitialize, and the reset removes peers and
        // forced results left from an earlier test.
        m_saved = NetGetSettings();
        NetSettings s;
        s.transport = NetTransport::Memory;
        NetSetSettings(s);
        NetMemReset();
        ASSERT_EQ(NetInitialize(), kNetOk);
        ASSERT_EQ(NetInitializeCom(1, 1, 1, &m_handle), kNetOk);
    }
    void TearDown() override {
        // Undone in reverse: the handle first, then the network, then the memory state, and the
        // saved settings last.
        NetShutdownCom(m_handle);
        NetShutdown();
        NetMemReset();
        NetSetSettings(m_saved);
    }

    void Host() {
        auto d = Bytes(kNetDescriptionSize, 1);
        ASSERT_EQ(NetLanStartGame(m_handle, d.data(), kNetDescriptionSize, kNetDefaultHostPort,
                                  kNetDefaultSearchPort),
                  kNetOk);
    }
    // The next request's id (0 when none).
    uint32_t NextRequest(std::vector<uint8_t>* data = nullptr) {
        uint8_t buffer[kNetRequestBufferSize];
        // Nothing waiting and an error both come back as 0. That cannot be mistaken for a
        // requester, since NetMemRequestJoin also uses 0 for a request that reached nobody.
        if (NetCheckForRequests(m_handle, buffer, sizeof(buffer)) <= 0)
            return 0;
        uint32_t id = 0;
        // Copied byte by byte because the id lies in a plain byte buffer with no promised
        // alignment.
        std::memcpy(&id, buffer + kNetRequestIdOffset, 4);
        if (data)
            data->assign(buffer + kNetRequestDataOffset, buffer + kNetRequestDataOffset + 8);
        return id;
    }
    int32_t Receive(NetConnect* record, std::vector<uint8_t>* out) {
        uint8_t buffer[kNetMaxMessage];
        uint32_t length = 0;
        int32_t r = NetReceiveMessage(m_handle, buffer, sizeof(buffer), record, &length);
        // On any other result out keeps its old content, so callers must look at the result before
        // the bytes.
        if (r == kNetOk)
            out->assign(buffer, buffer + length);
        return r;
    }
    int32_t Send(NetConnect* record, const std::vector<uint8_t>& m) {
        return NetSendMessage(m_handle, m.data(), static_cast<uint32_t>(m.size()), record, nullptr);
    }

    NetSettings m_saved;
    NetHandle* m_handle = nullptr;
};
}  // namespace

TEST_F(NetMemory, ScriptedClientsAskAreAcceptedOrKickedAndTalk) {
    EXPECT_EQ(NetMemRequestJoin(kJoinData.data(), 8), 0u);  // nobody hosts yet
    Host();
    NetMemPeer a = NetMemRequestJoin(kJoinData.data(), 8);
    NetMemPeer b = NetMemRequestJoin(kJoinData.data(), 8);
    std::vector<uint8_t> data;
    // The id the host reads from a request is the same number as the scripted peer's handle, so
    // either can be passed to NetAcceptRequest.
    EXPECT_EQ(NextRequest(&data), a);
    EXPECT_EQ(data, kJoinData);
    EXPECT_EQ(NextRequest(), b);
    EXPECT_EQ(NextRequest(), 0u);  // each arrival is reported once
    EXPECT_EQ(NetMemPeerState(a), NetMemState::Waiting);

    NetConnect link;
    ASSERT_EQ(NetAcceptRequest(m_handle, &link, a), kNetOk);
    ASSERT_EQ(NetKickRequest(m_handle, b), kNetOk);
    EXPECT_EQ(NetMemPeerState(a), NetMemState::Connected);
    EXPECT_EQ(NetMemPeerState(b), NetMemState::Kicked);
    // A kicked request is finished: its id can no longer be accepted.
    EXPECT_EQ(NetAcceptRequest(m_handle, &link, b), kNetBadArgument);

    // The same requester asking again arrives with the same id.
    NetMemRepeatJoin(a);
    EXPECT_EQ(NextRequest(), a);

    // The messages have 16, 17 and 18 bytes and different seeds, so both a changed order and a
    // wrong length would show.
    for (uint8_t i = 0; i < 3; ++i)
        ASSERT_TRUE(NetMemSend(a, Bytes(16 + i, i).data(), 16 + i));
    ASSERT_EQ(Send(&link, Bytes(36, 9)), kNetOk);
    std::vector<uint8_t> got;
    for (uint8_t i = 0; i < 3; ++i) {
        ASSERT_EQ(Receive(&link, &got), kNetOk);
        EXPECT_EQ(got, Bytes(16 + i, i));
    }
    EXPECT_EQ(Receive(&link, &got), kNetNothing);
    // The message the host sent waits at the peer until NetMemReceive takes it.
    EXPECT_EQ(NetMemPending(a), 1u);
    ASSERT_TRUE(NetMemReceive(a, &got));
    EXPECT_EQ(got, Bytes(36, 9));
    EXPECT_FALSE(NetMemReceive(a, &got));
}

TEST_F(NetMemory, StopListeningRefusesWaitingRequestsAndHidesTheGame) {
    Host();
    NetMemPeer a = NetMemRequestJoin(kJoinData.data(), 8);
    ASSERT_EQ(NetStopRequestListening(m_handle), kNetOk);
    // The request was never read by the host, yet stopping refuses it and also takes it out of the
    // queue.
    EXPECT_EQ(NetMemPeerState(a), NetMemState::Kicked);
    EXPECT_EQ(NextRequest(), 0u);
    EXPECT_EQ(NetMemRequestJoin(kJoinData.data(), 8), 0u);
    uint8_t list[kNetSearchListSize];
    // Starts at 7 so that the 0 below must have been written by the search.
    uint32_t count = 7;
    ASSERT_EQ(NetLanSearchForGames(m_handle, list, sizeof(list), &count, kNetDefaultSearchPort), kNetOk);
    EXPECT_EQ(count, 0u);
}

// A dropped connection still hands over what arrived first; then receive and send report it
// gone. A message above the limit closes the connection as a broken length prefix does.
TEST_F(NetMemory, DroppedAndOversizedConnectionsReportClosed) {
    Host();
    NetMemPeer a = NetMemRequestJoin(kJoinData.data(), 8);
    NetMemPeer b = NetMemRequestJoin(kJoinData.data(), 8);
    NetConnect la, lb;
    // Requests come out in order of arrival, so la belongs to a and lb to b.
    ASSERT_EQ(NetAcceptRequest(m_handle, &la, NextRequest()), kNetOk);
    ASSERT_EQ(NetAcceptRequest(m_handle, &lb, NextRequest()), kNetOk);

    ASSERT_TRUE(NetMemSend(a, Bytes(16, 1).data(), 16));
    NetMemDrop(a);
    EXPECT_FALSE(NetMemSend(a, Bytes(16, 1).data(), 16));
    std::vector<uint8_t> got;
    EXPECT_EQ(Receive(&la, &got), kNetOk);
    EXPECT_EQ(Receive(&la, &got), kNetClosed);
    EXPECT_EQ(Send(&la, Bytes(16, 1)), kNetClosed);
    EXPECT_EQ(NetMemPeerState(a), NetMemState::Closed);

    ASSERT_TRUE(NetMemSend(b, Bytes(kNetMaxMessage, 2).data(), kNetMaxMessage));
    // The sending peer is not stopped by the limit; the receiving side detects the long message.
    // The legal one before it is still delivered, while the 16 bytes behind it are lost with the
    // connection.
    ASSERT_TRUE(NetMemSend(b, Bytes(kNetMaxMessage + 1, 3).data(), kNetMaxMessage + 1));
    ASSERT_TRUE(NetMemSend(b, Bytes(16, 4).data(), 16));
    EXPECT_EQ(Receive(&lb, &got), kNetOk);
    EXPECT_EQ(got.size(), kNetMaxMessage);
    EXPECT_EQ(Receive(&lb, &got), kNetClosed);
    // Asked twice because closed must be a lasting state, not a result reported once.
    EXPECT_EQ(Receive(&lb, &got), kNetClosed);
    EXPECT_EQ(NetMemPeerState(b), NetMemState::Closed);
}

// Forced send results: "try again" values leave the connection up; 800 and 999 end it.
TEST_F(NetMemory, ForcedSendResults) {
    Host();
    struct Case {
        int32_t result;
        bool goneAfter;
    };
    for (Case c : {Case{kNetBusy, false}, Case{7, false}, Case{kNetClosed, true}, Case{kNetBroken, true}}) {
        NetMemPeer p = NetMemRequestJoin(kJoinData.data(), 8);
        NetConnect link;
        ASSERT_EQ(NetAcceptRequest(m_handle, &link, NextRequest()), kNetOk);
        // Two failures are armed and three sends made. With a "try again" value the first two fail
        // and the third goes through. With a closing value the first failure already ends the
        // connection, so the second send reports kNetClosed instead of the forced result, as the
        // kNetBroken case shows.
        NetMemFailSends(p, 2, c.result);
        EXPECT_EQ(Send(&link, Bytes(16, 0)), c.result);
        int32_t second = Send(&link, Bytes(16, 1));
        int32_t third = Send(&link, Bytes(16, 2));
        if (c.goneAfter) {
            EXPECT_EQ(second, kNetClosed);
            EXPECT_EQ(third, kNetClosed);
            EXPECT_EQ(NetMemPending(p), 0u);
        } else {
            EXPECT_EQ(second, c.result);
            EXPECT_EQ(third, kNetOk);
            std::vector<uint8_t> got;
            ASSERT_TRUE(NetMemReceive(p, &got));
            EXPECT_EQ(got, Bytes(16, 2));  // failed sends sent nothing
        }
    }
}

// A client of this process finds scripted hosts, joins those that accept and talks to them.
TEST_F(NetMemory, ClientFindsAndJoinsScriptedHosts) {
    auto d1 = Bytes(kNetDescriptionSize, 10), d2 = Bytes(kNetDescriptionSize, 20);
    NetMemPeer h1 = NetMemPublishGame(d1.data(), kNetDescriptionSize);
    NetMemPeer h2 = NetMemPublishGame(d2.data(), kNetDescriptionSize);
    NetMemSetAcceptJoins(h1, false);
    uint8_t list[kNetSearchListSize];
    uint32_t count = 0;
    ASSERT_EQ(NetLanSearchForGames(m_handle, list, sizeof(list), &count, kNetDefaultSearchPort), kNetOk);
    ASSERT_EQ(count, 2u);
    // Each entry is a header followed by the game description, and entry i starts at i *
    // kNetEntrySize.
    EXPECT_EQ(std::vector<uint8_t>(list + kNetEntryHeaderSize, list + kNetEntrySize), d1);
    EXPECT_EQ(std::vector<uint8_t>(list + kNetEntrySize + kNetEntryHeaderSize, list + 2 * kNetEntrySize), d2);

    const uint8_t* g1 = list;
    const uint8_t* g2 = list;
    // The pointer goes in as the start of the list and comes back as the start of the chosen
    // entry; the return value is the index, or negative when refused.
    ASSERT_EQ(NetGetInfoBlock(m_handle, 0, &g1), 0);
    ASSERT_EQ(NetGetInfoBlock(m_handle, 1, &g2), 1);
    NetConnect link;
    // A host that does not accept looks the same as one that never answers, and no client is
    // recorded for it.
    EXPECT_EQ(NetLanJoinGame(m_handle, &link, g1, kJoinData.data(), 8, kNetDefaultSearchPort), kNetNoAnswer);
    EXPECT_TRUE(NetMemJoinedClients(h1).empty());
    ASSERT_EQ(NetLanJoinGame(m_handle, &link, g2, kJoinData.data(), 8, kNetDefaultSearchPort), kNetOk);
    auto clients = NetMemJoinedClients(h2);
    ASSERT_EQ(clients.size(), 1u);
    EXPECT_EQ(NetMemJoinData(clients[0]), kJoinData);

    ASSERT_TRUE(NetMemSend(clients[0], Bytes(20, 5).data(), 20));
    std::vector<uint8_t> got;
    ASSERT_EQ(Receive(&link, &got), kNetOk);
    EXPECT_EQ(got, Bytes(20, 5));
    ASSERT_EQ(Send(&link, Bytes(16, 6)), kNetOk);
    ASSERT_TRUE(NetMemReceive(clients[0], &got));
    EXPECT_EQ(got, Bytes(16, 6));
}

// A forced search result reaches the caller raw; the entries handed out for joining stay
// within whole entries of the caller's list, whatever count came with it.
TEST_F(NetMemory, ForcedSearchResultsAndEntryBounds) {
    // More bytes than the caller's list can hold, with a count of 60 to match neither. The list
    // has room for 50 whole entries, so index 49 is the last one handed out, while 50 and 59 are
    // refused although the count would allow them.
    NetMemSetSearchResult(std::vector<uint8_t>(kNetSearchListSize + 200, 0xAB), 60);
    uint8_t list[kNetSearchListSize];
    uint32_t count = 0;
    ASSERT_EQ(NetLanSearchForGames(m_handle, list, sizeof(list), &count, kNetDefaultSearchPort), kNetOk);
    EXPECT_EQ(count, 60u);
    const uint8_t* game = list;
    EXPECT_EQ(NetGetInfoBlock(m_handle, 49, &game), 49);
    EXPECT_EQ(game, list + 49 * kNetEntrySize);
    for (int32_t index : {50, 59, -1}) {
        game = list;
        EXPECT_LT(NetGetInfoBlock(m_handle, index, &game), 0) << index;
    }
    // A smaller list holds fewer whole entries.
    uint8_t small[2 * kNetEntrySize + 10];
    ASSERT_EQ(NetLanSearchForGames(m_handle, small, sizeof(small), &count, kNetDefaultSearchPort), kNetOk);
    game = small;
    EXPECT_EQ(NetGetInfoBlock(m_handle, 1, &game), 1);
    game = small;
    EXPECT_LT(NetGetInfoBlock(m_handle, 2, &game), 0);
    game = list;  // not the list of the last search
    EXPECT_LT(NetGetInfoBlock(m_handle, 0, &game), 0);

    NetMemFailSearches(kNetBroken);
    EXPECT_EQ(NetLanSearchForGames(m_handle, list, sizeof(list), &count, kNetDefaultSearchPort), kNetBroken);
    game = list;
    // After a failed search not even the first entry is handed out, although the list still holds
    // bytes from before.
    EXPECT_LT(NetGetInfoBlock(m_handle, 0, &game), 0);
}

TEST_F(NetMemory, ForcedStartResult) {
    NetMemSetInitializeResult(kNetNoTcpIp);
    EXPECT_EQ(NetInitialize(), kNetNoTcpIp);
    // The reset also clears the forced result, so the next start succeeds. That start comes on top
    // of the one in SetUp, hence the extra NetShutdown; TearDown balances the other.
    NetMemReset();
    EXPECT_EQ(NetInitialize(), kNetOk);
    NetShutdown();
}

// Two handles of this process: one hosts, one joins; a kick shows the client its connection
// closed, and the host's shutdown ends the accepted one.
TEST_F(NetMemory, HostAndClientHandlesInOneProcess) {
    Host();
    NetHandle* client = nullptr;
    ASSERT_EQ(NetInitializeCom(1, 1, 1, &client), kNetOk);
    uint8_t list[kNetSearchListSize];
    uint32_t count = 0;
    ASSERT_EQ(NetLanSearchForGames(client, list, sizeof(list), &count, kNetDefaultSearchPort), kNetOk);
    ASSERT_EQ(count, 1u);
    const uint8_t* game = list;
    ASSERT_EQ(NetGetInfoBlock(client, 0, &game), 0);
    NetConnect kicked, joined, accepted;
    // Joining returns before the host has decided, which lets both sides run in one thread. A
    // refusal therefore shows only later, when the client receives and finds the connection
    // closed.
    ASSERT_EQ(NetLanJoinGame(client, &kicked, game, kJoinData.data(), 8, kNetDefaultSearchPort), kNetOk);
    ASSERT_EQ(NetKickRequest(m_handle, NextRequest()), kNetOk);
    uint8_t buffer[kNetMaxMessage];
    uint32_t length = 0;
    EXPECT_EQ(NetReceiveMessage(client, buffer, sizeof(buffer), &kicked, &length), kNetClosed);

    // The entry from the earlier search is still good for a second try, and being kicked does not
    // bar the client from asking again.
    ASSERT_EQ(NetLanJoinGame(client, &joined, game, kJoinData.data(), 8, kNetDefaultSearchPort), kNetOk);
    ASSERT_EQ(NetAcceptRequest(m_handle, &accepted, NextRequest()), kNetOk);
    ASSERT_EQ(Send(&accepted, Bytes(30, 3)), kNetOk);
    ASSERT_EQ(NetReceiveMessage(client, buffer, sizeof(buffer), &joined, &length), kNetOk);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + length), Bytes(30, 3));
    NetShutdownCom(m_handle);
    // Cleared so that TearDown does not pass the closed handle to NetShutdownCom again.
    m_handle = nullptr;
    EXPECT_EQ(NetReceiveMessage(client, buffer, sizeof(buffer), &joined, &length), kNetClosed);
    // The second handle belongs to this test alone, so it is closed here, before TearDown shuts
    // the network down.
    NetShutdownCom(client);
}
