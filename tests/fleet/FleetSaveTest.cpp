// The fleet's saved section: exact sizes, byte-equal round trips of the whole fleet and of its
// convoy and band records, what a load puts right afterwards, and the damaged sections a
// loader must refuse without touching the fleet it would replace.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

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

    // Another format, or a record cut short, leaves the convoy as it was.
    CConvoy untouched;
    std::string error;
    ByteReader other(bytes);
    EXPECT_FALSE(untouched.Load(other, 20, &error));
    EXPECT_NE(error.find("format 20"), std::string::npos) << error;
    ByteReader cut(bytes.data(), 43);
    EXPECT_FALSE(untouched.Load(cut, kFleetFormat, &error));
    EXPECT_EQ(SavedRecord(untouched), SavedRecord(CConvoy()));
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
        {"another format", [](auto& b) { PutU16(b, 0, 20); }, "format 20"},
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

}  // namespace
