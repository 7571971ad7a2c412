// Texture exports that create, load and free textures, texture packs included.
//
// A load with an id replaces the texture in that slot only once the new picture has loaded:
// a file that cannot be opened or read leaves the slot's texture as it was. A texture pack
// is checked whole (ids, image types, every entry inside the file) before anything in it is
// loaded or freed, so a damaged pack changes nothing.
#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/core/DrawHooks.h"
#include "pixmoor/device2d/core/HandleRegistry.h"
#include "pixmoor/device2d/core/MessageBox.h"
#include "pixmoor/device2d/core/ResourceSource.h"
#include "pixmoor/device2d/exports/TextureManager.h"
#include "pixmoor/device2d/texture/HardwareTexture.h"
#include "pixmoor/device2d/texture/StandingObjects.h"
#include "pixmoor/device2d/texture/TextureCache.h"
#include "pixmoor/device2d/texture/TextureIds.h"
#include "pixmoor/device2d/texture/TexturePack.h"

#include <cstdio>
#include <vector>

namespace {

constexpr int kMessageImageFailed = 1;
constexpr int kMessageBadPackId = 2;
constexpr int kMessageBadMemId = 3;
constexpr int kMessageBadFileId = 4;

CResourceSource* OpenSource(const char* name) {
    return name && *name ? OpenResourceSource(name, g_ArchiveContainer) : nullptr;
}

// The export's own reference goes; textures loaded from the source keep theirs.
void CloseSource(CResourceSource* source) {
    source->CloseHandle();
    source->Release();
}

// Frees the texture unless it is none or the null texture.
void DestroyUnlessNull(CMemoryTexture* texture) {
    if (texture && texture != GetNullTexture())
        DestroyTexture(texture);
}

// Puts a freshly loaded texture into its id slot, freeing the texture that held it.
void PlaceInIdSlot(CHardwareTexture* texture, int32_t id) {
    CHardwareTexture* old = GetTextureIdSlot(id);
    if (old != texture)
        DestroyUnlessNull(old);
    texture->ClaimIdSlot(id);
}

// A hardware texture from a source, not yet in any id slot; null when the picture cannot be
// read.
CHardwareTexture* LoadHardwareTexture(CResourceSource* source, uint32_t flags) {
    auto* texture = new CHardwareTexture;
    if (!texture->LoadFromStream(source, flags)) {
        delete texture;
        return nullptr;
    }
    return texture;
}

// Textures marked as made by the application, in the order they were made. The null texture
// carries the mark too; it is never freed with the others.
std::vector<CMemoryTexture*> ApplicationTextures(bool withNullTexture) {
    std::vector<CMemoryTexture*> textures;
    HandleNode* position = g_GlobalTextureList.GetLast();
    while (position) {
        auto* texture = reinterpret_cast<CMemoryTexture*>(g_GlobalTextureList.StepBackward(&position));
        if (texture->m_CreatedByApp && (withNullTexture || texture != GetNullTexture()))
            textures.push_back(texture);
    }
    return textures;
}

// Reads a pack's index; a damaged pack is reported and refused. Null on failure, else the
// pack source (the caller closes it).
CResourceSource* OpenTexturePack(const char* packName, TexturePackIndex* index, bool forLoading) {
    CResourceSource* pack = OpenSource(packName);
    if (!pack)
        return nullptr;
    const uint32_t length = pack->GetLength();
    const uint8_t* bytes = length >= kTexturePackHeaderSize ? pack->LockRange(0, length) : nullptr;
    if (!bytes) {
        CloseSource(pack);
        return nullptr;
    }
    ReadTexturePackIndex(bytes, length, index);
    pack->UnlockRange(bytes);

    if (forLoading) {
        for (const TexturePackEntry& entry : index->entries) {
            if (!IsValidTextureId(entry.textureId)) {
                ShowLibraryMessage(kMessageBadPackId, packName, entry.textureId);
                CloseSource(pack);
                return nullptr;
            }
            if (!TexturePackExtension(entry.imageType)) {
                ShowLibraryMessage(kMessageImageFailed, entry.textureId, packName);
                CloseSource(pack);
                return nullptr;
            }
        }
    }
    if (index->error != TexturePackError::None) {
        if (forLoading)
            ShowLibraryMessage(kMessageImageFailed, index->damagedEntryId, packName);
        CloseSource(pack);
        return nullptr;
    }
    return pack;
}

}  // namespace

