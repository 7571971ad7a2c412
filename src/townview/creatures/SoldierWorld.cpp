/*
 * Answers the siege soldiers' questions about the town around them by passing calls on to the
 * siege controller, the siege view or the town view, and turns missing cells, lists and figures
 * into a neutral answer. One shared object serves all towns: SoldierWorldOf points it at a town
 * and returns it, so a later call for another town also changes what an earlier reference answers.
 * The town number picks the siege and its view, while map questions go to the view that
 * CreatureView() gives. An installed world takes precedence over the shared object.
 */
#include "townview/creatures/SoldierWorld.h"

#include <algorithm>

#include "battle/TownSiege.h"
#include "townview/LightningView.h"
#include "townview/TownAxes.h"
#include "townview/TownSiegeView.h"
#include "townview/ViewSounds.h"
#include "townview/Walking.h"
#include "townview/creatures/Creature.h"
#include "townview/creatures/CreatureOps.h"
#include "townview/creatures/CreatureRegistry.h"
#include "townview/creatures/Soldat.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

// The shown town's siege, as the view side and the controller keep it. The siege's terms of the
// soldiers map onto them: the entry cell is the cell before the attacked gate, the first
// gathering cell the muster cell at the map's edge, the second the camp cell; the siege is
// ending while the town is occupied.
class CTownSoldierWorld final : public ISoldierWorld {
public:
    // The clamp keeps the index valid for the town arrays read below: -1 becomes town 0, and a
    // number past the end becomes the last town.
    void SetTown(int town) { m_town = std::clamp(town, 0, int(kTownCount) - 1); }

