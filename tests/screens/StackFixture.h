/*
 * Gives tests a running display to feed with input and read pictures from. StackTest sets it up
 * before a test and takes it down after; a test may call Stop and Start itself to get another
 * size. Pointer and Button put input into the window, a step of g_ScreenList hands it to the
 * screen and its probes, and Frame reads back what was presented. Much of the state is global, so
 * Start resets it and Stop clears it, and both must cover whatever a test changes.
 */
#pragma once
// The graphics library started headless as the game starts it, on the test clock, with an
// empty screen stack, a blank fixed-width font 0 of 8 x 12 cells for the tooltips, and helpers
// for probe drawables that record what the screen hands them.
#include "2DLib/Drawable.h"
#include "2DLib/FrameClockStep.h"
#include "2DLib/GameWindow.h"
#include "2DLib/Graphics.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/SGLFont.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureRegistry.h"
#include "graphics/TestFolder.h"
#include "platform/DisplayWindow.h"
#include "platform/Time.h"
#include "platform/WindowMessages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// The game folder's libpixmoor.so.
const char* GameLibraryPath();

// An enabled drawable that fills its area with a colour per display state and records the
// mouse events, button calls and keys it receives.
class CProbe : public CDrawable {
public:
    struct Event {
        Point3 point;
        int32_t code;
    };
    CProbe(int32_t width, int32_t height, uint32_t colour) : m_colour(colour) { SetSize(width, height, 1); }
    bool LoadFromIni(const char*, int32_t) override { return false; }
    bool SaveToIni(const char*, int32_t) override { return false; }
    void OnMouse(const Point3& point, int32_t code) override { events.push_back({point, code}); }
    // Recorded first and then passed to the base class, so the probe still changes its state as a
    // normal drawable does.
    bool OnButtonDown(int32_t bit) override {
        buttonDowns.push_back(bit);
        return CDrawable::OnButtonDown(bit);
    }
    bool OnButtonUp(int32_t mask) override {
        buttonUps.push_back(mask);
        return CDrawable::OnButtonUp(mask);
    }
    void OnKey(uint32_t key, uint32_t, uint32_t) override { keys.push_back(key); }
    void GetCurrentTooltipText(std::string* text) const override { *text = tooltip; }
    // Picks the colour from the state: red when pressed, green when hovered, otherwise its own.
    // The render target and constant colour are shared by later drawing, so the old values are put
    // back before returning.
    void Draw(intptr_t target, Point3 origin) override {
        if (!m_shown)
            return;
        const intptr_t old = dod_SetRenderDest(target);
        const uint32_t oldColour = dod_SetConstantColor(m_state == kStatePressed ? 0xFFFF0000u
                                                        : m_state == kStateHover ? 0xFF00FF00u
                                                                                 : m_colour);
        dod_FillSolidRect(origin.x + m_position.x, origin.y + m_position.y, GetWidth(), GetHeight());
        dod_SetConstantColor(oldColour);
        dod_SetRenderDest(old);
    }
    // Counts the recorded events with this code; each comparison adds 0 or 1.
    int32_t Codes(int32_t code) const {
        int32_t n = 0;
        for (const Event& e : events)
            n += e.code == code;
        return n;
    }

    // Kept in order of arrival, so back() is the latest event.
    std::vector<Event> events;
    std::vector<int32_t> buttonDowns;
    std::vector<int32_t> buttonUps;
    std::vector<uint32_t> keys;
    std::string tooltip;

private:
    uint32_t m_colour;
};

// A screen whose Update answers a set value and which counts its calls.
class CProbeScreen : public CScreen {
public:
    int32_t Update() override {
        ++updates;
        return result;
    }
    // Counts the call and then runs the normal tick, so tooltips and the rest work as on a plain
    // screen.
    void Tick() override {
        ++ticks;
        CScreen::Tick();
    }
    void OnDeactivate() override {
        ++deactivations;
        CScreen::OnDeactivate();
    }
    // Records the key even if no child is active to take it.
    void OnKey(uint32_t key, uint32_t repeat, uint32_t flags) override {
        keys.push_back(key);
        CScreen::OnKey(key, repeat, flags);
    }
    // Places the screen and sizes it without a layout file.
    void Place(int32_t x, int32_t y, int32_t width, int32_t height) {
        SetSize(width, height, 1);
        SetPosition(x, y, 800);
    }
    // The stored indexes, as input would leave them.
    void SetIndexes(int32_t active, int32_t hovered, int32_t underMouse, int32_t dragged) {
        // Writes just the screen's fields. The dragged child is also told, but an active child is
        // not, so a test that needs its flag must call Activate.
        m_activeIndex = active;
        m_hoveredIndex = hovered;
        m_underMouseIndex = underMouse;
        m_draggedIndex = dragged;
        m_dragging = dragged >= 0;
        // With -1 there is no dragged child, and the null check skips the call.
        if (CDrawable* child = GetChildAt(dragged))
            child->SetDragged(true);
    }

