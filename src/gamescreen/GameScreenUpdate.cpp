// The game screen's frame: the session step, the sub-screens it runs (fast forward, options,
// game end), the command buttons and their hotkeys, Pause and the speed message, and the keys.
#include "gamescreen/GameScreen.h"

#include "2DLib/FrameClockStep.h"
#include "2DLib/GameWindow.h"
#include "2DLib/Graphics.h"
#include "2DLib/MenuBase.h"
#include "2DLib/ScreenList.h"
#include "buildings/BuildingInfoPage.h"
#include "buildings/BuildingPages.h"
#include "common/CommandTypes.h"
#include "common/GameSettings.h"
#include "dialogs/ChatEntryLine.h"
#include "dialogs/CitizenStatsDialog.h"
#include "dialogs/StatisticsMenu.h"
#include "fleet/Fleet.h"
#include "gamescreen/AccelMapScreen.h"
#include "gamescreen/BuildMenu.h"
#include "gamescreen/GameScreenRules.h"
#include "gamescreen/InfoMenu.h"
#include "gamescreen/NavMap.h"
#include "gamescreen/VideoParchment.h"
#include "platform/WindowMessages.h"
#include "session/GameSession.h"
#include "shell/LaterScreens.h"
#include "shell/OptionsScreen.h"
#include "shell/SoundManager.h"
#include "townview/LightningView.h"
#include "townview/ShownBattle.h"

#include <cstring>

namespace {
// Update returns one of these three: -1 to go on, -3 to leave the game, -5 to quit. The options'
// modal loop also returns -5, and Update passes the choice on.
constexpr int32_t kKeepRunning = -1;
constexpr int32_t kLeaveGame = -3;
constexpr int32_t kQuitFromOptions = -5;
constexpr int32_t kGameScreenId = 0;
constexpr int32_t kOptionsScreenId = 2;
constexpr int32_t kFastForwardScreenId = 7;
constexpr int32_t kGameEndScreenId = 12;
// The speeds Pause can return to are those from 0 up to this one, which is itself left out.
constexpr int32_t kSlowestSpeed = 5;
constexpr int32_t kAnimationFinished = 3;
constexpr uint32_t kKeep = 0xFFFFFFFFu;
// Function keys have consecutive codes, so F5 is four above F1.
constexpr uint32_t kKeyF5 = kvplat::VK_F1 + 4;
constexpr uint32_t kKeyF6 = kvplat::VK_F1 + 5;
constexpr uint32_t kKeyF7 = kvplat::VK_F1 + 6;
constexpr uint32_t kKeyF8 = kvplat::VK_F1 + 7;

// Called around the modal screens and before speed changes, so that a key pressed earlier does not
// act afterwards.
void ClearKeyStates() { std::memset(KeyStateTable, 0, sizeof KeyStateTable); }

// A hotkey acts only while its button is enabled; otherwise it stays pending.
bool HotkeyFor(const CViperButton& button, uint32_t key) {
    // Only reads the entry. The caller sets it to zero once it has acted, or the key would act
    // again in the next frame.
    return KeyStateTable[key] != 0 && button.IsEnabled();
}

void CloseTopParchment() {
    if (CParchmentBase::IsAnyOpen())
        CParchmentBase::CloseTop();
}

// The result of posting is dropped on purpose; callers cannot tell from here whether the command
// was taken.
void Post(const GameCommand& cmd) { static_cast<void>(g_GameSession.PostCommand(cmd)); }
}  // namespace

// The session's commands run before the base class ticks, so the screen's children see their
// results in the same tick.
void CGameScreen::Tick() {
    g_GameSession.RunCommands();
    CScreen::Tick();
}

void CGameScreen::Render(intptr_t target) { Draw(target, Point3{}); }

