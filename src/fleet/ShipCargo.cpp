// A ship's cargo and the figures derived from it: goods with their average purchase price,
// the load, cargo value, weight of weapons and extra crew, weapon strength, free cargo space,
// crew limits and wages, the weapon slot layout and the passenger loads.
#include <algorithm>

#include "fleet/Fleet.h"
#include "fleet/Ship.h"

namespace {
// Slot layout per class and level: one code per group of four slots (slots 0..3, 4..7, ...).
// 0 no slots, 1 two light positions, 2 or 3 two heavy positions.
constexpr uint8_t kWeaponSlotCodes[4][3][6] = {
    {{0, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0}, {1, 3, 1, 0, 0, 0}},  // snaikka
    {{0, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0}, {1, 3, 3, 0, 0, 0}},  // crayer
    {{0, 0, 3, 3, 0, 0}, {0, 3, 3, 3, 0, 0}, {1, 3, 3, 3, 3, 0}},  // cog
    {{0, 3, 3, 3, 0, 0}, {1, 3, 3, 3, 3, 0}, {3, 3, 3, 3, 3, 3}},  // holk
};

// The codes 6, 7 and 255 all fail this test, so it also keeps them from indexing the weapon
// tables.
bool IsWeapon(uint8_t slot) { return slot < kShipWeaponKinds; }
}  // namespace

int32_t CShip::WeaponWeight() const {
    int32_t weight = 0;
    for (uint8_t slot : m_weaponSlots)
        if (IsWeapon(slot))
            weight += g_WeaponWeight[slot];
    return weight;
}

int32_t CShip::ExtraCrewWeight() const {
    // Class() keeps two bits, so the index stays in 0..3. A snaikka with 14 sailors is 4 over its
    // normal 10 and carries 1600 extra.
    const int32_t normal = g_NormalCrewByClass[Class()];
    return m_crew > normal ? (m_crew - normal) * kExtraCrewWeight : 0;
}

// Rounds the stored cargo itself down to whole units, so a goods mark of 1 left by MarkConvoyGoods
// becomes 0 here. The slots are walked once for both weight and strength.
int32_t CShip::UpdateLoad() {
    m_cargoValue = 0;
    m_cargoLoad = 0;
    for (int good = kGoodsCount - 1; good >= 0; --good) {
        m_cargo[good] = RoundToUnit(m_cargo[good], ShipCargoUnit(good));
        m_cargoLoad += m_cargo[good];
        m_cargoValue += static_cast<int32_t>(static_cast<float>(m_cargo[good]) * m_avgPrice[good]);
    }
    m_weaponStrength = 0;
    m_cargoLoad += m_passengerLoads * kPassengerLoadWeight;

    int32_t extra = ExtraCrewWeight();
    for (uint8_t slot : m_weaponSlots) {
        if (IsWeapon(slot)) {
            extra += g_WeaponWeight[slot];
            m_weaponStrength += g_WeaponStrength[slot];
        }
    }
    extra += m_armedCrew * kUnitsPerWeapon;
    m_extraWeight = extra;

    // Taken before the load is rounded up: a load of 410 is stored as 600, yet the free capacity
    // counts 410. The result is negative on an overloaded ship.
    const int32_t free = m_capacity - extra - m_cargoLoad;
    m_cargoLoad = (m_cargoLoad + 199) / 200 * 200;
    return free;
}

// Has to follow the same sums as UpdateLoad, or the windows would show a different free capacity;
// the rounding here works on copies.
int32_t CShip::QueryFreeRoom() const {
    int32_t load = 0;
    for (int good = kGoodsCount - 1; good >= 0; --good)
        load += RoundToUnit(m_cargo[good], ShipCargoUnit(good));
    load += m_passengerLoads * kPassengerLoadWeight;
    const int32_t extra = ExtraCrewWeight() + WeaponWeight() + m_armedCrew * kUnitsPerWeapon;
    return m_capacity - extra - load;
}

