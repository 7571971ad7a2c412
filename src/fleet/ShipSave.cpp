// The saved ship record: a free entry as its state and free-list link; a ship as its state,
// the head (with the route's points when they cannot be built again from two towns) and the
// body. A route between two towns that the ship does not own is built again when loaded.
#include <algorithm>
#include <cstring>
#include <vector>

#include "common/ByteIO.h"
#include "common/FieldLayout.h"
#include "fleet/FleetFormats.h"
#include "fleet/RoutePointList.h"
#include "fleet/SeaRouter.h"
#include "fleet/Ship.h"
#include "fleet/TownChartPoints.h"

namespace {
using fields::Member;
using fields::Nested;
using fields::Wire;
using S = CShip;

// The record as saved: the ship, whether it had a route, and the route points stored with it.
// The image's ship byte m_routeOwned carries the stored flag.
struct ShipImage {
    CShip ship;  // borrows the route pointer; the image never frees it
    uint32_t routePresent = 0;
    std::vector<RoutePoint> points;
};

// The state as stored, in today's numbering; a state without a place today becomes a free
// entry (and is read as one, its link only).
constexpr fields::Field<S> kStateFields[] = {
    Member<&S::m_state>(Wire::U16),
    fields::Fixup<S>([](S& s, uint32_t format) { s.m_state = RenumberOldShipState(s.m_state, format); }),
};
constexpr fields::Field<S> kFreeFields[] = {Member<&S::m_nextInList>(Wire::U16)};

// Head up to the position; the route word follows. Before format 5 an owner word (its low
// byte the owner) came first and two unused bytes stood where heading and marker are now.
constexpr fields::Field<S> kHeadFront[] = {
    Member<&S::m_owner>(Wire::U16).Until(kFleetFormatShipOwnerByte),
    Member<&S::m_nextOfOwner>(Wire::U16),
    Member<&S::m_owner>(Wire::U8).Since(kFleetFormatShipOwnerByte),
    Member<&S::m_class>(Wire::U8),
    Member<&S::m_level>(Wire::U8),
    Member<&S::m_heading>(Wire::U8).Since(kFleetFormatShipOwnerByte),
    Member<&S::m_detourMark>(Wire::U16BE).Since(kFleetFormatShipOwnerByte),
    fields::Pad<S>(2).Until(kFleetFormatShipOwnerByte),
    Member<&S::m_capacity>(Wire::I32),
    Member<&S::m_maxHull>(Wire::I32),
    Member<&S::m_nextInList>(Wire::U16),
    Member<&S::m_convoy>(Wire::U16),
    Member<&S::m_seaPrev>(Wire::U16).Since(kFleetFormatSeaLinks).Default(kNone16),
    Member<&S::m_seaNext>(Wire::U16).Since(kFleetFormatSeaLinks).Default(kNone16),
    fields::Pad<S>(4).Since(kFleetFormatSeaLinks).Until(kFleetFormatSeaLinksPacked),
    Member<&S::m_hull>(Wire::I32),
    Member<&S::m_x>(Wire::I32),
    Member<&S::m_y>(Wire::I32),
};
// Head after the route word; the stored points follow. Before format 5 a change-flag byte and
// the heading stood where the pursuit target is now; until format 19 the target's first byte
// also gave the heading.
constexpr fields::Field<S> kHeadBack[] = {
    Member<&S::m_stepX>(Wire::I32),
    Member<&S::m_stepY>(Wire::I32),
    Member<&S::m_speedFigure>(Wire::I32),
    Member<&S::m_routeIndex>(Wire::U16),
    Member<&S::m_routeOwned>(Wire::U8).AsBool(),  // the stored flag
    Member<&S::m_originTown>(Wire::U8),
    Member<&S::m_destTown>(Wire::U8),
    Member<&S::m_currentTown>(Wire::U8),
    Member<&S::m_chaseTarget>(Wire::U16BE).Since(kFleetFormatShipOwnerByte),
    fields::Fixup<S>([](S& s, uint32_t) { s.m_heading = static_cast<uint8_t>(s.m_chaseTarget >> 8); })
        .Since(kFleetFormatShipOwnerByte)
        .Until(kFleetFormatOwnHeading),
    Member<&S::m_changeFlags>(Wire::U16).Since(kFleetFormatShipOwnerByte),
    Member<&S::m_changeFlags>(Wire::U8).Until(kFleetFormatShipOwnerByte),
    Member<&S::m_heading>(Wire::U8).Until(kFleetFormatShipOwnerByte),
    Member<&S::m_readiness>(Wire::I16),
    Member<&S::m_crew>(Wire::U16),
    Member<&S::m_captain>(Wire::U16),
    Member<&S::m_arrivalTick>(Wire::U32),
    Member<&S::m_plannedArrival>(Wire::I32),
    Member<&S::m_lastDecisionTick>(Wire::U32),
    Member<&S::m_shipsInSight>(Wire::U16),
};
// Older bodies: no prices before format 3, 4 unused bytes after the weapon slots before 8, no
// armed crew and passengers before 9 (passenger loads not kept before 20), no attack flag,
// former owner and name index before 17 (the name index then points at the class's name).
constexpr fields::Field<S> kBodyFields[] = {
    Member<&S::m_cargo>(Wire::I32),
    Member<&S::m_avgPrice>(Wire::F32).Since(kFleetFormatShipPrices).Default(0),
    Member<&S::m_cargoValue>(Wire::I32).Since(kFleetFormatShipPrices).Default(0),
    Member<&S::m_tradeBalance>(Wire::I32),
    Member<&S::m_account2>(Wire::I32),
    Member<&S::m_shippedCargoSum>(Wire::F32),
    Member<&S::m_voyageCount>(Wire::U16),
    Member<&S::m_routeStop>(Wire::U16),
    Member<&S::m_flags>(Wire::U16),
    Member<&S::m_homeTown>(Wire::U8),
    Member<&S::m_finalDest>(Wire::U8),
    Member<&S::m_stateTimer>(Wire::U16),
    Member<&S::m_weaponSlots>(Wire::U8),
    fields::Pad<S>(4).Until(kFleetFormatShipBody8),
    Member<&S::m_armedCrew>(Wire::U16).Since(kFleetFormatArmedCrew).Default(0),
    Member<&S::m_passengerLoads>(Wire::U8).Since(kFleetFormatArmedCrew).Default(0),
    fields::Fixup<S>([](S& s, uint32_t) { s.m_passengerLoads = 0; }).Until(kFleetFormatPassengerLoads),
    Member<&S::m_travellerFlag>(Wire::U8).AsBool().Since(kFleetFormatArmedCrew).Default(0),
    Member<&S::m_attackFlag>(Wire::U8).AsBool().Since(kFleetFormatShipNames).Default(0),
    Member<&S::m_formerOwner>(Wire::U8).Since(kFleetFormatShipNames).Default(0),
    Member<&S::m_nameIndex>(Wire::U16BE).Since(kFleetFormatShipNames),
    fields::Fixup<S>([](S& s, uint32_t) {
        s.m_nameIndex = static_cast<uint16_t>(0x7FFF - s.m_class);
    }).Until(kFleetFormatShipNames),
    Member<&S::m_name>(Wire::U8),
};
fields::Layout<S> StateFields() { return kStateFields; }
fields::Layout<S> FreeFields() { return kFreeFields; }
fields::Layout<S> HeadFront() { return kHeadFront; }
fields::Layout<S> HeadBack() { return kHeadBack; }
fields::Layout<S> BodyFields() { return kBodyFields; }

constexpr uint32_t kPointBytes = 4;

void WritePoints(const ShipImage& r, ByteWriter& out, uint32_t) {
    out.U16(static_cast<uint16_t>(r.points.size()));
    for (const RoutePoint& p : r.points) {
        out.I16(p.x);
        out.I16(p.y);
    }
}
// The count is bounded by the bytes left before anything is allocated.
void ReadPoints(ShipImage& r, ByteReader& in, uint32_t) {
    const uint16_t count = in.U16();
    if (!in.NeedRecords(count, kPointBytes))
        return;
    r.points.resize(count);
    for (RoutePoint& p : r.points) {
        p.x = in.I16();
        p.y = in.I16();
    }
}
uint32_t PointsSize(const ShipImage* r, uint32_t) {
    return 2 + (r ? kPointBytes * static_cast<uint32_t>(r->points.size()) : 0);
}
constexpr fields::Hooks<ShipImage> kPointHooks = {&WritePoints, &ReadPoints, &PointsSize};

bool IsFreeImage(const ShipImage& r) { return r.ship.m_state >= kFirstFreeShipState; }
bool IsLiveImage(const ShipImage& r) { return r.ship.m_state < kFirstFreeShipState; }
bool HasStoredPoints(const ShipImage& r) { return IsLiveImage(r) && r.ship.m_routeOwned != 0; }

constexpr fields::Field<ShipImage> kHeadLayout[] = {
    Nested<&ShipImage::ship, &HeadFront>().Named("ship head"),
    Member<&ShipImage::routePresent>(Wire::U32).Named("ship head"),
    Nested<&ShipImage::ship, &HeadBack>().Named("ship head"),
    fields::Custom(kPointHooks).When(&HasStoredPoints).Named("route points"),
};
fields::Layout<ShipImage> HeadLayout() { return kHeadLayout; }

constexpr fields::Field<ShipImage> kRecordLayout[] = {
    Nested<&ShipImage::ship, &StateFields>().Named("ship state"),
    Nested<&ShipImage::ship, &FreeFields>().When(&IsFreeImage).Named("free-list link"),
    fields::Inline<ShipImage, &HeadLayout>().When(&IsLiveImage),
    Nested<&ShipImage::ship, &BodyFields>().When(&IsLiveImage).Named("ship body"),
};

// A route is stored with its points when the ship owns it or it does not run between two
// towns; otherwise it is the towns' fixed route and is built again on load. An empty route
// is saved as none: a ship would wait on it for ever.
ShipImage MakeImage(const CShip& s) {
    ShipImage image;
    image.ship = s;
    const bool hasRoute = s.m_route && s.m_route->Count() > 0;
    image.routePresent = hasRoute ? 1 : 0;
    const bool stored =
        hasRoute && (s.m_originTown >= kTownCount || s.m_destTown >= kTownCount || s.m_routeOwned != 0);
    image.ship.m_routeOwned = stored ? 1 : 0;
    if (stored) {
        // The count is a 16-bit word.
        const size_t n = std::min<size_t>(s.m_route->m_points.size(), 0xFFFF);
        image.points.assign(s.m_route->m_points.begin(), s.m_route->m_points.begin() + n);
    }
    return image;
}

RoutePoint HarbourOf(uint8_t town) {
    return {g_TownChartPoints[town].harbourX, g_TownChartPoints[town].harbourY};
}

// What later code would take as a table index must be in range.
const char* RefusedField(const ShipImage& image) {
    const CShip& s = image.ship;
    if (s.m_level > 2)
        return "an upgrade level above 2";
    for (uint8_t slot : s.m_weaponSlots)
        if (slot > kSlotNone && slot != kSlotEmpty)
            return "a weapon slot value outside 0..7 and 255";
    if (s.m_routeOwned && image.points.empty())
        return "a stored route without points";
    return nullptr;
}
}  // namespace

