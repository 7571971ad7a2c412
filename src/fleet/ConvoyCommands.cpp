// Convoy commands: forming, joining, leaving and dissolving convoys, sending a convoy off with
// its leader, off the chart on an expedition, or after a countdown in port.
#include <algorithm>

#include "common/CommandParams.h"
#include "common/CommandTypes.h"
#include "fleet/Fleet.h"
#include "fleet/FleetRules.h"
#include "fleet/ShipCommands.h"

namespace {

constexpr uint16_t kWaiting = 1;
constexpr uint32_t kMostDepartureDays = 255;  // the countdown is 16 bits of days x 256
// Where an expedition leaves the chart: the west exit.
constexpr uint32_t kExpeditionExitX = 118;
constexpr uint32_t kExpeditionExitY = 1600;

}  // namespace

// Only the ship's existence is checked here; the other conditions sit in CFleet::CreateConvoy,
// which answers kNone16 when one fails. p2 chooses a private convoy, p3 holds the waiting days in
// its low byte and p4 the destination.
CommandResult CmdCreateConvoy(GameCommand& cmd) {
    if (!g_Fleet.GetLiveShip(cmd.p1))
        return Refuse(CommandRefusal::NoSuchRecord);
    const uint16_t convoy = g_Fleet.CreateConvoy(static_cast<uint16_t>(cmd.p1), cmd.p2 != 0, Byte(cmd.p3, 0),
                                                 static_cast<uint8_t>(cmd.p4));
    return convoy == kNone16 ? Refuse(CommandRefusal::NotAllowed) : kDone;
}

CommandResult CmdDissolveConvoy(GameCommand& cmd) {
    if (!g_Fleet.GetLiveConvoy(cmd.p1))
        return Refuse(CommandRefusal::NoSuchRecord);
    g_Fleet.DissolveConvoy(static_cast<uint16_t>(cmd.p1));
    return kDone;
}

CommandResult CmdLeaveConvoy(GameCommand& cmd) {
    const CShip* s = g_Fleet.GetLiveShip(cmd.p1);
    const CConvoy* c = s ? g_Fleet.GetLiveConvoy(s->m_convoy) : nullptr;
    if (!c)
        return Refuse(CommandRefusal::NoSuchRecord);
    // A convoy does not outlive its leader's leaving by command: the whole convoy is dissolved,
    // including the escort settlement. Any other ship goes alone.
    if (c->m_leader == cmd.p1)
        g_Fleet.DissolveConvoy(s->m_convoy);
    else
        g_Fleet.LeaveConvoy(static_cast<uint16_t>(cmd.p1));
    return kDone;
}

CommandResult CmdJoinConvoy(GameCommand& cmd) {
    if (!g_Fleet.GetLiveShip(cmd.p1) || !g_Fleet.GetLiveShip(cmd.p2))
        return Refuse(CommandRefusal::NoSuchRecord);
    // p1 is a ship already in the convoy, p2 the one that joins.
    return g_Fleet.AddShipToConvoy(static_cast<uint16_t>(cmd.p1), static_cast<uint16_t>(cmd.p2))
               ? kDone
               : Refuse(CommandRefusal::NotAllowed);
}

CommandResult CmdConvoySailTo(GameCommand& cmd) {
    const uint16_t convoy = Lo16(cmd.p1);
    const uint16_t timer = Hi16(cmd.p1);
    const CConvoy* c = g_Fleet.GetLiveConvoy(convoy);
    if (!c || !g_Fleet.GetLiveShip(c->m_leader))
        return Refuse(CommandRefusal::NoSuchRecord);
    // The command is rewritten in place into a sailing order for the leader; the remaining
    // parameters pass through as they came. Convoy and timer must be read from p1 before this.
    cmd.type = CMD_SHIP_SAIL_TO;
    cmd.p1 = c->m_leader;
    const CommandResult sailed = CmdShipSailTo(cmd);
    if (!sailed.IsDone())
        return sailed;
    CConvoy& after = g_Fleet.m_convoys[convoy];
    // The longer wait wins, so a timer set while the sailing order ran is not shortened.
    after.m_timer = std::max(after.m_timer, timer);
    return kDone;
}

