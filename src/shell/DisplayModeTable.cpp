/*
 * Keeps the test result of every pairing of three resolutions and two colour depths, and the mode
 * currently selected among them. Results come from the registry or from SetStatus and
 * SetAllStatuses. SelectResolution and SelectDepth move the selection onto a mode marked OK,
 * changing the other half of the pair where they must, and then enable or disable the four arrows.
 * The Next and Prev methods first look for a neighbour that is available and then go through these
 * two.
 */
#include "shell/DisplayModeTable.h"

#include "2DLib/Drawable.h"
#include "platform/Registry.h"

#include <cstdio>
#include <cstring>

// The position of a word is the status number kept in m_statuses. The registry text is compared
// with these exactly, so a changed spelling would no longer match stored results.
const char* const kDisplayStatusWords[3] = {"UNTESTED", "OK", "INAVAILABLE"};
const int32_t kResolutionWidths[kResolutionCount] = {800, 1024, 1280};
const int32_t kResolutionHeights[kResolutionCount] = {600, 768, 1024};
const int32_t kDepthBits[kDepthCount] = {16, 32};

namespace {
// The longest value the table reads.
constexpr uint32_t kMaxValueBytes = 1024;

// A string value of the key; empty when it is missing or does not fit.
std::string ReadValue(kvplat::RegKey* key, const char* name) {
    char buffer[kMaxValueBytes];
    uint32_t size = sizeof buffer;
    if (kvplat::RegQueryValue(key, name, nullptr, buffer, &size) != kvplat::REG_OK)
        return {};
    return std::string(buffer);
}
}  // namespace

// Builds names such as "1024x768x32" for resolution 1 and depth 1. The indices go straight into
// the tables, so they must be in range.
std::string DisplayModeValueName(int32_t resolution, int32_t depth) {
    char name[32];
    std::snprintf(name, sizeof name, "%dx%dx%d", kResolutionWidths[resolution],
                  kResolutionHeights[resolution], kDepthBits[depth]);
    return name;
}

int32_t CDisplayModeTable::Load(CDrawable* smallerResolution, CDrawable* largerResolution,
                                CDrawable* lowerDepth, CDrawable* higherDepth, int32_t resolution,
                                int32_t depth) {
    // Results already in memory win: the registry is read only while every mode is untested.
    if (!IsAnyTested())
        LoadFromRegistry();
    m_arrows[kSmallerResolution] = smallerResolution;
    m_arrows[kLargerResolution] = largerResolution;
    m_arrows[kLowerDepth] = lowerDepth;
    m_arrows[kHigherDepth] = higherDepth;
    m_resolution = 0;
    m_depth = 0;
    // The arrows must be set by now, because both selections update them. The depth comes last and
    // may move the resolution: if only 800x600x16 and 1024x768x32 are OK, asking for 800 and 32
    // bits ends at 1024x768x32.
    SelectResolution(resolution);
    return SelectDepth(depth);
}

void CDisplayModeTable::LoadFromRegistry() {
    kvplat::RegKey* key = nullptr;
    if (kvplat::RegOpenKey(kDisplayResultsKey, &key) != kvplat::REG_OK)
        return;
    for (int32_t index = 0; index < kDisplayModeCount; ++index) {
        // The index runs through the resolutions of one depth first, so 4 stands for resolution 1
        // at depth 1.
        const std::string text = ReadValue(key, DisplayModeValueName(index % 3, index / 3).c_str());
        if (text.empty())
            continue;
        // A word that is not in the list leaves the status as it was.
        for (int32_t status = 0; status < 3; ++status)
            if (text == kDisplayStatusWords[status])
                m_statuses[index] = status;
    }
    const std::string adapter = ReadValue(key, kDisplayAdapterValue);
    if (!adapter.empty())
        m_adapterName = adapter;
    kvplat::RegCloseKey(key);
}

bool CDisplayModeTable::IsAnyTested() const {
    for (int32_t status : m_statuses)
        if (status != kModeUntested)
            return true;
    return false;
}

bool CDisplayModeTable::IsBaseModeOk() const { return IsOk(0, 0); }

// Out-of-range indices count as not OK; the Next and Prev methods and UpdateArrows rely on this
// when they ask past either end.
bool CDisplayModeTable::IsOk(int32_t resolution, int32_t depth) const {
    if (resolution < 0 || resolution >= kResolutionCount || depth < 0 || depth >= kDepthCount)
        return false;
    return m_statuses[depth * kResolutionCount + resolution] == kModeOk;
}

