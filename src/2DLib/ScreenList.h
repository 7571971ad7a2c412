#pragma once
// The screen stack: the one object that knows which screens are on display. It hands the
// window's input to the top screen, runs the frame step every modal loop repeats (pump the
// window messages, pace the frame, update the top screen, draw every stacked screen through
// the dirty rectangles, draw the software cursor, present), keeps the two cursor animations
// and offers the dirty-rectangle service through which drawables add areas to the clip region
// of every back buffer.
#include <cstdint>
#include <vector>

#include "2DLib/Animation2D.h"
#include "2DLib/Drawable.h"
#include "2DLib/Point3.h"

class CScreen;
struct DodRect;

// Set when the message pump meets a quit message; never cleared. Every step then returns -2.
extern bool g_QuitRequested;

// The consuming read of a KeyStateTable byte: true when it was non-zero; the pressed bit is
// cleared and the held bit kept.
bool ConsumeKeyState(uint32_t virtualKey);

constexpr int32_t kCursorSlots = 2;
// The texture list and first animation section of the cursors in "./scripts/default.ini".
constexpr int32_t kCursorListId = 15000;

class CScreenList : public CNamedObject {
public:
    CScreenList();
    ~CScreenList() override;
    CScreenList(const CScreenList&) = delete;
    CScreenList& operator=(const CScreenList&) = delete;
    std::string GetClassName() const override;

    // Empties the stack; the cursor is drawn afresh, with the 3D pass, dispatching messages.
    void Clear();
    // Clear; nothing is read. True.
    bool LoadFromIni(const char* file, int32_t index);
    bool SaveToIni(const char* file, int32_t index);
    // Loads the cursors' texture list and the animations "ANIM<list id>" and "ANIM<list id + 1>";
    // the result of the second animation's load (false when the list does not load).
    bool LoadCursors(const char* file, int32_t listId);

    // Appends the screen as the new top and drops pending mouse messages, so that the click
    // that opened it does not reach it. The screen (null for null). The index is not used.
    CScreen* Push(CScreen* screen, int32_t index);
    // The screen, or null when it is not on the stack.
    CScreen* Remove(CScreen* screen);
    // Null while no screen is shown.
    CScreen* GetTopScreen();
    int32_t GetScreenCount() const { return static_cast<int32_t>(m_screens.size()); }
    // A drawable changed its shown or enabled flag: hover is re-evaluated on the top screen.
    void NotifyChanged();

    // The window's input, forwarded to the top screen.
    void OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags);
    void OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags);
    void OnLButtonDown(uint32_t flags, int32_t x, int32_t y);
    void OnLButtonUp(uint32_t flags, int32_t x, int32_t y);
    void OnRButtonDown(uint32_t flags, int32_t x, int32_t y);
    void OnRButtonUp(uint32_t flags, int32_t x, int32_t y);
    void OnMouseMove(uint32_t flags, int32_t x, int32_t y);

    // The dirty-rectangle service, applied to every back buffer's clip region (nothing in
    // full-redraw mode). Rectangles without area are ignored.
    void AddDirtyRect(const DodRect& rect);
    void SubtractDirtyRect(const DodRect& rect);
    // The drawable's dirty area at the origin; nothing for null.
    void InvalidateDrawable(Point3 origin, CDrawable* drawable);

    // Cursors.
    void GetCursorPos(Point3* position) const { *position = m_lastCursorPos; }
    C2DAnimation* GetCurrentCursor();
    // Null outside 0..1.
    C2DAnimation* GetCursor(int32_t slot);
    // The old animation; nothing changes for an invalid slot or a null animation (null then).
    C2DAnimation* SetCursor(int32_t slot, C2DAnimation* animation);
    bool SetCursorHotSpot(int32_t slot, Point3 hotSpot);
    bool GetCursorHotSpot(int32_t slot, Point3* hotSpot) const;
    // The built-in animation and its hot spot return; the old animation.
    C2DAnimation* RestoreCursor(int32_t slot);
    bool SelectCursor(int32_t slot);
    // The old setting.
    bool Set3DMode(bool on);
    bool Get3DMode() const { return m_threeD; }
    // While set, the pump removes messages without dispatching them.
    void SetBlockDispatch(bool block) { m_blockDispatch = block; }

    // One frame; -1 while the modal loops go on, else the top screen's Update result, or -2
    // for an empty stack or once the program quits.
    int32_t Step();
    // The parts of the step as separate calls.
    // The pump alone: false when a quit message was met (g_QuitRequested stays as it is).
    bool PumpMessages();
    // Clip set-up, pump and frame clock; false once g_QuitRequested is set.
    bool PumpAndClock();
    void Begin3D();
    void End3D();
    // Copies the clip region to the display and shows it; Ctrl+S takes a screenshot into
    // "grabs"; the clip region is emptied.
    void PresentFrame();

private:
    // The clip set-up of the frame's pump.
    void SelectFrameClipper();
    // Removes every queued message, dispatching unless blocked; false on a quit message.
    bool Pump();
    // Calls the function once with each back buffer's clipper selected, then selects the
    // current back buffer's clipper again.
    template <typename Apply> void ForEachClipper(Apply apply);
    void CollectDirty();
    void RenderScreens();
    void DrawCursor();

    std::vector<CScreen*> m_screens;
    C2DAnimation m_builtInCursors[kCursorSlots];
    Point3 m_defaultHotSpot[kCursorSlots];
    C2DAnimation* m_cursor[kCursorSlots];
    Point3 m_hotSpot[kCursorSlots];
    Point3 m_lastCursorPos;
    int32_t m_selectedCursor;
    bool m_threeD;
    bool m_blockDispatch;
};

extern CScreenList g_ScreenList;
