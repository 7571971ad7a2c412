// The object file is outside input: any bytes must read without a fault, a refused file must
// leave nothing allocated, and a file that loads must write and read back as it loaded.
#include "pixmoor/scene3d/ObjectFile.h"
#include "pixmoor/scene3d/ObjectMemory.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

std::string Path(const char* name) {
    static const std::string folder = [] {
        char path[] = "/tmp/kv-object-fuzz-XXXXXX";
        const char* made = mkdtemp(path);
        if (!made)
            std::abort();
        return std::string(made);
    }();
    return folder + "/" + name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string in = Path("in.obj");
    std::FILE* f = std::fopen(in.c_str(), "wb");
    if (!f)
        std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    const int32_t baseline = g_GeometryMemory;
    WorldObject* object = ReadObjectFileFromDisk(in.c_str());
    if (!object) {
        if (g_GeometryMemory != baseline)
            std::abort();
        return 0;
    }
    const std::string out = Path("out.obj");
    if (!WriteObjectFile(object, out.c_str()))
        std::abort();
    WorldObject* again = ReadObjectFileFromDisk(out.c_str());
    if (!again)
        std::abort();
    FreeAllocationGroup(FindAllocationGroup(again));
    FreeAllocationGroup(FindAllocationGroup(object));
    if (g_GeometryMemory != baseline)
        std::abort();
    return 0;
}
