#pragma once
// A picture in system memory: the root of every texture and surface the library hands out.
// 32-bit pixels are 0xAARRGGBB (bytes blue, green, red, alpha); 8-bit pixels index a shared
// palette of 256 such entries. Rows are pitch bytes apart, pitch = bytes per pixel x width
// rounded up to 4; pixel blocks are 32-byte aligned for the blitters' vector paths.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "pixmoor/device2d/blit/KeyRuns.h"
#include "pixmoor/device2d/core/TextureRecords.h"
#include "platform/Image.h"

class CMemoryTexture;
class CResourceSource;
struct SharedPalette;

// Texture flags.
enum : uint32_t {
    TEXF_TRANSPARENCY = 0x1,  // base bit; alone: opaque, source alpha ignored
    TEXF_ALPHA = 0x3,         // alpha channel blended
    TEXF_COLORKEY = 0x7,      // key colour transparent (also sets TEXF_ALPHAMASK)
    TEXF_MIPMAPS = 0x8,
    TEXF_FILTER = 0x10,
    TEXF_PALETTIZED = 0x20,
    TEXF_STATIC = 0x40,
    TEXF_ALPHAMASK = 0x8000,
    TEXF_DECODE_NOW = 0x10000,
    TEXF_KEEP_COLORKEY = 0x20000,
    TEXF_UNPLACEABLE = 0x100000,
    TEXF_BLEND_SHIFT = 24,        // blend mode in the top byte: 1 normal .. 5 double multiply
    TEXF_CHANGEABLE = 0x7018197,  // the bits ChangeFlags may change
};

// Kinds; only kinds below 3 count in the memory counters.
enum : int32_t { TEXKIND_MEMORY = 0, TEXKIND_HARDWARE = 1, TEXKIND_OFFSCREEN = 3, TEXKIND_VIDEO = 4 };

// Lock modes and lock state bits.
enum : uint8_t { LOCK_READ = 1, LOCK_WRITE = 2, LOCK_READWRITE = 3, LOCKSTATE_NEEDS_PREPARE = 8 };

// Load states.
enum : uint8_t { LOADSTATE_MEMORY = 0, LOADSTATE_STREAM = 5 };

// The texture's place in the texture cache's least-recently-used list.
struct TextureCacheLink {
    CMemoryTexture* owner = nullptr;
    TextureCacheLink* next = nullptr;
    TextureCacheLink* prev = nullptr;
};

// The colour key textures take when their image is set (unless they keep their own).
extern uint32_t g_GlobalColorKey;

// 32-byte aligned blocks; the allocated address is kept just before the returned one.
void* AllocPixelBlock(size_t bytes);
void FreePixelBlock(void* block);

// The corners of an immediate line or polygon: corner i is read at base + stride x
// indices[i] (or x i without indices); colour and texture coordinates at their byte offsets,
// -1 when the record has none.
struct PrimitiveCorners {
    const uint8_t* base = nullptr;
    int32_t stride = 0;
    int32_t colourAt = -1;
    int32_t uvAt = -1;
    const uint32_t* indices = nullptr;
    int32_t count = 0;
};

class CMemoryTexture {
public:
    CMemoryTexture();
    virtual ~CMemoryTexture();
    CMemoryTexture(const CMemoryTexture&) = delete;
    CMemoryTexture& operator=(const CMemoryTexture&) = delete;

