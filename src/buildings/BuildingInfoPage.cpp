#include "buildings/BuildingInfoPage.h"

CBuildingInfoPage* g_BuildingInfoPage = nullptr;

CBuildingInfoPage::CBuildingInfoPage() : CMenuBase("CBuildingInfoPage") {}
CBuildingInfoPage::~CBuildingInfoPage() = default;
std::string CBuildingInfoPage::GetClassName() const { return "CBuildingInfoPage"; }
bool CBuildingInfoPage::LoadFromIni(const char*, int32_t) { return m_loaded = true; }
void CBuildingInfoPage::Draw(intptr_t target, Point3 origin) { CMenuBase::Draw(target, origin); }
void CBuildingInfoPage::Tick() { CMenuBase::Tick(); }
void CBuildingInfoPage::Show(std::unique_ptr<BuildingCellRecord> cell) {
    m_cell = std::move(cell);
    CMenuBase::Show(reinterpret_cast<intptr_t>(m_cell.get()));
}
void CBuildingInfoPage::Show(intptr_t ownerKey) { CMenuBase::Show(ownerKey); }
void CBuildingInfoPage::RenderToTexture() { CMenuBase::RenderToTexture(); }
void CBuildingInfoPage::BeginClose() { CMenuBase::BeginClose(); }
void CBuildingInfoPage::BeginOpen() { CMenuBase::BeginOpen(); }
void CBuildingInfoPage::OnCloseFinished() { CMenuBase::OnCloseFinished(); }
void CBuildingInfoPage::OnOpenFinished() {}
void CBuildingInfoPage::ReleaseControls() {
    m_cell.reset();
    m_loaded = false;
}
bool CBuildingInfoPage::NumberEntryHasKeyboard() const { return false; }
bool CBuildingInfoPage::IsOwnBuilding() const { return false; }
bool CBuildingInfoPage::IsOwnBusiness() const { return false; }

bool BuildingNumberEntryHasFocus() {
    return g_BuildingInfoPage && g_BuildingInfoPage->NumberEntryHasKeyboard();
}
