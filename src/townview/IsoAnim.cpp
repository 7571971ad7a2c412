#include "townview/IsoAnim.h"

CIsoAnimRegistry::CIsoAnimRegistry() : m_categories(kTileCategoryCount) {}

CIsoAnimRegistry::~CIsoAnimRegistry() = default;

bool CIsoAnimRegistry::Add(std::unique_ptr<CIsoAnim>, uint16_t) { return false; }

void CIsoAnimRegistry::Remove(uint16_t, bool) {}

uint16_t CIsoAnimRegistry::NextFreeIndex() const { return 1; }

void CIsoAnimRegistry::FinishLoading() {}

void CIsoAnimRegistry::ReleaseInstances() {}

void CIsoAnimRegistry::Clear() {}

CIsoAnim* CIsoAnimRegistry::Get(uint32_t index) const {
    return index < m_tiles.size() ? m_tiles[index].get() : nullptr;
}

const std::vector<uint16_t>& CIsoAnimRegistry::GetCategoryList(uint32_t category) const {
    static const std::vector<uint16_t> kNone;
    return category < m_categories.size() ? m_categories[category] : kNone;
}

std::unique_ptr<CIsoAnim> CreateIsoAnim(uint32_t, uint32_t, bool) { return nullptr; }
