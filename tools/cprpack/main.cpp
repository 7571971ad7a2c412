// cprpack: packs every file below a folder into one data archive.
//
//   cprpack [--store] <folder> <archive.cpr>
//
// Names inside the archive are the paths relative to the folder with '/' separators, in byte
// order. Files are deflated when that makes them smaller, unless --store is given.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CprWriter.h"

namespace fs = std::filesystem;

namespace {
int Usage() {
    std::fprintf(stderr, "usage: cprpack [--store] <folder> <archive.cpr>\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool store = false;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--store")
            store = true;
        else if (!a.empty() && a[0] == '-')
            return Usage();
        else
            args.push_back(a);
    }
    if (args.size() != 2)
        return Usage();
    const fs::path folder = args[0];
    const fs::path target = args[1];
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        std::fprintf(stderr, "cprpack: %s is not a folder\n", folder.string().c_str());
        return 1;
    }

    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec))
            files.push_back(it->path());
    if (ec) {
        std::fprintf(stderr, "cprpack: cannot list %s: %s\n", folder.string().c_str(), ec.message().c_str());
        return 1;
    }
    std::vector<CprInput> inputs;
    for (const fs::path& p : files) {
        CprInput in;
        in.name = fs::relative(p, folder, ec).generic_string();
        if (ec || in.name.empty()) {
            std::fprintf(stderr, "cprpack: cannot name %s\n", p.string().c_str());
            return 1;
        }
        // Never pack the archive into itself when it is written inside the folder.
        if (fs::equivalent(p, target, ec))
            continue;
        if (!ReadFileBytes(p, in.data)) {
            std::fprintf(stderr, "cprpack: cannot read %s\n", p.string().c_str());
            return 1;
        }
        inputs.push_back(std::move(in));
    }
    std::sort(inputs.begin(), inputs.end(),
              [](const CprInput& a, const CprInput& b) { return a.name < b.name; });

    std::vector<uint8_t> archive;
    std::string error;
    if (!BuildCprArchive(inputs, !store, archive, error)) {
        std::fprintf(stderr, "cprpack: %s\n", error.c_str());
        return 1;
    }
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "cprpack: cannot write %s\n", target.string().c_str());
        return 1;
    }
    std::printf("cprpack: %zu files, %zu bytes -> %s\n", inputs.size(), archive.size(),
                target.string().c_str());
    return 0;
}
