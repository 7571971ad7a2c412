#include "townview/LetWriter.h"

#include <cstring>

#include "townview/IsoFootprint.h"

namespace {

constexpr uint32_t kMaxFootprintSide = 16;

void PutParams(std::vector<uint8_t>& out, const std::vector<uint32_t>& params) {
    LetPutU32(out, static_cast<uint32_t>(params.size()));
    for (uint32_t value : params)
        LetPutU32(out, value);
}

}  // namespace

void LetPutU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void LetPutRect(std::vector<uint8_t>& out, const LetRect& r) {
    LetPutU32(out, r.x);
    LetPutU32(out, r.y);
    LetPutU32(out, r.w);
    LetPutU32(out, r.h);
}

void LetPutName(std::vector<uint8_t>& out, const std::string& name) {
    if (name.empty()) {
        LetPutU32(out, 0);
        return;
    }
    LetPutU32(out, static_cast<uint32_t>(name.size() + 1));
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(0);
}

bool ReadLetFrameSet(LetCursor& c, LetFrameSet& set) {
    const uint32_t p = c.ReadU32();
    if (!c.Fits(p, 4))
        return false;
    set.params.resize(p);
    for (auto& value : set.params)
        value = c.ReadU32();
    set.x = c.ReadI32();
    set.y = c.ReadI32();
    const uint32_t f = c.ReadU32();
    if (!c.Fits(f, 16))
        return false;
    set.frames.resize(f);
    for (auto& frame : set.frames)
        frame = c.ReadRect();
    const uint32_t length = c.ReadU32();
    if (length > 0) {
        if (!c.Fits(uint64_t(length) + 4, 1))
            return false;
        set.texture = c.ReadName(length);
        set.colourKey = c.ReadU32();
    }
    return !c.Failed();
}

std::vector<LetRect> LetStripRects(const LetRect& picture, uint32_t fw, uint32_t fh) {
    std::vector<LetRect> strips;
    for (const IsoRect& r : IsoStrips(fw, fh, static_cast<int32_t>(picture.h)))
        strips.push_back({picture.x + static_cast<uint32_t>(r.x), picture.y + static_cast<uint32_t>(r.y),
                          static_cast<uint32_t>(r.w), static_cast<uint32_t>(r.h)});
    return strips;
}

void AppendLetFrameSet(std::vector<uint8_t>& out, const LetFrameSet& set) {
    PutParams(out, set.params);
    LetPutU32(out, static_cast<uint32_t>(set.x));
    LetPutU32(out, static_cast<uint32_t>(set.y));
    LetPutU32(out, static_cast<uint32_t>(set.frames.size()));
    for (const LetRect& frame : set.frames)
        LetPutRect(out, frame);
    LetPutName(out, set.texture);
    if (!set.texture.empty())
        LetPutU32(out, set.colourKey);
}

std::vector<uint8_t> WriteLetFile(const LetFile& file) {
    std::vector<uint8_t> out;
    out.push_back(0);
    out.push_back('R');
    out.push_back(static_cast<uint8_t>(file.id));
    out.push_back(static_cast<uint8_t>(file.id >> 8));
    LetPutU32(out, file.category);
    LetPutU32(out, file.colourKey);
    LetPutRect(out, file.picture);
    LetPutU32(out, file.fw);
    LetPutU32(out, file.fh);
    PutParams(out, file.params);
    for (const LetRect& strip : file.strips)
        LetPutRect(out, strip);
    LetPutName(out, file.texture);
    LetPutU32(out, static_cast<uint32_t>(file.records.size()));
    for (const LetRecord& record : file.records) {
        LetPutU32(out, record.type);
        AppendLetFrameSet(out, record.set);
    }
    return out;
}

// ---- the cursor ----

uint8_t LetCursor::ReadU8() {
    if (m_failed || Remaining() < 1) {
        m_failed = true;
        return 0;
    }
    return m_data[m_pos++];
}

uint16_t LetCursor::ReadU16() {
    if (m_failed || Remaining() < 2) {
        m_failed = true;
        return 0;
    }
    const uint16_t value = static_cast<uint16_t>(m_data[m_pos] | (m_data[m_pos + 1] << 8));
    m_pos += 2;
    return value;
}

uint32_t LetCursor::ReadU32() {
    if (m_failed || Remaining() < 4) {
        m_failed = true;
        return 0;
    }
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= uint32_t(m_data[m_pos + i]) << (8 * i);
    m_pos += 4;
    return value;
}

LetRect LetCursor::ReadRect() {
    LetRect r;
    r.x = ReadU32();
    r.y = ReadU32();
    r.w = ReadU32();
    r.h = ReadU32();
    return r;
}

std::string LetCursor::ReadName(uint32_t length) {
    if (m_failed || Remaining() < length) {
        m_failed = true;
        return {};
    }
    const char* start = reinterpret_cast<const char*>(m_data + m_pos);
    const void* nul = std::memchr(start, 0, length);
    const size_t used = nul ? static_cast<size_t>(static_cast<const char*>(nul) - start) : length;
    m_pos += length;
    return std::string(start, used);
}

bool LetCursor::Skip(uint64_t n) {
    if (m_failed || Remaining() < n) {
        m_failed = true;
        return false;
    }
    m_pos += static_cast<size_t>(n);
    return true;
}

bool LetCursor::Fits(uint64_t count, uint64_t itemSize) {
    if (m_failed)
        return false;
    // count is at most 2^32 and itemSize small, so the product does not overflow.
    if (count * itemSize > Remaining())
        m_failed = true;
    return !m_failed;
}

bool SkipLetFrameSet(LetCursor& c) {
    const uint32_t p = c.ReadU32();
    if (!c.Skip(uint64_t(p) * 4))
        return false;
    c.Skip(8);
    const uint32_t f = c.ReadU32();
    if (!c.Skip(uint64_t(f) * 16))
        return false;
    const uint32_t length = c.ReadU32();
    if (length > 0)
        c.Skip(uint64_t(length) + 4);
    return !c.Failed();
}

bool ParseLetFile(const uint8_t* data, size_t size, LetFile& file) {
    LetCursor c(data, size);
    LetFile out;
    if (c.ReadU8() != 0 || c.ReadU8() != 'R')
        return false;
    out.id = c.ReadU16();
    out.category = c.ReadU32();
    out.colourKey = c.ReadU32();
    out.picture = c.ReadRect();
    out.fw = c.ReadU32();
    out.fh = c.ReadU32();
    if (c.Failed() || out.fw == 0 || out.fh == 0 || out.fw > kMaxFootprintSide || out.fh > kMaxFootprintSide)
        return false;
    const uint32_t n = c.ReadU32();
    if (!c.Fits(n, 4))
        return false;
    out.params.resize(n);
    for (auto& value : out.params)
        value = c.ReadU32();
    out.strips.resize(out.fw + out.fh - 1);
    for (auto& strip : out.strips)
        strip = c.ReadRect();
    const uint32_t length = c.ReadU32();
    if (!c.Fits(length, 1))
        return false;
    out.texture = c.ReadName(length);
    const uint32_t r = c.ReadU32();
    // A record is at least its type, three counts and an offset.
    if (!c.Fits(r, 24))
        return false;
    out.records.resize(r);
    for (auto& record : out.records) {
        record.type = c.ReadU32();
        if (!ReadLetFrameSet(c, record.set))
            return false;
    }
    if (c.Failed())
        return false;
    file = std::move(out);
    return true;
}
