// The town view's cell geometry on screen: cells, map pixels and screen positions, the view
// origin and its scrolling (by code, arrow keys and the screen edge), picking tiles and figures
// under the mouse with a pixel test, and the walkability queries of walking figures.
#include <algorithm>
#include <cstring>

#include "2DLib/GameWindow.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureRegistry.h"
#include "common/FrameClock.h"
#include "common/Random.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "platform/WindowMessages.h"
#include "townview/LightningView.h"
#include "townview/TownMap.h"
#include "townview/creatures/Creature.h"

namespace {

// The dod_ functions take a texture as an integer handle, here the object's own address, so the
// texture must stay alive from the lock to the matching unlock.
intptr_t Handle(CMemoryTexture* texture) { return reinterpret_cast<intptr_t>(texture); }

constexpr int32_t kLockRead = 1;
// Where the data writes the texture sections of every generated picture.
constexpr const char* kTextureSections = "./scripts/tex_gen.ini";
// Steps of the key and edge scrolling made at most per tick, beyond the first.
constexpr uint32_t kMaxScrollSteps = 5;
// The frame's construction site reaches this far above the built part before it hides the tile.
constexpr int32_t kSiteBand = 22;

// IsCellWalkable asks this last, with the category of the ground layer's tile. Any ground outside
// this list blocks walkers, so a new kind of walkable ground has to be added here.
bool IsWalkableGround(uint32_t category) {
    return category == 16 || category == 23 || category == 24 || category == 25 || category == 40;
}

}  // namespace

// ---- cells, map pixels, screen ----

iso::Grid CLightningView::CellGrid() const {
    // Built afresh on every call from the view's current fields, so the iso helpers cannot work
    // with the measures of an earlier map.
    iso::Grid grid;
    grid.tileWidth = m_tileSize[0];
    grid.tileHeight = m_tileSize[1];
    grid.downX = m_downVector[0];
    grid.downY = m_downVector[1];
    grid.columns = m_grid.columns;
    grid.rows = m_grid.rows;
    return grid;
}

bool CLightningView::StepCell(uint32_t* column, uint32_t* row, uint8_t direction) const {
    return iso::StepCell(CellGrid(), *column, *row, direction);
}

void CLightningView::CellToMap(uint32_t column, uint32_t row, int32_t* x, int32_t* y) const {
    iso::CellToMap(CellGrid(), column, row, *x, *y);
}

// Takes map pixels, not screen positions. On the early exit both outputs are set to 0, so callers
// that ignore the result, such as PickCell, still go on with defined values. A tile height of 0 is
// let through because the row arithmetic in this file uses height + 1.
bool CLightningView::MapToCell(int32_t x, int32_t y, uint32_t* column, uint32_t* row) const {
    // A map without cells has no cell to clamp to.
    if (m_grid.Empty() || m_tileSize[0] <= 0 || m_tileSize[1] < 0) {
        *column = *row = 0;
        return false;
    }
    return iso::MapToCell(CellGrid(), x, y, *column, *row);
}

// Column and row count from the view origin, so callers subtract m_originColumn and m_originRow
// first. Even and odd rows are staggered: with tiles of 64 by 31 and a down vector of (32, 16),
// cell (0, 0) lands at (-32, 16), cell (0, 1) at (0, 32) and cell (1, 2) at (32, 48), each plus
// the view's position.
void CLightningView::CellToScreen(int32_t column, int32_t row, int32_t* x, int32_t* y) const {
    const int32_t w = m_tileSize[0];
    const int32_t pair = m_tileSize[1] + 1;
    const int32_t band = row >> 1;  // rows above the origin count down too
    if (row & 1) {
        *x = column * w;
        *y = band * pair + m_tileSize[1] + 1;
    } else {
        *x = m_downVector[0] + (column - 1) * w;
        *y = band * pair + m_downVector[1];
    }
    *x += GetX();
    *y += GetY();
}

