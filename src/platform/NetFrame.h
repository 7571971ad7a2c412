#pragma once
// The framing of a connection's byte stream: every message travels as a u32 little-endian
// length and then that many bytes. The reader collects received bytes and hands out whole
// messages in order; a length above the limit breaks the stream for good (the connection is
// then closed), after the messages before it have been handed out.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kvplat {

class NetFrameReader {
public:
    explicit NetFrameReader(uint32_t limit) : m_limit(limit) {}
    // Appends received bytes (ignored once the stream is broken).
    void Feed(const uint8_t* data, size_t size);
    // True when a whole message waits; *message and *length then name it (valid until the next
    // Feed or Pop). Finding a length above the limit breaks the stream.
    bool Next(const uint8_t** message, uint32_t* length);
    // Drops the message Next named.
    void Pop();
    bool Broken() const { return m_broken; }
    // Bytes received and not yet handed out.
    size_t Buffered() const { return m_bytes.size() - m_head; }

private:
    uint32_t m_limit;
    std::vector<uint8_t> m_bytes;
    size_t m_head = 0;
    bool m_broken = false;
};

// Appends the frame of a message (prefix and bytes) to out.
void NetAppendFrame(std::vector<uint8_t>& out, const uint8_t* message, uint32_t length);

}  // namespace kvplat