    // The default of -1 keeps a modal run going; another value ends it.
    int32_t result = -1;
    int32_t updates = 0;
    int32_t ticks = 0;
    int32_t deactivations = 0;
    std::vector<uint32_t> keys;
};

class StackTest : public ::testing::Test {
protected:
    void SetUp() override { Start(800, 600); }
    void TearDown() override { Stop(); }

    // Also used by tests that restart at another size. A failed ASSERT leaves just this function;
    // in SetUp that also keeps the test body from running.
    void Start(int32_t width, int32_t height) {
        kvplat::UseTestClock(true, 1000);
        g_GraphicsConfig = GraphicsConfig{};
        g_GraphicsConfig.dllName = GameLibraryPath();
        g_GraphicsConfig.width = width;
        g_GraphicsConfig.height = height;
        g_GraphicsConfig.colourDepth = 32;
        ASSERT_TRUE(StartGraphics(g_GraphicsConfig));
        ASSERT_TRUE(m_window.Create(g_GraphicsConfig, width, height, "screens test"));
        // Both the clippers and the current buffer are set to match: buffer 0 is current, so its
        // clipper is made the active one.
        for (CClipRegion*& clipper : g_BackBufferClippers)
            clipper = dod_GetRectClipper();
        ASSERT_TRUE(SetDisplayMode(m_window.GetWindow(), g_GraphicsConfig));
        g_CurrentBackBuffer = 0;
        dod_SetActiveClipper(g_BackBufferClippers[0]);
        // Drops messages queued while the window was created, so the first step sees nothing but
        // the test's own input.
        kvplat::ClearWindowMessages();
        g_ScreenList.Clear();
        ForgetCursors();
        g_QuitRequested = false;
        std::memset(KeyStateTable, 0, sizeof KeyStateTable);
        g_MouseX = g_MouseY = 0;
        StartFrameClock();
        // The bitmap named here is not written to the folder. The cell size from Params is enough
        // to measure text, which the tooltip placement needs.
        m_folder.Write("fonts.ini", "[Font0]\nParams=8 12 0\nFont=missing.bmp\nType=fixed\n");
        g_Fonts[0].LoadFromIni(m_folder.Path("fonts.ini").c_str(), 0);
    }

    // The stack is global: cursors a test loaded or set do not reach the next test.
    static void ForgetCursors() {
        for (int32_t slot = 0; slot < kCursorSlots; ++slot) {
            // The slot is restored before it is cleared, so a cursor that a test put there is no
            // longer in it when GetCursor is called.
            g_ScreenList.RestoreCursor(slot);
            g_ScreenList.GetCursor(slot)->Clear();
            g_ScreenList.SetCursorHotSpot(slot, {});
        }
        g_ScreenList.SelectCursor(0);
    }

    // Takes things down in about the reverse order of Start: fonts and textures go while the
    // library still runs, then the library, then the window. The real clock comes back last.
    void Stop() {
        g_ScreenList.Clear();
        ForgetCursors();
        g_QuitRequested = false;
        FreeGlobalFonts();
        g_TextureRegistry.Clear();
        StopGraphics();
        m_window.Destroy();
        kvplat::ClearWindowMessages();
        kvplat::UseTestClock(false);
    }

public:
    // Public forms of the protected helpers, for free functions that are handed the fixture.
    kvplat::DisplayWindow* Window() { return m_window.GetWindow(); }
    void PointerAt(int32_t x, int32_t y) { Pointer(x, y); }
    kvplat::PresentedFrame LastFrame() { return Frame(); }

protected:
    void Pointer(int32_t x, int32_t y) { kvplat::InjectPointer(Window(), x, y); }
    void Button(bool down) { kvplat::InjectButton(Window(), kvplat::VK_LBUTTON, down); }

    // A failed read is reported but does not stop the test; the caller then gets an empty frame.
    kvplat::PresentedFrame Frame() {
        kvplat::PresentedFrame frame;
        EXPECT_TRUE(kvplat::ReadPresentedFrame(Window(), &frame));
        return frame;
    }

    CGameWindow m_window;
    TestFolder m_folder;
};
