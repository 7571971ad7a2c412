// The socket transport: a host listens for joins on a TCP port and answers searches on a UDP
// port; a searching client sends one query datagram to the search address and collects the
// answers for a short while. Each joined client has its own TCP connection, on which every
// message travels length-prefixed (NetFrame.h). Sockets never block: sends queue what the
// kernel does not take and push it on with every later call; only a join waits, bounded.
//
// Handshake on a new connection, before any message: the client sends "KVJ1" and its join
// data; the host answers "KVA1" (accepted) or "KVR1" (refused), each as one frame.
#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <iterator>
#include <map>
#include <vector>

#include "platform/NetFrame.h"
#include "platform/NetInternal.h"

namespace kvplat {
namespace {

// A host's CheckForRequests answers searches and turns new TCP connections into numbered requests;
// Accept moves a request's stream into the link map, while Kick or StopListening refuses it. On
// the client side, Search fills list entries whose first six bytes Join uses to connect, and a
// successful Join stores its stream in the same kind of map. From then on both sides use Send,
// Receive and Close by link number. There is no background thread here: bytes move only inside
// these calls, so a host has to keep calling CheckForRequests to be found and joined.
constexpr uint8_t kJoinMagic[4] = {'K', 'V', 'J', '1'};
constexpr uint8_t kAcceptMagic[4] = {'K', 'V', 'A', '1'};
constexpr uint8_t kRefuseMagic[4] = {'K', 'V', 'R', '1'};
constexpr uint8_t kQueryMagic[4] = {'K', 'V', 'Q', '1'};
constexpr uint8_t kGameMagic[4] = {'K', 'V', 'G', '1'};
// Magic, two bytes of TCP port, then the description: 4 + 2 + 64 = 70 bytes when the description
// has 64.
constexpr uint32_t kGameAnswerSize = 4 + 2 + kNetDescriptionSize;
// Bytes a connection buffers in either direction before it stops taking more.
constexpr size_t kSendQueueLimit = 256 * 1024;
// Tested before each read of up to 4096 bytes, so the buffer can pass it by one chunk: at 65535
// buffered bytes one more read may bring it to 69631.
constexpr size_t kReceiveBufferLimit = 64 * 1024;
// Connections that have not been answered, and how long one may wait for its join data.
constexpr size_t kMaxPendingRequests = 32;
constexpr uint32_t kRequestDataWaitMs = 5000;

// The value wraps after about 49.7 days, so compare times only by unsigned subtraction: from
// 0xFFFFFF00 to 0x00000100 still gives 0x200, that is 512 ms. A direct "now > deadline" would fail
// at the wrap.
uint32_t NowMs() {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Sole owner of a descriptor, with -1 for none. The early returns and map erases below rely on its
// destructor to close sockets, so a raw descriptor taken with Get must not be closed or kept
// beyond the owner.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() { Reset(); }
    // The source has to give up its number, or both destructors would close it, the second perhaps
    // hitting an unrelated descriptor that has reused it.
    Fd(Fd&& o) noexcept : m_fd(o.m_fd) { o.m_fd = -1; }
    Fd& operator=(Fd&& o) noexcept {
        if (this != &o) {
            Reset();
            m_fd = o.m_fd;
            o.m_fd = -1;
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return m_fd; }
    bool Valid() const { return m_fd >= 0; }
    void Reset() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

bool SetNonBlocking(int fd) {
    // The current flags are read first so that setting O_NONBLOCK leaves the others as they were.
    int flags = ::fcntl(fd, F_GETFL, 0);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Takes dotted IPv4 text only; a host name fails and the callers report kNetBadArgument.
bool ParseAddress(const std::string& text, in_addr* out) {
    return ::inet_pton(AF_INET, text.c_str(), out) == 1;
}

sockaddr_in MakeAddress(in_addr addr, uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr = addr;
    sa.sin_port = htons(port);
    return sa;
}

// Asks the kernel rather than repeating the configured port, because binding to port 0 lets the
// kernel choose one. Returns 0 when the query fails.
uint16_t BoundPort(int fd) {
    sockaddr_in sa{};
    socklen_t len = sizeof(sa);
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
        return 0;
    return ntohs(sa.sin_port);
}

// One framed TCP stream, used for a request before it is answered and for a connection after.
struct Stream {
    Fd fd;
    NetFrameReader reader{kNetMaxMessage};
    std::vector<uint8_t> out;
    // Once set it stays set, and the descriptor is closed. The reader keeps its contents, so whole
    // messages that came before the end can still be taken.
    int32_t gone = 0;  // 0 open, else kNetClosed or kNetBroken

    // The first reason wins: a later failure does not replace the code callers already see. Unsent
    // bytes are dropped, as there is no socket left to take them.
    void Fail(int32_t code) {
        if (gone == 0)
            gone = code;
        fd.Reset();
        out.clear();
    }

    // Pushes queued bytes on as far as the kernel takes them.
    void Flush() {
        while (gone == 0 && !out.empty()) {
            // MSG_NOSIGNAL makes a vanished peer show up as an error here; without it the write
            // could raise SIGPIPE and end the process.
            ssize_t n = ::send(fd.Get(), out.data(), out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                // The kernel may take only part: with 1000 bytes queued and 600 taken, the last
                // 400 move to the front and the loop tries again until it would block.
                out.erase(out.begin(), out.begin() + n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return;
            } else {
                Fail(kNetBroken);
            }
        }
    }

    // Reads what has arrived, up to the buffer limit; notes the end of the stream.
    void Pump() {
        // Sending first means that a caller who only receives still gets its queued output moving.
        Flush();
        uint8_t chunk[4096];
        // At the limit reading stops and the rest waits in the kernel, whose TCP flow control then
        // slows the sender. Taking messages off the reader lets the next call read on.
        while (gone == 0 && reader.Buffered() < kReceiveBufferLimit) {
            ssize_t n = ::recv(fd.Get(), chunk, sizeof(chunk), MSG_DONTWAIT);
            if (n > 0) {
                reader.Feed(chunk, static_cast<size_t>(n));
            } else if (n == 0) {
                // Zero from recv is the peer's orderly end of stream, told apart from an error,
                // which becomes kNetBroken.
                Fail(kNetClosed);
            } else if (errno == EINTR) {
                continue;
            } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
                break;
            } else {
                Fail(kNetBroken);
            }
        }
    }

    // Queues one frame and pushes it on; false when the stream is gone.
    bool Queue(const uint8_t* message, uint32_t length) {
        if (gone != 0)
            return false;
        // True from here means queued, not delivered: the frame may still sit partly or wholly in
        // out after the flush.
        NetAppendFrame(out, message, length);
        Flush();
        return gone == 0;
    }

    // The next whole message; a broken length prefix closes the stream.
    bool Next(const uint8_t** message, uint32_t* length) {
        // Looks for a buffered message before anything else and ignores gone, which is what lets
        // callers drain a closed stream. The message stays at the front until the caller pops it.
        if (reader.Next(message, length))
            return true;
        if (reader.Broken())
            Fail(kNetClosed);
        return false;
    }
};

// Checks only the start, so join data or a game answer may follow the magic. The length test comes
// first to keep memcmp inside short messages.
bool IsFrame(const uint8_t* message, uint32_t length, const uint8_t (&magic)[4]) {
    return length >= 4 && std::memcmp(message, magic, 4) == 0;
}

// Lives from accepting the TCP connection until the host's answer, a timeout or the end of
// listening. While reported is false the join frame is still awaited; only a reported request can
// be accepted.
struct Request {
    Stream stream;
    // Set when the connection is taken and not renewed when the join data arrives; both time
    // limits count from it.
    uint32_t since = 0;
    bool reported = false;
    std::vector<uint8_t> joinData;
};

class SocketHandle final : public NetHandle {
public:
    explicit SocketHandle(const NetSettings& s) : NetHandle(s) {}

    int32_t StartGame(const uint8_t* description, uint16_t hostPort, uint16_t searchPort) override {
        // The old game ends first, which frees its ports for binding again. A failure further down
        // therefore leaves no game running, not the previous one.
        StopGame();
        in_addr bind{};
        if (!ParseAddress(settings.bindAddress, &bind))
            return kNetBadArgument;
        Fd tcp(::socket(AF_INET, SOCK_STREAM, 0));
        Fd udp(::socket(AF_INET, SOCK_DGRAM, 0));
        if (!tcp.Valid() || !udp.Valid())
            return kNetNoTcpIp;
        // SO_REUSEADDR lets the TCP port be bound again while connections of an earlier game
        // linger in TIME_WAIT.
        int one = 1;
        ::setsockopt(tcp.Get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
        ::setsockopt(udp.Get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
        sockaddr_in ta = MakeAddress(bind, hostPort);
        sockaddr_in ua = MakeAddress(bind, searchPort);
        if (::bind(tcp.Get(), reinterpret_cast<sockaddr*>(&ta), sizeof(ta)) != 0 ||
            ::listen(tcp.Get(), 16) != 0 ||
            ::bind(udp.Get(), reinterpret_cast<sockaddr*>(&ua), sizeof(ua)) != 0 ||
            !SetNonBlocking(tcp.Get()) || !SetNonBlocking(udp.Get()))
            return kNetBroken;
        // Members change only after both sockets are fully set up; on an earlier return the local
        // Fd objects close whatever was opened.
        m_listen = std::move(tcp);
        m_answer = std::move(udp);
        std::memcpy(m_description, description, kNetDescriptionSize);
        m_listening = true;
        return kNetOk;
    }

    int32_t UpdateInfo(const uint8_t* description) override {
        // The answering socket exists only between a successful StartGame and StopListening, so
        // outside that span the update is rejected.
        if (!m_answer.Valid())
            return kNetBadArgument;
        std::memcpy(m_description, description, kNetDescriptionSize);
        return kNetOk;
    }

    bool BoundPorts(uint16_t* hostPort, uint16_t* searchPort) override {
        if (!m_listen.Valid() || !m_answer.Valid())
            return false;
        *hostPort = BoundPort(m_listen.Get());
        *searchPort = BoundPort(m_answer.Get());
        return true;
    }

    // Returns 1 with a single request written to the buffer, or 0 when none is ready. Further
    // ready requests stay in the map for later calls, so a caller can repeat until it gets 0.
    int32_t CheckForRequests(uint8_t* buffer) override {
        if (!m_listening)
            return 0;
        AnswerSearches();
        TakeNewConnections();
        uint32_t now = NowMs();
        for (auto it = m_requests.begin(); it != m_requests.end();) {
            Request& r = it->second;
            // A request the host never answers is dropped once its client has given up.
            if (r.reported) {
                // Counts the data wait and the client's own wait together: with a join timeout of
                // 3000 ms, a reported request goes once more than 8000 ms have passed since its
                // connection was taken.
                bool stale = now - r.since > kRequestDataWaitMs + settings.joinTimeoutMs;
                it = stale ? m_requests.erase(it) : std::next(it);
                continue;
            }
            r.stream.Pump();
            const uint8_t* message = nullptr;
            uint32_t length = 0;
            if (r.stream.Next(&message, &length)) {
                // IsFrame has already ensured at least four bytes, so length - 4 cannot wrap below
                // zero.
                if (IsFrame(message, length, kJoinMagic) && length - 4 <= kNetMaxJoinData) {
                    // The data is copied before Pop takes the message off the reader.
                    r.joinData.assign(message + 4, message + length);
                    r.stream.reader.Pop();
                    r.reported = true;
                    NetFillRequest(buffer, it->first, r.joinData.data(), r.joinData.size());
                    return 1;
                }
                it = m_requests.erase(it);  // not one of ours
                continue;
            }
            // Tested only after Next found nothing, so a join frame that arrived just before the
            // client closed is still reported.
            if (r.stream.gone != 0 || now - r.since > kRequestDataWaitMs) {
                it = m_requests.erase(it);
                continue;
            }
            ++it;
        }
        return 0;
    }

    int32_t Accept(NetConnect* record, uint32_t requesterId) override {
        auto it = m_requests.find(requesterId);
        if (it == m_requests.end() || !it->second.reported)
            return kNetBadArgument;
        // The whole stream moves, reader included, so bytes the client sent behind its join data
        // are not lost. The request is used up even if sending the answer then fails, and its id
        // is no longer valid.
        Stream stream = std::move(it->second.stream);
        m_requests.erase(it);
        if (!stream.Queue(kAcceptMagic, 4))
            return stream.gone;
        uint32_t link = m_nextLink++;
        m_links.emplace(link, std::move(stream));
        record->link = link;
        return kNetOk;
    }

    int32_t Kick(uint32_t requesterId) override {
        auto it = m_requests.find(requesterId);
        if (it == m_requests.end())
            return kNetBadArgument;
        // The answer gets one try at being sent, since the erase that follows closes the socket.
        // Requests not yet reported can be refused too.
        Refuse(it->second.stream);
        m_requests.erase(it);
        return kNetOk;
    }

    // Refuses whoever is still waiting and closes both ports, but leaves m_links alone: players
    // already accepted stay connected.
    int32_t StopListening() override {
        for (auto& [id, r] : m_requests)
            Refuse(r.stream);
        m_requests.clear();
        m_listening = false;
        m_listen.Reset();
        m_answer.Reset();
        return kNetOk;
    }

    int32_t Send(uint32_t link, const uint8_t* message, uint32_t length) override {
        auto it = m_links.find(link);
        if (it == m_links.end())
            return kNetClosed;
        Stream& s = it->second;
        // Flushing before the size test gives the kernel a chance to make room, and reveals a
        // broken connection before anything is queued.
        s.Flush();
        if (s.gone != 0)
            return s.gone;
        // The 4 is the length prefix. A 1000-byte message fits while at most 261140 bytes are
        // queued; beyond that kNetBusy is returned with nothing queued, and the caller may send it
        // again later.
        if (s.out.size() + 4 + length > kSendQueueLimit)
            return kNetBusy;
        return s.Queue(message, length) ? kNetOk : s.gone;
    }

    int32_t Receive(uint32_t link, uint8_t* buffer, uint32_t size, uint32_t* length) override {
        auto it = m_links.find(link);
        if (it == m_links.end())
            return kNetClosed;
        Stream& s = it->second;
        s.Pump();
        const uint8_t* message = nullptr;
        uint32_t len = 0;
        if (s.Next(&message, &len)) {
            *length = len;
            // The message is not popped, and length already holds its size, so the caller can come
            // back with a larger buffer and get the same message.
            if (len > size)
                return kNetBadArgument;
            std::memcpy(buffer, message, len);
            s.reader.Pop();
            return kNetOk;
        }
        // The reason for the end is reported only when no whole message is left, so everything
        // complete that arrived before it is delivered first.
        return s.gone != 0 ? s.gone : kNetNothing;
    }

    void Close(uint32_t link) override { m_links.erase(link); }

    int32_t Search(uint8_t* list, uint32_t maxEntries, uint32_t* count, uint16_t searchPort) override {
        in_addr target{};
        if (!ParseAddress(settings.searchAddress, &target))
            return kNetBadArgument;
        // The socket is kept between searches, so late answers to the previous query can be
        // waiting on it and must be drained below.
        if (!m_search.Valid()) {
            Fd udp(::socket(AF_INET, SOCK_DGRAM, 0));
            if (!udp.Valid() || !SetNonBlocking(udp.Get()))
                return kNetNoTcpIp;
            int one = 1;
            ::setsockopt(udp.Get(), SOL_SOCKET, SO_BROADCAST, &one, sizeof(one));
            m_search = std::move(udp);
        }
        // Answers to an earlier search are stale now.
        uint8_t datagram[512];
        while (::recv(m_search.Get(), datagram, sizeof(datagram), MSG_DONTWAIT) >= 0) {
        }
        sockaddr_in to = MakeAddress(target, searchPort);
        if (::sendto(m_search.Get(), kQueryMagic, 4, 0, reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 4)
            return kNetBroken;
        *count = 0;
        uint32_t start = NowMs();
        for (;;) {
            // Each round recomputes the remaining time, so stray datagrams cannot extend the
            // search. The call blocks for the full searchWaitMs even when the list is already
            // full, with further games ignored.
            uint32_t waited = NowMs() - start;
            if (waited >= settings.searchWaitMs)
                break;
            pollfd p{m_search.Get(), POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(settings.searchWaitMs - waited)) <= 0)
                continue;
            sockaddr_in from{};
            socklen_t fromLen = sizeof(from);
            ssize_t n = ::recvfrom(m_search.Get(), datagram, sizeof(datagram), 0,
                                   reinterpret_cast<sockaddr*>(&from), &fromLen);
            // The buffer is much larger than a valid answer, so an overlong datagram shows its
            // greater size and is rejected instead of being cut to fit.
            if (n != kGameAnswerSize || !IsFrame(datagram, kGameAnswerSize, kGameMagic))
                continue;
            uint8_t entry[kNetEntrySize] = {};
            // The address is taken from the datagram's sender, not its contents, so a host need
            // not know which of its addresses the client can reach.
            std::memcpy(entry, &from.sin_addr.s_addr, 4);  // network order, as the address reads
            entry[4] = datagram[4];                        // TCP port, little-endian
            entry[5] = datagram[5];
            std::memcpy(entry + kNetEntryHeaderSize, datagram + 6, kNetDescriptionSize);
            bool known = false;
            // Address and port, the first six bytes, identify a game. A second answer from the
            // same one is skipped and the first description stays.
            for (uint32_t i = 0; i < *count && !known; ++i)
                known = std::memcmp(list + i * kNetEntrySize, entry, 6) == 0;
            if (!known && *count < maxEntries)
                std::memcpy(list + (*count)++ * kNetEntrySize, entry, kNetEntrySize);
        }
        return kNetOk;
    }

    int32_t Join(NetConnect* record, const uint8_t* game, const uint8_t* joinData,
                 uint32_t joinSize) override {
        in_addr addr{};
        std::memcpy(&addr.s_addr, game, 4);
        // Reverses the byte order used in the answers: port 2302 is 0x08FE, stored as FE 08, and
        // 0xFE | 0x08 << 8 gives 2302 again.
        uint16_t port = static_cast<uint16_t>(game[4] | game[5] << 8);
        Stream s;
        s.fd = Fd(::socket(AF_INET, SOCK_STREAM, 0));
        if (!s.fd.Valid() || !SetNonBlocking(s.fd.Get()))
            return kNetNoTcpIp;
        int one = 1;
        ::setsockopt(s.fd.Get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        sockaddr_in to = MakeAddress(addr, port);
        uint32_t start = NowMs();
        // One time budget covers connecting and waiting for the answer: with 3000 ms in all and
        // 1200 spent connecting, 1800 remain. It returns 0 rather than a negative number, which
        // poll would take as waiting forever.
        auto left = [&]() -> int {
            uint32_t waited = NowMs() - start;
            return waited >= settings.joinTimeoutMs ? 0 : static_cast<int>(settings.joinTimeoutMs - waited);
        };
        if (::connect(s.fd.Get(), reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0) {
            if (errno != EINPROGRESS)
                return kNetNoAnswer;
            pollfd p{s.fd.Get(), POLLOUT, 0};
            // A socket also becomes writable when connecting fails, so SO_ERROR has to be read to
            // tell success from refusal.
            int err = 0;
            socklen_t errLen = sizeof(err);
            if (::poll(&p, 1, left()) != 1 ||
                ::getsockopt(s.fd.Get(), SOL_SOCKET, SO_ERROR, &err, &errLen) != 0 || err != 0)
                return kNetNoAnswer;
        }
        std::vector<uint8_t> request(kJoinMagic, kJoinMagic + 4);
        request.insert(request.end(), joinData, joinData + joinSize);
        if (!s.Queue(request.data(), static_cast<uint32_t>(request.size())))
            return kNetNoAnswer;
        while (s.gone == 0) {
            s.Pump();
            const uint8_t* message = nullptr;
            uint32_t length = 0;
            // Checked even if Pump has just seen the stream end: an acceptance that arrived before
            // the end still makes a link, and the end shows up in later calls on it.
            if (s.Next(&message, &length)) {
                bool accepted = length == 4 && IsFrame(message, length, kAcceptMagic);
                s.reader.Pop();
                if (!accepted)
                    return kNetNoAnswer;
                // Messages the host sent right behind its acceptance are kept, because the reader
                // moves along with the stream.
                uint32_t link = m_nextLink++;
                m_links.emplace(link, std::move(s));
                record->link = link;
                return kNetOk;
            }
            int wait = left();
            if (wait == 0)
                break;
            // POLLOUT is asked for only while the request is partly unsent. An idle socket is
            // nearly always writable, so asking every time would turn the wait into a busy loop.
            pollfd p{s.fd.Get(), static_cast<short>(POLLIN | (s.out.empty() ? 0 : POLLOUT)), 0};
            ::poll(&p, 1, wait);
        }
        return kNetNoAnswer;
    }

    int32_t SendRaw(uint32_t link, const uint8_t* bytes, uint32_t length) override {
        auto it = m_links.find(link);
        if (it == m_links.end())
            return kNetClosed;
        Stream& s = it->second;
        if (s.gone != 0)
            return s.gone;
        // Bytes go out as given, with no length prefix and no queue limit, so the receiver reads
        // them as part of the frame stream.
        s.out.insert(s.out.end(), bytes, bytes + length);
        s.Flush();
        return s.gone == 0 ? kNetOk : s.gone;
    }

    uint32_t LocalAddress() override {
        ifaddrs* list = nullptr;
        // The loopback address in host byte order, returned when the interfaces cannot be listed
        // or none is an active IPv4 interface other than loopback.
        uint32_t found = 0x7F000001;
        if (::getifaddrs(&list) != 0)
            return found;
        for (ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
            if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET || (a->ifa_flags & IFF_UP) == 0 ||
                (a->ifa_flags & IFF_LOOPBACK) != 0)
                continue;
            found = ntohl(reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr);
            break;
        }
        ::freeifaddrs(list);
        return found;
    }

private:
    void StopGame() {
        StopListening();
        m_listening = false;
    }

    void Refuse(Stream& s) {
        s.Queue(kRefuseMagic, 4);  // best effort: the client learns at once instead of timing out
    }

    void AnswerSearches() {
        if (!m_answer.Valid())
            return;
        uint8_t answer[kGameAnswerSize];
        std::memcpy(answer, kGameMagic, 4);
        uint16_t port = BoundPort(m_listen.Get());
        answer[4] = static_cast<uint8_t>(port);
        answer[5] = static_cast<uint8_t>(port >> 8);
        std::memcpy(answer + 6, m_description, kNetDescriptionSize);
        // At most 32 datagrams are handled per call, so a flood of queries cannot hold the host
        // here; the rest wait for the next call.
        for (int i = 0; i < 32; ++i) {
            uint8_t datagram[64];
            sockaddr_in from{};
            socklen_t fromLen = sizeof(from);
            ssize_t n = ::recvfrom(m_answer.Get(), datagram, sizeof(datagram), MSG_DONTWAIT,
                                   reinterpret_cast<sockaddr*>(&from), &fromLen);
            if (n < 0)
                break;
            // A query is exactly the four magic bytes. The 64-byte buffer leaves room to notice
            // longer datagrams, which get no answer.
            if (n == 4 && IsFrame(datagram, 4, kQueryMagic) && fromLen == sizeof(from))
                ::sendto(m_answer.Get(), answer, sizeof(answer), MSG_DONTWAIT,
                         reinterpret_cast<sockaddr*>(&from), fromLen);
        }
    }

    void TakeNewConnections() {
        for (;;) {
            Fd fd(::accept(m_listen.Get(), nullptr, nullptr));
            // The loop ends when accept has nothing more to give, which depends on the listening
            // socket being non-blocking; otherwise the host would hang here.
            if (!fd.Valid())
                return;
            // Connections over the limit are still taken from the kernel's queue, then closed as
            // fd leaves scope. Reported but unanswered requests count towards the 32 as well.
            if (m_requests.size() >= kMaxPendingRequests || !SetNonBlocking(fd.Get()))
                continue;  // closed at once
            int one = 1;
            ::setsockopt(fd.Get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
            Request r;
            r.stream.fd = std::move(fd);
            r.since = NowMs();
            uint32_t id = m_nextRequest++;
            // After the counter wraps, 0 is skipped, so no request gets the id 0.
            if (m_nextRequest == 0)
                m_nextRequest = 1;
            m_requests.emplace(id, std::move(r));
        }
    }

    Fd m_listen;
    Fd m_answer;
    Fd m_search;
    bool m_listening = false;
    uint8_t m_description[kNetDescriptionSize] = {};
    std::map<uint32_t, Request> m_requests;
    std::map<uint32_t, Stream> m_links;
    uint32_t m_nextRequest = 1;
    uint32_t m_nextLink = 1;
};

}  // namespace

std::unique_ptr<NetHandle> NetCreateSocketHandle(const NetSettings& settings) {
    return std::make_unique<SocketHandle>(settings);
}

int32_t NetSocketsAvailable() {
    // Opening a socket is the whole test: nothing is bound or connected, and the probe closes on
    // return.
    Fd probe(::socket(AF_INET, SOCK_STREAM, 0));
    return probe.Valid() ? kNetOk : kNetNoTcpIp;
}

}  // namespace kvplat
