// The game screen's music: the scene of the moment handed to the title and atmosphere choice.
#include "2DLib/FrameClockStep.h"
#include "2DLib/ScreenList.h"
#include "common/GameSettings.h"
#include "common/Views.h"
#include "gamescreen/AccelMapScreen.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/NavMap.h"
#include "shell/OptionsScreen.h"
#include "townview/LightningView.h"
#include "world/World.h"

// Gathers its inputs anew on each call and stores nothing, so the three methods below hand m_music
// the state of that very moment.
MusicScene CGameScreen::CurrentMusicScene() const {
    MusicScene scene;
    scene.now = g_FrameTime;
    scene.musicOn = g_GameSettings.m_musicVolume != 0;
    CScreen* top = g_ScreenList.GetTopScreen();
    // The null test on the top screen matters because the two screen globals can be null
    // themselves and would then compare equal to it.
    scene.seaCase = (top != nullptr && (top == g_OptionsScreen || top == g_AccelMapScreen)) ||
                    (g_NavMap != nullptr && g_NavMap->IsVisible());
    if (g_TownView) {
        scene.mapId = g_TownView->ShownMapId();
        scene.townViewVisible = g_TownView->IsVisible();
        scene.winterLevel = g_TownView->GetWinterLevel();
    }
    const ISeaBattleListView* battles = Views().seaBattles;
    // A shown battle of 255 means none, and so does having no battle list at all.
    scene.seaBattleShown = battles != nullptr && battles->ShownBattle() != 255;
    scene.month = g_World.m_month;
    return scene;
}

void CGameScreen::UpdateMusic() { m_music.Update(CurrentMusicScene(), SoundManagerMusicOutput()); }

void CGameScreen::SwitchMusic(int view) {
    // The range is checked before the cast, so a number outside kTownView..kSeaBattleView never
    // becomes a View and the call changes nothing.
    if (view < CGameMusic::kTownView || view > CGameMusic::kSeaBattleView)
        return;
    m_music.SwitchView(static_cast<CGameMusic::View>(view), CurrentMusicScene(), SoundManagerMusicOutput());
}

void CGameScreen::PlayTownMusic(int town) {
    m_music.PlayTownTitle(town, CurrentMusicScene(), SoundManagerMusicOutput());
}
