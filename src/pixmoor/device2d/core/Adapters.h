#pragma once
// The display adapters and their modes, listed once at start-up, and the display device the
// screens open on (the library's "DirectDraw object": the chosen adapter).
#include "pixmoor/device2d/core/DodTypes.h"
#include "platform/Display.h"

#include <cstdint>
#include <vector>

constexpr size_t kAdapterStringMax = 1022;

// The adapter list: records owned by the library, valid until shutdown.
extern AdapterRecord* g_AdapterList;
extern uint32_t g_AdapterCount;
// "%s - %s" of the adapter to use; empty means the default display device.
extern char g_AdapterString[kAdapterStringMax + 1];
// 1 when the adapter chosen by name is not the default display device.
extern int32_t g_AdapterSelected;

// Builds adapter records from the display layer's list: one entry per distinct (width,
// height, depth) deeper than 8 bits, collecting its refresh rates. Returns the count and
// stores the array (null for none) in *out.
uint32_t BuildAdapterRecords(const std::vector<kvplat::DisplayAdapterInfo>& adapters, AdapterRecord** out);
// Frees records made by BuildAdapterRecords.
void FreeAdapterRecords(AdapterRecord* records, uint32_t count);
// Lists the display layer's adapters into g_AdapterList.
void EnumerateAdapters();
// Frees the adapter list, then releases the display device. Returns 1.
int FreeAdapterList();

// Opens the display device for the named adapter (null or empty: default). 1 on success;
// failures are reported with the library's messages 6 and 7.
int CreateDirectDraw(const char* adapterString);
void ReleaseDirectDraw();
// True while a display device is open; the index of its adapter in the display layer's list.
bool IsDirectDrawCreated();
int GetDirectDrawAdapter();
