#pragma once
// The single store of everything that sails: the pools of ships, convoys and captains, the
// pirate bands and the 16 weather areas, with the lists that thread the records together.
// Everything else refers to ships, convoys and captains by 16-bit pool index; a pointer into
// a pool stays valid only until that pool next grows.
#include <cstdint>
#include <string>
#include <vector>

#include "common/IndexChain.h"
#include "common/Indexes.h"
#include "fleet/Captain.h"
#include "fleet/Convoy.h"
#include "fleet/PirateBand.h"
#include "fleet/Ship.h"

// The figures of an owner's ships that the windows show.
class ByteReader;
class ByteWriter;

struct ShipChainStats {
    int32_t withCaptain = 0;
    int32_t averageLoad = 0;  // per ship: shipped cargo x 100 / voyages, averaged
    int32_t hullPercent = 0;
    int32_t crew = 0;
};

// What CFleet::CreateShip makes.
enum NewShipKind {
    NEW_SHIP_UNDER_CONSTRUCTION,  // appended to the town's construction list
    NEW_SHIP_IN_PORT,             // head of the port list
    NEW_SHIP_LAID_UP,             // a town's own ship, head of the port list
    NEW_SHIP_PIRATE,
    NEW_SHIP_WEATHER,  // the ship entry of a weather area
};

class CFleet {
public:
    static constexpr int kWeatherSlotCount = 16;
    static constexpr uint16_t kShipGrowth = 64;
    static constexpr uint16_t kCaptainGrowth = 64;
    static constexpr uint16_t kConvoyGrowth = 32;

    CFleet();
    ~CFleet();
    CFleet(const CFleet&) = delete;
    CFleet& operator=(const CFleet&) = delete;

    // Empties every pool for a new world or before a load; seeds the ship-name walk.
    void Clear(uint16_t nameStart, uint16_t nameSeed);
    // Per-tick state machine of every ship and convoy.
    void Tick(uint32_t tick);

    // A day of a town's shipyard workers: the work points go to the first ship under
    // construction and to every ship and convoy under repair there.
    void AdvanceShipConstruction(uint8_t town, int32_t work);
    void AdvanceShipRepairs(uint8_t town, int32_t work);
    // Puts a ship lying idle or waiting in a town into the shipyard for an extension by levels
    // (at most to level 2), which repairs it too: the owner pays, the materials are bought in
    // the town or taken from the owner's office and ships there. False, with nothing changed,
    // when the shipyard refuses.
    bool StartShipRepair(uint16_t ship, int levels);
    uint16_t GetShipCapacity() const { return static_cast<uint16_t>(m_ships.size()); }
    uint16_t GetConvoyCapacity() const { return static_cast<uint16_t>(m_convoys.size()); }
    uint16_t GetCaptainCapacity() const { return static_cast<uint16_t>(m_captains.size()); }
    uint16_t GetPirateBandCount() const { return static_cast<uint16_t>(m_bands.size()); }

    // Null when the index is not below the pool's capacity.
    CShip* GetShip(uint32_t index) { return index < m_ships.size() ? &m_ships[index] : nullptr; }
    CConvoy* GetConvoy(uint32_t index) { return index < m_convoys.size() ? &m_convoys[index] : nullptr; }
    CCaptain* GetCaptain(uint32_t index) { return index < m_captains.size() ? &m_captains[index] : nullptr; }
    const CCaptain* GetCaptain(uint32_t index) const {
        return index < m_captains.size() ? &m_captains[index] : nullptr;
    }
    // A bounded walk over the ships of a list that starts at first and continues through the
    // given link field (an owner chain, a convoy's members, a port or free list).
    auto ShipChain(uint16_t first, uint16_t CShip::*link) const {
        return IndexChain(first, static_cast<uint32_t>(m_ships.size()),
                          [this, link](uint16_t i) { return m_ships[i].*link; });
    }
    // The live ship or convoy of that index, else null.
    CShip* GetLiveShip(uint32_t index);
    CConvoy* GetLiveConvoy(uint32_t index);
    // Owner byte of a ship, 255 when the index is not a ship.
    uint8_t GetShipOwner(uint32_t ship) const {
        return ship < m_ships.size() ? m_ships[ship].m_owner : kNone8;
    }

