#pragma once
// Saved records described once. A record's layout is a table of fields, each naming the member
// it holds, its wire type (and byte order), the save versions in which it exists and the value
// it takes where it does not. One engine walks the table to write a record, to read one into a
// fresh object and to give its size for a version, so save, load and size cannot disagree.
//
// Adding a field is one line in the record's table, at its place in the byte stream:
//     Member<&CTrader::m_newField>(Wire::U16).Since(kSaveVersionTraderNewField).Default(7),
// with kSaveVersionTraderNewField named in common/SaveVersions.h and kSaveVersion raised to it.
//
// Kinds of entry:
// - Member<&T::m>(wire): a scalar or fixed array member (arrays of any rank, row after row).
//   The member's own type may be wider or narrower than the wire type; values are converted.
// - Pad(n, fill): n reserved bytes, written as fill, passed over when read.
// - Nested<&T::m, &Inner::SaveLayout>(): a member record (or fixed array of records) with its
//   own table.
// - Inline<T, &T::PartLayout>(): a block of the same record described in a table of its own.
// - Custom(hooks): a variable part (a count and then records, a layout that depends on a field
//   read before) written, read and sized by the record's own three functions.
// - Fixup(fn): no bytes; run at its place while reading, for values derived from fields read
//   before and the renumbering of older versions.
// Every entry may carry .Since(v) / .Until(v) (exists for since <= v < until), .When(pred)
// (exists only when pred holds for the fields read before it) and .Named(text) (what a failed
// read reports). Reading sets .Default(x) on every element of a member that does not exist in
// the version; members without a default keep the fresh object's value. A member may also be
// .Elements(first, n) of an array, .AsBool() (0 or 1 on the wire: any non-zero value reads and writes as 1)
// or .WriteOnly() (written, passed over when read). A member that moved is two entries with disjoint ranges.
//
// Bounds. A member whose value feeds arithmetic states its range once, on its entry:
//   .Refuse(lo, hi, why): a value outside lo..hi fails the read, the reader giving why;
//   .Clamp(lo, hi): a value outside is taken as the nearer end (where the game's own rules
//   clamp the value anyway).
//   .InUse(): the bounds hold only for a record in use, which its pool knows after the read
//   (a free pool record may hold anything): Read passes them over and the owner calls
//   OutOfBounds on every record in use.
// Bounds are judged on the member's value (signed or unsigned by its type; f32 by value,
// where a NaN is always refused).
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>
#include <vector>

#include "common/ByteIO.h"

