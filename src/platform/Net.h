#pragma once
// The network library of a LAN game: a host publishes its game on the local network, clients
// search for published games and join one, and each joined client then exchanges whole
// messages (at most 1056 bytes, in order) with the host over its own connection.
//
// Two transports stand behind the same calls: POSIX sockets (one TCP connection per peer with
// length-prefixed messages; UDP datagrams for searching and publishing) and an in-memory
// network inside the process for tests (platform/NetMemory.h). The transport is a setting.
//
// Result values: kNetOk (1) means success everywhere; kNetClosed (800) and kNetBroken (999)
// mean the connection is gone for good; every other value means "not now, try again".
//
// All calls on one handle may come from any thread; the handle serialises them (a join over
// sockets holds its handle for up to joinTimeoutMs).
#include <cstdint>
#include <string>

namespace kvplat {

struct NetHandle;

constexpr int32_t kNetOk = 1;
constexpr int32_t kNetNothing = 2;      // no request, message or answer waiting now
constexpr int32_t kNetBusy = 3;         // the connection's send queue is full; try later
constexpr int32_t kNetBadArgument = 4;  // null pointer, unknown record, length above the limit
constexpr int32_t kNetNoAnswer = 5;     // join: the host refused or did not answer
constexpr int32_t kNetNoMemory = 500;
constexpr int32_t kNetClosed = 800;  // closed by either side, or for a broken length prefix
constexpr int32_t kNetBroken = 999;  // the socket failed (reset, unreachable)
// NetInitialize failures, as the setup screen names them.
constexpr int32_t kNetInitFailed = 0;
constexpr int32_t kNetNoTcpIp = 100;
constexpr int32_t kNetNoNetwork = 200;

// A whole message is at most this long; a longer length prefix closes the connection.
constexpr uint32_t kNetMaxMessage = 1056;
// The game description a host publishes (the bytes 20..83 of a search-list entry).
constexpr uint32_t kNetDescriptionSize = 64;
// One search-list entry: 20 bytes of the library's own (where to join), then the description.
constexpr uint32_t kNetEntryHeaderSize = 20;
constexpr uint32_t kNetEntrySize = kNetEntryHeaderSize + kNetDescriptionSize;
constexpr uint32_t kNetMaxGamesFound = 50;
constexpr uint32_t kNetSearchListSize = kNetEntrySize * kNetMaxGamesFound;  // 4200
// The request buffer of NetCheckForRequests: the requester id at offset 12, the join data
// (at most kNetMaxJoinData bytes) at offset 20.
constexpr uint32_t kNetRequestBufferSize = 552;
constexpr uint32_t kNetRequestIdOffset = 12;
constexpr uint32_t kNetRequestDataOffset = 20;
constexpr uint32_t kNetMaxJoinData = kNetRequestBufferSize - kNetRequestDataOffset;

constexpr uint16_t kNetDefaultHostPort = 18576;
constexpr uint16_t kNetDefaultSearchPort = 18577;

enum class NetTransport : uint8_t {
    Auto,     // in memory when KORVALEN_HEADLESS=1, else sockets
    Sockets,  // POSIX sockets
    Memory,   // the in-memory network of this process
};

// Settings read by NetInitializeCom (a handle keeps the values it started with). The session
// passes hostPort and searchPort to the calls that take ports.
struct NetSettings {
    NetTransport transport = NetTransport::Auto;
    uint16_t hostPort = kNetDefaultHostPort;        // TCP port a host accepts joins on (0: any free)
    uint16_t searchPort = kNetDefaultSearchPort;    // UDP port a host answers searches on (0: any)
    std::string searchAddress = "255.255.255.255";  // where a search is sent (IPv4, dotted)
    std::string bindAddress = "0.0.0.0";            // local address hosts listen on (IPv4)
    uint32_t searchWaitMs = 100;                    // how long one search waits for answers
    uint32_t joinTimeoutMs = 3000;                  // how long a join waits for the host
};
void NetSetSettings(const NetSettings& settings);
NetSettings NetGetSettings();

// The library's part of a connection record: which connection of the handle it names
// (0: none). Plain data; the session keeps one per peer slot.
struct NetConnect {
    uint32_t link = 0;
};

// Library start and end (counted: every successful NetInitialize needs one NetShutdown).
int32_t NetInitialize();
void NetShutdown();
// A handle for all further calls (the three numbers are accepted as given).
int32_t NetInitializeCom(uint32_t a, uint32_t b, uint32_t c, NetHandle** handle);
// Closes every connection, request and published game of the handle and frees it.
void NetShutdownCom(NetHandle* handle);

// Host: publishes the description (size bytes, at most kNetDescriptionSize) and starts
// accepting join requests on hostPort; answers searches on searchPort.
int32_t NetLanStartGame(NetHandle* handle, const uint8_t* description, uint32_t size, uint16_t hostPort,
                        uint16_t searchPort);
// Host: what searches are answered with from now on.
int32_t NetUpdateInfoBlock(NetHandle* handle, const uint8_t* description, uint32_t size);
// Host: the ports actually bound (useful after asking for port 0). False without a game.
bool NetBoundPorts(NetHandle* handle, uint16_t* hostPort, uint16_t* searchPort);
// Host: 1 when a join request is waiting: buffer (size >= kNetRequestBufferSize) then holds the
// requester id (u32, never 0) at offset 12 and the join data at offset 20; 0 when none.
// Each arrival of a request is reported once; it then waits for NetAcceptRequest or
// NetKickRequest (over sockets at most a few seconds, after which its client has given up).
int32_t NetCheckForRequests(NetHandle* handle, uint8_t* buffer, uint32_t size);
// Readies a record for a connection (closes what it named before).
int32_t NetInitConnect(NetHandle* handle, NetConnect* record);
// Host: the record now connects to the requester (its former connection closed); the client's
// join completes with success. On failure the record is left as it was.
int32_t NetAcceptRequest(NetHandle* handle, NetConnect* record, uint32_t requesterId);
// Host: refuses the request; the client's join fails.
int32_t NetKickRequest(NetHandle* handle, uint32_t requesterId);
// Host: no further join requests (waiting ones are refused); searches go unanswered.
int32_t NetStopRequestListening(NetHandle* handle);
// Tuning numbers of a connection; accepted and kept, no effect on these transports.
int32_t NetConnectSettings(NetHandle* handle, NetConnect* record, uint32_t a, uint32_t b, uint32_t c);

// Sends one whole message of length bytes (0..kNetMaxMessage). *lengthWord (when given) is
// set to the length. 1 queued in whole; kNetBusy nothing queued; 800/999 gone.
int32_t NetSendMessage(NetHandle* handle, const uint8_t* message, uint32_t length, NetConnect* record,
                       uint32_t* lengthWord);
// Takes the next whole message: 1 and its length in *length; kNetNothing when none is
// complete yet; kNetBadArgument (message kept) when it is longer than size; 800/999 once the
// connection is gone and every message that arrived before has been taken.
int32_t NetReceiveMessage(NetHandle* handle, uint8_t* buffer, uint32_t size, NetConnect* record,
                          uint32_t* length);
// Closes the record's connection (the peer then sees it gone); the record names none after.
int32_t NetCloseConnect(NetHandle* handle, NetConnect* record);

// Client: searches the local network (searchAddress : searchPort) and fills list with whole
// entries of kNetEntrySize bytes (at most size / kNetEntrySize, at most kNetMaxGamesFound),
// *count their number. 1 on success.
int32_t NetLanSearchForGames(NetHandle* handle, uint8_t* list, uint32_t size, uint32_t* count,
                             uint16_t searchPort);
// Client: *game (in: the list given to the last search) then points to its entry index; below
// 0 (and *game unchanged) when the list is another or there is no such whole entry.
int32_t NetGetInfoBlock(NetHandle* handle, int32_t index, const uint8_t** game);
// Client: joins the game of a search-list entry with the join data (at most kNetMaxJoinData
// bytes). 1 connected and accepted; kNetNoAnswer refused or no answer within joinTimeoutMs.
int32_t NetLanJoinGame(NetHandle* handle, NetConnect* record, const uint8_t* game, const uint8_t* joinData,
                       uint32_t joinSize, uint16_t searchPort);

// Tests: writes bytes on the record's connection as they are, without a length prefix, as a
// faulty peer would (sockets only; kNetBadArgument on the in-memory network).
int32_t NetSendRawBytes(NetHandle* handle, NetConnect* record, const uint8_t* bytes, uint32_t length);

// The local IPv4 address as a number (a.b.c.d = a << 24 | b << 16 | c << 8 | d); 0 when none.
uint32_t NetGetIPAddress(NetHandle* handle);

}  // namespace kvplat