CommandResult CmdSendExpedition(GameCommand& cmd) {
    const uint16_t convoy = Lo16(cmd.p4);
    const CConvoy* c = g_Fleet.GetLiveConvoy(convoy);
    const CShip* leader = c ? g_Fleet.GetLiveShip(c->m_leader) : nullptr;
    if (!leader)
        return Refuse(CommandRefusal::NoSuchRecord);
    // Seaworthiness is asked only of a leader whose convoy has a state below the sea state.
    if (c->m_state < kShipStateAtSea && !leader->IsSeaworthy())
        return Refuse(CommandRefusal::NotAllowed);
    // All parameters are copied out here because cmd is overwritten by the sailing order further
    // down.
    const int32_t money = Signed(cmd.p1);
    const uint32_t farPoint = cmd.p2, word = cmd.p3;
    const uint8_t destination[2] = {Byte(cmd.p4, 2), Byte(cmd.p4, 3)};

    // kNone8 stands for no destination town; the target is the point at the west exit.
    GameCommand sail(CMD_SHIP_SAIL_TO, c->m_leader, kNone8, kExpeditionExitX, kExpeditionExitY);
    g_Fleet.m_convoys[convoy].m_expeditionChoice[0] = destination[0];
    g_Fleet.m_convoys[convoy].m_expeditionChoice[1] = destination[1];
    cmd = sail;
    CmdShipSailTo(cmd);

    CConvoy& cv = g_Fleet.m_convoys[convoy];
    cv.m_farX = static_cast<int16_t>(Lo16(farPoint));
    cv.m_farY = static_cast<int16_t>(Hi16(farPoint));
    cv.m_expeditionWord = word;
    if (CTrader* owner = TraderOf(cv.m_owner)) {
        // The payment lies between 0 and the owner's cash: 5000 asked of an owner with 3200 takes
        // 3200, and a negative request takes nothing. A convoy without a trader as owner pays
        // nothing.
        const int32_t paid = std::max(0, std::min<int32_t>(money, owner->m_money));
        owner->AddMoney(-int64_t{paid});
        cv.m_voyageMoney += paid;
    }
    return kDone;
}

CommandResult CmdSetConvoyDeparture(GameCommand& cmd) {
    CConvoy* c = g_Fleet.GetLiveConvoy(cmd.p1);
    if (!c)
        return Refuse(CommandRefusal::NoSuchRecord);
    if (cmd.p2 >= kTownCount)
        return Refuse(CommandRefusal::BadParameter);
    // The convoy must lie idle in a town, and the new destination must differ from the one it
    // already has.
    if (c->m_state != 0 || c->m_currentTown >= kTownCount || c->m_destTown == cmd.p2)
        return Refuse(CommandRefusal::NotAllowed);
    // More than 255 days would wrap the 16-bit countdown into a short one.
    const uint16_t timer = static_cast<uint16_t>(std::min(cmd.p3, kMostDepartureDays) * 256);
    c->m_destTown = static_cast<uint8_t>(cmd.p2);
    // The leader's route is built from its own destination when the convoy departs.
    if (CShip* leader = g_Fleet.GetLiveShip(c->m_leader))
        leader->m_destTown = static_cast<uint8_t>(cmd.p2);
    c->m_timer = timer;
    c->m_state = kWaiting;
    // Every member gets the same state and timer as the convoy. UpdateFromMembers raises a waiting
    // convoy's timer to the longest among its members, so an old longer value left on one ship
    // would delay the departure.
    for (uint16_t m : g_Fleet.ShipChain(c->m_firstMember, &CShip::m_nextInList)) {
        CShip& s = g_Fleet.m_ships[m];
        s.m_changeFlags |= SHIP_CHANGED_STATE;
        s.m_state = kWaiting;
        s.m_stateTimer = timer;
    }
    return kDone;
}
