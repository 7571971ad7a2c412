#pragma once
// Which of the six display modes work on this machine: three resolutions by two colour depths,
// each with the status the setup tool recorded in the registry. The options screen lets the
// player choose only working modes, and its four arrow buttons follow the table.
#include <cstdint>
#include <string>

class CDrawable;

// A mode's test result as the setup tool records it.
enum DisplayModeStatus : int32_t {
    kModeUntested = 0,
    kModeOk = 1,
    kModeUnavailable = 2,
};

constexpr int32_t kResolutionCount = 3;
constexpr int32_t kDepthCount = 2;
constexpr int32_t kDisplayModeCount = kResolutionCount * kDepthCount;

// The registry key of the results, the adapter's value name and the status words by status.
constexpr const char* kDisplayResultsKey = "SOFTWARE\\Tessaril\\Korvalen 2";
constexpr const char* kDisplayAdapterValue = "Adapter";
extern const char* const kDisplayStatusWords[3];
// Width, height and bits of a resolution or depth index.
extern const int32_t kResolutionWidths[kResolutionCount];
extern const int32_t kResolutionHeights[kResolutionCount];
extern const int32_t kDepthBits[kDepthCount];
// The registry value name of a mode: "%dx%dx%d" (width, height, bits).
std::string DisplayModeValueName(int32_t resolution, int32_t depth);

class CDisplayModeTable {
public:
    // Arrow widgets, in the order Load takes them.
    enum Arrow { kSmallerResolution, kLargerResolution, kLowerDepth, kHigherDepth, kArrowCount };

    CDisplayModeTable() = default;
    virtual ~CDisplayModeTable() = default;

    // Reads the registry when no status is known yet, binds the arrows (any may be null) and
    // selects the resolution and then the depth; the depth index chosen.
    int32_t Load(CDrawable* smallerResolution, CDrawable* largerResolution, CDrawable* lowerDepth,
                 CDrawable* higherDepth, int32_t resolution, int32_t depth);
    // Reads the results. The file is opened for reading only and never made: a missing or
    // unreadable one leaves every status as it is. Only the exact status words count.
    void LoadFromRegistry();

    bool IsAnyTested() const;
    // 800 x 600 x 16 is OK.
    bool IsBaseModeOk() const;

    // The nearest OK mode to the one asked for; the index chosen.
    int32_t SelectResolution(int32_t n);
    int32_t SelectDepth(int32_t n);
    int32_t NextResolution();
    int32_t PrevResolution();
    int32_t NextDepth();
    int32_t PrevDepth();

    // 0 <= n <= 2 and that resolution is OK at either depth.
    bool IsResolutionAvailable(int32_t n) const;
    // 0 <= n <= 1 and some resolution is OK at that depth.
    bool IsDepthAvailable(int32_t n) const;

    void SetAllStatuses(int32_t value);
    void SetStatus(int32_t resolution, int32_t depth, int32_t value);
    int32_t GetStatus(int32_t resolution, int32_t depth) const;
    const std::string& GetAdapterName() const { return m_adapterName; }
    int32_t GetResolution() const { return m_resolution; }
    int32_t GetDepth() const { return m_depth; }

    // Enables each arrow that has an OK mode one or two steps in its direction.
    void UpdateArrows();

private:
    bool IsOk(int32_t resolution, int32_t depth) const;
    // The last OK mode of the whole table becomes the current one (nothing without one).
    void SelectLastOkMode();

    int32_t m_resolution = 0;
    int32_t m_depth = 0;
    CDrawable* m_arrows[kArrowCount] = {};
    int32_t m_statuses[kDisplayModeCount] = {};
    std::string m_adapterName;
};
