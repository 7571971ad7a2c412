/*
 * Builds the town's wall, gate and port tower tiles over graphics tables shared by the tiles of
 * each kind. A table entry is chosen by region group plus, for walls and gates, the orientation or
 * piece. Loading selects the entry first and then parses the file into it, while CreateWallKind
 * picks an entry from a category and a key, and WallTileMatches tests a tile against such a key.
 * Port towers also hang in a linked list through which their target markers are stepped and drawn.
 */
#include "townview/WallTiles.h"

#include "2DLib/GraphicsArchives.h"
#include "common/FrameClock.h"
#include "files/ArchiveFileImage.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "townview/LightningView.h"
#include "townview/PublicTiles.h"
#include "townview/SpriteFrameSet.h"

namespace {

// The eight iso directions: the wall codes are the straight ones, the two gate directions and
// the four diagonal ones with bit 0 set for a path's end.
constexpr uint8_t kIsoDirections[8] = {0, 32, 64, 96, 128, 160, 192, 224};

// The order is part of the table layout, as a code's position here is its place within a group of
// ten. It yields 0, 64, 128, 192, 32, 224, 33, 97, 161, 225.
constexpr std::array<uint8_t, 10> MakeWallCodes() {
    return {kIsoDirections[0],
            kIsoDirections[2],
            kIsoDirections[4],
            kIsoDirections[6],
            kIsoDirections[1],
            kIsoDirections[7],
            uint8_t(kIsoDirections[1] | 1),
            uint8_t(kIsoDirections[3] | 1),
            uint8_t(kIsoDirections[5] | 1),
            uint8_t(kIsoDirections[7] | 1)};
}

// The tile file's header ahead of its parameter block.
constexpr size_t kLetHeaderSize = 36;
constexpr uint32_t kMarkerStepMs = 20;
constexpr uint8_t kMarkerAlphaStep = 30;
constexpr uint32_t kGateSecondSet = 224;

intptr_t Handle(CMemoryTexture* texture) { return reinterpret_cast<intptr_t>(texture); }

// An entry without strips counts as not loaded, which is also how a never filled one looks.
bool IsLoaded(const CTileGraphics& g) { return !g.m_strips.empty(); }

// The group when its entry of the table (at group x stride) is loaded, else group 2.
uint32_t LoadedGroup(const CTileGraphics* table, uint32_t stride, uint32_t group) {
    // The range is tested before the table is read. The group's first entry stands for the whole
    // group, so with stride 10 group 1 is judged by entry 10. Group 2 is returned without a test
    // of its own.
    return group < kWallRegionGroups && IsLoaded(table[group * stride]) ? group : kFallbackRegionGroup;
}

// A group a file names: outside the table it is group 2.
uint32_t FileGroup(uint32_t value) { return value < kWallRegionGroups ? value : kFallbackRegionGroup; }

uint32_t ShownRegionGroup() {
    return g_TownView ? uint32_t(g_TownView->GetRegionGroup()) : kFallbackRegionGroup;
}

}  // namespace

const std::array<uint8_t, 10> WallOrientationCodes = MakeWallCodes();
// Shared by all port towers; while it is null the markers keep their state but nothing is drawn or
// invalidated.
CSpriteFrameSet* g_ShipMarkerSprite = nullptr;

// Just the low byte counts, so 0x121 is looked up as 33 and gives index 6. An unknown code gives
// 0, the same as code 0.
uint32_t WallOrientationIndex(uint32_t code) {
    for (uint32_t i = 0; i < WallOrientationCodes.size(); ++i)
        if (WallOrientationCodes[i] == (code & 0xFF))
            return i;
    return 0;
}

// ---- the shared piece ----

void CWallPieceTile::SelectVariant(uint32_t variant) {
    // The number and the graphics pointer change together, since drawing goes by the pointer and
    // region checks by the variant. The caller keeps the variant within the table and within a
    // byte.
    m_variant = uint8_t(variant);
    SetGraphics(&m_table[variant]);
}

