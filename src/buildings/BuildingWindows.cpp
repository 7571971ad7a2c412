#include "buildings/BuildingWindows.h"

CShipyardParchment* g_ShipyardParchment = nullptr;
CChurchParchment* g_ChurchParchment = nullptr;
CTavernParchment* g_TavernParchment = nullptr;
CRivalOfficeDialog* g_RivalOfficeDialog = nullptr;
CMarketHallParchment* g_MarketHallParchment = nullptr;
CLenderDialog* g_LenderDialog = nullptr;
CExpeditionParchment* g_ExpeditionParchment = nullptr;
CGuildParchment* g_GuildParchment = nullptr;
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
    m_file = file ? file : "";
    m_section = section;
    return true;
}

bool CBuildingWindow::SaveToIni(const char*, int32_t) { return false; }

void CBuildingWindow::ExcludeFromClip() {}

void CBuildingWindow::ReleaseControls() {}

void CBuildingWindow::Open() {}

void CBuildingWindow::Close() {
    if (IsOpen())
        CDialogBG::Close();
}

bool CBuildingWindow::IsVisible() const { return IsOpen() && CDialogBG::IsVisible(); }

CShipyardParchment::CShipyardParchment() : CBuildingWindow("CShipyardParchment") {}

std::string CShipyardParchment::GetClassName() const { return "CShipyardParchment"; }

CChurchParchment::CChurchParchment() : CBuildingWindow("CChurchParchment") {}

std::string CChurchParchment::GetClassName() const { return "CChurchParchment"; }

CTavernParchment::CTavernParchment() : CBuildingWindow("CTavernParchment") {}

std::string CTavernParchment::GetClassName() const { return "CTavernParchment"; }

CLenderDialog::CLenderDialog() : CBuildingWindow("CLenderDialog") {}

std::string CLenderDialog::GetClassName() const { return "CLenderDialog"; }

CExpeditionParchment::CExpeditionParchment() : CBuildingWindow("CExpeditionParchment") {}

std::string CExpeditionParchment::GetClassName() const { return "CExpeditionParchment"; }

CGuildParchment::CGuildParchment() : CBuildingWindow("CGuildParchment") {}

std::string CGuildParchment::GetClassName() const { return "CGuildParchment"; }

CTownHallParchment::CTownHallParchment() : CBuildingWindow("CTownHallParchment") {}

std::string CTownHallParchment::GetClassName() const { return "CTownHallParchment"; }

// The selections of the windows whose contents come later: nothing to show yet.
void CShipyardParchment::SelectPage(int) {}
void CChurchParchment::SelectPage(int) {}
void CTavernParchment::SelectPerson(int) {}
void CLenderDialog::SetMode(int) {}
void CGuildParchment::SetPage(int) {}
void CTownHallParchment::SelectPage(int) {}