namespace fields {

constexpr uint32_t kNoEnd = 0xFFFFFFFFu;

enum class Wire : uint8_t { U8, I8, U16, I16, U32, I32, F32, U16BE, U32BE, Pad, Nested, Custom, Fixup };
enum class Elem : uint8_t { U8, I8, U16, I16, U32, I32, F32 };

// 0 or 1 on the wire both ways: any non-zero byte reads as 1 and a non-zero member is written
// as 1, so a record saved, loaded and saved again gives the same bytes.
constexpr uint8_t kBool = 1;
// Written from the member, passed over when read (the reader's own value stands).
constexpr uint8_t kWriteOnly = 2;
// Bounds checked by OutOfBounds on records in use, not while reading.
constexpr uint8_t kBoundsInUse = 4;

constexpr uint8_t kBoundNone = 0;
constexpr uint8_t kBoundRefuse = 1;
constexpr uint8_t kBoundClamp = 2;

constexpr uint32_t WireSize(Wire w) {
    switch (w) {
    case Wire::U8:
    case Wire::I8: return 1;
    case Wire::U16:
    case Wire::I16:
    case Wire::U16BE: return 2;
    case Wire::U32:
    case Wire::I32:
    case Wire::F32:
    case Wire::U32BE: return 4;
    default: return 0;
    }
}

template <class T> struct Hooks {
    void (*write)(const T& record, ByteWriter& out, uint32_t version);
    void (*read)(T& record, ByteReader& in, uint32_t version);
    // Bytes the part takes; with a null record the size of the part's fixed layout (or the
    // least it can take when it varies).
    uint32_t (*size)(const T* record, uint32_t version);
};

inline void ElementsOutsideTheMember() {}

template <class T> struct Field {
    Wire wire = Wire::Pad;
    Elem elem = Elem::U8;
    uint8_t flags = 0;
    uint8_t fill = 0;
    bool hasDefault = false;
    bool raw = false;    // the member's bytes in memory are its bytes on the wire
    uint32_t count = 0;  // elements (Pad: bytes)
    uint32_t first = 0;  // first element of the member saved here
    uint32_t since = 0;
    uint32_t until = kNoEnd;
    double def = 0.0;
    void* (*at)(T&) = nullptr;
    bool (*when)(const T&) = nullptr;
    const Hooks<T>* hooks = nullptr;
    void (*fixup)(T&, uint32_t version) = nullptr;
    const char* name = nullptr;  // what a failed read reports
    uint8_t bound = 0;           // kBoundNone, kBoundRefuse or kBoundClamp
    double lo = 0.0;
    double hi = 0.0;
    const char* outOfRange = nullptr;

    constexpr bool In(uint32_t v) const { return v >= since && v < until; }
    constexpr Field Since(uint32_t v) const {
        Field f = *this;
        f.since = v;
        return f;
    }
    constexpr Field Until(uint32_t v) const {
        Field f = *this;
        f.until = v;
        return f;
    }
    constexpr Field Default(double value) const {
        Field f = *this;
        f.def = value;
        f.hasDefault = true;
        return f;
    }
    constexpr Field When(bool (*pred)(const T&)) const {
        Field f = *this;
        f.when = pred;
        return f;
    }
    // Only elements first .. first + n - 1 of an array member.
    constexpr Field Elements(uint32_t firstElement, uint32_t n) const {
        if (firstElement + n > count)
            ElementsOutsideTheMember();  // a compile error in a table
        Field f = *this;
        f.first = firstElement;
        f.count = n;
        return f;
    }
    constexpr Field Named(const char* text) const {
        Field f = *this;
        f.name = text;
        return f;
    }
    constexpr Field AsBool() const {
        Field f = *this;
        f.flags |= kBool;
        f.raw = false;
        return f;
    }
    constexpr Field Refuse(double low, double high, const char* why) const {
        Field f = *this;
        f.bound = kBoundRefuse;
        f.lo = low;
        f.hi = high;
        f.outOfRange = why;
        return f;
    }
    constexpr Field Clamp(double low, double high) const {
        Field f = *this;
        f.bound = kBoundClamp;
        f.lo = low;
        f.hi = high;
        return f;
    }
    constexpr Field InUse() const {
        Field f = *this;
        f.flags |= kBoundsInUse;
        return f;
    }
    constexpr Field WriteOnly() const {
        Field f = *this;
        f.flags |= kWriteOnly;
        return f;
    }
};

template <class T> using Layout = std::span<const Field<T>>;

namespace detail {
template <class M> struct MemberOf;
template <class C, class V> struct MemberOf<V C::*> {
    using Class = C;
    using Value = V;
};
template <auto M> using ClassOf = typename MemberOf<decltype(M)>::Class;
template <auto M> using ValueOf = typename MemberOf<decltype(M)>::Value;

template <class E> constexpr Elem ElemOf() {
    if constexpr (std::is_same_v<E, uint8_t> || std::is_same_v<E, char> || std::is_same_v<E, bool>)
        return Elem::U8;
    else if constexpr (std::is_same_v<E, int8_t>)
        return Elem::I8;
    else if constexpr (std::is_same_v<E, uint16_t>)
        return Elem::U16;
    else if constexpr (std::is_same_v<E, int16_t>)
        return Elem::I16;
    else if constexpr (std::is_same_v<E, uint32_t>)
        return Elem::U32;
    else if constexpr (std::is_same_v<E, int32_t>)
        return Elem::I32;
    else {
        static_assert(std::is_same_v<E, float>, "saved members are 8/16/32-bit integers or f32");
        return Elem::F32;
    }
}

template <auto M> void* At(ClassOf<M>& record) { return static_cast<void*>(&(record.*M)); }

// Member element as raw 32 bits (integers sign- or zero-extended, floats by their bits).
inline uint32_t LoadElem(const void* base, Elem e, uint32_t i) {
    const uint8_t* p = static_cast<const uint8_t*>(base);
    switch (e) {
    case Elem::U8: return p[i];
    case Elem::I8: return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(p[i])));
    case Elem::U16: {
        uint16_t v;
        std::memcpy(&v, p + 2 * i, 2);
        return v;
    }
    case Elem::I16: {
        int16_t v;
        std::memcpy(&v, p + 2 * i, 2);
        return static_cast<uint32_t>(static_cast<int32_t>(v));
    }
    default: {
        uint32_t v;
        std::memcpy(&v, p + 4 * i, 4);
        return v;
    }
    }
}

