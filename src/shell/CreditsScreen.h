#pragma once
// The credits: timed groups of text lines and pictures (ensembles) that fade in, stay and fade
// out over a background, read from "./scripts/credits_eng.ini" and looping until a key or a
// left-button release. The module also holds the small text helpers the front-end screens
// share: the '|'-separated field readers and the shadowed text.
#include "2DLib/Animation2D.h"
#include "2DLib/Screen.h"

#include <cstdint>
#include <string>
#include <vector>

class CPackedTexture;

// The n-th field (from 1) between '|' characters; empty when the text has fewer.
std::string GetPipeField(const std::string& text, int32_t n);
// The field's integer value (0 when it does not start with a number).
int32_t GetPipeFieldInt(const std::string& text, int32_t n);
// The field's first character; 0 for an empty field.
char GetPipeFieldChar(const std::string& text, int32_t n);
// The number of '|' plus one.
int32_t CountPipeFields(const std::string& text);
// A hexadecimal string's value; a character that is no hexadecimal digit counts as 0.
uint32_t ParseHexColour(const std::string& digits);
// The text in the font at (x + 2, y + 2) in 0x90000000, then at (x, y) in the colour that was
// set before; mode as the font's text modes.
void DrawShadowedText(intptr_t target, int32_t font, int32_t x, int32_t y, const char* text, int32_t mode);

// The front end's common looks: text-button captions, white and while hovered or pressed
// orange; the click of the sound-effect list that buttons play when pressed.
constexpr uint32_t kFrontEndCaption = 0xFFFFFFFFu;
constexpr uint32_t kFrontEndCaptionHot = 0xFFF16800u;
constexpr int32_t kFrontEndClickSound = 1;

constexpr const char* kCreditsIni = "./scripts/credits_eng.ini";
constexpr int32_t kCreditsTextureList = 40000;
constexpr int32_t kMaxCreditsEnsembles = 50;

// Ensemble states.
enum CreditsState : int32_t {
    kCreditsFadingIn = 0,
    kCreditsShown = 1,
    kCreditsFadingOut = 2,
    kCreditsDone = 3,
    kCreditsWaiting = 4,
};

class CreditsEnsemble {
public:
    struct Line {
        std::string text;
        uint32_t colour = 0xFFFFFF;
        int32_t font = 2;
        int32_t align = 1;
        int32_t x = 0;
        int32_t y = 0;
    };
    struct Picture {
        int32_t textureId = 0;
        int32_t x = 0;
        int32_t y = 0;
        DodRect rect{};
    };

    void AddText(int32_t x, int32_t y, int32_t textIndex, const std::string& text, int32_t font,
                 int32_t align, uint32_t colour);
    void AddPicture(int32_t x, int32_t y, int32_t textureId);
    void SetTextCount(int32_t count);
    void SetTimes(int32_t start, int32_t fadeInEnd, int32_t holdEnd, int32_t fadeOutEnd);
    void Rewind();
    void Advance(int32_t t);
    void Invalidate() const;
    void Draw(intptr_t target) const;

    const std::vector<Line>& GetLines() const { return m_lines; }
    const std::vector<Picture>& GetPictures() const { return m_pictures; }
    bool IsEmpty() const { return m_empty; }
    int32_t GetState() const { return m_state; }
    int32_t GetAlpha() const { return m_alpha; }

private:
    std::vector<Line> m_lines;
    std::vector<Picture> m_pictures;
    std::vector<DodRect> m_textRects;
    int32_t m_start = 0, m_fadeInEnd = 0, m_holdEnd = 0, m_fadeOutEnd = 0;
    int32_t m_fadeIn = 0, m_hold = 0, m_fadeOut = 0;
    bool m_empty = true;
    int32_t m_state = kCreditsWaiting;
    int32_t m_alpha = 0;
};

class CCreditsScreen : public CScreen {
public:
    CCreditsScreen();
    ~CCreditsScreen() override;
    std::string GetClassName() const override;

    bool LoadFromIni(const char* file, int32_t index) override;
    // Before each run: the clock from now, every ensemble rewound.
    void Start();
    int32_t Update() override;
    void Draw(intptr_t target, Point3 origin) override;
    void OnMouse(const Point3& point, int32_t code) override;
    // The screen's clean-up and the background cleared; before the object is deleted.
    void Unload();

    int32_t GetEnsembleCount() const { return m_count; }
    const CreditsEnsemble& GetEnsemble(int32_t i) const { return m_ensembles[i]; }
    int32_t GetElapsed() const { return m_elapsed; }
    int32_t GetTotalTime() const { return m_totalTime; }

private:
    C2DAnimation m_background;
    CreditsEnsemble m_ensembles[kMaxCreditsEnsembles];
    int32_t m_count = 0;
    bool m_stop = false;
    bool m_redraw = false;
    bool m_listLoaded = false;
    uint32_t m_lastAdvance = 0;
    int32_t m_elapsed = 0;
    int32_t m_frameCounter = 0;
    int32_t m_totalTime = 60000;
};

extern CCreditsScreen* g_CreditsScreen;
