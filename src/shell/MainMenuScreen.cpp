#include "shell/MainMenuScreen.h"

#include "2DLib/GraphicsBinding.h"
#include "2DLib/SGLFont.h"
#include "2DLib/ScreenList.h"
#include "shell/OptionsScreen.h"

CMainMenuScreen* g_MainMenuScreen = nullptr;

namespace {
constexpr int32_t kQuitProgram = -5;
constexpr int32_t kTitleFont = 5;
constexpr int32_t kPromptFont = 4;
constexpr int32_t kCentred = 3;
}  // namespace

CMainMenuScreen::CMainMenuScreen() : CScreen("CMainMenuScreen") {}

CMainMenuScreen::~CMainMenuScreen() {
    if (g_OptionsScreen == m_options.get())
        g_OptionsScreen = nullptr;
}

std::string CMainMenuScreen::GetClassName() const { return "CMainMenuScreen"; }

bool CMainMenuScreen::LoadFromIni(const char* file, int32_t index) {
    if (!CScreen::LoadFromIni(file, index))
        return false;
    if (!m_options) {
        m_options = std::make_unique<COptionsScreen>();
        g_OptionsScreen = m_options.get();
    }
    return true;
}

void CMainMenuScreen::Prepare() {
    m_result = -1;
    g_ScreenList.Remove(this);
    Show();
    Invalidate();
}

void CMainMenuScreen::ReleaseRegionMap() {}

int32_t CMainMenuScreen::Update() { return m_result; }

void CMainMenuScreen::Draw(intptr_t target, Point3 origin) {
    if (!m_shown)
        return;
    const int32_t x = origin.x + m_position.x;
    const int32_t y = origin.y + m_position.y;
    const intptr_t oldTarget = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_SetConstantColor(kStartScreenBackground);
    dod_FillSolidRect(x, y, GetWidth(), GetHeight());
    dod_SetConstantColor(kStartScreenTitleColour);
    g_Fonts[kTitleFont].DrawText(target, x + kStartScreenCentreX, y + kStartScreenTitleY, kStartScreenTitle,
                                 kCentred);
    dod_SetConstantColor(kStartScreenPromptColour);
    g_Fonts[kPromptFont].DrawText(target, x + kStartScreenCentreX, y + kStartScreenPromptY,
                                  kStartScreenPrompt, kCentred);
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldTarget);
}

void CMainMenuScreen::OnKey(uint32_t key, uint32_t repeat, uint32_t flags) {
    CScreen::OnKey(key, repeat, flags);
    m_result = kQuitProgram;
}

void CMainMenuScreen::OnLButtonUp(uint32_t code, int32_t x, int32_t y) {
    CScreen::OnLButtonUp(code, x, y);
    m_result = kQuitProgram;
}
