/*
 * Shows the ships of one town moving between sea and berth, following the fleet's states and
 * timers. Ships get a slot that is also their berth number; events and Tick set each ship's
 * movement flag, and Animate turns progress into a place on the berth's path. Tick corrects a
 * smoothed progress against the fleet's timer, while Animate only extrapolates from it between
 * ticks. SetTown rebuilds everything in a fixed order: paths, remembered ships, other ships, then
 * one Tick and Animate. Which ship had which berth is remembered per town across such changes.
 */
#include "townview/HarbourTraffic.h"

#include <algorithm>
#include <limits>

#include "battle/BattleMath.h"
#include "battle/BattleShip.h"
#include "common/FrameClock.h"
#include "common/IndexChain.h"
#include "common/SessionLink.h"
#include "fleet/Fleet.h"
#include "fleet/FleetRules.h"
#include "fleet/ShipStates.h"

namespace {
// Scene y is view y x 34 / 22; a view y is scene y x 22 / 34.
int32_t SceneY(int32_t viewY) { return static_cast<int32_t>(int64_t{viewY} * 34 / 22); }
// Both conversions cut off fractions, so they are not exact inverses: view 10 becomes scene 15,
// and that comes back as 9.
int32_t ViewY(int32_t sceneY) { return static_cast<int32_t>(int64_t{sceneY} * 22 / 34); }

constexpr int32_t kSceneMin = std::numeric_limits<int16_t>::min();
constexpr int32_t kSceneMax = std::numeric_limits<int16_t>::max();
// Clamps before narrowing, since a plain cast would wrap a far point round to the other side of
// the scene.
int16_t ToScene16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, kSceneMin, kSceneMax)); }

// Progress units of the berth zone: the ship gathers way over the first 128 units and has lost
// 64 units against full speed by then.
constexpr int32_t kBerthZone = 128;
constexpr int32_t kBerthZoneLoss = 64;
// The units a corner takes of each of the two pieces it joins.
constexpr int32_t kCornerUnits = 128;

// The fleet states in which a ship lies in port as far as the harbour shows it.
bool LiesInPort(uint16_t state) {
    switch (state) {
    case 0:
    case 1:
    case 4:
    case 5:
    case 6:
    case 7:
    case 10:
    case 11: return true;
    default: return false;
    }
}
}  // namespace

CHarbourTraffic::CHarbourTraffic() { Reset(); }

CHarbourTraffic::~CHarbourTraffic() { Reset(); }

// Also wipes the berths remembered for every town, which a change of town keeps. Setting the town
// to kNoTown makes the next SetTown with a real town build anew, even for the one shown before.
void CHarbourTraffic::Reset() {
    for (auto& town : m_slotShip)
        std::fill(std::begin(town), std::end(town), kNoShip);
    DestroyAll(false);
    m_berths.clear();
    m_town = kNoTown;
}

void CHarbourTraffic::DestroyAll(bool keepFigures) {
    for (auto& ship : m_ships) {
        // With keepFigures the figure handles are zeroed first, so that destroying the ship has no
        // handle left to free figures that the view frees itself.
        if (ship && keepFigures)
            ship->m_figure = ship->m_fireFigure = 0;
        ship.reset();
    }
    // The used list must be reset too, or it would still name slots whose ships are gone.
    ResetSlotLists();
}

uint32_t CHarbourTraffic::TickLength() {
    const SessionState& session = CurrentSession();
    const uint32_t d = session.m_speedMode == kSpeedNormal ? session.m_msPerTickNormal : kOtherSpeedTickMs;
    // At least 1, because Tick and Animate divide by it.
    return std::max<uint32_t>(d, 1);
}

void CHarbourTraffic::ShipStateOf(uint16_t ship, uint16_t& state, uint16_t& counter) {
    const CShip& s = g_Fleet.m_ships[ship];
    // A ship in a live convoy follows the convoy's state and timer; its own fields count only
    // without one. The ship index is used unchecked here.
    if (const CConvoy* convoy = g_Fleet.GetLiveConvoy(s.m_convoy)) {
        state = convoy->m_state;
        counter = convoy->m_timer;
        return;
    }
    state = s.m_state;
    counter = s.m_stateTimer;
}

