#pragma once
// What a soldier of a town siege reads and sets around it: the siege's state and grids (the
// view side of the siege, and what it mirrors of the town's siege controller) and the town map
// it walks on. The soldier kinds see the world only through this, so that every cell, list index
// and figure id they are handed is checked in one place; the game's object works on the shown
// town (SoldierWorldOf), the tests install a small fixture world. Every answer is "nothing
// there" when the siege or the map is missing.
#include <cstdint>
#include <vector>

class CSoldat;
struct SiegeFigureFields;

struct SoldierCell {
    int32_t x = -1;
    int32_t y = -1;
    bool operator==(const SoldierCell&) const = default;
};

class ISoldierWorld {
public:
    virtual ~ISoldierWorld() = default;

    // --- the siege ---
    virtual bool Active() const { return false; }
    // The siege has been decided (stormed or given up): the ending counter is not 0.
    virtual bool Ending() const { return false; }
    // The besiegers' withdrawal is counting down.
    virtual bool WithdrawalCounting() const { return false; }
    // The withdrawal flag: the besiegers withdraw, the defenders leave the wall.
    virtual bool Withdrawing() const { return false; }
    // The defence is broken (the gate is open).
    virtual bool Breach() const { return false; }
    virtual uint16_t MarchCountdown() const { return 0; }
    virtual uint16_t MarchStart() const { return 0; }
    virtual SoldierCell EntryCell() const { return {}; }
    virtual SoldierCell FieldDestination() const { return {}; }
    virtual SoldierCell CentreCell() const { return {}; }
    virtual SoldierCell FirstGathering() const { return {}; }
    virtual SoldierCell SecondGathering() const { return {}; }
    // The current target object's lot cell; false without one (target index 255).
    virtual bool TargetObjectCell(SoldierCell& /*cell*/) const { return false; }
    // The current target building's cell; false when the siege lists none.
    virtual bool TargetBuildingCell(SoldierCell& /*cell*/) const { return false; }
    // Footprint width and depth of the building on the current target object's lot.
    virtual void TargetObjectFootprint(int32_t& width, int32_t& depth) const { width = depth = 1; }
    // Building type of the attacked gate's lot (37 or 38), 0 without one.
    virtual uint8_t AttackedGateType() const { return 0; }
    virtual int32_t PathDistance(int32_t /*x*/, int32_t /*y*/) { return -1; }
    virtual int32_t DistanceFromEntry(int32_t /*x*/, int32_t /*y*/) const { return 0xFFFF; }
    virtual int32_t DistanceToTarget() const { return 0xFFFF; }
    virtual bool HasOccupancyGrid() const { return false; }
    virtual bool TestCell(int32_t /*x*/, int32_t /*y*/, uint8_t /*value*/) const { return false; }
    virtual void SetCellBits(int32_t /*x*/, int32_t /*y*/, uint8_t /*bits*/) {}
    virtual void ClearCellBits(int32_t /*x*/, int32_t /*y*/, uint8_t /*bits*/) {}
    // The head figure of a wall chain (side 0 or 1), 0 none.
    virtual uint32_t WallChainHead(int /*side*/) const { return 0; }
    virtual void SetWallChainHead(int /*side*/, uint32_t /*figure*/) {}
    // A figure list: besiegers 0..3 soldiers, 4 the machines; defenders 0..3. Null for others.
    virtual const std::vector<uint32_t>* List(bool /*besieger*/, int /*list*/) const { return nullptr; }
    // The ram figure, 0 none.
    virtual uint32_t Ram() const { return 0; }
    // A struck figure of a list falls: true when the list still had a casualty to give and the
    // figure was marked (its hit flag set, the list's hit counter raised).
    virtual bool StrikeFigure(bool /*besieger*/, int /*list*/, uint32_t /*figure*/) { return false; }
    // The attacked gate's strength, 16.16 (1.0 at the siege's start, 0 broken).
    virtual uint32_t GateStrength() const { return 0x10000; }
    // A walker of the view's pools is on the walker path through a gate's cell.
    virtual bool WalkerOnGatePath(SoldierCell /*gate*/) const { return false; }
    // A gate figure leaves its slot.
    virtual void ClearGateSlot(uint32_t /*figure*/) {}
    // A shot landed at a map point: the first figure near it falls.
    virtual void ClaimTargetNear(int32_t /*x*/, int32_t /*y*/) {}
    // A besieger of a kind left the map.
    virtual void LeftMap(int /*kind*/) {}
    // The gate duty's cells of a slot 0..3, and the gate direction of the slot's pair.
    virtual SoldierCell GateStartCell(int /*slot*/) const { return {}; }
    virtual SoldierCell GatePostCell(int /*slot*/) const { return {}; }
    virtual uint8_t GateDirection(int /*slot*/) const { return 0; }
    // The siege fields of another figure; null for a figure the view no longer holds.
    virtual SiegeFigureFields* Figure(uint32_t /*figure*/) { return nullptr; }
    // The soldier a figure id names; null for any other figure.
    virtual CSoldat* Soldier(uint32_t /*figure*/) { return nullptr; }