int32_t CLightningView::GetVisibleColumns() const {
    const int32_t w = m_tileSize[0];
    if (w <= 0)
        return 0;
    // The division rounds up so that a partly visible column counts. A width of 810 with a down
    // vector x of 32 and tiles 64 wide gives (842 + 63) / 64 = 14.
    const int32_t span = GetWidth() + m_downVector[0];
    return span <= 0 ? 0 : (span + w - 1) / w;
}

int32_t CLightningView::GetVisibleRows() const {
    const int32_t pair = m_tileSize[1] + 1;
    if (pair <= 0)
        return 0;
    // Two rows share one height of tile + 1, hence the doubled span. A height of 600 with a down
    // vector y of 16 and a pair height of 32 gives (1232 + 31) / 32 = 39 rows.
    const int32_t span = 2 * (GetHeight() + m_downVector[1]);
    return span <= 0 ? 0 : (span + pair - 1) / pair;
}

// ---- scrolling ----

void CLightningView::RecomputeScrollOffsets() {
    // Map pixel minus scroll offset is the position inside the view. Both offsets depend only on
    // the origin, the tile size and the down vector, so they must be recomputed whenever one of
    // these changes, or picking, the selection rectangle and the wakes would use the old place.
    // Halving the row loses nothing because the scrolling below keeps it even.
    m_scrollX = (m_originColumn + 1) * m_tileSize[0] - m_downVector[0];
    m_scrollY = (m_originRow / 2) * (m_tileSize[1] + 1) + m_tileSize[1] - m_downVector[1];
}

// Returns true only when the origin really changed, and only then is the view invalidated. The
// limits are the grid size less the visible cells, so the last rows and columns can still be
// reached.
bool CLightningView::ScrollTo(int32_t column, int32_t row) {
    const int32_t columnLimit = static_cast<int32_t>(m_grid.columns) - GetVisibleColumns();
    const int32_t rowLimit = static_cast<int32_t>(m_grid.rows) - GetVisibleRows();
    if (column >= columnLimit)
        column = columnLimit;
    // A request one row short of the limit also goes to the limit, since clearing the lowest bit
    // below would otherwise lose the last pair. With a limit of 20, row 19 becomes 20 and not 18.
    if (row >= rowLimit - 1)
        row = rowLimit;
    // A grid smaller than the view has negative limits: it stays at the origin.
    column = std::max(column, 0);
    // The origin row stays even. CellToScreen places even and odd rows differently, and an even
    // origin keeps a row's parity the same in the view as in the map.
    row = std::max(row, 0) & ~1;
    if (column == m_originColumn && row == m_originRow)
        return false;
    m_originColumn = column;
    m_originRow = row;
    RecomputeScrollOffsets();
    InvalidateWholeView();
    return true;
}

// Moves the origin by one column or by a pair of rows, which keeps the row even. Each case tests
// its limit before moving, and a step against the border changes nothing and causes no redraw.
// Directions other than these four are ignored.
void CLightningView::ScrollStep(uint8_t direction) {
    bool moved = false;
    switch (direction) {
    case iso::kUp:
        if (m_originRow >= 2) {
            m_originRow -= 2;
            moved = true;
        }
        break;
    case iso::kRight:
        if (m_originColumn < static_cast<int32_t>(m_grid.columns) - GetVisibleColumns()) {
            ++m_originColumn;
            moved = true;
        }
        break;
    case iso::kDown:
        // Stops at the same row as ScrollTo: with a row limit of 20 or of 21, the last step goes
        // from 18 to 20.
        if (m_originRow < static_cast<int32_t>(m_grid.rows) - GetVisibleRows() - 1) {
            m_originRow += 2;
            moved = true;
        }
        break;
    case iso::kLeft:
        if (m_originColumn > 0) {
            --m_originColumn;
            moved = true;
        }
        break;
    default: break;
    }
    if (moved) {
        RecomputeScrollOffsets();
        InvalidateWholeView();
    }
}

