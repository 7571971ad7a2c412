/*
 * The choosing players keep one flag byte, with the current set's index in its low 6 bits beside
 * the hidden and idle bits, so storing a bare index makes a set visible and running. An idle
 * player first picks a set and starts it; the same call goes on to CAnimState::Step, which moves
 * the frame by the clock and marks it dirty. A set's end makes the player idle again, in the
 * repeat player after the last play. The pass cell is shared state: SetTilePassCell has to run
 * before the owner questions are asked.
 */
#include "townview/AnimState.h"

#include "common/FrameClock.h"
#include "common/Indexes.h"
#include "common/Random.h"
#include "townview/LightningView.h"
#include "townview/TileGraphics.h"
#include "world/World.h"

namespace {

uint32_t g_passColumn = 0;
uint32_t g_passRow = 0;

// A frame time of 0 would divide by nothing: it counts as 1 ms.
uint32_t FrameTime(const CSpriteFrameSet& set) {
    const uint32_t t = set.GetParam(0);
    return t > 0 ? t : 1;
}

// The one-in-n start chance; 0 is taken as 1.
uint32_t StartChance(const CSpriteFrameSet& set) {
    const uint32_t n = set.GetParam(3);
    return n > 0 ? n : 1;
}

uint32_t Rand() { return static_cast<uint32_t>(g_UiRandom.Next()); }

// An index read from a set's parameters, kept inside the list.
uint8_t SetIndex(uint32_t value, size_t count) {
    // An index above 63 would spill into the hidden and idle bits, so it falls back to set 0 like
    // one past the end: with 3 sets, 2 stays 2 and 5 becomes 0.
    return static_cast<uint8_t>(value < count && value <= kAnimSetMask ? value : 0);
}

uint8_t ListSize(const FrameSetList& sets) {
    // Sets past the 64th do not fit the 6-bit index and are never picked at random. An empty list
    // gives 0, which must not become a divisor; the Step methods return before that.
    return static_cast<uint8_t>(sets.size() > kAnimSetMask ? kAnimSetMask + 1 : sets.size());
}

// A random set whose group (parameter 5) is the given one; false when none is.
bool PickInGroup(const FrameSetList& sets, uint32_t group, uint8_t* index) {
    const uint8_t count = ListSize(sets);
    uint32_t matching = 0;
    for (uint8_t i = 0; i < count; ++i)
        matching += sets[i]->GetParam(5) == group ? 1 : 0;
    if (matching == 0)
        return false;
    // pick counts down only on sets of the group. With groups 1, 2, 2 and group 2 wanted, matching
    // is 2, and a pick of 1 passes over set 1 and takes set 2.
    uint32_t pick = Rand() % matching;
    for (uint8_t i = 0; i < count; ++i)
        if (sets[i]->GetParam(5) == group && pick-- == 0) {
            *index = i;
            return true;
        }
    return false;
}

// The idle wait of the choosing players: while it lasts, or with chance (n - 1) in n when it
// ends, the player stays idle (a frame left standing is marked once and hidden); else a set
// is chosen and started. True when a set started.
template <class Player, class Choose>
bool IdleStep(Player& p, const FrameSetList& sets, int32_t x, int32_t y, uint32_t strip,
              const CTileGraphics& g, Choose&& choose) {
    const uint32_t now = FrameClock::Now();
    if (now < p.m_state.m_nextTime)
        return false;
    const CSpriteFrameSet& current = *sets[SetIndex(p.CurrentSet(), sets.size())];
    uint8_t next = 0;
    // choose runs only when the draw hits; a choice that finds no set counts as a miss.
    if (Rand() % StartChance(current) != 0 || !choose(&next)) {
        // An ended set's last frame stands until the first miss after its idle time. The flag then
        // keeps later misses from marking it again.
        if (!(p.m_flags & kAnimHidden)) {
            p.m_state.DrawStill(current, x, y, strip, g);
            p.m_flags |= kAnimHidden;
        }
        p.m_state.m_nextTime = now + current.GetParam(2);
        return false;
    }
    p.m_flags = next;
    p.m_state.Start(*sets[next]);
    return true;
}

}  // namespace

// ---- the running step ----

void CAnimState::Reset() {
    m_nextTime = 0;
    m_frame = 0;
    m_mode = kAnimIdle;
}

void CAnimState::DrawStill(const CSpriteFrameSet& set, int32_t x, int32_t y, uint32_t strip,
                           const CTileGraphics& graphics) {
    InvalidateTileFrame(x, y, strip, set, graphics, m_frame);
}

void CAnimState::Start(const CSpriteFrameSet& set) {
    m_frame = 0;
    // Frame 0 gets its whole time from here, as Step marks a started set without looking at the
    // clock.
    m_nextTime = FrameClock::Now() + FrameTime(set);
    m_mode = kAnimStarted;
}

