// The synchronisation round (142) and the failure message (147). Every machine posts what
// it holds of the world; the host compares the reports (164, SyncCheck).
//
// What the reports carry:
// - 145 (only when 142's p2 is 1): p1 the world tick; p2 the sum over the players' traders
//   (from index 20) of money + reserved word + reputation + 100, masked to 30 bits; p3 the sum
//   of the towns' populations; p4 the sum of six fleet counters (the three pool sizes and the
//   three free-list heads of ships, convoys and captains).
// - 163: over all towns and goods, p1 the sum of the stocks, p2 of the day's inputs asked for,
//   p3 of the day's production, each masked to 29 bits; p4 the world tick. These are saved
//   figures every machine holds alike.
// - 164: the digest of the whole simulation state (HashSimulation, the lockstep value, which
//   leaves out what differs between machines by design) in p1 (low half) and p3 (high half);
//   the low 16 bits of p2 the world tick's, which the host reads as the round.
#include "common/CommandTypes.h"
#include "common/Views.h"
#include "fleet/Fleet.h"
#include "platform/Time.h"
#include "session/GameSession.h"
#include "session/PlayerCommands.h"
#include "world/Town.h"
#include "world/World.h"

namespace {
constexpr uint32_t kSyncWaitStepMs = 25;
constexpr uint32_t kFirstPlayerTrader = 20;
constexpr uint32_t kMask29 = 0x1FFFFFFF;
constexpr uint32_t kMask30 = 0x3FFFFFFF;

const char kSyncFailureText[] = "\n\\c\\f0_Network failure\n\n\\l\\f1_A synchronizing error has occured.\nIt "
                                "is recommended to stop the current "
                                "game and to start a new network game by loading the savegame \"network\". "
                                "This savegame has been created "
                                "automatically when the error occured.";
constexpr float kSyncFailureScale = 0.75f;
}  // namespace

GameCommand CGameSession::SyncTotals() const {
    uint32_t traders = 0;
    for (uint16_t t = kFirstPlayerTrader; t < g_World.GetTraderCount(); ++t) {
        const CTrader& trader = *g_World.GetTrader(t);
        traders += static_cast<uint32_t>(static_cast<int32_t>(trader.m_money)) +
                   static_cast<uint32_t>(trader.m_reserved) +
                   static_cast<uint32_t>(trader.m_reputation + 100);
    }
    uint32_t population = 0;
    for (const CTown& town : g_Towns)
        population += static_cast<uint32_t>(town.m_population);
    const uint32_t fleet = uint32_t{g_Fleet.GetShipCapacity()} + g_Fleet.GetConvoyCapacity() +
                           g_Fleet.GetCaptainCapacity() + g_Fleet.m_shipFreeHead + g_Fleet.m_convoyFreeHead +
                           g_Fleet.m_captainFreeHead;
    return GameCommand(CMD_SYNC_DIGEST_C, g_World.GetTick(), traders & kMask30, population, fleet);
}

GameCommand CGameSession::SyncStockSums() const {
    uint32_t stock = 0, used = 0, produced = 0;
    for (const CTown& town : g_Towns)
        for (int g = 0; g < kGoodsCount; ++g) {
            stock += static_cast<uint32_t>(town.m_goods.m_stock[g]);
            used += static_cast<uint32_t>(town.m_goods.m_usedToday[g]);
            produced += static_cast<uint32_t>(town.m_goods.m_producedToday[g]);
        }
    return GameCommand(CMD_SYNC_TOTALS, stock & kMask29, used & kMask29, produced & kMask29,
                       g_World.GetTick());
}

bool CGameSession::WaitForRoomInHead(uint32_t timeoutMs) {
    for (uint32_t waited = 0; OutgoingHeadCount() >= kOutgoingHeadFull; waited += kSyncWaitStepMs) {
        // Only the network thread empties the head: without it (a local game, or a thread that
        // has ended) the wait would never end.
        if (!IsNetworked() || waited >= timeoutMs)
            return false;
        if (m_networkThreadOff)
            NetworkPass();
        else if (!m_threadRunning)
            return false;
        kvplat::Sleep(kSyncWaitStepMs);
    }
    return true;
}

void CGameSession::RunSyncRound(const GameCommand& cmd) {
    // Phases 1..4 asked for detailed digests that no machine evaluates.
    if (cmd.p1 >= 1 && cmd.p1 <= 4)
        return;
    if (cmd.p2 == 1 && OutgoingHeadCount() < kOutgoingHeadFull)
        static_cast<void>(PostCommand(SyncTotals()));
    m_digest[1] &= 0xFFFF0000u;
    // The first report after this sets the reference whatever its round, so a round whose
    // tick has 0 in its low 16 bits is not taken for the one before.
    m_syncReferenceDue = 1;
    if (OutgoingHeadCount() < kOutgoingHeadFull)
        static_cast<void>(PostCommand(SyncStockSums()));
    // With the head still full after the wait, this round's digest is not posted; the next
    // round catches up.
    if (!WaitForRoomInHead(kSyncWaitMs))
        return;
    static_cast<void>(PostCommand(SyncReport(static_cast<uint16_t>(g_World.GetTick() & 0xFFFF))));
}

CommandResult CmdSyncRound(GameCommand& cmd) {
    g_GameSession.RunSyncRound(cmd);
    return kDone;
}

CommandResult CmdShowSyncFailure(GameCommand&) {
    IParchmentView& parchment = *Views().parchment;
    parchment.CloseTop();
    static const char* const kOk[] = {"OK"};
    ParchmentRequest request;
    request.text = kSyncFailureText;
    request.framed = 1;
    request.buttonCount = 1;
    request.captions = kOk;
    request.aspect = kSyncFailureScale;
    parchment.Show(request);
    return kDone;
}
