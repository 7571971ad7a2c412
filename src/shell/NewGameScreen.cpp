/*
 * Lets the player choose the trader and the conditions of a new game and keeps the choices in the
 * options configuration file. LoadFromIni builds the widgets and then reads the stored values;
 * Prepare sets the game type and clears the result before a showing. Update handles one click per
 * call, and each change of a value also brings its arrows up to date. Start saves the choices and
 * copies them to g_GameSettings, then starts a single player game itself or answers -3 for the
 * caller to go on. The speed is shared with the options screen through g_GameSettings.
 */
#include "shell/NewGameScreen.h"

#include "2DLib/GameWindow.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/SGLFont.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextLayout.h"
#include "common/GameSettings.h"
#include "platform/PrivateProfile.h"
#include "platform/WindowMessages.h"
#include "shell/CreditsScreen.h"
#include "shell/LoadGameScreen.h"
#include "shell/MessageScreen.h"
#include "shell/OptionsScreen.h"
#include "shell/SinglePlayerStart.h"
#include "shell/SoundManager.h"
#include "world/TownNames.h"

#include <algorithm>
#include <cstdio>

CNewGameScreen* g_NewGameScreen = nullptr;

namespace {
constexpr int32_t kNewGameScreenId = 3;
constexpr int32_t kBackgroundSection = 39;
constexpr int32_t kNameBoxSection = 33;
constexpr int32_t kTextBoxSection = 0;
constexpr int32_t kDetailsSection = 3;
constexpr int32_t kBackSection = 4;
constexpr int32_t kArrowLeftSection = 7;
constexpr int32_t kArrowRightSection = 8;
constexpr int32_t kSwitchLeftSection = 9;
constexpr int32_t kSwitchRightSection = 10;
constexpr int32_t kNameFont = 2;
constexpr int32_t kNameWidth = 100;
constexpr uint32_t kNameHighlight = 0xFFFFFFFFu;
constexpr uint32_t kTextDisabled = 0xFF808080u;
constexpr int32_t kConfirmSound = 0;
constexpr int32_t kLabelFont = 4;
constexpr int32_t kValueFont = 2;
constexpr int32_t kTitleFont = 5;
constexpr int32_t kRowX = 509;
constexpr int32_t kFirstRowY = 115;
constexpr int32_t kRowGap = 2;
constexpr int32_t kGroupGap = 8;
constexpr int32_t kDifficultyBelowYear = 66;
constexpr int32_t kLabelGap = 16;
constexpr Point3 kStartPos{614, 544, 0};
constexpr Point3 kBackPos{453, 544, 0};
constexpr int32_t kFirstYear = 1300;
constexpr int32_t kLastYear = 1400;
constexpr int32_t kYearStep = 5;
constexpr int32_t kDefaultYear = 1345;
// Taken for a stored year outside 1300 to 1400; a missing entry gives kDefaultYear instead.
constexpr int32_t kYearOutOfRange = 1350;
// Taken for a stored difficulty outside the table, while a missing entry gives 0.
constexpr int32_t kDifficultyOutOfRange = 2;
constexpr uint32_t kProfileText = 4096;
// The one game type that Start starts itself.
constexpr int32_t kSinglePlayerType = 3;

// Rows top to bottom.
enum Row {
    // The order matters: LayOutWidgets stacks the rows in it, m_rowY is indexed by it, and Draw
    // takes every row up to kRowSurname for a name box.
    kRowFirstName,
    kRowSurname,
    kRowGender,
    kRowTown,
    kRowYear,
    kRowDifficulty,
    kRowDetails,
    kRowObjective,
    kRowDuration,
    kRowProduction,
    kRowSpeed,
    kRowCount
};
// Indexed by the pair's number, so it must follow the order of the Pair values. The -1 belongs to
// the unused pair, which has no row of its own.
constexpr int32_t kRowOfPair[CNewGameScreen::kPairCount] = {kRowGender,   kRowTown,       kRowYear,
                                                            -1,           kRowDifficulty, kRowObjective,
                                                            kRowDuration, kRowSpeed,      kRowProduction};

int32_t ReadInt(const char* section, const char* key, int32_t def) {
    return kvplat::GetPrivateProfileInt(section, key, def, kOptionsConfigFile);
}

bool WriteInt(const char* section, const char* key, int32_t value) {
    // Room for the longest 32-bit number: "-2147483648" has 11 characters and the closing zero.
    char text[16];
    std::snprintf(text, sizeof text, "%i", value);
    return kvplat::WritePrivateProfileString(section, key, text, kOptionsConfigFile);
}

std::string ReadText(const char* key, const char* def) {
    char text[kProfileText] = {};
    kvplat::GetPrivateProfileString(kNewGameSection, key, def, text, sizeof text, kOptionsConfigFile);
    return text;
}

// Marks the whole display as dirty, not only this screen's own area, for use after another screen
// has been on top.
void RedrawAll(CScreen& screen) {
    screen.Invalidate();
    g_ScreenList.AddDirtyRect({0, 0, g_ScreenWidth, g_ScreenHeight});
}
}  // namespace

