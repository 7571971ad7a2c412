// The saved ship and captain records: exact sizes and byte orders, byte-equal round trips,
// and the records a loader must refuse without changing the ship it loads into.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../OldFleetWriter.h"
#include "common/ByteIO.h"
#include "fleet/Captain.h"
#include "fleet/FleetFormats.h"
#include "fleet/RoutePointList.h"
#include "fleet/Ship.h"
#include "session/SimulationState.h"

namespace {

constexpr size_t kState = 2;
constexpr size_t kHead = 84;
constexpr size_t kBody = 282;

std::vector<uint8_t> Saved(const CShip& ship) {
    std::vector<uint8_t> out;
    ByteWriter w(out);
    ship.Save(w);
    return out;
}

// A ship with every saved field set to something of its own.
CShip Sample() {
    CShip s;
    s.Init(5000);
    s.m_state = 13;
    s.m_owner = 21;
    s.m_class = SHIP_COG;
    s.m_level = 2;
    s.m_heading = 9;
    s.m_detourMark = 0x0102;
    s.m_nextOfOwner = 3;
    s.m_capacity = 96000;
    s.m_maxHull = 134400;
    s.m_hull = 100000;
    s.m_x = 1010 << 16;
    s.m_y = (1313 << 16) + 7;
    s.m_stepX = -3000;
    s.m_speedFigure = 44;
    s.m_originTown = 0;
    s.m_destTown = 6;
    s.m_currentTown = 255;
    s.m_chaseTarget = 0x0A0B;
    s.m_readiness = 0x0380;
    s.m_crew = 30;
    s.m_captain = 2;
    s.m_plannedArrival = 9000;
    s.m_shipsInSight[1] = 8;
    s.m_cargo[3] = 4000;
    s.m_avgPrice[3] = 0.25f;
    s.m_tradeBalance = -700;
    s.m_shippedCargoSum = 12000.0f;
    s.m_voyageCount = 4;
    s.m_routeStop = 11;
    s.m_flags = 1;
    s.m_homeTown = 4;
    s.m_finalDest = 9;
    s.m_weaponSlots[0] = 2;
    s.m_weaponSlots[1] = kSlotHeavySecondHalf;
    s.m_weaponSlots[2] = kSlotEmpty;
    s.m_armedCrew = 5;
    s.m_passengerLoads = 1;
    s.m_travellerFlag = 1;
    s.m_formerOwner = 20;
    s.m_nameIndex = 0x0C0D;
    std::strcpy(s.m_name, "Seagull");
    s.UpdateLoad();
    return s;
}

class ShipSaveTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSimulation(); }
    void TearDown() override {
        for (CShip& s : m_ships)
            s.DropRoute();
        ResetSimulation();
    }
    // Loads bytes into a fresh ship kept by the fixture.
    CShip& Load(const std::vector<uint8_t>& bytes) {
        m_ships.emplace_back();
        ByteReader in(bytes);
        std::string error;
        EXPECT_TRUE(m_ships.back().Load(in, kFleetFormat, &error)) << error;
        EXPECT_EQ(in.Pos(), bytes.size());
        return m_ships.back();
    }
    std::vector<CShip> m_ships;
};

TEST_F(ShipSaveTest, AFreeEntryIsItsStateAndLink) {
    CShip free;
    free.m_nextInList = 7;
    const std::vector<uint8_t> bytes = Saved(free);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0xFF, 0x00, 0x07, 0x00}));
    EXPECT_EQ(free.GetSaveSize(), 4u);
    const CShip& loaded = Load(bytes);
    EXPECT_FALSE(loaded.IsLive());
    EXPECT_EQ(loaded.m_nextInList, 7);
    EXPECT_EQ(loaded.m_owner, kNone8);
    EXPECT_EQ(Saved(loaded), bytes);
}

