#pragma once
// A path of way points with a timer on the game clock: the position between the way points at
// a time. Defined by a section "MOTION2D<n>"; moving buttons use it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "2DLib/Drawable.h"
#include "2DLib/Point3.h"
#include "2DLib/Timer2D.h"

// A "Count" above this (or below 0) fails the motion's load.
constexpr int32_t kMaxMotionWayPoints = 65536;

class C2DMotion : public CNamedObject {
public:
    // Reset: way points (0, 0, 0) at 0 and 1000 ms.
    C2DMotion();
    ~C2DMotion() override;
    C2DMotion(const C2DMotion&) = delete;
    C2DMotion& operator=(const C2DMotion&) = delete;
    std::string GetClassName() const override;

    // Reads the way points and loads the timer the section names; the motion counts as loaded
    // whatever that timer load gives (a failed timer yields the first way point).
    bool LoadFromIni(const char* file, int32_t index);
    void Reset();
    // Appends a way point reached at the time; a time not later than the last is dropped (and
    // the timer is stopped). True.
    bool AddWayPoint(float ms, const Point3& point);
    // Replaces every way point and time; false for none.
    bool SetWayPoints(uint32_t count, const Point3* points, const float* times);
    // The position at the game clock / at a time; a timer not running is started first.
    // False when there is nothing to interpolate between.
    bool GetPosition(Point3* point);
    bool GetPositionAt(float ms, Point3* point);
    // The position at the game clock; true (and remembered) when x or y moved since the last.
    bool Update();
    void SetRunning(bool run, bool loop);
    void CopyTo(C2DMotion* other) const;
    int32_t GetIniIndex() const { return m_iniIndex; }
    // Refuses negative values.
    bool SetIniIndex(int32_t index);
    int32_t GetWayPointCount() const { return static_cast<int32_t>(m_wayPoints.size()); }
    bool IsAutoStart() const { return m_autoStart; }
    bool IsLooping() const { return m_looping; }
    C2DTimer* GetTimer() const { return m_timer.get(); }
    const Point3& GetLastPosition() const { return m_lastPosition; }

private:
    std::vector<Point3> m_wayPoints;
    std::unique_ptr<C2DTimer> m_timer;
    int32_t m_iniIndex = 0;
    bool m_autoStart = false;
    bool m_looping = false;
    Point3 m_lastPosition{-1, -1, -1};
};
