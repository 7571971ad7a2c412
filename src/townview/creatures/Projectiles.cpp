/*
 * Flies shots, splinters and cannon balls over the town view. The stored position of a figure is
 * its point on the ground, and m_lift holds the height in pixels at which its picture appears
 * above it. Place works out the flight of a shot or splinter, and Tick advances it along a
 * parabola until it lands, returning false to end the figure. The cannon ball has no flight of its
 * own here and goes where SetPosition puts it. Moves go through MoveLifted, so that the redrawn
 * area fits both the old and the new height.
 */
#include "townview/creatures/Projectiles.h"

#include <algorithm>
#include <cmath>

#include "common/Random.h"
#include "townview/creatures/CreatureOps.h"

namespace {

constexpr uint32_t kEffectType = 18;
constexpr uint32_t kSoundSplash = 60050;
constexpr uint32_t kSoundImpact = 61080;
constexpr uint32_t kSplinterSplash = 2;
constexpr uint32_t kSplinterDust = 0x80020;

bool IsWater(uint16_t ground) { return ground == 14 || ground == 19; }

void PlayFromList(ISoldierWorld& world, int32_t x, int32_t y, uint32_t list) {
    // The list number is also the number of its first sound, so the pick is list + 0 to list + n -
    // 1. An empty list plays nothing and avoids a modulo by 0.
    const uint32_t n = world.SoundListSize(list);
    if (n > 0)
        world.PlaySoundAt(x, y, list + static_cast<uint32_t>(g_UiRandom.Next()) % n);
}

// 256 direction steps make a full turn and the result is 16.16: direction 64 gives 65536,
// direction 32 gives 46341.
int32_t Sine16(uint8_t direction) {
    return static_cast<int32_t>(
        std::lround(std::sin(direction * 2.0 * 3.14159265358979323846 / 256.0) * 65536.0));
}

// The frame (and shadow) records of the shared set grown for a lift while a move links and
// invalidates; put back afterwards.
class LiftScope {
public:
    // The records belong to the set that all its figures share, so a change must not outlive one
    // link or unlink call. With lift 50, dy falls by 50 and height grows by 50, which keeps their
    // sum, while width and the shadow's dx grow by 10. A negative lift does not shrink the size.
    LiftScope(const CreatureAnimSet& set, const CCreature& figure, int32_t lift)
        : m_frame(const_cast<CreatureFrame*>(set.Frame(figure.m_direction, figure.m_frame))),
          m_shadow(const_cast<CreatureFrame*>(set.Shadow(figure.m_direction, figure.m_frame))) {
        if (m_frame) {
            m_savedFrame = *m_frame;
            m_frame->dy = static_cast<int16_t>(m_frame->dy - lift);
            m_frame->height += static_cast<uint32_t>(std::max(lift, 0));
            m_frame->width += static_cast<uint32_t>(std::max(lift, 0) / 5);
        }
        if (m_shadow) {
            m_savedShadow = *m_shadow;
            m_shadow->dx = static_cast<int16_t>(m_shadow->dx + lift / 5);
        }
    }
    ~LiftScope() {
        if (m_frame)
            *m_frame = m_savedFrame;
        if (m_shadow)
            *m_shadow = m_savedShadow;
    }
    LiftScope(const LiftScope&) = delete;
    LiftScope& operator=(const LiftScope&) = delete;

private:
    CreatureFrame* m_frame;
    CreatureFrame* m_shadow;
    CreatureFrame m_savedFrame;
    CreatureFrame m_savedShadow;
};

// The k-th set with the value replaces the choice with chance 1 / k; 0 when none has it.
template <size_t N>
uint32_t ChooseByFirstValue(const ParamRecords<N>& table, uint32_t count, uint32_t value) {
    uint32_t chosen = 0;
    uint32_t matches = 0;
    // The counter rises only on a match, since the value is compared first. This makes all matches
    // equally likely: of three, the last wins with 1/3, and the second with 1/2 * 2/3 = 1/3.
    for (uint32_t i = 0; i < count && i < table.size(); ++i)
        if (table[i][0] == value && uint32_t(g_UiRandom.Next()) % ++matches == 0)
            chosen = i;
    return chosen;
}

template <size_t N> bool ReadParamRecord(LetCursor& cursor, ParamRecords<N>& table, uint32_t index) {
    const uint32_t n = cursor.ReadU32();
    if (cursor.Failed() || !cursor.Fits(n, 4))
        return false;
    std::array<uint32_t, N> record{};
    for (uint32_t k = 0; k < n; ++k) {
        const uint32_t value = cursor.ReadU32();
        // Surplus values are read and dropped, so that the cursor ends behind the block. Values
        // the file does not give stay 0.
        if (k < N)
            record[k] = value;
    }
    if (cursor.Failed())
        return false;
    if (table.size() <= index)
        table.resize(index + 1);
    table[index] = record;
    return true;
}

}  // namespace

