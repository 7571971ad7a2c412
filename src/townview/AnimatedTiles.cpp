/*
 * A tile's records fill its frame sets, Tick moves the players and loops over them and marks
 * frames dirty, and Draw puts the current frames over the plain strip. What the animated kinds
 * draw depends on the hidden flags and parked modes that Tick left behind. With the building
 * animations off, Tick marks the standing frame once and then hides or parks it. The shipyard,
 * tavern and arsenal keep their sets class-wide and their players per object; the bath house and
 * harbour own both. The hospital passes its work to the building overlay.
 */
#include "townview/AnimatedTiles.h"

#include "common/FrameClock.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "townview/DwellingTile.h"
#include "townview/LightningView.h"

// These sets serve all objects of a class, so ReleaseGraphics on one object empties them for the
// others too; drawing and ticking therefore check for frames first. Each shipyard file read adds
// its sets to the end of lists A and B.
FrameSetList CShipyardTile::s_listA;
FrameSetList CShipyardTile::s_listB;
CSpriteFrameSet CShipyardTile::s_setC;
CSpriteFrameSet CTavernTile::s_setC;
CSpriteFrameSet CArsenalTile::s_setA;
FrameSetList CArsenalTile::s_setB;
CTileGraphics CHospitalTile::s_graphics;

namespace {

// A frame time of 0 counts as 1 ms: the step divides by it.
uint32_t LoopFrameTime(const CSpriteFrameSet& set) {
    const uint32_t t = set.GetParam(0);
    return t > 0 ? t : 1;
}

bool HasFrames(const CSpriteFrameSet& set) { return set.GetFrameCount() > 0; }

bool FirstHasFrames(const FrameSetList& list) { return !list.empty() && HasFrames(*list[0]); }

// The set a choosing player plays (its index kept inside the list).
const CSpriteFrameSet& PlayedSet(const FrameSetList& list, uint32_t index) {
    // The list must not be empty; the callers check IsLoaded before they ask.
    return *list[index < list.size() ? index : 0];
}

}  // namespace

bool TileAnimationsOn() { return g_TownView && g_TownView->GetDisplayOption(kOptionBuildingAnims) != 0; }

bool TileViewInFog() { return g_TownView && g_TownView->IsFogRunning(); }

// The frame arithmetic is that of CAnimState::Step, but an end becomes a restart within the same
// call. The ended mode is thus never returned and stays free to mark a parked loop.
uint8_t StepTileLoop(CAnimState& loop, const CSpriteFrameSet& set, int32_t x, int32_t y, uint32_t strip,
                     const CTileGraphics& graphics) {
    const uint32_t count = set.GetFrameCount();
    if (count == 0)
        return kAnimIdle;
    const uint32_t now = FrameClock::Now();
    const uint32_t t = LoopFrameTime(set);
    if (loop.m_mode == kAnimStarted) {
        loop.m_mode = kAnimStepped;
    } else if (now < loop.m_nextTime) {
        loop.m_mode &= kAnimBackwards;
    } else {
        // With 8 frames of 50 ms, frame 6 showing, the next due at 2000 and a call at 2120, n is
        // 120 / 50 + 1 = 3. 6 + 3 passes the end, so the frame becomes 7 and the loop turns back
        // or, with parameter 1 = 0, goes on to frame 0 below.
        const uint32_t n = (now - loop.m_nextTime) / t + 1;
        loop.m_nextTime = now + t;
        if (!(loop.m_mode & kAnimBackwards)) {
            if (uint64_t(loop.m_frame) + n < count) {
                loop.m_frame = uint8_t(loop.m_frame + n);
                loop.m_mode = kAnimStepped;
            } else {
                loop.m_frame = uint8_t(count - 1);
                loop.m_mode = set.GetParam(1) ? uint8_t(kAnimBackwards | kAnimStepped) : kAnimEnded;
            }
        } else if (int64_t(loop.m_frame) - int64_t(n) < 0) {
            loop.m_frame = 0;
            loop.m_mode = kAnimEnded;
        } else {
            loop.m_frame = uint8_t(loop.m_frame - n);
            loop.m_mode = kAnimBackwards | kAnimStepped;
        }
    }
    if (loop.m_mode == kAnimIdle)
        return kAnimIdle;
    if ((loop.m_mode & 0x7F) == kAnimEnded) {
        loop.m_frame = 0;
        loop.m_nextTime = now + t;
        loop.m_mode = kAnimStarted;
    }
    if (const TileRect* r = graphics.GetStrip(strip))
        set.InvalidateFrame(x, y, *r, loop.m_frame);
    return loop.m_mode;
}

