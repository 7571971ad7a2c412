#include "2DLib/GraphicsBinding.h"

#include "2DLib/DodEntries.h"
#include "pixmoor/DodBinding.h"
#include "platform/Dialog.h"
#include "platform/DiskPath.h"

#include <dlfcn.h>
#include <link.h>
#include <strings.h>

#include <cstdio>
#include <cstring>

// One entry point per bound export, typed by the export's declaration. C linkage keeps their
// names plain for the wrappers below; hidden, they stay inside the program.
#define DOD_ENTRY_VARIABLE(name)                                                                             \
    __attribute__((visibility("hidden"))) decltype(&::name) kvEntry_##name = nullptr;
extern "C" {
DOD_ENTRY_LIST(DOD_ENTRY_VARIABLE, DOD_ENTRY_VARIABLE)
}
#undef DOD_ENTRY_VARIABLE

// The wrappers: each is a jump through its entry point, so the caller's arguments (in
// registers and on the stack) and the result pass through unchanged, whatever the export's
// signature. The callers see the export's own declaration. They are weak, so that a test that
// links the library's own objects as well calls those directly.
#define DOD_WRAPPER(name)                                                                                    \
    asm(".pushsection .text\n"                                                                               \
        ".weak " #name "\n"                                                                                  \
        ".type " #name ", @function\n"                                                                       \
        ".p2align 4\n" #name ":\n"                                                                           \
        "  endbr64\n"                                                                                        \
        "  jmp *kvEntry_" #name "(%rip)\n"                                                                   \
        ".size " #name ", . - " #name "\n"                                                                   \
        ".popsection\n");
DOD_ENTRY_LIST(DOD_WRAPPER, DOD_WRAPPER)
#undef DOD_WRAPPER

namespace {

#define DOD_ENTRY_RECORD(name) {[](void* address) { AssignDodSlot(kvEntry_##name, address); }, #name},
#define DOD_SKIP_RECORD(name)

void* g_loadedModule = nullptr;
void* g_lastBoundModule = nullptr;
const DodEntryRecord* g_boundTable = nullptr;
int g_boundCount = 0;

void ClearEntries(const DodEntryRecord* table, int count) {
    for (int i = 0; i < count; ++i)
        table[i].assign(nullptr);
}

void ShutDownAndRelease(void* module) {
    if (!module)
        return;
    if (auto shotDown = reinterpret_cast<decltype(&::dod_ShotDown)>(dlsym(module, "dod_ShotDown")))
        shotDown();
    dlclose(module);
}

// Looks up every record; true when none was missing.
bool BindRecords(void* module, const DodEntryRecord* table, int count) {
    bool complete = true;
    for (int i = 0; i < count; ++i) {
        void* address = dlsym(module, table[i].name);
        table[i].assign(address);
        if (!address) {
            char text[128];
            std::snprintf(text, sizeof text, "Missing Dll Entry: %s", table[i].name);
            kvplat::ShowMessageBox("pixmoor", text, kvplat::MB_KIND_ERROR);
            complete = false;
        }
    }
    return complete;
}

void* Bind(void* module, const DodEntryRecord* table, int count) {
    g_loadedModule = module;
    if (BindRecords(module, table, count)) {
        g_lastBoundModule = module;
        g_boundTable = table;
        g_boundCount = count;
        return module;
    }
    // A library that lacks a name is not kept: its addresses are forgotten and it is released,
    // and so is a library bound before it.
    ClearEntries(table, count);
    g_loadedModule = nullptr;
    if (g_lastBoundModule && g_lastBoundModule != module)
        ShutDownAndRelease(g_lastBoundModule);
    g_lastBoundModule = nullptr;
    g_boundTable = nullptr;
    g_boundCount = 0;
    dlclose(module);
    return nullptr;
}

}  // namespace

const DodEntryRecord DodEntryTable[] = {DOD_ENTRY_LIST(DOD_ENTRY_RECORD, DOD_ENTRY_RECORD)};
const int kDodEntryCount = int(sizeof DodEntryTable / sizeof DodEntryTable[0]);
const DodEntryRecord DodSetupEntryTable[] = {DOD_ENTRY_LIST(DOD_ENTRY_RECORD, DOD_SKIP_RECORD)};
const int kDodSetupEntryCount = int(sizeof DodSetupEntryTable / sizeof DodSetupEntryTable[0]);

std::string ResolveGraphicsDllPath(const char* fileName) {
    std::string name = fileName ? fileName : "";
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos)
        return name;
    if (strcasecmp(name.c_str(), "pixmoor.dll") == 0)
        name = "libpixmoor.so";
    std::string path = kvplat::ResolveDiskPath(name);
    if (!path.empty() && path[0] != '/')
        path = "./" + path;
    return path;
}

void* LoadGraphicsDll(const char* fileName) {
    return LoadGraphicsDll(fileName, DodEntryTable, kDodEntryCount);
}

void* LoadGraphicsDll(const char* fileName, const DodEntryRecord* table, int count) {
    // A file that cannot be loaded leaves a library bound before it bound, so that the unload
    // still releases it.
    void* module = fileName && *fileName
                       ? dlopen(ResolveGraphicsDllPath(fileName).c_str(), RTLD_NOW | RTLD_LOCAL)
                       : nullptr;
    if (!module)
        return nullptr;
    return Bind(module, table, count);
}

void* BindGraphicsModule(void* module) { return BindGraphicsModule(module, DodEntryTable, kDodEntryCount); }

void* BindGraphicsModule(void* module, const DodEntryRecord* table, int count) {
    if (!module)
        return nullptr;
    // Bound here, the module is released by the unload like one loaded by name: the binding
    // takes a reference of its own.
    link_map* map = nullptr;
    void* own = nullptr;
    if (dlinfo(module, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name && *map->l_name)
        own = dlopen(map->l_name, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (!own)
        return nullptr;
    return Bind(own, table, count) ? module : nullptr;
}

void UnloadGraphicsDll() {
    if (g_loadedModule) {
        if (kvEntry_dod_ShotDown)
            kvEntry_dod_ShotDown();
        dlclose(g_loadedModule);
    }
    if (g_boundTable)
        ClearEntries(g_boundTable, g_boundCount);
    g_loadedModule = nullptr;
    g_lastBoundModule = nullptr;
    g_boundTable = nullptr;
    g_boundCount = 0;
}

void* GetGraphicsModule() { return g_loadedModule; }
void* GetLastBoundGraphicsModule() { return g_lastBoundModule; }

bool IsEntryBound(const char* name) {
#define DOD_ENTRY_TEST(entry)                                                                                \
    if (std::strcmp(name, #entry) == 0)                                                                      \
        return kvEntry_##entry != nullptr;
    DOD_ENTRY_LIST(DOD_ENTRY_TEST, DOD_ENTRY_TEST)
#undef DOD_ENTRY_TEST
    return false;
}