    // Pool entries: take the free head (growing the pool when the free list is empty) and
    // push released entries on the front of their free list. The creator initialises the
    // entry it takes.
    uint16_t TakeShipEntry();
    uint16_t TakeConvoyEntry();
    uint16_t TakeCaptainEntry();
    // --- ships and captains coming and going ---
    // A new ship entry: Init, then by kind (NewShipKind) its state, list and ticks, placed in
    // the town with the town as final destination; for a weather object the town is the
    // weather slot. Returns the entry (valid until the pool next grows) and its index, or
    // null and none at the pool's cap or for a town or kind out of range, changing nothing.
    CShip* CreateShip(uint16_t& index, uint8_t town, int kind);
    // Takes the ship out of every list it is in and frees its entry, captain and route.
    // Nothing happens for an index outside the pool; a ship already free is not freed again.
    void RemoveShip(uint16_t ship);
    // A new captain entry serving nowhere yet (link none); a captain of kind 0 gets no tavern
    // byte, so no tavern offers him. None at the pool's cap.
    uint16_t CreateCaptain(int kind);
    // The next name of the fleet's walk over the ship names, index and text (at most 31
    // characters); a ship for which no name is usable gets its class name.
    void GiveShipName(uint16_t ship);
    // The same step of the walk without naming a ship: the name index chosen, or 0xFFFF when
    // no ship name is usable.
    uint16_t AdvanceShipNameCursor();

    // A sale of the ship in the town: the seller (a trader owner) is paid the sale price. A
    // trader buyer pays the purchase price and gets the ship idle in the town; with new owner
    // 255 the ship goes to the pirates (bands made on demand), leaving for its band's home.
    // False, with nothing changed, for an invalid ship or town or any other new owner.
    bool ChangeShipOwner(uint16_t ship, uint8_t newOwner, int32_t salePrice, int32_t purchasePrice,
                         uint8_t town);
    // --- a ship offered to another player ---
    // Holds a single ship lying in the port list for an offer: out of the list, state 11.
    // False, with nothing changed, for a ship in a convoy or not in the port list.
    bool HoldShipForOffer(uint16_t ship);
    // A ship held for an offer lies in port again (state 0, at the head of the port list);
    // false when the ship is not held.
    bool ReleaseOfferedShip(uint16_t ship);
    // The held ship goes from the seller to the head of the buyer's ship chain and lies in
    // port again; the usable-ship and ship counts move with it. False, with nothing changed,
    // when the ship is not held or no longer in the seller's chain.
    bool HandOverOfferedShip(uint16_t ship, uint8_t seller, uint8_t buyer);
    // Over all traders' live ships that have not sunk, per kind (0 human, 1 computer): how
    // many there are and how many have a captain.
    void CountShipsWithCaptain(int32_t (&withCaptain)[2], int32_t (&total)[2]) const;

    // Puts a ship entry back (state 255, owned route freed).
    void ReleaseShipEntry(uint16_t index);
    // Nothing more happens when the entry is already free; the caller's index becomes none.
    void ReleaseConvoyEntry(uint16_t& index);
    void FreeCaptain(uint16_t& index);

    // --- ships going to sea and leaving the lists ---
    // The end of the harbour manoeuvre: the ship leaves its town and joins the sea chain.
    void PutShipToSea(uint16_t ship);
    void PutOnSeaList(uint16_t ship);
    // Also clears the ship from the ships in sight of every ship of the sea list.
    bool RemoveFromSeaList(uint16_t ship);
    void RemoveFromPortList(uint16_t ship);
    // After a redraw: every ship's and convoy's change flags are cleared.
    void ClearChangeFlags();

    // --- convoys: creation and release ---
    // A convoy led by a ship lying idle or waiting in a town: open (escorted, waiting the
    // days) when not private and bound elsewhere, else private. Returns the convoy, or none
    // with nothing changed when the ship may not lead, is not in the port list or no convoy
    // entry could be had.
    uint16_t CreateConvoy(uint16_t leader, bool privateConvoy, uint32_t days, uint8_t destination);
    // Wraps a single ship into a new one-ship convoy pushed onto the list head; none when no
    // convoy entry could be had (the ship is then left as it was).
    uint16_t AllocateConvoyFor(uint16_t& listHead, uint16_t ship);
    // Frees the convoy and every ship still in its member chain.
    void FreeConvoy(uint16_t convoy);
    // Every member leaves; an open convoy at its destination first settles the escort fees.
    void DissolveConvoy(uint16_t convoy);
    // A convoy back from the shipyard's repair list: in port, in the convoy list.
    void RestoreConvoyToPort(uint16_t convoy);
    // A convoy back from a battle or a band: in the convoy list, its leader in the sea chain.
    void RelinkConvoy(uint16_t convoy);

    // --- convoys: membership and questions ---
    // The joining ship becomes a member of the leader's convoy; false, with nothing changed,
    // when a join condition fails.
    bool AddShipToConvoy(uint16_t leader, uint16_t ship);
    // The ship leaves its convoy and goes where the convoy's state puts it.
    void LeaveConvoy(uint16_t ship);
    // Cargo room (in the unit) of the local player's members; 0 for an invalid convoy.
    uint32_t GetConvoyCargoSpace(uint16_t convoy, int32_t unit) const;
    // The escorts the guild lists: trader-owned, open and shown, in port or at sea.
    std::vector<uint16_t> ListConvoys() const;
    void SetConvoyMotion(int32_t arrivalTick, int32_t speed, uint16_t convoy, uint8_t heading);

