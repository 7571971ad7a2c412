// The field-description engine on a small record: conversions between member and wire types,
// byte order, reserved bytes, version ranges with defaults, conditions, fixups and failures.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "common/ByteIO.h"
#include "common/FieldLayout.h"

namespace {
struct Sample {
    uint8_t kind = 0;
    int32_t small = 0;       // one signed byte on the wire
    int16_t reputation = 0;  // high byte first
    uint16_t words[4] = {};
    float ratio = 0.0f;
    uint8_t flag = 0;
    // Missing from records before version 5, where it takes its default of 77.
    uint32_t late = 0;
    // Never on the wire; only the fixup sets it, which makes it a marker for whether the fixup
    // ran.
    uint32_t copy = 0;
};

using fields::Member;
using fields::Wire;

// The words' condition looks at a field that stands earlier in the layout, so when reading, kind
// is already filled in.
bool HasWords(const Sample& s) { return s.kind != 0; }
void CopyLate(Sample& s, uint32_t) { s.copy = s.late; }

// The entries stand in wire order. Without the words the flag is at offset 10 and the late word at
// 11 to 14, 15 bytes in all at version 5; the words add 4. Elements(1, 2) takes two elements
// starting at index 1. The fixup comes last so that late already has its value, and Until(7)
// leaves it out from version 7 on.
constexpr fields::Field<Sample> kLayout[] = {
    Member<&Sample::kind>(Wire::U8),
    Member<&Sample::small>(Wire::I8),
    Member<&Sample::reputation>(Wire::U16BE),
    fields::Pad<Sample>(2, 0xEE),
    Member<&Sample::words>(Wire::U16).Elements(1, 2).When(&HasWords),
    Member<&Sample::ratio>(Wire::F32),
    Member<&Sample::flag>(Wire::U8).AsBool().Named("the flag"),
    Member<&Sample::late>(Wire::U32).Since(5).Default(77).Named("the late word"),
    fields::Fixup<Sample>(&CopyLate).Until(7),
};

std::vector<uint8_t> Bytes(const Sample& s, uint32_t v) {
    std::vector<uint8_t> out;
    ByteWriter w(out);
    fields::Write<Sample>(kLayout, s, w, v);
    return out;
}
}  // namespace

TEST(FieldLayout, WritesTheWireTypesAndSizesByVersion) {
    Sample s;
    s.kind = 1;
    s.small = -3;
    s.reputation = 0x0102;
    s.words[1] = 0x1122;
    s.words[2] = 0x3344;
    s.ratio = 1.5f;
    s.flag = 1;
    s.late = 0xA0B0C0D0u;
    // -3 becomes 0xFD in one byte, the reputation keeps its high byte first, and the two reserved
    // bytes carry the filler 0xEE. The words, the float (1.5 is 0x3FC00000) and the late word go
    // low byte first.
    const std::vector<uint8_t> want = {1,    0xFD, 0x01, 0x02, 0xEE, 0xEE, 0x22, 0x11, 0x44, 0x33,
                                       0x00, 0x00, 0xC0, 0x3F, 0x01, 0xD0, 0xC0, 0xB0, 0xA0};
    EXPECT_EQ(Bytes(s, 5), want);
    // The size depends on the record as well as on the version, because the words are counted only
    // when their condition holds.
    EXPECT_EQ(fields::SizeOf<Sample>(kLayout, 5, &s), want.size());
    EXPECT_EQ(fields::SizeOf<Sample>(kLayout, 4, &s), want.size() - 4);
    s.kind = 0;  // the words are not there for this kind
    EXPECT_EQ(Bytes(s, 5).size(), want.size() - 4);
}

