#pragma once
// The setup tool's fixed tables: its string table, the six display-mode rows and the status
// words of the registry.
#include <cstdint>
#include <string>

// A display mode's test result.
enum ModeStatus : int32_t {
    MODE_UNTESTED = 0,
    MODE_OK = 1,
    MODE_UNAVAILABLE = 2,
};

constexpr int kModeRowCount = 6;

// Per row (1..6 at index 0..5): the static control showing it, its Test button and the id of
// its mode text.
extern const int32_t kRowStaticIds[kModeRowCount];
extern const int32_t kRowTestButtonIds[kModeRowCount];
extern const int32_t kRowStringIds[kModeRowCount];
// Per status: the id of its row text.
extern const int32_t kStatusStringIds[3];
// Per status: the word stored in the registry.
extern const char* const kStatusRegistryWords[3];

// The registry key the results are kept under, and the adapter's value name.
constexpr const char* kResultsKey = "SOFTWARE\\Tessaril\\Korvalen 2";
constexpr const char* kAdapterValueName = "Adapter";

// Dialog ids.
enum : int32_t {
    IDOK = 1,
    IDCANCEL = 2,
    IDYES = 1,
    IDNO = 2,
    IDC_RESET = 15,
    IDC_TEST_MODE = 16,
    IDC_ADAPTER_LIST = 1000,
};

// The text of a string id; "" for an id the table lacks.
const char* LoadSetupString(int32_t id);
// A mode text ("800x600x16", a tab, "%s") with its "%s" replaced by the status text.
std::string FormatModeText(int32_t stringId, const std::string& statusText);
// Width, height and bits per pixel read from the front of a mode text with "%dx%dx%d"; false
// when the text does not start with three such numbers.
bool ParseModeText(const std::string& text, int32_t* width, int32_t* height, int32_t* bits);
// The registry value name of a mode: "%dx%dx%d".
std::string ModeValueName(int32_t width, int32_t height, int32_t bits);

// Width, height and bits per pixel of row 1..6, read from its mode text.
struct RowMode {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bits = 0;
};
RowMode GetRowMode(int32_t row);
// The registry value name of row 1..6.
std::string RowValueName(int32_t row);