    // --- pursuit, battles and pirates ---
    // One step of a pursuit; true when it started a battle (the ship or convoy has then left
    // its list).
    bool PursueTarget(uint16_t ship);
    // The pirate convoy's leader attacks the first ship in its sight; false, with nothing
    // changed, when no battle slot is free or there is nothing at sea to attack.
    bool StartPirateAttack(uint16_t convoy);
    // A battle between the side of ship a (the attacker) and the side of ship b; false, with
    // both ships untouched, when no battle slot is free.
    bool StartSeaBattle(uint16_t shipA, uint16_t shipB);
    // A side of an ended battle comes back to the fleet; lost is 1 for the side that lost, the
    // other owner (255 none) is the owner of the opposing convoy.
    void ReturnConvoyFromBattle(uint16_t convoy, uint8_t lost, uint8_t otherOwner);
    // The accusation record after a battle; convoy b 45054 for a battle without a second convoy.
    static constexpr uint16_t kNoSecondConvoy = 45054;
    void ScheduleAccusation(uint16_t convoyA, uint16_t convoyB);
    // The town's harbour guard ship leaves as a one-ship convoy to defend it; 0xFFFF when none.
    uint16_t LaunchHarbourGuard(uint8_t town);
    // Every ship of the local player forgets the ship among its ships in sight.
    void ForgetSightedShip(uint16_t ship);
    // A pirate leader keeps a target still within pursuit range or takes the nearest ship
    // within acquisition range; true when it has one.
    bool AcquireTarget(uint16_t leader);
    // Whether the pirates chase the leader's target: 1 to attack now (within 20 pixels); 0
    // otherwise, the target dropped when not worth it, or a course set toward it.
    int DecideChase(uint16_t leader);
    // A pirate convoy without a route is given one; true when it was taken out of the convoy
    // list instead (handed back to its band).
    bool RoutePirateConvoy(uint16_t convoy);
    // A new pirate ship beside the reference ship at sea, in a one-ship convoy that attacks at
    // once; the seed picks its class and arming. Bands are made when there are none. Returns
    // the ship, none when no ship or convoy entry was had (nothing is left behind).
    uint16_t CreatePirateShip(uint16_t reference, uint32_t seed);
    // Arms a pirate or computer ship to the strength (-1: measured first from the traders'
    // ships and stored back); mode 0 arms lighter, 2 heavier. An invalid ship only measures.
    void EquipShip(uint16_t ship, int32_t* strength, int mode);
    // Every band is released, then the array emptied (band count 0).
    void ReleasePirateBands();
    // A fresh band array of that many bands, after releasing the old one.
    void MakePirateBands(uint16_t count);
    // --- weather areas at sea ---
    // A new area of the kind (0 a storm wearing hulls, 1 one setting ships back, 2 an iceberg;
    // others harm nobody) lasting the ticks at the chart point, in the first free slot. False,
    // with nothing changed, when all 16 slots are in use or no ship entry could be had.
    bool AddWeatherObject(uint16_t kind, uint16_t duration, int32_t x, int32_t y);
    // Whether the slot names an entry of the ship pool (its area is on the chart).
    bool IsWeatherSlotInUse(int slot) const;
    // Every 8th tick: each area acts on the ships near it, then runs down and may end.
    void WeatherPass();
    // A captained ship near the area at (x, y) gets a detour around it, once per area.
    void AvoidWeather(uint16_t ship, int32_t x, int32_t y);

    // --- chains ---
    // Unlinks the ship from the chain at head through the link field; false when not found.
    bool UnlinkShip(uint16_t& head, uint16_t CShip::*link, uint16_t ship);
    // Unlinks the convoy from the chain at head (the convoy list or a band's waiting list);
    // false when not found.
    bool UnlinkConvoy(uint16_t& head, uint16_t convoy);

    // --- sea chain: moving objects at sea, doubly linked in ascending integer x ---
    void LinkIntoSeaChain(uint16_t ship, uint16_t after);
    void UnlinkShipChain(uint16_t ship);
    void ResortInSeaChain(uint16_t ship);

