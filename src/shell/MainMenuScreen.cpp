/*
 * Runs the front end's main menu: the mouse picks an entry from a painted picture, and the screen
 * behind it runs modally in the menu's place. LoadFromIni builds the menu and the screens it
 * opens, and Prepare must come before each run, because it locks the region map that RegionAt
 * reads. OnMouse turns a completed click into m_currentEntry and m_activate, which Update takes up
 * in its next frame. Update's result tells whether the menu goes on, a game was set up or the
 * program quits. The title and farewell pictures share m_seen, which a key press or a button
 * release sets.
 */
#include "shell/MainMenuScreen.h"

#include "2DLib/FrameClockStep.h"
#include "2DLib/GameWindow.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/ScreenList.h"
#include "2DLib/StringTable.h"
#include "2DLib/TextLayout.h"
#include "2DLib/TextureRegistry.h"
#include "files/IniCache.h"
#include "platform/Dialog.h"
#include "platform/Time.h"
#include "platform/WindowMessages.h"
#include "session/GameSession.h"
#include "shell/CreditsScreen.h"
#include "shell/GameApp.h"
#include "shell/LaterScreens.h"
#include "shell/MessageScreen.h"
#include "shell/OptionsScreen.h"
#include "shell/SoundManager.h"

#include <algorithm>
#include <cstdio>

CMainMenuScreen* g_MainMenuScreen = nullptr;

const Point3 kMenuHighlightPos[kMenuEntryCount] = {{235, 185, 0}, {208, 211, 0}, {180, 239, 0}, {148, 268, 0},
                                                   {115, 300, 0}, {80, 334, 0},  {41, 372, 0},  {0, 412, 0}};

// The missions' view of the mission screen before the screen stood in for it.
static IMissionScreenView* s_viewBeforeMissionScreen = nullptr;

namespace {
constexpr const char* kSoundIni = "./scripts/sound.ini";
constexpr const char* kSoundIniForMusic = "scripts/sound.ini";
constexpr int32_t kMenuTextureList = 1;
constexpr int32_t kMenuScreenId = 1;
constexpr int32_t kMenuPictureSection = 0;
constexpr int32_t kFarewellSection = 53;
constexpr int32_t kTitleSection = 54;
constexpr int32_t kQuitEntry = 7;
constexpr int32_t kCentrePan = 64;
constexpr int32_t kMaxLayoutTexts = 1000;

// Clears the caller's pointer as well, so the null tests on the screen globals stay true and a
// second call deletes nothing.
template <typename Screen> void DeleteScreen(Screen*& screen) {
    delete screen;
    screen = nullptr;
}

// Makes a front-end screen (replacing one left from an earlier load) and loads it.
template <typename Screen> bool MakeScreen(Screen*& screen, const char* file) {
    DeleteScreen(screen);
    screen = new Screen;
    return screen->LoadFromIni(file, 0);
}

// Makes a front-end screen only when none exists yet.
template <typename Screen> bool MakeScreenOnce(Screen*& screen, const char* file) {
    // A screen that already exists counts as loaded without reading the file again, so a repeated
    // load of the menu reports success for it.
    return screen ? true : MakeScreen(screen, file);
}

// A load that ends the program names itself: on stderr, and in the dialog sink when headless.
void ReportLoadFailure(const char* what, const char* file) {
    char text[200];
    std::snprintf(text, sizeof text, "The %s could not be loaded from \"%s\".", what, file);
    if (kvplat::IsHeadless())
        kvplat::ShowMessageBox(kProductTitle, text, kvplat::MB_KIND_WARNING);
    else
        std::fprintf(stderr, "%s: %s\n", kProductTitle, text);
}

// The layout's texts into the string table: Text<n> of section TEXTS is the text of id First + n.
void LoadLayoutTexts(const char* file) {
    const int32_t first = g_IniCache.GetInt("TEXTS", "First", 0, file);
    // A negative count becomes 0 and loads nothing, and 5000 becomes 1000, so a wrong number in
    // the file cannot keep the loop running.
    const int32_t count = std::clamp(g_IniCache.GetInt("TEXTS", "Count", 0, file), 0, kMaxLayoutTexts);
    for (int32_t n = 0; n < count; ++n) {
        char key[24];
        char text[1024];
        std::snprintf(key, sizeof key, "Text%d", n);
        // With First 200, Text3 becomes text 203. A key that is not found leaves the text of its
        // id as it was.
        if (g_IniCache.Lookup("TEXTS", key, text, sizeof text, file))
            SetStringText(first + n, text);
    }
}

// Quit (7) and "no entry" (255) have no screen and give null, as does an entry whose screen has
// not been made; Update relies on this to tell them apart.
CScreen* EntryScreen(int32_t entry) {
    switch (entry) {
    case 0: return g_MissionScreen;
    case 1: return g_CampaignScreen;
    case 2: return g_NewGameScreen;
    case 3: return g_NetworkSetupScreen;
    case 4: return g_LoadGameScreen;
    case 5: return g_OptionsScreen;
    case 6: return g_CreditsScreen;
    default: return nullptr;
    }
}

// Uses the screen pointers untested, so the caller must first have got a screen from EntryScreen
// for the same entry. Only the campaign screen is told about a re-entry; the mission entry starts
// with campaign 0 each time.
void PrepareEntry(int32_t entry, bool reentered) {
    switch (entry) {
    case 0: g_MissionScreen->LoadCampaign(0); break;
    case 1: g_CampaignScreen->Prepare(reentered); break;
    case 2: g_NewGameScreen->Prepare(3); break;
    case 3: g_NetworkSetupScreen->Reset(); break;
    case 4: g_LoadGameScreen->Prepare(0, 0, 0); break;
    case 5: g_OptionsScreen->PrepareForShow(); break;
    case 6: g_CreditsScreen->Start(); break;
    default: break;
    }
}

// The dod_ calls take a texture as an integer handle, which is simply its address.
intptr_t Handle(CMemoryTexture* texture) { return reinterpret_cast<intptr_t>(texture); }
}  // namespace