void CLightningView::CenterOnCell(int32_t column, int32_t row) {
    // Near the border the cell does not end up in the middle, because ScrollTo clamps the origin
    // to the grid.
    ScrollTo(column - GetVisibleColumns() / 2, row - GetVisibleRows() / 2);
}

void CLightningView::ScrollByKeysAndEdge() {
    if (!g_OpenParchments.empty()) {
        // With a parchment open the arrow keys are cleared on each call, so a press made meanwhile
        // does not scroll the view once the parchment is closed.
        for (uint32_t key : {kvplat::VK_UP, kvplat::VK_DOWN, kvplat::VK_LEFT, kvplat::VK_RIGHT})
            KeyStateTable[key] = 0;
        return;
    }
    if (g_TownMap && g_TownMap->IsDragged())
        return;
    const uint32_t now = FrameClock::Now();
    if (now < m_nextScrollTime)
        return;
    // The delay divides: below 1 it counts as 1.
    const uint32_t delay = static_cast<uint32_t>(std::max(m_scrollDelay, 1));
    // Counts the intervals that have come due and moves the next time past now, whether or not
    // anything scrolls. With a delay of 50, a next time of 1000 and now at 1120, k is 120 / 50 + 1
    // = 3 and the next time becomes 1150. The cap comes after this, so steps beyond it are dropped
    // and not made up later.
    uint32_t k = (now - m_nextScrollTime) / delay + 1;
    m_nextScrollTime += k * delay;
    k = std::min(k, kMaxScrollSteps);

    bool up = ConsumeKeyState(kvplat::VK_UP);
    bool down = ConsumeKeyState(kvplat::VK_DOWN);
    bool left = ConsumeKeyState(kvplat::VK_LEFT);
    bool right = ConsumeKeyState(kvplat::VK_RIGHT);
    // The screen edge counts only when no arrow key is down. Opposite keys cancel each other, and
    // the edge is not consulted then either.
    if (!up && !down && !left && !right) {
        up = g_MouseY <= 1;
        left = g_MouseX <= 1;
        down = g_MouseY >= g_ScreenHeight - 1;
        right = g_MouseX >= g_ScreenWidth - 1;
    } else {
        if (up && down)
            up = down = false;
        if (left && right)
            left = right = false;
    }
    if (!up && !down && !left && !right)
        return;
    // Runs k + 1 times, so a call exactly on time makes two steps and a late one at most six. A
    // vertical and a horizontal step can happen in the same pass, which gives diagonal scrolling.
    for (uint32_t step = 0; step < k + 1; ++step) {
        if (up)
            ScrollStep(iso::kUp);
        else if (down)
            ScrollStep(iso::kDown);
        if (right)
            ScrollStep(iso::kRight);
        else if (left)
            ScrollStep(iso::kLeft);
    }
}

// ---- the mouse map ----

void CLightningView::LockMouseMap() {
    // Drops any earlier lock and registration first, so calling this twice leaves no lock behind.
    // If no picture is found, m_mouseMap stays null; if only the lock fails, m_mouseMap is set but
    // m_mouseMapLocked is false.
    UnlockMouseMap();
    // The mouse map is no member of any screen's texture list: the view registers it itself
    // from the generated texture sections when nobody has.
    CPackedTexture* packed = g_TextureRegistry.Find(m_detectBitmap);
    if (!packed && m_detectBitmap > 0 && g_TextureRegistry.AddTexture(kTextureSections, m_detectBitmap)) {
        packed = g_TextureRegistry.Find(m_detectBitmap);
        m_mouseMapRegistered = packed != nullptr;
    }
    CMemoryTexture* image = packed ? packed->GetImage() : nullptr;
    if (!image)
        return;
    std::memset(&m_mouseMapPixels, 0, sizeof m_mouseMapPixels);
    m_mouseMap = image;
    m_mouseMapLocked = dod_LockTexture(Handle(image), &m_mouseMapPixels, kLockRead) != 0;
}

