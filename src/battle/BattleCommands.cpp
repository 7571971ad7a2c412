/*
 * Unpacks battle commands and applies them to the running sea battles. The orders to ships share
 * one route: ReadMarked decodes the slot and masks, CheckMarked refuses bad ones, and
 * ForEachCommanded changes the ships. Handlers test their own values before taking that route, so
 * a refused order changes no ship. The time step and the player's decision bypass it and go to the
 * battle list or the battle itself. BattleOrderTrader reuses the decoding and checks to tell whose
 * ships an order marks.
 */
#include "battle/BattleCommands.h"

#include "battle/BattleMath.h"
#include "battle/BattleShip.h"
#include "battle/SeaBattle.h"
#include "battle/SeaBattleList.h"
#include "common/CommandTypes.h"
#include "world/World.h"

namespace {

// Four groups of 64 cover participant slots 0..255.
constexpr uint32_t kGroups = 4;
constexpr uint32_t kGroupSize = 64;
constexpr uint32_t kNoActing = 0xFFFFFFFFu;

// The participants an order marks: a battle slot, a group of 64 slots and its two mask words
// (high for slots 32..63 of the group, low for 0..31).
struct Marked {
    CSeaBattle* battle = nullptr;
    uint8_t value = 0;
    uint32_t group = 0;
    uint32_t high = 0;
    uint32_t low = 0;

    // Calls fn with absolute slot numbers in ascending order. In group 1, bit 3 of the low word is
    // slot 67 and bit 0 of the high word is slot 96.
    template <class Fn> void ForEach(Fn fn) const {
        for (uint32_t bit = 0; bit < 64; ++bit) {
            const uint32_t word = bit < 32 ? low : high;
            if ((word >> (bit % 32)) & 1)
                fn(group * kGroupSize + bit);
        }
    }
};

// 115, 116, 120, 121: +4 slot, +5 value, +6 group, +8 high mask, +12 low mask. 118: +4 slot,
// +5 group, +6 x, +8 y, +12 high mask, +16 low mask.
Marked ReadMarked(const GameCommand& cmd) {
    Marked m;
    m.battle = g_SeaBattleList.GetBattle(cmd.p1 & 0xFF);
    // The move order keeps x in the upper half of p1, which leaves no room for a value byte: its
    // group moves down into that byte and value stays 0.
    if (CommandTypeOf(cmd) == CMD_BATTLE_MOVE_TO) {
        m.group = (cmd.p1 >> 8) & 0xFF;
        m.high = cmd.p3;
        m.low = cmd.p4;
    } else {
        m.value = static_cast<uint8_t>(cmd.p1 >> 8);
        m.group = (cmd.p1 >> 16) & 0xFF;
        m.high = cmd.p2;
        m.low = cmd.p3;
    }
    return m;
}

// The battle must be there, the group 0..3 and every marked participant present.
CommandResult CheckMarked(const Marked& m) {
    // Must come before the walk over the slots, which uses the battle pointer.
    if (!m.battle)
        return Refuse(CommandRefusal::NoSuchRecord);
    if (m.group >= kGroups)
        return Refuse(CommandRefusal::BadParameter);
    bool present = true;
    // Once one participant is missing the result stays false and no further ships are looked up.
    // Empty masks pass, so an order marking nobody is done without effect.
    m.ForEach([&](uint32_t slot) { present = present && m.battle->GetShip(slot) != nullptr; });
    return present ? kDone : Refuse(CommandRefusal::NoSuchRecord);
}

// Orders reach the ships a human commands; a marked ship the computer drives is passed over.
template <class Fn> CommandResult ForEachCommanded(GameCommand& cmd, Fn fn) {
    // Everything is checked before the first ship changes, so one missing participant refuses the
    // whole order.
    const Marked m = ReadMarked(cmd);
    const CommandResult check = CheckMarked(m);
    if (!check.IsDone())
        return check;
    m.ForEach([&](uint32_t slot) {
        // Not null here: CheckMarked has already found a ship in every marked slot.
        CBattleShip* ship = m.battle->GetShip(slot);
        if (!ship->IsComputerDriven())
            fn(*ship, m.value);
    });
    return kDone;
}

}  // namespace

CommandResult CmdBattleOrder(GameCommand& cmd) {
    return ForEachCommanded(cmd, [](CBattleShip& ship, uint8_t value) { ship.EngageTarget(value); });
}

