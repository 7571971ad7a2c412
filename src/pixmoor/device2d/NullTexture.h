#pragma once
// The null texture behind render handle 0: the render source or destination when none is
// chosen. It never has pixels, so it cannot be locked, and drawing into it does nothing; it
// keeps the current blend mode of lines and fills in its flags. It owns a video entry of its
// own, outside the video list, so binding it for 3D drawing never places or evicts anything.
#include "pixmoor/device2d/HardwareTexture.h"

class CNullTexture : public CHardwareTexture {
public:
    CNullTexture();
    ~CNullTexture() override;

    int32_t Lock(TextureLockRecord* record, int32_t mode) override;
    void Unlock() override;
    int32_t Create(int32_t width, int32_t height, uint32_t flags) override;

private:
    CVideoTextureEntry* m_OwnEntry = nullptr;
};
