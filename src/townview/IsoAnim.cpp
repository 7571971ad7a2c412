#include "townview/IsoAnim.h"

#include <algorithm>

namespace {
IsoAnimMaker s_maker = nullptr;
}  // namespace

std::unique_ptr<CIsoAnim> CreateIsoAnim(uint32_t category, uint32_t key, bool atLoading) {
    return s_maker ? s_maker(category, key, atLoading) : nullptr;
}

IsoAnimMaker SetIsoAnimMaker(IsoAnimMaker maker) {
    const IsoAnimMaker previous = s_maker;
    s_maker = maker;
    return previous;
}

CIsoAnimRegistry::CIsoAnimRegistry() : m_categories(kTileCategoryCount) {}

CIsoAnimRegistry::~CIsoAnimRegistry() { Clear(); }

bool CIsoAnimRegistry::Add(std::unique_ptr<CIsoAnim> tile, uint16_t index) {
    if (!tile || index == 0)
        return false;
    if (index >= m_tiles.size())
        m_tiles.resize(size_t(index) + 20);
    if (m_tiles[index])
        return false;
    m_tiles[index] = std::move(tile);
    if (index > m_highest)
        m_highest = index;
    return true;
}

void CIsoAnimRegistry::Remove(uint16_t index, bool force) {
    if (index >= m_tiles.size() || !m_tiles[index])
        return;
    // Loaded tiles are shared by every cell showing them; only a forced removal drops one.
    if (!force && index <= m_loaded)
        return;
    m_tiles[index].reset();
    while (m_highest > 0 && !m_tiles[m_highest])
        --m_highest;
}

uint16_t CIsoAnimRegistry::NextFreeIndex() const {
    const size_t capacity = m_tiles.size();
    for (size_t i = std::max<size_t>(m_loaded, 1); i < capacity; ++i)
        if (!m_tiles[i])
            return uint16_t(i);
    return capacity == 0 ? 1 : uint16_t(capacity);
}

void CIsoAnimRegistry::FinishLoading() {
    m_loaded = m_highest;
    for (auto& list : m_categories)
        list.clear();
    for (size_t i = 1; i <= m_loaded && i < m_tiles.size(); ++i) {
        const CIsoAnim* tile = m_tiles[i].get();
        if (tile && tile->GetCategory() < kTileCategoryCount)
            m_categories[tile->GetCategory()].push_back(uint16_t(i));
    }
}

void CIsoAnimRegistry::ReleaseInstances() {
    if (m_tiles.size() > size_t(m_loaded) + 1)
        m_tiles.resize(size_t(m_loaded) + 1);
    m_highest = m_loaded;
    while (m_highest > 0 && !m_tiles[m_highest])
        --m_highest;
}

void CIsoAnimRegistry::Clear() {
    for (auto& tile : m_tiles)
        if (tile)
            tile->ReleaseGraphics();
    m_tiles.clear();
    m_tiles.shrink_to_fit();
    m_highest = m_loaded = 0;
    for (auto& list : m_categories)
        std::vector<uint16_t>().swap(list);
}

CIsoAnim* CIsoAnimRegistry::Get(uint32_t index) const {
    return index < m_tiles.size() ? m_tiles[index].get() : nullptr;
}

const std::vector<uint16_t>& CIsoAnimRegistry::GetCategoryList(uint32_t category) const {
    static const std::vector<uint16_t> kNone;
    return category < m_categories.size() ? m_categories[category] : kNone;
}
