#pragma once
// The siege of a town as the town view shows it: soldiers, catapults, the ram, camp markers
// and the gate figures that mirror the town's siege controller, with the distance field that
// leads them, the occupancy grid they reserve cells in, the wall defenders' gate queues and the
// towers' fire. Nothing here decides: the controller keeps the unit counts and the phases; the
// casualty marks only mirror its losses. Everything is rebuilt from the controller when the view
// enters the town and dropped when it leaves.
#include <cstdint>
#include <memory>
#include <vector>

#include "townview/SiegeDistanceField.h"

class CTownSiege;
class ILightningViewPort;
struct SiegeFigureFields;

class CTownSiegeView : public ISiegeGround {
public:
    // Figure kinds of RemoveCreature.
    static constexpr int kSwordsman = 0;
    static constexpr int kCatapult = 4;
    static constexpr int kRam = 5;
    static constexpr int kAttackerKinds =
        5;  // four soldier kinds and the catapults; lists as long as the unit caps
    static constexpr int kDefenderKinds = 4;
    static constexpr int kDefenderCap = 40;
    static constexpr int kMarkerSlots = 8;
    static constexpr int kGateFigureSlots = 3;
    static constexpr int kPostSlots = 4;
    static constexpr int kCampPoints = 6;

    struct Cell {
        int x = -1;
        int y = -1;
        bool operator==(const Cell&) const = default;
    };

    CTownSiegeView() = default;
    explicit CTownSiegeView(int town) : m_town(town) {}
    void SetTown(int town) { m_town = town; }
    int Town() const { return m_town; }

    // --- what the controller calls ---
    void EnterView();
    void RemoveFigures();
    // Builds the field toward a cell; seedAll seeds every direction without the 3-step limit.
    void BuildDistanceField(int x, int y, bool seedAll);
    // The same routine from another cell of the same field (the march's extra seeds).
    void SeedExtraCell(int x, int y);
    // The field's goals as the controller names them.
    void BuildFieldToGate();
    void BuildFieldToCurrentTarget();
    void BuildFieldToCampCentre();
    void BuildFieldToCamp();
    void BuildFieldToMuster();
    void ShowCampMarkers(bool show);
    void TowersFire();
    // The spawning of a tick: catapults at the camp and, with gateFronts, the wall defenders.
    void SpawnFigures(bool gateFronts);
    void SpawnAtMuster();
    void SpawnAtGate();
    // Whether the withdrawing army has left: the field leads to the camp cell, no attacker kind
    // shows more figures than marks, and the ram is gone or done.
    bool AttackersWithdrawn() const;
    // Drops the field (not shown then), the markers, or everything (the siege went idle).
    void FreeDistanceField();
    void RemoveMarkers();
    void Reset();

    // --- what the figures and the view call ---
    int16_t GetPathDistance(int x, int y);
    bool TestCell(int x, int y, uint8_t value) const;
    void SetCellBits(int x, int y, uint8_t bits);
    void ClearCellBits(int x, int y, uint8_t bits);
    int GetDistanceFromEntry(int x, int y) const;
    int GetDistanceToTarget() const;
    void ClaimTargetNear(int32_t x, int32_t y);
    void RemoveCreature(uint32_t figure, int kind);
    // A defender the town view placed for the town (guards, wall defenders) joins its list.
    void AdoptDefender(int kind, uint32_t figure) {
        if (kind >= 0 && kind < kDefenderKinds && figure != 0 && m_defenders[kind].size() < kDefenderCap)
            m_defenders[kind].push_back(figure);
    }
    void ClearFigureSlot(uint32_t figure);
    // --- t8-soldiers ---
    // A soldier's strike at a figure of a list (attackers 0..4, defenders 0..3): the figure
    // falls when the kind still shows more figures than its units plus its marks, the figure
    // is in the list and not yet marked; whether it fell.
    bool StrikeFigure(bool attacker, int kind, uint32_t figure);
    // --- end of t8-soldiers ---

    // --- internal steps, open to the tests ---
    void FindCamp();
    void FindCampPoints();
    void FindPathPosts();
    void FindMusterCell();
    void PlaceAttackers(int x, int y);
    void PlaceGateDefenders(int x, int y);
    bool CanPlaceFigure(int x, int y, bool swordsman, bool defender);
    void PlaceWallDefenders();
    void JoinGateQueue(uint32_t figure, int x, int y, bool keepDirection);
    void RebuildGateQueues();
    // Gives the figures of a gate queue from this one on the order numbers n, n + 1, ...
    void RenumberChain(uint32_t figure, uint8_t number);
    void CreateGateFigures();
    void FireTowerShot(size_t tower, int32_t x, int32_t y);
    bool IsCellPassable(int x, int y, bool guardRoad) const override;
    bool GuardsRoad() const override;
    bool IsRoadAhead(int x, int y, uint8_t direction) const;
    void BlockDistanceCell(int x, int y);
    void RepairDistanceCell(int x, int y);

