#pragma once
// The one shared message parchment of the game screen: a text with inline codes that scrolls
// by pixels when it is long, any number of answer buttons, a close button, an optional wax seal
// with two initials or a seal picture, and an answer code plus a callback when it closes. Every
// part of the game that asks the player something or reports an event opens it with Show.
#include "2DLib/ParchmentBase.h"
#include "2DLib/ScrollListHelper.h"
#include "2DLib/TextLayout.h"
#include "2DLib/ViperButton.h"

#include <cstdint>
#include <memory>

// What Show is asked to present.
struct ParchmentParams {
    const char* text = nullptr;
    uint8_t framed = 0;
    uint16_t buttonCount = 0;
    const char* const* captions = nullptr;
    // 255: none; otherwise the seal shows this trader's initials.
    uint8_t trader = 255;
    // Initials used without a trader; letter 1 = 0 means none.
    char sealLetter1 = 0;
    char sealLetter2 = 0;
    // 255: none; otherwise texture TownWaxBase + this number.
    uint8_t sealPicture = 255;
    // Wanted height / width.
    float aspect = 0.0f;
    uint8_t closable = 1;
    // 0: size from the aspect.
    uint16_t width = 0;
    void (*callback)(int32_t) = nullptr;
    int32_t callbackArg = 0;
};

// Answer codes: 0 closed without an answer, 10 + i answer button i.
constexpr int32_t kParchmentNoAnswer = 0;
constexpr int32_t kParchmentFirstAnswer = 10;

class CDialogParchment : public CDialogBG, public CScrollListHelper, public CTextLayout {
public:
    CDialogParchment();
    ~CDialogParchment() override;

    std::string GetClassName() const override;
    // Section "Parchment<n>": offsets, sizes, the seal's font and texture, the scroll bar and the
    // initials' collection. True when the letters, the wax texture and the scroll bar loaded.
    bool LoadFromIni(const char* file, int32_t section) override;
    bool SaveToIni(const char* file, int32_t section) override;
    void Draw(intptr_t target, Point3 origin) override;
    void Tick() override;
    // Finish with no answer.
    void Close() override;
    void ExcludeFromClip() override;
    bool CanClose() override;
    // Ignored: only the text area and the base mechanisms mark the parchment dirty.
    void InvalidateRect(const DodRect& rect) override;

    // Closes, then every field back to its starting value.
    void Reset();
    // Lays the message out over the town view and opens it; a message still open finishes
    // first with no answer. Always true.
    bool Show(const ParchmentParams& params);
    // Nothing when not open; else the answer is kept, the parchment closes, its buttons leave
    // the game screen and the callback (cleared first) runs.
    void Finish(int32_t answer);
    void InvalidateTextArea();

    int32_t GetResult() const { return m_result; }
    // The callback the open message will call when it finishes (null when none).
    auto GetCallback() const { return m_callback; }
    int32_t GetButtonCount() const { return m_buttonCount; }
    CViperButton* GetButton(int32_t index) const;
    CViperButton& GetCloseButton() { return m_closeButton; }
    char GetSealLetter(int32_t index) const { return index == 0 ? m_sealLetters[0] : m_sealLetters[1]; }
    Point3 GetSealPos() const { return m_sealPos; }
    int32_t GetTextWidth() const { return m_textWidth; }
    int32_t GetBandHeight() const { return m_band; }
    // Wax width and height.
    int32_t GetWaxWidth() const { return m_waxRect.width; }
    int32_t GetWaxHeight() const { return m_waxRect.height; }
    // For tests and set-ups without a file.
    struct Settings {
        int32_t textXOffset = 0;
        int32_t textYOffset = 0;
        int32_t minXSize = 0;
        int32_t xReserved = 0;
        int32_t yReserved = 0;
        uint8_t waxFontId = 0;
        uint8_t waxInnerCircle = 0;
        int32_t townWaxBase = 0;
    };
    void SetLayout(const Settings& layout) { m_layout = layout; }
    const Settings& GetLayout() const { return m_layout; }
    void SetWaxTexture(CPackedTexture* texture);

private:
    // The template button a caption's width selects.
    static int32_t TemplateFor(const char* caption);
    // The text is laid out for the width; the height it needs with the band and frame.
    int32_t LayOutText(const char* text, int32_t width, int32_t extra);
    // The view the parchment centres on: the town view, else the logical screen.
    static void GetView(Point3* position, Point3* size);
    bool HasSeal() const { return m_sealLetters[0] != 0 || m_sealPicture != 255; }
    void DrawSeal(intptr_t target);

    CPackedTexture* m_waxTexture = nullptr;
    Point3 m_sealPos{};
    TexRect m_waxRect{};
    Settings m_layout;
    int32_t m_textWidth = 0;
    char m_sealLetters[2] = {0, 0};
    uint8_t m_sealPicture = 255;
    CViperButton m_closeButton;
    std::unique_ptr<CViperButton[]> m_buttons;
    bool m_closable = true;
    int32_t m_buttonCount = 0;
    int32_t m_result = 0;
    int32_t m_band = 0;
    void (*m_callback)(int32_t) = nullptr;
    int32_t m_callbackArg = 0;
};

// The game screen's one message parchment; null until the game screen makes it.
extern CDialogParchment* g_DialogParchment;

// The simulation's two calls of the message parchment, for the game to install in the view
// seam: the top panel's generic close, and a message on the game screen's parchment (nothing
// while there is none).
bool CloseTopParchment();
void ShowGameParchment(const ParchmentParams& params);