void CWallPieceTile::Draw(int32_t x, int32_t y, uint32_t strip) {
    const TileRect* r = m_graphics->GetStrip(strip);
    if (!r)
        return;
    // The overlay gets the first chance and returns false when it drew nothing, upon which the
    // plain strip follows. It takes the strip's own screen x, while DrawStrip is handed the tile's
    // x.
    if (!CBuildingOverlay::Draw(*m_graphics, *r, m_graphics->StripScreenX(strip, x), y))
        DrawStrip(*m_graphics, x, y, strip);
}

void CWallPieceTile::DrawMaskedPiece(int32_t x, int32_t y, uint32_t strip) {
    const TileRect* r = m_graphics->GetStrip(strip);
    if (!r)
        return;
    if (!CBuildingOverlay::DrawMasked(*m_graphics, *r, m_graphics->StripScreenX(strip, x), y))
        DrawStripMasked(*m_graphics, x, y, strip);
}

void CWallPieceTile::SetOverlay(uint16_t done, uint16_t total, int32_t x, int32_t y, bool burning) {
    SetState(done, total, x, y, burning, *this, *m_graphics);
}

bool CWallPieceTile::ReadFileParams(const char* name, std::vector<uint8_t>& bytes,
                                    std::vector<uint32_t>& values) {
    CArchiveFileImage image;
    if (!name || !image.Create(GetArchiveContainer(), name))
        return false;
    // The bytes are copied because the archive image ends with this function and LoadInto still
    // needs them.
    bytes.assign(image.Data(), image.Data() + image.Size());
    LetCursor cursor(bytes.data(), bytes.size());
    cursor.Skip(kLetHeaderSize);
    const uint32_t n = cursor.ReadU32();
    // The count comes from the file, so it is checked against the bytes left before the vector is
    // sized by it.
    if (cursor.Failed() || !cursor.Fits(n, 4))
        return false;
    values.resize(n);
    // Values may be fewer than a caller wants: each LoadFile tests the size before reading an
    // entry and has a default for a missing one.
    for (uint32_t& v : values)
        v = cursor.ReadU32();
    return !cursor.Failed();
}

bool CWallPieceTile::LoadInto(const std::vector<uint8_t>& bytes) {
    // Parses the whole file from its start into the selected entry, so SelectVariant has to run
    // before it; otherwise the data would land in the entry chosen earlier.
    return ReadTileData(bytes.data(), bytes.size(), *m_graphics);
}

// ---- the port tower ----

CPortTowerTile::~CPortTowerTile() {
    // Unlinks the tower so that StepMarkers and DrawMarkers do not reach a destroyed one. Walking
    // the links instead of the towers treats the head like any other place, and a tower that is
    // not in the list simply finds no match.
    for (CPortTowerTile** link = &s_head; *link; link = &(*link)->m_next)
        if (*link == this) {
            *link = m_next;
            break;
        }
}

void CPortTowerTile::ReleaseGraphics() {
    for (CTileGraphics& g : s_graphics)
        g.Clear();
    // Empties the list without touching the towers, which are not owned by it. A tower has to be
    // added again before its marker is stepped or drawn.
    s_head = nullptr;
}

void CPortTowerTile::Tick(int32_t x, int32_t y, uint32_t strip) {
    CBuildingOverlay::Tick(x, y, strip, *m_graphics);
}

bool CPortTowerTile::LoadFile(const char* name) {
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> values;
    if (!ReadFileParams(name, bytes, values))
        return false;
    // A tower's table has one entry per group, so the second value of the file is the variant
    // itself; without it group 2 is used.
    SelectVariant(FileGroup(values.size() > 1 ? values[1] : kFallbackRegionGroup));
    return LoadInto(bytes);
}

void CPortTowerTile::ReadRecord(LetCursor& cursor, CTileGraphics& graphics) {
    const uint32_t type = cursor.ReadU32();
    if (cursor.Failed())
        return;
    // Shadow and site records become sprite sets on the graphics' texture, replacing an earlier
    // set of the same kind. Other types are skipped as a whole so that the cursor stands at the
    // next record.
    if (type == kLetRecordShadow || type == kLetRecordSite) {
        auto set = std::make_unique<CSpriteFrameSet>();
        set->Load(cursor, graphics.m_texture, -1);
        (type == kLetRecordShadow ? graphics.m_shadow : graphics.m_site) = std::move(set);
        return;
    }
    SkipLetRecord(cursor);
}