    // --- state, read by the figures and the tests ---
    bool IsShown() const { return m_shown; }
    bool FiguresPresent() const { return m_figuresPresent; }
    bool HasOccupancyGrid() const { return !m_occupancy.empty(); }
    const CSiegeDistanceField& Field() const { return m_field; }
    Cell FieldSource() const { return m_source; }
    int AttackerFigures(int kind) const { return static_cast<int>(m_attackers[kind].size()); }
    int DefenderFigures(int kind) const { return static_cast<int>(m_defenders[kind].size()); }
    const std::vector<uint32_t>& AttackerList(int kind) const { return m_attackers[kind]; }
    const std::vector<uint32_t>& DefenderList(int kind) const { return m_defenders[kind]; }
    uint16_t AttackerMarks(int kind) const { return m_attackerMarks[kind]; }
    uint16_t DefenderMarks(int kind) const { return m_defenderMarks[kind]; }
    uint32_t RamFigure() const { return m_ram; }
    uint32_t Marker(int slot) const { return m_markers[slot]; }
    uint32_t GateFigure(int slot) const { return m_gateFigures[slot]; }
    uint32_t Post(int slot) const { return m_posts[slot]; }
    uint32_t GateQueueHead(int side) const { return m_queueHead[side]; }
    uint8_t GateQueueSize(int side) const { return m_queueSize[side]; }
    // A figure that placed itself on the wall becomes the head of its side's chain.
    void SetGateQueueHead(int side, uint32_t figure) { m_queueHead[side] = figure; }
    Cell CampCell() const { return m_camp; }
    int ApproachPath() const { return m_approachPath; }
    int CampCount() const { return m_campCount; }
    Cell CampPoint(int i) const { return m_campPoints[i]; }
    Cell CampCentre() const { return m_campCentre; }
    Cell ExtraPoint(int c) const { return m_extraPoints[c]; }
    // Posts A, B, C, D of side c at 4c .. 4c + 3.
    Cell PostCell(int i) const { return m_postCells[i]; }
    uint8_t PostDirection(int c) const { return m_postDirections[c]; }
    Cell MusterCell() const { return m_muster; }
    Cell GateFront(int side) const { return m_gateFronts[side]; }
    int32_t RamTime() const { return m_ramTime; }
    uint32_t NextSpawnTime() const { return m_nextSpawnTime; }
    uint32_t TowerShotTime(size_t tower) const {
        return tower < m_towerShotTimes.size() ? m_towerShotTimes[tower] : 0;
    }

    // Tests: the most cells the occupancy grid may take (0: no limit).
    static void SetGridLimitForTests(size_t cells) { s_gridLimit = cells; }

private:
    CTownSiege* Siege() const;
    ILightningViewPort& View() const;
    bool ShowsTown() const;
    bool InGrid(int x, int y) const;
    int GridWidth() const;
    int GridHeight() const;
    uint32_t CellIndex(int x, int y) const;
    bool Step(int& x, int& y, uint8_t direction) const;
    bool InsideWall(int x, int y) const;
    // The attacked gate lot's cell and whether it is a '%' gate; false without one.
    bool AttackedGate(int& x, int& y, bool& percent) const;
    bool GateLot(int i, int& x, int& y, bool& percent) const;
    Cell GateCell() const;
    Cell GateInnerCell() const;
    uint32_t MsPerTick() const;
    bool WithinPlunderSpan() const;
    Cell MapPointToCell(int32_t x, int32_t y) const;
    void CellToMapPoint(int x, int y, int32_t& mx, int32_t& my) const;
    SiegeFigureFields* Fields(uint32_t figure) const;
    uint32_t AddFigure(int x, int y, int kind, uint32_t parameter, uint32_t flags = 0x20);
    uint32_t AddFigureAtMap(int32_t mx, int32_t my, int kind, uint32_t parameter, uint32_t flags = 0x20);
    void AddAttacker(int kind, int x, int y, uint32_t parameter);
    void AddDefender(int kind, int x, int y, uint32_t parameter);
    void PlacePosts();
    template <typename TryCell> void WalkSpiral(int x, int y, TryCell tryCell);
    bool WallStep(int& x, int& y, uint8_t& direction) const;
    bool WalkToGateFront(int x, int y, uint8_t direction, int& front, int& steps, uint8_t& firstStep) const;
    void UnlinkFromQueue(uint32_t figure);
    bool DropFromList(std::vector<uint32_t>& list, uint16_t& marks, uint32_t figure);
    void RecomputeGateFronts();
    void ForgetFigures();
    void ForgetLostFigures();
    void PlaceArmyByPhase();
    Cell Between(Cell from, Cell to, int64_t fraction) const;

    static inline size_t s_gridLimit = 0;

    int m_town = 0;
    std::vector<uint32_t> m_attackers[kAttackerKinds];
    std::vector<uint32_t> m_defenders[kDefenderKinds];
    uint16_t m_attackerMarks[kAttackerKinds] = {};
    uint16_t m_defenderMarks[kDefenderKinds] = {};
    uint32_t m_ram = 0;
    uint32_t m_markers[kMarkerSlots] = {};
    uint32_t m_gateFigures[kGateFigureSlots] = {};
    uint32_t m_posts[kPostSlots] = {};
    uint32_t m_queueHead[2] = {};
    uint8_t m_queueSize[2] = {};
    std::vector<uint8_t> m_occupancy;
    CSiegeDistanceField m_field;
    Cell m_source;
    Cell m_camp;
    int m_approachPath = 0;
    Cell m_campPoints[kCampPoints];
    int m_campCount = 0;
    Cell m_campCentre;
    Cell m_extraPoints[2];
    Cell m_postCells[8];
    uint8_t m_postDirections[2] = {};
    Cell m_gateFronts[2];
    Cell m_muster;
    uint32_t m_nextSpawnTime = 0;
    int32_t m_ramTime = 0;
    std::vector<uint32_t> m_towerShotTimes;
    bool m_shown = false;
    bool m_figuresPresent = false;
};

// The view sides of the 20 towns' sieges.
extern CTownSiegeView g_TownSiegeViews[20];
