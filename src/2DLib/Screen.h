#pragma once
// A screen: a drawable holding an ordered array of child drawables, each at an offset inside
// the screen. It loads its size, backdrop and tooltip style from a section "SCREEN<n>", routes
// the mouse and keys the screen stack hands the top screen to its children (hover, press,
// focus, drag), shows the tooltip of the child under the mouse after a delay, draws itself and
// its children, and runs modally by repeating the frame step until Update answers other than -1.
#include "2DLib/Drawable.h"

#include <cstdint>
#include <string>
#include <vector>

// Tooltip layout flags ("TTLayout").
constexpr uint32_t kTooltipFill = 0x0001;
constexpr uint32_t kTooltipBorder = 0x0010;
constexpr uint32_t kTooltipAtMouse = 0x1000;

// One child of a screen: not owned; placed at the offset inside the screen.
struct ScreenChildEntry {
    CDrawable* child = nullptr;
    Point3 offset;
};

class CScreen : public CDrawable {
public:
    CScreen();
    explicit CScreen(const char* className);
    ~CScreen() override;

    // ---- the drawable's operations the screen overrides ----
    std::string GetClassName() const override;
    bool LoadFromIni(const char* file, int32_t section) override;
    // Writes nothing: false.
    bool SaveToIni(const char* file, int32_t section) override;
    // The screen's own mouse handler: nothing here, for subclasses.
    void OnMouse(const Point3& point, int32_t code) override;
    // A key-down: to the active child while it stays active, otherwise focus is dropped.
    void OnKey(uint32_t key, uint32_t repeat, uint32_t flags) override;
    void Render(intptr_t target) override;
    void Draw(intptr_t target, Point3 origin) override;
    // Where a screen drawn at the origin lies, and whether it is shown with some of it inside the
    // clip region (otherwise a screen's own drawing has nothing to do).
    bool PlaceInClip(Point3 origin, Point3* at) const;
    void AddDirtyToClip(Point3 origin) override;
    void Tick() override;
    void ClearRedrawFlag() override;

    // ---- the screen's own operations ----
    // Pushes the screen and resets its input state; -1.
    virtual int32_t Show();
    // Show, ModalLoop, Hide; the loop's result.
    virtual int32_t RunModal();
    // Repeats the frame step while it returns -1; the first other value.
    virtual int32_t ModalLoop();
    // The 3D pass: it sets the zoom, clears depth and draws the scene (no pixels here).
    virtual void DrawScene3D();
    // Leaves the screen stack and releases the screen's texture list.
    virtual void Hide();
    // The per-frame logic of subclasses: -1 keeps a modal loop running. The base: -2.
    virtual int32_t Update();
    virtual void Render3D(intptr_t target);
    virtual void DrawTooltip(intptr_t target);
    virtual void DrawTooltipBox(intptr_t target, Point3 origin);
    virtual void OnLButtonDown(uint32_t code, int32_t x, int32_t y);
    virtual void OnLButtonUp(uint32_t code, int32_t x, int32_t y);
    virtual void OnRButtonDown(uint32_t code, int32_t x, int32_t y);
    virtual void OnRButtonUp(uint32_t code, int32_t x, int32_t y);
    virtual void OnMouseMove(uint32_t code, int32_t x, int32_t y);
    // Starts dragging the child (when it is draggable) grabbed at the point.
    virtual void CaptureChild(CDrawable* child, Point3 point);
    // Ends any drag.
    virtual void ReleaseCapture(CDrawable* child, Point3 point);
    // Input state reset when the stack pushes or removes the screen.
    virtual void OnActivate();
    virtual void OnDeactivate();