uint8_t CAnimState::Step(const CSpriteFrameSet& set, int32_t x, int32_t y, uint32_t strip,
                         const CTileGraphics& graphics) {
    const uint32_t count = set.GetFrameCount();
    if (count == 0)
        return kAnimIdle;
    if (m_mode == kAnimStarted) {
        m_mode = kAnimStepped;
        InvalidateTileFrame(x, y, strip, set, graphics, m_frame);
        return m_mode;
    }
    const uint32_t now = FrameClock::Now();
    if (now < m_nextTime) {
        m_mode &= kAnimBackwards;
        return m_mode;
    }
    const uint32_t t = FrameTime(set);
    // Frames missed between ticks are skipped. With 100 ms a frame, due at 1000 and called at
    // 1250, n is 250 / 100 + 1 = 3; the next frame is due at 1350, so the odd 50 ms are dropped.
    const uint32_t n = (now - m_nextTime) / t + 1;
    m_nextTime = now + t;
    if (!(m_mode & kAnimBackwards)) {
        // The sum is taken in 64 bits so that a long pause cannot wrap it below count. The end
        // comes one step after the last frame is reached: 4 frames with play back give 0 1 2 3 3 2
        // 1 0 0 in single steps, the last in the ended mode.
        if (uint64_t(m_frame) + n < count) {
            m_frame = static_cast<uint8_t>(m_frame + n);
            m_mode = kAnimStepped;
        } else {
            m_frame = static_cast<uint8_t>(count - 1);
            m_mode = set.GetParam(1) ? uint8_t(kAnimBackwards | kAnimStepped) : kAnimEnded;
        }
    } else if (int64_t(m_frame) - int64_t(n) < 0) {
        m_frame = 0;
        m_mode = kAnimEnded;
    } else {
        m_frame = static_cast<uint8_t>(m_frame - n);
        m_mode = kAnimBackwards | kAnimStepped;
    }
    InvalidateTileFrame(x, y, strip, set, graphics, m_frame);
    return m_mode;
}

// ---- the loop ----

void CAnimStateLoop::Reset() {
    m_state.Reset();
    m_flags = kAnimIdleFlag | kAnimHidden;
}

void CAnimStateLoop::DrawStill(const FrameSetList& sets, int32_t x, int32_t y, uint32_t strip,
                               const CTileGraphics& graphics) {
    if (!sets.empty())
        m_state.DrawStill(*sets[SetIndex(CurrentSet(), sets.size())], x, y, strip, graphics);
    // The idle bit abandons the running set: the next Step starts a set at frame 0 and does not
    // resume this frame.
    m_flags |= kAnimHidden | kAnimIdleFlag;
}

uint8_t CAnimStateLoop::Step(const FrameSetList& sets, int32_t x, int32_t y, uint32_t strip,
                             const CTileGraphics& graphics) {
    if (sets.empty())
        return kAnimIdle;
    if (m_flags & kAnimIdleFlag) {
        const CSpriteFrameSet& ended = *sets[SetIndex(CurrentSet(), sets.size())];
        // No wait lies between sets: the step after the end starts the one parameter 2 names. With
        // parameter 3 = 5, one time in five a random set, perhaps the same, replaces it.
        uint8_t next = SetIndex(ended.GetParam(2), sets.size());
        const uint32_t n = ended.GetParam(3);
        if (n > 0 && Rand() % n == 0)
            next = static_cast<uint8_t>(Rand() % ListSize(sets));
        m_flags = next;
        m_state.Start(*sets[next]);
    }
    const uint8_t mode = m_state.Step(*sets[CurrentSet()], x, y, strip, graphics);
    if (mode == kAnimEnded)
        m_flags |= kAnimIdleFlag;
    return mode;
}

// ---- random ----

void CAnimStateRandom::Reset() {
    m_state.Reset();
    m_flags = kAnimIdleFlag | kAnimHidden;
}

void CAnimStateRandom::DrawStill(const FrameSetList& sets, int32_t x, int32_t y, uint32_t strip,
                                 const CTileGraphics& graphics) {
    if (!sets.empty())
        m_state.DrawStill(*sets[SetIndex(CurrentSet(), sets.size())], x, y, strip, graphics);
    m_flags |= kAnimHidden | kAnimIdleFlag;
}

uint8_t CAnimStateRandom::Step(const FrameSetList& sets, int32_t x, int32_t y, uint32_t strip,
                               const CTileGraphics& graphics) {
    if (sets.empty())
        return kAnimIdle;
    if ((m_flags & kAnimIdleFlag) && !IdleStep(*this, sets, x, y, strip, graphics, [&](uint8_t* next) {
            *next = static_cast<uint8_t>(Rand() % ListSize(sets));
            return true;
        }))
        return kAnimIdle;
    const CSpriteFrameSet& set = *sets[CurrentSet()];
    const uint8_t mode = m_state.Step(set, x, y, strip, graphics);
    if (mode == kAnimEnded) {
        m_flags |= kAnimIdleFlag;
        // While a set runs, this field is the next frame's due time; while idle, it is the time of
        // the next start draw. It is set after m_state.Step, which writes it too.
        m_state.m_nextTime = FrameClock::Now() + set.GetParam(4);
    }
    return mode;
}

