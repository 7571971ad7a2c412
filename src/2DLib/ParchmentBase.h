#pragma once
// The pop-up panels of the game screen. CParchmentBase keeps the one list of open parchments,
// oldest first, and gives every parchment open, close, its cut out of the clip region and
// whether the generic "close the top panel" may close it. CDialogBG adds a background of square
// tiles of one texture, with an optional frame, and class-wide shadow and drawing textures.
#include "2DLib/Drawable.h"
#include "2DLib/PackedTexture.h"

#include <cstdint>
#include <memory>
#include <vector>

class CScreen;
class CParchmentBase;

// The in-game main screen; the game screen's set-up points it at its screen. Parchments add
// themselves and their buttons to it; while it is null they show on no screen.
extern CScreen* g_GameScreen;

// The open parchments, oldest first; not owned.
extern std::vector<CParchmentBase*> g_OpenParchments;

// What a closing parchment asks of the town view: a whole redraw.
class ITownViewRedraw {
public:
    virtual ~ITownViewRedraw() = default;
    virtual void InvalidateView(bool redraw) = 0;
};

// What a closing parchment asks of the sea chart: no scroll shortcut for the next frame.
class INavMapRedraw {
public:
    virtual ~INavMapRedraw() = default;
    virtual void ForceFullRedraw() = 0;
};

// The views that lie under the parchments. The town view and the sea chart register here when
// the game screen creates them; until then every entry is null and nothing is called. The
// message parchment centres itself on the town view's drawable (the logical screen without one).
struct ParchmentViews {
    CDrawable* townView = nullptr;
    ITownViewRedraw* townViewRedraw = nullptr;
    INavMapRedraw* navMap = nullptr;
};
ParchmentViews& GetParchmentViews();
// The rectangle the dialogs centre on: the town view's, or the logical screen without one.
DodRect ParchmentCentreArea();

class CParchmentBase : public CDrawable {
public:
    CParchmentBase();
    explicit CParchmentBase(const char* className);
    // The list is left alone: an owner closes a parchment before destroying it.
    ~CParchmentBase() override;
    std::string GetClassName() const override;

    // Marks the area dirty, leaves the list (a parchment not in it leaves the list as it is)
    // and has the town view and the sea chart redrawn.
    virtual void Close();
    // Joins the list; hides the game screen's tooltip where it overlaps the parchment.
    virtual void Open();
    // Cuts the parchment's opaque area out of the current clip region.
    virtual void ExcludeFromClip() = 0;
    virtual bool CanClose();

    bool IsOpen() const;

    // True when nothing is open; else the top parchment closes when it allows it (true) or
    // stays (false).
    static bool CloseTop();
    static bool IsAnyOpen();
    // Every open parchment cuts itself out, the newest first.
    static void ExcludeAllFromClip();
    // Texture list 16000 of "./scripts/parchment.ini".
    static bool LoadTextures();
    static bool FreeTextures();

protected:
    // The screen rectangle of the parchment (position, position + size).
    DodRect ScreenRect() const;
};

// Tile numbers: sub-rectangles of the tile texture. 0..3 are the frame pieces.
constexpr int32_t kDialogTileCount = 39;

class CDialogBG : public CParchmentBase {
public:
    CDialogBG();
    explicit CDialogBG(const char* className);
    ~CDialogBG() override;
    std::string GetClassName() const override;

    // The parchment's close, then the tile map is freed.
    void Close() override;

    // Frees the tile map and resets the class-wide settings (they may point to textures freed
    // with list 16000).
    void Clear();
    // Section "DialogBG<n>" of the file: the four textures, AlphaPixels and TileSize.
    static void LoadSharedSettings(const char* file, int32_t section);
    // Nothing while TileSize is below 1.
    void CreateTileMap(int32_t width, int32_t height, bool framed);
    void ResizeTileMap(int32_t width, int32_t height);
    void DrawBackground(const DodRect& rect);
    void DrawShadows(const DodRect& rect);
    // Cuts the window, less its soft edges and its frame's corners, out of the clip region.
    void ExcludeInnerFromClip();

    bool IsFramed() const { return m_framed; }
    int32_t GetMapWidth() const { return m_mapWidth; }
    int32_t GetMapHeight() const { return m_mapHeight; }
    bool HasTileMap() const { return m_tiles != nullptr; }
    // The tile of a cell; -1 outside the map.
    int32_t GetTile(int32_t column, int32_t row) const;

    static int32_t GetTileSize() { return s_tileSize; }
    static int32_t GetAlphaPixels() { return s_alphaPixels; }
    static CPackedTexture* GetTileTexture() { return s_tileTexture; }
    // Width and height of sub-rectangle 0 of the tile texture (0 without one).
    static int32_t GetCornerWidth();
    static int32_t GetCornerHeight();
    // For tests and the game screen's set-up without a file.
    static void SetTileSize(int32_t size) { s_tileSize = size; }
    static void SetTileTexture(CPackedTexture* texture);
    // Every class-wide setting back to nothing.
    static void ResetSharedSettings();

protected:
    // The rows between the first and the last of a map, from row first to row last - 1.
    void FillMiddleRows(uint8_t* map, int32_t width, int32_t first, int32_t last);

    bool m_framed = false;
    int32_t m_mapWidth = 0;
    int32_t m_mapHeight = 0;
    std::unique_ptr<uint8_t[]> m_tiles;

    static int32_t s_tileSize;
    static int32_t s_alphaPixels;
    static CPackedTexture* s_tileTexture;
    static CPackedTexture* s_shadowRight;
    static CPackedTexture* s_shadowBottom;
    static CPackedTexture* s_drawing;
    // Sub-rectangle 0 of the four textures, in the order above.
    static TexRect s_rects[4];
};
