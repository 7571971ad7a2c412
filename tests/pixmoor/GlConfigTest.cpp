/*
 * Feeds gl.cfg text to the parser and checks the global g_GlSettings it fills, with error boxes
 * caught in the dialog sink. Most tests are tables of input and expected value, each row starting
 * from ResetGlSettings so that rows cannot influence each other. Covered are the key names, value
 * conversion and fallbacks, block structure, the Driver line, overlong tokens and a missing file.
 */
#include "pixmoor/device2d/core/GlConfig.h"
#include "pixmoor/device2d/core/MessageBox.h"
#include "platform/Dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class GlConfigTest : public ::testing::Test {
protected:
    // Settings, dialog sink and message box switch are process-wide, so each test has to put them
    // into a known state first.
    void SetUp() override {
        ResetGlSettings();
        kvplat::ClearDialogSink();
        g_MessageBoxSwitch = 1;
    }
    void TearDown() override { ResetGlSettings(); }
    static void Parse(const std::string& text) { ParseGlConfigText(text); }
    // Wraps the body in the one block type whose keys are applied. The newline before END also
    // ends a value that runs to the end of the line.
    static std::string Block(const std::string& body) { return "BEGIN D3D\n" + body + "\nEND\n"; }
};

// Every 32-bit key with its field, whether it is bool-typed, and a value it takes.
struct KeyCase {
    const char* name;
    // A pointer to member lets one loop read the same field from both g_GlSettings and a
    // default-constructed GlSettings.
    int32_t GlSettings::*field;
    bool isBool;
};
const KeyCase kKeyCases[] = {
    {"Filtering", &GlSettings::Filtering, true},
    {"Textures", &GlSettings::Textures, true},
    {"Blending", &GlSettings::Blending, true},
    {"DepthBuffer", &GlSettings::DepthBuffer, true},
    {"WindowSizing", &GlSettings::WindowSizing, true},
    {"NoHardwareScroll", &GlSettings::NoHardwareScroll, true},
    {"NoMMX", &GlSettings::NoMMX, true},
    {"NoISSE", &GlSettings::NoISSE, true},
    {"WindowModification", &GlSettings::WindowModification, true},
    {"DebugOutput", &GlSettings::DebugOutput, true},
    {"pixelformat", &GlSettings::pixelformat, false},
    {"forcewindow", &GlSettings::forcewindow, false},
    {"forcefullscreen", &GlSettings::forcefullscreen, false},
    {"TrippleBuffer", &GlSettings::TrippleBuffer, false},
    {"WaitVBL", &GlSettings::WaitVBL, true},
    {"Use32BitTextures", &GlSettings::Use32BitTextures, true},
    {"Allow8BitTextures", &GlSettings::Allow8BitTextures, true},
    {"TextureDetail", &GlSettings::TextureDetail, false},
    {"MipMapMode", &GlSettings::MipMapMode, false},
    {"VideoMemorySize", &GlSettings::VideoMemorySize, false},
    {"TextureCacheSize", &GlSettings::TextureCacheSize, false},
    {"ScreenWidth", &GlSettings::ScreenWidth, false},
    {"ScreenHeight", &GlSettings::ScreenHeight, false},
    {"ScreenDepth", &GlSettings::ScreenDepth, false},
    {"RefreshRate", &GlSettings::RefreshRate, false},
    {"ForceSquareTextures", &GlSettings::ForceSquareTextures, true},
    {"EnumerateDevices", &GlSettings::EnumerateDevices, true},
    {"ShowMemWatch", &GlSettings::ShowMemWatch, true},
    {"AllowTextureTiling", &GlSettings::AllowTextureTiling, true},
    {"Use32BitZBuffer", &GlSettings::Use32BitZBuffer, true},
    {"FullscreenRedraw", &GlSettings::FullscreenRedraw, true},
    {"nMinTextureSizeX", &GlSettings::nMinTextureSizeX, false},
    {"nMinTextureSizeY", &GlSettings::nMinTextureSizeY, false},
    {"nMaxTextureSizeX", &GlSettings::nMaxTextureSizeX, false},
    {"nMaxTextureSizeY", &GlSettings::nMaxTextureSizeY, false},
    {"DisableFog", &GlSettings::DisableFog, true},
    {"BansheeWorkaround", &GlSettings::BansheeWorkaround, true},
};

