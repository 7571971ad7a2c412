// libFuzzer target of the saved-game loader: the input is a packed world-state image (a ".kvg"
// file), unpacked with the header's size capped, then loaded into a cleared simulation. A load
// that succeeds must leave a world that runs a day. Its corpus starts from
// tests/fuzz/corpus/save-image, a packed image of the driver's world after a month.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "common/LzPacker.h"
#include "kvdriver/DemoRun.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint32_t unpackedSize = 0;
    if (LzUnpackedSize(data, size, &unpackedSize) != LzStatus::Ok)
        return 0;
    std::unique_ptr<uint8_t[]> image(new uint8_t[unpackedSize ? unpackedSize : 1]);
    uint32_t produced = 0;
    CLzPacker packer;
    if (packer.Unpack(data, size, image.get(), unpackedSize, &produced) != LzStatus::Ok)
        return 0;
    ResetSimulation();
    std::string error;
    if (g_GameSession.LoadState(image.get(), produced, &error)) {
        if (error.size())
            __builtin_trap();  // a load that succeeds reports nothing
        RunDemoDays(1);
    }
    return 0;
}
