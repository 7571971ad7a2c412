/*
 * Holds one image and the list of rectangles that cut it into frames, both described by an ini
 * section "TEX<n>". LoadFromIni clears the old content and lets ReadSection read the flags, then
 * load the image, then read the rectangles. That order matters, because LoadImage turns the flags
 * into load options and later changes to them do not reach a loaded image. GetRect and GetFrame
 * then serve the frames by index.
 */
#include "2DLib/PackedTexture.h"

#include "2DLib/GraphicsArchives.h"
#include "files/IniCache.h"
#include "pixmoor/device2d/core/DodExports.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

// Other spellings such as "1" or "on" count as no.
bool IsIniYes(const char* value) { return strcasecmp(value, "true") == 0 || strcasecmp(value, "yes") == 0; }

namespace {
// The blend mode a value names: the first name the value begins with, in any letter case;
// normal when none.
uint32_t ParseBlendMode(const char* value) {
    static const struct {
        const char* name;
        uint32_t mode;
    } kModes[] = {
        {"normal", kBlendNormal}, {"multiply", kBlendMultiply}, {"add", kBlendAdd}, {"psx", kBlendPsx}};
    // Only the beginning has to match, so "Additive" gives kBlendAdd.
    for (const auto& m : kModes)
        if (strncasecmp(value, m.name, std::strlen(m.name)) == 0)
            return m.mode;
    return kBlendNormal;
}
}  // namespace

CPackedTexture::~CPackedTexture() { Free(); }

void CPackedTexture::ResetFlags() {
    m_useColorKey = false;
    m_colorKey = 0;
    m_blendMode = kBlendNormal;
    m_useAlpha = false;
    m_alphaMask = false;
    m_useFiltering = false;
}

void CPackedTexture::FreeImage() {
    // Only an owned image is freed; the pointer is cleared either way, so a second call does
    // nothing.
    if (m_image && m_ownsImage)
        dod_FreeMemoryTexture(m_image);
    m_image = nullptr;
    m_ownsImage = false;
}

void CPackedTexture::Free() {
    FreeImage();
    m_rects.clear();
    m_file.clear();
    ResetFlags();
    m_id = -1;
}

uint32_t CPackedTexture::GetLoadFlags() const {
    uint32_t flags = 0x1;
    if (m_useFiltering)
        flags |= 0x10;
    // The options are combined, not chosen: alpha alone gives 0x3, alpha with filtering 0x13, and
    // a colour key raises the low bits to 0x7 with or without alpha.
    if (m_useAlpha)
        flags |= 0x3;
    if (m_alphaMask)
        flags |= 0x8000;
    if (m_useColorKey)
        flags |= 0x7;
    return flags | (m_blendMode & 0x7000000);
}

CMemoryTexture* CPackedTexture::LoadImage(const char* imageFile) {
    FreeImage();
    if (!imageFile || !*imageFile)
        return nullptr;
    // The library keys with its one colour key: this texture's for the load, then the old one.
    const uint32_t oldKey = m_useColorKey ? dod_SetColorKey(m_colorKey) : 0;
    m_image = LoadMemoryTextureFromArchive(imageFile, GetLoadFlags());
    // The old key comes back even when the load failed, as it is shared by everything the library
    // loads.
    if (m_useColorKey)
        dod_SetColorKey(oldKey);
    m_ownsImage = m_image != nullptr;
    return m_image;
}

