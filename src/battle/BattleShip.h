#pragma once
// One fleet ship while it takes part in a scene: its moving body, the target it attacks,
// boards or follows, its reloads and crew-loss carry, and its conduct each tick (leaving,
// boarding, following the player's orders, fleeing, approaching, keeping its broadside to the
// enemy) and its fighting (target choice, broadsides, salvo damage, hits, boarding fights).
// Every random choice draws from the battle's own generator.
#include <cstdint>
#include <string>

#include "battle/ShipMotion.h"
#include "common/ByteIO.h"

class CShipScene;
class CSeaBattle;
class CShip;
struct CCaptain;

// Flags of a battle ship.
enum BattleShipFlags : uint8_t {
    BSF_FLEEING = 0x01,
    BSF_LEFT = 0x02,
    BSF_SUNK = 0x04,
    BSF_BOARDING = 0x08,
    BSF_BROADSIDE = 0x10,
    BSF_ALL = 0x1F,
};

// The ship's captain when it has one in the pool, else null.
const CCaptain* BattleCaptain(const CShip& ship);
// The captain's skill bytes the battles use.
int32_t CaptainNavigation(const CCaptain& captain);
int32_t CaptainFighting(const CCaptain& captain);
// The crew's morale, a signed level (the high byte of the ship's readiness).
int32_t ShipMorale(const CShip& ship);

class CBattleShip : public CShipMotion {
public:
    static constexpr uint8_t kNoTarget = 255;
    static constexpr uint8_t kFirstDefenceTarget = 251;
    static constexpr uint8_t kSailTimerReset = 75;
    static constexpr uint8_t kReload = 150;
    static constexpr uint8_t kDecisionDelay = 12;
    static constexpr uint32_t kSaveSize = 45;

    CBattleShip(uint32_t shipIndex, CShipScene* scene, uint8_t slot, uint8_t entry);
    virtual ~CBattleShip();
    CBattleShip(const CBattleShip&) = delete;
    CBattleShip& operator=(const CBattleShip&) = delete;

    // One tick of conduct with the battle's wind.
    virtual void Update(uint8_t windDirection);
    // Picks an enemy by its threat per hull point (only once the decision delay is over).
    virtual void ChooseTarget();
    // Fires the broadsides at enemies in the beam sectors; force also fires outside them.
    virtual void EngageTarget(uint8_t force);

    // Near an edge of the plane the headings that lead off it become dangerous, except
    // towards a boarding target (at (rx, ry) from the ship) that lies that way.
    void MarkEdgeDangers(int32_t rx, int32_t ry, bool boarding);
    // The player's sail-to order.
    void SetMoveTarget(int32_t x, int32_t y);
    bool IsStrongerThan(const CBattleShip& other) const {
        return GetFightingStrength() > other.GetFightingStrength();
    }

    void FireBroadside(uint8_t broadside, int32_t aimX, int32_t aimY);
    // Damage of the broadside's weapons at the range; gunCount and heavyMask optional.
    uint32_t GetSalvoDamage(uint8_t broadside, int32_t range, uint8_t* gunCount = nullptr,
                            uint8_t* heavyMask = nullptr);
    // 0 nothing more, 1 a weapon destroyed, 2 sunk. crewLoss -1: derived from the damage;
    // weaponSide 0 none, 1 port, 2 starboard, 3 either.
    uint8_t ApplyHit(int32_t hullDamage, int32_t crewLoss, uint8_t weaponSide);
    bool WantsToBoard(const CBattleShip& other, bool strict) const;
    void FightBoarding();
    int32_t GetFightingStrength() const;
    int32_t GetThreatPerHull() const;
    // Once per frame of the shown battle (and of the harbour scene): the ship's figure, its
    // smoke and fire, the sinking sequence.
    void UpdateFigure();

    // --- the saved record ---
    // 45 bytes; 40 for versions 34..35, 37 below 34.
    static uint32_t GetSaveSize(uint32_t version);
    void Save(ByteWriter& out) const;
    // Reads a record over this ship. A record that is cut short or names what the battle
    // cannot hold (no live fleet ship, a sail level above 4, a target or entry out of range,
    // unknown flags) is refused: the ship stays as it was, error names the fault.
    bool Load(ByteReader& in, uint32_t version, std::string* error = nullptr);
    static fields::Layout<CBattleShip> SaveLayout();

    bool IsOut() const { return (m_flags & (BSF_LEFT | BSF_SUNK)) != 0; }
    bool IsTownAttackShip() const { return m_townAttack; }
    CSeaBattle* Battle() const { return m_battle; }
    // The entry is driven by the computer (always outside a battle).
    bool IsComputerDriven() const;
    // Side of the ship's entry: 0 side A, 1 side B.
    int Side() const;

    // --- the record ---
    uint8_t m_target = kNoTarget;
    uint8_t m_flags = 0;
    CShipScene* m_scene = nullptr;
    uint8_t m_reload[2] = {};
    uint8_t m_spare = 0;
    uint32_t m_figure = 0;
    uint32_t m_fireFigure = 0;
    uint8_t m_slot = 0;
    uint16_t m_lossCarry = 0;
    uint8_t m_closeRange = 0;
    uint8_t m_entry = 0;
    uint8_t m_boardOrder = 0;
    uint16_t m_crewAtStart = 0;
    uint8_t m_startEntry = 0;
    int32_t m_hullAtStart = 0;
    uint8_t m_orderedSail = kFullSail;
    uint8_t m_sailTimer = 0;
    uint8_t m_boardSoundPending = 1;
    uint32_t m_nextSmokeTime = 0xFFFFFFFF;
    uint32_t m_lastSmokeTime = 0;
    uint8_t m_sinkStage = 255;
    uint32_t m_sinkAnim = 0;
    uint32_t m_lastSinkAnim = 0;
    uint8_t m_holdsParchment = 0;
    uint8_t m_decisionTimer = kDecisionDelay;

protected:
    // A defence position's target slot and what the town-attack variant adds.
    bool m_townAttack = false;

    // The participant in a slot of the ship's scene, or null.
    CBattleShip* ShipAt(uint8_t slot) const;
    // Sail level one step up (at most full) or down (not below 0).
    void RaiseSail();
    void LowerSail();
    // Step with steering and the sail rule: a sail change only while the sail timer is 0,
    // which then runs again.
    void StepWithSailRule(uint8_t windDirection, bool steer);
    // The hull and range boxes around the ship, or parked off the plane when it is out.
    void UpdateBoxes();
    void RemoveBoxes();
    // The flight rules: true when the ship should flee.
    bool ShouldFlee() const;
    // Steers to the border of the plane away from the enemy (a fleeing defender at a town to
    // the centre of its own side).
    void Flee(uint8_t windDirection);
    // Position of another ship led by its velocity for the flight time of a shot.
    void LeadTarget(const CBattleShip& other, int32_t& rx, int32_t& ry) const;
    // The chronicle letter of a pirate victory: the winner's entry, the loser's fleet ship.
    void PostPirateVictory(uint8_t winnerEntry, const CShip& loser) const;
    // Ends the tick: boxes, danger cleared, and the engagement.
    void EndTick();

private:
    friend class CTownAttackShip;
    CSeaBattle* m_battle = nullptr;

    void Approach(uint8_t windDirection, CBattleShip* target, int32_t pointX, int32_t pointY, bool lead,
                  bool canBoard);
    void DropTarget(uint8_t windDirection, bool computer);
    // Why a record read over the ship cannot be used, or null.
    const char* CheckLoaded() const;
};
