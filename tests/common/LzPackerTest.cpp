// The LZ packer: exact images for small inputs worked out by hand, the token choices (runs,
// the 510-byte window, newest of equal candidates), the stored and empty forms, round trips,
// and damaged images that fail without touching memory outside the buffers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/LzPacker.h"
#include "kvdriver/DemoImage.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Word(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

Bytes FromText(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes RandomBytes(size_t n, uint32_t seed, int alphabet = 256) {
    std::mt19937 gen(seed);
    Bytes b(n);
    for (uint8_t& x : b)
        x = static_cast<uint8_t>(gen() % alphabet);
    return b;
}

Bytes Pack(const Bytes& src) {
    CLzPacker packer;
    Bytes dst(LzPackCapacity(static_cast<uint32_t>(src.size())));
    uint32_t packed = 0;
    EXPECT_EQ(packer.Pack(src.data(), dst.data(), static_cast<uint32_t>(src.size()), dst.size(), &packed),
              LzStatus::Ok);
    dst.resize(packed);
    return dst;
}

// Unpacks into a destination of exactly the size the header gives.
LzStatus Unpack(const Bytes& image, Bytes* out) {
    uint32_t size = 0;
    LzStatus status = LzUnpackedSize(image.data(), image.size(), &size);
    if (status != LzStatus::Ok)
        return status;
    out->assign(size, 0);
    uint32_t produced = 0;
    CLzPacker packer;
    status = packer.Unpack(image.data(), image.size(), out->data(), out->size(), &produced);
    EXPECT_EQ(produced, status == LzStatus::Ok ? size : 0u);
    return status;
}

int32_t Header(const Bytes& image) {
    uint32_t h = 0;
    std::memcpy(&h, image.data(), 4);
    return static_cast<int32_t>(h);
}

// The tokens of a packed image, read with the format's rules one bit at a time.
struct Token {
    bool match;
    uint32_t value;  // the byte of a literal, the distance of a match
    uint32_t length;
    bool operator==(const Token&) const = default;
};
Token Lit(uint8_t b) { return {false, b, 1}; }
Token Match(uint32_t distance, uint32_t length) { return {true, distance, length}; }

std::vector<Token> Tokens(const Bytes& image) {
    std::vector<Token> tokens;
    size_t bit = 32;
    auto take = [&](unsigned width) {
        uint32_t v = 0;
        for (unsigned i = 0; i < width; ++i, ++bit)
            v |= static_cast<uint32_t>((image.at(bit / 8) >> (bit % 8)) & 1) << i;
        return v;
    };
    const int32_t h = Header(image);
    for (uint32_t produced = 0; h > 0 && produced < static_cast<uint32_t>(h);) {
        if (take(1) == 0) {
            tokens.push_back(Lit(static_cast<uint8_t>(take(8))));
            ++produced;
            continue;
        }
        const unsigned k = take(3);
        const uint32_t distance = (2u << k) - 2 + take(k + 1);
        uint32_t length = 2;
        for (unsigned w = 2;; ++w) {
            const uint32_t v = take(w);
            length += v;
            if (v != (1u << w) - 1)
                break;
        }
        tokens.push_back(Match(distance, length));
        produced += length;
    }
    return tokens;
}

// --- exact images ---

struct GoldenCase {
    const char* name;
    Bytes input;
    Bytes image;
};

class LzGoldenTest : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(LzGoldenTest, PacksToTheImageWorkedOutByHandAndBack) {
    const GoldenCase& c = GetParam();
    EXPECT_EQ(Pack(c.input), c.image);
    Bytes out;
    ASSERT_EQ(Unpack(c.image, &out), LzStatus::Ok);
    EXPECT_EQ(out, c.input);
}

Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

INSTANTIATE_TEST_SUITE_P(
    Images, LzGoldenTest,
    ::testing::Values(
        // Empty: a header of 0 and nothing else.
        GoldenCase{"Empty", {}, {0, 0, 0, 0}},
        // Below 16 bytes: stored, header -15.
        GoldenCase{"FifteenStored", FromText("ABCDEFGHIJKLMNO"),
                   Concat({0xF1, 0xFF, 0xFF, 0xFF}, FromText("ABCDEFGHIJKLMNO"))},
        // 16 x 'a': literal 'a' (0xC2 in 9 bits), the run's literal 'a', then flag 1, class 0,
        // extra 0 and length 14 as 11 / 111 / 0010: exactly 32 bits, so the final word is empty.
        GoldenCase{
            "SixteenEqualFillOneWord", Bytes(16, 'a'), {0x10, 0, 0, 0, 0xC2, 0x84, 0x85, 0x2F, 0, 0, 0, 0}},
        // "abc" x 6: three literals, then at 3 the match to 0 (distance 2: class 1, extra 00)
        // of length 15 (11 / 111 / 0011), 42 bits in all.
        GoldenCase{"RepeatToTheEnd",
                   FromText("abcabcabcabcabcabc"),
                   {0x12, 0, 0, 0, 0xC2, 0x88, 0x19, 0x1B, 0xFE, 0, 0, 0}},
        // The same with an 'X' after: the match stops before it, and the last byte, which
        // starts no two-byte value, follows as a literal (0xB0 from bit 42).
        GoldenCase{"LastByteLiteral",
                   FromText("abcabcabcabcabcabcX"),
                   {0x13, 0, 0, 0, 0xC2, 0x88, 0x19, 0x1B, 0xFE, 0xC0, 0x02, 0}}),
    [](const auto& p) { return std::string(p.param.name); });

// --- token choices ---

// Bytes from 'a'..'p' with no run of three equal bytes, so neither 'Q' nor 'Z' occurs.
Bytes Filler(size_t n, uint32_t seed) {
    Bytes b = RandomBytes(n, seed, 16);
    for (size_t i = 0; i < n; ++i) {
        b[i] = static_cast<uint8_t>('a' + b[i]);
        if (i >= 2 && b[i] == b[i - 1] && b[i] == b[i - 2])
            b[i] = static_cast<uint8_t>('a' + (b[i] - 'a' + 1) % 16);
    }
    return b;
}

// The token that starts at byte offset at.
Token TokenAt(const Bytes& image, size_t at) {
    size_t pos = 0;
    for (const Token& t : Tokens(image)) {
        if (pos == at)
            return t;
        pos += t.length;
    }
    ADD_FAILURE() << "no token starts at " << at;
    return {};
}

TEST(LzTokens, EqualBytesAreTwoLiteralsAndOneRunCopy) {
    const Bytes image = Pack(Bytes(1000, 0x5A));
    EXPECT_EQ(Tokens(image), (std::vector<Token>{Lit(0x5A), Lit(0x5A), Match(0, 998)}));
}

TEST(LzTokens, WindowReachesExactly510PositionsBack) {
    // "QZ" at 0 and again 510 or 511 bytes later, then a byte that ends the repeat.
    for (size_t gap : {508u, 509u}) {
        const Bytes input = Concat(Concat(FromText("QZ"), Filler(gap, 3)), FromText("QZ!"));
        const size_t at = 2 + gap;
        const Bytes image = Pack(input);
        ASSERT_GT(Header(image), 0);
        if (gap == 508)
            EXPECT_EQ(TokenAt(image, at), Match(509, 2));
        else
            EXPECT_EQ(TokenAt(image, at), Lit('Q'));
        Bytes out;
        ASSERT_EQ(Unpack(image, &out), LzStatus::Ok);
        EXPECT_EQ(out, input);
    }
}

TEST(LzTokens, LongestCandidateWinsAndTiesGoToTheNewest) {
    struct Case {
        const char* name;
        const char* text;
        size_t at;
        Token token;
    };
    const Case cases[] = {
        // Two candidates of length 2: the newer one, at 5 (distance 4).
        {"tie", "QZa12QZb34QZc567", 10, Match(4, 2)},
        // The older candidate, at 0, is one byte longer.
        {"older longer", "QZc12QZb34QZc567", 10, Match(9, 3)},
        // Both reach the last byte: the newer one is taken and the search ends there.
        {"to the end", "QZab.QZab...QZab", 12, Match(6, 4)},
    };
    // A run in front makes packing pay and changes none of the choices.
    const std::string run(40, 'x');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes input = FromText(run + c.text);
        const Bytes image = Pack(input);
        ASSERT_GT(Header(image), 0);
        EXPECT_EQ(TokenAt(image, run.size() + c.at), c.token);
        Bytes out;
        ASSERT_EQ(Unpack(image, &out), LzStatus::Ok);
        EXPECT_EQ(out, input);
    }
}

