#pragma once
// A citizen of the shown town (the poor, wealthy and rich, children and beggars): it wanders
// the town's lots, or walks one of the view's node paths, an arrival path into the town (node
// class 1) or a through path out of a gate (node class 2), and leaves the view at its end.
#include <cstdint>

#include "townview/TownViewPorts.h"
#include "townview/creatures/Mover.h"

// Walk modes of a citizen.
constexpr uint8_t kWalkWandering = 0;
constexpr uint8_t kWalkArriving = 1;
constexpr uint8_t kWalkThrough = 2;
// Detour states: none, none at this node, heading for the first or the second corner point.
constexpr uint8_t kDetourNone = 255;
constexpr uint8_t kDetourSkipped = 0;
constexpr uint8_t kDetourFirst = 1;
constexpr uint8_t kDetourSecond = 2;
// Kind parameters: below 0x10000 a wanderer; 1 << 16 | path an arrival, 2 << 16 | path a
// through walker from its gate; an unplaced through walker's x (whole pixels).
constexpr uint32_t kArrivalParameter = 0x10000;
constexpr uint32_t kThroughParameter = 0x20000;
constexpr int32_t kNotPlacedX = 5000;

class CBuerger : public CMover {
public:
    explicit CBuerger(CCreature& self) : CMover(self) {}

    // Whether the figure may keep walking; one that may not leaves at its next tick.
    virtual bool CanWalk() const { return true; }

    // Sets the figure up by its parameter: a wanderer where it stands, an arrival on its path,
    // a through walker at its gate; then InitAt.
    void Place(const CreatureAnimSet& set, int32_t x, int32_t y, uint8_t direction, uint16_t id,
               uint32_t parameter);
    // One frame; false when the figure is to go.
    bool Tick(const CreatureAnimSet& set);
    // Puts the figure on a path by the parameter (x, y in 16.16 and the direction in and out);
    // false when it cannot join.
    bool StartOnPath(const CreatureAnimSet& set, int32_t* x, int32_t* y, uint8_t* direction,
                     uint32_t parameter, bool arrival);
    // The town is attacked: a through walker turns back along its arrival path, everyone hurries.
    void LeaveTown(const CreatureAnimSet& set);
    // Puts the figure at a point of a path (16.16) facing a diagonal, with the walk mode, path
    // and node, and the velocity of that diagonal (the streams that run ahead).
    void PutOnPath(const CreatureAnimSet& set, int32_t x, int32_t y, uint8_t direction, uint8_t walkMode,
                   uint8_t path, uint8_t node);
    // The shared choice of the next action (poor, wealthy and rich).
    void OnActionEnd(const CreatureAnimSet& set) override;

    uint8_t m_pathIndex = 0;
    uint8_t m_nodeIndex = 0;
    uint8_t m_walkMode = kWalkWandering;
    uint8_t m_detour = kDetourNone;
    int32_t m_cornerX[2] = {};
    int32_t m_cornerY[2] = {};
    uint8_t m_stop = 0;
    uint8_t m_hurry = 0;

protected:
    bool WalkStep(const CreatureAnimSet& set);
    bool Wander(const CreatureAnimSet& set);
    // The point the figure walks to: the current node, or a corner point of its detour; false
    // when the path or node does not exist.
    bool CurrentTarget(int32_t* x, int32_t* y) const;
    // The points of the figure's path (its walk mode's class); null when it has none.
    const NodePath* PathPoints() const;
    // The direction and velocity toward a map point from the figure's position.
    void HeadToward(const CreatureAnimSet& set, int32_t x, int32_t y);
    // Whether the probe ahead is free (strict).
    bool ProbeAhead() const;
    // The figure's position, direction and frame changed: the move bracketed for the painter.
    void StorePose(const CreatureAnimSet& set, int32_t x, int32_t y, uint8_t direction, uint8_t frame);
};

// The citizen part of a figure, null for a figure that is none.
CBuerger* AsBuerger(CCreature* figure);
