/*
 * Paints the town view's grid into a small texture and draws it on screen with the build sites,
 * the view frame and the ship markers. Rebuild makes the picture in order: cell colours, shaded
 * background, then lot colours; SetSiteOverlay fills a second texture of the same size. Both
 * textures give a cell two pixels, and m_originX and m_originY tie those pixels to the screen for
 * the frame, the markers and the mouse. Tick follows the view's origin and pulses the selected
 * ships, while a press in OnMouse scrolls the view.
 */
#include "townview/TownMap.h"

#include <algorithm>
#include <cstring>

#include "2DLib/GameWindow.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/ScreenList.h"
#include "common/FrameClock.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/core/TextureRecords.h"
#include "townview/LightningView.h"
#include "townview/TownAxes.h"
#include "townview/creatures/Creature.h"
#include "world/Town.h"

CTownMap* g_TownMap = nullptr;

// All zero until the first map is constructed; the constructor fills it with the same values each
// time.
std::array<uint8_t, 256> CTownMap::s_shadeRamp{};

namespace {

constexpr uint32_t kTextureFlagsPlain = 0;
constexpr uint32_t kTextureFlagsOverlay = 3;
constexpr uint32_t kTextureFlagsRenderTarget = 0x5000010;
constexpr int32_t kLockReadWrite = 3;
constexpr uint32_t kFrameColour = 0xFF646464u;
constexpr uint32_t kPulseInterval = 35;
// Map ids below this have the lots of a town (a town map or its attack map).
constexpr int32_t kFirstMapWithoutLots = 148;

uint32_t* PixelRow(const TextureLockRecord& lock, uint32_t row) {
    // The pitch counts bytes, so the row step is taken on a byte pointer before the cast to
    // pixels.
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lock.pixels) + size_t(row) * size_t(lock.pitch));
}

// True means the texture is locked and the caller must unlock it; on false no lock is left. A null
// texture is refused here, so callers may pass the result of a failed creation.
bool LockTexture(CMemoryTexture* texture, TextureLockRecord* lock) {
    *lock = TextureLockRecord{};
    if (!texture || !dod_LockTexture(reinterpret_cast<intptr_t>(texture), lock, kLockReadWrite))
        return false;
    // The painters write 32-bit pixels, so a row shorter than four bytes per pixel is refused.
    if (lock->pixels && lock->pitch >= 4 * lock->width)
        return true;
    dod_UnlockTexture(reinterpret_cast<intptr_t>(texture));
    return false;
}

void UnlockTexture(CMemoryTexture* texture) { dod_UnlockTexture(reinterpret_cast<intptr_t>(texture)); }

}  // namespace

CTownMap::CTownMap() : CDrawable("CTownMap") {
    for (int32_t i = 0; i < 256; ++i) {
        int32_t value = i;
        // Squeezes the byte range into 86 to 172. Dark values come out inverted (0 gives 93, 92
        // gives 86), 93 to 152 stay as they are, and bright ones are flattened (153 gives 164, 255
        // gives 172).
        if (i <= 92)
            value = 93 - i / 13;
        else if (i >= 153)
            value = (i / 13 + 153) % 256;
        s_shadeRamp[size_t(i)] = uint8_t(value);
    }
    Reset();
}

CTownMap::~CTownMap() { Reset(); }

std::string CTownMap::GetClassName() const { return "CTownMap"; }

bool CTownMap::LoadFromIni(const char*, int32_t section) {
    m_section = section;
    return true;
}

bool CTownMap::SaveToIni(const char*, int32_t) { return false; }

void CTownMap::Reset() {
    if (m_texture)
        dod_FreeMemoryTexture(m_texture);
    if (m_overlay)
        dod_FreeMemoryTexture(m_overlay);
    m_texture = m_overlay = nullptr;
    m_sites.clear();
    m_section = -1;
    m_textureWidth = m_textureHeight = 0;
    m_originX = m_originY = 0;
    // The -1 differs from any view origin of 0 or more, so the next Tick sets the frame again.
    m_frameColumn = m_frameRow = -1;
    m_frameLeft = m_frameTop = m_frameRight = m_frameBottom = 0;
    m_pulseLevel = 0;
    m_pulseStep = 30;
    m_nextPulse = 0;
    CDrawable::Reset();
}

// Null while there is no town view; callers test it on each use instead of keeping the pointer.
CLightningView* CTownMap::View() { return g_TownView; }