void ParkTileLoop(CAnimState& loop, const CSpriteFrameSet& set, int32_t x, int32_t y, uint32_t strip,
                  const CTileGraphics& graphics) {
    // Without this return a parked loop would be marked dirty at every tick.
    if (IsTileLoopParked(loop))
        return;
    // The mark has to come before m_frame changes, as the frame on the screen is the one to
    // repaint.
    if (const TileRect* r = graphics.GetStrip(strip))
        set.InvalidateFrame(x, y, *r, loop.m_frame);
    // A time of 0 makes the loop due as soon as it is stepped again. From the last frame any step
    // passes the end, so it plays back from there if parameter 1 is set, else starts at frame 0.
    loop.m_nextTime = 0;
    loop.m_frame = uint8_t(set.GetFrameCount() > 0 ? set.GetFrameCount() - 1 : 0);
    loop.m_mode = kAnimEnded;
}

// ---- the common frame ----

void CAnimatedTile::DrawSetFrame(const CSpriteFrameSet& set, uint32_t frame, int32_t x, int32_t y,
                                 uint32_t strip) const {
    if (const TileRect* r = m_graphics->GetStrip(strip))
        set.DrawFrame(m_graphics->StripScreenX(strip, x), y, *r, frame);
}

void CAnimatedTile::InvalidateSetFrame(const CSpriteFrameSet& set, uint32_t frame, int32_t x, int32_t y,
                                       uint32_t strip) const {
    if (const TileRect* r = m_graphics->GetStrip(strip))
        set.InvalidateFrame(x, y, *r, frame);
}

// ---- shipyard ----

CShipyardTile::CShipyardTile() {
    // Reset leaves both players idle and hidden; flags of 0 would mean set 0 running and shown
    // before any tick.
    m_playerA.Reset();
    m_playerB.Reset();
}

bool CShipyardTile::IsLoaded() {
    return FirstHasFrames(s_listA) && FirstHasFrames(s_listB) && HasFrames(s_setC);
}

void CShipyardTile::ReadRecord(LetCursor& cursor, CTileGraphics& graphics) {
    const uint32_t type = cursor.ReadU32();
    // ReadBase takes types 0 and 1 with their bodies. For any other type the body is still to come
    // and must be loaded or skipped here, or the next type would be read from the wrong place.
    if (cursor.Failed() || ReadBase(type, cursor, graphics))
        return;
    if (type == kLetRecordAnimA)
        AppendFrameSet(s_listA, cursor, graphics.m_texture);
    else if (type == kLetRecordAnimB)
        AppendFrameSet(s_listB, cursor, graphics.m_texture);
    else if (type == kLetRecordAnimC)
        s_setC.Load(cursor, graphics.m_texture, -1);
    else
        SkipLetRecord(cursor);
}

void CShipyardTile::ReleaseGraphics() {
    s_setC.Clear();
    FreeFrameSetList(s_listA);
    FreeFrameSetList(s_listB);
}

void CShipyardTile::Draw(int32_t x, int32_t y, uint32_t strip) {
    DrawStrip(*m_graphics, x, y, strip);
    // Player A's hidden flag decides for both lists and set C together; B's own flag is not asked.
    if (!IsLoaded() || m_playerA.IsHidden())
        return;
    DrawSetFrame(PlayedSet(s_listA, m_playerA.CurrentSet()), m_playerA.m_state.m_frame, x, y, strip);
    DrawSetFrame(PlayedSet(s_listB, m_playerB.CurrentSet()), m_playerB.m_state.m_frame, x, y, strip);
    // With the fog running, set C is left to DrawMasked, which puts it over the masked strip.
    if (!TileViewInFog())
        DrawSetFrame(s_setC, m_loop.m_frame, x, y, strip);
}

void CShipyardTile::DrawMasked(int32_t x, int32_t y, uint32_t strip) {
    DrawStripMasked(*m_graphics, x, y, strip);
    if (!m_playerA.IsHidden() && HasFrames(s_setC))
        DrawSetFrame(s_setC, m_loop.m_frame, x, y, strip);
}

void CShipyardTile::Tick(int32_t x, int32_t y, uint32_t strip) {
    // The sound is requested first, so it depends neither on loaded sets nor on the animation
    // option.
    RequestTileSound(x, y, GetCategory());
    if (!IsLoaded())
        return;
    if (!TileAnimationsOn()) {
        // DrawStill sets the hidden flag, so the marks below are made on the first tick with
        // animations off and not on later ones. The loop of set C is not parked and keeps its
        // frame.
        if (m_playerA.IsHidden())
            return;
        m_playerA.DrawStill(s_listA, x, y, strip, *m_graphics);
        m_playerB.DrawStill(s_listB, x, y, strip, *m_graphics);
        InvalidateSetFrame(s_setC, m_loop.m_frame, x, y, strip);
        return;
    }
    m_playerA.Step(s_listA, x, y, strip, *m_graphics);
    m_playerB.Step(s_listB, x, y, strip, *m_graphics);
    StepTileLoop(m_loop, s_setC, x, y, strip, *m_graphics);
}