// Runs one frame and returns whether to go on. Fast forward, options and game end run their own
// loops inside this call, so the steps after them must not rely on anything read before.
int32_t CGameScreen::Update() {
    // The news animation ends at its time or when it has played through.
    if (m_newsAnim.IsVisible() &&
        (FrameClock::Now() >= m_newsEndTime || m_newsAnim.GetState() == kAnimationFinished)) {
        m_newsAnim.SetRunning(false, false);
        m_newsAnim.SetVisible(false);
        m_nachrichtenBtn.SetVisible(true);
        // StartNewsAnimation adds the animation as a child again when it is next needed.
        RemoveChild(&m_newsAnim);
        m_newsEndTime = 0;
    }
    g_Fleet.ClearChangeFlags();

    // The frame handles a waiting game end before entering the fast forward, and ends here if the
    // game is over. Otherwise it carries on below once the fast forward's loop returns.
    if (g_GameSession.m_speedMode == kSpeedFast) {
        if (g_VideoParchment && g_VideoParchment->IsOpen())
            g_VideoParchment->Close();
        if (m_gameOverRequest || m_showEndRequest)
            ShowGameEnd();
        if (m_gameOverRequest)
            return kLeaveGame;
        m_showEndRequest = false;
        RunFastForward();
    }

    // "Quit" in the options ends the program: the session loop leaves on -5 without the menu.
    if (m_optionenBtn.WasClicked() || m_optionsRequested) {
        // Reached by the button or by the request Escape leaves in OnKey.
        if (!RunOptions())
            return kQuitFromOptions;
    }

    // Asked again here for normal speed, and for requests raised while the fast forward or the
    // options were running.
    if (m_gameOverRequest || m_showEndRequest)
        ShowGameEnd();
    // ShowGameEnd clears the show request but not this flag, which is what ends the game here.
    if (m_gameOverRequest)
        return kLeaveGame;

    UpdateMusic();
    if (g_VideoParchment && g_VideoParchment->IsWaiting())
        g_VideoParchment->ShowNextQueued();

    // The view buttons: the first that acts.
    if (m_citizensBtn.WasClicked()) {
        if (g_CitizenStatsDialog)
            g_CitizenStatsDialog->Open();
    } else if (m_ownBuildingsBtn.WasClicked()) {
        if (g_TownView)
            g_TownView->ToggleOwnBuildingsTint();
    } else if (m_seeTownBtn.WasClicked() || HotkeyFor(m_seeTownBtn, kKeyF5)) {
        if (m_viewMode == 0)
            ShowSeaChart();
        else
            ShowTown(g_TownView ? uint32_t(g_TownView->ShownMapId()) : m_shownPlace);
        KeyStateTable[kKeyF5] = 0;
    }

    // Comes after the view buttons, so that the counters already follow a view mode changed in
    // this frame.
    UpdateTopBar();
    HandleCommandButtons();
    HandlePauseKey();
    // ShowSpeedMessage stores the new length, so one change is announced once.
    if (int32_t(g_GameSession.m_msPerTickNormal) != m_lastMsPerTick)
        ShowSpeedMessage();
    ExpireMessageLines();
    ExpireLetterNotices();
    return kKeepRunning;
}

void CGameScreen::RunFastForward() {
    // The flag is cleared so that the change of day can start afresh, partway in if need be, when
    // this screen is back.
    m_dayChangePlaying = false;
    EmptyMessageTicker();
    if (g_TownView && g_TownView->IsVisible()) {
        g_TownView->RemoveFogClouds();
        g_TownView->ClearRipples();
        g_TownView->InvalidateView(false);
    }
    CMenuBase::CloseActive();
    CloseTopParchment();
    if (g_AccelMapScreen) {
        // The new screen goes onto the list before this one leaves, here and on the way back, so
        // that the list holds one of the two throughout.
        g_ScreenList.Push(g_AccelMapScreen, kFastForwardScreenId);
        g_ScreenList.Remove(this);
        g_AccelMapScreen->SetVisible(true);
        g_AccelMapScreen->Prepare();
        // Does not return until the fast forward ends.
        g_AccelMapScreen->ModalLoop();
        g_AccelMapScreen->SetVisible(false);
        g_ScreenList.Push(this, kGameScreenId);
        g_ScreenList.Remove(g_AccelMapScreen);
    }
    if (g_NavMap && g_NavMap->IsShown()) {
        // Another screen has been drawn in the meantime, so the chart is redrawn in full.
        g_NavMap->InvalidateView();
        g_NavMap->ForceFullRedraw();
    }
}

// Returns false only when the player quits from the options; Update then leaves with -5. Without
// an options screen the game simply goes on.
bool CGameScreen::RunOptions() {
    if (g_SoundManager) {
        g_SoundManager->StopAllSamples();
        g_SoundManager->StopVoice();
    }
    m_dayChangePlaying = false;
    // Cleared before the loop, or the options would open again in the next frame.
    m_optionsRequested = false;
    ClearKeyStates();
    CMenuBase::CloseActive();
    CloseTopParchment();
    CMenuBase::SwitchTo(nullptr, 0);

    COptionsScreen* options = g_OptionsScreen;
    if (!options) {
        m_optionenBtn.SetState(0);
        return true;
    }
    g_ScreenList.Push(options, kOptionsScreenId);
    g_ScreenList.Remove(this);
    options->PrepareForShow();
    // On quitting, the display mode is left alone and this screen is not put back on the list.
    if (options->ModalLoop() == kQuitFromOptions) {
        m_optionenBtn.SetState(0);
        return false;
    }

    // The size and depth the options chose, in the window mode the game runs in.
    GameSettings& settings = g_GameSettings;
    GraphicsConfig mode =
        DisplayModeRequest(g_GraphicsConfig, settings.m_resolutionOption, settings.m_colourDepthOption);
    // Only a mode that was really set changes the layout and size. If it fails, both options go
    // back to 0 and the screen keeps its size.
    if (SetDisplayMode(g_GraphicsConfig.window, mode)) {
        LayoutForResolution();
        SetSize(mode.width, mode.height, 0);
        Invalidate();
    } else {
        settings.m_resolutionOption = 0;
        settings.m_colourDepthOption = 0;
    }

    g_ScreenList.Push(this, kGameScreenId);
    g_ScreenList.Remove(options);
    m_optionenBtn.SetState(0);
    EnableTooltips(g_TooltipsOn != 0);
    HideTooltip();
    // The town view's time starts again from now, after the time spent in the options.
    if (g_TownView)
        g_TownView->SetTimeBase(FrameClock::Now());
    return true;
}