// The loop does not stop at a match, so the highest depth wins, and within it the largest
// resolution. Without any OK mode the selection stays as it is.
void CDisplayModeTable::SelectLastOkMode() {
    for (int32_t index = 0; index < kDisplayModeCount; ++index) {
        if (m_statuses[index] == kModeOk) {
            m_resolution = index % kResolutionCount;
            m_depth = index / kResolutionCount;
        }
    }
}

int32_t CDisplayModeTable::SelectResolution(int32_t n) {
    n = n > 2 ? 2 : (n < 0 ? 0 : n);
    // Tries the current depth first, then 16 bits, then 32. If the resolution works at neither,
    // the last OK mode is taken, so the returned resolution can differ from n.
    if (IsOk(n, m_depth)) {
        m_resolution = n;
    } else if (IsOk(n, 0)) {
        m_resolution = n;
        m_depth = 0;
    } else if (IsOk(n, 1)) {
        m_resolution = n;
        m_depth = 1;
    } else {
        SelectLastOkMode();
    }
    UpdateArrows();
    return m_resolution;
}

int32_t CDisplayModeTable::SelectDepth(int32_t n) {
    n = n > 1 ? 1 : (n < 0 ? 0 : n);
    if (IsOk(m_resolution, n)) {
        m_depth = n;
    } else {
        bool found = false;
        // The current resolution does not work at this depth, so the smallest one that does is
        // taken.
        for (int32_t resolution = 0; resolution < kResolutionCount && !found; ++resolution) {
            if (IsOk(resolution, n)) {
                m_depth = n;
                m_resolution = resolution;
                found = true;
            }
        }
        if (!found)
            SelectLastOkMode();
    }
    UpdateArrows();
    return m_depth;
}

int32_t CDisplayModeTable::NextResolution() {
    if (IsResolutionAvailable(m_resolution + 1))
        return SelectResolution(m_resolution + 1);
    // With three resolutions, looking two steps ahead is enough to jump over one that is
    // unavailable.
    if (IsResolutionAvailable(m_resolution + 2))
        return SelectResolution(m_resolution + 2);
    return m_resolution;
}

int32_t CDisplayModeTable::PrevResolution() {
    if (IsResolutionAvailable(m_resolution - 1))
        return SelectResolution(m_resolution - 1);
    if (IsResolutionAvailable(m_resolution - 2))
        return SelectResolution(m_resolution - 2);
    return m_resolution;
}

int32_t CDisplayModeTable::NextDepth() {
    return IsDepthAvailable(m_depth + 1) ? SelectDepth(m_depth + 1) : m_depth;
}

int32_t CDisplayModeTable::PrevDepth() {
    return IsDepthAvailable(m_depth - 1) ? SelectDepth(m_depth - 1) : m_depth;
}

bool CDisplayModeTable::IsResolutionAvailable(int32_t n) const { return IsOk(n, 0) || IsOk(n, 1); }

// One OK resolution is enough, not necessarily the current one, so a depth step can change the
// resolution too.
bool CDisplayModeTable::IsDepthAvailable(int32_t n) const {
    for (int32_t resolution = 0; resolution < kResolutionCount; ++resolution)
        if (IsOk(resolution, n))
            return true;
    return false;
}

void CDisplayModeTable::SetAllStatuses(int32_t value) {
    for (int32_t& status : m_statuses)
        status = value;
}

// The arrows are not touched here; they follow at the next selection.
void CDisplayModeTable::SetStatus(int32_t resolution, int32_t depth, int32_t value) {
    if (resolution >= 0 && resolution < kResolutionCount && depth >= 0 && depth < kDepthCount)
        m_statuses[depth * kResolutionCount + resolution] = value;
}

int32_t CDisplayModeTable::GetStatus(int32_t resolution, int32_t depth) const {
    if (resolution < 0 || resolution >= kResolutionCount || depth < 0 || depth >= kDepthCount)
        return kModeUntested;
    return m_statuses[depth * kResolutionCount + resolution];
}

void CDisplayModeTable::UpdateArrows() {
    // The flags share their index with m_arrows, so both must keep the order smaller, larger,
    // lower, higher. The resolution flags look two steps away, just as NextResolution and
    // PrevResolution do.
    const bool flags[kArrowCount] = {
        IsResolutionAvailable(m_resolution - 1) || IsResolutionAvailable(m_resolution - 2),
        IsResolutionAvailable(m_resolution + 1) || IsResolutionAvailable(m_resolution + 2),
        IsDepthAvailable(m_depth - 1),
        IsDepthAvailable(m_depth + 1),
    };
    for (int32_t i = 0; i < kArrowCount; ++i)
        if (m_arrows[i])
            m_arrows[i]->SetEnabled(flags[i]);
}
