/*
 * Runs a modal dialog over a private copy of the eight details. LoadFromIni builds the arrows and
 * buttons, and Prepare fills the copy from the owner and sets which arrows can be pressed. Update
 * then changes one detail per call through HandleArrows and ends the dialog by its return value.
 * The owner's values stay untouched until OK is handled, so every other way out leaves them as
 * they were.
 */
#include "shell/SettingsScreen.h"

#include "2DLib/GameWindow.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/SGLFont.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextLayout.h"
#include "platform/WindowMessages.h"
#include "shell/CreditsScreen.h"
#include "shell/NewGameScreen.h"
#include "shell/OptionsScreen.h"

namespace {
constexpr int32_t kDetailsScreenId = 4;
constexpr int32_t kBackgroundSection = 39;
constexpr int32_t kLeftArrowSection = 7;
constexpr int32_t kRightArrowSection = 8;
constexpr int32_t kOkSection = 4;
constexpr int32_t kLeftX = 517;
constexpr int32_t kRightX = 669;
constexpr int32_t kFirstRowY = 118;
constexpr int32_t kRowGap = 23;
constexpr int32_t kLabelGap = 16;
constexpr int32_t kOkX = 614;
constexpr int32_t kCancelX = 453;
constexpr int32_t kButtonY = 544;
constexpr int32_t kConfirmSound = 0;
constexpr uint32_t kTextDisabled = 0xFF808080u;
constexpr int32_t kLabelFont = 4;
constexpr int32_t kValueFont = 2;
constexpr int32_t kTitleFont = 5;
constexpr int32_t kCapitalDetail = 6;
constexpr int32_t kShipsDetail = 7;

const char* const kLabels[kDetailCount] = {"Difficulty level for trade",
                                           "Difficulty level for recognition",
                                           "Needs of the citizens",
                                           "Difficulty level for sea battle",
                                           "Pirate activity",
                                           "Activity of the lords",
                                           "Starting capital",
                                           "Number of ships"};

// Each detail starts at 1, so the number of ships has two values and the others have three.
int32_t Highest(int32_t detail) { return detail == kShipsDetail ? 2 : 3; }
// The starting capital and the number of ships run the other way: their left arrow raises.
bool Reversed(int32_t detail) { return detail >= kCapitalDetail; }
}  // namespace

CSettingsScreen::CSettingsScreen(CNewGameScreen* owner) : CScreen("CSettingsScreen"), m_owner(owner) {}

CSettingsScreen::~CSettingsScreen() = default;

std::string CSettingsScreen::GetClassName() const { return "CSettingsScreen"; }

// The capital reads the table backwards: at value 1 it takes kTexts[2], "high", while trade at
// value 1 takes kTexts[0], "low". The ships are answered before the range check.
const char* CSettingsScreen::ValueText(int32_t detail, int32_t value) {
    static const char* const kTexts[3] = {"low", "normal", "high"};
    if (detail == kShipsDetail)
        return value == 2 ? "low" : "high";
    // Keeps the index inside the three texts for both reading directions.
    if (value < 1 || value > 3)
        return "";
    return detail == kCapitalDetail ? kTexts[3 - value] : kTexts[value - 1];
}

bool CSettingsScreen::LoadFromIni(const char* file, int32_t index) {
    const bool loaded = CScreen::LoadFromIni(file, index);
    SetIniIndex(kDetailsScreenId);
    m_background.LoadFromIni(file, kBackgroundSection);

    CViperButton& left = m_arrows[0][0];
    CViperButton& right = m_arrows[0][1];
    left.LoadFromIni(file, kLeftArrowSection);
    right.LoadFromIni(file, kRightArrowSection);
    left.SetPosition(kLeftX, kFirstRowY, 0);
    right.SetPosition(kRightX, kFirstRowY, 0);
    left.SetStateSound(kStatePressed, kFrontEndClickSound);
    right.SetStateSound(kStatePressed, kFrontEndClickSound);
    int32_t y = kFirstRowY;
    // Row 0 is the template for the other rows, so its sections, positions and sounds must be set
    // before this loop. With arrows 20 pixels high the rows would stand at 118, 161 and 204.
    for (int32_t row = 0; row < kDetailCount; ++row) {
        if (row > 0) {
            y += kRowGap + left.GetHeight();
            left.CopyTo(&m_arrows[row][0]);
            right.CopyTo(&m_arrows[row][1]);
            m_arrows[row][0].SetPosition(kLeftX, y, 0);
            m_arrows[row][1].SetPosition(kRightX, y, 0);
        }
        AddChild(&m_arrows[row][0]);
        AddChild(&m_arrows[row][1]);
    }

    m_ok.LoadFromIni(file, kOkSection);
    m_ok.SetText("OK");
    m_ok.SetPosition(kOkX, kButtonY, 0);
    m_ok.SetStateSound(kStatePressed, kConfirmSound);
    m_ok.SetTextColours(kFrontEndCaption, kFrontEndCaptionHot, kTextDisabled);
    // Cancel is loaded from no section of its own. It starts as a copy of the finished OK button,
    // and its own text, place and sound are set afterwards.
    m_ok.CopyTo(&m_cancel);
    m_cancel.SetText("Cancel");
    m_cancel.SetPosition(kCancelX, kButtonY, 0);
    m_cancel.SetStateSound(kStatePressed, kFrontEndClickSound);
    AddChild(&m_ok);
    AddChild(&m_cancel);
    return loaded;
}

