/*
 * Keeps the pop-up panels of the game screen in one shared list and draws the tiled background
 * that dialogs put under their contents. Opening a panel appends it and closing removes it, so the
 * list's end is the panel on top, the one a generic close acts on. A dialog turns its pixel size
 * into a map of tile numbers, and the background drawing looks each number up as a sub-rectangle
 * of one texture. Tile size, textures and soft edge width are shared by all dialogs, so they have
 * to be loaded after a dialog is constructed and before its map is created.
 */
#include "2DLib/ParchmentBase.h"

#include "2DLib/GameWindow.h"

#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureRegistry.h"
#include "common/Random.h"
#include "files/IniCache.h"
#include "pixmoor/device2d/core/DodExports.h"

#include <algorithm>
#include <cstdio>

CScreen* g_GameScreen = nullptr;
std::vector<CParchmentBase*> g_OpenParchments;

namespace {
constexpr const char* kParchmentFile = "./scripts/parchment.ini";
constexpr int32_t kParchmentTextureList = 16000;

// Right and bottom count as outside, so rectangles that only touch do not overlap: one ending at x
// = 100 and one starting at x = 100 give false.
bool Overlaps(const DodRect& a, const DodRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The tile numbers of a map's border, framed and not framed.
struct BorderTiles {
    // The corners are fixed numbers, while top and bottom are the first of three variants. In the
    // framed set top 5 stands for 5..7 and bottom 26 for 26..28, just short of the right corners 8
    // and 29.
    uint8_t topLeft, top, topRight, bottomLeft, bottom, bottomRight;
};
constexpr BorderTiles kFramedTiles{4, 5, 8, 25, 26, 29};
constexpr BorderTiles kPlainTiles{9, 10, 13, 20, 21, 24};
constexpr uint8_t kLeftEdgeTile = 14;
constexpr uint8_t kInnerTile = 30;
constexpr uint8_t kRightEdgeTile = 17;

// One of the consecutive variants starting at first: Pick(30, 9) gives 30..38, which ends at the
// last number below kDialogTileCount.
uint8_t Pick(uint8_t first, int32_t choices) {
    return static_cast<uint8_t>(first + g_UiRandom.Next() % choices);
}
}  // namespace

ParchmentViews& GetParchmentViews() {
    static ParchmentViews views;
    return views;
}

// Read afresh on each call, so a town view that moved or registered later is taken into account.
DodRect ParchmentCentreArea() {
    if (CDrawable* view = GetParchmentViews().townView) {
        Point3 at{};
        view->GetPosition(&at);
        return {at.x, at.y, at.x + view->GetWidth(), at.y + view->GetHeight()};
    }
    return {0, 0, g_ScreenWidth, g_ScreenHeight};
}

// ---- CParchmentBase ----

CParchmentBase::CParchmentBase() : CDrawable("CParchmentBase") {}
CParchmentBase::CParchmentBase(const char* className) : CDrawable(className) {}
CParchmentBase::~CParchmentBase() = default;

std::string CParchmentBase::GetClassName() const { return "CParchmentBase"; }

DodRect CParchmentBase::ScreenRect() const {
    return {m_position.x, m_position.y, m_position.x + m_size.x, m_position.y + m_size.y};
}

// Works for a parchment that is not listed too: the area is still marked and the views are still
// redrawn. An override has to call this one, or the parchment stays in the list and CloseTop keeps
// finding it.
void CParchmentBase::Close() {
    g_ScreenList.AddDirtyRect(ScreenRect());
    const auto at = std::find(g_OpenParchments.begin(), g_OpenParchments.end(), this);
    if (at != g_OpenParchments.end())
        g_OpenParchments.erase(at);
    ParchmentViews& views = GetParchmentViews();
    if (views.townViewRedraw)
        views.townViewRedraw->InvalidateView(true);
    if (views.navMap)
        views.navMap->ForceFullRedraw();
}

// Position and size must be final before this call, since the tooltip test uses them. The list is
// not searched for an earlier entry, so every Open needs its own Close, which removes one entry.
void CParchmentBase::Open() {
    g_OpenParchments.push_back(this);
    if (g_GameScreen && g_GameScreen->IsTooltipShown()) {
        DodRect tooltip{};
        g_GameScreen->GetTooltipRect(&tooltip);
        if (Overlaps(tooltip, ScreenRect()))
            g_GameScreen->ShowTooltip(false);
    }
}

// Asked by CloseTop only; a direct call of Close does not consult it. A panel that must be
// answered first overrides this with false.
bool CParchmentBase::CanClose() { return true; }

bool CParchmentBase::IsOpen() const {
    return std::find(g_OpenParchments.begin(), g_OpenParchments.end(), this) != g_OpenParchments.end();
}

// Only the newest parchment is considered. When it refuses, the older ones below it are not tried.
bool CParchmentBase::CloseTop() {
    if (g_OpenParchments.empty())
        return true;
    CParchmentBase* top = g_OpenParchments.back();
    if (!top->CanClose())
        return false;
    top->Close();
    return true;
}

bool CParchmentBase::IsAnyOpen() { return !g_OpenParchments.empty(); }

void CParchmentBase::ExcludeAllFromClip() {
    // A copy: a parchment's cut must not change the walk.
    const std::vector<CParchmentBase*> open = g_OpenParchments;
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        (*it)->ExcludeFromClip();
}

// Has to be paired with FreeTextures, which releases the same list. The dialogs' shared texture
// pointers refer to registry textures and must be reset once those are gone.
bool CParchmentBase::LoadTextures() {
    return g_TextureRegistry.LoadList(kParchmentFile, kParchmentTextureList);
}

bool CParchmentBase::FreeTextures() {
    return g_TextureRegistry.ReleaseList(kParchmentFile, kParchmentTextureList);
}

// ---- CDialogBG ----

int32_t CDialogBG::s_tileSize = 0;
int32_t CDialogBG::s_alphaPixels = 0;
CPackedTexture* CDialogBG::s_tileTexture = nullptr;
CPackedTexture* CDialogBG::s_shadowRight = nullptr;
CPackedTexture* CDialogBG::s_shadowBottom = nullptr;
CPackedTexture* CDialogBG::s_drawing = nullptr;
TexRect CDialogBG::s_rects[4];

// The settings belong to the class, so constructing any dialog clears them for every other one as
// well. Load them after the last construction.
CDialogBG::CDialogBG() : CParchmentBase("CDialogBG") { ResetSharedSettings(); }
CDialogBG::CDialogBG(const char* className) : CParchmentBase(className) { ResetSharedSettings(); }

// Clears the shared settings too, so dialogs that outlive this one need them loaded again before
// they draw.
CDialogBG::~CDialogBG() { Clear(); }

std::string CDialogBG::GetClassName() const { return "CDialogBG"; }

// The textures are borrowed, so the pointers are dropped and nothing is freed.
void CDialogBG::ResetSharedSettings() {
    s_tileSize = 0;
    s_alphaPixels = 0;
    s_tileTexture = s_shadowRight = s_shadowBottom = s_drawing = nullptr;
    for (TexRect& rect : s_rects)
        rect = {};
}

// The corner size is copied here, so the image must already be loaded; otherwise the corner width
// and height stay 0.
void CDialogBG::SetTileTexture(CPackedTexture* texture) {
    s_tileTexture = texture;
    s_rects[0] = {};
    if (texture && texture->GetImage())
        texture->GetRect(0, &s_rects[0]);
}

int32_t CDialogBG::GetCornerWidth() { return s_rects[0].width; }
int32_t CDialogBG::GetCornerHeight() { return s_rects[0].height; }

void CDialogBG::Clear() {
    m_tiles.reset();
    m_mapWidth = m_mapHeight = 0;
    m_framed = false;
    ResetSharedSettings();
}

// Only the tiles go. Width, height and frame flag keep their last values, but GetTile gives -1
// without a map, so no cell is drawn.
void CDialogBG::Close() {
    CParchmentBase::Close();
    m_tiles.reset();
}

// Sizes are copied while loading, so the textures need their images by now; one without an image
// keeps an empty rectangle. Missing keys count as 0.
void CDialogBG::LoadSharedSettings(const char* file, int32_t section) {
    char name[32];
    std::snprintf(name, sizeof name, "DialogBG%u", static_cast<uint32_t>(section));
    // The order of these two arrays fixes the meaning of s_rects: 0 tiles, 1 right shadow, 2
    // bottom shadow, 3 drawing. DrawShadows and the corner getters rely on it.
    CPackedTexture** textures[4] = {&s_tileTexture, &s_shadowRight, &s_shadowBottom, &s_drawing};
    const char* keys[4] = {"TexID", "ShadowRightTexID", "ShadowBottomTexID", "DrawingTexID"};
    for (int i = 0; i < 4; ++i) {
        *textures[i] = g_TextureRegistry.Find(g_IniCache.GetInt(name, keys[i], 0, file));
        s_rects[i] = {};
        if (*textures[i] && (*textures[i])->GetImage())
            (*textures[i])->GetRect(0, &s_rects[i]);
    }
    s_alphaPixels = g_IniCache.GetInt(name, "AlphaPixels", 0, file);
    s_tileSize = g_IniCache.GetInt(name, "TileSize", 0, file);
}

int32_t CDialogBG::GetTile(int32_t column, int32_t row) const {
    if (!m_tiles || column < 0 || row < 0 || column >= m_mapWidth || row >= m_mapHeight)
        return -1;
    return m_tiles[static_cast<size_t>(row) * static_cast<size_t>(m_mapWidth) + static_cast<size_t>(column)];
}

// The end row is not touched, as it holds the bottom border. A map one column wide gets left edge
// tiles only.
void CDialogBG::FillMiddleRows(uint8_t* map, int32_t width, int32_t first, int32_t last) {
    for (int32_t row = first; row < last; ++row) {
        uint8_t* cells = map + static_cast<size_t>(row) * static_cast<size_t>(width);
        cells[0] = Pick(kLeftEdgeTile, 3);
        for (int32_t i = 1; i < width - 1; ++i)
            cells[i] = Pick(kInnerTile, 9);
        if (width > 1)
            cells[width - 1] = Pick(kRightEdgeTile, 3);
    }
}

// Width and height are in pixels and only whole tiles count: 100 pixels with a tile size of 32
// give 3 columns. An existing map with the same framing is resized so that its random tiles stay
// put; another framing needs other border tiles and starts afresh.
void CDialogBG::CreateTileMap(int32_t width, int32_t height, bool framed) {
    if (m_tiles) {
        if (framed == m_framed) {
            ResizeTileMap(width, height);
            return;
        }
        m_tiles.reset();
    }
    // Without a tile size there are no tiles.
    if (s_tileSize < 1)
        return;
    const int32_t w = std::max(width / s_tileSize, 0);
    const int32_t h = std::max(height / s_tileSize, 0);
    m_framed = framed;
    m_mapWidth = w;
    m_mapHeight = h;
    // A size below one tile still leaves an empty map behind, so HasTileMap is true although there
    // is no cell to fill.
    m_tiles = std::make_unique<uint8_t[]>(static_cast<size_t>(w) * static_cast<size_t>(h));
    if (w == 0 || h == 0)
        return;
    uint8_t* map = m_tiles.get();
    const BorderTiles& tiles = framed ? kFramedTiles : kPlainTiles;
    uint8_t* lastRow = map + static_cast<size_t>(h - 1) * static_cast<size_t>(w);
    // The order decides for thin maps: with one column the right corner overwrites the left one,
    // and with one row the bottom border overwrites the top one.
    map[0] = tiles.topLeft;
    map[w - 1] = tiles.topRight;
    lastRow[0] = tiles.bottomLeft;
    lastRow[w - 1] = tiles.bottomRight;
    for (int32_t i = 1; i < w - 1; ++i) {
        map[i] = Pick(tiles.top, 3);
        lastRow[i] = Pick(tiles.bottom, 3);
    }
    if (h > 2)
        FillMiddleRows(map, w, 1, h - 1);
}

// Changes the height while keeping the picture steady. Going from 5 rows to 8 copies rows 0..3,
// moves old row 4 to row 7 and fills rows 4..6 with new tiles; going from 5 to 3 keeps rows 0 and
// 1 and moves old row 4 to row 2.
void CDialogBG::ResizeTileMap(int32_t width, int32_t height) {
    if (s_tileSize < 1)
        return;
    const int32_t w = std::max(width / s_tileSize, 0);
    const int32_t h = std::max(height / s_tileSize, 0);
    if (w == m_mapWidth && h == m_mapHeight)
        return;
    // Rows of another width cannot be kept: a fresh map.
    if (!m_tiles || w != m_mapWidth || h == 0 || m_mapHeight == 0) {
        const bool framed = m_framed;
        // The map must be gone before the call: with a map of the same framing CreateTileMap would
        // call back into this method without end.
        m_tiles.reset();
        CreateTileMap(width, height, framed);
        return;
    }
    auto map = std::make_unique<uint8_t[]>(static_cast<size_t>(w) * static_cast<size_t>(h));
    const size_t row = static_cast<size_t>(w);
    const int32_t kept = std::min(m_mapHeight, h) - 1;
    std::copy_n(m_tiles.get(), static_cast<size_t>(kept) * row, map.get());
    std::copy_n(m_tiles.get() + static_cast<size_t>(m_mapHeight - 1) * row, row,
                map.get() + static_cast<size_t>(h - 1) * row);
    if (h > m_mapHeight)
        FillMiddleRows(map.get(), w, kept, h - 1);
    m_tiles = std::move(map);
    m_mapHeight = h;
}

// Only the left and top of the rectangle are used; the frame's far corners are placed by the
// dialog's own size.
void CDialogBG::DrawBackground(const DodRect& rect) {
    if (!s_tileTexture || !s_tileTexture->GetImage() || s_tileSize < 1)
        return;
    const int32_t rectCount = s_tileTexture->GetRectCount();
    const intptr_t oldSource = dod_SetRenderSource(reinterpret_cast<intptr_t>(s_tileTexture->GetImage()));
    int32_t x = rect.left;
    const int32_t y = rect.top;
    // Sub-rectangles 0..3 are the corners top left, top right, bottom left and bottom right. With
    // fewer than four the frame is left out and the tiles are not shifted.
    if (m_framed && rectCount >= 4) {
        TexRect piece[4];
        for (int32_t i = 0; i < 4; ++i)
            s_tileTexture->GetRect(i, &piece[i]);
        const int32_t w = m_size.x;
        const int32_t h = m_size.y;
        dod_DrawBitmapRect(piece[0].x, piece[0].y, x, y, piece[0].width, piece[0].height);
        dod_DrawBitmapRect(piece[2].x, piece[2].y, x, y + h - piece[2].height, piece[2].width,
                           piece[2].height);
        dod_DrawBitmapRect(piece[1].x, piece[1].y, x + w - piece[1].width, y, piece[1].width,
                           piece[1].height);
        dod_DrawBitmapRect(piece[3].x, piece[3].y, x + w - piece[3].width, y + h - piece[3].height,
                           piece[3].width, piece[3].height);
        // Moves the tile columns right, past the frame's left corner pieces. The rows still start
        // at the top.
        x += piece[3].width;
    }
    const int32_t t = s_tileSize;
    for (int32_t j = 0; j < m_mapHeight; ++j)
        for (int32_t k = 0; k < m_mapWidth; ++k) {
            TexRect tile;
            // A tile the texture lacks is left out.
            if (!s_tileTexture->GetRect(GetTile(k, j), &tile))
                continue;
            dod_DrawBitmapRect(tile.x, tile.y, x + k * t, y + j * t, t, t);
        }
    dod_SetRenderSource(oldSource);
}

// What is cut out is no longer painted by the views below, so the translucent edges must stay in.
// With 8 alpha pixels, a corner width of 20, position (100, 50) and size 300 x 200 the cut runs
// from (128, 54) to (372, 242); the top gives up only half the edge.
void CDialogBG::ExcludeInnerFromClip() {
    const int32_t a = GetAlphaPixels();
    const int32_t c = IsFramed() ? GetCornerWidth() : 0;
    const int32_t x = m_position.x;
    const int32_t y = m_position.y;
    dod_SubClipRect_4i(x + a + c, y + a / 2, x + m_size.x - a - c, y + m_size.y - a);
}

// The drawing comes first, so the shadows lie over it where they meet. The right shadow ends at
// the rectangle's right edge and the bottom one at its lower edge. Pixels are taken from the
// image's top left corner; sub-rectangle 0 supplies just the size.
void CDialogBG::DrawShadows(const DodRect& rect) {
    const struct {
        CPackedTexture* texture;
        const TexRect& size;
        int32_t x, y;
    } pieces[3] = {{s_drawing, s_rects[3], rect.left, rect.top},
                   {s_shadowRight, s_rects[1], rect.right - s_rects[1].width, rect.top},
                   {s_shadowBottom, s_rects[2], rect.left, rect.bottom - s_rects[2].height}};
    for (const auto& piece : pieces) {
        if (!piece.texture || !piece.texture->GetImage())
            continue;
        const intptr_t old = dod_SetRenderSource(reinterpret_cast<intptr_t>(piece.texture->GetImage()));
        dod_DrawBitmapRect(0, 0, piece.x, piece.y, piece.size.width, piece.size.height);
        dod_SetRenderSource(old);
    }
}
