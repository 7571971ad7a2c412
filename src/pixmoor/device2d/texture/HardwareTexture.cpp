/*
 * Gives a memory texture an id slot and a second description of its picture for 3D drawing. That
 * description borrows the pixel and palette pointers, so it is refreshed when a registered texture
 * gets a new image and loses its pixels when they are discarded. The id is stored first, and
 * Register fills the slot once a picture exists. Residency and slot are both given up before the
 * picture is freed or the object dies.
 */
#include "pixmoor/device2d/texture/HardwareTexture.h"

#include "pixmoor/device2d/texture/MipMaps.h"
#include "pixmoor/device2d/texture/TextureCache.h"
#include "pixmoor/device2d/texture/TextureIds.h"
#include "pixmoor/device2d/texture/VideoTextureList.h"

// ---- CHardwareTextureBase ----

int32_t CHardwareTextureBase::SetPalette(const uint32_t* entries) {
    const int32_t ok = CMemoryTexture::SetPalette(entries);
    if (ok)
        PrepareImage();
    return ok;
}

int32_t CHardwareTextureBase::SaveImage(int32_t, const char*) { return 0; }

void CHardwareTextureBase::PrepareHardwareImage() {
    m_HwPixels = m_Pixels;
    m_HwPalette = m_Palette;
    m_HwWidth = m_Width;
    m_HwHeight = m_Height;
    m_HwBytesPerPixel = m_BytesPerPixel;
    m_HwPixelFormat = m_PixelFormat;
    m_HwPitch = static_cast<uint16_t>(m_Pitch);
    // At width 256 column 128 maps to 0.5. An empty picture gets 1 instead of a division by zero.
    m_UScale = m_Width ? 1.0f / m_Width : 1.0f;
    m_VScale = m_Height ? 1.0f / m_Height : 1.0f;
}

int64_t CHardwareTextureBase::GetMipChainSize() const {
    return ComputeMipChainSize(m_HwWidth, m_HwHeight, m_HwBytesPerPixel);
}

// ---- CHardwareTexture ----

namespace {
// The id a texture keeps: numbers outside the table are kept as none.
int16_t KeptId(int32_t id) { return static_cast<int16_t>(IsValidTextureId(id) ? id : -1); }
}  // namespace

CHardwareTexture::CHardwareTexture() {
    m_Kind = TEXKIND_HARDWARE;
    m_CreatedByApp = 1;
}

// Needed here because the base destructor calls CMemoryTexture::FreeImage by name and so does not
// reach the override below.
CHardwareTexture::~CHardwareTexture() { LeaveVideoAndIdSlot(); }

void CHardwareTexture::LeaveVideoAndIdSlot() {
    if (g_TextureCache.m_Current3DTexture == this)
        g_VideoTextureList.BindTexture3D(nullptr);
    if (m_VideoEntry)
        g_VideoTextureList.DropEntryOf(this);
    ClearTextureIdSlotOf(m_TextureId, this);
}

void CHardwareTexture::Prefetch() { g_VideoTextureList.BindTexture3D(this); }

void CHardwareTexture::Register() {
    PrepareHardwareImage();
    // Works on the hardware size, so the description has to be prepared first.
    m_MipCount = ComputeMipCount(m_HwWidth, m_HwHeight, m_Flags, m_MaxMipCount);
    SetTextureIdSlot(m_TextureId, this);
}

int32_t CHardwareTexture::SetImage(kvplat::VexImage* image, uint32_t flags) {
    const int32_t ok = CMemoryTexture::SetImage(image, flags);
    if (!ok)
        return ok;
    // Also true after FreeImage, which empties the slot but keeps m_TextureId.
    if (IsValidTextureId(m_TextureId) && !GetTextureIdSlot(m_TextureId))
        Register();
    else if (GetTextureIdSlot(m_TextureId) == this)
        PrepareHardwareImage();  // decoded again after a discard: the new pixels
    return ok;
}

int32_t CHardwareTexture::DiscardImage() {
    const int32_t freed = CMemoryTexture::DiscardImage();
    // The base keeps the palette on a discard, so m_HwPalette remains valid.
    if (freed)
        m_HwPixels = nullptr;
    return freed;
}

void CHardwareTexture::FreeImage() {
    // Comes first because resident textures are held locked, and an unlock without pixels is
    // refused and reported.
    LeaveVideoAndIdSlot();
    CMemoryTexture::FreeImage();
    m_HwPixels = nullptr;
    m_HwPalette = nullptr;
}

void CHardwareTexture::AddChainToCounters() {
    const int64_t size = GetMipChainSize();
    g_TextureCache.AddSystemMemory(size);
    g_TextureCache.AddCacheMemory(size);
}

void CHardwareTexture::SubtractChainFromCounters() {
    // Computed anew, so the hardware size and pixel format must be the same as when the chain was
    // added.
    const int64_t size = GetMipChainSize();
    g_TextureCache.AddSystemMemory(-size);
    g_TextureCache.AddCacheMemory(-size);
}

int32_t CHardwareTexture::LoadWithId(CResourceSource* stream, uint32_t flags, int32_t id) {
    CHardwareTexture* holder = GetTextureIdSlot(id);
    if (holder && holder != this)
        return 0;
    // Stored before loading, since SetImage registers the texture under m_TextureId.
    m_TextureId = KeptId(id);
    return LoadFromStream(stream, flags);
}

int32_t CHardwareTexture::SetImageWithId(kvplat::VexImage* image, uint32_t flags, int32_t id) {
    CHardwareTexture* holder = GetTextureIdSlot(id);
    if (holder && holder != this)
        return 0;
    m_TextureId = KeptId(id);
    return SetImageStatic(image, flags);
}

int32_t CHardwareTexture::CreateWithId(int32_t width, int32_t height, uint32_t flags, int32_t id) {
    if (GetTextureIdSlot(id))
        return 0;
    m_TextureId = KeptId(id);
    if (!CMemoryTexture::Create(width, height, flags))
        return 0;
    // The base Create does not pass through SetImage, so the slot is filled here.
    Register();
    return 1;
}

void CHardwareTexture::ClaimIdSlot(int32_t id) {
    // Must run while m_TextureId still names the old slot.
    ClearTextureIdSlotOf(m_TextureId, this);
    m_TextureId = KeptId(id);
    Register();
}
