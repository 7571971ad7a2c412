#pragma once
// The land siege of a town: one controller per town. The siege is an abstract battle of unit
// counts (the besiegers' five kinds and a ram against the town's four guard kinds and the
// wall towers near the attacked gate), advanced by the world tick and decided there alike on
// every machine. What the town view shows of it (figures, the distance field, markers) lives
// in the view and is reached through the seam (ITownSiegeView); nothing here depends on it.
#include <cstdint>
#include <string>
#include <vector>

#include "common/FieldLayout.h"
#include "common/Indexes.h"

class ByteReader;
class ByteWriter;
class CTown;

// A town-grid cell (0xFFFF for none).
struct SiegeCell {
    uint16_t x = 0xFFFF;
    uint16_t y = 0xFFFF;
    bool operator==(const SiegeCell&) const = default;
};

// A listed wall tower near the attacked gate.
struct SiegeTower {
    uint8_t index = 0;          // its position when the list was built
    uint32_t nextShotTime = 0;  // view clock (ms) of its next shot
    uint16_t lot = 0xFFFF;      // its lot in the town's lot table
    bool operator==(const SiegeTower&) const = default;
};

// An outside building the army burns on its way in.
struct SiegeTarget {
    uint16_t arrivalTime = 0;  // the march countdown value at which it is set on fire
    uint32_t lot = 0;          // lot index in the town's lot table
    bool operator==(const SiegeTarget&) const = default;
};

enum class SiegePhase : uint8_t { Idle, March, Battle, Occupation, Withdrawal };

class CTownSiege {
public:
    // Unit kinds: attackers swordsmen, archers, crossbowmen, musketeers, catapults; defenders
    // the same four and the towers.
    static constexpr int kKinds = 5;
    static constexpr int kSwordsmen = 0;
    static constexpr int kArchers = 1;
    static constexpr int kCrossbowmen = 2;
    static constexpr int kMusketeers = 3;
    static constexpr int kCatapults = 4;
    static constexpr int kTowers = 4;
    static constexpr int kCompositions = 3;
    static constexpr uint16_t kUnitCaps[kKinds] = {30, 15, 12, 10, 4};
    static constexpr int kMaxTargets = 100;
    static constexpr uint8_t kNoTarget = 255;
    static constexpr uint8_t kNoTower = 255;
    static constexpr uint32_t kFullStrength = 65536;
    // Record bytes before the targets, and per target.
    static constexpr uint32_t kRecordSize = 83;
    static constexpr uint32_t kTargetSize = 8;

    CTownSiege() = default;
    explicit CTownSiege(uint8_t town) : m_town(town) {}
    // Array construction: the controller's town is its position in the array.
    void InitElement(uint8_t town);
    // Everything back to idle; the view drops what it shows of this siege.
    void Reset();
    // Command 112: lays siege to the town (strength, composition 0..2, variation); nothing
    // unless the siege is idle.
    void Start(uint8_t strength, uint8_t composition, uint8_t variation);
    // Once per world tick.
    void Tick();

    // Withdrawal countdown above its half, or no withdrawal and attacker swordsmen left.
    bool IsActive() const;
    // Withdrawal countdown above 0 or attacker swordsmen left.
    bool IsRunning() const;
    SiegePhase GetPhase() const;

    // The plunder of the town since the last one: amount and the town's office count; false
    // (nothing stored) when the amount is 0. Stores today as the last plunder day.
    bool ComputePlunder(uint32_t& amount, uint32_t& offices);
    // The tower the catapults aim at; kNoTower with an empty list.
    void ChooseTargetTower();
    // The wall towers within reach of the attacked gate, in chain order, at most count.
    void BuildTowerList(uint32_t count);

    uint32_t GetSaveSize() const;
    void Save(ByteWriter& out) const;
    // Reads one record of the section version into this (reset) controller and rebuilds a
    // running siege's gate geometry and tower list from its town; false with a reason for a
    // malformed record (the caller keeps its old controllers then).
    [[nodiscard]] bool Load(ByteReader& in, uint32_t version, std::string* why);
    static fields::Layout<CTownSiege> SaveLayout();
    // The state every machine shares: the record, the gate geometry and the tower list.
    void HashInto(ByteWriter& out) const;

    // A running siege loaded from a save takes its gate lots, gate cells and fronts and its
    // tower list again from its town, as the start found them; false when the attacked gate
    // is gone or a target names no lot of the town.
    bool RebuildFromTown(std::string* why);

    // Whole units of an attacker or defender kind.
    uint16_t AttackerUnits(int kind) const { return static_cast<uint16_t>(m_attackerUnits[kind] >> 16); }
    uint16_t DefenderUnits(int kind) const { return static_cast<uint16_t>(m_defenderUnits[kind] >> 16); }
    // The town-grid cell of a lot of this controller's town; none for an invalid lot.
    SiegeCell LotCell(uint32_t lot) const;
    // Listed towers whose building stands.
    uint32_t CountIntactTowers() const;
    // Whether the tower lot stands.
    bool IsTowerIntact(uint16_t lot) const;

    // Strengths of the two sides now (whole units, standing towers).
    uint32_t AttackStrength() const;
    uint32_t DefenceStrength() const;

    // --- the record (abstract state; saved) ---
    uint32_t m_gateStrength = 0;  // 16.16
    uint32_t m_ramStrength = 0;   // 16.16
    uint16_t m_withdrawalCountdown = 0;
    uint16_t m_occupationCountdown = 0;
    uint16_t m_marchCountdown = 0;
    uint16_t m_setOffTime = 0;
    uint8_t m_targetTower = kNoTower;
    uint8_t m_gateIndex = 0;    // 0..2: which gate candidate is attacked
    uint8_t m_targetCount = 0;  // 0..100
    uint8_t m_currentTarget = kNoTarget;
    uint8_t m_gateOpen = 0;
    uint8_t m_stormed = 0;
    uint32_t m_attackerUnits[kKinds] = {};  // 16.16
    uint32_t m_defenderUnits[kKinds] = {};  // 16.16; the fifth holds the listed towers
    SiegeTarget m_targets[kMaxTargets];
    uint32_t m_attackStrength = 0;
    uint32_t m_defenceStrength = 0;
    uint32_t m_lastPlunderDay = 0;
    uint32_t m_startDay = 0;
    uint16_t m_marchLength = 0;
    uint16_t m_occupationLength = 0;
    uint16_t m_withdrawalHalf = 0;
    uint8_t m_town = 0;
    uint8_t m_campCount = 0;  // 1..6 while running

    // --- rebuilt from the town when the siege starts or is loaded ---
    SiegeCell m_gateCell;                               // in front of the attacked gate
    SiegeCell m_gateInnerCell;                          // second seed of the march's distance field
    SiegeCell m_gateFronts[2];                          // where the wall defenders' queues end (A, B)
    uint16_t m_gateLots[3] = {0xFFFF, 0xFFFF, 0xFFFF};  // the gate candidates
    std::vector<SiegeTower> m_towerList;

private:
    void SetGateGeometry();
    void ChooseTargets(const CTown& town);
    void PlanMarch(int wallStage);
    // The tick's steps after the march and the occupation.
    void FightTick(bool shown);
    void Decide(bool shown);
};

extern CTownSiege g_TownSieges[kTownCount];

// Every controller back to idle, each knowing its town again.
void InitTownSieges();
