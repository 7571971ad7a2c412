// The in-memory network: one hub per process holds the published games, the connections (two
// message queues each) and the scripted peers of tests. Every operation takes the hub's lock
// (after the handle's own, never the other way round).
#include "platform/NetMemory.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>

#include "platform/NetInternal.h"

namespace kvplat {
namespace {

// A connection; queue[s] holds the messages on their way to side s. Side 0 is the host's.
struct Link {
    // Side s sends into queue[1 - s] and receives from queue[s].
    std::deque<std::vector<uint8_t>> queue[2];
    // Shared by both sides and never set back to true; messages already queued can still be read
    // after it turns false.
    bool open = true;
    uint32_t failCount[2] = {0, 0};  // forced results of sends made by side s
    int32_t failResult[2] = {0, 0};

    void Shut() { open = false; }
};

// One side's hold on a connection. The link is shared, so it lives on for the other side when this
// one drops it.
struct End {
    std::shared_ptr<Link> link;
    int side = 0;
};

class MemHandle;

struct Game {
    NetMemPeer id = 0;
    MemHandle* owner = nullptr;  // null for a scripted host
    uint8_t description[kNetDescriptionSize] = {};
    bool listening = true;
    // Read for scripted hosts only; a real host accepts or kicks each request itself.
    bool acceptJoins = true;
    std::vector<NetMemPeer> clients;  // scripted host: the scripted ends of its joined clients
};

struct Scripted {
    End end;  // none for a scripted host itself
    NetMemState state = NetMemState::Connected;
    std::vector<uint8_t> joinData;
    // Not cleared when that handle goes, so it must be looked up in Hub::handles before use.
    MemHandle* host = nullptr;  // scripted client: the real host it asked
};

// One arrival of a request, as CheckForRequests hands it out; a repeated join makes another with
// the same id.
struct Report {
    uint32_t id = 0;
    std::vector<uint8_t> joinData;
};

struct Hub {
    std::mutex lock;
    std::set<MemHandle*> handles;
    std::vector<Game> games;  // in publishing order
    std::map<NetMemPeer, Scripted> peers;
    // One counter numbers games, requests and peers alike. NetMemReset leaves it running, so ids
    // held from before a reset do not turn up again at once.
    uint32_t nextId = 1;
    int32_t initializeResult = kNetOk;
    bool forcedSearch = false;
    std::vector<uint8_t> searchList;
    uint32_t searchCount = 0;
    int32_t searchFailure = 0;

    uint32_t NewId() {
        uint32_t id = nextId++;
        // 0 means no id, so the counter goes from 0xFFFFFFFF to 1.
        if (nextId == 0)
            nextId = 1;
        return id;
    }
    // The pointer holds only while the hub's lock is held and games neither gains nor loses an
    // entry. Id 0 finds nothing.
    Game* FindGame(NetMemPeer id) {
        for (Game& g : games)
            if (g.id == id)
                return &g;
        return nullptr;
    }
    Scripted* FindPeer(NetMemPeer id) {
        auto it = peers.find(id);
        return it == peers.end() ? nullptr : &it->second;
    }
};

Hub& TheHub() {
    static Hub hub;
    return hub;
}

int32_t SendOn(const End& e, const uint8_t* message, uint32_t length) {
    Link& l = *e.link;
    if (!l.open)
        return kNetClosed;
    // A forced result uses up one count and queues nothing: count 2 with kNetBusy makes two sends
    // return 3 and the third go through. The two results that mean a lost connection also shut the
    // link, so later sends return kNetClosed.
    if (l.failCount[e.side] > 0) {
        --l.failCount[e.side];
        int32_t result = l.failResult[e.side];
        if (result == kNetClosed || result == kNetBroken)
            l.Shut();
        return result;
    }
    l.queue[1 - e.side].emplace_back(message, message + length);
    return kNetOk;
}

class MemHandle final : public NetHandle {
public:
    explicit MemHandle(const NetSettings& s) : NetHandle(s) {
        Hub& hub = TheHub();
        std::lock_guard<std::mutex> lock(hub.lock);
        hub.handles.insert(this);
    }

