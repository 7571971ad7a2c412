// The registry file is outside input: any bytes must read without a fault, and setting one value
// must keep every other value as it read before and read back exactly itself.
#include "platform/Registry.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kNames[] = {"800x600x16",   "800x600x32",   "1024x768x16", "1024x768x32",
                              "1280x1024x16", "1280x1024x32", "Adapter",     "a"};

std::string Folder() {
    static const std::string folder = [] {
        char path[] = "/tmp/kv-registry-fuzz-XXXXXX";
        const char* made = mkdtemp(path);
        if (!made)
            std::abort();
        setenv("XDG_CONFIG_HOME", made, 1);
        mkdir((std::string(made) + "/korvalen").c_str(), 0755);
        return std::string(made);
    }();
    return folder;
}

// Every value of kNames as its result code and bytes.
std::vector<std::string> ReadAll(kvplat::RegKey* key) {
    std::vector<std::string> out;
    for (const char* name : kNames) {
        char data[1024];
        uint32_t size = sizeof data;
        const int32_t result = kvplat::RegQueryValue(key, name, nullptr, data, &size);
        out.push_back(std::to_string(result) + ":" +
                      (result == kvplat::REG_OK ? std::string(data, size - 1) : ""));
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = Folder() + "/korvalen/registry.ini";
    // The last byte says how many bytes before it are the new value; the rest is the file.
    size_t valueLength = 0;
    if (size > 0) {
        valueLength = data[size - 1] % 64;
        --size;
    }
    if (valueLength > size)
        valueLength = size;
    const std::string text(reinterpret_cast<const char*>(data), size - valueLength);
    const std::string value(reinterpret_cast<const char*>(data) + size - valueLength, valueLength);
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f)
        std::abort();
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);

    kvplat::RegKey* key = nullptr;
    if (kvplat::RegCreateKey("SOFTWARE\\Tessaril\\Korvalen 2", &key) != kvplat::REG_OK)
        return 0;
    std::vector<std::string> before = ReadAll(key);
    if (kvplat::RegSetStringValue(key, "a", value) != kvplat::REG_OK)
        std::abort();
    std::vector<std::string> after = ReadAll(key);
    before.back() = "0:" + value;
    if (before != after)
        std::abort();
    kvplat::RegCloseKey(key);
    return 0;
}