std::vector<uint16_t> CHarbourTraffic::ShipsInTown(uint16_t ship) const {
    std::vector<uint16_t> ships;
    const CShip* s = g_Fleet.GetLiveShip(ship);
    if (!IsRealTown() || !s)
        return ships;
    auto inTown = [this](uint16_t i) {
        const CShip& member = g_Fleet.m_ships[i];
        return member.IsLive() && member.m_currentTown == m_town;
    };
    // Any member stands for its whole convoy: the result is every member that is live and in this
    // town, whether or not the given ship is among them.
    if (const CConvoy* convoy = g_Fleet.GetLiveConvoy(s->m_convoy)) {
        for (uint16_t m : g_Fleet.ShipChain(convoy->m_firstMember, &CShip::m_nextInList))
            if (inTown(m))
                ships.push_back(m);
    } else if (inTown(ship)) {
        ships.push_back(ship);
    }
    return ships;
}

uint8_t CHarbourTraffic::FindSlot(uint16_t ship) const {
    uint8_t s = m_usedHead;
    // The counter bounds the walk to the number of slots, so it ends even if the links formed a
    // ring.
    for (int n = 0; s != kNoSlot && n < kSlotCount; ++n, s = m_nextSlot[s])
        if (m_ships[s] && m_ships[s]->m_shipIndex == ship)
            return s;
    return kNoSlot;
}

// --- berth paths ---

void CHarbourTraffic::ReadBerthPaths() {
    m_berths.clear();
    std::fill(std::begin(m_pathLength), std::end(m_pathLength), 0);
    if (!IsRealTown())
        return;
    m_berths = Ports().lightningView->LoadNodePaths(m_town, kNodeClassBerths);
    // A berth's number is its slot number, so berths beyond the slots are dropped.
    if (m_berths.size() > kSlotCount)
        m_berths.resize(kSlotCount);
    for (size_t b = 0; b < m_berths.size(); ++b) {
        NodePath& path = m_berths[b];
        // The paths come from the town's map files: points are kept where the scene can hold
        // them.
        for (MapPoint& p : path) {
            p.x = std::clamp<int32_t>(p.x, kSceneMin, kSceneMax);
            // The limits are scaled to view units, so that the later factor of 34 / 22 stays
            // within 16 bits: 21202 becomes 32766.
            p.y = std::clamp<int32_t>(p.y, kSceneMin * 22 / 34, kSceneMax * 22 / 34);
        }
        // A slot holds 7 points: a longer path keeps its sea end and its berth and drops inner
        // points evenly along it.
        if (path.size() > kMaxPathPoints) {
            NodePath cut(kMaxPathPoints);
            const size_t last = path.size() - 1;
            // Indices are rounded to the nearest: a path of 10 points keeps 0, 2, 3, 5, 6, 8 and
            // 9.
            for (size_t j = 0; j < kMaxPathPoints; ++j)
                cut[j] = path[(j * last * 2 + (kMaxPathPoints - 1)) / (2 * (kMaxPathPoints - 1))];
            path = std::move(cut);
        }
        // The length is measured in scene units, hence the factor on y, and in 64 bits so that the
        // squares cannot overflow. A path of one point has length 0.
        int64_t length = 0;
        for (size_t i = 1; i < path.size(); ++i) {
            const int64_t dx = int64_t{path[i].x} - path[i - 1].x;
            const int64_t dy = (int64_t{path[i].y} - path[i - 1].y) * 34 / 22;
            length += battle::IntSqrt(static_cast<uint64_t>(dx * dx + dy * dy));
        }
        m_pathLength[b] =
            static_cast<int32_t>(std::min<int64_t>(length, std::numeric_limits<int32_t>::max()));
    }
}

