#include <gtest/gtest.h>

#include "DataFixture.h"

namespace {

using SettingsFileTest = DataFixture;

// gl.cfg is read as a stream of words: a value with blanks keeps only its first word and a BEGIN
// inside a block stops the library reading, so the build refuses both with the line.
TEST_F(SettingsFileTest, GlConfigLinesAreKeyEqualsOneWord) {
    struct Case {
        const char* text;
        const char* message;  // empty: the file is taken
    };
    const Case cases[] = {
        {"DLL = libpixmoor.so\nBEGIN\nD3D\n  forcewindow = 1\nEND\n", ""},
        {"BEGIN D3D\n  Driver = \"Some Card - some driver\"\nEND\nBEGIN Other\nEND\n", ""},
        {"DLL = lib pixmoor.so\n", "gl.cfg:1: expected 'key = value'"},
        {"BEGIN\nD3D\n  forcewindow 1\nEND\n", "gl.cfg:3: expected 'key = value'"},
        {"BEGIN\nD3D\n  WaitVBL = TRUE\n  BEGIN\nEND\n", "gl.cfg:4: BEGIN inside a block"},
        {"BEGIN\nD3D\n  WaitVBL = TRUE\n", "gl.cfg:3: BEGIN without END"},
        {"BEGIN D3D Other\nEND\n", "gl.cfg:1: BEGIN takes only"},
    };
    const std::filesystem::path data = CopyOfData(KV_DATA_DIR);
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteTextFiles(data, {{"game/gl.cfg", c.text}}));
        const std::string error = Build(data, m_dir / "game", DataLayout::Loose);
        if (*c.message == 0)
            EXPECT_EQ(error, "") << c.text;
        else
            EXPECT_NE(error.find(c.message), std::string::npos) << "got: " << error;
    }
}

}  // namespace
