#include "fleet/Captain.h"

#include "common/ByteIO.h"
#include "fleet/FleetFormats.h"

namespace {
using C = CCaptain;
using fields::Member;
using fields::Wire;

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

// The random filling comes with the captains' names and ages; until then a new captain is
// neutral: no names, no age, no wage, no skills, unreserved.
int32_t CCaptain::InitRandom(uint16_t /*index*/, bool /*noTavern*/) {
    const uint16_t link = m_link;
    *this = CCaptain();
    m_link = link;
    m_firstName = 0;
    m_familyName = 0;
    m_reservedFor = kNone8;
    m_word = 0;
    m_flag = 0;
    return m_wage;
}

void CCaptain::Save(ByteWriter& out) const { fields::Write(SaveLayout(), *this, out, kFleetFormat); }

bool CCaptain::Load(ByteReader& in, uint32_t format, std::string* error) {
    return LoadFleetRecord(SaveLayout(), *this, in, format, "captain record", error, kFleetFormatFirst);
}
