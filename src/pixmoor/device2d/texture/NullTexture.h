#pragma once
// The null texture behind render handle 0: the render source or destination when none is
// chosen. It never has pixels, so it cannot be locked, and drawing into it does nothing; its
// blend mode is the drawing state's blend mode of lines and fills. It owns a video entry of its
// own, outside the video list, so binding it for 3D drawing never places or evicts anything.
#include "pixmoor/device2d/texture/HardwareTexture.h"

class CNullTexture : public CHardwareTexture {
public:
    CNullTexture();
    ~CNullTexture() override;

    [[nodiscard]] int32_t Lock(TextureLockRecord* record, int32_t mode) override;
    void Unlock() override;
    int32_t Create(int32_t width, int32_t height, uint32_t flags) override;
    // Drawing into the null texture does nothing; a bitmap blit answers as done.
    int32_t DrawBitmapRect(int32_t sx, int32_t sy, int32_t dx, int32_t dy, int32_t sw, int32_t sh, int32_t dw,
                           int32_t dh) override;
    void CopyAllFromRenderSource(int32_t unused) override;
    void DrawLineInClip(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    void DrawLine(float x1, float y1, float x2, float y2) override;
    void FillRectInClip(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void FillSolidRect(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void Clear(uint32_t flags, uint32_t color, float unused) override;
    uint32_t GetBlendMode() const override;
    void SetBlendMode(uint32_t mode) override;

private:
    CVideoTextureEntry* m_OwnEntry = nullptr;
};
