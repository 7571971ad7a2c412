#pragma once
// The production buildings of the town view (categories 83..100): farms, workshops, the mills
// and the town's large well. Each kind keeps its picture and frame sets class-wide, shared by
// every building of the kind; each placed building is an object of its own with the players of
// its animation. Over the building a kind draws its people at work, animals, smoke, fire, water
// and fields, only while the building's owner works the business in the shown town (the large
// well always), and some keep the building's sound going meanwhile.
#include <cstdint>
#include <memory>
#include <vector>

#include "townview/AnimState.h"
#include "townview/BuildingOverlay.h"
#include "townview/SpriteFrameSet.h"
#include "townview/TileBase.h"

class CCreature;

constexpr uint32_t kFirstProductionCategory = 83;
constexpr uint32_t kLastProductionCategory = 100;
constexpr uint32_t kLargeWellCategory = 95;
// The large well's placement keys: its site's orientation.
constexpr uint32_t kLargeWellKeyA = 96;
constexpr uint32_t kLargeWellKeyB = 160;

// A kind's class-wide data: the tile record its file fills and its frame sets by slot. A slot
// of a single set holds at most one set (a second record replaces it); a list slot grows by one
// set per record.
struct ProductionKindData {
    CTileGraphics graphics;
    std::vector<FrameSetList> slots;
    uint32_t daysPerStage = 1;  // the corn and hemp farms

    void Clear();
};

// A record type of the kind's file and the slot it loads into.
struct ProductionRecord {
    uint32_t type;
    uint8_t slot;
    bool list;
};

// How a kind works.
struct ProductionKind {
    uint32_t category;
    uint32_t workforce;  // kAlwaysWorks for the large well
    bool sound;          // keeps the building sound going while it works
    bool soundFirst;     // asks for its sound before the check of its sets
    bool tinted;         // takes the other owners' tint of the own-buildings display
    const ProductionRecord* records;
    uint32_t recordCount;
};
constexpr uint32_t kAlwaysWorks = 0xFF;

// The frame shared by the eighteen kinds: the overlay, the owner's test, the sound, the option
// and the composition's step, stop and drawing, which the kinds fill in.
class CProductionTile : public CTileBase, public CBuildingOverlay {
public:
    void ReleaseGraphics() override;
    void Draw(int32_t x, int32_t y, uint32_t strip) override;
    // No fog pass of their own, but for the three kinds that override it.
    void DrawMasked(int32_t, int32_t, uint32_t) override {}
    int32_t GetOverlayState() const override { return GetState(); }
    void Tick(int32_t x, int32_t y, uint32_t strip) override;
    void SetOverlay(uint16_t done, uint16_t total, int32_t x, int32_t y, bool burning) override;
    uint32_t GetBuiltHeight() const override;
    void ReadRecord(LetCursor& cursor, CTileGraphics& graphics) override;

    const ProductionKindData& Data() const { return *m_data; }

protected:
    CProductionTile(ProductionKindData& data, const ProductionKind& kind);

    // Whether every set and list of the kind is there.
    virtual bool SetsPresent() const;
    // Working with the option on: the composition's step and the kind's schedule.
    virtual void StepWorking(int32_t x, int32_t y, uint32_t strip) = 0;
    // Not working or the option off.
    virtual void StopWorking(int32_t x, int32_t y, uint32_t strip) = 0;
    // The frames over the building, when the sets are there.
    virtual void DrawFrames(int32_t x, int32_t y, uint32_t strip) = 0;
    // The building's strip through the fog mask, or its overlay's (the kinds with a fog pass).
    void DrawMaskedStrip(int32_t x, int32_t y, uint32_t strip);

    const FrameSetList& List(uint8_t slot) const;
    // The single set of a slot; an empty set when the slot has none.
    const CSpriteFrameSet& Set(uint8_t slot) const;
    bool HasSet(uint8_t slot) const;

