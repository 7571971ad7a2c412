#include "platform/Archive.h"

#include <fcntl.h>
#include <physfs.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/DiskPath.h"
#include "platform/ZipDirectory.h"

namespace kvplat {

// One file of a container's index: where PhysFS finds it and what the directory says of it.
struct ArcIndexEntry {
    std::string realPath;    // inside PhysFS' tree, below the archive's mount point
    std::string storedName;  // as stored, relative to the archive
    bool hasCrc = false;
    uint32_t crc = 0;
};

struct ArcContainer {
    uint32_t id = 0;
    std::string name;
    std::vector<std::string> mounts;             // PhysFS names of the mounted archives, in order
    std::map<std::string, ArcIndexEntry> index;  // by lower-case normalised name
    int refs = 1;                                // the owner plus every open file
    bool released = false;
};

struct ArcFile {
    ArcContainer* owner = nullptr;
    PHYSFS_File* packed = nullptr;
    std::FILE* disk = nullptr;
    std::string name;
    uint32_t length = 0;
    uint32_t pos = 0;
};

struct ArcMemImage {
    std::unique_ptr<uint8_t[]> data;
    uint32_t length = 0;
};

struct ArcNameWalk {
    std::vector<std::string> names;
    size_t next = 0;
};

namespace {
std::atomic<int> g_openFiles{0};  // file objects not yet released
std::mutex g_mutex;               // guards PhysFS start-up and the container count
int g_liveContainers = 0;
bool g_startedPhysFs = false;
uint32_t g_nextContainerId = 1;
thread_local std::string g_lastError;

bool SetError(const std::string& text) {
    g_lastError = text;
    return false;
}

std::string PhysFsError() {
    PHYSFS_ErrorCode code = PHYSFS_getLastErrorCode();
    const char* text = PHYSFS_getErrorByCode(code);
    return text ? text : "unknown error";
}

std::string LowerKey(const char* name) {
    std::string key = NormalizeArchiveName(name ? name : "");
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

// --- reading an archive file for PhysFS: one descriptor shared by all copies, each with its
// own position (pread does not move the descriptor's position) ---
struct SharedFd {
    int fd = -1;
    uint64_t size = 0;
    ~SharedFd() {
        if (fd >= 0)
            ::close(fd);
    }
};

struct FdIoState {
    std::shared_ptr<SharedFd> file;
    uint64_t pos = 0;
};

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

PHYSFS_Io* MakeFdIo(std::shared_ptr<SharedFd> file, uint64_t pos);

PHYSFS_sint64 FdIoRead(PHYSFS_Io* io, void* buf, PHYSFS_uint64 len) {
    auto* st = static_cast<FdIoState*>(io->opaque);
    if (st->pos >= st->file->size)
        return 0;
    uint64_t n = std::min<uint64_t>(len, st->file->size - st->pos);
    uint8_t* p = static_cast<uint8_t*>(buf);
    uint64_t done = 0;
    while (done < n) {
        ssize_t got = ::pread(st->file->fd, p + done, static_cast<size_t>(n - done),
                              static_cast<off_t>(st->pos + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return done ? static_cast<PHYSFS_sint64>(done) : -1;
        if (got == 0)
            break;
        done += static_cast<uint64_t>(got);
    }
    st->pos += done;
    return static_cast<PHYSFS_sint64>(done);
}
PHYSFS_sint64 FdIoWrite(PHYSFS_Io*, const void*, PHYSFS_uint64) { return -1; }
int FdIoSeek(PHYSFS_Io* io, PHYSFS_uint64 offset) {
    auto* st = static_cast<FdIoState*>(io->opaque);
    if (offset > st->file->size)
        return 0;
    st->pos = offset;
    return 1;
}
PHYSFS_sint64 FdIoTell(PHYSFS_Io* io) {
    return static_cast<PHYSFS_sint64>(static_cast<FdIoState*>(io->opaque)->pos);
}
PHYSFS_sint64 FdIoLength(PHYSFS_Io* io) {
    return static_cast<PHYSFS_sint64>(static_cast<FdIoState*>(io->opaque)->file->size);
}
PHYSFS_Io* FdIoDuplicate(PHYSFS_Io* io) {
    auto* st = static_cast<FdIoState*>(io->opaque);
    return MakeFdIo(st->file, st->pos);
}
int FdIoFlush(PHYSFS_Io*) { return 1; }
void FdIoDestroy(PHYSFS_Io* io) {
    delete static_cast<FdIoState*>(io->opaque);
    delete io;
}

PHYSFS_Io* MakeFdIo(std::shared_ptr<SharedFd> file, uint64_t pos) {
    auto* io = new PHYSFS_Io{};
    io->version = 0;
    io->opaque = new FdIoState{std::move(file), pos};
    io->read = FdIoRead;
    io->write = FdIoWrite;
    io->seek = FdIoSeek;
    io->tell = FdIoTell;
    io->length = FdIoLength;
    io->duplicate = FdIoDuplicate;
    io->flush = FdIoFlush;
    io->destroy = FdIoDestroy;
    return io;
}

// --- index of a mounted archive ---
struct WalkState {
    std::vector<std::string> children;
};

PHYSFS_EnumerateCallbackResult CollectChild(void* data, const char*, const char* fname) {
    static_cast<WalkState*>(data)->children.emplace_back(fname);
    return PHYSFS_ENUM_OK;
}

bool CollectFiles(const std::string& dir, const std::string& rel, int depth,
                  std::vector<std::pair<std::string, std::string>>& out) {
    if (depth > 64)
        return SetError("archive folders nest too deep");
    WalkState st;
    if (!PHYSFS_enumerate(dir.c_str(), CollectChild, &st))
        return SetError(PhysFsError());
    std::sort(st.children.begin(), st.children.end());
    for (const std::string& child : st.children) {
        std::string full = dir + "/" + child;
        std::string childRel = rel.empty() ? child : rel + "/" + child;
        PHYSFS_Stat info;
        if (!PHYSFS_stat(full.c_str(), &info))
            continue;
        if (info.filetype == PHYSFS_FILETYPE_DIRECTORY) {
            if (!CollectFiles(full, childRel, depth + 1, out))
                return false;
        } else if (info.filetype == PHYSFS_FILETYPE_REGULAR) {
            out.emplace_back(full, childRel);
        }
    }
    return true;
}

void DropContainerRef(ArcContainer* c) {
    if (--c->refs > 0)
        return;
    for (auto it = c->mounts.rbegin(); it != c->mounts.rend(); ++it)
        PHYSFS_unmount(it->c_str());
    delete c;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (--g_liveContainers == 0 && g_startedPhysFs) {
        PHYSFS_deinit();
        g_startedPhysFs = false;
    }
}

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

ArcFile* OpenPackedFile(ArcContainer* c, const char* name) {
    auto it = c->index.find(LowerKey(name));
    if (it == c->index.end()) {
        SetError(std::string("not in the archive: ") + (name ? name : ""));
        return nullptr;
    }
    PHYSFS_File* pf = PHYSFS_openRead(it->second.realPath.c_str());
    if (!pf) {
        SetError("cannot open " + it->second.storedName + ": " + PhysFsError());
        return nullptr;
    }
    PHYSFS_sint64 len = PHYSFS_fileLength(pf);
    if (len < 0 || len > 0xFFFFFFFFll) {
        PHYSFS_close(pf);
        SetError("bad length of " + it->second.storedName);
        return nullptr;
    }
    auto* file = new ArcFile;
    ++g_openFiles;
    file->owner = c;
    file->packed = pf;
    file->name = it->second.storedName;
    file->length = static_cast<uint32_t>(len);
    ++c->refs;
    return file;
}

uint32_t ReadFile(ArcFile* f, void* buffer, uint32_t count) {
    if (!f || !buffer || count == 0)
        return 0;
    uint32_t got = 0;
    if (f->packed) {
        PHYSFS_sint64 n = PHYSFS_readBytes(f->packed, buffer, count);
        if (n < 0) {
            SetError("read error in " + f->name + ": " + PhysFsError());
            n = 0;
        }
        got = static_cast<uint32_t>(n);
    } else if (f->disk) {
        got = static_cast<uint32_t>(std::fread(buffer, 1, count, f->disk));
    }
    f->pos += got;
    return got;
}

bool SetPos(ArcFile* f, uint64_t pos) {
    if (pos > f->length)
        return false;
    if (f->packed) {
        if (!PHYSFS_seek(f->packed, pos))
            return SetError("cannot seek in " + f->name + ": " + PhysFsError());
    } else if (f->disk) {
        if (std::fseek(f->disk, static_cast<long>(pos), SEEK_SET) != 0)
            return SetError("cannot seek in " + f->name);
    }
    f->pos = static_cast<uint32_t>(pos);
    return true;
}
}  // namespace

ArcContainer* ArcCreateContainerEx(const char* name, int) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!PHYSFS_isInit()) {
        if (!PHYSFS_init(nullptr)) {
            SetError("archive library could not start: " + PhysFsError());
            return nullptr;
        }
        g_startedPhysFs = true;
    }
    auto* c = new ArcContainer;
    c->id = g_nextContainerId++;
    c->name = name ? name : "";
    ++g_liveContainers;
    return c;
}

bool ArcAppendArchive(ArcContainer* c, const char* archiveFileName) {
    if (!c || c->released)
        return SetError("no container");
    std::string path = ResolveDiskPath(archiveFileName ? archiveFileName : "");
    uint64_t size = 0;
    if (path.empty() || !RegularDiskFile(path, size))
        return SetError(std::string("archive not found: ") + (archiveFileName ? archiveFileName : ""));

    auto file = std::make_shared<SharedFd>();
    file->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file->fd < 0)
        return SetError("cannot open archive " + path);
    struct stat info;
    if (::fstat(file->fd, &info) != 0 || !S_ISREG(info.st_mode))
        return SetError("not a file: " + path);
    file->size = static_cast<uint64_t>(info.st_size);

