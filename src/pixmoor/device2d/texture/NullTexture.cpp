#include "pixmoor/device2d/texture/NullTexture.h"

#include "pixmoor/device2d/core/DrawState.h"
#include "pixmoor/device2d/texture/TextureCache.h"
#include "pixmoor/device2d/texture/VideoTextureList.h"

CNullTexture::CNullTexture() {
    m_OwnEntry = new CVideoTextureEntry(&g_VideoTextureList);
    m_OwnEntry->Attach(this);  // no size: no lock taken, nothing counted
}

CNullTexture::~CNullTexture() {
    delete m_OwnEntry;
    m_OwnEntry = nullptr;
    // The cache forgets every texture but the null texture when it goes; this one leaves
    // the cache's list itself so that the list never holds a freed texture.
    g_TextureCache.RemoveTexture(this);
}

int32_t CNullTexture::Lock(TextureLockRecord*, int32_t) { return 0; }

void CNullTexture::Unlock() {}

int32_t CNullTexture::Create(int32_t, int32_t, uint32_t) { return 1; }

int32_t CNullTexture::DrawBitmapRect(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
    return 1;
}

void CNullTexture::CopyAllFromRenderSource(int32_t) {}
void CNullTexture::DrawLineInClip(int32_t, int32_t, int32_t, int32_t) {}
void CNullTexture::DrawLine(float, float, float, float) {}
void CNullTexture::FillRectInClip(int32_t, int32_t, int32_t, int32_t) {}
void CNullTexture::FillSolidRect(int32_t, int32_t, int32_t, int32_t) {}
void CNullTexture::Clear(uint32_t, uint32_t, float) {}

uint32_t CNullTexture::GetBlendMode() const { return CurrentDrawState().blendMode; }
void CNullTexture::SetBlendMode(uint32_t mode) { CurrentDrawState().blendMode = uint8_t(mode & 0xFF); }
