#include "dialogs/ChatEntryLine.h"

#include "2DLib/GameWindow.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextLayout.h"

namespace {
constexpr int32_t kLineHeight = 18;
constexpr int32_t kFont = 0;
// Letters, the blank, digits, the umlauts and sharp s, minus and plus (CP1252 bytes).
constexpr const char* kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz1234567890"
                                 "\xC4\xD6\xDC\xE4\xF6\xFC\xDF-+";
// The punctuation added to them (minus and plus are already there).
constexpr const char* kPunctuation = "!\"\xA7$%&/()=?'#\\+*~_-:.;,<>|{[]}";
}  // namespace

const std::string& CChatEntryLine::AcceptedCharacters() {
    static const std::string accepted = [] {
        std::string chars = kLetters;
        for (const char* p = kPunctuation; *p; ++p)
            if (chars.find(*p) == std::string::npos)
                chars += *p;
        return chars;
    }();
    return accepted;
}

CChatEntryLine::CChatEntryLine() : CParchmentBase("CChatEntryLine") {
    // Hidden from the start without telling the screen list: a global owner may be built
    // before the screen list is.
    m_shown = false;
}

CChatEntryLine::~CChatEntryLine() = default;

std::string CChatEntryLine::GetClassName() const { return "CParchmentBase"; }

bool CChatEntryLine::LoadFromIni(const char* file, int32_t section) {
    m_edit.LoadFromIni(file, section);
    m_edit.SetPosition(0, 0, 0);
    m_edit.SetFont(kFont);
    m_edit.SetWidthFont(kFont);
    m_edit.SetAllowedChars(AcceptedCharacters());
    // No limit of its own on the number of characters: the width limit holds the text.
    m_edit.SetMaxLength(INT32_MAX);
    m_edit.SetHAlign(kAlignLeft);
    SetVisible(false);
    return true;
}

bool CChatEntryLine::SaveToIni(const char*, int32_t) { return false; }

// The edit box is a child of the screen while the line is open and draws itself.
void CChatEntryLine::Draw(intptr_t, Point3) {}

void CChatEntryLine::OnKey(uint32_t key, uint32_t repeat, uint32_t flags) {
    m_edit.OnKey(key, repeat, flags);
}

bool CChatEntryLine::SetSize(int32_t width, int32_t height, int32_t depth) {
    m_edit.SetSize(width, height, depth);
    return CParchmentBase::SetSize(width, height, depth);
}

void CChatEntryLine::ExcludeFromClip() {}

void CChatEntryLine::Open() {
    CScreen* top = g_ScreenList.GetTopScreen();
    if (top && top->FindChild(this) < 0)
        top->AddChildXYZ(this, 0, 0, 0);
    // Over the bottom edge of the town view, as wide as it; the screen's foot without one.
    int32_t y = g_ScreenHeight, w = g_ScreenWidth;
    if (CDrawable* view = GetParchmentViews().townView) {
        Point3 at{};
        view->GetPosition(&at);
        y = at.y + view->GetHeight();
        w = view->GetWidth();
    }
    SetPosition(0, y - kLineHeight, 0);
    CParchmentBase::SetSize(w, kLineHeight, 0);
    m_edit.SetSize(w, kLineHeight, 0);
    m_edit.SetPosition(0, y - kLineHeight, 0);
    m_edit.SetMaxWidth(w);
    m_edit.SetWidthLimit(true);
    m_edit.SetHAlign(kAlignLeft);
    if (!IsOpen())
        CParchmentBase::Open();
    if (top && top->FindChild(&m_edit) < 0)
        top->AddChildXYZ(&m_edit, 0, 0, 0);
    if (top)
        top->SetActiveChild(&m_edit);
    m_edit.SetVisible(true);
    m_edit.SetEnabled(true);
    m_edit.Activate();
    m_edit.SetText(std::string());
    SetVisible(true);
}

void CChatEntryLine::Close() {
    CParchmentBase::Close();
    if (CScreen* top = g_ScreenList.GetTopScreen()) {
        top->RemoveChild(&m_edit);
        top->RemoveChild(this);
    }
    m_edit.Deactivate();
    SetVisible(false);
}
