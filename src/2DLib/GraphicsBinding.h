#pragma once
// The programs' binding of the graphics library: libpixmoor.so is loaded by file name and each
// export of a program's name list is looked up by name into its entry point. The rest of the
// program calls the library through wrappers that carry the exports' own names and
// declarations (pixmoor/device2d/core/DodExports.h) and jump to the bound entry point with the
// arguments untouched. A wrapper may only be called after a successful binding.
//
// The game binds the 181 names of DodEntryTable; the setup tool binds DodSetupEntryTable,
// the same names without dod_ChangeTextureFlags. Both fill the same entry points.
#include "pixmoor/device2d/core/DodExports.h"

#include <string>

struct DodEntryRecord {
    // Stores a looked-up address (null included) into the record's entry point.
    void (*assign)(void* address);
    char name[64];
};

extern const DodEntryRecord DodEntryTable[];
extern const int kDodEntryCount;
extern const DodEntryRecord DodSetupEntryTable[];
extern const int kDodSetupEntryCount;

// Loads the library and binds every record of the table in order; each missing name is shown
// in one "Missing Dll Entry: %s" box. Returns the module, or null when the file cannot be
// loaded (no box) or a name is missing (the library is then released again). A name without
// a folder is looked up in the game folder; "pixmoor.dll" names libpixmoor.so.
void* LoadGraphicsDll(const char* fileName);
void* LoadGraphicsDll(const char* fileName, const DodEntryRecord* table, int count);
// Binds the same records from a module that is already loaded (dlopen handle), with the same
// reporting; on success it becomes the loaded module.
void* BindGraphicsModule(void* module);
void* BindGraphicsModule(void* module, const DodEntryRecord* table, int count);
// When a library is bound: dod_ShotDown (when bound), then the library is released. Every
// entry point and both module handles are null afterwards; a second call does nothing.
void UnloadGraphicsDll();

// The loaded module and the module of the last successful binding (null when none).
void* GetGraphicsModule();
void* GetLastBoundGraphicsModule();
// True when the record's entry point holds an address.
bool IsEntryBound(const char* name);

// The file dlopen is given for a library name: a name without a folder becomes a file of the
// game folder, "pixmoor.dll" (any letter case) becomes libpixmoor.so.
std::string ResolveGraphicsDllPath(const char* fileName);