void CHarbourTraffic::BuildPath(uint8_t slot) {
    // The view's path runs from sea to berth; the slot's copy is turned round and starts at index
    // 1. Sea A, B, berth C becomes 1 = C, 2 = B, 3 = A with a stored count of 4. A slot without a
    // berth stores 1, which MoveAlongPath takes as no path.
    const NodePath* path = slot < m_berths.size() ? &m_berths[slot] : nullptr;
    const int n = path ? static_cast<int>(path->size()) : 0;
    std::fill(std::begin(m_pointFlags[slot]), std::end(m_pointFlags[slot]), 0);
    for (int j = 1; j <= n; ++j) {
        const MapPoint& p = (*path)[static_cast<size_t>(n - j)];
        m_pathX[slot][j] = ToScene16(p.x);
        m_pathY[slot][j] = ToScene16(SceneY(p.y));
    }
    if (n > 0) {
        m_pointFlags[slot][n] = kPointSeaEnd;
        m_pointFlags[slot][1] = kPointBerth;
    }
    m_pathPoints[slot] = static_cast<uint8_t>(n + 1);
}

// --- slots ---

uint8_t CHarbourTraffic::TakeSlot(uint16_t ship) {
    // A ship has at most one slot, so asking again returns the one it holds and leaves its
    // progress and sound state alone.
    const uint8_t present = FindSlot(ship);
    if (present != kNoSlot)
        return present;
    const int berths = BerthCount();
    if (!IsRealTown() || !g_Fleet.GetLiveShip(ship) || m_shipCount >= berths)
        return kNoSlot;
    const uint8_t owner = g_Fleet.GetShipOwner(ship);
    bool fromLowest = true;
    // All ships present count, the local player's too: with 8 berths, a ship of another owner is
    // refused from the sixth on (4 x 6 >= 3 x 8).
    if (!IsLocalPlayer(owner)) {
        // Ships of others leave a quarter of the berths to the local player's.
        if (4 * m_shipCount >= 3 * berths)
            return kNoSlot;
        // Other owners' ships fill from the highest berth down and the local player's from the
        // lowest up, so the two groups meet last. In a hot-seat game all human players start from
        // the lowest.
        fromLowest = CurrentSession().IsHotSeat() && IsHumanOwner(owner);
    }
    int slot = -1;
    if (fromLowest) {
        for (int s = 0; s < berths && slot < 0; ++s)
            if (!m_ships[s])
                slot = s;
    } else {
        for (int s = berths - 1; s >= 0 && slot < 0; --s)
            if (!m_ships[s])
                slot = s;
    }
    // The base class must hand out exactly the berth chosen here, since the slot also picks the
    // path and the remembered entry.
    if (slot < 0 || CShipScene::TakeSlot(static_cast<uint8_t>(slot)) != slot)
        return kNoSlot;
    const uint8_t s = static_cast<uint8_t>(slot);
    SetShip(s, std::make_unique<CBattleShip>(ship, this, s, 0));
    // This entry outlives the ship object: on return to the town RestoreRemembered gives the ship
    // the same berth.
    m_slotShip[m_town][s] = ship;
    m_progress[s] = 0;
    m_soundState[s] = kSoundWaiting;
    return s;
}

// Unlike DestroyAll, this also drops the memory of the berth, so the ship may get another one next
// time.
void CHarbourTraffic::Forget(uint8_t slot) {
    if (IsRealTown())
        m_slotShip[m_town][slot] = kNoShip;
    RemoveShip(slot);
}

// --- the single ships' harbour steps ---

namespace {
// A timer step is worth 32 progress units, so 10 gives 320. From 1024 on the product no longer
// fits 16 bits and stays at 32767.
int16_t ProgressOf(uint16_t counter) {
    return static_cast<int16_t>(
        std::min<int32_t>(int32_t{counter} * 32, std::numeric_limits<int16_t>::max()));
}
}  // namespace

