#include "dialogs/TradeParchment.h"

CTradeParchment* g_TradeParchment = nullptr;

CTradeParchment::CTradeParchment() : CSimpleParchment("CTradeParchment") {}

CTradeParchment::~CTradeParchment() = default;

std::string CTradeParchment::GetClassName() const { return "CTradeParchment"; }

void CTradeParchment::Reset() {
    if (IsOpen())
        Close();
}

bool CTradeParchment::Open(int32_t mode, uint16_t, uint8_t) {
    if (mode < 0 || mode > 5)
        return false;
    m_mode = mode;
    CountOpen();
    return true;
}