CNewGameScreen::CNewGameScreen() : CScreen("CNewGameScreen"), m_settingsScreen(this) {}

CNewGameScreen::~CNewGameScreen() = default;

std::string CNewGameScreen::GetClassName() const { return "CNewGameScreen"; }

// Heights and widths are read from the loaded widgets, so the loading has to come before the rows
// are worked out.
void CNewGameScreen::LayOutWidgets(const char* file) {
    m_background.LoadFromIni(file, kBackgroundSection);
    m_nameBoxBackground.LoadFromIni(file, kNameBoxSection);
    // Both boxes come from the same section and differ only in position. Names are limited by
    // their width in pixels, not by a number of letters.
    for (CViperEditBox* box : {&m_firstNameBox, &m_surnameBox}) {
        box->LoadFromIni(file, kTextBoxSection);
        box->SetFont(kNameFont);
        box->SetHighlightColor(kNameHighlight);
        box->SetWidthFont(kNameFont);
        box->SetMaxWidth(kNameWidth);
        box->SetWidthLimit(true);
        box->SetAllowedChars(g_NameChars);
    }
    m_firstNameBox.BindValue(&m_firstName);
    m_surnameBox.BindValue(&m_surname);

    // The arrows: each pair copied from its two sections; three pairs repeat while held.
    CViperButton models[4];
    const int32_t sections[4] = {kArrowLeftSection, kArrowRightSection, kSwitchLeftSection,
                                 kSwitchRightSection};
    for (int32_t m = 0; m < 4; ++m) {
        models[m].LoadFromIni(file, sections[m]);
        models[m].SetStateSound(kStatePressed, kFrontEndClickSound);
    }
    // Pair p owns the buttons 2p (left or down) and 2p + 1 (right or up); HandleArrows turns a
    // button's number back into pair and direction by the same rule. Models 0 and 1 are the plain
    // arrows, 2 and 3 the switch look.
    for (int32_t pair = 0; pair < kPairCount; ++pair) {
        const bool switchLook = pair == kGenderPair || pair == kTownPair || pair == kUnusedPair ||
                                pair == kObjectivePair || pair == kProductionPair;
        const int32_t first = switchLook ? 2 : 0;
        models[first].CopyTo(&m_arrows[pair * 2]);
        models[first + 1].CopyTo(&m_arrows[pair * 2 + 1]);
        // The type is set on the copies, because the models also serve pairs that do not repeat.
        if (pair == kTownPair || pair == kYearPair || pair == kDurationPair) {
            m_arrows[pair * 2].SetType(kButtonPermanent);
            m_arrows[pair * 2 + 1].SetType(kButtonPermanent);
        }
    }

    m_detailsButton.LoadFromIni(file, kDetailsSection);
    m_detailsButton.SetText("Details");
    m_backButton.LoadFromIni(file, kBackSection);
    m_backButton.SetText("Back");
    // The copy brings Back's caption along, so the start button gets its own text afterwards.
    m_backButton.CopyTo(&m_startButton);
    m_startButton.SetText("OK");
    for (CTextButton* button : {&m_detailsButton, &m_backButton, &m_startButton}) {
        button->SetTextColours(kFrontEndCaption, kFrontEndCaptionHot, kTextDisabled);
        button->SetStateSound(kStatePressed, button == &m_startButton ? kConfirmSound : kFrontEndClickSound);
    }
    m_startButton.SetPosition(kStartPos.x, kStartPos.y, 0);
    m_backButton.SetPosition(kBackPos.x, kBackPos.y, 0);

    // Rows downwards from y 115, 2 pixels apart, 8 before the gender, objective and speed;
    // the difficulty 66 pixels below the top of the start year, which leaves the unused pair's
    // place free.
    const int32_t arrowHeight = m_arrows[0].GetHeight();
    int32_t y = kFirstRowY;
    for (int32_t row = 0; row < kRowCount; ++row) {
        // The usual 2 pixels were already added after the row before, so only the remaining 6 are
        // added here. With name boxes 20 pixels high the rows start at 115, 137 and, for the
        // gender, 165.
        if (row == kRowGender || row == kRowObjective || row == kRowSpeed)
            y += kGroupGap - kRowGap;
        if (row == kRowDifficulty)
            y = m_rowY[kRowYear] + kDifficultyBelowYear;
        m_rowY[row] = y;
        int32_t height = arrowHeight;
        if (row == kRowFirstName || row == kRowSurname)
            height = m_firstNameBox.GetHeight();
        else if (row == kRowDetails)
            height = m_detailsButton.GetHeight();
        y += height + kRowGap;
    }
    m_firstNameBox.SetPosition(kRowX, m_rowY[kRowFirstName], 0);
    m_surnameBox.SetPosition(kRowX, m_rowY[kRowSurname], 0);
    m_detailsButton.SetPosition(kRowX, m_rowY[kRowDetails], 0);
    // Puts the right arrows flush with the right edge of the name boxes: a box of 200 pixels and
    // an arrow of 20 give 509 + 200 - 20 = 689.
    const int32_t rightX = kRowX + m_firstNameBox.GetWidth() - m_arrows[0].GetWidth();
    for (int32_t pair = 0; pair < kPairCount; ++pair) {
        const int32_t row = kRowOfPair[pair];
        // The unused pair is placed directly below the year's arrows.
        const int32_t rowY = row < 0 ? m_rowY[kRowYear] + arrowHeight + kRowGap : m_rowY[row];
        m_arrows[pair * 2].SetPosition(kRowX, rowY, 0);
        m_arrows[pair * 2 + 1].SetPosition(rightX, rowY, 0);
    }

    AddChild(&m_firstNameBox);
    AddChild(&m_surnameBox);
    for (CViperButton& arrow : m_arrows)
        AddChild(&arrow);
    AddChild(&m_detailsButton);
    AddChild(&m_backButton);
    AddChild(&m_startButton);
    // The loop above added all arrows; the unused pair leaves the child list again but keeps its
    // place in m_arrows, so the numbering by pairs holds.
    RemoveChild(&m_arrows[kUnusedPair * 2]);
    RemoveChild(&m_arrows[kUnusedPair * 2 + 1]);
}

