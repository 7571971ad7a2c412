/*
 * Turns text drawings of towns into lot maps and writes them as numbered binary files. A source
 * text is read into a drawing and checked as a whole, the drawing becomes a grid of cell bytes,
 * and the encoded grid goes to disk. Generated fixture towns skip the text reader: they fill a
 * drawing directly, and their map then loses the lot classes that would cover the wall line. One
 * character table serves both directions, so a map can also be printed back as rows.
 */
#include "TownMapWriter.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "common/ByteIO.h"

namespace {
constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuv";
// Cells 32 to 63 are free ground: the low five bits are a mask of the lot classes 0 to 4. The
// character '5' gives 32 + 5 = 37, so classes 0 and 2.
constexpr uint8_t kFreeGround = 32;

struct GroundChar {
    char c;
    uint8_t value;
};
// Each value here is below 32, so (value & 0x60) == 32 tells free ground from these codes.
constexpr GroundChar kGround[] = {{'S', 1},  {'U', 2},  {'G', 3},  {'H', 4},  {'W', 5},  {'X', 7},
                                  {'Y', 8},  {'Z', 9},  {'L', 10}, {'O', 11}, {'B', 12}, {'C', 13},
                                  {'F', 14}, {'Q', 15}, {'M', 17}, {'E', 18}, {'~', 30}};
}  // namespace

// On false the value is left untouched; DrawTownMap relies on this to keep its free-ground
// default.
bool TownMapCellValue(char c, uint8_t& value) {
    if (c == '.' || c == '0') {
        value = kFreeGround;
        return true;
    }
    if (c == '+') {
        value = kFreeGround | 31;
        return true;
    }
    for (int d = 1; d < 32; ++d)
        if (kDigits[d] == c) {
            value = static_cast<uint8_t>(kFreeGround | d);
            return true;
        }
    for (const GroundChar& g : kGround)
        if (g.c == c) {
            value = g.value;
            return true;
        }
    return false;
}

// Reverses TownMapCellValue for printing, but not exactly: '0' comes back as '.', 'v' as '+', and
// a code without a character as '?', which the reader refuses.
char TownMapCellChar(uint8_t value) {
    // Drops the inside mark 0x80, which has no character of its own here.
    value &= 0x7F;
    if ((value & 0x60) == kFreeGround) {
        const int bits = value & 31;
        return bits == 0 ? '.' : bits == 31 ? '+' : kDigits[bits];
    }
    for (const GroundChar& g : kGround)
        if (g.value == value)
            return g.c;
    return '?';
}

namespace {
// "N ROW COLUMN" after a point's keyword; false unless three numbers in range follow.
bool ReadPoint(std::istringstream& in, int most, int& n, TownPoint& point) {
    int row = -1, column = -1;
    std::string rest;
    // Reading one more word must fail: any text after the third number makes the line malformed.
    if (!(in >> n >> row >> column) || (in >> rest) || n < 0 || n > most || row < 0 || row > 255 ||
        column < 0 || column > 255)
        return false;
    point = TownPoint{static_cast<uint8_t>(row), static_cast<uint8_t>(column)};
    return true;
}

bool InDrawing(const TownMapDrawing& d, const TownPoint& p) {
    // The pair 255, 255 passes whatever the size of the ground.
    if (p.row == 255 && p.column == 255)
        return true;
    // The row test comes first so that ground[0] is not touched when there are no rows.
    return p.row < d.ground.size() && p.column < d.ground[0].size();
}
}  // namespace

