/*
 * Turns the bytes of a tile file into a filled CTileGraphics. ReadTileFile fetches the bytes and
 * ReadTileData takes them in file order: header, parameters, strip rectangles, texture name, then
 * the extra records. The virtual ReadParams and ReadRecord must leave the cursor at the end of
 * their part, because the next read starts there. A failure at any stage leads to a cleared record
 * and false, so a caller does not get a half-filled one.
 */
#include "townview/TileFile.h"

#include "2DLib/GraphicsArchives.h"
#include "files/ArchiveFileImage.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "townview/SpriteFrameSet.h"
#include "townview/TileGraphics.h"
#include "townview/TileTextureCache.h"

namespace {

bool RectInside(const TileRect& r, int32_t width, int32_t height) {
    return RectInsideTexture(r.x, r.y, r.w, r.h, width, height);
}

}  // namespace

bool TextureSize(CMemoryTexture* texture, int32_t* width, int32_t* height) {
    if (!texture)
        return false;
    TextureInfoRecord info{};
    dod_GetTextureInfo(texture, &info);
    *width = info.width;
    *height = info.height;
    return true;
}

bool RectInsideTexture(int64_t x, int64_t y, int64_t w, int64_t h, int32_t width, int32_t height) {
    // The 64-bit parameters keep the sums from wrapping: x = 4294967295 with w = 2 adds up to
    // 4294967297 and is refused, where 32 bits would give 1 and pass.
    return x >= 0 && y >= 0 && w >= 0 && h >= 0 && x + w <= width && y + h <= height;
}

std::string FogMaskName(const std::string& textureName) {
    // "town/house.bmp" becomes "town/fogmaps/house.bmp", and a plain "house.bmp" becomes
    // "fogmaps/house.bmp".
    const size_t slash = textureName.find_last_of('/');
    const size_t at = slash == std::string::npos ? 0 : slash + 1;
    return textureName.substr(0, at) + "fogmaps/" + textureName.substr(at);
}

void CLetReader::ReadParams(LetCursor& cursor, CTileGraphics& graphics) {
    const uint32_t n = cursor.ReadU32();
    if (!cursor.Fits(n, 4))
        return;
    if (n > 0)
        graphics.m_textureFlags = cursor.ReadU32();
    // One parameter has been read already, so n = 3 leaves 8 bytes to pass over. The test for n =
    // 0 keeps n - 1 from wrapping.
    cursor.Skip(uint64_t(n > 0 ? n - 1 : 0) * 4);
}

void CLetReader::ReadRecord(LetCursor& cursor, CTileGraphics& graphics) {
    const uint32_t type = cursor.ReadU32();
    if (cursor.Failed())
        return;
    // For a type it does not take, ReadBaseRecord has not moved the cursor, so SkipLetRecord
    // starts at the beginning of the body.
    if (!ReadBaseRecord(type, cursor, graphics))
        SkipLetRecord(cursor);
}

bool CLetReader::ReadBaseRecord(uint32_t type, LetCursor& cursor, CTileGraphics& graphics) {
    if (type == kLetRecordShadow) {
        // A second shadow record in the same file replaces the first; the site record below
        // behaves the same way.
        graphics.m_shadow = std::make_unique<CSpriteFrameSet>();
        graphics.m_shadow->Load(cursor, graphics.m_texture, -1);
        return true;
    }
    if (type == kLetRecordSite) {
        graphics.m_site = std::make_unique<CSpriteFrameSet>();
        const std::string name = graphics.m_site->Load(cursor, graphics.m_texture, -1);
        // The site's mask is optional: when it cannot be loaded, m_siteFogMask stays null and the
        // record still counts as read.
        if (!name.empty() && !cursor.Failed()) {
            CMemoryTexture* mask = nullptr;
            if (TileTextureCache::GetOrLoad(FogMaskName(name).c_str(), &mask, 0, 0))
                graphics.m_siteFogMask = mask;
        }
        return true;
    }
    return false;
}

bool CLetReader::ReadTileFile(const char* name, CTileGraphics& graphics) {
    graphics.Clear();
    if (!name)
        return false;
    CArchiveFileImage image;
    if (!image.Create(GetArchiveContainer(), name))
        return false;
    return ReadTileData(image.Data(), image.Size(), graphics);
}

bool CLetReader::ReadTileData(const uint8_t* data, size_t size, CTileGraphics& graphics) {
    graphics.Clear();
    LetCursor cursor(data, size);
    if (cursor.ReadU8() != 0 || cursor.ReadU8() != 'R')
        return false;
    graphics.m_tileId = cursor.ReadU16();
    graphics.m_category = cursor.ReadU32();
    const uint32_t colourKey = cursor.ReadU32();
    const LetRect picture = cursor.ReadRect();
    graphics.m_picture = {picture.x, picture.y, picture.w, picture.h};
    graphics.m_footprintWidth = cursor.ReadU32();
    graphics.m_footprintHeight = cursor.ReadU32();
    const uint32_t fw = graphics.m_footprintWidth;
    const uint32_t fh = graphics.m_footprintHeight;
    // These limits must hold before the strips are sized by fw + fh - 1: a 3 by 2 footprint has 4
    // strips, and the largest allowed, 16 by 16, has 31.
    bool ok = !cursor.Failed() && fw >= 1 && fh >= 1 && fw <= kMaxTileFootprint && fh <= kMaxTileFootprint;
    if (ok) {
        ReadParams(cursor, graphics);
        graphics.m_strips.resize(fw + fh - 1);
        for (auto& strip : graphics.m_strips) {
            const LetRect r = cursor.ReadRect();
            strip = {r.x, r.y, r.w, r.h};
        }
        const uint32_t length = cursor.ReadU32();
        const std::string texture = cursor.Fits(length, 1) ? cursor.ReadName(length) : std::string();
        ok = !cursor.Failed() && !texture.empty();
        // The texture decides the loader's result.
        ok = ok && TileTextureCache::GetOrLoad(texture.c_str(), &graphics.m_texture, colourKey,
                                               graphics.m_textureFlags);
        int32_t width = 0;
        int32_t height = 0;
        // The rectangles can be checked only now, since the size they must fit comes from the
        // loaded texture.
        ok = ok && TextureSize(graphics.m_texture, &width, &height) &&
             RectInside(graphics.m_picture, width, height);
        for (const auto& strip : graphics.m_strips)
            ok = ok && RectInside(strip, width, height);
        if (ok) {
            // A missing mask does not refuse the tile. Passing flags 0 asks for no winter
            // whitening of the mask.
            CMemoryTexture* mask = nullptr;
            if (TileTextureCache::GetOrLoad(FogMaskName(texture).c_str(), &mask, colourKey, 0))
                graphics.m_fogMask = mask;
            const uint32_t records = cursor.ReadU32();
            // The test for a failed cursor ends the loop early when the record count is larger
            // than what the file holds.
            for (uint32_t i = 0; i < records && !cursor.Failed(); ++i)
                ReadRecord(cursor, graphics);
            ok = !cursor.Failed();
        }
    }
    if (!ok)
        graphics.Clear();
    return ok;
}
