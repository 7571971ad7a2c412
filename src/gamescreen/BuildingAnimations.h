#pragma once
// The settings of the animated scenes that the church and the tavern windows show, and the
// fixed decoration those windows draw round them. Only the settings ([GebaeudeAni] of
// "scripts/animation.ini") and the decoration (textures 31013 and 31014 of list 31000) are
// live: the operations that would start, choose, advance and update an animation do nothing,
// and no frame picture is ever loaded.
#include <cstdint>

class CDrawable;
class CMemoryTexture;

class CBuildingAnimations {
public:
    static constexpr int32_t kMaxAnimations = 19;

    // Reads "Anims" and each animation's "FramesAni%i" and "FrameTime%i" (at most 19; none for
    // a negative count).
    CBuildingAnimations();
    virtual ~CBuildingAnimations();
    CBuildingAnimations(const CBuildingAnimations&) = delete;
    CBuildingAnimations& operator=(const CBuildingAnimations&) = delete;

    // Releases the frame pictures (none in practice) and sets both counts to 0.
    void Free();
    void Start(int32_t /*animation*/, CDrawable* /*window*/) {}
    void Select(int32_t /*animation*/) {}
    void Advance(int32_t /*animation*/, int32_t /*firstFrame*/, int32_t /*loop*/) {}
    void Update() {}
    // The four decoration pieces relative to the window; a missing texture or sub-rectangle
    // leaves its piece out.
    void Draw(const CDrawable& window) const;

    uint8_t GetAnimationCount() const { return m_animationCount; }
    uint8_t GetFrames(int32_t animation) const;
    uint8_t GetFrameTime(int32_t animation) const;
    uint8_t GetCurrentAnimation() const { return m_current; }
    uint8_t GetPictureCount() const { return m_pictureCount; }

private:
    CMemoryTexture** m_framePictures = nullptr;
    uint32_t m_secondWord = 0;
    uint8_t m_frames[kMaxAnimations] = {};
    uint8_t m_loadedCount = 0;
    uint8_t m_pictureCount = 0;
    uint8_t m_frameTimes[kMaxAnimations] = {};
    uint8_t m_current = 255;
    uint8_t m_animationCount = 0;
};

// Made by the game screen's set-up, null between games.
extern CBuildingAnimations* g_BuildingAnimations;