// The packing rules written out plainly, with the 510-node ring whose oldest node is unlinked
// for each new position, the walk over every candidate of the two-byte value and one 32-bit
// accumulator: the packer's faster search must choose the same tokens on any input.
Bytes ReferencePack(const Bytes& src) {
    const uint32_t n = static_cast<uint32_t>(src.size());
    auto stored = [&] {
        Bytes out = Word(static_cast<uint32_t>(-static_cast<int32_t>(n)));
        out.insert(out.end(), src.begin(), src.end());
        return out;
    };
    if (n < 16)
        return stored();
    constexpr uint16_t kNone = 0xFFFF;
    struct Node {
        uint32_t pos = 0;
        uint16_t older = kNone, newer = kNone;
    };
    std::vector<uint16_t> table(65536, kNone);
    std::vector<Node> ring(510);
    uint32_t entered = 0;
    auto key = [&](uint32_t p) { return src[p] | (src[p + 1] << 8); };
    auto enter = [&](uint32_t p) {
        if (p >= n - 1)
            return;
        const uint16_t k = static_cast<uint16_t>(entered++ % 510);
        Node& node = ring[k];
        if (entered > 510) {  // unlink the oldest position, which this node held
            if (node.newer == kNone)
                table[key(node.pos)] = kNone;
            else
                ring[node.newer].older = kNone;
        }
        node = {p, table[key(p)], kNone};
        if (node.older != kNone)
            ring[node.older].newer = k;
        table[key(p)] = k;
    };
    Bytes out;
    uint32_t acc = 0, fill = 0;
    bool lost = false;
    auto put = [&](uint32_t v, uint32_t w) {
        for (uint32_t i = 0; i < w; ++i) {
            acc |= ((v >> i) & 1u) << fill;
            if (++fill == 32) {
                const Bytes word = Word(acc);
                out.insert(out.end(), word.begin(), word.end());
                acc = fill = 0;
                lost = lost || out.size() >= n;
            }
        }
    };
    auto literal = [&](uint8_t b) { put(static_cast<uint32_t>(b) << 1, 9); };
    auto match = [&](uint32_t d, uint32_t len) {
        uint32_t k = 0;
        while (d > (4u << k) - 3)
            ++k;
        put(1, 1);
        put(k, 3);
        put(d - ((2u << k) - 2), k + 1);
        uint32_t rest = len - 2, w = 2;
        for (; rest >= (1u << w) - 1; ++w) {
            put((1u << w) - 1, w);
            rest -= (1u << w) - 1;
        }
        put(rest, w);
    };
    put(n, 32);
    literal(src[0]);
    enter(0);
    uint32_t p = 1;
    while (p < n - 1 && !lost) {
        uint32_t m = 1;
        if (src[p + 1] == src[p])
            while (p + m + 1 < n && src[p + m + 1] == src[p + m])
                ++m;
        if (src[p + 1] == src[p] && m >= 2) {
            literal(src[p]);
            enter(p++);
            match(0, m);
            for (uint32_t i = 0; i < m; ++i)
                enter(p++);
            continue;
        }
        uint32_t best = 0, bestPos = 0;
        for (uint16_t k = table[key(p)]; k != kNone; k = ring[k].older) {
            const uint32_t q = ring[k].pos;
            uint32_t len = 2;
            while (p + len < n && src[p + len] == src[q + len])
                ++len;
            if (len > best) {
                best = len;
                bestPos = q;
            }
            if (p + len == n)
                break;
        }
        if (best == 0) {
            literal(src[p]);
            enter(p++);
            continue;
        }
        match(p - bestPos - 1, best);
        for (uint32_t i = 0; i < best; ++i)
            enter(p++);
    }
    if (p == n - 1)
        literal(src[p]);
    if (lost)
        return stored();
    const Bytes word = Word(acc);
    out.insert(out.end(), word.begin(), word.end());
    return out;
}

