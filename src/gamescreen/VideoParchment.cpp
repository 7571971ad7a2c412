/*
 * Shows one event announcement at a time in a window over the town view, with film, sound and
 * buttons. Open comes first and either places the window or sets the waiting mark; Announce then
 * reads that mark and shows the event, queues it or sends it to the ticker. ShowNextQueued repeats
 * this pair of calls for stored events once no parchment is open. Tick advances the film and polls
 * the buttons, and Close takes the window down and passes end-of-game requests to the game screen.
 * The kind and ids kept by Announce feed the drawing and the end parameters.
 */
#include "gamescreen/VideoParchment.h"

#include "2DLib/GameWindow.h"
#include "2DLib/GraphicsArchives.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureRegistry.h"
#include "battle/SeaBattleList.h"
#include "common/CommandTypes.h"
#include "common/GameSettings.h"
#include "files/IniCache.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/VideoParchmentTexts.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "session/GameSession.h"
#include "shell/SoundManager.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>

CVideoParchment* g_VideoParchment = nullptr;

namespace {
constexpr const char* kSoundFile = "scripts/sound.ini";
constexpr int32_t kEndButtonTemplate = 4;
constexpr int32_t kCloseButtonTemplate = 5;
constexpr int32_t kDepth = 100;
constexpr int32_t kFilmWidth = 400;
constexpr uint32_t kFrameTextureFlags = 0x1000050;
constexpr uint32_t kKeep = 0xFFFFFFFFu;
constexpr int32_t kLockWrite = 2;
constexpr int32_t kNoFilmRunningPictureTop = 17;

// Single player, mission and campaign: world time stands still while the parchment is shown.
bool StopsTime() { return g_GameSettings.m_gameType >= GameSettings::kSinglePlayer; }

void Post(const GameCommand& cmd) { static_cast<void>(g_GameSession.PostCommand(cmd)); }

// A child of the game screen once, drawn at its own position.
void AddToGameScreen(CDrawable* child) {
    // The parchment and its buttons are added again at each opening, so a child already in the
    // list is left alone.
    if (g_GameScreen && g_GameScreen->FindChild(child) < 0)
        g_GameScreen->AddChildAt(child, {});
}

intptr_t Handle(CMemoryTexture* texture) { return reinterpret_cast<intptr_t>(texture); }
}  // namespace

// These kinds reach the parchment even with films off, bring the continue and quit buttons, and
// make Close raise a request on the game screen.
bool IsGameEndAnnouncement(int32_t kind) { return kind == 15 || kind == 16 || kind == 25 || kind == 26; }

CVideoParchment::CVideoParchment() : CParchmentBase("CVideoParchment") {}

CVideoParchment::~CVideoParchment() {
    StopFilm();
    // Never left behind in the open list, whatever the owner did before deleting it.
    g_OpenParchments.erase(std::remove(g_OpenParchments.begin(), g_OpenParchments.end(), this),
                           g_OpenParchments.end());
}

std::string CVideoParchment::GetClassName() const { return "CVideoParchment"; }

bool CVideoParchment::SaveToIni(const char*, int32_t) { return false; }
void CVideoParchment::OnKey(uint32_t, uint32_t, uint32_t) {}

const std::string& CVideoParchment::GetFilmName(int32_t kind) const {
    static const std::string none;
    return kind >= 0 && kind < kAnnouncementKinds ? m_filmNames[size_t(kind)] : none;
}

int32_t CVideoParchment::GetStillPicture(int32_t kind) const {
    return kind >= 0 && kind < kAnnouncementKinds ? m_stillPictures[size_t(kind)] : 0;
}

