/*
 * Loads groups of images by file mask and hands them out by set and frame number. The sets live in
 * one heap block with a holder count; a collection keeps only a pointer to it, and an empty
 * collection has a null pointer. Loading makes a fresh block, assigning joins another's block, and
 * clearing leaves it, so one collection can be reloaded without touching the others that shared
 * its old sets.
 */
#include "2DLib/TextureCollection.h"

#include "2DLib/GraphicsArchives.h"
#include "files/ArchiveFileFind.h"
#include "files/IniCache.h"
#include "pixmoor/device2d/core/DodExports.h"

#include <cstdio>
#include <string>

CTextureCollection::~CTextureCollection() { Clear(); }

const std::vector<CMemoryTexture*>* CTextureCollection::SetAt(int32_t set) const {
    if (!m_shared || set < 0 || set >= static_cast<int32_t>(m_shared->sets.size()))
        return nullptr;
    return &m_shared->sets[static_cast<size_t>(set)];
}

int32_t CTextureCollection::GetSetCount() const {
    return m_shared ? static_cast<int32_t>(m_shared->sets.size()) : 0;
}

int32_t CTextureCollection::GetFrameCount(int32_t set) const {
    const auto* frames = SetAt(set);
    return frames ? static_cast<int32_t>(frames->size()) : 0;
}

CMemoryTexture* CTextureCollection::GetTexture(int32_t set, int32_t frame) const {
    const auto* frames = SetAt(set);
    if (!frames || frame < 0 || frame >= static_cast<int32_t>(frames->size()))
        return nullptr;
    return (*frames)[static_cast<size_t>(frame)];
}

CMemoryTexture* const* CTextureCollection::GetSet(int32_t set) const {
    const auto* frames = SetAt(set);
    return frames ? frames->data() : nullptr;
}

int32_t CTextureCollection::GetShareCount() const { return m_shared ? m_shared->holders : 0; }

void CTextureCollection::Assign(const CTextureCollection& other) {
    // Equal pointers cover self-assignment and collections that already share. Clearing first in
    // that case could free the very sets that are to be taken over.
    if (other.m_shared == m_shared)
        return;
    Clear();
    m_shared = other.m_shared;
    if (m_shared)
        ++m_shared->holders;
}

void CTextureCollection::Clear() {
    if (!m_shared)
        return;
    // A new block starts with one holder, its loader, so the count reaches 0 when the last
    // collection leaves.
    if (--m_shared->holders <= 0) {
        for (auto& frames : m_shared->sets)
            for (CMemoryTexture* texture : frames)
                if (texture)
                    dod_FreeMemoryTexture(texture);
        delete m_shared;
    }
    m_shared = nullptr;
}

bool CTextureCollection::LoadFromIni(const char* file, uint32_t index) {
    Clear();
    char section[32];
    std::snprintf(section, sizeof section, "TEXCOL%u", index);
    const int32_t count = g_IniCache.GetInt(section, "Count", 0, file);
    if (count < 0 || count > kMaxCollectionSets)
        return false;
    const bool useAlpha = g_IniCache.GetInt(section, "UseAlpha", 1, file) != 0;
    const bool useColorKey = g_IniCache.GetInt(section, "UseColorKey", 0, file) != 0;
    const uint32_t colorKey = static_cast<uint32_t>(g_IniCache.GetInt(section, "ColorKey", 0xFFFFFF, file));
    const bool useFiltering = g_IniCache.GetInt(section, "UseFiltering", 0, file) != 0;
    // The bits overlap: the colour key value 0x7 already contains the 0x3 of alpha. Filtering with
    // a colour key therefore gives 0x17, whatever UseAlpha says.
    uint32_t flags = 0;
    if (useFiltering)
        flags |= 0x10;
    if (useColorKey)
        flags |= 0x7;
    if (useAlpha)
        flags |= 0x3;

    // The colour key is a setting of the library, not of one image. It is set before the first
    // image loads and the old one put back after the last, also when the loop breaks off early.
    const uint32_t oldKey = useColorKey ? dod_SetColorKey(colorKey) : 0;
    m_shared = new Shared;
    bool complete = true;
    for (int32_t i = 0; i < count; ++i) {
        char key[32];
        char mask[512];
        std::snprintf(key, sizeof key, "FileMask%d", i);
        if (g_IniCache.GetString(section, key, "./scripts/default.ini", mask, sizeof mask, file) == 0) {
            complete = false;
            break;
        }
        // The set is added before the search, so a mask without matches leaves an empty set and
        // later sets keep their numbers.
        std::vector<CMemoryTexture*>& frames = m_shared->sets.emplace_back();
        CArchiveFileFind finder;
        // The finder is stepped before its path is read; the result of the step tells only whether
        // another file follows.
        for (bool more = finder.FindFile(mask); more;) {
            more = finder.FindNextFile();
            frames.push_back(LoadMemoryTextureFromArchive(finder.GetFilePath().c_str(), flags));
        }
    }
    if (useColorKey)
        dod_SetColorKey(oldKey);
    return complete;
}
