/*
 * Moves a point along a path in straight segments between way points. The points and the timer's
 * times are parallel lists, filled together by SetWayPoints and AddWayPoint or separately from ini
 * sections by LoadFromIni. GetPositionAt asks the timer which way point comes next and how far
 * along the segment the time is, then interpolates; Update builds on it to tell a caller whether a
 * redraw position has changed.
 */
#include "2DLib/Motion2D.h"

#include "files/IniCache.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

C2DMotion::C2DMotion() : CNamedObject("C2DMotion") { Reset(); }

C2DMotion::~C2DMotion() = default;

std::string C2DMotion::GetClassName() const { return "C2DMotion"; }

void C2DMotion::Reset() {
    const Point3 origin{0, 0, 0};
    const Point3 points[2] = {origin, origin};
    const float times[2] = {0.0f, 1000.0f};
    m_iniIndex = 0;
    m_autoStart = false;
    m_looping = false;
    // With -1, -1 as the remembered place, the first Update reports a move for any position whose
    // x and y are not both -1.
    m_lastPosition = {-1, -1, -1};
    SetWayPoints(2, points, times);
}

bool C2DMotion::LoadFromIni(const char* file, int32_t index) {
    // The old path and timer go first, so a load that fails leaves no timer and GetPositionAt then
    // returns false.
    m_wayPoints.clear();
    m_timer.reset();
    m_autoStart = false;
    m_looping = false;
    m_lastPosition = {-1, -1, -1};
    // A null name or one shorter than five characters falls back to the default layout file. The
    // copy must outlive f, which points into it.
    const std::string ownFile = file && std::strlen(file) >= 5 ? file : kDefaultLayoutFile;
    m_iniIndex = index < 0 ? 0 : index;
    char section[32];
    std::snprintf(section, sizeof section, "MOTION2D%d", m_iniIndex);
    const char* f = ownFile.c_str();

    const int32_t count = g_IniCache.GetInt(section, "Count", -1, f);
    if (count < 0 || count > kMaxMotionWayPoints)
        return false;
    std::string value(4096, '\0');
    g_IniCache.GetString(section, "WayPoints", "0 0 0", value.data(), static_cast<int>(value.size()), f);
    // Whole triples only, at most Count of them.
    int32_t numbers[3];
    int filled = 0;
    for (char* t = NextListToken(value.data(), " \t", false);
         t && static_cast<int32_t>(m_wayPoints.size()) < count; t = NextListToken(nullptr, " \t", false)) {
        // Empty tokens are skipped so that they do not count as a 0 coordinate.
        if (!*t)
            continue;
        numbers[filled++] = static_cast<int32_t>(std::strtol(t, nullptr, 10));
        // A point is stored only on its third number: "1 2 3 4 5" gives one point and the 4 and 5
        // are lost.
        if (filled == 3) {
            m_wayPoints.push_back({numbers[0], numbers[1], numbers[2]});
            filled = 0;
        }
    }
    const int32_t timerIndex = g_IniCache.GetInt(section, "Timer", -1, f);
    if (timerIndex < 0)
        return false;
    // A quoted value gives its first name; any other is taken whole.
    g_IniCache.GetString(section, "TimerFile", f, value.data(), static_cast<int>(value.size()), f);
    // Copying through c_str ends the string at its terminator; the whole 4096-character buffer
    // would never test as empty below.
    std::string timerFile = value.c_str();
    if (value[0] == '"') {
        const char* name = NextListToken(value.data(), " \t", true);
        timerFile = name ? name : "";
    }
    if (timerFile.empty())
        return false;
    m_autoStart = g_IniCache.GetInt(section, "AutoStart", 0, f) != 0;
    m_looping = g_IniCache.GetInt(section, "Loop", 0, f) != 0;

    m_timer = std::make_unique<C2DTimer>();
    m_timer->LoadFromIni(timerFile.c_str(), timerIndex);
    if (m_autoStart)
        m_timer->SetRunning(true, m_looping);
    return true;
}

