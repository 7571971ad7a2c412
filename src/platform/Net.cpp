#include "platform/Net.h"

#include <mutex>

#include "platform/NetMemory.h"

namespace kvplat {
namespace {
std::mutex g_settingsLock;
NetSettings g_settings;
}  // namespace

void NetSetSettings(const NetSettings& settings) {
    std::lock_guard<std::mutex> lock(g_settingsLock);
    g_settings = settings;
}

NetSettings NetGetSettings() {
    std::lock_guard<std::mutex> lock(g_settingsLock);
    return g_settings;
}

int32_t NetInitialize() { return kNetInitFailed; }
void NetShutdown() {}
int32_t NetInitializeCom(uint32_t, uint32_t, uint32_t, NetHandle** handle) {
    if (handle)
        *handle = nullptr;
    return kNetInitFailed;
}
void NetShutdownCom(NetHandle*) {}
int32_t NetLanStartGame(NetHandle*, const uint8_t*, uint32_t, uint16_t, uint16_t) { return kNetBadArgument; }
int32_t NetUpdateInfoBlock(NetHandle*, const uint8_t*, uint32_t) { return kNetBadArgument; }
bool NetBoundPorts(NetHandle*, uint16_t*, uint16_t*) { return false; }
int32_t NetCheckForRequests(NetHandle*, uint8_t*, uint32_t) { return 0; }
int32_t NetInitConnect(NetHandle*, NetConnect*) { return kNetBadArgument; }
int32_t NetAcceptRequest(NetHandle*, NetConnect*, uint32_t) { return kNetBadArgument; }
int32_t NetKickRequest(NetHandle*, uint32_t) { return kNetBadArgument; }
int32_t NetStopRequestListening(NetHandle*) { return kNetBadArgument; }
int32_t NetConnectSettings(NetHandle*, NetConnect*, uint32_t, uint32_t, uint32_t) { return kNetBadArgument; }
int32_t NetSendMessage(NetHandle*, const uint8_t*, uint32_t, NetConnect*, uint32_t*) { return kNetClosed; }
int32_t NetReceiveMessage(NetHandle*, uint8_t*, uint32_t, NetConnect*, uint32_t*) { return kNetClosed; }
int32_t NetCloseConnect(NetHandle*, NetConnect* record) {
    if (record)
        record->link = 0;
    return kNetOk;
}
int32_t NetLanSearchForGames(NetHandle*, uint8_t*, uint32_t, uint32_t* count, uint16_t) {
    if (count)
        *count = 0;
    return kNetBadArgument;
}
int32_t NetGetInfoBlock(NetHandle*, int32_t, const uint8_t**) { return -1; }
int32_t NetLanJoinGame(NetHandle*, NetConnect*, const uint8_t*, const uint8_t*, uint32_t, uint16_t) {
    return kNetNoAnswer;
}
uint32_t NetGetIPAddress(NetHandle*) { return 0; }

void NetMemReset() {}
NetMemPeer NetMemPublishGame(const uint8_t*, uint32_t) { return 0; }
void NetMemUpdateGame(NetMemPeer, const uint8_t*, uint32_t) {}
void NetMemRemoveGame(NetMemPeer) {}
void NetMemSetAcceptJoins(NetMemPeer, bool) {}
std::vector<NetMemPeer> NetMemJoinedClients(NetMemPeer) { return {}; }
std::vector<uint8_t> NetMemJoinData(NetMemPeer) { return {}; }
NetMemPeer NetMemRequestJoin(const uint8_t*, uint32_t, uint32_t) { return 0; }
void NetMemRepeatJoin(NetMemPeer) {}
NetMemState NetMemPeerState(NetMemPeer) { return NetMemState::Unknown; }
bool NetMemSend(NetMemPeer, const uint8_t*, uint32_t) { return false; }
bool NetMemReceive(NetMemPeer, std::vector<uint8_t>*) { return false; }
uint32_t NetMemPending(NetMemPeer) { return 0; }
void NetMemDrop(NetMemPeer) {}
void NetMemFailSends(NetMemPeer, uint32_t, int32_t) {}
void NetMemSetInitializeResult(int32_t) {}
void NetMemSetSearchResult(const std::vector<uint8_t>&, uint32_t) {}
void NetMemClearSearchResult() {}
void NetMemFailSearches(int32_t) {}
}  // namespace kvplat
