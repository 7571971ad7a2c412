// Houses and public buildings: the recount of wells, hospitals and house places, the spreading
// of each class's citizens over the houses of the town and its trading offices, and the house
// levels that follow from how full each house is.
#include <algorithm>

#include "common/Views.h"
#include "world/BuildingTypes.h"
#include "world/Town.h"
#include "world/WorldChains.h"

namespace {

constexpr int kHouseClasses = 3;
constexpr int32_t kPlacesPerHouse[kHouseClasses] = {80, 140, 280};
// A house of a class rises to level 1 above the first figure of citizens and to 2 above the
// second.
constexpr int32_t kLevelThresholds[kHouseClasses][2] = {{20, 50}, {35, 100}, {70, 200}};
constexpr int32_t kMostOccupants = 65535;

int HouseClass(int type) { return (type - BT_MERCHANTS_HOUSE) / 3; }

// Capacities per class of the finished houses of a list; the number of finished houses.
int CountHousePlaces(const CTown& town, uint16_t first, int64_t (&places)[kHouseClasses]) {
    int houses = 0;
    for (uint16_t i : LotChain(town, first)) {
        const TownLot& lot = town.m_lots[i];
        if (!IsHouseType(lot.type) || lot.remaining != 0)
            continue;
        places[HouseClass(lot.type)] += kPlacesPerHouse[HouseClass(lot.type)];
        ++houses;
    }
    return houses;
}

}  // namespace

int HouseLevelFor(int houseClass, int32_t citizens) {
    if (houseClass < 0 || houseClass >= kHouseClasses)
        return 0;
    if (citizens <= kLevelThresholds[houseClass][0])
        return 0;
    return citizens <= kLevelThresholds[houseClass][1] ? 1 : 2;
}

void CTown::RecountPublicBuildings() {
    m_hospitals = 0;
    m_wells = 1;
    m_towers = 0;
    m_spareCounter = 0;

    // The town's own houses, wells and hospitals.
    int64_t own[kHouseClasses] = {};
    for (uint16_t i : LotChain(*this, m_publicList)) {
        const TownLot& lot = m_lots[i];
        if (lot.type == BT_WELL)
            ++m_wells;
        else if (lot.type == BT_HOSPITAL)
            ++m_hospitals;
    }
    CountHousePlaces(*this, m_publicList, own);

    // The offices' houses; capacities and occupants summed over town and offices. The products
    // of citizens and occupants below can pass 2^31 in large towns: 64-bit throughout.
    int64_t capacity[kHouseClasses], occupied[kHouseClasses];
    for (int c = 0; c < kHouseClasses; ++c) {
        capacity[c] = own[c];
        occupied[c] = m_townOccupants[c];
    }
    for (uint16_t k : TownKontors(*this)) {
        CKontor& office = *g_World.GetKontor(k);
        int64_t places[kHouseClasses] = {};
        office.m_houses = static_cast<uint16_t>(CountHousePlaces(*this, office.m_firstHouseLot, places));
        for (int c = 0; c < kHouseClasses; ++c) {
            office.m_housingCapacity[c] = static_cast<uint16_t>(std::min<int64_t>(places[c], kMostOccupants));
            capacity[c] += office.m_housingCapacity[c];
            occupied[c] += office.m_tenants[c];
        }
    }
    for (int c = 0; c < kHouseClasses; ++c)
        m_housing[c] = static_cast<uint16_t>(std::min<int64_t>(capacity[c], 0xFFFF));

    // Per class: D citizens not yet housed (negative: too many occupants), X what is still to
    // place (or to take out), free the room left in all houses.
    int64_t d[kHouseClasses], x[kHouseClasses], room[kHouseClasses];
    for (int c = 0; c < kHouseClasses; ++c) {
        d[c] = static_cast<int64_t>(m_citizens[c]) - occupied[c];
        x[c] = d[c];
        room[c] = capacity[c] - occupied[c];
    }

    for (uint16_t k : TownKontors(*this)) {
        CKontor& office = *g_World.GetKontor(k);
        if (office.m_houses == 0) {
            // An office without houses gives its occupants back.
            for (int c = 0; c < kHouseClasses; ++c) {
                x[c] += office.m_tenants[c];
                d[c] += office.m_tenants[c];
                office.m_tenants[c] = 0;
            }
            continue;
        }
        for (int c = 0; c < kHouseClasses; ++c) {
            int64_t o = office.m_tenants[c];
            const int64_t cap = office.m_housingCapacity[c];
            if (d[c] <= 0) {
                if (x[c] < 0 && o > 0) {
                    // Move out a share of the surplus, never more than is left to move out
                    // nor more than live here.
                    int64_t l = occupied[c] != 0 ? d[c] * o / occupied[c] - 1 : -o;
                    l = std::max(l, x[c]);
                    l = std::max(l, -o);
                    o += l;
                    x[c] -= l;
                }
            } else if (room[c] > 0) {
                if (x[c] > 0) {
                    if (o > cap) {
                        d[c] += o - cap;
                        x[c] += o - cap;
                        o = cap;
                    }
                    const int64_t share = (cap - o) * d[c] / room[c] + 1;
                    const int64_t taken = std::min(share, x[c]);
                    x[c] -= taken;
                    o += taken;
                    if (o > kMostOccupants) {
                        x[c] += o - kMostOccupants;
                        o = kMostOccupants;
                    }
                }
            } else {
                // No room anywhere: the office's houses are full; the difference comes out of
                // (or back into) what is left to place.
                x[c] -= cap - o;
                o = cap;
            }
            // Still more occupants than places: the rest moves out and is placed elsewhere.
            if (o > cap) {
                x[c] += o - cap;
                o = cap;
            }
            office.m_tenants[c] = static_cast<uint16_t>(o);
        }
        UpdateHouseLevels(office.m_firstHouseLot, office.m_tenants);
    }

    // The town's own houses take the rest.
    for (int c = 0; c < kHouseClasses; ++c) {
        int64_t t = m_townOccupants[c];
        if (x[c] <= 0) {
            t = -x[c] > t ? 0 : t + x[c];
        } else {
            t += std::min(x[c], own[c] - t);
            t = std::min<int64_t>(t, kMostOccupants);
        }
        m_townOccupants[c] = static_cast<uint16_t>(std::clamp<int64_t>(t, 0, kMostOccupants));
    }
    UpdateHouseLevels(m_publicList, m_townOccupants);
}

