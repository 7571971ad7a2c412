#include "shell/LanTestSwitch.h"

#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/Views.h"
#include "platform/Net.h"
#include "platform/Time.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "world/World.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void PrintDigestLine(const char* what) {
    const uint32_t player = g_GameSession.m_currentPlayer;
    const int home =
        player < g_World.GetTraderCount() ? int(g_World.GetTrader(uint16_t(player))->m_homeTown) : -1;
    std::fprintf(stderr, "lan %s tick %u digest %016llx player %u home %d town %d\n", what, g_World.GetTick(),
                 static_cast<unsigned long long>(HashSimulation()), player, home,
                 Views().townView->ShownTown());
    std::fflush(stderr);
}

// The lobby row a slot's state (127) has just been written to, as the screen holds it.
void PrintLobbyLine(const GameCommand& cmd) {
    const uint32_t slot = cmd.p1 & 0xFF;
    const uint32_t offset = cmd.p1 >> 24;
    const LobbySlot* row = Views().networkSetup->Slot(slot);
    if (offset != 0 || !row)
        return;
    const int32_t role = g_GameSession.Role();
    std::fprintf(stderr, "lan lobby slot %u home %u ready %u own %u\n", slot, unsigned(row->options),
                 unsigned(row->ready), unsigned(role >= 0 && slot == uint32_t(role)));
    std::fflush(stderr);
}

}  // namespace

void InstallLanTestSwitch() {
    const char* value = std::getenv("KORVALEN_LAN");
    if (!kvplat::IsHeadless() || !value || !*value)
        return;
    char* end = nullptr;
    const unsigned long port = std::strtoul(value, &end, 10);
    if (*end != 0 || port == 0 || port > 0xFFFF) {
        std::fprintf(stderr, "KORVALEN_LAN \"%s\": not a port\n", value);
        return;
    }
    kvplat::NetSettings net = kvplat::NetGetSettings();
    net.transport = kvplat::NetTransport::Sockets;
    net.hostPort = 0;  // the game port travels in the search answer
    net.searchPort = static_cast<uint16_t>(port);
    net.searchAddress = "127.0.0.1";
    net.bindAddress = "127.0.0.1";
    // Time enough for the host's answer on a busy machine: a search that misses it empties the
    // join page's list until the next search, five seconds later.
    net.searchWaitMs = 400;
    kvplat::NetSetSettings(net);
    // The digests are taken as the start (158, after every machine has entered its game screen)
    // and each sync round run: the same points of the command stream on every machine.
    g_GameSession.m_onCommandDone = [](const GameCommand& cmd) {
        if (CommandTypeOf(cmd) == CMD_START_NETWORK_GAME)
            PrintDigestLine("start");
        else if (CommandTypeOf(cmd) == CMD_SYNC_ROUND)
            PrintDigestLine("sync");
        else if (CommandTypeOf(cmd) == CMD_LOBBY_PLAYER)
            PrintLobbyLine(cmd);
    };
}
