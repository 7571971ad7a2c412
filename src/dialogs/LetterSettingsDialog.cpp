#include "dialogs/LetterSettingsDialog.h"

CLetterSettingsDialog::CLetterSettingsDialog() : CSimpleParchment("CLetterSettingsDialog") {}

CLetterSettingsDialog::~CLetterSettingsDialog() = default;

std::string CLetterSettingsDialog::GetClassName() const { return "CLetterSettingsDialog"; }

void CLetterSettingsDialog::Unload() {
    if (IsOpen())
        Close();
    ForgetFile();
}
