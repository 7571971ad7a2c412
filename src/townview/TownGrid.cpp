/*
 * Holds the cell layers of a town grid and reads the grid, spawn and node files. Record counts are
 * checked against the bytes left before memory is sized by them. The grid reader refuses a bad
 * file with a reason, while ReadSpawnFile and ReadNodeFile keep what they have read and stop at
 * the first record that does not fit. Records of unknown classes are still walked over, since the
 * next record begins where they end.
 */
#include "townview/TownGrid.h"

#include "common/ByteIO.h"

TownCell* TownGrid::At(int layer, uint32_t column, uint32_t row) {
    if (layer < 0 || layer >= kTownGridLayers || !Contains(column, row))
        return nullptr;
    // Cells lie row by row: with 5 columns, column 2 of row 3 is cell 2 + 3 * 5 = 17.
    return &layers[static_cast<size_t>(layer)][size_t{column} + size_t{row} * columns];
}

const TownCell* TownGrid::At(int layer, uint32_t column, uint32_t row) const {
    // The other overload changes nothing itself, and the result goes back to const on return.
    return const_cast<TownGrid*>(this)->At(layer, column, row);
}

void TownGrid::Allocate(uint32_t w, uint32_t h) {
    columns = w;
    rows = h;
    // Every layer gets fresh default cells, including any that the grid file does not fill.
    for (auto& layer : layers)
        layer.assign(size_t{w} * h, TownCell{});
}

void TownGrid::Clear() {
    columns = rows = 0;
    for (auto& layer : layers) {
        layer.clear();
        layer.shrink_to_fit();
    }
}

namespace {

// Two skipped bytes and two u32 sizes.
constexpr size_t kGridHeaderSize = 10;

void ReadLayer(ByteReader& in, std::vector<TownCell>& layer) {
    // The layer's size decides how many 4-byte cells are read, so Allocate must have run first.
    for (TownCell& cell : layer) {
        cell.index = in.U16();
        cell.strip = in.U8();
        cell.overdraw = in.U8();
    }
}

// One path of a node record: u32 point count and its points. False (nothing appended) when
// the points run past the end.
bool ReadPath(ByteReader& in, NodePath* out) {
    const uint32_t n = in.U32();
    if (!in.NeedRecords(n, 8))
        return false;
    // Without a target the points still have to be passed over, or the next path would be read
    // from the middle of this one.
    if (!out) {
        in.Skip(size_t{n} * 8);
        return true;
    }
    out->resize(n);
    for (MapPoint& p : *out) {
        p.x = in.I32();
        p.y = in.I32();
    }
    return in.Ok();
}

// One node record after its class: u32 path count and the paths, into out (null: walked over).
// False when it runs past the end; out then holds nothing of it.
bool ReadNodeRecord(ByteReader& in, std::vector<NodePath>* out) {
    const uint32_t count = in.U32();
    // Every path takes at least its point count.
    if (!in.NeedRecords(count, 4))
        return false;
    // Paths are collected here and handed over only at the end, so a record that breaks off at its
    // third path leaves out untouched.
    std::vector<NodePath> paths;
    if (out)
        paths.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        NodePath path;
        if (!ReadPath(in, out ? &path : nullptr))
            return false;
        if (out)
            paths.push_back(std::move(path));
    }
    if (out)
        *out = std::move(paths);
    return true;
}

}  // namespace

bool ReadTownGridFile(const uint8_t* data, size_t size, TownGridFile& out, std::string* why) {
    out = TownGridFile{};
    auto fail = [&](const char* reason) {
        if (why)
            *why = reason;
        return false;
    };
    ByteReader in(data, size);
    in.Skip(2);
    const uint32_t w = in.U32();
    const uint32_t h = in.U32();
    if (!in.Ok())
        return fail("shorter than its header");
    if (w == 0 || h == 0)
        return fail("no cells");
    // The product needs 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and slip under the
    // limit.
    const uint64_t cells = uint64_t{w} * h;
    if (cells >= kMaxGridCells || w > kMaxGridColumns)
        return fail("too many cells");
    // Two layers of 4 bytes a cell make 8, so a grid of 10 by 20 needs 1600 bytes after the
    // header. The subtraction cannot wrap, as the header has been read successfully by now.
    if (size - kGridHeaderSize < cells * 8)
        return fail("shorter than its layers");
    out.grid.Allocate(w, h);
    ReadLayer(in, out.grid.layers[kGroundLayer]);
    ReadLayer(in, out.grid.layers[kObjectLayer]);
    // The two trailing pairs are optional but ordered: 8 bytes left over are a centre alone, and
    // the attack offset needs 16.
    if (in.Remaining() >= 8) {
        out.centreColumn = in.I32();
        out.centreRow = in.I32();
        out.hasCentre = true;
    }
    if (in.Remaining() >= 8) {
        out.attackColumn = in.I32();
        out.attackRow = in.I32();
        out.hasAttackOffset = true;
    }
    return true;
}

void ReadSpawnFile(const uint8_t* data, size_t size, SpawnLists& out) {
    ByteReader in(data, size);
    while (in.Ok() && in.Remaining() > 0) {
        const uint32_t spawnClass = in.U32();
        const uint32_t n = in.U32();
        if (!in.NeedRecords(n, 8))
            return;
        // An unknown class has no list, but its cells are read all the same to reach the next
        // record. Known cells are appended to what out already holds.
        std::vector<SpawnCell>* list = spawnClass < kTownSpawnClasses ? &out[spawnClass] : nullptr;
        for (uint32_t i = 0; i < n; ++i) {
            SpawnCell cell;
            cell.column = in.I32();
            cell.row = in.I32();
            if (list)
                list->push_back(cell);
        }
    }
}

void ReadNodeFile(const uint8_t* data, size_t size, NodeClassLists& out,
                  std::vector<uint8_t>& fishingBoatFree) {
    ByteReader in(data, size);
    while (in.Ok() && in.Remaining() > 0) {
        const uint32_t nodeClass = in.U32();
        std::vector<NodePath> paths;
        const bool known = nodeClass < kTownNodeClasses;
        if (!ReadNodeRecord(in, known ? &paths : nullptr))
            return;
        if (!known)
            continue;
        // Adds one entry of 1 for each fishing boat path, in step with the paths appended below,
        // so the indices agree as long as both lists started out equally long.
        if (nodeClass == kNodeClassFishingBoat)
            fishingBoatFree.insert(fishingBoatFree.end(), paths.size(), 1);
        auto& list = out[nodeClass];
        for (NodePath& path : paths)
            list.push_back(std::move(path));
    }
}

std::vector<NodePath> ReadNodeClass(const uint8_t* data, size_t size, uint32_t nodeClass) {
    ByteReader in(data, size);
    while (in.Ok() && in.Remaining() > 0) {
        const uint32_t recordClass = in.U32();
        // Only the first record of the class is returned, while ReadNodeFile joins them all. An
        // empty result can mean that the class is absent, has no paths or that the data breaks
        // off.
        if (recordClass == nodeClass) {
            std::vector<NodePath> paths;
            if (!ReadNodeRecord(in, &paths))
                return {};
            return paths;
        }
        if (!ReadNodeRecord(in, nullptr))
            return {};
    }
    return {};
}
