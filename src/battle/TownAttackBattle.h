#pragma once
// A sea battle before a town: the attacking ship or convoy (side A) against the town's harbour
// guard ship with its convoy (side B) and up to four defence positions, the town's port
// towers, which fire at the attackers. It is fought on the town's attack map: no islands or
// rocks, but a shore line the ships keep away from. A successful attack plunders the town's
// bank; a defence position shot to pieces sets its tower on fire.
#include <cstdint>
#include <string>

#include "battle/SeaBattle.h"

class CSalvo;

class CTownAttackBattle : public CSeaBattle {
public:
    static constexpr int kBatteryCount = 4;
    static constexpr int kShorePointCount = 50;
    // Contact box kinds of the shore line and of a defence position.
    static constexpr uint8_t kBoxShore = 7;
    static constexpr uint8_t kBoxBattery = 8;
    // An intact defence position: its level, strength and the steps between two shots.
    static constexpr uint8_t kBatteryLevel = 10;
    static constexpr int32_t kBatteryStrength = 196000;
    static constexpr uint8_t kBatteryReload = 150;
    // Half the side of a defence position's contact box and diamond.
    static constexpr int32_t kBatteryHalfSize = 34;
    // Bytes the record adds before the sea battle's.
    static constexpr uint32_t kPrefixSize = 29;
    // Sound lists: a defence position fires, a salvo hits one, one is destroyed.
    static constexpr uint32_t kSoundBatteryFire = 61020;
    static constexpr uint32_t kSoundBatteryHit = 61090;
    static constexpr uint32_t kSoundBatteryDestroyed = 61100;
    // Set-up outcomes that end at once: nothing to fight.
    static constexpr uint8_t kEventNoFight = 3;

    explicit CTownAttackBattle(uint8_t slot = 0);
    ~CTownAttackBattle() override;
    bool IsTownAttack() const override { return true; }

    // Set-up of the attack of the ship (a one-ship convoy's ship or a convoy's leader) on the
    // town. A set-up with nothing to fight finishes at once and asks for its end.
    void Start(uint16_t ship, uint8_t town);
    void Begin(uint8_t place) override;
    void ArrangeShips() override;
    // a = 1: the defence held (side A has no ship in action); 0: the town is plundered.
    void Finish(uint8_t a) override;
    // The accusation against the attacker and both convoys back to the fleet.
    void End() override;
    void OnSceneEvent(uint16_t boxA, uint16_t boxB) override;

    uint32_t GetSaveSize() const override;
    void Save(ByteWriter& out) const override;
    bool Load(ByteReader& in, uint32_t version, std::string* error = nullptr) override;
    void HashInto(ByteWriter& out) const override;

    // Damage to defence position j; its remaining strength (0: destroyed).
    int32_t DamageBattery(int j, uint32_t damage);
    // One step of defence position j: reloading, or a shot at the best target in range.
    void FireBattery(int j);
    // The shore line from the attack map's shore path, or the town's built-in line.
    void SetupShore();
    // A participant near the shore keeps away from it and is pushed off when very close.
    void ShoreContact(uint8_t slot);
    // The nearest point of the shore line to a participant: its square distance and the
    // direction from it to the participant; false when no segment lies within 800 units.
    bool FindNearestShore(uint8_t slot, int64_t& squareDistance, uint8_t& direction) const;
    // Whether the salvo's next step crosses the diamond of defence position j.
    bool SalvoHitsBattery(int j, const CSalvo& salvo) const;
    // The defence positions from the town's standing port towers, with positions and boxes.
    void PlaceBatteries();
    // Position j's place on the plane from its tower's lot cell and the attack-map offset.
    void PlaceBattery(int j);

    // The town's built-in shore line in attack-map cells (towns 0..8).
    struct ShoreCell {
        uint8_t column;
        uint8_t row;
    };
    static int BuiltInShore(uint8_t town, const ShoreCell*& cells);
    // The battle's centre on the sea chart for each town.
    static void ChartPosition(uint8_t town, int32_t& x, int32_t& y);

    // --- the record ---
    uint8_t m_town = 0;
    uint8_t m_batteryLevel[kBatteryCount] = {};
    int16_t m_batteryX[kBatteryCount] = {-1, -1, -1, -1};  // -1: none (empty or destroyed)
    int16_t m_batteryY[kBatteryCount] = {-1, -1, -1, -1};
    uint8_t m_batteryRow[kBatteryCount] = {};  // the tower's lot cell
    uint8_t m_batteryColumn[kBatteryCount] = {};
    uint16_t m_batteryBox[kBatteryCount] = {kNoBox, kNoBox, kNoBox, kNoBox};
    uint8_t m_batteryReload[kBatteryCount] = {};
    int32_t m_batteryStrength[kBatteryCount] = {};
    int16_t m_shoreX[kShorePointCount] = {};
    int16_t m_shoreY[kShorePointCount] = {};
    uint8_t m_shorePointCount = 0;
    uint16_t m_shoreBox = kNoBox;
    int32_t m_mapOffsetColumn = 0;
    int32_t m_mapOffsetRow = 0;
    uint8_t m_renewMapOffsets = 0;
    // The plunder taken (the reports and headlines name it).
    int32_t m_plunder = 0;

    // --- per machine: the local player's view of the defence positions ---
    uint32_t m_smokeTime[kBatteryCount] = {};
    uint32_t m_lastSmokeTime[kBatteryCount] = {};
    uint32_t m_fireFigure[kBatteryCount] = {};
    // Steps until the message about the fleeing harbour guard is closed.
    uint16_t m_messageCountdown = 0;

protected:
    std::unique_ptr<class CBattleShip> MakeShip(uint16_t shipIndex, uint8_t slot, uint8_t entry) override;
    // The defence positions count for side B in the side figures.
    void AddSideExtras(int side, uint64_t& strength, uint32_t& maxWeapon, int64_t& sumX, int64_t& sumY,
                       uint32_t& count) const override;
    // After the ships' step: the defence positions fire; a standing one keeps side B in action.
    void AfterShipsStep(bool out[2]) override;
    // The finish of a battle at a town: 1 when no ship of side A is in action.
    uint8_t DefenceHeld() const override;
    // Before the steps: the offsets after loading, the fleeing guard's message countdown.
    void BeforeSteps(uint32_t steps) override;
    // The local player's headline.
    std::string TownHeadline(bool won, uint8_t a) const;
    // The local player's view: the attack map shown.
    void ShowAttackMap();
};