void CShip::AddCargo(int good, int32_t amount, int32_t totalPrice) {
    if (amount <= 0)
        return;
    const int32_t old = m_cargo[good];
    // The whole cost is spread over what is left after rounding. With 200 barrel units on board at
    // 1.0, adding 300 for 400 gives 500, cut to 400, at an average of 600 / 400 = 1.5.
    const int32_t rounded = RoundToUnit(old + amount, ShipCargoUnit(good));
    // A new amount that rounds to nothing keeps the old price.
    if (rounded > 0)
        m_avgPrice[good] = (static_cast<float>(totalPrice) + m_avgPrice[good] * static_cast<float>(old)) /
                           static_cast<float>(rounded);
    m_cargo[good] = rounded;
    m_changeFlags |= SHIP_CHANGED_CARGO;
}

void CShip::AddCargoAtUnitPrice(int good, int32_t amount, float unitPrice) {
    if (amount <= 0)
        return;
    const int32_t old = m_cargo[good];
    // With nothing on board the stored average is a leftover and must not enter the new one.
    if (old <= 0) {
        m_avgPrice[good] = unitPrice;
        m_cargo[good] = amount;
    } else {
        // Divides by the amount before rounding, unlike AddCargo: 200 at 1.0 plus 300 at 2.0
        // averages 800 / 500 = 1.6, and the later cut to 400 leaves that price alone.
        m_avgPrice[good] =
            (static_cast<float>(old) * m_avgPrice[good] + static_cast<float>(amount) * unitPrice) /
            static_cast<float>(old + amount);
        m_cargo[good] = old + amount;
    }
    m_cargo[good] = RoundToUnit(m_cargo[good], ShipCargoUnit(good));
    m_changeFlags |= SHIP_CHANGED_CARGO;
}

void CShip::GetCargoPrices(int32_t out[kGoodsCount]) const {
    for (int good = 0; good < kGoodsCount; ++good) {
        const float perUnit = static_cast<float>(ShipCargoUnit(good));
        // Adding a half before the cast rounds to the nearest whole price instead of cutting the
        // fraction off.
        out[good] = static_cast<int32_t>(m_avgPrice[good] * perUnit + 0.5f);
    }
}

uint32_t CShip::GetCargoSpace(int32_t unit) const {
    // Worked out from the slots and the crew, not from m_extraWeight, so it needs no earlier
    // UpdateLoad.
    const int32_t space = m_capacity - WeaponWeight() - m_armedCrew * kUnitsPerWeapon - ExtraCrewWeight();
    // An overloaded ship has no room rather than a huge unsigned one.
    if (space <= 0 || unit <= 0)
        return 0;
    return static_cast<uint32_t>(space) / static_cast<uint32_t>(unit);
}

int32_t CShip::GetMaxCrew() const {
    // Twenty is the floor: a level 0 ship of capacity 30000 gets 15 from the formula and still may
    // carry 20.
    return std::max<int32_t>(20, m_level * g_CrewPerLevelByClass[Class()] + m_capacity / 2000);
}

int32_t CShip::GetCrewRoom() {
    const int32_t free = UpdateLoad();
    if (free < 0)
        return 0;
    // Sailors up to the normal crew weigh nothing, so the missing ones come on top of those the
    // free capacity can bear. A snaikka with 7 sailors and 900 free has room for 2 + 3 = 5.
    int32_t room = free / kExtraCrewWeight;
    const int32_t normal = g_NormalCrewByClass[Class()];
    if (m_crew < normal)
        room += normal - m_crew;
    return std::max<int32_t>(0, std::min<int32_t>(GetMaxCrew() - m_crew, room));
}