void CLightningView::UnlockMouseMap() {
    // Only a lock that succeeded is undone, so this may be called at any time and more than once.
    if (m_mouseMap && m_mouseMapLocked)
        dod_UnlockTexture(Handle(m_mouseMap));
    m_mouseMap = nullptr;
    m_mouseMapLocked = false;
    std::memset(&m_mouseMapPixels, 0, sizeof m_mouseMapPixels);
    // Releases the texture only if LockMouseMap registered it. It is looked up again by
    // m_detectBitmap, so that id must not change between the two calls, or another texture would
    // be released.
    if (m_mouseMapRegistered)
        g_TextureRegistry.ReleaseTexture(g_TextureRegistry.Find(m_detectBitmap));
    m_mouseMapRegistered = false;
}

// ---- picking ----

namespace {
// No cell's figure list is walked further than this when picking.
constexpr uint32_t kMaxPickListSteps = 0x10000;
}  // namespace

// Compares the pixel with the texture's colour key on the lower 24 bits, leaving the top byte out.
// A null texture, a failed lock, a point outside or an unsupported pixel layout all count as not
// opaque, so the caller sees a miss.
bool CLightningView::IsOpaquePixel(CMemoryTexture* texture, int32_t x, int32_t y) const {
    if (!texture)
        return false;
    TextureLockRecord record{};
    if (!dod_LockTexture(Handle(texture), &record, kLockRead))
        return false;
    bool opaque = false;
    // A point outside the picture is no pixel of it.
    if (record.pixels && x >= 0 && y >= 0 && x < record.width && y < record.height && record.pitch > 0) {
        const uint32_t key = dod_GetColorKey(Handle(texture)) & 0xFFFFFFu;
        const uint8_t* line =
            static_cast<const uint8_t*>(record.pixels) + static_cast<size_t>(y) * record.pitch;
        // With a palette each pixel is one byte that selects a colour; otherwise the line must be
        // long enough for four bytes per pixel. Other layouts leave the result false.
        if (record.palette) {
            opaque = (record.palette[line[x]] & 0xFFFFFFu) != key;
        } else if (record.pitch >= record.width * 4) {
            uint32_t pixel = 0;
            std::memcpy(&pixel, line + static_cast<size_t>(x) * 4, 4);
            opaque = (pixel & 0xFFFFFFu) != key;
        }
    }
    dod_UnlockTexture(Handle(texture));
    return opaque;
}