    // Shuts the links so the other ends see the connection gone, refuses waiting requests and
    // removes its game, as a game keeps a plain pointer to its owner.
    ~MemHandle() override {
        Hub& hub = TheHub();
        std::lock_guard<std::mutex> lock(hub.lock);
        for (auto& [link, end] : m_links)
            end.link->Shut();
        RefuseAll(hub);
        std::erase_if(hub.games, [this](const Game& g) { return g.owner == this; });
        hub.handles.erase(this);
    }

    // Starting again replaces the handle's game: waiting requests are refused and the new game
    // gets a new id, so entries found earlier no longer join. Connections already accepted stay
    // open.
    int32_t StartGame(const uint8_t* description, uint16_t hostPort, uint16_t searchPort) override {
        Hub& hub = TheHub();
        std::lock_guard<std::mutex> lock(hub.lock);
        RefuseAll(hub);
        std::erase_if(hub.games, [this](const Game& g) { return g.owner == this; });
        Game g;
        g.id = hub.NewId();
        g.owner = this;
        std::memcpy(g.description, description, kNetDescriptionSize);
        hub.games.push_back(g);
        m_game = g.id;
        // Nothing is bound in memory; the numbers are kept just for BoundPorts, and a 0 stays 0.
        m_hostPort = hostPort;
        m_searchPort = searchPort;
        return kNetOk;
    }

    int32_t UpdateInfo(const uint8_t* description) override {
        Hub& hub = TheHub();
        std::lock_guard<std::mutex> lock(hub.lock);
        Game* g = hub.FindGame(m_game);
        if (g == nullptr)
            return kNetBadArgument;
        std::memcpy(g->description, description, kNetDescriptionSize);
        return kNetOk;
    }

    bool BoundPorts(uint16_t* hostPort, uint16_t* searchPort) override {
        Hub& hub = TheHub();
        std::lock_guard<std::mutex> lock(hub.lock);
        if (hub.FindGame(m_game) == nullptr)
            return false;
        *hostPort = m_hostPort;
        *searchPort = m_searchPort;
        return true;
    }

    int32_t CheckForRequests(uint8_t* buffer) override {
        Hub& hub = TheHub();
        std::lock_guard<std::mutex> lock(hub.lock);
        Game* g = hub.FindGame(m_game);
        if (g == nullptr || !g->listening || m_reports.empty())
            return 0;
        // Only the report is taken; the request itself stays in m_requests until it is accepted or
        // refused.
        Report r = std::move(m_reports.front());
        m_reports.pop_front();
        NetFillRequest(buffer, r.id, r.joinData.data(), r.joinData.size());
        return 1;
    }

    int32_t Accept(NetConnect* record, uint32_t requesterId) override {
        Hub& hub = TheHub();
        std::lock_guard<std::mutex> lock(hub.lock);
        auto it = m_requests.find(requesterId);
        if (it == m_requests.end())
            return kNetBadArgument;
        // The link is copied out before the entry is erased. The host takes side 0.
        End end{it->second, 0};
        m_requests.erase(it);
        // A request made by another handle's Join has no scripted peer, so there may be no state
        // to change.
        if (Scripted* p = hub.FindPeer(requesterId); p != nullptr && p->state == NetMemState::Waiting)
            p->state = NetMemState::Connected;
        uint32_t link = m_nextLink++;
        m_links.emplace(link, end);
        record->link = link;
        return kNetOk;
    }

    int32_t Kick(uint32_t requesterId) override {
        Hub& hub = TheHub();
        std::lock_guard<std::mutex> lock(hub.lock);
        auto it = m_requests.find(requesterId);
        if (it == m_requests.end())
            return kNetBadArgument;
        Refuse(hub, it->first, *it->second);
        m_requests.erase(it);
        // Reports of this request may still be queued; without this the host would be handed an id
        // it has already refused.
        std::erase_if(m_reports, [requesterId](const Report& r) { return r.id == requesterId; });
        return kNetOk;
    }

