/*
 * Checks how two settings files become a GraphicsConfig record. Each row may write a gl.cfg, which
 * names the library, and a game.ini, which holds the screen and sound settings; the probe reads
 * them from the folder and the record is compared field by field. The probe answers false in each
 * row, yet the record must be filled from the files all the same.
 */
#include "2DLib/Graphics.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

namespace {

struct Expected {
    const char* dll;
    bool fullScreen;
    int32_t rate, bits, channels, width, height;
};

// A null pointer leaves the file out, while an empty string writes a file without content; both
// must lead to the defaults.
struct Case {
    const char* what;
    const char* glCfg;    // null: no file
    const char* gameIni;  // null: no file
    Expected expected;
};

constexpr Expected kDefaults{"pixmoor.dll", false, 22050, 16, 2, 800, 600};

// Takes the record by value, so the change works on a copy and kDefaults stays as it is. A row
// then names only the fields that differ.
Expected With(Expected e, auto&& change) {
    change(e);
    return e;
}

// FullScreen counts with or without a section, in any letter case, with "=" or blanks before the
// value; a value that is not understood leaves it off, and a key without one does not take its
// value from the next line. SmpRate counts only in the DOD section.
TEST(GraphicsConfigTest, SettingsFilesToTheRecord) {
    // A sample rate goes down to the nearest of 11025, 22050, 33075 and 44100, with 11025 as the
    // floor: 30000 gives 22050, 48000 gives 44100 and 8000 gives 11025. For the bits, 12 goes up
    // to 16, while 4 and -3 give 8. Channels stay within 1 and 2, so 6 gives 2 and 0 gives 1. A
    // Size that does not parse gives 0 by 0, not the default 800 by 600.
    const Case cases[] = {
        {"no files", nullptr, nullptr, kDefaults},
        {"empty files", "", "", kDefaults},
        {"FullScreen yes", nullptr, "FullScreen yes\n",
         With(kDefaults, [](Expected& e) { e.fullScreen = true; })},
        {"FullScreen=1", nullptr, "FullScreen=1\r\n",
         With(kDefaults, [](Expected& e) { e.fullScreen = true; })},
        {"FullScreen ON with blanks", nullptr, "  fullscreen \t ON\n",
         With(kDefaults, [](Expected& e) { e.fullScreen = true; })},
        {"FullScreen inside a section", nullptr, "[Video]\nFullScreen = 1\n",
         With(kDefaults, [](Expected& e) { e.fullScreen = true; })},
        {"FullScreen 0", nullptr, "FullScreen 0\n", kDefaults},
        {"FullScreen maybe", nullptr, "FullScreen maybe\n", kDefaults},
        {"FullScreen without value", nullptr, "FullScreen\nUseFlip 1\n", kDefaults},
        {"SmpRate 8000", nullptr, "[DOD]\nSmpRate=8000\n",
         With(kDefaults, [](Expected& e) { e.rate = 11025; })},
        {"SmpRate 11024", nullptr, "[DOD]\nSmpRate=11024\n",
         With(kDefaults, [](Expected& e) { e.rate = 11025; })},
        {"SmpRate 30000", nullptr, "[DOD]\nSmpRate=30000\n",
         With(kDefaults, [](Expected& e) { e.rate = 22050; })},
        {"SmpRate 33075", nullptr, "[DOD]\nSmpRate=33075\n",
         With(kDefaults, [](Expected& e) { e.rate = 33075; })},
        {"SmpRate 48000", nullptr, "[DOD]\nSmpRate=48000\n",
         With(kDefaults, [](Expected& e) { e.rate = 44100; })},
        {"SmpRate in another section", nullptr, "[Sound]\nSmpRate=11025\n", kDefaults},
        {"SmpBits 12", nullptr, "[DOD]\nSmpBits=12\n", With(kDefaults, [](Expected& e) { e.bits = 16; })},
        {"SmpBits 4", nullptr, "[DOD]\nSmpBits=4\n", With(kDefaults, [](Expected& e) { e.bits = 8; })},
        {"SmpBits -3", nullptr, "[DOD]\nSmpBits=-3\n", With(kDefaults, [](Expected& e) { e.bits = 8; })},
        {"SmpChannels 6", nullptr, "[DOD]\nSmpChannels=6\n", kDefaults},
        {"SmpChannels 0", nullptr, "[DOD]\nSmpChannels=0\n",
         With(kDefaults, [](Expected& e) { e.channels = 1; })},
        {"Size parses", nullptr, "[dod]\nsize=1024 768\n",
         With(kDefaults, [](Expected& e) { e.width = 1024, e.height = 768; })},
        {"Size does not parse", nullptr, "[DOD]\nSize=large\n",
         With(kDefaults, [](Expected& e) { e.width = 0, e.height = 0; })},
        {"DLL key", "DLL = other.so\n", nullptr, With(kDefaults, [](Expected& e) { e.dll = "other.so"; })},
        {"DLL key in another case after other keys", "Renderer soft\ndll\tmine.so\n", nullptr,
         With(kDefaults, [](Expected& e) { e.dll = "mine.so"; })},
        {"DLL key without value", "DLL=\n", nullptr, kDefaults},
        {"DLL key missing", "Renderer soft\n", nullptr, kDefaults},
    };
    for (const Case& c : cases) {
        // A new folder for each row, so a file left by the row before cannot stand in for one that
        // should be missing.
        TestFolder folder;
        if (c.glCfg)
            folder.Write("gl.cfg", c.glCfg);
        if (c.gameIni)
            folder.Write("game.ini", c.gameIni);
        // A fresh record too, so no value is carried over from the row before.
        GraphicsConfig config;
        // The test start fails: no library of these names exists.
        EXPECT_FALSE(ProbeGraphicsConfig(folder.Path().c_str(), config)) << c.what;
        // The record keeps the name as the file gives it; "pixmoor.dll" is not yet turned into the
        // path that is opened.
        EXPECT_EQ(config.dllName, c.expected.dll) << c.what;
        EXPECT_EQ(config.fullScreen, c.expected.fullScreen) << c.what;
        EXPECT_EQ(config.sampleRate, c.expected.rate) << c.what;
        EXPECT_EQ(config.sampleBits, c.expected.bits) << c.what;
        EXPECT_EQ(config.channels, c.expected.channels) << c.what;
        EXPECT_EQ(config.width, c.expected.width) << c.what;
        EXPECT_EQ(config.height, c.expected.height) << c.what;
        EXPECT_FALSE(config.started) << c.what;
        EXPECT_EQ(config.savedPowerOff, -1) << c.what;
    }
}

}  // namespace
