#include "common/LzPacker.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <new>

namespace {

// Inputs below this size are always stored: the header and one word of tokens would not be
// shorter.
constexpr uint32_t kMinPackedInput = 16;
// Back-references reach at most this many positions back (distances 0..509).
constexpr int32_t kWindow = 510;
// Readers take the size of the packed form from the low 30 bits of the header.
constexpr uint32_t kSizeMask = 0x3FFFFFFF;

// The image's words are little-endian, as the machine's are.
static_assert(std::endian::native == std::endian::little);

template <class Word> Word LoadLE(const uint8_t* p) {
    Word v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
uint32_t LoadLE32(const uint8_t* p) { return LoadLE<uint32_t>(p); }
uint64_t LoadLE64(const uint8_t* p) { return LoadLE<uint64_t>(p); }
void StoreLE32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

LzStatus WriteStored(const uint8_t* src, uint8_t* dst, uint32_t n, uint32_t* packedSize) {
    StoreLE32(dst, static_cast<uint32_t>(-static_cast<int32_t>(n)));
    if (n != 0)
        std::memmove(dst + 4, src, n);
    *packedSize = n + 4;
    return LzStatus::Ok;
}

// The dictionary of one pack. Positions enter in ascending order, so the last 510 entered
// form a sliding window, and a candidate is in the dictionary exactly while it is at most 510
// positions back: that is what unlinking the oldest of 510 ring nodes gives.
//
// head holds the newest position of each two-byte value (first byte in the low half). The
// newest candidate is the match unless an older one is strictly longer, and a longer one
// shares three bytes with the current position, so the older candidates are walked on chains
// of a hash of the first three bytes: head3 holds the newest position of each hash and prev3,
// indexed by position modulo 1024, the next older one. The match found is the same as on the
// two-byte chain, with far fewer candidates in data full of repeated pairs such as zero words.
// Positions whose three bytes are equal stay off those chains: the run test takes every such
// position, so none is ever searched for, and a hash collision with one could only bring in a
// candidate of length 2, which never beats the newest.
constexpr unsigned kHash3Bits = 12;
struct PackTables {
    int32_t head[65536];
    int32_t head3[1u << kHash3Bits];
    int32_t prev3[1024];
};
constexpr int32_t kNoPosition = -0x40000000;

// Output in whole 32-bit words through one accumulator, least significant bit first. Once
// the words written (header included) reach the input's size, packing has not paid: nothing
// more is written and Lost() tells the packer to write the stored form instead. The final
// word is not held against that limit.
class BitWriter {
public:
    BitWriter(uint8_t* dst, uint32_t limit) : m_dst(dst), m_limit(limit) {}

    void Put(uint32_t value, unsigned width) {
        m_acc |= static_cast<uint64_t>(value) << m_fill;
        m_fill += width;
        if (m_fill >= 32) {
            if (m_size < m_limit)
                StoreLE32(m_dst + m_size, static_cast<uint32_t>(m_acc));
            m_size += 4;
            m_acc >>= 32;
            m_fill -= 32;
        }
    }
    // The word that holds the last bits, written even when it holds none.
    void Finish() {
        StoreLE32(m_dst + m_size, static_cast<uint32_t>(m_acc));
        m_size += 4;
    }
    bool Lost() const { return m_size >= m_limit; }
    uint32_t Size() const { return m_size; }

private:
    uint8_t* m_dst;
    uint32_t m_limit;
    uint32_t m_size = 0;
    uint64_t m_acc = 0;
    unsigned m_fill = 0;
};

void PutLiteral(BitWriter& out, uint8_t byte) { out.Put(static_cast<uint32_t>(byte) << 1, 9); }

// A back-reference: flag 1, the distance class k, k + 1 extra bits, then the length from 2 in
// fields that widen by one bit each time one is all ones.
void PutMatch(BitWriter& out, uint32_t distance, uint32_t length) {
    const unsigned k = static_cast<unsigned>(std::bit_width(distance + 2)) - 2;
    const uint32_t base = (2u << k) - 2;
    out.Put(1u | (k << 1) | ((distance - base) << 4), k + 5);
    uint32_t rest = length - 2;
    unsigned width = 2;
    while (rest >= (1u << width) - 1) {
        out.Put((1u << width) - 1, width);
        rest -= (1u << width) - 1;
        ++width;
    }
    out.Put(rest, width);
}

// Length of the common run of a and b from index from on, at most limit.
uint32_t CommonLength(const uint8_t* a, const uint8_t* b, uint32_t from, uint32_t limit) {
    uint32_t len = from;
    while (len + 8 <= limit) {
        const uint64_t diff = LoadLE64(a + len) ^ LoadLE64(b + len);
        if (diff != 0)
            return len + static_cast<uint32_t>(std::countr_zero(diff) >> 3);
        len += 8;
    }
    while (len < limit && a[len] == b[len])
        ++len;
    return len;
}

class Packer {
public:
    Packer(const uint8_t* src, uint32_t n, PackTables& tables, BitWriter& out)
        : m_src(src), m_n(n), m_tables(tables), m_out(out) {
        std::fill(std::begin(tables.head), std::end(tables.head), kNoPosition);
        std::fill(std::begin(tables.head3), std::end(tables.head3), kNoPosition);
    }

    void Run() {
        m_out.Put(m_n, 32);
        PutLiteral(m_out, m_src[0]);
        Enter(0);
        uint32_t p = 1;
        while (p < m_n - 1 && !m_out.Lost())
            p = Token(p);
        if (p == m_n - 1)
            PutLiteral(m_out, m_src[p]);
    }

private:
    uint32_t Key(uint32_t p) const { return m_src[p] | (static_cast<uint32_t>(m_src[p + 1]) << 8); }

    uint32_t Hash3(uint32_t p) const {
        const uint32_t v = Key(p) | (static_cast<uint32_t>(m_src[p + 2]) << 16);
        return (v * 2654435761u) >> (32 - kHash3Bits);
    }

    // Enters position p, below n - 1 (the last byte starts no two-byte value).
    void Enter(uint32_t p) {
        PackTables& t = m_tables;
        t.head[Key(p)] = static_cast<int32_t>(p);
        if (p + 2 < m_n && (m_src[p] != m_src[p + 1] || m_src[p] != m_src[p + 2])) {
            const uint32_t h = Hash3(p);
            t.prev3[p & 1023] = t.head3[h];
            t.head3[h] = static_cast<int32_t>(p);
        }
    }
    void EnterRange(uint32_t from, uint32_t to) {
        if (to > m_n - 1)
            to = m_n - 1;
        for (uint32_t p = from; p < to; ++p)
            Enter(p);
    }

    // Writes the token at p (p < n - 1), enters the positions it covers and returns the
    // position after them.
    uint32_t Token(uint32_t p) {
        const uint8_t* src = m_src;
        const uint8_t byte = src[p];
        // A run of at least three equal bytes: the first as a literal, the rest as a copy of the
        // byte before.
        if (src[p + 1] == byte) {
            uint32_t m = 1;
            while (p + m + 1 < m_n && src[p + m + 1] == byte)
                ++m;
            if (m >= 2) {
                PutLiteral(m_out, byte);
                Enter(p);
                PutMatch(m_out, 0, m);
                // Inside the run every position has the two bytes b b and stays off the
                // three-byte chains; the last of them gives the newest, then the run's end.
                EnterRange(p + m - 1, p + 1 + m);
                return p + 1 + m;
            }
        }
        // The longest match among the positions in the window that start with the same two
        // bytes, newest first; an older one is taken only when strictly longer, and one that
        // reaches the end of the input ends the search.
        const int32_t oldest = static_cast<int32_t>(p) - kWindow;
        const int32_t newest = m_tables.head[Key(p)];
        if (newest < oldest) {
            PutLiteral(m_out, byte);
            Enter(p);
            return p + 1;
        }
        const uint32_t limit = m_n - p;
        uint32_t best = CommonLength(src + newest, src + p, 2, limit);
        int32_t bestPos = newest;
        if (best < limit) {
            // limit >= 3 here, so p has a three-byte value. A hash collision only brings in a
            // candidate whose true length is measured from its first byte.
            const int32_t* prev3 = m_tables.prev3;
            for (int32_t q = m_tables.head3[Hash3(p)]; q >= oldest; q = prev3[q & 1023]) {
                // A longer match must agree at the best length's end.
                if (src[q + best] != src[p + best])
                    continue;
                const uint32_t len = CommonLength(src + q, src + p, 0, limit);
                if (len > best) {
                    best = len;
                    bestPos = q;
                    if (len == limit)
                        break;
                }
            }
        }
        PutMatch(m_out, p - static_cast<uint32_t>(bestPos) - 1, best);
        EnterRange(p, p + best);
        return p + best;
    }

    const uint8_t* m_src;
    uint32_t m_n;
    PackTables& m_tables;
    BitWriter& m_out;
};

// Bits of the packed body, least significant first. The buffer is refilled up to the end of
// the input and no further, so a field that needs bits past the end is refused.
class BitReader {
public:
    BitReader(const uint8_t* src, size_t len) : m_pos(src), m_end(src + len) {}

    // True when width (at most 56) more bits are there to read.
    bool Fill(unsigned width) {
        if (m_count >= width)
            return true;
        if (m_end - m_pos >= 8) {
            m_buf |= LoadLE64(m_pos) << m_count;
            m_pos += (63 - m_count) >> 3;
            m_count |= 56;
            return true;
        }
        while (m_count <= 56 && m_pos < m_end) {
            m_buf |= static_cast<uint64_t>(*m_pos++) << m_count;
            m_count += 8;
        }
        return m_count >= width;
    }
    uint32_t Peek(unsigned width) const {
        return static_cast<uint32_t>(m_buf & ((uint64_t{1} << width) - 1));
    }
    void Skip(unsigned width) {
        m_buf >>= width;
        m_count -= width;
    }
    bool Take(unsigned width, uint32_t* value) {
        if (!Fill(width))
            return false;
        *value = Peek(width);
        Skip(width);
        return true;
    }

private:
    const uint8_t* m_pos;
    const uint8_t* m_end;
    uint64_t m_buf = 0;
    unsigned m_count = 0;
};

// Copies length bytes from distance + 1 bytes back, byte by byte in effect, so that a short
// distance repeats the bytes just written. out + length is at most size, the destination's
// size; where 8 bytes more fit, whole 8-byte pieces are copied and the last may write up to 7
// bytes beyond the copy, which the following tokens overwrite.
void CopyBack(uint8_t* dst, uint32_t out, uint32_t size, uint32_t distance, uint32_t length) {
    uint8_t* to = dst + out;
    const uint8_t* from = to - distance - 1;
    if (distance >= 7 && size - out - length >= 8) {
        for (uint32_t i = 0; i < length; i += 8)
            std::memcpy(to + i, from + i, 8);
    } else if (distance == 0 && length >= 32) {
        std::memset(to, *from, length);
    } else {
        for (uint32_t i = 0; i < length; ++i)
            to[i] = from[i];
    }
}

LzStatus UnpackBits(const uint8_t* body, size_t bodyLen, uint8_t* dst, uint32_t size) {
    BitReader in(body, bodyLen);
    uint32_t out = 0;
    while (out < size) {
        // Every field of a token up to its first length field fits into 14 bits; near the
        // end of the input the token is checked field by field.
        if (!in.Fill(14)) {
            if (!in.Fill(1) || !in.Fill(in.Peek(1) == 0 ? 9 : 4) ||
                (in.Peek(1) != 0 && !in.Fill(4 + (in.Peek(4) >> 1) + 1 + 2)))
                return LzStatus::ShortInput;
        }
        const uint32_t head = in.Peek(4);
        if ((head & 1) == 0) {
            dst[out++] = static_cast<uint8_t>(in.Peek(9) >> 1);
            in.Skip(9);
            continue;
        }
        const unsigned k = head >> 1;
        in.Skip(4);
        const uint32_t distance = (2u << k) - 2 + in.Peek(k + 1);
        in.Skip(k + 1);
        if (distance >= out)
            return LzStatus::DistanceBeforeStart;
        // The length grows with every field, so it fails as soon as it passes what is left;
        // that also keeps the field width below 31.
        const uint32_t left = size - out;
        uint32_t v = in.Peek(2);
        in.Skip(2);
        uint32_t length = 2 + v;
        for (unsigned width = 3; v == (1u << (width - 1)) - 1; ++width) {
            if (length > left)
                return LzStatus::PastSize;
            if (!in.Take(width, &v))
                return LzStatus::ShortInput;
            if (static_cast<uint64_t>(length) + v > left)
                return LzStatus::PastSize;
            length += v;
        }
        if (length > left)
            return LzStatus::PastSize;
        CopyBack(dst, out, size, distance, length);
        out += length;
    }
    return LzStatus::Ok;
}

}  // namespace

const char* LzStatusText(LzStatus status) {
    switch (status) {
    case LzStatus::Ok: return "no error";
    case LzStatus::OutOfMemory: return "out of memory for the packer";
    case LzStatus::TooLarge: return "image larger than the packer accepts";
    case LzStatus::DestinationTooSmall: return "destination too small";
    case LzStatus::ShortInput: return "packed image cut short";
    case LzStatus::DistanceBeforeStart: return "back-reference before the start of the image";
    case LzStatus::PastSize: return "packed data runs past the size in its header";
    case LzStatus::StoredSizeMismatch: return "stored image length disagrees with its header";
    }
    return "unknown packer error";
}

LzStatus LzUnpackedSize(const uint8_t* src, size_t srcLen, uint32_t* size) {
    *size = 0;
    if (srcLen < 4)
        return LzStatus::ShortInput;
    const int32_t h = static_cast<int32_t>(LoadLE32(src));
    const uint64_t n =
        h > 0 ? static_cast<uint32_t>(h) & kSizeMask : static_cast<uint64_t>(-static_cast<int64_t>(h));
    if (n > kLzMaxImageSize)
        return LzStatus::TooLarge;
    *size = static_cast<uint32_t>(n);
    return LzStatus::Ok;
}

LzStatus CLzPacker::Pack(const uint8_t* src, uint8_t* dst, uint32_t size, size_t dstCapacity,
                         uint32_t* packedSize) {
    *packedSize = 0;
    if (size > kLzMaxImageSize)
        return LzStatus::TooLarge;
    if (dstCapacity < LzPackCapacity(size))
        return LzStatus::DestinationTooSmall;
    if (size < kMinPackedInput)
        return WriteStored(src, dst, size, packedSize);
    void* memory = AllocateTables(sizeof(PackTables));
    if (memory == nullptr)
        return LzStatus::OutOfMemory;
    PackTables* tables = new (memory) PackTables;
    BitWriter out(dst, size);
    Packer(src, size, *tables, out).Run();
    FreeTables(memory);
    if (out.Lost())
        return WriteStored(src, dst, size, packedSize);
    out.Finish();
    *packedSize = out.Size();
    return LzStatus::Ok;
}

LzStatus CLzPacker::Unpack(const uint8_t* src, size_t srcLen, uint8_t* dst, size_t dstCapacity,
                           uint32_t* produced) {
    *produced = 0;
    if (srcLen < 4)
        return LzStatus::ShortInput;
    const int32_t h = static_cast<int32_t>(LoadLE32(src));
    if (h <= 0) {
        const uint64_t n = static_cast<uint64_t>(-static_cast<int64_t>(h));
        if (srcLen - 4 != n)
            return LzStatus::StoredSizeMismatch;
        if (dstCapacity < n)
            return LzStatus::DestinationTooSmall;
        if (n != 0)
            std::memcpy(dst, src + 4, n);
        *produced = static_cast<uint32_t>(n);
        return LzStatus::Ok;
    }
    const uint32_t size = static_cast<uint32_t>(h) & kSizeMask;
    if (dstCapacity < size)
        return LzStatus::DestinationTooSmall;
    const LzStatus status = UnpackBits(src + 4, srcLen - 4, dst, size);
    if (status == LzStatus::Ok)
        *produced = size;
    return status;
}

void* CLzPacker::AllocateTables(size_t bytes) { return ::operator new(bytes, std::nothrow); }

void CLzPacker::FreeTables(void* tables) { ::operator delete(tables); }

LzStatus LzUnpackImage(const uint8_t* src, size_t srcLen, std::vector<uint8_t>* image) {
    image->clear();
    uint32_t size = 0;
    LzStatus status = LzUnpackedSize(src, srcLen, &size);
    if (status != LzStatus::Ok)
        return status;
    try {
        image->assign(size, 0);
    } catch (const std::bad_alloc&) {
        *image = {};
        return LzStatus::OutOfMemory;
    }
    uint32_t produced = 0;
    status = CLzPacker().Unpack(src, srcLen, image->data(), image->size(), &produced);
    if (status != LzStatus::Ok) {
        *image = {};
        return status;
    }
    image->resize(produced);
    return LzStatus::Ok;
}