inline void StoreElem(void* base, Elem e, uint32_t i, uint32_t v) {
    uint8_t* p = static_cast<uint8_t*>(base);
    switch (e) {
    case Elem::U8:
    case Elem::I8: p[i] = static_cast<uint8_t>(v); break;
    case Elem::U16:
    case Elem::I16: {
        uint16_t w = static_cast<uint16_t>(v);
        std::memcpy(p + 2 * i, &w, 2);
        break;
    }
    default: std::memcpy(p + 4 * i, &v, 4); break;
    }
}

constexpr uint32_t ElemSize(Elem e) {
    return e == Elem::U8 || e == Elem::I8 ? 1 : (e == Elem::U16 || e == Elem::I16 ? 2 : 4);
}

// The first element of the member saved by the field.
template <class T> void* Base(const Field<T>& f, T& record) {
    return static_cast<uint8_t*>(f.at(record)) + f.first * ElemSize(f.elem);
}

// A member whose bytes in memory are its bytes on the wire: copied as a block.
template <class T> constexpr bool SameBytes(const Field<T>& f) {
    if (f.flags & kBool)
        return false;
    if (f.wire == Wire::U16BE || f.wire == Wire::U32BE)
        return false;
    if (WireSize(f.wire) != ElemSize(f.elem))
        return false;
    if ((f.wire == Wire::F32) != (f.elem == Elem::F32))
        return false;
    return WireSize(f.wire) == 1 || std::endian::native == std::endian::little;
}

// The default of a member in its element's representation.
inline uint32_t DefaultBits(Elem e, double d) {
    if (e == Elem::F32) {
        float f = static_cast<float>(d);
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        return bits;
    }
    return static_cast<uint32_t>(static_cast<int64_t>(d));
}

