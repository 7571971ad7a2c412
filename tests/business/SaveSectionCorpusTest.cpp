// The regression corpus of the save section loaders: the demo sections and damaged ones that
// once loaded and then overflowed in the simulation or lost records. Each is replayed as the
// fuzz target runs it (load, then a few days); the asan preset runs it under UBSan.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/SaveSectionRun.h"

namespace fs = std::filesystem;

// Files named loads-* must load and run; refused-* must be refused without a change.
TEST(SaveSectionCorpusTest, EveryFileLoadsOrIsRefusedAsItsNameSays) {
    const fs::path dir = fs::path(KV_FIXTURES_DIR) / "save-sections";
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 4u);
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        const std::string name = file.filename().string();
        std::string error;
        const bool loaded = savefuzz::LoadAndRun(bytes.data(), bytes.size(), &error);
        if (name.rfind("loads-", 0) == 0) {
            EXPECT_TRUE(loaded) << name << ": " << error;
        } else {
            EXPECT_FALSE(loaded) << name;
            EXPECT_FALSE(error.empty()) << name;
        }
    }
}
