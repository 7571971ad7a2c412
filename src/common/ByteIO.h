#pragma once
// Bounds-checked little-endian readers and writers for every binary format of the game
// (save games, packed files, network blocks). A reader that runs past its end sets a
// sticky error flag and returns zeros from then on; callers check Ok() once at the end
// and validate every index they read before use.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class ByteReader {
public:
    ByteReader() = default;
    ByteReader(const void* data, size_t size) : m_data(static_cast<const uint8_t*>(data)), m_size(size) {}
    explicit ByteReader(const std::vector<uint8_t>& v) : ByteReader(v.data(), v.size()) {}

    bool Ok() const { return !m_failed; }
    bool Failed() const { return m_failed; }
    void Fail() { m_failed = true; }
    // Fails with what was wrong; the first reason given stays.
    void Fail(const char* why) {
        if (!m_failed && !m_why)
            m_why = why;
        m_failed = true;
    }
    // Why the reader failed when a check gave a reason (null for running past the end).
    const char* Why() const { return m_why; }
    size_t Pos() const { return m_pos; }
    size_t Size() const { return m_size; }
    size_t Remaining() const { return m_failed ? 0 : m_size - m_pos; }
    const uint8_t* Data() const { return m_data; }
    // True when n more bytes can be read; sets the error flag otherwise.
    bool Need(size_t n) {
        if (m_failed || n > m_size - m_pos) {
            m_failed = true;
            return false;
        }
        return true;
    }
    // Fails unless count records of recordSize bytes each fit into what is left.
    bool NeedRecords(uint64_t count, uint64_t recordSize) {
        if (m_failed || (recordSize != 0 && count > (m_size - m_pos) / recordSize)) {
            m_failed = true;
            return false;
        }
        return true;
    }

    uint8_t U8() { return Need(1) ? m_data[m_pos++] : 0; }
    int8_t I8() { return static_cast<int8_t>(U8()); }
    uint16_t U16() {
        if (!Need(2))
            return 0;
        uint16_t v = static_cast<uint16_t>(m_data[m_pos] | (m_data[m_pos + 1] << 8));
        m_pos += 2;
        return v;
    }
    int16_t I16() { return static_cast<int16_t>(U16()); }
    uint32_t U32() {
        if (!Need(4))
            return 0;
        uint32_t v = static_cast<uint32_t>(m_data[m_pos]) | (static_cast<uint32_t>(m_data[m_pos + 1]) << 8) |
                     (static_cast<uint32_t>(m_data[m_pos + 2]) << 16) |
                     (static_cast<uint32_t>(m_data[m_pos + 3]) << 24);
        m_pos += 4;
        return v;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32() {
        uint32_t bits = U32();
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    uint16_t U16BE() {
        if (!Need(2))
            return 0;
        uint16_t v = static_cast<uint16_t>((m_data[m_pos] << 8) | m_data[m_pos + 1]);
        m_pos += 2;
        return v;
    }
    uint32_t U32BE() {
        if (!Need(4))
            return 0;
        uint32_t v =
            (static_cast<uint32_t>(m_data[m_pos]) << 24) | (static_cast<uint32_t>(m_data[m_pos + 1]) << 16) |
            (static_cast<uint32_t>(m_data[m_pos + 2]) << 8) | static_cast<uint32_t>(m_data[m_pos + 3]);
        m_pos += 4;
        return v;
    }
    bool Bytes(void* dst, size_t n) {
        if (!Need(n)) {
            if (dst && n)
                std::memset(dst, 0, n);
            return false;
        }
        if (n)
            std::memcpy(dst, m_data + m_pos, n);
        m_pos += n;
        return true;
    }
    bool Skip(size_t n) {
        if (!Need(n))
            return false;
        m_pos += n;
        return true;
    }
    bool Seek(size_t pos) {
        if (m_failed || pos > m_size) {
            m_failed = true;
            return false;
        }
        m_pos = pos;
        return true;
    }
    // Reads a fixed-size text field (zero-padded) into a string, stopping at the first zero.
    std::string FixedString(size_t n) {
        std::string s;
        if (!Need(n))
            return s;
        const char* p = reinterpret_cast<const char*>(m_data + m_pos);
        s.assign(p, strnlen(p, n));
        m_pos += n;
        return s;
    }

private:
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    size_t m_pos = 0;
    const char* m_why = nullptr;
    bool m_failed = false;
};

class ByteWriter {
public:
    ByteWriter() = default;
    explicit ByteWriter(std::vector<uint8_t>& out) : m_out(&out) {}
    ByteWriter(const ByteWriter&) = delete;
    ByteWriter& operator=(const ByteWriter&) = delete;

    std::vector<uint8_t>& Buffer() { return *m_out; }
    const std::vector<uint8_t>& Buffer() const { return *m_out; }
    size_t Pos() const { return m_out->size(); }

    void U8(uint8_t v) { m_out->push_back(v); }
    void I8(int8_t v) { U8(static_cast<uint8_t>(v)); }
    void U16(uint16_t v) {
        m_out->push_back(static_cast<uint8_t>(v));
        m_out->push_back(static_cast<uint8_t>(v >> 8));
    }
    void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            m_out->push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F32(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        U32(bits);
    }
    void U16BE(uint16_t v) {
        m_out->push_back(static_cast<uint8_t>(v >> 8));
        m_out->push_back(static_cast<uint8_t>(v));
    }
    void U32BE(uint32_t v) {
        for (int i = 3; i >= 0; --i)
            m_out->push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void Bytes(const void* src, size_t n) {
        const uint8_t* p = static_cast<const uint8_t*>(src);
        m_out->insert(m_out->end(), p, p + n);
    }
    void Zeros(size_t n) { m_out->insert(m_out->end(), n, 0); }
    // Writes a text into a fixed-size zero-padded field (cut when longer).
    void FixedString(const std::string& s, size_t n) {
        size_t k = s.size() < n ? s.size() : n;
        Bytes(s.data(), k);
        Zeros(n - k);
    }
    // Overwrites a u32 already written at pos (section sizes known only afterwards).
    void PatchU32(size_t pos, uint32_t v) {
        if (pos + 4 > m_out->size())
            return;
        for (int i = 0; i < 4; ++i)
            (*m_out)[pos + i] = static_cast<uint8_t>(v >> (8 * i));
    }

private:
    std::vector<uint8_t> m_own;
    std::vector<uint8_t>* m_out = &m_own;
};