// One command a frame, the first in this order that applies. A hotkey passed over keeps its entry
// in the key table and gets its turn in a later frame.
void CGameScreen::HandleCommandButtons() {
    using namespace kvplat;
    if (m_shipListBtn.WasClicked() || HotkeyFor(m_shipListBtn, kKeyF6)) {
        OpenShipList();
        KeyStateTable[kKeyF6] = 0;
    } else if (m_townQuitBtn.WasClicked() || HotkeyFor(m_townQuitBtn, kKeyF8)) {
        if (g_TownView) {
            g_TownView->SetVisible(false);
            g_TownView->SetEnabled(false);
        }
        if (g_NavMap)
            g_NavMap->SetShown(true);
        KeyStateTable[kKeyF8] = 0;
    } else if (m_nachrichtenBtn.WasClicked() || HotkeyFor(m_nachrichtenBtn, kKeyF7)) {
        g_InfoMenu.ShowLetters();
        KeyStateTable[kKeyF7] = 0;
    } else if (m_moneyBtn && m_moneyBtn->WasClicked()) {
        g_StatisticsMenu.Open();
    } else if (m_dateBtn && m_dateBtn->WasClicked()) {
        g_InfoMenu.ComposeChronicle();
    } else if (m_vorlaufBtn.WasClicked() || HotkeyFor(m_vorlaufBtn, VK_F12)) {
        // Clears F12 along with all other keys. The speed changes when the posted command is run,
        // and Update then enters the fast forward.
        ClearKeyStates();
        Post(GameCommand(CMD_SET_SPEED, kKeep, kKeep, kSpeedFast, kKeep));
    } else if (m_nSpielerBtn.WasClicked()) {
        CMenuBase::CloseActive();
        // Closes the parchments from the top down and stops if one does not close, so that it
        // cannot loop forever.
        while (CParchmentBase::IsAnyOpen() && CParchmentBase::CloseTop()) {
        }
        ClearKeyStates();
        g_GameSession.ProcessPendingTurns();
    } else if (m_bauBtn.WasClicked()) {
        if (g_BuildMenu)
            g_BuildMenu->Show(0);
    } else if (m_schiffeAnkerBtn.WasClicked()) {
        NextShipInPort();
    } else if (m_schiffeSeeBtn.WasClicked()) {
        NextShipAtSea();
    } else if (m_konvoiAnkerBtn.WasClicked()) {
        NextConvoyInPort();
    } else if (m_konvoiSeeBtn.WasClicked()) {
        NextConvoyAtSea();
    }
}

void CGameScreen::HandlePauseKey() {
    using namespace kvplat;
    if (KeyStateTable[VK_PAUSE] == 0)
        return;
    // Pause slows the game to the slowest speed and back; only the machine that sets the speed.
    if (!g_GameSession.IsHotSeat() && g_GameSession.Role() == 0 && !shown_battle::Get() && g_OptionsScreen) {
        // At speed 2 the first press sets 5 and ShowSpeedMessage notes the 2; the second press
        // finds 5 and goes back to 2.
        if (g_GameSettings.m_speedOption == kSlowestSpeed)
            g_OptionsScreen->SetGameSpeed(m_speedToRestore);
        else
            g_OptionsScreen->SetGameSpeed(kSlowestSpeed);
    }
    KeyStateTable[VK_PAUSE] = 0;
}

