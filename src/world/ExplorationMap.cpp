#include "world/ExplorationMap.h"

#include "common/ByteIO.h"
#include "common/SaveVersions.h"
#include "world/World.h"

CExplorationMap g_GuildExploration;

void CExplorationMap::Clear() {
    for (uint32_t& w : m_bits)
        w = 0;
}

namespace {
constexpr fields::Field<CExplorationMap> kLayout[] = {
    fields::Member<&CExplorationMap::m_flags>(fields::Wire::U32),
    fields::Member<&CExplorationMap::m_bits>(fields::Wire::U32),
};
}  // namespace

fields::Layout<CExplorationMap> CExplorationMap::SaveLayout() { return kLayout; }

void CExplorationMap::Save(ByteWriter& out) const { fields::Write(SaveLayout(), *this, out, kSaveVersion); }

void CExplorationMap::Load(ByteReader& in) { fields::Read(SaveLayout(), *this, in, kSaveVersion); }

void CExplorationMap::Merge(const CExplorationMap& other) {
    for (int i = 0; i < 12; ++i)
        m_bits[i] |= other.m_bits[i];
    m_flags |= other.m_flags;
}

void CExplorationMap::MergeGuildMembers() {
    for (uint16_t t = 0; t < g_World.GetTraderCount(); ++t) {
        const CTrader& trader = *g_World.GetTrader(t);
        if (trader.m_guildMask != 0)
            Merge(trader.m_exploration);
    }
}

// The point table is read with the expedition chart; with no table nothing can be discovered.
bool CExplorationMap::DiscoverNearest(int32_t /*x*/, int32_t /*y*/) { return false; }