// Tests the strip that is drawn for this cell, first against its rectangle and then by pixel,
// since reading a pixel means locking the texture. The screen position is in sx and sy; the cell
// is given in map terms.
bool CLightningView::HitsTileAt(uint32_t column, uint32_t row, int32_t sx, int32_t sy) const {
    const TownCell* cell = CellAt(column, row, kObjectLayer);
    const CIsoAnim* tile = cell ? TileOf(*cell) : nullptr;
    const uint8_t strip = cell ? DrawnStrip(*cell, tile) : kNoStrip;
    if (!tile || strip == kNoStrip || tile->GetCategory() == kCategoryNeverPicked)
        return false;
    int32_t px = 0;
    int32_t py = 0;
    CellToScreen(static_cast<int32_t>(column) - m_originColumn, static_cast<int32_t>(row) - m_originRow, &px,
                 &py);
    const TileRect& rect = tile->GetStripRects()[strip];
    const int32_t stripW = static_cast<int32_t>(rect.w);
    const int32_t stripH = static_cast<int32_t>(rect.h);
    // Strips numbered below the footprint width start at the cell's left edge, the others end at
    // its right edge. With tiles 64 wide and strips 32 wide, the second kind starts 32 pixels
    // further right. The strip stands on py, which is itself already outside.
    const int32_t left = strip < tile->GetFootprintWidth() ? px : px + m_tileSize[0] - stripW;
    const int32_t top = py - stripH;
    if (sx < left || sx >= left + stripW || sy < top || sy >= py)
        return false;
    const int32_t texX = static_cast<int32_t>(rect.x) + (sx - left);
    const int32_t texY = static_cast<int32_t>(rect.y) + (sy - top);
    auto tileTest = [&] { return IsOpaquePixel(tile->GetTexture(), texX, texY); };
    if (tile->GetOverlayState() == 0)
        return tileTest();

    // Under construction or burning: the site picture stands in front of the unbuilt part.
    uint32_t frontColumn = column;
    uint32_t frontRow = row;
    // Turns the cell into the object's base cell. Picture position and built height are measured
    // from there, so that all strips of one object agree on a single building line.
    FindObjectBaseCell(&frontColumn, &frontRow, kObjectLayer);
    int32_t fx = 0;
    int32_t fy = 0;
    CellToScreen(static_cast<int32_t>(frontColumn) - m_originColumn,
                 static_cast<int32_t>(frontRow) - m_originRow, &fx, &fy);
    TileRect site{};
    CMemoryTexture* siteTexture = tile->GetSecondSprite(&site);
    // The site frame's place in the picture, whose bottom-left lies at the front cell's left
    // corner.
    const int32_t pictureLeft = fx - static_cast<int32_t>(tile->GetFootprintWidth() - 1) * stripW;
    const int32_t pictureTop = fy - static_cast<int32_t>(tile->GetPictureHeight());
    const int32_t siteLeft = pictureLeft + static_cast<int32_t>(site.x);
    const int32_t siteTop = pictureTop + static_cast<int32_t>(site.y);
    if (!siteTexture || sx < siteLeft || sx >= siteLeft + static_cast<int32_t>(site.w) || sy < siteTop ||
        sy >= siteTop + static_cast<int32_t>(site.h))
        return tileTest();
    auto siteTest = [&] {
        return IsOpaquePixel(siteTexture, static_cast<int32_t>(site.x) + (sx - siteLeft),
                             static_cast<int32_t>(site.y) + (sy - siteTop));
    };
    const int32_t built = static_cast<int32_t>(tile->GetBuiltHeight());
    // f is the built height as seen from this strip's bottom edge. With 40 built, py at 300 and fy
    // at 320, f is 20, which puts the building line at 280 on screen, just as 320 - 40 does. Below
    // -21 the line and its band lie wholly under the strip, so only the site picture can be hit.
    const int32_t f = built + py - fy;
    if (f < -(kSiteBand - 1))
        return siteTest();
    // t is the building line as a row of the tile texture. For a strip 100 high at y 0 and f = 20,
    // t is 80: rows above 58 belong to the site, rows 58 to 79 to either picture, and rows from 80
    // down to the built tile.
    const int32_t t = static_cast<int32_t>(rect.y) + stripH - f;
    if (texY < t - kSiteBand)
        return siteTest();
    if (texY < t)
        return siteTest() || tileTest();
    return tileTest();
}

// Finds the ground cell under the point, then looks down the screen for tall objects whose strips
// reach up to it. Returns 1 with the cell of the object hit, or 0 with the ground cell in the
// outputs.
int CLightningView::PickCell(int32_t sx, int32_t sy, uint32_t* column, uint32_t* row) const {
    const int32_t w = m_tileSize[0];
    const int32_t h = m_tileSize[1];
    uint32_t c = 0;
    uint32_t r = 0;
    MapToCell(sx + w - m_downVector[0] - GetX(), sy + h - GetY() - m_downVector[1], &c, &r);
    int32_t px = 0;
    int32_t py = 0;
    CellToScreen(static_cast<int32_t>(c), static_cast<int32_t>(r), &px, &py);
    c += static_cast<uint32_t>(m_originColumn);
    r += static_cast<uint32_t>(m_originRow);
    *column = c;
    *row = r;
    // The half of the cell that holds the point decides which lower neighbour comes first.
    // Alternating the two directions then walks a zigzag straight down.
    const uint8_t first = sx < px + m_downVector[0] ? iso::kDownLeft : iso::kDownRight;
    const uint8_t second = first == iso::kDownLeft ? iso::kDownRight : iso::kDownLeft;

    // How far down taller strips can reach up to the point.
    uint32_t n = 0;
    if (const TownCell* cell = CellAt(c, r, kObjectLayer))
        n = 2u * cell->overdraw;
    // Only when the cell itself has no overdraw is the first lower neighbour asked, with one step
    // more for the step to it. An overdraw of 3 tests 8 cells when it is the cell's own and 9 when
    // it is the neighbour's; without any, 2 cells are tested.
    if (n == 0) {
        uint32_t nc = c;
        uint32_t nr = r;
        if (StepCell(&nc, &nr, first))
            if (const TownCell* next = CellAt(nc, nr, kObjectLayer); next && next->overdraw != 0)
                n = 2u * next->overdraw + 1;
    }
    int hit = 0;
    uint32_t vc = c;
    uint32_t vr = r;
    for (uint32_t k = 0; k < n + 2; ++k) {
        if (k > 0)
            StepCell(&vc, &vr, (k % 2) ? first : second);
        // The loop does not stop at a hit: a later cell lies further down and in front, so its hit
        // replaces the earlier one.
        if (m_grid.Contains(vc, vr) && HitsTileAt(vc, vr, sx, sy)) {
            *column = vc;
            *row = vr;
            hit = 1;
        }
    }
    return hit;
}

