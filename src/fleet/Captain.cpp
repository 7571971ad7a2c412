/*
 * Draws a new captain from the world's date, his pool index and one town's poor, without a random
 * generator, so the same inputs give the same captain. InitRandom sets every field but the list
 * link and works out the wage last, from the capped skills. Saving and loading share one field
 * table, so the record's layout is fixed in a single place.
 */
#include "fleet/Captain.h"

#include <algorithm>
#include <cstring>

#include "common/ByteIO.h"
#include "fleet/FleetFormats.h"
#include "world/NameGenerator.h"
#include "world/Town.h"
#include "world/World.h"

namespace {
using C = CCaptain;
using fields::Member;
using fields::Wire;

// The order here is the byte order of the record, 20 bytes in all; the last three fields take
// their defaults in formats older than kFleetFormatCaptain20.
constexpr fields::Field<C> kLayout[] = {
    Member<&C::m_link>(Wire::U16),
    Member<&C::m_firstName>(Wire::U8),
    Member<&C::m_familyName>(Wire::U8),
    Member<&C::m_birthTick>(Wire::U32),
    Member<&C::m_wage>(Wire::I32),
    Member<&C::m_tavern>(Wire::U8),
    Member<&C::m_skills>(Wire::U8),
    Member<&C::m_word>(Wire::U16).Since(kFleetFormatCaptain20).Default(0),
    Member<&C::m_flag>(Wire::U8).AsBool().Since(kFleetFormatCaptain20).Default(0),
    Member<&C::m_reservedFor>(Wire::U8).Since(kFleetFormatCaptain20).Default(kNone8),
};
}  // namespace

fields::Layout<CCaptain> CCaptain::SaveLayout() { return kLayout; }

namespace {
// The low byte of a product's single-precision bit pattern: a cheap pseudo-random byte.
uint8_t ProductByte(uint32_t operand, float factor) {
    const float product = static_cast<float>(operand) * factor;
    uint32_t bits = 0;
    std::memcpy(&bits, &product, sizeof bits);
    return static_cast<uint8_t>(bits & 0xFF);
}

uint8_t NameIndex(uint32_t value, uint16_t listSize) {
    return listSize == 0 ? 0 : static_cast<uint8_t>(value % listSize);
}
}  // namespace

// The names, the age and the skills come from the date, the pool index and the poor of one
// town, so captains created in the same tick still differ.
int32_t CCaptain::InitRandom(uint16_t index, bool noTavern) {
    const uint32_t t = g_World.m_tick & 0xFF;
    const uint32_t w = g_World.m_dayOfYear;
    const uint32_t d = g_World.m_day;
    const uint32_t a = index;
    m_firstName = NameIndex(t + w + a, g_NameGenerator.GetMaleCount());
    m_familyName = NameIndex(d + t + a / 2 + w, g_NameGenerator.GetFamilyCount());

    const int32_t poor = g_Towns[w & 15].m_citizens[2];
    // Between 48 * 46,720 = 2,242,560 and 79 * 46,720 + 31 * 1,792 = 3,746,432 ticks.
    const uint32_t age =
        (((static_cast<uint32_t>(poor) + d + t + w) & 31) + 48) * 46720 + ((d + w + a) & 31) * 1792;
    // In a world younger than the age the unsigned difference would wrap, so the birth is held at
    // tick 0.
    m_birthTick = age < g_World.m_tick ? g_World.m_tick - age : 0;

    m_tavern = noTavern ? 0 : ProductByte(t + a, 0.12345f);
    m_skills[0] = ProductByte(t + a, 0.13579f);
    m_skills[1] = ProductByte(a - t, 2468.12f);
    m_skills[2] = ProductByte(w - a, 12345.2f);
    const int32_t skillA = m_skills[0];
    // A skill is a byte, so only the third can be cut: after 255 and 255 it keeps at most 90.
    m_skills[1] = static_cast<uint8_t>(std::min<int32_t>(m_skills[1], 600 - skillA));
    m_skills[2] = static_cast<uint8_t>(std::min<int32_t>(m_skills[2], 600 - skillA - m_skills[1]));
    m_word = 0;
    m_flag = 0;
    m_reservedFor = kNone8;
    // Skill sums of 0 to 600 give wages of 6 to 12: 12,790 >> 10 is 12.
    m_wage = (skillA + m_skills[1] + m_skills[2] + 679) * 10 >> 10;
    return m_wage;
}

void CCaptain::Save(ByteWriter& out) const { fields::Write(SaveLayout(), *this, out, kFleetFormat); }

bool CCaptain::Load(ByteReader& in, uint32_t format, std::string* error) {
    return LoadFleetRecord(SaveLayout(), *this, in, format, "captain record", error, kFleetFormatFirst);
}
