#pragma once
// One file of the game's data container, opened by name and read in pieces. Loaders of data
// files (navigation data, town maps) read through it.
#include <cstdint>

namespace kvplat {
struct ArcContainer;
struct ArcFile;
}  // namespace kvplat

// The game's data container: the 2D start-up mounts the archives and sets it. While it is null,
// names resolve to the plain files of the game folder. (Named apart from the graphics library's
// own container pointer, which lives in another library of the same programs.)
extern kvplat::ArcContainer* g_GameArchiveContainer;

class CArchiveFile {
public:
    CArchiveFile() = default;
    // Releases nothing: owners close first.
    virtual ~CArchiveFile() = default;
    CArchiveFile(const CArchiveFile&) = delete;
    CArchiveFile& operator=(const CArchiveFile&) = delete;

    // Opens the named file of the data container; the handle, or null on failure. A file that
    // is still open is closed first, so its handle is not lost. The mode is not used.
    kvplat::ArcFile* Open(const char* name, int mode = 0);
    void Close();
    // The number of bytes read; 0 without an open file.
    uint32_t Read(void* buffer, uint32_t count);
    // origin 0: offset from the start; 1: from the current position; 2: offset bytes back from
    // the end; any other origin: the start. The layer's answer (new position, or -1 when the
    // target lies outside the file); 0 without an open file.
    int64_t Seek(int32_t offset, int origin);
    uint32_t GetLength();
    bool IsOpen() const { return m_handle != nullptr; }

private:
    kvplat::ArcFile* m_handle = nullptr;
};