// Converts between an element's raw bits and the wire's raw bits (f32 <-> integer by value).
inline uint32_t ElemToWire(Elem e, Wire w, uint32_t v) {
    if ((e == Elem::F32) == (w == Wire::F32))
        return v;
    if (e == Elem::F32) {
        float f;
        std::memcpy(&f, &v, 4);
        // Values no 32-bit integer holds (and NaN) would be undefined: they saturate (NaN 0).
        if (!(f > -2147483648.0f))
            return f != f ? 0u : 0x80000000u;
        if (f >= 2147483648.0f)
            return 0x7FFFFFFFu;
        return static_cast<uint32_t>(static_cast<int32_t>(f));
    }
    float f = static_cast<float>(static_cast<int32_t>(v));
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

inline uint32_t WireToElem(Wire w, Elem e, uint32_t v) {
    if (w == Wire::F32 && e != Elem::F32)
        return ElemToWire(Elem::F32, Wire::I32, v);
    if (w != Wire::F32 && e == Elem::F32)
        return ElemToWire(Elem::I32, Wire::F32, v);
    return v;
}

inline uint32_t ReadWire(ByteReader& in, Wire w) {
    switch (w) {
    case Wire::U8: return in.U8();
    case Wire::I8: return static_cast<uint32_t>(static_cast<int32_t>(in.I8()));
    case Wire::U16: return in.U16();
    case Wire::I16: return static_cast<uint32_t>(static_cast<int32_t>(in.I16()));
    case Wire::U16BE: return in.U16BE();
    case Wire::U32BE: return in.U32BE();
    default: return in.U32();
    }
}

inline void WriteWire(ByteWriter& out, Wire w, uint32_t v) {
    switch (w) {
    case Wire::U8:
    case Wire::I8: out.U8(static_cast<uint8_t>(v)); break;
    case Wire::U16:
    case Wire::I16: out.U16(static_cast<uint16_t>(v)); break;
    case Wire::U16BE: out.U16BE(static_cast<uint16_t>(v)); break;
    case Wire::U32BE: out.U32BE(v); break;
    default: out.U32(v); break;
    }
}
// An element's value as a number, by the member's type.
inline double ElemValue(Elem e, uint32_t bits) {
    switch (e) {
    case Elem::I8:
    case Elem::I16:
    case Elem::I32: return static_cast<double>(static_cast<int32_t>(bits));
    case Elem::F32: {
        float f;
        std::memcpy(&f, &bits, 4);
        return static_cast<double>(f);
    }
    default: return static_cast<double>(bits);
    }
}

inline uint32_t ValueBits(Elem e, double v) {
    if (e == Elem::F32) {
        const float f = static_cast<float>(v);
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        return bits;
    }
    return static_cast<uint32_t>(static_cast<int64_t>(v));
}

// Holds the member's elements to the entry's bounds: false when one is refused.
template <class T> bool CheckBounds(const Field<T>& f, T& record) {
    void* base = Base(f, record);
    for (uint32_t i = 0; i < f.count; ++i) {
        const double v = ElemValue(f.elem, LoadElem(base, f.elem, i));
        if (v >= f.lo && v <= f.hi)
            continue;
        if (f.bound == kBoundRefuse || v != v)
            return false;
        StoreElem(base, f.elem, i, ValueBits(f.elem, v < f.lo ? f.lo : f.hi));
    }
    return true;
}
}  // namespace detail

// --- entries ---

template <auto M> constexpr Field<detail::ClassOf<M>> Member(Wire wire) {
    using V = detail::ValueOf<M>;
    using E = std::remove_all_extents_t<V>;
    Field<detail::ClassOf<M>> f;
    f.wire = wire;
    f.elem = detail::ElemOf<E>();
    f.count = static_cast<uint32_t>(sizeof(V) / sizeof(E));
    f.at = &detail::At<M>;
    f.raw = detail::SameBytes(f);
    return f;
}

template <class T> constexpr Field<T> Pad(uint32_t bytes, uint8_t fill = 0) {
    Field<T> f;
    f.wire = Wire::Pad;
    f.count = bytes;
    f.fill = fill;
    return f;
}

template <class T> constexpr Field<T> Custom(const Hooks<T>& hooks) {
    Field<T> f;
    f.wire = Wire::Custom;
    f.hooks = &hooks;
    return f;
}

template <class T> constexpr Field<T> Fixup(void (*fn)(T&, uint32_t)) {
    Field<T> f;
    f.wire = Wire::Fixup;
    f.fixup = fn;
    return f;
}

// --- the engine ---