    std::vector<ZipEntry> entries;
    std::string why;
    int fd = file->fd;
    if (!ReadZipDirectory([fd](uint64_t off, void* buf, size_t n) { return ReadFullyAt(fd, off, buf, n); },
                          file->size, entries, why))
        return SetError("bad archive " + path + ": " + why);

    const size_t number = c->mounts.size();
    std::string mountName = "kvarc" + std::to_string(c->id) + "_" + std::to_string(number) + ".zip";
    std::string mountPoint = "/kvarc" + std::to_string(c->id) + "/" + std::to_string(number);
    PHYSFS_Io* io = MakeFdIo(file, 0);
    if (!PHYSFS_mountIo(io, mountName.c_str(), mountPoint.c_str(), 1)) {
        std::string err = PhysFsError();
        FdIoDestroy(io);
        return SetError("cannot mount archive " + path + ": " + err);
    }

    std::vector<std::pair<std::string, std::string>> files;
    if (!CollectFiles(mountPoint, "", 0, files)) {
        std::string err = g_lastError;
        PHYSFS_unmount(mountName.c_str());
        return SetError("cannot list archive " + path + ": " + err);
    }
    std::map<std::string, const ZipEntry*> byKey;
    for (const ZipEntry& e : entries)
        if (!e.isDirectory)
            byKey.emplace(LowerKey(e.name.c_str()), &e);

