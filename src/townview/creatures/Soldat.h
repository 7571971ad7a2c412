#pragma once
// The common part of the four soldier kinds of a land siege: placing a soldier, marching it
// from cell to cell down the siege's distance field or along the town wall, reserving and
// freeing cells of the occupancy grid, the shooters' choice of target, the fight actions, dying
// and fading out, and drawing with a small random offset. The kinds (Soldiers.h) add their set
// choice, the shot release and the swordsman's melee.
#include <cstdint>

#include "townview/TownViewPorts.h"
#include "townview/ViewFigurePorts.h"
#include "townview/creatures/Mover.h"
#include "townview/creatures/SoldierWorld.h"

class CCreature;
struct CreatureAnimSet;
struct DodRect;

// Action codes of the soldiers.
namespace soldier {
constexpr uint8_t kWalk = 2;
constexpr uint8_t kStand = 5;
constexpr uint8_t kRun = 11;
constexpr uint8_t kStandReady = 13;
constexpr uint8_t kAttack = 15;
constexpr uint8_t kNearAttack = 16;
constexpr uint8_t kMarch = 19;
constexpr uint8_t kAttackB = 20;
constexpr uint8_t kReady = 140;      // phase 12 once, then 172
constexpr uint8_t kReadyNear = 142;  // phase 14 once, then 174
constexpr uint8_t kDie = 145;        // phase 17 once, then 177
constexpr uint8_t kLower = 146;      // phase 18 once, then 178
constexpr uint8_t kHoldIdle = 164;   // phase 4 held
constexpr uint8_t kDead = 177;
constexpr uint8_t kLowered = 178;
constexpr uint8_t kReadyHeld = 172;
constexpr uint8_t kNearHeld = 174;
constexpr uint8_t kHoldFirst12 = 204;
constexpr uint8_t kNearLeft = 206;
constexpr uint8_t kLowerBack = 236;  // phase 12 backwards (sets without phase 18)
constexpr uint8_t kLeaveNear = 238;  // phase 14 backwards, then 206
// Death sounds.
constexpr uint32_t kSoundDeath = 61000;
}  // namespace soldier

class CSoldat : public CMover, public ISoldierFigure, public ISiegeFigure {
public:
    explicit CSoldat(CCreature& self);

    // --- set by the kinds, read by the base ---
    // The shooters' target: 0 nothing, 1 far fight, 3 only turned towards it, 4 near fight (the
    // swordsman's: 1 strike, 2 a step towards the opponent started).
    virtual uint8_t FindTarget(bool arrived);
    virtual bool CanEnterCell(int32_t x, int32_t y, uint8_t level);
    virtual uint8_t OnFrameChange(uint8_t frame) { return frame; }
    virtual uint8_t GetSoldierKind() const = 0;

    void PlaceSoldier(int32_t x, int32_t y, uint8_t direction, const CreatureAnimSet& set, uint16_t id,
                      uint8_t town, uint8_t bits, bool onWall, uint8_t sideCode);
    // One step per frame; false when the figure is to be removed.
    bool StepSoldier(const CreatureAnimSet& set, uint8_t bits, uint16_t stop, bool run, uint8_t level);
    void BeginMove(const CreatureAnimSet& set, DodRect* rect);
    void EndMove(const CreatureAnimSet& set, const DodRect* rect);
    void WalkToCell(SoldierCell cell, const CreatureAnimSet& set);
    void HeadForCell(SoldierCell cell, const CreatureAnimSet& set);
    bool ChooseNextCell(const CreatureAnimSet& set, SoldierCell c, uint16_t stop, uint8_t bits,
                        uint8_t level);
    bool WallStep(const CreatureAnimSet& set, SoldierCell c, uint8_t bits);
    // The start frame of the fight action.
    uint8_t ChooseFightAction(const CreatureAnimSet& set, bool near);
    bool IsLegalStep(int32_t x, int32_t y, uint8_t direction);
    bool IsOnWallCell(bool screenCheck);
    bool IsWallSideCellClear(int32_t x, int32_t y);
    void ResetState();
    void DrawShadowOf(uint8_t slice, const CreatureAnimSet& set);
    void DrawSliceOf(uint8_t slice, const CreatureAnimSet& set);
    void OnActionEnd(const CreatureAnimSet& set) override;

    // ISoldierFigure
    bool IsDefender() const override { return (m_sideCode & 1) != 0; }
    bool IsOnWall() const override { return m_fields.onWall != 0; }
    // ISiegeFigure
    SiegeFigureFields& SiegeFields() override { return m_fields; }

    ISoldierWorld& World() const { return SoldierWorldOf(m_fields.town); }
    SiegeFigureFields& Fields() { return m_fields; }
    SoldierCell OwnCell() const { return {m_fields.cellX, m_fields.cellY}; }
    void SetOwnCell(SoldierCell cell) {
        m_fields.cellX = static_cast<uint16_t>(cell.x);
        m_fields.cellY = static_cast<uint16_t>(cell.y);
    }

    // --- the figure's siege state (the rest lives in m_fields: hit flag, on wall, order
    // number, follower, town, own cell) ---
    SiegeFigureFields m_fields;
    uint8_t m_wallCount = 0;
    uint8_t m_wallSide = 0;
    uint8_t m_nextReserved = 0;
    uint32_t m_targetFigure = 0;
    uint8_t m_targetList = 0;
    uint8_t m_wallDirection = 0;
    uint8_t m_sideCode = 0;
    int16_t m_targetX = 0;
    int16_t m_targetY = 0;
    uint16_t m_fade = 0;
    uint16_t m_bandDistance = 0;
    int16_t m_drawDx = 0;
    int16_t m_drawDy = 0;
    uint8_t m_speedFactor = 128;
    // The figure id the soldier itself is known by in the lists (its registry id).
    uint32_t SelfFigure() const;

protected:
    bool Wander(const CreatureAnimSet& set, SoldierCell c, uint8_t frame, uint32_t e);
    bool MoveAndTurn(const CreatureAnimSet& set, uint8_t frame, uint32_t e);
    void StandStill(const CreatureAnimSet& set, uint8_t& frame);
    uint8_t StartActionOrKeep(const CreatureAnimSet& set, uint8_t action, uint8_t frame);
    bool HasPhase(const CreatureAnimSet& set, uint8_t phase) const;
    bool OnGround24OrOff(int32_t x, int32_t y) const;
    int32_t X() const;
    int32_t Y() const;
    uint8_t Action() const { return m_animator.m_action; }
};

// The direction of a distance by the 22.5-degree rule (0x40 right, 0x80 down, ...).
uint8_t SoldierDirectionOf(int32_t dx, int32_t ey);
