/*
 * Owns the loaded packed textures and counts how often they are asked for, singly or through
 * lists. Loading a list reads its ids and files from the layout file and adds them one by one;
 * releasing it reads the same section again, because a list entry stores only its id and count.
 * Both kinds of entry are found by a linear search over small vectors. Texture pointers handed out
 * stay owned by the registry and die when the count reaches 0 or the registry is cleared.
 */
#include "2DLib/TextureRegistry.h"

#include "2DLib/GraphicsBinding.h"
#include "files/IniCache.h"

#include <cstdio>
#include <cstdlib>
#include <string>

CTextureRegistry g_TextureRegistry;

namespace {
// The tokens of a list value split at blanks and tabs; with quotes a name in double quotes may
// hold blanks.
std::vector<std::string> SplitList(const char* value, bool quotes) {
    std::vector<std::string> tokens;
    // The tokenizer works on a writable buffer and carries on from its last position when given
    // null, so it gets a private copy, which must outlive the loop.
    std::string text = value;
    for (char* t = NextListToken(text.data(), " \t", quotes); t; t = NextListToken(nullptr, " \t", quotes))
        if (*t)
            tokens.emplace_back(t);
    return tokens;
}
}  // namespace

CTextureRegistry::~CTextureRegistry() {
    // The shell empties the registry before it stops the library. Whatever is left when the
    // program ends went with an unloaded library, which cannot be called to free it.
    if (!GetGraphicsModule())
        for (TextureEntry& entry : m_textures)
            entry.texture->DropImage();
    Clear();
}

