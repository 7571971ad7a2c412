#include "dialogs/ChatEntryLine.h"

CChatEntryLine::CChatEntryLine() { SetVisible(false); }

CChatEntryLine::~CChatEntryLine() = default;

std::string CChatEntryLine::GetClassName() const { return "CChatEntryLine"; }

void CChatEntryLine::Open() {
    SetText(std::string());
    SetVisible(true);
    Activate();
}

void CChatEntryLine::Close() {
    Deactivate();
    SetVisible(false);
}
