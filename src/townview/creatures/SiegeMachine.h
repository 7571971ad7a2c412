#pragma once
// The common part of the two siege machines, the trebuchet and the battering ram: the route
// they roll along (the midpoints of an approach path and its side path run backwards), the
// block of four cells each reserves in the siege's occupancy grid, the diagonal heading and
// velocity, the timing of a step with the catch-up of a view opened during the siege (in up to
// 255 sub-steps per frame), the cell-by-cell advance with its blocking tests, turning, and the
// burning end of a destroyed machine with its fire, its smoke and five splinters. The kinds
// (Blide.h, Rammbock.h) add what they do at their points and their shooting or battering.
#include <cstdint>

#include "common/Random.h"
#include "townview/TownViewPorts.h"
#include "townview/creatures/CreatureAnimator.h"
#include "townview/creatures/CreatureKind.h"
#include "townview/creatures/CreatureOps.h"
#include "townview/creatures/SoldierWorld.h"

class CCreature;
struct CreatureAnimSet;

namespace machine {
constexpr uint8_t kWalk = 2;
constexpr uint8_t kShoot = 15;  // the trebuchet's throw, the ram's battering
constexpr uint32_t kEffectType = 18;
constexpr uint32_t kSplinterType = 19;
constexpr uint32_t kShotType = 23;
constexpr uint32_t kFire = 0xB0023;
constexpr uint32_t kSoundCollapse = 60030;
constexpr uint32_t kSplinters = 5;
constexpr uint16_t kBurnStart = 65535;
// The most sub-steps one frame makes up of the catch-up time.
constexpr int kMaxSubSteps = 255;
// Bits of the occupancy grid.
constexpr uint8_t kTrebuchetBit = 4;
constexpr uint8_t kRamBit = 8;
// The besiegers' list of the trebuchets.
constexpr int kMachineList = 4;
}  // namespace machine

class CSiegeMachine : public ISiegeFigure {
public:
    CSiegeMachine(CCreature& self, uint8_t occupancyBit, uint32_t msCap);
    virtual ~CSiegeMachine() = default;
    CSiegeMachine(const CSiegeMachine&) = delete;
    CSiegeMachine& operator=(const CSiegeMachine&) = delete;

    // --- the route ---
    // Point k of the route, in map pixels; false when the paths lack it.
    bool RoutePoint(uint32_t k, int32_t& x, int32_t& y) const;
    // The number of route points: the approach path's (0 without both paths).
    uint32_t RouteCount() const;
    // The target becomes route point k, then HeadTowards from (x, y) (whole pixels).
    void HeadFor(uint32_t k, int32_t x, int32_t y);
    // Heading and velocity along the diagonal towards the target point from (x, y).
    void HeadTowards(int32_t x, int32_t y);

    // --- the block ---
    // The block of four cells at a cell: the cell, up-left, right of that, up-left again.
    void BlockCells(SoldierCell anchor, SoldierCell out[4]) const;
    void SetBlock(SoldierCell anchor);
    void ClearBlock(SoldierCell anchor);
    // Any occupancy in the block.
    bool BlockOccupied(SoldierCell anchor) const;

    // --- timing ---
    // One sub-step's time accounting: stepTimer grows by ms, the catch-up is taken in, and
    // ms loses the overshoot at the end of a period; true when the period ended.
    bool AccountTime(int64_t& ms);
    // The step timer reduced by a sub-step's time, wrapping at the period.
    void RewindTimer(int64_t ms);
    // A running step timer mirrored (turning back).
    void MirrorTimer();

    // The direction one eighth nearer the heading.
    uint8_t TurnedTowardsHeading(uint8_t direction) const;

    ISoldierWorld& World() const { return SoldierWorldOf(m_fields.town); }
    SiegeFigureFields& SiegeFields() override { return m_fields; }
    bool Destroyed() const { return m_fields.mark != 0; }
    // Neither frame nor shadow is drawn while catching up or burning.
    bool Hidden() const { return m_catchUp != 0 || m_burnCountdown != 0; }

    // The animation player that tells the machine of the end of each action.
    class Animator : public CCreatureAnimator {
    public:
        explicit Animator(CSiegeMachine& owner) : m_owner(owner) {}
        void OnActionEnd(const CreatureAnimSet& set) override { m_owner.OnActionEnd(set); }

    private:
        CSiegeMachine& m_owner;
    };

