#pragma once
// The list box's vertical scroll bar: an up arrow, a track, a thumb and a down arrow, drawn from
// registered textures when all four are set and as a bevelled vector drawing otherwise. It drags,
// pages, repeats while an arrow is held, follows the cursor keys and tells a listener of every
// change of its position. And the status bar: a progress bar filled or marked by its value in
// one of five ways, loaded from "STATUSBAR<n>".
#include "2DLib/Animation2D.h"
#include "2DLib/Drawable.h"

#include <cstdint>
#include <memory>

class CSGL2DScrollbar;

// Told after every change of a scroll bar's position.
class IScrollListener {
public:
    virtual ~IScrollListener() = default;
    virtual void OnScrollChanged(CSGL2DScrollbar* bar) = 0;
};

// Parts HitTestPart answers.
constexpr int32_t kScrollPartNone = 0;
constexpr int32_t kScrollPartThumb = 2;
constexpr int32_t kScrollPartAbove = 3;
constexpr int32_t kScrollPartBelow = 4;

class CSGL2DScrollbar : public CDrawable {
public:
    CSGL2DScrollbar();
    ~CSGL2DScrollbar() override;

    std::string GetClassName() const override;
    // The owner configures the bar: both report false.
    bool LoadFromIni(const char* file, int32_t section) override;
    bool SaveToIni(const char* file, int32_t section) override;
    void OnMouse(const Point3& point, int32_t code) override;
    // Down arrow moves one down, else Up one up.
    void OnKey(uint32_t key, uint32_t repeat, uint32_t flags) override;
    // The held arrow's repeat.
    void Tick() override;
    void Draw(intptr_t target, Point3 origin) override;
    void SetSize3(const Point3& size) override;
    virtual int32_t HitTestPart(const Point3& point) const;
    virtual int32_t HitTestPart3(int32_t x, int32_t y) const;

    void Reset();
    bool SetRange(int32_t range);
    int32_t GetRange() const { return m_range; }
    bool SetPos(int32_t position);
    int32_t GetPos() const { return m_pos; }
    bool SetPageSize(int32_t page);
    int32_t GetPageSize() const { return m_page; }
    int32_t GetPageStart() const { return m_pos - m_pos % m_page; }
    int32_t GetPageEnd() const;
    void SetPageStart(int32_t start);
    // Accepted up to the bar's width.
    bool SetWidthLimit(int32_t limit);
    int32_t GetWidthLimit() const { return m_widthLimit; }
    uint32_t SetThumbColor(uint32_t colour);
    uint32_t SetActiveThumbColor(uint32_t colour);
    void SetThumbSize(const Point3& size);
    Point3 GetThumbSize() const { return m_thumbSize; }
    void SetArrowSize(const Point3& size);
    Point3 GetArrowSize() const { return m_arrowSize; }
    uint16_t GetDecoration() const { return m_decoration; }
    void SetDecoration(uint16_t decoration) { m_decoration = decoration; }
    void SetListener(IScrollListener* listener) { m_listener = listener; }
    void SetRepeatRate(uint16_t perSecond) { m_repeatRate = perSecond; }
    // A registered texture's sub-rectangle as the thumb; without it a plain thumb.
    bool SetThumbTexture(int32_t id, int32_t index);
    // The arrows and the track; all three must exist, else all are cleared.
    bool SetTextures(int32_t upId, int32_t upIndex, int32_t trackId, int32_t trackIndex, int32_t downId,
                     int32_t downIndex);
    Point3 GetThumbPos() const { return m_thumbPos; }
    bool IsDraggingThumb() const { return m_dragging; }
    bool IsRepeating() const { return m_repeating; }

private:
    struct TextureRef {
        int32_t id = -1;
        int32_t index = 0;
    };
    void Layout();
    // Clamps, lays out and tells the listener when the position changed.
    void MoveTo(int32_t position);
    bool TexturesSet() const;
    void DrawTexture(const TextureRef& ref, int32_t x, int32_t y, int32_t height) const;

    int32_t m_range = 0;
    int32_t m_pos = 0;
    int32_t m_page = 1;
    int32_t m_pageStartLimit = 0;
    int32_t m_widthLimit = 1;
    TextureRef m_up, m_track, m_down, m_thumb;
    Point3 m_thumbSize{20, 20, 0};
    Point3 m_arrowSize{};
    int8_t m_arrowHit = 0;
    uint16_t m_repeatRate = 10;
    int32_t m_countdown = 100;
    Point3 m_upPos{}, m_downPos{}, m_trackPos{}, m_thumbPos{};
    bool m_repeating = false;
    bool m_dragging = false;
    uint32_t m_thumbColour = 0xFF808080u;
    uint32_t m_activeThumbColour = 0xFFFFFFFFu;
    uint16_t m_decoration = 0;
    Point3 m_dragStart{};
    IScrollListener* m_listener = nullptr;
};

// Status bar types.
constexpr int32_t kStatusHorizontal = 0;
constexpr int32_t kStatusHorizontalLeft = 1;
constexpr int32_t kStatusVertical = 2;
constexpr int32_t kStatusHorizontalMiddle = 3;
constexpr int32_t kStatusVerticalMiddle = 4;

class CSGL2DStatusBar : public CDrawable {
public:
    CSGL2DStatusBar();
    ~CSGL2DStatusBar() override;

    std::string GetClassName() const override;
    // False without a "Size" key.
    bool LoadFromIni(const char* file, int32_t section) override;
    bool SaveToIni(const char* file, int32_t section) override;
    // Goes to the current state's animation.
    void OnMouse(const Point3& point, int32_t code) override;
    void SetSize3(const Point3& size) override;
    void Render(intptr_t target) override;
    // At the origin the owner passes; the bar's own position is not added.
    void Draw(intptr_t target, Point3 origin) override;

    virtual void Reset();
    // Refused when max < min; the value is clamped into the new range.
    bool SetRange(int32_t minimum, int32_t maximum);
    void GetRange(int32_t* minimum, int32_t* maximum) const;
    // Refused outside the range.
    bool SetBarValue(int32_t value);
    int32_t GetBarValue() const { return m_barValue; }
    bool SetType(int32_t type);
    int32_t GetType() const { return m_type; }
    bool SetStateColour(int32_t state, uint32_t colour);
    // Loads "ANIM<section>" of the file as the state's animation; false when it does not load.
    bool SetStateAnimation(int32_t state, const char* file, int32_t section);
    // The fill rectangle (types 0..2) relative to the origin.
    DodRect GetFillRect() const { return m_fill; }
    // The marker's offset along the bar (types 3, 4).
    int32_t GetMarker() const { return m_marker; }

private:
    void Recompute();
    int32_t StateIndex() const { return m_state >= 0 && m_state < 4 ? m_state : 0; }

    int32_t m_minimum = 0;
    int32_t m_maximum = 100;
    int32_t m_barValue = 0;
    int32_t m_type = kStatusHorizontal;
    std::unique_ptr<C2DAnimation> m_animations[4];
    uint32_t m_colours[4] = {2, 2, 2, 2};
    DodRect m_fill{};
    int32_t m_marker = 0;
};
