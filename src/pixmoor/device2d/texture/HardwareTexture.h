#pragma once
// Hardware textures: the textures that carry a texture id and can be bound as the current
// texture of 3D drawing. No 3D device exists, so their pixels always stay in system memory;
// binding makes them resident in the video texture list (held locked, their mipmap chain
// counted against "VideoMemorySize") and nothing more.
#include "pixmoor/device2d/texture/MemoryTexture.h"

class CVideoTextureEntry;

class CHardwareTextureBase : public CMemoryTexture {
public:
    CHardwareTextureBase() = default;
    ~CHardwareTextureBase() override = default;

    // Root SetPalette; a new palette is prepared at once.
    int32_t SetPalette(const uint32_t* entries) override;
    // Hardware textures are not saved.
    int32_t SaveImage(int32_t format, const char* fileName) override;

    // Slots kept for copying a texture into video memory, which never happens here.
    virtual void AddChainToCounters() {}
    virtual void SubtractChainFromCounters() {}

    // Copies the picture's description for 3D drawing; the texture coordinate scales become
    // 1 / width and 1 / height.
    void PrepareHardwareImage();
    // Bytes of the mipmap chain of the hardware description.
    int64_t GetMipChainSize() const;

    void* m_HwPixels = nullptr;
    SharedPalette* m_HwPalette = nullptr;
    uint16_t m_HwWidth = 0;
    uint16_t m_HwHeight = 0;
    uint8_t m_HwBytesPerPixel = 0;
    uint8_t m_HwPixelFormat = 0;
    uint16_t m_HwPitch = 0;
    float m_UScale = 1.0f;
    float m_VScale = 1.0f;
    CVideoTextureEntry* m_VideoEntry = nullptr;
};

class CHardwareTexture : public CHardwareTextureBase {
public:
    CHardwareTexture();
    ~CHardwareTexture() override;

    // Binds the texture for 3D drawing (residency in the video texture list).
    void Prefetch() override;
    // Root SetImage; the first image of a texture with an id registers it in its id slot.
    int32_t SetImage(kvplat::VexImage* image, uint32_t flags) override;
    // Discarded pixels leave the hardware description too.
    int32_t DiscardImage() override;
    // Leaves the video list and the id slot as well.
    void FreeImage() override;
    void AddChainToCounters() override;
    void SubtractChainFromCounters() override;

    // Each fails (0) when the id slot holds another texture (CreateWithId: any texture).
    int32_t LoadWithId(CResourceSource* stream, uint32_t flags, int32_t id);
    int32_t SetImageWithId(kvplat::VexImage* image, uint32_t flags, int32_t id);
    int32_t CreateWithId(int32_t width, int32_t height, uint32_t flags, int32_t id);

    // Takes an id slot for a texture whose picture is already set: id, hardware
    // description, mipmap count, and the slot points to the texture.
    void ClaimIdSlot(int32_t id);

private:
    // Hardware description and mipmap count after the first registration.
    void Register();
    // Out of the video list (binding the null texture first when it is the 3D texture) and
    // out of its id slot.
    void LeaveVideoAndIdSlot();
};
