#pragma once
// The town walls of a plan's lot map, checked with the simulation's own wall code: every stage
// traced from its entry point, every wall-line cell on a stage's path, and the inside of the
// town after a stage is built as the fill finds it.
#include <cstdint>
#include <string>

#include "world/TownLotMap.h"

// The wall-line cells of a stage built on a copy of the map as a new world builds its first
// stage: each part and gate, and a gate's two further cells, marked as wall; then the inside
// recomputed. False (with the path left empty) when the stage has no path.
bool BuildWallStageOnCopy(const CTownLotMap& lots, int stage, CTownLotMap& built, CWaypointList& path,
                          uint32_t* leastRoom);

// Whether the fill of a built stage got out through its line: the street before some gate is
// inside on both sides of it. The outer side's cell is written to (row, column).
bool StageLeaks(const CTownLotMap& built, const CWaypointList& path, int& row, int& column);

// What a lot cell of a stage's line is: plain wall line (10) or a turn-and-gate code (7, 8, 9).
bool IsWallLineCell(uint8_t cell);

// The checks: each stage with an entry point traces to a path with at least one gate; every
// wall-line cell of the map lies on a stage's path; after the first stage the fill marks
// exactly the cells the map marks inside (so no house site lies outside the wall and the wall
// does not leak); after each later stage the inside holds the first stage's and stays within
// the stage's line. False with the stage and cell of the first fault. leastRoom: the fewest
// free places the fill's ring queue had, over all stages; queueSize its size.
bool CheckTownWalls(const CTownLotMap& lots, std::string& why, uint32_t& leastRoom, uint32_t& queueSize);
