#pragma once
// The town view's creatures other than the townsfolk: the ships of the four types, birds, town
// and forest animals, the plague rat, fish and the fisherman's boat. Each is a small model of
// round blobs and flat polygons in its own frame (forward, side, height, in map pixels), turned
// to one of the eight headings and seen from the view's iso angle (depths halved), drawn three
// times larger and averaged down, with a dark outline.
#include <cstdint>
#include <string>
#include <vector>

#include "Canvas.h"

enum class CreatureModel : uint8_t { Ship, Bird, Dog, Cat, Deer, Boar, Rat, Fish, FishingBoat };

// One row of data/art/creatures.txt.
struct CreatureSource {
    CreatureModel model = CreatureModel::Dog;
    uint32_t type = 0;  // the figure type of the files
    uint16_t set = 0;
    std::string name;
    uint32_t speed = 0;
    uint32_t fps = 8;
    std::vector<uint32_t> params;
    uint32_t body = 0xFF806040;    // main colour
    uint32_t detail = 0xFF403020;  // second colour (wings, sails' trim, snout, fins)
    uint32_t light = 0xFFF0E8D0;   // third colour (sails, bellies)
    uint32_t shipType = 0;         // ships: 0..3 (their size)
    uint32_t variant = 0;          // ships: 0..4 (the sail set; 4 full sail)
    int line = 0;
};

// A phase of the kind: its code and per frame the animation parameter the model takes
// (a step's angle, a wing's beat, a turn's progress...).
struct CreaturePhase {
    uint32_t code = 0;
    std::vector<double> frames;
};
std::vector<CreaturePhase> CreaturePhases(const CreatureSource& source);

struct CreaturePicture {
    Canvas32 picture{0, 0};
    int anchorX = 0;  // the point on the ground (the water line), in picture pixels
    int anchorY = 0;
};
// One frame: the model of the row at the phase's parameter, facing the direction byte.
CreaturePicture DrawCreature(const CreatureSource& source, uint32_t phaseCode, double t, uint8_t direction);

// The ships' selection marker (white, for the marker colour to tint) and the three status icons
// (A in port, B under repair, C otherwise).
Canvas32 DrawShipMarker();
Canvas32 DrawShipIcon(int which);
// How far above the water line a ship type's label and marker stand.
int ShipHeightOffset(uint32_t shipType);

// Reads the table; false with the line and the reason.
bool ReadCreatureTable(const std::string& text, std::vector<CreatureSource>& rows, int& line,
                       std::string& why);