// Bytes the record takes at the version. With a record, conditional entries and variable
// parts are judged by it; without one, every conditional entry counts and variable parts give
// their fixed size.
template <class T> uint32_t SizeOf(Layout<T> layout, uint32_t v, const T* record = nullptr) {
    uint32_t size = 0;
    for (const Field<T>& f : layout) {
        if (!f.In(v) || (record && f.when && !f.when(*record)))
            continue;
        if (f.wire == Wire::Pad)
            size += f.count;
        else if (f.wire == Wire::Custom || f.wire == Wire::Nested)
            size += f.hooks->size(record, v);
        else if (f.wire != Wire::Fixup)
            size += WireSize(f.wire) * f.count;
    }
    return size;
}

template <class T> void Write(Layout<T> layout, const T& record, ByteWriter& out, uint32_t v) {
    T& r = const_cast<T&>(record);  // the accessors are shared with reading; nothing is changed
    for (const Field<T>& f : layout) {
        if (!f.In(v) || (f.when && !f.when(record)))
            continue;
        switch (f.wire) {
        case Wire::Fixup: break;
        case Wire::Pad:
            for (uint32_t i = 0; i < f.count; ++i)
                out.U8(f.fill);
            break;
        case Wire::Custom:
        case Wire::Nested: f.hooks->write(record, out, v); break;
        default: {
            const void* base = detail::Base(f, r);
            if (f.raw) {
                // Most saved members are copied as they are; scalars byte by byte.
                const size_t n = f.count * detail::ElemSize(f.elem);
                std::vector<uint8_t>& buf = out.Buffer();
                const uint8_t* p = static_cast<const uint8_t*>(base);
                if (n <= 4) {
                    for (size_t i = 0; i < n; ++i)
                        buf.push_back(p[i]);
                } else {
                    buf.insert(buf.end(), p, p + n);
                }
                break;
            }
            for (uint32_t i = 0; i < f.count; ++i) {
                uint32_t value = detail::LoadElem(base, f.elem, i);
                if (f.flags & kBool)
                    value = value != 0 ? 1 : 0;
                detail::WriteWire(out, f.wire, detail::ElemToWire(f.elem, f.wire, value));
            }
            break;
        }
        }
    }
}

// Members the version lacks take their defaults.
template <class T> void ApplyDefaults(Layout<T> layout, T& record, uint32_t v) {
    for (const Field<T>& f : layout) {
        if (!f.hasDefault || f.In(v) || !f.at)
            continue;
        void* base = detail::Base(f, record);
        const uint32_t bits = detail::DefaultBits(f.elem, f.def);
        for (uint32_t i = 0; i < f.count; ++i)
            detail::StoreElem(base, f.elem, i, bits);
    }
}

// Reads the record of the version into record (a fresh object). The reader's error flag tells
// whether the input held it all; callers take the record over only when it is clear. Reading
// stops at the first entry that fails; failedAt, when given, receives that entry's name (null
// for an unnamed entry).
template <class T>
void Read(Layout<T> layout, T& record, ByteReader& in, uint32_t v, const char** failedAt = nullptr) {
    ApplyDefaults(layout, record, v);
    if (in.Failed())
        return;
    for (const Field<T>& f : layout) {
        if (!f.In(v) || (f.when && !f.when(record)))
            continue;
        switch (f.wire) {
        case Wire::Fixup: f.fixup(record, v); break;
        case Wire::Pad: in.Skip(f.count); break;
        case Wire::Custom:
        case Wire::Nested: f.hooks->read(record, in, v); break;
        default: {
            if (f.flags & kWriteOnly) {
                in.Skip(WireSize(f.wire) * f.count);
                break;
            }
            void* base = detail::Base(f, record);
            if (f.raw) {
                in.Bytes(base, f.count * detail::ElemSize(f.elem));
            } else {
                for (uint32_t i = 0; i < f.count; ++i) {
                    uint32_t w = detail::ReadWire(in, f.wire);
                    if (f.flags & kBool)
                        w = w != 0 ? 1 : 0;
                    detail::StoreElem(base, f.elem, i, detail::WireToElem(f.wire, f.elem, w));
                }
            }
            if (f.bound != kBoundNone && !(f.flags & kBoundsInUse) && in.Ok() &&
                !detail::CheckBounds(f, record))
                in.Fail(f.outOfRange ? f.outOfRange : "a value out of range");
            break;
        }
        }
        if (in.Failed()) {
            if (failedAt)
                *failedAt = f.name;
            return;
        }
    }
}

