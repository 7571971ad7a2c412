// The fleet's section of the saved world: a 34-byte header with the list heads, the name walk,
// the pool capacities and the pirates' ranges, then every captain, every ship entry (free ones
// as their link only), every convoy, the 16 weather slots and the pirate bands. Older formats
// have a 26- or 32-byte header (the missing words take their defaults), 16-byte captains below
// format 4, older ship records (ShipSave.cpp), 48- or 52-byte convoys below format 7, 128 bytes
// of weather below 18 that are passed over and 106-byte pirate bands below 21. Below format 14
// a band kept its waiting ships in a plain list, and each of them is wrapped into a waiting
// convoy of its own; below 13 the sea chain was not saved and is linked again from the sea
// and convoy lists.
//
// The loader reads into a fresh fleet and takes it over only when every count fits the bytes
// left, every record reads and the lists hold together; a link that is not below its pool's
// capacity means none, as everywhere in the fleet, and is kept as stored.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/ByteIO.h"
#include "common/FieldLayout.h"
#include "common/IndexChain.h"
#include "common/Views.h"
#include "fleet/Fleet.h"
#include "fleet/FleetCheck.h"
#include "fleet/FleetFormats.h"
#include "world/Trader.h"
#include "world/World.h"

namespace {
// The header as saved, after the format word.
struct FleetHeader {
    uint16_t captainFreeHead = 0;
    uint16_t shipFreeHead = 0;
    uint16_t convoyFreeHead = 0;
    uint16_t portListHead = kNone16;
    uint16_t seaListHead = kNone16;
    uint16_t convoyListHead = kNone16;
    uint16_t nameCursor = 0;
    uint16_t nameStep = 0;
    uint16_t captains = 0;
    uint16_t ships = 0;
    uint16_t convoys = 0;
    uint16_t spareWord = 0xFFFF;
    uint16_t acquisitionRange2 = 0;
    uint16_t pursuitRange2 = 0;
    uint16_t scanHalfWidth = 0;
    uint16_t bands = 0;
};

using fields::Member;
using fields::Wire;
using H = FleetHeader;

constexpr fields::Field<H> kHeaderLayout[] = {
    Member<&H::captainFreeHead>(Wire::U16),
    Member<&H::shipFreeHead>(Wire::U16),
    Member<&H::convoyFreeHead>(Wire::U16),
    Member<&H::portListHead>(Wire::U16),
    Member<&H::seaListHead>(Wire::U16),
    Member<&H::convoyListHead>(Wire::U16),
    Member<&H::nameCursor>(Wire::U16),
    Member<&H::nameStep>(Wire::U16),
    Member<&H::captains>(Wire::U16),
    Member<&H::ships>(Wire::U16),
    Member<&H::convoys>(Wire::U16),
    Member<&H::spareWord>(Wire::U16),
    Member<&H::acquisitionRange2>(Wire::U16).Since(kFleetFormatRanges).Default(10000),
    Member<&H::pursuitRange2>(Wire::U16).Since(kFleetFormatRanges).Default(12100),
    Member<&H::scanHalfWidth>(Wire::U16).Since(kFleetFormatScanWidth),
    fields::Fixup<H>([](H& h, uint32_t format) {
        if (format < kFleetFormatScanWidth)
            h.scanHalfWidth = format < kFleetFormatRanges ? 100 : 140;
    }),
    Member<&H::bands>(Wire::U16).Since(kFleetFormatRanges).Default(0),
};
constexpr uint32_t kHeaderSize = 2 + 2 * 16;
// The weather of formats before 18, passed over.
constexpr uint32_t kOldWeatherSize = 128;
constexpr uint32_t kFreeShipSize = 4;

bool Refuse(ByteReader& in, std::string* error, const std::string& why) {
    if (error)
        *error = "fleet section: " + why;
    in.Fail();
    return false;
}

// The waiting ships of the bands of an older format, each band's list through the ships'
// next-in-list link, wrapped into one waiting convoy each (state 0) on the band's list. The
// lists must end and hold live ships only; a ship taken from the list leaves it alone. False,
// with why, when a list is broken or the convoy pool has no entry left.
bool WrapOldBandShips(CFleet& fleet, const std::vector<uint16_t>& lists, std::string* why) {
    for (size_t b = 0; b < lists.size(); ++b) {
        const auto chain = fleet.ShipChain(lists[b], &CShip::m_nextInList);
        if (!chain.Ends()) {
            *why = "pirate band " + std::to_string(b) + "'s ship list runs in a circle";
            return false;
        }
        std::vector<uint16_t> ships;
        for (uint16_t s : chain) {
            if (!fleet.m_ships[s].IsLive()) {
                *why = "a free ship lies in pirate band " + std::to_string(b) + "'s ship list";
                return false;
            }
            ships.push_back(s);
        }
        for (uint16_t s : ships) {
            fleet.m_ships[s].m_nextInList = kNone16;
            const uint16_t convoy = fleet.AllocateConvoyFor(fleet.m_bands[b].m_firstWaitingConvoy, s);
            if (convoy == kNone16) {
                *why = "no convoy entry is left for the waiting ships of pirate band " + std::to_string(b);
                return false;
            }
            fleet.m_convoys[convoy].m_state = 0;
        }
    }
    return true;
}

// The sea chain of an older format: every ship of the sea list after its first (unless sunk)
// and every leader of a convoy at sea, linked in after the sea list's first ship.
void RebuildSeaChain(CFleet& fleet) {
    const uint16_t first = fleet.m_seaListHead;
    if (first >= fleet.GetShipCapacity())
        return;
    for (uint16_t s : fleet.ShipChain(first, &CShip::m_nextInList))
        if (s != first && fleet.m_ships[s].m_state != kShipStateSunk)
            fleet.LinkIntoSeaChain(s, first);
    const auto convoys = IndexChain(fleet.m_convoyListHead, fleet.GetConvoyCapacity(),
                                    [&fleet](uint16_t c) { return fleet.m_convoys[c].m_next; });
    for (uint16_t c : convoys) {
        const CConvoy& convoy = fleet.m_convoys[c];
        // Convoys share the ships' state numbers: 13 is at sea.
        if (convoy.m_state == kShipStateAtSea && convoy.m_leader != first &&
            convoy.m_leader < fleet.GetShipCapacity())
            fleet.LinkIntoSeaChain(convoy.m_leader, first);
    }
}
}  // namespace

