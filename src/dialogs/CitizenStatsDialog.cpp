/*
 * Shows the citizen figures of the town the view displays, working from a copy kept in m_values.
 * Open places the window, adds it and its close button to the top screen and fills the copy
 * through Tick. From then on Tick works the values out afresh, compares them with the copy and
 * asks for a redraw only when they differ. Draw prints the copied numbers and reads only the
 * town's name from the town itself. Close takes both drawables off the screen, and the town record
 * is never written.
 */
#include "dialogs/CitizenStatsDialog.h"

#include "2DLib/AnimButton.h"
#include "2DLib/GameWindow.h"
#include "2DLib/SGLFont.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureRegistry.h"
#include "common/Views.h"
#include "files/IniCache.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "world/Town.h"
#include "world/TownNames.h"

#include <algorithm>
#include <cstdio>

CCitizenStatsDialog* g_CitizenStatsDialog = nullptr;

namespace {
constexpr int32_t kCloseTemplate = 5;
constexpr int32_t kTitleFont = 3;
constexpr int32_t kLineFont = 1;
constexpr uint32_t kTitleShadow = 0xFFEFD7C0u;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr int32_t kNameX = 14;
constexpr int32_t kValueX = 114;
constexpr const char* kClassNames[3] = {"rich people", "wealthy  people", "poor people"};
constexpr const char* kMoodNames[6] = {"annoyed",        "dissatisfied", "satisfied",
                                       "very satisfied", "happy",        "very happy"};

// dod_SetConstantColor hands back the colour it replaces, which is restored afterwards, so a text
// never tints what is drawn next.
void DrawIn(intptr_t target, const CSGLFont& font, int32_t x, int32_t y, const char* text, int32_t mode,
            uint32_t colour) {
    const uint32_t old = dod_SetConstantColor(colour);
    font.DrawText(target, x, y, text, mode);
    dod_SetConstantColor(old);
}

}  // namespace

CCitizenStatsDialog::CCitizenStatsDialog() : CDialogBG("CCitizenStatsDialog") {
    // Hidden from the start without telling the screen list: a global owner may be built
    // before the screen list is.
    m_shown = false;
}

CCitizenStatsDialog::~CCitizenStatsDialog() = default;

std::string CCitizenStatsDialog::GetClassName() const { return "CCitizenStatsDialog"; }

bool CCitizenStatsDialog::SaveToIni(const char*, int32_t) { return false; }

// The section number is part of the section name, so 0 reads "CitizenStats0". The close button is
// a copy of a shared template, so the shared buttons must be loaded before this runs.
bool CCitizenStatsDialog::LoadFromIni(const char* file, int32_t section) {
    char name[32];
    std::snprintf(name, sizeof name, "CitizenStats%u", static_cast<uint32_t>(section));
    m_arrowTexId = g_IniCache.GetInt(name, "PfeilTexID", 0, file);
    g_SharedButtons[kCloseTemplate].CopyTo(&m_closeButton);
    return true;
}

int16_t CCitizenStatsDialog::MoodLevel(int32_t s) {
    // The bounds lie half-way between whole satisfactions: s <= -10.5 is s <= -11, and so on.
    if (s <= -11)
        return 0;
    if (s <= -1)
        return 1;
    if (s <= 9)
        return 2;
    if (s <= 19)
        return 3;
    if (s <= 29)
        return 4;
    return 5;
}

// A level outside 0 to 5 gives an empty string, never a null pointer.
const char* CCitizenStatsDialog::MoodName(int16_t level) {
    return level >= 0 && level < 6 ? kMoodNames[level] : "";
}

// Only the first three classes have housing, mood and trend; the fourth count, the beggars, is
// just copied.
CitizenStatsValues CCitizenStatsDialog::ValuesOf(const CTown& town) {
    CitizenStatsValues v;
    for (int c = 0; c < 4; ++c)
        v.count[c] = town.m_citizens[c];
    for (int c = 0; c < 3; ++c) {
        // One class filling more than 95 percent of its housing is enough for the warning. With
        // housing for 1000, 950 people do not raise it and 951 do. The products are 64-bit so that
        // large counts cannot overflow.
        v.shortage |= int64_t(v.count[c]) * 100 > int64_t(town.m_housing[c]) * 95;
        const int32_t s = town.m_satisfaction[c];
        v.mood[c] = MoodLevel(s);
        // The satisfaction is measured against twice the target: with a target of 10, 19 gives
        // trend 0, 20 gives 2 and 21 gives 1. Draw uses 0 and 1 as picture numbers in the arrow
        // texture, so these codes must keep matching it.
        const int32_t reference = 2 * int32_t(town.m_satisfactionTarget[c]);
        v.trend[c] = s < reference ? 0 : s == reference ? 2 : 1;
    }
    return v;
}

// Without a view the number 255 stands in, and the range check turns it and other numbers outside
// the table into null.
const CTown* CCitizenStatsDialog::ShownTown() {
    const ILightningView* view = Views().townView;
    const int town = view ? view->ShownTown() : 255;
    return town >= 0 && town < kTownCount ? &g_Towns[town] : nullptr;
}

