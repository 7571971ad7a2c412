/*
 * Maps display layer results to texts through one constant table, searched from the front, and
 * shows them in the library's message box. Results outside the table are still reported, by
 * number.
 */
#include "pixmoor/device2d/core/DisplayErrors.h"

#include "pixmoor/device2d/core/DodExports.h"
#include "platform/DisplaySurface.h"

#include <cstdio>

namespace {
// One row of the table; the text is a literal, so callers may keep the pointer and must not free
// it.
struct ResultText {
    int32_t result;
    const char* text;
};

// The results the display layer gives, each with its symbolic name and what it means.
constexpr ResultText kResults[] = {
    {kvplat::DISP_OK, "DD_OK "},
    {kvplat::DISP_GENERIC, "DDERR_GENERIC The display failed for a reason it does not tell."},
    {kvplat::DISP_INVALIDPARAMS, "DDERR_INVALIDPARAMS One of the arguments is not valid."},
    {kvplat::DISP_INVALIDRECT, "DDERR_INVALIDRECT A rectangle lies outside its surface."},
    {kvplat::DISP_INVALIDMODE, "DDERR_INVALIDMODE The display cannot show this mode."},
    {kvplat::DISP_OUTOFMEMORY, "DDERR_OUTOFMEMORY There is not enough memory for the surface."},
    {kvplat::DISP_SURFACELOST, "DDERR_SURFACELOST The surface's memory was lost and must be restored."},
    {kvplat::DISP_WRONGMODE, "DDERR_WRONGMODE The surface was made in another display mode."},
    {kvplat::DISP_NOTFLIPPABLE, "DDERR_NOTFLIPPABLE The surface has no back buffer to flip to."},
    {kvplat::DISP_NOEXCLUSIVEMODE, "DDERR_NOEXCLUSIVEMODE The window does not have the display exclusively."},
    {kvplat::DISP_NOTLOCKED, "DDERR_NOTLOCKED The surface was not locked."},
    {kvplat::DISP_NOTIMPL, "DDERR_UNSUPPORTED The display does not do this."},
};
}  // namespace

// The row order is the return value: DISP_INVALIDPARAMS sits third and gives 2. Inserting a row
// shifts the positions after it.
int32_t LookupDirectDrawError(int32_t result) {
    for (size_t i = 0; i < sizeof kResults / sizeof kResults[0]; ++i)
        if (kResults[i].result == result)
            return int32_t(i);
    // Equals the position of DISP_OK, so 0 alone does not tell success from an unknown result;
    // DirectDrawErrorText does, by its null.
    return 0;
}

const char* DirectDrawErrorText(int32_t result) {
    for (const ResultText& r : kResults)
        if (r.result == result)
            return r.text;
    return nullptr;
}

void FormatDirectDrawError(int32_t result, const char* callText) {
    // snprintf cuts a long call text to 1023 characters and still ends it with a zero.
    char text[1024];
    const char* known = DirectDrawErrorText(result);
    if (callText) {
        if (known)
            std::snprintf(text, sizeof text, "%s returned  %s", callText, known);
        else
            std::snprintf(text, sizeof text, "%s returned undefined error %d", callText, int(result));
    } else if (known) {
        std::snprintf(text, sizeof text, "%s", known);
    } else {
        std::snprintf(text, sizeof text, "undefined error %d", int(result));
    }
    dod_MessageBox(text);
}
