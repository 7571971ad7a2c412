// The field-description engine on a small record: conversions between member and wire types,
// byte order, reserved bytes, version ranges with defaults, conditions, fixups and failures.
#include <gtest/gtest.h>

#include <vector>

#include "common/FieldLayout.h"

namespace {
struct Sample {
    uint8_t kind = 0;
    int32_t small = 0;       // one signed byte on the wire
    int16_t reputation = 0;  // high byte first
    uint16_t words[4] = {};
    float ratio = 0.0f;
    uint8_t flag = 0;
    uint32_t late = 0;
    uint32_t copy = 0;
};

using fields::Member;
using fields::Wire;

bool HasWords(const Sample& s) { return s.kind != 0; }
void CopyLate(Sample& s, uint32_t) { s.copy = s.late; }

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
    const std::vector<uint8_t> want = {1,    0xFD, 0x01, 0x02, 0xEE, 0xEE, 0x22, 0x11, 0x44, 0x33,
                                       0x00, 0x00, 0xC0, 0x3F, 0x01, 0xD0, 0xC0, 0xB0, 0xA0};
    EXPECT_EQ(Bytes(s, 5), want);
    EXPECT_EQ(fields::SizeOf<Sample>(kLayout, 5, &s), want.size());
    EXPECT_EQ(fields::SizeOf<Sample>(kLayout, 4, &s), want.size() - 4);
    s.kind = 0;  // the words are not there for this kind
    EXPECT_EQ(Bytes(s, 5).size(), want.size() - 4);
}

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
    EXPECT_EQ(s.reputation, -2);
}

TEST(FieldLayout, AShortRecordStopsAtTheFieldThatFailsAndNamesIt) {
    Sample full;
    full.flag = 1;
    const std::vector<uint8_t> bytes = Bytes(full, 5);
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        Sample s;
        s.copy = 5;
        ByteReader r(part);
        const char* failedAt = nullptr;
        fields::Read<Sample>(kLayout, s, r, 5, &failedAt);
        EXPECT_TRUE(r.Failed()) << cut;
        EXPECT_EQ(s.copy, 5u) << "no fixup runs after a failure, cut " << cut;
        if (cut >= 11)
            EXPECT_STREQ(failedAt, "the late word") << cut;
        else if (cut == 10)
            EXPECT_STREQ(failedAt, "the flag") << cut;
        else
            EXPECT_EQ(failedAt, nullptr) << cut;
    }
}
