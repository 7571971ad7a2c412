#include "dialogs/AutoTradeParchment.h"

CAutoTradeParchment* g_AutoTradeParchment = nullptr;

CAutoTradeParchment::CAutoTradeParchment() : CSimpleParchment("CAutoTradeParchment") {}

CAutoTradeParchment::~CAutoTradeParchment() = default;

std::string CAutoTradeParchment::GetClassName() const { return "CAutoTradeParchment"; }

void CAutoTradeParchment::Reset() {
    if (IsOpen())
        Close();
}

void CAutoTradeParchment::Open(uint32_t stop, uint16_t ship, bool convoy) {
    m_stop = stop;
    m_ship = ship;
    m_convoy = convoy;
    CountOpen();
}
