/*
 * Holds the tables that tie a row to its button, mode text and registry name. The mode text is the
 * single source of a row's numbers: GetRowMode parses them from it, and RowValueName formats them
 * again as the value name.
 */
#include "kvsetup/SetupTables.h"

#include <cstdio>

const int32_t kRowStaticIds[kModeRowCount] = {1001, 1002, 1003, 1004, 1005, 1006};
const int32_t kRowTestButtonIds[kModeRowCount] = {4, 10, 11, 12, 13, 14};
// Indexed by row - 1: row 2 has id 4, "800x600x32", so each size is listed with 16 and then 32
// bits.
const int32_t kRowStringIds[kModeRowCount] = {1, 4, 2, 5, 3, 6};
const int32_t kStatusStringIds[3] = {11, 7, 12};
// Indexed by ModeStatus. LoadResults compares these words exactly, so a changed spelling would
// turn stored results into untested ones.
const char* const kStatusRegistryWords[3] = {"UNTESTED", "OK", "INAVAILABLE"};

namespace {
struct SetupString {
    int32_t id;
    const char* text;
};
constexpr SetupString kStrings[] = {
    {1, "800x600x16\t%s"},
    {2, "1024x768x16\t%s"},
    {3, "1280x1024x16\t%s"},
    {4, "800x600x32\t%s"},
    {5, "1024x768x32\t%s"},
    {6, "1280x1024x32\t%s"},
    {7, "OK"},
    {11, "Untested"},
    {12, "Not available"},
    {13, "Test all"},
};
}  // namespace

const char* LoadSetupString(int32_t id) {
    for (const SetupString& s : kStrings)
        if (s.id == id)
            return s.text;
    return "";
}

std::string FormatModeText(int32_t stringId, const std::string& statusText) {
    std::string text = LoadSetupString(stringId);
    const size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, statusText);
    return text;
}

bool ParseModeText(const std::string& text, int32_t* width, int32_t* height, int32_t* bits) {
    int w = 0, h = 0, b = 0;
    // Reading stops after the third number, so the tab and "%s" behind it do not matter. The
    // outputs are written only when all three were read.
    if (std::sscanf(text.c_str(), "%dx%dx%d", &w, &h, &b) != 3)
        return false;
    *width = w;
    *height = h;
    *bits = b;
    return true;
}

std::string ModeValueName(int32_t width, int32_t height, int32_t bits) {
    char name[48];
    std::snprintf(name, sizeof name, "%dx%dx%d", static_cast<int>(width), static_cast<int>(height),
                  static_cast<int>(bits));
    return name;
}

RowMode GetRowMode(int32_t row) {
    RowMode mode;
    if (row >= 1 && row <= kModeRowCount)
        ParseModeText(LoadSetupString(kRowStringIds[row - 1]), &mode.width, &mode.height, &mode.bits);
    // A row outside 1..6 gives zeros, which RowValueName turns into "0x0x0".
    return mode;
}

std::string RowValueName(int32_t row) {
    const RowMode mode = GetRowMode(row);
    return ModeValueName(mode.width, mode.height, mode.bits);
}
