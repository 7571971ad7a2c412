/*
 * Passes sound requests to the town view, reads parameter blocks into tile settings and copies a
 * tile's strip to a given target.
 */
#include "townview/PublicTiles.h"

#include "townview/LightningView.h"
#include "townview/ViewDrawTarget.h"

void RequestTileSound(int32_t x, int32_t y, uint32_t category) {
    if (g_TownView)
        g_TownView->RequestBuildingSound(x, y, category);
}

uint32_t ReadParamValues(LetCursor& cursor, uint32_t* values, uint32_t wanted) {
    const uint32_t n = cursor.ReadU32();
    // A count too large for the remaining data returns 0 and leaves the caller's defaults.
    if (!cursor.Fits(n, 4))
        return 0;
    // Surplus values are read and dropped to move the cursor past them: with n 5 and wanted 3, two
    // are dropped and 5 is returned.
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t value = cursor.ReadU32();
        if (i < wanted)
            values[i] = value;
    }
    return n;
}

void CStadtKirche::ReadParams(LetCursor& cursor, CTileGraphics& graphics) {
    // Texture flags and the key's two halves, each taken as 16 bits.
    uint32_t values[3] = {0, 0, 0};
    ReadParamValues(cursor, values, 3);
    graphics.m_textureFlags = values[0];
    // Values 2 and 1 of 1 and 2 give 0x00010002.
    m_key = (values[2] & 0xFFFF) << 16 | (values[1] & 0xFFFF);
}

void CKontorTile::ReadParams(LetCursor& cursor, CTileGraphics& graphics) {
    uint32_t values[2] = {0, 0};
    ReadParamValues(cursor, values, 2);
    graphics.m_textureFlags = values[0];
    m_key = values[1];
}

void CDefaultTile::DrawToTarget(CViewDrawTarget* target, int32_t x, int32_t y, uint32_t strip) {
    const TileRect* r = m_graphics->GetStrip(strip);
    if (!target || !r || !m_graphics->m_texture)
        return;
    // y is the strip's bottom edge, hence the subtraction.
    target->Blit(m_graphics->m_texture, m_graphics->StripScreenX(strip, x), y - int32_t(r->h), int32_t(r->x),
                 int32_t(r->y), int32_t(r->w), int32_t(r->h));
}
