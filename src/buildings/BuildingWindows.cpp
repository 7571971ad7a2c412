#include "buildings/BuildingWindows.h"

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

CChurchParchment::CChurchParchment() : CBuildingWindow("CChurchParchment") {}

std::string CChurchParchment::GetClassName() const { return "CChurchParchment"; }

CTavernParchment::CTavernParchment() : CBuildingWindow("CTavernParchment") {}

std::string CTavernParchment::GetClassName() const { return "CTavernParchment"; }

CRivalOfficeDialog::CRivalOfficeDialog() : CBuildingWindow("CRivalOfficeDialog") {}

std::string CRivalOfficeDialog::GetClassName() const { return "CRivalOfficeDialog"; }

CMarketHallParchment::CMarketHallParchment() : CBuildingWindow("CMarketHallParchment") {}

std::string CMarketHallParchment::GetClassName() const { return "CMarketHallParchment"; }

CLenderDialog::CLenderDialog() : CBuildingWindow("CLenderDialog") {}

std::string CLenderDialog::GetClassName() const { return "CLenderDialog"; }

CExpeditionParchment::CExpeditionParchment() : CBuildingWindow("CExpeditionParchment") {}

std::string CExpeditionParchment::GetClassName() const { return "CExpeditionParchment"; }

CGuildParchment::CGuildParchment() : CBuildingWindow("CGuildParchment") {}

std::string CGuildParchment::GetClassName() const { return "CGuildParchment"; }

CTownHallParchment::CTownHallParchment() : CBuildingWindow("CTownHallParchment") {}

std::string CTownHallParchment::GetClassName() const { return "CTownHallParchment"; }

CBathHouseDialog::CBathHouseDialog() : CBuildingWindow("CBathHouseDialog") {}

std::string CBathHouseDialog::GetClassName() const { return "CBathHouseDialog"; }

CWeaponSmithParchment::CWeaponSmithParchment() : CBuildingWindow("CWeaponSmithParchment") {}

std::string CWeaponSmithParchment::GetClassName() const { return "CWeaponSmithParchment"; }

CArsenalDialog::CArsenalDialog() : CBuildingWindow("CArsenalDialog") {}

std::string CArsenalDialog::GetClassName() const { return "CArsenalDialog"; }

CTownInfoDialog::CTownInfoDialog() : CBuildingWindow("CTownInfoDialog") {}

std::string CTownInfoDialog::GetClassName() const { return "CTownInfoDialog"; }

CCelebrationDialog::CCelebrationDialog() : CBuildingWindow("CCelebrationDialog") {}

std::string CCelebrationDialog::GetClassName() const { return "CCelebrationDialog"; }

CHospitalDialog::CHospitalDialog() : CBuildingWindow("CHospitalDialog") {}

std::string CHospitalDialog::GetClassName() const { return "CHospitalDialog"; }

CWellInfoDialog::CWellInfoDialog() : CBuildingWindow("CWellInfoDialog") {}

std::string CWellInfoDialog::GetClassName() const { return "CWellInfoDialog"; }

void CTownInfoDialog::Open(int town) { m_town = town; }

// The selections of the windows whose contents come later: nothing to show yet.
void CChurchParchment::SelectPage(int) {}
void CTavernParchment::SelectPerson(int) {}
void CMarketHallParchment::SelectPage(int) {}
void CLenderDialog::SetMode(int) {}
void CGuildParchment::SetPage(int) {}
void CTownHallParchment::SelectPage(int) {}
void CBathHouseDialog::SelectPerson(int) {}
void CCelebrationDialog::Open(std::unique_ptr<BuildingCellRecord>) {}
void CHospitalDialog::Open(std::unique_ptr<BuildingCellRecord>) {}
void CWellInfoDialog::Open(uint8_t) {}
