#pragma once
// The main window's key-state table as the battle keys read it (the seam's keyboard): a key
// counts when its byte is not 0, and the byte is then cleared whole, so a held key acts once.
#include "common/Views.h"

class CKeyStateKeyboard final : public IKeyboardView {
public:
    bool ConsumeKey(uint32_t virtualKey) override;
};
