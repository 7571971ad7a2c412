#include "buildings/BuildingInfoPage.h"

CBuildingInfoPage* g_BuildingInfoPage = nullptr;

CBuildingInfoPage::CBuildingInfoPage() : CBuildingPage("CBuildingInfoPage") {}

std::string CBuildingInfoPage::GetClassName() const { return "CBuildingInfoPage"; }

bool BuildingNumberEntryHasFocus() {
    return g_BuildingInfoPage && g_BuildingInfoPage->NumberEntryHasKeyboard();
}
