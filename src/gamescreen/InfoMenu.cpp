#include "gamescreen/InfoMenu.h"

#include "gamescreen/LocationPicture.h"

CInfoMenu g_InfoMenu;

CInfoMenu::CInfoMenu() : CMenuBase("CInfoMenu") {}

CInfoMenu::~CInfoMenu() = default;

bool CInfoMenu::LoadFromIni(const char* file, int32_t section) {
    return CMenuBase::LoadFromIni(file, section);
}
void CInfoMenu::OnMouse(const Point3& point, int32_t code) { CMenuBase::OnMouse(point, code); }
void CInfoMenu::Draw(intptr_t target, Point3 origin) { CMenuBase::Draw(target, origin); }
void CInfoMenu::Tick() { CMenuBase::Tick(); }
void CInfoMenu::RenderToTexture() { CMenuBase::RenderToTexture(); }
void CInfoMenu::BeginClose() { CMenuBase::BeginClose(); }
void CInfoMenu::BeginOpen() { CMenuBase::BeginOpen(); }
void CInfoMenu::OnCloseFinished() { CMenuBase::OnCloseFinished(); }
void CInfoMenu::OnOpenFinished() { CMenuBase::OnOpenFinished(); }
void CInfoMenu::OnMoved() { CMenuBase::OnMoved(); }
void CInfoMenu::ShowLetters() { SwitchTo(this, 0); }
void CInfoMenu::Unload() {
    m_settingsDialog.Unload();
    CMenuBase::Reset();
}
std::unique_ptr<LetterListEntry[]> CInfoMenu::BuildLetterList() { return nullptr; }
void CInfoMenu::SelectClass(uint16_t letterClass, bool) { m_letterClass = letterClass; }
void CInfoMenu::SelectNewestUnread() {}
void CInfoMenu::FreeLocationPicture() { m_locationPicture = nullptr; }
uint16_t CInfoMenu::RowLetter(uint16_t row) const {
    return m_list && row < m_rowCount ? m_list[row].letter : 0xFFFF;
}
int32_t CInfoMenu::ListTop() const { return 0; }
