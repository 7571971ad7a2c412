// The tavern's contacts and the person commands: informants, burglars, shady captains and
// weapons dealers, travellers, weddings, suitors and feasts. Several schedule events or an
// accusation two days on.
#include <algorithm>

#include "common/CommandParams.h"
#include "common/GameTime.h"
#include "fleet/Captain.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "fleet/Ship.h"
#include "world/MessageList.h"
#include "world/PoliticsCommands.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"
#include "world/WorldDate.h"

namespace {
constexpr CommandResult kBadParameter = Refuse(CommandRefusal::BadParameter);
constexpr CommandResult kNoSuchRecord = Refuse(CommandRefusal::NoSuchRecord);
constexpr CommandResult kNotAllowed = Refuse(CommandRefusal::NotAllowed);
constexpr CommandResult kNoMoney = Refuse(CommandRefusal::NoMoney);
constexpr uint8_t kFree = 255;
// One deal in 1024 draws below this risks an accusation.
constexpr uint32_t kAccusationChance = 102;
constexpr uint32_t kTroubleFlags = 0xE10;
constexpr uint32_t kFirstPlayerTrader = 20;

bool IsTown(uint32_t town) { return town < static_cast<uint32_t>(kTownCount); }
CTrader* TraderAt(uint32_t index) {
    return index < g_World.GetTraderCount() ? g_World.GetTrader(static_cast<uint16_t>(index)) : nullptr;
}
// A trader who may hold a tavern slot (its index fits the slot byte; 0 and 255 mean absent
// and free).
bool IsSlotTrader(uint32_t index) { return index < g_World.GetTraderCount() && index < 255; }
int16_t RaisePenalty(int16_t penalty, int32_t by) {
    return static_cast<int16_t>(std::min(penalty + by, 0x7FFF));
}

// A record of the type with an empty payload; null when the queue has no room.
EventRecord* ScheduleBlank(uint32_t due, uint16_t type) {
    EventRecord* r = g_EventQueue.Schedule(due);
    if (r) {
        r->m_type = type;
        std::fill(std::begin(r->m_payload), std::end(r->m_payload), uint8_t{0});
    }
    return r;
}

// An accusation record; the payload as the court reads it.
void ScheduleAccusation(uint32_t due, uint8_t trader, uint8_t town, uint8_t victim, uint32_t deed,
                        uint16_t shipName = 0) {
    EventRecord* r = ScheduleBlank(due, EREIGNIS_ANKLAGE);
    if (!r)
        return;
    const CTrader* accused = g_World.GetTrader(trader);
    r->SetU8(8, trader);
    r->SetU8(9, town);
    r->SetU8(10, victim);
    r->SetU8(11, accused->m_homeTown);
    r->SetU32(12, deed);
    r->SetU8(16, 0);
    r->SetU16(22, shipName);
}

// The event with the 16 bytes of the command's four words as its payload.
void ScheduleWithParameters(uint32_t due, uint16_t type, const GameCommand& cmd) {
    EventRecord* r = g_EventQueue.Schedule(due);
    if (!r)
        return;
    r->m_type = type;
    r->SetU32(8, cmd.p1);
    r->SetU32(12, cmd.p2);
    r->SetU32(16, cmd.p3);
    r->SetU32(20, cmd.p4);
}

bool InTavernList(const CTown& town, uint32_t captain) {
    uint32_t at = town.m_tavern.captainListHead;
    for (uint32_t steps = 0; at != kNone16 && steps <= g_Fleet.m_captains.size(); ++steps) {
        if (at == captain)
            return true;
        const CCaptain* c = g_Fleet.GetCaptain(at);
        if (!c)
            return false;
        at = c->m_link;
    }
    return false;
}

// A free slot is taken by a valid trader; a taken one is released by an invalid one.
void TakeOrRelease(uint8_t& slot, uint32_t trader) {
    if (IsSlotTrader(trader)) {
        if (slot == kFree)
            slot = static_cast<uint8_t>(trader);
    } else if (slot != 0 && slot != kFree) {
        slot = kFree;
    }
}

// A shady deal of kind 6, 7 or 8: with the word's low ten bits below the chance an accusation
// follows two days on, and the town notes the trouble.
void RiskAccusation(CTown& town, int kind, uint32_t word, uint32_t trader) {
    const uint32_t now = g_World.GetTick();
    uint32_t& trouble = town.m_troubleTicks[kind - 6];
    // The trouble tick only ever holds a past tick, so this test always passes.
    if ((word & 1023) >= kAccusationChance || trouble >= now + 512)
        return;
    ScheduleAccusation(AccusationTick(now), static_cast<uint8_t>(trader), town.m_index, 0, now);
    trouble = now;
}
}  // namespace

