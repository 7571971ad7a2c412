/*
 * Keeps one handle of the archive layer: Open fills it, Close gives it back, and the other calls
 * pass it on. Without a handle they answer 0 and do not reach the layer.
 */
#include "files/ArchiveFile.h"

#include "platform/Archive.h"

kvplat::ArcContainer* g_GameArchiveContainer = nullptr;

kvplat::ArcFile* CArchiveFile::Open(const char* name, int /*mode*/) {
    Close();
    m_handle = kvplat::ArcCreateFile(g_GameArchiveContainer, name);
    return m_handle;
}

void CArchiveFile::Close() {
    if (!m_handle)
        return;
    kvplat::ArcReleaseFile(m_handle);
    m_handle = nullptr;
}

uint32_t CArchiveFile::Read(void* buffer, uint32_t count) {
    return m_handle ? kvplat::ArcRead(m_handle, buffer, count) : 0;
}

int64_t CArchiveFile::Seek(int32_t offset, int origin) {
    if (!m_handle)
        return 0;
    int64_t target = 0;
    switch (origin) {
    case 0: target = offset; break;
    case 1: target = kvplat::ArcGetPos(m_handle) + offset; break;
    // The offset is subtracted, so a positive one moves back: 10 in a file of 100 bytes gives 90,
    // while -10 gives 110.
    case 2: target = static_cast<int64_t>(kvplat::ArcFileLength(m_handle)) - offset; break;
    default: target = 0; break;
    }
    // A target before the start or beyond 32 bits cannot be a position of the file.
    if (target < 0 || target > 0xFFFFFFFFll)
        return -1;
    return kvplat::ArcSeek(m_handle, static_cast<uint32_t>(target));
}

uint32_t CArchiveFile::GetLength() { return m_handle ? kvplat::ArcFileLength(m_handle) : 0; }
