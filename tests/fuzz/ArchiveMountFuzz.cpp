// libFuzzer target of the archive layer: the input is written as an archive file, mounted,
// and every file in it is read through each read call.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "ArchiveExercise.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/kv-archive-fuzz-" + std::to_string(::getpid()) + ".cpr";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    const bool written = std::fwrite(data, 1, size, f) == size;
    std::fclose(f);
    if (written)
        fuzzing::MountAndReadAll(path.c_str());
    std::remove(path.c_str());
    return 0;
}