// For a record read before whose use is now known: applies the bounds of its entries that
// exist in the version (clamping where they clamp) and returns why the first refused value
// is refused, or null when all hold.
template <class T> const char* OutOfBounds(Layout<T> layout, T& record, uint32_t v) {
    for (const Field<T>& f : layout) {
        if (f.bound == kBoundNone || !f.at || !f.In(v) || (f.when && !f.when(record)))
            continue;
        if (!detail::CheckBounds(f, record))
            return f.outOfRange ? f.outOfRange : "a value out of range";
    }
    return nullptr;
}

// --- nested records ---

namespace detail {
template <auto M, auto L, uint32_t N, uint32_t F> struct NestedHooks {
    using Outer = ClassOf<M>;
    using V = ValueOf<M>;
    using Inner = std::remove_all_extents_t<V>;
    static constexpr uint32_t kCount = N != 0 ? N : static_cast<uint32_t>(sizeof(V) / sizeof(Inner)) - F;
    static_assert(F + kCount <= sizeof(V) / sizeof(Inner), "records outside the member array");
    static Inner* First(Outer& o) { return reinterpret_cast<Inner*>(&(o.*M)) + F; }
    static void Write(const Outer& o, ByteWriter& out, uint32_t v) {
        Inner* p = First(const_cast<Outer&>(o));
        for (uint32_t i = 0; i < kCount; ++i)
            fields::Write<Inner>(L(), p[i], out, v);
    }
    static void ReadIt(Outer& o, ByteReader& in, uint32_t v) {
        Inner* p = First(o);
        for (uint32_t i = 0; i < kCount; ++i)
            fields::Read<Inner>(L(), p[i], in, v);
    }
    static uint32_t Size(const Outer* o, uint32_t v) {
        if (!o)
            return kCount * SizeOf<Inner>(L(), v);
        Inner* p = First(const_cast<Outer&>(*o));
        uint32_t size = 0;
        for (uint32_t i = 0; i < kCount; ++i)
            size += SizeOf<Inner>(L(), v, &p[i]);
        return size;
    }
    static constexpr Hooks<Outer> kHooks = {&Write, &ReadIt, &Size};
};
}  // namespace detail

// A member record, or records first .. first + n - 1 (n 0: to the end) of a member array,
// each by the table its layout function L returns.
template <auto M, auto L, uint32_t N = 0, uint32_t First = 0> constexpr Field<detail::ClassOf<M>> Nested() {
    Field<detail::ClassOf<M>> f;
    f.wire = Wire::Nested;
    f.hooks = &detail::NestedHooks<M, L, N, First>::kHooks;
    return f;
}

namespace detail {
template <class T, auto L> struct InlineHooks {
    static void Write(const T& o, ByteWriter& out, uint32_t v) { fields::Write<T>(L(), o, out, v); }
    static void ReadIt(T& o, ByteReader& in, uint32_t v) { fields::Read<T>(L(), o, in, v); }
    static uint32_t Size(const T* o, uint32_t v) { return SizeOf<T>(L(), v, o); }
    static constexpr Hooks<T> kHooks = {&Write, &ReadIt, &Size};
};
}  // namespace detail

// A part of the same record kept in a table of its own (a block described in another file).
template <class T, auto L> constexpr Field<T> Inline() {
    Field<T> f;
    f.wire = Wire::Nested;
    f.hooks = &detail::InlineHooks<T, L>::kHooks;
    return f;
}

}  // namespace fields