// The settings are read last because SetNames also fills the edit boxes that LayOutWidgets has set
// up. The answer is that of the base class alone; it does not tell whether settings were found.
bool CNewGameScreen::LoadFromIni(const char* file, int32_t index) {
    const bool loaded = CScreen::LoadFromIni(file, index);
    SetIniIndex(kNewGameScreenId);
    m_settingsScreen.LoadFromIni(file, index);
    LayOutWidgets(file);
    ReadSettings();
    return loaded;
}

// Stored numbers are checked before they are used as table indexes, since the file can hold any
// value. Missing entries give the defaults named in the calls.
void CNewGameScreen::ReadSettings() {
    const char* s = kNewGameSection;
    SetNames(ReadText("VORNAME", "Jorin"), ReadText("NAME", "Haldeck"));

    m_homeTown = ReadInt(s, "STADT", 0);
    if (m_homeTown < 0 || m_homeTown >= kHomeTownCount)
        m_homeTown = 0;
    m_startYear = ReadInt(s, "STARTJAHR", kDefaultYear);
    // Rounded down to a step of five years: 1347 becomes 1345, while 1298 lies outside and becomes
    // 1350.
    m_startYear = m_startYear >= kFirstYear && m_startYear <= kLastYear
                      ? m_startYear - m_startYear % kYearStep
                      : kYearOutOfRange;
    m_difficulty = ReadInt(s, "SCHWIERIGKEIT", 0);
    if (m_difficulty < 0 || m_difficulty >= kDifficultyCount)
        m_difficulty = kDifficultyOutOfRange;
    m_objective = ReadInt(s, "ZIEL", 0);
    // Has to be settled before the duration, whose limit is looked up by the objective.
    if (!IsChoosableObjective(m_objective))
        m_objective = 0;
    m_duration = std::clamp(ReadInt(s, "LAUFZEIT", 0), 0, kLargestDuration[m_objective]);
    // The speed is stored with the general options, not with the new game values. The speed in
    // force is both the default and the replacement for a bad entry.
    const int32_t speed = g_GameSettings.m_speedOption;
    m_speed = ReadInt(kOptionsSection, "ZEIT", speed);
    if (m_speed < 0 || m_speed >= kGameSpeedCount)
        m_speed = speed;
    m_production = ReadInt(s, "PRODUKTION", 0) != 0 ? 1 : 0;
    m_gender = ReadInt(s, "GESCHLECHT", 0);

    const std::string details = ReadText("DETAILS", "");
    // Without a stored text m_details keeps the values it has.
    if (!details.empty()) {
        // Numbers that the text lacks stay 0 and are raised to 1 below.
        int32_t read[kDetailCount] = {};
        std::sscanf(details.c_str(), "%i|%i|%i|%i|%i|%i|%i|%i", &read[0], &read[1], &read[2], &read[3],
                    &read[4], &read[5], &read[6], &read[7]);
        for (int32_t i = 0; i < kDetailCount; ++i) {
            // The last detail has two steps, the others three. "2|3|9" therefore gives 2, 3, 3 and
            // then five times 1, and an eighth number of 3 gives 2.
            const int32_t highest = i == kDetailCount - 1 ? 2 : 3;
            m_details[i] = read[i] < 1 ? 1 : read[i] > 2 ? highest : read[i];
        }
    }
    // Passes the checked speed on, so that a bad entry in the file does not reach the settings.
    g_GameSettings.m_speedOption = m_speed;
}

