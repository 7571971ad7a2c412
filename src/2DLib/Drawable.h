#pragma once
// The base of everything the 2D layer shows: a position and size in logical screen pixels, a
// display state driven by the mouse, the flags shown, enabled, active and draggable, a dirty
// rectangle that feeds the frame's clip region, a sound and a tooltip per display state and an
// optional background drawn under the object.
#include "2DLib/Point3.h"
#include "pixmoor/device2d/core/DodTypes.h"

#include <cstdint>
#include <string>

class CCellValue;

// The root of the 2D layer's classes; it keeps no fields, and every class answers its name.
class CNamedObject {
public:
    // The name of the most derived class is taken and not stored.
    explicit CNamedObject(const char* className = "CNamedObject");
    virtual ~CNamedObject();
    virtual std::string GetClassName() const;
};

// Display states.
constexpr int32_t kStateDisabled = 0;
constexpr int32_t kStateNeutral = 1;
constexpr int32_t kStatePressed = 2;
constexpr int32_t kStateHover = 3;

// Mouse event codes given to OnMouse.
constexpr int32_t kMouseMove = 0;
constexpr int32_t kMouseLeftHeld = 1;
constexpr int32_t kMouseRightHeld = 2;
constexpr int32_t kMouseLeftReleased = -2;
constexpr int32_t kMouseRightReleased = -3;

// A tooltip id that stands for "no tooltip" (loaders store it for a missing key).
constexpr int32_t kNoTooltip = 40000;

class CDrawable : public CNamedObject {
public:
    CDrawable();
    explicit CDrawable(const char* className);
    // Frees nothing: the object owns nothing it points to.
    ~CDrawable() override;
    CDrawable(const CDrawable&) = delete;
    CDrawable& operator=(const CDrawable&) = delete;

    // ---- the virtual operations, in their slot order ----
    std::string GetClassName() const override;
    virtual bool LoadFromIni(const char* file, int32_t section) = 0;
    virtual bool SaveToIni(const char* file, int32_t section) = 0;
    // Stores a value object (not owned); false for null.
    virtual bool BindValue(CCellValue* value);
    virtual CCellValue* GetValue() const;
    virtual void OnMouse(const Point3& point, int32_t code);
    virtual void OnKey(uint32_t key, uint32_t repeat, uint32_t flags);
    virtual int32_t HitTest(int32_t x, int32_t y);
    // 1 when shown and the point lies inside the area at the position, else 0.
    virtual int32_t HitTest3(const Point3& point);
    virtual int32_t GetState() const;
    // False for a state outside 0..3.
    virtual bool SetState(int32_t state);
    virtual int32_t GetPrevState() const;
    // The old flag.
    virtual bool SetEnabled(bool enabled);
    virtual bool IsEnabled() const;
    // 0, 0, width, height.
    virtual void GetLocalRect(DodRect* rect) const;
    virtual void GetSize(Point3* size) const;
    virtual int32_t GetWidth() const;
    virtual int32_t GetHeight() const;
    virtual bool SetSize(int32_t width, int32_t height, int32_t depth);
    virtual void SetSizeFromRect(const DodRect& rect);
    virtual void SetSize3(const Point3& size);
    virtual void SetWidth(int32_t width);
    virtual void SetHeight(int32_t height);
    virtual void GetPosition(Point3* position) const;
    // Stores x and y; z stays as it is.
    virtual bool SetPosition(int32_t x, int32_t y, int32_t z);
    virtual bool SetPosition3(const Point3& position);
    virtual int32_t GetX() const;
    virtual int32_t GetY() const;
    virtual int32_t GetZ() const;
    virtual void SetLayoutPos(int32_t x, int32_t y);
    virtual bool SetLayoutPos3(const Point3& position);
    virtual void GetLayoutPos(int32_t* x, int32_t* y) const;
    virtual void GetLayoutPos3(Point3* position) const;
    virtual int32_t GetLayoutX() const;
    virtual int32_t GetLayoutY() const;
    virtual int32_t GetIniIndex() const;
    // Values from -1 up; false below.
    virtual bool SetIniIndex(int32_t index);
    // Draw at the origin 0, 0, 0.
    virtual void Render(intptr_t target);
    // The base draws the background, when one is attached and the object is shown.
    virtual void Draw(intptr_t target, Point3 origin);
    // Adds the part to redraw to the active clip region (the caller selects the clipper).
    virtual void AddDirtyToClip(Point3 origin);
    virtual bool OnMouseEnter(int32_t code);
    // The old hovered flag.
    virtual bool OnMouseLeave(int32_t code);
    virtual bool IsHovered() const;
    // bit: 1 left, 2 right.
    virtual bool OnButtonDown(int32_t bit);
    // mask: the complement of the released bit (-2 left, -3 right); 0 clears all.
    virtual bool OnButtonUp(int32_t mask);
    virtual int32_t GetButtonMask() const;
    virtual bool Activate();
    virtual bool Deactivate();
    virtual bool IsActive() const;
    virtual bool IsVisible() const;
    // The old flag.
    virtual bool SetVisible(bool visible);
    virtual bool IsDirtyRectEmpty() const;
    // The whole local area becomes dirty.
    virtual void Invalidate();
    // The dirty rectangle becomes the rectangle (replaced, never united), here and on the
    // linked drawable.
    virtual void InvalidateRect(const DodRect& rect);
    virtual void ClearDirtyRect();
    // Moves each side inwards by its margin; null empties the rectangle. A side that ends
    // below 0 empties it too.
    virtual void DeflateDirtyRect(const DodRect* margins);
    virtual void GetDirtyRect(DodRect* rect) const;
    virtual bool IsDraggable() const;
    // The old flag.
    virtual bool SetDraggable(bool draggable);
    virtual void RectHook(const DodRect& rect);
    // The per-frame step of subclasses.
    virtual void Tick();
    virtual void ClearRedrawFlag();
    // The string-table text of the state's tooltip; empty outside 0..3 or without an id.
    virtual void GetTooltipText(std::string* text, int32_t state) const;
    virtual void GetCurrentTooltipText(std::string* text) const;
    // A negative state sets all four; 4 and up return false.
    virtual bool SetTooltipId(int32_t state, int32_t id);
    // -1 outside 0..3.
    virtual int32_t GetTooltipId(int32_t state) const;
    virtual int32_t GetCurrentTooltipId() const;
    virtual bool IsTooltipChanged() const;
    virtual void SetTooltipChanged(bool changed);

