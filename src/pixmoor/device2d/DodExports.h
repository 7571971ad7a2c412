#pragma once
// Every export of libpixmoor.so. The programs load the library by file name and bind these
// names with dlsym, so each is extern "C" and visible; everything else stays hidden.
// DOD_EXPORT_LIST is the one list of names; DodExports.cpp turns it into a table.
#include "pixmoor/device2d/DodTypes.h"

#include <cstdint>

#define DOD_API extern "C" __attribute__((visibility("default")))

class CClipRegion;

// ---- library, device and services ----
DOD_API int32_t dod_MessageBox(const char* text);
DOD_API int32_t dod_EnableMessageBoxes(int32_t flag);

// Names of all exports, in one fixed order (the order missing names are reported in).
#define DOD_EXPORT_LIST(X)                                                                                  \
    X(dod_MessageBox)                                                                                       \
    X(dod_EnableMessageBoxes)

extern const char* const g_DodExportNames[];
extern const int g_DodExportCount;