bool CVideoParchment::LoadFromIni(const char* file, int32_t) {
    const char* section = "Video";
    m_filmCount = g_IniCache.GetInt(section, "Anims", 0, file);
    m_background = g_TextureRegistry.Find(g_IniCache.GetInt(section, "BGID", 0, file));
    m_frameSet = g_TextureRegistry.Find(g_IniCache.GetInt(section, "RahmenID", 0, file));
    m_textBackground = g_TextureRegistry.Find(g_IniCache.GetInt(section, "PergamentID", 0, file));
    // The tables hold one entry per kind: a count below 27 leaves the rest without film and
    // picture, entries past 27 are not read.
    const int32_t read = std::clamp(m_filmCount, 0, kAnnouncementKinds);
    char key[32];
    char value[260];
    for (int32_t i = 0; i < kAnnouncementKinds; ++i) {
        // Cleared first, so a second load with a smaller count keeps nothing from the first. With
        // a count of 5, kinds 5 to 26 end up empty; with 30, all 27 are read.
        m_filmNames[size_t(i)].clear();
        m_stillPictures[size_t(i)] = 0;
        if (i >= read)
            continue;
        std::snprintf(key, sizeof key, "Name%d", i);
        g_IniCache.GetString(section, key, "", value, sizeof value, file);
        m_filmNames[size_t(i)] = value;
        std::snprintf(key, sizeof key, "Schluss%d", i);
        m_stillPictures[size_t(i)] = g_IniCache.GetInt(section, key, 0, file);
    }
    kvplat::VideoInit();
    for (int32_t i = 0; i < kAnnouncementKinds; ++i) {
        std::snprintf(key, sizeof key, "Video%d", i);
        g_IniCache.GetString("Videos", key, "", value, sizeof value, kSoundFile);
        m_sounds[size_t(i)] = value;
    }
    // Cut to 8 bits here and passed on as a signed 8-bit value by Announce, so the setting has to
    // stay within 0 to 127.
    m_soundVolume = static_cast<uint8_t>(g_IniCache.GetInt("Videos", "Volume", 60, kSoundFile));
    return true;
}

void CVideoParchment::Open(int32_t flag) {
    const bool hotSeat = g_GameSettings.m_gameType == GameSettings::kHotSeat;
    const bool battleShown = g_SeaBattleList.ShownBattle() != CSeaBattleList::kNoSlot;
    // The open parchment may be this one, still showing an earlier event; returning here leaves it
    // untouched, and the waiting mark makes the next Announce queue its event. In a hot-seat game
    // the call with flag 0 ends here, and the event comes up later through ShowNextQueued, which
    // passes 1.
    if (CParchmentBase::IsAnyOpen() || (flag == 0 && hotSeat) || battleShown) {
        m_waiting = true;
        return;
    }
    m_waiting = false;
    AddToGameScreen(this);
    m_pictureTop = kNoFilmRunningPictureTop;
    Point3 viewPos{};
    Point3 view{g_ScreenWidth, g_ScreenHeight, 0};
    if (CDrawable* townView = GetParchmentViews().townView) {
        townView->GetPosition(&viewPos);
        townView->GetSize(&view);
    }
    // For a view at 200 that is 800 wide and a parchment 500 wide, x is 200 + 300 / 2 = 350.
    const int32_t x = viewPos.x + (view.x - GetWidth()) / 2;
    const int32_t y = viewPos.y + (view.y - GetHeight()) / 2;
    SetPosition(x, y, kDepth);
    m_position.z = kDepth;
    CParchmentBase::Open();
    SetVisible(true);
    // The frame reaches 3 pixels past the right and bottom edges, see DrawFrame, so the dirty area
    // does too.
    g_ScreenList.AddDirtyRect({x, y, x + GetWidth() + 3, y + GetHeight() + 3});

    g_SharedButtons[kCloseButtonTemplate].CopyTo(&m_closeButton);
    AddToGameScreen(&m_closeButton);
    m_closeButton.SetPosition(x + GetWidth() - m_closeButton.GetWidth() - 15,
                              y + GetHeight() - m_closeButton.GetHeight() - 15, kDepth);
    m_closeButton.SetVisible(true);
}

