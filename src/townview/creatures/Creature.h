#pragma once
// The base of every figure of the town view: its position record, its slice link table (the
// figure's share of the cells' painter lists) and the twenty operations every kind answers.
// Kinds implement them on the set they chose in Place; TCreatureKind (CreatureKind.h) gives the
// usual implementations for a kind with one class-wide table.
#include <cstdint>
#include <vector>

#include "townview/creatures/CreatureAnimSet.h"

class CMemoryTexture;

// Creature type ids (the factory's table).
constexpr uint32_t kCreatureTypeCount = 29;
constexpr uint32_t kCreatureTypeNone = 12;

// One entry of a figure's slice link table: the next figure of the cell list behind this slice
// (0 ends the list) and that figure's slice.
struct CreatureSliceLink {
    uint16_t nextId = 0;
    uint8_t nextSlice = 0;
};

class CMultiCreature {
public:
    // A zeroed table of as many entries as the set's largest slice count.
    void AllocSliceLinks(const CreatureAnimSet& set);
    // The entry of a slice; null beyond the table.
    CreatureSliceLink* SliceLink(uint32_t slice) {
        return slice < m_sliceLinks.size() ? &m_sliceLinks[slice] : nullptr;
    }
    const CreatureSliceLink* SliceLink(uint32_t slice) const {
        return slice < m_sliceLinks.size() ? &m_sliceLinks[slice] : nullptr;
    }
    uint32_t SliceLinkCount() const { return static_cast<uint32_t>(m_sliceLinks.size()); }

protected:
    std::vector<CreatureSliceLink> m_sliceLinks;
};

// Map position in 16.16 map pixels, facing (256ths of a turn clockwise from up), frame, the
// figure's registry id and whether its shadow is still to be drawn this frame.
struct CreaturePosition {
    int32_t m_x = 0;
    int32_t m_y = 0;
    uint8_t m_direction = 96;
    uint8_t m_frame = 0;
    uint16_t m_id = 0;
    uint8_t m_shadowPending = 1;

    // The integer parts of the position.
    int32_t MapX() const { return static_cast<int16_t>(static_cast<uint32_t>(m_x) >> 16); }
    int32_t MapY() const { return static_cast<int16_t>(static_cast<uint32_t>(m_y) >> 16); }
};

class CCreature : public CMultiCreature, public CreaturePosition, public CLcrReader {
public:
    CCreature() = default;
    CCreature(const CCreature&) = delete;
    CCreature& operator=(const CCreature&) = delete;
    ~CCreature() override = default;

    // Frees the kind's class-wide sets and tables.
    virtual void UnloadKind() = 0;
    // Draws one slice of the current frame, then the next figure of the cell list.
    virtual void DrawSlice(uint8_t slice) = 0;
    // Draws the shadow once per frame, then passes on like DrawSlice.
    virtual void DrawShadow(uint8_t slice) = 0;
    // Appends a set to the kind's table and loads the file into it; the loader's result.
    virtual bool LoadKindFile(const char* name) = 0;
    virtual uint32_t GetVariant() const = 0;
    // The figure's per-frame behaviour; false when it is to be removed.
    virtual bool Tick() = 0;
    virtual bool IsOffScreen() const = 0;
    virtual void Invalidate() = 0;
    virtual uint32_t GetTypeId() const = 0;
    virtual CMemoryTexture* GetTexture() const = 0;
    // The current frame's record (for the figure's direction and frame); with a slice given,
    // the record of that slice of the current frame. Null when the set lacks it.
    virtual const CreatureFrame* GetFrame(const uint8_t* slice) const = 0;
    // The integer parts of x and y, sign-extended.
    virtual void GetPosition(int32_t out[2]) const;
    // The painter's key: integer y + dy + height of the current frame's anchor slice.
    virtual int32_t GetDepth() const = 0;
    // Minus the dy of frame 0 of direction 32 (128 when 32 has no frames).
    virtual int32_t GetHeight() const = 0;
    virtual uint16_t GetSetIndex() const = 0;
    virtual bool IsPickable() const { return true; }
    // Sets up a new figure; the parameter's meaning belongs to the kind.
    virtual void Place(int32_t x, int32_t y, uint8_t direction, uint16_t id, uint32_t parameter) = 0;
    // Unlinks the slices and invalidates the figure's area, right before deletion.
    virtual void OnRemove() = 0;
    // Moves the figure to a map point (map pixels); most kinds do nothing.
    virtual void MoveTo(int32_t x, int32_t y, uint8_t direction) = 0;

    // The set the figure drew from (its kind's), null when it has none.
    virtual const CreatureAnimSet* GetSet() const = 0;
};
