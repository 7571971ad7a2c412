#pragma once
// The in-memory network of the process (NetTransport::Memory) and the controls tests drive it
// with. Handles of this transport find each other's games and connect as over sockets; besides
// them a test scripts peers of its own: fake hosts that publish a game, fake clients that ask to
// join a real host and then exchange messages with it. Connections can be dropped and the
// results of sends, of the library's start and of searches can be forced.
//
// Differences from sockets, kept small on purpose: a join is answered at once (a scripted host
// accepts unless told to refuse; a real host's request stays waiting and a later kick shows the
// client its connection closed), and nothing is ever lost or reordered unless a test says so.
#include <cstdint>
#include <vector>

namespace kvplat {

// A scripted peer; also the requester id a real host sees for a scripted client. Never 0.
using NetMemPeer = uint32_t;

// Forgets every game, connection, scripted peer and forced result (between tests). Handles
// still open keep working but lose their connections.
void NetMemReset();

// --- Scripted hosts ---
// Publishes a game with the 64-byte description; it is found by searches until removed.
NetMemPeer NetMemPublishGame(const uint8_t* description, uint32_t size);
void NetMemUpdateGame(NetMemPeer host, const uint8_t* description, uint32_t size);
void NetMemRemoveGame(NetMemPeer host);
// Whether joins of this host succeed (default true).
void NetMemSetAcceptJoins(NetMemPeer host, bool accept);
// The clients that joined the scripted host, oldest first.
std::vector<NetMemPeer> NetMemJoinedClients(NetMemPeer host);
// The join data the peer's counterpart sent when joining it (scripted hosts' clients).
std::vector<uint8_t> NetMemJoinData(NetMemPeer client);

// --- Scripted clients ---
// Asks the game published by a real handle to be joined (the index counts those games in the
// order they were published, oldest first, still listening ones only). 0 when no such game.
NetMemPeer NetMemRequestJoin(const uint8_t* joinData, uint32_t size, uint32_t gameIndex = 0);
// The same requester asks again (its id arrives a second time at the host).
void NetMemRepeatJoin(NetMemPeer client);
enum class NetMemState : uint8_t {
    Unknown,    // no such peer
    Waiting,    // request not answered yet
    Connected,  // accepted (or, for a scripted host's client, joined)
    Kicked,     // refused by the host
    Closed,     // connection gone
};
NetMemState NetMemPeerState(NetMemPeer peer);

// --- Messages of scripted peers (hosts' clients and scripted clients alike) ---
// `peer` names a scripted client, or a client (real) of a scripted host as returned by
// NetMemJoinedClients. Sends bytes from the scripted side as one message: any length, also
// above kNetMaxMessage (which closes the connection at the receiving side, as a broken length
// prefix does over sockets). False when the connection is gone.
bool NetMemSend(NetMemPeer peer, const uint8_t* message, uint32_t length);
// The next message the real side sent to the scripted side; false when none is waiting.
bool NetMemReceive(NetMemPeer peer, std::vector<uint8_t>* message);
uint32_t NetMemPending(NetMemPeer peer);
// Drops the connection: the real side reports kNetClosed once it has taken what arrived.
void NetMemDrop(NetMemPeer peer);

// --- Forced results ---
// The next `count` sends of the real side towards the peer return `result` (and send
// nothing); with 800 or 999 the connection is gone afterwards.
void NetMemFailSends(NetMemPeer peer, uint32_t count, int32_t result);
// NetInitialize returns this value (kNetOk again by default) until reset.
void NetMemSetInitializeResult(int32_t result);
// Searches return exactly these list bytes and count (raw, unchecked: for testing the caller's
// checks) until NetMemClearSearchResult.
void NetMemSetSearchResult(const std::vector<uint8_t>& list, uint32_t count);
void NetMemClearSearchResult();
// Searches fail with this result (0: they succeed again).
void NetMemFailSearches(int32_t result);

}  // namespace kvplat