// On failure, line holds the number of the offending line, or 0 when the fault concerns the
// drawing as a whole, and the drawing may be partly filled.
bool ReadTownMapSource(const std::string& text, TownMapDrawing& drawing, int& line, std::string& why) {
    drawing = TownMapDrawing{};
    std::vector<std::string>* rows = nullptr;
    std::istringstream lines(text);
    std::string raw;
    line = 0;
    auto fail = [&](std::string reason) {
        why = std::move(reason);
        return false;
    };
    while (std::getline(lines, raw)) {
        ++line;
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        if (raw.empty() || raw[0] == '#')
            continue;
        // Only the first word is looked at for a keyword; a row made of spaces yields an empty
        // word and falls through to be stored as a row.
        std::istringstream words(raw);
        std::string word;
        words >> word;
        if (word == "ground" || word == "inside") {
            rows = word == "ground" ? &drawing.ground : &drawing.inside;
            if (!rows->empty())
                return fail("'" + word + "' given twice");
            continue;
        }
        // These lines leave the current row target alone, so they may stand before, between or
        // after rows. A repeated number replaces the earlier point.
        if (word == "point" || word == "entry") {
            int n = 0;
            TownPoint p;
            if (!ReadPoint(words, word == "point" ? 7 : 3, n, p))
                return fail("malformed " + word + " line");
            (word == "point" ? drawing.points : drawing.entryPoints)[n] = p;
            continue;
        }
        if (!rows)
            return fail("unknown line");
        if (!rows->empty() && raw.size() != (*rows)[0].size())
            return fail("rows of unequal length");
        // Only ground characters are checked; in the inside rows a space or '.' means not inside
        // and any other character means inside.
        if (rows == &drawing.ground)
            for (char c : raw) {
                uint8_t value;
                if (!TownMapCellValue(c, value))
                    return fail(std::string("cell character '") + c + "' of no meaning");
            }
        rows->push_back(raw);
    }
    // The remaining checks need the complete ground, since points may be given before it.
    line = 0;
    const size_t height = drawing.ground.size();
    const size_t width = height ? drawing.ground[0].size() : 0;
    if (!CTownLotMap::IsValidSize(static_cast<int32_t>(height), static_cast<int32_t>(width)) || width == 0)
        return fail("the ground must have 1..254 rows and an even number of columns up to 254");
    // The inside rows are optional; without them no cell gets the inside mark.
    if (!drawing.inside.empty() && (drawing.inside.size() != height || drawing.inside[0].size() != width))
        return fail("the inside rows must match the ground");
    for (const TownPoint& p : drawing.points)
        if (!InDrawing(drawing, p))
            return fail("a point lies outside the ground");
    for (const TownPoint& p : drawing.entryPoints)
        if (!InDrawing(drawing, p))
            return fail("an entry point lies outside the ground");
    return true;
}

// Tolerates an unchecked drawing: the first row sets the width, longer rows are cut, and missing
// or unknown characters become free ground.
CTownLotMap DrawTownMap(const TownMapDrawing& drawing) {
    CTownLotMap map;
    map.Clear();
    map.m_rows = static_cast<int32_t>(drawing.ground.size());
    map.m_columns = drawing.ground.empty() ? 0 : static_cast<int32_t>(drawing.ground[0].size());
    map.m_cells.assign(static_cast<size_t>(map.m_rows) * static_cast<size_t>(map.m_columns), kFreeGround);
    for (int32_t r = 0; r < map.m_rows; ++r) {
        for (int32_t c = 0; c < map.m_columns && c < static_cast<int32_t>(drawing.ground[r].size()); ++c) {
            uint8_t v = kFreeGround;
            TownMapCellValue(drawing.ground[r][c], v);
            // The mark is added on top of the ground value: 'S' inside becomes 1 + 128 = 129.
            if (r < static_cast<int32_t>(drawing.inside.size()) &&
                c < static_cast<int32_t>(drawing.inside[r].size()) && drawing.inside[r][c] != ' ' &&
                drawing.inside[r][c] != '.')
                v |= 0x80;
            map.Cell(r, c) = v;
        }
    }
    for (int i = 0; i < 8; ++i)
        map.m_points[i] = drawing.points[i];
    for (int i = 0; i < 4; ++i)
        map.m_entryPoints[i] = drawing.entryPoints[i];
    return map;
}

void KeepLotsOffTheWallLine(CTownLotMap& map) {
    // Two probes of the same size: all free ground, and free ground but for the wall line; a
    // class that fits the first but not the second would cover the line.
    auto isLine = [](uint8_t cell) { return (cell & 0x7F) >= 7 && (cell & 0x7F) <= 10; };
    // Fits are tested on these copies, so bits cleared in the map do not affect later cells.
    // Values 7 to 10, with the inside mark ignored, count as wall line.
    CTownLotMap open = map, walled = map;
    bool anyLine = false;
    for (size_t i = 0; i < map.m_cells.size(); ++i) {
        anyLine = anyLine || isLine(map.m_cells[i]);
        open.m_cells[i] = kFreeGround;
        walled.m_cells[i] = isLine(map.m_cells[i]) ? map.m_cells[i] : kFreeGround;
    }
    if (!anyLine)
        return;
    constexpr int kGroundClasses = 5;
    for (int32_t r = 0; r < map.m_rows; ++r)
        for (int32_t c = 0; c < map.m_columns; ++c) {
            uint8_t& cell = map.Cell(r, c);
            // In other cells the low bits are a ground code, not a mask; clearing bit 0 of 'G' (3)
            // would turn it into 'U' (2).
            if ((cell & 0x60) != kFreeGround)
                continue;
            // A class that does not fit even on open ground keeps its bit. If only class 2 is
            // blocked by the line, 63 becomes 59.
            for (int k = 0; k < kGroundClasses; ++k)
                if ((cell & (1u << k)) && open.CanPlaceFootprint(r, c, k) &&
                    !walled.CanPlaceFootprint(r, c, k))
                    cell = static_cast<uint8_t>(cell & ~(1u << k));
        }
}