// These two settings read 1 after a parse whatever the text says, so the table loop cannot expect
// the written value for them.
bool IsForcedOn(const KeyCase& k) {
    return k.field == &GlSettings::WindowSizing || k.field == &GlSettings::WindowModification;
}

// Every other setting still has its default.
void ExpectOthersDefault(const KeyCase* except) {
    const GlSettings defaults{};
    for (const KeyCase& k : kKeyCases) {
        // Compared by address, so the argument must point into kKeyCases itself; a copy of an
        // entry would not be skipped. Null skips nothing and checks the whole table.
        if (&k == except)
            continue;
        EXPECT_EQ(g_GlSettings.*k.field, defaults.*k.field) << k.name << " changed too";
    }
    // These three are not 32-bit integer keys and have no row in the table, so they need their own
    // checks.
    EXPECT_EQ(g_GlSettings.CompressedTextureFormat, defaults.CompressedTextureFormat);
    EXPECT_STREQ(g_GlSettings.Driver, "");
    EXPECT_EQ(g_GlSettings.TexelCenter, defaults.TexelCenter);
}

TEST_F(GlConfigTest, EveryKeyReachesItsOwnSettingOnly) {
    const GlSettings defaults{};
    for (const KeyCase& k : kKeyCases) {
        SCOPED_TRACE(k.name);
        // The second pass lowers both key and value, for example "waitvbl = true", to show that
        // neither depends on case.
        for (bool lower : {false, true}) {
            ResetGlSettings();
            std::string name = k.name;
            std::string value;
            int32_t expected;
            if (k.isBool) {
                // The opposite of the default is written, since writing the default would pass
                // even if the key were ignored. A default of 0 gives "TRUE" and expects 1.
                expected = defaults.*k.field ? 0 : 1;
                value = expected ? "TRUE" : "FALSE";
            } else {
                // Any number that is no field's default will do, because a wrong target field then
                // shows up as a difference.
                expected = 4711;
                value = "4711";
            }
            if (lower) {
                // The cast to unsigned char is needed because std::tolower is undefined for
                // negative values other than EOF.
                for (char& c : name)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                for (char& c : value)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            Parse(Block(name + " = " + value));
            EXPECT_EQ(g_GlSettings.*k.field, IsForcedOn(k) ? 1 : expected);
            ExpectOthersDefault(&k);
        }
    }
}

TEST_F(GlConfigTest, IntKeysTakeTrueFalseAndLeadingIntegers) {
    struct Case {
        const char* text;
        int32_t GlSettings::*field;
        int32_t expected;
    };
    // Leading digits are enough, so "1024px" gives 1024. 99999999999 does not fit in 32 bits and
    // counts as no number. In the last row the first assignment stores 0 and the bad second one
    // gives 1, which shows that the fallback is the key's default and not the value held before.
    const Case cases[] = {
        {"TrippleBuffer = 2", &GlSettings::TrippleBuffer, 2},
        {"ScreenWidth = 1024", &GlSettings::ScreenWidth, 1024},
        {"ScreenWidth = 1024px", &GlSettings::ScreenWidth, 1024},
        {"forcewindow = TRUE", &GlSettings::forcewindow, 1},
        {"MipMapMode = false", &GlSettings::MipMapMode, 0},
        {"pixelformat = -7", &GlSettings::pixelformat, -7},
        // Values that are no number fall back to the key's default.
        {"VideoMemorySize = lots", &GlSettings::VideoMemorySize, 16777216},
        {"TextureCacheSize = 99999999999", &GlSettings::TextureCacheSize, 16777216},
        {"pixelformat = x", &GlSettings::pixelformat, -1},
        {"MipMapMode = 0 MipMapMode = nonsense", &GlSettings::MipMapMode, 1},
    };
    for (const Case& c : cases) {
        ResetGlSettings();
        Parse(Block(c.text));
        EXPECT_EQ(g_GlSettings.*c.field, c.expected) << c.text;
    }
}

TEST_F(GlConfigTest, MalformedAssignmentsAreIgnored) {
    struct Case {
        const char* body;
        int32_t expectedWaitVbl;
        int32_t expectedNoMmx;
    };
    // Two keys are watched so that a row shows both that the bad assignment is dropped and where
    // reading resumes. In "WaitVBL NoMMX = TRUE" the token after WaitVBL is not "=", so it is
    // taken as the next key and NoMMX still becomes 1.
    const Case cases[] = {
        {"WaitVBL = TRUE", 1, 0},
        {"WaitVBL TRUE", 0, 0},                // no "=": the key is ignored
        {"WaitVBL = yes NoMMX = TRUE", 0, 1},  // bad bool: ignored, reading goes on
        {"WaitVBL NoMMX = TRUE", 0, 1},        // the token after a key without "=" is a key again
        {"WaitVBL =", 0, 0},                   // end of block without a value
        {"Unknown = 5 NoMMX = TRUE", 0, 1},
    };
    for (const Case& c : cases) {
        ResetGlSettings();
        Parse(Block(c.body));
        EXPECT_EQ(g_GlSettings.WaitVBL, c.expectedWaitVbl) << c.body;
        EXPECT_EQ(g_GlSettings.NoMMX, c.expectedNoMmx) << c.body;
    }
    // Bad assignments are dropped silently; a message box is expected only for a block error.
    EXPECT_TRUE(kvplat::GetDialogSink().empty());
}

TEST_F(GlConfigTest, OnlyD3DBlocksCount) {
    // The first WaitVBL stands outside all blocks and the second in a block of another name, so
    // both must be skipped while NoMMX in the D3D block counts.
    Parse("WaitVBL = TRUE\nBEGIN OpenGL\nWaitVBL = TRUE\nEND\nBEGIN D3D\nNoMMX = TRUE\nEND\n"
          "BEGIN Other NoISSE = TRUE END");
    EXPECT_EQ(g_GlSettings.WaitVBL, 0);
    EXPECT_EQ(g_GlSettings.NoMMX, 1);
    EXPECT_EQ(g_GlSettings.NoISSE, 0);
    // A file may hold several D3D blocks; end of file inside one ends reading normally.
    ResetGlSettings();
    Parse("BEGIN D3D NoMMX = TRUE END BEGIN D3D WaitVBL = TRUE");
    EXPECT_EQ(g_GlSettings.NoMMX, 1);
    EXPECT_EQ(g_GlSettings.WaitVBL, 1);
}

TEST_F(GlConfigTest, NestedBeginReportsAndStopsReading) {
    // What was read before the inner BEGIN stays, so NoMMX is 1. Nothing after it is read, not
    // even the later well-formed D3D block, so NoISSE stays 0.
    Parse("BEGIN D3D\nNoMMX = TRUE\nBEGIN\nWaitVBL = TRUE\nEND\nEND\nBEGIN D3D NoISSE = TRUE END");
    EXPECT_EQ(g_GlSettings.NoMMX, 1);
    EXPECT_EQ(g_GlSettings.WaitVBL, 0);
    EXPECT_EQ(g_GlSettings.NoISSE, 0);
    auto boxes = kvplat::GetDialogSink();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Error in gl.cfg\nBEGIN without matching END");
    // The same outside a D3D block.
    kvplat::ClearDialogSink();
    ResetGlSettings();
    // The D3D block here is itself the nested one, so its key must not be applied although its own
    // BEGIN and END match.
    Parse("BEGIN Other BEGIN D3D NoMMX = TRUE END");
    EXPECT_EQ(g_GlSettings.NoMMX, 0);
    EXPECT_EQ(kvplat::GetDialogSink().size(), 1u);
}

TEST_F(GlConfigTest, WindowSwitchesEndOnAfterReading) {
    Parse(Block("WindowSizing = FALSE WindowModification = FALSE"));
    EXPECT_EQ(g_GlSettings.WindowSizing, 1);
    EXPECT_EQ(g_GlSettings.WindowModification, 1);
}

TEST_F(GlConfigTest, DriverTakesTheRestOfTheLine) {
    struct Case {
        const char* line;
        const char* expected;
    };
    // Surrounding quotes, leading and trailing blanks and the carriage return are removed, while
    // blanks inside the name stay.
    const Case cases[] = {
        {"Driver = \"Rage Pro - ati2dvag\"\r\n", "Rage Pro - ati2dvag"},
        {"Driver =    Voodoo 3 - 3dfxvs  \t\n", "Voodoo 3 - 3dfxvs"},
        {"driver = X\n", "X"},
    };
    for (const Case& c : cases) {
        ResetGlSettings();
        // Each line brings its own newline, which is what separates the driver name from the NoMMX
        // key that follows.
        Parse(std::string("BEGIN D3D\n") + c.line + "NoMMX = TRUE\nEND\n");
        EXPECT_STREQ(g_GlSettings.Driver, c.expected) << c.line;
        EXPECT_EQ(g_GlSettings.NoMMX, 1) << "the next line is read as keys again";
    }
    // A longer line keeps 255 characters (the blank after "=" is one of them) and nothing of
    // it leaks into the keys.
    ResetGlSettings();
    // NoMMX is on the same line as the name, so it belongs to the discarded rest and must not be
    // read as a key. The stored name is 255 characters less the leading blank, which leaves 254.
    Parse("BEGIN D3D\nDriver = " + std::string(300, 'd') + " NoMMX = TRUE\nEND\n");
    EXPECT_EQ(std::string(g_GlSettings.Driver), std::string(254, 'd'));
    EXPECT_EQ(g_GlSettings.NoMMX, 0);
}

TEST_F(GlConfigTest, TexelCenterAndCompressedFormat) {
    struct Case {
        const char* body;
        float texel;
    };
    // Value 1 gives 0.25, 0 and 4 give 0.5, and the other numbers tried give 0. TRUE counts as 1.
    // In the last row the invalid second value replaces the 0.25 from the first with 0.
    const Case cases[] = {
        {"TexelCenter = 1", 0.25f},
        {"TexelCenter = 0", 0.5f},
        {"TexelCenter = 4", 0.5f},
        {"TexelCenter = 7", 0.0f},
        {"TexelCenter = -1", 0.0f},
        {"TexelCenter = TRUE", 0.25f},
        {"TexelCenter = 1 TexelCenter = abc", 0.0f},
    };
    for (const Case& c : cases) {
        ResetGlSettings();
        Parse(Block(c.body));
        EXPECT_EQ(g_GlSettings.TexelCenter, c.texel) << c.body;
    }
    ResetGlSettings();
    // Two characters are too few for a format code, so the format reads DXT1, yet the key still
    // counts as given.
    Parse(Block("CompressedTextureFormat = XY"));
    EXPECT_EQ(g_GlSettings.CompressedTextureFormat, MakeFourCC('D', 'X', 'T', '1'));
    EXPECT_EQ(g_GlSettings.CompressedTextureFormatGiven, 1);
    // Parsed without a reset in between; the first four characters form the code and "extra" is
    // ignored.
    Parse(Block("CompressedTextureFormat = DXT5extra"));
    EXPECT_EQ(g_GlSettings.CompressedTextureFormat, MakeFourCC('D', 'X', 'T', '5'));
}

TEST_F(GlConfigTest, OverlongTokensAreCutWithoutSpillingIntoKeys) {
    // A token far longer than the token buffer, one that would match a key if it were split,
    // and an overlong number.
    const std::string huge(20000, 'A');
    // The key name is followed by enough characters to fill the buffer, so even the cut token is
    // longer than "NoMMX" and cannot match it.
    const std::string keyPrefixed = "NoMMX" + std::string(kGlTokenBuffer, 'x');
    // The 6000 nines are far beyond the 32-bit range, so ScreenWidth ends at 0. WaitVBL comes last
    // to prove that reading is back in step after the overlong tokens.
    Parse(Block(huge + " " + keyPrefixed + " = TRUE ScreenWidth = " + std::string(6000, '9') +
                " WaitVBL = TRUE"));
    EXPECT_EQ(g_GlSettings.NoMMX, 0);
    EXPECT_EQ(g_GlSettings.ScreenWidth, 0);
    EXPECT_EQ(g_GlSettings.WaitVBL, 1);
    // A word of exactly the buffer's capacity is still a word.
    ResetGlSettings();
    // One character less than the buffer leaves room for the terminating null. The long word is a
    // block name other than D3D, so NoMMX is skipped, and NoISSE shows that the block's END was
    // still recognised.
    Parse("BEGIN " + std::string(kGlTokenBuffer - 1, 'B') + " NoMMX = TRUE END BEGIN D3D NoISSE = TRUE END");
    EXPECT_EQ(g_GlSettings.NoMMX, 0);
    EXPECT_EQ(g_GlSettings.NoISSE, 1);
}

TEST_F(GlConfigTest, MissingFileKeepsEveryDefault) {
    g_GlSettings.WindowSizing = 0;  // a missing file does not even reset the forced switches
    EXPECT_FALSE(LoadGlConfigFile("/nonexistent-folder/gl.cfg"));
    EXPECT_EQ(g_GlSettings.WindowSizing, 0);
    // Put back to its default, because the check below compares this field as well.
    g_GlSettings.WindowSizing = 1;
    ExpectOthersDefault(nullptr);
}

}  // namespace