    // Frame i of a set, or its area marked dirty, for the strip of the tile at (x, y).
    void DrawSetFrame(const CSpriteFrameSet& set, uint32_t frame, int32_t x, int32_t y, uint32_t strip) const;
    void MarkFrame(const CSpriteFrameSet& set, uint32_t frame, int32_t x, int32_t y, uint32_t strip) const;
    // A plain loop's step: an ended loop starts again at frame 0.
    uint8_t StepLoop(CAnimState& loop, const CSpriteFrameSet& set, int32_t x, int32_t y,
                     uint32_t strip) const;
    // A parked loop: last frame, ended; it draws nothing and restarts when stepped.
    static void ParkLoop(CAnimState& loop, const CSpriteFrameSet& set);
    static bool IsEnded(const CAnimState& loop) { return loop.m_mode == kAnimEnded; }
    // The current frame of a player's set.
    template <class Player>
    void DrawPlayer(const Player& p, const FrameSetList& sets, int32_t x, int32_t y, uint32_t strip) const {
        if (!sets.empty())
            DrawSetFrame(*sets[p.CurrentSet() < sets.size() ? p.CurrentSet() : 0], p.m_state.m_frame, x, y,
                         strip);
    }
    template <class Player> static bool IsPlaying(const Player& p) {
        return (p.m_flags & kAnimIdleFlag) == 0;
    }

    // The view's building-animation option.
    static bool AnimationsOn();

    ProductionKindData* m_data;
    const ProductionKind& m_kind;
};

// The corn farm: a field that is sown, grows stage by stage in world ticks and is harvested.
class CGrainFarmTile final : public CProductionTile {
public:
    CGrainFarmTile();
    static ProductionKindData s_data;
    // The count, the texture flags and the days per stage.
    void ReadParams(LetCursor& cursor, CTileGraphics& graphics) override;

    CAnimStateRepeat m_player;
    int8_t m_stage = -1;  // -1 fallow
    uint32_t m_nextStageTick = 0;

protected:
    void StepWorking(int32_t x, int32_t y, uint32_t strip) override;
    void StopWorking(int32_t x, int32_t y, uint32_t strip) override;
    void DrawFrames(int32_t x, int32_t y, uint32_t strip) override;
};

// The hemp farm: its field cycles through its stages while the farm works.
class CBauernhofHanf final : public CProductionTile {
public:
    CBauernhofHanf();
    static ProductionKindData s_data;
    void ReadParams(LetCursor& cursor, CTileGraphics& graphics) override;

    CAnimStateRepeat m_player;
    uint8_t m_stage = 0xFF;  // 255 none
    uint32_t m_nextStageTick = 0;

protected:
    void StepWorking(int32_t x, int32_t y, uint32_t strip) override;
    void StopWorking(int32_t x, int32_t y, uint32_t strip) override;
    void DrawFrames(int32_t x, int32_t y, uint32_t strip) override;
};

class CSheepFarmTile final : public CProductionTile {
public:
    CSheepFarmTile();
    static ProductionKindData s_data;
    CAnimStateRandom m_a;
    CAnimStateGroup m_b;
    CAnimStateGroup m_c;

protected:
    void StepWorking(int32_t x, int32_t y, uint32_t strip) override;
    void StopWorking(int32_t x, int32_t y, uint32_t strip) override;
    void DrawFrames(int32_t x, int32_t y, uint32_t strip) override;
};

class CCattleFarmTile final : public CProductionTile {
public:
    CCattleFarmTile();
    static ProductionKindData s_data;
    CAnimStateRandom m_x;
    CAnimStateGroup m_b;
    CAnimStateRandom m_c;
    CAnimStateRandom m_d;

protected:
    void StepWorking(int32_t x, int32_t y, uint32_t strip) override;
    void StopWorking(int32_t x, int32_t y, uint32_t strip) override;
    void DrawFrames(int32_t x, int32_t y, uint32_t strip) override;
};

// The fisherman's house: two loops and the fishing boat it sends out.
class CFishermansHouseTile final : public CProductionTile {
public:
    CFishermansHouseTile();
    ~CFishermansHouseTile() override;
    static ProductionKindData s_data;
    CAnimState m_a;
    CAnimState m_b;
    CCreature* m_boat = nullptr;
    uint16_t m_boatId = 0;

protected:
    void StepWorking(int32_t x, int32_t y, uint32_t strip) override;
    void StopWorking(int32_t x, int32_t y, uint32_t strip) override;
    void DrawFrames(int32_t x, int32_t y, uint32_t strip) override;

private:
    void RemoveBoat();
};