// Categories not named here share the default green, and so does 0xFFFFFFFF, which PaintLayers
// passes for a cell without a tile.
uint32_t CTownMap::CategoryColour(uint32_t category) {
    if (category <= 11 || category == 41 || category == 46 || category == 47 || category == 82)
        return 0xFF004841u;
    switch (category) {
    case 14: return 0xFF226192u;
    case 15:
    case 16:
    case 23:
    case 24:
    case 25: return 0xFFAB9F8Cu;
    case 18: return 0xFF417D32u;
    case 19: return 0xFF785528u;
    case 20: return 0xFF1C5D19u;
    case 44: return 0xFF0A0099u;
    case 45: return 0xFF930012u;
    default: return 0xFF5A832Du;
    }
}

uint32_t CTownMap::LotColour(uint8_t ownerKind) {
    static constexpr uint32_t kColours[4] = {0xFF39342Du, 0xFFFFFFFFu, 0xFF93000Au, 0xFF0A0099u};
    // An owner kind above 3 gives 0; MarkLot turns such lots away before it asks for a colour.
    return ownerKind < 4 ? kColours[ownerKind] : 0;
}

bool CTownMap::IsOwnedLotCategory(uint32_t category) {
    return category == 42 || category == 80 || category == 81 || (category >= 83 && category <= 101);
}

void CTownMap::InvalidateMap() const {
    g_ScreenList.AddDirtyRect({GetX(), GetY(), GetX() + GetWidth(), GetY() + GetHeight()});
}

// ---- placing ----

bool CTownMap::SetPosition(int32_t x, int32_t y, int32_t z) { return SetPosition3(Point3{x, y, z}); }

bool CTownMap::SetPosition3(const Point3& position) {
    // The base class must store the position first, because the origin below is worked out from
    // GetX and GetY.
    const bool result = CDrawable::SetPosition3(position);
    m_originX = GetX();
    m_originY = GetY();
    // A smaller texture is centred: a 200 pixel wide map with an 81 pixel texture starts 59 pixels
    // in. A larger one starts at the corner, and Draw clips the rest.
    if (m_textureWidth < GetWidth())
        m_originX += (GetWidth() - m_textureWidth) / 2;
    if (m_textureHeight < GetHeight())
        m_originY += (GetHeight() - m_textureHeight) / 2;
    // The frame is kept in screen coordinates, so a moved origin makes the old one stale.
    if (const CLightningView* view = View())
        SetViewRect(view->m_originColumn, view->m_originRow);
    return result;
}

void CTownMap::SetViewRect(int32_t column, int32_t row) {
    // The old frame is marked dirty before its fields change, the new one afterwards. The extra 1
    // takes in the right and bottom lines, which lie on the frame's last pixels.
    g_ScreenList.AddDirtyRect({m_frameLeft, m_frameTop, m_frameRight + 1, m_frameBottom + 1});
    m_frameColumn = column;
    m_frameRow = row;
    const CLightningView* view = View();
    // With origin (100, 50), cell (10, 20) and 30 x 40 visible cells the frame runs from (120, 70)
    // to (180, 109). The right edge is not reduced by 1 because odd rows sit one pixel further
    // right: column 39 ends on pixel 180 there.
    m_frameLeft = m_originX + 2 * column;
    m_frameTop = m_originY + row;
    m_frameRight = m_frameLeft + 2 * (view ? view->GetVisibleColumns() : 0);
    m_frameBottom = m_frameTop + (view ? view->GetVisibleRows() : 0) - 1;
    g_ScreenList.AddDirtyRect({m_frameLeft, m_frameTop, m_frameRight + 1, m_frameBottom + 1});
}

// ---- the picture ----

void CTownMap::PaintCell(const TextureLockRecord& lock, uint32_t column, uint32_t row, uint32_t colour,
                         bool withRowEnd) const {
    if (row >= uint32_t(lock.height))
        return;
    uint32_t* pixels = PixelRow(lock, row);
    const uint32_t odd = row & 1;
    // The stagger of the grid shows as a shift of one pixel: column 3 covers pixels 6 and 7 in an
    // even row, 7 and 8 in an odd one.
    const uint32_t x = 2 * column + odd;
    for (uint32_t k = x; k < x + 2 && k < uint32_t(lock.width); ++k)
        pixels[k] = colour;
    if (!withRowEnd)
        return;
    // Even rows repeat their last cell in the last pixel, odd rows their first in the first.
    const uint32_t columns = (uint32_t(m_textureWidth) - 1) / 2;
    // With 40 columns the texture is 81 pixels wide. Even rows fill 0 to 79 and leave 80 open, odd
    // rows fill 1 to 80 and leave 0 open.
    if (odd && column == 0)
        pixels[0] = colour;
    else if (!odd && column + 1 == columns && 2 * columns < uint32_t(lock.width))
        pixels[2 * columns] = colour;
}

