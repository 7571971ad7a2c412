#pragma once
// The new game screen: the player's names, gender and home town, the start year, the
// difficulty with its eight details, the objective and its duration or target, the town
// production and the game speed. The choices are kept in [SPIELEINST] of ".\KV.CFG" (the
// speed in [OPTIONS] ZEIT). Start fills the game settings; a single-player game is then
// started here, the network and hot-seat set-ups go on with their own.
#include "2DLib/Animation2D.h"
#include "2DLib/CellValue.h"
#include "2DLib/EditBox.h"
#include "2DLib/Screen.h"
#include "2DLib/ViperButton.h"
#include "shell/NewGameTables.h"
#include "shell/SettingsScreen.h"

#include <cstdint>
#include <string>

constexpr const char* kNewGameSection = "SPIELEINST";

class CNewGameScreen : public CScreen {
public:
    // The nine arrow pairs; pair k is buttons 2k (left, decrease) and 2k + 1 (right, increase).
    enum Pair {
        kGenderPair,
        kTownPair,
        kYearPair,
        kUnusedPair,
        kDifficultyPair,
        kObjectivePair,
        kDurationPair,
        kSpeedPair,
        kProductionPair,
        kPairCount
    };

    CNewGameScreen();
    ~CNewGameScreen() override;
    std::string GetClassName() const override;

    // The widgets, then the settings from the configuration file.
    bool LoadFromIni(const char* file, int32_t index) override;
    // Before each use: the kind of game to set up (3 single player, 0 hot seat, 1 and 2 network).
    virtual void Prepare(uint8_t gameType);
    // -1 stay, -2 back, -3 the settings confirmed (a single-player game then runs).
    int32_t Update() override;
    void OnKey(uint32_t key, uint32_t repeat, uint32_t flags) override;
    void Draw(intptr_t target, Point3 origin) override;

    // Reads [SPIELEINST] and [OPTIONS] ZEIT, replacing values outside their ranges.
    void ReadSettings();
    // Writes them back; false at the first write that failed (the later ones are not tried).
    bool SaveSettings();
    void UpdateArrows();
    void UpdateDurationArrows();
    void UpdateDetailsCaption();
    // Fills the game settings from the choices (the constants, the details and the goal code).
    void FillGameSettings() const;

    CViperButton& GetArrow(Pair pair, bool right) { return m_arrows[pair * 2 + (right ? 1 : 0)]; }
    CTextButton& GetDetailsButton() { return m_detailsButton; }
    CTextButton& GetStartButton() { return m_startButton; }
    CTextButton& GetBackButton() { return m_backButton; }
    CViperEditBox& GetFirstNameBox() { return m_firstNameBox; }
    CViperEditBox& GetSurnameBox() { return m_surnameBox; }
    CSettingsScreen& GetSettingsScreen() { return m_settingsScreen; }
    std::string GetFirstName() const { return m_firstName.GetText(); }
    std::string GetSurname() const { return m_surname.GetText(); }
    void SetNames(const std::string& firstName, const std::string& surname);

    // The choices (the details are read and written by the details screen too).
    int32_t m_homeTown = 0;  // 0..11 among the home towns
    int32_t m_gender = 0;    // 0 male, 1 female
    int32_t m_details[kDetailCount] = {1, 1, 1, 1, 1, 1, 1, 2};
    int32_t m_startYear = 1345;
    int32_t m_difficulty = 0;
    int32_t m_objective = 0;
    int32_t m_speed = 0;
    int32_t m_duration = 0;
    int32_t m_gameType = 3;
    int32_t m_result = -1;
    uint8_t m_production = 0;  // 0 realistic, 1 random

private:
    void LayOutWidgets(const char* file);
    // True when an arrow was clicked and handled.
    bool HandleArrows();
    // The details screen runs modally over this one; the difficulty follows its details.
    void RunDetails();
    // The Start button: -3 once the settings are confirmed (and a single-player game runs), -1
    // when the start failed and the screen stays.
    int32_t Start();
    void InvalidatePair(Pair pair);
    bool NameBoxHasFocus() const;

    CViperEditBox m_surnameBox;
    CViperEditBox m_firstNameBox;
    C2DAnimation m_background;
    C2DAnimation m_nameBoxBackground;
    CTextButton m_detailsButton;
    CTextButton m_startButton;
    CTextButton m_backButton;
    CViperButton m_arrows[kPairCount * 2];
    CCellValue m_firstName;
    CCellValue m_surname;
    CSettingsScreen m_settingsScreen;
    int32_t m_rowY[11] = {};
};

// Made by the main menu's load, deleted with the main menu; the network set-up uses it too.
extern CNewGameScreen* g_NewGameScreen;
