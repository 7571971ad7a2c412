#include "dialogs/CrewTransferDialog.h"

CCrewTransferDialog* g_CrewTransferDialog = nullptr;

CCrewTransferDialog::CCrewTransferDialog() : CSimpleParchment("CCrewTransferDialog") {}

CCrewTransferDialog::~CCrewTransferDialog() = default;

std::string CCrewTransferDialog::GetClassName() const { return "CCrewTransferDialog"; }

void CCrewTransferDialog::Reset() {
    if (IsOpen())
        Close();
}

// --- t6-ships ---
void CCrewTransferDialog::Open(uint16_t shipA, uint16_t shipB) {
    m_shipA = shipA;
    m_shipB = shipB;
    CountOpen();
}
// --- end of t6-ships ---
