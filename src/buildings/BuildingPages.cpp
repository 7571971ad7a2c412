#include "buildings/BuildingPages.h"

CShipyardPage* g_ShipyardPage = nullptr;
CKontorPage* g_KontorPage = nullptr;
CMarketHallPage* g_MarketHallPage = nullptr;
CTavernPage* g_TavernPage = nullptr;
CGuildPage* g_GuildPage = nullptr;
CLenderPage* g_LenderPage = nullptr;
CTownHallPage* g_TownHallPage = nullptr;
CBathHousePage* g_BathHousePage = nullptr;
CChurchPage* g_ChurchPage = nullptr;

CBuildingPage::CBuildingPage(const char* className) : CMenuBase(className) {}

CBuildingPage::~CBuildingPage() = default;

bool CBuildingPage::LoadFromIni(const char* file, int32_t section) {
    m_loaded = CMenuBase::LoadFromIni(file, section);
    return m_loaded;
}

void CBuildingPage::ReleaseControls() { m_loaded = false; }

CShipyardPage::CShipyardPage() : CBuildingPage("CShipyardPage") {}

std::string CShipyardPage::GetClassName() const { return "CShipyardPage"; }

CKontorPage::CKontorPage() : CBuildingPage("CKontorPage") {}

std::string CKontorPage::GetClassName() const { return "CKontorPage"; }

CMarketHallPage::CMarketHallPage() : CBuildingPage("CMarketHallPage") {}

std::string CMarketHallPage::GetClassName() const { return "CMarketHallPage"; }

CTavernPage::CTavernPage() : CBuildingPage("CTavernPage") {}

std::string CTavernPage::GetClassName() const { return "CTavernPage"; }

CGuildPage::CGuildPage() : CBuildingPage("CGuildPage") {}

std::string CGuildPage::GetClassName() const { return "CGuildPage"; }

CLenderPage::CLenderPage() : CBuildingPage("CLenderPage") {}

std::string CLenderPage::GetClassName() const { return "CLenderPage"; }

CTownHallPage::CTownHallPage() : CBuildingPage("CTownHallPage") {}

std::string CTownHallPage::GetClassName() const { return "CTownHallPage"; }

CBathHousePage::CBathHousePage() : CBuildingPage("CBathHousePage") {}

std::string CBathHousePage::GetClassName() const { return "CBathHousePage"; }

CChurchPage::CChurchPage() : CBuildingPage("CChurchPage") {}

std::string CChurchPage::GetClassName() const { return "CChurchPage"; }
