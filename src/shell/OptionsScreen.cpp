/*
 * Runs the options screen: reads the options from the configuration file, lets the player change
 * them with arrows, toggles and sliders, and writes them back. LoadFromIni reads the values and
 * builds the widgets; PrepareForShow has to run before each showing, since it takes the copy that
 * Cancel and Escape return to. Update then polls the widgets. Volumes, tooltips and the speaker
 * swap take effect at once, while the speed, the detail level and the file wait for SaveOptions.
 * The speed is shared with g_GameSettings and the session, so the session role decides who may
 * change it.
 */
#include "shell/OptionsScreen.h"

#include "2DLib/FrameClockStep.h"
#include "2DLib/Graphics.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/SGLFont.h"
#include "2DLib/ScreenList.h"
#include "common/CommandTypes.h"
#include "common/GameSettings.h"
#include "common/Views.h"
#include "files/IniCache.h"
#include "platform/PrivateProfile.h"
#include "platform/WindowMessages.h"
#include "session/GameSession.h"
#include "shell/CreditsScreen.h"
#include "shell/GameApp.h"
#include "shell/GameHooks.h"
#include "shell/LaterScreens.h"
#include "shell/MessageScreen.h"
#include "shell/SessionLoop.h"
#include "shell/SoundManager.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

COptionsScreen* g_OptionsScreen = nullptr;
uint8_t g_TooltipsOn = 1;

// Index 5 is the slowest although it stands last, so a larger index does not always mean a faster
// game, and the arrows cannot simply count up and down.
const int32_t kGameSpeedSeconds[kGameSpeedCount] = {120, 90, 60, 30, 20, 900};
const char* const kGameSpeedNames[kGameSpeedCount] = {"very slow", "slow",      "normal",
                                                      "fast",      "very fast", "extremely slow"};

// Spreads the speed's seconds over 256 ticks and gives the milliseconds of one, rounded down:
// speed 2 gives 60 * 1000 / 256 = 234, speed 5 gives 3515. An index outside the table gives 0.
uint32_t TickLengthOfSpeed(int32_t speed) {
    return speed >= 0 && speed < kGameSpeedCount ? uint32_t(kGameSpeedSeconds[speed]) * 1000u / 256u : 0u;
}

namespace {
constexpr int32_t kOptionsScreenId = 2;
constexpr int32_t kSlowestSpeed = 5;
constexpr int32_t kFastestSpeed = 4;
constexpr int32_t kFirstRowY = 138;
constexpr int32_t kLeftX = 510;
constexpr int32_t kRightX = 718;
constexpr int32_t kSliderX = 526;
constexpr int32_t kRowGap = 6;
constexpr int32_t kSliderRowGap = 9;
constexpr int32_t kLabelGap = 16;
constexpr uint32_t kArrowHighlight = 0xFFFFF99Du;
constexpr uint32_t kTextDisabled = 0xFF808080u;
constexpr int32_t kLabelFont = 4;
constexpr int32_t kValueFont = 2;
constexpr int32_t kTitleFont = 5;
constexpr int32_t kRightMode = 2;
constexpr int32_t kCentreMode = 3;
constexpr int32_t kDefaultVolume = 80;
// Top of the sound and video sliders; values up to here also fit the uint8_t volumes that
// CopyToSettings fills.
constexpr int32_t kSliderSteps = 127;
constexpr uint32_t kManualSaveMask = 0x7FFFFFFFu;
constexpr int32_t kSaveNameChars = 12;

// Rows from the top: the pairs and sliders in screen order.
enum Row {
    // The order decides the place of a row in LayOutWidgets and its label in Draw. The three
    // slider rows have to stay together and in slider order, because a slider's number is its row
    // minus kRowMusic.
    kRowResolution,
    kRowDepth,
    kRowDetail,
    kRowMusic,
    kRowSound,
    kRowVideo,
    kRowSpeed,
    kRowVideos,
    kRowTooltips,
    kRowStereo,
    kRowCount
};

struct OptionKey {
    const char* key;
    int32_t COptionsScreen::*field;
};
// Serves the access by name in OptionField. ReadOptions and SaveOptions spell out their own keys,
// so a new option has to be added there too.
constexpr OptionKey kOptionKeys[] = {
    {"FARBTIEFE", &COptionsScreen::m_colourDepth},
    {"AUFLOESUNG", &COptionsScreen::m_resolution},
    {"DETAILS", &COptionsScreen::m_details},
    {"LSMUSIK", &COptionsScreen::m_musicVolume},
    {"LSSOUND", &COptionsScreen::m_soundVolume},
    {"LSVIDEO", &COptionsScreen::m_videoVolume},
    {"ZEIT", &COptionsScreen::m_speed},
    {"VIDEOS", &COptionsScreen::m_videos},
    {"TOOLTIPS", &COptionsScreen::m_tooltips},
    {"SWAPSPEAKER", &COptionsScreen::m_swapSpeaker},
};

// These lists are indexed by the option values. Draw clamps to 0..2 or 0..1 before the lookup, so
// a longer list needs its clamp widened as well.
const char* const kResolutionNames[] = {"800 x 600", "1024 x 768", "1280 x 1024"};
const char* const kDepthNames[] = {"16 bit", "32 bit"};
const char* const kDetailNames[] = {"low", "normal", "high"};

// A key of [OPTIONS]: the default when missing, the replacement when outside first..last.
int32_t ReadOption(const char* key, int32_t def, int32_t first, int32_t last, int32_t otherwise) {
    // The default goes through the same range check as a value from the file. DETAILS = 7, for
    // example, lies outside 0..2 and is read as 2.
    const int32_t value = kvplat::GetPrivateProfileInt(kOptionsSection, key, def, kOptionsConfigFile);
    return value >= first && value <= last ? value : otherwise;
}

bool WriteOption(const char* key, int32_t value) {
    // The longest int32_t needs 11 characters and the terminator, so 16 are enough.
    char text[16];
    std::snprintf(text, sizeof text, "%i", value);
    return kvplat::WritePrivateProfileString(kOptionsSection, key, text, kOptionsConfigFile);
}

int32_t SessionRole() { return g_GameSession.m_role; }
// Roles 0 and -1 may set the game speed; every other role counts as a client.
bool IsClientRole() { return SessionRole() != 0 && SessionRole() != -1; }

DodRect WidgetRect(CDrawable& widget) {
    Point3 p{};
    widget.GetPosition(&p);
    return {p.x, p.y, p.x + widget.GetWidth(), p.y + widget.GetHeight()};
}

// The window is reached through the main menu, so callers have to test for null.
CMainWindow* MainWindow() { return g_MainMenuScreen ? g_MainMenuScreen->GetWindow() : nullptr; }
}  // namespace