std::vector<std::string> DescribeTownMap(const CTownLotMap& map) {
    std::vector<std::string> rows;
    for (int32_t r = 0; r < map.m_rows; ++r) {
        std::string row;
        for (int32_t c = 0; c < map.m_columns; ++c)
            row += TownMapCellChar(map.m_cells[static_cast<size_t>(r) * map.m_columns + c]);
        rows.push_back(row);
    }
    return rows;
}

std::vector<uint8_t> EncodeTownMap(const CTownLotMap& map) {
    std::vector<uint8_t> bytes;
    ByteWriter w(bytes);
    map.Save(w);
    return bytes;
}

bool WriteTownMapFile(const std::vector<uint8_t>& image, int layout, const std::string& folder,
                      std::string* error) {
    char name[48];
    // The modulo keeps the number to two digits, so layouts 7 and 107 share one file name.
    std::snprintf(name, sizeof name, "iso/towns/stadtplatz%.2u.tow", static_cast<unsigned>(layout) % 100u);
    const std::filesystem::path path = std::filesystem::path(folder) / name;
    std::error_code ec;
    // The error code is not looked at: if the folder is missing afterwards, the open fails and the
    // stream check below reports it.
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    if (!out) {
        if (error)
            *error = "cannot write " + path.string();
        return false;
    }
    return true;
}

bool WriteTownMap(const CTownLotMap& map, int layout, const std::string& folder, std::string* error) {
    return WriteTownMapFile(EncodeTownMap(map), layout, folder, error);
}

namespace {
struct WallCell {
    int row;
    int column;
    char kind;  // the drawing's character: 'L', or 'Z' for a gate cell
};

// The wall line of a fixture town's first stage, from the shore up the left side, along the top
// and down the right side to the shore, as the wall tracer follows it: each cell one row and two
// columns from the one before. The left side bends inwards around the gate the main street
// passes: three 'Z' cells straight up-right (the tracer makes them a gate), one wall cell
// further, then straight back up-left to the side.
std::vector<WallCell> FixtureWallLine(int rows, int columns, int streetRow) {
    std::vector<WallCell> line;
    int r = rows - 2, c = 2;
    line.push_back({r, c, 'L'});
    // The bend starts from a cell in column 2 two or three rows below the street.
    const int bendRow = (rows - streetRow) % 2 == 0 ? streetRow + 2 : streetRow + 3;
    // Up the left side between columns 2 and 4.
    while (r > 2) {
        // With 20 rows and the street in row 9, the bend starts at row 12: gate cells in rows 11,
        // 10 and 9, the tip at row 8, column 10, then back to row 4, column 2. Column 2 is only
        // reached on rows of the same parity as the row count, hence the choice of bendRow.
        if (r == bendRow && c == 2 && r - 8 >= 2) {
            for (int k = 1; k <= 4; ++k)
                line.push_back({r - k, 2 + 2 * k, k < 4 ? 'Z' : 'L'});
            for (int k = 1; k <= 4; ++k)
                line.push_back({r - 4 - k, 10 - 2 * k, 'L'});
            r -= 8;
            continue;
        }
        c = c == 2 ? 4 : 2;
        line.push_back({--r, c, 'L'});
    }
    // Along the top between rows 1 and 2.
    while (c + 2 <= columns - 5) {
        // With 28 columns the top ends at column 22, which leaves columns 24 and 26 for the right
        // side.
        c += 2;
        r = r == 2 ? 1 : 2;
        line.push_back({r, c, 'L'});
    }
    // Down the right side between the two columns after the top's last one, so that no cell of
    // the side lies next to the top.
    const int right = c;
    while (r < rows - 2) {
        c = c == right + 2 ? right + 4 : right + 2;
        line.push_back({++r, c, 'L'});
    }
    return line;
}
}  // namespace