    bool Active() const override { return Siege().IsActive(); }
    bool Ending() const override { return Siege().GetPhase() == SiegePhase::Occupation; }
    bool WithdrawalCounting() const override { return Siege().m_withdrawalCountdown != 0; }
    bool Withdrawing() const override { return Siege().GetPhase() == SiegePhase::Withdrawal; }
    bool Breach() const override { return Siege().m_gateOpen != 0; }
    uint16_t MarchCountdown() const override { return Siege().m_marchCountdown; }
    uint16_t MarchStart() const override { return Siege().m_marchLength; }
    SoldierCell EntryCell() const override { return Of(Siege().m_gateCell); }
    SoldierCell FieldDestination() const override { return Of(SiegeView().FieldSource()); }
    SoldierCell CentreCell() const override { return Of(SiegeView().CampCentre()); }
    SoldierCell FirstGathering() const override { return Of(SiegeView().MusterCell()); }
    SoldierCell SecondGathering() const override { return Of(SiegeView().CampCell()); }
    bool TargetObjectCell(SoldierCell& cell) const override {
        const CTownSiege& siege = Siege();
        // The index has to pass three tests before it may select an entry: it isn't the no-target
        // mark, it lies within the listed targets, and it lies within the array itself.
        if (siege.m_currentTarget == CTownSiege::kNoTarget || siege.m_currentTarget >= siege.m_targetCount ||
            siege.m_currentTarget >= CTownSiege::kMaxTargets)
            return false;
        // The cell is written before the grid test, so after a false result the caller must not
        // read it.
        cell = Of(siege.LotCell(siege.m_targets[siege.m_currentTarget].lot));
        return InGrid(cell.x, cell.y);
    }
    // Once the outside buildings burn, the army's building target is the attacked gate.
    bool TargetBuildingCell(SoldierCell& cell) const override {
        const CTownSiege& siege = Siege();
        const uint8_t gate = std::min<uint8_t>(siege.m_gateIndex, 2);
        if (siege.m_gateLots[gate] == 0xFFFF)
            return false;
        cell = Of(siege.LotCell(siege.m_gateLots[gate]));
        return InGrid(cell.x, cell.y);
    }
    uint8_t AttackedGateType() const override {
        const CTownSiege& siege = Siege();
        // Lot() gives null for an index outside the town's lots, so a gate without a lot ends as
        // type 0, like a lot of another type.
        const TownLot* lot = Lot(siege.m_gateLots[std::min<uint8_t>(siege.m_gateIndex, 2)]);
        return lot && (lot->type == 37 || lot->type == 38) ? lot->type : 0;
    }
    int32_t PathDistance(int32_t x, int32_t y) override { return SiegeView().GetPathDistance(x, y); }
    int32_t DistanceFromEntry(int32_t x, int32_t y) const override {
        return SiegeView().GetDistanceFromEntry(x, y);
    }
    int32_t DistanceToTarget() const override { return SiegeView().GetDistanceToTarget(); }
    bool HasOccupancyGrid() const override { return SiegeView().HasOccupancyGrid(); }
    bool TestCell(int32_t x, int32_t y, uint8_t value) const override {
        return SiegeView().TestCell(x, y, value);
    }
    void SetCellBits(int32_t x, int32_t y, uint8_t bits) override { SiegeView().SetCellBits(x, y, bits); }
    void ClearCellBits(int32_t x, int32_t y, uint8_t bits) override { SiegeView().ClearCellBits(x, y, bits); }
    uint32_t WallChainHead(int side) const override { return SiegeView().GateQueueHead(side & 1); }
    void SetWallChainHead(int side, uint32_t figure) override {
        SiegeView().SetGateQueueHead(side & 1, figure);
    }
    // The pointer leads to the list the siege view hands out, not to a copy made here, so a caller
    // walking it must not let the list change meanwhile.
    const std::vector<uint32_t>* List(bool besieger, int list) const override {
        if (besieger)
            return list >= 0 && list < CTownSiegeView::kAttackerKinds ? &SiegeView().AttackerList(list)
                                                                      : nullptr;
        return list >= 0 && list < CTownSiegeView::kDefenderKinds ? &SiegeView().DefenderList(list) : nullptr;
    }
    uint32_t Ram() const override { return SiegeView().RamFigure(); }
    bool StrikeFigure(bool besieger, int list, uint32_t figure) override {
        return SiegeView().StrikeFigure(besieger, list, figure);
    }
    // The posts of the gate swordsmen: slot k stands on side k / 2, post A or B of it; it comes
    // from post C or D behind.
    SoldierCell GateStartCell(int slot) const override {
        // Each side has four posts in a row, A to D. Slot 3 is on side 1 and gives 4 * 1 + 2 + 1 =
        // 7, its post D.
        return slot >= 0 && slot < 4 ? Of(SiegeView().PostCell(4 * (slot / 2) + 2 + slot % 2))
                                     : SoldierCell{};
    }
    SoldierCell GatePostCell(int slot) const override {
        // Without the offset of 2 the same slot 3 gives 4 * 1 + 1 = 5, post B of side 1.
        return slot >= 0 && slot < 4 ? Of(SiegeView().PostCell(4 * (slot / 2) + slot % 2)) : SoldierCell{};
    }
    uint8_t GateDirection(int slot) const override {
        return slot >= 0 && slot < 4 ? SiegeView().PostDirection(slot / 2) : 0;
    }
    SiegeFigureFields* Figure(uint32_t figure) override { return SiegeFieldsOf(figure); }
    CSoldat* Soldier(uint32_t figure) override {
        CLightningView* view = CreatureView();
        // Id 0 means no figure. The cast gives null for a figure of another kind as well as for an
        // id the registry has nothing for.
        return view && figure != 0 ? dynamic_cast<CSoldat*>(view->GetCreatures().Get(figure)) : nullptr;
    }