void CVideoParchment::Announce(int kind, uint16_t id1, uint16_t id2, const char* title, const char* text) {
    // A kind outside the tables announces nothing.
    if (kind < 0 || kind >= kAnnouncementKinds)
        return;
    const bool filmsOn = g_GameSettings.m_filmsOn == 1;
    if (!filmsOn && !IsGameEndAnnouncement(kind)) {
        const AnnouncementTexts words = ComposeAnnouncement(kind, id1, id2, title, text);
        if (CGameScreen* screen = TheGameScreen())
            screen->ShowMessage(words.ticker.c_str());
        // Only a parchment opened for this announcement closes; one showing an earlier
        // announcement stays.
        if (IsVisible() && !m_waiting)
            Close();
        if (StopsTime())
            Post(GameCommand(CMD_SET_SPEED, kKeep, kKeep, kSpeedNormal, kKeep));
        return;
    }
    if (m_waiting) {
        // The strings are copied because the entry outlives the caller's pointers; null becomes an
        // empty string.
        m_queue.push_back({uint32_t(kind), id1, id2, title ? title : "", text ? text : ""});
        return;
    }

    // Shown now: the fields describe the announcement on the parchment.
    m_filmRunning = filmsOn;
    m_title = title ? title : "";
    m_message = text ? text : "";
    m_kind = kind;
    m_firstId = id1;
    m_secondId = id2;
    if (StopsTime()) {
        Post(GameCommand(CMD_SET_SPEED, kKeep, kKeep, kSpeedNormal, kKeep));
        Post(GameCommand(CMD_STOP_TIME));
    }
    if (IsGameEndAnnouncement(kind)) {
        CViperButton* buttons[2] = {&m_continueButton, &m_quitButton};
        const char* captions[2] = {"continue playing", "quit"};
        for (int i = 0; i < 2; ++i) {
            g_SharedButtons[kEndButtonTemplate].CopyTo(buttons[i]);
            buttons[i]->SetText(captions[i]);
            AddToGameScreen(buttons[i]);
        }
        const int32_t middle = GetX() + GetWidth() / 2;
        const int32_t y = GetY() + GetHeight() - 40 - m_quitButton.GetHeight();
        // The two buttons keep 10 pixels between them, 5 on each side of the middle, whatever
        // their widths.
        m_continueButton.SetPosition(middle - 5 - m_continueButton.GetWidth(), y, kDepth);
        m_quitButton.SetPosition(middle + 5, y, kDepth);
        m_continueButton.SetVisible(true);
        m_quitButton.SetVisible(true);
    }
    m_continueButton.SetEnabled(false);
    // Set without waiting for a click, so closing an end-of-game announcement with the close
    // button counts as game over in Close.
    m_decided = true;
    if (m_filmRunning)
        StartFilm();
    if (g_SoundManager)
        g_SoundManager->PlayAnnouncement(m_sounds[size_t(kind)].c_str(), static_cast<int8_t>(m_soundVolume));
}

void CVideoParchment::StartFilm() {
    m_film = kvplat::VideoOpen(GetArchiveContainer(), m_filmNames[size_t(m_kind)].c_str());
    // The steps depend on each other, and the first failure ends the chain. StopFilm then clears
    // m_filmRunning, so the announcement stays up with its still picture.
    if (!m_film || kvplat::VideoGetInfo(m_film, &m_filmInfo) != 0 || kvplat::VideoStart(m_film) != 0) {
        StopFilm();
        return;
    }
    // A frame texture the library cannot make fails as a missing film does.
    if (m_filmInfo.width > 0 && m_filmInfo.height > 0 && m_filmInfo.width <= 0xFFFF &&
        m_filmInfo.height <= 0xFFFF)
        m_frameTexture = dod_CreateMemoryTexture(m_filmInfo.width, m_filmInfo.height, kFrameTextureFlags);
    if (!m_frameTexture)
        StopFilm();
}

void CVideoParchment::StopFilm() {
    // m_filmInfo is left as it is, so the film's area can still be worked out afterwards. Nulling
    // the pointers keeps a later call, from Close or the destructor, from freeing the texture
    // twice.
    kvplat::VideoClose(m_film);
    m_film = nullptr;
    if (m_frameTexture)
        dod_FreeMemoryTexture(m_frameTexture);
    m_frameTexture = nullptr;
    m_filmRunning = false;
}

