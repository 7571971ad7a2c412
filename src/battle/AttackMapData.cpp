/*
 * Supplies battles with town map data by turning ini settings into archive file names and decoding
 * two kinds of binary file. ReadSettings has to run first, because its folder and extensions build
 * the names that ReadAttackOffset and ReadNodePaths open. Both readers load bytes through
 * CArchiveFile and decode them with ByteReader, and both return an empty or zero result instead of
 * reporting an error.
 */
#include "battle/AttackMapData.h"

#include <cstdio>

#include "common/ByteIO.h"
#include "files/ArchiveFile.h"
#include "files/IniCache.h"

namespace attackmap {
namespace {

// A node file is a few kilobytes; anything past this is not one.
constexpr uint32_t kMaxNodeFileSize = 16u << 20;
// Two skipped bytes, then the grid's width and height as u32.
constexpr uint64_t kGridHeaderSize = 10;
constexpr uint64_t kCentrePairSize = 8;

std::string ReadKey(const char* key) {
    char buffer[260] = {};
    g_IniCache.GetString(kSection, key, "", buffer, sizeof buffer, kIniFile);
    return buffer;
}

// "%d %d %d"; missing values stay 0.
void ReadTriple(const char* key, int32_t& a, int32_t& b) {
    const std::string text = ReadKey(key);
    int values[3] = {0, 0, 0};
    // The scan stops at the first text that is not a number. The third number is parsed but
    // dropped: "64 32 0" gives a = 64 and b = 32.
    std::sscanf(text.c_str(), "%d %d %d", &values[0], &values[1], &values[2]);
    a = values[0];
    b = values[1];
}

}  // namespace

Settings ReadSettings() {
    Settings s;
    s.townPath = ReadKey("TownPath");
    s.townFormat = ReadKey("TownFormat");
    s.nodesFormat = ReadKey("NodesFormat");
    ReadTriple("TileSize", s.grid.tileWidth, s.grid.tileHeight);
    ReadTriple("DownVector", s.grid.downX, s.grid.downY);
    return s;
}

std::string MapFileName(const std::string& folder, uint32_t mapId, const std::string& extension) {
    return folder + "/" + std::to_string(mapId) + "." + extension;
}

void ReadAttackOffset(const Settings& settings, uint8_t town, int32_t& column, int32_t& row) {
    column = row = 0;
    CArchiveFile file;
    // The town is cut to seven bits before the attack bit is set, so town 5 opens map 133.
    const std::string name =
        MapFileName(settings.townPath, (town & 0x7Fu) | kAttackMapBit, settings.townFormat);
    if (!file.Open(name.c_str()))
        return;
    const uint64_t length = file.GetLength();
    uint8_t header[kGridHeaderSize] = {};
    if (file.Read(header, sizeof header) != sizeof header) {
        file.Close();
        return;
    }
    ByteReader h(header, sizeof header);
    h.Skip(2);
    // Held in 64 bits so that the product of two u32 sizes cannot wrap. A 100 x 50 grid puts the
    // offset at 10 + 40000 + 8 = 40018.
    const uint64_t w = h.U32();
    const uint64_t hgt = h.U32();
    // Two layers of 4-byte cells and the centre pair come before the offset.
    const uint64_t at = kGridHeaderSize + 8 * w * hgt + kCentrePairSize;
    uint8_t pair[8] = {};
    // The cell limit comes first, since a larger product could wrap the computed position. The
    // position must also fit Seek's signed 32-bit argument.
    if (w * hgt <= (uint64_t{1} << 40) && length > at && at + sizeof pair <= length && at <= 0x7FFFFFFF &&
        file.Seek(static_cast<int32_t>(at), 0) == static_cast<int64_t>(at) &&
        file.Read(pair, sizeof pair) == sizeof pair) {
        ByteReader p(pair, sizeof pair);
        column = p.I32();
        row = p.I32();
    }
    file.Close();
}

std::vector<NodePath> ReadNodePaths(const Settings& settings, uint32_t mapId, uint32_t nodeClass,
                                    size_t maxPoints) {
    std::vector<NodePath> paths;
    CArchiveFile file;
    const std::string name = MapFileName(settings.townPath, mapId, settings.nodesFormat);
    if (!file.Open(name.c_str()))
        return paths;
    const uint32_t length = file.GetLength();
    std::vector<uint8_t> data;
    if (length > 0 && length <= kMaxNodeFileSize) {
        data.resize(length);
        if (file.Read(data.data(), length) != length)
            data.clear();
    }
    file.Close();

    // Records up to the end: class, path count, then per path a point count and its points.
    ByteReader in(data);
    while (in.Remaining() >= 8) {
        const uint32_t cls = in.U32();
        const uint32_t count = in.U32();
        for (uint32_t p = 0; p < count && in.Ok(); ++p) {
            const uint32_t points = in.U32();
            if (!in.NeedRecords(points, 8))
                break;
            if (cls != nodeClass) {
                in.Skip(size_t{points} * 8);
                continue;
            }
            NodePath path;
            // Points past maxPoints are still read, so that the reader stands at the next path's
            // count.
            for (uint32_t k = 0; k < points; ++k) {
                MapPoint point;
                point.x = in.I32();
                point.y = in.I32();
                if (path.size() < maxPoints)
                    path.push_back(point);
            }
            paths.push_back(std::move(path));
        }
        // A failed read drops the paths already gathered, so callers never get part of a class.
        if (in.Failed()) {
            paths.clear();
            break;
        }
        // Only the first record of the class counts; whatever follows it is not read.
        if (cls == nodeClass)
            break;
    }
    return paths;
}

}  // namespace attackmap
