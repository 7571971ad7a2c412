#pragma once
// The attack maps: each town's waterfront seen from the sea, the map a battle before the town
// is fought on (map id town | 0x80). The map has the size of the battle's plane (124 x 220
// cells for 4216 x 3740 units); the town's ground is cut from its plan and shifted so that its
// harbour lies on the land side of the plane's centre, with open water in front (a river
// town's far bank becomes water). The grid file ends with the attack offset, which the view
// adds to a lot's grid cell (lot row + offset column, lot column + offset row), so the town's
// buildings, towers and walls land in place; the row offset is even, keeping the rows'
// stagger. The node file holds the shore path in node class 5 (map pixels; the battle scales
// y by 17 / 11), running along the waterline from one edge of the map to the other.
#include <array>
#include <string>
#include <vector>

#include "TownPlan.h"

constexpr uint32_t kAttackMapColumns = 124;
constexpr uint32_t kAttackMapRows = 220;
constexpr int kShoreClass = 5;
constexpr size_t kMaxShorePoints = 50;
constexpr int kAttackMapBit = 0x80;  // an attack map's id is its town's with this bit

struct AttackMap {
    PlanGrid grid;
    int32_t offsetColumn = 0;
    int32_t offsetRow = 0;
    std::vector<std::vector<GridCell>> shore;
    int32_t harbourDistance = 0;  // plane units from the centre to the harbour, landward
};

// Cuts the town's attack map from its plan and its view grid. False with the reason when the
// plan has no harbour.
bool MakeAttackMap(const TownSource& source, const TownPlan& plan, const PlanGrid& townGrid,
                   const TileCatalogue& tiles, AttackMap& map, std::string& why);

// The grid file with the attack offset after the centre pair, and the node file.
std::vector<uint8_t> EncodeAttackGridFile(const AttackMap& map);
std::vector<uint8_t> EncodeAttackNodeFile(const AttackMap& map);
// Reads an attack map's grid file back; false when it is not one (or lacks the offset).
bool DecodeAttackGridFile(const std::vector<uint8_t>& bytes, PlanGrid& grid, int32_t& offsetColumn,
                          int32_t& offsetRow);

// The town grid cells an attack map must hold: the harbour's (the shipyard's and the
// harbourmaster's cells of the town grid), the port tower a new game builds first, and the
// corners of the field round the church where the town starts looking for later towers.
std::vector<GridCell> AttackMapMustHold(const CTownLotMap& lots, const PlanGrid& townGrid,
                                        const TileCatalogue& tiles, std::vector<GridCell>* harbour = nullptr);

// The checks: the map has the battle plane's size; every harbour cell of the town grid is the
// same at the offset on the attack map and the port towers' field lies inside it; node class
// 5 holds a shore path of 2..50 points, every point on water. False with the town and the
// first fault.
bool CheckAttackMap(int town, const CTownLotMap& lots, const PlanGrid& townGrid, const PlanGrid& attack,
                    int32_t offsetColumn, int32_t offsetRow,
                    const std::array<std::vector<std::vector<GridCell>>, 6>& nodes,
                    const TileCatalogue& tiles, std::string& why);

// A review picture of an attack map: cells coloured by ground and object, the harbour orange,
// the shore path white.
class Canvas32;
Canvas32 DrawAttackMap(const AttackMap& map, const TileCatalogue& tiles,
                       const std::vector<GridCell>& harbour);
