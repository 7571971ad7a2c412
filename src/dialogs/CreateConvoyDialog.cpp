#include "dialogs/CreateConvoyDialog.h"

CCreateConvoyDialog* g_CreateConvoyDialog = nullptr;

CCreateConvoyDialog::CCreateConvoyDialog() : CSimpleParchment("CCreateConvoyDialog") {}

CCreateConvoyDialog::~CCreateConvoyDialog() = default;

std::string CCreateConvoyDialog::GetClassName() const { return "CCreateConvoyDialog"; }

void CCreateConvoyDialog::Reset() {
    if (IsOpen())
        Close();
}

void CCreateConvoyDialog::Open() { CountOpen(); }
