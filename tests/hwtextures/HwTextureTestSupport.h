#pragma once
// The hardware texture tests run against the texture manager with its standing objects (the
// null texture and the offscreen buffer) made for each test and released after it, in a
// fresh game folder, with gl.cfg defaults and an empty message-box sink.
#include "../textures/ImageFixtures.h"
#include "../textures/TextureTestSupport.h"

#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/core/GlConfig.h"
#include "pixmoor/device2d/core/HandleRegistry.h"
#include "pixmoor/device2d/exports/TextureManager.h"
#include "pixmoor/device2d/texture/HardwareTexture.h"
#include "pixmoor/device2d/texture/StandingObjects.h"
#include "pixmoor/device2d/texture/TextureCache.h"
#include "pixmoor/device2d/texture/VideoTextureList.h"
#include "platform/Dialog.h"

#include <string>
#include <vector>

class HwTextureTest : public TextureTest {
protected:
    void SetUp() override {
        TextureTest::SetUp();
        dod_EnableMessageBoxes(1);
        InitTextureManager();
    }
    void TearDown() override {
        ReleaseAllTextures();
        TextureTest::TearDown();
    }

    static intptr_t Handle(const CMemoryTexture* t) { return reinterpret_cast<intptr_t>(t); }
    static CHardwareTexture* Hw(CMemoryTexture* t) { return static_cast<CHardwareTexture*>(t); }
    static bool Alive(const CMemoryTexture* t) { return IsTextureHandle(t); }

    // A w x h picture of one colour as a 32-bit BMP file's bytes.
    static std::vector<uint8_t> Bmp(int w, int h, uint32_t argb) {
        return fixtures::MakeBmpTruecolour({w, h, std::vector<uint32_t>(size_t(w) * h, argb)}, 32);
    }
    static std::vector<uint8_t> Tga(int w, int h, uint32_t argb) {
        return fixtures::MakeTgaTruecolour({w, h, std::vector<uint32_t>(size_t(w) * h, argb)}, 32, false,
                                           false);
    }
};
