#include "DemoImage.h"

#include "DemoRun.h"
#include "DemoWorld.h"
#include "common/ByteIO.h"
#include "fleet/EventQueue.h"
#include "world/MessageList.h"
#include "world/NameGenerator.h"
#include "world/Town.h"
#include "world/World.h"

std::vector<uint8_t> DemoStateSections(uint32_t seed, uint16_t year, uint32_t days) {
    SetUpDemoWorld(seed, year);
    RunDemoDays(days);
    std::vector<uint8_t> image;
    ByteWriter out(image);
    for (const CTown& town : g_Towns)
        town.Save(out);
    for (const auto& town : g_GoodsEnRoute)
        for (int32_t amount : town)
            out.I32(amount);
    g_World.Save(out);
    g_Letters.WriteSection(out);
    g_EventQueue.Save(out);
    g_NameGenerator.Save(out);
    return image;
}
