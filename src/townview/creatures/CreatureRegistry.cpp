#include "townview/creatures/CreatureRegistry.h"

#include <algorithm>

#include "common/FrameClock.h"
#include "townview/creatures/Creature.h"
#include "townview/creatures/CreatureTextureCache.h"

namespace {
constexpr uint32_t kGrowth = 20;
constexpr uint32_t kIdLimit = 0x10000;
}  // namespace

CCreatureRegistry::CCreatureRegistry() : m_lastTime(FrameClock::Now()) {}

CCreatureRegistry::~CCreatureRegistry() {
    // The owner's listener is gone by now: the figures go without it, each taken out of the
    // table before it is deleted, as its OnRemove may look at the registry.
    for (size_t id = 0; id < m_table.size(); ++id)
        if (m_table[id])
            Take(static_cast<uint16_t>(id)).reset();
    m_prototypes.clear();
}

uint16_t CCreatureRegistry::FreeId() const {
    for (size_t id = 1; id < m_table.size(); ++id)
        if (!m_table[id])
            return static_cast<uint16_t>(id);
    if (m_table.empty())
        return 1;
    return m_table.size() < kIdLimit ? static_cast<uint16_t>(m_table.size()) : 0;
}

bool CCreatureRegistry::Add(CCreature* figure, uint16_t id) {
    std::unique_ptr<CCreature> owned(figure);
    if (!owned || id == 0)
        return false;
    if (id >= m_table.size())
        m_table.resize(std::min<size_t>(size_t(id) + kGrowth, kIdLimit));
    // An id taken twice: the earlier figure goes (it would be lost otherwise).
    if (m_table[id] && m_table[id].get() != figure)
        Remove(id);
    m_table[id] = std::move(owned);
    if (id > m_highest)
        m_highest = id;
    return true;
}

std::unique_ptr<CCreature> CCreatureRegistry::Take(uint16_t id) {
    if (id >= m_table.size() || !m_table[id])
        return nullptr;
    std::unique_ptr<CCreature> figure = std::move(m_table[id]);
    if (id == m_highest)
        LowerHighest();
    return figure;
}

void CCreatureRegistry::LowerHighest() {
    while (m_highest > 0 && !m_table[m_highest])
        --m_highest;
}

void CCreatureRegistry::Remove(uint16_t id) {
    if (id >= m_table.size() || !m_table[id])
        return;
    // The figure unlinks itself while the registry still holds it (its cell lists walk through
    // the registry); then it leaves the table and is deleted.
    m_table[id]->OnRemove();
    Take(id).reset();
}

void CCreatureRegistry::RemoveAll(bool callOnRemove) {
    for (uint32_t id = 1; id < m_table.size(); ++id) {
        CCreature* figure = m_table[id].get();
        if (!figure)
            continue;
        if (callOnRemove)
            OnRemove(figure);
        // Whatever the owner did, the entry ends empty.
        if (m_table[id].get() == figure)
            Remove(static_cast<uint16_t>(id));
    }
    m_highest = 0;
}

void CCreatureRegistry::AddPrototype(CCreature* prototype) {
    if (prototype)
        m_prototypes.emplace_back(prototype);
}

void CCreatureRegistry::Update() {
    const uint32_t now = FrameClock::Now();
    if (now == m_lastTime)
        return;
    m_elapsed = now - m_lastTime;
    // The highest id is read afresh each step: a figure's tick may add or remove others.
    for (uint32_t id = 1; id <= m_highest && id < m_table.size(); ++id) {
        CCreature* figure = m_table[id].get();
        if (!figure)
            continue;
        figure->m_shadowPending = 1;
        if (figure->Tick())
            continue;
        // A figure whose tick removed it already is not touched again.
        if (m_table[id].get() != figure)
            continue;
        OnRemove(figure);
        if (m_table[id].get() == figure)
            Remove(static_cast<uint16_t>(id));
    }
    m_lastTime = now;
}

void CCreatureRegistry::Clear() {
    // The figures go first, while the kinds' sets they unlink with are still loaded.
    RemoveAll(true);
    for (auto& prototype : m_prototypes)
        prototype->UnloadKind();
    m_prototypes.clear();
    CreatureTextureCache::FreeAll();
    m_elapsed = 1;
    m_lastTime = FrameClock::Now();
}

uint32_t CCreatureRegistry::GetCount() const {
    uint32_t count = 0;
    for (const auto& figure : m_table)
        count += figure ? 1 : 0;
    return count;
}
