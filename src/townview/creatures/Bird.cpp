/*
 * Flies a bird over the town map: Tick moves it, drives wing beats, glides and turns, and returns
 * false once it has left the map. Ground position and height are kept apart, so drawing and area
 * queries shift the bird by its height for one call, while the shadow uses the unshifted position.
 * Loading keeps a parameter table parallel to the kind table, and the set index chosen in Place
 * serves both.
 */
#include "townview/creatures/Bird.h"

#include <cmath>

#include "common/Random.h"
#include "townview/LightningView.h"
#include "townview/creatures/CreatureOps.h"
#include "townview/creatures/CreatureRegistry.h"

CBird::Params CBird::s_reading;

std::vector<CBird::Params>& CBird::Table() {
    static std::vector<Params> table;
    return table;
}

const CBird::Params* CBird::ParamsOf(uint32_t set) { return set < Table().size() ? &Table()[set] : nullptr; }

void CBird::UnloadKind() {
    Table().clear();
    KindTable().Clear();
}

bool CBird::ReadParams(LetCursor& cursor, CreatureAnimSet&) {
    const uint32_t m = cursor.ReadU32();
    uint32_t values[5] = {};
    for (uint32_t i = 0; i < m && !cursor.Failed(); ++i) {
        // Values past the fifth are read and dropped to move the cursor on; missing ones stay 0.
        const uint32_t v = cursor.ReadU32();
        if (i < 5)
            values[i] = v;
    }
    s_reading = {values[0], values[1], values[2], values[3], values[4]};
    return !cursor.Failed();
}

bool CBird::LoadKindFile(const char* name) {
    const uint32_t before = KindTable().Count();
    s_reading = {};
    const bool ok = TCreatureKind::LoadKindFile(name);
    // The parameters follow the kind table: one entry per set that stayed in it.
    if (KindTable().Count() > before) {
        Table().resize(KindTable().Count());
        Table().back() = s_reading;
    }
    return ok;
}

void CBird::Animator::OnActionEnd(const CreatureAnimSet&) {
    if (m_action == kGlideEnd)
        m_nextAction = kFlap;
}

void CBird::Place(int32_t x, int32_t y, uint8_t direction, uint16_t id, uint32_t parameter) {
    uint32_t set = 0;
    // A nonzero parameter fixes height and set: 0x00020050 gives height 80 and set 2. With 0 both
    // are drawn at random.
    if (parameter != 0) {
        m_height = uint8_t(parameter & 0xFF);
        set = (parameter >> 16) & 0xFF;
    } else {
        const uint32_t count = KindTable().Count();
        set = count > 0 ? uint32_t(g_UiRandom.Next()) % count : 0;
        const Params* p = ParamsOf(set);
        const uint32_t range = p ? p->heightRange : 0;
        // A range of 0 keeps the minimum height.
        const uint32_t extra = range != 0 ? uint32_t(g_UiRandom.Next()) % range : 0;
        m_height = uint8_t((p ? p->minHeight : 0) + extra);
    }
    m_set = set;
    m_x = x;
    m_y = y;
    m_direction = direction;
    m_id = id;
    m_frame = 0;
    m_counter = 0;
    if (const CreatureAnimSet* s = GetSet()) {
        const uint8_t frame = m_animator.SetAction(*s, kFlap);
        if (frame != 255)
            m_frame = frame;
        AllocSliceLinks(*s);
    }
}

// Height 50 shifts the bird 10 pixels left and 50 up. A raise must be paired with a lowering at
// the same m_height, or the ground position drifts.
void CBird::Raise(bool up) {
    const int32_t sign = up ? 1 : -1;
    m_x -= sign * int32_t(uint32_t(m_height / 5) << 16);
    m_y -= sign * int32_t(uint32_t(m_height) << 16);
}

