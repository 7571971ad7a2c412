#include "gamescreen/ShipList.h"

CShipList* g_ShipList = nullptr;

CShipList::CShipList() : CSimpleParchment("CShipList") {}

CShipList::~CShipList() = default;

std::string CShipList::GetClassName() const { return "CShipList"; }

void CShipList::Reset() {
    if (IsOpen())
        Close();
    m_mode = -1;
    m_trader = 0xFFFF;
}

void CShipList::Open(int32_t mode, uint16_t trader) {
    m_mode = mode;
    m_trader = trader;
    CountOpen();
}
