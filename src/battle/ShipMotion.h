#pragma once
// The moving body of a battle ship on the battle plane: position and velocity in 16.16 units,
// heading in 8.8 (the high byte is the heading in 256 steps), speed, sail level, the point it
// steers to and the per-heading danger map that the contacts fill and the steering reads.
#include <cstdint>

#include "common/FieldLayout.h"

class CShip;

class CShipMotion {
public:
    static constexpr uint32_t kSaveSize = 29;
    static constexpr int16_t kNoPoint = -1;
    static constexpr int16_t kNoHeading = -1;
    static constexpr uint8_t kFullSail = 4;

    // Integer position with zero fraction, the heading byte, full sail, no ordered heading.
    void Place(int32_t x, int32_t y, uint8_t heading);
    // Speed, velocity and position for one tick, then steering towards the target point; with
    // steer set the sail level follows the distance and bearing of the point.
    void Step(uint8_t windDirection, uint8_t windStrength, bool steer);
    // One tick of turning towards the heading.
    void TurnToward(uint8_t heading);

    uint8_t HeadingByte() const { return static_cast<uint8_t>(m_heading >> 8); }
    int16_t X() const { return static_cast<int16_t>(m_x >> 16); }
    int16_t Y() const { return static_cast<int16_t>(m_y >> 16); }
    bool HasTargetPoint() const { return m_targetX != kNoPoint; }
    void ClearTargetPoint() { m_targetX = kNoPoint; }
    void ClearDanger();
    // The fleet ship (its index is checked when the ship joins or is loaded).
    CShip& Ship() const;
    bool IsFast() const { return m_fastMode && *m_fastMode; }

    // Searches the headings around want for the least danger (a free heading ends the search),
    // starting from the default choice; with the wind rule headings too close to the wind count
    // as dangerous.
    uint8_t SearchHeading(uint8_t want, uint8_t defaultChoice, bool windRule, uint8_t windDirection);

    static fields::Layout<CShipMotion> SaveLayout();

    // --- the record ---
    int32_t m_shipIndex = 0;
    int32_t m_x = 0;  // 16.16
    int32_t m_y = 0;
    uint16_t m_heading = 128;  // 8.8
    int32_t m_vx = 0;          // 16.16 per tick
    int32_t m_vy = 0;
    int32_t m_speed = 0;
    int16_t m_targetX = kNoPoint;
    int16_t m_targetY = 0;
    int16_t m_orderedHeading = kNoHeading;
    uint8_t m_sailLevel = kFullSail;
    uint8_t m_danger[256] = {};
    // The owning battle's fast-mode flag (null outside a battle); not saved.
    const uint8_t* m_fastMode = nullptr;
};
