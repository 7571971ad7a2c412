/*
 * Runs fish that swim outside the cell lists, so each change of place or look must mark its own
 * dirty rectangle. Place picks a set and starts the fish invisible; Tick then moves and fades it,
 * and steers when the animator has changed the turn counter. Once its turns are used up or no way
 * is free the fade reverses, and when that runs out Tick returns false and the registry removes
 * the fish. The turn parameters lie in a table parallel to the kind's sets.
 */
#include "townview/creatures/Fish.h"

#include <algorithm>

#include "common/Random.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "townview/LightningView.h"
#include "townview/creatures/CreatureOps.h"
#include "townview/creatures/CreatureRegistry.h"
#include "townview/creatures/TownAnimal.h"

CFisch::Params CFisch::s_reading;

std::vector<CFisch::Params>& CFisch::Table() {
    static std::vector<Params> table;
    return table;
}

const CFisch::Params* CFisch::ParamsOf(uint32_t set) {
    return set < Table().size() ? &Table()[set] : nullptr;
}

void CFisch::UnloadKind() {
    Table().clear();
    KindTable().Clear();
}

bool CFisch::ReadParams(LetCursor& cursor, CreatureAnimSet&) {
    const uint32_t m = cursor.ReadU32();
    uint32_t values[2] = {};
    // The file gives a count and then that many values; the first two are kept and the rest read
    // past, so the cursor ends behind the block. Values 10, 4, 9 give base 10 and range 4.
    for (uint32_t i = 0; i < m && !cursor.Failed(); ++i) {
        const uint32_t v = cursor.ReadU32();
        if (i < 2)
            values[i] = v;
    }
    s_reading = {values[0], values[1]};
    return !cursor.Failed();
}

bool CFisch::LoadKindFile(const char* name) {
    const uint32_t before = KindTable().Count();
    s_reading = {};
    const bool ok = TCreatureKind::LoadKindFile(name);
    // The count, not ok, decides: a load that added no set must add no parameters either, or the
    // indices of the two tables would drift apart.
    if (KindTable().Count() > before) {
        Table().resize(KindTable().Count());
        Table().back() = s_reading;
    }
    return ok;
}

DodRect CFisch::Area() const {
    DodRect rect{};
    if (const CreatureAnimSet* set = GetSet())
        CreatureGetBoundingRect(*this, *set, &rect);
    return rect;
}

void CFisch::Place(int32_t x, int32_t y, uint8_t direction, uint16_t id, uint32_t parameter) {
    const uint32_t count = KindTable().Count();
    // The parameter is the set number plus one, 0 meaning a random set; 3 gives set 2.
    m_set = parameter != 0 ? parameter - 1 : (count > 0 ? uint32_t(g_UiRandom.Next()) % count : 0);
    m_turnsLeft = uint8_t(g_UiRandom.Next() % 3 + 3);
    m_walk.Init(20, true, false, false);
    m_x = x;
    m_y = y;
    m_direction = direction;
    m_id = id;
    m_frame = 0;
    m_fade = 0;
    m_fadingIn = 1;
    m_counter = 0;
    if (const CreatureAnimSet* set = GetSet()) {
        const uint8_t frame = m_animator.SetAction(*set, CStadttier::kWalk);
        if (frame != 255)
            m_frame = frame;
    }
    if (CLightningView* view = CreatureView())
        view->AddUnlinkedFigure(this);
    AddViewDirtyRect(Area());
}

void CFisch::OnRemove() {
    AddViewDirtyRect(Area());
    if (CLightningView* view = CreatureView())
        view->RemoveUnlinkedFigure(this);
}

void CFisch::MoveTo(int32_t x, int32_t y, uint8_t direction) {
    AddViewDirtyRect(Area());
    // Place takes 16.16 fixed point, this takes whole pixels; the unsigned shift keeps negative
    // positions well defined.
    m_x = int32_t(uint32_t(x) << 16);
    m_y = int32_t(uint32_t(y) << 16);
    m_direction = direction;
    AddViewDirtyRect(Area());
}

void CFisch::DrawSlice(uint8_t slice) {
    const CreatureAnimSet* set = GetSet();
    if (!set)
        return;
    // Alpha runs at half the fade and each colour channel at the whole: 128 gives 0x40808080, and
    // 255 gives 0x7FFFFFFF.
    dod_SetConstantColor(uint32_t(m_fade / 2) << 24 | uint32_t(m_fade) * 0x010101u);
    CreatureDrawOwnSlice(*this, *set, slice);
    dod_SetConstantColor(0xFFFFFFFFu);
}