TEST_F(ShipSaveTest, AShipWithoutRouteRoundTripsByteForByte) {
    CShip ship = Sample();
    ship.m_routeOwned = 1;  // left over from a route that is gone
    EXPECT_EQ(ship.GetHeadSaveSize(), kHead);
    EXPECT_EQ(ship.m_routeOwned, 0);
    EXPECT_EQ(ship.GetSaveSize(), kState + kHead + kBody);
    const std::vector<uint8_t> bytes = Saved(ship);
    ASSERT_EQ(bytes.size(), kState + kHead + kBody);
    // High byte first: the route marker, the pursuit target and the name index.
    EXPECT_EQ(bytes[kState + 6], 0x01);
    EXPECT_EQ(bytes[kState + 7], 0x02);
    EXPECT_EQ(bytes[kState + 58], 0x0A);
    EXPECT_EQ(bytes[kState + 59], 0x0B);
    EXPECT_EQ(bytes[kState + kHead + 248], 0x0C);
    EXPECT_EQ(bytes[kState + kHead + 249], 0x0D);
    EXPECT_EQ(bytes[kState + kHead + 247], 20);  // former owner
    EXPECT_EQ(bytes[kState + kHead + 250], 'S');

    const CShip& loaded = Load(bytes);
    EXPECT_EQ(Saved(loaded), bytes);
    EXPECT_EQ(loaded.m_route, nullptr);
    EXPECT_EQ(loaded.m_cargoLoad, ship.m_cargoLoad);  // derived again on load
    EXPECT_EQ(loaded.m_weaponStrength, ship.m_weaponStrength);
}

// Points are stored for an owned route and for a voyage to a free chart point; the loaded
// ship owns a copy and saves the same bytes again.
TEST_F(ShipSaveTest, StoredRoutesRoundTripByteForByte) {
    RoutePointList shared{{{100, 200}, {-5, 300}}};
    struct Case {
        const char* name;
        bool owned;
        uint8_t dest;
    };
    for (const Case& c : {Case{"owned route", true, 6}, Case{"free chart point", false, 255}}) {
        SCOPED_TRACE(c.name);
        CShip ship = Sample();
        ship.m_destTown = c.dest;
        ship.m_route = c.owned ? new RoutePointList{{{1, 2}, {3, 4}, {-7, 1800}}} : &shared;
        ship.m_routeOwned = c.owned ? 1 : 0;
        const size_t points = static_cast<size_t>(ship.m_route->Count());
        EXPECT_EQ(ship.GetHeadSaveSize(), 86 + 4 * points);
        const std::vector<uint8_t> bytes = Saved(ship);
        ASSERT_EQ(bytes.size(), kState + 86 + 4 * points + kBody);
        EXPECT_EQ(bytes[kState + 54], 1);  // stored
        EXPECT_EQ(bytes[kState + 84], points);

        const CShip& loaded = Load(bytes);
        ASSERT_NE(loaded.m_route, nullptr);
        EXPECT_NE(loaded.m_route, ship.m_route);
        EXPECT_EQ(loaded.m_routeOwned, 1);
        EXPECT_EQ(loaded.m_route->Count(), ship.m_route->Count());
        EXPECT_EQ(Saved(loaded), bytes);
        ship.DropRoute();
    }
}

// A route between two towns that the ship does not own is built again on load; town bytes
// of 20 or more stay as stored and ask the router for nothing.
TEST_F(ShipSaveTest, TownRoutesAreNotStoredAndBadTownsStayAsStored) {
    RoutePointList fixed{{{10, 20}, {30, 40}}};
    CShip ship = Sample();
    ship.m_route = &fixed;
    ship.m_routeOwned = 0;
    EXPECT_EQ(ship.GetHeadSaveSize(), kHead);
    std::vector<uint8_t> bytes = Saved(ship);
    ASSERT_EQ(bytes.size(), kState + kHead + kBody);
    bytes[kState + 55] = 200;  // origin and destination no towns, stored flag still 0
    bytes[kState + 56] = 20;
    const CShip& loaded = Load(bytes);
    EXPECT_EQ(loaded.m_originTown, 200);
    EXPECT_EQ(loaded.m_destTown, 20);
    EXPECT_EQ(loaded.m_route, nullptr);
    EXPECT_EQ(loaded.m_routeOwned, 0);
}

