/*
 * Mounts ZIP archives into containers and serves named files either from them or from the game
 * folder. Appending an archive reads its directory into the container's index; opening a file
 * looks the name up there and unpacks the whole entry into memory, while a file opened without a
 * container goes through stdio. From then on reading and seeking work on one file object that
 * hides which of the two sources it has. A container lives by a reference count shared between its
 * owner, its open files and explicit holds. The count and the index are plain fields without a
 * lock; only the open-file counter is atomic and the error text per thread.
 */
#include "platform/Archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/DiskPath.h"
#include "platform/ZipDirectory.h"

namespace kvplat {
namespace {
// One archive file, open for reads at any offset (pread does not move a shared position).
struct SharedFd {
    // -1 means not opened, so the destructor has nothing to close.
    int fd = -1;
    uint64_t size = 0;
    ~SharedFd() {
        if (fd >= 0)
            ::close(fd);
    }
};
}  // namespace

// One file of a container's index: the archive that holds it and what its directory says.
struct ArcIndexEntry {
    // Shared by all entries of one archive: the descriptor closes when the last entry that refers
    // to it is destroyed, normally with the container.
    std::shared_ptr<SharedFd> archive;
    ZipEntry zip;
    std::string storedName;  // normalised ('/' between parts), case as stored
};

struct ArcContainer {
    std::string name;
    int archives = 0;                            // archives appended so far
    std::map<std::string, ArcIndexEntry> index;  // by lower-case normalised name
    int refs = 1;                                // the owner plus every open file
    // Set by the owner's release. Open files may keep the container alive after that, and the flag
    // then stops a second release from taking a reference that belongs to one of them.
    bool released = false;
};

// A packed file is unpacked and checked against its CRC when it is opened, so that no read
// path ever hands out bytes of a damaged entry.
struct ArcFile {
    // Null for a file of the game folder; otherwise this file holds one reference on the
    // container.
    ArcContainer* owner = nullptr;
    std::unique_ptr<uint8_t[]> packed;  // length + 1 bytes, the last one zero
    // Set only for a file of the game folder, whose packed buffer stays null; ReadFile picks its
    // source by testing the two.
    std::FILE* disk = nullptr;
    std::string name;
    uint32_t length = 0;
    uint32_t pos = 0;
};

struct ArcMemImage {
    std::unique_ptr<uint8_t[]> data;
    uint32_t length = 0;
};

// The names are copies, so archives appended during a walk neither disturb it nor show up in it.
struct ArcNameWalk {
    std::vector<std::string> names;
    size_t next = 0;
};

namespace {
std::atomic<int> g_openFiles{0};  // file objects not yet released
// Written only on failure and not cleared by a success, so it means something only right after a
// call that failed.
thread_local std::string g_lastError;

// Returns false so that a failing function can set its text and leave in one statement.
bool SetError(const std::string& text) {
    g_lastError = text;
    return false;
}

// Names inside archives and asked for: either separator, repeated separators and "." parts
// ignored.
std::string NormalName(const std::string& name) {
    std::string s = name;
    std::replace(s.begin(), s.end(), '\\', '/');
    return NormalizeArchiveName(s);
}

std::string LowerKey(const char* name) {
    std::string key = NormalName(name ? name : "");
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // plain char can hold for bytes above 127.
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

// Loops because pread may deliver less than asked: of 100 bytes a first call may bring 60, and the
// next then asks for 40 at offset + 60. An interrupted call is repeated; reaching the end of the
// file before n bytes counts as failure.
bool ReadFullyAt(int fd, uint64_t offset, void* buf, size_t n) {
    uint8_t* p = static_cast<uint8_t*>(buf);
    while (n > 0) {
        ssize_t got = ::pread(fd, p, n, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        p += got;
        n -= static_cast<size_t>(got);
        offset += static_cast<uint64_t>(got);
    }
    return true;
}

// Unpacks a whole entry into out (size + 1 bytes, the last one zero) and checks its CRC.
bool UnpackEntry(const ArcIndexEntry& e, std::unique_ptr<uint8_t[]>& out) {
    const ZipEntry& z = e.zip;
    // The size comes from the archive's directory, so a huge value has to end as an error text and
    // not as an exception. It is widened before the + 1 so that the largest 32-bit size does not
    // wrap to 0 where size_t has 64 bits.
    out.reset(new (std::nothrow) uint8_t[static_cast<size_t>(z.size) + 1]);
    if (!out)
        return SetError("out of memory for " + e.storedName);
    out[z.size] = 0;
    // Method 0 is stored data, read straight into the result; any other method value is handed to
    // inflate.
    if (z.method == 0) {
        if (z.size && !ReadFullyAt(e.archive->fd, z.dataOffset, out.get(), z.size))
            return SetError("cannot read " + e.storedName);
    } else {
        std::unique_ptr<uint8_t[]> in(new (std::nothrow) uint8_t[static_cast<size_t>(z.compressedSize) + 1]);
        if (!in)
            return SetError("out of memory for " + e.storedName);
        if (z.compressedSize && !ReadFullyAt(e.archive->fd, z.dataOffset, in.get(), z.compressedSize))
            return SetError("cannot read " + e.storedName);
        z_stream zs{};
        // Negative window bits select raw deflate, the form ZIP entries use: there is no zlib
        // header or checksum, which is why the CRC is compared separately below.
        if (inflateInit2(&zs, -MAX_WBITS) != Z_OK)
            return SetError("cannot unpack " + e.storedName);
        zs.next_in = in.get();
        zs.avail_in = z.compressedSize;
        zs.next_out = out.get();
        zs.avail_out = z.size;
        // All input and exactly z.size bytes of output space are present, so one call must reach
        // the end of the stream; a longer stream runs out of space and does not return
        // Z_STREAM_END.
        int rc = inflate(&zs, Z_FINISH);
        // A stream that ends early, runs on or has bytes left over does not match its entry.
        const bool whole = rc == Z_STREAM_END && zs.total_out == z.size && zs.avail_in == 0;
        // Comes before the test so that the inflate state is freed on both outcomes.
        inflateEnd(&zs);
        if (!whole)
            return SetError("damaged file in the archive: " + e.storedName);
    }
    // For stored entries this is the only check of the contents.
    if (Crc32(out.get(), z.size) != z.crc)
        return SetError("damaged file in the archive: " + e.storedName);
    return true;
}

// The last reference deletes the container together with its index, so the caller must not touch c
// afterwards.
void DropContainerRef(ArcContainer* c) {
    if (--c->refs > 0)
        return;
    delete c;
}

// Uses the error_code overloads, so a missing or unreadable path gives false and no exception. The
// size is meaningful only when the result is true.
bool RegularDiskFile(const std::string& path, uint64_t& size) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    size = std::filesystem::file_size(path, ec);
    return !ec;
}

ArcFile* OpenDiskFile(const char* name) {
    std::string path = ResolveDiskPath(name ? name : "");
    uint64_t size = 0;
    if (path.empty() || !RegularDiskFile(path, size)) {
        SetError(std::string("file not found: ") + (name ? name : ""));
        return nullptr;
    }
    // Lengths and positions are 32-bit; the largest file accepted is one byte short of 4 GiB.
    if (size > 0xFFFFFFFFull) {
        SetError("file larger than 4 GiB: " + path);
        return nullptr;
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        SetError("cannot open " + path);
        return nullptr;
    }
    auto* file = new ArcFile;
    ++g_openFiles;
    file->disk = f;
    file->name = path;
    file->length = static_cast<uint32_t>(size);
    return file;
}

// Each open unpacks the entry anew, so two files opened under one name have separate buffers and
// positions.
ArcFile* OpenPackedFile(ArcContainer* c, const char* name) {
    auto it = c->index.find(LowerKey(name));
    if (it == c->index.end()) {
        SetError(std::string("not in the archive: ") + (name ? name : ""));
        return nullptr;
    }
    std::unique_ptr<uint8_t[]> data;
    if (!UnpackEntry(it->second, data))
        return nullptr;
    // Created and counted only after unpacking succeeded: a failed open leaves the container's
    // references and the open-file count unchanged.
    auto* file = new ArcFile;
    ++g_openFiles;
    file->owner = c;
    file->packed = std::move(data);
    file->name = it->second.storedName;
    file->length = it->second.zip.size;
    ++c->refs;
    return file;
}

uint32_t ReadFile(ArcFile* f, void* buffer, uint32_t count) {
    if (!f || !buffer || count == 0)
        return 0;
    uint32_t got = 0;
    if (f->packed) {
        // Limits the read to what is left: with length 10, position 8 and count 5 it gives 2, and
        // at the end 0. The inner min keeps the unsigned subtraction from wrapping.
        got = std::min(count, f->length - std::min(f->pos, f->length));
        std::copy_n(f->packed.get() + f->pos, got, static_cast<uint8_t*>(buffer));
    } else if (f->disk) {
        got = static_cast<uint32_t>(std::fread(buffer, 1, count, f->disk));
    }
    f->pos += got;
    return got;
}

// Takes 64 bits so that a target beyond 32 bits is compared before it is narrowed. A position
// equal to the length is allowed; reads there return 0.
bool SetPos(ArcFile* f, uint64_t pos) {
    if (pos > f->length)
        return false;
    if (f->disk) {
        if (std::fseek(f->disk, static_cast<long>(pos), SEEK_SET) != 0)
            return SetError("cannot seek in " + f->name);
    }
    // Changed only after fseek succeeded, so that pos and the stdio position stay in step.
    f->pos = static_cast<uint32_t>(pos);
    return true;
}
}  // namespace

// The new container carries one reference, the caller's, given back with ArcReleaseContainer. The
// flags are ignored.
ArcContainer* ArcCreateContainerEx(const char* name, int) {
    auto* c = new ArcContainer;
    c->name = name ? name : "";
    return c;
}

bool ArcAppendArchive(ArcContainer* c, const char* archiveFileName) {
    if (!c || c->released)
        return SetError("no container");
    std::string path = ResolveDiskPath(archiveFileName ? archiveFileName : "");
    uint64_t size = 0;
    if (path.empty() || !RegularDiskFile(path, size))
        return SetError(std::string("archive not found: ") + (archiveFileName ? archiveFileName : ""));

    // Owns the descriptor from here on, so every early return below closes it.
    auto file = std::make_shared<SharedFd>();
    file->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file->fd < 0)
        return SetError("cannot open archive " + path);
    struct stat info;
    // Checks the opened descriptor again, since the path may have come to name something else
    // after the first check. The size used from here on is the one taken here.
    if (::fstat(file->fd, &info) != 0 || !S_ISREG(info.st_mode))
        return SetError("not a file: " + path);
    file->size = static_cast<uint64_t>(info.st_size);

