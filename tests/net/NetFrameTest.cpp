/*
 * Checks how a byte stream is cut back into messages. NetAppendFrame puts a four-byte length, low
 * byte first, before each message, and the tests feed such streams to a NetFrameReader in chosen
 * pieces. TakeAll then drains whatever is complete, so feeding and draining can alternate as they
 * would on a real connection.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/Net.h"
#include "platform/NetFrame.h"

using namespace kvplat;

namespace {
// The byte pattern depends on seed and position, so swapped, shifted or mixed-up messages compare
// unequal.
std::vector<uint8_t> Message(uint32_t length, uint8_t seed) {
    std::vector<uint8_t> m(length);
    for (uint32_t i = 0; i < length; ++i)
        m[i] = static_cast<uint8_t>(seed + i * 7);
    return m;
}

std::vector<std::vector<uint8_t>> TakeAll(NetFrameReader& r) {
    std::vector<std::vector<uint8_t>> out;
    const uint8_t* p = nullptr;
    uint32_t n = 0;
    while (r.Next(&p, &n)) {
        // Copied before Pop, since the pointer from Next is only relied on until the message is
        // taken off the reader.
        out.emplace_back(p, p + n);
        r.Pop();
    }
    return out;
}
}  // namespace

// The stream arrives in pieces of every size from one byte up: the messages come out whole, in
// order, however the bytes were cut.
TEST(NetFrame, WholeMessagesInOrderWhateverThePieces) {
    const std::vector<uint32_t> lengths = {16, 0, kNetMaxMessage, 1, 36, 4, 1055};
    std::vector<uint8_t> stream;
    for (size_t i = 0; i < lengths.size(); ++i) {
        auto m = Message(lengths[i], static_cast<uint8_t>(i));
        NetAppendFrame(stream, m.data(), lengths[i]);
    }
    // Pieces of 1 and 3 bytes split the four-byte length itself, 1000 splits or joins messages,
    // and the full size delivers everything in one call.
    for (size_t piece : {size_t{1}, size_t{3}, size_t{5}, size_t{1000}, stream.size()}) {
        NetFrameReader r(kNetMaxMessage);
        std::vector<std::vector<uint8_t>> got;
        for (size_t at = 0; at < stream.size(); at += piece) {
            r.Feed(stream.data() + at, std::min(piece, stream.size() - at));
            for (auto& m : TakeAll(r))
                got.push_back(std::move(m));
        }
        ASSERT_EQ(got.size(), lengths.size()) << "pieces of " << piece;
        for (size_t i = 0; i < lengths.size(); ++i)
            EXPECT_EQ(got[i], Message(lengths[i], static_cast<uint8_t>(i))) << "message " << i;
        EXPECT_EQ(r.Buffered(), 0u);
        EXPECT_FALSE(r.Broken());
    }
}

// A length above the limit breaks the stream, after the messages before it; nothing behind it
// (not even a valid frame) comes out.
TEST(NetFrame, LengthAboveTheLimitBreaksTheStreamAfterEarlierMessages) {
    struct Case {
        uint32_t prefix;
        bool broken;
    };
    // The limit itself is a legal length; its message just never becomes complete here. 0x80000000
    // and 0xFFFFFFFF would be negative as signed numbers and slip under a signed comparison.
    for (Case c : {Case{kNetMaxMessage, false}, Case{kNetMaxMessage + 1, true}, Case{0xFFFFFFFFu, true},
                   Case{0x80000000u, true}}) {
        std::vector<uint8_t> stream;
        auto first = Message(20, 1);
        NetAppendFrame(stream, first.data(), 20);
        for (int shift = 0; shift < 32; shift += 8)
            stream.push_back(static_cast<uint8_t>(c.prefix >> shift));
        NetFrameReader r(kNetMaxMessage);
        r.Feed(stream.data(), stream.size());
        auto got = TakeAll(r);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0], first);
        EXPECT_EQ(r.Broken(), c.broken) << c.prefix;
        if (c.broken) {
            auto later = Message(8, 2);
            std::vector<uint8_t> more;
            NetAppendFrame(more, later.data(), 8);
            r.Feed(more.data(), more.size());
            EXPECT_TRUE(TakeAll(r).empty());
            // A broken reader keeps nothing it is fed, so its buffer cannot grow any more.
            EXPECT_EQ(r.Buffered(), 0u);
        }
    }
}