bool CHarbourTraffic::StartArriving(uint16_t ship, uint16_t counter) {
    const bool isNew = FindSlot(ship) == kNoSlot;
    const uint8_t slot = TakeSlot(ship);
    if (slot == kNoSlot)
        return false;
    CBattleShip& s = *m_ships[slot];
    // Tick comes through here repeatedly while a ship arrives. Resetting the sound state only at
    // the start of an arrival keeps the sound from playing again.
    if (isNew || (s.m_flags != kArriving && s.m_flags != kArrivingToo))
        m_soundState[slot] = kSoundWaiting;
    BuildPath(slot);
    s.m_flags = kArriving;
    m_progress[slot] = ProgressOf(counter);
    // m_lossCarry holds the smoothed progress here. A new ship starts it at the fleet's value; a
    // ship already shown keeps its own, so that it does not jump.
    if (isNew)
        s.m_lossCarry = static_cast<uint16_t>(m_progress[slot]);
    return true;
}

void CHarbourTraffic::StartLeaving(uint16_t ship, uint16_t counter, bool create, bool sound, uint8_t state) {
    uint8_t slot = FindSlot(ship);
    const bool isNew = slot == kNoSlot;
    if (!isNew) {
        const uint8_t now = m_ships[slot]->m_flags;
        // A ship already on its way out is left as it is, which lets Tick call this repeatedly
        // without restarting the passage or its sound.
        if (now == kLeaving || now == kLeavingToo || now == kManoeuvring)
            return;
        ILightningViewPort& view = *Ports().lightningView;
        // The sound belongs to casting off from the berth, so a ship that turns round while
        // arriving makes none. It has to be played before the ship is moved, as it uses the
        // present place.
        if (sound && now != kArriving && now != kArrivingToo && view.IsShown()) {
            const CBattleShip& s = *m_ships[slot];
            view.PlayHarbourSound(s.X(), ViewY(s.Y()), 0);
        }
    } else {
        // Without create only ships that already hold a slot are set moving.
        if (!create)
            return;
        slot = TakeSlot(ship);
        if (slot == kNoSlot)
            return;
    }
    BuildPath(slot);
    CBattleShip& s = *m_ships[slot];
    s.m_flags = state;
    m_progress[slot] = ProgressOf(counter);
    if (isNew)
        s.m_lossCarry = static_cast<uint16_t>(m_progress[slot]);
}

// No path is built, since a ship at its berth is placed straight from the view's path.
bool CHarbourTraffic::LieInPort(uint16_t ship, uint16_t counter) {
    const uint8_t slot = TakeSlot(ship);
    if (slot == kNoSlot)
        return false;
    m_ships[slot]->m_flags = kAtBerth;
    m_progress[slot] = ProgressOf(counter);
    return true;
}

void CHarbourTraffic::OnShipArriving(uint16_t ship) {
    for (uint16_t m : ShipsInTown(ship)) {
        uint16_t state = 0, counter = 0;
        ShipStateOf(m, state, counter);
        // The first ship that finds no berth ends the walk, so ships behind it in the chain are
        // not handled in this call.
        if (!StartArriving(m, counter))
            return;
    }
}

void CHarbourTraffic::OnShipLeaving(uint16_t ship, int create) {
    for (uint16_t m : ShipsInTown(ship)) {
        uint16_t state = 0, counter = 0;
        ShipStateOf(m, state, counter);
        StartLeaving(m, counter, create != 0, true, kLeaving);
    }
}

void CHarbourTraffic::OnShipInPort(uint16_t ship) {
    for (uint16_t m : ShipsInTown(ship)) {
        uint16_t state = 0, counter = 0;
        ShipStateOf(m, state, counter);
        LieInPort(m, counter);
    }
}

// --- the clocks ---

