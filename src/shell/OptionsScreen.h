#pragma once
// The options screen: display mode, detail level, the three volumes, event videos, tooltips,
// swapped stereo channels and the game speed, kept in the [OPTIONS] section of ".\KV.CFG".
// Volumes, swapped speakers and tooltips act at once, detail and speed on OK; Cancel and
// Escape put everything back. In a game it also offers "Load game", "Save game" and "Quit".
#include "2DLib/Animation2D.h"
#include "2DLib/Screen.h"
#include "2DLib/ViperButton.h"
#include "2DLib/ViperSlider.h"

#include <cstdint>
#include <string>

class CDisplayModeTable;

constexpr const char* kOptionsConfigFile = ".\\KV.CFG";
constexpr const char* kOptionsSection = "OPTIONS";
constexpr int32_t kGameSpeedCount = 6;
// Real seconds per game day of each speed.
extern const int32_t kGameSpeedSeconds[kGameSpeedCount];
extern const char* const kGameSpeedNames[kGameSpeedCount];
// Milliseconds per world tick of a speed: its day length x 1000 / 256.
uint32_t TickLengthOfSpeed(int32_t speed);
// The tooltip switch the sea chart reads (1 at program start).
extern uint8_t g_TooltipsOn;

class COptionsScreen : public CScreen {
public:
    // The fourteen arrows and toggles in pairs, left then right.
    enum Pair { kResolution, kDepth, kDetail, kSpeed, kVideos, kTooltips, kStereo, kPairCount };
    enum Slider { kMusic, kSound, kVideo, kSliderCount };
    enum TextButton { kLoadGame, kSaveGame, kQuit, kOk, kCancel, kTextButtonCount };

    COptionsScreen();
    ~COptionsScreen() override;
    std::string GetClassName() const override;

    bool LoadFromIni(const char* file, int32_t index) override;
    // Before each run, from the main menu or the game screen.
    void PrepareForShow();
    // -1 stay, -3 closed (OK or Cancel), -5 quit the game.
    int32_t Update() override;
    void Draw(intptr_t target, Point3 origin) override;
    // Applies the values and writes them; false at the first write that failed (the later
    // ones are not tried).
    bool SaveOptions();
    // Every value back to its copy from PrepareForShow; nothing is written.
    void RestoreValues();
    // The game speed from the game screen's keys and the statistics menu.
    void SetGameSpeed(int32_t index);
    // The speed changed elsewhere: shown here, and taken as the copy.
    void ShowGameSpeed(int32_t index);
    // Adds the strip from the left widget to the right one to the dirty region.
    static void InvalidatePair(CDrawable* left, CDrawable* right);

    // The values by their [OPTIONS] key (AUFLOESUNG ... SWAPSPEAKER); 0 for an unknown key.
    int32_t GetOption(const char* key) const;
    void SetOption(const char* key, int32_t value);

    CViperButton& GetArrow(Pair pair, bool right) { return m_arrows[pair][right ? 1 : 0]; }
    CTextButton& GetTextButton(TextButton button) { return m_textButtons[button]; }
    CViperSlider& GetSlider(Slider slider) { return m_sliders[slider]; }
    CViperButton& GetSliderButton(Slider slider, bool plus) { return m_sliderButtons[slider][plus ? 1 : 0]; }
    int32_t GetMusicMaximum() const { return m_musik * 127 / 100; }

    // The option values.
    int32_t m_colourDepth = 0;  // FARBTIEFE
    int32_t m_resolution = 0;   // AUFLOESUNG
    int32_t m_details = 2;      // DETAILS
    int32_t m_musicVolume = 0;  // LSMUSIK
    int32_t m_soundVolume = 0;  // LSSOUND
    int32_t m_videoVolume = 0;  // LSVIDEO
    int32_t m_speed = 0;        // ZEIT
    int32_t m_videos = 1;       // VIDEOS
    int32_t m_tooltips = 1;     // TOOLTIPS
    int32_t m_swapSpeaker = 0;  // SWAPSPEAKER

private:
    struct Saved {
        int32_t details, musicVolume, soundVolume, videoVolume, speed, videos, tooltips, colourDepth,
            resolution, swapSpeaker;
    };
    int32_t* OptionField(const char* key);
    void ReadOptions();
    void LayOutWidgets(const char* file);
    bool InGame() const;
    // The speed arrows may be used on this machine (host, single player or searching).
    bool MaySetSpeed() const;
    void EnableToggle(Pair pair, int32_t value);
    void EnableFromValues(bool checkRole);
    void ApplyVolume(Slider slider);
    void CopyToSettings();
    void PostSpeedCommand();
    // Returns true when the pair's button was clicked and handled.
    bool HandlePairs();
    void SaveGameNow();
    // True when a game was loaded.
    bool LoadGameNow();
    int32_t RowY(int32_t row) const { return m_rowY[row]; }

    Saved m_saved{};
    int32_t m_musik = 0;
    CDisplayModeTable* m_modes = nullptr;
    C2DAnimation m_background;
    CViperButton m_arrows[kPairCount][2];
    CTextButton m_textButtons[kTextButtonCount];
    CViperSlider m_sliders[kSliderCount];
    C2DAnimation m_sliderDecorations[kSliderCount];
    CViperButton m_sliderButtons[kSliderCount][2];
    int32_t m_rowY[10] = {};
};

// Made by the main menu's load, deleted with the main menu.
extern COptionsScreen* g_OptionsScreen;
