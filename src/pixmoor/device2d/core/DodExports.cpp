/*
 * Expands the export list twice: first to make a missing declaration a compile error, then to
 * build the name table.
 */
#include "pixmoor/device2d/core/DodExports.h"

// Every listed name must be a declared export.
#define DOD_CHECK_DECLARED(name) static_assert(sizeof(&name) > 0, #name);
DOD_EXPORT_LIST(DOD_CHECK_DECLARED)
#undef DOD_CHECK_DECLARED

#define DOD_NAME_ENTRY(name) #name,
const char* const g_DodExportNames[] = {DOD_EXPORT_LIST(DOD_NAME_ENTRY)};
#undef DOD_NAME_ENTRY

// Taken from the array itself, so it follows the list.
const int g_DodExportCount = static_cast<int>(sizeof(g_DodExportNames) / sizeof(g_DodExportNames[0]));