uint32_t RandomInRange(uint32_t range) {
    // The result is 0 to range - 1; a range of 0 gives 0 instead of dividing by it.
    return range == 0 ? 0 : static_cast<uint32_t>(g_UiRandom.Next()) % range;
}

uint32_t IntSqrt(uint64_t value) {
    uint64_t root = static_cast<uint64_t>(std::sqrt(static_cast<double>(value)));
    // The double can round a large value to the wrong side of a whole root, so both loops correct
    // it to the rounded-down root: 99 gives 9, 100 gives 10.
    while (root * root > value)
        --root;
    while ((root + 1) * (root + 1) <= value)
        ++root;
    return static_cast<uint32_t>(root);
}

// --- lifted figures ---

template <class Kind, uint32_t TypeId> void TLiftedKind<Kind, TypeId>::LiftedBeginMove(DodRect* rect) {
    if (const CreatureAnimSet* set = this->GetSet()) {
        LiftScope lift(*set, *this, m_lift);
        CreatureBeginMove(*this, *set, rect);
    }
}

template <class Kind, uint32_t TypeId> void TLiftedKind<Kind, TypeId>::LiftedEndMove(const DodRect* rect) {
    if (const CreatureAnimSet* set = this->GetSet()) {
        LiftScope lift(*set, *this, m_lift);
        CreatureEndMove(*this, *set, rect);
    }
}

template <class Kind, uint32_t TypeId>
void TLiftedKind<Kind, TypeId>::MoveLifted(int32_t x, int32_t y, uint8_t direction, uint8_t frame,
                                           int32_t lift) {
    DodRect old{};
    // The old rectangle has to be taken while position, frame and lift still hold their old
    // values, and the new one after all of them are set. Otherwise the grown records would not
    // match the picture on the screen and parts of it could remain.
    LiftedBeginMove(&old);
    this->m_x = x;
    this->m_y = y;
    this->m_direction = direction;
    this->m_frame = frame;
    m_lift = lift;
    LiftedEndMove(&old);
}

template <class Kind, uint32_t TypeId> void TLiftedKind<Kind, TypeId>::DrawSlice(uint8_t slice) {
    if (const CreatureAnimSet* set = this->GetSet()) {
        const int32_t y = this->m_y;
        // The position is shifted for this one draw and put back before the next figure of the
        // slice is drawn. That next call stands outside the test, so a figure without a set does
        // not cut off those behind it.
        this->m_y -= m_lift * 65536;
        CreatureDrawOwnSlice(*this, *set, slice);
        this->m_y = y;
    }
    CreatureDrawNextSlice(*this, slice);
}

template <class Kind, uint32_t TypeId> void TLiftedKind<Kind, TypeId>::DrawShadow(uint8_t slice) {
    if (const CreatureAnimSet* set = this->GetSet()) {
        const int32_t x = this->m_x;
        // The shadow stays on the ground and slides sideways by a fifth of the height: lift 50
        // moves it 10 pixels to the right.
        this->m_x += (m_lift / 5) * 65536;
        CreatureDrawShadowOnce(*this, *set);
        this->m_x = x;
    }
    CreatureDrawNextShadow(*this, slice);
}

// The member bodies are in this source file, so each kind built on the template has to be
// instantiated here or it will not link.
template class TLiftedKind<CSchuss, 23>;
template class TLiftedKind<CSplinter, 19>;
template class TLiftedKind<CCannonBall, 14>;

// --- the shot ---

void CSchuss::UnloadKind() {
    TLiftedKind::UnloadKind();
    ParamTable().clear();
}

bool CSchuss::LoadKindFile(const char* name) {
    const bool ok = TLiftedKind::LoadKindFile(name);
    // Every set gets a record, filled with zeros where the file gave none.
    ParamTable().resize(KindTable().Count());
    return ok;
}

