#pragma once
// The fisherman's boat (type 24): it sails out along a fishing path of the map, stops to fish at
// the path's end or now and then on the way, turns and sails back, and starts out again; it never
// leaves by itself. Its files have no parameters.
#include <cstdint>

#include "townview/TownGrid.h"
#include "townview/creatures/CreatureKind.h"

class CFischerCr : public TCreatureKind<CFischerCr, 24> {
public:
    static constexpr uint8_t kSail = 2;
    static constexpr uint8_t kHaul = 13;
    static constexpr uint8_t kHaulEnd = 15;
    static constexpr uint8_t kTurnRight = 137;
    static constexpr uint8_t kTurnLeft = 138;
    static constexpr uint8_t kCastNet = 140;
    static constexpr uint8_t kStow = 146;
    static constexpr uint8_t kTurnedRight = 169;
    static constexpr uint8_t kTurnedLeft = 170;

    CFischerCr() : m_animator(*this) {}
    bool ReadParams(LetCursor& cursor, CreatureAnimSet& set) override;
    // Kind parameter not 0: that set; else a random set. Takes the free fishing path whose first
    // point lies nearest to (x, y) and starts there.
    void Place(int32_t x, int32_t y, uint8_t direction, uint16_t id, uint32_t parameter) override;
    bool Tick() override;
    // Gives its fishing path back to the view, so that the house's next boat finds it free.
    void OnRemove() override;
    bool IsOffScreen() const override { return false; }

    uint8_t GetAction() const { return m_animator.m_action; }
    uint8_t GetPathIndex() const { return m_pathIndex; }
    uint8_t GetNodeIndex() const { return m_nodeIndex; }
    bool IsReturning() const { return m_returning != 0; }
    uint8_t GetTargetDirection() const { return m_targetDir; }
    uint8_t GetRepeatCount() const { return m_repeatCount; }

private:
    class Animator : public CCreatureAnimator {
    public:
        explicit Animator(CFischerCr& owner) : m_owner(owner) {}
        void OnActionEnd(const CreatureAnimSet& set) override;

    private:
        CFischerCr& m_owner;
    };
    const NodePath* Path() const;
    // Toward point nodeIndex of the path from (x, y), whole pixels, along a diagonal.
    void HeadForNode(const CreatureAnimSet& set, int32_t x, int32_t y);

    Animator m_animator;
    uint8_t m_counter = 0;
    int32_t m_dx = 0;
    int32_t m_dy = 0;
    uint8_t m_returning = 0;
    uint8_t m_nodeIndex = 0;
    uint8_t m_targetDir = 0;
    uint16_t m_targetX = 0;
    uint16_t m_targetY = 0;
    uint8_t m_repeatCount = 0;
    uint8_t m_pathIndex = 0;
    bool m_holdsPath = false;
};
