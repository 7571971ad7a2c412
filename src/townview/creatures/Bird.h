#pragma once
// The birds of the town view (type 15): they fly straight over the map at their height, flap,
// now and then glide, turn by eighths and leave the map at its edges. Their shadows stay on the
// ground. Each set's parameters: minimum height, height range, glide frames, turn base and turn
// range.
#include <array>
#include <cstdint>
#include <vector>

#include "townview/creatures/CreatureKind.h"

class CBird : public TCreatureKind<CBird, 15> {
public:
    struct Params {
        uint32_t minHeight = 0;
        uint32_t heightRange = 0;
        uint32_t glideFrames = 0;
        uint32_t turnBase = 0;
        uint32_t turnRange = 0;
    };
    static constexpr uint8_t kFlap = 0;
    static constexpr uint8_t kGlideStart = 129;
    static constexpr uint8_t kGlideHeld = 161;
    static constexpr uint8_t kGlideEnd = 225;

    CBird() : m_animator(*this) {}
    void UnloadKind() override;
    // The values the file holds (up to five), the missing ones 0.
    bool ReadParams(LetCursor& cursor, CreatureAnimSet& set) override;
    bool LoadKindFile(const char* name) override;
    // Kind parameter not 0: the height in its low byte, the set in its third byte; else a
    // random set and height.
    void Place(int32_t x, int32_t y, uint8_t direction, uint16_t id, uint32_t parameter) override;
    bool Tick() override;
    void DrawSlice(uint8_t slice) override;
    void DrawShadow(uint8_t slice) override;
    void Invalidate() override;
    void OnRemove() override;
    bool IsOffScreen() const override { return false; }
    bool IsPickable() const override { return false; }

    static const Params* ParamsOf(uint32_t set);
    uint8_t GetHeightByte() const { return m_height; }
    uint8_t GetAction() const { return m_animator.m_action; }
    uint32_t GetSetNumber() const { return m_set; }
    // The parameter the view places a replacement with: the same set and height.
    uint32_t ReplacementParameter() const { return m_set << 16 | m_height; }

private:
    class Animator : public CCreatureAnimator {
    public:
        explicit Animator(CBird& owner) : m_owner(owner) {}
        void OnActionEnd(const CreatureAnimSet& set) override;

    private:
        CBird& m_owner;
    };
    // The raised drawing place: up by the height, left by a fifth of it.
    void Raise(bool up);
    DodRect RaisedArea() const;

    static std::vector<Params>& Table();
    static Params s_reading;

    Animator m_animator;
    uint8_t m_height = 0;
    uint8_t m_counter = 0;
};
