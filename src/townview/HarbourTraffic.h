#pragma once
// The ships of the town shown in the town view: lying at their berths, coming in from the sea
// and leaving, each along one of the town's berth paths. A ship scene whose participants are
// used only for their position, heading and sail level; the fleet's ship states stay the
// master, and this only follows each ship's state and state counter and draws. One object for
// the whole run.
#include <cstdint>
#include <vector>

#include "battle/ShipScene.h"
#include "common/Indexes.h"
#include "common/Views.h"
#include "townview/TownViewPorts.h"

class CHarbourTraffic : public CShipScene, public IHarbourTrafficView {
public:
    static constexpr uint16_t kNoTown = 255;
    static constexpr uint16_t kNoShip = 0xFFFF;
    // Points of a slot's path: index 1 the berth, up to 7 the sea end; index 0 unused.
    static constexpr int kPathSlots = 8;
    static constexpr int kMaxPathPoints = kPathSlots - 1;
    // Progress units of a whole passage (64 state-counter steps of 32).
    static constexpr int32_t kFullProgress = 2048;
    // Milliseconds per tick assumed while the session runs at any speed but normal.
    static constexpr uint32_t kOtherSpeedTickMs = 3375;

    // Harbour states, kept in the scene ship's flags byte.
    enum HarbourState : uint8_t {
        kAtBerth = 0,
        kArriving = 1,
        kArrivingToo = 9,
        kLeaving = 8,
        kLeavingToo = 0x10,
        kManoeuvring = 0x18,
        kToRemove = 0x11,
    };

    // Point flags of a slot's path.
    static constexpr uint8_t kPointSeaEnd = 1;
    static constexpr uint8_t kPointBerth = 2;

    // The ships are shown in the installed town view (Ports()).
    CHarbourTraffic();
    ~CHarbourTraffic() override;

    // --- what the world and the fleet call through the seam ---
    void Reset() override;
    void Tick() override;
    void OnShipArriving(uint16_t ship) override;
    void OnShipLeaving(uint16_t ship, int create) override;
    void OnShipInPort(uint16_t ship) override;

    // --- what the town view calls ---
    // The view changed its map: 0..19 a town, town + 128 its attack map, 255 none.
    void SetTown(uint16_t town);
    // Once per frame while the view shows a town.
    void Animate();

    // The scene slot of a fleet ship, taking one when needed; kNoSlot when none is free.
    uint8_t TakeSlot(uint16_t ship);
    // Position, heading and sail level of the slot's ship from its harbour state and progress.
    void PlaceOnPath(uint8_t slot);
    // Places the slot's ship c progress units from the berth along its path, facing the sea
    // when leaving and the berth otherwise; false when the path has no sea end.
    bool MoveAlongPath(uint8_t slot, int32_t c, bool leaving);

    uint16_t GetTown() const { return m_town; }
    // The scene slot holding the fleet ship, or kNoSlot.
    uint8_t FindSlot(uint16_t ship) const;
    // Berths of the shown town (at most 255).
    int BerthCount() const { return static_cast<int>(m_berths.size()); }

    // --- the record ---
    uint16_t m_town = kNoTown;
    uint32_t m_lastTickClock = 0;
    int16_t m_progress[kSlotCount] = {};
    int16_t m_pathX[kSlotCount][kPathSlots] = {};
    int16_t m_pathY[kSlotCount][kPathSlots] = {};
    uint8_t m_pointFlags[kSlotCount][kPathSlots] = {};
    uint8_t m_pathPoints[kSlotCount] = {};
    int32_t m_pathLength[kSlotCount] = {};
    uint16_t m_slotShip[kTownCount][kSlotCount];

private:
    // The arrival's harbour sound: not yet at full sail, full sail seen, played.
    enum : uint8_t { kSoundWaiting, kSoundArmed, kSoundPlayed };

    bool IsRealTown() const { return m_town < kTownCount; }
    // Milliseconds a world tick takes at the session's present speed.
    static uint32_t TickLength();
    // The fleet ship's state and state counter, its convoy's while it sails in one.
    static void ShipStateOf(uint16_t ship, uint16_t& state, uint16_t& counter);
    // The ships a call about one ship stands for: its convoy's members in convoy order, or the
    // ship alone; only those in the shown town.
    std::vector<uint16_t> ShipsInTown(uint16_t ship) const;

    // Reads the view's berth paths of the shown town (a long path cut down) and their lengths.
    void ReadBerthPaths();
    // The slot's path from its berth path: the berth first, the sea end last, y on the scene.
    void BuildPath(uint8_t slot);
    // The single ships' harbour steps that the seam calls stand for.
    // Arriving and in port answer false when no berth was free.
    bool StartArriving(uint16_t ship, uint16_t counter);
    void StartLeaving(uint16_t ship, uint16_t counter, bool create, bool sound, uint8_t state);
    bool LieInPort(uint16_t ship, uint16_t counter);
    // Destroys every scene ship; with keepFigures their figures stay to the view.
    void DestroyAll(bool keepFigures);
    // Forgets the slot's ship in the remembered berths and takes it out of the scene.
    void Forget(uint8_t slot);
    // Brings back the ships remembered at this town's berths that still lie here.
    void RestoreRemembered();
    // Gives every ship of the town its place in the scene, until the berths are full.
    void PlaceShipsOfTown();
    void PlaceShipByState(uint16_t ship, uint16_t state, uint16_t counter);

    // The scene point d scene units from (x, y) along the heading.
    static void Advance(int32_t& x, int32_t& y, uint8_t heading, int32_t d);
    // Sets the slot's ship; heading is the byte, sail the level.
    void Put(uint8_t slot, int32_t x, int32_t y, uint8_t heading, uint8_t sail);

    std::vector<NodePath> m_berths;  // per berth, sea to berth, cut to 7 points
    uint8_t m_soundState[kSlotCount] = {};
};