// ---- tavern ----

void CTavernTile::ReadRecord(LetCursor& cursor, CTileGraphics& graphics) {
    const uint32_t type = cursor.ReadU32();
    if (cursor.Failed() || ReadBase(type, cursor, graphics))
        return;
    if (type == kLetRecordAnimA)
        s_setC.Load(cursor, graphics.m_texture, -1);
    else
        SkipLetRecord(cursor);
}

void CTavernTile::ReleaseGraphics() { s_setC.Clear(); }

void CTavernTile::Draw(int32_t x, int32_t y, uint32_t strip) {
    DrawStrip(*m_graphics, x, y, strip);
    if (HasFrames(s_setC) && !IsTileLoopParked(m_loop) && !TileViewInFog())
        DrawSetFrame(s_setC, m_loop.m_frame, x, y, strip);
}

void CTavernTile::DrawMasked(int32_t x, int32_t y, uint32_t strip) {
    if (!m_graphics->m_fogMask)
        return;
    DrawStripMasked(*m_graphics, x, y, strip);
    if (HasFrames(s_setC) && !IsTileLoopParked(m_loop))
        DrawSetFrame(s_setC, m_loop.m_frame, x, y, strip);
}

void CTavernTile::Tick(int32_t x, int32_t y, uint32_t strip) {
    if (!HasFrames(s_setC))
        return;
    // Parking keeps the frame out of both drawing methods until a later step ends the parked mode.
    if (TileAnimationsOn())
        StepTileLoop(m_loop, s_setC, x, y, strip, *m_graphics);
    else
        ParkTileLoop(m_loop, s_setC, x, y, strip, *m_graphics);
}

// ---- bath house ----

CBathHouseTile::CBathHouseTile() { m_player.Reset(); }

bool CBathHouseTile::IsLoaded() const { return FirstHasFrames(m_sets); }

void CBathHouseTile::ReadParams(LetCursor& cursor, CTileGraphics& graphics) {
    uint32_t flags = 0;
    ReadParamValues(cursor, &flags, 1);
    graphics.m_textureFlags = flags;
}

void CBathHouseTile::ReadRecord(LetCursor& cursor, CTileGraphics& graphics) {
    const uint32_t type = cursor.ReadU32();
    if (cursor.Failed())
        return;
    // ReadBase would take type 1 as a base record, so only type 0 is handed to it and type 1 goes
    // to the object's own list.
    if (type == kLetRecordShadow)
        ReadBase(type, cursor, graphics);
    else if (type == kLetRecordSite)
        AppendFrameSet(m_sets, cursor, graphics.m_texture);
    else
        SkipLetRecord(cursor);
}

void CBathHouseTile::Draw(int32_t x, int32_t y, uint32_t strip) {
    DrawStrip(*m_graphics, x, y, strip);
    if (IsLoaded() && !m_player.IsHidden())
        DrawSetFrame(PlayedSet(m_sets, m_player.CurrentSet()), m_player.m_state.m_frame, x, y, strip);
}

void CBathHouseTile::Tick(int32_t x, int32_t y, uint32_t strip) {
    if (!IsLoaded())
        return;
    if (TileAnimationsOn())
        m_player.Step(m_sets, x, y, strip, *m_graphics);
    else if (!m_player.IsHidden())
        m_player.DrawStill(m_sets, x, y, strip, *m_graphics);
}

// ---- arsenal ----

CArsenalTile::CArsenalTile() { m_player.Reset(); }

bool CArsenalTile::IsLoaded() { return HasFrames(s_setA) && FirstHasFrames(s_setB); }

void CArsenalTile::ReadRecord(LetCursor& cursor, CTileGraphics& graphics) {
    const uint32_t type = cursor.ReadU32();
    if (cursor.Failed() || ReadBase(type, cursor, graphics))
        return;
    if (type == kLetRecordAnimA) {
        s_setA.Load(cursor, graphics.m_texture, -1);
    } else if (type == kLetRecordAnimB) {
        // One set B: a later record replaces it.
        FreeFrameSetList(s_setB);
        AppendFrameSet(s_setB, cursor, graphics.m_texture);
    } else {
        SkipLetRecord(cursor);
    }
}

void CArsenalTile::ReleaseGraphics() {
    s_setA.Clear();
    FreeFrameSetList(s_setB);
}

