#include "dialogs/ChatEntryLine.h"

CChatEntryLine::CChatEntryLine() : CParchmentBase("CChatEntryLine") { SetVisible(false); }

CChatEntryLine::~CChatEntryLine() = default;

std::string CChatEntryLine::GetClassName() const { return "CChatEntryLine"; }

bool CChatEntryLine::LoadFromIni(const char* file, int32_t section) {
    const bool loaded = m_edit.LoadFromIni(file, section);
    m_edit.SetPosition(0, 0, 0);
    return loaded;
}

bool CChatEntryLine::SaveToIni(const char*, int32_t) { return false; }

void CChatEntryLine::Draw(intptr_t target, Point3 origin) {
    if (!IsVisible())
        return;
    Point3 position;
    GetPosition(&position);
    m_edit.Draw(target, Point3{origin.x + position.x, origin.y + position.y, origin.z + position.z});
}

void CChatEntryLine::OnKey(uint32_t key, uint32_t repeat, uint32_t flags) {
    m_edit.OnKey(key, repeat, flags);
}

bool CChatEntryLine::SetSize(int32_t width, int32_t height, int32_t depth) {
    m_edit.SetSize(width, height, depth);
    return CParchmentBase::SetSize(width, height, depth);
}

void CChatEntryLine::ExcludeFromClip() {}

void CChatEntryLine::Open() {
    m_edit.SetText(std::string());
    SetVisible(true);
    m_edit.SetVisible(true);
    m_edit.SetEnabled(true);
    m_edit.Activate();
    if (!IsOpen())
        CParchmentBase::Open();
}

void CChatEntryLine::Close() {
    m_edit.Deactivate();
    SetVisible(false);
    CParchmentBase::Close();
}
