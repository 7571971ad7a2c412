#include "world/PlayerOffer.h"

#include "common/ByteIO.h"
#include "common/SaveVersions.h"

namespace {
using fields::Member;
using fields::Wire;

// Extra data: a length word and that many bytes. None is written; what is read is passed over.
void WriteNoExtra(const CPlayerOffer&, ByteWriter& out, uint32_t) { out.U16(0); }
void SkipExtra(CPlayerOffer&, ByteReader& in, uint32_t) { in.Skip(in.U16()); }
uint32_t NoExtraSize(const CPlayerOffer*, uint32_t) { return 2; }
constexpr fields::Hooks<CPlayerOffer> kExtra = {&WriteNoExtra, &SkipExtra, &NoExtraSize};

constexpr fields::Field<CPlayerOffer> kLayout[] = {
    Member<&CPlayerOffer::m_id>(Wire::U32),    Member<&CPlayerOffer::m_price>(Wire::I32),
    Member<&CPlayerOffer::m_seller>(Wire::U8), Member<&CPlayerOffer::m_buyer>(Wire::U8),
    Member<&CPlayerOffer::m_town>(Wire::U8),   Member<&CPlayerOffer::m_kind>(Wire::U8),
    Member<&CPlayerOffer::m_object>(Wire::U8), fields::Custom(kExtra),
};
}  // namespace

fields::Layout<CPlayerOffer> CPlayerOffer::SaveLayout() { return kLayout; }

void CPlayerOffer::Save(ByteWriter& out, bool hasNext) const {
    fields::Write(SaveLayout(), *this, out, kSaveVersion);
    out.U8(hasNext ? 1 : 0);
}

bool CPlayerOffer::Load(ByteReader& in) {
    fields::Read(SaveLayout(), *this, in, kSaveVersion);
    return in.U8() != 0;
}
