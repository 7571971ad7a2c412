#pragma once
// The soldiers' animations (figure types 8 swordsman, 9 archer, 10 crossbowman, 11 musketeer):
// the phases their actions play, each a run of poses of the townsfolk's jointed body with the
// kind's weapon, and the parameter block of a set (side code; the shooters' release frames and
// aim), which depends on where the shooting frames lie.
#include <cstdint>
#include <vector>

#include "FigureKinds.h"

constexpr uint32_t kFigureSwordsman = 8;
constexpr uint32_t kFigureArcher = 9;
constexpr uint32_t kFigureCrossbowman = 10;
constexpr uint32_t kFigureMusketeer = 11;

bool IsSoldierFigure(uint32_t type);
std::vector<FigurePhaseArt> SoldierPhases(uint32_t type);
std::vector<uint8_t> SoldierActions(uint32_t type);
// The swordsman's block is its side code alone; a shooter's is the side code, the frames after
// which its far (phase 15) and its near shot (phase 16) leave, and the frames it aims.
std::vector<uint32_t> SoldierParamBlock(uint32_t type, uint32_t sideCode, uint32_t aimSteps);