class CBreweryTile final : public CProductionTile {
public:
    CBreweryTile();
    static ProductionKindData s_data;
    void DrawMasked(int32_t x, int32_t y, uint32_t strip) override { DrawMaskedStrip(x, y, strip); }
    CAnimStateRandom m_player;
    CAnimState m_a;

protected:
    void StepWorking(int32_t x, int32_t y, uint32_t strip) override;
    void StopWorking(int32_t x, int32_t y, uint32_t strip) override;
    void DrawFrames(int32_t x, int32_t y, uint32_t strip) override;
};

// A player over a list and a loop over a set, drawn while the player shows: the apiculture
// (group player), the workshop (group player) and the vineyard (repeat player).
template <class Player> class CPlayerAndLoopTile : public CProductionTile {
public:
    Player m_player;
    CAnimState m_b;

protected:
    CPlayerAndLoopTile(ProductionKindData& data, const ProductionKind& kind) : CProductionTile(data, kind) {
        m_player.Reset();
    }
    void StepWorking(int32_t x, int32_t y, uint32_t strip) override {
        m_player.Step(List(0), x, y, strip, *m_graphics);
        StepLoop(m_b, Set(1), x, y, strip);
    }
    void StopWorking(int32_t x, int32_t y, uint32_t strip) override {
        if (m_player.IsHidden())
            return;
        m_player.DrawStill(List(0), x, y, strip, *m_graphics);
        MarkFrame(Set(1), m_b.m_frame, x, y, strip);
    }
    void DrawFrames(int32_t x, int32_t y, uint32_t strip) override {
        if (m_player.IsHidden())
            return;
        DrawPlayer(m_player, List(0), x, y, strip);
        DrawSetFrame(Set(1), m_b.m_frame, x, y, strip);
    }
};

class CApiaryTile final : public CPlayerAndLoopTile<CAnimStateGroup> {
public:
    CApiaryTile();
    static ProductionKindData s_data;
};

class CWorkshopTile final : public CPlayerAndLoopTile<CAnimStateGroup> {
public:
    CWorkshopTile();
    static ProductionKindData s_data;
};

class CVineyardTile final : public CPlayerAndLoopTile<CAnimStateRepeat> {
public:
    CVineyardTile();
    static ProductionKindData s_data;
};

class CWeavingMillTile final : public CProductionTile {
public:
    CWeavingMillTile();
    static ProductionKindData s_data;
    void DrawMasked(int32_t x, int32_t y, uint32_t strip) override { DrawMaskedStrip(x, y, strip); }
    CAnimState m_a;
    CAnimState m_b;

protected:
    void StepWorking(int32_t x, int32_t y, uint32_t strip) override;
    void StopWorking(int32_t x, int32_t y, uint32_t strip) override;
    void DrawFrames(int32_t x, int32_t y, uint32_t strip) override;
};

// One player over one list, drawn while it shows: the hunting lodge (group player) and the
// brickworks (loop player).
template <class Player> class CSinglePlayerTile : public CProductionTile {
public:
    Player m_player;

protected:
    CSinglePlayerTile(ProductionKindData& data, const ProductionKind& kind) : CProductionTile(data, kind) {
        m_player.Reset();
    }
    void StepWorking(int32_t x, int32_t y, uint32_t strip) override {
        m_player.Step(List(0), x, y, strip, *m_graphics);
    }
    void StopWorking(int32_t x, int32_t y, uint32_t strip) override {
        if (!m_player.IsHidden())
            m_player.DrawStill(List(0), x, y, strip, *m_graphics);
    }
    void DrawFrames(int32_t x, int32_t y, uint32_t strip) override {
        if (!m_player.IsHidden())
            DrawPlayer(m_player, List(0), x, y, strip);
    }
};

class CHuntingLodgeTile final : public CSinglePlayerTile<CAnimStateGroup> {
public:
    CHuntingLodgeTile();
    static ProductionKindData s_data;
};

class CBrickworksTile final : public CSinglePlayerTile<CAnimStateLoop> {
public:
    CBrickworksTile();
    static ProductionKindData s_data;
};

class CSaltWorksTile final : public CProductionTile {
public:
    CSaltWorksTile();
    static ProductionKindData s_data;
    CAnimStateRandom m_player;
    CAnimState m_a;
    CAnimState m_c;

protected:
    void StepWorking(int32_t x, int32_t y, uint32_t strip) override;
    void StopWorking(int32_t x, int32_t y, uint32_t strip) override;
    void DrawFrames(int32_t x, int32_t y, uint32_t strip) override;
};

