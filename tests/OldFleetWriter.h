#pragma once
// Writes a fleet as the fleet section of an older format, field by field from that format's
// record layouts, for load tests. It shares nothing with the game's own writer: the layouts
// and the state numbering of each format are written out here again.
//
// What an older format cannot hold is written as the nearest thing it can: a state the format
// did not have as a ship lying in port (state 0; a convoy likewise); a band's waiting convoys,
// before format 14, as the band's list of waiting ships (the first member of each, chained
// through the next-in-list link; the convoy entries themselves as free).
#include <cstdint>
#include <map>
#include <vector>

#include "common/ByteIO.h"
#include "fleet/Fleet.h"
#include "fleet/RoutePointList.h"

namespace old_fleet {

// A stored state in today's numbering, the steps of the formats in their order.
inline uint16_t TodaysState(uint16_t stored, uint32_t format, bool ship) {
    uint32_t s = stored;
    if (ship && format == 0 && s >= 11)
        s = 255;
    if (format < 11 && s >= 5 && s <= 19)
        s += 1;
    if (format < 15) {
        static const uint16_t kOrder[16] = {0, 1, 10, 4, 5, 6, 2, 12, 3, 13, 14, 15, 16, 17, 18, 11};
        s = s < 16 ? kOrder[s] : 255;
    }
    if (format == 16)
        s = s == 17 ? 13 : s == 20 ? 17 : s;
    if (format < 18 && s >= 8 && s <= 19)
        s += 2;
    return static_cast<uint16_t>(s);
}

// The value to store for today's state: the smallest that reads as it; 255 for a free entry;
// 0 (in port) for a state the format did not have.
inline uint16_t StoredState(uint16_t today, uint32_t format, bool ship) {
    if (today == 255)
        return 255;
    for (uint16_t s = 0; s < 256; ++s)
        if (TodaysState(s, format, ship) == today)
            return s;
    return 0;
}

struct Writer {
    const CFleet& fleet;
    uint32_t format;
    ByteWriter& out;
    // Before format 14: a waiting ship's link in its band's list, and the convoys it left.
    std::map<uint16_t, uint16_t> bandLinks;
    std::vector<uint8_t> convoyGone;
    std::vector<uint16_t> bandHeads;

    void PrepareBands() {
        convoyGone.assign(fleet.m_convoys.size(), 0);
        for (const CPirateBand& band : fleet.m_bands) {
            uint16_t head = kNone16;
            uint16_t* link = &head;
            uint16_t c = band.m_firstWaitingConvoy;
            for (size_t guard = 0; c < fleet.m_convoys.size() && guard < fleet.m_convoys.size(); ++guard) {
                const uint16_t ship = fleet.m_convoys[c].m_firstMember;
                convoyGone[c] = 1;
                c = fleet.m_convoys[c].m_next;
                if (ship >= fleet.m_ships.size())
                    continue;
                *link = ship;
                bandLinks[ship] = kNone16;
                link = &bandLinks[ship];
            }
            bandHeads.push_back(format < 14 ? head : band.m_firstWaitingConvoy);
        }
    }

    void Header() {
        const CFleet& f = fleet;
        out.U16(static_cast<uint16_t>(format));
        for (uint16_t w : {f.m_captainFreeHead, f.m_shipFreeHead, f.m_convoyFreeHead, f.m_portListHead,
                           f.m_seaListHead, f.m_convoyListHead, f.m_nameCursor, f.m_nameStep,
                           f.GetCaptainCapacity(), f.GetShipCapacity(), f.GetConvoyCapacity(), f.m_spareWord})
            out.U16(w);
        if (format >= 2) {
            out.U16(f.m_acquisitionRange2);
            out.U16(f.m_pursuitRange2);
        }
        if (format >= 12)
            out.U16(f.m_scanHalfWidth);
        if (format >= 2)
            out.U16(f.GetPirateBandCount());
    }

    void Captain(const CCaptain& c) {
        out.U16(c.m_link);
        out.U8(c.m_firstName);
        out.U8(c.m_familyName);
        out.U32(c.m_birthTick);
        out.I32(c.m_wage);
        out.U8(c.m_tavern);
        for (uint8_t skill : c.m_skills)
            out.U8(skill);
        if (format >= 4) {
            out.U16(c.m_word);
            out.U8(c.m_flag);
            out.U8(c.m_reservedFor);
        }
    }

