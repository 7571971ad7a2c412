// Mission files are outside input: any bytes must load or be refused, and a program that loads
// must run (within a lowered statement limit) without a read or write outside its file, its
// registers or the world's pools. Each input is a file image; the mission is set up and then
// run for a few dispatcher passes on a small world.
#include <cstdint>
#include <vector>

#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "fleet/MissionList.h"
#include "fleet/MissionScript.h"
#include "session/SimulationState.h"
#include "world/World.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 18))
        return 0;
    ResetSimulation();
    g_World.m_tick = 0x00100000;
    for (uint8_t t = 0; t < 21; ++t)
        g_World.AddTrader(static_cast<uint8_t>(t % 20), t < 20 ? 3 : 0, 0, 0);
    uint16_t ship = 0xFFFF;
    if (CShip* s = g_Fleet.CreateShip(ship, 4, NEW_SHIP_IN_PORT)) {
        s->m_owner = 20;
        s->m_capacity = 20000;
        g_World.GetTrader(20)->m_firstShip = ship;
    }
    g_missionStatementLimit = 2000;

    std::unique_ptr<LoadedMission> mission =
        CMissionList::CheckImage(std::vector<uint8_t>(data, data + size), nullptr);
    if (mission) {
        g_MissionList.m_missions.push_back(std::move(mission));
        StartMission(g_EventQueue, g_MissionList.GetCount(), g_World.GetTick());
        for (uint32_t pass = 0; pass < 4; ++pass)
            g_EventQueue.Dispatch(g_World.GetTick() + pass * 256 * 64);
    }
    g_missionStatementLimit = kMissionStatementLimit;
    ResetSimulation();
    return 0;
}