CMainMenuScreen::CMainMenuScreen() : CScreen("CMainMenuScreen") {}

// The map is unlocked first, while m_regionMap can still be used. Inside a destructor the virtual
// call reaches this class's own ReleaseRegionMap.
CMainMenuScreen::~CMainMenuScreen() {
    ReleaseRegionMap();
    DeleteScreens();
}

std::string CMainMenuScreen::GetClassName() const { return "CMainMenuScreen"; }

bool CMainMenuScreen::IsIntroPlayed() const { return !m_window || m_window->IsIntroPlayed(); }

void CMainMenuScreen::SetIntroPlayed() {
    if (m_window)
        m_window->SetIntroPlayed(true);
}

// A failed step does not stop the load: the remaining screens are still made, and only the menu's
// own result and that of the options screen decide the return value.
bool CMainMenuScreen::LoadFromIni(const char* file, int32_t index) {
    const bool loaded = CScreen::LoadFromIni(file, index);
    // An entry left waiting by an earlier game must not reopen itself after a new load.
    m_pendingEntry = -1;
    g_GameSession.LoadAutosaveInterval();
    SetIniIndex(kMenuScreenId);
    LoadLayoutTexts(file);

    if (g_SoundManager) {
        g_SoundManager->LoadSoundList(kSoundIni, 8000);
        g_SoundManager->LoadSoundList(kSoundIni, 6000);
    }
    // The list has to be loaded before the two lookups below, whose results are kept for the
    // menu's later use and may be null.
    g_TextureRegistry.LoadList(file, kMenuTextureList);
    SetSignTexturesFromRegistry();
    m_regionMap = g_TextureRegistry.Find(kRegionMapTexture);
    m_highlights = g_TextureRegistry.Find(kHighlightTexture);

    m_menuPicture.LoadFromIni(file, kMenuPictureSection);
    m_farewellPicture.LoadFromIni(file, kFarewellSection);
    m_titlePicture.LoadFromIni(file, kTitleSection);

    char music[4096] = {};
    // A missing title costs only a warning; the menu then goes on with an empty music name.
    if (!g_IniCache.Lookup("Hauptmenu", "Titel0", music, sizeof music, kSoundIniForMusic)) {
        music[0] = '\0';
        kvplat::ShowMessageBox(kProductTitle, "Musik fehlt", kvplat::MB_KIND_WARNING);
    }
    m_menuMusic = music;

    // These two are built afresh on each load, while the screens made once keep their state if
    // they already exist.
    MakeScreen(g_NewGameScreen, file);
    MakeScreen(g_NetworkSetupScreen, file);
    const bool optionsLoaded = MakeScreenOnce(g_OptionsScreen, file);
    MakeScreenOnce(g_LoadGameScreen, file);
    MakeScreenOnce(g_CreditsScreen, file);
    MakeScreenOnce(g_MissionScreen, file);
    // The test against the present view keeps a second load from saving the mission screen as its
    // own predecessor, which would lose the view that DeleteScreens has to put back.
    if (g_MissionScreen && Views().missionScreen != g_MissionScreen) {
        s_viewBeforeMissionScreen = Views().missionScreen;
        Views().missionScreen = g_MissionScreen;
    }
    MakeScreenOnce(g_CampaignScreen, file);
    MakeScreenOnce(g_GameEndScreen, file);
    MakeScreenOnce(g_MessageScreen, file);

    if (!loaded)
        ReportLoadFailure("main menu", file);
    if (!optionsLoaded)
        ReportLoadFailure("options screen", file);
    return loaded && optionsLoaded;
}