// Disables the arrow that would leave the range. Capital at 3 cannot be raised, so its left arrow
// goes dead and its right arrow stays live.
void CSettingsScreen::EnableRow(int32_t detail) {
    const int32_t value = m_details[detail];
    const bool canLower = value > 1;
    const bool canRaise = value < Highest(detail);
    m_arrows[detail][0].SetEnabled(Reversed(detail) ? canRaise : canLower);
    m_arrows[detail][1].SetEnabled(Reversed(detail) ? canLower : canRaise);
}

// Without an owner the working copy keeps the values it has. The arrows are set after the copying
// because EnableRow reads m_details.
void CSettingsScreen::Prepare() {
    if (m_owner)
        for (int32_t i = 0; i < kDetailCount; ++i)
            m_details[i] = m_owner->m_details[i];
    for (int32_t i = 0; i < kDetailCount; ++i)
        EnableRow(i);
    Invalidate();
}

bool CSettingsScreen::HandleArrows() {
    for (int32_t row = 0; row < kDetailCount; ++row) {
        for (int32_t side = 0; side < 2; ++side) {
            if (!m_arrows[row][side].WasClicked())
                continue;
            // The left arrow of trade gives true == false, so it lowers. The left arrow of the
            // capital gives true == true, so it raises.
            const bool raise = (side == 0) == Reversed(row);
            int32_t& value = m_details[row];
            value += raise ? 1 : -1;
            // Holds the value within 1 to Highest(row), whatever state the clicked arrow was in.
            if (value < 1)
                value = 1;
            if (value > Highest(row))
                value = Highest(row);
            EnableRow(row);
            COptionsScreen::InvalidatePair(&m_arrows[row][0], &m_arrows[row][1]);
            return true;
        }
    }
    return false;
}

int32_t CSettingsScreen::Update() {
    if (ConsumeKeyState(kvplat::VK_ESCAPE)) {
        KeyStateTable[kvplat::VK_ESCAPE] = 0;
        return -2;
    }
    // Arrows are handled before the buttons, so a change made in the same call is part of what OK
    // writes back.
    HandleArrows();
    if (m_cancel.WasClicked()) {
        // The same screen object is shown again later, so the button must not stay pressed.
        m_cancel.SetState(kStateNeutral);
        return -2;
    }
    if (m_ok.WasClicked()) {
        if (m_owner)
            for (int32_t i = 0; i < kDetailCount; ++i)
                m_owner->m_details[i] = m_details[i];
        m_ok.SetState(kStateNeutral);
        return -3;
    }
    return -1;
}

void CSettingsScreen::Draw(intptr_t target, Point3 origin) {
    Point3 at;
    if (!PlaceInClip(origin, &at))
        return;
    m_background.Draw(target, at);
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_SetConstantColor(kFrontEndCaption);
    DrawShadowedText(target, kTitleFont, at.x + 757, at.y + 11, "Game settings", kAlignRight);
    const CSGLFont& labelFont = FontOrFirst(kLabelFont);
    const CSGLFont& valueFont = FontOrFirst(kValueFont);
    for (int32_t row = 0; row < kDetailCount; ++row) {
        // Labels and values take their height from the arrow, so they follow the rows that
        // LoadFromIni laid out.
        CViperButton& left = m_arrows[row][0];
        const int32_t rowY = at.y + left.GetY();
        const int32_t rowH = left.GetHeight();
        dod_SetConstantColor(kFrontEndCaption);
        labelFont.DrawText(target, at.x + kLeftX - kLabelGap, rowY + (rowH - labelFont.GetHeight()) / 2,
                           kLabels[row], kAlignRight);
        // Halfway between the left arrow's right edge and the right arrow's left edge. With a
        // width of 20 this is (517 + 20 + 669) / 2 = 603.
        const int32_t middle = (kLeftX + left.GetWidth() + kRightX) / 2;
        valueFont.DrawText(target, at.x + middle, rowY + (rowH - valueFont.GetHeight()) / 2,
                           ValueText(row, m_details[row]), kAlignCentre);
    }
    // The colour and render target found on entry are put back before the base class draws.
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
    CScreen::Draw(target, origin);
}