bool CPackedTexture::ReadSection(const char* file, int32_t id) {
    char section[32];
    std::snprintf(section, sizeof section, "TEX%d", id);
    char value[512];
    g_IniCache.GetString(section, "UseColorKey", "false", value, sizeof value, file);
    // The flag is only ever switched on here, so the caller must have reset the flags first, as
    // LoadFromIni does through Free.
    if (IsIniYes(value)) {
        m_colorKey = static_cast<uint32_t>(g_IniCache.GetInt(section, "ColorKey", 0, file));
        m_useColorKey = true;
    }
    g_IniCache.GetString(section, "UseAlpha", "true", value, sizeof value, file);
    // The value "mask" is not a yes, so it turns plain alpha off and the mask on; a missing key
    // means alpha.
    m_useAlpha = IsIniYes(value);
    m_alphaMask = strcasecmp(value, "mask") == 0;
    g_IniCache.GetString(section, "UseFiltering", "false", value, sizeof value, file);
    m_useFiltering = IsIniYes(value);
    if (g_IniCache.GetString(section, "BlendMode", "normal", value, sizeof value, file) == 0)
        return false;
    m_blendMode = ParseBlendMode(value);

    if (g_IniCache.GetString(section, "TextureFile", "Invalid.tga", value, sizeof value, file) == 0 ||
        !LoadImage(value))
        return false;

    const int32_t count = g_IniCache.GetInt(section, "Count", -1, file);
    // The image is already loaded at this point; LoadFromIni frees it when the count is refused.
    if (count <= 0 || count > kMaxTextureRects)
        return false;
    m_rects.assign(static_cast<size_t>(count), TexRect{});
    for (int32_t i = 0; i < count; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "OffsetNSize%d", i);
        if (!g_IniCache.Lookup(section, key, value, sizeof value, file))
            continue;  // a missing key leaves 0 0 0 0 and the next is still read
        if (!*value)
            break;  // a present but empty one ends the list
        TexRect& r = m_rects[static_cast<size_t>(i)];
        // With fewer than four numbers the remaining fields stay 0.
        std::sscanf(value, "%d %d %d %d", &r.x, &r.y, &r.width, &r.height);
    }
    return true;
}

bool CPackedTexture::LoadFromIni(const char* file, int32_t id) {
    // A negative id is refused before Free, so the texture keeps what it has.
    if (id < 0)
        return false;
    Free();
    m_file = file ? file : "";
    if (!ReadSection(m_file.c_str(), id)) {
        // The file name is kept after a failure, but the id stays -1, so Reload does not try
        // again.
        FreeImage();
        m_rects.clear();
        ResetFlags();
        return false;
    }
    m_id = id;
    return true;
}

bool CPackedTexture::Reload() {
    // The copy is needed because LoadFromIni clears m_file through Free before it reads the name
    // it was given.
    const std::string file = m_file;
    return LoadFromIni(file.c_str(), m_rects.empty() ? -1 : m_id);
}

int32_t CPackedTexture::SetRectCount(int32_t count) {
    if (count < 0)
        return -1;
    // Rectangles below the new count keep their values.
    m_rects.resize(static_cast<size_t>(count));
    return count;
}

int32_t CPackedTexture::SetRect(int32_t index, const TexRect& rect) {
    if (index < 0 || index >= GetRectCount())
        return -1;
    m_rects[static_cast<size_t>(index)] = rect;
    return index;
}

bool CPackedTexture::GetRect(int32_t index, TexRect* rect) const {
    if (index < 0 || index >= GetRectCount())
        return false;
    // A null rect makes the call a plain test of the index.
    if (rect)
        *rect = m_rects[static_cast<size_t>(index)];
    return true;
}

bool CPackedTexture::GetFrame(int32_t frame, CMemoryTexture** texture, TexRect* rect) const {
    // Unlike GetRect, this also needs an image. Both output pointers must be valid, and the image
    // stays the property of this object, usable until the next load or Free.
    if (m_image == nullptr || frame < 0 || frame >= GetRectCount())
        return false;
    *texture = m_image;
    *rect = m_rects[static_cast<size_t>(frame)];
    return true;
}

namespace {
// The setters of the load flags: the old value; nothing changes while an image is loaded.
bool SetLoadFlag(bool* flag, bool on, bool imageLoaded) {
    // The result here is false whatever the flag holds, so it cannot be read as the old value.
    if (imageLoaded)
        return false;
    const bool old = *flag;
    *flag = on;
    return old;
}
}  // namespace

// Flags set through these calls take effect in a later LoadImage; LoadFromIni resets them and
// takes the section's values instead.
bool CPackedTexture::SetUseColorKey(bool on) { return SetLoadFlag(&m_useColorKey, on, m_image != nullptr); }
bool CPackedTexture::SetUseAlpha(bool on) { return SetLoadFlag(&m_useAlpha, on, m_image != nullptr); }
bool CPackedTexture::SetAlphaMask(bool on) { return SetLoadFlag(&m_alphaMask, on, m_image != nullptr); }
bool CPackedTexture::SetUseFiltering(bool on) { return SetLoadFlag(&m_useFiltering, on, m_image != nullptr); }
