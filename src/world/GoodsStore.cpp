/*
 * Clears, saves and loads the goods block that towns and offices share. One field table drives
 * writing, reading and the size calculation, so a change to it affects the three together.
 */
#include "world/GoodsStore.h"

#include <cstring>

#include "common/ByteIO.h"
#include "common/SaveVersions.h"

void CGoodsStore::Clear() {
    m_status = 0;
    std::memset(m_stock, 0, sizeof m_stock);
    std::memset(m_usedToday, 0, sizeof m_usedToday);
    std::memset(m_producedToday, 0, sizeof m_producedToday);
    std::memset(m_shipWeapons, 0, sizeof m_shipWeapons);
    std::memset(m_history, 0, sizeof m_history);
}

namespace {
using fields::Member;
using fields::Wire;
// The order and widths are the save format: 4 + 3 * 96 + 12 + 384 = 688 bytes. A new field needs
// its own Since version, or older blocks would be read out of step.
constexpr fields::Field<CGoodsStore> kLayout[] = {
    Member<&CGoodsStore::m_status>(Wire::U32).Since(kSaveVersionWeeklyStats),
    // Amounts out of range are refused, here and in every goods figure of a save.
    Member<&CGoodsStore::m_stock>(Wire::I32).Refuse(-kStockAmountLimit, kStockAmountLimit,
                                                    "a stock out of range"),
    Member<&CGoodsStore::m_usedToday>(Wire::I32).Refuse(-kDailyAmountLimit, kDailyAmountLimit,
                                                        "a day's goods figure out of range"),
    Member<&CGoodsStore::m_producedToday>(Wire::I32).Refuse(-kDailyAmountLimit, kDailyAmountLimit,
                                                            "a day's goods figure out of range"),
    Member<&CGoodsStore::m_shipWeapons>(Wire::U16),
    Member<&CGoodsStore::m_history>(Wire::U16).Since(kSaveVersionGoodsHistory).Default(0),
};
}  // namespace

fields::Layout<CGoodsStore> CGoodsStore::SaveLayout() { return kLayout; }

void CGoodsStore::Save(ByteWriter& out) const { fields::Write(SaveLayout(), *this, out, kSaveVersion); }

void CGoodsStore::Load(ByteReader& in, uint32_t version) { fields::Read(SaveLayout(), *this, in, version); }

// The size comes from the same table that Load follows; a version without the history rings is 24
// * 8 * 2 = 384 bytes shorter.
uint32_t CGoodsStore::SizeForVersion(uint32_t version) { return fields::SizeOf(SaveLayout(), version); }
