#pragma once
// Shared state handling of the texture tests: gl.cfg defaults, the global colour key and the
// message-box sink are put back around every test, and textures are checked in one place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempGameFolder.h"
#include "pixmoor/device2d/core/GlConfig.h"
#include "pixmoor/device2d/core/ResourceSource.h"
#include "pixmoor/device2d/texture/MemoryTexture.h"
#include "pixmoor/device2d/texture/TextureCache.h"
#include "platform/Dialog.h"

class TextureTest : public TempGameFolder {
protected:
    void SetUp() override {
        TempGameFolder::SetUp();
        ResetGlSettings();
        g_GlobalColorKey = 0;
        kvplat::ClearDialogSink();
    }
    void TearDown() override {
        ResetGlSettings();
        g_GlobalColorKey = 0;
        TempGameFolder::TearDown();
    }
    // Texts of the message boxes shown since the test began.
    static std::vector<std::string> Boxes() {
        std::vector<std::string> texts;
        for (const kvplat::DialogRecord& r : kvplat::GetDialogSink())
            texts.push_back(r.text);
        return texts;
    }
    static uint32_t Pixel(const CMemoryTexture* t, int x, int y) {
        return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(t->m_Pixels) +
                                                 y * t->m_Pitch)[x];
    }
    // Loads a texture from a file of the game folder (or the given container).
    static CMemoryTexture* Load(const char* name, uint32_t flags, void* container = nullptr) {
        CResourceSource* src = OpenResourceSource(name, container);
        if (!src)
            return nullptr;
        auto* t = new CMemoryTexture;
        int32_t ok = t->LoadFromStream(src, flags);
        src->CloseHandle();
        src->Release();
        if (!ok) {
            delete t;
            return nullptr;
        }
        return t;
    }
};