// The town number alone decides the result. Sizes and street positions repeat every 12 numbers, so
// towns 0 and 12 are alike.
CTownLotMap MakeFixtureTown(int town) {
    const int rows = 20 + town % 4;
    const int columns = 28 + 2 * (town % 3);
    TownMapDrawing d;
    const int streetRow = rows / 2 - 1 + town % 2;
    const int streetColumn = columns / 2 - 2 + 2 * (town % 2);
    const std::vector<WallCell> wall = FixtureWallLine(rows, columns, streetRow);
    // Per row the first and last column of the wall line; the ground beyond it is outside.
    std::vector<int> first(static_cast<size_t>(rows), columns), last(static_cast<size_t>(rows), -1);
    int topOf[256];
    // A column without wall cells keeps the value rows, which counts as outside all the way down.
    std::fill(std::begin(topOf), std::end(topOf), rows);
    for (const auto& [r, c, kind] : wall) {
        first[static_cast<size_t>(r)] = std::min(first[static_cast<size_t>(r)], c);
        last[static_cast<size_t>(r)] = std::max(last[static_cast<size_t>(r)], c);
        topOf[c] = std::min(topOf[c], r);
    }
    for (int r = 0; r < rows; ++r) {
        std::string ground(static_cast<size_t>(columns), '+');
        std::string inside(static_cast<size_t>(columns), '*');
        for (int c = 0; c < columns; ++c) {
            // Wall cells stand only in even columns, so an odd column takes the higher of its two
            // neighbours.
            const int top = std::min({topOf[c], c > 0 ? topOf[c - 1] : rows, topOf[c + 1]});
            // The comparisons include the wall cells themselves, so the line carries no inside
            // mark.
            const bool outside =
                c <= first[static_cast<size_t>(r)] || c >= last[static_cast<size_t>(r)] || r <= top;
            if (r == rows - 1) {
                ground[c] = '~';
                inside[c] = ' ';
            } else if (outside) {
                ground[c] = '.';
                inside[c] = ' ';
            } else if (r == streetRow || c == streetColumn || c == streetColumn + 1) {
                ground[c] = 'S';
            }
        }
        d.ground.push_back(ground);
        d.inside.push_back(inside);
    }
    // Drawn after the ground, because the loop above has filled these cells with '.'.
    for (const auto& [r, c, kind] : wall)
        d.ground[static_cast<size_t>(r)][static_cast<size_t>(c)] = kind;
    // Two squares of house lots below the main street, where wells can stand.
    for (int left : {streetColumn + 4, streetColumn - 8})
        for (int r = streetRow + 2; r <= streetRow + 3; ++r)
            for (int c = left; c < left + 4; ++c) {
                char& cell = d.ground[static_cast<size_t>(r)][static_cast<size_t>(c)];
                // Streets, wall and outside ground stay as they are. In town 0 the left square
                // covers a gate cell at row 11, column 4, which remains 'Z'.
                if (cell == '+')
                    cell = 'H';
            }
    d.entryPoints[0] =
        TownPoint{static_cast<uint8_t>(wall.front().row), static_cast<uint8_t>(wall.front().column)};
    auto point = [](int r, int c) { return TownPoint{static_cast<uint8_t>(r), static_cast<uint8_t>(c)}; };
    d.points[0] = point(streetRow, streetColumn);
    d.points[1] = point(streetRow - 4, streetColumn - 6);
    d.points[2] = point(streetRow + 3, streetColumn + 6);
    d.points[3] = point(streetRow - 3, streetColumn + 5);
    // The unused points repeat the street crossing, so all eight lie inside the map.
    for (int i = 4; i < 8; ++i)
        d.points[i] = d.points[0];
    CTownLotMap map = DrawTownMap(d);
    // Must follow the drawing step, since it looks for the wall cells in the finished map.
    KeepLotsOffTheWallLine(map);
    return map;
}

// Stops at the first town that cannot be written; files already written stay in the folder.
bool WriteTownFixtures(const std::string& folder, std::string* error) {
    for (int t = 0; t < 20; ++t)
        if (!WriteTownMap(MakeFixtureTown(t), t, folder, error))
            return false;
    return true;
}