uint32_t CShip::GetHeadSaveSize() {
    if (!m_route)
        m_routeOwned = 0;
    const ShipImage image = MakeImage(*this);
    return fields::SizeOf<ShipImage>(kHeadLayout, kFleetFormat, &image);
}

uint32_t CShip::GetSaveSize() const {
    if (!IsLive())
        return 4;
    const ShipImage image = MakeImage(*this);
    return 2 + fields::SizeOf<ShipImage>(kHeadLayout, kFleetFormat, &image) +
           fields::SizeOf<CShip>(kBodyFields, kFleetFormat, this);
}

void CShip::SaveHead(ByteWriter& out) const {
    fields::Write<ShipImage>(kHeadLayout, MakeImage(*this), out, kFleetFormat);
}

void CShip::Save(ByteWriter& out) const {
    fields::Write<ShipImage>(kRecordLayout, MakeImage(*this), out, kFleetFormat);
}

bool CShip::Load(ByteReader& in, uint32_t format, std::string* error) {
    auto refuse = [&](const std::string& why) {
        if (error)
            *error = "ship record: " + why;
        in.Fail();
        return false;
    };
    if (format > kFleetFormat)
        return refuse("fleet format " + std::to_string(format) + " is not read");
    ShipImage image;
    const char* failedAt = nullptr;
    fields::Read<ShipImage>(kRecordLayout, image, in, format, &failedAt);
    if (in.Failed())
        return refuse(std::string("cut short in the ") + (failedAt ? failedAt : "record"));

    CShip loaded;
    if (IsFreeImage(image)) {
        loaded.m_state = image.ship.m_state;
        loaded.m_nextInList = image.ship.m_nextInList;
        DropRoute();
        *this = loaded;
        return true;
    }
    if (const char* why = RefusedField(image))
        return refuse(why);

    loaded = image.ship;
    loaded.m_name[sizeof loaded.m_name - 1] = 0;
    const bool stored = loaded.m_routeOwned != 0;
    loaded.m_route = nullptr;
    loaded.m_routeOwned = 0;
    if (image.routePresent != 0) {
        if (stored) {
            loaded.m_route = new RoutePointList{std::move(image.points)};
            loaded.m_routeOwned = 1;
        } else if (loaded.m_originTown < kTownCount && loaded.m_destTown < kTownCount) {
            // Town bytes of 20 or more mean none: such a ship stays without a route.
            RoutePointList request;
            request.m_points = {HarbourOf(loaded.m_originTown), HarbourOf(loaded.m_destTown)};
            RoutePointList* built = nullptr;
            const uint8_t owned = g_SeaRouter.BuildRoute(request, built);
            loaded.m_route = built;
            loaded.m_routeOwned = built ? owned : 0;
        }
    }
    DropRoute();
    *this = loaded;
    // The derived load figures are recounted; the cargo value is saved and stands as saved
    // (in port it may lag behind the cargo until the next recount), so a loaded game goes on
    // as the saved one would have.
    UpdateLoad();
    m_cargoValue = loaded.m_cargoValue;
    return true;
}