void CHarbourTraffic::Tick() {
    const uint32_t now = FrameClock::Now();
    const uint32_t elapsed = now - m_lastTickClock;
    // The clock is taken over even when no town is shown, so that time spent elsewhere does not
    // count as elapsed for the next one.
    m_lastTickClock = now;
    if (!IsRealTown())
        return;
    const uint32_t d = TickLength();
    // The steps below add and remove ships: walk a copy of the used list.
    uint8_t slots[kSlotCount];
    int count = 0;
    for (uint8_t s = m_usedHead; s != kNoSlot && count < kSlotCount; s = m_nextSlot[s])
        slots[count++] = s;
    for (int i = 0; i < count; ++i) {
        const uint8_t slot = slots[i];
        CBattleShip* ship = m_ships[slot].get();
        if (!ship)
            continue;
        const uint16_t index = static_cast<uint16_t>(ship->m_shipIndex);
        const CShip* fleetShip = g_Fleet.GetLiveShip(index);
        // A ship that was lost or is now in another town gives up both its slot and its remembered
        // berth.
        if (!fleetShip || fleetShip->m_currentTown != m_town) {
            Forget(slot);
            continue;
        }
        uint16_t state = 0, counter = 0;
        ShipStateOf(index, state, counter);
        // The smoothed progress runs on with the clock, and the fleet's timer pulls it in gently.
        // From 300, a full tick gives p = 332; against a target of 320 the result is (7 x 332 +
        // 320) / 8 = 330. If they differ by more than 32, one whole tick, it takes the target at
        // once.
        const int64_t p = int64_t{elapsed} * 32 / d + ship->m_lossCarry;
        const int64_t target = int64_t{counter} * 32;
        const int64_t base = (p - target <= 32 && target - p <= 32) ? (7 * p + target) / 8 : target;
        ship->m_lossCarry = static_cast<uint16_t>(std::clamp<int64_t>(base, 0, 0xFFFF));
        if (LiesInPort(state)) {
            ship->m_flags = kAtBerth;
        } else if (state == ShipState::kLeaving) {
            OnShipLeaving(index, 0);
            if (m_ships[slot])
                m_ships[slot]->m_flags = kLeaving;
        } else if (state == ShipState::kEntering) {
            OnShipArriving(index);
        } else if (state == ShipState::kHarbourGuard || state == ShipState::kHarbourGuardToo) {
            OnShipLeaving(index, 0);
            // StartLeaving marks a ship that was lying in port as leaving, so the flag is
            // corrected afterwards; on later ticks that flag makes StartLeaving return at once.
            // The flag decides whether the ship stops halfway.
            if (m_ships[slot])
                m_ships[slot]->m_flags = kManoeuvring;
        } else {
            Forget(slot);
        }
    }
}

void CHarbourTraffic::Animate() {
    if (!IsRealTown())
        return;
    // In a hot-seat game nothing is extrapolated, so ships move only with Tick.
    const uint32_t elapsed = CurrentSession().IsHotSeat() ? 0 : FrameClock::Now() - m_lastTickClock;
    // Ships marked by PlaceOnPath go in a pass of their own: removing one inside the walk below
    // would change the list being followed.
    for (int s = 0; s < kSlotCount; ++s)
        if (m_ships[s] && m_ships[s]->m_flags == kToRemove)
            Forget(static_cast<uint8_t>(s));
    const uint32_t d = TickLength();
    // At most one tick ahead: half a tick gives 16 units, and a late Tick cannot push ships beyond
    // 32.
    const int64_t step = int64_t{std::min(elapsed, d)} * 32 / d;
    for (uint8_t s = m_usedHead; s != kNoSlot; s = m_nextSlot[s]) {
        CBattleShip& ship = *m_ships[s];
        // The smoothed value is only read, so several frames between two ticks do not add up their
        // steps.
        m_progress[s] = static_cast<int16_t>(std::clamp<int64_t>(step + ship.m_lossCarry, 0, kFullProgress));
        PlaceOnPath(s);
        ship.UpdateFigure();
    }
}

// --- changing town ---

void CHarbourTraffic::SetTown(uint16_t town) {
    if (town == m_town)
        return;
    // The view frees the old map's figures itself.
    DestroyAll(true);
    m_town = town;
    // Paths come first because the number of berths limits both steps below. Remembered ships go
    // before the others, or a newcomer could take their berth.
    ReadBerthPaths();
    if (IsRealTown()) {
        RestoreRemembered();
        PlaceShipsOfTown();
    }
    // Tick brings the clock and the smoothed progress up to date and drops ships whose state has
    // no place here; Animate then puts the rest in position before the first picture.
    Tick();
    Animate();
}