void CPortTowerTile::SetRegion(uint32_t group) {
    SelectVariant(group < kTableSize && IsLoaded(s_graphics[group]) ? group : kFallbackRegionGroup);
}

void CPortTowerTile::AddToTowerList() {
    CPortTowerTile** link = &s_head;
    while (*link) {
        // A second add must do nothing: appending a tower already in the list would reset its
        // m_next and cut off the towers behind it.
        if (*link == this)
            return;
        link = &(*link)->m_next;
    }
    *link = this;
    m_next = nullptr;
}

void CPortTowerTile::InvalidateMarker() const {
    const FrameRect* frame = g_ShipMarkerSprite ? g_ShipMarkerSprite->GetFrame(0) : nullptr;
    if (!frame)
        return;
    const TileViewFrame view = GetTileViewFrame();
    // The marker's place is kept in map pixels, so the current scroll is taken off for the screen
    // rectangle.
    const int32_t left = m_markerX - view.scrollX;
    const int32_t top = m_markerY - view.scrollY;
    AddTileDirtyRect(left, top, left + frame->w, top + frame->h);
}

void CPortTowerTile::ShowTargetMarker(int32_t x, int32_t y) {
    // A tower whose overlay is in any state but 0 shows no marker.
    if (GetOverlayState() != 0)
        return;
    m_markerState = kMarkerRising;
    // The start at 255 wraps on the first step: 255 + 30 gives 29 in a byte. The marker thus shows
    // at full strength once and then fades in from 29.
    m_markerAlpha = 255;
    m_markerTime = FrameClock::Now() + kMarkerStepMs;
    const FrameRect* frame = g_ShipMarkerSprite ? g_ShipMarkerSprite->GetFrame(0) : nullptr;
    const uint32_t frameW = frame ? uint32_t(frame->w) : 0;
    const int32_t frameH = frame ? frame->h : 0;
    // The last strip of the footprint's width gives the height to clear; the test for 0 keeps the
    // subtraction from going below the first strip.
    const TileRect* front = m_graphics->GetStrip(GetFootprintWidth() > 0 ? GetFootprintWidth() - 1 : 0);
    // Centres the frame on x and sets it on top of the front strip. A 40 by 30 frame over a strip
    // 50 high at (200, 300) goes to (180, 220).
    m_markerX = x - int32_t(frameW / 2);
    m_markerY = y - frameH - (front ? int32_t(front->h) : 0);
    InvalidateMarker();
}

void CPortTowerTile::StepMarker() {
    const uint32_t now = FrameClock::Now();
    // Takes at most one step a call, and the next is timed from now, so a late frame slows the
    // marker instead of making it jump.
    if (m_markerState == kMarkerOff || now < m_markerTime)
        return;
    if (m_markerState == kMarkerRising) {
        m_markerAlpha = uint8_t(m_markerAlpha + kMarkerAlphaStep);
        // After the wrap the alpha climbs 29, 59, 89, 119, 149, 179 and turns at 179. It then
        // falls 149, 119, 89, 59, 29 and goes off, so it never drops below 0.
        if (m_markerAlpha >= 160)
            m_markerState = kMarkerFalling;
    } else {
        m_markerAlpha = uint8_t(m_markerAlpha - kMarkerAlphaStep);
        if (m_markerAlpha <= 30)
            m_markerState = kMarkerOff;
    }
    // Also runs on the step that turns the marker off, so that its last picture gets repainted.
    InvalidateMarker();
    m_markerTime = now + kMarkerStepMs;
}