// The large well the town builds: two variants by its site's orientation, animated always.
class CLargeWellTile final : public CProductionTile {
public:
    CLargeWellTile();
    static ProductionKindData s_variants[2];
    // Parameter 1 of the file's parameter block chooses the variant it loads into: 96 the
    // first, any other value (a missing one too) the second.
    bool LoadFile(const char* name) override;
    void ReleaseGraphics() override;
    void Tick(int32_t x, int32_t y, uint32_t strip) override;
    // Variant 0 for key 96, variant 1 for any other.
    void SetKey(uint32_t key);
    uint32_t GetKey() const { return m_variant == 0 ? kLargeWellKeyA : kLargeWellKeyB; }
    uint32_t GetVariant() const { return m_variant; }

    CAnimState m_loop;

protected:
    void StepWorking(int32_t x, int32_t y, uint32_t strip) override;
    void StopWorking(int32_t, int32_t, uint32_t) override {}
    void DrawFrames(int32_t x, int32_t y, uint32_t strip) override;

private:
    void SelectVariant(uint32_t variant);
    uint32_t m_variant = 0;
};

// The smelting works: workers over W, a furnace that switches to its second set while the
// workers' animation 5 starts, and a loop C.
class CSmeltingWorksTile final : public CProductionTile {
public:
    CSmeltingWorksTile();
    static ProductionKindData s_data;
    CAnimStateGroup m_player;
    CAnimState m_furnace;
    uint8_t m_furnaceIndex = 0;
    CAnimState m_c;

protected:
    void StepWorking(int32_t x, int32_t y, uint32_t strip) override;
    void StopWorking(int32_t x, int32_t y, uint32_t strip) override;
    void DrawFrames(int32_t x, int32_t y, uint32_t strip) override;

private:
    const CSpriteFrameSet& Furnace() const;
};

class CPitchDistilleryTile final : public CProductionTile {
public:
    CPitchDistilleryTile();
    static ProductionKindData s_data;
    CAnimStateLoop m_player;
    CAnimState m_a;
    CAnimState m_c;

protected:
    void StepWorking(int32_t x, int32_t y, uint32_t strip) override;
    void StopWorking(int32_t x, int32_t y, uint32_t strip) override;
    void DrawFrames(int32_t x, int32_t y, uint32_t strip) override;
};

class CPotteryTile final : public CProductionTile {
public:
    CPotteryTile();
    static ProductionKindData s_data;
    CAnimStateLoop m_player;
    CAnimState m_a;

protected:
    void StepWorking(int32_t x, int32_t y, uint32_t strip) override;
    void StopWorking(int32_t x, int32_t y, uint32_t strip) override;
    void DrawFrames(int32_t x, int32_t y, uint32_t strip) override;
};

// The sawmill: channel A plays the sets S0 and S1 now and then, channel B the yard's work S2
// to S5 one after the other; S3's last frame is the yard at rest.
class CSawmillTile final : public CProductionTile {
public:
    CSawmillTile();
    static ProductionKindData s_data;
    void DrawMasked(int32_t x, int32_t y, uint32_t strip) override { DrawMaskedStrip(x, y, strip); }
    void Tick(int32_t x, int32_t y, uint32_t strip) override;

    static constexpr uint8_t kIdle = 0xFF;
    struct Channel {
        uint8_t set = kIdle;
        CAnimState state;
    };
    Channel m_a;
    Channel m_b;

protected:
    bool SetsPresent() const override;
    void StepWorking(int32_t x, int32_t y, uint32_t strip) override;
    void StopWorking(int32_t x, int32_t y, uint32_t strip) override;
    void DrawFrames(int32_t x, int32_t y, uint32_t strip) override;

private:
    void StartChannel(Channel& channel, uint8_t set);
    // Steps a playing channel once through its set; true when the set ended.
    bool StepChannel(Channel& channel, int32_t x, int32_t y, uint32_t strip);
};

// A set's frame time as the loops count it (0 is taken as 1 ms).
uint32_t ProductionFrameTime(const CSpriteFrameSet& set);

// A production kind's new object (null for another category).
std::unique_ptr<CIsoAnim> MakeProductionTile(uint32_t category, uint32_t key);