void CTownMap::PaintLayers(const TextureLockRecord& lock, const CLightningView& view) const {
    const TownGrid& grid = view.m_grid;
    // The ground goes first so that objects paint over it; a cell with index 0 is skipped, which
    // keeps the ground colour under an empty object cell.
    for (int layer : {kGroundLayer, kObjectLayer})
        for (uint32_t r = 0; r < grid.rows; ++r)
            for (uint32_t c = 0; c < grid.columns; ++c) {
                const TownCell* cell = grid.At(layer, c, r);
                if (!cell || cell->index == 0)
                    continue;
                const CIsoAnim* tile = view.TileOf(*cell);
                PaintCell(lock, c, r, CategoryColour(tile ? tile->GetCategory() : 0xFFFFFFFFu), true);
            }
}

// Works through a temporary render target: the background is shrunk to map size, its bytes are run
// through the shade ramp, and the result is drawn onto m_texture. That texture must exist and be
// unlocked by then, and the render state is put back at the end.
void CTownMap::PaintShadedBackground(const CLightningView& view) {
    CMemoryTexture* background = view.m_shaderTexture;
    if (!background)
        return;
    const int32_t oldClipping = dod_Set2dClippingMode(0);
    TextureInfoRecord info{};
    dod_GetTextureInfo(background, &info);
    const intptr_t oldSource = dod_SetRenderSource(reinterpret_cast<intptr_t>(background));
    const uint32_t oldColour = dod_SetConstantColor(0xFFFFFFFFu);
    CMemoryTexture* copy =
        dod_CreateMemoryTexture(m_textureWidth, m_textureHeight, kTextureFlagsRenderTarget);
    if (copy && info.width > 0 && info.height > 0) {
        const intptr_t oldDest = dod_SetRenderDest(reinterpret_cast<intptr_t>(copy));
        // The background's own texture flags are dropped just for the stretch and restored right
        // after, since the view owns that texture.
        const uint32_t flags = dod_ChangeTextureFlags(background, 0);
        dod_StretchBitmapRect(0, 0, 0, 0, info.width, info.height, m_textureWidth, m_textureHeight);
        dod_ChangeTextureFlags(background, flags);
        TextureLockRecord lock{};
        if (LockTexture(copy, &lock)) {
            for (int32_t y = 0; y < lock.height; ++y) {
                uint8_t* bytes = static_cast<uint8_t*>(lock.pixels) + size_t(y) * size_t(lock.pitch);
                // Runs over the whole pitch, so the alpha byte is mapped like the colour bytes:
                // 255 becomes 172.
                for (int32_t k = 0; k < lock.pitch; ++k)
                    bytes[k] = s_shadeRamp[bytes[k]];
            }
            UnlockTexture(copy);
        }
        dod_SetRenderDest(reinterpret_cast<intptr_t>(m_texture));
        dod_SetRenderSource(reinterpret_cast<intptr_t>(copy));
        dod_DrawBitmapRect(0, 0, 0, 0, m_textureWidth, m_textureHeight);
        dod_SetRenderDest(oldDest);
    }
    dod_SetRenderSource(oldSource);
    dod_SetConstantColor(oldColour);
    dod_Set2dClippingMode(oldClipping);
    // Freed only after the old source and destination are back, so the renderer no longer points
    // at the copy.
    if (copy)
        dod_FreeMemoryTexture(copy);
}