void CPortTowerTile::DrawMarker(int32_t scrollX, int32_t scrollY) const {
    const FrameRect* frame = g_ShipMarkerSprite ? g_ShipMarkerSprite->GetFrame(0) : nullptr;
    if (m_markerState == kMarkerOff || !frame || !g_ShipMarkerSprite->m_texture)
        return;
    dod_SetRenderSource(Handle(g_ShipMarkerSprite->m_texture));
    // White with the marker's alpha in the top byte: 179 gives 0xB3FFFFFF. The old colour is put
    // back afterwards, or later drawing would take on this alpha.
    const uint32_t old = dod_SetConstantColor(uint32_t(m_markerAlpha) << 24 | 0xFFFFFFu);
    dod_DrawBitmapRect(frame->x, frame->y, m_markerX - scrollX, m_markerY - scrollY, frame->w, frame->h);
    dod_SetConstantColor(old);
}

void CPortTowerTile::StepMarkers() {
    for (CPortTowerTile* tower = s_head; tower; tower = tower->m_next)
        tower->StepMarker();
}

void CPortTowerTile::DrawMarkers(int32_t scrollX, int32_t scrollY) {
    for (const CPortTowerTile* tower = s_head; tower; tower = tower->m_next)
        tower->DrawMarker(scrollX, scrollY);
}

// ---- the wall part ----

void CMauer::ReleaseGraphics() {
    for (CTileGraphics& g : s_graphics)
        g.Clear();
}

bool CMauer::LoadFile(const char* name) {
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> values;
    if (!ReadFileParams(name, bytes, values))
        return false;
    const uint32_t index = WallOrientationIndex(values.size() > 1 ? values[1] : 0);
    const uint32_t group = values.size() > 2 ? FileGroup(values[2]) : kFallbackRegionGroup;
    // Ten orientations to a group: code 33 has index 6, so in group 1 it is entry 16. Code and
    // group come from the file's second and third values.
    SelectVariant(index + 10 * group);
    return LoadInto(bytes);
}

void CMauer::SetVariant(uint32_t code, uint32_t group) {
    // Unlike LoadFile this requires the group to be loaded already, as the tile is about to be
    // shown with it.
    SelectVariant(WallOrientationIndex(code) + 10 * LoadedGroup(s_graphics, 10, group));
}

// ---- the gate ----

void CWallGateTile::ReleaseGraphics() {
    for (CTileGraphics& g : s_graphics)
        g.Clear();
}

void CWallGateTile::DrawMasked(int32_t x, int32_t y, uint32_t strip) {
    // Piece 1 is the one piece with a masked drawing; for the others the call does nothing.
    if (GetPiece() == 1)
        DrawMaskedPiece(x, y, strip);
}

void CWallGateTile::Tick(int32_t x, int32_t y, uint32_t strip) {
    // The gate's sound is requested when the overlay's tick returns false.
    if (!CBuildingOverlay::Tick(x, y, strip, *m_graphics))
        RequestTileSound(x, y, kCategoryWallGate);
}

bool CWallGateTile::LoadFile(const char* name) {
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> values;
    if (!ReadFileParams(name, bytes, values))
        return false;
    uint32_t piece = values.size() > 1 ? values[1] & 0xFF : 0;
    if (piece >= kPieces)
        piece = 0;
    // Each group holds six entries, the three pieces in two sets. Piece 1 with orientation 224 in
    // group 2 is 1 + 3 + 12 = 16; any other orientation takes the first set.
    const uint32_t second = values.size() > 2 && (values[2] & 0xFF) == kGateSecondSet ? 3 : 0;
    const uint32_t group = values.size() > 3 ? FileGroup(values[3]) : kFallbackRegionGroup;
    SelectVariant(piece + second + 6 * group);
    return LoadInto(bytes);
}

void CWallGateTile::SetVariant(uint32_t piece, uint32_t orientation, uint32_t group) {
    piece &= 0xFF;
    if (piece >= kPieces)
        piece = 0;
    const uint32_t second = (orientation & 0xFF) == kGateSecondSet ? 3 : 0;
    SelectVariant(piece + second + 6 * LoadedGroup(s_graphics, 6, group));
}

