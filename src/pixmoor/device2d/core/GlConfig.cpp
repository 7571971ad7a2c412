#include "pixmoor/device2d/core/GlConfig.h"

#include "pixmoor/device2d/core/MessageBox.h"
#include "pixmoor/device2d/core/StateQuery.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

GlSettings g_GlSettings;

namespace {

const GlSettings kDefaults{};

enum class KeyType { Bool, Int, FourCC, Text, TexelCenter };

struct KeyInfo {
    const char* name;
    KeyType type;
    int32_t GlSettings::*field;  // Bool and Int keys
};

// In the order the parser tests them.
const KeyInfo kKeys[] = {
    {"Filtering", KeyType::Bool, &GlSettings::Filtering},
    {"Textures", KeyType::Bool, &GlSettings::Textures},
    {"Blending", KeyType::Bool, &GlSettings::Blending},
    {"DepthBuffer", KeyType::Bool, &GlSettings::DepthBuffer},
    {"WindowSizing", KeyType::Bool, &GlSettings::WindowSizing},
    {"NoHardwareScroll", KeyType::Bool, &GlSettings::NoHardwareScroll},
    {"NoMMX", KeyType::Bool, &GlSettings::NoMMX},
    {"NoISSE", KeyType::Bool, &GlSettings::NoISSE},
    {"WindowModification", KeyType::Bool, &GlSettings::WindowModification},
    {"DebugOutput", KeyType::Bool, &GlSettings::DebugOutput},
    {"pixelformat", KeyType::Int, &GlSettings::pixelformat},
    {"forcewindow", KeyType::Int, &GlSettings::forcewindow},
    {"forcefullscreen", KeyType::Int, &GlSettings::forcefullscreen},
    {"TrippleBuffer", KeyType::Int, &GlSettings::TrippleBuffer},
    {"WaitVBL", KeyType::Bool, &GlSettings::WaitVBL},
    {"Use32BitTextures", KeyType::Bool, &GlSettings::Use32BitTextures},
    {"Allow8BitTextures", KeyType::Bool, &GlSettings::Allow8BitTextures},
    {"TextureDetail", KeyType::Int, &GlSettings::TextureDetail},
    {"CompressedTextureFormat", KeyType::FourCC, nullptr},
    {"MipMapMode", KeyType::Int, &GlSettings::MipMapMode},
    {"VideoMemorySize", KeyType::Int, &GlSettings::VideoMemorySize},
    {"TextureCacheSize", KeyType::Int, &GlSettings::TextureCacheSize},
    {"ScreenWidth", KeyType::Int, &GlSettings::ScreenWidth},
    {"ScreenHeight", KeyType::Int, &GlSettings::ScreenHeight},
    {"ScreenDepth", KeyType::Int, &GlSettings::ScreenDepth},
    {"RefreshRate", KeyType::Int, &GlSettings::RefreshRate},
    {"ForceSquareTextures", KeyType::Bool, &GlSettings::ForceSquareTextures},
    {"EnumerateDevices", KeyType::Bool, &GlSettings::EnumerateDevices},
    {"ShowMemWatch", KeyType::Bool, &GlSettings::ShowMemWatch},
    {"AllowTextureTiling", KeyType::Bool, &GlSettings::AllowTextureTiling},
    {"Use32BitZBuffer", KeyType::Bool, &GlSettings::Use32BitZBuffer},
    {"FullscreenRedraw", KeyType::Bool, &GlSettings::FullscreenRedraw},
    {"nMinTextureSizeX", KeyType::Int, &GlSettings::nMinTextureSizeX},
    {"nMinTextureSizeY", KeyType::Int, &GlSettings::nMinTextureSizeY},
    {"nMaxTextureSizeX", KeyType::Int, &GlSettings::nMaxTextureSizeX},
    {"nMaxTextureSizeY", KeyType::Int, &GlSettings::nMaxTextureSizeY},
    {"DisableFog", KeyType::Bool, &GlSettings::DisableFog},
    {"Driver", KeyType::Text, nullptr},
    {"BansheeWorkaround", KeyType::Bool, &GlSettings::BansheeWorkaround},
    {"TexelCenter", KeyType::TexelCenter, nullptr},
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

bool Equal(const std::string& token, const char* word) { return strcasecmp(token.c_str(), word) == 0; }

// Whitespace-separated tokens of the file. A token longer than the token buffer keeps its
// first kGlTokenBuffer - 1 characters; the rest of it is skipped, not read as a new token.
class TokenReader {
public:
    explicit TokenReader(std::string_view text) : m_text(text) {}

    bool Next(std::string& token) {
        token.clear();
        while (m_pos < m_text.size() && IsSpace(m_text[m_pos]))
            ++m_pos;
        if (m_pos >= m_text.size())
            return false;
        while (m_pos < m_text.size() && !IsSpace(m_text[m_pos])) {
            if (token.size() < static_cast<size_t>(kGlTokenBuffer - 1))
                token.push_back(m_text[m_pos]);
            ++m_pos;
        }
        return true;
    }

    // The rest of the current line (up to max characters are kept); the reader moves past
    // the line end.
    std::string RestOfLine(size_t max) {
        std::string line;
        while (m_pos < m_text.size() && m_text[m_pos] != '\n') {
            if (line.size() < max)
                line.push_back(m_text[m_pos]);
            ++m_pos;
        }
        if (m_pos < m_text.size())
            ++m_pos;
        return line;
    }

    size_t Position() const { return m_pos; }
    void Seek(size_t pos) { m_pos = pos; }

private:
    std::string_view m_text;
    size_t m_pos = 0;
};

// The leading decimal integer of a value; false when there is none or it does not fit.
bool ParseLeadingInt(const std::string& token, int32_t& out) {
    const char* s = token.c_str();
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(s, &end, 10);
    if (end == s || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
        return false;
    out = static_cast<int32_t>(v);
    return true;
}

// "TRUE" 1, "FALSE" 0, else the leading integer; false for a value that is neither.
bool ParseIntValue(const std::string& token, int32_t& out) {
    if (Equal(token, "TRUE")) {
        out = 1;
        return true;
    }
    if (Equal(token, "FALSE")) {
        out = 0;
        return true;
    }
    return ParseLeadingInt(token, out);
}

void StoreDriver(std::string value) {
    size_t first = 0;
    while (first < value.size() && (value[first] == ' ' || value[first] == '\t' || value[first] == '"'))
        ++first;
    size_t last = value.size();
    while (last > first) {
        unsigned char c = static_cast<unsigned char>(value[last - 1]);
        if (c == ' ' || c == '"' || c <= 13)
            --last;
        else
            break;
    }
    value = value.substr(first, last - first);
    std::snprintf(g_GlSettings.Driver, sizeof g_GlSettings.Driver, "%s", value.c_str());
}

enum class BlockEnd { End, EndOfFile, NestedBegin };

// The keys of the renderer's block ("D3D"), up to and including its "END".
BlockEnd ParseConfigBlock(TokenReader& in) {
    std::string token, value;
    for (;;) {
        if (!in.Next(token))
            return BlockEnd::EndOfFile;
        if (Equal(token, "END"))
            return BlockEnd::End;
        if (Equal(token, "BEGIN")) {
            ShowLibraryMessage(19);
            return BlockEnd::NestedBegin;
        }
        const KeyInfo* key = nullptr;
        for (const KeyInfo& k : kKeys)
            if (Equal(token, k.name)) {
                key = &k;
                break;
            }
        if (!key)
            continue;
        const size_t beforeEquals = in.Position();
        if (!in.Next(token) || token != "=") {
            in.Seek(beforeEquals);
            continue;
        }
        switch (key->type) {
        case KeyType::Bool:
            if (in.Next(value) && Equal(value, "TRUE"))
                g_GlSettings.*key->field = 1;
            else if (Equal(value, "FALSE"))
                g_GlSettings.*key->field = 0;
            else
                in.Seek(beforeEquals);  // "=" and the value are read again as keys and ignored
            break;
        case KeyType::Int:
            if (in.Next(value)) {
                int32_t v = 0;
                g_GlSettings.*key->field = ParseIntValue(value, v) ? v : kDefaults.*key->field;
            }
            break;
        case KeyType::FourCC:
            g_GlSettings.CompressedTextureFormatGiven = 1;
            if (in.Next(value) && value.size() >= 4)
                g_GlSettings.CompressedTextureFormat = MakeFourCC(value[0], value[1], value[2], value[3]);
            break;
        case KeyType::Text: StoreDriver(in.RestOfLine(kGlDriverMax)); break;
        case KeyType::TexelCenter:
            if (in.Next(value)) {
                int32_t n = 0;
                if (!ParseIntValue(value, n))
                    g_GlSettings.TexelCenter = kDefaults.TexelCenter;
                else if (n >= 0 && n <= 4)
                    g_GlSettings.TexelCenter = kTexelCenterChoices[n];
            }
            break;
        }
    }
}

}  // namespace

void ParseGlConfigText(std::string_view text) {
    TokenReader in(text);
    std::string token;
    bool end = false;
    while (!end) {
        if (!in.Next(token))
            break;
        if (!Equal(token, "BEGIN"))
            continue;
        for (;;) {
            if (!in.Next(token)) {
                end = true;
                break;
            }
            if (Equal(token, "BEGIN")) {
                ShowLibraryMessage(19);
                end = true;
                break;
            }
            if (Equal(token, "END"))
                break;
            if (Equal(token, kRendererName)) {
                if (ParseConfigBlock(in) != BlockEnd::End)
                    end = true;
                break;
            }
        }
    }
    g_GlSettings.WindowSizing = 1;
    g_GlSettings.WindowModification = 1;
}

bool LoadGlConfigFile(const char* path) {
    FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f)
        return false;
    std::string text;
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        text.append(chunk, n);
    std::fclose(f);
    ParseGlConfigText(text);
    return true;
}

void LoadGlConfig() { LoadGlConfigFile("gl.cfg"); }

void ResetGlSettings() { g_GlSettings = GlSettings{}; }