int32_t CShip::QueryCrewRoom() const {
    // The steps below must stay equal to those of GetCrewRoom; only the source of the free
    // capacity differs.
    const int32_t free = QueryFreeRoom();
    if (free < 0)
        return 0;
    int32_t room = free / kExtraCrewWeight;
    const int32_t normal = g_NormalCrewByClass[Class()];
    if (m_crew < normal)
        room += normal - m_crew;
    return std::max<int32_t>(0, std::min<int32_t>(GetMaxCrew() - m_crew, room));
}

int32_t CShip::GetWages() const {
    if (const CCaptain* captain = g_Fleet.GetCaptain(m_captain))
        return captain->m_wage + 2 * m_crew;
    // Without a captain a manned ship costs 2 more, so 10 sailors cost 22 and an empty ship
    // nothing.
    return 2 * m_crew + (m_crew != 0 ? 2 : 0);
}

void CShip::InitWeaponSlots() {
    // The level is capped at 2 because the table has three rows per class.
    const uint8_t(&codes)[6] = kWeaponSlotCodes[Class()][std::min<int>(m_level, 2)];
    for (int group = 0; group < 6; ++group) {
        uint8_t* s = &m_weaponSlots[group * 4];
        switch (codes[group]) {
        case 0: s[0] = s[1] = s[2] = s[3] = kSlotNone; break;
        case 1:
            // Only slots 0 and 2 exist in such a group; a heavy weapon found there is dropped,
            // since its second half has no slot.
            for (int i : {0, 2})
                if (!IsLightWeapon(s[i]))
                    s[i] = kSlotEmpty;
            s[1] = s[3] = kSlotNone;
            break;
        default:
            // The odd slots go first: this clears old second-half marks, and the next loop sets
            // them again behind each heavy weapon still in place. {2, 6, 7, 7} becomes {2, 255, 7,
            // 255} and then {2, 6, 255, 255}.
            for (int i : {1, 3})
                if (!IsLightWeapon(s[i]))
                    s[i] = kSlotEmpty;
            for (int i : {0, 2}) {
                if (IsHeavyWeapon(s[i]))
                    s[i + 1] = kSlotHeavySecondHalf;
                else if (!IsWeapon(s[i]))
                    s[i] = kSlotEmpty;
            }
            break;
        }
    }
}

bool CShip::AddPassengerLoads(int32_t n) {
    // Relies on the stored figures, so UpdateLoad must have run since the last change. All n loads
    // fit or none is taken.
    if (m_capacity - m_extraWeight - m_cargoLoad < n * kPassengerLoadWeight)
        return false;
    m_passengerLoads = static_cast<uint8_t>(m_passengerLoads + n);
    // Each load is a multiple of 200, so the stored figure stays rounded.
    m_cargoLoad += n * kPassengerLoadWeight;
    m_changeFlags |= SHIP_CHANGED_CARGO;
    return true;
}

void CShip::RemovePassengerLoads(int32_t n) {
    // Asking for more than is on board leaves zero instead of wrapping the byte.
    m_passengerLoads = m_passengerLoads >= n ? static_cast<uint8_t>(m_passengerLoads - n) : 0;
    UpdateLoad();
    m_changeFlags |= SHIP_CHANGED_CARGO;
}

void CShip::MarkConvoyGoods() {
    CConvoy* convoy = g_Fleet.GetConvoy(m_convoy);
    if (!convoy)
        return;
    for (uint16_t member : g_Fleet.ShipChain(convoy->m_firstMember, &CShip::m_nextInList)) {
        const CShip& other = g_Fleet.m_ships[member];
        // The ship may meet itself in the chain without harm, as no good can be both above zero
        // and zero. Marks must be used before the next UpdateLoad, which rounds them away.
        for (int good = 0; good < kGoodsCount; ++good)
            if (other.m_cargo[good] > 0 && m_cargo[good] == 0)
                m_cargo[good] = 1;
    }
}

void CShip::ClearGoodsMarks() {
    for (int32_t& amount : m_cargo)
        if (amount == 1)
            amount = 0;
}
