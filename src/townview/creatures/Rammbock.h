#pragma once
// The battering ram: it rolls along its route up to the attacked gate and batters it until the
// gate breaks or the siege ends, then rolls back and leaves the map. Only a defender's sword
// destroys it, and only once the siege has worn its engines down.
#include <cstdint>

#include "townview/creatures/SiegeMachine.h"

class CRammbock : public TSiegeMachineKind<CRammbock, 22> {
public:
    static constexpr uint32_t kSoundBlow = 61050;
    static constexpr uint32_t kBurning = 194;
    static constexpr uint32_t kDust = 0x80020;
    static constexpr uint8_t kBlowFrame = 6;
    // Object tiles of a gate.
    static constexpr uint16_t kGateObject = 47;

    CRammbock() : TSiegeMachineKind(machine::kRamBit, 1000) {}

    void Place(int32_t x, int32_t y, uint8_t direction, uint16_t id, uint32_t parameter) override;
    bool Tick() override;

    // Whether the gate stands just ahead of the block at a cell in the heading.
    bool GateAhead(SoldierCell anchor, uint8_t heading) const;

    uint8_t m_retreating = 0;

protected:
    void OnActionEnd(const CreatureAnimSet& set) override;

private:
    void TurnBack(int32_t x, int32_t y);
    bool SubStep(const CreatureAnimSet& set, int32_t& x, int32_t& y, uint8_t& frame, int64_t ms);
};
