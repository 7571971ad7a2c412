#pragma once
// The trebuchet: it rolls in along its route, moves aside into a free 3 x 4 place of open ground
// near its target or near the gate and throws stones at the wall's shooters, the burning
// buildings or the gate; when the siege ends or the army withdraws it rolls back the way it came.
// Near the gate it throws from the road when no place was free.
#include <cstdint>
#include <vector>

#include "townview/creatures/SiegeMachine.h"

class CBlide : public TSiegeMachineKind<CBlide, 21> {
public:
    static constexpr uint32_t kSoundThrow = 61030;
    static constexpr uint32_t kBurning = 193;
    static constexpr uint8_t kStoneFrame = 11;
    static constexpr int32_t kFar = 0x7FFFFFFF;

    // The parameter block of a set: the release frame and the aim (low bytes; 0 when missing).
    struct Params {
        uint8_t fireFrame = 0;
        uint8_t aimSteps = 0;
    };
    static std::vector<Params>& ParamTable() {
        static std::vector<Params> table;
        return table;
    }
    static Params ParamsOf(uint32_t set) { return set < ParamTable().size() ? ParamTable()[set] : Params{}; }

    CBlide() : TSiegeMachineKind(machine::kTrebuchetBit, 500) {}

    void UnloadKind() override;
    bool LoadKindFile(const char* name) override;
    bool ReadParams(LetCursor& cursor, CreatureAnimSet& set) override;
    void Place(int32_t x, int32_t y, uint8_t direction, uint16_t id, uint32_t parameter) override;
    bool Tick() override;

    // The frame to show after a frame step; the aim and the stone's release.
    uint8_t OnFrameChange(uint8_t frame);
    // Chooses the target and starts throwing, or walking without one; the start frame.
    uint8_t FindTarget(const CreatureAnimSet& set);
    // Whether a place two cells aside in direction d is free ground for the machine.
    bool CanDeployAt(SoldierCell cell, uint8_t d);
    // How far the target is from a map point (pixels); kFar when there is none or the block
    // there is not open ground.
    int32_t DistanceToTarget(int32_t x, int32_t y) const;

    // 0 advancing, 1 moving aside, 2 deployed, 3 and 4 going back.
    uint8_t m_state = 0;
    uint16_t m_savedX = 0;
    uint16_t m_savedY = 0;
    uint8_t m_deployX = 0;
    uint8_t m_deployY = 0;
    uint8_t m_aimCounter = 0;
    uint32_t m_targetFigure = 0;
    uint8_t m_targetList = 0;
    uint16_t m_targetPx = 0;
    uint16_t m_targetPy = 0;

protected:
    void OnActionEnd(const CreatureAnimSet& set) override;

private:
    // The target and the aim stored; the action that follows (throw or walk).
    uint8_t ChooseTarget(int32_t x, int32_t y);
    // Back the way it came: from the route to the previous point, from aside to the saved
    // point; the next action is walking.
    void Retreat(int32_t x, int32_t y);
    // One sub-step; false when the machine leaves the map.
    bool SubStep(const CreatureAnimSet& set, int32_t& x, int32_t& y, uint8_t& frame, int64_t ms);
    void ReleaseStone();
};
