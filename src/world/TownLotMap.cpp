#include "world/TownLotMap.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "common/ByteIO.h"
#include "common/MessageSink.h"
#include "common/SaveVersions.h"
#include "files/ArchiveFile.h"
#include "files/ArchiveFileImage.h"

void CTownLotMap::Clear() {
    m_cells.clear();
    m_cells.shrink_to_fit();
    m_rows = m_columns = 0;
    for (TownPoint& p : m_entryPoints)
        p = TownPoint{};
    for (TownPoint& p : m_points)
        p = TownPoint{};
    m_changed = 1;
}

namespace {
using M = CTownLotMap;
using fields::Member;
using fields::Wire;

constexpr fields::Field<TownPoint> kPointLayout[] = {
    Member<&TownPoint::row>(Wire::U8),
    Member<&TownPoint::column>(Wire::U8),
};

// The cells, rows x columns bytes; sizes outside the map limits or cells past the input fail
// the map.
void WriteCells(const M& m, ByteWriter& out, uint32_t) { out.Bytes(m.m_cells.data(), m.m_cells.size()); }
void ReadCells(M& m, ByteReader& in, uint32_t) {
    if (!in.Ok() || !M::IsValidSize(m.m_rows, m.m_columns)) {
        in.Fail("town map size out of range");
        return;
    }
    const uint64_t count = static_cast<uint64_t>(m.m_rows) * static_cast<uint64_t>(m.m_columns);
    if (!in.NeedRecords(count, 1))
        return;
    m.m_cells.resize(count);
    in.Bytes(m.m_cells.data(), m.m_cells.size());
}
uint32_t CellsSize(const M* m, uint32_t) { return m ? static_cast<uint32_t>(m->m_cells.size()) : 0; }
constexpr fields::Hooks<M> kCells = {&WriteCells, &ReadCells, &CellsSize};

// Maps that predate fixed points 4..7 repeat the centre there.
void CentreAsPoints4And5(M& m, uint32_t) { m.m_points[4] = m.m_points[5] = m.m_points[0]; }
void CentreAsPoints6And7(M& m, uint32_t) { m.m_points[6] = m.m_points[7] = m.m_points[0]; }
// Cell codes of the oldest maps.
void RenumberOldCells(M& m, uint32_t) {
    for (uint8_t& c : m.m_cells) {
        if (c >= 128)
            c = 191;
        else if (c >= 30)
            c = 30;
    }
}

constexpr fields::Field<M> kLayout[] = {
    Member<&M::m_rows>(Wire::I32),
    Member<&M::m_columns>(Wire::I32),
    fields::Nested<&M::m_entryPoints, &TownPoint::SaveLayout>().Since(kSaveVersionEntryPoints),
    fields::Pad<M>(4).Since(kSaveVersionEntryPoints).Until(kSaveVersionMapSpare),
    fields::Nested<&M::m_points, &TownPoint::SaveLayout, 4>(),
    fields::Nested<&M::m_points, &TownPoint::SaveLayout, 2, 4>().Since(kSaveVersionMorePoints),
    fields::Fixup<M>(&CentreAsPoints4And5).Until(kSaveVersionMorePoints),
    fields::Nested<&M::m_points, &TownPoint::SaveLayout, 2, 6>().Since(kSaveVersionLastPoints),
    fields::Fixup<M>(&CentreAsPoints6And7).Until(kSaveVersionLastPoints),
    fields::Custom(kCells),
    fields::Fixup<M>(&RenumberOldCells).Until(kSaveVersionAveragePrices),
};
}  // namespace

fields::Layout<TownPoint> TownPoint::SaveLayout() { return kPointLayout; }
fields::Layout<CTownLotMap> CTownLotMap::SaveLayout() { return kLayout; }

void CTownLotMap::Save(ByteWriter& w) const { fields::Write(SaveLayout(), *this, w, kSaveVersion); }

bool CTownLotMap::Load(ByteReader& r, int32_t version) {
    // The .tow image passes every gate.
    const uint32_t v = version < 0 ? static_cast<uint32_t>(INT32_MAX) : static_cast<uint32_t>(version);
    CTownLotMap loaded;
    fields::Read(SaveLayout(), loaded, r, v);
    if (r.Failed())
        return false;
    loaded.m_changed = 1;
    *this = std::move(loaded);
    return true;
}