void CHarbourTraffic::RestoreRemembered() {
    const int berths = BerthCount();
    for (int slot = 0; slot < kSlotCount; ++slot) {
        uint16_t& remembered = m_slotShip[m_town][slot];
        if (remembered == kNoShip)
            continue;
        const CShip* ship = g_Fleet.GetLiveShip(remembered);
        if (!ship || ship->m_currentTown != m_town)
            continue;  // kept for when the ship comes back
        const uint8_t s = static_cast<uint8_t>(slot);
        // The entry is void when the new map has fewer berths, when the ship already sits in
        // another slot or when the berth cannot be taken.
        if (slot >= berths || FindSlot(remembered) != kNoSlot || CShipScene::TakeSlot(s) != s) {
            remembered = kNoShip;
            continue;
        }
        // The ship only gets its berth here. PlaceShipByState, or else the Tick in SetTown, gives
        // it its movement.
        SetShip(s, std::make_unique<CBattleShip>(remembered, this, s, 0));
        m_progress[s] = 0;
        m_soundState[s] = kSoundWaiting;
    }
}

void CHarbourTraffic::PlaceShipByState(uint16_t ship, uint16_t state, uint16_t counter) {
    if (LiesInPort(state))
        LieInPort(ship, counter);
    else if (state == ShipState::kLeaving)
        StartLeaving(ship, counter, true, false, kLeaving);
    else if (state == ShipState::kEntering)
        StartArriving(ship, counter);
    else if (state == ShipState::kHarbourGuard || state == ShipState::kHarbourGuardToo)
        StartLeaving(ship, counter, true, false, kManoeuvring);
}

void CHarbourTraffic::PlaceShipsOfTown() {
    const int berths = BerthCount();
    // False once the berths are full: the walk ends there.
    auto place = [&](uint16_t i, uint16_t state, uint16_t counter) {
        if (m_shipCount >= berths)
            return false;
        const CShip& s = g_Fleet.m_ships[i];
        if (s.IsLive() && s.m_currentTown == m_town)
            PlaceShipByState(i, state, counter);
        return true;
    };
    // The single ships in port (the town's own among them), then the convoys' members, which
    // follow their convoy's state.
    for (uint16_t i : g_Fleet.ShipChain(g_Fleet.m_portListHead, &CShip::m_nextInList))
        if (!place(i, g_Fleet.m_ships[i].m_state, g_Fleet.m_ships[i].m_stateTimer))
            return;
    const auto convoys = IndexChain(g_Fleet.m_convoyListHead, g_Fleet.GetConvoyCapacity(),
                                    [](uint16_t c) { return g_Fleet.m_convoys[c].m_next; });
    for (uint16_t c : convoys) {
        const CConvoy& convoy = g_Fleet.m_convoys[c];
        if (!convoy.IsLive())
            continue;
        for (uint16_t m : g_Fleet.ShipChain(convoy.m_firstMember, &CShip::m_nextInList))
            if (!place(m, convoy.m_state, convoy.m_timer))
                return;
    }
}

// --- placing ---

void CHarbourTraffic::Advance(int32_t& x, int32_t& y, uint8_t heading, int32_t d) {
    // Heading 0 points to smaller y and 64 to larger x, with 256 steps to the circle; the shift
    // takes off the 16 fraction bits of sine and cosine.
    x += static_cast<int32_t>((int64_t{battle::Sin(heading)} * d) >> 16);
    y -= static_cast<int32_t>((int64_t{battle::Cos(heading)} * d) >> 16);
}

void CHarbourTraffic::Put(uint8_t slot, int32_t x, int32_t y, uint8_t heading, uint8_t sail) {
    CBattleShip& ship = *m_ships[slot];
    ship.Place(x, y, heading);
    ship.m_sailLevel = sail;
}