TEST_F(ShipSaveTest, ANameEndsWithinItsBytes) {
    CShip ship = Sample();
    std::memset(ship.m_name, 'x', sizeof ship.m_name);
    const CShip& loaded = Load(Saved(ship));
    EXPECT_EQ(std::strlen(loaded.m_name), 31u);
}

TEST_F(ShipSaveTest, MalformedRecordsAreRefusedAndChangeNothing) {
    CShip routed = Sample();
    routed.m_route = new RoutePointList{{{1, 2}, {3, 4}}};
    routed.m_routeOwned = 1;
    const std::vector<uint8_t> good = Saved(routed);
    routed.DropRoute();
    const size_t body = kState + 86 + 8;

    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* report;
    };
    const Case cases[] = {
        {"cut short", [](auto& b) { b.pop_back(); }, "cut short"},
        {"point count beyond the bytes", [](auto& b) { b[kState + 84] = 0xFF, b[kState + 85] = 0xFF; },
         "cut short"},
        {"stored route without points",
         [](auto& b) {
             b[kState + 84] = 0;
             b.erase(b.begin() + kState + 86, b.begin() + kState + 86 + 8);
         },
         "without points"},
        {"level 3", [](auto& b) { b[kState + 4] = 3; }, "level"},
        {"weapon slot 8", [body](auto& b) { b[body + 218 + 5] = 8; }, "weapon slot"},
        {"weapon slot 254", [body](auto& b) { b[body + 218] = 254; }, "weapon slot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        m_ships.push_back(Sample());
        CShip& target = m_ships.back();
        const std::vector<uint8_t> before = Saved(target);
        ByteReader in(bytes);
        std::string error;
        EXPECT_FALSE(target.Load(in, kFleetFormat, &error));
        EXPECT_TRUE(in.Failed());
        EXPECT_NE(error.find(c.report), std::string::npos) << error;
        EXPECT_EQ(Saved(target), before);
    }
}

TEST_F(ShipSaveTest, OtherFormatsAreRefusedByName) {
    const std::vector<uint8_t> bytes = Saved(Sample());
    CShip ship;
    ByteReader in(bytes);
    std::string error;
    EXPECT_FALSE(ship.Load(in, 22, &error));
    EXPECT_NE(error.find("format 22"), std::string::npos) << error;
    CCaptain captain;
    ByteReader again(bytes);
    EXPECT_FALSE(captain.Load(again, 22, &error));  // captains read every format up to the current
    EXPECT_NE(error.find("format 22"), std::string::npos) << error;
}

// A ship record of an older format, as that format lays it out.
std::vector<uint8_t> OldRecord(const CShip& ship, uint32_t format) {
    std::vector<uint8_t> bytes;
    ByteWriter out(bytes);
    CFleet none;
    old_fleet::Writer writer{none, format, out, {}, {}, {}};
    writer.Ship(ship, 0);
    return bytes;
}

