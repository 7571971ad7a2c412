#pragma once
// What the view side of battles, the harbour traffic and sieges needs of the town view, the
// sea chart and the ship side menu beyond the simulation's seam. Each port extends the seam's
// interface of the same object, so the one real object (or one test fake) serves both: the
// simulation reaches it through Views(), the view side through Ports(). Every call has a
// default that shows nothing and answers "nothing there".
//
// The town map files carry the path data: node class 0 of a town's node file holds the berth
// paths (one per berth, in berth order, from the sea to the berth), node classes 1 and 2 the
// three approach and the three side paths of a siege, node class 5 of a town's own map
// (0..19) its siege entry paths (on an attack map, town | 0x80, class 5 is the shore), and
// spawn class 4 of a town's spawn file the siege camp sites (grid cells).
#include <cstdint>
#include <vector>

#include "common/IsoGeometry.h"
#include "common/Views.h"

// A point of the view's map (view units, y already scaled by 22 / 34).
struct MapPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const MapPoint&) const = default;
};
using NodePath = std::vector<MapPoint>;

// Node and spawn classes of the town map files.
constexpr int kNodeClassBerths = 0;
constexpr int kNodeClassApproach = 1;
constexpr int kNodeClassSide = 2;
constexpr int kNodeClassEntryOrShore = 5;
constexpr int kSpawnClassCampSites = 4;
// The map id of a town's attack map.
constexpr int kAttackMapFlag = 0x80;

// --- the siege in the town view (CTownSiegeView) ---
// The fields of a siege figure (soldier, catapult, ram, marker, shot, gate figure) that the
// siege reads and sets; the figure classes keep them.
struct SiegeFigureFields {
    int16_t x = 0;  // map position
    int16_t y = 0;
    uint8_t heading = 0;
    uint8_t state = 0;      // 2: a soldier still entering its place; a marker's 255 fades out
    uint8_t mark = 0;       // marked as fallen (a catapult keeps it in its state byte)
    uint8_t order = 0;      // place in its gate queue
    uint32_t follower = 0;  // the next figure of its gate queue (0 none)
    uint16_t cellX = 0;     // the stored cell
    uint16_t cellY = 0;
    uint8_t moving = 0;
    uint8_t onWall = 0;
    uint8_t post = 0;
    uint8_t postIndex = 0;
    int32_t ramTime = 0;  // ram and catapults: milliseconds
    int16_t fade = 0;     // markers: fade speed
    uint8_t town = 0;     // shots
};
// --- end of the siege's block ---

// CLightningView: the town view.
class ILightningViewPort : public ILightningView {
public:
    // --- the shown map and its grids ---
    // 0..19 a town's map, a town + 128 its attack map, 255 none (a sea battle's water map too).
    virtual int ShownMapId() const { return 255; }
    virtual int32_t GridWidth() const { return 0; }
    virtual int32_t GridHeight() const { return 0; }
    // Tile categories of a cell's ground and object layers (0 for a cell off the grid).
    virtual uint16_t GroundCategory(uint32_t /*cell*/) const { return 0; }
    virtual uint16_t ObjectCategory(uint32_t /*cell*/) const { return 0; }
    // No object tile (or one of category 48 or 49), no figure anchored on the cell (but the
    // one named by ignore), and a walkable ground category.
    virtual bool IsCellWalkable(uint32_t /*cell*/, uint32_t /*ignore*/ = 0xFFFF) const { return false; }
    // One step (two for the directions 0x20 and 0xE0) from a map point reaches a town-wall tile.
    virtual bool IsWalkableStep(int32_t /*x*/, int32_t /*y*/, uint8_t /*direction*/) const { return false; }
    // The view clock: the sum of the frame deltas in milliseconds.
    virtual uint32_t ViewClock() const { return 0; }
    // Has the whole view redrawn (redraw) or only its scroll bookkeeping reset.
    virtual void InvalidateView(bool /*redraw*/) {}

    // --- the town map files ---
    // The cell offset of a town's attack map within the town's grid.
    virtual void GetAttackMapOffset(int /*town*/, int32_t& column, int32_t& row) const { column = row = 0; }
    // The paths of a node class of a map (a town 0..19, or town | 0x80 for its attack map).
    virtual std::vector<NodePath> LoadNodePaths(int /*map*/, int /*nodeClass*/) const { return {}; }
    // The cells of a spawn class of a town.
    virtual std::vector<uint32_t> LoadSpawnCells(int /*town*/, int /*spawnClass*/) const { return {}; }

    // --- sounds and water ---
    // A harbour sound at a view point: kind 0 a ship leaves its berth, 1 an arriving ship
    // takes in sail.
    virtual void PlayHarbourSound(int32_t /*x*/, int32_t /*y*/, int /*kind*/) {}
    // A water ring at a view point.
    virtual void MakeRipple(int32_t /*x*/, int32_t /*y*/) {}

    // --- the siege in the town view (CTownSiegeView) ---
    // The siege fields of a figure the view holds; null for a handle it no longer has.
    virtual SiegeFigureFields* SiegeFigure(uint32_t /*figure*/) { return nullptr; }
    // The walkers waiting to enter the shown town appear.
    virtual void ActivatePendingWalkers() {}
    // Every walker of the four walker pools leaves the view.
    virtual void RemoveWalkers() {}
    // The cell geometry of the shown map: tile size, down vector and grid size.
    virtual iso::Grid CellGrid() const {
        iso::Grid grid;
        grid.columns = static_cast<uint32_t>(GridWidth() > 0 ? GridWidth() : 0);
        grid.rows = static_cast<uint32_t>(GridHeight() > 0 ? GridHeight() : 0);
        return grid;
    }
    // --- end of the siege's block ---
};

// CNavMap: the sea chart.
class INavMapPort : public INavMapView {
public:
    // The next frame is drawn whole instead of shifting the last picture.
    virtual void ForceFullRedraw() {}
};

// CSideMenu_Ship: the ship side menu (its selection and sail display are on the seam).
class ISideMenuShipPort : public ISideMenuShipView {};

struct TownViewPorts {
    ILightningViewPort* lightningView;
    INavMapPort* navMap;
    ISideMenuShipPort* shipSideMenu;
};

// The ports in use; never null (objects that show nothing by default).
TownViewPorts& Ports();
// Installs the objects as ports and as the seam's town view, sea chart and ship side menu;
// a null argument keeps the default of that entry.
void InstallPorts(ILightningViewPort* lightningView, INavMapPort* navMap, ISideMenuShipPort* shipSideMenu);
// Every port and the three seam entries back to their defaults.
void ResetPorts();