uint32_t AccusationTick(uint32_t now, uint32_t days) {
    return ((now + days * kTicksPerDay) & ~(kTicksPerDay - 1)) + 128 + now % 128;
}

CommandResult CmdBuyInformation(GameCommand& cmd) {
    CTrader* trader = TraderAt(cmd.p1);
    if (!trader)
        return kNoSuchRecord;
    if (Signed(cmd.p3) < 0)
        return kBadParameter;
    // The money is taken unchecked: the news may leave the trader in debt.
    trader->Spend(CTrader::ACC_OTHER_EXPENSES, Signed(cmd.p3));
    if (IsTown(cmd.p4) && cmd.p1 < 256)
        g_World.m_townInfo.MarkTownSeen(static_cast<uint8_t>(cmd.p4), static_cast<uint8_t>(cmd.p1));
    if (IsTown(cmd.p2))
        g_Towns[cmd.p2].m_tavern.informant = kFree;
    return kDone;
}

// p1 a captain of the town's tavern, p2 the ship, p3 sailors hired besides, p4 days until an
// accusation (0 none). The ship, lying in its town without a captain, goes to the pirates with
// that captain; its owner bears the penalty.
CommandResult CmdHirePirateCaptain(GameCommand& cmd) {
    CShip* ship = g_Fleet.GetLiveShip(cmd.p2);
    if (!ship)
        return kNoSuchRecord;
    const uint8_t ownerIndex = ship->m_owner;
    CTrader* owner = ownerIndex >= kFirstPlayerTrader ? TraderAt(ownerIndex) : nullptr;
    const uint8_t town = ship->m_currentTown;
    // A convoy member lies in no port list; it would be lost to every list on its way out.
    if (!owner || !IsTown(town) || ship->m_state > 1 || ship->m_captain < g_Fleet.GetCaptainCapacity() ||
        ship->m_convoy < g_Fleet.GetConvoyCapacity() || cmd.p1 > 0xFFFF)
        return kNotAllowed;
    if (!g_Towns[town].RemoveTavernCaptain(static_cast<uint16_t>(cmd.p1)))
        return kNoSuchRecord;
    const auto s = static_cast<uint16_t>(cmd.p2);
    g_Fleet.m_ships[s].m_captain = static_cast<uint16_t>(cmd.p1);
    owner->m_penalty = RaisePenalty(owner->m_penalty, 1280);
    g_Fleet.ChangeShipOwner(s, kNone8, 0, 0, town);
    CShip& pirate = g_Fleet.m_ships[s];
    const int64_t extra = std::min<int64_t>(int64_t{cmd.p3} + 1, std::max(pirate.GetCrewRoom(), 0));
    pirate.m_crew = static_cast<uint16_t>(pirate.m_crew + extra);
    pirate.UpdateLoad();
    if (cmd.p4 != 0)
        ScheduleAccusation(AccusationTick(g_World.GetTick(), cmd.p4), ownerIndex, town, 0, g_World.GetTick(),
                           pirate.m_nameIndex);
    return kDone;
}

CommandResult CmdHireBurglar(GameCommand& cmd) {
    const uint8_t days = Byte(cmd.p2, 0);
    const uint32_t townIndex = Hi16(cmd.p2);
    const uint32_t hirer = Lo16(cmd.p3), victim = Hi16(cmd.p3);
    if (!IsSlotTrader(hirer))
        return kNoSuchRecord;
    if (!IsTown(townIndex) || Signed(cmd.p1) < 0)
        return kBadParameter;
    CTown& town = g_Towns[townIndex];
    uint8_t& burglar = town.m_tavern.burglar;
    const bool contactFree = burglar == kFree || burglar == hirer;
    const bool victimHere = victim >= static_cast<uint32_t>(kTownCount) &&
                            victim < g_World.GetTraderCount() &&
                            g_World.FindKontor(static_cast<uint16_t>(victim), town.m_index, false) != nullptr;
    if (!contactFree || !victimHere) {
        if (burglar != hirer)
            burglar = kFree;
        return kNotAllowed;
    }
    CTrader* trader = g_World.GetTrader(static_cast<uint16_t>(hirer));
    trader->Spend(CTrader::ACC_OTHER_EXPENSES, Signed(cmd.p1));
    burglar = 1;
    trader->m_penalty = RaisePenalty(RaisePenalty(trader->m_penalty, 256), 1280);
    const uint32_t now = g_World.GetTick();
    if (EventRecord* r =
            ScheduleBlank((now | (kTicksPerDay - 1)) + days * kTicksPerDay, EREIGNIS_EINBRECHER)) {
        r->SetU8(8, static_cast<uint8_t>(hirer));
        r->SetU8(9, town.m_index);
        r->SetU8(10, static_cast<uint8_t>(victim));
    }
    if (Byte(cmd.p4, 0))
        ScheduleAccusation(AccusationTick(now), static_cast<uint8_t>(hirer), town.m_index,
                           static_cast<uint8_t>(victim), now);
    return kDone;
}

