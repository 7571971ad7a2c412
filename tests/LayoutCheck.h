#pragma once
// Checks a saved record's field table at every save version: each member that exists in the
// version round-trips with a value of its own, each one that does not takes its default, and
// the bytes written are exactly the size the table states for the version.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "common/ByteIO.h"
#include "common/FieldLayout.h"
#include "common/SaveVersions.h"

namespace layoutcheck {

using fields::Elem;
using fields::Wire;

inline bool IsMember(Wire w) { return fields::WireSize(w) != 0; }

inline bool Signed(Elem e) { return e == Elem::I8 || e == Elem::I16 || e == Elem::I32; }
inline bool Signed(Wire w) { return w == Wire::I8 || w == Wire::I16 || w == Wire::I32; }

// A value for element i of field k that both the member and the wire can hold, as the
// member's raw bits.
template <class T> uint32_t Pattern(const fields::Field<T>& f, size_t k, uint32_t i, uint32_t v) {
    uint32_t h = static_cast<uint32_t>(k * 2654435761u) ^ (i * 40503u) ^ (v * 97u) ^ 0x5A5A1234u;
    h ^= h >> 13;
    h *= 0x9E3779B1u;
    h ^= h >> 16;
    if (f.flags & fields::kBool)
        return 1;
    if (f.bound != fields::kBoundNone) {
        // A value inside the member's bounds.
        const double span = f.hi - f.lo;
        const double x = f.lo + (span > 1e9 ? static_cast<double>(h % 1000000000u) : std::fmod(h, span + 1));
        if (f.elem == Elem::F32) {
            const float fx = static_cast<float>(f.wire == Wire::F32 ? x : std::floor(x));
            uint32_t bits;
            std::memcpy(&bits, &fx, 4);
            return bits;
        }
        return static_cast<uint32_t>(static_cast<int64_t>(x));
    }
    if (f.elem == Elem::F32 || f.wire == Wire::F32) {
        int32_t n = static_cast<int32_t>(h % 20000) - 10000;
        if (f.elem != Elem::F32)
            return static_cast<uint32_t>(n);
        float x = static_cast<float>(n) + (f.wire == Wire::F32 ? 0.25f : 0.0f);
        uint32_t bits;
        std::memcpy(&bits, &x, 4);
        return bits;
    }
    uint32_t width = std::min(fields::detail::ElemSize(f.elem), fields::WireSize(f.wire));
    bool sign = width == fields::detail::ElemSize(f.elem) ? Signed(f.elem) : Signed(f.wire);
    if (width == 4)
        return h;
    uint32_t bits = width * 8;
    uint32_t value = h & ((1u << bits) - 1);
    if (sign && (value >> (bits - 1)))
        value |= ~((1u << bits) - 1);
    return value;
}

// Whether a fixup or a custom part of the version may set members the version lacks.
template <class T> bool FixupIn(fields::Layout<T> layout, uint32_t v) {
    for (const auto& f : layout)
        if ((f.wire == Wire::Fixup || f.wire == Wire::Custom) && f.In(v))
            return true;
    return false;
}

// Whether another entry holds the same member in the version (a member that moved).
template <class T> bool HeldElsewhere(fields::Layout<T> layout, size_t k, uint32_t v) {
    for (size_t j = 0; j < layout.size(); ++j)
        if (j != k && layout[j].at == layout[k].at && layout[j].first == layout[k].first && layout[j].In(v))
            return true;
    return false;
}

struct Options {
    uint32_t firstVersion = 0;
    // Members neither filled nor compared: those a fixup of the version changes after reading,
    // or one whose value would choose another layout.
    std::function<bool(size_t, uint32_t)> skip;
};

// fresh() makes the object the loader reads into.
template <class T>
void CheckLayout(fields::Layout<T> layout, const std::function<std::unique_ptr<T>()>& fresh,
                 Options opt = {}) {
    for (uint32_t v = opt.firstVersion; v <= kSaveVersion; ++v) {
        SCOPED_TRACE(testing::Message() << "version " << v);
        std::unique_ptr<T> a = fresh();
        for (size_t k = 0; k < layout.size(); ++k) {
            const auto& f = layout[k];
            if (!IsMember(f.wire) || !f.In(v) || (f.when && !f.when(*a)) || (opt.skip && opt.skip(k, v)))
                continue;
            void* base = fields::detail::Base(f, *a);
            for (uint32_t i = 0; i < f.count; ++i)
                fields::detail::StoreElem(base, f.elem, i, Pattern(f, k, i, v));
        }
        std::vector<uint8_t> bytes;
        ByteWriter w(bytes);
        fields::Write(layout, *a, w, v);
        ASSERT_EQ(bytes.size(), fields::SizeOf(layout, v, a.get())) << "bytes written differ from the size";

        std::unique_ptr<T> b = fresh();
        std::unique_ptr<T> untouched = fresh();
        ByteReader r(bytes);
        fields::Read(layout, *b, r, v);
        ASSERT_TRUE(r.Ok());
        ASSERT_EQ(r.Pos(), bytes.size()) << "bytes read differ from the bytes written";

        const bool fixups = FixupIn(layout, v);
        for (size_t k = 0; k < layout.size(); ++k) {
            const auto& f = layout[k];
            if (!IsMember(f.wire) || (f.when && !f.when(*a)) || (opt.skip && opt.skip(k, v)))
                continue;
            if (f.In(v) && (f.flags & fields::kWriteOnly))
                continue;
            if (!f.In(v) && ((!f.hasDefault && fixups) || HeldElsewhere(layout, k, v)))
                continue;
            const void* pa = fields::detail::Base(f, *a);
            const void* pb = fields::detail::Base(f, *b);
            const void* pf = fields::detail::Base(f, *untouched);
            for (uint32_t i = 0; i < f.count; ++i) {
                uint32_t got = fields::detail::LoadElem(pb, f.elem, i);
                uint32_t want;
                if (f.In(v))
                    want = fields::detail::LoadElem(pa, f.elem, i);
                else if (f.hasDefault)
                    want = fields::detail::DefaultBits(f.elem, f.def);
                else
                    want = fields::detail::LoadElem(pf, f.elem, i);
                const uint32_t size = fields::detail::ElemSize(f.elem);
                if (size < 4) {
                    want &= (1u << (8 * size)) - 1;
                    got &= (1u << (8 * size)) - 1;
                }
                EXPECT_EQ(got, want) << "field " << k << " element " << i << (f.In(v) ? "" : " (default)");
            }
        }
        if (!fixups) {
            std::vector<uint8_t> again;
            ByteWriter w2(again);
            fields::Write(layout, *b, w2, v);
            EXPECT_EQ(again, bytes) << "the record read does not write the same bytes";
        }
    }
}

}  // namespace layoutcheck