// --- forms by size ---

TEST(LzForms, StoredBelowSixteenBytesAndWhenPackingDoesNotPay) {
    struct Case {
        const char* name;
        Bytes input;
        bool packed;
        size_t imageSize;
    };
    const Case cases[] = {
        {"15 equal bytes", Bytes(15, 7), false, 19},
        {"16 equal bytes", Bytes(16, 7), true, 12},
        {"16 random bytes", RandomBytes(16, 1), false, 20},
        {"1000 random bytes", RandomBytes(1000, 2), false, 1004},
        {"100000 random bytes", RandomBytes(100000, 3), false, 100004},
        // 11 literals and a match of 6: 111 bits. Only whole words of the stream count against
        // the input size; the final word does not, so the image (20 bytes) is kept although
        // it is longer than the input: it is still shorter than the stored form.
        {"final word not counted", FromText("abcdefghijkabcdef"), true, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes image = Pack(c.input);
        EXPECT_EQ(image.size(), c.imageSize);
        const int32_t n = static_cast<int32_t>(c.input.size());
        EXPECT_EQ(Header(image), c.packed ? n : -n);
        if (!c.packed) {
            EXPECT_TRUE(std::equal(c.input.begin(), c.input.end(), image.begin() + 4));
        }
        Bytes out;
        ASSERT_EQ(Unpack(image, &out), LzStatus::Ok);
        EXPECT_EQ(out, c.input);
    }
}

// --- round trips ---

Bytes Text(size_t n) {
    static const char kWords[] = "the grain ship from the north sails at dawn with salt and cloth; ";
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(kWords[(i * 7 / 5 + i / 97) % (sizeof(kWords) - 1)]);
    return b;
}

// Records of a save: mostly zero words with small counters and a few repeated fields.
Bytes Records(size_t n) {
    Bytes b(n, 0);
    std::mt19937 gen(9);
    for (size_t i = 0; i < n; i += 4)
        if (gen() % 3 == 0)
            b[i] = static_cast<uint8_t>(gen() % 40);
    return b;
}

Bytes Runs(size_t n) {
    Bytes b(n);
    std::mt19937 gen(5);
    for (size_t i = 0; i < n;) {
        const uint8_t v = static_cast<uint8_t>(gen());
        for (size_t len = 1 + gen() % 700; len > 0 && i < n; --len)
            b[i++] = v;
    }
    return b;
}

TEST(LzRoundTrip, EveryContentAndSizeComesBackUnchanged) {
    const size_t sizes[] = {1, 2, 15, 16, 17, 31, 32, 33, 509, 510, 511, 512, 4096, 70000, 300000};
    for (size_t n : sizes) {
        const std::pair<const char*, Bytes> contents[] = {
            {"zeros", Bytes(n, 0)},
            {"runs", Runs(n)},
            {"text", Text(n)},
            {"records", Records(n)},
            {"random", RandomBytes(n, static_cast<uint32_t>(n))},
            {"two letters", RandomBytes(n, 11, 2)},
        };
        for (const auto& [name, input] : contents) {
            SCOPED_TRACE(std::string(name) + " of " + std::to_string(n));
            const Bytes image = Pack(input);
            EXPECT_LE(image.size(), n + 4);
            Bytes out;
            ASSERT_EQ(Unpack(image, &out), LzStatus::Ok);
            EXPECT_EQ(out, input);
        }
    }
}

TEST(LzRoundTrip, SameImageAsThePlainRules) {
    const size_t sizes[] = {16, 17, 100, 511, 2000, 40000};
    for (size_t n : sizes) {
        const std::pair<const char*, Bytes> contents[] = {
            {"runs", Runs(n)},
            {"text", Text(n)},
            {"records", Records(n)},
            {"random", RandomBytes(n, static_cast<uint32_t>(n))},
            {"two letters", RandomBytes(n, 11, 2)},
            {"four letters", RandomBytes(n, 12, 4)},
        };
        for (const auto& [name, input] : contents) {
            SCOPED_TRACE(std::string(name) + " of " + std::to_string(n));
            EXPECT_EQ(Pack(input), ReferencePack(input));
        }
    }
    const Bytes world = DemoStateSections(1, 1300, 30);
    EXPECT_EQ(Pack(world), ReferencePack(world));
}

TEST(LzRoundTrip, WorldSectionsAfterAMonthPackSmallerAndComeBack) {
    const Bytes input = DemoStateSections(1, 1300, 30);
    ASSERT_GT(input.size(), 50000u);
    const Bytes image = Pack(input);
    EXPECT_EQ(Header(image), static_cast<int32_t>(input.size()));
    EXPECT_LT(image.size(), input.size() / 2);
    Bytes out;
    ASSERT_EQ(Unpack(image, &out), LzStatus::Ok);
    EXPECT_EQ(out, input);
}

TEST(LzRoundTrip, PacksAndUnpacksOnSeveralThreadsAtOnce) {
    std::vector<Bytes> inputs;
    std::vector<Bytes> images;
    for (uint32_t i = 0; i < 4; ++i) {
        inputs.push_back(i % 2 ? Text(200000 + i) : Records(200000 + i));
        images.push_back(Pack(inputs.back()));
    }
    std::vector<int> mismatches(inputs.size(), 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < inputs.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 5; ++round) {
                Bytes out;
                if (Pack(inputs[t]) != images[t] || Unpack(images[t], &out) != LzStatus::Ok ||
                    out != inputs[t])
                    ++mismatches[t];
            }
        });
    }
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(mismatches, std::vector<int>(inputs.size(), 0));
}

