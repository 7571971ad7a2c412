/*
 * Shared drawing and lookup helpers for the building pages and parchments. The drawing helpers
 * change global render state, namely the constant colour and the render source and destination,
 * and put the former values back before they return, so several calls can follow one another in
 * one paint. Lookups by owner or town check the index against the world's limits first and answer
 * with an empty line, 255 or false when the check fails.
 */
#include "buildings/InfoPageDraw.h"

#include "2DLib/SGLFont.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextLayout.h"
#include "buildings/BuildingCell.h"
#include "common/SessionLink.h"
#include "common/Views.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

namespace infopage {

void DrawTextIn(intptr_t target, int32_t font, int32_t x, int32_t y, const char* text, int32_t mode,
                uint32_t colour) {
    const uint32_t old = dod_SetConstantColor(colour);
    FontOrFirst(font).DrawText(target, x, y, text, mode);
    dod_SetConstantColor(old);
}

void DrawHeading(intptr_t target, int32_t left, int32_t top, int32_t width, const char* text) {
    const int32_t centre = left + width / 2;
    DrawTextIn(target, kHeadingFont, centre + 1, top + 11, text, kAlignCentre, kHeadingShade);
    // Drawn second so that the black letters lie over the shade; with left 100 and width 200 the
    // centre is 200 and the shade sits at 201.
    DrawTextIn(target, kHeadingFont, centre, top + 10, text, kAlignCentre, kBlack);
}

void DrawPicture(intptr_t target, const CPackedTexture* texture, int32_t x, int32_t y) {
    CMemoryTexture* image = nullptr;
    TexRect rect{};
    // A null texture or an empty frame draws nothing, and this is tested before any render state
    // is touched.
    if (!texture || !texture->GetFrame(0, &image, &rect) || rect.width <= 0 || rect.height <= 0)
        return;
    const intptr_t oldDest = dod_SetRenderDest(target);
    const intptr_t oldSource = dod_SetRenderSource(reinterpret_cast<intptr_t>(image));
    const uint32_t oldColour = dod_SetConstantColor(0xFFFFFFFFu);
    dod_DrawBitmapRect(rect.x, rect.y, x, y, rect.width, rect.height);
    dod_SetConstantColor(oldColour);
    dod_SetRenderSource(oldSource);
    dod_SetRenderDest(oldDest);
}

uint32_t LocalPlayer() { return CurrentSession().m_currentPlayer; }

bool IsTraderOwner(uint32_t owner) { return owner < g_World.GetTraderCount(); }

std::string OwnerNameLine(uint32_t owner) {
    if (!IsTraderOwner(owner))
        return {};
    const CTrader* trader = g_World.GetTrader(static_cast<uint16_t>(owner));
    if (!trader)
        return {};
    // A home town outside the table counts as rank 0 rather than reading past m_socialRank.
    const uint8_t rank = trader->m_homeTown < kTownCount ? trader->m_socialRank[trader->m_homeTown] : 0;
    const char* title = CTrader::GetSocialRankTitle(rank, (trader->m_male & 1) != 0);
    std::string line = title ? title : "";
    line += " ";
    line += trader->m_firstName ? trader->m_firstName : "";
    line += " ";
    line += trader->m_familyName ? trader->m_familyName : "";
    return line;
}

uint8_t ShownTown() {
    const int town = Views().townView->ShownTown();
    return town >= 0 && town < kTownCount ? static_cast<uint8_t>(town) : 255;
}

void AddToTopScreen(CDrawable* drawable) {
    if (CScreen* top = g_ScreenList.GetTopScreen())
        top->AddChild(drawable);
}

void RemoveFromTopScreen(CDrawable* drawable) {
    // Looks the top screen up afresh, so it reaches the drawable only while the screen it was
    // added to is on top.
    if (CScreen* top = g_ScreenList.GetTopScreen())
        top->RemoveChild(drawable);
}

bool DemolishAllowedAt(uint8_t town, const BuildingCellRecord* cell) {
    if (town >= kTownCount || !cell)
        return false;
    const CTown& record = g_Towns[town];
    if ((record.m_stateFlags & TSF_SIEGE) == 0)
        return true;
    const CTownLotMap& map = record.m_lotMap;
    // InGrid comes first so that Cell is asked only for a position on the map.
    return map.InGrid(cell->column, cell->row) &&
           (map.Cell(cell->column, cell->row) & CTownLotMap::kInsideWall) != 0;
}

}  // namespace infopage