COptionsScreen::COptionsScreen() : CScreen("COptionsScreen") {}

COptionsScreen::~COptionsScreen() = default;

std::string COptionsScreen::GetClassName() const { return "COptionsScreen"; }

// Compares the whole key, case included. A null result makes GetOption answer 0 and SetOption do
// nothing.
int32_t* COptionsScreen::OptionField(const char* key) {
    for (const OptionKey& option : kOptionKeys)
        if (std::strcmp(option.key, key) == 0)
            return &(this->*option.field);
    return nullptr;
}

int32_t COptionsScreen::GetOption(const char* key) const {
    // The const_cast only lets a const method use the shared lookup; the field is read and not
    // changed.
    return const_cast<COptionsScreen*>(this)->OptionField(key)
               ? *const_cast<COptionsScreen*>(this)->OptionField(key)
               : 0;
}

void COptionsScreen::SetOption(const char* key, int32_t value) {
    if (int32_t* field = OptionField(key))
        *field = value;
}

// Fills the fields and passes the speaker swap on. The sliders get their values later in
// LoadFromIni, and the game settings theirs in CopyToSettings.
void COptionsScreen::ReadOptions() {
    CMainWindow* window = MainWindow();
    const bool noResCheck = window && window->GetApp() && window->GetApp()->HasSwitch("/norescheck");
    // The speed in force serves as default and as replacement, so a missing or invalid ZEIT leaves
    // it as it is.
    const int32_t speed = g_GameSettings.m_speedOption;
    // Resolution and colour depth are taken without a range check, as LoadFromIni passes them
    // through the display mode list when there is a main menu. With /norescheck a missing
    // resolution becomes index 0 instead of 1.
    m_resolution =
        kvplat::GetPrivateProfileInt(kOptionsSection, "AUFLOESUNG", noResCheck ? 0 : 1, kOptionsConfigFile);
    m_colourDepth = kvplat::GetPrivateProfileInt(kOptionsSection, "FARBTIEFE", 0, kOptionsConfigFile);
    m_details = ReadOption("DETAILS", 2, 0, 2, 2);
    // The default is scaled by m_musik: at 50 it is 50 * 80 / 100 = 40.
    m_musicVolume = ReadOption("LSMUSIK", m_musik * kDefaultVolume / 100, 0, 255, kDefaultVolume);
    m_soundVolume = ReadOption("LSSOUND", kDefaultVolume, 0, 255, kDefaultVolume);
    m_videoVolume = ReadOption("LSVIDEO", kDefaultVolume, 0, 255, kDefaultVolume);
    m_videos = ReadOption("VIDEOS", 1, 0, 1, 1);
    m_tooltips = ReadOption("TOOLTIPS", 1, 0, 1, 1);
    m_speed = ReadOption("ZEIT", speed, 0, kGameSpeedCount - 1, speed);
    m_swapSpeaker = ReadOption("SWAPSPEAKER", 0, 0, 1, 1);
    // The file takes volumes up to 255, the sliders run to 127 (music to Musik x 127 / 100):
    // a value is kept inside its slider's range.
    m_musicVolume = std::clamp(m_musicVolume, 0, std::max(0, GetMusicMaximum()));
    m_soundVolume = std::clamp(m_soundVolume, 0, kSliderSteps);
    m_videoVolume = std::clamp(m_videoVolume, 0, kSliderSteps);
    if (g_SoundManager)
        g_SoundManager->m_swappedSpeakers = m_swapSpeaker == 1;
}