// An index holds only until the next erase, which shifts the entries behind it; callers look it up
// afresh instead of keeping it.
int32_t CTextureRegistry::TextureIndex(int32_t id) const {
    for (size_t i = 0; i < m_textures.size(); ++i)
        if (m_textures[i].id == id)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t CTextureRegistry::ListIndex(int32_t id) const {
    for (size_t i = 0; i < m_lists.size(); ++i)
        if (m_lists[i].id == id)
            return static_cast<int32_t>(i);
    return -1;
}

CPackedTexture* CTextureRegistry::Find(int32_t id) const {
    const int32_t i = TextureIndex(id);
    return i < 0 ? nullptr : m_textures[static_cast<size_t>(i)].texture;
}

bool CTextureRegistry::GetSubTexture(int32_t id, int32_t index, CMemoryTexture** image, TexRect* rect) const {
    const CPackedTexture* texture = Find(id);
    // The rectangle goes to a local first, so the caller's outputs stay untouched on failure and
    // either may be null.
    TexRect found;
    if (!texture || !texture->GetImage() || !texture->GetRect(index, &found))
        return false;
    if (image)
        *image = texture->GetImage();
    if (rect)
        *rect = found;
    return true;
}

bool CTextureRegistry::HasSubTexture(int32_t id, int32_t index) const {
    return GetSubTexture(id, index, nullptr, nullptr);
}

bool CTextureRegistry::AddTexture(const char* file, int32_t id) {
    const int32_t i = TextureIndex(id);
    // The id alone decides: a second request naming another file still gets the texture loaded
    // first.
    if (i >= 0) {
        ++m_textures[static_cast<size_t>(i)].count;
        return true;
    }
    auto* texture = new CPackedTexture;
    if (!texture->LoadFromIni(file, id)) {
        delete texture;
        return false;
    }
    // Registered only after a successful load, so an entry always starts with a texture and a
    // count of 1.
    m_textures.push_back({texture, id, 1});
    return true;
}

bool CTextureRegistry::ReleaseTexture(CPackedTexture* texture) {
    if (!texture)
        return false;
    // The lookup goes by the texture's id, not its address. When this call drops the count to 0,
    // the pointer passed in is no longer valid afterwards if it is the registered one.
    const int32_t i = TextureIndex(texture->GetRectCount() > 0 ? texture->GetId() : -1);
    if (i < 0)
        return false;
    TextureEntry& entry = m_textures[static_cast<size_t>(i)];
    if (entry.count > 0)
        --entry.count;
    if (entry.count == 0) {
        delete entry.texture;
        m_textures.erase(m_textures.begin() + i);
    }
    return true;
}

bool CTextureRegistry::ReadList(const char* file, int32_t id, std::vector<int32_t>* ids,
                                std::vector<std::string>* files) {
    char section[32];
    std::snprintf(section, sizeof section, "TEXLIST%d", id);
    // A missing section reads as -1 and so counts as an empty list, which is a success; only a
    // count above the bound fails.
    const int32_t count = g_IniCache.GetInt(section, "Count", -1, file);
    if (count > kMaxTextureListCount)
        return false;
    ids->clear();
    files->clear();
    if (count <= 0)
        return true;
    char value[4096];
    g_IniCache.GetString(section, "IDs", "-1", value, sizeof value, file);
    const std::vector<std::string> idTokens = SplitList(value, false);
    g_IniCache.GetString(section, "Files", "invalid.tga", value, sizeof value, file);
    const std::vector<std::string> fileTokens = SplitList(value, true);
    // Short lists are padded to the count: missing ids become -1 and missing files repeat the last
    // name. With Count 3, IDs "10 11" and Files "a.tga", the ids are 10, 11 and -1, and a.tga
    // stands for all three.
    ids->assign(static_cast<size_t>(count), -1);
    files->assign(static_cast<size_t>(count), fileTokens.empty() ? std::string() : fileTokens.back());
    for (size_t k = 0; k < ids->size(); ++k) {
        if (k < idTokens.size())
            (*ids)[k] = static_cast<int32_t>(std::strtol(idTokens[k].c_str(), nullptr, 10));
        if (k < fileTokens.size())
            (*files)[k] = fileTokens[k];
    }
    return true;
}

bool CTextureRegistry::LoadList(const char* file, int32_t id) {
    const int32_t i = ListIndex(id);
    // Counting a list again does not count its textures again; they gain one reference per
    // registered list, matching the single release when the list goes.
    if (i >= 0) {
        ++m_lists[static_cast<size_t>(i)].count;
        return true;
    }
    if (id < 0)
        return false;
    std::vector<int32_t> ids;
    std::vector<std::string> files;
    if (!ReadList(file, id, &ids, &files))
        return false;
    if (ids.empty())
        return true;  // nothing registered: a later load reads the section again
    for (size_t k = 0; k < ids.size(); ++k)
        AddTexture(files[k].c_str(), ids[k]);
    m_lists.push_back({id, 1});
    return true;
}

bool CTextureRegistry::ReleaseList(const char* file, int32_t id) {
    const int32_t i = id < 0 ? -1 : ListIndex(id);
    if (i < 0)
        return false;
    ListEntry& entry = m_lists[static_cast<size_t>(i)];
    if (entry.count > 0)
        --entry.count;
    if (entry.count > 0)
        return true;
    std::vector<int32_t> ids;
    std::vector<std::string> files;
    // The ids come from the file again, so the caller must pass the file the list was loaded from,
    // with its section unchanged.
    ReadList(file, id, &ids, &files);
    // A texture that is not registered is skipped. One that another list also holds only loses a
    // reference and stays loaded.
    for (int32_t textureId : ids)
        if (CPackedTexture* texture = Find(textureId))
            ReleaseTexture(texture);
    if (!ids.empty())
        m_lists.erase(m_lists.begin() + ListIndex(id));
    return true;
}

// Only the images go; the texture objects keep their addresses and counts, so pointers obtained
// from Find remain usable for the later reload.
void CTextureRegistry::FreeAllImages() {
    for (TextureEntry& entry : m_textures)
        entry.texture->FreeImage();
}

bool CTextureRegistry::ReloadAll() {
    for (TextureEntry& entry : m_textures)
        if (!entry.texture->Reload())
            return false;
    return true;
}

// Reference counts are ignored here, so no texture pointer taken from the registry may be used
// afterwards.
void CTextureRegistry::Clear() {
    for (TextureEntry& entry : m_textures)
        delete entry.texture;
    m_textures.clear();
    m_lists.clear();
}

int32_t CTextureRegistry::GetTextureRefCount(int32_t id) const {
    const int32_t i = TextureIndex(id);
    return i < 0 ? -1 : m_textures[static_cast<size_t>(i)].count;
}

int32_t CTextureRegistry::GetListRefCount(int32_t id) const {
    const int32_t i = ListIndex(id);
    return i < 0 ? -1 : m_lists[static_cast<size_t>(i)].count;
}
