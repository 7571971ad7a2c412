#include "buildings/DwellingPage.h"

CDwellingPage* g_DwellingPage = nullptr;
CDwellingPage* CDwellingPage::s_asking = nullptr;

int DwellingStyleOf(int type) { return type >= 21 && type <= 29 ? 2 - (type - 21) / 3 : -1; }
const char* DwellingStyleName(int style) {
    static const char* const kNames[kDwellingStyleCount] = {"Half timbered", "Gabled", "Merchants"};
    return style >= 0 && style < kDwellingStyleCount ? kNames[style] : "";
}
int32_t DwellingPercent(uint32_t part, uint32_t whole) {
    return whole == 0 ? 0 : static_cast<int32_t>(uint64_t{100} * part / whole);
}
int32_t DwellingWeeklyRent(int style, uint32_t tenants) {
    return static_cast<int32_t>(int64_t{kRentFactors[style]} * tenants / 256 * 7);
}

CDwellingPage::CDwellingPage() : CMenuBase("CDwellingPage") {}
CDwellingPage::~CDwellingPage() {
    if (s_asking == this)
        s_asking = nullptr;
}
std::string CDwellingPage::GetClassName() const { return "CDwellingPage"; }
bool CDwellingPage::LoadFromIni(const char*, int32_t) { return m_loaded = true; }
void CDwellingPage::Draw(intptr_t target, Point3 origin) { CMenuBase::Draw(target, origin); }
void CDwellingPage::Tick() { CMenuBase::Tick(); }
void CDwellingPage::Show(std::unique_ptr<BuildingCellRecord> cell) {
    m_cell = std::move(cell);
    CMenuBase::Show(reinterpret_cast<intptr_t>(m_cell.get()));
}
void CDwellingPage::Show(intptr_t ownerKey) { CMenuBase::Show(ownerKey); }
void CDwellingPage::RenderToTexture() { CMenuBase::RenderToTexture(); }
void CDwellingPage::BeginClose() { CMenuBase::BeginClose(); }
void CDwellingPage::BeginOpen() { CMenuBase::BeginOpen(); }
void CDwellingPage::OnCloseFinished() { CMenuBase::OnCloseFinished(); }
void CDwellingPage::OnOpenFinished() {}
void CDwellingPage::UpdateDwellingInfo() {}
void CDwellingPage::ConfirmDemolish(std::unique_ptr<DemolishRequest>) {}
bool CDwellingPage::IsAskingDemolish() { return false; }
void CDwellingPage::OnDemolishAnswer(int32_t) {}
void CDwellingPage::ReleaseControls() {
    m_cell.reset();
    m_pendingDemolish.reset();
    m_loaded = false;
}
bool CDwellingPage::IsOwnHouse() const { return false; }