    // --- the machine's fields (the destroyed flag is the siege fields' mark) ---
    uint8_t m_pathIndex = 0;
    uint8_t m_pointIndex = 0;
    uint8_t m_heading = 32;
    int32_t m_dx = 0;
    int32_t m_dy = 0;
    uint16_t m_targetX = 0;
    uint16_t m_targetY = 0;
    uint32_t m_stepTimer = 0;
    uint32_t m_stepPeriod = 1;
    SoldierCell m_anchor;
    uint32_t m_catchUp = 0;
    uint16_t m_burnCountdown = 0;
    uint32_t m_burnFigure = 0;
    SiegeFigureFields m_fields;
    Animator m_animator;

protected:
    virtual void OnActionEnd(const CreatureAnimSet& /*set*/) {}
    // The common start of Place: town and path from the parameter, walking, at route point 0
    // heading for point 1, linked, the block reserved, the timers at 0.
    void PlaceMachine(const CreatureAnimSet& set, uint16_t id, uint32_t parameter);
    // The catch-up the siege set in the siege fields after placing comes in; it goes back out
    // at the end of the tick, so that the siege sees when the machine has caught up.
    void TakeCatchUp();
    void GiveCatchUp();
    // The destroyed machine catches fire (once) and burns down; false when it has burnt out
    // (the burning smoke goes, the block is freed).
    bool Burn(uint32_t ms, uint32_t burningEffect);
    // The tick's sub-steps through the kind's `step` (ms → false when the machine is gone):
    // every one of a catch-up, at most kMaxSubSteps, else one. `snap` tells whether the
    // direction takes the heading at once. False when a sub-step ended the machine.
    template <class Step> bool RunSubSteps(Step step, int64_t ms, bool& snap) {
        const bool catching = m_catchUp > 0;
        snap = catching || m_snapNext;
        const int steps = catching ? machine::kMaxSubSteps : 1;
        for (int i = 0; i < steps; ++i) {
            if (!step(i == 0 ? ms : 0)) {
                GiveCatchUp();
                return false;
            }
            if (catching && m_catchUp == 0)
                break;
        }
        m_snapNext = catching;
        return true;
    }
    // Plays a random sound of a list at the machine.
    void PlayFromList(uint32_t list, int32_t x, int32_t y) const;
    // Whether the target point is passed from (x, y) (whole pixels) by the velocity.
    bool TargetPassed(int32_t x, int32_t y) const;
    // The cells ahead that must be free besides the block, by the heading.
    void ExtraCells(SoldierCell cell, SoldierCell out[2]) const;
    // Whether the machine may take the block at a new cell (the block and, unless it is the
    // target's cell, the two cells ahead are free).
    bool CanEnter(SoldierCell cell, bool skipTests) const;
    // Moves the figure to its new pose and keeps the siege fields' position.
    void StorePose(const CreatureAnimSet& set, int32_t x, int32_t y, uint8_t direction, uint8_t frame);
    SoldierCell TargetCell() const;

    CCreature& m_self;
    uint8_t m_bit;
    uint32_t m_msCap;
    int32_t m_lastRamTime = 0;
    bool m_snapNext = false;
};

// The creature kind of a siege machine: a set drawn at random when placed, never off the
// screen, and neither frame nor shadow drawn while it catches up or burns.
template <class Kind, uint32_t TypeId>
class TSiegeMachineKind : public TCreatureKind<Kind, TypeId>, public CSiegeMachine {
public:
    TSiegeMachineKind(uint8_t occupancyBit, uint32_t msCap) : CSiegeMachine(*this, occupancyBit, msCap) {}

    bool IsOffScreen() const override { return false; }
    void DrawSlice(uint8_t slice) override {
        if (Hidden())
            CreatureDrawNextSlice(*this, slice);
        else
            TCreatureKind<Kind, TypeId>::DrawSlice(slice);
    }
    void DrawShadow(uint8_t slice) override {
        if (Hidden())
            CreatureDrawNextShadow(*this, slice);
        else
            TCreatureKind<Kind, TypeId>::DrawShadow(slice);
    }

protected:
    // The set, id and town of a placed machine, and the machine's own start; false when the
    // kind has no set to play.
    bool PlaceKind(uint16_t id, uint32_t parameter) {
        const uint32_t count = this->KindTable().Count();
        this->m_set = count ? static_cast<uint32_t>(g_UiRandom.Next()) % count : 0;
        this->m_id = id;
        m_fields.town = static_cast<uint8_t>(parameter);
        const CreatureAnimSet* set = this->GetSet();
        if (!set)
            return false;
        PlaceMachine(*set, id, parameter);
        return true;
    }
};
