// The shipyard's commands: repairs of a ship or a convoy, extensions, and orders of new ships
// and their cancellation.
#include <algorithm>

#include "common/CommandParams.h"
#include "common/SimMath.h"
#include "fleet/Fleet.h"
#include "fleet/FleetRules.h"
#include "fleet/ShipCommands.h"
#include "world/MessageList.h"
#include "world/Town.h"

namespace {
constexpr uint16_t kInPortLimit = 4;  // states 0..3 lie in port
constexpr uint16_t kToShipyard = 4;
constexpr uint8_t kLetterRepairOrdered = 1;
constexpr uint16_t kConvoyRepairWord = 4;  // in place of a ship class: the letter is about a convoy
}  // namespace

CommandResult CmdRepairShip(GameCommand& cmd) {
    CShip* s = g_Fleet.GetLiveShip(cmd.p1);
    if (!s)
        return Refuse(CommandRefusal::NoSuchRecord);
    if (s->m_currentTown >= kTownCount)
        return Refuse(CommandRefusal::WrongPlace);
    if (s->m_state >= kInPortLimit)
        return Refuse(CommandRefusal::NotAllowed);
    // The repair of a convoy is charged for all its members: only its leader orders it, and
    // then the whole convoy goes to the shipyard (a member alone would never get there).
    CConvoy* convoy = g_Fleet.GetLiveConvoy(s->m_convoy);
    if (convoy && (convoy->m_leader != cmd.p1 || convoy->m_state >= kInPortLimit))
        return Refuse(CommandRefusal::NotAllowed);
    // A human owner's refusal (nothing to mend, no money) still idles the ship and writes.
    if (g_Towns[s->m_currentTown].RepairShip(static_cast<uint16_t>(cmd.p1)) && convoy)
        convoy->m_state = kToShipyard;
    return kDone;
}

CommandResult CmdShipyardRepair(GameCommand& cmd) {
    if (!g_Fleet.GetLiveShip(cmd.p1))
        return Refuse(CommandRefusal::NoSuchRecord);
    // No extension goes past level 2, so larger counts mean the same.
    const int levels = static_cast<int>(std::min<uint32_t>(cmd.p2, 2));
    return g_Fleet.StartShipRepair(static_cast<uint16_t>(cmd.p1), levels)
               ? kDone
               : Refuse(CommandRefusal::NotAllowed);
}

CommandResult CmdRepairConvoy(GameCommand& cmd) {
    CConvoy* convoy = g_Fleet.GetLiveConvoy(cmd.p1);
    if (!convoy)
        return Refuse(CommandRefusal::NoSuchRecord);
    if (convoy->m_currentTown >= kTownCount)
        return Refuse(CommandRefusal::WrongPlace);
    if (convoy->m_state >= kInPortLimit || !g_Fleet.GetShip(convoy->m_firstMember))
        return Refuse(CommandRefusal::NotAllowed);
    const uint8_t town = static_cast<uint8_t>(convoy->m_currentTown);
    const uint16_t first = convoy->m_firstMember;
    const int32_t cost = g_Towns[town].GetRepairCostOfGroup(first);
    int64_t members = 0, missing = 0, percentSum = 0;
    for (uint16_t m : g_Fleet.ShipChain(first, &CShip::m_nextInList)) {
        const CShip& s = g_Fleet.m_ships[m];
        missing += std::max<int64_t>(int64_t{s.m_maxHull} - s.m_hull, 0);
        percentSum += s.m_maxHull > 0 ? int64_t{s.m_hull} * 100 / s.m_maxHull : 0;
        ++members;
    }
    convoy->m_state = kToShipyard;
    const uint8_t owner = g_Fleet.m_ships[first].m_owner;
    CTrader* trader = TraderOf(owner);
    if (!trader)
        return kDone;
    CMessage letter;
    letter.m_kind = kLetterRepairOrdered;
    letter.m_subKind = town;
    letter.SetPayloadU16(0, kConvoyRepairWord);
    letter.SetPayloadU16(2, static_cast<uint16_t>(percentSum / members));
    letter.SetPayloadU32(4, static_cast<uint32_t>(cost));
    g_Letters.Post(owner, letter);
    // Paid even into debt.
    trader->Spend(CTrader::ACC_REPAIRS, cost);
    trader->AddTradeStanding(town, SimClamp32(missing));
    return kDone;
}

CommandResult CmdOrderShip(GameCommand& cmd) {
    const uint8_t trader = Byte(cmd.p2, 0);
    const int shipClass = Byte(cmd.p1, 0);
    if (cmd.p3 >= static_cast<uint32_t>(kTownCount) || shipClass > 3)
        return Refuse(CommandRefusal::BadParameter);
    if (!TraderOf(trader))
        return Refuse(CommandRefusal::NoSuchRecord);
    return g_Towns[cmd.p3].OrderShip(trader, shipClass, Byte(cmd.p4, 0) == 1)
               ? kDone
               : Refuse(CommandRefusal::NotAllowed);
}

CommandResult CmdCancelShipOrder(GameCommand& cmd) {
    if (cmd.p2 >= static_cast<uint32_t>(kTownCount) || cmd.p1 > 0xFFFF || cmd.p3 > 0xFFFF)
        return Refuse(CommandRefusal::BadParameter);
    return g_Towns[cmd.p2].CancelShipOrder(static_cast<uint16_t>(cmd.p1), static_cast<uint16_t>(cmd.p3))
               ? kDone
               : Refuse(CommandRefusal::NotAllowed);
}