void COptionsScreen::LayOutWidgets(const char* file) {
    // The background has to be added before the other widgets, which are drawn over it.
    m_background.LoadFromIni(file, 4);
    AddChildAt(&m_background, {});

    // Arrows and toggles: the first of each kind from its section, the others copied.
    CViperButton& left = m_arrows[kResolution][0];
    CViperButton& right = m_arrows[kResolution][1];
    left.LoadFromIni(file, 7);
    right.LoadFromIni(file, 8);
    CViperButton& off = m_arrows[kVideos][0];
    CViperButton& on = m_arrows[kVideos][1];
    off.LoadFromIni(file, 9);
    on.LoadFromIni(file, 10);
    // Sound and colours are set on the four models before they are copied, because the copies get
    // no set-up of their own here.
    for (CViperButton* model : {&left, &right, &off, &on}) {
        model->SetStateSound(kStatePressed, kFrontEndClickSound);
        model->SetTextColours(kFrontEndCaption, kArrowHighlight, model->GetDisabledColour());
    }
    for (Pair pair : {kDepth, kDetail, kSpeed}) {
        left.CopyTo(&m_arrows[pair][0]);
        right.CopyTo(&m_arrows[pair][1]);
    }
    for (Pair pair : {kTooltips, kStereo}) {
        off.CopyTo(&m_arrows[pair][0]);
        on.CopyTo(&m_arrows[pair][1]);
    }
    for (int32_t s = 0; s < kSliderCount; ++s) {
        m_sliders[s].LoadFromIni(file, 1);
        m_sliderDecorations[s].LoadFromIni(file, 36);
        m_sliderButtons[s][0].LoadFromIni(file, 12);
        m_sliderButtons[s][1].LoadFromIni(file, 13);
        for (CViperButton& button : m_sliderButtons[s]) {
            button.SetStateSound(kStatePressed, kFrontEndClickSound);
            button.SetTextColours(kFrontEndCaption, kArrowHighlight, button.GetDisabledColour());
        }
    }

    // Rows downwards from y 138, each 6 pixels under the last one's bottom (9 before the
    // sound and video sliders).
    const Pair pairOfRow[kRowCount] = {kResolution, kDepth, kDetail, kPairCount, kPairCount,
                                       kPairCount,  kSpeed, kVideos, kTooltips,  kStereo};
    int32_t y = kFirstRowY;
    for (int32_t row = 0; row < kRowCount; ++row) {
        // Draw places the labels and values by these positions, so they stay level with the
        // widgets.
        m_rowY[row] = y;
        int32_t height = 0;
        // kPairCount in the list marks a row that holds a slider instead of an arrow pair.
        if (pairOfRow[row] != kPairCount) {
            CViperButton* pair = m_arrows[pairOfRow[row]];
            pair[0].SetPosition(kLeftX, y, 0);
            pair[1].SetPosition(kRightX, y, 0);
            AddChildAt(&pair[0], {});
            AddChildAt(&pair[1], {});
            height = pair[0].GetHeight();
        } else {
            // Rows 3, 4 and 5 become sliders 0, 1 and 2.
            const int32_t s = row - kRowMusic;
            m_sliderDecorations[s].SetPosition(kSliderX, y, 0);
            m_sliders[s].SetPosition(kSliderX, y, 0);
            m_sliderButtons[s][0].SetPosition(kLeftX, y, 0);
            m_sliderButtons[s][1].SetPosition(kRightX, y, 0);
            AddChildAt(&m_sliderDecorations[s], {});
            AddChildAt(&m_sliders[s], {});
            AddChildAt(&m_sliderButtons[s][0], {});
            AddChildAt(&m_sliderButtons[s][1], {});
            height = m_sliderButtons[s][0].GetHeight();
        }
        // The row's real height is used, so other button pictures move the rows below: with arrows
        // 24 pixels high the second row would start at 138 + 24 + 6 = 168.
        y += height + (row == kRowMusic || row == kRowSound ? kSliderRowGap : kRowGap);
    }

    // Captions and places are looked up by button number and have to keep the order of the text
    // buttons.
    static const char* const kCaptions[kTextButtonCount] = {"Load game", "Save game", "Quit", "OK", "Cancel"};
    static const Point3 kPlaces[kTextButtonCount] = {
        {294, 486, 0}, {453, 486, 0}, {612, 486, 0}, {612, 526, 0}, {452, 526, 0}};
    for (int32_t b = 0; b < kTextButtonCount; ++b) {
        CTextButton& button = m_textButtons[b];
        button.LoadFromIni(file, 4);
        button.SetText(kCaptions[b]);
        button.SetTextColours(kFrontEndCaption, kFrontEndCaptionHot, kTextDisabled);
        button.SetPosition(kPlaces[b].x, kPlaces[b].y, 0);
        AddChildAt(&button, {});
    }
}