// --- damaged images ---

struct CorruptCase {
    const char* name;
    Bytes image;
    size_t capacity;
    LzStatus status;
};

class LzCorruptTest : public ::testing::TestWithParam<CorruptCase> {};

TEST_P(LzCorruptTest, FailsCleanly) {
    const CorruptCase& c = GetParam();
    // Exactly sized buffers, so that a read or write outside them shows under the sanitizers.
    const Bytes image = c.image;
    Bytes out(c.capacity, 0xEE);
    uint32_t produced = 123;
    CLzPacker packer;
    EXPECT_EQ(packer.Unpack(image.data(), image.size(), out.data(), out.size(), &produced), c.status);
    EXPECT_EQ(produced, 0u);
}

const Bytes kSixteenA = {0x10, 0, 0, 0, 0xC2, 0x84, 0x85, 0x2F, 0, 0, 0, 0};

Bytes WithHeader(Bytes image, uint32_t h) {
    std::memcpy(image.data(), Word(h).data(), 4);
    return image;
}

INSTANTIATE_TEST_SUITE_P(
    Images, LzCorruptTest,
    ::testing::Values(
        CorruptCase{"NoHeader", {0x10, 0, 0}, 16, LzStatus::ShortInput},
        CorruptCase{"NoBody", Word(16), 16, LzStatus::ShortInput},
        // The first literal's nine bits are there, the second's are not.
        CorruptCase{"CutInsideAToken", Bytes(kSixteenA.begin(), kSixteenA.begin() + 6), 16,
                    LzStatus::ShortInput},
        // A header far above what the tokens give: the reader runs out.
        CorruptCase{"HeaderTooLarge", WithHeader(kSixteenA, 1000), 1000, LzStatus::ShortInput},
        // A header below what the tokens give: the run's copy passes it.
        CorruptCase{"HeaderTooSmall", WithHeader(kSixteenA, 10), 10, LzStatus::PastSize},
        // A copy before any byte is produced: flag 1, class 0, extra 0, length 2.
        CorruptCase{"CopyBeforeStart", Concat(Word(4), Word(0x1)), 4, LzStatus::DistanceBeforeStart},
        // One literal, then distance 1 (class 0, extra 1): two bytes back from the second.
        CorruptCase{"CopyOneBeforeStart", Concat(Word(4), Word(0xC2 | (0x11u << 9))), 4,
                    LzStatus::DistanceBeforeStart},
        // One literal, then a run copy of 3 where 2 bytes are left.
        CorruptCase{"CopyPastTheSize", Concat(Word(3), Word(0xC2 | (0x1u << 9) | (0x1u << 14))), 3,
                    LzStatus::PastSize},
        // A length code of ones that never ends.
        CorruptCase{"EndlessLength",
                    Concat(Concat(Word(100), Word(0xFFFFC000u | 0xC2 | (1u << 9))), Bytes(64, 0xFF)), 100,
                    LzStatus::PastSize},
        CorruptCase{"StoredLongerThanInput", Concat(Word(uint32_t(-20)), Bytes(15, 1)), 20,
                    LzStatus::StoredSizeMismatch},
        CorruptCase{"StoredShorterThanInput", Concat(Word(uint32_t(-10)), Bytes(15, 1)), 20,
                    LzStatus::StoredSizeMismatch},
        CorruptCase{"StoredMostNegative", Concat(Word(0x80000000u), Bytes(15, 1)), 20,
                    LzStatus::StoredSizeMismatch},
        CorruptCase{"EmptyWithBytesAfter", Concat(Word(0), Bytes(4, 0)), 0, LzStatus::StoredSizeMismatch},
        CorruptCase{"PackedDestinationTooSmall", kSixteenA, 15, LzStatus::DestinationTooSmall},
        CorruptCase{"StoredDestinationTooSmall", Concat(Word(uint32_t(-15)), Bytes(15, 1)), 14,
                    LzStatus::DestinationTooSmall}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(LzUnpackedSize, GivesTheSizeToAllocateAndRefusesHugeHeaders) {
    struct Case {
        Bytes image;
        LzStatus status;
        uint32_t size;
    };
    const Case cases[] = {
        {{1, 0}, LzStatus::ShortInput, 0},
        {Word(0), LzStatus::Ok, 0},
        {Word(1000), LzStatus::Ok, 1000},
        // The two top bits of a packed header are not part of the size.
        {Word(0x40000000u | 1000), LzStatus::Ok, 1000},
        {Word(uint32_t(-1000)), LzStatus::Ok, 1000},
        {Word(kLzMaxImageSize), LzStatus::Ok, kLzMaxImageSize},
        {Word(kLzMaxImageSize + 1), LzStatus::TooLarge, 0},
        {Word(0x3FFFFFFF), LzStatus::TooLarge, 0},
        {Word(uint32_t(-static_cast<int32_t>(kLzMaxImageSize) - 1)), LzStatus::TooLarge, 0},
        {Word(0x80000000u), LzStatus::TooLarge, 0},
    };
    for (const Case& c : cases) {
        uint32_t size = 7;
        EXPECT_EQ(LzUnpackedSize(c.image.data(), c.image.size(), &size), c.status) << Header(c.image);
        EXPECT_EQ(size, c.size) << Header(c.image);
    }
}

// --- packing failures ---

class NoMemoryPacker : public CLzPacker {
protected:
    void* AllocateTables(size_t) override { return nullptr; }
};

TEST(LzPackFailures, ReportedInsteadOfWritingAnImage) {
    const Bytes input = Text(1000);
    Bytes dst(LzPackCapacity(1000));
    uint32_t packed = 99;
    NoMemoryPacker noMemory;
    EXPECT_EQ(noMemory.Pack(input.data(), dst.data(), 1000, dst.size(), &packed), LzStatus::OutOfMemory);
    EXPECT_EQ(packed, 0u);
    // Below 16 bytes the stored form needs no tables.
    EXPECT_EQ(noMemory.Pack(input.data(), dst.data(), 15, dst.size(), &packed), LzStatus::Ok);
    EXPECT_EQ(packed, 19u);

    CLzPacker packer;
    EXPECT_EQ(packer.Pack(input.data(), dst.data(), 1000, dst.size() - 1, &packed),
              LzStatus::DestinationTooSmall);
    EXPECT_EQ(packed, 0u);
    EXPECT_EQ(packer.Pack(input.data(), dst.data(), kLzMaxImageSize + 1, size_t{1} << 40, &packed),
              LzStatus::TooLarge);
    EXPECT_EQ(packed, 0u);
}

}  // namespace
