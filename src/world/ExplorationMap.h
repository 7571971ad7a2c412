#pragma once
// Which points of the expedition chart have been discovered: a bitset of up to 384 table
// points and a word of region flags. Every trader carries one; the guild shares another.
#include <cstdint>

#include "common/FieldLayout.h"

class ByteReader;
class ByteWriter;

class CExplorationMap {
public:
    static constexpr uint32_t kSaveSize = 52;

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
    // Marks the table point nearest to (x, y); true when its index is below 100.
    bool DiscoverNearest(int32_t x, int32_t y);

    uint32_t m_bits[12] = {};
    uint32_t m_flags = 0;
};

// What the guild members have discovered together.
extern CExplorationMap g_GuildExploration;
