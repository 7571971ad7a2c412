#include "dialogs/CitizenStatsDialog.h"

CCitizenStatsDialog* g_CitizenStatsDialog = nullptr;

CCitizenStatsDialog::CCitizenStatsDialog() : CSimpleParchment("CCitizenStatsDialog") {}

CCitizenStatsDialog::~CCitizenStatsDialog() = default;

std::string CCitizenStatsDialog::GetClassName() const { return "CCitizenStatsDialog"; }

void CCitizenStatsDialog::Reset() {
    if (IsOpen())
        Close();
}

void CCitizenStatsDialog::Open() { CountOpen(); }
