// A stand-in graphics library: every bound name as a weak export that counts its calls and
// answers 0. ReadEntries.cpp replaces the few whose arguments or results the tests read.
#include "2DLib/DodEntries.h"

#include <cstring>
#include <map>
#include <string>

namespace {
std::map<std::string, int>& Calls() {
    static std::map<std::string, int> calls;
    return calls;
}
}  // namespace

extern "C" __attribute__((visibility("default"))) void kvfake_Count(const char* name) { ++Calls()[name]; }
extern "C" __attribute__((visibility("default"))) int kvfake_CallCount(const char* name) {
    auto it = Calls().find(name);
    return it == Calls().end() ? 0 : it->second;
}
extern "C" __attribute__((visibility("default"))) void kvfake_Reset() { Calls().clear(); }

#define FAKE_ENTRY(name)                                                                                     \
    extern "C" __attribute__((weak, visibility("default"))) int name() {                                     \
        kvfake_Count(#name);                                                                                 \
        return 0;                                                                                            \
    }
DOD_ENTRY_LIST(FAKE_ENTRY, FAKE_ENTRY)
#undef FAKE_ENTRY

// An export no program binds.
extern "C" __attribute__((visibility("default"))) int dod_NotInAnyTable() { return 0; }