// Also clears the activation that Update leaves set when it returns -3, so the old click does not
// run again. Removing the menu before showing it keeps it from being stacked twice.
void CMainMenuScreen::Prepare() {
    g_ScreenList.Remove(this);
    Show();
    Invalidate();
    m_activate = false;
    m_currentEntry = kNoMenuEntry;
    if (g_SoundManager)
        g_SoundManager->PlayMusic(m_menuMusic.c_str(), 100, true, true);
    if (m_highlights && m_highlights->GetImage())
        dod_PrefetchTexture(m_highlights->GetImage());
    // The lock is held across repeated calls and taken only once. If it fails the record is
    // emptied, and RegionAt then finds no entry anywhere.
    if (!m_regionLocked && m_regionMap && m_regionMap->GetImage()) {
        m_regionPixels = {};
        m_regionLocked = dod_LockTexture(Handle(m_regionMap->GetImage()), &m_regionPixels, 1) != 0;
        if (!m_regionLocked)
            m_regionPixels = {};
    }
}

// Clearing the flag makes a further call do nothing, so the destructor does not unlock a map that
// was already released after the run.
void CMainMenuScreen::ReleaseRegionMap() {
    if (m_regionLocked && m_regionMap && m_regionMap->GetImage())
        dod_UnlockTexture(Handle(m_regionMap->GetImage()));
    m_regionLocked = false;
    m_regionPixels = {};
}

// The map is read with the locked picture's own width and pitch, one byte per pixel: a point
// outside it (or a map of another format) lights nothing.
int32_t CMainMenuScreen::RegionAt(int32_t x, int32_t y) const {
    const TextureLockRecord& map = m_regionPixels;
    if (!m_regionLocked || !map.pixels || x < 0 || y < 0 || x >= map.width || y >= map.height ||
        map.pitch < map.width)
        return kNoMenuEntry;
    // With a pitch of 512, the point (100, 200) reads byte 200 * 512 + 100 = 102500. Values from 8
    // to 254 are returned as they are; callers treat whatever is not below kMenuEntryCount as no
    // entry.
    return static_cast<const uint8_t*>(map.pixels)[size_t(y) * size_t(map.pitch) + size_t(x)];
}

void CMainMenuScreen::AddStripToDirty() const {
    g_ScreenList.AddDirtyRect({0, kMenuStripTop, kMenuStripRight, g_ScreenHeight});
}

// At frame time 10000 the fade of the entry ends at 10500. A number outside the table is ignored.
void CMainMenuScreen::StartFade(int32_t entry) {
    if (entry >= 0 && entry < kMenuEntryCount)
        m_fadeDeadline[entry] = g_FrameTime + kMenuFadeMs;
}