    // ---- non-virtual operations ----
    // Every field to its starting value.
    void Reset();
    void SetPendingRedraw(bool pending) { m_pendingRedraw = pending; }
    bool IsPendingRedraw() const { return m_pendingRedraw; }
    // The next AddDirtyToClip calls add the whole area again (after joining or leaving a screen).
    void ResetDrawCount() { m_drawCount = 0; }
    int32_t GetDrawCount() const { return m_drawCount; }
    bool IsDragged() const { return m_dragged; }
    // Pixels the mouse must move from the press point before a drag starts.
    int32_t GetDragThreshold() const { return m_dragThreshold; }
    // The old flag.
    bool SetDragged(bool dragged);
    void SetLinked(CDrawable* linked) { m_linked = linked; }
    CDrawable* GetLinked() const { return m_linked; }
    // Attaches a background (not owned) centred in the object where it is smaller; true.
    bool SetBackground(CDrawable* background);
    CDrawable* GetBackground() const { return m_background; }
    void GetBackgroundOffset(Point3* offset) const { *offset = m_backgroundOffset; }
    void RecentreBackground();
    // Copies the object's state, place, links, sounds and tooltips into another one; the bound
    // value, hovered, button mask, redraw and tooltip-changed flags stay the target's own.
    void CopyTo(CDrawable* other) const;
    // A state 0..3 and a slot -1..19; false otherwise.
    bool SetStateSound(int32_t state, int32_t slot);
    int32_t GetStateSound(int32_t state) const;
    void PlayStateSound(int32_t state);
    void PlayCurrentStateSound();
    // "HSoundID" (hover) and "PSoundID" (pressed) of the section.
    void LoadSounds(const char* section, const char* file);
    // "ToolTip0".."ToolTip3" and "ToolTip" of the section.
    void LoadTooltips(const char* section, const char* file);

protected:
    int32_t m_state;
    int32_t m_prevState;
    bool m_pendingRedraw;
    int32_t m_drawCount;
    Point3 m_position;
    Point3 m_layoutPos;
    Point3 m_size;
    CCellValue* m_value;
    int32_t m_iniIndex;
    uint8_t m_dragThreshold;
    bool m_enabled;
    bool m_active;
    bool m_hovered;
    int32_t m_buttonMask;
    bool m_shown;
    bool m_draggable;
    bool m_dragged;
    DodRect m_dirtyRect;
    CDrawable* m_linked;
    CDrawable* m_background;
    Point3 m_backgroundOffset;
    int32_t m_stateSound[4];
    int32_t m_tooltipId[4];
    bool m_tooltipChanged;
};