bool C2DMotion::AddWayPoint(float ms, const Point3& point) {
    if (!m_timer) {
        m_timer = std::make_unique<C2DTimer>();
        m_timer->Clear();
    }
    // A refused time stops the timer (the add does that) and drops the point.
    if (m_timer->AddTime(ms))
        m_wayPoints.push_back(point);
    return true;
}

bool C2DMotion::SetWayPoints(uint32_t count, const Point3* points, const float* times) {
    if (count == 0 || !points || !times)
        return false;
    if (!m_timer)
        m_timer = std::make_unique<C2DTimer>();
    m_timer->SetTimes(count, times);
    // Both arrays must hold count entries; the points are copied, so the caller keeps its own.
    m_wayPoints.assign(points, points + count);
    return true;
}

bool C2DMotion::GetPosition(Point3* point) { return GetPositionAt(GameClockNow(), point); }

bool C2DMotion::GetPositionAt(float ms, Point3* point) {
    if (!m_timer || !point)
        return false;
    // Asking for a position restarts a stopped timer, so a stop through SetRunning lasts only
    // until the next query.
    if (!m_timer->IsRunning()) {
        m_timer->SetRunning(true, m_looping);
        m_autoStart = true;
    }
    uint32_t next = 0;
    float percent = 0.0f;
    m_timer->GetAt(ms, &next, &percent);
    const int64_t count = static_cast<int64_t>(m_wayPoints.size());
    int64_t a;
    int64_t b;
    if (next == 0) {
        a = 0;
        b = 1;
        percent = ms;
    } else if (count == 1) {
        // A single way point is both ends of its segment, so the result is that point at any
        // percentage.
        a = 0;
        b = 0;
    } else if (int64_t(next) < count) {
        // The segment runs from the point before next to next itself: with next 2 and 25 percent,
        // x values of 100 and 200 at points 1 and 2 give 125.
        a = int64_t(next) - 1;
        b = next;
    } else {
        // Past the last way point the final segment is used. An empty path gives negative indices
        // here, which the check below refuses.
        a = count - 2;
        b = count - 1;
    }
    if (a < 0 || b < 0 || a >= count || b >= count || percent < 0.0f)
        return false;
    const Point3& p = m_wayPoints[static_cast<size_t>(a)];
    const Point3& q = m_wayPoints[static_cast<size_t>(b)];
    auto along = [percent](int32_t from, int32_t to) {
        // Wide enough for any pair of 32-bit coordinates; the sum wraps to 32 bits.
        const double step = (static_cast<double>(to) - static_cast<double>(from)) * percent / 100.0;
        return static_cast<int32_t>(static_cast<int64_t>(from) + static_cast<int64_t>(step));
    };
    *point = {along(p.x, q.x), along(p.y, q.y), along(p.z, q.z)};
    return true;
}

bool C2DMotion::Update() {
    Point3 position;
    if (!GetPosition(&position))
        return false;
    // A change in z alone is not reported and not remembered.
    if (position.x == m_lastPosition.x && position.y == m_lastPosition.y)
        return false;
    m_lastPosition = position;
    return true;
}

void C2DMotion::SetRunning(bool run, bool loop) {
    // The loop flag is kept even without a timer, because GetPositionAt uses it when it starts one
    // made later.
    m_looping = loop;
    if (!m_timer)
        return;
    m_timer->SetRunning(run, loop);
}

void C2DMotion::CopyTo(C2DMotion* other) const {
    if (!other || other == this)
        return;
    other->m_wayPoints = m_wayPoints;
    if (m_timer) {
        // The other motion gets a timer of its own, so the two run independently. Its former timer
        // is destroyed, and pointers taken earlier from its GetTimer are no longer valid.
        other->m_timer = std::make_unique<C2DTimer>();
        m_timer->CopyTo(other->m_timer.get());
    } else {
        other->m_timer.reset();
    }
    other->m_iniIndex = m_iniIndex;
    other->m_autoStart = m_autoStart;
    other->m_looping = m_looping;
    other->m_lastPosition = m_lastPosition;
}

bool C2DMotion::SetIniIndex(int32_t index) {
    if (index < 0)
        return false;
    // Only the number changes; the way points and the timer are not read again.
    m_iniIndex = index;
    return true;
}