DodRect CBird::RaisedArea() const {
    DodRect rect{};
    if (const CreatureAnimSet* set = GetSet()) {
        CBird& self = const_cast<CBird&>(*this);
        self.Raise(true);
        CreatureGetBoundingRect(*this, *set, &rect);
        self.Raise(false);
    }
    return rect;
}

void CBird::DrawSlice(uint8_t slice) {
    if (const CreatureAnimSet* set = GetSet()) {
        Raise(true);
        CreatureDrawOwnSlice(*this, *set, slice);
        Raise(false);
    }
}

void CBird::DrawShadow(uint8_t) {
    if (const CreatureAnimSet* set = GetSet())
        CreatureDrawShadowOnce(*this, *set);
}

void CBird::Invalidate() {
    const DodRect r = RaisedArea();
    if (r.right > r.left && r.bottom > r.top)
        AddViewDirtyRect(r);
}

void CBird::OnRemove() { Invalidate(); }

bool CBird::Tick() {
    const CreatureAnimSet* set = GetSet();
    const Params* p = ParamsOf(m_set);
    const CLightningView* view = CreatureView();
    if (!set || !p || !view)
        return false;
    // The flight: u = ms x S x 4096 / 625 units of 1/65536 pixel, the diagonals by the iso aspect.
    const CCreatureRegistry* registry = CreatureRegistryOfView();
    const uint32_t ms = registry ? registry->GetElapsed() : 0;
    // This equals ms x speed / 10000 pixels: 50 ms at speed 100 give 32768 units, half a pixel.
    const uint32_t d = uint32_t(ms * set->speed * 4096u) / 625u;
    const float k = g_IsoAspect;
    int32_t x = m_x, y = m_y;
    const int32_t dk = int32_t(float(d) * k);
    const int32_t e = int32_t(float(d) * k + (1.0f - k) / 2.0f);
    switch (m_direction) {
    case 0: y -= dk; break;
    case 128: y += dk; break;
    case 64: x += int32_t(d); break;
    case 192: x -= int32_t(d); break;
    case 32: x += e, y -= e; break;
    case 96: x += e, y += e; break;
    case 160: x -= e, y += e; break;
    case 224: x -= e, y -= e; break;
    default: break;
    }
    // The wing beats; a counter run out makes it glide or turn.
    const uint8_t oldCounter = m_counter;
    uint8_t frame = m_animator.Step(*set, *this, &m_counter);
    uint8_t direction = m_direction;
    if (m_counter != oldCounter && uint32_t(m_counter) > p->turnBase) {
        const uint32_t turn = p->turnRange != 0 ? uint32_t(g_UiRandom.Next()) % p->turnRange : 0;
        // The reload lies between turnBase - turnRange + 1 and turnBase: 40 and 10 give 31 to 40.
        m_counter = uint8_t(p->turnBase - turn);
        if (m_animator.m_action == kGlideHeld) {
            m_animator.SetNextAction(kGlideEnd);
        } else if (m_animator.m_action == kFlap) {
            if (p->glideFrames < set->FrameCount(m_direction) && (g_UiRandom.Next() & 1))
                m_animator.SetNextAction(kGlideStart);
            else
                direction = uint8_t(direction + ((m_counter & 1) ? -32 : 32));
        }
    }
    if (x == m_x && y == m_y && frame == m_frame && direction == m_direction)
        return true;
    // Taken before the fields change, so that the old picture's place is repainted as well as the
    // new one.
    const DodRect before = RaisedArea();
    m_x = x, m_y = y, m_frame = frame, m_direction = direction;
    const DodRect after = RaisedArea();
    AddViewDirtyRect(before);
    AddViewDirtyRect(after);
    // Off the map: past its right edge by a fifth of the height, its bottom by the height; at
    // once at the left and the top (negative positions compare as beyond).
    const uint32_t limitX = uint32_t(view->m_pixelWidth) + m_height / 5;
    const uint32_t limitY = uint32_t(view->m_pixelHeight) + m_height;
    return !(uint32_t(MapX()) > limitX || uint32_t(MapY()) > limitY);
}
