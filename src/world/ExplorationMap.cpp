#include "world/ExplorationMap.h"

#include "common/ByteIO.h"

CExplorationMap g_GuildExploration;

void CExplorationMap::Clear() {
    for (uint32_t& w : m_bits) w = 0;
}

void CExplorationMap::Save(ByteWriter& out) const {
    out.U32(m_flags);
    for (uint32_t w : m_bits) out.U32(w);
}

void CExplorationMap::Load(ByteReader& in) {
    m_flags = in.U32();
    for (uint32_t& w : m_bits) w = in.U32();
}

void CExplorationMap::Merge(const CExplorationMap& other) {
    for (int i = 0; i < 12; ++i) m_bits[i] |= other.m_bits[i];
    m_flags |= other.m_flags;
}

// The point table is read with the expedition chart; with no table nothing can be discovered.
bool CExplorationMap::DiscoverNearest(int32_t /*x*/, int32_t /*y*/) { return false; }
