#pragma once
// The transports behind the network calls. Net.cpp checks the arguments, takes the handle's
// lock and calls these; each transport sees only valid pointers and sizes.
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/Net.h"

namespace kvplat {

struct NetHandle {
    explicit NetHandle(const NetSettings& s) : settings(s) {}
    virtual ~NetHandle() = default;
    NetHandle(const NetHandle&) = delete;
    NetHandle& operator=(const NetHandle&) = delete;

    virtual int32_t StartGame(const uint8_t* description, uint16_t hostPort, uint16_t searchPort) = 0;
    virtual int32_t UpdateInfo(const uint8_t* description) = 0;
    virtual bool BoundPorts(uint16_t* hostPort, uint16_t* searchPort) = 0;
    // buffer holds kNetRequestBufferSize bytes.
    virtual int32_t CheckForRequests(uint8_t* buffer) = 0;
    virtual int32_t Accept(NetConnect* record, uint32_t requesterId) = 0;
    virtual int32_t Kick(uint32_t requesterId) = 0;
    virtual int32_t StopListening() = 0;
    virtual int32_t Send(uint32_t link, const uint8_t* message, uint32_t length) = 0;
    virtual int32_t Receive(uint32_t link, uint8_t* buffer, uint32_t size, uint32_t* length) = 0;
    virtual void Close(uint32_t link) = 0;
    // Fills at most maxEntries entries.
    virtual int32_t Search(uint8_t* list, uint32_t maxEntries, uint32_t* count, uint16_t searchPort) = 0;
    // game is a whole entry of the last search list.
    virtual int32_t Join(NetConnect* record, const uint8_t* game, const uint8_t* joinData,
                         uint32_t joinSize) = 0;
    virtual uint32_t LocalAddress() = 0;
    virtual int32_t SendRaw(uint32_t, const uint8_t*, uint32_t) { return kNetBadArgument; }

    std::mutex mutex;
    NetSettings settings;
    // The caller's list and the number of whole entries of the last search.
    const uint8_t* searchList = nullptr;
    uint32_t searchEntries = 0;
};

// Fills the request buffer of NetCheckForRequests (kNetRequestBufferSize bytes).
inline void NetFillRequest(uint8_t* buffer, uint32_t requesterId, const uint8_t* joinData, size_t size) {
    std::memset(buffer, 0, kNetRequestBufferSize);
    for (int i = 0; i < 4; ++i)
        buffer[kNetRequestIdOffset + i] = static_cast<uint8_t>(requesterId >> (8 * i));
    std::memcpy(buffer + kNetRequestDataOffset, joinData, size < kNetMaxJoinData ? size : kNetMaxJoinData);
}

std::unique_ptr<NetHandle> NetCreateSocketHandle(const NetSettings& settings);
std::unique_ptr<NetHandle> NetCreateMemoryHandle(const NetSettings& settings);
int32_t NetSocketsAvailable();
int32_t NetMemoryInitializeResult();

}  // namespace kvplat
