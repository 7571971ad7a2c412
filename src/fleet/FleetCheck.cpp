/*
 * Walks the linked lists of a fleet and stops at the first broken rule, leaving the reason in the
 * caller's string. Run goes through the ship lists, convoy lists, captains, owner lists, weather
 * slots and sea chain in that order, and each walk marks the entries it meets so that a later walk
 * can notice a second claim on them. The weather step reads the marks of the earlier walks, so it
 * has to come after them. Town and trader heads come from g_Towns and g_World whichever fleet is
 * passed in, so these must already belong to that fleet.
 */
#include "fleet/FleetCheck.h"

#include <vector>

#include "common/IndexChain.h"
#include "fleet/Fleet.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

namespace {

// Marks a ship that no owner list has reached yet. Zero could not serve, because it is a valid
// trader index.
constexpr uint16_t kNoList = 0xFFFF;

// One object is good for one Run: the marks are never cleared, so a second pass would take the
// entries of the first for entries of another list.
class ListCheck {
public:
    ListCheck(const CFleet& fleet, std::string* error)
        : m_fleet(fleet), m_error(error), m_ships(fleet.GetShipCapacity()),
          m_convoys(fleet.GetConvoyCapacity()), m_shipList(m_ships, 0), m_shipOwner(m_ships, kNoList),
          m_convoyList(m_convoys, 0) {}

    bool Run() {
        const CFleet& f = m_fleet;
        // Ship lists through the next-in-list link: each ship in one at most.
        const bool shipLists = ShipList(f.m_shipFreeHead, "the ship free list", true) &&
                               ShipList(f.m_portListHead, "the port list") &&
                               ShipList(f.m_seaListHead, "the sea list");
        // The && chain above stops at the first failure, so a later list cannot overwrite the
        // message already stored.
        if (!shipLists)
            return false;
        for (const CTown& town : g_Towns)
            if (!ShipList(town.m_shipyard.constructionList, "a construction list") ||
                !ShipList(town.m_shipyard.repairList, "a repair list"))
                return false;
        // Convoy lists through the convoys' next link.
        if (!ConvoyList(f.m_convoyFreeHead, "the convoy free list", true) ||
            !ConvoyList(f.m_convoyListHead, "the convoy list"))
            return false;
        for (const CTown& town : g_Towns)
            if (!ConvoyList(town.m_shipyard.convoyRepairList, "a convoy repair list"))
                return false;
        for (const CPirateBand& band : f.m_bands)
            if (!ConvoyList(band.m_firstWaitingConvoy, "a band's waiting list"))
                return false;
        // Members hang on the same m_nextInList link as the port, sea and yard lists and share
        // their marks, so a convoy's ship found in the port list fails here. The member head of a
        // free convoy is not read.
        for (uint16_t c = 0; c < m_convoys; ++c)
            if (f.m_convoys[c].IsLive() && !ShipList(f.m_convoys[c].m_firstMember, "a convoy's members"))
                return false;
        if (!CaptainFreeList())
            return false;

        // Owner lists: each ship in one at most; a trader's list holds only its own ships.
        for (uint16_t t = 0; t < g_World.GetTraderCount(); ++t)
            if (!OwnerList(g_World.GetTrader(t)->m_firstShip, t))
                return false;
        for (const CPirateBand& band : f.m_bands)
            if (!OwnerList(band.m_firstShip, kNone8))
                return false;
        // The converse of the owner walk: a live ship of trader 3 that no list reached still holds
        // kNoList, which differs from 3. Ships whose owner is not a trader index are passed over.
        for (uint16_t s = 0; s < m_ships; ++s) {
            const CShip& ship = f.m_ships[s];
            if (ship.IsLive() && ship.m_owner < g_World.GetTraderCount() && m_shipOwner[s] != ship.m_owner)
                return Fail("a trader's ship is not in its owner's list");
        }
        return WeatherSlots() && SeaChain();
    }

private:
    // Returns false so that a check can report and leave in one statement; error may be null.
    bool Fail(const std::string& why) {
        if (m_error)
            *m_error = why;
        return false;
    }

    bool ShipList(uint16_t head, const char* name, bool freeList = false) {
        return OneList(m_fleet.ShipChain(head, &CShip::m_nextInList), m_shipList, "ship", name, freeList,
                       [this](uint16_t i) { return m_fleet.m_ships[i].IsLive(); });
    }

    bool ConvoyList(uint16_t head, const char* name, bool freeList = false) {
        return OneList(
            IndexChain(head, m_convoys, [this](uint16_t i) { return m_fleet.m_convoys[i].m_next; }),
            m_convoyList, "convoy", name, freeList,
            [this](uint16_t i) { return m_fleet.m_convoys[i].IsLive(); });
    }

