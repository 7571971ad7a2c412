/*
 * Shows a short text box in front of other screens and reports the answer as the result of its
 * modal run. LoadFromIni loads the picture and styles the buttons once; Setup then gives the lines
 * and the mode before each run, and PlaceButtons arranges the buttons to match. Update only reads
 * the buttons and Escape, and the caller acts on the result.
 */
#include "shell/MessageScreen.h"

#include "2DLib/GraphicsBinding.h"
#include "2DLib/SGLFont.h"
#include "2DLib/ScreenList.h"
#include "platform/WindowMessages.h"
#include "shell/CreditsScreen.h"

CMessageScreen* g_MessageScreen = nullptr;

namespace {
constexpr int32_t kPictureSection = 49;
constexpr int32_t kButtonSection = 4;
constexpr int32_t kTextFont = 4;
constexpr int32_t kCentredMode = 3;
constexpr int32_t kLine1Top = 30;
constexpr int32_t kLine2Top = 65;
constexpr int32_t kButtonBottomGap = 18;
}  // namespace

CMessageScreen::CMessageScreen() : CScreen("CMessageScreen") {}

CMessageScreen::~CMessageScreen() = default;

std::string CMessageScreen::GetClassName() const { return "CMessageScreen"; }

void CMessageScreen::PictureRect(int32_t* x, int32_t* y, int32_t* width, int32_t* height) const {
    Point3 position{};
    m_picture.GetPosition(&position);
    *x = position.x;
    *y = position.y;
    *width = m_picture.GetWidth();
    *height = m_picture.GetHeight();
}

bool CMessageScreen::LoadFromIni(const char* file, int32_t index) {
    const bool loaded = CScreen::LoadFromIni(file, index);
    m_picture.LoadFromIni(file, kPictureSection);
    // Centred on an 800 x 600 screen: a picture of 400 x 200 is placed at (200, 200).
    m_picture.SetPosition((800 - m_picture.GetWidth()) / 2, (600 - m_picture.GetHeight()) / 2, 0);
    m_first.LoadFromIni(file, kButtonSection);
    m_first.SetStateSound(kStatePressed, kFrontEndClickSound);
    m_first.SetTextColours(kFrontEndCaption, kFrontEndCaptionHot, m_first.GetDisabledColour());
    // Copied only after the sound and colours are set, so both buttons share them; the captions
    // are given afterwards.
    m_first.CopyTo(&m_second);
    m_first.SetText("Yes");
    m_second.SetText("No");
    PlaceButtons(kMessageYesNo);
    AddChildAt(&m_picture, {});
    AddChildAt(&m_first, {});
    AddChildAt(&m_second, {});
    return loaded;
}

// Needs the picture placed and both buttons loaded, as it works from their sizes. With a picture
// 400 wide and 200 high at y 200 and buttons 30 high, the tops lie at 200 + 200 - 30 - 18 = 352,
// and "Yes" and "No" are centred at x 300 and 500.
void CMessageScreen::PlaceButtons(int32_t mode) {
    int32_t px = 0, py = 0, pw = 0, ph = 0;
    PictureRect(&px, &py, &pw, &ph);
    const int32_t firstY = py + ph - m_first.GetHeight() - kButtonBottomGap;
    const int32_t secondY = py + ph - m_second.GetHeight() - kButtonBottomGap;
    if (mode == kMessageOk) {
        m_first.SetText("OK");
        m_first.SetPosition(400 - m_first.GetWidth() / 2, firstY, 0);
        m_second.SetVisible(false);
    } else {
        m_first.SetText("Yes");
        m_second.SetText("No");
        m_first.SetPosition(400 - m_first.GetWidth() / 2 - pw / 4, firstY, 0);
        m_second.SetPosition(400 + pw / 4 - m_second.GetWidth() / 2, secondY, 0);
        // An earlier "OK" message may have hidden this button.
        m_second.SetVisible(true);
    }
}

void CMessageScreen::Setup(const std::string& line1, const std::string& line2, int32_t mode) {
    m_line1 = line1;
    m_line2 = line2;
    m_mode = mode;
    RemoveChild(&m_first);
    // Another mode is still stored in m_mode, but captions and places stay those of the previous
    // call.
    if (mode == kMessageOk || mode == kMessageYesNo)
        PlaceButtons(mode);
    AddChildAt(&m_first, {});
    Invalidate();
}

// Escape is looked at first and wins over a click in the same frame. It gives -2 in "OK" mode as
// well, where the button gives -3.
int32_t CMessageScreen::Update() {
    if (ConsumeKeyState(kvplat::VK_ESCAPE))
        return -2;
    if (m_first.WasClicked())
        return -3;
    if (m_second.WasClicked())
        return -2;
    return -1;
}

void CMessageScreen::Draw(intptr_t target, Point3 origin) {
    if (!m_shown)
        return;
    const DodRect area{m_position.x, m_position.y, m_position.x + GetWidth(), m_position.y + GetHeight()};
    if (!dod_IsRectInClippingRegion(&area))
        return;
    // The picture is a child, so the children are drawn first and the text goes on top of them.
    CScreen::Draw(target, origin);
    int32_t px = 0, py = 0, pw = 0, ph = 0;
    PictureRect(&px, &py, &pw, &ph);
    const int32_t centreX = m_position.x + px + pw / 2;
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_SetConstantColor(0xFFFFFFFFu);
    g_Fonts[kTextFont].DrawText(target, centreX, m_position.y + py + kLine1Top, m_line1.c_str(),
                                kCentredMode);
    // An empty second line is skipped; the first is drawn without a test.
    if (!m_line2.empty())
        g_Fonts[kTextFont].DrawText(target, centreX, m_position.y + py + kLine2Top, m_line2.c_str(),
                                    kCentredMode);
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
}