void CWallGateTile::SetOverlay(uint16_t done, uint16_t total, int32_t x, int32_t y, bool burning) {
    CLightningView* view = g_TownView;
    const uint32_t piece = GetPiece();
    // 1. The first piece hands the change on to the two others, two cells apart.
    if (piece == 0 && view && x >= 0 && y >= 0) {
        uint32_t column = uint32_t(x), row = uint32_t(y);
        for (uint32_t i = 1; i < kPieces; ++i) {
            // Steps in the gate's own direction reach the other pieces two and four cells from
            // this one. Those run this same method, but with a piece other than 0 they do not pass
            // the call on.
            view->StepCell(&column, &row, GetDirection());
            view->StepCell(&column, &row, GetDirection());
            const TownCell* cell = view->CellAt(column, row, kObjectLayer);
            CIsoAnim* other = cell ? view->TileOf(*cell) : nullptr;
            // An empty cell is passed over, and the test against this tile prevents endless
            // recursion.
            if (other && other != this)
                other->SetOverlay(done, total, int32_t(column), int32_t(row), burning);
        }
    }
    // 2. A half below 1 leaves nothing to build: the piece counts as finished.
    const uint16_t half = uint16_t(total / 2);
    uint16_t shown = 0;
    // Pieces 0 and 2 are built in the first half of the work and piece 1 in the second. With a
    // total of 10 and 3 done they show 3 of 5 and piece 1 shows 0; with 8 done they show 5 and
    // piece 1 shows 3.
    if (half >= 1)
        shown = piece == 1 ? uint16_t(done < half ? 0 : done - half) : std::min(done, half);
    // 3.
    int32_t sx = 0, sy = 0;
    // The position arrives as a grid cell, but SetState is given a screen position, so the view's
    // origin is taken off and the cell converted. Without a view it stays (0, 0).
    if (view)
        view->CellToScreen(x - view->m_originColumn, y - view->m_originRow, &sx, &sy);
    SetState(shown, half, sx, sy, burning, *this, *m_graphics);
}

// ---- the factory and the key rules ----

std::unique_ptr<CIsoAnim> CreateWallKind(uint32_t category, uint32_t key) {
    // A new tile takes the region of the town on show, or group 2 when there is no town view.
    const uint32_t group = ShownRegionGroup();
    switch (category) {
    case kCategoryPortTower: {
        auto tower = std::make_unique<CPortTowerTile>();
        tower->SetRegion(group);
        return tower;
    }
    case kCategoryWall: {
        auto wall = std::make_unique<CMauer>();
        wall->SetVariant(key, group);
        return wall;
    }
    case kCategoryWallGate: {
        auto gate = std::make_unique<CWallGateTile>();
        // The key packs the piece into the low 16 bits and the orientation above them: 0x00E00001
        // is piece 1 with orientation 224. WallTileMatches builds its key the same way, so both
        // must change together.
        gate->SetVariant(key & 0xFFFF, key >> 16, group);
        return gate;
    }
    default: return nullptr;
    }
}

bool WallTileMatches(const CIsoAnim& tile, uint32_t category, uint32_t key, uint32_t group) {
    switch (category) {
    case kCategoryPortTower:
        if (const auto* tower = dynamic_cast<const CPortTowerTile*>(&tile))
            return tower->GetVariant() == LoadedGroup(CPortTowerTile::Table(), 1, group);
        break;
    case kCategoryWall:
        if (const auto* wall = dynamic_cast<const CMauer*>(&tile))
            return wall->GetOrientationCode() == key &&
                   wall->GetRegion() == LoadedGroup(CMauer::Table(), 10, group);
        break;
    case kCategoryWallGate:
        if (const auto* gate = dynamic_cast<const CWallGateTile*>(&tile))
            return (uint32_t(gate->GetDirection()) << 16 | gate->GetPiece()) == key &&
                   gate->GetRegion() == LoadedGroup(CWallGateTile::Table(), 6, group);
        break;
    default: return false;
    }
    // A tile of another kind (a test kind) has no key of its own: it answers any.
    return true;
}
