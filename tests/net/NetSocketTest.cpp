// The socket transport over loopback: every socket is bound to 127.0.0.1 on a free port and
// every datagram and connection goes to 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

#include "platform/Net.h"

using namespace kvplat;

namespace {
using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(5);

std::vector<uint8_t> Description(const char* name) {
    std::vector<uint8_t> d(kNetDescriptionSize, 0);
    d[46] = 86;  // any recognisable bytes will do
    std::memcpy(d.data() + 48, name, std::strlen(name));
    return d;
}

std::vector<uint8_t> Message(uint32_t length, uint32_t seed) {
    std::vector<uint8_t> m(length);
    for (uint32_t i = 0; i < length; ++i)
        m[i] = static_cast<uint8_t>(seed * 31 + i);
    return m;
}

class NetSocket : public ::testing::Test {
protected:
    void SetUp() override {
        m_saved = NetGetSettings();
        NetSettings s;
        s.transport = NetTransport::Sockets;
        s.bindAddress = "127.0.0.1";
        s.searchAddress = "127.0.0.1";
        s.searchWaitMs = 200;
        s.joinTimeoutMs = 3000;
        NetSetSettings(s);
        ASSERT_EQ(NetInitialize(), kNetOk);
        ASSERT_EQ(NetInitializeCom(1, 1, 1, &m_host), kNetOk);
        ASSERT_EQ(NetInitializeCom(1, 1, 1, &m_client), kNetOk);
        auto d = Description("Hanse");
        ASSERT_EQ(NetLanStartGame(m_host, d.data(), kNetDescriptionSize, 0, 0), kNetOk);
        ASSERT_TRUE(NetBoundPorts(m_host, &m_hostPort, &m_searchPort));
        ASSERT_NE(m_hostPort, 0);
        ASSERT_NE(m_searchPort, 0);
    }
    void TearDown() override {
        NetShutdownCom(m_client);
        NetShutdownCom(m_host);
        NetShutdown();
        NetSetSettings(m_saved);
    }

