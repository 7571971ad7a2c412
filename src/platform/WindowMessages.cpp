#include "platform/WindowMessages.h"

namespace kvplat {

bool PeekWindowMessage(WindowMessage*, uint32_t) { return false; }
intptr_t DispatchWindowMessage(const WindowMessage* message) {
    return message ? SendWindowMessage(message->window, message->message, message->wParam, message->lParam)
                   : 0;
}
void PostWindowMessage(DisplayWindow*, uint32_t, uintptr_t, intptr_t) {}
void PostQuitMessage(int32_t) {}
void FlushMouseMessages() {}
void ClearWindowMessages() {}
uint8_t KeyDownChar(uint32_t) { return 0; }
bool IsKeyHeld(uint32_t) { return false; }
int KeyToChar(uint32_t virtualKey, uint32_t) { return KeyDownChar(virtualKey); }
bool IsScreenSaverEnabled() { return true; }
void SetScreenSaverEnabled(bool) {}
uint32_t Utf8ToCp1252(const char*, uint8_t*, uint32_t) { return 0; }
void WindowToFramePoint(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t* fx, int32_t* fy) {
    *fx = 0;
    *fy = 0;
}
void FrameToWindowPoint(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t* wx, int32_t* wy) {
    *wx = 0;
    *wy = 0;
}
void InjectKey(DisplayWindow*, uint32_t, bool) {}
void InjectKeyRepeat(DisplayWindow*, uint32_t) {}
void InjectText(DisplayWindow*, const char*) {}
void InjectPointer(DisplayWindow*, int32_t, int32_t) {}
void InjectButton(DisplayWindow*, uint32_t, bool) {}
void InjectFocus(DisplayWindow*, bool) {}
void InjectExpose(DisplayWindow*) {}
void InjectClose(DisplayWindow*) {}
void InjectQuit() {}

}  // namespace kvplat
