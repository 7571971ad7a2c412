#pragma once
// A program's binding of libpixmoor.so, which it loads by file name: one slot for each name of
// DOD_EXPORT_LIST, typed by that export's own declaration, filled by name with dlsym. The
// types come from the library's declarations alone, so a change of an export's signature
// changes its slot with it.
#include "pixmoor/device2d/core/DodExports.h"

#include <dlfcn.h>

// Stores an address from dlsym (null included) into a slot typed by its export's declaration.
template <class Slot> void AssignDodSlot(Slot& slot, void* address) {
    slot = reinterpret_cast<Slot>(address);
}

struct DodBinding {
#define DOD_BINDING_SLOT(name) decltype(&::name) name = nullptr;
    DOD_EXPORT_LIST(DOD_BINDING_SLOT)
#undef DOD_BINDING_SLOT
};

// Fills every slot from a library opened with dlopen. Each name the library lacks is passed
// to `missing` (when given) and its slot stays null; true when every slot is bound.
inline bool BindDodExports(void* library, DodBinding& binding, void (*missing)(const char* name) = nullptr) {
    bool complete = true;
    auto bind = [&](auto& slot, const char* name) {
        AssignDodSlot(slot, dlsym(library, name));
        if (!slot) {
            complete = false;
            if (missing)
                missing(name);
        }
    };
#define DOD_BINDING_BIND(name) bind(binding.name, #name);
    DOD_EXPORT_LIST(DOD_BINDING_BIND)
#undef DOD_BINDING_BIND
    return complete;
}
