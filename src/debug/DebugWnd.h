#pragma once
// The developer's debug window beside the game: a German menu of pages that show the running
// world's records as text (towns, goods, buildings, offices, ships, convoys, pirates, events,
// the local player's standing), refreshed once a second while a game runs. It only reads the
// world. Nothing in the game opens it: a developer makes one and calls Create while a game
// runs (the game's "/debugwindow" switch, the driver's --debug-window).
//
// The window itself (its platform window, timer, cursor and frame) is the host's; the pages
// draw on a CDebugCanvas at their pixel positions, counted from the lower edge of the menu
// strip.
#include <cstdint>
#include <functional>
#include <memory>

#include "debug/DebugCanvas.h"
#include "debug/DebugDialog.h"

// What the window asks of the system it lives in.
class IDebugWindowHost {
public:
    virtual ~IDebugWindowHost() = default;
    // Makes the frame window (caption and sizing border, no system menu) with the title, the
    // menu of the given resource number and the system window colour as background. False
    // when no window can be made.
    virtual bool CreateFrameWindow(const char* title, uint32_t menuResource) = 0;
    // Moves the window's outer rectangle to the screen's top-left corner and shows it.
    virtual void MoveToCornerAndShow() = 0;
    // Starts a timer of the window; its identifier, 0 when none started.
    virtual uint32_t SetTimer(uint32_t id, uint32_t periodMs) = 0;
    virtual void KillTimer(uint32_t id) = 0;
    // The whole client area is to be painted again (with erasing).
    virtual void Invalidate() = 0;
    virtual void ShowCursor(bool show) = 0;
    virtual void DestroyWindow() = 0;
};

// One item of a pop-up: a separator has no caption.
struct DebugMenuItem {
    const char* caption;
    uint32_t id;
};
struct DebugMenuPopup {
    const char* caption;
    const DebugMenuItem* items;
    int count;
};
// The window's menu (resource 133): four pop-ups.
extern const DebugMenuPopup g_DebugMenu[4];
constexpr int kDebugMenuPopups = 4;

// Menu command ids.
enum DebugCommand : uint32_t {
    ID_VIEW_TOOLBAR = 59392,
    ID_TRADER_LIST = 57664,
    ID_TRADER_INFO = 32818,
    ID_STATISTICS = 32802,
    ID_KONTOR_AUTOTRADE = 32784,
    ID_PAGE_TOWN_GOODS = 32774,
    ID_PAGE_TOWN_BUILDINGS = 32777,
    ID_PAGE_TRADER_BUILDINGS = 32781,
    ID_PAGE_KONTOR_GOODS = 32783,
    ID_PAGE_SHORTAGES = 32841,
    ID_PAGE_WORLD_PEOPLE = 32785,
    ID_PAGE_WORLD_TRADE = 32810,
    ID_PAGE_WORLD_BALANCE = 32815,
    ID_PAGE_OVERVIEW = 32789,
    ID_PAGE_TRADE_PAIRS = 32812,
    ID_PAGE_TOWN_UNITS = 32811,
    ID_PAGE_STANDING = 32827,
    ID_NEXT_PAGE = 32790,
    ID_PAGE_PIRATES = 32825,
    ID_PAGE_SHIP_WATCH = 32816,
    ID_PAGE_LOT_MAP = 32817,
    ID_PAGE_EVENTS = 32822,
    ID_PAGE_CONVOYS = 32830,
    ID_GAME_SPEED = 32791,
    ID_CHOOSE_TOWN = 32799,
    ID_CHOOSE_SHIP = 32801,
    ID_CHOOSE_CONVOY = 32803,
    ID_NETWORK_TEST = 32840,
    ID_NETWORK_RESTART = 32839,
};

class CDebugWnd {
public:
    static constexpr uint32_t kTimerId = 45054;
    static constexpr uint32_t kTimerPeriod = 1000;
    static constexpr uint32_t kMenuResource = 133;
    static constexpr const char* kTitle = "Korvalen 2 Debug Window";
    static constexpr uint16_t kNone = 0xFFFF;

    CDebugWnd() = default;
    virtual ~CDebugWnd();
    CDebugWnd(const CDebugWnd&) = delete;
    CDebugWnd& operator=(const CDebugWnd&) = delete;

    // Makes and shows the window through the host (kept, not owned); false when the host
    // makes no window.
    bool Create(IDebugWindowHost* host);
    bool IsCreated() const { return m_host != nullptr; }

    // --- messages ---
    // Virtual, so that a host built into another module (the driver's window) calls the
    // window's own code, which reads the world of the program that made the window.
    virtual void OnTimer(uint32_t id);
    // The mouse is over the window: the system cursor, which the game hides, is shown once.
    virtual void OnNcHitTest();
    virtual void OnPaint(CDebugCanvas& dc);
    // Acts only on the first key-down of a press (repeat count 1).
    virtual void OnKeyDown(uint32_t virtualKey, uint32_t repeatCount);
    // A menu command; false for an id without a handler or a disabled one.
    virtual bool OnCommand(uint32_t id);
    virtual bool IsCommandEnabled(uint32_t id) const;
    // A click of the left button on the page area (page pixels); it reaches an open dialog only.
    virtual void OnLButtonDown(int32_t x, int32_t y);
    // Whether the id has a handler here (items without one are disabled).
    static bool HasHandler(uint32_t id);
    // The world state an item needs besides its handler (dialog items included).
    bool MeetsEnableCondition(uint32_t id) const;

    // --- dialogs ---
    // Opens a dialog modal to the window: until it ends, clicks and keys go to it and every
    // menu item is disabled. done runs when it ends (at once when its set-up ends it), then
    // the window is painted again. One dialog at a time: false while another is open.
    bool DoModal(std::unique_ptr<CDebugDialog> dialog, std::function<void(CDebugDialog&)> done);
    // The open dialog, null when none is (virtual: the driver's window module asks it).
    virtual CDebugDialog* GetActiveDialog() const;

    // --- the panes shared by pages ---
    void PaintHeader(CDebugCanvas& dc, uint16_t town, uint16_t ship);
    void PaintShipPane(CDebugCanvas& dc, uint16_t ship);
    void PaintConvoyPane(CDebugCanvas& dc, uint16_t convoy);

    // Whether the system cursor was shown for a debug window (process-wide).
    static bool s_cursorShown;

    uint32_t m_timerId = 0;
    uint16_t m_town = 0;
    uint16_t m_ship = kNone;
    uint16_t m_convoy = kNone;
    uint16_t m_page = 0;
    uint16_t m_watchedShip = 0;
    int32_t m_mapX0 = 0;
    int32_t m_mapY0 = 0;
    const DebugMenuPopup* m_menu = nullptr;

private:
    // The "?" menu's dialogs: trader information, statistics chart, automatic trade.
    static bool IsReportDialogCommand(uint32_t id);
    bool OpenReportDialog(uint32_t id);

    void Invalidate();
    void SetPage(uint16_t page);
    // Opens the dialog of a settings item; false for another id.
    bool OpenDialog(uint32_t id);

    IDebugWindowHost* m_host = nullptr;
    // The modal dialog; one that ended is freed at the window's next message, since its end
    // may come from inside its own handlers.
    std::unique_ptr<CDebugDialog> m_dialog;
    void ReleaseEndedDialog();
};
