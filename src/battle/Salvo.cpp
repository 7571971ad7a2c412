#include "battle/Salvo.h"

#include <algorithm>

#include "battle/BattleMath.h"
#include "battle/SeaBattle.h"
#include "common/Random.h"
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

void CSalvo::Save(ByteWriter& out) const {
    out.U16(static_cast<uint16_t>(m_aimX));
    out.U16(static_cast<uint16_t>(m_aimY));
    out.I32(m_posX);
    out.I32(m_posY);
    out.I32(m_vx);
    out.I32(m_vy);
    out.I32(m_damage);
    out.U8(m_projectileCount);
    out.I32(m_range);
    for (int i = 0; i < m_projectileCount; ++i)
        out.I16(m_fall[i]);
}

bool CSalvo::Load(ByteReader& in, std::string* error) {
    const int16_t aimX = in.I16();
    const int16_t aimY = in.I16();
    const int32_t posX = in.I32();
    const int32_t posY = in.I32();
    const int32_t vx = in.I32();
    const int32_t vy = in.I32();
    const int32_t damage = in.I32();
    const uint8_t count = in.U8();
    const int32_t range = in.I32();
    if (in.Ok() && (count < 1 || count > kMaxProjectiles)) {
        in.Fail("salvo record: a projectile count outside 1..12");
        if (error)
            *error = "salvo record: a projectile count outside 1..12";
        return false;
    }
    int16_t fall[kMaxProjectiles] = {};
    for (int i = 0; i < count && in.Ok(); ++i)
        fall[i] = in.I16();
    if (in.Failed()) {
        if (error)
            *error = "salvo record: cut short";
        return false;
    }
    m_aimX = aimX;
    m_aimY = aimY;
    m_posX = posX;
    m_posY = posY;
    m_vx = vx;
    m_vy = vy;
    m_damage = damage;
    m_projectileCount = count;
    m_range = range;
    for (int i = 0; i < kMaxProjectiles; ++i)
        m_fall[i] = fall[i];
    m_heading = battle::HeadingFromVector(m_vx, m_vy);
    int16_t l, t, r, b;
    BoxAround(*m_battle, m_posX >> 16, m_posY >> 16, l, t, r, b);
    m_battle->SetContactBox(m_box, l, t, r, b);
    return true;
}