bool CSchuss::ReadParams(LetCursor& cursor, CreatureAnimSet&) {
    // The parameters belong to the set added last, which is the one being loaded.
    return ReadParamRecord(cursor, ParamTable(), KindTable().Count() ? KindTable().Count() - 1 : 0);
}

void CSchuss::Place(int32_t x, int32_t y, uint8_t direction, uint16_t id, uint32_t parameter) {
    // For a shot the direction argument carries the kind of shot, which picks the set by its first
    // parameter. The real direction is worked out below from start and target.
    m_shotKind = direction;
    m_set = ChooseByFirstValue(ParamTable(), KindTable().Count(), direction);
    m_id = id;
    m_x = x;
    m_y = y;
    ISoldierWorld& world = SoldierWorldOf(m_fields.town);
    m_startX = static_cast<uint16_t>(MapX());
    m_startY = static_cast<uint16_t>(MapY());
    int32_t ex = 0;
    int32_t ey = 0;
    // The parameter packs target column, target row, start height and end height from the top byte
    // down: 0x0A140F05 is cell 10, 20 with heights 15 and 5.
    world.CellToMap(int32_t(parameter >> 24), int32_t((parameter >> 16) & 0xFF), ex, ey);
    m_endX = static_cast<uint16_t>(ex);
    m_endY = static_cast<uint16_t>(ey);
    const int32_t dx = int32_t(m_endX) - int32_t(m_startX);
    // The view shortens vertical distances, so they are stretched back to ground length: 22 map
    // pixels down count as 34.
    const int32_t dy = (int32_t(m_endY) - int32_t(m_startY)) * 34 / 22;
    // The length is at least 1 because Tick divides by it, also when start and target are the same
    // point.
    m_length = static_cast<uint16_t>(
        std::clamp<uint32_t>(IntSqrt(uint64_t(int64_t(dx) * dx + int64_t(dy) * dy)), 1, 0xFFFF));
    m_progress = 0;
    m_startHeight = static_cast<uint8_t>(parameter >> 8);
    m_endHeight = static_cast<uint8_t>(parameter);
    const std::array<uint32_t, 3> params =
        m_set < ParamTable().size() ? ParamTable()[m_set] : std::array<uint32_t, 3>{};
    m_arc = static_cast<uint8_t>(params[1] + RandomInRange(params[2]));
    // Longer shots fly higher: a rolled arc of 40 over 400 pixels becomes 20 * 40 / 32 = 25.
    m_arc = static_cast<uint8_t>((IntSqrt(m_length) * m_arc) >> 5);
    m_height = 0;
    m_lift = 0;
    const int64_t ax = std::abs(int64_t(dx));
    const int64_t ay = std::abs(int64_t(dy));
    // Chooses one of eight directions. If one distance is less than 5/12 of the other, the shot
    // counts as straight: dx 10, dy 30 gives 120 < 150 and direction 128. With dx 20, dy 30
    // neither test holds, and the shot goes diagonally at 96.
    if (ax * 12 < ay * 5)
        m_direction = dy > 0 ? 128 : 0;
    else if (ay * 12 < ax * 5)
        m_direction = m_startX < m_endX ? 64 : 192;
    else if (dy < 1)
        m_direction = dx > 0 ? 32 : 224;
    else
        m_direction = dx > 0 ? 96 : 160;
    m_frame = 0;
    const CreatureAnimSet* set = GetSet();
    if (!set)
        return;
    CCreatureAnimator animator;
    const uint8_t start = animator.SetAction(*set, 0);
    m_frame = start == kNoPhase ? 0 : start;
    AllocSliceLinks(*set);
    LiftedEndMove(nullptr);
}

