/*
 * Builds, centres and draws the frame that several town dialogs have in common. OpenFramed creates
 * the tile map and hands over to Resize, which sets the size and then derives the position from
 * it. The button, title and clip code read that stored rectangle, so they belong after opening.
 * Resize leaves the close button where it was, so a caller that changes the row count has to place
 * it again.
 */
#include "buildings/TownDialogFrame.h"

#include <algorithm>

#include "2DLib/GameWindow.h"
#include "2DLib/ScreenList.h"
#include "buildings/InfoPageDraw.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "world/Trader.h"

using namespace infopage;

namespace {
constexpr int32_t kColumns = 13;
constexpr int32_t kDepth = 100;
}  // namespace

CTownDialogFrame::CTownDialogFrame(const char* className) : CBuildingWindow(className) {}

void CTownDialogFrame::OpenFramed(int32_t rows) {
    AddToTopScreen(this);
    const int32_t t = GetTileSize();
    CreateTileMap(kColumns * t, rows * t, true);
    SetSize(kColumns * t + 2 * GetCornerWidth(), rows * t, kDepth);
    Resize(rows);
    CParchmentBase::Open();
}

void CTownDialogFrame::Resize(int32_t rows) {
    const int32_t t = GetTileSize();
    ResizeTileMap(kColumns * t, rows * t);
    SetSize(kColumns * t + 2 * GetCornerWidth(), rows * t, kDepth);
    // Without a town view the dialog centres on the screen.
    Point3 viewAt{};
    Point3 view{g_ScreenWidth, g_ScreenHeight, 0};
    if (CDrawable* townView = GetParchmentViews().townView) {
        townView->GetPosition(&viewAt);
        townView->GetSize(&view);
    }
    // Centring reads m_size, so SetSize has to come first. For a view at x 200, 800 wide, and a
    // dialog 500 wide, x is 200 + (800 - 500) / 2 = 350.
    SetPosition(viewAt.x + (view.x - m_size.x) / 2, viewAt.y + (view.y - m_size.y) / 2, kDepth);
}

void CTownDialogFrame::PlaceCloseButton(CViperButton& button) {
    button.SetPosition(m_position.x + m_size.x - 60, m_position.y + m_size.y - 60, kDepth + 1);
    AddToTopScreen(&button);
    button.SetVisible(true);
}

void CTownDialogFrame::DrawTitle(intptr_t target, const char* text, int32_t top) const {
    const int32_t x = m_position.x + m_size.x / 2;
    // The shade goes first so that the black text covers it where they overlap.
    DrawTextIn(target, kHeadingFont, x + 1, m_position.y + top + 1, text, kAlignCentre, kHeadingShade);
    DrawTextIn(target, kHeadingFont, x, m_position.y + top, text, kAlignCentre, kBlack);
}

void CTownDialogFrame::Invalidate() const { g_ScreenList.AddDirtyRect(ScreenRect()); }

void CTownDialogFrame::DropButton(CViperButton& button) {
    RemoveFromTopScreen(&button);
    button.Reset();
}

void CTownDialogFrame::ExcludeFromClip() {
    if (!IsVisible())
        return;
    const int32_t e = GetAlphaPixels();
    const int32_t f = IsFramed() ? GetCornerWidth() : 0;
    const int32_t x = m_position.x, y = m_position.y;
    // The top gives up half the alpha border, the bottom all of it. At (100, 50), sized 500 x 300,
    // with e = 8 and f = 20, the corners are (128, 54) and (572, 342).
    dod_SubClipRect_4i(x + e + f, y + e / 2, x + m_size.x - e - f, y + m_size.y - e);
}

const char* DonorTitle(uint8_t rank, bool male) {
    static const char* const kFemale[8] = {"shopkeeper", "trader",   "merchant",      "travelling merchant",
                                           "Councillor", "Korvalen", "Lord Mayoress", "Fleet Mistress"};
    static const char* const kMale[8] = {"Shopkeeper", "Trader",   "Merchant",   "Travelling Merchant",
                                         "Councillor", "Korvalen", "Lord Mayor", "Fleet Master"};
    // The mask keeps the index inside the eight titles: rank 8 wraps to 0.
    return male ? kMale[rank & 7] : kFemale[rank & 7];
}

const char* RankLevelWord(uint8_t level) {
    const char* word = CTrader::GetRankLevelText(level);
    return word ? word : "";
}
