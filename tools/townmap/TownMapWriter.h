#pragma once
// Town maps of our own: a grid drawn as text rows (one character a cell) becomes a town's
// ground, its .tow image and the file "iso/towns/stadtplatzNN.tow" in a game folder.
//
// Cell characters:
//   '.'           free ground without class bits (32)
//   '+'           free ground, every class 0..4 (63)
//   '1'..'9','a'..'v'  free ground with the class bits of that base-32 digit (1..31)
//   'S' paved street (1)   'U' street (2)      'G' gate passage (3)  'H' path (4)
//   'W' wall (5)           'X','Y','Z' wall-line turns (7, 8, 9)     'L' wall line (10)
//   'O' occupied (11)      'B','C' barrier (12, 13)  'F' fishing site (14)
//   'Q' large-well site (15)  'M' outside marker (17)  'E' well on a house lot (18)
//   '~' shore (30)
// Any character of the optional inside rows other than ' ' and '.' sets the inside bit (128).
#include <cstdint>
#include <string>
#include <vector>

#include "world/TownLotMap.h"

struct TownMapDrawing {
    std::vector<std::string> ground;  // rows of equal length
    std::vector<std::string> inside;  // empty, or rows like the ground
    TownPoint points[8];
    TownPoint entryPoints[4];
};

// The cell value of a character; false for a character of no meaning.
bool TownMapCellValue(char c, uint8_t& value);
// The character of a cell value ('?' for one the legend has no character for); the inside bit
// is ignored.
char TownMapCellChar(uint8_t value);

// A town map's source text, as the data set keeps one per town:
//   point N ROW COLUMN    fixed point N (0..7)
//   entry N ROW COLUMN    wall entry point N (0..3)
//   ground                the rows that follow are the ground, one character a cell
//   inside                the rows that follow mark the inside of the wall (as many as the ground)
// Blank lines and lines starting with '#' are skipped; points not given stay 255. False with
// the line (0: the text as a whole) and the reason for rows of unequal length, a character of
// no meaning, a size the game does not take, a point outside the grid or an unknown line.
bool ReadTownMapSource(const std::string& text, TownMapDrawing& drawing, int& line, std::string& why);

// The ground of the drawing; rows and columns as drawn (nothing checked, so tests can draw
// malformed maps too).
CTownLotMap DrawTownMap(const TownMapDrawing& drawing);
// Takes from the free ground the lot classes whose building would stand on a cell of the wall
// line or its gates, so that no building the town places cuts the line before the wall is traced.
void KeepLotsOffTheWallLine(CTownLotMap& map);
// The cells as text rows, the inside bit left out.
std::vector<std::string> DescribeTownMap(const CTownLotMap& map);
// The .tow image of a map.
std::vector<uint8_t> EncodeTownMap(const CTownLotMap& map);
// Writes bytes as "iso/towns/stadtplatzNN.tow" into the folder.
bool WriteTownMapFile(const std::vector<uint8_t>& image, int layout, const std::string& folder,
                      std::string* error);
bool WriteTownMap(const CTownLotMap& map, int layout, const std::string& folder, std::string* error);

// A small walled town of its own for each town index 0..19: open building ground inside the
// wall around a street cross, shore with fishing sites along the bottom, the points set; the
// main street leaves through a gate in the wall's left side.
CTownLotMap MakeFixtureTown(int town);
// The 20 fixture towns written into the folder.
bool WriteTownFixtures(const std::string& folder, std::string* error);
