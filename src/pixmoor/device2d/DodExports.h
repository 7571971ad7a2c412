/*
 * Declares the C interface between libpixmoor.so and the programs that bind it at run time. A
 * declaration gives an export its signature and linkage; its entry in DOD_EXPORT_LIST gets it a
 * typed slot and a dlsym lookup when DodBinding expands the list. The two must be kept together: a
 * listed name with no declaration fails to compile at decltype(&::name), while a declared name
 * left off the list compiles but gets no slot. dlsym matches by name alone, so after a signature
 * change the library and its programs must be rebuilt together.
 */
#pragma once
// Every export of libpixmoor.so. The programs load the library by file name and bind these
// names with dlsym, so each is extern "C" and visible; everything else stays hidden.
// DOD_EXPORT_LIST is the one list of names; DodExports.cpp turns it into a table.
#include "pixmoor/device2d/DodTypes.h"

#include <cstdint>

// C linkage keeps each symbol equal to its source name, which BindDodExports passes to dlsym as
// #name. It also rules out overloads, so variants of one operation need names of their own, as
// with the _r and _4i endings. The visibility attribute exports the symbol even when the build
// hides symbols by default.
#define DOD_API extern "C" __attribute__((visibility("default")))

// A forward declaration is enough, since the exports pass clippers only by pointer. Programs can
// hold such a pointer and hand it back without knowing the layout of the class.
class CClipRegion;

// ---- library, device and services ----
DOD_API int32_t dod_InitHardware();
// Both integers are unnamed in the definition and have no effect; dod_InitHardware passes 0 and 0.
// The result is 1 when there is an adapter list and 0 when there is none, on repeated calls too.
DOD_API int32_t dod_InitHardware_vid(int32_t, int32_t);
// Returns 0 both after a shutdown and when the library was not started, so the result does not
// tell the two apart.
DOD_API int32_t dod_ShotDown();
DOD_API int32_t dod_CleanUp();
DOD_API void* dod_SetArchive(void* container);
// The buffer must have room for the text and its terminating zero, 11 bytes for the present
// kDllInfoText; a null buffer is ignored.
DOD_API void dod_GetDllInfo(char* buffer);
// Returns the adapter count even when adapters is null, so a caller can ask for the count alone.
DOD_API int32_t dod_GetAdapterInfos(AdapterRecord** adapters);
DOD_API int32_t dod_MessageBox(const char* text);
DOD_API int32_t dod_EnableMessageBoxes(int32_t flag);
DOD_API void dod_GetState(void* record);

// ---- clip rectangles and clippers ----
DOD_API void dod_SetClipRect_r(const DodRect* rect);
DOD_API void dod_SetClipRect_4i(int32_t left, int32_t top, int32_t right, int32_t bottom);
DOD_API void dod_SetClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
DOD_API void dod_GetClipRect_r(DodRect* rect);
DOD_API void dod_GetClipRect_4i(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);
DOD_API int32_t dod_Set2dClippingMode(int32_t mode);
DOD_API int32_t dod_Get2dClippingMode();
DOD_API int32_t dod_IsRectInClippingRegion_r(const DodRect* rect);
DOD_API int32_t dod_IsRectInClippingRegion(const DodRect* rect);
DOD_API int32_t dod_IsRectInClippingRegion_4i(int32_t left, int32_t top, int32_t right, int32_t bottom);
DOD_API CClipRegion* dod_CreateClipper();
DOD_API CClipRegion* dod_GetRectClipper();
DOD_API void dod_FreeClipper(CClipRegion* clipper);
DOD_API void dod_FreeRectClipper(CClipRegion* clipper);
DOD_API CClipRegion* dod_SetActiveClipper(CClipRegion* clipper);
DOD_API void dod_AddClipRect_r(const DodRect* rect);
DOD_API void dod_AddClipRect_4i(int32_t left, int32_t top, int32_t right, int32_t bottom);
DOD_API void dod_SubClipRect_r(const DodRect* rect);
DOD_API void dod_SubClipRect_4i(int32_t left, int32_t top, int32_t right, int32_t bottom);
DOD_API void dod_ResetClipper();
DOD_API void dod_CopyClipper(const CClipRegion* source);
DOD_API void dod_GetActiveClipperInfo(ClipperInfo* info);

// Names of all exports, in one fixed order (the order missing names are reported in).
#define DOD_EXPORT_LIST(X)                                                                                  \
    X(dod_InitHardware)                                                                                     \
    X(dod_InitHardware_vid)                                                                                 \
    X(dod_ShotDown)                                                                                         \
    X(dod_CleanUp)                                                                                          \
    X(dod_SetArchive)                                                                                       \
    X(dod_GetDllInfo)                                                                                       \
    X(dod_GetAdapterInfos)                                                                                  \
    X(dod_MessageBox)                                                                                       \
    X(dod_EnableMessageBoxes)                                                                               \
    X(dod_GetState)                                                                                         \
    X(dod_SetClipRect_r)                                                                                    \
    X(dod_SetClipRect_4i)                                                                                   \
    X(dod_SetClipRect)                                                                                      \
    X(dod_GetClipRect_r)                                                                                    \
    X(dod_GetClipRect_4i)                                                                                   \
    X(dod_Set2dClippingMode)                                                                                \
    X(dod_Get2dClippingMode)                                                                                \
    X(dod_IsRectInClippingRegion_r)                                                                         \
    X(dod_IsRectInClippingRegion)                                                                           \
    X(dod_IsRectInClippingRegion_4i)                                                                        \
    X(dod_CreateClipper)                                                                                    \
    X(dod_GetRectClipper)                                                                                   \
    X(dod_FreeClipper)                                                                                      \
    X(dod_FreeRectClipper)                                                                                  \
    X(dod_SetActiveClipper)                                                                                 \
    X(dod_AddClipRect_r)                                                                                    \
    X(dod_AddClipRect_4i)                                                                                   \
    X(dod_SubClipRect_r)                                                                                    \
    X(dod_SubClipRect_4i)                                                                                   \
    X(dod_ResetClipper)                                                                                     \
    X(dod_CopyClipper)                                                                                      \
    X(dod_GetActiveClipperInfo)

// Declared without a size, so sizeof cannot give its length here; code that walks the table needs
// g_DodExportCount.
extern const char* const g_DodExportNames[];
extern const int g_DodExportCount;