void CVideoParchment::InvalidateFilmRect() const {
    // The left edge is worked out for a film 400 pixels wide, while the size comes from the film
    // itself. Draw rounds the other way: with a parchment 421 wide this gives 10 and Draw 11, and
    // the 2 extra pixels cover the shift.
    const int32_t x = GetX() + (GetWidth() - kFilmWidth) / 2;
    const int32_t y = GetY() + m_pictureTop;
    g_ScreenList.AddDirtyRect({x, y, x + m_filmInfo.width + 2, y + m_filmInfo.height + 2});
}

void CVideoParchment::ShowNextQueued() {
    if (m_queue.empty() || CParchmentBase::IsAnyOpen())
        return;
    // Has to come before Announce: it clears the waiting mark when the parchment can be shown, and
    // with the mark set the event would go back into the queue.
    Open(1);
    // Copied before the pop, which destroys the stored strings that Announce still has to read.
    const Queued next = m_queue.front();
    m_queue.pop_front();
    Announce(int(next.kind), next.id1, next.id2, next.title.c_str(), next.text.c_str());
    // The mark was off for the announcement just shown; from here it tells whether more events
    // wait.
    m_waiting = !m_queue.empty();
}

void CVideoParchment::SetEndParameters() const {
    CGameScreen* screen = TheGameScreen();
    if (!screen)
        return;
    screen->m_winningTrader = static_cast<uint8_t>(m_firstId & 0xFF);
    // With 4 traders, a first id of 2 means that trader 2 reached the objective, and 4 means that
    // nobody did. Kinds 15 and 25 count as achieved whatever the id.
    screen->m_objectiveAchieved = m_firstId < g_World.GetTraderCount() || m_kind == 15 || m_kind == 25;
}

void CVideoParchment::Tick() {
    if (m_filmRunning && m_film && m_frameTexture) {
        TextureLockRecord record{};
        // Starts as ended, so a frame texture that cannot be locked ends the film and brings up
        // the still picture instead of a frozen frame.
        int result = kvplat::kVideoEnded;
        if (dod_LockTexture(Handle(m_frameTexture), &record, kLockWrite) && record.pixels) {
            result = kvplat::VideoRenderFrame(m_film, static_cast<uint32_t*>(record.pixels), record.width,
                                              record.height, record.pitch);
            dod_UnlockTexture(Handle(m_frameTexture));
        }
        if (result == kvplat::kVideoEnded) {
            // The still picture takes the film's place.
            InvalidateFilmRect();
            StopFilm();
        } else if (result == kvplat::kVideoNewFrame) {
            InvalidateFilmRect();
        }
    }
    auto* screen = TheGameScreen();
    if (m_quitButton.WasClicked() && screen) {
        screen->m_gameOverRequest = true;
        SetEndParameters();
        m_decided = true;
    }
    if (m_continueButton.WasClicked() && screen) {
        screen->m_showEndRequest = true;
        SetEndParameters();
    }
    if (m_closeButton.WasClicked())
        Close();
}

void CVideoParchment::Close() {
    CParchmentBase::Close();
    if (g_GameScreen) {
        g_GameScreen->RemoveChild(this);
        for (CViperButton* b : {&m_continueButton, &m_quitButton, &m_closeButton})
            g_GameScreen->RemoveChild(b);
    }
    SetVisible(false);
    if (m_film || m_frameTexture) {
        InvalidateFilmRect();
        StopFilm();
    }
    if (g_SoundManager)
        g_SoundManager->ResumeMusic();
    if (StopsTime())
        Post(GameCommand(CMD_SET_SPEED, kKeep, kKeep, kKeep, kKeep));
    m_continueButton.Reset();
    m_quitButton.Reset();
    m_closeButton.Reset();
    CGameScreen* screen = TheGameScreen();
    if (IsGameEndAnnouncement(m_kind) && screen) {
        if (m_decided)
            screen->m_gameOverRequest = true;
        else
            screen->m_showEndRequest = true;
        SetEndParameters();
    }
}

void CVideoParchment::ExcludeFromClip() {
    dod_SubClipRect_4i(GetX(), GetY(), GetX() + GetWidth(), GetY() + GetHeight());
}

void CVideoParchment::AddDirtyToClip(Point3 origin) {
    if (GetDrawCount() < 1)
        CDrawable::AddDirtyToClip(origin);
}