void CHarbourTraffic::PlaceOnPath(uint8_t slot) {
    if (slot >= kSlotCount || !m_ships[slot])
        return;
    CBattleShip* ship = m_ships[slot].get();
    if (slot >= BerthCount()) {
        // Only marked here, because Animate is walking the slot list; its next call removes the
        // ship.
        ship->m_flags = kToRemove;
        return;
    }
    const int32_t progress = m_progress[slot];
    switch (ship->m_flags) {
    case kAtBerth: {
        // At the berth's end of the view's path, facing along its last segment.
        const NodePath& path = m_berths[slot];
        if (path.empty())
            return;
        const MapPoint& berth = path.back();
        uint8_t heading = ship->HeadingByte();
        if (path.size() >= 2) {
            const MapPoint& before = path[path.size() - 2];
            // The direction is taken after scaling y, since the view is squeezed and would give
            // another angle. With a single point the ship keeps its heading.
            heading = battle::HeadingFromVector(berth.x - before.x, SceneY(berth.y) - SceneY(before.y));
        }
        Put(slot, berth.x, SceneY(berth.y), heading, 0);
        break;
    }
    case kArriving:
    // Arriving is the way out run backwards: progress 0 stands at the sea end, and full progress
    // at the berth.
    case kArrivingToo: MoveAlongPath(slot, kFullProgress - progress, false); break;
    case kLeaving:
    case kLeavingToo: MoveAlongPath(slot, progress, true); break;
    case kManoeuvring:
        // Out as far as half the passage, and there it stays.
        MoveAlongPath(slot, std::min(progress, kFullProgress / 2), true);
        break;
    default: break;
    }
}

