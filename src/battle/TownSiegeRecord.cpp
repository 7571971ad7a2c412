// The siege controller's save record: 83 bytes and 8 for each target not yet burnt.
#include <string>

#include "battle/TownSiege.h"
#include "common/ByteIO.h"
#include "common/SaveVersions.h"

namespace {

using fields::Field;
using fields::Member;
using fields::Wire;
using Entry = Field<CTownSiege>;

// The targets from the current one to the last: u16 arrival time, two reserved bytes, u32 lot.
void WriteTargets(const CTownSiege& s, ByteWriter& out, uint32_t) {
    if (s.m_currentTarget == CTownSiege::kNoTarget)
        return;
    // Burnt targets are left out: with 5 targets and current target 3, only targets 3 and 4 are
    // written, 16 bytes.
    for (uint32_t k = s.m_currentTarget; k < s.m_targetCount; ++k) {
        out.U16(s.m_targets[k].arrivalTime);
        out.U16(0);
        out.U32(s.m_targets[k].lot);
    }
}
void ReadTargets(CTownSiege& s, ByteReader& in, uint32_t) {
    if (s.m_currentTarget == CTownSiege::kNoTarget)
        return;
    // Both values come from the record itself, so an index at or past the count is refused here
    // rather than passed on to the march.
    if (s.m_currentTarget >= s.m_targetCount) {
        in.Fail("the current target lies beyond the target count");
        return;
    }
    // Each entry returns to its old index, so the slots of burnt targets keep their defaults in a
    // fresh controller.
    for (uint32_t k = s.m_currentTarget; k < s.m_targetCount && in.Ok(); ++k) {
        s.m_targets[k].arrivalTime = in.U16();
        in.Skip(2);
        s.m_targets[k].lot = in.U32();
    }
}
// Has to agree with WriteTargets: 8 bytes for each target left, and 0 without an object or a
// current target.
uint32_t TargetsSize(const CTownSiege* s, uint32_t) {
    if (!s || s->m_currentTarget == CTownSiege::kNoTarget || s->m_currentTarget >= s->m_targetCount)
        return 0;
    return CTownSiege::kTargetSize * (s->m_targetCount - s->m_currentTarget);
}
constexpr fields::Hooks<CTownSiege> kTargets = {&WriteTargets, &ReadTargets, &TargetsSize};

// Attacker and defender word of one kind after the other.
template <int K> constexpr Entry AttackerWord() {
    return Member<&CTownSiege::m_attackerUnits>(Wire::U32).Elements(K, 1);
}
template <int K> constexpr Entry DefenderWord() {
    return Member<&CTownSiege::m_defenderUnits>(Wire::U32).Elements(K, 1);
}

// The order is the save format. The fixed entries add up to 83 bytes: six u32, seven u16, three
// u8, ten unit words and the two target bytes. Those two must precede the targets, because the
// hooks take the number of entries from them. Records older than the camp count's version lack
// that byte and get 2.
constexpr Entry kLayout[] = {
    Member<&CTownSiege::m_ramStrength>(Wire::U32),
    Member<&CTownSiege::m_gateStrength>(Wire::U32),
    Member<&CTownSiege::m_attackStrength>(Wire::U32),
    Member<&CTownSiege::m_defenceStrength>(Wire::U32),
    Member<&CTownSiege::m_lastPlunderDay>(Wire::U32),
    Member<&CTownSiege::m_startDay>(Wire::U32),
    Member<&CTownSiege::m_marchCountdown>(Wire::U16),
    Member<&CTownSiege::m_marchLength>(Wire::U16),
    Member<&CTownSiege::m_occupationCountdown>(Wire::U16),
    Member<&CTownSiege::m_occupationLength>(Wire::U16),
    Member<&CTownSiege::m_withdrawalCountdown>(Wire::U16),
    Member<&CTownSiege::m_withdrawalHalf>(Wire::U16),
    Member<&CTownSiege::m_setOffTime>(Wire::U16),
    Member<&CTownSiege::m_gateOpen>(Wire::U8).AsBool(),
    Member<&CTownSiege::m_gateIndex>(Wire::U8),
    Member<&CTownSiege::m_campCount>(Wire::U8).Since(kSaveVersionSiegeCampCount).Default(2),
    AttackerWord<0>(),
    DefenderWord<0>(),
    AttackerWord<1>(),
    DefenderWord<1>(),
    AttackerWord<2>(),
    DefenderWord<2>(),
    AttackerWord<3>(),
    DefenderWord<3>(),
    AttackerWord<4>(),
    DefenderWord<4>(),
    Member<&CTownSiege::m_targetCount>(Wire::U8).Refuse(0, CTownSiege::kMaxTargets, "more than 100 targets"),
    Member<&CTownSiege::m_currentTarget>(Wire::U8),
    fields::Custom(kTargets),
};

}  // namespace

fields::Layout<CTownSiege> CTownSiege::SaveLayout() { return kLayout; }

uint32_t CTownSiege::GetSaveSize() const { return fields::SizeOf(SaveLayout(), kSaveVersion, this); }

void CTownSiege::Save(ByteWriter& out) const { fields::Write(SaveLayout(), *this, out, kSaveVersion); }

bool CTownSiege::Load(ByteReader& in, uint32_t version, std::string* why) {
    // Reading into a separate controller leaves this one untouched when the load fails. The town
    // is handed over because the record does not hold it.
    CTownSiege fresh(m_town);
    fields::Read(SaveLayout(), fresh, in, version);
    // Checked before the rebuild, which would otherwise work from partly read values.
    if (in.Failed()) {
        if (why)
            *why = in.Why() ? in.Why() : "the record is cut short";
        return false;
    }
    std::string rebuildWhy;
    // The gate geometry and the tower list are not in the record, so the siege is complete only
    // after this step.
    if (!fresh.RebuildFromTown(&rebuildWhy)) {
        if (why)
            *why = rebuildWhy;
        return false;
    }
    *this = std::move(fresh);
    return true;
}