CommandResult CmdTavernContact(GameCommand& cmd) {
    if (!IsTown(cmd.p3))
        return kBadParameter;
    CTown& town = g_Towns[cmd.p3];
    TownTavern& tavern = town.m_tavern;
    const uint32_t trader = cmd.p2;
    const bool valid = IsSlotTrader(trader);
    switch (cmd.p4) {
    case 1: TakeOrRelease(tavern.surplusBuyer, trader); return kDone;
    case 5: TakeOrRelease(tavern.traveller, trader); return kDone;
    case 3:
    case 8: {
        const uint16_t index = Lo16(cmd.p1);
        if (!InTavernList(town, index))
            return kNoSuchRecord;
        CCaptain* captain = g_Fleet.GetCaptain(index);
        if (!valid) {
            captain->m_reservedFor = kFree;
            return kDone;
        }
        if (captain->m_reservedFor != kFree)
            return kNotAllowed;
        captain->m_reservedFor = static_cast<uint8_t>(trader);
        if (cmd.p4 == 8)
            RiskAccusation(town, 8, cmd.p1 >> 16, trader);
        return kDone;
    }
    case 6: {
        TakeOrRelease(tavern.weaponsDealer, trader);
        if (!valid || tavern.weaponsDealer != trader)
            return kDone;
        const bool protectedTrader = trader == g_World.m_alderman || trader == town.m_council.m_mayor;
        if (!protectedTrader && !(town.m_stateFlags & kTroubleFlags))
            RiskAccusation(town, 6, cmd.p1, trader);
        return kDone;
    }
    case 7:
        TakeOrRelease(tavern.burglar, trader);
        if (valid && tavern.burglar == trader)
            RiskAccusation(town, 7, cmd.p1, trader);
        return kDone;
    case 9:
        for (uint8_t* slot :
             {&tavern.surplusBuyer, &tavern.traveller, &tavern.weaponsDealer, &tavern.burglar})
            if (*slot == trader)
                *slot = kFree;
        for (uint32_t at = tavern.captainListHead, steps = 0;
             at != kNone16 && steps <= g_Fleet.m_captains.size(); ++steps) {
            CCaptain* captain = g_Fleet.GetCaptain(at);
            if (!captain)
                break;
            if (captain->m_reservedFor == trader)
                captain->m_reservedFor = kFree;
            at = captain->m_link;
        }
        return kDone;
    default: return kBadParameter;
    }
}

CommandResult CmdTakeTraveller(GameCommand& cmd) {
    const uint8_t townIndex = Byte(cmd.p3, 0), destination = Byte(cmd.p3, 1);
    if (!IsTown(townIndex))
        return kBadParameter;
    TownTavern& tavern = g_Towns[townIndex].m_tavern;
    CShip* ship = g_Fleet.GetLiveShip(Lo16(cmd.p1));
    if (!ship || !IsTown(destination)) {
        tavern.traveller = kFree;
        return kDone;
    }
    // Only the offer the tavern makes, free or held by the ship's owner, can be taken.
    const uint16_t fare = Hi16(cmd.p1);
    if (fare != tavern.travellerFare || cmd.p2 != tavern.travellerDeadline ||
        destination != tavern.travellerDestination ||
        (tavern.traveller != kFree && tavern.traveller != ship->m_owner))
        return kNotAllowed;

    const uint16_t shipIndex = Lo16(cmd.p1);
    const uint8_t owner = ship->m_owner;
    const uint16_t shipName = ship->m_nameIndex;
    ship->m_travellerFlag = 1;
    ship->m_changeFlags |= SHIP_CHANGED_CARGO;
    tavern.traveller = 0;
    if (EventRecord* r = ScheduleBlank(g_World.GetTick() + 4, EREIGNIS_REISENDER)) {
        r->SetU16(8, shipIndex);
        r->SetU8(10, townIndex);
        r->SetU8(11, destination);
        r->SetU16(12, fare);
        r->SetU32(16, cmd.p2);  // the deadline, where the traveller's event reads it
    }
    if (owner < g_World.GetTraderCount()) {
        uint8_t day = 0, month = 0;
        uint16_t year = 0;
        SplitDate(cmd.p2, day, month, year);
        CMessage letter;
        letter.m_kind = kLetterTraveller;
        letter.m_subKind = townIndex;
        letter.m_payload[0] = townIndex;
        letter.m_payload[1] = destination;
        letter.SetPayloadU16(2, fare);
        letter.SetPayloadU16(4, shipName);
        letter.SetPayloadU16(6, static_cast<uint16_t>(day + 32 * month));
        g_Letters.Post(owner, letter);
    }
    return kDone;
}