// ---- group ----

void CAnimStateGroup::Reset() {
    m_state.Reset();
    m_flags = kAnimIdleFlag | kAnimHidden;
    // The first set comes from group 0; if no set is in that group, the player stays idle and
    // hidden.
    m_nextGroup = 0;
}

void CAnimStateGroup::DrawStill(const FrameSetList& sets, int32_t x, int32_t y, uint32_t strip,
                                const CTileGraphics& graphics) {
    if (!sets.empty())
        m_state.DrawStill(*sets[SetIndex(CurrentSet(), sets.size())], x, y, strip, graphics);
    m_flags |= kAnimHidden | kAnimIdleFlag;
}

uint8_t CAnimStateGroup::Step(const FrameSetList& sets, int32_t x, int32_t y, uint32_t strip,
                              const CTileGraphics& graphics) {
    if (sets.empty())
        return kAnimIdle;
    if ((m_flags & kAnimIdleFlag) && !IdleStep(*this, sets, x, y, strip, graphics, [&](uint8_t* next) {
            return PickInGroup(sets, m_nextGroup, next);
        }))
        return kAnimIdle;
    const CSpriteFrameSet& set = *sets[CurrentSet()];
    const uint8_t mode = m_state.Step(set, x, y, strip, graphics);
    if (mode == kAnimEnded) {
        m_flags |= kAnimIdleFlag;
        m_nextGroup = static_cast<uint8_t>(set.GetParam(6));
        m_state.m_nextTime = FrameClock::Now() + set.GetParam(4);
    }
    return mode;
}

// ---- repeat ----

void CAnimStateRepeat::Reset() {
    m_state.Reset();
    m_flags = kAnimIdleFlag | kAnimHidden;
    m_nextGroup = 0;
    m_repeat = 1;
}

void CAnimStateRepeat::DrawStill(const FrameSetList& sets, int32_t x, int32_t y, uint32_t strip,
                                 const CTileGraphics& graphics) {
    if (!sets.empty())
        m_state.DrawStill(*sets[SetIndex(CurrentSet(), sets.size())], x, y, strip, graphics);
    m_flags |= kAnimHidden | kAnimIdleFlag;
}

uint8_t CAnimStateRepeat::Step(const FrameSetList& sets, int32_t x, int32_t y, uint32_t strip,
                               const CTileGraphics& graphics) {
    if (sets.empty())
        return kAnimIdle;
    if (m_flags & kAnimIdleFlag) {
        if (!IdleStep(*this, sets, x, y, strip, graphics,
                      [&](uint8_t* next) { return PickInGroup(sets, m_nextGroup, next); }))
            return kAnimIdle;
        const CSpriteFrameSet& started = *sets[CurrentSet()];
        const uint32_t range = started.GetParam(8);
        // Drawn once per start: base 2 and range 3 give 2, 3 or 4 plays. The test for 0 avoids a
        // remainder by 0.
        m_repeat = static_cast<uint8_t>(started.GetParam(7) + (range ? Rand() % range : 0));
    }
    const CSpriteFrameSet& set = *sets[CurrentSet()];
    const uint8_t mode = m_state.Step(set, x, y, strip, graphics);
    if (mode == kAnimEnded) {
        // The count is compared before it goes down: with 3 plays the ends see 3, 2 and 1, and
        // only the 1 leads to idling.
        const uint8_t was = m_repeat--;
        if (was == 1) {
            m_flags |= kAnimIdleFlag;
            m_nextGroup = static_cast<uint8_t>(set.GetParam(6));
            m_state.m_nextTime = FrameClock::Now() + set.GetParam(4);
        } else {
            // A replay has no wait and no new choice, yet the caller still gets the ended mode for
            // each play.
            m_state.Start(set);
        }
    }
    return mode;
}

// ---- the owner's work ----

void SetTilePassCell(uint32_t column, uint32_t row) {
    g_passColumn = column;
    g_passRow = row;
}

void GetTilePassCell(uint32_t* column, uint32_t* row) {
    *column = g_passColumn;
    *row = g_passRow;
}

bool IsTileOwnerWorking(uint32_t type) {
    // The limit keeps the shift below 32; type 3 tests bit 3 of the owner's mask for the shown
    // town. A missing view, cell, town or trader gives false.
    if (!g_TownView || type >= 32)
        return false;
    const TownCell* cell = g_TownView->CellAt(g_passColumn, g_passRow, kFigureLayer);
    const int town = g_TownView->ShownTown();
    if (!cell || town < 0 || town >= kTownCount)
        return false;
    const CTrader* owner = g_World.FindTrader(cell->overdraw);
    return owner && ((owner->m_idleMasks[town] >> type) & 1u);
}

uint32_t TilePassOwner() {
    const TownCell* cell = g_TownView ? g_TownView->CellAt(g_passColumn, g_passRow, kFigureLayer) : nullptr;
    return cell ? cell->overdraw : 0xFF;
}
