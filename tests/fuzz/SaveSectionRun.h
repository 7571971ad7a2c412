#pragma once
// One damaged save section against the loaders: the driver's new game is set up, the section
// replaces the world's or a town's, and a section that loads must then run a few days of the
// simulation cleanly. Shared by the fuzz target and the regression test over the corpus.
//
// Input: the first byte picks the section (0: the world; k > 0: town (k - 1) mod 20), the
// rest is the section at the current version.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/ByteIO.h"
#include "kvdriver/DemoRun.h"
#include "kvdriver/DemoWorld.h"
#include "session/SimulationState.h"
#include "world/Town.h"
#include "world/World.h"

namespace savefuzz {

constexpr uint32_t kDemoSeed = 1;
constexpr uint16_t kDemoYear = 1300;
constexpr uint32_t kDaysAfterLoad = 3;

// The untouched section of the new game: the world's (selector 0) or a town's.
inline std::vector<uint8_t> DemoSection(uint8_t selector) {
    SetUpDemoWorld(kDemoSeed, kDemoYear);
    std::vector<uint8_t> bytes{selector};
    ByteWriter out(bytes);
    if (selector == 0)
        g_World.Save(out);
    else
        g_Towns[(selector - 1) % kTownCount].Save(out);
    return bytes;
}

// Whether the section loaded; a refused one must leave the state as the set-up made it.
inline bool LoadAndRun(const uint8_t* data, size_t size, std::string* error = nullptr) {
    if (size < 1)
        return false;
    SetUpDemoWorld(kDemoSeed, kDemoYear);
    const uint64_t before = HashSimulation();
    ByteReader in(data + 1, size - 1);
    std::string why;
    bool loaded;
    if (data[0] == 0) {
        loaded = g_World.Load(in, CWorld::kSaveVersion, &why);
    } else {
        loaded = g_Towns[(data[0] - 1) % kTownCount].Load(in, CWorld::kSaveVersion);
        if (!loaded)
            why = std::string("town section: ") + (in.Why() ? in.Why() : "cut short or inconsistent");
    }
    if (error)
        *error = why;
    if (!loaded) {
        if (HashSimulation() != before)
            __builtin_trap();  // a refused section changed the state
        return false;
    }
    RunDemoDays(kDaysAfterLoad);
    return true;
}

}  // namespace savefuzz