    std::vector<ZipEntry> entries;
    std::string why;
    int fd = file->fd;
    if (!ReadZipDirectory([fd](uint64_t off, void* buf, size_t n) { return ReadFullyAt(fd, off, buf, n); },
                          file->size, entries, why))
        return SetError("bad archive " + path + ": " + why);

    // Names are checked whole before anything is added, so a refused archive changes nothing.
    std::map<std::string, ArcIndexEntry> added;
    for (ZipEntry& e : entries) {
        if (e.isDirectory)
            continue;
        std::string stored = NormalName(e.name);
        if (stored.empty())
            return SetError("bad archive " + path + ": entry with an empty name");
        // Two stored names such as "Data\A.txt" and "data/a.txt" give the same key and make the
        // archive refused. The key must be built before stored is moved into the entry.
        std::string key = LowerKey(stored.c_str());
        auto twin = added.find(key);
        if (twin != added.end())
            return SetError("bad archive " + path + ": entries " + twin->second.zip.name + " and " + e.name +
                            " differ only by case or separators");
        ArcIndexEntry entry;
        entry.archive = file;
        entry.storedName = std::move(stored);
        entry.zip = std::move(e);
        added.emplace(std::move(key), std::move(entry));
    }
    // Counts the archive even when earlier ones already hold all its names.
    ++c->archives;
    for (auto& [key, entry] : added)
        c->index.emplace(key, std::move(entry));  // an earlier archive keeps a name it holds
    return true;
}

void ArcReleaseContainer(ArcContainer* c) {
    if (!c || c->released)
        return;
    // Set before the drop, which may delete the container.
    c->released = true;
    DropContainerRef(c);
}

void ArcHoldContainer(ArcContainer* c) {
    if (c)
        ++c->refs;
}

void ArcDropContainer(ArcContainer* c) {
    if (c)
        DropContainerRef(c);
}

int ArcOpenFileCount() { return g_openFiles.load(); }

int ArcArchiveCount(const ArcContainer* c) { return c ? c->archives : 0; }

ArcFile* ArcCreateFile(ArcContainer* c, const char* name) {
    if (!name)
        return nullptr;
    return c ? OpenPackedFile(c, name) : OpenDiskFile(name);
}

// The owner is copied out before the file is deleted, and its reference goes last, since that may
// delete the container too.
void ArcReleaseFile(ArcFile* f) {
    if (!f)
        return;
    if (f->disk)
        std::fclose(f->disk);
    ArcContainer* owner = f->owner;
    delete f;
    --g_openFiles;
    if (owner)
        DropContainerRef(owner);
}

uint32_t ArcRead(ArcFile* f, void* buffer, uint32_t count) { return ReadFile(f, buffer, count); }

// The 64-bit result keeps -1 apart from every 32-bit position.
int64_t ArcSeek(ArcFile* f, uint32_t position) {
    if (!f || !SetPos(f, position))
        return -1;
    return f->pos;
}

int64_t ArcGetPos(ArcFile* f) { return f ? static_cast<int64_t>(f->pos) : -1; }

uint32_t ArcFileLength(ArcFile* f) { return f ? f->length : 0; }

// The pointer is valid until the file is released.
const char* ArcFileName(ArcFile* f, int) { return f ? f->name.c_str() : ""; }

ArcMemImage* ArcCreateMemMapped(ArcContainer* c, const char* name, const uint8_t** base, uint32_t* length) {
    // Outputs are cleared first, so every failure leaves a null base and length 0.
    if (base)
        *base = nullptr;
    if (length)
        *length = 0;
    if (!name)
        return nullptr;
    ArcFile* f = c ? OpenPackedFile(c, name) : OpenDiskFile(name);
    if (!f)
        return nullptr;
    auto image = std::make_unique<ArcMemImage>();
    image->length = f->length;
    bool ok = true;
    if (f->packed) {
        // The image takes over the unpacked buffer without a copy. The file object is then left
        // without a source and is only released.
        image->data = std::move(f->packed);  // already unpacked and checked
    } else {
        image->data.reset(new (std::nothrow) uint8_t[static_cast<size_t>(f->length) + 1]);
        ok = image->data != nullptr;
        if (!ok)
            SetError("out of memory for " + f->name);
        if (ok && ReadFile(f, image->data.get(), f->length) != f->length)
            ok = SetError("file ends early: " + f->name);
    }
    // Releases the file on success and failure alike; the error texts above need f->name and so
    // come earlier.
    ArcReleaseFile(f);
    if (!ok)
        return nullptr;
    // Needed for the disk case, whose buffer has one spare byte that has not been set yet.
    image->data[image->length] = 0;
    if (base)
        *base = image->data.get();
    if (length)
        *length = image->length;
    return image.release();
}

// An image owns its bytes and holds no reference on the container, so it may outlive it.
void ArcReleaseMemMapped(ArcContainer*, ArcMemImage* image) { delete image; }

ArcFile* CprOpenFile(const char* name, ArcContainer* c) { return ArcCreateFile(c, name); }

uint32_t CprReadFromFile(ArcFile* f, void* buffer, uint32_t count) { return ReadFile(f, buffer, count); }

// Works in signed 64 bits so that a target before the start shows up as negative. With length 100
// and origin 2, offset -30 gives 70, while offset 1 gives 101, which SetPos refuses. An unknown
// origin yields base -1 and fails.
int64_t CprSeekFile(ArcFile* f, int64_t offset, int origin) {
    if (!f)
        return -1;
    int64_t base = origin == 0   ? 0
                   : origin == 1 ? static_cast<int64_t>(f->pos)
                   : origin == 2 ? static_cast<int64_t>(f->length)
                                 : -1;
    if (base < 0)
        return -1;
    int64_t target = base + offset;
    if (target < 0 || !SetPos(f, static_cast<uint64_t>(target)))
        return -1;
    return f->pos;
}

uint32_t CprGetFileLength(ArcFile* f) { return ArcFileLength(f); }

int CprCloseFile(ArcFile* f) {
    ArcReleaseFile(f);
    return 0;
}

ArcNameWalk* ArcGetFirstFileStart(ArcContainer* c) {
    if (!c)
        return nullptr;
    auto* walk = new ArcNameWalk;
    walk->names.reserve(c->index.size());
    for (const auto& [key, entry] : c->index)
        walk->names.push_back(entry.storedName);
    return walk;
}

// The returned pointer refers to the walk's own copy and is valid until ArcGetFileNameEnd.
const char* ArcGetNextFileName(ArcNameWalk* walk) {
    if (!walk || walk->next >= walk->names.size())
        return "";
    return walk->names[walk->next++].c_str();
}

void ArcGetFileNameEnd(ArcNameWalk* walk) { delete walk; }

// Points into this thread's own string; a later failing call on the thread may change or move the
// text.
const char* ArcGetLastError() { return g_lastError.c_str(); }

}  // namespace kvplat
