/*
 * Defines the pointers to the building windows, null until they are set elsewhere, and the base
 * window behaviour. Open does nothing here, so a window that does not override it never becomes
 * open and IsVisible stays false.
 */
#include "buildings/BuildingWindows.h"

CChurchParchment* g_ChurchParchment = nullptr;
CTavernParchment* g_TavernParchment = nullptr;
CRivalOfficeDialog* g_RivalOfficeDialog = nullptr;
CMarketHallParchment* g_MarketHallParchment = nullptr;
CExpeditionParchment* g_ExpeditionParchment = nullptr;
CTownHallParchment* g_TownHallParchment = nullptr;
CBathHouseDialog* g_BathHouseDialog = nullptr;
CWeaponSmithParchment* g_WeaponSmithParchment = nullptr;
CArsenalDialog* g_ArsenalDialog = nullptr;
CTownInfoDialog* g_TownInfoDialog = nullptr;
CCelebrationDialog* g_CelebrationDialog = nullptr;
CHospitalDialog* g_HospitalDialog = nullptr;
CWellInfoDialog* g_WellInfoDialog = nullptr;

CBuildingWindow::CBuildingWindow(const char* className) : CDialogBG(className) {}

CBuildingWindow::~CBuildingWindow() = default;

bool CBuildingWindow::LoadFromIni(const char* file, int32_t section) {
    // A null file is kept as an empty string, because a std::string must not be built from null.
    m_file = file ? file : "";
    m_section = section;
    return true;
}

bool CBuildingWindow::SaveToIni(const char*, int32_t) { return false; }

void CBuildingWindow::ExcludeFromClip() {}

void CBuildingWindow::ReleaseControls() {}

void CBuildingWindow::Open() {}

void CBuildingWindow::Close() {
    // Closing a window that is not open does nothing, so repeated calls are harmless.
    if (IsOpen())
        CDialogBG::Close();
}

bool CBuildingWindow::IsVisible() const { return IsOpen() && CDialogBG::IsVisible(); }
