#include "world/ChurchProject.h"

#include "common/ByteIO.h"
#include "common/SaveVersions.h"
#include "world/World.h"

void CChurchProject::Reset() {
    m_fund = 0;
    m_paid = 0;
    m_dayCounter = 255;
    m_timber = m_ironGoods = m_tiles = m_stage = 0;
}

namespace {
using C = CChurchProject;
using fields::Member;
using fields::Wire;
constexpr fields::Field<C> kLayout[] = {
    Member<&C::m_fund>(Wire::I32),
    Member<&C::m_paid>(Wire::I32),
    Member<&C::m_dayCounter>(Wire::U32),
    fields::Pad<C>(4).Since(kSaveVersionChurchSpare).Until(kSaveVersionTownSpare96),
    Member<&C::m_timber>(Wire::U8),
    Member<&C::m_ironGoods>(Wire::U8),
    Member<&C::m_tiles>(Wire::U8),
    Member<&C::m_stage>(Wire::U8),
};
}  // namespace

fields::Layout<CChurchProject> CChurchProject::SaveLayout() { return kLayout; }

void CChurchProject::Save(ByteWriter& w) const { fields::Write(SaveLayout(), *this, w, kSaveVersion); }

bool CChurchProject::Load(ByteReader& r, uint32_t version) {
    fields::Read(SaveLayout(), *this, r, version);
    return r.Ok();
}

int CChurchProject::GetDonationLevel() const {
    int level = m_fund / (2000 * (g_World.m_moneyScale + 1));
    return level > 5 ? 5 : level;
}

// The stage work is built with the church's windows and commands.
void CChurchProject::AdvanceDaily(uint8_t /*town*/) {}

// The church's money and the poor's meals come with the church's building stages.
int32_t CChurchProject::PayStage(uint32_t /*trader*/, uint8_t /*town*/, uint32_t /*amount*/) { return 0; }
void CChurchProject::Donate(uint32_t /*trader*/, uint8_t /*town*/, uint32_t /*amount*/) {}
void FeedThePoor(uint32_t /*trader*/, uint8_t /*town*/, const uint16_t (&/*amounts*/)[5]) {}