// Fresh pool memory may hold any byte in a flag: it is written as the 1 it reads back as.
TEST(FieldLayout, AFlagIsWrittenAsZeroOrOne) {
    Sample s;
    s.kind = 0;
    for (uint8_t flag : {0, 1, 7, 0xFF}) {
        s.flag = flag;
        const std::vector<uint8_t> bytes = Bytes(s, 5);
        // Offset 10 follows kind (1), small (1), reputation (2), the reserved bytes (2) and the
        // ratio (4); with kind 0 there are no words in between.
        EXPECT_EQ(bytes[10], flag != 0 ? 1 : 0) << int(flag);
    }
}

// Version 4 lacks the late word, so it becomes 77 and the fixup copies that. Version 5 reads 9 and
// copies it. Version 7 reads 9 but runs no fixup, so copy stays 0. Reserved bytes of 0 are
// accepted although 0xEE is written.
TEST(FieldLayout, ReadsConvertsAndFillsWhatAVersionLacks) {
    struct Case {
        uint32_t version;
        std::vector<uint8_t> bytes;
        int32_t small;
        uint8_t flag;
        uint32_t late, copy;
    } cases[] = {
        {4, {0, 0x80, 0xFF, 0xFE, 0, 0, 0, 0, 0, 0, 7}, -128, 1, 77, 77},
        {5, {0, 0x7F, 0, 1, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0}, 127, 0, 9, 9},
        {7, {0, 0x01, 0, 1, 0, 0, 0, 0, 0, 0, 2, 9, 0, 0, 0}, 1, 1, 9, 0},
    };
    for (const Case& c : cases) {
        Sample s;
        ByteReader r(c.bytes);
        fields::Read<Sample>(kLayout, s, r, c.version);
        ASSERT_TRUE(r.Ok()) << c.version;
        EXPECT_EQ(r.Pos(), c.bytes.size()) << c.version;
        EXPECT_EQ(s.small, c.small) << c.version;
        EXPECT_EQ(s.flag, c.flag) << c.version;
        EXPECT_EQ(s.late, c.late) << c.version;
        EXPECT_EQ(s.copy, c.copy) << c.version;
    }
    Sample s;
    const std::vector<uint8_t> old = {0, 0, 0xFF, 0xFE, 0, 0, 0, 0, 0, 0, 0};
    ByteReader r(old);
    fields::Read<Sample>(kLayout, s, r, 4);
    // The wire type is unsigned but the member is signed: 0xFFFE comes back as -2.
    EXPECT_EQ(s.reputation, -2);
}

TEST(FieldLayout, AShortRecordStopsAtTheFieldThatFailsAndNamesIt) {
    Sample full;
    full.flag = 1;
    const std::vector<uint8_t> bytes = Bytes(full, 5);
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        Sample s;
        // A value the fixup would overwrite, so a fixup run after a failed read would show.
        s.copy = 5;
        ByteReader r(part);
        const char* failedAt = nullptr;
        fields::Read<Sample>(kLayout, s, r, 5, &failedAt);
        EXPECT_TRUE(r.Failed()) << cut;
        EXPECT_EQ(s.copy, 5u) << "no fixup runs after a failure, cut " << cut;
        // With kind 0 the record has 15 bytes. Cuts of 11 to 14 end inside the late word, and a
        // cut of 10 ends just before the flag. Shorter cuts fail in fields that were given no
        // name, so the pointer stays null.
        if (cut >= 11)
            EXPECT_STREQ(failedAt, "the late word") << cut;
        else if (cut == 10)
            EXPECT_STREQ(failedAt, "the flag") << cut;
        else
            EXPECT_EQ(failedAt, nullptr) << cut;
    }
}