bool COptionsScreen::LoadFromIni(const char* file, int32_t index) {
    const bool loaded = CScreen::LoadFromIni(file, index);
    SetIniIndex(kOptionsScreenId);
    char section[32];
    // A negative index reads the section Screen0.
    std::snprintf(section, sizeof section, "Screen%u", unsigned(index < 0 ? 0 : index));
    // Has to come before ReadOptions, which works out the default and the limit of the music
    // volume from it.
    m_musik = g_IniCache.GetInt(section, "Musik", 0, file);
    ReadOptions();
    LayOutWidgets(file);

    // ReadOptions has already clamped the three volumes to the same limits that are set here as
    // ranges.
    m_sliders[kMusic].SetRange(0, GetMusicMaximum());
    m_sliders[kMusic].SetValue(m_musicVolume);
    m_sliders[kSound].SetRange(0, kSliderSteps);
    m_sliders[kSound].SetValue(m_soundVolume);
    m_sliders[kVideo].SetRange(0, kSliderSteps);
    m_sliders[kVideo].SetValue(m_videoVolume);

    if (g_MainMenuScreen) {
        m_modes = &g_MainMenuScreen->GetDisplayModes();
        // The mode list is given the arrows of both rows. Depth is selected first and the
        // resolution after it, and the indexes the list returns replace those from the file.
        m_modes->Load(&m_arrows[kResolution][0], &m_arrows[kResolution][1], &m_arrows[kDepth][0],
                      &m_arrows[kDepth][1], 0, 0);
        m_colourDepth = m_modes->SelectDepth(m_colourDepth);
        m_resolution = m_modes->SelectResolution(m_resolution);
    }
    return loaded;
}

// A running game is recognised by its town view.
bool COptionsScreen::InGame() const { return Views().townView->Exists(); }

bool COptionsScreen::MaySetSpeed() const { return !IsClientRole(); }

// The left button means "off" and the right one "on". Only the button that would change the value
// is enabled: with value 1 the left is enabled and the right disabled.
void COptionsScreen::EnableToggle(Pair pair, int32_t value) {
    m_arrows[pair][0].SetEnabled(value != 0);
    m_arrows[pair][1].SetEnabled(value == 0);
}

// With checkRole the speed arrows are locked for clients as well as at the ends of the range.
// PrepareForShow asks for this; RestoreValues does not, and Update returns -3 straight after it.
void COptionsScreen::EnableFromValues(bool checkRole) {
    EnableToggle(kVideos, m_videos);
    EnableToggle(kTooltips, m_tooltips);
    EnableToggle(kStereo, m_swapSpeaker);
    m_arrows[kDetail][0].SetEnabled(m_details != 0);
    m_arrows[kDetail][1].SetEnabled(m_details != 2);
    const bool speedAllowed = !checkRole || MaySetSpeed();
    m_arrows[kSpeed][0].SetEnabled(speedAllowed && m_speed != kSlowestSpeed);
    m_arrows[kSpeed][1].SetEnabled(speedAllowed && m_speed != kFastestSpeed);
}

