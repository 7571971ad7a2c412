#pragma once
// One ship of the fleet's ship pool: owner, class, hull, position and route, crew, cargo with
// its average prices, the derived load figures, the weapon slots and the name. A plain record:
// the pool copies entries when it grows and refers to them by 16-bit index only.
#include <cstdint>
#include <string>

#include "common/Goods.h"
#include "common/Indexes.h"
#include "fleet/ChartExtent.h"

class ByteReader;
class ByteWriter;
struct RoutePointList;

// Change flags the model sets for the user interface (cleared after a redraw).
enum ShipChangeFlags : uint16_t {
    SHIP_CHANGED_NAME = 0x0001,
    SHIP_CHANGED_CREW = 0x0002,
    SHIP_CHANGED_CARGO = 0x0004,  // cargo, weapons or passengers: the cargo view is rebuilt
    SHIP_CHANGED_TOWN = 0x0008,
    SHIP_CHANGED_ARMAMENT = 0x0010,
    SHIP_CHANGED_STATE = 0x0020,
    SHIP_CHANGED_CONVOY = 0x0040,
    SHIP_CHANGED_MOVEMENT = 0x0080,
    SHIP_CHANGED_HULL = 0x0100,
    SHIP_CHANGED_READINESS = 0x0200,
    SHIP_CHANGED_OWNER = 0x0400,
    SHIP_CHANGED_ROUTE_STOPPED = 0x0800,
    SHIP_CHANGED_ORDERS = 0x1000,
    SHIP_CHANGED_ALL = 0xFFFF,
};

enum ShipFlags : uint16_t {
    SHIP_AUTO_ROUTE = 0x01,       // the automatic trade route is running
    SHIP_FITTED_TO_FIGHT = 0x10,  // fitted out by its owner for fighting
};

// Ship classes (only the two low bits of the class byte count; bit 1 = large ship).
enum ShipClass : uint8_t { SHIP_SNAIKKA, SHIP_CRAYER, SHIP_COG, SHIP_HOLK };

// Weapon slot values besides the six ship weapons 0..5.
constexpr uint8_t kSlotHeavySecondHalf = 6;
constexpr uint8_t kSlotNone = 7;  // no slot on this ship
constexpr uint8_t kSlotEmpty = 255;
constexpr int kWeaponSlotCount = 24;
constexpr int kShipWeaponKinds = 6;

// Per weapon kind 0..5 (small catapult, small ballista, large catapult, large ballista,
// bombardment, canon): weight in goods units and fighting strength.
extern const int32_t g_WeaponWeight[kShipWeaponKinds];
extern const int32_t g_WeaponStrength[kShipWeaponKinds];
inline bool IsHeavyWeapon(int kind) {
    return kind >= 0 && kind < kShipWeaponKinds && g_WeaponWeight[kind] >= 2000;
}
inline bool IsLightWeapon(int kind) {
    return kind >= 0 && kind < kShipWeaponKinds && g_WeaponWeight[kind] < 2000;
}

// Crew carried without extra weight, and maximum crew per upgrade level, by class.
extern const int32_t g_NormalCrewByClass[4];
extern const int32_t g_CrewPerLevelByClass[4];

// Speed factor and crew needed to sail, by class.
extern const int32_t g_ShipClassSpeed[4];
extern const int32_t g_MinCrewByClass[4];
// Sailing distance between two towns for a snaikka, sixteenths of a day; row = from.
extern const uint8_t g_TownTravelTable[kTownCount][kTownCount];

// A ship entry is free at state 255; the save treats every state of 20 or more as free.
constexpr uint16_t kShipStateFree = 255;
constexpr uint16_t kFirstFreeShipState = 20;
constexpr uint16_t kShipStateInPortLimit = 10;  // states below this lie in a town
// States a new ship starts in.
constexpr uint16_t kShipStateInPort = 0;
constexpr uint16_t kShipStateLaidUp = 10;
constexpr uint16_t kShipStateUnderConstruction = 12;
constexpr uint16_t kShipStatePirate = 16;
constexpr uint16_t kShipStateWeather = 19;
constexpr uint16_t kShipStateAtSea = 13;
constexpr uint16_t kShipStateSunk = 15;
constexpr uint16_t kShipStateAttackingTown = 18;
// A sailing ship beyond the chart's extent (ChartExtent.h) is put back on a course.
constexpr int32_t kPassengerLoadWeight = 2000;
constexpr int32_t kExtraCrewWeight = 400;  // per sailor above the normal crew

// Unit a ship's cargo of a good is kept in: 10 for the hand weapons (goods 20..23), else one
// barrel (200) or one load (2000).
inline int32_t ShipCargoUnit(int good) {
    return good >= kTradeGoodsCount ? kUnitsPerWeapon : GoodUnitSize(good);
}
// Cuts an amount down, toward zero, to a multiple of the unit.
inline int32_t RoundToUnit(int32_t amount, int32_t unit) { return amount / unit * unit; }