void CTown::UpdateHouseLevels(uint16_t firstLot, const uint16_t (&occupants)[3]) {
    int64_t a[kHouseClasses] = {}, b[kHouseClasses] = {};
    int64_t n[kHouseClasses] = {};
    for (uint16_t i : LotChain(*this, firstLot)) {
        const TownLot& lot = m_lots[i];
        if (IsHouseType(lot.type) && lot.remaining == 0)
            ++n[HouseClass(lot.type)];
    }
    // The k-th finished house of a class holds k x a + b: the first ones emptiest while the
    // class is thinly housed, all alike once they are full.
    for (int c = 0; c < kHouseClasses; ++c) {
        const int64_t places = kPlacesPerHouse[c];
        const int64_t dwellers = occupants[c];
        if (n[c] == 0)
            continue;
        const int64_t steps = n[c] * (n[c] + 1) / 2;
        if (dwellers < n[c] * places) {
            const int64_t g = places * n[c] / 2;
            if (dwellers < g) {
                a[c] = dwellers / steps;
            } else if (dwellers < 2 * g) {
                b[c] = places * (2 * dwellers - n[c] * places) / dwellers;
                a[c] = (dwellers - n[c] * b[c]) / steps;
            } else {
                b[c] = places;
            }
        } else {
            b[c] = places;
        }
        a[c] = std::max<int64_t>(a[c], 0);
    }

    ILightningView* view = Views().townView;
    const bool shown = view->Exists() && view->ShownTown() == m_index;
    int64_t k[kHouseClasses] = {};
    for (uint16_t i : LotChain(*this, firstLot)) {
        TownLot& lot = m_lots[i];
        if (!IsHouseType(lot.type))
            continue;
        const int c = HouseClass(lot.type);
        const int base = BT_MERCHANTS_HOUSE + 3 * c;
        int level = 0;
        if (lot.remaining == 0) {
            ++k[c];
            level = HouseLevelFor(c, static_cast<int32_t>(std::min<int64_t>(k[c] * a[c] + b[c], INT32_MAX)));
        }
        const int type = base + level;
        if (type == lot.type)
            continue;
        lot.type = static_cast<uint8_t>(type);
        if (shown)
            view->PlaceTile(lot.row, lot.column, g_BuildingTypes[type].category,
                            static_cast<uint32_t>(level) | static_cast<uint32_t>(lot.orientation) << 16,
                            lot.owner);
    }
}
