#include "world/TownLotMap.h"

#include "common/ByteIO.h"

void CTownLotMap::Clear() {
    m_cells.clear();
    m_cells.shrink_to_fit();
    m_rows = m_columns = 0;
    for (TownPoint& p : m_entryPoints) p = TownPoint{};
    for (TownPoint& p : m_points) p = TownPoint{};
    m_changed = 1;
}

void CTownLotMap::Save(ByteWriter& w) const {
    w.I32(m_rows);
    w.I32(m_columns);
    for (const TownPoint& p : m_entryPoints) {
        w.U8(p.row);
        w.U8(p.column);
    }
    for (const TownPoint& p : m_points) {
        w.U8(p.row);
        w.U8(p.column);
    }
    w.Bytes(m_cells.data(), m_cells.size());
}

bool CTownLotMap::Load(ByteReader& r, int32_t version) {
    // The .tow image passes every gate.
    const int64_t v = version < 0 ? INT32_MAX : version;
    auto readPoint = [&r](TownPoint& p) {
        p.row = r.U8();
        p.column = r.U8();
    };

    int32_t rows = r.I32();
    int32_t columns = r.I32();
    TownPoint entry[4];
    if (v >= 15)
        for (TownPoint& p : entry) readPoint(p);
    if (v >= 15 && v <= 40) r.Skip(4);
    TownPoint points[8];
    for (int i = 0; i < 4; ++i) readPoint(points[i]);
    if (v >= 19) {
        readPoint(points[4]);
        readPoint(points[5]);
    } else {
        points[4] = points[5] = points[0];
    }
    if (v >= 48) {
        readPoint(points[6]);
        readPoint(points[7]);
    } else {
        points[6] = points[7] = points[0];
    }
    if (!r.Ok() || rows < 0 || columns < 0) {
        r.Fail();
        return false;
    }
    const uint64_t count = static_cast<uint64_t>(rows) * static_cast<uint64_t>(columns);
    if (!r.NeedRecords(count, 1)) return false;

    std::vector<uint8_t> cells(count);
    r.Bytes(cells.data(), cells.size());
    if (v < 8) {
        for (uint8_t& c : cells) {
            if (c >= 128)
                c = 191;
            else if (c >= 30)
                c = 30;
        }
    }

    m_rows = rows;
    m_columns = columns;
    for (int i = 0; i < 4; ++i) m_entryPoints[i] = entry[i];
    for (int i = 0; i < 8; ++i) m_points[i] = points[i];
    m_cells = std::move(cells);
    m_changed = 1;
    return true;
}

void CTownLotMap::CountStreetCells(uint16_t& total, uint16_t& paved) const {
    uint32_t all = 0, done = 0;
    for (uint8_t c : m_cells) {
        if (c >= 128 && c <= 131) ++all;
        if (c == 128 || c == 129) ++done;
    }
    total = static_cast<uint16_t>(all);
    paved = static_cast<uint16_t>(done);
}

// Gate sites open with the town wall's building work.
void CTownLotMap::OpenGateSites(int /*row*/, int /*column*/, int /*type*/) {}
