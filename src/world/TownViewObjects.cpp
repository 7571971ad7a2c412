// What the town view is given of the shown town: every building on its lots, the office
// markers, the burning lots, the paved streets and the church.
#include <vector>

#include "common/Views.h"
#include "world/BuildingInfo.h"
#include "world/BuildingTypes.h"
#include "world/Town.h"
#include "world/WorldChains.h"

namespace {
constexpr int kOwnOfficeTile = 44;
constexpr int kRivalOfficeTile = 45;
constexpr int kStreetTile = 23;
constexpr int kChurchTile = 4;
constexpr uint8_t kPavedStreet = 129;
constexpr int kOfficeBuildDays = 40;
constexpr int kFireTotal = 50;
constexpr uint16_t kFirstCompetitor = 20;

// The variant of a lot's tile.
uint32_t TileKey(const TownLot& lot) {
    // The key's layout depends on the kind of building, so a new lot type has to be fitted into
    // one of these ranges.
    const uint32_t orientation = lot.orientation;
    if (lot.type <= BT_LAST_PRODUCTION)
        return 0;
    // A house carries its orientation in the upper half. Once finished, the lower half picks one
    // of three looks by type: the fourth type after BT_MERCHANTS_HOUSE, with orientation 1, gives
    // 4 % 3 = 1 and the key 0x10001.
    if (IsHouseType(lot.type))
        return lot.remaining != 0
                   ? orientation << 16
                   : static_cast<uint32_t>((lot.type - BT_MERCHANTS_HOUSE) % 3) | orientation << 16;
    // Gates have 0xFFFF in the lower half, the same key that BuildWallParts sends when it starts
    // one. The callers have already dropped types from BT_COUNT up.
    if (lot.type >= BT_TOWN_GATE_A)
        return orientation << 16 | 0xFFFF;
    return orientation;
}

void PlaceLots(const CTown& town, uint16_t first, ILightningView& view) {
    for (uint16_t i : LotChain(town, first)) {
        const TownLot& lot = town.m_lots[i];
        // The type is an index into g_BuildingTypes, so a value beyond the table must be skipped
        // before the lookup.
        if (lot.type >= BT_COUNT)
            continue;
        const BuildingType& bt = g_BuildingTypes[lot.type];
        view.PlaceTile(lot.row, lot.column, bt.category, TileKey(lot), lot.owner);
        // The remaining days count down while the overlay wants the days done: 12 left of 30 is
        // shown as 18 of 30. Wells get no overlay.
        if (lot.remaining != 0 && lot.type != BT_WELL)
            view.SetTileOverlay(lot.row, lot.column, bt.time - lot.remaining, bt.time, 0);
    }
}
}  // namespace

void CTown::BuildTownViewObjects(uint16_t player) const {
    ILightningView& view = *Views().townView;
    // Without an existing view that shows this very town nothing is sent.
    if (!view.Exists() || view.ShownTown() != m_index)
        return;
    const int winter = static_cast<int>(m_winterValue >> 24);
    view.SetWinterLevel(winter);
    // The burning lots are drawn further down with an overlay of their own, and pending wall lots
    // are left out here.
    for (uint16_t list : {m_productionList, m_publicList, m_wallList})
        PlaceLots(*this, list, view);
    bool rivals = false;
    for (uint16_t k : TownKontors(*this)) {
        const CKontor& office = *g_World.GetKontor(k);
        PlaceLots(*this, office.m_firstProductionLot, view);
        PlaceLots(*this, office.m_firstHouseLot, view);
        if (office.m_owner == player) {
            const TownPoint at = m_lotMap.m_points[1];
            const CTrader* owner = g_World.GetTrader(player);
            view.PlaceTile(at.row, at.column, kOwnOfficeTile, owner ? owner->GetHomeRankClass() : 0,
                           static_cast<uint8_t>(player));
            // The office's build days also count down, so 12 left means 28 of 40 done. Any
            // extension level above 0 counts as complete.
            const int done =
                office.m_extensionLevel > 0 ? kOfficeBuildDays : kOfficeBuildDays - office.m_buildDays;
            view.SetTileOverlay(at.row, at.column, done, kOfficeBuildDays, 0);
        } else if (office.m_owner >= kFirstCompetitor) {
            // One flag is enough, since all competitors share a single marker at point 2. Owners
            // below 20 other than the player set no marker.
            rivals = true;
        }
    }
    if (rivals) {
        const TownPoint at = m_lotMap.m_points[2];
        view.PlaceTile(at.row, at.column, kRivalOfficeTile, 0, 255);
    }
    for (uint16_t i : LotChain(*this, m_fireList)) {
        const TownLot& lot = m_lots[i];
        if (lot.type >= BT_COUNT)
            continue;
        view.PlaceTile(lot.row, lot.column, g_BuildingTypes[lot.type].category, TileKey(lot), lot.owner);
        // On this list the remaining value measures the fire against 50, not building days, and
        // the last argument 1 tells the overlay from a building one.
        view.SetTileOverlay(lot.row, lot.column, lot.remaining, kFireTotal, 1);
    }
    // The street key is computed from the cell alone, so a cell gets the same variant at every
    // call: row 2, column 5 gives 2 + 3 * 5 = 17.
    for (int r = 0; r < m_lotMap.m_rows; ++r)
        for (int c = 0; c < m_lotMap.m_columns; ++c)
            if (m_lotMap.Cell(r, c) == kPavedStreet)
                view.PlaceTile(r, c, kStreetTile, static_cast<uint32_t>(r + (r + 1) * c), 255);
    // The church's key holds the region group in the lower half and the stage in the upper: group
    // 1 at stage 2 gives 0x20001.
    const TownPoint church = m_lotMap.m_points[3];
    view.PlaceTile(church.row, church.column, kChurchTile,
                   static_cast<uint32_t>(GetRegionGroup()) | static_cast<uint32_t>(m_church.m_stage) << 16,
                   255);
    view.SetWinterLevel(winter);
}

