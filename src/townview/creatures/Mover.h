#pragma once
// The walking part of a figure (citizens, beggars, children and, later, soldiers): the walk
// checker, the animation player, the direction it turns toward, the current cell step and the
// velocity. A kind derives from its TCreatureKind and from CMover (or a class on it); CMover
// works on the kind's own figure, which it is given at construction.
#include <cstdint>

#include "townview/Walking.h"
#include "townview/creatures/CreatureAnimator.h"

class CCreature;
struct CreatureAnimSet;

class CMover {
public:
    explicit CMover(CCreature& self) : m_self(self), m_animator(*this) {}
    virtual ~CMover() = default;
    CMover(const CMover&) = delete;
    CMover& operator=(const CMover&) = delete;

    // The velocity of one of the eight directions at the set's speed; others keep it.
    void SetVelocity(const CreatureAnimSet& set, uint8_t direction);
    // Direction and target direction, position (16.16), id, the step counters 0, the slice
    // link table; then the figure is linked and drawn.
    void InitAt(int32_t x, int32_t y, uint8_t direction, const CreatureAnimSet& set, uint16_t id);
    // The next cell step toward a cell's centre: the step total grows by 258160 / S ms and the
    // velocity covers the distance in that time.
    void HeadForCell(uint32_t column, uint32_t row, const CreatureAnimSet& set);
    // Called by the animation player when an action ends.
    virtual void OnActionEnd(const CreatureAnimSet& /*set*/) {}

    CCreature& Self() { return m_self; }
    const CCreature& Self() const { return m_self; }

    // The animation player that tells the figure of the end of each action.
    class Animator : public CCreatureAnimator {
    public:
        explicit Animator(CMover& owner) : m_owner(owner) {}
        void OnActionEnd(const CreatureAnimSet& set) override { m_owner.OnActionEnd(set); }

    private:
        CMover& m_owner;
    };

    CWalkChecker m_walk;
    uint8_t m_targetDirection = 0;
    uint16_t m_stepDone = 0;
    uint16_t m_stepTotal = 0;
    int32_t m_vx = 0;
    int32_t m_vy = 0;

protected:
    CCreature& m_self;

public:
    Animator m_animator;
};