    void Ship(const CShip& s, uint16_t index) {
        if (!s.IsLive()) {
            out.U16(255);
            out.U16(s.m_nextInList);
            return;
        }
        const auto band = bandLinks.find(index);
        const bool waiting = format < 14 && band != bandLinks.end();
        out.U16(StoredState(s.m_state, format, true));
        // Head.
        if (format >= 5) {
            out.U16(s.m_nextOfOwner);
            out.U8(s.m_owner);
            out.U8(s.m_class);
            out.U8(s.m_level);
            out.U8(s.m_heading);
            out.U16BE(s.m_detourMark);
        } else {
            out.U16(static_cast<uint16_t>(0xAB00 | s.m_owner));  // the high byte is not read
            out.U16(s.m_nextOfOwner);
            out.U8(s.m_class);
            out.U8(s.m_level);
            out.U16(0xCDCD);
        }
        out.I32(s.m_capacity);
        out.I32(s.m_maxHull);
        out.U16(waiting ? band->second : s.m_nextInList);
        out.U16(waiting ? kNone16 : s.m_convoy);
        if (format >= 10) {
            out.U16(s.m_seaPrev);
            out.U16(s.m_seaNext);
            if (format < 18)
                out.U32(0xEFEFEFEF);
        }
        out.I32(s.m_hull);
        out.I32(s.m_x);
        out.I32(s.m_y);
        const bool hasRoute = s.m_route && !s.m_route->m_points.empty();
        const bool stored = hasRoute && (s.m_originTown >= 20 || s.m_destTown >= 20 || s.m_routeOwned);
        out.U32(hasRoute ? 0x00C0FFEE : 0);
        out.I32(s.m_stepX);
        out.I32(s.m_stepY);
        out.I32(s.m_speedFigure);
        out.U16(s.m_routeIndex);
        out.U8(stored ? 1 : 0);
        out.U8(s.m_originTown);
        out.U8(s.m_destTown);
        out.U8(s.m_currentTown);
        if (format >= 5) {
            // Before format 19 the target's first byte is the heading as well.
            const uint16_t target = format >= 19
                                        ? s.m_chaseTarget
                                        : static_cast<uint16_t>(s.m_heading << 8 | (s.m_chaseTarget & 0xFF));
            out.U16BE(target);
            out.U16(s.m_changeFlags);
        } else {
            out.U8(static_cast<uint8_t>(s.m_changeFlags));
            out.U8(s.m_heading);
        }
        out.I16(s.m_readiness);
        out.U16(s.m_crew);
        out.U16(s.m_captain);
        out.U32(s.m_arrivalTick);
        out.I32(s.m_plannedArrival);
        out.U32(s.m_lastDecisionTick);
        out.U16(s.m_shipsInSight[0]);
        out.U16(s.m_shipsInSight[1]);
        if (stored) {
            out.U16(static_cast<uint16_t>(s.m_route->m_points.size()));
            for (const RoutePoint& p : s.m_route->m_points) {
                out.I16(p.x);
                out.I16(p.y);
            }
        }
        // Body.
        for (int32_t amount : s.m_cargo)
            out.I32(amount);
        if (format >= 3) {
            for (float price : s.m_avgPrice)
                out.F32(price);
            out.I32(s.m_cargoValue);
        }
        out.I32(s.m_tradeBalance);
        out.I32(s.m_account2);
        out.F32(s.m_shippedCargoSum);
        out.U16(s.m_voyageCount);
        out.U16(s.m_routeStop);
        out.U16(s.m_flags);
        out.U8(s.m_homeTown);
        out.U8(s.m_finalDest);
        out.U16(s.m_stateTimer);
        for (uint8_t slot : s.m_weaponSlots)
            out.U8(slot);
        if (format < 8)
            out.U32(0x99999999);
        if (format >= 9) {
            out.U16(s.m_armedCrew);
            out.U8(s.m_passengerLoads);
            out.U8(s.m_travellerFlag);
        }
        if (format >= 17) {
            out.U8(s.m_attackFlag);
            out.U8(s.m_formerOwner);
            out.U16BE(s.m_nameIndex);
        }
        for (char c : s.m_name)
            out.U8(static_cast<uint8_t>(c));
    }

    void Convoy(const CConvoy& c, uint16_t index) {
        const bool gone = convoyGone.size() > index && convoyGone[index] && format < 14;
        if (format < 7)
            out.U16(0x4444);
        out.U8(c.m_owner);
        out.U8(c.m_classMask);
        if (format < 7)
            out.U16(0x4444);
        out.U8(c.m_expeditionChoice[0]);
        out.U8(c.m_expeditionChoice[1]);
        out.I32(c.m_capacity);
        if (format < 7)
            out.U32(0x44444444);
        out.U16(c.m_next);
        out.U16(c.m_firstMember);
        out.U32(c.m_minSpeed);
        out.U16(c.m_leader);
        out.U16(gone ? kConvoyStateFree : !c.IsLive() ? c.m_state : StoredState(c.m_state, format, false));
        out.U16(c.m_flags);
        out.U16(c.m_timer);
        out.U32(c.m_changeFlags);
        out.U16(c.m_currentTown);
        out.U8(c.m_originTown);
        out.U8(c.m_destTown);
        out.I16(c.m_farX);
        out.I16(c.m_farY);
        out.U32(c.m_expeditionWord);
        if (format >= 6)
            out.I32(c.m_voyageMoney);
    }

    void Write() {
        PrepareBands();
        Body();
    }

    // Everything after PrepareBands.
    void Body() {
        Header();
        for (const CCaptain& c : fleet.m_captains)
            Captain(c);
        for (uint16_t s = 0; s < fleet.GetShipCapacity(); ++s)
            Ship(fleet.m_ships[s], s);
        for (uint16_t c = 0; c < fleet.GetConvoyCapacity(); ++c)
            Convoy(fleet.m_convoys[c], c);
        if (format >= 18) {
            for (const WeatherSlot& w : fleet.m_weather)
                for (uint16_t v : {w.m_ship, w.m_duration, static_cast<uint16_t>(w.m_x),
                                   static_cast<uint16_t>(w.m_y), w.m_kind, w.m_fade})
                    out.U16(v);
        } else {
            for (int i = 0; i < 128; ++i)
                out.U8(0x77);
        }
        if (format >= 2)
            for (size_t b = 0; b < fleet.m_bands.size(); ++b) {
                const CPirateBand& band = fleet.m_bands[b];
                out.U16(band.m_firstShip);
                out.U16(bandHeads[b]);
                out.I16(band.m_homeX);
                out.I16(band.m_homeY);
                if (format < 21)
                    out.U16(0x2121);
                for (int32_t v : band.m_spare)
                    out.I32(v);
            }
    }
};

// The fleet as a section of the format.
inline std::vector<uint8_t> WriteFleet(const CFleet& fleet, uint32_t format) {
    std::vector<uint8_t> bytes;
    ByteWriter out(bytes);
    Writer{fleet, format, out, {}, {}, {}}.Write();
    return bytes;
}

}  // namespace old_fleet
