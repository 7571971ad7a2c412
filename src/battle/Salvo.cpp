#include "battle/Salvo.h"

#include <algorithm>
#include <cstdlib>

#include "battle/BattleMath.h"
#include "battle/BattleShip.h"
#include "battle/SeaBattle.h"
#include "common/FieldLayout.h"
#include "common/Random.h"
#include "common/SaveVersions.h"
#include "common/Views.h"

namespace {
// A salvo's contact box: 5 units around its position, 80 in fast mode.
void BoxAround(const CSeaBattle& battle, int32_t x, int32_t y, int16_t& l, int16_t& t, int16_t& r,
               int16_t& b) {
    const int32_t half = battle.m_fastMode ? 80 : 5;
    l = static_cast<int16_t>(x - half);
    t = static_cast<int16_t>(y - half);
    r = static_cast<int16_t>(x + half);
    b = static_cast<int16_t>(y + half);
}
using fields::Member;
using fields::Wire;

// The projectiles' fall values, as many as the count read before them.
void WriteFall(const CSalvo& s, ByteWriter& out, uint32_t) {
    for (int i = 0; i < s.m_projectileCount && i < CSalvo::kMaxProjectiles; ++i)
        out.I16(s.m_fall[i]);
}
void ReadFall(CSalvo& s, ByteReader& in, uint32_t) {
    for (int i = 0; i < s.m_projectileCount && i < CSalvo::kMaxProjectiles; ++i)
        s.m_fall[i] = in.I16();
}
uint32_t FallSize(const CSalvo* s, uint32_t) { return s ? 2u * s->m_projectileCount : 0; }
constexpr fields::Hooks<CSalvo> kFallHooks = {&WriteFall, &ReadFall, &FallSize};

constexpr fields::Field<CSalvo> kLayout[] = {
    Member<&CSalvo::m_aimX>(Wire::I16),
    Member<&CSalvo::m_aimY>(Wire::I16),
    Member<&CSalvo::m_posX>(Wire::I32),
    Member<&CSalvo::m_posY>(Wire::I32),
    Member<&CSalvo::m_vx>(Wire::I32),
    Member<&CSalvo::m_vy>(Wire::I32),
    Member<&CSalvo::m_damage>(Wire::I32),
    Member<&CSalvo::m_projectileCount>(Wire::U8).Refuse(1, CSalvo::kMaxProjectiles,
                                                        "salvo record: a projectile count outside 1..12"),
    Member<&CSalvo::m_range>(Wire::I32),
    fields::Custom<CSalvo>(kFallHooks),
};
}  // namespace

CSalvo::CSalvo(uint8_t index, int32_t aimX, int32_t aimY, int32_t startX, int32_t startY, int32_t damage,
               uint8_t count, CSeaBattle* battle, uint8_t heavyMask, uint16_t launchHeight)
    : m_aimX(static_cast<int16_t>(aimX)), m_aimY(static_cast<int16_t>(aimY)), m_damage(damage),
      m_projectileCount(count > kMaxProjectiles ? kMaxProjectiles : count), m_battle(battle), m_index(index),
      m_launchHeight(launchHeight), m_heavyMask(heavyMask) {
    battle->m_salvoUsed[index >> 5] |= uint32_t{1} << (index & 31);
    battle->m_salvos[index] = this;

    const int64_t dx = aimX - startX;
    const int64_t dy = aimY - startY;
    // The callers never aim at the start itself; a zero distance would leave the salvo at rest.
    const int64_t s = std::max<int64_t>(battle::IntSqrt(static_cast<uint64_t>(dx * dx + dy * dy)), 1);
    const int32_t x = static_cast<int32_t>(startX + dx * 30 / s);
    const int32_t y = static_cast<int32_t>(startY + dy * 30 / s);
    m_posX = static_cast<int32_t>(static_cast<uint32_t>(x) << 16);
    m_posY = static_cast<int32_t>(static_cast<uint32_t>(y) << 16);
    m_vx = static_cast<int32_t>(dx * 340000 / s);
    m_vy = static_cast<int32_t>(dy * 340000 / s);
    m_range = static_cast<int32_t>(s - 30);
    m_heading = battle::HeadingFromVector(m_vx, m_vy);

    int16_t l, t, r, b;
    BoxAround(*battle, x, y, l, t, r, b);
    m_box = battle->AddContactBox(CSeaBattle::kBoxSalvo, index, l, t, r, b);

    // Where each projectile splashes along the line decides nothing: the machine's own draw.
    for (int i = 0; i < m_projectileCount; ++i)
        m_fall[i] = static_cast<int16_t>(((g_UiRandom.Next() & 31) | 96) * m_range / 512);
    if (battle->IsShown())
        Views().battleFigures->OnSalvoFired(*this);

    m_damage = damage + damage / 2;
}