void CGameScreen::ShowSpeedMessage() {
    // Read before the stored length is replaced. The slowest speed is not noted, or a second Pause
    // would have nothing faster to return to.
    const int32_t last = SpeedOfTickLength(m_lastMsPerTick);
    if (last >= 0 && last < kSlowestSpeed)
        m_speedToRestore = last;
    m_lastMsPerTick = int32_t(g_GameSession.m_msPerTickNormal);
    const int32_t speed = SpeedOfTickLength(m_lastMsPerTick);
    // A tick length that matches no speed shows no message. It is already stored, so it is not
    // looked up again each frame.
    if (speed < 0)
        return;
    const std::string text = std::string("Game speed") + ": " + kGameSpeedNames[speed];
    ShowMessage(text.c_str());
    // A machine that does not set the speed itself only has its options display brought into line.
    if (g_GameSession.Role() != 0 && g_OptionsScreen)
        g_OptionsScreen->ShowGameSpeed(speed);
}

// Called by Update for both requests. Even without a game end screen it closes the menus and sets
// the display mode for what follows.
void CGameScreen::ShowGameEnd() {
    m_dayChangePlaying = false;
    ClearKeyStates();
    CMenuBase::CloseActive();
    CloseTopParchment();
    CMenuBase::SwitchTo(nullptr, 0);

    if (CGameEndScreen* end = g_GameEndScreen) {
        g_ScreenList.Push(end, kGameEndScreenId);
        g_ScreenList.Remove(this);
        end->Prepare(m_objectiveAchieved, m_winningTrader);
        GraphicsConfig small = DisplayModeRequest(g_GraphicsConfig, 0, 0);
        // The end screen is resized only if the mode was set.
        if (SetDisplayMode(g_GraphicsConfig.window, small))
            end->SetSize(small.width, small.height, 0);
        end->ModalLoop();
        g_ScreenList.Push(this, kGameScreenId);
        g_ScreenList.Remove(end);
    }

    // Going on: the mode the options chose; leaving: the front end's mode.
    const GameSettings& settings = g_GameSettings;
    // Reads the show request, which is therefore cleared only afterwards. If both requests are
    // set, the mode for going on is chosen.
    const GraphicsConfig mode =
        m_showEndRequest
            ? DisplayModeRequest(g_GraphicsConfig, settings.m_resolutionOption, settings.m_colourDepthOption)
            : DisplayModeRequest(g_GraphicsConfig, 0, 0);
    m_showEndRequest = false;
    if (SetDisplayMode(g_GraphicsConfig.window, const_cast<GraphicsConfig&>(mode))) {
        SetSize(mode.width, mode.height, 0);
        Invalidate();
    }
    EnableTooltips(g_TooltipsOn != 0);
    HideTooltip();
}

void CGameScreen::HideTooltip() { ShowTooltip(false); }

void CGameScreen::OnKey(uint32_t key, uint32_t repeat, uint32_t flags) {
    using namespace kvplat;
    CScreen::OnKey(key, repeat, flags);
    // Escape closes the top parchment if there is one. Otherwise it only leaves a request, and the
    // options open in the next Update, outside the key handling.
    if (key == VK_ESCAPE) {
        KeyStateTable[VK_ESCAPE] = 0;
        if (CParchmentBase::IsAnyOpen())
            CParchmentBase::CloseTop();
        else
            m_optionsRequested = true;
    }
    // The building page's number entry takes Return itself.
    if (g_BuildingInfoPage && g_BuildingInfoPage->NumberEntryHasKeyboard())
        return;
    // Return as the key itself or from the key table; either way the table's entry is taken, so
    // the next key typed into the line does not count as a second Return.
    const bool returnKey = ConsumeKeyState(VK_RETURN) || key == VK_RETURN;
    if (!returnKey)
        return;
    if (!m_chatLine)
        return;
    // With no parchment open, Return opens the chat line. With one open, it sends only if the chat
    // line is open too, so Return in another parchment sends nothing.
    if (!CParchmentBase::IsAnyOpen())
        m_chatLine->Open();
    else if (m_chatLine->IsOpen())
        SendChatLine();
}

// The text is read after closing, so Close must leave the entry as it is. One text can become
// several commands, which are posted in their order.
void CGameScreen::SendChatLine() {
    m_chatLine->Close();
    const std::string text = m_chatLine->GetEntryText();
    for (const GameCommand& cmd :
         ChatTextCommands(uint32_t(g_GameSession.Role()), g_GameSession.m_currentPlayer, text))
        Post(cmd);
}

void CGameScreen::OnRButtonUp(uint32_t code, int32_t x, int32_t y) {
    // Noted before the base class handles the click, so that a parchment opened by this very click
    // is not closed again at once.
    const bool parchmentOpen = CParchmentBase::IsAnyOpen();
    CScreen::OnRButtonUp(code, x, y);
    if (parchmentOpen)
        CloseTopParchment();
    // A right click drops a building being placed with the build menu.
    if (g_BuildMenu && CMenuBase::GetActive() == g_BuildMenu && g_TownView &&
        g_TownView->HasPlacementPreview())
        CMenuBase::SwitchTo(nullptr, 0);
}