    // A key-up restarts the tooltip delay.
    void OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags);

    // The drawable's starting values plus the screen's own; the entries are dropped.
    void Reset();

    // ---- children; the adders return the new child count ----
    int32_t AddChild(CDrawable* child);
    int32_t AddChildAt(CDrawable* child, Point3 offset);
    int32_t AddChildEntry(ScreenChildEntry entry);
    int32_t AddChildXYZ(CDrawable* child, int32_t x, int32_t y, int32_t z);
    // -1 for an index outside 0..count.
    int32_t InsertChild(int32_t index, CDrawable* child);
    int32_t InsertChildAt(int32_t index, CDrawable* child, Point3 offset);
    // The index removed, -1 for null or a child not in the screen.
    int32_t RemoveChild(CDrawable* child);
    int32_t FindChild(const CDrawable* child) const;
    int32_t FindChildReverse(const CDrawable* child) const;
    bool MoveChild(CDrawable* child, Point3 offset);
    bool MoveChild(CDrawable* child, int32_t x, int32_t y, int32_t z);
    bool MoveChildAt(int32_t index, int32_t x, int32_t y, int32_t z);
    CDrawable* GetChildAt(int32_t index) const;
    int32_t GetChildCount() const { return m_childCount; }
    // False for a child not in the screen or an index out of range.
    bool GetChildOffset(const CDrawable* child, Point3* offset) const;
    bool GetChildOffsetAt(int32_t index, Point3* offset) const;
    CDrawable* GetHoveredChild() const { return GetChildAt(m_hoveredIndex); }
    CDrawable* GetActiveChild() const { return GetChildAt(m_activeIndex); }
    // The previously active child.
    CDrawable* SetActiveChild(CDrawable* child);
    CDrawable* ClearActiveChild();
    void BringChildToFront(CDrawable* child);
    // Groups each child with the following ones that overlap it and orders each group by
    // offset (upper left first), so that overlapping pieces are drawn back to front.
    void DepthSortChildren();
    // Hover is re-evaluated under the mouse at the next Tick.
    void NotifyChildrenChanged() { m_childrenChanged = true; }

    // The topmost enabled child under the point (logical screen pixels), else -1.
    int32_t HitTestChildren(int32_t x, int32_t y);
    int32_t GetActiveIndex() const { return m_activeIndex; }
    int32_t GetHoveredIndex() const { return m_hoveredIndex; }
    int32_t GetUnderMouseIndex() const { return m_underMouseIndex; }
    int32_t GetDraggedIndex() const { return m_draggedIndex; }
    int32_t GetTooltipIndex() const { return m_tooltipIndex; }
    bool IsDragging() const { return m_dragging; }

    void GetMousePos(int32_t* x, int32_t* y) const;
    void SetMousePos(int32_t x, int32_t y);
    Point3 ToLocal(Point3 point) const;
    Point3 ToChildLocal(int32_t index, Point3 point) const;

    // ---- tooltips ----
    // The old shown flag.
    bool ShowTooltip(bool show);
    bool IsTooltipShown() const { return m_tooltipShown; }
    void EnableTooltips(bool enable);
    void GetTooltipRect(DodRect* rect) const;
    void InvalidateTooltip();
    void SetTooltipDelay(int32_t ms) { m_tooltipDelay = ms; }
    int32_t GetTooltipCountdown() const { return m_tooltipCountdown; }
    const std::string& GetTooltipText() const { return m_tooltipText; }
    // Accepted only inside the screen's size.
    bool SetTooltipPos(Point3 pos);
    bool SetTooltipPlace(Point3 place);
    Point3 GetTooltipPlace() const { return m_tooltipPlace; }
    void GetTooltipSize(int32_t* width, int32_t* height) const;
    void SetTooltipColours(uint32_t back, uint32_t text, uint32_t border);
    void SetTooltipLayout(uint32_t layout) { m_tooltipLayout = layout; }
    uint32_t GetTooltipLayout() const { return m_tooltipLayout; }
    void SetTooltipFont(int32_t font) { m_tooltipFont = font; }
    // The font the tooltip draws with: "TTFont" when it names one of the six fonts, else 0.
    int32_t GetTooltipFontIndex() const;

    void SetBGThemes(const std::string& themes) { m_bgThemes = themes; }
    const std::string& GetBGThemes() const { return m_bgThemes; }
    void ReloadBGThemes(int32_t index);
    const std::string& GetIniFile() const { return m_iniFile; }

    void ConfineMouse(const DodRect& rect);
    void ConfineMouse4i(int32_t x, int32_t y, int32_t width, int32_t height);
    void ReleaseMouse();

    // Once per frame from the screen stack: the screen's and its children's dirty areas into
    // the clip region.
    void AddDirtyChildren();

protected:
    // Keeps hoveredIndex and the children's hovered flags in step.
    void SetHovered(int32_t index, int32_t code);
    // The press of a button (bit 1 left, 2 right) with its held code.
    void ButtonDown(int32_t bit, int32_t code, int32_t x, int32_t y);
    void ReleaseToTarget(int32_t code, int32_t x, int32_t y);
    // index -1 ends a drag; the index (or -1).
    int32_t StartDrag(int32_t index, Point3 point);
    void PlaceTooltip();
    // A child's entry point for an event at x, y.
    Point3 ChildPoint(int32_t index, int32_t x, int32_t y) const;
    Point3 ChildOrigin(int32_t index) const;
    // The code of the held button: 1 left, 2 right, 0 none.
    int32_t HeldCode() const;
    void ResetInputState();
    // Adds a child's area at its place to the clip region, after invalidating it whole.
    void InvalidateChildArea(int32_t index);

    std::vector<ScreenChildEntry> m_children;
    int32_t m_lastMouseX;
    int32_t m_lastMouseY;
    std::string m_iniFile;
    bool m_anyButton;
    bool m_rightButton;
    bool m_leftButton;
    int32_t m_childCount;
    int32_t m_activeIndex;
    int32_t m_hoveredIndex;
    int32_t m_underMouseIndex;
    int32_t m_tooltipIndex;
    int32_t m_draggedIndex;
    std::string m_tooltipText;
    Point3 m_tooltipPos;
    Point3 m_tooltipPlace;
    int32_t m_tooltipWidth;
    int32_t m_tooltipHeight;
    uint8_t m_tooltipPad;
    uint32_t m_tooltipLayout;
    int32_t m_tooltipFont;
    uint32_t m_tooltipBackColour;
    uint32_t m_tooltipTextColour;
    uint32_t m_tooltipBorderColour;
    int32_t m_tooltipDelay;
    int32_t m_tooltipCountdown;
    bool m_tooltipShown;
    bool m_tooltipSuppressed;
    bool m_tooltipsEnabled;
    bool m_dragging;
    int32_t m_clickX;
    int32_t m_clickY;
    Point3 m_grabOffset;
    bool m_childrenChanged;
    std::string m_bgThemes;
};
