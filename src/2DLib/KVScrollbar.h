#pragma once
// The vertical scroll bar of the game's windows: an up and a down arrow button and a draggable
// thumb over a background texture tiled along the track. Its owner gives it a rectangle, the
// content size and a step, and reads back the scroll position (0 .. content - page). The bar
// and its three buttons are separate children of a screen. Loaded from "KVSCROLLBAR<n>".
#include "2DLib/Drawable.h"
#include "2DLib/ViperButton.h"

#include <cstdint>

class CScreen;

class CKVScrollbar : public CDrawable {
public:
    CKVScrollbar();
    ~CKVScrollbar() override;

    std::string GetClassName() const override;
    // The down, up and thumb buttons, then the background texture; false at the first that
    // does not load (a button loads when its motion does). The bar is not reset first.
    bool LoadFromIni(const char* file, int32_t section) override;
    // Writes nothing: false.
    bool SaveToIni(const char* file, int32_t section) override;
    // A release on the track below or above the thumb pages down or up.
    void OnMouse(const Point3& point, int32_t code) override;
    void Draw(intptr_t target, Point3 origin) override;
    // Shows or hides the three buttons with the bar.
    bool SetVisible(bool visible) override;
    // The bar marks itself dirty as a whole: other areas are ignored.
    void InvalidateRect(const DodRect& rect) override;
    // The arrow buttons' clicks and the dragged thumb move the position.
    void Tick() override;

    void Reset();
    // Lays the bar out on the rectangle (its left edge is the bar's centre line) for the content
    // size and step, and adds the bar and its buttons to the screen (null: the top screen).
    void Setup(const DodRect& rect, int32_t content, int32_t step, CScreen* screen);
    void ScrollUp(int32_t amount);
    void ScrollDown(int32_t amount);
    // Pulls the position back inside the new content.
    void SetContentSize(int32_t size);
    // Accepts 0 .. content - page.
    void SetScrollPosition(int32_t position);
    // The position; changed tells whether it differs from the one the last call reported.
    int32_t GetScrollPosition(bool* changed);
    void UpdateThumb();
    // Takes the bar and its buttons off the screen they were set up on.
    void RemoveFromScreen();
    // An arrow's click (consumed), a click on or drag of the thumb, or a press on the bar.
    bool IsDragging();
    int32_t GetThumbWidth() const { return m_thumb.GetWidth(); }
    // The bar and its buttons at one origin, for owners that draw them themselves.
    void DrawWithButtons(intptr_t target, Point3 origin);

    bool IsScrollable() const { return m_scrollable; }
    int32_t GetContentSize() const { return m_content; }
    int32_t GetPageSize() const { return m_page; }
    int32_t GetStep() const { return m_step; }
    int32_t GetStepsPerPage() const { return m_stepsPerPage; }
    int32_t GetTrackLength() const { return m_track; }
    // The position without touching the change report.
    int32_t PeekScrollPosition() const { return m_position; }
    CViperButton& GetUpButton() { return m_up; }
    CViperButton& GetDownButton() { return m_down; }
    CScrollButton& GetThumb() { return m_thumb; }
    // The background's texture id; -1 for none.
    int32_t GetBackgroundTextureId() const { return m_textureId; }

private:
    // The largest position: content - page, 0 when the content fits.
    int32_t MaxPosition() const;
    void MarkDirty();
    void MoveTo(int32_t position);

    CViperButton m_up;
    CViperButton m_down;
    CScrollButton m_thumb;
    int32_t m_textureId = -1;
    bool m_scrollable = false;
    int32_t m_content = 0;
    int32_t m_track = 0;
    int32_t m_position = 0;
    int32_t m_page = 0;
    int32_t m_step = 0;
    int32_t m_lastReported = 0;
    int32_t m_stepsPerPage = 0;
    CScreen* m_screen = nullptr;
};