void COptionsScreen::PrepareForShow() {
    if (InGame()) {
        // A copy of the current configuration is changed, so the fields not named here keep their
        // values. The screen takes the new size only when the mode switch succeeded.
        GraphicsConfig mode = g_GraphicsConfig;
        mode.width = 800;
        mode.height = 600;
        mode.colourDepth = 16;
        CMainWindow* window = MainWindow();
        if (window && SetDisplayMode(window->GetWindow(), mode)) {
            SetSize(800, 600, 1);
            Invalidate();
        }
        // A tutorial allows neither saving nor loading. Loading is further limited to
        // single-player and campaign games, so in a network game only saving remains.
        const bool noTutorial = g_TutorialOverlay == nullptr;
        const uint8_t type = g_GameSettings.m_gameType;
        for (TextButton b : {kLoadGame, kSaveGame, kQuit})
            m_textButtons[b].SetVisible(true);
        m_textButtons[kQuit].SetEnabled(true);
        m_textButtons[kSaveGame].SetEnabled(noTutorial);
        m_textButtons[kLoadGame].SetEnabled(
            noTutorial && (type == GameSettings::kSinglePlayer || type == GameSettings::kCampaign));
    } else {
        for (TextButton b : {kLoadGame, kSaveGame, kQuit})
            m_textButtons[b].SetVisible(false);
    }
    // The settings hold the speed in force. It has to be read before the copy below is taken, or
    // Cancel would bring back an older speed.
    m_speed = g_GameSettings.m_speedOption;
    // The values are matched by position, so their order has to follow the members of m_saved.
    m_saved = {m_details, m_musicVolume, m_soundVolume, m_videoVolume, m_speed,
               m_videos,  m_tooltips,    m_colourDepth, m_resolution,  m_swapSpeaker};
    m_sliders[kMusic].SetValue(m_musicVolume);
    m_sliders[kSound].SetValue(m_soundVolume);
    m_sliders[kVideo].SetValue(m_videoVolume);
    EnableFromValues(true);
    g_ScreenList.NotifyChanged();
}

// Hands the slider's present value to the sound manager, so that a change can be heard while the
// screen is still open. Settings and file stay as they are until CopyToSettings and SaveOptions.
void COptionsScreen::ApplyVolume(Slider slider) {
    const int32_t value = m_sliders[slider].GetNumber();
    if (!g_SoundManager)
        return;
    switch (slider) {
    case kMusic: g_SoundManager->SetMusicVolume(value); break;
    case kSound: g_SoundManager->SetEffectsVolume(value); break;
    default: g_SoundManager->SetVideoVolume(value); break;
    }
}

// Marks the strip from the left edge of the left arrow to the left edge of the right arrow, which
// covers the value text between them. Both have to lie on one row, as only the left one's top and
// bottom are used.
void COptionsScreen::InvalidatePair(CDrawable* left, CDrawable* right) {
    if (!left || !right)
        return;
    const DodRect l = WidgetRect(*left);
    const DodRect r = WidgetRect(*right);
    g_ScreenList.AddDirtyRect({l.left, l.top, r.left, l.bottom});
}

// Handles at most one click per call: the first one found changes its value, has its row marked
// for redrawing after the switch, and ends the search.
bool COptionsScreen::HandlePairs() {
    for (int32_t p = 0; p < kPairCount; ++p) {
        for (int32_t side = 0; side < 2; ++side) {
            if (!m_arrows[p][side].WasClicked())
                continue;
            const bool up = side == 1;
            switch (p) {
            case kResolution:
                // Choosing a resolution can move the depth in the mode list, so the depth is read
                // back and its row redrawn too. The depth case does the same the other way round.
                m_resolution = up ? m_modes->NextResolution() : m_modes->PrevResolution();
                m_colourDepth = m_modes->GetDepth();
                InvalidatePair(&m_arrows[kDepth][0], &m_arrows[kDepth][1]);
                break;
            case kDepth:
                m_colourDepth = up ? m_modes->NextDepth() : m_modes->PrevDepth();
                m_resolution = m_modes->GetResolution();
                InvalidatePair(&m_arrows[kResolution][0], &m_arrows[kResolution][1]);
                break;
            case kDetail:
                m_details = std::clamp(m_details + (up ? 1 : -1), 0, 2);
                m_arrows[kDetail][0].SetEnabled(m_details != 0);
                m_arrows[kDetail][1].SetEnabled(m_details != 2);
                break;
            case kSpeed:
                // Slowest to fastest the order is 5, 0, 1, 2, 3, 4.
                if (up)
                    m_speed = m_speed == kSlowestSpeed ? 0 : std::min(m_speed + 1, kFastestSpeed);
                else
                    m_speed = m_speed == 0 ? kSlowestSpeed : std::max(m_speed - 1, 0);
                // Disabling the left arrow at 5 also protects the stepping above: one more step
                // down would turn 5 into 4, the slowest speed into the fastest.
                m_arrows[kSpeed][0].SetEnabled(m_speed != kSlowestSpeed);
                m_arrows[kSpeed][1].SetEnabled(m_speed != kFastestSpeed);
                break;
            case kVideos:
                m_videos = up ? 1 : 0;
                EnableToggle(kVideos, m_videos);
                break;
            case kTooltips:
                m_tooltips = up ? 1 : 0;
                EnableToggle(kTooltips, m_tooltips);
                // Takes effect before OK is pressed; RestoreValues sets it back on Cancel.
                g_TooltipsOn = uint8_t(m_tooltips);
                break;
            default:
                m_swapSpeaker = up ? 1 : 0;
                EnableToggle(kStereo, m_swapSpeaker);
                if (g_SoundManager)
                    g_SoundManager->m_swappedSpeakers = up;
                break;
            }
            InvalidatePair(&m_arrows[p][0], &m_arrows[p][1]);
            return true;
        }
    }
    return false;
}