CommandResult CmdBattleSetTarget(GameCommand& cmd) {
    const Marked m = ReadMarked(cmd);
    // With no battle the target test is skipped, and ForEachCommanded then refuses the order with
    // NoSuchRecord.
    if (m.battle) {
        const uint8_t target = m.value;
        const int participants = m.battle->m_sideShipCount[0] + m.battle->m_sideShipCount[1];
        // Target numbers from kFirstDefenceTarget up mean defences only in a town attack; in other
        // battles they must pass as participants.
        const bool defence = m.battle->IsTownAttack() && target >= CBattleShip::kFirstDefenceTarget &&
                             target != CBattleShip::kNoTarget;
        const bool participant = target < participants && m.battle->GetShip(target);
        // kNoTarget is accepted too and clears the ships' targets.
        if (!defence && !participant && target != CBattleShip::kNoTarget)
            return Refuse(CommandRefusal::BadParameter);
    }
    // A boarding ship keeps its partner.
    return ForEachCommanded(cmd, [](CBattleShip& ship, uint8_t target) {
        if (!(ship.m_flags & BSF_BOARDING))
            ship.m_target = target;
    });
}

CommandResult CmdStepSeaBattles(GameCommand& cmd) {
    // Only the low half of p1 counts, and larger requests are cut to kMaxSteps instead of being
    // refused.
    const uint32_t steps = cmd.p1 & 0xFFFF;
    g_SeaBattleList.StepBattles(
        static_cast<uint16_t>(steps < CSeaBattleList::kMaxSteps ? steps : CSeaBattleList::kMaxSteps));
    return kDone;
}

CommandResult CmdBattleMoveTo(GameCommand& cmd) {
    // Both coordinates come from unsigned 16-bit halves and cannot be negative, so only the upper
    // bounds need a test. The far edges, 4216 and 3740, are allowed.
    const int32_t x = static_cast<int32_t>(cmd.p1 >> 16);
    const int32_t y = static_cast<int32_t>(cmd.p2 & 0xFFFF);
    if (x > battle::kPlaneWidth || y > battle::kPlaneHeight)
        return Refuse(CommandRefusal::BadParameter);
    // The moved ships give up their targets, except a boarding ship its partner, so that they
    // follow the move order.
    return ForEachCommanded(cmd, [x, y](CBattleShip& ship, uint8_t) {
        ship.SetMoveTarget(x, y);
        if (!(ship.m_flags & BSF_BOARDING))
            ship.m_target = CBattleShip::kNoTarget;
    });
}

CommandResult CmdBattleDecision(GameCommand& cmd) {
    CSeaBattle* battle = g_SeaBattleList.GetBattle(cmd.p1);
    if (!battle)
        return Refuse(CommandRefusal::NoSuchRecord);
    const uint32_t trader = cmd.p2 & 0xFFFF;
    if (trader >= g_World.GetTraderCount() || cmd.p3 > 1)
        return Refuse(CommandRefusal::BadParameter);
    // The decision is stored before the list is asked to end the battle, so that the request check
    // sees it.
    battle->SetPlayerDecision(static_cast<uint16_t>(trader), static_cast<uint8_t>(cmd.p3));
    g_SeaBattleList.EndIfRequested(static_cast<uint8_t>(cmd.p1));
    return kDone;
}

CommandResult CmdBattleBoardOrder(GameCommand& cmd) {
    // This is the byte ReadMarked later hands on as the value; only 0 and 1 are accepted.
    if (((cmd.p1 >> 8) & 0xFF) > 1)
        return Refuse(CommandRefusal::BadParameter);
    return ForEachCommanded(cmd, [](CBattleShip& ship, uint8_t value) { ship.m_boardOrder = value; });
}

CommandResult CmdBattleSailLevel(GameCommand& cmd) {
    // Levels run from 0 to kFullSail; a higher one is refused before it can reach m_orderedSail.
    if (((cmd.p1 >> 8) & 0xFF) > CShipMotion::kFullSail)
        return Refuse(CommandRefusal::BadParameter);
    return ForEachCommanded(cmd, [](CBattleShip& ship, uint8_t value) { ship.m_orderedSail = value; });
}

uint32_t BattleOrderTrader(const GameCommand& cmd) {
    const Marked m = ReadMarked(cmd);
    if (!CheckMarked(m).IsDone())
        return kNoActing;
    uint32_t trader = kNoActing;
    bool one = true;
    // Unlike ForEachCommanded, this counts computer-driven ships too. Marked ships of traders 3
    // and 3 give 3, while 3 and 5 give kNoActing.
    m.ForEach([&](uint32_t slot) {
        const CBattleShip* ship = m.battle->GetShip(slot);
        // An entry index beyond the battle's entries has no trader and must not index the table.
        const uint32_t owner =
            ship->m_entry < m.battle->m_entryCount ? m.battle->m_entryTrader[ship->m_entry] : kNoActing;
        if (trader == kNoActing)
            trader = owner;
        // Stays false after the first mismatch, whatever the later ships say.
        one = one && owner == trader;
    });
    return one ? trader : kNoActing;
}
