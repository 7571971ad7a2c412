#pragma once
// The town gate figure: it stands in the wall, opens and closes for the walkers and, at the gate
// the siege attacks, shows the battering's damage and breaks open when the gate's strength is
// gone. A breaking gate plays four times as fast as its set's frame time, each figure on its own
// (the kind's shared set keeps its time).
#include <cstdint>

#include "townview/TownViewPorts.h"
#include "townview/creatures/CreatureKind.h"
#include "townview/creatures/SoldierWorld.h"

class CStadttorCr : public TCreatureKind<CStadttorCr, 25>, public ISiegeFigure {
public:
    static constexpr uint32_t kSoundBreak = 60030;

    void Place(int32_t x, int32_t y, uint8_t direction, uint16_t id, uint32_t parameter) override;
    bool Tick() override;
    bool IsPickable() const override { return false; }
    void OnRemove() override;
    void MoveTo(int32_t x, int32_t y, uint8_t direction) override {
        SetPose(static_cast<int32_t>(static_cast<uint32_t>(x) << 16),
                static_cast<int32_t>(static_cast<uint32_t>(y) << 16), direction, m_frame);
    }
    SiegeFigureFields& SiegeFields() override { return m_fields; }

    CCreatureAnimator m_animator;
    uint8_t m_breakable = 0;
    uint8_t m_soundPlayed = 0;
    uint32_t m_nextStepTime = 0;
    // Frame time divided by this: 4 once the gate breaks.
    uint8_t m_rateFactor = 1;
    SiegeFigureFields m_fields;

private:
    uint8_t StepAnimator(const CreatureAnimSet& set);
};