    // The game stays in the hub, unlisted, so UpdateInfo and BoundPorts still work; accepted
    // connections are untouched.
    int32_t StopListening() override {
        Hub& hub = TheHub();
        std::lock_guard<std::mutex> lock(hub.lock);
        if (Game* g = hub.FindGame(m_game))
            g->listening = false;
        RefuseAll(hub);
        return kNetOk;
    }

    int32_t Send(uint32_t link, const uint8_t* message, uint32_t length) override {
        Hub& hub = TheHub();
        std::lock_guard<std::mutex> lock(hub.lock);
        auto it = m_links.find(link);
        return it == m_links.end() ? kNetClosed : SendOn(it->second, message, length);
    }

    int32_t Receive(uint32_t link, uint8_t* buffer, uint32_t size, uint32_t* length) override {
        Hub& hub = TheHub();
        std::lock_guard<std::mutex> lock(hub.lock);
        auto it = m_links.find(link);
        if (it == m_links.end())
            return kNetClosed;
        Link& l = *it->second.link;
        auto& queue = l.queue[it->second.side];
        // Messages sent before the close are handed out first; only an empty queue reports it.
        if (queue.empty())
            return l.open ? kNetNothing : kNetClosed;
        const std::vector<uint8_t>& m = queue.front();
        if (m.size() > kNetMaxMessage) {
            // What a length prefix above the limit does to a socket stream.
            l.Shut();
            queue.clear();
            return kNetClosed;
        }
        *length = static_cast<uint32_t>(m.size());
        // The message stays at the front and its length is already reported, so the caller can
        // come back with a larger buffer.
        if (m.size() > size)
            return kNetBadArgument;
        std::copy(m.begin(), m.end(), buffer);
        queue.pop_front();
        return kNetOk;
    }

    void Close(uint32_t link) override {
        Hub& hub = TheHub();
        std::lock_guard<std::mutex> lock(hub.lock);
        auto it = m_links.find(link);
        if (it == m_links.end())
            return;
        // Shutting closes both directions, yet the other side still holds the link and can read
        // what was queued for it.
        it->second.link->Shut();
        m_links.erase(it);
    }

    int32_t Search(uint8_t* list, uint32_t maxEntries, uint32_t* count, uint16_t) override {
        Hub& hub = TheHub();
        std::lock_guard<std::mutex> lock(hub.lock);
        if (hub.searchFailure != 0)
            return hub.searchFailure;
        if (hub.forcedSearch) {
            // Forced bytes are copied as they are, cut to the room or padded with zeros: with room
            // for 2 entries (168 bytes), a list of 100 bytes is followed by 68 zeros. The count is
            // given as set, even if it does not match.
            size_t n = std::min<size_t>(hub.searchList.size(), size_t{maxEntries} * kNetEntrySize);
            std::memset(list, 0, size_t{maxEntries} * kNetEntrySize);
            std::memcpy(list, hub.searchList.data(), n);
            *count = hub.searchCount;
            return kNetOk;
        }
        *count = 0;
        for (const Game& g : hub.games) {
            if (!g.listening || *count >= maxEntries)
                continue;
            uint8_t* e = list + size_t{*count} * kNetEntrySize;
            // Only the first 4 of the 20 header bytes are used, for the game's id, low byte first;
            // Join reads them back.
            std::memset(e, 0, kNetEntryHeaderSize);
            for (int i = 0; i < 4; ++i)
                e[i] = static_cast<uint8_t>(g.id >> (8 * i));
            std::memcpy(e + kNetEntryHeaderSize, g.description, kNetDescriptionSize);
            ++*count;
        }
        return kNetOk;
    }