bool CHarbourTraffic::MoveAlongPath(uint8_t slot, int32_t c, bool leaving) {
    if (slot >= kSlotCount || !m_ships[slot])
        return false;
    // Point n is the sea end, so there are n - 1 pieces; below two points there is none and the
    // ship stays where it was.
    const int n = std::min<int>(m_pathPoints[slot] - 1, kMaxPathPoints);
    if (n < 2)
        return false;
    c = std::clamp(c, 0, kFullProgress);
    // k: scene units per progress unit in 16.16, so that the whole range covers the path and
    // 100 units beyond its sea end.
    const int64_t k = (int64_t{m_pathLength[slot]} + 100) * 65536 / 1984;
    // The divisor cannot be 0: even a path of length 0 gives k = 100 x 65536 / 1984 = 3303. With a
    // length of 892, k is 32768, so 100 scene units take 200 progress units and scene() turns 200
    // back into 100.
    auto units = [k](int64_t sceneLength) { return static_cast<int32_t>(sceneLength * 65536 / k); };
    auto scene = [k](int64_t u) { return static_cast<int32_t>((u * k) >> 16); };
    // This is scene(u x u / 256), an even gain of speed. At u = 128 it equals scene(64), just
    // where the full-speed formula goes on, so neither place nor speed jumps.
    auto berthZone = [k](int64_t u) { return static_cast<int32_t>((k * u * u / 128) >> 17); };
    // This is scene(v x v / 512): 256 gives the full 128 units from the corner point, 128 gives 32
    // and 0 gives none.
    auto corner = [k](int64_t v) { return static_cast<int32_t>((k * ((v * v) / 4) / 128) >> 16); };

    const int16_t* px = m_pathX[slot];
    const int16_t* py = m_pathY[slot];
    uint8_t heading[kPathSlots] = {};
    int32_t span[kPathSlots] = {};
    for (int i = 1; i < n; ++i) {
        const int32_t dx = px[i + 1] - px[i];
        const int32_t dy = py[i + 1] - py[i];
        heading[i] = battle::HeadingFromVector(dx, dy);
        span[i] = units(battle::IntSqrt(static_cast<uint64_t>(int64_t{dx} * dx + int64_t{dy} * dy)));
    }
    // The slow start covers only 64 units of way in 128, so the first piece takes 64 units more to
    // reach its end.
    span[1] += kBerthZoneLoss;

    // The piece the ship is in, and the units it has run in it; the sea piece takes the rest.
    int piece = 1;
    // With spans of 364 and 400 in a path of four points, c = 500 leaves m = 136 in piece 2.
    int32_t m = c;
    while (piece < n - 1 && m >= span[piece]) {
        m -= span[piece];
        ++piece;
    }
    const bool seaPiece = piece == n - 1;
    const bool endCorner = !seaPiece && m >= span[piece] - kCornerUnits;
    const bool startCorner = piece > 1 && m < kCornerUnits;
    // A piece too short for both its corners belongs to the nearer one.
    const bool useEnd = endCorner && (!startCorner || span[piece] - 1 - m <= m);

    int32_t x = 0, y = 0;
    uint8_t h = 0;
    uint8_t sail = CShipMotion::kFullSail;
    if (useEnd || startCorner) {
        // A corner: the quadratic curve from 128 units before the inner point to 128 units
        // after it, the point as its control point; the heading turns evenly the shorter way.
        const int q = useEnd ? piece + 1 : piece;
        const uint8_t a = heading[q - 1];
        const uint8_t b = heading[q];
        // w is the distance in units from the corner point, 127 at the outer end of the curve and
        // 0 at the point, on either side of it.
        const int32_t w = useEnd ? span[piece] - 1 - m : m;
        // The signed byte picks the shorter way: from 250 to 10 is +16, not -240. At the corner
        // point half of it is done, so both branches meet at heading 2.
        const int32_t turn = static_cast<int8_t>(static_cast<uint8_t>(b - a)) * (kCornerUnits - w) / 256;
        x = px[q];
        y = py[q];
        if (useEnd) {
            // Heading a + 128 leads back along the piece before the corner and b along the one
            // after it; the two steps together give the curve's point. Far from the corner the
            // first dominates, and at the point both are scene(32).
            Advance(x, y, static_cast<uint8_t>(a + 128), corner(w + kCornerUnits));
            Advance(x, y, b, corner(kCornerUnits - w));
            h = static_cast<uint8_t>(a + turn);
        } else {
            Advance(x, y, b, corner(w + kCornerUnits));
            Advance(x, y, static_cast<uint8_t>(a + 128), corner(kCornerUnits - w));
            h = static_cast<uint8_t>(b - turn);
        }
    } else {
        h = heading[piece];
        x = px[piece];
        y = py[piece];
        if (piece > 1) {
            Advance(x, y, h, scene(m));
        } else if (m >= kBerthZone) {
            // The 64 units lost in the berth zone come off for the rest of this piece; later
            // pieces start from their own point and need no correction.
            Advance(x, y, h, scene(m - kBerthZoneLoss));
        } else {
            Advance(x, y, h, berthZone(m));
            // Rounding up shows the first sail as soon as a leaving ship moves (m = 1 gives 1).
            // Rounding down has an arriving ship at 3 on entering the zone (m = 127) and at 0
            // below m = 32.
            sail = static_cast<uint8_t>(leaving ? (4 * m + 127) / 128 : 4 * m / 128);
        }
    }
    if (!leaving) {
        // Piece headings run from berth to sea, so an arriving ship has to be turned half round.
        h = static_cast<uint8_t>(h + 128);
        // The harbour sound when the arriving ship first takes in sail.
        if (sail == CShipMotion::kFullSail) {
            // The sound is armed only after the ship has been seen under full sail. One that first
            // appears inside the berth zone stays silent, and the played state keeps it to one
            // sound per arrival.
            if (m_soundState[slot] == kSoundWaiting)
                m_soundState[slot] = kSoundArmed;
        } else if (m_soundState[slot] == kSoundArmed) {
            m_soundState[slot] = kSoundPlayed;
            Ports().lightningView->PlayHarbourSound(x, ViewY(y), 1);
        }
    }
    Put(slot, x, y, h, sail);
    return true;
}
