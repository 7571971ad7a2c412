// A convoy's voyage: leaving its town, the tick at sea behind its leader, expeditions off the
// chart through the west exit and their return, and the automatic trade route in port.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/NoticeKinds.h"
#include "common/SimMath.h"
#include "common/Views.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "fleet/FleetRules.h"
#include "fleet/RoutePointList.h"
#include "fleet/SeaRouter.h"
#include "world/ExpeditionDestination.h"
#include "world/MessageList.h"
#include "world/Town.h"
#include "world/TradeRoutePool.h"

namespace {

constexpr uint16_t kWaiting = 1;
constexpr uint16_t kLeaving = 2;
constexpr uint16_t kEntering = 3;
constexpr uint16_t kSunk = 15;
constexpr uint16_t kExpedition = 17;
// The fraction just under half a pixel in 16.16 fixed point, written into a position to put it in
// the middle of its pixel.
constexpr int32_t kMidPixel = 0x7FFF;
// The west exit of the chart, through which expeditions leave.
constexpr int32_t kExitMaxX = 130;
constexpr int32_t kExitMinY = 1400;
constexpr int32_t kExitMaxY = 1800;
// Where a convoy lies while it is away, and where it comes back.
constexpr int32_t kOffChart = 30000;
constexpr int32_t kReturnX = 118;
constexpr int32_t kReturnY = 1600;
constexpr uint16_t kExperienceStep = 51;
constexpr uint16_t kExperienceCap = 51200;
constexpr uint8_t kRouteReportFlag = TradeRouteStop::kBalance;

// Positions are 16.16 fixed point. The shift keeps the whole pixel and drops the fraction, so
// 0x0076F123 gives 0x76, pixel 118.
int32_t Pixel(int32_t fixed) { return fixed >> 16; }

void TellChart(const CShip& ship, uint16_t index) {
    if (IsLocalPlayer(ship.m_owner))
        Views().navMap->InvalidateShipRoute(index);
}

// A single-precision figure truncated toward zero into the 32-bit range.
int32_t TruncF(float v) {
    // Only NaN differs from itself. It has to go first, because it would pass both range tests
    // below and reach the cast.
    if (!(v == v))
        return 0;
    // 2147483520 is the largest float below 2^31. Casting a value outside the int32_t range is
    // undefined, hence the clamps on both sides.
    if (v >= 2147483520.0f)
        return INT32_MAX;
    if (v <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

// The sum is formed in 64 bits and then clamped, so a full counter stays at its limit instead of
// wrapping.
void AddSaturated(int32_t& sum, int64_t amount) { sum = SimClamp32(int64_t{sum} + amount); }

}  // namespace

// Returns true once the convoy is under way. Without a valid leader, or with one that can't lead
// or isn't seaworthy, the convoy falls back to state 0 and no cargo is booked.
bool CConvoy::Depart() {
    CFleet& fleet = g_Fleet;
    if (m_leader >= fleet.GetShipCapacity()) {
        m_state = 0;
        return false;
    }
    const uint16_t leader = m_leader;
    CShip& L = fleet.m_ships[leader];
    if (!L.CanLeadConvoy() || !L.IsSeaworthy()) {
        m_state = 0;
        L.m_destTown = L.m_currentTown;
        L.m_state = 0;
        L.m_changeFlags = SHIP_CHANGED_STATE | SHIP_CHANGED_MOVEMENT;
        return false;
    }
    L.PrepareDeparture();
    TellChart(L, leader);
    m_flags &= static_cast<uint16_t>(~CONVOY_TEMPORARY);
    // The convoy is looked up again through this index after ships have left it, rather than
    // through a pointer held across LeaveConvoy.
    const uint16_t self = GetIndex();
    for (uint16_t m : fleet.ShipChain(m_firstMember, &CShip::m_nextInList)) {
        CShip& s = fleet.m_ships[m];
        if (s.IsSeaworthy()) {
            for (int g = 0; g < kGoodsCount; ++g) {
                // The cargo is booked twice: as goods on the way to the destination and in the
                // trade balance of the town being left. Either booking is skipped if its town
                // index is out of range, since both index arrays of kTownCount entries.
                if (m_destTown < kTownCount)
                    AddSaturated(g_GoodsEnRoute[m_destTown][g], s.m_cargo[g]);
                if (m_currentTown < kTownCount)
                    AddSaturated(g_Towns[m_currentTown].m_tradeBalance[g], s.m_cargo[g]);
            }
            // One member of another owner is enough to end the convoy's private status.
            if (s.m_owner != m_owner)
                m_flags &= static_cast<uint16_t>(~CONVOY_PRIVATE);
            s.m_state = kLeaving;
            s.m_originTown = static_cast<uint8_t>(m_currentTown);
            s.m_changeFlags |= SHIP_CHANGED_STATE;
            s.m_destTown = m_destTown;
            s.m_plannedArrival = fleet.m_ships[leader].m_plannedArrival;
        } else {
            // An unseaworthy member stays behind: its destination becomes the town it lies in, and
            // it leaves the convoy while the others sail.
            s.m_destTown = s.m_currentTown;
            s.m_changeFlags |= SHIP_CHANGED_CONVOY;
            fleet.m_convoys[self].m_changeFlags |= CONVOY_CHANGED_MEMBERS | CONVOY_CHANGED_STATE;
            fleet.LeaveConvoy(m);
            fleet.m_ships[m].m_state = 0;
        }
    }
    CConvoy& c = fleet.m_convoys[self];
    c.m_originTown = static_cast<uint8_t>(c.m_currentTown);
    // This runs after the unseaworthy ships have dropped out, so the convoy's figures come from
    // the ships that really sail.
    c.UpdateFromMembers();
    c.m_state = kLeaving;
    c.m_timer = 1;
    return true;
}

// Returns 1 while the convoy remains at sea and 0 when it has no leader or has gone over to a town
// or an expedition. The order is fixed: move, wear the hulls, take out sunk ships, then follow the
// leader's route.
int CConvoy::MoveStep(bool every32) {
    CFleet& fleet = g_Fleet;
    const uint16_t capacity = fleet.GetShipCapacity();
    const uint16_t self = GetIndex();
    if (m_leader >= capacity)
        return 0;
    const uint32_t tick = g_World.GetTick();
    const uint32_t t = tick & 127;
    // Over 128 ticks, owners with an index below kTownCount lose 3 hull points per ship (at 40, 80
    // and 120), while the others lose 32, one every fourth tick.
    const int32_t wear = (t == 40 || t == 80 || t == 120) ? 1 : 0;
    const int32_t heavyWear = (tick & 3) == 0 ? 1 : 0;

    CShip& lead = fleet.m_ships[m_leader];
    // Only the leader carries a step of its own. The loop copies its new position to the members,
    // which keeps the convoy on one spot.
    lead.m_x += lead.m_stepX;
    lead.m_y += lead.m_stepY;
    const int32_t x = lead.m_x, y = lead.m_y;
    // link points at the field that names the current member, either m_firstMember or the previous
    // ship's m_nextInList, so a sunk ship can be cut out without a search. The step limit ends the
    // loop even if the chain is circular.
    uint16_t* link = &m_firstMember;
    for (uint32_t steps = 0; *link < capacity && steps <= capacity; ++steps) {
        const uint16_t m = *link;
        CShip& s = fleet.m_ships[m];
        s.m_x = x;
        s.m_y = y;
        s.m_hull -= s.m_owner < kTownCount ? wear : heavyWear;
        if (s.m_hull >= 1) {
            if (every32)
                LowerReadiness(s);
            link = &s.m_nextInList;
            continue;
        }
        // Sunk: out of the convoy onto the sea list, where the sea pass sinks it.
        if (m == m_leader) {
            // The leader stands for the convoy in the sea chain, so it is taken out there too.
            // With m_leader empty, the method returns 0 after the loop, before any route is
            // touched.
            fleet.UnlinkShipChain(m);
            m_leader = kNone16;
        }
        s.m_hull = 0;
        if (s.m_state != kShipStatePirate)
            s.m_state = kShipStateAtSea;
        s.m_changeFlags |= SHIP_CHANGED_STATE | SHIP_CHANGED_CONVOY | SHIP_CHANGED_HULL;
        *link = s.m_nextInList;
        // Cleared only after the preceding link has taken over the successor; the other way round,
        // the rest of the convoy would be lost.
        s.m_nextInList = kNone16;
        s.m_convoy = kNone16;
        fleet.PutOnSeaList(m);
    }
    if (m_leader >= capacity)
        return 0;

    CShip& L = fleet.m_ships[m_leader];
    // A leader without a route lies still but still counts as at sea, so its hulls go on wearing.
    if (!L.m_route || L.m_route->Count() == 0) {
        L.m_stepX = L.m_stepY = 0;
        return 1;
    }
    const int32_t count = L.m_route->Count();
    const int32_t px = Pixel(L.m_x), py = Pixel(L.m_y);
    if (L.m_routeIndex < count) {
        const RoutePoint target = L.m_route->m_points[L.m_routeIndex];
        // Whole pixels are compared, and both coordinates must match. Until then the step stays as
        // it is and the convoy sails straight on.
        if (px != target.x || py != target.y)
            return 1;
        L.m_stepX = L.m_stepY = 0;
        ++L.m_routeIndex;
        // The next leg starts from the middle of the pixel, whatever fraction the last one ended
        // on: 0x0076F123 becomes 0x00767FFF. The pixel itself doesn't change, so px and py remain
        // valid below.
        L.m_x = static_cast<int32_t>((static_cast<uint32_t>(L.m_x) & 0xFFFF0000u) | kMidPixel);
        L.m_y = static_cast<int32_t>((static_cast<uint32_t>(L.m_y) & 0xFFFF0000u) | kMidPixel);
        if (L.m_routeIndex < count) {
            const RoutePoint next = L.m_route->m_points[L.m_routeIndex];
            // Ships may have sunk this tick, so the minimum speed is refreshed before the next leg
            // is set, and the leader is checked again afterwards.
            UpdateFromMembers();
            CConvoy& c = fleet.m_convoys[self];
            if (c.m_leader >= capacity)
                return 0;
            CShip& now = fleet.m_ships[c.m_leader];
            now.SetStep(c.m_minSpeed, next.x, next.y);
            // A minimum speed of 230 gives 230 * 64 / 115 + 4 = 132. The product is taken in 64
            // bits because it could exceed 32, and the result is capped for the signed parameter.
            const uint64_t figure = uint64_t{c.m_minSpeed} * 64 / 115 + 4;
            fleet.SetConvoyMotion(now.m_plannedArrival,
                                  static_cast<int32_t>(std::min<uint64_t>(figure, INT32_MAX)), self,
                                  now.m_heading);
            return 1;
        }
    }

    // The last point of the route.
    const uint16_t leader = m_leader;
    const int town = CSeaRouter::GetTownIndexAtPoint({static_cast<int16_t>(px), static_cast<int16_t>(py)});
    // An owner without a trader sails as a pirate. At a town other than its origin it records the
    // town and returns 0; at its origin or on open water it stays at sea with no current town.
    if (!TraderOf(m_owner)) {
        L.FreeRoute();
        L.m_state = kShipStatePirate;
        m_state = kShipStatePirate;
        if (town >= 0 && town != m_originTown) {
            m_currentTown = static_cast<uint16_t>(town);
            return 0;
        }
        m_currentTown = kNone8;
        return 1;
    }
    if (town < 0) {
        L.FreeRoute();
        // An unset target is -1, which reads as 0xFFFF here and fails the first test.
        // StartExpedition comes last because it changes the convoy; if it returns false, the
        // convoy lies still like one that stopped anywhere else.
        if ((static_cast<uint16_t>(m_farX) < 0x7FFF) && px < kExitMaxX && py > kExitMinY && py < kExitMaxY &&
            StartExpedition()) {
            TellChart(fleet.m_ships[leader], leader);
            return 0;
        }
        // The convoy lies still at sea where its route ended.
        for (uint16_t m : fleet.ShipChain(m_firstMember, &CShip::m_nextInList)) {
            CShip& s = fleet.m_ships[m];
            s.m_changeFlags |= SHIP_CHANGED_MOVEMENT;
            s.m_stepX = s.m_stepY = 0;
            s.m_speedFigure = 0;
        }
        NotifyHuman(m_owner, static_cast<uint32_t>(px), static_cast<uint32_t>(py), kNoticeConvoyArrived,
                    leader);
        TellChart(fleet.m_ships[leader], leader);
        return 1;
    }
    L.FreeRoute();
    fleet.SetConvoyMotion(0, 0, self, L.m_heading);
    const bool attack = L.m_attackFlag != 0;
    // An attacker doesn't enter the town, so it gets no current or destination town and the target
    // is kept in m_originTown. A peaceful convoy enters and is marked as arrived.
    const uint8_t place = attack ? kNone8 : static_cast<uint8_t>(town);
    const uint16_t state = attack ? kShipStateAttackingTown : kEntering;
    if (attack) {
        m_originTown = static_cast<uint8_t>(town);  // from now on the attacked town
        m_currentTown = kNone16;
    } else {
        m_currentTown = static_cast<uint16_t>(town);
    }
    m_state = state;
    m_timer = 0;
    m_destTown = place;
    for (uint16_t m : fleet.ShipChain(m_firstMember, &CShip::m_nextInList)) {
        CShip& s = fleet.m_ships[m];
        s.m_changeFlags |= SHIP_CHANGED_TOWN | SHIP_CHANGED_STATE;
        s.m_currentTown = s.m_destTown = place;
        s.m_stateTimer = 0;
        s.m_state = state;
    }
    if (!attack) {
        m_changeFlags |= CONVOY_CHANGED_ARRIVED;
        TellChart(L, leader);
    }
    return 0;
}

// Sends the convoy off the chart and schedules the event that ends the voyage. All damage is
// settled here at the start, but ships reduced to 0 hull stay in the chain until
// ReturnFromExpedition removes them.
bool CConvoy::StartExpedition() {
    CFleet& fleet = g_Fleet;
    if (m_leader >= fleet.GetShipCapacity())
        return false;
    const uint32_t now = g_World.GetTick();
    if (static_cast<uint16_t>(m_farX) > 0x7FFE || static_cast<uint16_t>(m_farY) > 0x7FFE) {
        // If either coordinate lies outside 0 to 0x7FFE, a target is derived from the ship
        // indices: x from 231 to 246 and y from -15 to 0. Leader 21 gives 246 - 5 = 241.
        m_farX = static_cast<int16_t>(246 - (m_leader & 15));
        m_farY = static_cast<int16_t>(-(m_firstMember & 15));
    }
    const uint32_t distance = ComputeExpeditionDistance(m_farX, m_farY);
    // x fills the low half and y the high half. The casts through uint16_t stop a negative x from
    // spreading its sign into y.
    const uint32_t farWord = static_cast<uint32_t>(static_cast<uint16_t>(m_farX)) |
                             (static_cast<uint32_t>(static_cast<uint16_t>(m_farY)) << 16);
    const uint32_t r = (now & 15) + m_expeditionWord + farWord;
    // The speed floor keeps the minimum speed above 0; a convoy read from elsewhere is not
    // trusted with a division by it.
    const uint32_t speed = std::max<uint32_t>(m_minSpeed, 1);
    // The factor runs from 128 to 178. A distance of 1000 at speed 200 therefore takes 640 to 890
    // ticks.
    const uint32_t duration = distance * (r % 51 + 128) / speed;

    const uint16_t self = GetIndex();
    // The event is booked before any ship is touched, so a failure here leaves hulls, states and
    // positions unchanged.
    EventRecord* record = g_EventQueue.Schedule(now + duration);
    if (!record)
        return false;
    record->m_type = EREIGNIS_EXPEDITION;
    record->SetU16(8, self);
    record->SetU16(10, 0);
    record->SetU32(12, now);

    CConvoy& c = fleet.m_convoys[self];
    c.ApplyExpeditionLosses();
    c.DamageMembers(duration);
    c.m_state = kExpedition;
    // Off the sea chain for the length of the voyage; ReturnFromExpedition links the leader in
    // again.
    fleet.UnlinkShipChain(c.m_leader);
    if (Views().shipSideMenu->ShowsConvoyPage())
        Views().shipSideMenu->RebuildConvoyPage();
    for (uint16_t m : fleet.ShipChain(c.m_firstMember, &CShip::m_nextInList)) {
        fleet.m_ships[m].m_x = kOffChart << 16;
        fleet.m_ships[m].m_y = kOffChart << 16;
        fleet.m_ships[m].m_state = kExpedition;
    }
    return true;
}

// Settles the voyage's losses in two steps: a large but weakly armed convoy may lose whole ships,
// then the survivors take hull damage. Both grow with the setting and shrink with total weapon
// strength.
void CConvoy::ApplyExpeditionLosses() {
    CFleet& fleet = g_Fleet;
    // Taken by reference, so a value above 4 is also reduced in the world itself: 7 becomes 2.
    uint8_t& setting = g_World.m_moneyScale;
    if (setting > 4)
        setting %= 5;
    const float w = static_cast<float>(setting);
    int64_t strength = 0;
    int32_t n = 0;
    for (uint16_t m : fleet.ShipChain(m_firstMember, &CShip::m_nextInList)) {
        strength += fleet.m_ships[m].m_weaponStrength;
        ++n;
    }
    const float c = static_cast<float>(strength);
    const uint32_t tick = g_World.GetTick();

    // Whole ships are lost only from three ships up and with a strength below 100 * (w + 1), for
    // example below 300 at setting 2.
    if (n > 2 && (w + 1.0f) * 0.1f - c * 0.001f > 0.0f) {
        // A third of the convoy, rounded up: 3 ships lose 1, 4 lose 2, 7 lose 3. The money shrinks
        // in proportion, so 9000 with 2 of 6 ships lost leaves 6000.
        const int32_t k = (10 * n + 21) / 30;
        m_voyageMoney =
            TruncF(static_cast<float>(n - k) * static_cast<float>(m_voyageMoney) / static_cast<float>(n));
        for (int32_t lost = 0; lost < k; ++lost) {
            uint16_t weakest = kNone16;
            for (uint16_t m : fleet.ShipChain(m_firstMember, &CShip::m_nextInList)) {
                const int32_t hull = fleet.m_ships[m].m_hull;
                // Ships already at 0 are passed over, so each round finds a new victim, the one
                // with the least hull. On a tie the later ship in the chain is taken.
                if (hull > 0 && (weakest == kNone16 || hull <= fleet.m_ships[weakest].m_hull))
                    weakest = m;
            }
            if (weakest == kNone16)
                break;
            fleet.m_ships[weakest].m_hull = 0;
        }
    }

    // Setting 2 with strength 3000 gives 1.1 - 0.5 = 0.6. The floor of 0.05 means that even a very
    // strong convoy suffers some wear.
    const float g = std::max(w * 0.05f + 1.0f - std::sqrt(c / 12000.0f), 0.05f);
    // Two low bytes, from the tick and a town's stock, serve as the chance element: a sum from 0
    // to 510, which makes the first part of the factor 0.06 to 1.06.
    const float low =
        static_cast<float>((tick & 0xFF) + (static_cast<uint32_t>(g_Towns[4].m_goods.m_stock[0]) & 0xFF));
    const float factor = (low / 510.0f + 0.06f) * g;
    for (uint16_t m : fleet.ShipChain(m_firstMember, &CShip::m_nextInList)) {
        CShip& s = fleet.m_ships[m];
        if (s.m_hull <= 0)
            continue;
        // Varies from 0.85 to 1.00 by ship. Damage is measured on the maximum hull: 1000 points at
        // share 0.90 and factor 0.336 lose 302, however worn the ship already is.
        const float share = static_cast<float>((m + tick) & 15) * 0.01f + 0.85f;
        const int32_t loss = TruncF(static_cast<float>(s.m_maxHull) * share * factor);
        s.m_hull = SimClamp32(std::max<int64_t>(0, int64_t{s.m_hull} - loss));
    }
}

// Takes two hull points per unit of amount, so a voyage of 640 ticks costs 1280. The subtraction
// is done in 64 bits and stops at 0.
void CConvoy::DamageMembers(uint32_t amount) {
    CFleet& fleet = g_Fleet;
    for (uint16_t m : fleet.ShipChain(m_firstMember, &CShip::m_nextInList)) {
        CShip& s = fleet.m_ships[m];
        if (s.m_hull <= 0)
            continue;
        s.m_hull = SimClamp32(std::max<int64_t>(0, int64_t{s.m_hull} - 2 * int64_t{amount}));
    }
}

// Brings the convoy back at the west exit: lost ships are removed first, then a new leader is
// found if needed, the money is paid and the course is set for home. The steps after the loop rely
// on a chain of survivors only.
void CConvoy::ReturnFromExpedition(uint32_t startTick) {
    CFleet& fleet = g_Fleet;
    const uint16_t capacity = fleet.GetShipCapacity();
    const uint16_t self = GetIndex();
    const uint32_t now = g_World.GetTick();
    const uint8_t owner = m_owner;
    CTrader* trader = TraderOf(owner);
    const bool human = trader && trader->IsHuman();
    uint16_t heldCaptain = kNone16;
    int32_t lost = 0;

    uint16_t* link = &m_firstMember;
    for (uint32_t steps = 0; *link < capacity && steps <= capacity; ++steps) {
        const uint16_t m = *link;
        CShip& s = fleet.m_ships[m];
        if (s.m_hull >= 1) {
            s.m_hull = std::min(s.m_hull, s.m_maxHull);
            s.m_x = kReturnX << 16;
            s.m_y = kReturnY << 16;
            s.m_state = kShipStateAtSea;
            s.m_attackFlag = 0;
            link = &s.m_nextInList;
            continue;
        }
        if (m == m_leader) {
            m_leader = kNone16;
            // The captain of a lost leader survives and is held for the successor.
            heldCaptain = s.m_captain;
            s.m_captain = kNone16;
        }
        // Must be read before the link is rewritten, since that may change m_firstMember.
        const bool first = m == m_firstMember;
        *link = s.m_nextInList;
        s.m_convoy = kNone16;
        s.m_nextInList = kNone16;
        s.m_shipsInSight[0] = s.m_shipsInSight[1] = kNone16;
        s.m_state = kSunk;
        ++lost;
        if (human) {
            // The date is spread over the voyage by ship index. From tick 1000 to 3000, ship 40 of
            // 990 gives 1000 + 2000 * 50 / 1000 = 1100. The ship at the head of the chain is dated
            // 256 ticks ago instead.
            const uint32_t lossDate =
                first ? now - 256 : startTick + (now - startTick) * (m + 10u) / (capacity + 10u);
            CMessage letter;
            letter.m_kind = kLetterExpeditionLoss;
            letter.m_subKind = trader->m_homeTown;
            letter.SetPayloadU32(0, lossDate);
            letter.SetPayloadU16(4, s.m_nameIndex);
            letter.m_payload[6] = s.m_class;
            g_Letters.Post(owner, letter);
        } else {
            // Only a human player's wreck is kept to be seen.
            fleet.RemoveShip(m);
        }
    }
    if (lost > 0 && human)
        NotifyHuman(owner, 0, trader->m_homeTown, kNoticeExpeditionLosses, static_cast<uint32_t>(lost));

    // With no survivors the convoy is dissolved before the payment below, so its gold is lost too.
    if (m_firstMember >= capacity) {
        fleet.FreeCaptain(heldCaptain);
        fleet.FreeConvoy(self);
        return;
    }
    CConvoy& c = fleet.m_convoys[self];
    if (c.m_leader >= capacity) {
        c.SelectLeader();
        if (c.m_leader < capacity) {
            CShip& L = fleet.m_ships[c.m_leader];
            if (L.m_captain >= fleet.GetCaptainCapacity()) {
                L.m_captain = heldCaptain;
                // Emptied once handed over; otherwise the FreeCaptain below would release the
                // captain now serving on the new leader. If that ship has its own captain, the
                // held one is released.
                heldCaptain = kNone16;
            }
            c.m_flags &= static_cast<uint16_t>(~CONVOY_TEMPORARY);
        }
    }
    fleet.FreeCaptain(heldCaptain);
    c.m_state = kShipStateAtSea;
    // The return point (118, 1600) lies within the exit area, so a target left standing could
    // start another expedition from a route ending there.
    c.m_farX = c.m_farY = -1;
    c.m_expeditionWord = 0xFFFFFFFFu;
    // The gold brought home is paid once; the docking step finds none left to pay.
    if (trader)
        trader->AddMoney(c.m_voyageMoney);
    c.m_voyageMoney = 0;
    if (c.m_leader >= capacity)
        return;
    const uint16_t leader = c.m_leader;
    // The remainder keeps the town index in range whatever m_originTown holds.
    const uint8_t home = static_cast<uint8_t>(c.m_originTown % kTownCount);
    fleet.m_ships[leader].SetCourse(home, 0, 0, leader);
    c.m_destTown = home;
    c.UpdateFromMembers();
    fleet.LinkIntoSeaChain(leader, kNone16);
    NotifyHuman(owner, kReturnX, kReturnY, kNoticeExpeditionBack, leader);
    // Adds 51 up to the cap of 51200. From 51150 on the cap is set directly, while 51149 still
    // reaches it by addition.
    if (trader)
        trader->m_experience = trader->m_experience >= kExperienceCap - kExperienceStep + 1
                                   ? kExperienceCap
                                   : static_cast<uint16_t>(trader->m_experience + kExperienceStep);
}

// Whether some member of the owner has work at the stop (a member of another owner counts as
// having work). Members are pointed at the stop for the question and keep their own stop.
static bool MembersHaveWork(const CConvoy& c, uint16_t stop) {
    CFleet& fleet = g_Fleet;
    for (uint16_t m : fleet.ShipChain(c.m_firstMember, &CShip::m_nextInList)) {
        CShip& s = fleet.m_ships[m];
        if (s.m_owner != c.m_owner)
            return true;
        const uint16_t own = s.m_routeStop;
        s.m_routeStop = stop;
        const bool work = g_TradeRoutePool.StopHasWork(m);
        // Put back before the result is looked at, so the early return can't leave a member
        // pointing at the borrowed stop.
        s.m_routeStop = own;
        if (work)
            return true;
    }
    return false;
}

static void StopConvoyRoute(CShip& leader, uint16_t index, uint32_t notice) {
    leader.m_flags &= static_cast<uint16_t>(~SHIP_AUTO_ROUTE);
    leader.m_changeFlags |= SHIP_CHANGED_ROUTE_STOPPED;
    NotifyHuman(leader.m_owner, 0, leader.m_currentTown, notice, index);
}

// Trades for the owner's ships if the convoy lies in the stop's town, then sends the leader on to
// the next stop with work. If it isn't there yet, it makes for the current stop first, provided
// there is work. When nothing can go on, the automatic route is switched off with a notice.
void CConvoy::TradeAtRouteStop() {
    CFleet& fleet = g_Fleet;
    CTradeRoutePool& pool = g_TradeRoutePool;
    if (m_leader >= fleet.GetShipCapacity())
        return;
    const uint16_t leader = m_leader;
    const uint16_t self = GetIndex();
    if (!pool.GetStop(fleet.m_ships[leader].m_routeStop)) {
        StopConvoyRoute(fleet.m_ships[leader], leader, kNoticeRouteInterrupted);
        return;
    }
    // The members trade against a temporary copy, whose amounts are used up from ship to ship
    // while the player's stop keeps its own.
    const uint16_t temp = pool.AllocateStop();
    if (!pool.GetStop(temp))
        return;
    // The stops may have moved when the pool grew.
    const uint16_t current = fleet.m_ships[leader].m_routeStop;
    *pool.GetStop(temp) = *pool.GetStop(current);
    TradeRouteStop& copy = *pool.GetStop(temp);
    const bool report = (copy.m_flags & kRouteReportFlag) != 0;
    // The report is made once for the whole convoy below, so the flag is taken off the copy that
    // the single ships trade with.
    copy.m_flags &= static_cast<uint8_t>(~kRouteReportFlag);
    copy.m_next = temp;  // a ring of its own, so that freeing it frees nothing else
    const uint8_t town = copy.m_town;
    int64_t total = 0;

    if (town == m_currentTown) {
        const uint16_t leaderCaptain = fleet.m_ships[leader].m_captain;
        for (uint16_t m : fleet.ShipChain(m_firstMember, &CShip::m_nextInList)) {
            CShip& s = fleet.m_ships[m];
            if (s.m_owner != m_owner)
                continue;
            int32_t before[kGoodsCount];
            std::copy(std::begin(s.m_cargo), std::end(s.m_cargo), before);
            const uint16_t own = s.m_routeStop;
            // A member without a captain borrows the leader's for the length of the trade and
            // gives him back straight after.
            const bool borrowed = s.m_captain >= fleet.GetCaptainCapacity();
            if (borrowed)
                s.m_captain = leaderCaptain;
            s.m_routeStop = temp;
            pool.TradeAtStop(m, g_World.FindKontor(m_owner, town, false));
            CShip& after = fleet.m_ships[m];
            // The leader alone keeps a place on the route; the other members end up with no stop.
            after.m_routeStop = m == leader ? own : kNone16;
            if (borrowed)
                after.m_captain = kNone16;
            // What this member traded is gone from the stop's amounts for the next one.
            TradeRouteStop& stop = *pool.GetStop(temp);
            for (int g = 0; g < kGoodsCount; ++g) {
                const int64_t change = int64_t{after.m_cargo[g]} - before[g];
                // The amount falls by what was moved. With a positive price limit, 30 units
                // leaving the hold turn 100 into 70; with a limit of 0 or less, 30 units coming
                // aboard do the same.
                if (change != 0)
                    stop.m_amount[g] =
                        SimClamp32(stop.m_amount[g] + (stop.m_priceLimit[g] > 0 ? change : -change));
            }
            if (report) {
                total += after.m_tradeBalance;
                after.m_tradeBalance = 0;
            }
        }
        pool.FreeRoute(temp, false);
    } else {
        // Not in the stop's town, so the copy isn't needed. If no member has work there, control
        // falls through to the search for a later stop.
        pool.FreeRoute(temp, false);
        CShip& L = fleet.m_ships[leader];
        if (!L.IsSeaworthy()) {
            StopConvoyRoute(L, leader, kNoticeConvoyRouteStopped);
            return;
        }
        if (MembersHaveWork(fleet.m_convoys[self], current)) {
            L.m_state = kWaiting;
            L.m_stateTimer = 1;
            L.m_destTown = L.m_finalDest = town;
            return;
        }
    }

    CShip& L = fleet.m_ships[leader];
    if (report && TraderOf(m_owner)) {
        const CCaptain* captain = fleet.GetCaptain(L.m_captain);
        CMessage letter;
        letter.m_kind = kLetterRouteReport;
        letter.m_subKind = static_cast<uint8_t>(m_currentTown);
        letter.SetPayloadU16(0, static_cast<uint16_t>(L.m_nameIndex | 0x8000));
        letter.m_payload[2] = captain ? captain->m_firstName : 0;
        letter.m_payload[3] = captain ? captain->m_familyName : 0;
        letter.SetPayloadU32(4, static_cast<uint32_t>(SimClamp32(total)));
        g_Letters.Post(m_owner, letter);
    }
    if (!L.IsSeaworthy()) {
        StopConvoyRoute(L, leader, kNoticeConvoyRouteStopped);
        return;
    }
    // On along the ring from the stop after the current one to the first with work.
    const TradeRouteStop* from = pool.GetStop(current);
    uint16_t at = from ? from->m_next : kNone16;
    // The walk ends back at the current stop or at an invalid one. The limit by pool size also
    // ends it on a ring that doesn't lead back to the current stop.
    for (uint32_t steps = 0; steps <= pool.GetCount(); ++steps) {
        const TradeRouteStop* stop = pool.GetStop(at);
        if (!stop || at == current)
            break;
        if (MembersHaveWork(fleet.m_convoys[self], at)) {
            CShip& leaderNow = fleet.m_ships[leader];
            leaderNow.m_routeStop = at;
            leaderNow.m_state = kWaiting;
            leaderNow.m_stateTimer = 128;
            leaderNow.m_destTown = leaderNow.m_finalDest = stop->m_town;
            fleet.m_convoys[self].m_state = kWaiting;
            return;
        }
        at = stop->m_next;
    }
    // A full round found no other stop with work.
    StopConvoyRoute(fleet.m_ships[leader], leader, kNoticeConvoyRouteNoWork);
}
