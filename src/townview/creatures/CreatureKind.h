#pragma once
// The usual implementation of a kind with one class-wide table of sets: every operation works
// on the set whose index the figure keeps (chosen in Place, checked at every use). A kind
// derives from TCreatureKind<itself, its type id> and writes Tick and Place; it overrides the
// rest only where it differs.
#include <cstdint>

#include "townview/creatures/Creature.h"
#include "townview/creatures/CreatureOps.h"

template <class Kind, uint32_t TypeId> class TCreatureKind : public CCreature {
public:
    static constexpr uint32_t kTypeId = TypeId;
    // The kind's sets, one per loaded file, in loading order.
    static CreatureKindTable& KindTable() {
        static CreatureKindTable table;
        return table;
    }

    void UnloadKind() override { KindTable().Clear(); }
    void DrawSlice(uint8_t slice) override {
        if (const CreatureAnimSet* set = GetSet())
            CreatureDrawOwnSlice(*this, *set, slice);
        CreatureDrawNextSlice(*this, slice);
    }
    void DrawShadow(uint8_t slice) override {
        if (const CreatureAnimSet* set = GetSet())
            CreatureDrawShadowOnce(*this, *set);
        CreatureDrawNextShadow(*this, slice);
    }
    // A file that leaves its set empty (refused before anything was read into it) takes the
    // set out of the table again, so that set indexes count only loaded files.
    bool LoadKindFile(const char* name) override {
        CreatureKindTable& table = KindTable();
        CreatureAnimSet& set = table.Append();
        const bool ok = LoadCreatureFile(name, set, KindTextureFlags());
        if (set.directions.empty())
            table.RemoveLast();
        return ok;
    }
    uint32_t GetVariant() const override {
        const CreatureAnimSet* set = GetSet();
        return set ? set->variant : 0;
    }
    bool IsOffScreen() const override {
        const CreatureAnimSet* set = GetSet();
        return set ? CreatureIsOffScreen(*this, *set) : true;
    }
    void Invalidate() override {
        if (const CreatureAnimSet* set = GetSet())
            CreatureInvalidate(*this, *set, nullptr);
    }
    uint32_t GetTypeId() const override { return TypeId; }
    CMemoryTexture* GetTexture() const override {
        const CreatureAnimSet* set = GetSet();
        return set ? set->texture : nullptr;
    }
    const CreatureFrame* GetFrame(const uint8_t* slice) const override {
        const CreatureAnimSet* set = GetSet();
        if (!set)
            return nullptr;
        return slice ? set->Slice(m_direction, m_frame, *slice) : set->Frame(m_direction, m_frame);
    }
    int32_t GetDepth() const override {
        const CreatureAnimSet* set = GetSet();
        const CreatureFrame* anchor = set ? set->AnchorSlice(m_direction, m_frame) : nullptr;
        return anchor ? MapY() + anchor->dy + int32_t(anchor->height) : MapY();
    }
    int32_t GetHeight() const override {
        const CreatureAnimSet* set = GetSet();
        if (!set)
            return 0;
        const CreatureFrame* frame = set->FrameCount(32) > 0 ? set->Frame(32, 0) : set->Frame(128, 0);
        return frame ? -int32_t(frame->dy) : 0;
    }
    uint16_t GetSetIndex() const override {
        const CreatureAnimSet* set = GetSet();
        return set ? set->setIndex : 0;
    }
    void OnRemove() override {
        if (const CreatureAnimSet* set = GetSet()) {
            CreatureUnlinkSlices(*this, *set);
            CreatureInvalidate(*this, *set, nullptr);
        }
    }
    void MoveTo(int32_t, int32_t, uint8_t) override {}
    const CreatureAnimSet* GetSet() const override { return KindTable().Get(m_set); }

protected:
    // The texture flags the kind's files load with.
    virtual uint32_t KindTextureFlags() const { return 0; }

    // The common start of Place: the set (index into the kind table), position, direction, id,
    // the slice link table, the slices linked and the area invalidated. False when the kind has
    // no such set (the figure then stays unlinked and draws nothing).
    bool PlaceOnSet(uint32_t setIndex, int32_t x, int32_t y, uint8_t direction, uint16_t id) {
        m_set = setIndex;
        m_x = x;
        m_y = y;
        m_direction = direction;
        m_frame = 0;
        m_id = id;
        const CreatureAnimSet* set = GetSet();
        if (!set)
            return false;
        AllocSliceLinks(*set);
        CreatureEndMove(*this, *set, nullptr);
        return true;
    }
    // A change of position (16.16), direction and frame, bracketed by the move operations.
    void SetPose(int32_t x, int32_t y, uint8_t direction, uint8_t frame) {
        if (x == m_x && y == m_y && direction == m_direction && frame == m_frame)
            return;
        const CreatureAnimSet* set = GetSet();
        if (!set) {
            m_x = x, m_y = y, m_direction = direction, m_frame = frame;
            return;
        }
        DodRect old{};
        CreatureBeginMove(*this, *set, &old);
        m_x = x, m_y = y, m_direction = direction, m_frame = frame;
        CreatureEndMove(*this, *set, &old);
    }

    uint32_t m_set = 0;
};
