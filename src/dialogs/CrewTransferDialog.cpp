#include "dialogs/CrewTransferDialog.h"

CCrewTransferDialog* g_CrewTransferDialog = nullptr;

CCrewTransferDialog::CCrewTransferDialog() : CSimpleParchment("CCrewTransferDialog") {}

CCrewTransferDialog::~CCrewTransferDialog() = default;

std::string CCrewTransferDialog::GetClassName() const { return "CCrewTransferDialog"; }

void CCrewTransferDialog::Reset() {
    if (IsOpen())
        Close();
}