bool CTownLotMap::IsValidSize(int32_t rows, int32_t columns) {
    return rows >= 0 && columns >= 0 && rows <= kMaxSide && columns <= kMaxSide && columns % 2 == 0;
}

namespace {
std::string& LayoutFolderName() {
    static std::string folder;
    return folder;
}

// Reads one layout's file into map; false (with a message for a bad file) when it is missing
// or not a whole map image.
bool LoadLayoutFile(CTownLotMap& map, int layout) {
    char name[48];
    std::snprintf(name, sizeof name, "iso/towns/stadtplatz%.2u.tow", static_cast<unsigned>(layout) % 100u);
    const std::string& folder = LayoutFolderName();
    CArchiveFileImage image;
    if (!(folder.empty() ? image.Create(g_GameArchiveContainer, name)
                         : image.Create(nullptr, (folder + "/" + name).c_str())))
        return false;
    const uint32_t size = image.Size();
    ByteReader header(image.Data(), size);
    const int32_t rows = size >= 8 ? header.I32() : -1;
    const int32_t columns = size >= 8 ? header.I32() : -1;
    const char* fault = nullptr;
    if (size < 40)
        fault = "shorter than 40 bytes";
    else if (!CTownLotMap::IsValidSize(rows, columns))
        fault = "rows and columns must be below 255 and the columns even";
    else if (static_cast<uint64_t>(size) != CTownLotMap::kHeaderSize + static_cast<uint64_t>(rows) * columns)
        fault = "size is not 32 + rows x columns bytes";
    ByteReader r(image.Data(), size);
    if (!fault && !map.Load(r, CTownLotMap::kNewestVersion))
        fault = "unreadable image";
    if (fault) {
        ReportMessage(std::string(name) + ": " + fault + "; town map not taken");
        return false;
    }
    return true;
}
}  // namespace

void CTownLotMap::SetLayoutFolder(std::string folder) { LayoutFolderName() = std::move(folder); }
const std::string& CTownLotMap::LayoutFolder() { return LayoutFolderName(); }

bool CTownLotMap::LoadFromFile(int layout) {
    if (LoadLayoutFile(*this, layout) || (layout != 0 && LoadLayoutFile(*this, 0)))
        return true;
    Resize(0, 0);
    return false;
}

bool CTownLotMap::Resize(int32_t rows, int32_t columns) {
    if (!IsValidSize(rows, columns))
        return false;
    std::vector<uint8_t> cells(static_cast<size_t>(rows) * static_cast<size_t>(columns), 32);
    const int32_t keepRows = std::min(rows, m_rows), keepColumns = std::min(columns, m_columns);
    for (int32_t r = 0; r < keepRows; ++r)
        std::copy_n(m_cells.begin() + static_cast<ptrdiff_t>(r) * m_columns, keepColumns,
                    cells.begin() + static_cast<ptrdiff_t>(r) * columns);
    m_cells = std::move(cells);
    m_rows = rows;
    m_columns = columns;
    for (int i = 0; i < 4; ++i)
        if (m_points[i].row >= rows || m_points[i].column >= columns)
            m_points[i] = TownPoint{};
    if (rows == 0 || columns == 0)
        for (TownPoint& p : m_entryPoints)
            p = TownPoint{};
    m_changed = 1;
    return true;
}

void CTownLotMap::CountStreetCells(uint16_t& total, uint16_t& paved) const {
    uint32_t all = 0, done = 0;
    for (uint8_t c : m_cells) {
        if (c >= 128 && c <= 131)
            ++all;
        if (c == 128 || c == 129)
            ++done;
    }
    total = static_cast<uint16_t>(all);
    paved = static_cast<uint16_t>(done);
}