    // A list ends, holds no entry of another list, and holds only free entries when it is a
    // free list and only live ones otherwise.
    template <class Chain, class IsLive>
    bool OneList(const Chain& chain, std::vector<uint8_t>& marks, const char* what, const char* name,
                 bool freeList, IsLive isLive) {
        // Tested before any marking, so that a circle is reported as such and not as an entry that
        // also lies in another list.
        if (!chain.Ends())
            return Fail(std::string(name) + " runs in a circle");
        for (uint16_t i : chain) {
            if (marks[i])
                return Fail(std::string("a ") + what + " lies in " + name + " and in another list");
            marks[i] = 1;
            // Both faults in one test: a live entry in a free list compares true with true, a free
            // entry in an ordinary list false with false.
            if (isLive(i) == freeList)
                return Fail(std::string(freeList ? "a live " : "a free ") + what + " lies in " + name);
        }
        return true;
    }

    bool CaptainFreeList() {
        const auto chain = IndexChain(m_fleet.m_captainFreeHead, m_fleet.GetCaptainCapacity(),
                                      [this](uint16_t i) { return m_fleet.m_captains[i].m_link; });
        if (!chain.Ends())
            return Fail("the captain free list runs in a circle");
        std::vector<uint8_t> free(m_fleet.GetCaptainCapacity(), 0);
        for (uint16_t c : chain)
            free[c] = 1;
        for (uint16_t s = 0; s < m_ships; ++s) {
            const CShip& ship = m_fleet.m_ships[s];
            // A captain index past the pool means no captain, and the size test also keeps the
            // lookup in range.
            if (ship.IsLive() && ship.m_captain < free.size() && free[ship.m_captain])
                return Fail("a ship's captain lies in the captain free list");
        }
        return true;
    }

    // Owner lists use a link of their own, m_nextOfOwner, so a ship may lie in the port list and
    // its owner's list at once; hence the separate marks.
    bool OwnerList(uint16_t head, uint16_t owner) {
        const auto chain = m_fleet.ShipChain(head, &CShip::m_nextOfOwner);
        if (!chain.Ends())
            return Fail("an owner list runs in a circle");
        for (uint16_t s : chain) {
            if (m_shipOwner[s] != kNoList)
                return Fail("a ship lies in two owner lists");
            m_shipOwner[s] = owner;
            const CShip& ship = m_fleet.m_ships[s];
            if (!ship.IsLive())
                return Fail("a free ship lies in an owner list");
            if (ship.m_owner != owner)
                return Fail("a ship lies in another owner's list");
        }
        return true;
    }

    // A slot in use names a weather entry of its own, which lies in no list but the sea chain.
    bool WeatherSlots() {
        std::vector<uint8_t> named(m_ships, 0);
        for (const WeatherSlot& slot : m_fleet.m_weather) {
            const uint16_t s = slot.m_ship;
            // An index outside the ship pool means the slot is unused.
            if (s >= m_ships)
                continue;
            const CShip& ship = m_fleet.m_ships[s];
            if (ship.m_state != kShipStateWeather || m_shipList[s] || m_shipOwner[s] != kNoList || named[s])
                return Fail("a weather slot names a ship that is no weather area of its own");
            named[s] = 1;
        }
        return true;
    }

    // Every link points back, x never falls along a chain, and every linked ship is reached
    // from a chain's first ship (a circle has none).
    bool SeaChain() {
        const std::vector<CShip>& ships = m_fleet.m_ships;
        uint32_t linked = 0;
        uint32_t reached = 0;
        for (uint16_t s = 0; s < m_ships; ++s) {
            const CShip& ship = ships[s];
            const bool hasPrev = ship.m_seaPrev < m_ships;
            const bool hasNext = ship.m_seaNext < m_ships;
            // A ship with neither neighbour counts as unlinked, so a ship alone at sea is not part
            // of any chain here.
            if (!hasPrev && !hasNext)
                continue;
            ++linked;
            if (hasPrev && ships[ship.m_seaPrev].m_seaNext != s)
                return Fail("a sea-chain link does not point back");
            if (hasNext && ships[ship.m_seaNext].m_seaPrev != s)
                return Fail("a sea-chain link does not point back");
            // Only the upper 16 bits are compared, so 0x0005FFFF followed by 0x00050000 passes (5
            // and 5), while 0x00050000 followed by 0x0004FFFF fails.
            if (hasNext && (ships[ship.m_seaNext].m_x >> 16) < (ship.m_x >> 16))
                return Fail("the sea chain is out of x order");
            if (!hasPrev)
                for ([[maybe_unused]] uint16_t k : m_fleet.ShipChain(s, &CShip::m_seaNext))
                    ++reached;
        }
        // A chain of three and a circle of two give linked 5 but reached 3. Only a circle whose
        // ships share one whole x gets this far, since any fall in x has failed above.
        if (reached != linked)
            return Fail("the sea chain runs in a circle");
        return true;
    }

    const CFleet& m_fleet;
    std::string* m_error;
    // The two capacities must stay declared above the vectors, which are sized from them during
    // construction in declaration order.
    uint16_t m_ships;
    uint16_t m_convoys;
    std::vector<uint8_t> m_shipList;
    std::vector<uint16_t> m_shipOwner;
    std::vector<uint8_t> m_convoyList;
};

}  // namespace

bool CheckFleetLists(const CFleet& fleet, std::string* error) { return ListCheck(fleet, error).Run(); }

bool CheckFleetLists(std::string* error) { return CheckFleetLists(g_Fleet, error); }
