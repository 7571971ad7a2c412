#pragma once
// Sequential files of the library's loaders and writers: read from the archive container the
// library was given (dod_SetArchive) or, without one, from the disk.
#include <cstdint>
#include <cstdio>

namespace kvplat {
struct ArcFile;
}

class CResourceStream {
public:
    // Open modes of the disk file (the values the callers pass).
    enum : uint32_t {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
    };

    CResourceStream() = default;
    explicit CResourceStream(void* container) : m_Container(container) {}
    ~CResourceStream();
    CResourceStream(const CResourceStream&) = delete;
    CResourceStream& operator=(const CResourceStream&) = delete;

    // With a container the file is looked up there only; otherwise it is a file of the game
    // folder opened with the mode. Non-zero on success.
    int32_t Open(const char* name, uint32_t mode);
    // Bytes read (short or 0 at the end or on a failure).
    uint32_t Read(void* buffer, uint32_t count);
    // Disk only: bytes written. A stream on a container writes nothing and answers non-zero.
    uint32_t Write(const void* buffer, uint32_t count);
    // origin 0 from the start, 1 from the current position, 2 from the end. The new position,
    // or -1 when it cannot be reached (the position stays).
    int32_t Seek(int32_t offset, int32_t origin);
    uint32_t GetLength();
    uint32_t GetPosition() const { return m_Position; }
    int32_t Close();
    bool IsOpen() const { return m_Open; }
    void* GetContainer() const { return m_Container; }

private:
    std::FILE* m_File = nullptr;
    uint32_t m_Position = 0;
    bool m_Open = false;
    void* m_Container = nullptr;
    kvplat::ArcFile* m_ArchiveFile = nullptr;
};