void CCitizenStatsDialog::Open() {
    if (m_shown)
        return;
    CParchmentBase::CloseTop();
    const DodRect area = ParchmentCentreArea();
    int32_t x = area.left + (area.right - area.left - kWidth) / 2;
    // The left edge is rounded down to a multiple of 4: an area from 0 to 1022 gives 367, which
    // becomes 364.
    x = x / 4 * 4;
    const int32_t y = area.top + (area.bottom - area.top - kHeight) / 2;
    CreateTileMap(kWidth, kHeight, false);
    SetPosition(x, y, 0);
    SetSize(kWidth, kHeight, 0);
    CScreen* top = g_ScreenList.GetTopScreen();
    // The child is looked up first so that it is not added to the screen twice.
    if (top && top->FindChild(this) < 0)
        top->AddChildAt(this, {0, 0, 0});
    // Half a tile, but at least 4 pixels, separates the close button from the right and bottom
    // edges.
    const int32_t margin = std::max(GetTileSize(), 8) / 2;
    m_closeButton.SetPosition(x + kWidth - margin - m_closeButton.GetWidth(),
                              y + kHeight - margin - m_closeButton.GetHeight(), 0);
    if (top && top->FindChild(&m_closeButton) < 0)
        top->AddChildXYZ(&m_closeButton, 0, 0, 0);
    m_closeButton.SetVisible(true);
    m_shown = true;
    SetVisible(true);
    CParchmentBase::Open();
    // The old values are cleared and Tick fills in the current ones before the first drawing. Tick
    // returns at once while m_shown is false, so the flag has to be set before this.
    m_values = CitizenStatsValues{};
    Tick();
    Invalidate();
}

// m_shown is cleared first, so a second call during the steps below would end at the check above.
void CCitizenStatsDialog::Close() {
    if (!m_shown)
        return;
    m_shown = false;
    SetVisible(false);
    CDialogBG::Close();
    if (CScreen* top = g_ScreenList.GetTopScreen()) {
        top->RemoveChild(this);
        top->RemoveChild(&m_closeButton);
    }
    m_closeButton.SetState(kStateNeutral);
}

void CCitizenStatsDialog::ExcludeFromClip() {
    if (m_shown)
        ExcludeInnerFromClip();
}

// Close does nothing for a hidden window, but the values are cleared either way.
void CCitizenStatsDialog::Reset() {
    Close();
    m_values = CitizenStatsValues{};
}

void CCitizenStatsDialog::Tick() {
    if (!m_shown)
        return;
    // The click is handled before the values, and the return keeps a window that has just closed
    // from asking for a redraw.
    if (m_closeButton.WasClicked()) {
        Close();
        return;
    }
    const CTown* town = ShownTown();
    const CitizenStatsValues now = town ? ValuesOf(*town) : CitizenStatsValues{};
    if (!(now == m_values)) {
        m_values = now;
        Invalidate();
    }
}

void CCitizenStatsDialog::Draw(intptr_t target, Point3 origin) {
    DodRect r{};
    if (!m_shown || !VisibleAreaAt(*this, origin, &r))
        return;
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_SetConstantColor(kWhite);
    DrawBackground(r);
    DrawShadows(r);
    const int32_t tile = std::max(GetTileSize(), 8);
    const CSGLFont& title = FontOrFirst(kTitleFont);
    const CSGLFont& font = FontOrFirst(kLineFont);
    const CTown* town = ShownTown();
    char text[96];
    std::snprintf(text, sizeof text, "Citizens in %s", town ? g_TownNames[town->m_index] : "");
    const int32_t cx = r.left + kWidth / 2;
    const int32_t titleY = r.top + tile / 2;
    // The shadow lies one pixel right and down and must be drawn first so that the title covers
    // it.
    DrawIn(target, title, cx + 1, titleY + 1, text, kAlignCentre, kTitleShadow);
    DrawIn(target, title, cx, titleY, text, kAlignCentre, kBlack);

    const int32_t line = std::max(font.GetCellHeight(), 1);
    int32_t y = titleY + title.GetCellHeight() + line / 2;
    // Without a configured or registered texture the pointer stays null and the lines are drawn
    // without arrows.
    CPackedTexture* arrow = m_arrowTexId > 0 ? g_TextureRegistry.Find(m_arrowTexId) : nullptr;
    // The values stand at 114 pixels, or clear of the widest class name in a wider font.
    int32_t valueX = kValueX;
    for (const char* name : kClassNames) {
        std::snprintf(text, sizeof text, "%s :", name);
        // If the widest name measures 110 pixels, the column moves from 114 to 14 + 110 + 8 = 132.
        // One column serves all three lines, so it is settled before the first is drawn.
        valueX = std::max(valueX, kNameX + font.GetTextWidth(text) + 8);
    }
    for (int c = 0; c < 3; ++c) {
        std::snprintf(text, sizeof text, "%s :", kClassNames[c]);
        DrawIn(target, font, r.left + kNameX, y, text, kAlignLeft, kBlack);
        // The blank at the end counts in the text width, which keeps the arrow clear of the
        // bracket.
        std::snprintf(text, sizeof text, "%u (%s) ", static_cast<unsigned>(m_values.count[c]),
                      MoodName(m_values.mood[c]));
        DrawIn(target, font, r.left + valueX, y, text, kAlignLeft, kBlack);
        TexRect rect{};
        // Trend 2 means no arrow. DrawIn has put white back by now, so the arrow is not drawn in
        // the text colour.
        if (m_values.trend[c] != 2 && arrow && arrow->GetImage() &&
            arrow->GetRect(m_values.trend[c], &rect)) {
            const intptr_t oldSource = dod_SetRenderSource(reinterpret_cast<intptr_t>(arrow->GetImage()));
            dod_DrawBitmapRect(rect.x, rect.y, r.left + valueX + font.GetTextWidth(text),
                               y + (line - rect.height) / 2, rect.width, rect.height);
            dod_SetRenderSource(oldSource);
        }
        y += line;
    }
    y += line / 2;
    std::snprintf(text, sizeof text, "There are %u beggars in the town.",
                  static_cast<unsigned>(m_values.count[3]));
    DrawIn(target, font, r.left + kNameX, y, text, kAlignLeft, kBlack);
    if (m_values.shortage)
        DrawIn(target, font, r.left + kNameX, y + line, "Shortage of dwellings!", kAlignLeft, kRed);
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
}
