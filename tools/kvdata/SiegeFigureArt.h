#pragma once
// The heavy and the flying figures of a siege and a sea battle, from data/art/siege.txt: the
// trebuchet (21), the ram (22), the town gate's doors (25), the shots (23: arrow, bolt, musket
// ball, stone), the splinters (19) and the cannon ball (14). Each is a small model of beams,
// boards and balls in its own frame (forward, side, height, in map pixels), turned to its
// heading, seen at the view's slant, drawn three times larger and averaged down, with a dark
// outline.
#include <cstdint>
#include <string>
#include <vector>

#include "Canvas.h"

enum class SiegeModel : uint8_t { Trebuchet, Ram, Gate, Shot, Splinter, Ball };

// One row of data/art/siege.txt.
struct SiegeSource {
    SiegeModel model = SiegeModel::Shot;
    uint32_t type = 0;
    uint16_t set = 0;
    std::string name;
    uint32_t speed = 0;
    uint32_t fps = 8;
    uint32_t kind = 0;  // shots: 0 arrow, 1 bolt, 2 musket ball, 3 stone; splinters: the piece
    uint32_t aim = 1;   // the trebuchet's aim in frame steps
    uint32_t arc[2] = {0, 0};
    uint32_t length[2] = {0, 0};
    uint32_t body = 0xFF7A5230;    // timber
    uint32_t detail = 0xFF50545C;  // iron
    uint32_t light = 0xFFB08A58;   // boards and rope
    int line = 0;
};

// A phase: its code and the model's parameter per frame (a wheel's turn, the arm's angle, a
// door's swing, a shot's pitch...).
struct SiegePhase {
    uint32_t code = 0;
    std::vector<double> frames;
};
std::vector<SiegePhase> SiegePhases(const SiegeSource& source);
// Directions of the row's set: 8 for what turns or flies, 1 for the splinters and the ball.
uint32_t SiegeDirections(const SiegeSource& source);
// The kind's parameter block, written from the row (and the frame layout, for the trebuchet's
// release frame).
std::vector<uint32_t> SiegeParamBlock(const SiegeSource& source);

struct SiegePicture {
    Canvas32 picture{0, 0};
    int anchorX = 0;  // the point on the ground, in picture pixels
    int anchorY = 0;
};
SiegePicture DrawSiegeFigure(const SiegeSource& source, uint32_t code, double t, uint8_t direction);
// The ground shadow of a flying figure (shots, the ball): a soft ellipse.
SiegePicture DrawFlyingShadow(const SiegeSource& source);

// Reads the table; false with the line and the reason.
bool ReadSiegeTable(const std::string& text, std::vector<SiegeSource>& rows, int& line, std::string& why);
