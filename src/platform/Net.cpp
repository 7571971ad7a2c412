/*
 * Stands between the program and the transports: a call has its arguments checked, takes the
 * handle's lock and runs the matching virtual method of the handle, which does the work.
 * NetInitializeCom picks the transport from the shared settings, so these must be in place before
 * it; the handle keeps its own copy from then on. Calls that make a connection fill a fresh record
 * and touch the caller's only on success.
 */
#include "platform/Net.h"

#include <atomic>
#include <mutex>
#include <new>

#include "platform/NetInternal.h"
#include "platform/Time.h"

namespace kvplat {
namespace {
std::mutex g_settingsLock;
NetSettings g_settings;
// Successful starts not yet matched by a NetShutdown; it never goes below zero.
std::atomic<int32_t> g_started{0};

NetTransport ChosenTransport(const NetSettings& s) {
    if (s.transport != NetTransport::Auto)
        return s.transport;
    return IsHeadless() ? NetTransport::Memory : NetTransport::Sockets;
}

bool ValidLink(const NetConnect* record) { return record != nullptr && record->link != 0; }

// A record given a new connection lets go of the one it named before. Handle lock held.
void Replace(NetHandle* handle, NetConnect* record, NetConnect fresh) {
    // Calls the transport directly: NetCloseConnect would take the handle's mutex a second time,
    // and a std::mutex must not be locked twice by one thread.
    if (record->link != 0)
        handle->Close(record->link);
    *record = fresh;
}
}  // namespace

void NetSetSettings(const NetSettings& settings) {
    std::lock_guard<std::mutex> lock(g_settingsLock);
    g_settings = settings;
}

NetSettings NetGetSettings() {
    std::lock_guard<std::mutex> lock(g_settingsLock);
    return g_settings;
}

int32_t NetInitialize() {
    int32_t result = ChosenTransport(NetGetSettings()) == NetTransport::Memory ? NetMemoryInitializeResult()
                                                                               : NetSocketsAvailable();
    // A failed start is not counted, so it needs no NetShutdown.
    if (result == kNetOk)
        g_started.fetch_add(1);
    return result;
}

void NetShutdown() {
    int32_t n = g_started.load();
    // A failed exchange reloads n and the zero test is repeated: with a count of 1 and two threads
    // shutting down, one makes it 0 and the other then reads 0 and stops.
    while (n > 0 && !g_started.compare_exchange_weak(n, n - 1)) {
    }
}

int32_t NetInitializeCom(uint32_t, uint32_t, uint32_t, NetHandle** handle) {
    if (handle == nullptr)
        return kNetBadArgument;
    *handle = nullptr;
    NetSettings s = NetGetSettings();
    std::unique_ptr<NetHandle> h;
    try {
        h = ChosenTransport(s) == NetTransport::Memory ? NetCreateMemoryHandle(s) : NetCreateSocketHandle(s);
    } catch (const std::bad_alloc&) {
        return kNetNoMemory;
    }
    *handle = h.release();
    return kNetOk;
}

// No lock is taken, because the mutex dies with the handle: no other call on it may be running or
// follow. A null handle does nothing.
void NetShutdownCom(NetHandle* handle) { delete handle; }

int32_t NetLanStartGame(NetHandle* handle, const uint8_t* description, uint32_t size, uint16_t hostPort,
                        uint16_t searchPort) {
    if (handle == nullptr || description == nullptr || size > kNetDescriptionSize)
        return kNetBadArgument;
    // The transports read all 64 bytes, so a shorter description is padded with zeros: 10 bytes
    // given leave 54 zeros.
    uint8_t desc[kNetDescriptionSize] = {};
    std::copy(description, description + size, desc);
    std::lock_guard<std::mutex> lock(handle->mutex);
    return handle->StartGame(desc, hostPort, searchPort);
}

int32_t NetUpdateInfoBlock(NetHandle* handle, const uint8_t* description, uint32_t size) {
    if (handle == nullptr || description == nullptr || size > kNetDescriptionSize)
        return kNetBadArgument;
    uint8_t desc[kNetDescriptionSize] = {};
    std::copy(description, description + size, desc);
    std::lock_guard<std::mutex> lock(handle->mutex);
    return handle->UpdateInfo(desc);
}

bool NetBoundPorts(NetHandle* handle, uint16_t* hostPort, uint16_t* searchPort) {
    if (handle == nullptr)
        return false;
    // Locals let the caller pass null for a port it does not want, and leave both outputs
    // untouched when there is no game.
    uint16_t h = 0, s = 0;
    std::lock_guard<std::mutex> lock(handle->mutex);
    if (!handle->BoundPorts(&h, &s))
        return false;
    if (hostPort)
        *hostPort = h;
    if (searchPort)
        *searchPort = s;
    return true;
}

int32_t NetCheckForRequests(NetHandle* handle, uint8_t* buffer, uint32_t size) {
    // Bad arguments give 0 rather than kNetBadArgument, since the result only says whether a
    // request is waiting.
    if (handle == nullptr || buffer == nullptr || size < kNetRequestBufferSize)
        return 0;
    std::lock_guard<std::mutex> lock(handle->mutex);
    return handle->CheckForRequests(buffer);
}

// The record must already hold 0 or a link of this handle, because whatever link it holds is
// closed.
int32_t NetInitConnect(NetHandle* handle, NetConnect* record) { return NetCloseConnect(handle, record); }

int32_t NetAcceptRequest(NetHandle* handle, NetConnect* record, uint32_t requesterId) {
    if (handle == nullptr || record == nullptr || requesterId == 0)
        return kNetBadArgument;
    std::lock_guard<std::mutex> lock(handle->mutex);
    NetConnect fresh;
    int32_t result = handle->Accept(&fresh, requesterId);
    if (result == kNetOk)
        Replace(handle, record, fresh);
    return result;
}

int32_t NetKickRequest(NetHandle* handle, uint32_t requesterId) {
    if (handle == nullptr || requesterId == 0)
        return kNetBadArgument;
    std::lock_guard<std::mutex> lock(handle->mutex);
    return handle->Kick(requesterId);
}

int32_t NetStopRequestListening(NetHandle* handle) {
    if (handle == nullptr)
        return kNetBadArgument;
    std::lock_guard<std::mutex> lock(handle->mutex);
    return handle->StopListening();
}

int32_t NetConnectSettings(NetHandle* handle, NetConnect* record, uint32_t, uint32_t, uint32_t) {
    return handle != nullptr && record != nullptr ? kNetOk : kNetBadArgument;
}

int32_t NetSendMessage(NetHandle* handle, const uint8_t* message, uint32_t length, NetConnect* record,
                       uint32_t* lengthWord) {
    if (lengthWord)
        *lengthWord = length;
    if (handle == nullptr || !ValidLink(record) || length > kNetMaxMessage ||
        (message == nullptr && length > 0))
        return kNetBadArgument;
    std::lock_guard<std::mutex> lock(handle->mutex);
    return handle->Send(record->link, message, length);
}

int32_t NetReceiveMessage(NetHandle* handle, uint8_t* buffer, uint32_t size, NetConnect* record,
                          uint32_t* length) {
    if (handle == nullptr || buffer == nullptr || !ValidLink(record))
        return kNetBadArgument;
    uint32_t got = 0;
    std::lock_guard<std::mutex> lock(handle->mutex);
    int32_t result = handle->Receive(record->link, buffer, size, &got);
    // Passed on whatever the result, so a message too long for the buffer can still tell its
    // length.
    if (length)
        *length = got;
    return result;
}

int32_t NetCloseConnect(NetHandle* handle, NetConnect* record) {
    if (handle == nullptr || record == nullptr)
        return kNetBadArgument;
    std::lock_guard<std::mutex> lock(handle->mutex);
    // Link 0 means nothing to close, so closing a record twice succeeds.
    if (record->link != 0)
        handle->Close(record->link);
    record->link = 0;
    return kNetOk;
}

int32_t NetLanSearchForGames(NetHandle* handle, uint8_t* list, uint32_t size, uint32_t* count,
                             uint16_t searchPort) {
    if (count)
        *count = 0;
    if (handle == nullptr || list == nullptr || count == nullptr)
        return kNetBadArgument;
    // Whole entries only: a 200-byte list has room for 2 entries of 84 bytes, and more than 4200
    // bytes still gives 50.
    uint32_t maxEntries = std::min(size / kNetEntrySize, kNetMaxGamesFound);
    std::lock_guard<std::mutex> lock(handle->mutex);
    // Forgotten before searching, so after a failed search NetGetInfoBlock finds no entries left
    // from an earlier one.
    handle->searchList = nullptr;
    handle->searchEntries = 0;
    int32_t result = handle->Search(list, maxEntries, count, searchPort);
    if (result == kNetOk) {
        handle->searchList = list;
        // A transport may report more games than fit (a forced result in tests can); only entries
        // inside the list may be indexed later.
        handle->searchEntries = std::min(*count, maxEntries);
    }
    return result;
}

int32_t NetGetInfoBlock(NetHandle* handle, int32_t index, const uint8_t** game) {
    if (handle == nullptr || game == nullptr || *game == nullptr || index < 0)
        return -1;
    std::lock_guard<std::mutex> lock(handle->mutex);
    // The remembered list is the caller's own memory and must stay alive. On success *game moves
    // to the entry, index 2 being 168 bytes in, so the next call must be given the list's start
    // again.
    if (*game != handle->searchList || static_cast<uint32_t>(index) >= handle->searchEntries)
        return -1;
    *game = handle->searchList + static_cast<size_t>(index) * kNetEntrySize;
    return index;
}

int32_t NetLanJoinGame(NetHandle* handle, NetConnect* record, const uint8_t* game, const uint8_t* joinData,
                       uint32_t joinSize, uint16_t) {
    if (handle == nullptr || record == nullptr || game == nullptr || joinSize > kNetMaxJoinData ||
        (joinData == nullptr && joinSize > 0))
        return kNetBadArgument;
    std::lock_guard<std::mutex> lock(handle->mutex);
    NetConnect fresh;
    int32_t result = handle->Join(&fresh, game, joinData, joinSize);
    if (result == kNetOk)
        Replace(handle, record, fresh);
    return result;
}

int32_t NetSendRawBytes(NetHandle* handle, NetConnect* record, const uint8_t* bytes, uint32_t length) {
    // kNetMaxMessage is not checked, as raw bytes need not form a message.
    if (handle == nullptr || !ValidLink(record) || (bytes == nullptr && length > 0))
        return kNetBadArgument;
    std::lock_guard<std::mutex> lock(handle->mutex);
    return handle->SendRaw(record->link, bytes, length);
}

uint32_t NetGetIPAddress(NetHandle* handle) {
    if (handle == nullptr)
        return 0;
    std::lock_guard<std::mutex> lock(handle->mutex);
    return handle->LocalAddress();
}

}  // namespace kvplat
