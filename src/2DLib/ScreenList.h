#pragma once
// The screen stack as the main window sees it: the input it forwards to the top screen and
// the notice that the stack or the window changed. The stack itself comes later; for now the
// forwarding goes nowhere and there is no top screen.
#include <cstdint>

class CScreen;

class CScreenList {
public:
    void OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags);
    void OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags);
    void OnLButtonDown(uint32_t flags, int32_t x, int32_t y);
    void OnLButtonUp(uint32_t flags, int32_t x, int32_t y);
    void OnRButtonDown(uint32_t flags, int32_t x, int32_t y);
    void OnRButtonUp(uint32_t flags, int32_t x, int32_t y);
    void OnMouseMove(uint32_t flags, int32_t x, int32_t y);
    // The stack or the window changed: the top screen is drawn whole at the next frame.
    void NotifyChanged();
    // Null while no screen is shown.
    CScreen* GetTopScreen();
};

extern CScreenList g_ScreenList;