    // Without a view the grid is 0 by 0, so InGrid() refuses each cell. The map methods below that
    // test InGrid() first rely on this when they use View() without a check of their own.
    int32_t GridWidth() const override { return View() ? View()->GridWidth() : 0; }
    int32_t GridHeight() const override { return View() ? View()->GridHeight() : 0; }
    SoldierCell MapToCell(int32_t x, int32_t y) const override {
        uint32_t column = 0;
        uint32_t row = 0;
        if (!View() || !View()->MapToCell(x, y, &column, &row))
            return {};
        return {int32_t(column), int32_t(row)};
    }
    void CellToMap(int32_t x, int32_t y, int32_t& px, int32_t& py) const override {
        px = py = 0;
        if (View())
            View()->CellToMap(uint32_t(x), uint32_t(y), &px, &py);
    }
    SoldierCell StepCell(SoldierCell cell, uint8_t direction) const override {
        uint32_t column = uint32_t(cell.x);
        uint32_t row = uint32_t(cell.y);
        // The starting cell must lie on the grid, which also keeps a negative coordinate from
        // being passed on as a huge unsigned one. The result isn't tested, so callers check it
        // before using it as an index.
        if (!View() || !InGrid(cell.x, cell.y) || !View()->StepCell(&column, &row, direction))
            return {};
        return {int32_t(column), int32_t(row)};
    }
    uint16_t Ground(int32_t x, int32_t y) const override {
        return InGrid(x, y) ? View()->GroundCategory(uint32_t(y * GridWidth() + x)) : 0;
    }
    uint16_t Object(int32_t x, int32_t y) const override {
        return InGrid(x, y) ? View()->ObjectCategory(uint32_t(y * GridWidth() + x)) : 0;
    }
    bool InsideTown(int32_t x, int32_t y) const override {
        return InGrid(x, y) && (View()->LotMapByte(uint32_t(x), uint32_t(y)) & 0x80) != 0;
    }
    bool IsCellWalkable(int32_t x, int32_t y, uint16_t ownId) const override {
        return InGrid(x, y) && View()->IsCellWalkable(uint32_t(x), uint32_t(y), ownId);
    }
    bool IsWalkableStep(SoldierCell cell, uint8_t direction) const override {
        return InGrid(cell.x, cell.y) && View()->IsWalkableStep(cell.x, cell.y, direction);
    }
    bool ChooseWalkDirection(SoldierCell cell, uint8_t& direction, uint16_t id) const override {
        if (!InGrid(cell.x, cell.y))
            return false;
        uint32_t column = uint32_t(cell.x);
        uint32_t row = uint32_t(cell.y);
        // The view takes pointers and may write through them. Column, row and id are local copies,
        // so just the direction reaches the caller.
        uint16_t own = id;
        return View()->ChooseWalkDirection(&column, &row, &direction, &own);
    }
    bool ProbeAhead(int32_t x, int32_t y, uint8_t direction, uint16_t id) const override {
        if (!View())
            return false;
        CWalkChecker checker;
        checker.Init(0, true, false, false);
        return checker.Probe(*View(), x, y, direction, true, id);
    }
    bool CellHoldsOtherFigure(int32_t x, int32_t y, uint16_t ownId) const override {
        CLightningView* view = View();
        if (!view)
            return false;
        const CCreatureRegistry& registry = view->GetCreatures();
        for (uint32_t id = 1; id < registry.GetLength(); ++id) {
            const CCreature* figure = registry.Get(id);
            if (!figure || id == ownId)
                continue;
            const uint32_t type = figure->GetTypeId();
            // Figures of the siege itself don't count as being in the way: 9 to 11 are the
            // shooters, 23 their shots and 18 the smoke and dust of the fight.
            if ((type >= 8 && type <= 11) || type == 18 || (type >= 21 && type <= 23))
                continue;
            if (MapToCell(figure->MapX(), figure->MapY()) == SoldierCell{x, y})
                return true;
        }
        return false;
    }
    bool WallLotNear(SoldierCell cell) const override {
        const CLightningView* view = View();
        if (!view)
            return false;
        const CTown& town = g_Towns[m_town];
        // The walls of a stage are marked in the owner byte counting down from 255: stage 1 looks
        // for owner 254.
        const uint8_t owner = static_cast<uint8_t>(255 - town.GetWallStage());
        // The wall lots form a chain of indices. It ends at an index outside the lot array, and
        // the step count ends the walk even if the chain loops back on itself.
        for (uint16_t i = town.m_wallList, steps = 0; i < town.m_lots.size() && steps < town.m_lots.size();
             i = town.m_lots[i].next, ++steps) {
            const TownLot& lot = town.m_lots[i];
            const GridCellPos at = LotToGrid(lot.row, lot.column, view->m_attackColumn, view->m_attackRow);
            // The limits are exclusive: 4 columns and 2 rows away still counts, 5 columns or 3
            // rows doesn't.
            if (std::abs(at.column - cell.x) < 5 && std::abs(at.row - cell.y) < 3 && lot.remaining == 0 &&
                lot.type != 34 && lot.owner == owner)
                return true;
        }
        return false;
    }
    void ViewRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const override {
        const CLightningView* view = View();
        x = view ? view->m_scrollX : 0;
        y = view ? view->m_scrollY : 0;
        width = view ? view->GetWidth() : 0;
        height = view ? view->GetHeight() : 0;
    }
    uint32_t SoundListSize(uint32_t list) const override { return ViewSoundOutput().GetSoundListSize(list); }
    void PlaySoundAt(int32_t x, int32_t y, uint32_t sound) override {
        if (CLightningView* view = View())
            view->PlaySoundAt(x, y, static_cast<uint16_t>(sound));
    }
    uint32_t AddCreature(int32_t x, int32_t y, uint32_t type, uint32_t parameter,
                         uint8_t direction) override {
        CLightningView* view = View();
        CCreature* figure = view ? view->AddCreature(x, y, type, parameter, direction, 0, nullptr) : nullptr;
        return figure ? figure->m_id : 0;
    }
    uint32_t GateStrength() const override { return Siege().m_gateStrength; }
    void ClearGateSlot(uint32_t figure) override { SiegeView().ClearFigureSlot(figure); }
    void ClaimTargetNear(int32_t x, int32_t y) override { SiegeView().ClaimTargetNear(x, y); }
    bool AmbientFigures() const override {
        return !View() || View()->GetDisplayOption(kOptionAmbientFigures) != 0;
    }
    uint32_t Elapsed() const override {
        const CCreatureRegistry* registry = CreatureRegistryOfView();
        // With 0 milliseconds a walking figure makes no progress, so a missing registry holds it
        // still.
        return registry ? registry->GetElapsed() : 0;
    }

private:
    // An x of 0xFFFF is the siege's mark for no cell; it becomes (-1, -1) so that it can't pass as
    // column 65535.
    static SoldierCell Of(SiegeCell cell) {
        return cell.x == 0xFFFF ? SoldierCell{} : SoldierCell{int32_t(cell.x), int32_t(cell.y)};
    }
    static SoldierCell Of(CTownSiegeView::Cell cell) { return {cell.x, cell.y}; }
    const CTownSiege& Siege() const { return g_TownSieges[m_town]; }
    CTownSiegeView& SiegeView() const { return g_TownSiegeViews[m_town]; }
    static CLightningView* View() { return CreatureView(); }
    const TownLot* Lot(uint16_t index) const {
        const CTown& town = g_Towns[m_town];
        return index < town.m_lots.size() ? &town.m_lots[index] : nullptr;
    }

    int m_town = 0;
};

CTownSoldierWorld g_townWorld;
// Not owned. While it's null, the shared town object answers.
ISoldierWorld* g_installed = nullptr;

}  // namespace

// Casts from the figure's base class sideways to ISiegeFigure, which works at run time for kinds
// that implement both; the rest, and null, give null. The result belongs to the figure, so look it
// up afresh instead of keeping it.
SiegeFigureFields* SiegeFieldsOf(uint32_t figure) {
    CLightningView* view = CreatureView();
    CCreature* held = view && figure != 0 ? view->GetCreatures().Get(figure) : nullptr;
    ISiegeFigure* siege = dynamic_cast<ISiegeFigure*>(held);
    return siege ? &siege->SiegeFields() : nullptr;
}

ISoldierWorld& SoldierWorldOf(int town) {
    if (g_installed)
        return *g_installed;
    g_townWorld.SetTown(town);
    return g_townWorld;
}

// Just the pointer is stored: the caller keeps ownership and must install null before destroying
// the world.
void InstallSoldierWorld(ISoldierWorld* world) { g_installed = world; }
