// Where the building chosen in the build menu may go: the masks the town view highlights and
// the test it makes for the cell under the mouse.
#include "gamescreen/BuildMenu.h"

#include "world/BuildingTypes.h"
#include "world/WorldChains.h"

namespace {

constexpr uint8_t kLotCodeBit = 0x80;
constexpr uint8_t kGroundCodeMask = 0x3F;
constexpr uint8_t kFishingSite = 14;
constexpr int kOrientationWest = 0x20;
constexpr int kOrientationEast = 0xE0;

bool IsTownIndex(int town) { return town >= 0 && town < kTownCount; }

// Whether the cell is a gate-tower site beside a gate lot: the two cells at the ends of a gate's
// towers, which lie the other way round for the two gate types.
bool BesideGate(const TownLot& gate, int row, int column) {
    const int r = gate.row, c = gate.column;
    if (gate.type == BT_TOWN_GATE_A)
        return (row == r - 1 && column == c + 2) || (row == r + 3 && column == c - 6);
    if (gate.type == BT_TOWN_GATE_B)
        return (row == r + 1 && column == c + 2) || (row == r - 3 && column == c - 6);
    return false;
}

}  // namespace

std::vector<uint8_t> CBuildMenu::FindBuildSites(int town) {
    if (!IsTownIndex(town))
        return {};
    CTown& t = g_Towns[town];
    CTownLotMap& map = t.m_lotMap;
    const int code = m_selectedCode;
    if (code == kBuildOfficeCode)
        return map.BuildShipyardSiteMask();
    if (IsHouseType(code))
        return map.BuildHouseLotMask();
    if (code == BT_FISHERMAN)
        return map.BuildFishingSiteMask();
    if (code >= 0 && code < kBuildGateTowerCode)
        return map.BuildPlacementMask(code, (t.m_stateFlags & TSF_SIEGE) != 0);
    if (code >= kBuildGateTowerCode)
        return t.BuildTowerSiteMask();
    return {};
}

bool CBuildMenu::CanPlaceAt(int town, int row, int column) {
    if (!IsTownIndex(town))
        return false;
    const CTown& t = g_Towns[town];
    const CTownLotMap& map = t.m_lotMap;
    // The town view's cell may lie anywhere: outside the grid nothing can be placed.
    if (!map.InGrid(row, column))
        return false;
    const bool siege = (t.m_stateFlags & TSF_SIEGE) != 0;
    // Under siege only cells of a lot may be built on.
    const bool refused = siege && map.Cell(row, column) < kLotCodeBit;
    const int code = m_selectedCode;

    if (code == kBuildOfficeCode)
        return row == map.m_points[1].row && column == map.m_points[1].column;
    if (IsHouseType(code)) {
        const int r = map.IsCellFreeFor(code, row, column, true);
        const int orientation =
            r == 2 || (r == 3 && t.m_houseBalance > 0) ? kOrientationEast : kOrientationWest;
        m_previewFacing = static_cast<uint8_t>(orientation);
        View().SetBuildPreview(
            View().FindTile(g_BuildingTypes[code].category, static_cast<uint32_t>(orientation) << 16, 1));
        return r != 0;
    }
    if (code == BT_FISHERMAN)
        return (map.Cell(row, column) & kGroundCodeMask) == kFishingSite;
    if (code >= 0 && code < kBuildGateTowerCode)
        return !refused && map.IsCellFreeFor(code, row, column, siege) == 1;
    if (code == kBuildGateTowerCode) {
        bool match = false;
        for (uint16_t i : LotChain(t, t.m_wallList)) {
            const TownLot& lot = t.m_lots[i];
            if (lot.type == BT_GATE_TOWER && lot.row == row && lot.column == column)
                return false;
            match = match || BesideGate(lot, row, column);
        }
        return match && !refused;
    }
    return false;
}
