/*
 * Each stream works on one of two backends, chosen in Open by whether it was given a container: an
 * archive file or a C stdio file. Open closes what was open before, so at most one of the two
 * handles is set, and the other methods pick their branch by it. m_Position follows the results of
 * Read, Write and Seek, so GetPosition asks neither backend. A closed stream reads 0 bytes, has
 * length 0 and refuses to seek.
 */
#include "pixmoor/device2d/core/ResourceStream.h"

#include "platform/Archive.h"
#include "platform/DiskPath.h"

namespace {
kvplat::ArcContainer* AsContainer(void* c) { return static_cast<kvplat::ArcContainer*>(c); }

// Only a create without modeNoTruncate empties an existing file: 0x1001 gives "wb", while 0x3001
// gives "r+b", which keeps the contents but fails on a missing file.
const char* FopenMode(uint32_t mode) {
    const uint32_t access = mode & 3;
    const bool create = (mode & CResourceStream::modeCreate) != 0;
    const bool keep = (mode & CResourceStream::modeNoTruncate) != 0;
    if (access == CResourceStream::modeRead)
        return "rb";
    if (create && !keep)
        return access == CResourceStream::modeWrite ? "wb" : "w+b";
    return "r+b";
}
}  // namespace

CResourceStream::~CResourceStream() {
    // A stream left open is closed here as well, also on the archive: its file would be lost.
    Close();
}

int32_t CResourceStream::Open(const char* name, uint32_t mode) {
    Close();
    if (!name)
        return 0;
    if (m_Container) {
        m_ArchiveFile = kvplat::CprOpenFile(name, AsContainer(m_Container));
        if (!m_ArchiveFile)
            return 0;
    } else {
        std::string path = kvplat::ResolveDiskPath(name);
        m_File = std::fopen(path.c_str(), FopenMode(mode));
        // "r+b" of a file that is not there yet: a create that keeps existing files.
        if (!m_File && (mode & modeCreate))
            m_File = std::fopen(path.c_str(), "w+b");
        if (!m_File)
            return 0;
    }
    // Set only here, so a failed Open leaves the stream closed. With a container the mode has
    // played no part.
    m_Open = true;
    m_Position = 0;
    return 1;
}

uint32_t CResourceStream::Read(void* buffer, uint32_t count) {
    if (!m_Open || !buffer)
        return 0;
    uint32_t got = 0;
    if (m_ArchiveFile)
        got = kvplat::CprReadFromFile(m_ArchiveFile, buffer, count);
    else if (m_File)
        got = static_cast<uint32_t>(std::fread(buffer, 1, count, m_File));
    // Advances by what was really read, so a short read keeps the position right.
    m_Position += got;
    return got;
}

uint32_t CResourceStream::Write(const void* buffer, uint32_t count) {
    if (m_Container)
        return 1;  // archives are read-only
    if (!m_Open || !m_File || !buffer)
        return 0;
    uint32_t put = static_cast<uint32_t>(std::fwrite(buffer, 1, count, m_File));
    m_Position += put;
    return put;
}

int32_t CResourceStream::Seek(int32_t offset, int32_t origin) {
    if (!m_Open)
        return -1;
    if (m_ArchiveFile) {
        int64_t pos = kvplat::CprSeekFile(m_ArchiveFile, offset, origin);
        if (pos < 0)
            return -1;
        m_Position = static_cast<uint32_t>(pos);
        return static_cast<int32_t>(m_Position);
    }
    // An unknown origin becomes -1 and is refused before fseek sees it.
    const int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : -1;
    if (whence < 0 || std::fseek(m_File, offset, whence) != 0)
        return -1;
    long pos = std::ftell(m_File);
    if (pos < 0)
        return -1;
    m_Position = static_cast<uint32_t>(pos);
    return static_cast<int32_t>(m_Position);
}

uint32_t CResourceStream::GetLength() {
    if (!m_Open)
        return 0;
    if (m_ArchiveFile)
        return kvplat::CprGetFileLength(m_ArchiveFile);
    // stdio has no length call, so the disk branch goes to the end, reads the offset there and
    // returns to where it was; m_Position needs no change.
    long here = std::ftell(m_File);
    if (here < 0 || std::fseek(m_File, 0, SEEK_END) != 0)
        return 0;
    long end = std::ftell(m_File);
    std::fseek(m_File, here, SEEK_SET);
    return end < 0 ? 0 : static_cast<uint32_t>(end);
}

int32_t CResourceStream::Close() {
    if (m_ArchiveFile)
        kvplat::CprCloseFile(m_ArchiveFile);
    if (m_File)
        std::fclose(m_File);
    // Clearing both handles makes a second Close harmless, such as the destructor's after an
    // explicit one.
    m_ArchiveFile = nullptr;
    m_File = nullptr;
    m_Open = false;
    return 0;
}
