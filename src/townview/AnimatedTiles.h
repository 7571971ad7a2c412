#pragma once
// The public buildings that move: shipyard, tavern, bath house, arsenal and harbour quay play
// frame sets from their tile files over the plain picture; the sea battles' islands name a
// companion tile; the hospital shares one picture between all hospitals and keeps its own
// construction and fire per placed building.
//
// The shipyard, tavern, bath house, arsenal and harbour are object-graphics kinds: one object
// per loaded tile file, shown by every cell that names it, so every such cell shares the one
// animation state of that object.
#include <cstdint>

#include "townview/AnimState.h"
#include "townview/BuildingOverlay.h"
#include "townview/PublicTiles.h"
#include "townview/SpriteFrameSet.h"

// Record types of the animated kinds' files.
constexpr uint32_t kLetRecordAnimA = 2;
constexpr uint32_t kLetRecordAnimB = 3;
constexpr uint32_t kLetRecordAnimC = 4;

// The plain loop of the animated kinds over one frame set.
// Step: a started loop shows its frame; a due loop moves on by the frames the clock passed;
// at the end it plays backwards (parameter 1) or restarts at frame 0. The frame is marked
// dirty with the x, y and strip the tick received. Returns the mode.
uint8_t StepTileLoop(CAnimState& loop, const CSpriteFrameSet& set, int32_t x, int32_t y, uint32_t strip,
                     const CTileGraphics& graphics);
// Parking (building animations off): the shown frame is marked dirty, then the loop waits at
// its last frame in the ended mode, which draws nothing; the next step restarts it.
void ParkTileLoop(CAnimState& loop, const CSpriteFrameSet& set, int32_t x, int32_t y, uint32_t strip,
                  const CTileGraphics& graphics);
inline bool IsTileLoopParked(const CAnimState& loop) { return (loop.m_mode & 0x7F) == kAnimEnded; }
// The view's building-animation option and its fog.
bool TileAnimationsOn();
bool TileViewInFog();

// Object-graphics kinds that draw frames: the record is their own and never shared.
class CAnimatedTile : public CPublicTile<kTileFogMasked> {
protected:
    // A frame of a set over the strip drawn at (x, y) (the cell's position).
    void DrawSetFrame(const CSpriteFrameSet& set, uint32_t frame, int32_t x, int32_t y, uint32_t strip) const;
    // Marks frame of set dirty as the tick's (x, y, strip) place it.
    void InvalidateSetFrame(const CSpriteFrameSet& set, uint32_t frame, int32_t x, int32_t y,
                            uint32_t strip) const;
    // Types 0 and 1 to the base; false for any other type, whose body is still unread.
    bool ReadBase(uint32_t type, LetCursor& cursor, CTileGraphics& graphics) {
        return ReadBaseRecord(type, cursor, graphics);
    }
};

class CShipyardTile final : public CAnimatedTile {
public:
    CShipyardTile();
    void ReleaseGraphics() override;
    void Draw(int32_t x, int32_t y, uint32_t strip) override;
    void DrawMasked(int32_t x, int32_t y, uint32_t strip) override;
    void Tick(int32_t x, int32_t y, uint32_t strip) override;
    // Lists A and B not empty, their first sets with frames, and C with frames.
    static bool IsLoaded();

    static FrameSetList s_listA;
    static FrameSetList s_listB;
    static CSpriteFrameSet s_setC;
    CAnimStateGroup m_playerA;
    CAnimStateGroup m_playerB;
    CAnimState m_loop;

protected:
    void ReadRecord(LetCursor& cursor, CTileGraphics& graphics) override;
};

class CTavernTile final : public CAnimatedTile {
public:
    void ReleaseGraphics() override;
    void Draw(int32_t x, int32_t y, uint32_t strip) override;
    void DrawMasked(int32_t x, int32_t y, uint32_t strip) override;
    void Tick(int32_t x, int32_t y, uint32_t strip) override;

    static CSpriteFrameSet s_setC;
    CAnimState m_loop;

protected:
    void ReadRecord(LetCursor& cursor, CTileGraphics& graphics) override;
};

class CBathHouseTile final : public CAnimatedTile {
public:
    CBathHouseTile();
    void Draw(int32_t x, int32_t y, uint32_t strip) override;
    void Tick(int32_t x, int32_t y, uint32_t strip) override;
    bool IsLoaded() const;

    FrameSetList m_sets;
    CAnimStateLoop m_player;

protected:
    // The texture flags only.
    void ReadParams(LetCursor& cursor, CTileGraphics& graphics) override;
    // Type 0 the shadow; type 1 the next set of the object's own list.
    void ReadRecord(LetCursor& cursor, CTileGraphics& graphics) override;
};

class CArsenalTile final : public CAnimatedTile {
public:
    CArsenalTile();
    void ReleaseGraphics() override;
    void Draw(int32_t x, int32_t y, uint32_t strip) override;
    void Tick(int32_t x, int32_t y, uint32_t strip) override;
    static bool IsLoaded();

    static CSpriteFrameSet s_setA;
    // Set B as the one-entry list its random player plays.
    static FrameSetList s_setB;
    CAnimState m_loop;
    CAnimStateRandom m_player;

protected:
    void ReadRecord(LetCursor& cursor, CTileGraphics& graphics) override;
};

class CHarbourTile final : public CAnimatedTile {
public:
    void Draw(int32_t x, int32_t y, uint32_t strip) override;
    void DrawMasked(int32_t x, int32_t y, uint32_t strip) override;
    void Tick(int32_t x, int32_t y, uint32_t strip) override;

    CSpriteFrameSet m_set;
    CAnimState m_loop;

protected:
    // Type 0 the shadow; type 1 the quay's own set.
    void ReadRecord(LetCursor& cursor, CTileGraphics& graphics) override;
};

// An island of the sea-battle map, with the tile placed on the same cell beside it.
class CRiff final : public CPublicTile<0> {
public:
    uint16_t GetCompanionTileId() const { return m_companion; }

protected:
    // Texture flags and the companion tile id (low 16 bits of the second value).
    void ReadParams(LetCursor& cursor, CTileGraphics& graphics) override;

private:
    uint16_t m_companion = 0;
};

// The hospital: one class-wide picture (the last hospital file loaded wins), and per placed
// hospital its own construction and fire; another owner's hospitals are greyed while the
// own-buildings display is on.
class CHospitalTile final : public CTileBase, public CBuildingOverlay {
public:
    CHospitalTile() : CTileBase(&s_graphics) {}
    void ReleaseGraphics() override { s_graphics.Clear(); }
    void Draw(int32_t x, int32_t y, uint32_t strip) override;
    void DrawMasked(int32_t x, int32_t y, uint32_t strip) override;
    int32_t GetOverlayState() const override { return GetState(); }
    void Tick(int32_t x, int32_t y, uint32_t strip) override;
    void SetOverlay(uint16_t done, uint16_t total, int32_t x, int32_t y, bool burning) override;
    uint32_t GetBuiltHeight() const override;

    static CTileGraphics s_graphics;
};
