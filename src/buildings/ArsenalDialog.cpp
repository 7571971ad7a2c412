/*
 * Shows a town's troops as a table of four rows and turns mouse clicks into recruit and dismiss
 * commands. Open copies the town's counts and places the buttons, OnMouse keeps the hovered and
 * selected row, Tick compares the copies with the live town record and handles the buttons, and
 * Draw paints from the copies alone. The row number ties everything together: it indexes the
 * names, costs and counts, picks the weapon in the town's stock and travels in the command. The
 * dialog never changes the town itself; new counts appear when a later Tick finds them in the
 * record.
 */
#include "buildings/ArsenalDialog.h"

#include <algorithm>
#include <cstdio>

#include "2DLib/AnimButton.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureRegistry.h"
#include "buildings/InfoPageDraw.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "session/GameSession.h"
#include "world/Town.h"

using namespace infopage;

namespace {

constexpr const char* kButtonsIni = "./scripts/buttons.ini";
constexpr int32_t kCloseSection = 5;
constexpr int32_t kActionTemplate = 4;
constexpr int32_t kRows = 13;
constexpr int32_t kDepth = 100;
constexpr uint32_t kDisabledCaption = 0xFF808080u;
constexpr uint32_t kSelectedColour = 0xFF0020CCu;
constexpr uint32_t kHoveredColour = 0xFFF16800u;
// The rows: x from left + 20 to left + 350, four rows of 20 pixels from top + 120.
constexpr int32_t kRowsLeft = 20, kRowsRight = 350, kRowsTop = 120, kRowHeight = 20;
// Stock index of the weapon for row 0; the other rows follow in order, so row 3 reads index 23.
constexpr int32_t kFirstWeapon = 20;
constexpr int32_t kBeggarsNeeded = 20;
// Compared with the stock divided by ten, so a stock of 50 is enough while 49 gives 4 and is
// refused.
constexpr int32_t kWeaponsNeeded = 5;

const char* const kKindNames[kArsenalKinds] = {"Town watch", "Archers", "Cross bowers", "Musketeers"};

std::string Format(const char* format, int32_t value) {
    char text[256];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

CArsenalDialog::CArsenalDialog() : CTownDialogFrame("CArsenalDialog") {
    m_closeButton.SetVisible(false);
    m_formButton.SetVisible(false);
    m_dismissButton.SetVisible(false);
}

CArsenalDialog::~CArsenalDialog() = default;

std::string CArsenalDialog::GetClassName() const { return "CArsenalDialog"; }

// The texture list is loaded once however often this runs, and the file name is kept because
// ReleaseControls needs the same name to release it. A null file skips the list but still sets up
// the close button.
bool CArsenalDialog::LoadFromIni(const char* file, int32_t section) {
    CBuildingWindow::LoadFromIni(file, section);
    if (file && !m_listLoaded) {
        m_listLoaded = g_TextureRegistry.LoadList(file, kBuildingWindowList);
        m_listFile = file;
    }
    m_closeButton.LoadFromIni(kButtonsIni, kCloseSection);
    m_closeButton.SetVisible(false);
    SetVisible(false);
    return true;
}

// Clearing m_listLoaded keeps a second call from releasing the list twice and lets LoadFromIni
// load it again.
void CArsenalDialog::ReleaseControls() {
    if (m_listLoaded)
        g_TextureRegistry.ReleaseList(m_listFile.c_str(), kBuildingWindowList);
    m_listLoaded = false;
    m_closeButton.Reset();
    m_formButton.Reset();
    m_dismissButton.Reset();
}

void CArsenalDialog::Open() {
    if (IsVisible())
        return;
    // The town is checked before anything is placed or stored, since m_town later indexes g_Towns
    // unchecked.
    const uint8_t town = ShownTown();
    if (town >= kTownCount)
        return;
    m_town = town;
    OpenFramed(kRows);
    // Must come before the two action buttons are placed, because their height is derived from the
    // close button's position.
    PlaceCloseButton(m_closeButton);
    g_SharedButtons[kActionTemplate].CopyTo(&m_formButton);
    g_SharedButtons[kActionTemplate].CopyTo(&m_dismissButton);
    // The copied template keeps its normal and highlight colours; only the disabled caption is
    // greyed.
    for (CViperButton* button : {&m_formButton, &m_dismissButton})
        button->SetTextColours(button->GetTextColour(), button->GetHighlightColour(), kDisabledCaption);
    m_formButton.SetText("Form unit");
    m_dismissButton.SetText("Dismiss unit");
    const int32_t middle = m_position.x + m_size.x / 2;
    // Kept clear above the close button, whatever the template's height.
    const int32_t y =
        std::min(m_position.y + m_size.y - 80, m_closeButton.GetY() - m_formButton.GetHeight() - 4);
    // The pair sits around the middle of the dialog with a gap of 10 pixels, 5 on each side.
    m_formButton.SetPosition(middle - m_formButton.GetWidth() - 5, y, kDepth + 1);
    m_dismissButton.SetPosition(middle + 5, y, kDepth + 1);
    for (CViperButton* button : {&m_formButton, &m_dismissButton}) {
        AddToTopScreen(button);
        button->SetVisible(true);
        button->SetEnabled(false);
    }
    SetVisible(true);
    // Nobody counts as mayor until the first Tick has compared the council's mayor with the local
    // player, so a Draw before that shows the notice.
    m_isMayor = false;
    m_message = MSG_NONE;
    m_selected = kNoRow;
    m_hovered = kNoRow;
    const CTown& record = g_Towns[m_town];
    for (int kind = 0; kind < kArsenalKinds; ++kind) {
        m_onDuty[kind] = record.m_guardStanding[kind];
        m_inTraining[kind] = record.m_guardRecruited[kind];
    }
    Invalidate();
}

// Can be called when the dialog is already closed: the base is closed only if open. The answer of
// WasClicked is dropped on purpose, so that a click left over from this showing does not act on
// the next one.
void CArsenalDialog::Close() {
    if (IsOpen())
        CDialogBG::Close();
    RemoveFromTopScreen(&m_closeButton);
    m_closeButton.WasClicked();
    m_closeButton.SetState(kStateNeutral);
    DropButton(m_formButton);
    DropButton(m_dismissButton);
    RemoveFromTopScreen(this);
    SetVisible(false);
}

void CArsenalDialog::OnMouse(const Point3& point, int32_t code) {
    CDialogBG::OnMouse(point, code);
    const int32_t x = point.x - ContentX(), y = point.y - m_position.y;
    // The bounds are strict, so y - kRowsTop runs from 1 to 79 and the division below yields rows
    // 0 to 3 and no other.
    const bool inside =
        x > kRowsLeft && x < kRowsRight && y > kRowsTop && y < kRowsTop + kArsenalKinds * kRowHeight;
    const auto rowRect = [this](uint8_t row) {
        const int32_t top = m_position.y + kRowsTop + row * kRowHeight;
        return DodRect{ContentX() + kRowsLeft, top, ContentX() + kRowsRight, top + kRowHeight};
    };
    // kNoRow is 255 and fails this test, so callers may pass the hovered or selected row without
    // checking it first.
    const auto redraw = [&](uint8_t row) {
        if (row < kArsenalKinds)
            g_ScreenList.AddDirtyRect(rowRect(row));
    };
    if (inside) {
        // A point 165 pixels below the top of the dialog gives (165 - 120) / 20 = 2, the cross
        // bowers.
        const auto row = static_cast<uint8_t>((y - kRowsTop) / kRowHeight);
        // The old row is marked dirty before the change and the new one after it, so both are
        // repainted in their new colours.
        redraw(m_hovered);
        m_hovered = row;
        redraw(m_hovered);
        if (code == kMouseLeftReleased) {
            redraw(m_selected);
            m_selected = m_hovered;
        }
        return;
    }
    redraw(m_hovered);
    m_hovered = kNoRow;
    // Releasing the left button outside the rows drops the selection; merely moving out drops only
    // the hover.
    if (code == kMouseLeftReleased) {
        redraw(m_selected);
        m_selected = kNoRow;
    }
}

// Sends m_selected as it is, so the caller has to make sure that a row is selected.
void CArsenalDialog::PostForSelected(uint32_t type) const {
    GameCommand cmd;
    cmd.type = type;
    cmd.p1 = m_selected;
    cmd.p2 = m_town;
    static_cast<void>(g_GameSession.PostCommand(cmd));
}

void CArsenalDialog::Tick() {
    CDialogBG::Tick();
    if (!IsVisible())
        return;
    if (m_closeButton.WasClicked()) {
        Close();
        return;
    }
    const CTown& town = g_Towns[m_town];
    m_isMayor = town.m_council.m_mayor == LocalPlayer();
    // Mayorship is checked anew each visible tick, so losing the office takes the buttons away
    // while the dialog is open. Clicks are read and dropped here so that none is left to act if
    // the office comes back.
    if (!m_isMayor) {
        m_formButton.SetVisible(false);
        m_dismissButton.SetVisible(false);
        m_formButton.WasClicked();
        m_dismissButton.WasClicked();
        return;
    }
    bool changed = false;
    for (int kind = 0; kind < kArsenalKinds; ++kind) {
        // The copies are refreshed for all kinds even after the first difference; only the
        // comparison is cut short.
        changed = changed || m_onDuty[kind] != town.m_guardStanding[kind] ||
                  m_inTraining[kind] != town.m_guardRecruited[kind];
        m_onDuty[kind] = town.m_guardStanding[kind];
        m_inTraining[kind] = town.m_guardRecruited[kind];
    }
    m_formButton.SetVisible(true);
    m_dismissButton.SetVisible(true);
    const bool selected = m_selected < kArsenalKinds;
    m_formButton.SetEnabled(selected);
    // The test of selected has to stand first: with kNoRow the index would be 255, far past the
    // four counts.
    m_dismissButton.SetEnabled(selected && m_onDuty[m_selected] > 0);
    // WasClicked is asked before selected, so a click without a selection is still taken. Beggars
    // are tested before weapons, so when both are short the beggars message is the one shown.
    if (m_formButton.WasClicked() && selected) {
        if (town.m_citizens[CITIZENS_BEGGARS] < kBeggarsNeeded)
            m_message = MSG_BEGGARS;
        else if (town.m_goods.m_stock[kFirstWeapon + m_selected] / 10 < kWeaponsNeeded)
            m_message = MSG_WEAPONS;
        else {
            m_message = MSG_NONE;
            PostForSelected(CMD_ARSENAL_RECRUIT);
        }
        changed = true;
    }
    // The count is tested again at the click, as it was refreshed above and may have dropped to
    // zero.
    if (m_dismissButton.WasClicked() && selected && m_onDuty[m_selected] > 0) {
        m_message = MSG_NONE;
        PostForSelected(CMD_ARSENAL_DISMISS);
        changed = true;
    }
    if (changed)
        Invalidate();
}

// Deliberately empty: this override replaces the inherited handling, and the dialog marks its own
// dirty areas through Invalidate and OnMouse.
void CArsenalDialog::InvalidateRect(const DodRect&) {}

void CArsenalDialog::ExcludeFromClip() {
    if (!IsVisible())
        return;
    const int32_t a = GetAlphaPixels();
    const DodRect r = ScreenRect();
    // Takes the dialog's area out of the clip region, less a border of GetAlphaPixels so that what
    // lies behind the edge is still drawn. The top is inset by only half of it.
    dod_SubClipRect_4i(r.left + a, r.top + a / 2, r.right - a, r.bottom - a);
}

void CArsenalDialog::Draw(intptr_t target, Point3 origin) {
    DodRect r{};
    if (!IsOpen() || !VisibleAreaAt(*this, origin, &r))
        return;
    // The render target and constant colour are saved here and put back at the end in reverse
    // order; leaving early between the two would leak them into later drawing.
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_SetConstantColor(0xFFFFFFFFu);
    DrawBackground(r);
    const int32_t x = ContentX(), y = r.top, w = ContentWidth();
    if (!m_isMayor) {
        m_text.Draw("\\f1_You have to be Lord Mayor in order to carry out activities in the arsenal.", x + 40,
                    y + m_size.y / 2, w - 80, kBlack);
    } else {
        DrawTextIn(target, 0, x + 170, y + 80, "Duty", kAlignCentre, kBlack);
        DrawTextIn(target, 0, x + 250, y + 80, "Training", kAlignCentre, kBlack);
        DrawTextIn(target, 0, x + 330, y + 80, "Costs", kAlignCentre, kBlack);
        int32_t total = 0;
        for (uint8_t row = 0; row < kArsenalKinds; ++row) {
            // Selection wins over hover, so the selected row keeps its colour under the mouse.
            const uint32_t colour = row == m_selected  ? kSelectedColour
                                    : row == m_hovered ? kHoveredColour
                                                       : kBlack;
            const int32_t ry = y + kRowsTop + kRowHeight * row;
            // Units in training cost as much as those on duty: two archer units standing and one
            // in training give 3 * 800 = 2400.
            const int32_t cost = (m_onDuty[row] + m_inTraining[row]) * kMonthlyCost[row];
            total += cost;
            DrawTextIn(target, 1, x + kRowsLeft, ry, kKindNames[row], kAlignLeft, colour);
            DrawTextIn(target, 1, x + 170, ry, Format("%i", m_onDuty[row]).c_str(), kAlignCentre, colour);
            DrawTextIn(target, 1, x + 250, ry, Format("%i", m_inTraining[row]).c_str(), kAlignCentre, colour);
            DrawTextIn(target, 1, x + 330, ry, Format("%i", cost).c_str(), kAlignCentre, colour);
        }
        // Draw returns where the text ends, and the refusal message is placed 20 pixels below
        // that, so a total that wraps does not run into it.
        const int32_t bottom = m_text.Draw(Format("\\f1_Total cost per month: %i\\C", total).c_str(), x + 20,
                                           y + 220, w - 40, kBlack);
        const char* message =
            m_message == MSG_WEAPONS
                ? "\\f1_The weapons needed by this unit are not available at the weapons dealer."
            : m_message == MSG_BEGGARS
                ? "\\f1_You cannot train this unit because there are not enough beggars in the town."
                : nullptr;
        if (message)
            m_text.Draw(message, x + 40, bottom + 20, w - 80, kBlack);
    }
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
}
