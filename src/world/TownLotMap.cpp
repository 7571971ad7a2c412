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

// The wall line is traced once town walls are built.
void CTownLotMap::TraceWallPath(int /*stage*/, std::vector<WallPathEntry>& path) const { path.clear(); }