    // Modes 1 read, 2 write, 3 both; the record may be null. 1 on success.
    [[nodiscard]] virtual int32_t Lock(TextureLockRecord* record, int32_t mode);
    virtual void Unlock();
    // Locks for reading and writing and describes the pixels in the record's source.
    virtual int32_t LockImage(kvplat::VexImage* image);
    virtual void UnlockImage();
    // A blank (zeroed) static picture.
    virtual int32_t Create(int32_t width, int32_t height, uint32_t flags);
    // Applies the colour key to pixels that were just set or written.
    virtual void PrepareImage();
    virtual void Prefetch();
    // Gives up the pixels of a reloadable texture; 1 when they were freed.
    virtual int32_t DiscardImage();
    virtual int32_t GetWidth();
    virtual int32_t GetHeight();
    // Replaces the palette of an 8-bit texture; 0 for a texture without one.
    virtual int32_t SetPalette(const uint32_t* entries);
    virtual void SetBlendMode(uint32_t mode);
    virtual int32_t SaveImage(int32_t format, const char* fileName);
    // Changes the bits of TEXF_CHANGEABLE; returns the old ones.
    virtual uint32_t ChangeFlags(uint32_t flags);
    // Software 2D drawing into this texture (MemoryTextureDraw.cpp), clipped by the clip state.
    // Bitmap blit from the render source, stretched when the sizes differ; 0 when there is no
    // render source, this texture is 8-bit or the source cannot be locked, else 1.
    virtual int32_t DrawBitmapRect(int32_t sx, int32_t sy, int32_t dx, int32_t dy, int32_t sw, int32_t sh,
                                   int32_t dw, int32_t dh);
    // The 8-bit render source through an 8-bit alpha map (a render handle) of the same layout.
    virtual void DrawBitmapRectAlphaMap(intptr_t alphaMap, int32_t sx, int32_t sy, int32_t dx, int32_t dy,
                                        int32_t width, int32_t height, int32_t clipWidth, int32_t clipHeight);
    // Rectangle copy from the render source with pixel format conversion; the flags are not
    // used by memory textures. 0.
    virtual int32_t CopyFromRenderSource(int32_t sx, int32_t sy, int32_t dx, int32_t dy, int32_t width,
                                         int32_t height, uint32_t blitFlags);
    // The same for every rectangle of the active clipper, at equal positions. 0.
    virtual int32_t CopyClipFromRenderSource(uint32_t blitFlags);
    // The whole render source drawn unscaled at (0, 0) under an opaque white constant colour.
    virtual void CopyAllFromRenderSource(int32_t unused);
    virtual void DrawLineInClip(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    virtual void DrawLine(float x1, float y1, float x2, float y2);
    virtual void FillRectInClip(int32_t x, int32_t y, int32_t width, int32_t height);
    virtual void FillSolidRect(int32_t x, int32_t y, int32_t width, int32_t height);
    // The 3D line and the 3D and 2D polygons: nothing is drawn into a memory texture (0).
    virtual int32_t Draw3dLine(const PrimitiveCorners&) { return 0; }
    virtual int32_t Draw3dPolygon(const PrimitiveCorners&) { return 0; }
    virtual int32_t Draw2dPolygon(const PrimitiveCorners&) { return 0; }
    // Flag 0x1: fills the whole texture with the colour (blend mode 0, no clipping).
    virtual void Clear(uint32_t flags, uint32_t color, float unused);
    // Takes a decoded or measured image.
    virtual int32_t SetImage(kvplat::VexImage* image, uint32_t flags);
    // Leaves the texture cache and frees pixels, palette and palette copy.
    virtual void FreeImage();

    int32_t LoadFromStream(CResourceSource* stream, uint32_t flags);
    void EnsureLoaded();
    int32_t Reload();
    void MarkStatic();
    int32_t SetImageStatic(kvplat::VexImage* image, uint32_t flags);
    // "ResourceName %s HANDLE %.8x\nImageOffset %d\nWidth %d Height %d"
    void GetResourceInfo(char* buffer, size_t size) const;
    const char* GetResourceName() const;
    void SetMipCount(int32_t count);
    // The spans of non-key pixels of a static colour-keyed picture, for keyed blits from the
    // pixels and palette of a read lock's record: made on first use, dropped whenever the
    // pixels, palette, key or format change. Null when the texture keeps none (not static,
    // not keyed, written under a lock, or over the memory bound).
    const KeyRunList* KeyRunsForDraw(const TextureLockRecord& record);
    void DropKeyRuns();
    size_t KeyRunBytes() const { return m_KeyRuns ? m_KeyRuns->Bytes() : 0; }

    virtual uint32_t GetBlendMode() const { return m_Flags >> TEXF_BLEND_SHIFT; }
    bool IsStatic() const { return (m_Flags & TEXF_STATIC) != 0; }
    size_t PixelBytes() const { return size_t(m_Height) * m_Pitch; }

    // Fields, in the order the other parts of the library read them.
    int32_t m_Kind = TEXKIND_MEMORY;
    uint32_t m_ColorKey = 0;
    TextureCacheLink m_CacheLink;
    void* m_Pixels = nullptr;
    SharedPalette* m_Palette = nullptr;
    uint16_t m_Width = 0;
    uint16_t m_Height = 0;
    uint8_t m_BytesPerPixel = 0;
    uint8_t m_PixelFormat = 0;
    uint32_t m_Pitch = 0;
    CResourceSource* m_Stream = nullptr;
    uint8_t m_MipCount = 1;
    uint8_t m_MaxMipCount = 255;
    uint32_t m_Flags = 0;
    int16_t m_LockCount = 0;
    uint8_t m_LockState = 0;
    uint8_t m_CreatedByApp = 0;
    uint8_t m_LoadState = LOADSTATE_MEMORY;
    int16_t m_TextureId = -1;
    uint32_t* m_PaletteCopy = nullptr;

protected:
    // Pixel blocks with the memory counters kept in step.
    bool AllocPixels(size_t bytes);
    void FreePixels();
    void FillLockRecord(TextureLockRecord* record);
    // Size, pixel format and pitch of an 8-bit or a 32-bit picture.
    void SetLayout(int32_t width, int32_t height, bool paletted);
    // Describes the pixels, palette and layout for the image layer.
    void DescribeImage(kvplat::VexGfxDef& def) const;
    // Transparent flags without a blend mode get the normal one.
    static uint32_t WithDefaultBlendMode(uint32_t flags);
    // One more lock on top of the held ones: mode bits, count, record; an uncached texture
    // is reported. 1.
    int32_t AddLock(TextureLockRecord* record, int32_t mode);
    // Hands the texture's resource description to one of the texture reporters.
    void ReportWithInfo(void (*report)(const char*)) const;
    // Colour key on 32-bit pixels: the key colour gets alpha 0, every other pixel 255.
    void KeyPixels();
    // Colour key on palette entries: the key colour loses its alpha.
    void KeyPalette(uint32_t* entries) const;
    // Registers entries as the texture's palette (the old one released).
    void TakePalette(const uint32_t* entries);
    void DropPaletteCopy();
    void DropStream();
    // Reports an unlock without a lock or without pixels; true when the unlock may go on.
    bool CheckUnlock();

private:
    bool m_CountedInCache = false;  // the pixel block is part of the cache counter
    std::unique_ptr<KeyRunList> m_KeyRuns;
    bool m_KeyRunsRefused = false;  // over the bound: not tried again until the pixels change
};

// Made by dod_CreateMemoryTexture: marked as made by the application.
class CBlankTexture : public CMemoryTexture {
public:
    CBlankTexture() { m_CreatedByApp = 1; }
    virtual int32_t IsBlank() { return 1; }
};

// The software back buffer behind render handles -1 and -4, sized by the active screen.
class COffscreenBuffer : public CMemoryTexture {
public:
    COffscreenBuffer() { m_Kind = TEXKIND_OFFSCREEN; }
    ~COffscreenBuffer() override = default;
    [[nodiscard]] int32_t Lock(TextureLockRecord* record, int32_t mode) override;
    void Unlock() override;
    int32_t Create(int32_t width, int32_t height, uint32_t flags) override;
    void PrepareImage() override {}
    void Prefetch() override {}
    int32_t DiscardImage() override { return 0; }
};