void COptionsScreen::SaveGameNow() {
    // A manual save (bit 31 clear) by the local player, named by the game date as the
    // letters write it, month-day-year; a second save on the same day replaces the first.
    char name[32];
    // m_month counts from 0, hence the + 1: month 4, day 17 of 1345 gives "5-17-1345". With a
    // four-digit year the name has at most 10 characters and fits into kSaveNameChars.
    std::snprintf(name, sizeof name, "%u-%u-%u", unsigned(g_World.m_month + 1), unsigned(g_World.m_day),
                  unsigned(g_World.m_year));
    const int32_t role = SessionRole();
    // A negative role is sent as 0. The save is posted to the session as a command and not written
    // here.
    GameCommand save(CMD_SAVE_GAME, uint32_t(role < 0 ? 0 : role) & kManualSaveMask);
    PackCommandText(save, 2, name, kSaveNameChars);
    static_cast<void>(g_GameSession.PostCommand(save));
}

bool COptionsScreen::LoadGameNow() {
    if (!g_LoadGameScreen)
        return false;
    g_LoadGameScreen->Prepare(0, 0, 0);
    // The load screen covers this one, so everything is redrawn afterwards whatever the answer.
    // Only -3 counts as a loaded game.
    const int32_t result = g_LoadGameScreen->RunModal();
    Invalidate();
    g_ScreenList.AddDirtyRect({0, 0, g_ScreenWidth, g_ScreenHeight});
    return result == -3;
}

int32_t COptionsScreen::Update() {
    // Kept from the start, because the campaign check after LeaveGame needs the type of the game
    // that was left.
    const uint8_t type = g_GameSettings.m_gameType;
    // A network game goes on while this screen is open, so its commands have to be run from here
    // for roles other than 0.
    if ((type == GameSettings::kLanHost || type == GameSettings::kLanClient) && SessionRole() != 0)
        g_GameSession.RunCommands();
    if (ConsumeKeyState(kvplat::VK_ESCAPE)) {
        // Clearing the entry keeps code that reads the table later from taking the same key press
        // again.
        KeyStateTable[kvplat::VK_ESCAPE] = 0;
        RestoreValues();
        return -3;
    }
    // Asked once, so that all steps below work with the same answer even if a modal screen changes
    // the town view.
    const bool inGame = InGame();
    if (inGame)
        UpdateGameScreenMusic();

    HandlePairs();
    for (int32_t s = 0; s < kSliderCount; ++s) {
        for (int32_t side = 0; side < 2; ++side) {
            if (!m_sliderButtons[s][side].WasClicked())
                continue;
            // One click moves the slider by one step. ApplyVolume reads the number back from the
            // slider, so the value has to be set first.
            m_sliders[s].SetValue(m_sliders[s].GetNumber() + (side == 1 ? 1 : -1));
            ApplyVolume(Slider(s));
        }
    }

    if (m_textButtons[kSaveGame].WasClicked() && inGame)
        SaveGameNow();
    bool loaded = false;
    if (m_textButtons[kLoadGame].WasClicked() && inGame)
        loaded = LoadGameNow();

    if (m_textButtons[kQuit].WasClicked() && g_MessageScreen) {
        g_MessageScreen->Setup("Do you really want", "to quit the game?", kMessageYesNo);
        // Here -3 is the yes. The options are still saved on quitting, and -5 lets the caller tell
        // this from the -3 of OK and Cancel.
        if (g_MessageScreen->RunModal() == -3) {
            m_textButtons[kQuit].SetState(kStateNeutral);
            g_GameSession.LeaveGame();
            SaveOptions();
            if (g_SoundManager)
                g_SoundManager->StopMusic();
            if (type == GameSettings::kCampaign && g_MissionScreen)
                g_MissionScreen->SetCampaignFromGame();
            return -5;
        }
        // After a no the message has to be painted over, so the whole screen is marked.
        Invalidate();
        g_ScreenList.AddDirtyRect({0, 0, g_ScreenWidth, g_ScreenHeight});
    }

    // A dragged slider changes its volume at every update, not just when it is let go.
    for (int32_t s = 0; s < kSliderCount; ++s)
        if (m_sliders[s].IsDragging())
            ApplyVolume(Slider(s));

    if (m_textButtons[kCancel].WasClicked()) {
        m_textButtons[kCancel].SetState(kStateNeutral);
        RestoreValues();
        return -3;
    }
    // A loaded game leaves the screen in the same way as OK, so the options are saved then too.
    if (m_textButtons[kOk].WasClicked() || loaded) {
        m_textButtons[kOk].SetState(kStateNeutral);
        const uint32_t now = g_FrameTime;
        const int32_t music = m_sliders[kMusic].GetNumber();
        // A music volume of 0 stops the music altogether, provided m_hotSeat is below the number
        // of traders.
        if (g_GameSession.m_hotSeat < g_World.m_traderCount && music == 0) {
            if (g_SoundManager)
                g_SoundManager->StopMusic();
            if (inGame)
                SetGameScreenMusicTimes(now, now - 1000);
        }
        // g_GameSettings still holds the old volume here, which is how music turned up from 0 is
        // noticed. SaveOptions overwrites it and therefore has to come afterwards.
        if (g_GameSettings.m_musicVolume == 0 && music != 0 && inGame)
            SetGameScreenMusicTimes(now, now);
        SaveOptions();
        return -3;
    }
    return -1;
}

