#pragma once
// The forest animals (type 16): they roam off the town's lots, walking, standing, running and
// grazing with the set's transition phases between, and always walk on when something blocks
// them. Each set's parameters: turn base and turn range.
#include <cstdint>
#include <functional>

#include "townview/Walking.h"
#include "townview/creatures/CreatureKind.h"
#include "townview/creatures/GroundFigure.h"

class CWaldtier : public TCreatureKind<CWaldtier, 16> {
public:
    static constexpr uint8_t kWalk = 2;
    static constexpr uint8_t kStand = 3;
    static constexpr uint8_t kRun = 11;
    static constexpr uint8_t kStandPingPong = 67;
    static constexpr uint8_t kStandHoldRaised = 99;
    static constexpr uint8_t kIntoStanding = 133;
    static constexpr uint8_t kOutOfStanding = 135;
    static constexpr uint8_t kIntoRunning = 137;
    static constexpr uint8_t kOutOfRunning = 138;
    static constexpr uint8_t kGraze = 142;
    static constexpr uint8_t kStandHoldFirst = 197;
    static constexpr uint8_t kGrazeBack = 238;
    static constexpr uint8_t kNoChange = 255;

    CWaldtier() : m_animator(*this) {}
    void UnloadKind() override;
    bool ReadParams(LetCursor& cursor, CreatureAnimSet& set) override;
    bool LoadKindFile(const char* name) override;
    // Kind parameter not 0: set parameter - 1; else a random set.
    void Place(int32_t x, int32_t y, uint8_t direction, uint16_t id, uint32_t parameter) override;
    bool Tick() override;
    bool IsOffScreen() const override { return false; }
    void MoveTo(int32_t x, int32_t y, uint8_t direction) override;

    // The action after an ending one towards the planned action. present answers for a phase
    // code; grass: the ground under the animal is of category 40 (or off the grid); graze: phase
    // 3 is usable and the random draw allows grazing (asked only where the table needs it).
    static uint8_t NextAction(uint8_t ending, uint8_t planned, const std::function<bool(uint8_t)>& present,
                              bool grass, const std::function<bool()>& graze);

    static const GroundTurnParams* ParamsOf(uint32_t set) { return Params().Get(set); }
    uint8_t GetAction() const { return m_animator.m_action; }
    uint8_t GetPlannedAction() const { return m_planned; }

private:
    class Animator : public CCreatureAnimator {
    public:
        explicit Animator(CWaldtier& owner) : m_owner(owner) {}
        void OnActionEnd(const CreatureAnimSet& set) override;

    private:
        CWaldtier& m_owner;
    };
    bool IsFree(uint8_t direction) const;
    void Decide(uint8_t* direction);
    static GroundParamTable& Params();

    Animator m_animator;
    CWalkChecker m_walk;
    uint8_t m_counter = 0;
    uint8_t m_planned = kWalk;
};
