#include "townview/KeyStateKeyboard.h"

#include "2DLib/GameWindow.h"

bool CKeyStateKeyboard::ConsumeKey(uint32_t virtualKey) {
    uint8_t& state = KeyStateTable[virtualKey & 0xFF];
    if (state == 0)
        return false;
    state = 0;
    return true;
}