    // --- questions of the windows, the town logic and the events ---
    // The number of ships in all pirate bands' ship lists.
    uint32_t CountBandShips() const;
    // The measuring step of arming a ship: the average weapon strength of the traders' ships
    // that carry weapons (0 when none does).
    int32_t MeasureTradersWeaponStrength() const;
    // The trader's ships lying in the town that fit the kind (0..9), in owner-list order.
    // Kind 8 may name a ship twice. Empty for an invalid trader or kind.
    std::vector<uint16_t> ListTraderShipsInTown(uint16_t trader, uint8_t town, int kind, int32_t minStrength);
    // Over the ships of an owner list that are neither under construction nor sunk.
    ShipChainStats SumShipChainStats(uint16_t firstShip) const;
    // Sets the four local counters for the trader's ships and convoys.
    void CountTraderShips(uint16_t trader);
    // Rebuilds g_GoodsEnRoute from the ships and convoys at sea.
    void RecountGoodsInTransit();
    // Every ship whose trade-route stop is the old one gets the new one.
    void ReplaceRouteStop(uint16_t oldStop, uint16_t newStop);

    // --- the lookout: which ships the human players' ships at sea see ---
    // Once a frame of the game screen; nothing while the chart or the sea map is missing.
    void UpdateNearbyShips();
    // Looks out from one ship at sea; show announces sightings on the chart.
    void UpdateLookout(uint16_t ship, bool show);

    // --- the saved section ---
    // Bytes the section takes now.
    uint32_t GetSaveSize() const;
    void Save(ByteWriter& out) const;
    // Reads the section into a fresh fleet and takes it over only when it is whole and its
    // lists hold together; then recounts the traders' ships, clears the sightings of ships at
    // sea that are not at sea and repairs every ship's course. The section carries its own
    // format word; the image's version does not enter. On failure the fleet is as it was,
    // error names the fault and the reader is marked failed.
    [[nodiscard]] bool Load(ByteReader& in, uint32_t version, std::string* error = nullptr);
    // Swaps the saved records (pools, slots, heads and scalars) with the other fleet's.
    void SwapRecords(CFleet& other);

    // --- the record ---
    std::vector<CCaptain> m_captains;
    std::vector<CShip> m_ships;
    std::vector<CConvoy> m_convoys;
    std::vector<CPirateBand> m_bands;
    WeatherSlot m_weather[kWeatherSlotCount];
    uint16_t m_captainFreeHead = 0;
    uint16_t m_shipFreeHead = 0;
    uint16_t m_convoyFreeHead = 0;
    uint16_t m_portListHead = kNone16;    // single ships lying in a town
    uint16_t m_seaListHead = kNone16;     // single ships at sea
    uint16_t m_convoyListHead = kNone16;  // live convoys
    uint16_t m_nameCursor = 0;
    uint16_t m_nameStep = 0;
    uint16_t m_spareWord = 0xFFFF;
    uint16_t m_acquisitionRange2 = 10000;  // pirates' target choice, squared
    uint16_t m_pursuitRange2 = 12100;      // pursuit, squared
    uint16_t m_scanHalfWidth = 100;        // lookout, chart pixels
    // The local player's fleet, rebuilt every fleet tick: single ships in port and at sea,
    // convoys in port and at sea.
    uint16_t m_localCounts[4] = {};

private:
    void AfterLoad();
    // The pirates' branch of a change of owner.
    void HandShipToPirates(uint16_t ship, uint8_t town);
    // The passes of one fleet tick.
    void PortPass(uint32_t tick);
    void SeaPass(uint32_t tick);
    void ConvoyPass(uint32_t tick);
    void TickPortShip(uint16_t ship, uint32_t tick);
    void TickSeaShip(uint16_t ship, uint32_t tick);
    void TickConvoy(uint16_t convoy, uint32_t tick);
    // The area's effect on a ship within its reach (a convoy leader stands for its members).
    void HitByWeather(uint16_t ship, uint16_t kind);
    // A single ship whose movement ended at the town it attacks.
    void StartShipTownAttack(uint16_t ship);
    // A convoy whose movement ended at the town it attacks (kept in its origin field).
    void StartConvoyTownAttack(uint16_t convoy);
    bool IsSailingSide(uint16_t ship);
    // The battle's side of the ship leaves every list (a single ship in a one-ship convoy).
    void PrepareBattleSide(uint16_t ship);
    // A battle convoy back from its battle, broken up or kept together; the ships lost
    // (-1 when none was left of a kept convoy).
    int32_t BreakUpBattleConvoy(uint16_t convoy, uint8_t opponent);
    int32_t KeepBattleConvoy(uint16_t convoy, uint8_t opponent);
    void ReleaseRouteStop(CShip& ship);
    // Every member leaves the convoy in turn.
    void EmptyConvoy(uint16_t convoy);
    bool InPortList(uint16_t ship);
    void SettleEscortFees(uint16_t convoy);
    void FreeShipRoutes();
    bool IsShipFree(uint16_t index) const;
    bool IsConvoyFree(uint16_t index) const;
    bool IsCaptainFree(uint16_t index) const;
    int32_t ShipX(uint16_t ship) const { return m_ships[ship].m_x >> 16; }
};

extern CFleet g_Fleet;