namespace {
struct Bounded {
    int32_t amount = 0;
    int16_t mood = 0;
    float price = 0.0f;
    int32_t ratio = 0;  // an f32 on the wire
    uint16_t workers = 0;
};

// Both ends of a range belong to it: 1000, -10.0 and 100 all pass. InUse puts off the workers'
// bound, so a plain read accepts any number there.
constexpr fields::Field<Bounded> kBoundedLayout[] = {
    Member<&Bounded::amount>(Wire::I32).Refuse(-1000, 1000, "amount out of range"),
    Member<&Bounded::mood>(Wire::I16).Clamp(-40, 80),
    Member<&Bounded::price>(Wire::F32).Refuse(-10.0, 10.0, "price out of range"),
    Member<&Bounded::ratio>(Wire::F32),
    Member<&Bounded::workers>(Wire::U16).Refuse(0, 100, "workers out of range").InUse(),
};

// Writes the record by hand so that values outside the bounds can be put in. The order and types
// must match kBoundedLayout.
std::vector<uint8_t> BoundedBytes(int32_t amount, int16_t mood, float price, float ratio, uint16_t workers) {
    std::vector<uint8_t> out;
    ByteWriter w(out);
    w.I32(amount);
    w.I16(mood);
    w.F32(price);
    w.F32(ratio);
    w.U16(workers);
    return out;
}
}  // namespace

// Bounds on the entries: a refused value fails the read with its reason, a clamped one is
// brought to the nearer end, bounds of records in use wait for OutOfBounds; f32 values that
// no integer member holds saturate instead of being undefined.
TEST(FieldLayout, BoundsRefuseOrClampAndFloatsSaturate) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* why;  // null: read
        int16_t mood;
        int32_t ratio;
    };
    // The first case sits on the edges of the bounds, drops the fraction of 5.5, and reads with
    // 500 workers because that bound is not applied yet. NaN lies in no range, so the price
    // refuses it, while an integer member without bounds takes it as 0.
    const Case cases[] = {
        {"all inside", BoundedBytes(1000, 80, -10.0f, 5.5f, 500), nullptr, 80, 5},
        {"amount above", BoundedBytes(1001, 0, 0.0f, 0.0f, 0), "amount out of range", 0, 0},
        {"amount below", BoundedBytes(INT32_MIN, 0, 0.0f, 0.0f, 0), "amount out of range", 0, 0},
        {"mood clamped up", BoundedBytes(0, -32768, 0.0f, 0.0f, 0), nullptr, -40, 0},
        {"mood clamped down", BoundedBytes(0, 32767, 0.0f, 0.0f, 0), nullptr, 80, 0},
        {"price NaN", BoundedBytes(0, 0, nan, 0.0f, 0), "price out of range", 0, 0},
        {"price infinite", BoundedBytes(0, 0, INFINITY, 0.0f, 0), "price out of range", 0, 0},
        {"ratio 1e20", BoundedBytes(0, 0, 0.0f, 1e20f, 0), nullptr, 0, INT32_MAX},
        {"ratio -1e20", BoundedBytes(0, 0, 0.0f, -1e20f, 0), nullptr, 0, INT32_MIN},
        {"ratio NaN", BoundedBytes(0, 0, 0.0f, nan, 0), nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        Bounded b;
        ByteReader r(c.bytes);
        fields::Read<Bounded>(kBoundedLayout, b, r, 1);
        if (c.why) {
            EXPECT_TRUE(r.Failed()) << c.what;
            EXPECT_STREQ(r.Why(), c.why) << c.what;
            // A refused record stops partway, so its members are not compared.
            continue;
        }
        ASSERT_TRUE(r.Ok()) << c.what;
        EXPECT_EQ(b.mood, c.mood) << c.what;
        EXPECT_EQ(b.ratio, c.ratio) << c.what;
    }
    // The workers' bound holds only once the record is known to be in use.
    Bounded b;
    // 101 is one above the limit: the read succeeds, and only the later question to OutOfBounds
    // gives the reason.
    const std::vector<uint8_t> bytes = BoundedBytes(0, 0, 0.0f, 0.0f, 101);
    ByteReader r(bytes);
    fields::Read<Bounded>(kBoundedLayout, b, r, 1);
    ASSERT_TRUE(r.Ok());
    EXPECT_STREQ(fields::OutOfBounds<Bounded>(kBoundedLayout, b, 1), "workers out of range");
    b.workers = 100;
    EXPECT_EQ(fields::OutOfBounds<Bounded>(kBoundedLayout, b, 1), nullptr);
}