// Sends the tick length and not the index: speed 3 goes out as 30 * 1000 / 256 = 117.
void COptionsScreen::PostSpeedCommand() {
    GameCommand speed(CMD_SET_SPEED, TickLengthOfSpeed(m_speed), 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu);
    static_cast<void>(g_GameSession.PostCommand(speed));
}

// The volumes are taken from the sliders, and the members are then set from the result, so that
// settings and file get the same numbers. The speed is left out because not every role may set it.
void COptionsScreen::CopyToSettings() {
    GameSettings& settings = g_GameSettings;
    settings.m_detailLevel = uint8_t(m_details);
    settings.m_filmsOn = uint8_t(m_videos);
    settings.m_musicVolume = uint8_t(m_sliders[kMusic].GetNumber());
    settings.m_soundVolume = uint8_t(m_sliders[kSound].GetNumber());
    settings.m_filmVolume = uint8_t(m_sliders[kVideo].GetNumber());
    m_musicVolume = settings.m_musicVolume;
    m_soundVolume = settings.m_soundVolume;
    m_videoVolume = settings.m_filmVolume;
    settings.m_tooltipsOn = uint8_t(m_tooltips);
    settings.m_resolutionOption = uint8_t(m_resolution);
    settings.m_colourDepthOption = uint8_t(m_colourDepth);
    if (g_SoundManager)
        g_SoundManager->m_swappedSpeakers = m_swapSpeaker == 1;
}

bool COptionsScreen::SaveOptions() {
    // Clients and hot-seat games leave the speed setting alone. Role 0 also posts the new speed to
    // the session, while role -1 changes only the setting.
    if (!IsClientRole() && !g_GameSession.IsHotSeat()) {
        g_GameSettings.m_speedOption = m_speed;
        if (SessionRole() == 0)
            PostSpeedCommand();
    }
    // Has to run before the list below is built, because it brings the three volume members up to
    // date.
    CopyToSettings();
    if (InGame() && m_details >= 0 && m_details < kDetailLevels)
        ApplyTownViewDisplayOptions(kDetailsTable[m_details]);

    const std::pair<const char*, int32_t> writes[] = {{"DETAILS", m_details},
                                                      {"LSMUSIK", m_musicVolume},
                                                      {"LSSOUND", m_soundVolume},
                                                      {"LSVIDEO", m_videoVolume},
                                                      {"ZEIT", m_speed},
                                                      {"VIDEOS", m_videos},
                                                      {"TOOLTIPS", m_tooltips},
                                                      {"FARBTIEFE", m_colourDepth},
                                                      {"AUFLOESUNG", m_resolution},
                                                      {"SWAPSPEAKER", m_swapSpeaker}};
    // Stops at the first write that fails; the keys before it are already written by then.
    for (const auto& [key, value] : writes)
        if (!WriteOption(key, value))
            return false;
    // In the Windows profile functions a call with three nulls flushes the cached file.
    return kvplat::WritePrivateProfileString(nullptr, nullptr, nullptr, kOptionsConfigFile);
}

// Goes back to the copy taken in PrepareForShow. The speed needs no command here, since a speed
// chosen with the arrows reaches the session only through SaveOptions.
void COptionsScreen::RestoreValues() {
    m_details = m_saved.details;
    m_musicVolume = m_saved.musicVolume;
    m_soundVolume = m_saved.soundVolume;
    m_videoVolume = m_saved.videoVolume;
    m_speed = m_saved.speed;
    m_videos = m_saved.videos;
    m_tooltips = m_saved.tooltips;
    m_swapSpeaker = m_saved.swapSpeaker;
    // Depth goes before resolution, as in LoadFromIni. Without a mode list the saved indexes are
    // used as they are.
    m_colourDepth = m_modes ? m_modes->SelectDepth(m_saved.colourDepth) : m_saved.colourDepth;
    m_resolution = m_modes ? m_modes->SelectResolution(m_saved.resolution) : m_saved.resolution;
    EnableFromValues(false);
    // The sliders have to be set first, because ApplyVolume and CopyToSettings below both read the
    // volumes from them.
    m_sliders[kMusic].SetValue(m_musicVolume);
    m_sliders[kSound].SetValue(m_soundVolume);
    m_sliders[kVideo].SetValue(m_videoVolume);
    g_TooltipsOn = m_tooltips == 1 ? 1 : 0;
    for (int32_t s = 0; s < kSliderCount; ++s)
        ApplyVolume(Slider(s));
    CopyToSettings();
    Invalidate();
}

