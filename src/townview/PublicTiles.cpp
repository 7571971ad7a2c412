#include "townview/PublicTiles.h"

#include "townview/LightningView.h"
#include "townview/ViewDrawTarget.h"

void RequestTileSound(int32_t x, int32_t y, uint32_t category) {
    if (g_TownView)
        g_TownView->RequestBuildingSound(x, y, category);
}

void CStadtKirche::ReadParams(LetCursor& cursor, CTileGraphics& graphics) {
    cursor.ReadU32();
    graphics.m_textureFlags = cursor.ReadU32();
    const uint32_t low = cursor.ReadU32() & 0xFFFF;
    const uint32_t high = cursor.ReadU32() & 0xFFFF;
    m_key = high << 16 | low;
}

void CKontorTile::ReadParams(LetCursor& cursor, CTileGraphics& graphics) {
    cursor.ReadU32();
    graphics.m_textureFlags = cursor.ReadU32();
    m_key = cursor.ReadU32();
}

void CDefaultTile::DrawToTarget(CViewDrawTarget* target, int32_t x, int32_t y, uint32_t strip) {
    const TileRect* r = m_graphics->GetStrip(strip);
    if (!target || !r || !m_graphics->m_texture)
        return;
    target->Blit(m_graphics->m_texture, m_graphics->StripScreenX(strip, x), y - int32_t(r->h), int32_t(r->x),
                 int32_t(r->y), int32_t(r->w), int32_t(r->h));
}
