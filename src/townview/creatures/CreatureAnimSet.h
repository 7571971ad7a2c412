#pragma once
// The loaded contents of one figure file (a CreatureAnimSet), the class-wide table of a kind's
// sets (CreatureKindTable) and the loader's hooks (CLcrReader). Every index into a set is
// checked: a direction, frame, slice or phase the set lacks yields null or "none".
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "townview/creatures/LcrWriter.h"

class CMemoryTexture;

// A rectangle in a texture and its top-left offset from the figure's anchor point.
struct CreatureFrame {
    uint32_t srcX = 0;
    uint32_t srcY = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    int16_t dx = 0;
    int16_t dy = 0;
};

// The slices of one frame and the index of its anchor slice.
struct CreatureFrameSlices {
    uint32_t anchor = 0;
    std::vector<CreatureFrame> slices;
};

struct CreatureDirection {
    std::vector<CreatureFrame> frames;
    std::vector<CreatureFrame> shadows;       // one per frame with a shadow texture, else none
    std::vector<CreatureFrameSlices> slices;  // one per frame with the slice flag, else none
};

struct CreatureAnimSet {
    uint32_t typeId = 0;
    uint16_t setIndex = 0;
    uint32_t colourKey = 0;
    uint32_t variant = 0;
    uint32_t speed = 0;
    uint32_t frameTime = 1;  // milliseconds
    uint32_t directionCount = 0;
    std::vector<CreatureDirection> directions;
    std::vector<LcrPhase> phases;
    uint8_t sliceFlag = 0;
    bool hasShadow = false;
    // The largest slice count of any frame (a set without slices counts one per frame).
    uint32_t maxSlices = 0;
    CMemoryTexture* texture = nullptr;
    CMemoryTexture* shadowTexture = nullptr;

    // ((d x n + 128) >> 8) AND (n - 1); 0 for a set without directions.
    uint32_t DirectionIndex(uint8_t direction) const;
    const CreatureDirection* Direction(uint8_t direction) const;
    uint32_t FrameCount(uint8_t direction) const;
    const CreatureFrame* Frame(uint8_t direction, uint32_t frame) const;
    const CreatureFrame* Shadow(uint8_t direction, uint32_t frame) const;
    // Slices of a frame: the frame's own, or, for a set without the slice flag, the frame as its
    // one slice.
    uint32_t SliceCount(uint8_t direction, uint32_t frame) const;
    const CreatureFrame* Slice(uint8_t direction, uint32_t frame, uint32_t slice) const;
    // The anchor slice (the frame itself without slices); null when the frame is missing.
    const CreatureFrame* AnchorSlice(uint8_t direction, uint32_t frame) const;
};

// One kind's sets, class-wide: made empty at program start, filled by LoadKindFile, emptied by
// UnloadKind.
class CreatureKindTable {
public:
    uint32_t Count() const { return static_cast<uint32_t>(m_sets.size()); }
    // Set i; null beyond the count.
    CreatureAnimSet* Get(uint32_t i) const { return i < m_sets.size() ? m_sets[i].get() : nullptr; }
    // A new empty set at the end.
    CreatureAnimSet& Append();
    // The first set of that set index (file offset 2); null when none.
    CreatureAnimSet* FindSetIndex(uint16_t setIndex) const;
    // Takes the last set out again (a file that loaded nothing into it).
    void RemoveLast() {
        if (!m_sets.empty())
            m_sets.pop_back();
    }
    void Clear() { m_sets.clear(); }

private:
    std::vector<std::unique_ptr<CreatureAnimSet>> m_sets;
};

// The figure-file loader's hooks, a base of every kind.
class CLcrReader {
public:
    virtual ~CLcrReader() = default;
    // The parameter block; base: u32 m and m values skipped. False when it runs past the end.
    virtual bool ReadParams(LetCursor& cursor, CreatureAnimSet& set);
    // One trailing record; base: u32 q and q frame-set bodies of the tile files walked over.
    virtual bool ReadRecord(LetCursor& cursor, CreatureAnimSet& set);

    // Loads one figure file into the set with the texture flags. Wrong magic bytes, a file that
    // cannot be opened and any malformed content return false with the set as it was; a
    // texture that cannot be loaded returns false with the set otherwise filled.
    bool LoadCreatureFile(const char* name, CreatureAnimSet& set, uint32_t textureFlags);
    bool LoadCreatureData(const uint8_t* data, size_t size, CreatureAnimSet& set, uint32_t textureFlags);
};

// The frame time of a rate: 1000 / fps, 1 when that gives 0 or the rate is 0.
uint32_t CreatureFrameTime(uint32_t fps);
// The base parameter block of a named file (u32 m and the values at offset 29); false when the
// file cannot be opened or is too short.
bool ReadLcrParamBlock(const char* name, std::vector<uint32_t>& values);
