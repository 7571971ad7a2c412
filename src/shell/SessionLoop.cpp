// The session loop: the main menu and the games, one after the other, until the player quits.
#include "shell/SessionLoop.h"
#include "2DLib/Graphics.h"
#include "2DLib/ScreenList.h"
#include "common/GameSettings.h"
#include "gamescreen/GameScreen.h"
#include "platform/Dialog.h"
#include "session/GameSession.h"
#include "shell/GameApp.h"
#include "shell/GameHooks.h"
#include "shell/OptionsScreen.h"

const uint8_t kDetailsTable[kDetailLevels][6] = {
    {0, 0, 0, 1, 0, 0},
    {1, 1, 1, 1, 0, 1},
    {1, 1, 1, 1, 1, 1},
};

namespace {
constexpr const char* kOptionsIni = "./scripts/options.ini";
constexpr int32_t kQuitProgram = -5;

// True when a modal run's result ends the program: -5, or anything once the quit message has
// come (every modal run then answers -2 at once, and menu and game would take turns for ever).
bool EndsProgram(int32_t result) { return result == kQuitProgram || g_QuitRequested; }

int32_t Option(const char* key) { return g_OptionsScreen ? g_OptionsScreen->GetOption(key) : 0; }
}  // namespace

bool CMainWindow::SwitchDisplayMode(GraphicsConfig& mode) { return SetDisplayMode(GetWindow(), mode); }

int32_t CMainWindow::RunSession() {
    StartSoundManager();
    CMainMenuScreen* menu = g_MainMenuScreen;
    if (!menu || !menu->LoadFromIni(kOptionsIni, 0))
        return 0;
    g_GameSession.ResetWorld();
    menu->Prepare();
    if (EndsProgram(menu->ModalLoop())) {
        menu->ReleaseRegionMap();
        return 0;
    }
    while (RunOneGame()) {
    }
    return 0;
}

bool CMainWindow::RunOneGame() {
    CMainMenuScreen* menu = g_MainMenuScreen;
    g_ScreenList.Remove(g_OptionsScreen);

    // The display mode of the options; with both at 0 the front end's 800 x 600 x 16 stays.
    GraphicsConfig mode = g_GraphicsConfig;
    const int32_t resolution = Option("AUFLOESUNG");
    const int32_t depth = Option("FARBTIEFE");
    if (resolution != 0 || depth != 0) {
        if (resolution >= 0 && resolution < kResolutionCount) {
            mode.width = kResolutionWidths[resolution];
            mode.height = kResolutionHeights[resolution];
        }
        if (depth >= 0 && depth < kDepthCount)
            mode.colourDepth = kDepthBits[depth];
        if (!SwitchDisplayMode(mode)) {
            kvplat::ShowMessageBox(kModeSwitchCaption, kModeSwitchMessage, kvplat::MB_KIND_WARNING);
            if (g_OptionsScreen) {
                g_OptionsScreen->SetOption("AUFLOESUNG", 0);
                g_OptionsScreen->SetOption("FARBTIEFE", 0);
            }
            // The game screen is laid out for the mode still set, the one the options now hold.
            mode.width = kResolutionWidths[0];
            mode.height = kResolutionHeights[0];
            mode.colourDepth = kDepthBits[0];
        }
    }
    menu->ReleaseRegionMap();

    GameSettings& settings = g_GameSettings;
    settings.m_resolutionOption = uint8_t(Option("AUFLOESUNG"));
    settings.m_colourDepthOption = uint8_t(Option("FARBTIEFE"));
    settings.m_musicVolume = uint8_t(Option("LSMUSIK"));
    settings.m_filmVolume = uint8_t(Option("LSVIDEO"));
    settings.m_soundVolume = uint8_t(Option("LSSOUND"));
    settings.m_detailLevel = uint8_t(Option("DETAILS"));
    settings.m_tooltipsOn = uint8_t(Option("TOOLTIPS"));
    settings.m_filmsOn = uint8_t(Option("VIDEOS"));
    // A detail level outside the table (a hand-edited settings file) changes no effect.
    if (settings.m_detailLevel < kDetailLevels)
        ApplyTownViewDisplayOptions(kDetailsTable[settings.m_detailLevel]);
    ApplySoundOptions(settings.m_musicVolume, settings.m_soundVolume, Option("SWAPSPEAKER") == 1);

    CGameScreen* game = TheGameScreen();
    if (!game)
        return false;
    game->LayoutForResolution();
    game->SetSize(mode.width, mode.height, 0);
    game->InvalidateAll();
    g_ScreenList.Remove(menu);
    const bool leave = EndsProgram(game->ModalLoop());
    game->Teardown();
    g_ScreenList.Remove(game);
    g_ScreenList.Remove(g_OptionsScreen);
    if (leave)
        return false;

    g_GameSession.ResetWorld();
    menu->Prepare();
    if (EndsProgram(menu->ModalLoop())) {
        menu->ReleaseRegionMap();
        return false;
    }
    return true;
}