class CShip {
public:
    // The values an entry gets when it is handed out; now is the current world tick.
    void Init(uint32_t now);
    // Deletes the route if the ship owns it and leaves the ship without one.
    void DropRoute();
    // Drops the route and clears the route index and the route marker; the chart redraws the
    // route of a local player's ship.
    void FreeRoute();
    // A new ship lying in the town: its harbour point, no route, no crew or captain, now as
    // its arrival tick. A town of 20 or more keeps the position.
    void PlaceInTown(uint8_t town, uint32_t now);

    // --- the saved record ---
    // 4 bytes for a free entry; else the state, the head and the 282-byte body.
    uint32_t GetSaveSize() const;
    // 84, or 86 + 4 per point when the route's points are stored. A ship without a route
    // loses its route-owned byte here.
    uint32_t GetHeadSaveSize();
    void Save(ByteWriter& out) const;
    void SaveHead(ByteWriter& out) const;
    // Reads a record of the fleet section's format. A record that is cut short or holds a
    // value later code would misuse is refused: the ship stays as it was, error names the
    // fault and the reader is marked failed.
    bool Load(ByteReader& in, uint32_t format, std::string* error = nullptr);

    bool IsLive() const { return m_state < kFirstFreeShipState; }
    int Class() const { return m_class & 3; }
    bool IsLarge() const { return (m_class & 2) != 0; }

    // This entry's index in the fleet's ship pool.
    uint16_t GetIndex() const;

    // --- course and movement (ship is this entry's pool index, for the chart) ---
    // Destination 0..19 sails to that town's harbour point; any other value to the free point
    // (x, y), the destination byte keeping the value (255 and above store 255).
    void SetCourse(uint32_t destination, int32_t x, int32_t y, uint16_t ship);
    // One tick at sea. False when the hull is gone or the ship has come to a town (arrival or
    // the start of a town attack).
    bool MoveStep(uint16_t ship);
    // Step vector and heading for the leg from the current pixel to the target.
    void SetStep(uint32_t speed, int32_t targetX, int32_t targetY);
    // Sailing speed from the class, the load and the hull; never below 1.
    uint32_t GetSpeed() const;
    // Ticks to sail the route at the current speed; 0 without a route.
    uint32_t GetRouteTravelTime(const RoutePointList* route) const;
    // Days from the current town to the town, at least 1 (1 also at sea).
    uint32_t GetTravelDays(uint8_t town) const;
    // Leaves the current town: on its harbour point, with a route to the destination.
    void PrepareDeparture();
    void SnapToTown();
    void CancelVoyage(uint16_t ship);
    // Takes a convoy leader's position and route when this ship has none.
    void CopyRouteFrom(const CShip& other);
    // After a load: a route the ship no longer follows is built again from where it lies.
    void RepairRouteAfterLoad(uint16_t ship);
    // A new course from where the ship lies, to its destination town or to the route's last
    // point; a ship off the chart is first put at (100, 100) in the sea chain.
    void RestartCourse(uint16_t ship);
    bool IsSeaworthy() const;
    bool CanLeadConvoy() const;
    // A computer ship about to sail joins an escorted convoy waiting in its town, or has one
    // made for it. True when the ship left its list (next takes its old next link).
    bool JoinWaitingConvoy(uint16_t& next);

    bool IsAloneAtSea() const;

    // --- cargo, load, crew and weapons ---
    // Recomputes cargo value, load, extra weight and weapon strength; returns the free capacity.
    int32_t UpdateLoad();
    // The free capacity UpdateLoad would return, computed without writing anything of the
    // ship: for the windows, which must not change the world while they draw.
    int32_t QueryFreeRoom() const;
    // Buys an amount (> 0) at a total price; the average price follows.
    void AddCargo(int good, int32_t amount, int32_t totalPrice);
    // Takes an amount (> 0) at a price per unit; the average price follows.
    void AddCargoAtUnitPrice(int good, int32_t amount, float unitPrice);
    // Prices per barrel, load or piece for the windows.
    void GetCargoPrices(int32_t out[kGoodsCount]) const;
    // Cargo room in the given unit, ignoring the cargo on board and the passengers.
    uint32_t GetCargoSpace(int32_t unit) const;
    int32_t GetMaxCrew() const;
    // Sailors that may still be hired.
    int32_t GetCrewRoom();
    // GetCrewRoom without writing the ship (from QueryFreeRoom).
    int32_t QueryCrewRoom() const;
    int32_t GetWages() const;
    // Lays the 24 weapon slots out for the class and level, keeping the weapons that fit.
    void InitWeaponSlots();
    bool AddPassengerLoads(int32_t n);
    void RemovePassengerLoads(int32_t n);
    // Automatic route stop: marks (value 1) the goods other convoy members carry and this
    // ship does not; the second call turns every such mark back into 0.
    void MarkConvoyGoods();
    void ClearGoodsMarks();

