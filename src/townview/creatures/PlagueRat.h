#pragma once
// The plague rats (type 26): they scurry over the town's lots while the town has the plague, and
// without it vanish once out of sight. Each set's parameters: turn base and turn range.
#include <cstdint>

#include "townview/Walking.h"
#include "townview/creatures/CreatureKind.h"
#include "townview/creatures/GroundFigure.h"

class CPestratte : public TCreatureKind<CPestratte, 26> {
public:
    static constexpr uint8_t kWalk = 2;
    static constexpr uint8_t kRun = 11;

    CPestratte() = default;
    void UnloadKind() override;
    bool ReadParams(LetCursor& cursor, CreatureAnimSet& set) override;
    bool LoadKindFile(const char* name) override;
    // Kind parameter not 0: set parameter - 1; else a random set.
    void Place(int32_t x, int32_t y, uint8_t direction, uint16_t id, uint32_t parameter) override;
    bool Tick() override;
    bool IsOffScreen() const override { return false; }
    void MoveTo(int32_t x, int32_t y, uint8_t direction) override;

    static const GroundTurnParams* ParamsOf(uint32_t set) { return Params().Get(set); }
    uint8_t GetAction() const { return m_animator.m_action; }

private:
    bool IsFree(uint8_t direction) const;
    // False when the rat is to go: no town shown, out of sight without the plague, off the lots.
    bool MayStay() const;
    static GroundParamTable& Params();

    CCreatureAnimator m_animator;
    CWalkChecker m_walk;
    uint8_t m_counter = 0;
};