// Runs once per frame and works in stages: the title picture, the redraw for running fades, then
// the chosen entry. The call that opens a screen does not return until that screen's modal loop
// has ended.
int32_t CMainMenuScreen::Update() {
    // Escape never acts on the menu, nor on the screen it opens in the same frame.
    KeyStateTable[kvplat::VK_ESCAPE] = 0;
    if (!IsIntroPlayed()) {
        if (!m_seen)
            return -1;
        // Cleared because the farewell picture waits on the same flag; the press that dismissed
        // the title must not dismiss that one too.
        m_seen = false;
        SetIntroPlayed();
        Invalidate();
        g_ScreenList.AddDirtyRect({0, 0, g_ScreenWidth, g_ScreenHeight});
    }
    for (const uint32_t deadline : m_fadeDeadline) {
        // The signed difference survives the wrap of the 32-bit clock: deadline 0x100 at time
        // 0xFFFFFFF0 gives 272 ms left. One running fade is enough, since the strip covers all
        // entries.
        if (int32_t(deadline - g_FrameTime) > 0) {
            AddStripToDirty();
            break;
        }
    }
    if (!m_activate && m_pendingEntry < 0)
        return -1;
    bool reentered = false;
    // A waiting entry goes before a click and is used up here, so it reopens its screen once.
    if (m_pendingEntry >= 0) {
        m_currentEntry = m_pendingEntry;
        m_pendingEntry = -1;
        reentered = true;
    }

    const int32_t entry = m_currentEntry;
    CScreen* screen = EntryScreen(entry);
    if (entry >= 0 && entry <= 6 && screen) {
        // Shown on the stack (with its texture list) before the menu leaves it; a screen left
        // there by a game it set up is not stacked twice.
        g_ScreenList.Remove(screen);
        screen->Show();
        screen->SetEnabled(false);
        g_ScreenList.Remove(this);
        PrepareEntry(entry, reentered);
        screen->SetEnabled(true);
        const int32_t result = screen->ModalLoop();
        // Options and credits lead back to the menu whatever they return. For the other entries
        // only -2 means back, and another result means that a game was set up.
        const bool back = entry >= 5 || result == -2;
        if (!back) {
            // Missions and campaigns come up again by themselves: the first Update of the next
            // menu run finds the entry waiting and opens it without a click.
            if (entry <= 1)
                m_pendingEntry = entry;
            if (entry == 4)
                screen->Hide();
            return -3;
        }
        // The menu goes back on the list before the screen is hidden; the state reset at the end
        // then waits for a new click.
        g_ScreenList.Push(this, kMenuScreenId);
        screen->Hide();
        Invalidate();
    } else if (entry == kQuitEntry) {
        // m_activate and m_currentEntry stay set while the farewell picture is up, so each frame
        // comes back here until m_seen is set and the result becomes -5.
        if (m_seen)
            return -5;
        if (!m_farewell) {
            m_farewell = true;
            Invalidate();
            g_ScreenList.AddDirtyRect({0, 0, g_ScreenWidth, g_ScreenHeight});
        }
        return -1;
    }
    m_currentEntry = kNoMenuEntry;
    m_activate = false;
    m_farewell = false;
    m_seen = false;
    return -1;
}

// While the title or farewell picture is up, only a button release counts and the entries are not
// touched, which keeps the quit entry current during the farewell.
void CMainMenuScreen::OnMouse(const Point3& point, int32_t code) {
    if (m_farewell || !IsIntroPlayed()) {
        if (code == kMouseLeftReleased || code == kMouseRightReleased)
            m_seen = true;
        return;
    }
    if (point.x < kMenuStripRight && point.y > kMenuStripTop) {
        // The fade must start before m_currentEntry is overwritten. Each event in the strip renews
        // the deadline of the entry that was lit, so its fade runs from the last event on it.
        if (m_currentEntry < kMenuEntryCount)
            StartFade(m_currentEntry);
        m_currentEntry = RegionAt(point.x, point.y);
        g_ScreenList.AddDirtyRect({0, 0, g_ScreenWidth, g_ScreenHeight});
        // m_pressed stays set while the button is held, so repeated held events neither play the
        // click again nor move the pressed entry.
        if (code == kMouseLeftHeld && m_currentEntry < kMenuEntryCount && !m_pressed) {
            if (g_SoundManager)
                g_SoundManager->PlaySample(kMenuClickSound, false, false, -1, kCentrePan, false, false);
            m_pressed = true;
            m_pressedEntry = m_currentEntry;
        }
        // The release must fall on the entry where the press began: pressing entry 2, sliding to 3
        // and letting go starts nothing.
        if (code == kMouseLeftReleased && m_currentEntry < kMenuEntryCount && m_pressed &&
            m_currentEntry == m_pressedEntry) {
            m_activate = true;
            m_pressed = false;
        }
    } else if (m_currentEntry < kMenuEntryCount) {
        StartFade(m_currentEntry);
        m_currentEntry = kNoMenuEntry;
        AddStripToDirty();
    }
    if (code == kMouseRightHeld)
        m_currentEntry = kNoMenuEntry;
    // Stands outside the strip test so that a release elsewhere on the screen ends the press too.
    if (code == kMouseLeftReleased)
        m_pressed = false;
}