void DestroyTexture(CMemoryTexture* texture) {
    FlushPrimitiveBatch();
    delete texture;
}

bool FreeApplicationTextures() {
    if (g_GlobalTextureList.GetCount() == 0)
        return false;
    dod_SetRenderSource(0);
    dod_SetRenderDest(0);
    // A snapshot first: freeing changes the registry being walked.
    for (CMemoryTexture* texture : ApplicationTextures(false))
        DestroyTexture(texture);
    ClearTextureIdTable();
    return true;
}

// ---- single files and pictures in memory ----

DOD_API CMemoryTexture* dod_LoadTexture(const char* fileName, int32_t id, uint32_t flags) {
    FlushPrimitiveBatch();
    if (!IsValidTextureId(id)) {
        ShowLibraryMessage(kMessageBadFileId, fileName ? fileName : "", id);
        return nullptr;
    }
    CResourceSource* source = OpenSource(fileName);
    if (!source)
        return nullptr;
    CHardwareTexture* texture = LoadHardwareTexture(source, flags);
    if (texture)
        PlaceInIdSlot(texture, id);
    CloseSource(source);
    return texture;
}

DOD_API CMemoryTexture* dod_LoadTextureFromMem(const TextureMemRecord* record) {
    FlushPrimitiveBatch();
    if (!record)
        return nullptr;
    if (!IsValidTextureId(record->textureId)) {
        ShowLibraryMessage(kMessageBadMemId, record->textureId);
        return nullptr;
    }
    kvplat::VexImage image;
    kvplat::VexInit(&image);
    const bool paletted = record->palette != nullptr;
    image.src.pixels = const_cast<void*>(record->pixels);
    image.src.palette = const_cast<uint32_t*>(record->palette);
    image.src.width = record->width;
    image.src.height = record->height;
    image.src.bytesPerPixel = paletted ? 1 : 4;
    image.src.pixelFormat = paletted ? kvplat::kPixFmtPal8 : kvplat::kPixFmtARGB32;
    image.src.pitch = record->pitch;

    // Rows must lie inside what the caller describes before anything reads them.
    const int64_t rowBytes = int64_t(record->width) * image.src.bytesPerPixel;
    CHardwareTexture* texture = nullptr;
    if (record->pixels && record->width > 0 && record->height > 0 && record->pitch >= rowBytes) {
        texture = new CHardwareTexture;
        if (!texture->SetImageStatic(&image, record->flags)) {
            delete texture;
            texture = nullptr;
        }
    }
    kvplat::VexFree(&image);
    if (texture)
        PlaceInIdSlot(texture, record->textureId);
    return texture;
}

DOD_API CMemoryTexture* dod_LoadMemoryTexture(const char* fileName, uint32_t flags) {
    FlushPrimitiveBatch();
    CResourceSource* source = OpenSource(fileName);
    if (!source)
        return nullptr;
    auto* texture = new CMemoryTexture;
    if (!texture->LoadFromStream(source, flags)) {
        delete texture;
        texture = nullptr;
    }
    CloseSource(source);
    return texture;
}

