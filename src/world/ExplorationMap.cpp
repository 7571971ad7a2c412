/*
 * Keeps the fog of the expedition chart. A chart point table, read once from the game archive,
 * gives the bits of a record their positions. DiscoverNearest turns a position into the index of a
 * table point and sets its bit, Merge joins two records, and RenderPicture stamps a hole into a
 * uniform fog for the known points. A bit has meaning only through the table's order, so a saved
 * record fits only a table with the same order.
 */
#include "world/ExplorationMap.h"

#include <algorithm>
#include <optional>
#include <string>

#include "common/ByteIO.h"
#include "common/MessageSink.h"
#include "common/SaveVersions.h"
#include "common/Views.h"
#include "files/ArchiveFile.h"
#include "files/ArchiveFileImage.h"
#include "world/World.h"

CExplorationMap g_GuildExploration;

namespace {
constexpr const char* kPointFile = "scripts/Expeditionen.dat";

// The optional tells "not read yet" from "read and empty", so a missing file is not looked up
// again on each call.
std::optional<std::vector<ExplorationPoint>>& PointTable() {
    static std::optional<std::vector<ExplorationPoint>> table;
    return table;
}

std::vector<ExplorationPoint> ReadPointTable() {
    std::vector<ExplorationPoint> points;
    CArchiveFileImage image;
    if (!image.Create(g_GameArchiveContainer, kPointFile))
        return points;
    // The count is the file's size in points, kept to 16 bits; the record's bitset holds 384.
    const uint16_t count = static_cast<uint16_t>(image.Size() / 4);
    const uint32_t kept = std::min<uint32_t>(count, CExplorationMap::kMaxPoints);
    if (kept < count)
        ReportMessage(std::string(kPointFile) + ": " + std::to_string(count) + " points; only the first " +
                      std::to_string(kept) + " are used");
    ByteReader in(image.Data(), image.Size());
    points.resize(kept);
    for (ExplorationPoint& p : points) {
        p.x = in.U16();
        p.y = in.U16();
    }
    return points;
}
}  // namespace

// The returned reference lasts only until ForgetPointTable, which destroys the vector.
const std::vector<ExplorationPoint>& CExplorationMap::GetPointTable() {
    std::optional<std::vector<ExplorationPoint>>& table = PointTable();
    if (!table)
        table = ReadPointTable();
    return *table;
}

void CExplorationMap::ForgetPointTable() { PointTable().reset(); }

void CExplorationMap::Clear() {
    for (uint32_t& w : m_bits)
        w = 0;
}

namespace {
// The order here is the saved order: the flag word comes first although it is declared last, 4 +
// 48 = 52 bytes.
constexpr fields::Field<CExplorationMap> kLayout[] = {
    fields::Member<&CExplorationMap::m_flags>(fields::Wire::U32),
    fields::Member<&CExplorationMap::m_bits>(fields::Wire::U32),
};
}  // namespace

fields::Layout<CExplorationMap> CExplorationMap::SaveLayout() { return kLayout; }

void CExplorationMap::Save(ByteWriter& out) const { fields::Write(SaveLayout(), *this, out, kSaveVersion); }

void CExplorationMap::Load(ByteReader& in) { fields::Read(SaveLayout(), *this, in, kSaveVersion); }

void CExplorationMap::Merge(const CExplorationMap& other) {
    for (int i = 0; i < 12; ++i)
        m_bits[i] |= other.m_bits[i];
    m_flags |= other.m_flags;
}

// The record is not cleared first, so marks already in it survive.
void CExplorationMap::MergeGuildMembers() {
    for (uint16_t t = 0; t < g_World.GetTraderCount(); ++t) {
        const CTrader& trader = *g_World.GetTrader(t);
        if (trader.m_guildMask != 0)
            Merge(trader.m_exploration);
    }
}

bool CExplorationMap::DiscoverNearest(int32_t x, int32_t y) {
    const std::vector<ExplorationPoint>& points = GetPointTable();
    if (points.empty())
        return false;
    uint32_t best = 0;
    int64_t bestDistance = INT64_MAX;
    for (uint32_t i = 0; i < points.size(); ++i) {
        // The differences are 64-bit because a square soon outgrows 32 bits: 50000 * 50000 is 2.5
        // billion.
        const int64_t dx = int64_t{x} - points[i].x, dy = int64_t{y} - points[i].y;
        const int64_t distance = dx * dx + dy * dy;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    // Point 100 is bit 4 of word 3. The table is cut to 384 points, so the word index stays within
    // 0..11.
    m_bits[best / 32] |= 1u << (best % 32);
    Views().guildParchment->SetRedrawFlag();
    return best < kFirstGroup;
}

void CExplorationMap::SetFlag(uint32_t n) {
    m_flags |= 1u << (n % 32);
    Views().guildParchment->SetRedrawFlag();
}

void CExplorationMap::RenderPicture(ExplorationPicture& out) const {
    constexpr int W = ExplorationPicture::kWidth, H = ExplorationPicture::kHeight;
    // Close up while none of the first hundred points is known.
    const bool close = m_bits[0] == 0 && m_bits[1] == 0 && m_bits[2] == 0 && (m_bits[3] & 0xF) == 0;
    const int b = close ? 3 : 4;
    const int d = close ? 9 : 5;

    // The brush: a round dip, deepest at (d, d).
    uint8_t brush[16][32];
    for (int e = 0; e < 16; ++e)
        for (int i = 0; i < 32; ++i) {
            // The close brush falls to 0 about 9 pixels out; the far one still has 155 at 5
            // pixels, where its stamp is cut off.
            const int v = 255 - b * ((e - d) * (e - d) + (i - d) * (i - d));
            brush[e][i] = static_cast<uint8_t>(v > 0 ? v : 0);
        }

    for (auto& row : out.pixels)
        std::fill(std::begin(row), std::end(row), uint8_t{200});
    const std::vector<ExplorationPoint>& points = GetPointTable();
    for (uint32_t k = 0; k < kMaxPoints && k < points.size(); ++k) {
        if (!IsDiscovered(k))
            continue;
        int x = points[k].x, y = points[k].y;
        if (close) {
            // Maps chart x 186..398 onto 0..400 and y from 16 up, about 1.9 times enlarged: the
            // point (292, 69) lands on (200, 100).
            x = (100 * x - 18600) / 53;
            y = (100 * y - 1600) / 53;
        }
        // Near an edge the stamp is shifted inward, not cropped, so the writes below stay inside
        // the picture. With d = 9 the last possible left column is 382.
        const int left = x < d ? 0 : (x + d >= W ? W - 2 * d : x - d);
        const int centre = y < d ? d : (y + d > H ? H - d : y);
        for (int e = 0; e < d; ++e) {
            // Brush rows 0..d-1 serve both halves, mirrored about the centre. The strongest value
            // applied is 255 - b, still above 200, so one stamp clears its middle completely.
            for (const int row : {centre - d + e, centre + d - 1 - e}) {
                uint8_t* p = &out.pixels[row][left];
                for (int i = 0; i < 2 * d; ++i)
                    p[i] = static_cast<uint8_t>(p[i] > brush[e][i] ? p[i] - brush[e][i] : 0);
            }
        }
    }
    // All entries share one grey; only the fourth byte varies, carrying the pixel's density.
    for (int j = 0; j < 256; ++j) {
        out.palette[j][0] = out.palette[j][1] = out.palette[j][2] = 50;
        out.palette[j][3] = static_cast<uint8_t>(j);
    }
    out.zoom = close ? 1 : 0;
    out.flags = static_cast<uint16_t>(m_flags);
}