bool CSchuss::Tick() {
    const CreatureAnimSet* set = GetSet();
    if (!set)
        return false;
    ISoldierWorld& world = SoldierWorldOf(m_fields.town);
    // The step is in 16.16 pixels, and speed counts tenths of a pixel per second: speed 1000 over
    // 100 ms gives 655360, which is 10 pixels.
    const uint64_t step = uint64_t(world.Elapsed()) * set->speed * 4096 / 625;
    m_progress =
        static_cast<uint32_t>(std::min<uint64_t>(uint64_t(m_progress) + step, uint64_t(m_length) << 16));
    const int32_t t = int32_t(m_progress >> 16);
    // The point is interpolated from the start every time, so rounding errors do not add up and
    // the shot ends exactly on its target.
    const int32_t x = int32_t(m_startX) + (int32_t(m_endX) - int32_t(m_startX)) * t / m_length;
    const int32_t y = int32_t(m_startY) + (int32_t(m_endY) - int32_t(m_startY)) * t / m_length;
    // k runs from 0 to 256 over the flight. The arc term is 0 at both ends and the full arc at k
    // 128; with arc 40, k 64 gives 40 - 10 = 30.
    const int32_t k = int32_t(m_progress / (uint32_t(m_length) * 256));
    const int32_t arcTerm = m_arc - ((m_arc * (k - 128) * (k - 128)) >> 14);
    const uint8_t height =
        static_cast<uint8_t>(m_startHeight + (m_endHeight - m_startHeight) * t / m_length + arcTerm);
    uint8_t frame = 0;
    // Sets with several frames show 0 while rising, 1 when level and 2 while falling. The maximum
    // with the current frame keeps the picture from going back, for instance when the height stays
    // equal for one tick of the descent.
    if (set->directions.empty() || set->directions[0].frames.size() > 1) {
        frame = height > m_height ? 0 : height == m_height ? 1 : 2;
        frame = std::max(frame, m_frame);
    }
    // The landing comes first: a shot whose start is its target changes nothing on the way.
    if (t >= m_length) {
        const SoldierCell cell = world.MapToCell(x, y);
        if (!world.InGrid(cell.x, cell.y))
            return false;
        // Only the stone shot leaves a sound and an effect, chosen by water or land. Every shot
        // that ends inside the grid goes on to claim a target near its end point.
        if (m_shotKind == kShotStone) {
            if (IsWater(world.Ground(cell.x, cell.y))) {
                PlayFromList(world, x, y, kSoundSplash);
                world.AddCreature(x * 65536, y * 65536, kEffectType, 0, 32);
            } else {
                PlayFromList(world, x, y, kSoundImpact);
                world.AddCreature(x * 65536, y * 65536, kEffectType, (uint32_t(m_endHeight) << 16) + 0x20,
                                  32);
            }
        }
        world.ClaimTargetNear(m_endX, m_endY);
        return false;
    }
    // A slow shot may not reach the next whole pixel in one tick; the progress is kept, and
    // nothing is redrawn.
    if (x == MapX() && y == MapY() && frame == m_frame && height == m_height)
        return true;
    m_height = height;
    MoveLifted(x * 65536, y * 65536, m_direction, frame, height);
    m_fields.x = static_cast<int16_t>(x);
    m_fields.y = static_cast<int16_t>(y);
    return true;
}

// --- the splinter ---

void CSplinter::UnloadKind() {
    TLiftedKind::UnloadKind();
    ParamTable().clear();
}

bool CSplinter::LoadKindFile(const char* name) {
    const bool ok = TLiftedKind::LoadKindFile(name);
    ParamTable().resize(KindTable().Count());
    return ok;
}

bool CSplinter::ReadParams(LetCursor& cursor, CreatureAnimSet&) {
    return ReadParamRecord(cursor, ParamTable(), KindTable().Count() ? KindTable().Count() - 1 : 0);
}

void CSplinter::Place(int32_t x, int32_t y, uint8_t direction, uint16_t id, uint32_t parameter) {
    const ISoldierWorld& world = SoldierWorldOf(0);
    const uint32_t count = KindTable().Count();
    // A parameter other than 0 fixes the arc in its low byte and the set in bits 16 to 23: 0x20030
    // is arc 48 with set 2. With 0 both are chosen here, and the arc has to wait until the set is
    // known, since its range comes from that set.
    if (parameter != 0) {
        m_arc = static_cast<uint8_t>(parameter);
        m_set = (parameter >> 16) & 0xFF;
    } else {
        m_set = world.AmbientFigures() && count > 0 ? uint32_t(g_UiRandom.Next()) % count : 0;
    }
    // A set beyond the table flies with set 0's values.
    if (m_set >= count)
        m_set = 0;
    const std::array<uint32_t, 4> params =
        m_set < ParamTable().size() ? ParamTable()[m_set] : std::array<uint32_t, 4>{};
    if (parameter == 0)
        m_arc = static_cast<uint8_t>(params[0] + RandomInRange(params[1]));
    // A flight of 0 pixels would end before it started: at least one.
    m_length = std::max<uint8_t>(static_cast<uint8_t>(params[2] + RandomInRange(params[3])), 1);
    m_progress = 0;
    m_height = 0;
    m_lift = 0;
    m_x = x;
    m_y = y;
    m_direction = direction;
    m_id = id;
    m_frame = 0;
    const CreatureAnimSet* set = GetSet();
    if (!set)
        return;
    const uint8_t start = m_animator.SetAction(*set, 0);
    m_frame = start == kNoPhase ? 0 : start;
    AllocSliceLinks(*set);
    LiftedEndMove(nullptr);
}