// The writes are chained, so the first failure skips the remaining ones and gives false. The speed
// is handed to the settings and the options screen in either case.
bool CNewGameScreen::SaveSettings() {
    const char* s = kNewGameSection;
    // Exactly enough for the worst case: eight numbers of 11 characters, seven bars and the
    // closing zero make 96.
    char details[96];
    std::snprintf(details, sizeof details, "%i|%i|%i|%i|%i|%i|%i|%i", m_details[0], m_details[1],
                  m_details[2], m_details[3], m_details[4], m_details[5], m_details[6], m_details[7]);
    const bool written =
        kvplat::WritePrivateProfileString(s, "VORNAME", GetFirstName().c_str(), kOptionsConfigFile) &&
        kvplat::WritePrivateProfileString(s, "NAME", GetSurname().c_str(), kOptionsConfigFile) &&
        WriteInt(s, "STARTJAHR", m_startYear) && WriteInt(s, "GESCHLECHT", m_gender) &&
        WriteInt(s, "SCHWIERIGKEIT", m_difficulty) && WriteInt(s, "ZIEL", m_objective) &&
        WriteInt(kOptionsSection, "ZEIT", m_speed) && WriteInt(s, "LAUFZEIT", m_duration) &&
        WriteInt(s, "STADT", m_homeTown) && WriteInt(s, "PRODUKTION", m_production ? 1 : 0) &&
        kvplat::WritePrivateProfileString(s, "DETAILS", details, kOptionsConfigFile) &&
        kvplat::WritePrivateProfileString(nullptr, nullptr, nullptr, kOptionsConfigFile);
    g_GameSettings.m_speedOption = m_speed;
    if (g_OptionsScreen)
        g_OptionsScreen->m_speed = m_speed;
    return written;
}

