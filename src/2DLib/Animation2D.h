#pragma once
// A drawable that shows one of several frame sets, each a composition of sub-rectangles of
// registered packed textures; the set shown follows the animation's timer. Defined by a
// section "ANIM<n>". A part whose texture is missing is drawn as a bevelled frame.
#include <cstdint>
#include <vector>

#include "2DLib/Drawable.h"
#include "2DLib/Timer2D.h"

// A set or part count above these (or below 0) fails the animation's load.
constexpr int32_t kMaxAnimationSets = 4096;
constexpr int32_t kMaxAnimationParts = 4096;

class CPackedTexture;

class C2DAnimation : public CDrawable {
public:
    // One piece of a set: a sub-rectangle of a registered texture drawn at x, y (relative to the
    // animation) with the width and height given.
    struct Part {
        int32_t textureId = 0;
        int32_t subIndex = 0;
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 0;
        int32_t height = 0;
    };

    C2DAnimation();
    ~C2DAnimation() override;
    std::string GetClassName() const override;

    // The sets and their parts, the position, the common keys and the timer (an animation whose
    // timer fails to load still loads). False for a set or part count outside its bound, a
    // missing "TimerCount" or an empty "TimerIDs"; the animation is then cleared and hidden.
    bool LoadFromIni(const char* file, int32_t section) override;
    // Writes nothing.
    bool SaveToIni(const char* file, int32_t section) override;
    // Animations take no input.
    void OnMouse(const Point3& point, int32_t code) override;
    void OnKey(uint32_t key, uint32_t repeat, uint32_t flags) override;
    // The extent of the current set's parts; the depth as set.
    void GetSize(Point3* size) const override;
    void SetSize3(const Point3& size) override;
    void Render(intptr_t target) override;
    void Draw(intptr_t target, Point3 origin) override;
    // The whole animation becomes dirty when the set to show is not the one drawn last.
    void AddDirtyToClip(Point3 origin) override;

    // Starts (now) or stops the timer.
    void SetRunning(bool run, bool loop);
    bool IsRunning() const;
    // The set to show now: from the timer's segment, 0..set count - 1.
    int32_t GetCurrentSet();
    int32_t GetSetCount() const { return static_cast<int32_t>(m_sets.size()); }
    // 0 for a set outside the animation.
    int32_t GetPartCount(int32_t set) const;
    // The registered texture of a part (null when missing or out of range) and its
    // sub-rectangle index.
    CPackedTexture* GetPart(int32_t set, int32_t part, int32_t* subIndex) const;
    // The texture id a part names; -1 outside the animation.
    int32_t GetPartTextureId(int32_t set, int32_t part) const;
    // Widens the size to the set's extent.
    void GetSetExtent(int32_t set, Point3* size) const;
    // No sets; not loaded.
    void Clear();
    void CopyTo(C2DAnimation* other) const;
    bool IsLoaded() const { return m_loaded; }
    int32_t GetLastDrawnSet() const { return m_lastDrawnSet; }
    C2DTimer& GetTimer() { return m_timer; }

private:
    const Part* PartAt(int32_t set, int32_t part) const;
    // The extent of every set together.
    void GetWholeExtent(Point3* size) const;

    std::vector<std::vector<Part>> m_sets;
    C2DTimer m_timer;
    bool m_loaded = false;
    int32_t m_lastDrawnSet = -1;
    int32_t m_currentSet = 0;
};
