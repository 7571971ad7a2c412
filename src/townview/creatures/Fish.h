#pragma once
// The fish of the town view (type 27): they fade in under the water, swim a few turns over water
// cells only and fade out again. They are not linked into the grid's cells: the view draws them
// from its list of unlinked figures after the ground and the water. Each set's parameters: turn
// base and turn range.
#include <cstdint>
#include <vector>

#include "townview/Walking.h"
#include "townview/creatures/CreatureKind.h"

class CFisch : public TCreatureKind<CFisch, 27> {
public:
    struct Params {
        uint32_t turnBase = 0;
        uint32_t turnRange = 0;
    };
    CFisch() = default;
    void UnloadKind() override;
    bool ReadParams(LetCursor& cursor, CreatureAnimSet& set) override;
    bool LoadKindFile(const char* name) override;
    void Place(int32_t x, int32_t y, uint8_t direction, uint16_t id, uint32_t parameter) override;
    bool Tick() override;
    void DrawSlice(uint8_t slice) override;
    void DrawShadow(uint8_t) override {}
    void OnRemove() override;
    void MoveTo(int32_t x, int32_t y, uint8_t direction) override;
    bool IsOffScreen() const override { return false; }

    static const Params* ParamsOf(uint32_t set);
    uint8_t GetFade() const { return m_fade; }
    bool IsFadingIn() const { return m_fadingIn != 0; }
    uint8_t GetTurnsLeft() const { return m_turnsLeft; }
    // The tests' way to a fish in mid-life.
    void SetFade(uint8_t fade, bool fadingIn) {
        m_fade = fade;
        m_fadingIn = fadingIn ? 1 : 0;
    }

private:
    bool IsFree(uint8_t direction) const;
    void Reload(const Params& p);
    DodRect Area() const;

    static std::vector<Params>& Table();
    static Params s_reading;

    CCreatureAnimator m_animator;
    CWalkChecker m_walk;
    uint8_t m_counter = 0;
    uint8_t m_turnsLeft = 0;
    uint8_t m_fade = 0;
    uint8_t m_fadingIn = 1;
};