// The value and the box each hold the text, so both are set.
void CNewGameScreen::SetNames(const std::string& firstName, const std::string& surname) {
    m_firstName.SetText(firstName);
    m_surname.SetText(surname);
    m_firstNameBox.SetText(firstName);
    m_surnameBox.SetText(surname);
}

// The result of the last showing has to be cleared: a -2 left by Escape would otherwise end the
// screen at its next update. The speed is fetched again because the options may have changed it
// since.
void CNewGameScreen::Prepare(uint8_t gameType) {
    m_gameType = gameType;
    m_result = -1;
    m_speed = g_GameSettings.m_speedOption;
    UpdateArrows();
    m_startButton.SetText(gameType == kSinglePlayerType ? "Start" : "OK");
    UpdateDetailsCaption();
    Invalidate();
}

// An arrow is off when its value is at that end of the range. The home town and the objective are
// missing here because they go round and have no end.
void CNewGameScreen::UpdateArrows() {
    GetArrow(kGenderPair, false).SetEnabled(m_gender > 0);
    GetArrow(kGenderPair, true).SetEnabled(m_gender < 1);
    GetArrow(kProductionPair, false).SetEnabled(m_production != 0);
    GetArrow(kProductionPair, true).SetEnabled(m_production == 0);
    GetArrow(kYearPair, false).SetEnabled(m_startYear > kFirstYear);
    GetArrow(kYearPair, true).SetEnabled(m_startYear < kLastYear);
    GetArrow(kDifficultyPair, false).SetEnabled(m_difficulty > 0);
    GetArrow(kDifficultyPair, true).SetEnabled(m_difficulty < kDifficultyCount - 1);
    // Compared for equality, not order: the slowest speed is number 5 and the fastest number 4.
    GetArrow(kSpeedPair, false).SetEnabled(m_speed != kSlowestGameSpeed);
    GetArrow(kSpeedPair, true).SetEnabled(m_speed != kFastestGameSpeed);
    UpdateDurationArrows();
}

// Corrects the duration as well as the arrows, so it must run after each change of the objective
// or the duration. Objective 0 has no duration: the value becomes 0 and both arrows disappear.
void CNewGameScreen::UpdateDurationArrows() {
    CViperButton& left = GetArrow(kDurationPair, false);
    CViperButton& right = GetArrow(kDurationPair, true);
    const int32_t kind = std::clamp(m_objective, 0, kObjectiveKindCount - 1);
    if (kind == 0) {
        m_duration = 0;
        right.SetEnabled(false);
    } else {
        // The duration may come from an objective with a higher limit.
        if (m_duration > kLargestDuration[kind])
            m_duration = kLargestDuration[kind];
        right.SetEnabled(m_duration < kLargestDuration[kind]);
    }
    left.SetEnabled(m_duration != 0);
    left.SetVisible(kind != 0);
    right.SetVisible(kind != 0);
}

// The star tells that the details differ from the preset of the difficulty shown.
void CNewGameScreen::UpdateDetailsCaption() {
    m_detailsButton.SetText(IsPresetRow(m_details, m_difficulty) ? "Details" : "Details (*)");
}

void CNewGameScreen::InvalidatePair(Pair pair) {
    COptionsScreen::InvalidatePair(&GetArrow(pair, false), &GetArrow(pair, true));
}