namespace {
void ListLots(const CTown& town, uint16_t first, uint8_t ownerKind, std::vector<TownMapLot>& out) {
    for (uint16_t i : LotChain(town, first)) {
        const TownLot& lot = town.m_lots[i];
        if (lot.type >= BT_COUNT)
            continue;
        // A lot whose class lies outside the size tables is listed as one cell by one.
        const uint8_t cls = LotClassOf(lot.type, lot.orientation);
        out.push_back({ownerKind, g_BuildingTypes[lot.type].category, lot.row, lot.column,
                       cls < kLotClassCount ? kLotClassWidth[cls] : uint8_t{1},
                       cls < kLotClassCount ? kLotClassDepth[cls] : uint8_t{1}});
    }
}
}  // namespace

std::vector<TownMapLot> CTown::ListLotsForMap(uint16_t localPlayer, uint32_t& count) const {
    std::vector<TownMapLot> out;
    for (uint16_t list : {m_productionList, m_publicList, m_wallList})
        ListLots(*this, list, 0, out);
    for (uint16_t k : TownKontors(*this)) {
        const CKontor& office = *g_World.GetKontor(k);
        const CTrader* owner = g_World.GetTrader(office.m_owner);
        // Owner kinds: 3 the local player, 2 another human, 1 anyone else; the town's own lots
        // above are passed as 0.
        const uint8_t kind = office.m_owner == localPlayer ? 3 : (owner && owner->IsHuman() ? 2 : 1);
        ListLots(*this, office.m_firstProductionLot, kind, out);
        ListLots(*this, office.m_firstHouseLot, kind, out);
    }
    // The number is added to the caller's count, so the caller must have set it beforehand.
    count += static_cast<uint32_t>(out.size());
    return out;
}

bool CTown::GetBuildingInfo(BuildingInfoRecord& record, int row, int column) const {
    record = BuildingInfoRecord{};
    // The offices are asked first, and they take column before row, the reverse of this method.
    // The town's production lots are searched when no office answers.
    for (uint16_t k : TownKontors(*this))
        if (g_World.GetKontor(k)->DescribeBuildingAt(record, column, row))
            return true;
    for (uint16_t i : LotChain(*this, m_productionList)) {
        const TownLot& lot = m_lots[i];
        if (lot.row != row || lot.column != column)
            continue;
        record.type = lot.type;
        record.owner = lot.owner;
        record.finished = lot.remaining == 0 ? 1 : 0;
        record.remainingDays = lot.remaining;
        if (lot.type <= BT_LAST_PRODUCTION) {
            // The count includes the lot itself and those still being built, so it is at least 1.
            uint16_t same = 0;
            for (uint16_t j : LotChain(*this, m_productionList))
                same += m_lots[j].type == lot.type;
            record.buildingCount = same;
        }
        return true;
    }
    return false;
}