bool CFisch::IsFree(uint8_t direction) const {
    const CLightningView* view = CreatureView();
    return view && m_walk.Probe(*view, MapX(), MapY(), direction, false, m_id);
}

void CFisch::Reload(const Params& p) {
    // Restarts the counter up to turnRange - 1 below turnBase: base 10 and range 4 give 7 to 10.
    // Range 0 skips the modulus and gives the base itself.
    const uint32_t turn = p.turnRange != 0 ? uint32_t(g_UiRandom.Next()) % p.turnRange : 0;
    m_counter = uint8_t(p.turnBase - turn);
}

bool CFisch::Tick() {
    const CLightningView* view = CreatureView();
    const CreatureAnimSet* set = GetSet();
    const Params* p = ParamsOf(m_set);
    if (!view || !set || !p)
        return false;
    const CCreatureRegistry* registry = CreatureRegistryOfView();
    const uint32_t ms = std::min<uint32_t>(registry ? registry->GetElapsed() : 0, 1000);
    // The fade: about one step per 8 ms.
    uint8_t fade = m_fade;
    uint32_t c = ms / 8;
    // The remainder of the division becomes a chance: 20 ms give 2 steps, and a third for 4 of the
    // 8 random values, so short frames still add up to the right pace.
    if (uint32_t(g_UiRandom.Next() & 7) < (ms & 7))
        ++c;
    if (c != 0) {
        if (!m_fadingIn) {
            if (fade < c)
                return false;
            fade = uint8_t(fade - c);
        } else if (fade != 255) {
            fade = uint8_t(std::min<uint32_t>(fade + c, 255));
        }
    }
    int32_t dx = 0, dy = 0;
    CStadttier::GroundStep(m_direction, CStadttier::SpeedUnits(ms, set->speed), &dx, &dy);
    const int32_t x = m_x + dx, y = m_y + dy;
    uint8_t direction = m_direction;
    const uint8_t oldCounter = m_counter;
    const uint8_t frame = m_animator.Step(*set, *this, &m_counter);
    if (m_counter != oldCounter) {
        if (!IsFree(direction)) {
            Reload(*p);
            bool found = false;
            for (uint32_t off : {32u, 64u, 96u, 128u}) {
                // The search widens to both sides until one is free, yet the fish turns just 32
                // toward it: from 0 with only 192 free it turns to 224. A fish already fading out
                // keeps its direction.
                const bool plus = IsFree(uint8_t(direction + off));
                const bool minus = IsFree(uint8_t(direction - off));
                if (!plus && !minus)
                    continue;
                found = true;
                if (m_fadingIn) {
                    if (!plus)
                        direction = uint8_t(direction - 32);
                    else if (!minus)
                        direction = uint8_t(direction + 32);
                    else
                        direction = uint8_t(direction + ((g_UiRandom.Next() & 1) ? 32 : -32));
                }
                break;
            }
            if (!found)
                m_fadingIn = 0;
        } else if (uint32_t(m_counter) > p->turnBase) {
            Reload(*p);
            // Place gave 3 to 5 turns; the last one starts the fade out instead of turning.
            if (m_turnsLeft-- == 1)
                m_fadingIn = 0;
            else if (m_counter & 1) {
                if (IsFree(uint8_t(direction - 32)))
                    direction = uint8_t(direction - 32);
                else if (IsFree(uint8_t(direction + 32)))
                    direction = uint8_t(direction + 32);
                else
                    m_fadingIn = 0;
            } else if (IsFree(uint8_t(direction + 32))) {
                direction = uint8_t(direction + 32);
            } else {
                m_fadingIn = 0;
            }
        }
    }
    if (x == m_x && y == m_y && frame == m_frame && direction == m_direction && fade == m_fade)
        return true;
    // Taken before the new state is stored, so that the joined rectangle covers the old picture as
    // well as the new.
    DodRect area = Area();
    m_x = x, m_y = y, m_frame = frame, m_direction = direction, m_fade = fade;
    const DodRect after = Area();
    area = {std::min(area.left, after.left), std::min(area.top, after.top), std::max(area.right, after.right),
            std::max(area.bottom, after.bottom)};
    if (uint32_t(MapX()) >= uint32_t(view->m_pixelWidth) || uint32_t(MapY()) >= uint32_t(view->m_pixelHeight))
        return false;
    AddViewDirtyRect(area);
    return true;
}