// Paints the footprint of the building on the lot, whose size comes from the tile in the object
// layer. A lot outside the grid or without an object there leaves the picture unchanged.
void CTownMap::MarkLot(const TownMapLot& lot, const TextureLockRecord& lock,
                       const CLightningView& view) const {
    if (!IsOwnedLotCategory(lot.category) || lot.ownerKind > 3)
        return;
    // The lot's cell in the shown map's grid, in full width (no byte wrap of the columns).
    const GridCellPos at = LotToGrid(lot.row, lot.column, view.m_attackColumn, view.m_attackRow);
    // The sign is tested before the cast, since a negative column would turn into a huge unsigned
    // one.
    if (at.column < 0 || at.row < 0 || !view.m_grid.Contains(uint32_t(at.column), uint32_t(at.row)))
        return;
    const TownCell* cell = view.m_grid.At(kObjectLayer, uint32_t(at.column), uint32_t(at.row));
    const CIsoAnim* tile = cell && cell->index != 0 ? view.TileOf(*cell) : nullptr;
    if (!tile)
        return;
    const uint32_t colour = LotColour(lot.ownerKind);
    // Remembers the start of the current footprint row: the inner loop steps a copy along the
    // width, and the outer one moves this start on to the next row.
    uint32_t rowColumn = uint32_t(at.column);
    uint32_t rowRow = uint32_t(at.row);
    for (uint32_t j = 0; j < tile->GetFootprintHeight(); ++j) {
        uint32_t c = rowColumn;
        uint32_t r = rowRow;
        for (uint32_t i = 0; i < tile->GetFootprintWidth(); ++i) {
            PaintCell(lock, c, r, colour, false);
            // When the next cell cannot be reached, this row of the footprint ends, and the outer
            // loop still tries the following one.
            if (!view.StepCell(&c, &r, 224))
                break;
        }
        if (!view.StepCell(&rowColumn, &rowRow, 32))
            break;
    }
}

void CTownMap::PaintLots(const CLightningView& view) {
    const int32_t map = view.GetMapId();
    if (map < 0 || map >= kFirstMapWithoutLots)
        return;
    // A town and its attack map differ by 128, so ids 2 and 130 both give town 2.
    const int town = map & 0x7F;
    if (town >= kTownCount)
        return;
    uint32_t count = 0;
    const std::vector<TownMapLot> lots = g_Towns[size_t(town)].ListLotsForMap(view.GetViewPlayer(), count);
    TextureLockRecord lock{};
    if (!LockTexture(m_texture, &lock))
        return;
    for (const TownMapLot& lot : lots)
        MarkLot(lot, lock, view);
    UnlockTexture(m_texture);
}

void CTownMap::Rebuild() {
    if (m_texture)
        dod_FreeMemoryTexture(m_texture);
    m_texture = nullptr;
    const CLightningView* view = View();
    // The one pixel beyond two per column makes room for the shift of the odd rows.
    m_textureWidth = view ? 2 * int32_t(view->m_grid.columns) + 1 : 0;
    m_textureHeight = view ? int32_t(view->m_grid.rows) : 0;
    if (m_textureHeight > 0)
        m_texture = dod_CreateMemoryTexture(m_textureWidth, m_textureHeight, kTextureFlagsPlain);
    // The new size changes the centring, so the origin and the frame are worked out again at the
    // unchanged position, even when no texture was made.
    SetPosition3(m_position);
    if (!m_texture || !view) {
        InvalidateMap();
        return;
    }
    TextureLockRecord lock{};
    if (LockTexture(m_texture, &lock)) {
        // Cleared first because PaintLayers skips empty cells; one that is empty in both layers
        // keeps the value 0.
        for (int32_t y = 0; y < lock.height; ++y)
            std::memset(PixelRow(lock, uint32_t(y)), 0, size_t(lock.width) * 4);
        PaintLayers(lock, *view);
        // Unlocked here because the next step draws into this texture; PaintLots then takes a lock
        // of its own.
        UnlockTexture(m_texture);
    }
    PaintShadedBackground(*view);
    // Comes after the background so that the owner colours are not covered by it.
    PaintLots(*view);
    InvalidateMap();
}