// Every layout of the ship record: its size, and the fields each format holds or leaves to
// their defaults (prices and cargo value from 3, armed crew and passengers from 9, passenger
// loads kept from 20, attack flag, former owner and name index from 17, sea-chain links from 10).
TEST_F(ShipSaveTest, OlderFormatsReadTheirLayouts) {
    struct Case {
        uint32_t format;
        size_t size;
        bool prices, armedCrew, passengerLoads, names, seaLinks;
    };
    const Case cases[] = {
        {0, 258, false, false, false, false, false}, {2, 258, false, false, false, false, false},
        {3, 358, true, false, false, false, false},  {4, 358, true, false, false, false, false},
        {5, 360, true, false, false, false, false},  {7, 360, true, false, false, false, false},
        {8, 356, true, false, false, false, false},  {9, 360, true, true, false, false, false},
        {10, 368, true, true, false, false, true},   {16, 368, true, true, false, false, true},
        {17, 372, true, true, false, true, true},    {18, 368, true, true, false, true, true},
        {19, 368, true, true, false, true, true},    {20, 368, true, true, true, true, true},
        {21, 368, true, true, true, true, true},
    };
    CShip sample = Sample();
    sample.m_state = 0;  // in port: the same state in every format
    sample.m_seaPrev = 3;
    sample.m_seaNext = 4;
    sample.m_attackFlag = 1;
    sample.m_currentTown = 6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const std::vector<uint8_t> bytes = OldRecord(sample, c.format);
        ASSERT_EQ(bytes.size(), c.size);
        m_ships.emplace_back();
        CShip& loaded = m_ships.back();
        ByteReader in(bytes);
        std::string error;
        ASSERT_TRUE(loaded.Load(in, c.format, &error)) << error;
        EXPECT_EQ(in.Remaining(), 0u);
        EXPECT_EQ(loaded.m_state, 0);
        EXPECT_EQ(loaded.m_owner, 21);
        EXPECT_EQ(loaded.m_nextOfOwner, 3);
        EXPECT_EQ(loaded.m_class, SHIP_COG);
        EXPECT_EQ(loaded.m_level, 2);
        EXPECT_EQ(loaded.m_heading, 9);
        EXPECT_EQ(loaded.m_capacity, 96000);
        EXPECT_EQ(loaded.m_y, (1313 << 16) + 7);
        EXPECT_EQ(loaded.m_readiness, 0x0380);
        EXPECT_EQ(loaded.m_shipsInSight[1], 8);
        EXPECT_EQ(loaded.m_cargo[3], 4000);
        EXPECT_EQ(loaded.m_weaponSlots[1], kSlotHeavySecondHalf);
        EXPECT_STREQ(loaded.m_name, "Seagull");
        EXPECT_EQ(loaded.m_detourMark, c.format >= 5 ? 0x0102 : 0);
        EXPECT_EQ(loaded.m_avgPrice[3], c.prices ? 0.25f : 0.0f);
        EXPECT_EQ(loaded.m_seaPrev, c.seaLinks ? 3 : kNone16);
        EXPECT_EQ(loaded.m_seaNext, c.seaLinks ? 4 : kNone16);
        EXPECT_EQ(loaded.m_armedCrew, c.armedCrew ? 5 : 0);
        EXPECT_EQ(loaded.m_travellerFlag, c.armedCrew ? 1 : 0);
        EXPECT_EQ(loaded.m_passengerLoads, c.passengerLoads ? 1 : 0);
        EXPECT_EQ(loaded.m_attackFlag, c.names ? 1 : 0);
        EXPECT_EQ(loaded.m_formerOwner, c.names ? 20 : 0);
        EXPECT_EQ(loaded.m_nameIndex, c.names ? 0x0C0D : 0x7FFF - SHIP_COG);
        // Cut anywhere, the record is refused and the ship stays as it was.
        CShip untouched = Sample();
        const std::vector<uint8_t> before = Saved(untouched);
        ByteReader cut(bytes.data(), bytes.size() - 1);
        EXPECT_FALSE(untouched.Load(cut, c.format, &error));
        EXPECT_NE(error.find("cut short"), std::string::npos) << error;
        EXPECT_EQ(Saved(untouched), before);
    }
}

