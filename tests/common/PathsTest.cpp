/*
 * Checks that game file names with either separator come out with forward slashes, and that they
 * resolve inside a base folder on disk whatever their case.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/Paths.h"

namespace fs = std::filesystem;

TEST(Paths, NormalizeAcceptsBothSeparators) {
    EXPECT_EQ(NormalizeGameName(".\\KV.CFG"), "KV.CFG");
    EXPECT_EQ(NormalizeGameName("Save\\Ein"), "Save/Ein");
    EXPECT_EQ(NormalizeGameName("./scripts/screenGame.ini"), "scripts/screenGame.ini");
}

TEST(Paths, ResolvesCaseInsensitivelyInsideBase) {
    fs::path base = fs::temp_directory_path() / "kv_paths_test";
    // Clears what an aborted run may have left, since old entries could change what the lookup
    // finds.
    fs::remove_all(base);
    fs::create_directories(base / "Scripts");
    // The temporary stream closes at the end of the statement, so the file exists before it is
    // looked up.
    std::ofstream(base / "Scripts" / "ScreenGame.INI") << "x";
    std::string p = ResolveGamePath(".\\scripts\\screengame.ini", base.string());
    EXPECT_TRUE(fs::is_regular_file(p)) << p;
    // Missing tails are kept as given so they can be created.
    std::string q = ResolveGamePath("SCRIPTS/new.ini", base.string());
    EXPECT_EQ(fs::path(q), base / "Scripts" / "new.ini");
    // ".." never leaves the base folder.
    std::string r = ResolveGamePath("../../etc/passwd", base.string());
    EXPECT_EQ(fs::path(r), base / "etc" / "passwd");
    fs::remove_all(base);
}
