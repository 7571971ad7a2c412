#pragma once
// Which points of the expedition chart have been discovered: a bitset of up to 384 table
// points and a word of region flags. Every trader carries one; the guild shares another.
#include <cstdint>
#include <vector>

#include "common/FieldLayout.h"

class ByteReader;
class ByteWriter;

// The fog picture of the expedition chart: 400 x 150 pixels of one byte, the value the fog's
// density (200 dense, 0 clear), with its palette. The windows that show it make a texture of it.
struct ExplorationPicture {
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 150;
    uint8_t pixels[kHeight][kWidth] = {};
    uint8_t palette[256][4] = {};
    uint8_t zoom = 0;    // 1: the close view of the chart's eastern part
    uint16_t flags = 0;  // the low 16 bits of the region flags
};

// One point of the exploration chart's table.
struct ExplorationPoint {
    uint16_t x = 0;
    uint16_t y = 0;
};

class CExplorationMap {
public:
    static constexpr uint32_t kSaveSize = 52;
    // The bitset's size, and so the most table points a record can mark.
    static constexpr uint32_t kMaxPoints = 384;
    // Points 0..99 are the eastern part of the chart; the picture shows it close up until one
    // of them is known.
    static constexpr uint32_t kFirstGroup = 100;

    // Zeroes the bitset; the flag word stays.
    void Clear();
    // Flag word, then the bitset.
    void Save(ByteWriter& out) const;
    void Load(ByteReader& in);
    static fields::Layout<CExplorationMap> SaveLayout();
    // ORs the other record's bitset and flag word into this one.
    void Merge(const CExplorationMap& other);
    // Rebuilds the guild's shared record after a load: ORs in the record of every trader who
    // belongs to a guild. Called on g_GuildExploration.
    void MergeGuildMembers();
    // Marks the table point nearest to (x, y) (the lower index on ties); true when its index
    // is below 100. Nothing with an empty table.
    bool DiscoverNearest(int32_t x, int32_t y);
    // Sets region flag n (mod 32).
    void SetFlag(uint32_t n);
    bool IsDiscovered(uint32_t point) const {
        return point < kMaxPoints && (m_bits[point / 32] >> (point % 32) & 1u) != 0;
    }
    // Builds the fog picture of the discovered points.
    void RenderPicture(ExplorationPicture& out) const;

    // The chart's point table, read on first use from "scripts/Expeditionen.dat" (pairs of
    // 16-bit x and y, little-endian); a missing file leaves it empty.
    static const std::vector<ExplorationPoint>& GetPointTable();
    // Reads the table again on its next use (tests, and the driver after it mounts its data).
    static void ForgetPointTable();

    uint32_t m_bits[12] = {};
    uint32_t m_flags = 0;
};

// What the guild members have discovered together.
extern CExplorationMap g_GuildExploration;
