#pragma once
// Mounts one archive file and reads every file in it through each read call of the archive
// layer, as the fuzz target and the replay of its corpus do. Whatever the archive holds, this
// must neither crash nor hand out more bytes than a file's length.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/Archive.h"

namespace fuzzing {
inline void MountAndReadAll(const char* archivePath) {
    kvplat::ArcContainer* c = kvplat::ArcCreateContainerEx("fuzz", 0);
    if (!c)
        return;
    if (kvplat::ArcAppendArchive(c, archivePath)) {
        std::vector<uint8_t> buf;
        kvplat::ArcNameWalk* walk = kvplat::ArcGetFirstFileStart(c);
        for (const char* name = kvplat::ArcGetNextFileName(walk); *name;
             name = kvplat::ArcGetNextFileName(walk)) {
            const uint8_t* base = nullptr;
            uint32_t length = 0;
            kvplat::ArcMemImage* img = kvplat::ArcCreateMemMapped(c, name, &base, &length);
            if (img && base[length] != 0)
                __builtin_trap();
            kvplat::ArcFile* f = kvplat::CprOpenFile(name, c);
            if (!f) {
                kvplat::ArcReleaseMemMapped(c, img);
                continue;
            }
            // The sequential file and the memory image hold the same bytes.
            const uint32_t len = kvplat::CprGetFileLength(f);
            buf.resize(size_t(len) + 1);
            if (kvplat::CprReadFromFile(f, buf.data(), len + 1) != len ||
                (img && (len != length || !std::equal(base, base + len, buf.data()))))
                __builtin_trap();
            kvplat::ArcReleaseMemMapped(c, img);
            if (len > 0 &&
                (kvplat::CprSeekFile(f, -1, 2) != len - 1 || kvplat::CprReadFromFile(f, buf.data(), 4) != 1))
                __builtin_trap();
            kvplat::CprCloseFile(f);
        }
        kvplat::ArcGetFileNameEnd(walk);
    }
    kvplat::ArcReleaseContainer(c);
}
}  // namespace fuzzing
