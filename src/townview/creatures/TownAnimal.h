#pragma once
// The town animals (type 17): they roam the town's lots, walking, standing and running, with the
// set's transition phases between, turning away from what blocks them. Each set's parameters:
// turn base and turn range.
#include <cstdint>
#include <functional>
#include <vector>

#include "townview/Walking.h"
#include "townview/creatures/CreatureKind.h"

class CStadttier : public TCreatureKind<CStadttier, 17> {
public:
    struct Params {
        uint32_t turnBase = 0;
        uint32_t turnRange = 0;
    };
    static constexpr uint8_t kWalk = 2;
    static constexpr uint8_t kStand = 3;
    static constexpr uint8_t kRun = 11;
    static constexpr uint8_t kIntoStanding = 133;
    static constexpr uint8_t kOutOfStanding = 135;
    static constexpr uint8_t kIntoRunning = 137;
    static constexpr uint8_t kOutOfRunning = 138;
    static constexpr uint8_t kNoChange = 255;

    CStadttier() : m_animator(*this) {}
    void UnloadKind() override;
    // The values the file holds (up to two), the missing ones 0.
    bool ReadParams(LetCursor& cursor, CreatureAnimSet& set) override;
    bool LoadKindFile(const char* name) override;
    // Kind parameter not 0: set parameter - 1; else a random set.
    void Place(int32_t x, int32_t y, uint8_t direction, uint16_t id, uint32_t parameter) override;
    bool Tick() override;
    bool IsOffScreen() const override { return false; }
    void MoveTo(int32_t x, int32_t y, uint8_t direction) override;

    // The action that follows an ending one towards the planned action, through the transition
    // phases the set has (present answers for a transition's code); kNoChange for none.
    static uint8_t NextAction(uint8_t ending, uint8_t planned, const std::function<bool(uint8_t)>& present);
    // The ground step of u units in a direction (x and y change, 16.16).
    static void GroundStep(uint8_t direction, uint32_t u, int32_t* dx, int32_t* dy);
    // The speed unit of a tick: ms x S x 4096 / 625 (unsigned 32-bit).
    static uint32_t SpeedUnits(uint32_t ms, uint32_t speed) { return ms * speed * 4096u / 625u; }

    static const Params* ParamsOf(uint32_t set);
    uint8_t GetAction() const { return m_animator.m_action; }
    uint8_t GetPlannedAction() const { return m_planned; }

private:
    class Animator : public CCreatureAnimator {
    public:
        explicit Animator(CStadttier& owner) : m_owner(owner) {}
        void OnActionEnd(const CreatureAnimSet& set) override;

    private:
        CStadttier& m_owner;
    };
    bool IsFree(uint8_t direction) const;
    // A phase the figure's current direction has frames for.
    bool IsPhaseUsable(uint8_t code) const;
    void Reload(const Params& p);
    // Turns away from a blocked way; false when boxed in.
    bool TurnAway(uint8_t* direction);

    static std::vector<Params>& Table();
    static Params s_reading;

    Animator m_animator;
    CWalkChecker m_walk;
    uint8_t m_counter = 0;
    uint8_t m_planned = kWalk;
};
