/*
 * Turns clock time into a place in a list of time points: the index of the point being approached
 * and the percentage of the way there. The points come from a TIMER section of a layout file or
 * from the caller, and the total is kept equal to the last point. Starting or stopping sets the
 * start and stop times, and queries measure from them. A query is not a pure read: it remembers
 * the segment it found and ends a timer that does not loop once its total has passed.
 */
#include "2DLib/Timer2D.h"

#include "common/FrameClock.h"
#include "files/IniCache.h"

#include <cmath>
#include <cstdio>
#include <cstring>

float GameClockNow() { return static_cast<float>(FrameClock::Now()); }

C2DTimer::C2DTimer() { Reset(); }

void C2DTimer::Clear() {
    m_times.clear();
    m_currentIndex = 0;
    m_total = 0.0f;
    m_startTime = 0.0f;
    m_stopTime = 0.0f;
    m_running = false;
    m_looping = false;
}

void C2DTimer::Reset() {
    Clear();
    m_times = {0.0f, 1000.0f};
    m_total = 1000.0f;
    m_file = kDefaultLayoutFile;
    m_iniIndex = 0;
}

bool C2DTimer::LoadFromIni(const char* file, int32_t index) {
    // The old points go before anything is checked, so a failed load leaves an empty timer with
    // index -1 that never reports itself as running.
    Clear();
    m_iniIndex = -1;
    m_file = file && std::strlen(file) >= 5 ? file : kDefaultLayoutFile;
    if (index < 0)
        return false;
    char section[32];
    std::snprintf(section, sizeof section, "TIMER%d", index);
    const int32_t count = g_IniCache.GetInt(section, "Count", -1, m_file.c_str());
    if (count < 0 || count > kMaxTimerPoints)
        return false;
    std::string values(4096, '\0');
    // A missing key reads as "1", which with Count 3 gives the points 0, 1, 2 and 3. A key that is
    // present but empty fails the load.
    if (!g_IniCache.Lookup(section, "Times", values.data(), static_cast<int>(values.size()), m_file.c_str()))
        std::strcpy(values.data(), "1");
    else if (!values[0])
        return false;

    std::vector<float> times;
    times.reserve(static_cast<size_t>(count) + 1);
    times.push_back(0.0f);
    // The step is the length of the last segment, 1000 before there is one. With Count 4 and Times
    // "100 250 200" the points are 0, 100, 250, 400 and 550: 200 does not rise, so 150 is added,
    // and again when the values run out.
    float step = 1000.0f;
    char* token = NextListToken(values.data(), " \t", false);
    for (int32_t k = 0; k < count; ++k) {
        const float previous = times.back();
        float point = previous + step;
        float value = 0.0f;
        // A value that does not parse, or does not rise, counts as one more step.
        if (token && std::sscanf(token, "%f", &value) == 1 && std::isfinite(value) && value > previous)
            point = value;
        times.push_back(point);
        step = point - previous;
        if (token)
            token = NextListToken(nullptr, " \t", false);
    }
    m_times = std::move(times);
    m_total = m_times.back();
    m_iniIndex = index;
    return true;
}

void C2DTimer::SetRunning(bool run, bool loop, float start) {
    m_currentIndex = 0;
    if (!run) {
        m_startTime = start;
        m_running = false;
        m_looping = loop;
        // The stop time freezes the position that later queries report while the timer stands
        // still.
        m_stopTime = GameClockNow();
    } else if (start == -1.0f) {
        m_startTime = GameClockNow();
        m_running = true;
        m_looping = loop;
    } else {
        m_startTime = start;
    }
}

bool C2DTimer::AddTime(float ms) {
    // A running timer is stopped before the new point is checked, so even a refused point stops
    // it.
    if (m_running) {
        m_startTime = -1.0f;
        m_stopTime = GameClockNow();
        m_currentIndex = 0;
        m_running = false;
    }
    // Written as a negated comparison so that a NaN is refused as well as a point that does not
    // rise.
    if (!m_times.empty() && !(ms > m_times.back()))
        return false;
    m_times.push_back(ms);
    m_total = m_times.back();
    return true;
}

bool C2DTimer::SetTimes(uint32_t count, const float* points) {
    if (count == 0 || !points)
        return false;
    // The points are taken over unchecked; the segment search in GetAt expects them in rising
    // order.
    m_times.assign(points, points + count);
    m_total = m_times.back();
    m_currentIndex = 0;
    return true;
}

void C2DTimer::GetCurrent(uint32_t* next, float* percent) { GetAt(GameClockNow(), next, percent); }

void C2DTimer::GetAt(float time, uint32_t* next, float* percent) {
    *next = 1;
    *percent = 0.0f;
    if (time < m_startTime || m_times.empty())
        return;
    const float at = m_running ? time : m_stopTime;
    const uint32_t count = GetPointCount();
    // The end of a single run is noticed here, at the first query past it. Until then the running
    // flag stays set.
    if (at >= m_startTime + m_total && !m_looping) {
        if (m_running) {
            m_stopTime = time;
            m_running = false;
        }
        *next = count - 1;
        return;
    }
    if (count < 2)
        return;
    const float cycles = m_total != 0.0f ? (at - m_startTime) / m_total : 0.0f;
    // Only the fraction of the current cycle counts. With points 0, 500 and 1000, a start of 500
    // and a time of 3250, cycles is 2.75 and position 750, so next is 2 and percent 50.
    const float position = (cycles - std::floor(cycles)) * m_total;

    // From the segment found last, wrapping once over all segments. Rounding can put the
    // position at (or past) the last point: the last segment takes it; before the first point
    // the first one does.
    const uint32_t segments = count - 1;
    // The remembered segment may lie beyond a list that has since become shorter, hence the check.
    uint32_t i = m_currentIndex < segments ? m_currentIndex : 0;
    if (position >= m_times[segments]) {
        i = segments - 1;
    } else if (position < m_times[0]) {
        i = 0;
    } else {
        for (uint32_t steps = 0; steps < segments; ++steps) {
            // Segments include their start but not their end, so a position exactly on an inner
            // point belongs to the segment that begins there, at 0 percent.
            if (m_times[i] <= position && position < m_times[i + 1])
                break;
            i = i + 1 < segments ? i + 1 : 0;
        }
    }
    m_currentIndex = i;
    *next = i + 1;
    const float length = m_times[i + 1] - m_times[i];
    *percent = length > 0.0f ? (position - m_times[i]) / length * 100.0f : 0.0f;
}

// Stricter than the flag that GetAt uses: a timer without points or with a negative index does not
// count as running.
bool C2DTimer::IsRunning() const { return m_running && !m_times.empty() && m_iniIndex >= 0; }

bool C2DTimer::SetIniIndex(int32_t index) {
    if (index < 0)
        return false;
    m_iniIndex = index;
    return true;
}

void C2DTimer::CopyTo(C2DTimer* other) const {
    if (!other || other == this)
        return;
    // The clock times and flags are copied along with the points, so the copy continues from the
    // same position.
    other->m_times = m_times;
    other->m_currentIndex = m_currentIndex;
    other->m_iniIndex = m_iniIndex;
    other->m_startTime = m_startTime;
    other->m_stopTime = m_stopTime;
    other->m_total = m_total;
    other->m_running = m_running;
    other->m_looping = m_looping;
    other->m_file = m_file;
}