// Scans the columns of cells around the point downwards and offers each figure slice there to
// hitTest. The outputs are written only on a hit and are left untouched when the result is false.
bool CLightningView::PickObjectWith(int32_t sx, int32_t sy, uint32_t* column, uint32_t* row, uint16_t* id,
                                    const FigureHitTest& hitTest) const {
    uint32_t c = 0;
    uint32_t r = 0;
    MapToCell(sx + m_tileSize[0] - m_downVector[0] - GetX(), sy + m_tileSize[1] - GetY() - m_downVector[1],
              &c, &r);
    c += static_cast<uint32_t>(m_originColumn);
    r += static_cast<uint32_t>(m_originRow);
    struct Scan {
        uint8_t direction;
        uint32_t extra;
    };
    // The scans that start higher get extra steps to reach as far down as the others. With a
    // largest strip height of 3 the lengths are 4, 5, 6, 5 and 4.
    static constexpr Scan kScans[] = {
        {iso::kLeft, 0}, {iso::kUpLeft, 1}, {iso::kUp, 2}, {iso::kUpRight, 1}, {iso::kRight, 0}};
    int64_t bestRow = -1;
    bool found = false;
    for (const Scan& scan : kScans) {
        uint32_t vc = c;
        uint32_t vr = r;
        StepCell(&vc, &vr, scan.direction);
        const uint32_t length = scan.extra + static_cast<uint32_t>(std::max(m_maxCreatureStripHeight, 0)) + 1;
        for (uint32_t k = 0; k < length; ++k) {
            if (k > 0)
                StepCell(&vc, &vr, iso::kDown);
            const TownCell* cell = CellAt(vc, vr, kFigureLayer);
            if (!cell || cell->index == 0)
                continue;
            // Every figure slice of the cell's list, which a damaged list cannot make endless.
            uint16_t figure = cell->index;
            uint8_t slice = cell->strip;
            for (uint32_t steps = 0; figure != 0 && steps < kMaxPickListSteps; ++steps) {
                // The greatest row wins, as that figure stands in front; on equal rows the one
                // found later wins. Starting bestRow at -1 lets a figure in row 0 count.
                if (hitTest(figure, slice, sx, sy) && static_cast<int64_t>(vr) >= bestRow) {
                    *column = vc;
                    *row = vr;
                    *id = figure;
                    bestRow = vr;
                    found = true;
                }
                const CCreature* linked = m_creatures.Get(figure);
                const CreatureSliceLink* link = linked ? linked->SliceLink(slice) : nullptr;
                if (!link)
                    break;
                figure = link->nextId;
                slice = link->nextSlice;
            }
        }
    }
    return found;
}

