#pragma once
// The flying figures: the shot (arrow, bolt, musket ball or stone) that flies on an arc from a
// shooter to a target cell and fells what stands near its landing point; the splinter thrown
// from a wreck on a short straight arc; and the sea battle's cannon ball, which the battle moves.
// None of them can be picked; all are drawn their height above the ground line.
#include <array>
#include <cstdint>
#include <vector>

#include "townview/TownViewPorts.h"
#include "townview/creatures/CreatureKind.h"
#include "townview/creatures/SoldierWorld.h"

struct DodRect;

// Kinds of shot (the shot's direction argument at placing).
constexpr uint8_t kShotStone = 3;

// The common part of a figure drawn at a height: its moves with the frame lifted.
template <class Kind, uint32_t TypeId> class TLiftedKind : public TCreatureKind<Kind, TypeId> {
public:
    bool IsPickable() const override { return false; }
    bool IsOffScreen() const override { return false; }
    void DrawSlice(uint8_t slice) override;
    void DrawShadow(uint8_t slice) override;
    void OnRemove() override { LiftedBeginMove(nullptr); }

    // Pixels above the ground line.
    int32_t m_lift = 0;

protected:
    void LiftedBeginMove(DodRect* rect);
    void LiftedEndMove(const DodRect* rect);
    // Moves to a new pose (16.16 position) at a new lift.
    void MoveLifted(int32_t x, int32_t y, uint8_t direction, uint8_t frame, int32_t lift);
};

// Per-set records of u32 values of a kind's parameter blocks.
template <size_t N> using ParamRecords = std::vector<std::array<uint32_t, N>>;

class CSchuss : public TLiftedKind<CSchuss, 23>, public ISiegeFigure {
public:
    static ParamRecords<3>& ParamTable() {
        static ParamRecords<3> table;
        return table;
    }
    void UnloadKind() override;
    bool LoadKindFile(const char* name) override;
    bool ReadParams(LetCursor& cursor, CreatureAnimSet& set) override;
    void Place(int32_t x, int32_t y, uint8_t direction, uint16_t id, uint32_t parameter) override;
    bool Tick() override;
    SiegeFigureFields& SiegeFields() override { return m_fields; }

    uint8_t m_shotKind = 0;
    uint16_t m_startX = 0;
    uint16_t m_startY = 0;
    uint16_t m_endX = 0;
    uint16_t m_endY = 0;
    uint16_t m_length = 1;
    uint32_t m_progress = 0;
    uint8_t m_startHeight = 0;
    uint8_t m_endHeight = 0;
    uint8_t m_arc = 0;
    uint8_t m_height = 0;
    // The town byte lives in the siege fields (the shooter sets it).
    SiegeFigureFields m_fields;
};

class CSplinter : public TLiftedKind<CSplinter, 19> {
public:
    static ParamRecords<4>& ParamTable() {
        static ParamRecords<4> table;
        return table;
    }
    void UnloadKind() override;
    bool LoadKindFile(const char* name) override;
    bool ReadParams(LetCursor& cursor, CreatureAnimSet& set) override;
    void Place(int32_t x, int32_t y, uint8_t direction, uint16_t id, uint32_t parameter) override;
    bool Tick() override;

    CCreatureAnimator m_animator;
    uint8_t m_arc = 0;
    uint8_t m_length = 1;
    uint32_t m_progress = 0;
    uint8_t m_height = 0;
};

class CCannonBall : public TLiftedKind<CCannonBall, 14> {
public:
    // Every file loads into the kind's one set.
    bool LoadKindFile(const char* name) override;
    void Place(int32_t x, int32_t y, uint8_t direction, uint16_t id, uint32_t parameter) override;
    bool Tick() override { return true; }
    // Whole pixels; nothing when nothing changed.
    void SetPosition(int32_t x, int32_t y, uint8_t direction, int32_t height);

    uint16_t m_height = 0;
};

// The random part of a parameter range; a range of 0 adds nothing.
uint32_t RandomInRange(uint32_t range);
// Integer square root.
uint32_t IntSqrt(uint64_t value);
