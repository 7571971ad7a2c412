// The archive fuzz target's corpus, replayed on every build: crafted and once-crashing
// archives, each mounted and read through every read call (under the sanitizers in CI).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/ArchiveExercise.h"

TEST(ArchiveCorpus, EveryArchiveMountsOrIsRefusedCleanly) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(KV_ARCHIVE_CORPUS))
        if (entry.is_regular_file())
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 8u);
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        fuzzing::MountAndReadAll(path.c_str());
    }
}