    int32_t Join(NetConnect* record, const uint8_t* game, const uint8_t* joinData,
                 uint32_t joinSize) override {
        Hub& hub = TheHub();
        std::lock_guard<std::mutex> lock(hub.lock);
        uint32_t id = static_cast<uint32_t>(game[0]) | static_cast<uint32_t>(game[1]) << 8 |
                      static_cast<uint32_t>(game[2]) << 16 | static_cast<uint32_t>(game[3]) << 24;
        Game* g = hub.FindGame(id);
        if (g == nullptr || !g->listening || (g->owner == nullptr && !g->acceptJoins))
            return kNetNoAnswer;
        auto link = std::make_shared<Link>();
        std::vector<uint8_t> data(joinData, joinData + joinSize);
        // A scripted host accepts at once: a peer is made for side 0 of the link, and
        // NetMemJoinedClients lists it.
        if (g->owner == nullptr) {
            Scripted hostSide;
            hostSide.end = End{link, 0};
            hostSide.joinData = data;
            uint32_t peer = hub.NewId();
            hub.peers.emplace(peer, std::move(hostSide));
            g->clients.push_back(peer);
        } else {
            // A real host has yet to answer, but the join returns success without waiting: to
            // accept, the host needs the hub's lock, which is held here. Messages sent meanwhile
            // wait in the queue; a later refusal shuts the link and the client then gets
            // kNetClosed.
            g->owner->AddRequest(hub.NewId(), std::move(data), link);
        }
        uint32_t l = m_nextLink++;
        m_links.emplace(l, End{link, 1});
        record->link = l;
        return kNetOk;
    }

    uint32_t LocalAddress() override { return 0x7F000001; }

    // Hub lock held by the caller.
    bool Listening(Hub& hub) {
        Game* g = hub.FindGame(m_game);
        return g != nullptr && g->listening;
    }
    // m_requests keeps the link for the answer and m_reports announces the request to the host,
    // both under the same id.
    void AddRequest(uint32_t id, std::vector<uint8_t> joinData, std::shared_ptr<Link> link) {
        m_requests[id] = std::move(link);
        m_reports.push_back(Report{id, std::move(joinData)});
    }
    void Repeat(uint32_t id, const std::vector<uint8_t>& joinData) {
        m_reports.push_back(Report{id, joinData});
    }
    // Serves NetMemReset, which drops the hub's games itself. m_links keeps its entries, so the
    // handle's records still find their links and read kNetClosed once drained.
    void Forget() {
        for (auto& [link, end] : m_links)
            end.link->Shut();
        for (auto& [id, link] : m_requests)
            link->Shut();
        m_requests.clear();
        m_reports.clear();
        m_game = 0;
    }

private:
    // Marks a waiting scripted peer as Kicked, which tells a refusal from a connection closed
    // later.
    static void Refuse(Hub& hub, uint32_t id, Link& link) {
        link.Shut();
        if (Scripted* p = hub.FindPeer(id); p != nullptr && p->state == NetMemState::Waiting)
            p->state = NetMemState::Kicked;
    }
    void RefuseAll(Hub& hub) {
        for (auto& [id, link] : m_requests)
            Refuse(hub, id, *link);
        m_requests.clear();
        m_reports.clear();
    }

