#pragma once
// What every walking figure of the town view shares: directions from a distance, turning one
// notch at a time, the velocity of a walking direction, and the walk checker that keeps a
// figure off buildings, water and other figures. Also the renumbering of a siege's soldier
// chains, which the soldiers and the siege share.
#include <cstddef>
#include <cstdint>
#include <functional>

class CLightningView;
struct SiegeFigureFields;

// The walking direction of a distance: straight across when it is nearly flat, straight up or
// down when nearly steep, else the diagonal of its signs.
uint8_t MoverDirectionOf(int32_t dx, int32_t dy);

// One notch (256 / count) from direction toward target, the shorter way round; a count of 0
// does not turn.
void TurnToward(uint8_t* direction, uint8_t target, uint8_t count);

// The velocity (1/65536 pixel per millisecond) of a figure of speed S walking in one of the
// eight directions; false, leaving vx and vy, for any other direction byte.
bool MoverVelocity(uint32_t speed, uint8_t direction, int32_t* vx, int32_t* vy);

// The order numbers n, n + 1, ... down a chain of soldiers linked by their follower, from the
// soldier on, until a follower already holds a larger number or the next one; returns the
// last number given. A chain that runs in a circle ends after maxSteps soldiers (the figures
// the registry holds).
uint8_t RenumberChain(uint32_t soldier, uint8_t number,
                      const std::function<SiegeFigureFields*(uint32_t)>& fields, size_t maxSteps);

// Which cells a walking figure may enter.
class CWalkChecker {
public:
    void Init(uint8_t width, bool streets, bool pass20, bool pass47);
    // Whether the cells ahead of a figure at a map point (whole pixels) walking in a direction
    // are free: one probe point (half width 0) or two, left and right of the figure.
    bool Probe(const CLightningView& view, int32_t x, int32_t y, uint8_t direction, bool strict,
               uint16_t ownId) const;
    // Whether a cell may be entered: outside the grid always; not strict only water; strict
    // the object, the figures standing there and the ground decide.
    bool IsCellFree(const CLightningView& view, uint32_t column, uint32_t row, uint16_t ownId,
                    bool strict) const;

    uint8_t m_streets = 0;
    uint8_t m_pass20 = 0;
    uint8_t m_pass47 = 0;
    uint8_t m_halfWidth = 0;

private:
    bool ProbePoint(const CLightningView& view, int32_t x, int32_t y, uint8_t direction, bool strict,
                    uint16_t ownId) const;
};