CommandResult CmdScheduleWedding(GameCommand& cmd) {
    const uint32_t traderIndex = Byte(cmd.p4, 2);
    CTrader* trader = TraderAt(traderIndex);
    if (!trader)
        return kNoSuchRecord;
    const uint32_t now = g_World.GetTick();
    if (cmd.p1 <= now)
        return kBadParameter;
    const uint32_t due = cmd.p1 & ~(kTicksPerDay - 1);
    ScheduleWithParameters(due, EREIGNIS_SPIELERHEIRAT, cmd);
    g_Letters.ClearProposalAnswers(trader->m_firstLetter);
    uint8_t day = 0, month = 0;
    uint16_t year = 0;
    SplitDate(due, day, month, year);
    CMessage letter;
    letter.m_kind = kLetterWedding;
    letter.m_subKind = Byte(cmd.p3, 2);
    letter.m_payload[0] = Byte(cmd.p3, 2);
    letter.m_payload[1] = Byte(cmd.p3, 0);
    letter.m_payload[2] = Byte(cmd.p3, 1);
    letter.m_payload[3] = trader->m_homeTown;
    letter.SetPayloadU16(4, static_cast<uint16_t>(day * 256 + month - 1));
    g_Letters.Post(static_cast<int>(traderIndex), letter);
    return kDone;
}

CommandResult CmdHoldCelebration(GameCommand& cmd) {
    CTrader* trader = TraderAt(cmd.p1);
    if (!trader)
        return kNoSuchRecord;
    if (!IsTown(cmd.p3) || Signed(cmd.p4) < 0)
        return kBadParameter;
    if (trader->m_money < Signed(cmd.p4))
        return kNoMoney;
    if (EventRecord* r = ScheduleBlank(cmd.p2, EREIGNIS_STADTFEST)) {
        // Host, town and film flag are 32-bit words: the feast and the town window read them so.
        r->SetU32(8, cmd.p1);
        r->SetU32(12, cmd.p3);
        r->SetU32(16, 2);
    }
    trader->Spend(CTrader::ACC_OTHER_EXPENSES, Signed(cmd.p4));
    return kDone;
}

CommandResult CmdSendSuitor(GameCommand& cmd) {
    const uint32_t traderIndex = Byte(cmd.p3, 3);
    CTrader* trader = TraderAt(traderIndex);
    if (!trader)
        return kNoSuchRecord;
    // The amount travels as an unsigned 16-bit word, so it never pays the trader.
    const int32_t amount = Lo16(cmd.p1);
    const uint8_t brideTown = Byte(cmd.p4, 0);
    if (!IsTown(brideTown))
        return kBadParameter;
    // The money is taken unchecked: the suitor may leave the trader in debt.
    trader->Spend(CTrader::ACC_OTHER_EXPENSES, amount);
    if (Byte(cmd.p4, 3)) {
        const uint32_t d =
            trader->m_homeTown < kTownCount ? g_TownTravelTable[brideTown][trader->m_homeTown] : 0;
        const uint32_t delay = d < 56 ? d / 8 + 2 : 8;
        ScheduleWithParameters(g_World.GetTick() + delay * kTicksPerDay, EREIGNIS_NEUEBRAUT, cmd);
    } else {
        CMessage letter;
        letter.m_kind = kLetterSuitorRefused;
        letter.m_subKind = brideTown;
        letter.m_payload[0] = brideTown;
        letter.m_payload[1] = Byte(cmd.p4, 1);
        letter.m_payload[2] = Byte(cmd.p4, 2);
        letter.SetPayloadU16(4, static_cast<uint16_t>(amount));
        g_Letters.Post(static_cast<int>(traderIndex), letter);
    }
    if (CMessage* proposal = g_Letters.GetLetter(Hi16(cmd.p1)))
        if (proposal->m_kind == kLetterMarriageBroker)
            proposal->SetPayloadU16(6, 0);
    return kDone;
}