// Answers true after the first clicked arrow and handles no further one in the same call. Button
// 7, for example, is pair 3 and the upward direction.
bool CNewGameScreen::HandleArrows() {
    for (int32_t button = 0; button < kPairCount * 2; ++button) {
        if (!m_arrows[button].WasClicked())
            continue;
        const Pair pair = Pair(button / 2);
        const bool up = button % 2 == 1;
        CViperButton& left = GetArrow(pair, false);
        CViperButton& right = GetArrow(pair, true);
        switch (pair) {
        case kGenderPair:
        case kProductionPair:
            // A two-way switch: the button sets its value and gives way to its partner.
            if (pair == kGenderPair)
                m_gender = up ? 1 : 0;
            else
                m_production = up ? 1 : 0;
            (up ? right : left).SetEnabled(false);
            (up ? left : right).SetEnabled(true);
            break;
        case kYearPair:
            m_startYear += up ? kYearStep : -kYearStep;
            if (m_startYear <= kFirstYear)
                m_startYear = kFirstYear;
            if (m_startYear >= kLastYear)
                m_startYear = kLastYear;
            left.SetEnabled(m_startYear > kFirstYear);
            right.SetEnabled(m_startYear < kLastYear);
            break;
        case kDifficultyPair:
            m_difficulty = std::clamp(m_difficulty + (up ? 1 : -1), 0, kDifficultyCount - 1);
            left.SetEnabled(m_difficulty > 0);
            right.SetEnabled(m_difficulty < kDifficultyCount - 1);
            // A new difficulty replaces all eight details by its preset, including those the
            // player set by hand.
            std::copy(kDifficultyPresets[m_difficulty], kDifficultyPresets[m_difficulty] + kDetailCount,
                      m_details);
            UpdateDetailsCaption();
            break;
        case kSpeedPair:
            // Slowest to fastest the speeds run 5, 0, 1, 2, 3, 4.
            if (up)
                m_speed = m_speed == kSlowestGameSpeed ? 0 : std::min(m_speed + 1, kFastestGameSpeed);
            else
                m_speed = m_speed == 0 ? kSlowestGameSpeed : std::max(m_speed - 1, 0);
            left.SetEnabled(m_speed != kSlowestGameSpeed);
            right.SetEnabled(m_speed != kFastestGameSpeed);
            break;
        case kTownPair:
            // The home towns and the objectives go round.
            m_homeTown = (m_homeTown + (up ? 1 : kHomeTownCount - 1)) % kHomeTownCount;
            break;
        case kObjectivePair:
            do
                m_objective = (m_objective + (up ? 1 : kObjectiveKindCount - 1)) % kObjectiveKindCount;
            while (!IsChoosableObjective(m_objective));
            // Another objective can lower the duration and show or hide its arrows, so that pair
            // is redrawn along with the objective's own.
            UpdateDurationArrows();
            InvalidatePair(kDurationPair);
            break;
        case kDurationPair:
            // Only the lower end is kept here; UpdateDurationArrows cuts the value at the
            // objective's limit.
            m_duration = std::max(m_duration + (up ? 1 : -1), 0);
            UpdateDurationArrows();
            break;
        default: break;
        }
        InvalidatePair(pair);
        return true;
    }
    return false;
}

// Runs the details in a modal loop of their own. This screen is out of the screen list meanwhile
// and is pushed back before the details are hidden.
void CNewGameScreen::RunDetails() {
    CSettingsScreen& details = m_settingsScreen;
    details.Show();
    g_ScreenList.Remove(this);
    details.Prepare();
    const int32_t result = details.ModalLoop();
    // The details' Cancel and OK lie where Back and Start lie: the one under the mouse looks so.
    (result == -2 ? m_backButton : m_startButton).SetState(kStateHover);
    g_ScreenList.Push(this, kNewGameScreenId);
    details.Hide();
    m_detailsButton.SetState(kStateNeutral);

    // The difficulty follows the details, whichever way the details were left. The details
    // themselves are not changed to the preset, so the caption can show the star afterwards.
    m_difficulty = NearestDifficulty(m_details);
    GetArrow(kDifficultyPair, false).SetEnabled(m_difficulty != 0);
    GetArrow(kDifficultyPair, true).SetEnabled(m_difficulty != kDifficultyCount - 1);
    UpdateDetailsCaption();
    RedrawAll(*this);
}

