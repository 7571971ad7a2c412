#pragma once
// The townsfolk's animations: per figure type, the phases its actions play (phase code and the
// poses of its frames), and the figure table data/art/figures.txt that gives each animation set
// its look and speed.
#include <cstdint>
#include <string>
#include <vector>

#include "FigureArt.h"

// Figure types of the townsfolk.
constexpr uint32_t kFigurePoor = 0;
constexpr uint32_t kFigureWealthy = 1;
constexpr uint32_t kFigureRich = 2;
constexpr uint32_t kFigureChild = 3;
constexpr uint32_t kFigureBeggar = 4;
constexpr uint32_t kFigureCrier = 5;
constexpr uint32_t kFigureJuggler = 6;
constexpr uint32_t kFigureOfficial = 7;
constexpr uint32_t kFigureTypeCount = 8;

struct FigurePhaseArt {
    uint32_t code = 0;  // the low five bits of the actions that play it
    std::vector<FigurePose> frames;
};

// The phases of a type, in the order their frames follow each other in every direction.
std::vector<FigurePhaseArt> FigurePhases(uint32_t type);
// The action codes the type's figures play (play mode in the high three bits), each of which
// must find its phase.
std::vector<uint8_t> FigureActions(uint32_t type);

// One row of the figure table: an animation set.
struct FigureSetSource {
    uint32_t type = 0;
    uint16_t set = 0;
    std::string name;  // file names: <name>.lcr and <name>.tga
    uint32_t speed = 0;
    uint32_t fps = 8;
    std::vector<uint32_t> params;  // the kind's parameter block
    FigureLook look;
    int line = 0;
    // --- t8f ---
    // Soldiers: the side code and the aim their parameter block is written from.
    uint32_t side = 0;
    uint32_t aim = 1;
    // --- end of t8f ---
};

// Reads the table; false with the line and the reason.
bool ReadFigureTable(const std::string& text, std::vector<FigureSetSource>& sets, int& line,
                     std::string& why);