void CTownMap::SetSiteOverlay(const std::vector<uint8_t>* sites) {
    if (m_overlay)
        dod_FreeMemoryTexture(m_overlay);
    m_overlay = nullptr;
    InvalidateMap();
    if (!sites) {
        m_sites.clear();
        return;
    }
    // Keeps its own copy, which stays available through GetSiteOverlay even when no overlay
    // texture can be made below.
    m_sites = *sites;
    const CLightningView* view = View();
    if (!view || m_textureWidth <= 0 || m_textureHeight <= 0)
        return;
    m_overlay = dod_CreateMemoryTexture(m_textureWidth, m_textureHeight, kTextureFlagsOverlay);
    TextureLockRecord lock{};
    if (!LockTexture(m_overlay, &lock))
        return;
    const uint32_t columns = view->m_grid.columns;
    const uint32_t siteColour = view->GetSiteColor();
    for (uint32_t r = 0; r < uint32_t(lock.height); ++r) {
        // Painting without the row end leaves one edge pixel of each row unwritten, so the row is
        // zeroed first.
        std::memset(PixelRow(lock, r), 0, size_t(lock.width) * 4);
        for (uint32_t c = 0; c < columns; ++c) {
            // Sites lie row after row: row 2, column 5 of a 40 column grid is entry 85. A list
            // that is too short counts as not allowed.
            const size_t at = size_t(r) * columns + c;
            // Values above 1 (not made by the lot map) show as sites too.
            const uint8_t value = at < m_sites.size() ? m_sites[at] : 0;
            PaintCell(lock, c, r, value != 0 ? siteColour : 0, false);
        }
    }
    UnlockTexture(m_overlay);
}

// ---- ship markers ----

void CTownMap::MarkerCorner(uint32_t column, uint32_t row, int32_t* x, int32_t* y) const {
    *x = m_originX + 2 * int32_t(column) + 1;
    *y = m_originY + int32_t(row) + int32_t(row & 1) + 1;
}

// The rectangle lacks the drawing offset, which Draw adds itself. On false it is left untouched.
bool CTownMap::GetShipMarkerRect(const CCreature& ship, DodRect* rect) const {
    const CLightningView* view = View();
    if (!view)
        return false;
    int32_t at[2] = {};
    ship.GetPosition(at);
    uint32_t column = 0;
    uint32_t row = 0;
    if (!view->MapToCell(at[0], at[1], &column, &row))
        return false;
    int32_t x = 0;
    int32_t y = 0;
    // For column 10 the corner is 21 pixels right of the origin; row 4 puts it 5 pixels down and
    // row 5 puts it 7 down, as odd rows get one more.
    MarkerCorner(column, row, &x, &y);
    *rect = {x, y, x + 3, y + 3};
    return true;
}

void CTownMap::ForEachShipMarker(const CLightningView& view, bool selectedOnly,
                                 void (*f)(const CTownMap&, const CCreature&, const IShipMarkerSource&,
                                           void*),
                                 void* context) const {
    for (uint16_t id : view.GetShipFigures()) {
        const CCreature* figure = view.GetCreature(id);
        // The cast of a null figure gives null, so an id without a creature is passed over
        // together with figures that have no marker.
        const auto* marker = dynamic_cast<const IShipMarkerSource*>(figure);
        if (!marker || (selectedOnly && !marker->IsMarkerSelected()))
            continue;
        f(*this, *figure, *marker, context);
    }
}

// ---- drawing, ticking, the mouse ----