namespace {
// Double steps of the wall line: up-left, up-right, down-left, down-right.
enum WallDirection { kUpLeft, kUpRight, kDownLeft, kDownRight, kPathEnds };
// Orientation codes by the way the path arrived at a cell (rows: the start, then by down-right,
// up-right, up-left, down-left) and the way it leaves it (columns, as WallDirection).
constexpr uint8_t kWallOrientation[5][5] = {
    {97, 33, 161, 225, 32},  {224, 64, 128, 224, 97}, {128, 32, 32, 192, 161},
    {224, 0, 192, 224, 225}, {64, 32, 32, 0, 33},
};
// The orientation row of a cell reached by a step in the direction.
constexpr int kArrivalRow[4] = {3, 2, 4, 1};
// The wall-line value that turns into a gate when met in the direction, and the gate's kind.
constexpr uint8_t kGateLine[4] = {8, 9, 7, 9};
constexpr uint8_t kGateKind[4] = {38, 37, 37, 38};
constexpr uint8_t kPlainWallLine = 10;
constexpr uint8_t kWallPartKind = 36;
constexpr uint8_t kSearchMark = 0x40;
}  // namespace

void CTownLotMap::TraceWallPath(int stage, CWaypointList& list) const {
    list.Free();
    if (!HasEntryPoint(stage))
        return;
    const TownPoint entry = m_entryPoints[stage];
    if (!InGrid(entry.row, entry.column) || Cell(entry.row, entry.column) != kPlainWallLine)
        return;
    if (!list.Reserve(static_cast<uint32_t>(2 * (m_rows + m_columns))))
        return;
    // The trace marks cells as it goes; it works on a copy so the grid stays as it was.
    std::vector<uint8_t> cells = m_cells;
    const int size = Size();
    const int w = m_columns;
    const int step[4] = {-w - 2, -w + 2, w - 2, w + 2};
    auto inside = [size](int i) { return i >= 0 && i < size; };
    auto mark = [&](int i) {
        if (inside(i))
            cells[i] = static_cast<uint8_t>(cells[i] | kSearchMark);
    };
    auto entryAt = [w](int i, uint8_t kind, uint8_t orientation) {
        return WaypointEntry{static_cast<uint8_t>(i / w), static_cast<uint8_t>(i % w), kind, orientation};
    };

    int f = Index(entry.row, entry.column);
    int previous = -1;
    int arrival = 0;
    bool full = false;
    for (;;) {
        if (cells[f] != kPlainWallLine) {
            mark(previous);
            mark(f);
        }
        if (!list.Append(entryAt(f, kWallPartKind, 0))) {
            full = true;
            break;
        }
        const uint32_t current = list.Count() - 1;
        int next = -1;
        for (int d = kUpLeft; d <= kDownRight && next < 0 && !full; ++d) {
            const int n = f + step[d];
            if (n == previous || !inside(n))
                continue;
            const uint8_t orientation = kWallOrientation[arrival][d];
            if (cells[n] == kPlainWallLine) {
                list[current].orientation = orientation;
                previous = f;
                next = n;
            } else if (cells[n] == kGateLine[d]) {
                list[current].orientation = orientation;
                // Going up-left or down-left the gate stands on the cell met and the path goes on
                // three steps further; otherwise it stands two steps on and the path one step
                // past it.
                const bool onCell = d == kUpLeft || d == kDownLeft;
                const int gate = onCell ? n : n + 2 * step[d];
                const int landing = onCell ? n + 3 * step[d] : gate + step[d];
                const uint8_t gateOrientation = kGateKind[d] == 38 ? 224 : 32;
                if (!inside(gate) || !list.Append(entryAt(gate, kGateKind[d], gateOrientation))) {
                    full = inside(gate);
                    break;
                }
                ++list.m_second;
                if (!inside(landing))
                    break;
                if (cells[landing] != kPlainWallLine)
                    mark(landing);
                previous = landing - step[d];
                next = landing;
            }
            if (next >= 0)
                arrival = kArrivalRow[d];
        }
        if (full)
            break;
        if (next < 0) {
            // The piece where the path ends; after a gate at the edge the gate is the last one.
            if (list[list.Count() - 1].kind == kWallPartKind)
                list[list.Count() - 1].orientation = kWallOrientation[arrival][kPathEnds];
            break;
        }
        f = next;
    }
    if (full) {
        char text[96];
        std::snprintf(text, sizeof text, "town wall stage %d: the wall line runs past %u pieces; cut there",
                      stage, list.Capacity());
        ReportMessage(text);
    }
}