// The details count from 1 and the settings from 0, hence the subtraction: a detail of 2 is stored
// as 1. The number of ships is a real count and goes over unchanged. The details are not used in
// their own order here, so check the index when adding one.
void CNewGameScreen::FillGameSettings() const {
    GameSettings& s = g_GameSettings;
    s.m_startYear = m_startYear;
    s.m_speedOption = m_speed;
    s.m_objectiveParam = GoalCode(m_objective, m_duration);
    s.m_startingCapital = uint8_t(m_details[6] - 1);
    s.m_shipsPerTrader = uint8_t(m_details[7]);
    s.m_competitorParam = 12;
    s.m_reserved12 = 1;
    s.m_gameType = uint8_t(m_gameType);
    s.m_difficulty = uint8_t(m_difficulty);
    s.m_objective = uint8_t(m_objective);
    s.m_tradeDifficulty = uint8_t(m_details[0] - 1);
    s.m_recognitionDifficulty = uint8_t(m_details[1] - 1);
    s.m_seaBattleDifficulty = uint8_t(m_details[3] - 1);
    s.m_pirateActivity = uint8_t(m_details[4] - 1);
    s.m_lordsActivity = uint8_t(m_details[5] - 1);
    s.m_citizenNeeds = uint8_t(m_details[2] - 1);
    s.m_townProduction = m_production;
    // Without an options screen the tooltips count as switched on.
    s.m_tooltipsOn = uint8_t(g_OptionsScreen ? g_OptionsScreen->m_tooltips : 1);
}

// Saves and fills the settings for every game type, before the branch, so a caller that gets -3
// finds g_GameSettings complete.
int32_t CNewGameScreen::Start() {
    SaveSettings();
    if (g_SoundManager)
        g_SoundManager->FadeOutMusic();
    m_startButton.SetState(kStateNeutral);
    FillGameSettings();
    // Network and hot-seat set-ups go on with their own start.
    if (m_gameType != kSinglePlayerType)
        return -3;

    if (g_LoadGameScreen)
        g_LoadGameScreen->ShowLoadingPicture();
    SinglePlayerChoice choice;
    choice.firstName = GetFirstName();
    choice.surname = GetSurname();
    choice.gender = m_gender;
    // A negative world index is raised to town 0.
    choice.homeTown = std::max(HomeTownWorldIndex(m_homeTown), 0);
    choice.difficulty = m_difficulty;
    std::copy(m_details, m_details + kDetailCount, choice.details);
    choice.speed = m_speed;
    std::string why;
    if (StartSinglePlayerGame(choice, &why)) {
        // Kept in m_result too, so that later updates give the same answer.
        m_result = -3;
        return -3;
    }
    // No game: the screen stays and says why.
    if (g_MessageScreen) {
        g_MessageScreen->Setup("The game could not be started.", why, kMessageOk);
        g_MessageScreen->RunModal();
    }
    // The message has been shown over this screen, so everything is drawn again.
    RedrawAll(*this);
    return -1;
}

// The active child alone is not enough: the box must also be active itself.
bool CNewGameScreen::NameBoxHasFocus() const {
    const CDrawable* active = GetActiveChild();
    return active && active->IsActive() && (active == &m_firstNameBox || active == &m_surnameBox);
}

// Answers -1 to stay, -2 to go back and -3 to go on with the game. Without a button's own answer
// it returns m_result, which is how an Escape noted by OnKey takes effect.
int32_t CNewGameScreen::Update() {
    if (HandleArrows())
        return m_result;
    if (m_detailsButton.WasClicked()) {
        RunDetails();
        return m_result;
    }
    if (m_backButton.WasClicked()) {
        m_backButton.SetState(kStateNeutral);
        SaveSettings();
        return -2;
    }
    if (m_startButton.WasClicked())
        return Start();
    return m_result;
}

void CNewGameScreen::OnKey(uint32_t key, uint32_t repeat, uint32_t flags) {
    // Escape in a name box is the box's (it puts the text back); the screen stays.
    if (key == kvplat::VK_ESCAPE && !NameBoxHasFocus()) {
        // A key handler has no answer to give, so the wish to leave waits for the next Update.
        m_result = -2;
        // Clears the key in the table, so code that polls it does not take the same press for its
        // own.
        KeyStateTable[kvplat::VK_ESCAPE] = 0;
    } else if (key == kvplat::VK_TAB) {
        // Tab goes from the first name to the surname and from anywhere else to the first name.
        const bool inFirst = GetActiveChild() == &m_firstNameBox && m_firstNameBox.IsActive();
        SetActiveChild(inFirst ? static_cast<CDrawable*>(&m_surnameBox) : &m_firstNameBox);
    }
    // The base class gets every key, including those handled above.
    CScreen::OnKey(key, repeat, flags);
}

