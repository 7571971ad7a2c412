/*
 * Sets up the demo world, plays the given days and writes the session's state into a byte vector.
 */
#include "DemoImage.h"

#include "DemoRun.h"
#include "DemoWorld.h"
#include "common/ByteIO.h"
#include "session/GameSession.h"

std::vector<uint8_t> DemoStateSections(uint32_t seed, uint16_t year, uint32_t days) {
    SetUpDemoWorld(seed, year);
    RunDemoDays(days);
    std::vector<uint8_t> image;
    ByteWriter out(image);
    g_GameSession.SaveState(out);
    return image;
}
