#pragma once
// A list of rising time points on the game clock: it maps a time to the segment between two
// points and the fraction of that segment, once or looping. Defined by a section "TIMER<n>".
#include <cstdint>
#include <string>
#include <vector>

// A "Count" above this (or below 0) fails the timer's load.
constexpr int32_t kMaxTimerPoints = 65536;

// The layout file of loaders given a name shorter than 5 characters.
constexpr const char* kDefaultLayoutFile = "./scripts/default.ini";

class C2DTimer {
public:
    // Reset: points 0 and 1000.
    C2DTimer();
    virtual ~C2DTimer() = default;
    C2DTimer(const C2DTimer&) = delete;
    C2DTimer& operator=(const C2DTimer&) = delete;

    // Count + 1 points: 0, then one per value of "Times"; a value that does not parse or does
    // not rise, and every point after the values, is the previous point plus the last step
    // (1000 before any value). A file name shorter than 5 characters reads the default layout
    // file. False (no points, INI index -1) for a negative index, a count outside
    // 0..kMaxTimerPoints or an empty "Times".
    bool LoadFromIni(const char* file, int32_t index);
    // No points; stopped.
    void Clear();
    // Points 0 and 1000, the default layout file, INI index 0; stopped.
    void Reset();
    // run with start -1: starts now, looping as given. run with another start: the start time
    // moves there and the rest stays. Not run: stops now, with the start time and looping as
    // given.
    void SetRunning(bool run, bool loop, float start = -1.0f);
    // Appends a point later than the last (a running timer is stopped first); false otherwise.
    bool AddTime(float ms);
    // Replaces every point; false for no points.
    bool SetTimes(uint32_t count, const float* points);
    // The segment at the game clock's time: next is the index of the point ending it, percent
    // the part of it passed (0..100).
    void GetCurrent(uint32_t* next, float* percent);
    void GetAt(float time, uint32_t* next, float* percent);
    // False without points or without an INI index.
    bool IsRunning() const;
    bool IsLooping() const { return m_looping; }
    uint32_t GetPointCount() const { return static_cast<uint32_t>(m_times.size()); }
    float GetPoint(uint32_t i) const { return i < m_times.size() ? m_times[i] : 0.0f; }
    float GetTotal() const { return m_total; }
    float GetStartTime() const { return m_startTime; }
    int32_t GetIniIndex() const { return m_iniIndex; }
    // Refuses negative values.
    bool SetIniIndex(int32_t index);
    const std::string& GetFile() const { return m_file; }
    void CopyTo(C2DTimer* other) const;

private:
    std::vector<float> m_times;
    uint32_t m_currentIndex = 0;
    int32_t m_iniIndex = 0;
    float m_startTime = 0.0f;
    float m_stopTime = 0.0f;
    float m_total = 0.0f;
    bool m_running = false;
    bool m_looping = false;
    std::string m_file;
};

// The game clock as a timer time.
float GameClockNow();