    std::map<uint32_t, End> m_links;
    std::map<uint32_t, std::shared_ptr<Link>> m_requests;  // asked, not yet answered
    std::deque<Report> m_reports;                          // not yet handed to the host
    // Numbers start at 1, since a record with link 0 names none, and belong to this handle alone.
    uint32_t m_nextLink = 1;
    NetMemPeer m_game = 0;
    uint16_t m_hostPort = 0;
    uint16_t m_searchPort = 0;
};

}  // namespace

std::unique_ptr<NetHandle> NetCreateMemoryHandle(const NetSettings& settings) {
    return std::make_unique<MemHandle>(settings);
}

int32_t NetMemoryInitializeResult() {
    Hub& hub = TheHub();
    std::lock_guard<std::mutex> lock(hub.lock);
    return hub.initializeResult;
}

// Handles stay registered and can start a new game afterwards. Links are shut before the peers are
// cleared, because real ends share them and would otherwise go on seeing an open connection.
void NetMemReset() {
    Hub& hub = TheHub();
    std::lock_guard<std::mutex> lock(hub.lock);
    for (MemHandle* h : hub.handles)
        h->Forget();
    for (auto& [id, p] : hub.peers)
        if (p.end.link)
            p.end.link->Shut();
    hub.games.clear();
    hub.peers.clear();
    hub.initializeResult = kNetOk;
    hub.forcedSearch = false;
    hub.searchList.clear();
    hub.searchCount = 0;
    hub.searchFailure = 0;
}

NetMemPeer NetMemPublishGame(const uint8_t* description, uint32_t size) {
    Hub& hub = TheHub();
    std::lock_guard<std::mutex> lock(hub.lock);
    Game g;
    g.id = hub.NewId();
    if (description != nullptr)
        std::memcpy(g.description, description, std::min(size, kNetDescriptionSize));
    hub.games.push_back(g);
    // The host gets a peer entry without a link under the game's id: its state reads Connected,
    // while sends and receives on it fail.
    hub.peers.emplace(g.id, Scripted{});
    return g.id;
}

void NetMemUpdateGame(NetMemPeer host, const uint8_t* description, uint32_t size) {
    Hub& hub = TheHub();
    std::lock_guard<std::mutex> lock(hub.lock);
    Game* g = hub.FindGame(host);
    if (g == nullptr || g->owner != nullptr || description == nullptr)
        return;
    // Cleared first so no end of a longer old description remains.
    std::memset(g->description, 0, kNetDescriptionSize);
    std::memcpy(g->description, description, std::min(size, kNetDescriptionSize));
}

// Ends searching and joining only; clients already joined keep their connections.
void NetMemRemoveGame(NetMemPeer host) {
    Hub& hub = TheHub();
    std::lock_guard<std::mutex> lock(hub.lock);
    std::erase_if(hub.games, [host](const Game& g) { return g.id == host && g.owner == nullptr; });
}

void NetMemSetAcceptJoins(NetMemPeer host, bool accept) {
    Hub& hub = TheHub();
    std::lock_guard<std::mutex> lock(hub.lock);
    if (Game* g = hub.FindGame(host))
        g->acceptJoins = accept;
}

std::vector<NetMemPeer> NetMemJoinedClients(NetMemPeer host) {
    Hub& hub = TheHub();
    std::lock_guard<std::mutex> lock(hub.lock);
    Game* g = hub.FindGame(host);
    return g != nullptr ? g->clients : std::vector<NetMemPeer>{};
}

std::vector<uint8_t> NetMemJoinData(NetMemPeer client) {
    Hub& hub = TheHub();
    std::lock_guard<std::mutex> lock(hub.lock);
    Scripted* p = hub.FindPeer(client);
    return p != nullptr ? p->joinData : std::vector<uint8_t>{};
}

NetMemPeer NetMemRequestJoin(const uint8_t* joinData, uint32_t size, uint32_t gameIndex) {
    Hub& hub = TheHub();
    std::lock_guard<std::mutex> lock(hub.lock);
    MemHandle* host = nullptr;
    uint32_t n = 0;
    // gameIndex counts just the listening games of real handles, in publishing order: with a
    // scripted game, then real A, then real B, index 1 is B.
    for (const Game& g : hub.games) {
        if (g.owner == nullptr || !g.listening)
            continue;
        if (n++ == gameIndex) {
            host = g.owner;
            break;
        }
    }
    if (host == nullptr || (joinData == nullptr && size > 0))
        return 0;
    Scripted p;
    auto link = std::make_shared<Link>();
    p.end = End{link, 1};
    p.state = NetMemState::Waiting;
    p.joinData.assign(joinData, joinData + std::min(size, kNetMaxJoinData));
    p.host = host;
    uint32_t id = hub.NewId();
    // Request and peer share one id, which is how Accept and Kick find the peer's state. This must
    // come before p is moved into the map.
    host->AddRequest(id, p.joinData, link);
    hub.peers.emplace(id, std::move(p));
    return id;
}

void NetMemRepeatJoin(NetMemPeer client) {
    Hub& hub = TheHub();
    std::lock_guard<std::mutex> lock(hub.lock);
    Scripted* p = hub.FindPeer(client);
    // The order matters: host may point to a handle already destroyed, so it is looked up in the
    // set before Listening uses it.
    if (p == nullptr || p->host == nullptr || !hub.handles.contains(p->host) || !p->host->Listening(hub))
        return;
    p->host->Repeat(client, p->joinData);
}

NetMemState NetMemPeerState(NetMemPeer peer) {
    Hub& hub = TheHub();
    std::lock_guard<std::mutex> lock(hub.lock);
    Scripted* p = hub.FindPeer(peer);
    if (p == nullptr)
        return NetMemState::Unknown;
    // Closed is worked out here and not stored; a refused peer keeps Kicked although its link is
    // shut too.
    if (p->state == NetMemState::Connected && p->end.link && !p->end.link->open)
        return NetMemState::Closed;
    return p->state;
}

bool NetMemSend(NetMemPeer peer, const uint8_t* message, uint32_t length) {
    Hub& hub = TheHub();
    std::lock_guard<std::mutex> lock(hub.lock);
    Scripted* p = hub.FindPeer(peer);
    if (p == nullptr || !p->end.link || !p->end.link->open || (message == nullptr && length > 0))
        return false;
    // Not limited in length and not subject to forced results, unlike a real side's sends.
    p->end.link->queue[1 - p->end.side].emplace_back(message, message + length);
    return true;
}

bool NetMemReceive(NetMemPeer peer, std::vector<uint8_t>* message) {
    Hub& hub = TheHub();
    std::lock_guard<std::mutex> lock(hub.lock);
    Scripted* p = hub.FindPeer(peer);
    if (p == nullptr || !p->end.link || message == nullptr)
        return false;
    auto& queue = p->end.link->queue[p->end.side];
    if (queue.empty())
        return false;
    *message = std::move(queue.front());
    queue.pop_front();
    return true;
}

uint32_t NetMemPending(NetMemPeer peer) {
    Hub& hub = TheHub();
    std::lock_guard<std::mutex> lock(hub.lock);
    Scripted* p = hub.FindPeer(peer);
    return p != nullptr && p->end.link ? static_cast<uint32_t>(p->end.link->queue[p->end.side].size()) : 0;
}

void NetMemDrop(NetMemPeer peer) {
    Hub& hub = TheHub();
    std::lock_guard<std::mutex> lock(hub.lock);
    if (Scripted* p = hub.FindPeer(peer); p != nullptr && p->end.link)
        p->end.link->Shut();
}

void NetMemFailSends(NetMemPeer peer, uint32_t count, int32_t result) {
    Hub& hub = TheHub();
    std::lock_guard<std::mutex> lock(hub.lock);
    Scripted* p = hub.FindPeer(peer);
    if (p == nullptr || !p->end.link)
        return;
    // The failures hit the real side's sends to this peer, not the peer's own: for a scripted
    // client, side 1, that is side 0.
    int realSide = 1 - p->end.side;
    p->end.link->failCount[realSide] = count;
    p->end.link->failResult[realSide] = result;
}

void NetMemSetInitializeResult(int32_t result) {
    Hub& hub = TheHub();
    std::lock_guard<std::mutex> lock(hub.lock);
    hub.initializeResult = result;
}

// Searches ignore published games from now on, until NetMemClearSearchResult or NetMemReset.
void NetMemSetSearchResult(const std::vector<uint8_t>& list, uint32_t count) {
    Hub& hub = TheHub();
    std::lock_guard<std::mutex> lock(hub.lock);
    hub.forcedSearch = true;
    hub.searchList = list;
    hub.searchCount = count;
}

// A failure set by NetMemFailSearches stays in force.
void NetMemClearSearchResult() {
    Hub& hub = TheHub();
    std::lock_guard<std::mutex> lock(hub.lock);
    hub.forcedSearch = false;
    hub.searchList.clear();
    hub.searchCount = 0;
}

// Takes precedence over a forced list; 0 makes searches work again.
void NetMemFailSearches(int32_t result) {
    Hub& hub = TheHub();
    std::lock_guard<std::mutex> lock(hub.lock);
    hub.searchFailure = result;
}

}  // namespace kvplat