bool CSplinter::Tick() {
    const CreatureAnimSet* set = GetSet();
    if (!set)
        return false;
    ISoldierWorld& world = SoldierWorldOf(0);
    // Same unit as the shot's step: 16.16 pixels for the elapsed time.
    const int64_t d = int64_t(uint64_t(world.Elapsed()) * set->speed * 4096 / 625);
    // Unlike the shot, the splinter has no target and adds each step to its position. Direction 64
    // moves it to the right and direction 0 up the map, with the vertical part shortened by 22/34:
    // a step of 10 pixels up becomes about 6.5.
    const int64_t sine = Sine16(m_direction);
    const int64_t cosine = Sine16(static_cast<uint8_t>(m_direction + 64));
    const int32_t x = static_cast<int32_t>(m_x + ((sine * (d >> 8)) >> 8));
    const int32_t y = static_cast<int32_t>(m_y + (-((cosine * (d >> 8)) >> 8)) * 22 / 34);
    // Capping the progress at the full length is what lets the landing test below compare for
    // equality.
    m_progress = static_cast<uint32_t>(
        std::min<uint64_t>(uint64_t(m_progress) + uint64_t(d), uint64_t(m_length) << 16));
    const uint8_t frame = m_animator.Step(*set, *this, nullptr);
    const int32_t k = int32_t(m_progress / (uint32_t(m_length) * 256));
    // The same parabola as the shot's, but starting and ending at height 0.
    const uint8_t height = static_cast<uint8_t>(m_arc - (((k - 128) * (k - 128) * m_arc) >> 14));
    if (m_progress == uint32_t(m_length) << 16) {
        const int32_t px = x >> 16;
        const int32_t py = y >> 16;
        const SoldierCell cell = world.MapToCell(px, py);
        // A splinter that comes down outside the grid disappears without sound or effect.
        if (!world.InGrid(cell.x, cell.y))
            return false;
        const bool water = IsWater(world.Ground(cell.x, cell.y));
        PlayFromList(world, px, py, water ? kSoundSplash : kSoundImpact);
        world.AddCreature(px * 65536, py * 65536, kEffectType, water ? kSplinterSplash : kSplinterDust, 32);
        return false;
    }
    if (x == m_x && y == m_y && frame == m_frame && height == m_height)
        return true;
    m_height = height;
    MoveLifted(x, y, m_direction, frame, height);
    return true;
}

// --- the cannon ball ---

bool CCannonBall::LoadKindFile(const char* name) {
    CreatureKindTable& table = KindTable();
    // The cannon ball uses slot 0 alone, so loading another file replaces the set instead of
    // adding one. If the load yields no directions, the set already there stays.
    if (table.Count() == 0)
        table.Append();
    CreatureAnimSet fresh;
    const bool ok = LoadCreatureFile(name, fresh, 0);
    if (!fresh.directions.empty())
        *table.Get(0) = std::move(fresh);
    return ok;
}

void CCannonBall::Place(int32_t x, int32_t y, uint8_t direction, uint16_t id, uint32_t parameter) {
    m_set = 0;
    m_id = id;
    m_height = static_cast<uint16_t>(parameter);
    // The lift has to be set before the figure is linked, so that the first drawn area already
    // reaches up to the ball.
    m_lift = m_height;
    m_x = x;
    m_y = y;
    m_direction = direction;
    m_frame = 0;
    if (const CreatureAnimSet* set = GetSet()) {
        AllocSliceLinks(*set);
        LiftedEndMove(nullptr);
    }
}

void CCannonBall::SetPosition(int32_t x, int32_t y, uint8_t direction, int32_t height) {
    // Position is in whole map pixels. The height is compared in the same 16 bits in which it is
    // stored, so an unchanged call costs no redraw.
    if (x == MapX() && y == MapY() && direction == m_direction && uint16_t(height) == m_height)
        return;
    m_height = static_cast<uint16_t>(height);
    MoveLifted(static_cast<int32_t>(static_cast<uint32_t>(x) << 16),
               static_cast<int32_t>(static_cast<uint32_t>(y) << 16), direction, m_frame, m_height);
}