    // --- the town map ---
    virtual int32_t GridWidth() const { return 0; }
    virtual int32_t GridHeight() const { return 0; }
    bool InGrid(int32_t x, int32_t y) const {
        return x >= 0 && y >= 0 && x < GridWidth() && y < GridHeight();
    }
    virtual SoldierCell MapToCell(int32_t /*x*/, int32_t /*y*/) const { return {}; }
    virtual void CellToMap(int32_t /*x*/, int32_t /*y*/, int32_t& px, int32_t& py) const { px = py = 0; }
    // The neighbour cell in a direction (may lie off the grid).
    virtual SoldierCell StepCell(SoldierCell cell, uint8_t /*direction*/) const { return cell; }
    virtual uint16_t Ground(int32_t /*x*/, int32_t /*y*/) const { return 0; }
    // 0 when the cell holds no object.
    virtual uint16_t Object(int32_t /*x*/, int32_t /*y*/) const { return 0; }
    // Bit 7 of the town's lot map: the cell lies inside the town.
    virtual bool InsideTown(int32_t /*x*/, int32_t /*y*/) const { return false; }
    virtual bool IsCellWalkable(int32_t /*x*/, int32_t /*y*/, uint16_t /*ownId*/) const { return false; }
    // A wall step from the cell in a direction.
    virtual bool IsWalkableStep(SoldierCell /*cell*/, uint8_t /*direction*/) const { return false; }
    // A new walking direction from a cell after a blocked step; false when none.
    virtual bool ChooseWalkDirection(SoldierCell /*cell*/, uint8_t& /*direction*/, uint16_t /*id*/) const {
        return false;
    }
    // Whether the cells ahead of a point are free for a walker.
    virtual bool ProbeAhead(int32_t /*x*/, int32_t /*y*/, uint8_t /*direction*/, uint16_t /*id*/) const {
        return false;
    }
    // A figure other than the given one stands in the cell whose type is not a soldier's,
    // an effect's or a machine's (8..11, 18, 21..23).
    virtual bool CellHoldsOtherFigure(int32_t /*x*/, int32_t /*y*/, uint16_t /*ownId*/) const {
        return false;
    }
    // A lot of the current wall stage near the cell (less than 5 columns, 3 rows away).
    virtual bool WallLotNear(SoldierCell /*cell*/) const { return false; }
    // The visible part of the map: origin and size in map pixels.
    virtual void ViewRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const {
        x = y = 0;
        width = height = 0;
    }

    // --- effects ---
    virtual uint32_t SoundListSize(uint32_t /*list*/) const { return 0; }
    virtual void PlaySoundAt(int32_t /*x*/, int32_t /*y*/, uint32_t /*sound*/) {}
    // A new figure at a map point (16.16); its id, 0 when none was made.
    virtual uint32_t AddCreature(int32_t /*x*/, int32_t /*y*/, uint32_t /*type*/, uint32_t /*parameter*/,
                                 uint8_t /*direction*/) {
        return 0;
    }
    // The view's option of ambient figures (varied sets).
    virtual bool AmbientFigures() const { return true; }
    // Milliseconds of this update of the figures.
    virtual uint32_t Elapsed() const { return 0; }
};

// A figure of the siege whose fields the view side of the siege reads and sets (soldiers,
// machines, shots, gate figures).
class ISiegeFigure {
public:
    virtual ~ISiegeFigure() = default;
    virtual SiegeFigureFields& SiegeFields() = 0;
};
// The siege fields of a figure the town view holds; null for other figures and stale ids.
SiegeFigureFields* SiegeFieldsOf(uint32_t figure);

// The world of a town's soldiers: the installed test world, else the shown town's.
ISoldierWorld& SoldierWorldOf(int town);
// Tests: a world for every town (null gives the game's back).
void InstallSoldierWorld(ISoldierWorld* world);