void CTownMap::Draw(intptr_t target, Point3 origin) {
    const DodRect area{GetX() + origin.x, GetY() + origin.y, GetX() + origin.x + GetWidth(),
                       GetY() + origin.y + GetHeight()};
    // Returns before any render state is touched, so there is nothing to restore on this path.
    if (!IsVisible() || !dod_IsRectInClippingRegion(&area))
        return;
    const int32_t oldClipping = dod_Set2dClippingMode(3);
    dod_SetClipRect_4i(area.left, area.top, area.right, area.bottom);
    const intptr_t oldDest = dod_SetRenderDest(target);
    const intptr_t oldSource = dod_SetRenderSource(0);
    const uint32_t oldColour = dod_SetConstantColor(0xFFFFFFFFu);
    const int32_t x = m_originX + origin.x;
    const int32_t y = m_originY + origin.y;
    // The overlay comes second so that the sites lie over the picture; either texture may be
    // missing.
    for (CMemoryTexture* texture : {m_texture, m_overlay}) {
        if (!texture)
            continue;
        dod_SetRenderSource(reinterpret_cast<intptr_t>(texture));
        dod_DrawBitmapRect(0, 0, x, y, m_textureWidth, m_textureHeight);
    }

    const uint32_t oldBlend = dod_SetBlendMode(3);
    dod_SetConstantColor(kFrameColour);
    const int32_t l = m_frameLeft + origin.x;
    const int32_t t = m_frameTop + origin.y;
    const int32_t r = m_frameRight + origin.x;
    const int32_t b = m_frameBottom + origin.y;
    DrawScreenLine(l, t, r, t);
    DrawScreenLine(r, t, r, b);
    DrawScreenLine(r, b, l, b);
    DrawScreenLine(l, b, l, t);
    dod_SetBlendMode(oldBlend);

    if (const CLightningView* view = View()) {
        // The callback is a plain function pointer and cannot capture, so the offset and the pulse
        // level travel through this struct.
        struct Context {
            Point3 origin;
            uint8_t level;
        } context{origin, m_pulseLevel};
        ForEachShipMarker(
            *view, false,
            [](const CTownMap& map, const CCreature& ship, const IShipMarkerSource& marker, void* c) {
                const auto& ctx = *static_cast<const Context*>(c);
                DodRect rect{};
                if (!map.GetShipMarkerRect(ship, &rect))
                    return;
                dod_SetConstantColor(marker.GetMarkerColour());
                dod_FillSolidRect(rect.left + ctx.origin.x, rect.top + ctx.origin.y, 3, 3);
                if (!marker.IsMarkerSelected())
                    return;
                // The multiplication copies the level into the three colour bytes: level 30 gives
                // 0x801E1E1E. It goes over the marker's own colour, so it must be filled second.
                dod_SetConstantColor(0x80000000u | uint32_t(ctx.level) * 0x010101u);
                dod_FillSolidRect(rect.left + ctx.origin.x, rect.top + ctx.origin.y, 3, 3);
            },
            &context);
    }
    dod_SetConstantColor(oldColour);
    dod_SetRenderSource(oldSource);
    dod_SetRenderDest(oldDest);
    dod_Set2dClippingMode(oldClipping);
}

void CTownMap::Tick() {
    const CLightningView* view = View();
    if (view && (view->m_originColumn != m_frameColumn || view->m_originRow != m_frameRow))
        SetViewRect(view->m_originColumn, view->m_originRow);
    const uint32_t now = FrameClock::Now();
    if (now <= m_nextPulse)
        return;
    // Advances from the due time to keep an even beat, but after a long gap jumps to now instead
    // of making up missed pulses: due at 1000, a Tick at 1010 sets 1035 and one at 1100 sets 1100.
    m_nextPulse += kPulseInterval;
    if (m_nextPulse < now)
        m_nextPulse = now;
    // Added in 32 bits so that passing either end shows. The level climbs 30, 60 up to 240, is
    // held at 255, then falls 225, 195 down to 15, is held at 0 and climbs again.
    const int32_t level = int32_t(m_pulseLevel) + m_pulseStep;
    if (level >= 256) {
        m_pulseLevel = 255;
        m_pulseStep = int8_t(-m_pulseStep);
    } else if (level < 0) {
        m_pulseLevel = 0;
        m_pulseStep = int8_t(-m_pulseStep);
    } else {
        m_pulseLevel = uint8_t(level);
    }
    // Only selected markers change with the pulse, so only their rectangles are redrawn.
    if (view)
        ForEachShipMarker(
            *view, true,
            [](const CTownMap& map, const CCreature& ship, const IShipMarkerSource&, void*) {
                DodRect rect{};
                if (map.GetShipMarkerRect(ship, &rect))
                    g_ScreenList.AddDirtyRect(rect);
            },
            nullptr);
}

void CTownMap::OnMouse(const Point3& point, int32_t code) {
    CDrawable::OnMouse(point, code);
    if (CParchmentBase::IsAnyOpen())
        return;
    if (code == 1) {
        if (CLightningView* view = View())
            view->ScrollTo((point.x - m_originX) / 2 - view->GetVisibleColumns() / 2,
                           point.y - m_originY - view->GetVisibleRows() / 2);
        SetDragged(true);
    } else if (code == -2) {
        SetDragged(false);
    }
}

bool CTownMap::Deactivate() {
    SetDragged(false);
    m_active = false;
    return true;
}

bool CTownMap::SetVisible(bool visible) {
    // Tested before the base call changes the state, so just the change from hidden to shown marks
    // the area here.
    if (visible && !IsVisible())
        InvalidateMap();
    return CDrawable::SetVisible(visible);
}

// Requests for part of the map are ignored; its own methods mark what changed on the screen list.
void CTownMap::InvalidateRect(const DodRect&) {}