DOD_API CMemoryTexture* dod_ReLoadMemoryTexture(CMemoryTexture* texture, const char* fileName) {
    FlushPrimitiveBatch();
    texture = CheckedTexture(texture);
    if (!texture)
        return nullptr;
    CResourceSource* source = OpenSource(fileName);
    if (!source)
        return nullptr;
    // A picture that cannot be read leaves the texture with its old source, so that it can
    // still reload what it showed.
    CResourceSource* oldStream = texture->m_Stream;
    const uint8_t oldLoadState = texture->m_LoadState;
    if (oldStream)
        oldStream->AddRef();
    const int32_t ok = texture->LoadFromStream(source, texture->m_Flags | TEXF_DECODE_NOW);
    if (ok) {
        texture->PrepareImage();
    } else {
        if (texture->m_Stream != oldStream) {
            if (texture->m_Stream)
                texture->m_Stream->Release();
            texture->m_Stream = oldStream;
            oldStream = nullptr;  // the texture took the reference back
        }
        texture->m_LoadState = oldLoadState;
    }
    if (oldStream)
        oldStream->Release();
    CloseSource(source);
    return ok ? texture : nullptr;
}

// ---- texture packs ----

DOD_API int32_t dod_LoadTextureImage(const char* packName) {
    FlushPrimitiveBatch();
    TexturePackIndex index;
    CResourceSource* pack = OpenTexturePack(packName, &index, true);
    if (!pack)
        return 0;

    // Every picture is loaded before any slot changes hands.
    std::vector<CHardwareTexture*> loaded(index.entries.size(), nullptr);
    for (size_t i = 0; i < index.entries.size(); ++i) {
        const TexturePackEntry& entry = index.entries[i];
        CResourceSource* slice = CreateResourceSlice(TexturePackExtension(entry.imageType), entry.dataOffset,
                                                     entry.dataLength, pack);
        if (!slice)
            continue;
        loaded[i] = LoadHardwareTexture(slice, entry.textureFlags);
        slice->Release();
    }
    for (size_t i = 0; i < index.entries.size(); ++i)
        if (loaded[i])
            PlaceInIdSlot(loaded[i], index.entries[i].textureId);

    CloseSource(pack);
    return static_cast<int32_t>(index.entryCount);
}

DOD_API void dod_FreeTextureImage(const char* packName) {
    FlushPrimitiveBatch();
    TexturePackIndex index;
    CResourceSource* pack = OpenTexturePack(packName, &index, false);
    if (!pack)
        return;
    for (const TexturePackEntry& entry : index.entries)
        DestroyUnlessNull(GetTextureIdSlot(entry.textureId));
    CloseSource(pack);
}

// ---- creating ----

DOD_API int32_t dod_CreateHardwareTexture() {
    FlushPrimitiveBatch();
    return 0;
}

DOD_API CMemoryTexture* dod_CreateMemoryTexture(int32_t width, int32_t height, uint32_t flags) {
    FlushPrimitiveBatch();
    auto* texture = new CBlankTexture;
    if (!texture->Create(width, height, flags)) {
        delete texture;
        return nullptr;
    }
    return texture;
}

DOD_API CMemoryTexture* dod_CreateTexture(int32_t width, int32_t height, uint32_t flags, int32_t id) {
    FlushPrimitiveBatch();
    if (!IsValidTextureId(id))
        return nullptr;
    auto* texture = new CHardwareTexture;
    if (!texture->CreateWithId(width, height, flags, id)) {
        delete texture;
        return nullptr;
    }
    return texture;
}

// ---- freeing ----

DOD_API void dod_FreeTexture(CMemoryTexture* texture) { DestroyUnlessNull(CheckedTexture(texture)); }

DOD_API void dod_FreeMemoryTexture(CMemoryTexture* texture) { dod_FreeTexture(texture); }

DOD_API void dod_FreeHardwareTexture(int32_t id) { DestroyUnlessNull(GetTextureIdSlot(id)); }

DOD_API int32_t dod_FreeAllTextures() { return FreeApplicationTextures() ? 1 : 0; }

DOD_API void dod_ReportUnfreedTextures(const char* fileName) {
    if (!fileName)
        return;
    FILE* file = std::fopen(fileName, "w");
    if (!file)
        return;
    char text[1024];
    for (CMemoryTexture* texture : ApplicationTextures(true)) {
        texture->GetResourceInfo(text, sizeof text);
        std::fputs(text, file);
    }
    std::fclose(file);
}