    // --- in port: docking, the computer's decisions and the automatic trade route ---
    // The end of the arrival manoeuvre: the ship lies in its current town (state 0).
    void Dock();
    // A computer owner's decision for a ship lying in its current town.
    void DecideInPort();
    // One step of a human owner's automatic trade route (ship flag 0x01).
    void TradeRouteStep();
    // A computer convoy member reaching a town other than its destination.
    void DecideOnArrival();
    // A human owner learns that the ship of that index sank.
    void PostSunkLetter(uint16_t ship);
    // Crew and readiness before a computer ship leaves; may send it to wait or to the shipyard.
    void PrepareOrWait();
    void HireCrew();
    // Fills the weapon slots from the town's six weapon counts (lowered by what is taken),
    // takes a tavern captain and swords; returns the free capacity.
    int32_t Arm(uint16_t townWeapons[kShipWeaponKinds]);
    // Sells every cargo to the current town after the home office took what it lacks.
    void SellAllCargo();
    void UnloadOnWayHome();
    void UnloadAndSell();
    // Buys the goods worth carrying from the current town to the town.
    void BuyGoodsFor(uint8_t town);
    // Picks target and destination among the open towns of the mask (bit per town).
    void ChooseBestTarget(uint32_t townMask);
    // Picks a stop on the way to the target among the open towns of the mask.
    void ChooseWaypoint(uint32_t townMask);

    // After trading in port: the cargo view is rebuilt and the load figures follow the cargo,
    // so that they are what a load of a saved game recounts them to.
    void RecountAfterTrade() {
        m_changeFlags |= SHIP_CHANGED_CARGO;
        UpdateLoad();
    }

    // Weight of the ship weapons in the slots and of the sailors above the normal crew.
    int32_t WeaponWeight() const;
    int32_t ExtraCrewWeight() const;

    // --- the record ---
    uint8_t m_owner = kNone8;          // trader index; 255 pirate or none
    uint8_t m_heading = 0;             // 0..15 clockwise: 1 west, 5 north, 9 east, 13 south
    uint16_t m_detourMark = 0;         // route index of the last weather detour, 0 none
    uint16_t m_nextOfOwner = kNone16;  // owner list
    uint16_t m_nextInList = kNone16;   // port, sea, convoy member, shipyard or free list
    uint16_t m_convoy = kNone16;
    uint16_t m_seaPrev = kNone16;  // sea chain, ordered by x
    uint16_t m_seaNext = kNone16;
    uint8_t m_class = 0;
    uint8_t m_level = 0;     // upgrade level, at most 2
    int32_t m_capacity = 0;  // goods units
    int32_t m_maxHull = 0;
    int32_t m_hull = 0;  // 0 or less: sunk
    int32_t m_x = 0;     // chart position, 16.16 fixed point
    int32_t m_y = 0;
    RoutePointList* m_route = nullptr;  // owned when m_routeOwned is 1
    int32_t m_stepX = 0;                // movement per tick, 16.16
    int32_t m_stepY = 0;
    int32_t m_speedFigure = 0;  // displayed sailing speed
    uint16_t m_routeIndex = 0;  // next route point
    uint8_t m_routeOwned = 0;
    uint8_t m_originTown = 0;
    uint8_t m_destTown = 1;
    uint8_t m_currentTown = kNone8;  // 255 at sea
    uint16_t m_chaseTarget = kNone16;
    uint16_t m_changeFlags = SHIP_CHANGED_ALL;
    int16_t m_readiness = 1000;  // high byte the level (-1..7), low byte its fraction
    uint16_t m_crew = 0;
    uint16_t m_captain = kNone16;
    uint32_t m_arrivalTick = 0;
    int32_t m_plannedArrival = 0;
    uint32_t m_lastDecisionTick = 0;  // also the completion tick of a new ship
    uint16_t m_shipsInSight[2] = {kNone16, kNone16};
    int32_t m_cargo[kGoodsCount] = {};   // goods units (hand weapons: 10 a piece)
    float m_avgPrice[kGoodsCount] = {};  // money per goods unit
    int32_t m_cargoValue = 0;            // derived by UpdateLoad; only this one is saved
    int32_t m_cargoLoad = 0;             // rounded up to 200
    int32_t m_extraWeight = 0;           // weapons, armed crew and extra crew
    int32_t m_weaponStrength = 0;
    int32_t m_tradeBalance = 0;  // earned by selling minus spent on buying
    int32_t m_account2 = 0;      // only ever zeroed
    float m_shippedCargoSum = 0.0f;
    uint16_t m_voyageCount = 0;
    uint16_t m_routeStop = kNone16;  // automatic trade route stop
    uint16_t m_state = kShipStateFree;
    uint16_t m_flags = 0;  // ShipFlags
    uint16_t m_stateTimer = 0;
    uint8_t m_homeTown = 0;
    uint8_t m_finalDest = 0;
    uint8_t m_weaponSlots[kWeaponSlotCount] = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,
                                               7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
    uint16_t m_armedCrew = 0;  // swords carried by the crew, at most the crew
    uint8_t m_passengerLoads = 0;
    uint8_t m_travellerFlag = 0;
    uint8_t m_attackFlag = 0;
    uint8_t m_formerOwner = kNone8;
    uint16_t m_nameIndex = kNone16;
    char m_name[32] = {};
};