uint32_t CFleet::GetSaveSize() const {
    uint32_t size = kHeaderSize + CCaptain::kSaveSize * GetCaptainCapacity();
    for (const CShip& ship : m_ships)
        size += ship.GetSaveSize();
    return size + CConvoy::kSaveSize * GetConvoyCapacity() + WeatherSlot::kSaveSize * kWeatherSlotCount +
           CPirateBand::kSaveSize * GetPirateBandCount();
}

void CFleet::Save(ByteWriter& out) const {
    const FleetHeader header = {
        m_captainFreeHead,    m_shipFreeHead,    m_convoyFreeHead,    m_portListHead,
        m_seaListHead,        m_convoyListHead,  m_nameCursor,        m_nameStep,
        GetCaptainCapacity(), GetShipCapacity(), GetConvoyCapacity(), m_spareWord,
        m_acquisitionRange2,  m_pursuitRange2,   m_scanHalfWidth,     GetPirateBandCount()};
    out.U16(static_cast<uint16_t>(kFleetFormat));
    fields::Write<FleetHeader>(kHeaderLayout, header, out, kFleetFormat);
    for (const CCaptain& captain : m_captains)
        captain.Save(out);
    for (const CShip& ship : m_ships)
        ship.Save(out);
    for (const CConvoy& convoy : m_convoys)
        convoy.Save(out);
    for (const WeatherSlot& slot : m_weather)
        fields::Write(WeatherSlot::SaveLayout(), slot, out, kFleetFormat);
    for (const CPirateBand& band : m_bands)
        band.Save(out);
}