// Draws from back to front: background, name box frames, labels and values, and the child widgets
// last through the base class. The render target and colour are put back before that call.
void CNewGameScreen::Draw(intptr_t target, Point3 origin) {
    Point3 at;
    if (!PlaceInClip(origin, &at))
        return;
    m_background.Draw(target, at);
    for (const CViperEditBox* box : {&m_firstNameBox, &m_surnameBox})
        m_nameBoxBackground.Draw(target, {at.x + box->GetX(), at.y + box->GetY(), at.z});

    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_SetConstantColor(kFrontEndCaption);
    DrawShadowedText(target, kTitleFont, at.x + 757, at.y + 11, "Game settings", kAlignRight);

    struct Label {
        int32_t row;
        const char* text;
    };
    // The details row has its caption on the button, and the duration is shown without a label.
    static const Label kLabels[] = {{kRowFirstName, "First name of trader"},
                                    {kRowSurname, "Surname of trader"},
                                    {kRowGender, "Gender"},
                                    {kRowTown, "Home town"},
                                    {kRowYear, "Starting year"},
                                    {kRowDifficulty, "Level of difficulty"},
                                    {kRowObjective, "Objective conditions"},
                                    {kRowProduction, "Town production"},
                                    {kRowSpeed, "Game speed"}};
    const CSGLFont& labelFont = FontOrFirst(kLabelFont);
    const CSGLFont& valueFont = FontOrFirst(kValueFont);
    const int32_t arrowHeight = m_arrows[0].GetHeight();
    for (const Label& label : kLabels) {
        const int32_t rowHeight = label.row <= kRowSurname ? m_firstNameBox.GetHeight() : arrowHeight;
        dod_SetConstantColor(kFrontEndCaption);
        labelFont.DrawText(target, at.x + kRowX - kLabelGap,
                           at.y + m_rowY[label.row] + (rowHeight - labelFont.GetHeight()) / 2, label.text,
                           kAlignRight);
    }

    // Centres the text between the inner edges of the two arrows: a left arrow at 509, 20 wide,
    // and a right one at 689 give (529 + 689) / 2 = 609.
    const auto value = [&](Pair pair, const char* text) {
        CViperButton& left = GetArrow(pair, false);
        const int32_t middle = (left.GetX() + left.GetWidth() + GetArrow(pair, true).GetX()) / 2;
        dod_SetConstantColor(kFrontEndCaption);
        valueFont.DrawText(target, at.x + middle,
                           at.y + left.GetY() + (arrowHeight - valueFont.GetHeight()) / 2, text,
                           kAlignCentre);
    };
    char year[16];
    std::snprintf(year, sizeof year, "%u", unsigned(m_startYear));
    // Clamped like the difficulty and the speed below, so that a value outside the range cannot
    // read past its table of names.
    const int32_t kind = std::clamp(m_objective, 0, kObjectiveKindCount - 1);
    value(kGenderPair, m_gender == 0 ? "male" : "female");
    value(kTownPair, GetTownName(HomeTownWorldIndex(m_homeTown)));
    value(kYearPair, year);
    value(kDifficultyPair, kDifficultyNames[std::clamp(m_difficulty, 0, kDifficultyCount - 1)]);
    value(kObjectivePair, kObjectiveNames[kind]);
    if (kind != 0)
        value(kDurationPair, DurationText(kind, m_duration));
    value(kProductionPair, m_production == 0 ? "realistic" : "random");
    value(kSpeedPair, kGameSpeedNames[std::clamp(m_speed, 0, kGameSpeedCount - 1)]);
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
    CScreen::Draw(target, origin);
}