CSalvo::~CSalvo() {
    if (!m_battle)
        return;
    m_battle->m_salvoUsed[m_index >> 5] &= ~(uint32_t{1} << (m_index & 31));
    if (m_battle->m_salvos[m_index] == this)
        m_battle->m_salvos[m_index] = nullptr;
    m_battle->RemoveContactBox(m_box);
    for (uint32_t& figure : m_figures) {
        if (figure != 0)
            Views().townView->RemoveFigure(figure);
        figure = 0;
    }
}

CSalvo* CSalvo::LoadNew(ByteReader& in, CSeaBattle& battle, uint8_t index, std::string* error) {
    // The placeholder takes the entry and a contact box; the record is then read over it.
    auto* salvo = new CSalvo(index, 1, 0, 0, 0, 0, kMaxProjectiles, &battle, 0, kHeightShip);
    if (!salvo->Load(in, error)) {
        delete salvo;
        return nullptr;
    }
    return salvo;
}

void CSalvo::Step() {
    const bool alongX = std::abs(int64_t{m_vx}) > std::abs(int64_t{m_vy});
    const int64_t pos = alongX ? m_posX : m_posY;
    const int64_t v = alongX ? m_vx : m_vy;
    const int64_t aim = alongX ? m_aimX : m_aimY;
    // Arrived once a normal step would carry it past the aim; a salvo at rest (a damaged
    // record) has nowhere to go and lands at once.
    const int64_t next = (pos + v) >> 16;
    const bool arrived = v == 0 || (v > 0 ? next > aim : next < aim);
    if (!arrived) {
        const int64_t scale = m_battle->m_fastMode ? 16 : 1;
        m_posX = static_cast<int32_t>(int64_t{m_posX} + int64_t{m_vx} * scale);
        m_posY = static_cast<int32_t>(int64_t{m_posY} + int64_t{m_vy} * scale);
        int16_t l, t, r, b;
        BoxAround(*m_battle, m_posX >> 16, m_posY >> 16, l, t, r, b);
        m_battle->SetContactBox(m_box, l, t, r, b);
        return;
    }
    // A salvo that reaches its aim point splashes there and does no damage.
    if (m_battle->IsShown())
        Views().battleFigures->OnSalvoLanded(*this);
    delete this;
}

void CSalvo::HitShip(uint8_t slot, uint8_t weaponSide) {
    CBattleShip* ship = m_battle->GetShip(slot);
    if (ship) {
        const uint8_t result = ship->ApplyHit(m_damage, -1, weaponSide);
        if (m_battle->IsShown())
            Views().battleFigures->OnSalvoHit(*this, *ship, result);
    }
    delete this;
}

void CSalvo::UpdateFigures() { Views().battleFigures->UpdateSalvoFigures(*this); }

void CSalvo::Save(ByteWriter& out) const { fields::Write<CSalvo>(kLayout, *this, out, kSaveVersion); }

bool CSalvo::Load(ByteReader& in, std::string* error) {
    // Read over the salvo; a refused record is put back from a copy of the same fields.
    std::vector<uint8_t> kept;
    ByteWriter keep(kept);
    Save(keep);
    fields::Read<CSalvo>(kLayout, *this, in, kSaveVersion);
    if (in.Failed()) {
        ByteReader restore(kept);
        fields::Read<CSalvo>(kLayout, *this, restore, kSaveVersion);
        if (error)
            *error = in.Why() ? in.Why() : "salvo record: cut short";
        return false;
    }
    m_heading = battle::HeadingFromVector(m_vx, m_vy);
    int16_t l, t, r, b;
    BoxAround(*m_battle, m_posX >> 16, m_posY >> 16, l, t, r, b);
    m_battle->SetContactBox(m_box, l, t, r, b);
    return true;
}