bool CFleet::Load(ByteReader& in, uint32_t /*version*/, std::string* error) {
    const uint16_t format = in.U16();
    if (in.Failed())
        return Refuse(in, error, "cut short in the format word");
    if (format > kFleetFormat)
        return Refuse(in, error,
                      "format " + std::to_string(format) + " is not read (only up to " +
                          std::to_string(kFleetFormat) + ")");
    FleetHeader h;
    fields::Read<FleetHeader>(kHeaderLayout, h, in, format);
    if (in.Failed())
        return Refuse(in, error, "cut short in the header");
    // Every count against what is left, before anything is allocated: a free ship entry is the
    // least a ship record takes.
    const uint64_t captainSize = fields::SizeOf(CCaptain::SaveLayout(), format);
    const uint64_t convoySize = fields::SizeOf(CConvoy::SaveLayout(), format);
    const uint64_t bandSize = fields::SizeOf(CPirateBand::SaveLayout(), format);
    const uint64_t weatherSize =
        format < kFleetFormatWeather ? kOldWeatherSize : WeatherSlot::kSaveSize * kWeatherSlotCount;
    const uint64_t least = captainSize * h.captains + uint64_t{kFreeShipSize} * h.ships +
                           convoySize * h.convoys + weatherSize + bandSize * h.bands;
    if (least > in.Remaining())
        return Refuse(in, error,
                      "the counts of " + std::to_string(h.captains) + " captains, " +
                          std::to_string(h.ships) + " ships, " + std::to_string(h.convoys) + " convoys and " +
                          std::to_string(h.bands) + " bands need at least " + std::to_string(least) +
                          " bytes, " + std::to_string(in.Remaining()) + " are left");

    auto loaded = std::make_unique<CFleet>();
    CFleet& f = *loaded;
    std::string why;
    f.m_captains.resize(h.captains);
    for (CCaptain& captain : f.m_captains)
        if (!captain.Load(in, format, &why))
            return Refuse(in, error, why);
    f.m_ships.resize(h.ships);
    for (CShip& ship : f.m_ships)
        if (!ship.Load(in, format, &why))
            return Refuse(in, error, why);
    f.m_convoys.resize(h.convoys);
    for (CConvoy& convoy : f.m_convoys)
        if (!convoy.Load(in, format, &why))
            return Refuse(in, error, why);
    if (format < kFleetFormatWeather) {
        // The old weather areas are not carried over: fresh slots, none on a ship.
        in.Skip(kOldWeatherSize);
        for (WeatherSlot& slot : f.m_weather)
            slot.m_ship = kNone16;
    } else {
        for (WeatherSlot& slot : f.m_weather) {
            fields::Read(WeatherSlot::SaveLayout(), slot, in, format);
            slot.m_fade = 0;
        }
    }
    if (in.Failed())
        return Refuse(in, error, "cut short in the weather slots");
    f.m_bands.resize(h.bands);
    for (CPirateBand& band : f.m_bands)
        if (!band.Load(in, format, &why))
            return Refuse(in, error, why);
    // An older band's second word heads its waiting ships; they are wrapped once the fleet
    // is in place.
    std::vector<uint16_t> oldBandShips;
    if (format < kFleetFormatBandConvoys)
        for (CPirateBand& band : f.m_bands)
            oldBandShips.push_back(std::exchange(band.m_firstWaitingConvoy, kNone16));
    if (format < kFleetFormatSeaChain)
        for (CShip& ship : f.m_ships) {
            ship.m_seaPrev = kNone16;
            ship.m_seaNext = kNone16;
        }

    f.m_captainFreeHead = h.captainFreeHead;
    f.m_shipFreeHead = h.shipFreeHead;
    f.m_convoyFreeHead = h.convoyFreeHead;
    f.m_portListHead = h.portListHead;
    f.m_seaListHead = h.seaListHead;
    f.m_convoyListHead = h.convoyListHead;
    f.m_nameCursor = h.nameCursor;
    f.m_nameStep = h.nameStep;
    f.m_spareWord = h.spareWord;
    f.m_acquisitionRange2 = h.acquisitionRange2;
    f.m_pursuitRange2 = h.pursuitRange2;
    f.m_scanHalfWidth = h.scanHalfWidth;
    if (!CheckFleetLists(f, &why))
        return Refuse(in, error, why);

    SwapRecords(f);
    // The conversions of older formats work on the fleet in place (a convoy reads its members
    // from the game's fleet); a failure puts the fleet that ran before back.
    if (format < kFleetFormatBandConvoys || format < kFleetFormatSeaChain) {
        bool converted = WrapOldBandShips(*this, oldBandShips, &why);
        if (converted && format < kFleetFormatSeaChain)
            RebuildSeaChain(*this);
        if (converted)
            converted = CheckFleetLists(*this, &why);
        if (!converted) {
            SwapRecords(f);
            return Refuse(in, error, why);
        }
    }
    AfterLoad();
    return true;
}

void CFleet::SwapRecords(CFleet& other) {
    std::swap(m_captains, other.m_captains);
    std::swap(m_ships, other.m_ships);
    std::swap(m_convoys, other.m_convoys);
    std::swap(m_bands, other.m_bands);
    std::swap(m_weather, other.m_weather);
    std::swap(m_captainFreeHead, other.m_captainFreeHead);
    std::swap(m_shipFreeHead, other.m_shipFreeHead);
    std::swap(m_convoyFreeHead, other.m_convoyFreeHead);
    std::swap(m_portListHead, other.m_portListHead);
    std::swap(m_seaListHead, other.m_seaListHead);
    std::swap(m_convoyListHead, other.m_convoyListHead);
    std::swap(m_nameCursor, other.m_nameCursor);
    std::swap(m_nameStep, other.m_nameStep);
    std::swap(m_spareWord, other.m_spareWord);
    std::swap(m_acquisitionRange2, other.m_acquisitionRange2);
    std::swap(m_pursuitRange2, other.m_pursuitRange2);
    std::swap(m_scanHalfWidth, other.m_scanHalfWidth);
}

void CFleet::AfterLoad() {
    Views().navMap->ResizeRouteCache(GetShipCapacity());
    // The traders' ship counts are not saved.
    for (int t = g_World.GetTraderCount() - 1; t >= 0; --t) {
        CTrader& trader = *g_World.GetTrader(static_cast<uint16_t>(t));
        trader.m_shipCount = 0;
        for ([[maybe_unused]] uint16_t s : ShipChain(trader.m_firstShip, &CShip::m_nextOfOwner))
            ++trader.m_shipCount;
    }
    // A ship at sea keeps in sight only ships that are at sea themselves.
    const uint16_t capacity = GetShipCapacity();
    for (CShip& ship : m_ships) {
        if (ship.m_state != kShipStateAtSea)
            continue;
        for (uint16_t& seen : ship.m_shipsInSight)
            if (seen < capacity && m_ships[seen].m_state != kShipStateAtSea &&
                m_ships[seen].m_state != kShipStatePirate)
                seen = kNone16;
    }
    for (uint16_t s = 0; s < capacity; ++s)
        m_ships[s].RepairRouteAfterLoad(s);
}