// Changes the speed without the screen's arrows, under the same role rule as SaveOptions. The
// configuration file is not written here.
void COptionsScreen::SetGameSpeed(int32_t index) {
    if (IsClientRole() || g_GameSession.IsHotSeat())
        return;
    m_speed = index;
    g_GameSettings.m_speedOption = index;
    if (SessionRole() == 0)
        PostSpeedCommand();
}

// Takes over a speed for display and settings without posting a command.
void COptionsScreen::ShowGameSpeed(int32_t index) {
    g_GameSettings.m_speedOption = index;
    m_speed = index;
    // The copy has to follow too, or Cancel on an open screen would return to the speed from
    // before this call.
    m_saved.speed = index;
    if (g_ScreenList.GetTopScreen() == this)
        InvalidatePair(&m_arrows[kSpeed][0], &m_arrows[kSpeed][1]);
}

void COptionsScreen::Draw(intptr_t target, Point3 origin) {
    if (!m_shown)
        return;
    const DodRect area{m_position.x, m_position.y, m_position.x + GetWidth(), m_position.y + GetHeight()};
    if (!dod_IsRectInClippingRegion(&area))
        return;
    // The background is the first child: children first, the texts over them.
    CScreen::Draw(target, origin);
    // Target and colour are changed only after the early returns above, so each path that changes
    // them also reaches the two calls at the end that put them back.
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_SetConstantColor(kFrontEndCaption);
    const int32_t ox = m_position.x;
    const int32_t oy = m_position.y;
    DrawShadowedText(target, kTitleFont, ox + 629, oy + 27, "Options", kCentreMode);

    static const char* const kLabels[kRowCount] = {
        "Game resolution", "Color depth", "Detail level", "Volume Music", "Volume Sound",
        "Volume Videos",   "Game speed",  "Event videos", "Tooltips",     "Invert stereo"};
    const CSGLFont& labelFont = FontOrFirst(kLabelFont);
    const CSGLFont& valueFont = FontOrFirst(kValueFont);
    for (int32_t row = 0; row < kRowCount; ++row) {
        // The row height is needed to centre the label: in a row of 24 pixels a font 16 high
        // starts 4 pixels lower.
        const int32_t rowHeight = row >= kRowMusic && row <= kRowVideo
                                      ? m_sliderButtons[row - kRowMusic][0].GetHeight()
                                      : m_arrows[kResolution][0].GetHeight();
        const int32_t y = oy + m_rowY[row] + (rowHeight - labelFont.GetHeight()) / 2;
        dod_SetConstantColor(kFrontEndCaption);
        // Right-aligned, so every label ends at x 510 - 16 = 494, clear of the left arrows.
        labelFont.DrawText(target, ox + kLeftX - kLabelGap, y, kLabels[row], kRightMode);
    }
    // Writes a value centred in the space between the arrows: with a left arrow 20 pixels wide
    // that is (530 + 718) / 2 = 624. The slider rows get no text.
    const auto value = [&](int32_t row, const char* text) {
        const int32_t leftRight = kLeftX + m_arrows[kResolution][0].GetWidth();
        const int32_t y =
            oy + m_rowY[row] + (m_arrows[kResolution][0].GetHeight() - valueFont.GetHeight()) / 2;
        dod_SetConstantColor(kFrontEndCaption);
        valueFont.DrawText(target, ox + (leftRight + kRightX) / 2, y, text, kCentreMode);
    };
    // The fields can be set to anything through SetOption, so each index is clamped before it
    // reaches a name table.
    value(kRowResolution, kResolutionNames[std::clamp(m_resolution, 0, 2)]);
    value(kRowDepth, kDepthNames[std::clamp(m_colourDepth, 0, 1)]);
    value(kRowDetail, kDetailNames[std::clamp(m_details, 0, 2)]);
    value(kRowSpeed, kGameSpeedNames[std::clamp(m_speed, 0, kGameSpeedCount - 1)]);
    value(kRowVideos, m_videos ? "on" : "off");
    value(kRowTooltips, m_tooltips ? "on" : "off");
    value(kRowStereo, m_swapSpeaker ? "on" : "off");
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
}
