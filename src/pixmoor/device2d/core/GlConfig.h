#pragma once
// The library's settings from "gl.cfg": read once at start-up, then read directly by the
// parts of the library. Every key has a default; a missing file keeps all defaults.
#include <cstdint>
#include <string_view>

constexpr uint32_t MakeFourCC(char a, char b, char c, char d) {
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) |
           (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}

// The texel offsets a "TexelCenter" value 0..4 selects.
inline constexpr float kTexelCenterChoices[5] = {0.5f, 0.25f, 0.0f, 0.25f, 0.5f};

constexpr int kGlDriverMax = 255;
// Tokens are read into a buffer of this size; longer ones are cut to its length - 1.
constexpr int kGlTokenBuffer = 4352;

struct GlSettings {
    int32_t Filtering = 1;
    int32_t Textures = 1;
    int32_t Blending = 1;
    int32_t DepthBuffer = 1;
    int32_t WindowSizing = 1;
    int32_t NoHardwareScroll = 0;
    int32_t NoMMX = 0;
    int32_t NoISSE = 0;
    int32_t WindowModification = 1;
    int32_t DebugOutput = 0;
    int32_t pixelformat = -1;
    int32_t forcewindow = 0;
    int32_t forcefullscreen = 0;
    int32_t TrippleBuffer = 0;
    int32_t WaitVBL = 0;
    int32_t Use32BitTextures = 0;
    int32_t Allow8BitTextures = 0;
    int32_t TextureDetail = 0;
    uint32_t CompressedTextureFormat = MakeFourCC('D', 'X', 'T', '1');
    int32_t MipMapMode = 1;
    int32_t VideoMemorySize = 16777216;
    int32_t TextureCacheSize = 16777216;
    int32_t ScreenWidth = 0;
    int32_t ScreenHeight = 0;
    int32_t ScreenDepth = 0;
    int32_t RefreshRate = 0;
    int32_t ForceSquareTextures = 0;
    int32_t EnumerateDevices = 1;
    int32_t ShowMemWatch = 0;
    int32_t AllowTextureTiling = 1;
    int32_t Use32BitZBuffer = 0;
    int32_t FullscreenRedraw = 0;
    int32_t nMinTextureSizeX = 0;
    int32_t nMinTextureSizeY = 0;
    int32_t nMaxTextureSizeX = 0;
    int32_t nMaxTextureSizeY = 0;
    int32_t DisableFog = 0;
    char Driver[kGlDriverMax + 1] = {};
    int32_t BansheeWorkaround = 0;
    float TexelCenter = kTexelCenterChoices[2];  // the texel offset of bitmap quads
    int32_t CompressedTextureFormatGiven = 0;    // set when the key was read
    int32_t CursorFlag = 1;                      // no key; reported with the cursor data
};

extern GlSettings g_GlSettings;

// Reads "gl.cfg" of the working folder into g_GlSettings.
void LoadGlConfig();
// Reads the named file; false (nothing changed) when it cannot be opened.
bool LoadGlConfigFile(const char* path);
// Parses the contents of a settings file.
void ParseGlConfigText(std::string_view text);
// Puts every setting back to its default.
void ResetGlSettings();
