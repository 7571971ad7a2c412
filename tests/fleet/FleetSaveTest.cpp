// The fleet's saved section: exact sizes, byte-equal round trips of the whole fleet and of its
// convoy and band records, what a load puts right afterwards, and the damaged sections a
// loader must refuse without touching the fleet it would replace.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../OldFleetWriter.h"
#include "FleetFixture.h"
#include "common/ByteIO.h"
#include "common/SaveVersions.h"
#include "fleet/FleetFormats.h"
#include "world/Trader.h"

namespace {

constexpr size_t kHeader = 34;
constexpr size_t kWeather = 192;

std::vector<uint8_t> SavedFleet() {
    std::vector<uint8_t> out;
    ByteWriter w(out);
    g_Fleet.Save(w);
    return out;
}

void PutU16(std::vector<uint8_t>& bytes, size_t at, uint16_t v) {
    bytes[at] = static_cast<uint8_t>(v);
    bytes[at + 1] = static_cast<uint8_t>(v >> 8);
}
uint16_t GetU16(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

template <class R> std::vector<uint8_t> SavedRecord(const R& record) {
    std::vector<uint8_t> out;
    ByteWriter w(out);
    record.Save(w);
    return out;
}

TEST(FleetSection, AnEmptyFleetIs226Bytes) {
    ResetSimulation();
    EXPECT_EQ(g_Fleet.GetSaveSize(), kHeader + kWeather);
    const std::vector<uint8_t> bytes = SavedFleet();
    ASSERT_EQ(bytes.size(), kHeader + kWeather);
    EXPECT_EQ(GetU16(bytes, 0), kFleetFormat);
    EXPECT_EQ(GetU16(bytes, 32), 0);  // no bands

    ByteReader in(bytes);
    std::string error;
    ASSERT_TRUE(g_Fleet.Load(in, kSaveVersion, &error)) << error;
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(SavedFleet(), bytes);
    ResetSimulation();
}

TEST(FleetSection, AFreeShipEntryIsItsStateAndLink) {
    ResetSimulation();
    const uint16_t index = g_Fleet.TakeShipEntry();  // the pool grows by a block
    g_Fleet.ReleaseShipEntry(index);
    const uint16_t capacity = g_Fleet.GetShipCapacity();
    ASSERT_GT(capacity, 1);
    const std::vector<uint8_t> bytes = SavedFleet();
    EXPECT_EQ(bytes.size(), kHeader + 4u * capacity + kWeather);
    EXPECT_EQ(g_Fleet.GetSaveSize(), bytes.size());
    EXPECT_EQ(GetU16(bytes, kHeader), 255);    // the released entry: free
    EXPECT_EQ(GetU16(bytes, kHeader + 2), 1);  // and linked to the next free one
    ResetSimulation();
}

// A fleet section of an older format without ships, convoys or bands, written field by field
// as that format lays it out: two captains on the free list, then the weather.
std::vector<uint8_t> OldEmptyFleet(uint16_t format) {
    std::vector<uint8_t> out;
    ByteWriter w(out);
    w.U16(format);
    const uint16_t words[] = {0, kNone16, kNone16, kNone16, kNone16, kNone16, 5, 7, 2, 0, 0, 0xFFFF};
    for (uint16_t v : words)
        w.U16(v);
    if (format >= 2) {
        w.U16(9000);   // acquisition range
        w.U16(11000);  // pursuit range
    }
    if (format >= 12)
        w.U16(150);  // scan half-width
    if (format >= 2)
        w.U16(0);  // bands
    for (uint16_t c = 0; c < 2; ++c) {
        w.U16(c == 0 ? 1 : kNone16);         // link
        w.U8(static_cast<uint8_t>(10 + c));  // first name
        w.U8(20);                            // family name
        w.U32(1234);                         // birth tick
        w.U32(55);                           // wage
        w.U8(3);                             // tavern
        for (uint8_t skill : {10, 20, 30})
            w.U8(skill);  // the three skills
        if (format >= 4) {
            w.U16(77);  // word
            w.U8(1);    // flag
            w.U8(2);    // reserved for player 2
        }
    }
    for (int b = 0; b < (format >= 18 ? 192 : 128); ++b)
        w.U8(format >= 18 ? 0xFF : 0x5A);
    return out;
}

TEST(FleetSection, OlderFormatsReadTheirHeaderCaptainsAndWeather) {
    struct Case {
        uint16_t format;
        uint16_t acquisition, pursuit, scan;
        uint16_t word;
        uint8_t flag, reservedFor;
    };
    const Case cases[] = {
        {0, 10000, 12100, 100, 0, 0, kNone8}, {1, 10000, 12100, 100, 0, 0, kNone8},
        {2, 9000, 11000, 140, 0, 0, kNone8},  {3, 9000, 11000, 140, 0, 0, kNone8},
        {4, 9000, 11000, 140, 77, 1, 2},      {11, 9000, 11000, 140, 77, 1, 2},
        {12, 9000, 11000, 150, 77, 1, 2},     {17, 9000, 11000, 150, 77, 1, 2},
        {18, 9000, 11000, 150, 77, 1, 2},     {20, 9000, 11000, 150, 77, 1, 2},
    };
    for (const Case& c : cases) {
        ResetSimulation();
        const std::vector<uint8_t> old = OldEmptyFleet(c.format);
        ByteReader in(old);
        std::string error;
        ASSERT_TRUE(g_Fleet.Load(in, kSaveVersion, &error)) << c.format << ": " << error;
        EXPECT_EQ(in.Remaining(), 0u) << c.format;
        EXPECT_EQ(g_Fleet.m_acquisitionRange2, c.acquisition) << c.format;
        EXPECT_EQ(g_Fleet.m_pursuitRange2, c.pursuit) << c.format;
        EXPECT_EQ(g_Fleet.m_scanHalfWidth, c.scan) << c.format;
        EXPECT_EQ(g_Fleet.GetPirateBandCount(), 0) << c.format;
        ASSERT_EQ(g_Fleet.GetCaptainCapacity(), 2) << c.format;
        for (uint16_t i = 0; i < 2; ++i) {
            const CCaptain& captain = *g_Fleet.GetCaptain(i);
            EXPECT_EQ(captain.m_firstName, 10 + i) << c.format;
            EXPECT_EQ(captain.m_skills[2], 30) << c.format;
            EXPECT_EQ(captain.m_word, c.word) << c.format;
            EXPECT_EQ(captain.m_flag, c.flag) << c.format;
            EXPECT_EQ(captain.m_reservedFor, c.reservedFor) << c.format;
        }
        if (c.format < 18)  // the old weather is not carried over
            for (const WeatherSlot& slot : g_Fleet.m_weather) {
                EXPECT_EQ(slot.m_ship, kNone16) << c.format;
                EXPECT_EQ(slot.m_kind, 255) << c.format;
            }

        // Saved at the current format, it loads again to the same world.
        const uint64_t digest = HashSimulation();
        const std::vector<uint8_t> current = SavedFleet();
        EXPECT_EQ(GetU16(current, 0), kFleetFormat);
        ByteReader again(current);
        ASSERT_TRUE(g_Fleet.Load(again, kSaveVersion, &error)) << c.format << ": " << error;
        EXPECT_EQ(HashSimulation(), digest) << c.format;

        // Cut anywhere, the old section is refused and the fleet stays as it was.
        for (size_t cut : {size_t{1}, size_t{20}, old.size() - 130, old.size() - 1}) {
            std::vector<uint8_t> bytes(old.begin(), old.begin() + static_cast<std::ptrdiff_t>(cut));
            ByteReader cutIn(bytes);
            EXPECT_FALSE(g_Fleet.Load(cutIn, kSaveVersion, &error)) << c.format << " cut at " << cut;
            EXPECT_TRUE(cutIn.Failed()) << c.format;
            EXPECT_EQ(HashSimulation(), digest) << c.format << " cut at " << cut;
        }
    }
    // A format after the current one is still refused.
    std::vector<uint8_t> newer = OldEmptyFleet(static_cast<uint16_t>(kFleetFormat));
    PutU16(newer, 0, static_cast<uint16_t>(kFleetFormat + 1));
    ByteReader in(newer);
    std::string error;
    EXPECT_FALSE(g_Fleet.Load(in, kSaveVersion, &error));
    EXPECT_NE(error.find("is not read"), std::string::npos) << error;
    ResetSimulation();
}

TEST(FleetSection, ConvoyRecordRoundTripsAt44Bytes) {
    CConvoy c;
    c.m_owner = 21;
    c.m_classMask = 3;
    c.m_expeditionChoice[0] = 4;
    c.m_expeditionChoice[1] = 5;
    c.m_capacity = 0x01020304;
    c.m_next = 7;
    c.m_firstMember = 8;
    c.m_minSpeed = 300;
    c.m_leader = 9;
    c.m_state = 13;
    c.m_flags = CONVOY_PRIVATE;
    c.m_timer = 12;
    c.m_changeFlags = 0x0403;
    c.m_currentTown = 255;
    c.m_originTown = 6;
    c.m_destTown = 11;
    c.m_farX = -20;
    c.m_farY = 0x7FFF;
    c.m_expeditionWord = 0xA0B0C0D0;
    c.m_voyageMoney = -5000;
    const std::vector<uint8_t> bytes = SavedRecord(c);
    ASSERT_EQ(bytes.size(), CConvoy::kSaveSize);
    EXPECT_EQ(c.GetSaveSize(), 44u);
    EXPECT_EQ(bytes[0], 21);
    EXPECT_EQ(bytes[4], 0x04);  // capacity, low byte first
    EXPECT_EQ(GetU16(bytes, 16), 9);
    EXPECT_EQ(GetU16(bytes, 18), 13);
    EXPECT_EQ(GetU16(bytes, 28), 255);
    EXPECT_EQ(bytes[31], 11);
    EXPECT_EQ(GetU16(bytes, 32), 0xFFEC);
    EXPECT_EQ(bytes[40], 0x78);  // -5000

    CConvoy loaded;
    ByteReader in(bytes);
    ASSERT_TRUE(loaded.Load(in, kFleetFormat));
    EXPECT_EQ(SavedRecord(loaded), bytes);

    // A format after the current one, or a record cut short, leaves the convoy as it was.
    CConvoy untouched;
    std::string error;
    ByteReader other(bytes);
    EXPECT_FALSE(untouched.Load(other, 22, &error));
    EXPECT_NE(error.find("format 22"), std::string::npos) << error;
    ByteReader cut(bytes.data(), 43);
    EXPECT_FALSE(untouched.Load(cut, kFleetFormat, &error));
    EXPECT_EQ(SavedRecord(untouched), SavedRecord(CConvoy()));
}

TEST(FleetSection, OlderConvoyRecordsAreConvertedByFormat) {
    struct Case {
        uint16_t format, stored, state;
    };
    const Case cases[] = {
        {5, 0, 0},    {5, 4, 5},    {10, 9, 16},  {10, 3, 4},   {10, 19, 255},
        {12, 2, 12},  {14, 15, 13}, {14, 7, 14},  {15, 9, 11},  {16, 17, 15},
        {16, 20, 19}, {16, 5, 5},   {17, 12, 14}, {18, 12, 12}, {20, 9, 9},
    };
    for (const Case& c : cases) {
        // The record as the format lays it out, with the unused bytes set to show misplacement.
        std::vector<uint8_t> bytes;
        ByteWriter w(bytes);
        if (c.format < 7)
            w.U16(0xEEEE);
        w.U8(21);  // owner
        w.U8(3);   // class mask
        if (c.format < 7)
            w.U16(0xEEEE);
        w.U8(4);
        w.U8(5);  // the expedition choices
        w.I32(0x01020304);
        if (c.format < 7)
            w.U32(0xEEEEEEEE);
        w.U16(7);   // next
        w.U16(8);   // first member
        w.U32(9);   // minimum speed
        w.U16(10);  // leader
        w.U16(c.stored);
        for (int b = 0; b < 20; ++b)  // flags .. expedition word
            w.U8(static_cast<uint8_t>(b + 1));
        if (c.format >= 6)
            w.I32(-500);  // money
        ASSERT_EQ(bytes.size(), c.format < 6 ? 48u : c.format < 7 ? 52u : 44u) << c.format;

        CConvoy loaded;
        ByteReader in(bytes);
        std::string error;
        ASSERT_TRUE(loaded.Load(in, c.format, &error)) << c.format << ": " << error;
        EXPECT_EQ(in.Remaining(), 0u) << c.format;
        EXPECT_EQ(loaded.m_state, c.state) << "format " << c.format << " state " << c.stored;
        EXPECT_EQ(loaded.m_owner, 21) << c.format;
        EXPECT_EQ(loaded.m_expeditionChoice[1], 5) << c.format;
        EXPECT_EQ(loaded.m_capacity, 0x01020304) << c.format;
        EXPECT_EQ(loaded.m_next, 7) << c.format;
        EXPECT_EQ(loaded.m_voyageMoney, c.format >= 6 ? -500 : 0) << c.format;

        CConvoy untouched;
        bytes.pop_back();
        ByteReader cut(bytes);
        EXPECT_FALSE(untouched.Load(cut, c.format, &error)) << c.format;
        EXPECT_EQ(SavedRecord(untouched), SavedRecord(CConvoy())) << c.format;
    }
}

TEST(FleetSection, PirateBandRecordRoundTripsAt104Bytes) {
    CPirateBand band;
    band.m_firstShip = 3;
    band.m_firstWaitingConvoy = 4;
    band.m_homeX = 946;
    band.m_homeY = 1165;
    band.m_spare[0] = -1;
    band.m_spare[23] = 0x11223344;
    const std::vector<uint8_t> bytes = SavedRecord(band);
    ASSERT_EQ(bytes.size(), CPirateBand::kSaveSize);
    EXPECT_EQ(GetU16(bytes, 4), 946);
    EXPECT_EQ(bytes[8], 0xFF);
    EXPECT_EQ(bytes[100], 0x44);

    CPirateBand loaded;
    ByteReader in(bytes);
    ASSERT_TRUE(loaded.Load(in, kFleetFormat));
    EXPECT_EQ(SavedRecord(loaded), bytes);
    ByteReader cut(bytes.data(), 103);
    EXPECT_FALSE(loaded.Load(cut, kFleetFormat));

    // Formats 2 to 20 keep two unused bytes after the home position (before 14 the second word
    // heads a list of ships, which the fleet's loader turns into convoys); format 1 has no bands.
    std::vector<uint8_t> old = bytes;
    old.insert(old.begin() + 8, {0xEE, 0xEE});
    for (uint32_t format : {2u, 13u, 14u, 20u}) {
        CPirateBand fromOld;
        ByteReader oldIn(old);
        ASSERT_TRUE(fromOld.Load(oldIn, format)) << format;
        EXPECT_EQ(oldIn.Remaining(), 0u) << format;
        EXPECT_EQ(SavedRecord(fromOld), bytes) << format;
        ByteReader oldCut(old.data(), 105);
        EXPECT_FALSE(CPirateBand().Load(oldCut, format)) << format;
    }
    std::string error;
    ByteReader older(old);
    EXPECT_FALSE(CPirateBand().Load(older, 1, &error));
    EXPECT_NE(error.find("format 1 "), std::string::npos) << error;
}

// The small fleet with a pirate band holding a waiting convoy and an active weather slot.
class FleetSave : public SmallFleet {
protected:
    void BuildAll() {
        Build();
        g_Fleet.m_bands.resize(2);
        CPirateBand& band = g_Fleet.m_bands[1];
        band.m_homeX = 181;
        band.m_homeY = 600;
        m_waiting = g_Fleet.TakeConvoyEntry();
        g_Fleet.m_convoys[m_waiting].m_state = 0;
        g_Fleet.m_convoys[m_waiting].m_next = kNone16;
        band.m_firstWaitingConvoy = m_waiting;
        WeatherSlot& slot = g_Fleet.m_weather[3];
        slot.m_kind = 1;
        slot.m_x = 400;
        slot.m_y = -3;
        slot.m_duration = 90;
        slot.m_fade = 255;
        g_Fleet.m_scanHalfWidth = 140;
        std::string error;
        ASSERT_TRUE(CheckFleetLists(&error)) << error;
    }
    // Where ship i's record starts in the saved section.
    size_t ShipAt(uint16_t ship) {
        size_t at = kHeader + CCaptain::kSaveSize * g_Fleet.GetCaptainCapacity();
        for (uint16_t s = 0; s < ship; ++s)
            at += g_Fleet.m_ships[s].GetSaveSize();
        return at;
    }
    uint16_t m_waiting = kNone16;
};

TEST_F(FleetSave, TheWholeFleetRoundTripsByteForByte) {
    BuildAll();
    const std::vector<uint16_t> port = List(g_Fleet.m_portListHead);
    const std::vector<uint8_t> bytes = SavedFleet();
    EXPECT_EQ(g_Fleet.GetSaveSize(), bytes.size());
    g_World.GetTrader(0)->m_shipCount = 0;

    ByteReader in(bytes);
    std::string error;
    ASSERT_TRUE(g_Fleet.Load(in, kSaveVersion, &error)) << error;
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_TRUE(CheckFleetLists(&error)) << error;
    EXPECT_EQ(g_Fleet.m_weather[3].m_fade, 0);  // sightings start again
    EXPECT_EQ(g_World.GetTrader(0)->m_shipCount, 8);
    EXPECT_EQ(List(g_Fleet.m_portListHead), port);
    EXPECT_EQ(g_Fleet.m_bands[1].m_firstWaitingConvoy, m_waiting);

    std::vector<uint8_t> again = SavedFleet();
    ASSERT_EQ(again.size(), bytes.size());
    const size_t fade = bytes.size() - 2 * CPirateBand::kSaveSize - kWeather + 3 * 12 + 10;
    EXPECT_EQ(GetU16(bytes, fade), 255);
    PutU16(again, fade, 255);
    EXPECT_EQ(again, bytes);
}

TEST_F(FleetSave, ShipsAtSeaKeepOnlyShipsAtSeaInSight) {
    BuildAll();
    CShip& watcher = g_Fleet.m_ships[m_sea[0]];
    watcher.m_shipsInSight[0] = m_port[0];  // lies in a town
    watcher.m_shipsInSight[1] = m_sea[1];   // at sea
    const std::vector<uint8_t> bytes = SavedFleet();
    ByteReader in(bytes);
    ASSERT_TRUE(g_Fleet.Load(in, kSaveVersion));
    EXPECT_EQ(g_Fleet.m_ships[m_sea[0]].m_shipsInSight[0], kNone16);
    EXPECT_EQ(g_Fleet.m_ships[m_sea[0]].m_shipsInSight[1], m_sea[1]);
}

TEST_F(FleetSave, AHeadBeyondItsPoolReadsAsNone) {
    BuildAll();
    std::vector<uint8_t> bytes = SavedFleet();
    PutU16(bytes, 8, 0x1234);  // port list head
    ByteReader in(bytes);
    std::string error;
    ASSERT_TRUE(g_Fleet.Load(in, kSaveVersion, &error)) << error;
    EXPECT_TRUE(List(g_Fleet.m_portListHead).empty());
}

// Every damaged section is refused with its reason, and the fleet (and the whole simulation)
// stays as it was.
TEST_F(FleetSave, DamagedSectionsAreRefusedAndChangeNothing) {
    BuildAll();
    const std::vector<uint8_t> good = SavedFleet();
    const uint16_t port = m_port[0], sea = m_sea[0], member = m_members[0];
    const size_t nextInList = 18, seaNext = 24;  // in a live ship's record
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* report;
    };
    const std::vector<Case> cases = {
        {"another format", [](auto& b) { PutU16(b, 0, 22); }, "format 22"},
        {"cut in the header", [](auto& b) { b.resize(20); }, "header"},
        {"too many captains", [](auto& b) { PutU16(b, 18, 0xFFFF); }, "need at least"},
        {"too many ships", [](auto& b) { PutU16(b, 20, 0xFFFF); }, "need at least"},
        {"too many convoys", [](auto& b) { PutU16(b, 22, 0x8000); }, "need at least"},
        {"too many bands", [](auto& b) { PutU16(b, 32, 300); }, "need at least"},
        {"cut in the ships", [&](auto& b) { b.resize(ShipAt(m_members[1]) + 100); }, "ship record"},
        {"cut in the bands", [](auto& b) { b.pop_back(); }, "pirate band record"},
        {"a list in a circle", [&](auto& b) { PutU16(b, ShipAt(port) + nextInList, port); }, "circle"},
        {"a ship in two lists", [&](auto& b) { PutU16(b, 8, sea); }, "another list"},
        {"a live ship in the free list", [&](auto& b) { PutU16(b, 4, member); }, "free list"},
        {"a live convoy in the free list", [&](auto& b) { PutU16(b, 6, m_convoy); }, "free list"},
        {"a sea chain that does not link back", [&](auto& b) { PutU16(b, ShipAt(m_sea[2]) + seaNext, port); },
         "point back"},
        {"a convoy member twice", [&](auto& b) { PutU16(b, ShipAt(m_members[1]) + nextInList, member); },
         "circle"},
    };
    const uint64_t before = HashSimulation();
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        ByteReader in(bytes);
        std::string error;
        EXPECT_FALSE(g_Fleet.Load(in, kSaveVersion, &error)) << c.name;
        EXPECT_TRUE(in.Failed()) << c.name;
        EXPECT_NE(error.find(c.report), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(HashSimulation(), before) << c.name;
    }
    EXPECT_EQ(SavedFleet(), good);
}

// The small fleet with a pirate ship waiting in the band's convoy, written at every older
// format: it loads whole, its lists hold, and saved at the current format it loads again to
// the same world. Before format 14 the waiting ship comes back wrapped in a convoy of its own
// (state 0); before 13 the sea chain is linked again from the sea list, in x order.
TEST_F(FleetSave, OlderFormatsWithShipsLoadAndSaveAsCurrent) {
    for (uint32_t format = 0; format < kFleetFormat; ++format) {
        SCOPED_TRACE(format);
        ResetSimulation();
        g_World.m_tick = kNow;
        BuildAll();
        uint16_t pirate = kNone16;
        ASSERT_NE(g_Fleet.CreateShip(pirate, 3, NEW_SHIP_PIRATE), nullptr);
        g_Fleet.m_convoys[m_waiting].m_firstMember = pirate;
        g_Fleet.m_convoys[m_waiting].m_leader = pirate;
        g_Fleet.m_ships[pirate].m_convoy = m_waiting;
        g_Fleet.m_ships[m_sea[1]].m_seaPrev = kNone16;  // a chain the old formats did not keep
        g_Fleet.m_ships[m_sea[0]].m_seaNext = kNone16;
        g_Fleet.m_ships[m_sea[1]].m_seaNext = kNone16;
        g_Fleet.m_ships[m_sea[2]].m_seaPrev = kNone16;
        std::string error;
        ASSERT_TRUE(CheckFleetLists(&error)) << error;
        const std::vector<uint16_t> port = List(g_Fleet.m_portListHead);
        const std::vector<uint8_t> old = old_fleet::WriteFleet(g_Fleet, format);

        ByteReader in(old);
        ASSERT_TRUE(g_Fleet.Load(in, kSaveVersion, &error)) << error;
        EXPECT_EQ(in.Remaining(), 0u);
        ASSERT_TRUE(CheckFleetLists(&error)) << error;
        EXPECT_EQ(List(g_Fleet.m_portListHead), port);
        EXPECT_EQ(g_World.GetTrader(0)->m_shipCount, 8);
        EXPECT_EQ(g_Fleet.GetPirateBandCount(), format >= 2 ? 2 : 0);
        if (format >= 2) {
            const uint16_t waiting = g_Fleet.m_bands[1].m_firstWaitingConvoy;
            ASSERT_LT(waiting, g_Fleet.GetConvoyCapacity());
            const CConvoy& convoy = g_Fleet.m_convoys[waiting];
            EXPECT_EQ(convoy.m_firstMember, pirate);
            EXPECT_EQ(convoy.m_next, kNone16);
            EXPECT_EQ(g_Fleet.m_ships[pirate].m_convoy, waiting);
            if (format < 14) {
                EXPECT_EQ(convoy.m_state, 0);
                EXPECT_EQ(convoy.m_leader, pirate);
            }
        }
        // The sea chain: as stored from format 13, linked again in x order before.
        const std::vector<uint16_t> chain = List(m_sea[0], &CShip::m_seaNext);
        if (format < 13)
            EXPECT_EQ(chain, (std::vector<uint16_t>{m_sea[0], m_sea[1], m_sea[2]}));
        else
            EXPECT_EQ(chain, (std::vector<uint16_t>{m_sea[0]}));

        const uint64_t digest = HashSimulation();
        const std::vector<uint8_t> current = SavedFleet();
        ByteReader again(current);
        ASSERT_TRUE(g_Fleet.Load(again, kSaveVersion, &error)) << error;
        EXPECT_EQ(HashSimulation(), digest);
    }
}

// An older band's list of waiting ships must end and hold live ships, and wrapping them needs
// convoy entries: otherwise the section is refused and the running fleet stays as it was.
TEST_F(FleetSave, OldBandShipListsThatCannotBeWrappedAreRefused) {
    struct Case {
        const char* name;
        // The link after the second waiting ship in the old list, given the first.
        std::function<uint16_t(uint16_t first)> link;
        const char* report;
        bool fullConvoyPool = false;
    };
    const std::vector<Case> cases = {
        {"a list in a circle", [](uint16_t first) { return first; }, "circle"},
        {"a free ship in the list", [](uint16_t) { return g_Fleet.m_shipFreeHead; }, "free ship"},
        {"a ship also in the port list", [this](uint16_t) { return m_port[1]; }, "another list"},
        {"no convoy entry left", [](uint16_t) { return kNone16; }, "no convoy entry", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSimulation();
        g_World.m_tick = kNow;
        BuildAll();
        uint16_t pirate = kNone16, other = kNone16;
        ASSERT_NE(g_Fleet.CreateShip(pirate, 3, NEW_SHIP_PIRATE), nullptr);
        ASSERT_NE(g_Fleet.CreateShip(other, 3, NEW_SHIP_PIRATE), nullptr);
        // Two waiting convoys: the old format lists their two ships.
        g_Fleet.m_convoys[m_waiting].m_firstMember = pirate;
        const uint16_t second = g_Fleet.TakeConvoyEntry();
        g_Fleet.m_convoys[second].m_state = 0;
        g_Fleet.m_convoys[second].m_firstMember = other;
        g_Fleet.m_convoys[second].m_next = kNone16;
        g_Fleet.m_convoys[m_waiting].m_next = second;
        if (c.fullConvoyPool) {
            g_Fleet.m_convoys.resize(0xFFFF - CFleet::kConvoyGrowth + 1);
            g_Fleet.m_convoyFreeHead = kNone16;
        }
        std::vector<uint8_t> bytes;
        ByteWriter out(bytes);
        old_fleet::Writer old{g_Fleet, 13, out, {}, {}, {}};
        old.PrepareBands();
        old.bandLinks[other] = c.link(pirate);
        old.Body();

        ResetSimulation();
        g_World.m_tick = kNow;
        BuildAll();
        const uint64_t before = HashSimulation();
        const std::vector<uint8_t> running = SavedFleet();
        ByteReader in(bytes);
        std::string error;
        EXPECT_FALSE(g_Fleet.Load(in, kSaveVersion, &error));
        EXPECT_NE(error.find(c.report), std::string::npos) << error;
        EXPECT_EQ(HashSimulation(), before);
        EXPECT_EQ(SavedFleet(), running);
    }
}

}  // namespace