bool CLightningView::PickObject(int32_t sx, int32_t sy, uint32_t* column, uint32_t* row, uint16_t* id) const {
    // A pickable figure whose slice, placed at its position, holds the point on an opaque pixel.
    return PickObjectWith(
        sx, sy, column, row, id, [this](uint16_t figure, uint8_t slice, int32_t x, int32_t y) {
            const CCreature* creature = m_creatures.Get(figure);
            if (!creature || !creature->IsPickable())
                return false;
            const CreatureFrame* frame = creature->GetFrame(&slice);
            if (!frame)
                return false;
            int32_t at[2] = {0, 0};
            creature->GetPosition(at);
            // The figure's position is in map pixels; taking off the scroll offset and adding the
            // view's position brings it to the screen, where the frame's own offset applies. The
            // slice is a copy, so GetFrame cannot disturb the list walk of PickObjectWith.
            const int32_t left = GetX() + at[0] - m_scrollX + frame->dx;
            const int32_t top = GetY() + at[1] - m_scrollY + frame->dy;
            if (x < left || y < top || x >= left + int32_t(frame->width) || y >= top + int32_t(frame->height))
                return false;
            return IsOpaquePixel(creature->GetTexture(), int32_t(frame->srcX) + (x - left),
                                 int32_t(frame->srcY) + (y - top));
        });
}

// ---- walking ----

bool CLightningView::IsCellWalkable(uint32_t column, uint32_t row, uint16_t id) const {
    // All three layers must agree: no blocking object, no other figure, walkable ground. A cell
    // outside the map or without a ground tile is refused. The id is the walker's own, so it does
    // not block itself.
    const TownCell* object = CellAt(column, row, kObjectLayer);
    if (!object)
        return false;
    if (const CIsoAnim* tile = TileOf(*object)) {
        const uint32_t category = tile->GetCategory();
        if (category != 48 && category != 49)
            return false;
    }
    const TownCell* figures = CellAt(column, row, kFigureLayer);
    if (figures && figures->index != 0 && figures->index != id)
        return false;
    const TownCell* ground = CellAt(column, row, kGroundLayer);
    const CIsoAnim* groundTile = ground ? TileOf(*ground) : nullptr;
    return groundTile && IsWalkableGround(groundTile->GetCategory());
}

bool CLightningView::IsCellWalkable(uint32_t cell, uint32_t ignore) const {
    if (m_grid.columns == 0)
        return false;
    // The cell number counts row by row: with 10 columns, cell 37 is column 7, row 3.
    return IsCellWalkable(cell % m_grid.columns, cell / m_grid.columns, static_cast<uint16_t>(ignore));
}

bool CLightningView::ChooseWalkDirection(uint32_t* column, uint32_t* row, uint8_t* direction,
                                         uint16_t* id) const {
    // Directions are bytes on a full circle, so taking off 0x80 gives the opposite one with
    // wraparound: 0x20 becomes 0xA0.
    const uint8_t reverse = static_cast<uint8_t>(*direction - 0x80);
    int candidates = 0;
    uint8_t chosen = *direction;
    for (uint8_t d : {iso::kUpRight, iso::kDownRight, iso::kDownLeft, iso::kUpLeft}) {
        if (d == reverse)
            continue;
        uint32_t c = *column;
        uint32_t r = *row;
        if (!StepCell(&c, &r, d) || !IsCellWalkable(c, r, *id))
            continue;
        ++candidates;
        // Picks evenly among the open directions without storing them. The first is always taken,
        // the second replaces it with a chance of 1 in 2, the third with 1 in 3, so each of three
        // ends up with a third.
        if (g_UiRandom.Next() % candidates == 0)
            chosen = d;
    }
    if (candidates > 0) {
        *direction = chosen;
        return true;
    }
    // Turning back is the last resort, taken only in a dead end. If that is blocked too, the
    // direction stays as it was and the result is false. Column and row are only read: the caller
    // makes the move.
    uint32_t c = *column;
    uint32_t r = *row;
    if (StepCell(&c, &r, reverse) && IsCellWalkable(c, r, *id)) {
        *direction = reverse;
        return true;
    }
    return false;
}
