// Images of memory textures: taking a decoded or measured picture, loading and reloading it
// from a resource source, and saving it.
#include <cstring>
#include <string>

#include "pixmoor/device2d/core/GlConfig.h"
#include "pixmoor/device2d/core/ResourceSource.h"
#include "pixmoor/device2d/core/SharedPalette.h"
#include "pixmoor/device2d/texture/MemoryTexture.h"

int32_t CMemoryTexture::SetImage(kvplat::VexImage* image, uint32_t flags) {
    if (!image)
        return 0;
    const kvplat::VexGfxDef& src = image->src;
    if (src.width <= 0 || src.height <= 0 || src.width > 0xFFFF || src.height > 0xFFFF)
        return 0;

    if (g_GlSettings.MipMapMode == 0)
        flags &= ~uint32_t(TEXF_MIPMAPS);
    if ((flags & TEXF_COLORKEY) == TEXF_COLORKEY)
        flags |= TEXF_ALPHAMASK;
    flags = WithDefaultBlendMode(flags);
    const bool paletted = src.pixelFormat == kvplat::kPixFmtPal8;
    // The flag tells what the texture holds, whatever the caller passed.
    flags = paletted ? (flags | TEXF_PALETTIZED) : (flags & ~uint32_t(TEXF_PALETTIZED));
    m_Flags = flags;

    FreePixels();
    DropPaletteCopy();
    SetLayout(src.width, src.height, paletted);
    if ((flags & TEXF_KEEP_COLORKEY) == 0)
        m_ColorKey = g_GlobalColorKey;

    if (!src.pixels) {
        // Measured only: size known, pixels and palette come with the first lock.
        ReleasePalette(m_Palette);
        m_Palette = nullptr;
    } else {
        uint32_t entries[256];
        if (!AllocPixels(PixelBytes()))
            return 0;
        kvplat::VexImage conv = *image;
        DescribeImage(conv.dst);
        conv.dst.palette = paletted ? entries : nullptr;
        if (paletted && !src.palette)
            std::memset(entries, 0, sizeof entries);
        if (!kvplat::VexConvertRaw(&conv)) {
            FreePixels();
            return 0;
        }
        if (paletted) {
            // A reload keeps the registered palette; a different picture brings its own.
            KeyPalette(entries);
            if (!m_Palette || std::memcmp(m_Palette->entries, entries, sizeof entries) != 0)
                TakePalette(entries);
        } else {
            ReleasePalette(m_Palette);
            m_Palette = nullptr;
            KeyPixels();
        }
    }
    if (flags & TEXF_STATIC)
        DropStream();
    return 1;
}

int32_t CMemoryTexture::SetImageStatic(kvplat::VexImage* image, uint32_t flags) {
    m_LoadState = LOADSTATE_MEMORY;
    return SetImage(image, flags | TEXF_STATIC);
}

int32_t CMemoryTexture::LoadFromStream(CResourceSource* stream, uint32_t flags) {
    if (!stream)
        return 0;
    m_LoadState = LOADSTATE_STREAM;
    if (stream != m_Stream) {
        stream->AddRef();
        DropStream();
        m_Stream = stream;
    }
    const uint32_t length = stream->GetLength();
    const uint8_t* bytes = stream->LockRange(0, length);
    if (!bytes)
        return 0;
    kvplat::VexImage image;
    kvplat::VexInit(&image);
    const char* name = stream->GetName();
    bool ok;
    if (flags & (TEXF_DECODE_NOW | TEXF_STATIC))
        ok = kvplat::VexConvertMemFile(&image, name, bytes, length);
    else
        ok = kvplat::VexGetFileFormatFromMem(&image.src, name, bytes, length);
    int32_t result = ok ? SetImage(&image, flags) : 0;
    // The stream may have been dropped by a static image; the range keeps it alive till here.
    stream->UnlockRange(bytes);
    kvplat::VexFree(&image);
    return result;
}

int32_t CMemoryTexture::Reload() {
    if (m_LoadState != LOADSTATE_STREAM || !m_Stream)
        return 0;
    CResourceSource* stream = m_Stream;
    stream->AddRef();  // a static result drops the texture's reference on the way
    int32_t ok = LoadFromStream(stream, m_Flags | TEXF_DECODE_NOW | TEXF_KEEP_COLORKEY);
    if (!ok)
        ok = LoadFromStream(stream, m_Flags | TEXF_DECODE_NOW | TEXF_KEEP_COLORKEY);
    stream->CloseHandle();
    stream->Release();
    return ok;
}

void CMemoryTexture::EnsureLoaded() {
    if (!m_Pixels)
        Reload();
    else if (m_LockState & LOCKSTATE_NEEDS_PREPARE)
        PrepareImage();
}

int32_t CMemoryTexture::SaveImage(int32_t format, const char* fileName) {
    std::string name = fileName ? fileName : "";
    if (format == 1 || format == 2)
        name += ".bmp";
    else if (format >= 3 && format <= 6)
        name += ".tga";
    else if (format >= 110 && format <= 200 && format % 10 == 0)
        name += ".jpg";
    if (!Lock(nullptr, LOCK_READ))
        return 0;
    kvplat::VexImage image;
    kvplat::VexInit(&image);
    DescribeImage(image.src);
    const bool ok = kvplat::VexSaveBitmap(&image, format, name.c_str());
    kvplat::VexFree(&image);
    Unlock();
    return ok ? 1 : 0;
}