void CArsenalTile::Draw(int32_t x, int32_t y, uint32_t strip) {
    DrawStrip(*m_graphics, x, y, strip);
    // Set A's loop is shown only while the random player is not hidden, so both parts appear and
    // vanish together.
    if (!IsLoaded() || m_player.IsHidden())
        return;
    DrawSetFrame(s_setA, m_loop.m_frame, x, y, strip);
    // The list holds one set at most, so the random pick is Rand() % 1 = 0 and index 0 is the set
    // being played.
    DrawSetFrame(*s_setB[0], m_player.m_state.m_frame, x, y, strip);
}

void CArsenalTile::Tick(int32_t x, int32_t y, uint32_t strip) {
    if (!IsLoaded())
        return;
    if (TileAnimationsOn()) {
        m_player.Step(s_setB, x, y, strip, *m_graphics);
        StepTileLoop(m_loop, s_setA, x, y, strip, *m_graphics);
    } else if (!m_player.IsHidden()) {
        m_player.DrawStill(s_setB, x, y, strip, *m_graphics);
        InvalidateSetFrame(s_setA, m_loop.m_frame, x, y, strip);
    }
}

// ---- harbour ----

void CHarbourTile::ReadRecord(LetCursor& cursor, CTileGraphics& graphics) {
    const uint32_t type = cursor.ReadU32();
    if (cursor.Failed())
        return;
    if (type == kLetRecordShadow)
        ReadBase(type, cursor, graphics);
    else if (type == kLetRecordSite)
        m_set.Load(cursor, graphics.m_texture, -1);
    else
        SkipLetRecord(cursor);
}

void CHarbourTile::Draw(int32_t x, int32_t y, uint32_t strip) {
    DrawStrip(*m_graphics, x, y, strip);
    if (HasFrames(m_set) && !IsTileLoopParked(m_loop) && !TileViewInFog())
        DrawSetFrame(m_set, m_loop.m_frame, x, y, strip);
}

void CHarbourTile::DrawMasked(int32_t x, int32_t y, uint32_t strip) {
    if (!m_graphics->m_fogMask)
        return;
    DrawStripMasked(*m_graphics, x, y, strip);
    if (HasFrames(m_set))
        DrawSetFrame(m_set, m_loop.m_frame, x, y, strip);
}

void CHarbourTile::Tick(int32_t x, int32_t y, uint32_t strip) {
    // As in the shipyard, the sound does not wait for frames or the animation option.
    RequestTileSound(x, y, GetCategory());
    if (!HasFrames(m_set))
        return;
    if (TileAnimationsOn())
        StepTileLoop(m_loop, m_set, x, y, strip, *m_graphics);
    else
        ParkTileLoop(m_loop, m_set, x, y, strip, *m_graphics);
}

// ---- islands ----

void CRiff::ReadParams(LetCursor& cursor, CTileGraphics& graphics) {
    uint32_t values[2] = {0, 0};
    ReadParamValues(cursor, values, 2);
    graphics.m_textureFlags = values[0];
    // A second value of 0x10005 gives tile id 5.
    m_companion = uint16_t(values[1] & 0xFFFF);
}

// ---- hospital ----

void CHospitalTile::Draw(int32_t x, int32_t y, uint32_t strip) {
    DrawTintedOverlayStrip(*this, *m_graphics, x, y, strip);
}

void CHospitalTile::DrawMasked(int32_t x, int32_t y, uint32_t strip) {
    const TileRect* r = m_graphics->GetStrip(strip);
    if (!r)
        return;
    // The constant colour belongs to the device, not to this tile: it is saved before the tint and
    // put back after either way of drawing, or the tint would stay on for later drawing. The
    // return above comes before any change and has nothing to restore.
    const uint32_t saved = dod_GetConstantColor();
    if (IsForeignOwnedTintCell())
        dod_SetConstantColor(kForeignBuildingTint);
    // When the overlay's drawing returns false, the plain masked strip is drawn instead, under the
    // same tint.
    if (!CBuildingOverlay::DrawMasked(*m_graphics, *r, m_graphics->StripScreenX(strip, x), y))
        DrawStripMasked(*m_graphics, x, y, strip);
    dod_SetConstantColor(saved);
}

void CHospitalTile::Tick(int32_t x, int32_t y, uint32_t strip) {
    // The picture is shared by all hospitals while the overlay's state lies in this object, so the
    // graphics are handed over at each call.
    CBuildingOverlay::Tick(x, y, strip, *m_graphics);
}

void CHospitalTile::SetOverlay(uint16_t done, uint16_t total, int32_t x, int32_t y, bool burning) {
    SetState(done, total, x, y, burning, *this, *m_graphics);
}

// The class name is needed, as the method here hides the overlay's one of the same name.
uint32_t CHospitalTile::GetBuiltHeight() const { return CBuildingOverlay::GetBuiltHeight(*m_graphics); }
