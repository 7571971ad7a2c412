/*
 * Turns a received byte stream, arriving in pieces of any size, back into whole messages, and
 * frames messages for sending. Feed collects bytes, Next shows the first message without taking it
 * and Pop steps past it.
 */
#include "platform/NetFrame.h"

namespace kvplat {

void NetFrameReader::Feed(const uint8_t* data, size_t size) {
    if (m_broken || size == 0)
        return;
    // Drop what was handed out before the buffer grows further.
    if (m_head > 0 && m_head >= m_bytes.size() / 2) {
        // Done only when about half is used up, so a long run of small messages does not move the
        // rest each time.
        m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(m_head));
        m_head = 0;
    }
    m_bytes.insert(m_bytes.end(), data, data + size);
}

bool NetFrameReader::Next(const uint8_t** message, uint32_t* length) {
    if (m_broken || Buffered() < 4)
        return false;
    const uint8_t* p = m_bytes.data() + m_head;
    // Low byte first: 20 04 00 00 is 1056.
    uint32_t len = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                   static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    if (len > m_limit) {
        m_broken = true;
        m_bytes.clear();
        m_head = 0;
        return false;
    }
    // The subtraction cannot wrap, since at least 4 bytes are buffered here.
    if (Buffered() - 4 < len)
        return false;
    *message = p + 4;
    *length = len;
    return true;
}

void NetFrameReader::Pop() {
    const uint8_t* message = nullptr;
    uint32_t length = 0;
    if (Next(&message, &length))
        m_head += 4 + static_cast<size_t>(length);
    if (m_head == m_bytes.size()) {
        m_bytes.clear();
        m_head = 0;
    }
}

void NetAppendFrame(std::vector<uint8_t>& out, const uint8_t* message, uint32_t length) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(length >> shift));
    out.insert(out.end(), message, message + length);
}

}  // namespace kvplat