    // Searches on the host's port while the host answers from another thread.
    uint32_t Search() {
        std::atomic<bool> done{false};
        std::thread host([&] {
            uint8_t buffer[kNetRequestBufferSize];
            while (!done)
                if (NetCheckForRequests(m_host, buffer, sizeof(buffer)) == 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
        });
        uint32_t count = 99;
        int32_t result = NetLanSearchForGames(m_client, m_list, sizeof(m_list), &count, m_searchPort);
        done = true;
        host.join();
        EXPECT_EQ(result, kNetOk);
        return count;
    }

    // The client joins entry 0 of the list; the host takes the request and accepts or kicks it.
    int32_t Join(NetConnect* clientRecord, NetConnect* hostRecord, bool accept,
                 std::vector<uint8_t>* joinData = nullptr) {
        const uint8_t* game = m_list;
        EXPECT_EQ(NetGetInfoBlock(m_client, 0, &game), 0);
        const uint8_t data[8] = {86, 0, 0, 0, 0, 0, 0, 0};
        auto join = std::async(std::launch::async, [&] {
            return NetLanJoinGame(m_client, clientRecord, game, data, sizeof(data), m_searchPort);
        });
        uint8_t buffer[kNetRequestBufferSize];
        auto until = Clock::now() + kPatience;
        while (NetCheckForRequests(m_host, buffer, sizeof(buffer)) <= 0 && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        uint32_t id = 0;
        std::memcpy(&id, buffer + kNetRequestIdOffset, 4);
        EXPECT_NE(id, 0u);
        if (joinData)
            joinData->assign(buffer + kNetRequestDataOffset, buffer + kNetRequestDataOffset + 8);
        if (accept)
            EXPECT_EQ(NetAcceptRequest(m_host, hostRecord, id), kNetOk);
        else
            EXPECT_EQ(NetKickRequest(m_host, id), kNetOk);
        return join.get();
    }

    void Connect() {
        ASSERT_EQ(Search(), 1u);
        ASSERT_EQ(Join(&m_clientLink, &m_hostLink, true), kNetOk);
    }

    // Receives until a whole message arrives, the connection is gone or patience runs out.
    int32_t Receive(NetHandle* h, NetConnect* record, std::vector<uint8_t>* out) {
        uint8_t buffer[kNetMaxMessage];
        uint32_t length = 0;
        auto until = Clock::now() + kPatience;
        for (;;) {
            int32_t r = NetReceiveMessage(h, buffer, sizeof(buffer), record, &length);
            if (r == kNetOk)
                out->assign(buffer, buffer + length);
            if (r != kNetNothing || Clock::now() > until)
                return r;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    NetSettings m_saved;
    NetHandle* m_host = nullptr;
    NetHandle* m_client = nullptr;
    uint16_t m_hostPort = 0;
    uint16_t m_searchPort = 0;
    uint8_t m_list[kNetSearchListSize] = {};
    NetConnect m_clientLink;
    NetConnect m_hostLink;
};
}  // namespace

TEST_F(NetSocket, SearchFindsThePublishedGameAndItsLaterDescription) {
    ASSERT_EQ(Search(), 1u);
    EXPECT_EQ(std::vector<uint8_t>(m_list + kNetEntryHeaderSize, m_list + kNetEntrySize),
              Description("Hanse"));
    EXPECT_EQ(m_list[0], 127);  // where to join: the host's address and port
    EXPECT_EQ(m_list[4] | m_list[5] << 8, m_hostPort);
    const uint8_t* game = m_list;
    EXPECT_LT(NetGetInfoBlock(m_client, 1, &game), 0);

    auto d = Description("Visby");
    ASSERT_EQ(NetUpdateInfoBlock(m_host, d.data(), kNetDescriptionSize), kNetOk);
    ASSERT_EQ(Search(), 1u);
    EXPECT_EQ(std::vector<uint8_t>(m_list + kNetEntryHeaderSize, m_list + kNetEntrySize), d);

    // A host that stops listening is no longer found.
    ASSERT_EQ(NetStopRequestListening(m_host), kNetOk);
    EXPECT_EQ(Search(), 0u);
}

TEST_F(NetSocket, JoinIsAcceptedOrRefused) {
    ASSERT_EQ(Search(), 1u);
    std::vector<uint8_t> data;
    ASSERT_EQ(Join(&m_clientLink, &m_hostLink, false, &data), kNetNoAnswer);
    EXPECT_EQ(data, (std::vector<uint8_t>{86, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(m_clientLink.link, 0u);
    ASSERT_EQ(Join(&m_clientLink, &m_hostLink, true), kNetOk);
    EXPECT_NE(m_clientLink.link, 0u);
    EXPECT_NE(m_hostLink.link, 0u);
}

// Messages of every length from 0 to the limit, many at once in both directions, arrive whole
// and in order.
TEST_F(NetSocket, WholeMessagesArriveInOrderBothWays) {
    Connect();
    constexpr uint32_t kCount = 300;
    auto length = [](uint32_t i) { return i == 0 ? 0u : (i * 97) % (kNetMaxMessage + 1); };
    for (uint32_t i = 0; i < kCount; ++i) {
        auto m = Message(length(i), i);
        ASSERT_EQ(NetSendMessage(m_host, m.data(), length(i), &m_hostLink, nullptr), kNetOk);
        ASSERT_EQ(NetSendMessage(m_client, m.data(), length(i), &m_clientLink, nullptr), kNetOk);
    }
    for (uint32_t i = 0; i < kCount; ++i) {
        std::vector<uint8_t> got;
        ASSERT_EQ(Receive(m_client, &m_clientLink, &got), kNetOk) << i;
        ASSERT_EQ(got, Message(length(i), i)) << i;
        ASSERT_EQ(Receive(m_host, &m_hostLink, &got), kNetOk) << i;
        ASSERT_EQ(got, Message(length(i), i)) << i;
    }
    uint8_t big[kNetMaxMessage + 1] = {};
    EXPECT_EQ(NetSendMessage(m_host, big, sizeof(big), &m_hostLink, nullptr), kNetBadArgument);
}

// A length prefix above 1056 closes the connection on the receiving side, after the message
// that came before it; the sender then learns that the connection is gone.
TEST_F(NetSocket, OversizedLengthPrefixClosesTheConnection) {
    Connect();
    auto m = Message(16, 1);
    ASSERT_EQ(NetSendMessage(m_client, m.data(), 16, &m_clientLink, nullptr), kNetOk);
    const uint8_t prefix[8] = {0x21, 0x04, 0, 0, 1, 2, 3, 4};  // 1057
    ASSERT_EQ(NetSendRawBytes(m_client, &m_clientLink, prefix, sizeof(prefix)), kNetOk);
    std::vector<uint8_t> got;
    ASSERT_EQ(Receive(m_host, &m_hostLink, &got), kNetOk);
    EXPECT_EQ(got, m);
    EXPECT_EQ(Receive(m_host, &m_hostLink, &got), kNetClosed);
    EXPECT_EQ(NetSendMessage(m_host, m.data(), 16, &m_hostLink, nullptr), kNetClosed);
    // The client sees the host's side gone.
    EXPECT_EQ(Receive(m_client, &m_clientLink, &got), kNetClosed);
}

// A peer that goes away: what it sent before still arrives, then receiving reports it gone;
// sending to it fails with 800 or 999 within a few tries.
TEST_F(NetSocket, PeerGoneReportsLostConnection) {
    Connect();
    auto m = Message(36, 2);
    ASSERT_EQ(NetSendMessage(m_client, m.data(), 36, &m_clientLink, nullptr), kNetOk);
    ASSERT_EQ(NetCloseConnect(m_client, &m_clientLink), kNetOk);
    EXPECT_EQ(m_clientLink.link, 0u);
    std::vector<uint8_t> got;
    ASSERT_EQ(Receive(m_host, &m_hostLink, &got), kNetOk);
    EXPECT_EQ(got, m);
    int32_t r = Receive(m_host, &m_hostLink, &got);
    EXPECT_TRUE(r == kNetClosed || r == kNetBroken) << r;
    auto until = Clock::now() + kPatience;
    do {
        r = NetSendMessage(m_host, m.data(), 36, &m_hostLink, nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (r == kNetOk && Clock::now() < until);
    EXPECT_TRUE(r == kNetClosed || r == kNetBroken) << r;
    // The closed record sends nothing.
    EXPECT_EQ(NetSendMessage(m_client, m.data(), 36, &m_clientLink, nullptr), kNetBadArgument);
}

// The host's whole handle going away ends the client's connection too.
TEST_F(NetSocket, HostShutdownEndsTheClientsConnection) {
    Connect();
    NetShutdownCom(m_host);
    m_host = nullptr;
    std::vector<uint8_t> got;
    int32_t r = Receive(m_client, &m_clientLink, &got);
    EXPECT_TRUE(r == kNetClosed || r == kNetBroken) << r;
}
