#pragma once
// CSingleAnim (type 18): the town view's one-shot and lasting effects (smoke, dust, splashes,
// impacts, glitter, fire, markers). Each set carries an effect code byte that decides how the
// figure plays, draws and casts its shadow:
//   0x80  lasting: survives a long tick and keeps looping its action 2;
//   0x40  drawn whole from the view's overlay list (not linked into the grid cells);
//   0x20  raised by the kind parameter's high 16 bits ("lift");
//   0x10  drawn additively;
//   17, 36, 48, 176 anchored 48 pixels lower and drawn 48 higher (they sort further down);
//   36    grey by alpha, with a shadow moving with the frame; 32..37 black shadows;
//   0, 2  start four water ripples; 80, 128, 176 choose their set's variant.
#include <cstdint>
#include <vector>

#include "townview/ViewFigurePorts.h"
#include "townview/creatures/CreatureAnimator.h"
#include "townview/creatures/CreatureKind.h"

class CSingleAnim : public TCreatureKind<CSingleAnim, 18>, public IEffectFigure {
public:
    // The effect code of every set, parallel to the kind table.
    static std::vector<uint8_t>& Codes();
    static uint8_t CodeOf(uint32_t set);
    // Prepares the main textures of the sets the view spawns most (codes 0, 2, 17, 33, 36, 37,
    // 48, 81, 176 and 192).
    static void PrefetchTextures();

    void UnloadKind() override;
    bool LoadKindFile(const char* name) override;
    bool ReadParams(LetCursor& cursor, CreatureAnimSet& set) override;

    void Place(int32_t x, int32_t y, uint8_t direction, uint16_t id, uint32_t parameter) override;
    bool Tick() override;
    void DrawSlice(uint8_t slice) override;
    void DrawShadow(uint8_t slice) override;
    void MoveTo(int32_t x, int32_t y, uint8_t direction) override;
    void OnRemove() override;
    void Invalidate() override { InvalidateArea(); }
    bool IsPickable() const override { return false; }
    bool IsOffScreen() const override { return false; }

    void SetAlpha(uint8_t alpha) override { m_alpha = alpha; }
    void SetFadeRate(int32_t rate) override { m_fadeRate = rate; }
    uint8_t GetAlpha() const { return m_alpha; }
    int32_t GetFadeRate() const { return m_fadeRate; }
    uint16_t GetLift() const { return m_lift; }
    uint8_t GetCode() const { return CodeOf(m_set); }
    uint32_t GetSetNumber() const { return m_set; }

private:
    uint32_t KindTextureFlags() const override { return m_loadFlags; }
    bool IsRaised() const;
    // The area the figure covers with its lift, raise and shadow, in view coordinates.
    DodRect AreaRect() const;
    void InvalidateArea() const;
    // A frame of the main texture drawn with an offset from its place.
    void DrawFrame(const CreatureFrame& frame, int32_t dx, int32_t dy) const;

    CCreatureAnimator m_animator;
    uint8_t m_alpha = 255;
    uint8_t m_lastAlpha = 255;
    int32_t m_fadeRate = 0;
    int16_t m_fadeRemainder = 0;
    uint16_t m_lift = 0;
    uint32_t m_loadFlags = 0;
};