// Old state numbers in today's numbering, each step on the result of the one before; a state
// that has no place today reads as a free entry: its link only.
TEST_F(ShipSaveTest, OlderStatesAreRenumbered) {
    struct Case {
        uint32_t format;
        uint16_t stored, state;
    };
    const Case cases[] = {
        {16, 17, 15},  // 17 -> 13, then + 2
        {16, 20, 19},  // 20 -> 17, then + 2
        {10, 9, 16},   // + 1, the old order, + 2
        {10, 3, 4},   {14, 2, 12}, {14, 15, 13}, {15, 8, 10},   {17, 13, 15},
        {18, 13, 13}, {0, 10, 17}, {0, 11, 255}, {14, 16, 255}, {4, 15, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " state " << c.stored);
        std::vector<uint8_t> bytes = OldRecord(Sample(), c.format);
        bytes[0] = static_cast<uint8_t>(c.stored);
        bytes[1] = 0;
        m_ships.emplace_back();
        CShip& loaded = m_ships.back();
        ByteReader in(bytes);
        std::string error;
        ASSERT_TRUE(loaded.Load(in, c.format, &error)) << error;
        EXPECT_EQ(loaded.m_state, c.state);
        if (c.state == 255) {
            EXPECT_EQ(in.Pos(), 4u);
            EXPECT_FALSE(loaded.IsLive());
            EXPECT_EQ(loaded.m_nextInList, bytes[2] | bytes[3] << 8);
        } else {
            EXPECT_EQ(in.Remaining(), 0u);
        }
    }
}

// Until format 19 the pursuit target's first byte sets the heading again; before format 5 the
// owner word's low byte is the owner and the heading follows a change-flag byte.
TEST_F(ShipSaveTest, OlderHeadingsAndOwnerWords) {
    CShip sample = Sample();
    sample.m_state = 0;
    for (uint32_t format : {4u, 5u, 18u, 19u}) {
        SCOPED_TRACE(format);
        std::vector<uint8_t> bytes = OldRecord(sample, format);
        // The target (or, before 5, the change-flag byte and the heading) after the towns.
        const size_t at = format >= 10 ? 2 + 58 + (format < 18 ? 4 : 0) : 2 + 54;
        if (format >= 5) {
            bytes[at] = 0x0E;
            bytes[at + 1] = 0x0F;
        }
        m_ships.emplace_back();
        ByteReader in(bytes);
        ASSERT_TRUE(m_ships.back().Load(in, format));
        const CShip& loaded = m_ships.back();
        EXPECT_EQ(loaded.m_owner, 21);
        if (format >= 5) {
            EXPECT_EQ(loaded.m_chaseTarget, 0x0E0F);
        }
        EXPECT_EQ(loaded.m_heading, format >= 5 && format < 19 ? 0x0E : 9);
        EXPECT_EQ(loaded.m_changeFlags, format >= 5 ? sample.m_changeFlags : sample.m_changeFlags & 0xFF);
    }
}

TEST(CaptainSave, TwentyBytesFieldByFieldAndTheFlagAsZeroOrOne) {
    CCaptain captain;
    captain.m_link = 0x0102;
    captain.m_firstName = 3;
    captain.m_familyName = 4;
    captain.m_birthTick = 0x05060708;
    captain.m_wage = -2;
    captain.m_tavern = 40;
    captain.m_skills[0] = 100;
    captain.m_skills[1] = 200;
    captain.m_skills[2] = 250;
    captain.m_word = 0x0910;
    captain.m_flag = 1;
    captain.m_reservedFor = 21;
    std::vector<uint8_t> bytes;
    ByteWriter w(bytes);
    captain.Save(w);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x02, 0x01, 3,  4,   0x08, 0x07, 0x06, 0x05, 0xFE, 0xFF,
                                           0xFF, 0xFF, 40, 100, 200,  250,  0x10, 0x09, 1,    21}));
    EXPECT_EQ(captain.GetSaveSize(), bytes.size());

    bytes[18] = 7;
    CCaptain loaded;
    ByteReader in(bytes);
    ASSERT_TRUE(loaded.Load(in, kFleetFormat));
    EXPECT_EQ(loaded.m_flag, 1);
    std::vector<uint8_t> again;
    ByteWriter w2(again);
    loaded.Save(w2);
    bytes[18] = 1;
    EXPECT_EQ(again, bytes);
}

}  // namespace