void CMainMenuScreen::OnKey(uint32_t key, uint32_t repeat, uint32_t flags) {
    CScreen::OnKey(key, repeat, flags);
    m_seen = true;
}

// Callers must pass 0 to 7, as the entry indexes the position table unchecked. A sub-image that
// cannot be found draws nothing.
void CMainMenuScreen::DrawHighlight(int32_t entry, Point3 at) const {
    CMemoryTexture* image = nullptr;
    TexRect rect;
    if (!g_TextureRegistry.GetSubTexture(kHighlightTexture, entry, &image, &rect))
        return;
    const intptr_t oldSource = dod_SetRenderSource(Handle(image));
    dod_DrawBitmapRect(rect.x, rect.y, at.x + kMenuHighlightPos[entry].x, at.y + kMenuHighlightPos[entry].y,
                       rect.width, rect.height);
    dod_SetRenderSource(oldSource);
}

void CMainMenuScreen::Draw(intptr_t target, Point3 origin) {
    Point3 at;
    if (!PlaceInClip(origin, &at))
        return;
    // The two full pictures return before CScreen::Draw, so the menu's children do not appear on
    // them.
    if (m_farewell) {
        m_farewellPicture.Draw(target, at);
        return;
    }
    if (!IsIntroPlayed()) {
        m_titlePicture.Draw(target, at);
        return;
    }
    m_menuPicture.Draw(target, at);
    const intptr_t oldDest = dod_SetRenderDest(target);
    // Without the highlight texture the count is 0 and both uses below draw nothing.
    const int32_t subImages = m_highlights ? m_highlights->GetRectCount() : 0;
    dod_SetConstantColor(0xFFFFFFFFu);
    if (m_currentEntry < kMenuEntryCount && m_currentEntry < subImages)
        DrawHighlight(m_currentEntry, at);
    // Entries the mouse has left fade from full strength to nothing over 500 ms.
    for (int32_t i = 0; i < kMenuEntryCount && i < subImages; ++i) {
        const int32_t left = int32_t(m_fadeDeadline[i] - g_FrameTime);
        if (left <= 0)
            continue;
        // With 250 ms left this gives 250 * 255 / 500 = 127, about half strength; at the full 500
        // ms it is 255.
        const uint32_t alpha = uint32_t(left * 255 / int32_t(kMenuFadeMs)) & 0xFF;
        dod_SetConstantColor((alpha << 24) | 0x00FFFFFFu);
        DrawHighlight(i, at);
    }
    // Back to opaque white, or the children drawn below would take on the alpha of the last fade.
    dod_SetConstantColor(0xFFFFFFFFu);
    dod_SetRenderDest(oldDest);
    CScreen::Draw(target, origin);
}

// Clears the menu and the screens that hold loaded content first, then deletes them one by one.
// LoadFromIni can make them all again, as the pointers end up null.
void CMainMenuScreen::DeleteScreens() {
    CScreen::Reset();
    if (g_CreditsScreen)
        g_CreditsScreen->Unload();
    if (g_MissionScreen)
        g_MissionScreen->Reset();
    if (g_CampaignScreen)
        g_CampaignScreen->Reset();
    DeleteScreen(g_NewGameScreen);
    DeleteScreen(g_NetworkSetupScreen);
    DeleteScreen(g_OptionsScreen);
    DeleteScreen(g_LoadGameScreen);
    DeleteScreen(g_CreditsScreen);
    // Must come before the mission screen is deleted, so that the views do not go on pointing at
    // it.
    if (g_MissionScreen && Views().missionScreen == g_MissionScreen && s_viewBeforeMissionScreen)
        Views().missionScreen = s_viewBeforeMissionScreen;
    DeleteScreen(g_MissionScreen);
    DeleteScreen(g_CampaignScreen);
    DeleteScreen(g_GameEndScreen);
    DeleteScreen(g_MessageScreen);
    g_CurrencySignTexture = nullptr;
    g_BarrelSignTexture = nullptr;
    g_LoadSignTexture = nullptr;
}