    c->mounts.push_back(mountName);
    for (auto& [real, rel] : files) {
        std::string key = LowerKey(rel.c_str());
        if (c->index.count(key))
            continue;  // an earlier archive holds the name
        ArcIndexEntry entry;
        entry.realPath = real;
        entry.storedName = rel;
        auto z = byKey.find(key);
        if (z != byKey.end()) {
            entry.hasCrc = true;
            entry.crc = z->second->crc;
        }
        c->index.emplace(std::move(key), std::move(entry));
    }
    return true;
}

void ArcReleaseContainer(ArcContainer* c) {
    if (!c || c->released)
        return;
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

int ArcArchiveCount(const ArcContainer* c) { return c ? static_cast<int>(c->mounts.size()) : 0; }

ArcFile* ArcCreateFile(ArcContainer* c, const char* name) {
    if (!name)
        return nullptr;
    return c ? OpenPackedFile(c, name) : OpenDiskFile(name);
}

void ArcReleaseFile(ArcFile* f) {
    if (!f)
        return;
    if (f->packed)
        PHYSFS_close(f->packed);
    if (f->disk)
        std::fclose(f->disk);
    ArcContainer* owner = f->owner;
    delete f;
    --g_openFiles;
    if (owner)
        DropContainerRef(owner);
}

uint32_t ArcRead(ArcFile* f, void* buffer, uint32_t count) { return ReadFile(f, buffer, count); }

int64_t ArcSeek(ArcFile* f, uint32_t position) {
    if (!f || !SetPos(f, position))
        return -1;
    return f->pos;
}

int64_t ArcGetPos(ArcFile* f) { return f ? static_cast<int64_t>(f->pos) : -1; }

uint32_t ArcFileLength(ArcFile* f) { return f ? f->length : 0; }

const char* ArcFileName(ArcFile* f, int) { return f ? f->name.c_str() : ""; }

ArcMemImage* ArcCreateMemMapped(ArcContainer* c, const char* name, const uint8_t** base, uint32_t* length) {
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
    image->data.reset(new (std::nothrow) uint8_t[static_cast<size_t>(f->length) + 1]);
    bool ok = image->data != nullptr;
    if (!ok)
        SetError("out of memory for " + f->name);
    if (ok && ReadFile(f, image->data.get(), f->length) != f->length) {
        ok = SetError("file ends early: " + f->name);
    }
    if (ok && c) {
        auto it = c->index.find(LowerKey(name));
        if (it != c->index.end() && it->second.hasCrc &&
            Crc32(image->data.get(), image->length) != it->second.crc)
            ok = SetError("damaged file in the archive: " + f->name);
    }
    ArcReleaseFile(f);
    if (!ok)
        return nullptr;
    image->data[image->length] = 0;
    if (base)
        *base = image->data.get();
    if (length)
        *length = image->length;
    return image.release();
}

void ArcReleaseMemMapped(ArcContainer*, ArcMemImage* image) { delete image; }

ArcFile* CprOpenFile(const char* name, ArcContainer* c) { return ArcCreateFile(c, name); }

uint32_t CprReadFromFile(ArcFile* f, void* buffer, uint32_t count) { return ReadFile(f, buffer, count); }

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

const char* ArcGetNextFileName(ArcNameWalk* walk) {
    if (!walk || walk->next >= walk->names.size())
        return "";
    return walk->names[walk->next++].c_str();
}

void ArcGetFileNameEnd(ArcNameWalk* walk) { delete walk; }

const char* ArcGetLastError() { return g_lastError.c_str(); }

}  // namespace kvplat
