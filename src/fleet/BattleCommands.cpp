/*
 * Carries out the commands that besiege or plunder a town, begin a sea battle, capture a ship or
 * send a pirate after one. The packed parameters are tested against the shared pools of towns,
 * ships and events before those records are used. Capture takes the longest path: the ship has to
 * leave its old owner's or band's chain and its convoy before it enters the capturer's, because
 * the same link fields serve both sides. Money moves as direct spending, a forced loan or a
 * sponsor's prize, with letters telling the players concerned.
 */
#include "fleet/BattleCommands.h"

#include <algorithm>
#include <vector>

#include "battle/TownSiege.h"
#include "common/Goods.h"
#include "common/Views.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "fleet/FleetRules.h"
#include "fleet/SeaBattleRecords.h"
#include "fleet/ShipStates.h"
#include "world/Kontor.h"
#include "world/MessageList.h"
#include "world/ShipValue.h"
#include "world/Town.h"

namespace {

constexpr CommandResult kBadParameter = Refuse(CommandRefusal::BadParameter);
constexpr CommandResult kNoSuchRecord = Refuse(CommandRefusal::NoSuchRecord);
constexpr CommandResult kNotAllowed = Refuse(CommandRefusal::NotAllowed);

constexpr uint8_t kLetterPlunderShare = 55;
constexpr uint8_t kLetterPlunder = 56;
constexpr uint8_t kLetterPirateSponsorPrize = 48;
// A plunder above this is cut to a figure of the town's poor.
constexpr int64_t kLargestPlunder = 65000;
// Keeps a share within the 16-bit amount fields of the loan record.
constexpr int32_t kLargestShare = 65500;
constexpr uint32_t kForcedLoanTicks = 5120;
constexpr uint32_t kCaptureAccusationTicks = 768;
constexpr uint8_t kChargeCapture = 4;
constexpr int32_t kCapturePenalty = 1280;
constexpr int32_t kSponsorPenalty = 65;
constexpr int64_t kLargestPrize = 60000;
constexpr uint8_t kFightFameCap = 250;
// Siege compositions the besiegers' troop table knows.
constexpr uint32_t kSiegeCompositions = 3;
// Sailors a ship of each class needs per share of a shared crew.
constexpr uint32_t kCrewFactor[4] = {5, 8, 10, 12};

bool IsTown(uint32_t town) { return town < static_cast<uint32_t>(kTownCount); }

int16_t RaisePenalty(int16_t penalty, int32_t by) {
    // The sum is made in int and held at 32767, so a high penalty cannot wrap to a negative one.
    return static_cast<int16_t>(std::min(penalty + by, 0x7FFF));
}

uint16_t NameBytes(uint8_t family, uint8_t first) { return static_cast<uint16_t>(family | (first << 8)); }

// Takes the ship out of whichever band's ship list holds it; false when none does.
bool LeaveBand(uint16_t ship) {
    for (CPirateBand& band : g_Fleet.m_bands)
        if (band.RemoveShip(ship))
            return true;
    return false;
}

// The band whose ship list holds the ship, or null.
CPirateBand* BandOf(uint16_t ship) {
    for (CPirateBand& band : g_Fleet.m_bands)
        for (uint16_t s : g_Fleet.ShipChain(band.m_firstShip, &CShip::m_nextOfOwner))
            if (s == ship)
                return &band;
    return nullptr;
}

// A pirate's sponsor earns part of what the captured ship and its cargo are worth.
void PaySponsor(uint16_t capturer, uint16_t captured, uint8_t oldOwner) {
    CFleet& fleet = g_Fleet;
    const CConvoy* convoy = fleet.GetLiveConvoy(fleet.m_ships[capturer].m_convoy);
    // The convoy's leader stands for the whole band of attackers, as his ship names both the
    // sponsor and the captain; without a usable leader the capturing ship does.
    const uint16_t leader =
        convoy && convoy->m_leader < fleet.GetShipCapacity() ? convoy->m_leader : capturer;
    const CShip& l = fleet.m_ships[leader];
    CTrader* sponsor = TraderOf(l.m_formerOwner);
    const CCaptain* captain = fleet.GetCaptain(l.m_captain);
    if (!sponsor || !captain)
        return;
    const CShip& s = fleet.m_ships[captured];
    float cargo = 0.0f;
    for (int g = 0; g < kGoodsCount; ++g)
        cargo += static_cast<float>(s.m_cargo[g]) * g_GoodBasePrice[g];
    const int64_t worth = int64_t{EstimateShipValue(0, captured)} + static_cast<int64_t>(cargo);
    // The sponsor gets 65 percent: a worth of 50000 pays 32500, while 100000 would pay 65000 and
    // is cut to 60000, which still fits the letter's 16 bits.
    const int64_t prize = std::min(worth * 65 / 100, kLargestPrize);
    sponsor->Earn(CTrader::ACC_OTHER_INCOME, prize);
    // The penalty is raised before the prize is tested, so it falls on the sponsor even when there
    // is nothing to pay out.
    sponsor->m_penalty = RaisePenalty(sponsor->m_penalty, kSponsorPenalty);
    if (prize <= 0)
        return;
    const CTrader* old = TraderOf(oldOwner);
    CMessage letter;
    letter.m_kind = kLetterPirateSponsorPrize;
    letter.m_subKind = sponsor->m_homeTown;
    letter.SetPayloadU16(0, NameBytes(captain->m_familyName, captain->m_firstName));
    letter.SetPayloadU16(2, old ? NameBytes(old->m_familyNameIndex, old->m_firstNameIndex) : 0);
    letter.SetPayloadU16(4, static_cast<uint16_t>(prize));
    // Packs two values into one field: the class takes the lowest two bits and the name index the
    // bits above.
    letter.SetPayloadU16(6, static_cast<uint16_t>(s.m_nameIndex * 4 + s.Class()));
    g_Letters.Post(l.m_formerOwner, letter);
}

}  // namespace

// p1 town, p2.b0 strength, p3.b0 composition, p4.b0 variation.
CommandResult CmdStartSiege(GameCommand& cmd) {
    if (!IsTown(cmd.p1) || (cmd.p3 & 0xFF) >= kSiegeCompositions)
        return kBadParameter;
    g_TownSieges[cmd.p1].Start(static_cast<uint8_t>(cmd.p2), static_cast<uint8_t>(cmd.p3),
                               static_cast<uint8_t>(cmd.p4));
    return kDone;
}

int32_t PlunderShare(int32_t companyValue, int64_t sum) {
    // Richer companies bear a larger part. With a value of 100000 and a sum of 20000, part is 35
    // and c % 21 is 19, so 35 + 19 + 10 = 64 percent, giving 12800. The result is in whole
    // hundreds before the clamp.
    const int64_t c = companyValue;
    const int64_t divisor = c + 100000;
    const int64_t part = divisor == 0 ? 0 : 70 * c / divisor;
    const int64_t share = 100 * (((part + c % 21 + 10) * sum + 5000) / 10000);
    return static_cast<int32_t>(std::clamp<int64_t>(share, 0, kLargestShare));
}

// p1 the sum, p2 and p3 the chronicle letter's values, p4.b0 the town.
CommandResult CmdPlunderTown(GameCommand& cmd) {
    const uint32_t townIndex = cmd.p4 & 0xFF;
    if (!IsTown(townIndex))
        return kBadParameter;
    const CTown& town = g_Towns[townIndex];
    const auto at = static_cast<uint8_t>(townIndex);
    // A zero low word in p3 means that the chronicle gets no letter.
    if ((cmd.p3 & 0xFFFF) != 0) {
        CMessage letter;
        letter.m_kind = kLetterPlunder;
        letter.m_subKind = at;
        letter.SetPayloadU16(0, static_cast<uint16_t>(cmd.p3));
        letter.SetPayloadU16(2, static_cast<uint16_t>(cmd.p2));
        letter.SetPayloadU16(4, static_cast<uint16_t>(cmd.p2 >> 16));
        letter.SetPayloadU16(6, static_cast<uint16_t>(cmd.p3 >> 16));
        g_Letters.Post(CMessageList::kToChronicle, letter);
    }
    int64_t sum = cmd.p1;
    // The replacement lies between 50000 and 65000: with 20 in that citizen count it is (50 + 4) x
    // 1000 = 54000.
    if (sum > kLargestPlunder)
        sum = (50 + town.m_citizens[2] % 16) * int64_t{1000};
    const uint32_t now = g_World.GetTick();
    for (uint16_t k : g_World.KontorChain(town.m_firstKontor, &CKontor::m_nextInTown)) {
        const uint16_t ownerIndex = g_World.GetKontor(k)->m_owner;
        CTrader* owner = ownerIndex < g_World.GetTraderCount() ? g_World.GetTrader(ownerIndex) : nullptr;
        if (!owner)
            continue;
        const int32_t share = PlunderShare(owner->m_companyValue, sum);
        // Nothing owed, nothing to write or lend.
        if (share == 0)
            continue;
        // Other traders pay at once, while a human player gets a letter and a loan that falls due
        // 5120 ticks later.
        if (!owner->IsHuman()) {
            owner->Spend(CTrader::ACC_OTHER_EXPENSES, share);
            continue;
        }
        CMessage letter;
        letter.m_kind = kLetterPlunderShare;
        letter.m_subKind = at;
        letter.SetPayloadU32(0, static_cast<uint32_t>(share));
        g_Letters.Post(ownerIndex, letter);
        EventRecord* loan = g_EventQueue.Schedule(now + kForcedLoanTicks, EREIGNIS_KREDITE);
        if (!loan)
            continue;
        // Amount and repayment are the same, so the loan carries no interest.
        loan->SetU16(kLoanAmountAt, static_cast<uint16_t>(share));
        loan->SetU16(kLoanToRepayAt, static_cast<uint16_t>(share));
        loan->SetU8(kLoanLenderAt, kLoanCitizens);
        loan->SetU8(kLoanBorrowerAt, static_cast<uint8_t>(ownerIndex));
        // The low byte of the tick is replaced by the town's number: tick 1000 and town 5 give 768
        // + 5 = 773.
        loan->SetU32(kLoanTickAt, (now & ~0xFFu) | at);
    }
    return kDone;
}

// p1 the capturing ship, p2 the captured ship.
CommandResult CmdCaptureShip(GameCommand& cmd) {
    CFleet& fleet = g_Fleet;
    CShip* c = fleet.GetLiveShip(cmd.p1);
    CShip* s = fleet.GetLiveShip(cmd.p2);
    if (!c || !s)
        return kNoSuchRecord;
    if (c->m_owner == s->m_owner || cmd.p1 == cmd.p2)
        return kNotAllowed;
    // Ships change hands inside a battle, where every side is a convoy outside the fleet's
    // lists; a ship still in the port or sea list would be lost from it.
    if (!fleet.GetLiveConvoy(s->m_convoy) || !fleet.GetLiveConvoy(c->m_convoy))
        return kNotAllowed;
    const auto capturer = static_cast<uint16_t>(cmd.p1);
    const auto captured = static_cast<uint16_t>(cmd.p2);
    // Kept because the ship's owner is overwritten near the end, while PaySponsor still needs the
    // old one.
    const uint8_t oldOwner = s->m_owner;
    CTrader* loser = TraderOf(oldOwner);
    CTrader* captor = TraderOf(c->m_owner);

    fleet.UnlinkShipChain(captured);
    // A trader has taken a ship that no trader owns but that has another trader as former owner.
    // An accusation naming both is scheduled 768 ticks ahead, and the former owner is then
    // cleared.
    if (!loser && captor && TraderOf(s->m_formerOwner) && s->m_formerOwner != c->m_owner) {
        ScheduleAccusationRecord(g_World.GetTick() + kCaptureAccusationTicks, s->m_formerOwner, c->m_owner,
                                 kChargeCapture, s->m_nameIndex);
        s->m_formerOwner = kNone8;
    }
    Views().shipSideMenu->OnShipRemoved(captured, s->m_state);
    Views().shipList->OnShipStateChanged(captured, s->m_state);
    s->m_changeFlags |= SHIP_CHANGED_OWNER;

    if (loser) {
        s->FreeRoute();
        // FindChainLink yields the link that points at the ship, so the head of the chain and a
        // place further down are unhooked in the same way.
        uint16_t* link = FindChainLink(
            loser->m_firstShip, fleet.GetShipCapacity(),
            [&fleet](uint16_t i) -> uint16_t& { return fleet.m_ships[i].m_nextOfOwner; },
            [captured](uint16_t i) { return i == captured; });
        if (link)
            *link = s->m_nextOfOwner;
        s->m_nextOfOwner = kNone16;
        loser->m_shipCount = std::max(loser->m_shipCount - 1, 0);
        if (loser->m_usableShips > 0)
            --loser->m_usableShips;
        if (loser->m_fightFame > 0)
            --loser->m_fightFame;
    } else if (!LeaveBand(captured)) {
        // In neither a trader's nor a band's hands, the ship is not passed on: its hull goes to
        // zero and the command ends here.
        s->m_hull = 0;
        return kDone;
    }

    if (CConvoy* convoy = fleet.GetLiveConvoy(s->m_convoy)) {
        if (uint16_t* link = FindChainLink(
                convoy->m_firstMember, fleet.GetShipCapacity(),
                [&fleet](uint16_t i) -> uint16_t& { return fleet.m_ships[i].m_nextInList; },
                [captured](uint16_t i) { return i == captured; }))
            *link = s->m_nextInList;
        s->m_nextInList = kNone16;
        s->m_convoy = kNone16;
        // The leader is chosen after the ship has been unhooked, so the lost ship cannot be picked
        // again.
        if (convoy->m_leader == captured) {
            convoy->SelectLeader();
            convoy->UpdateFromMembers();
        }
    }

    if (captor) {
        s->m_nextOfOwner = captor->m_firstShip;
        captor->m_firstShip = captured;
        ++captor->m_shipCount;
        ++captor->m_usableShips;
        // Taking a ship from a trader costs the captor 1280 penalty points; taking one from
        // pirates raises his standing instead.
        if (loser)
            captor->m_penalty = RaisePenalty(captor->m_penalty, kCapturePenalty);
        else
            captor->RaiseStandingAllTowns();
        captor->m_fightFame = static_cast<uint8_t>(std::min<int32_t>(captor->m_fightFame + 1, kFightFameCap));
        s->m_state = kShipStateAttackingTown;
        // The letter reads the captain's record, so it has to be posted before the captain is
        // freed below.
        if (CCaptain* captain = fleet.GetCaptain(s->m_captain); captain && !loser)
            PostCaptainTakenLetter(c->m_owner, *captain, s->m_captain, capturer);
        if (s->m_captain < fleet.GetCaptainCapacity())
            fleet.FreeCaptain(s->m_captain);
        s->m_captain = kNone16;
        s->FreeRoute();
        const CConvoy* own = fleet.GetLiveConvoy(c->m_convoy);
        // The ship takes over the destination of the capturer's convoy, or the captor's home town
        // when that is no valid town.
        s->m_destTown = own && IsTown(own->m_destTown) ? own->m_destTown : captor->m_homeTown;
    } else {
        PaySponsor(capturer, captured, oldOwner);
        if (CPirateBand* band = BandOf(capturer)) {
            s->m_nextOfOwner = band->m_firstShip;
            band->m_firstShip = captured;
        }
        if (s->m_captain < fleet.GetCaptainCapacity())
            fleet.FreeCaptain(s->m_captain);
        s->m_captain = kNone16;
        s->m_state = kShipStatePirate;
    }

    s->m_owner = c->m_owner;
    s->m_changeFlags |= SHIP_CHANGED_ORDERS | SHIP_CHANGED_OWNER | SHIP_CHANGED_STATE;
    s->m_attackFlag = c->m_attackFlag;
    // The ship joins the front of the capturer's convoy, which it could not do before its old
    // convoy's link was cut.
    if (CConvoy* own = fleet.GetLiveConvoy(c->m_convoy)) {
        s->m_nextInList = own->m_firstMember;
        own->m_firstMember = captured;
        s->m_convoy = c->m_convoy;
    }

    const uint32_t f2 = kCrewFactor[s->Class()], f1 = kCrewFactor[c->Class()];
    const uint32_t total = std::max<uint32_t>(uint32_t{c->m_crew} + s->m_crew, 2);
    // The joint crew is split by class factor: 40 sailors with factors 8 for the prize and 12 for
    // the capturer give 16 and 24. As the total is at least 2, both ships keep at least one
    // sailor.
    const uint32_t taken = std::max<uint32_t>(total * f2 / (f2 + f1), 1);
    s->m_crew = static_cast<uint16_t>(std::min<uint32_t>(taken, 0xFFFF));
    c->m_crew = static_cast<uint16_t>(std::min<uint32_t>(total - taken, 0xFFFF));
    return kDone;
}

// p1 and p2 the ships.
CommandResult CmdStartSeaBattle(GameCommand& cmd) {
    if (!g_Fleet.GetLiveShip(cmd.p1) || !g_Fleet.GetLiveShip(cmd.p2))
        return kNoSuchRecord;
    return g_Fleet.StartSeaBattle(static_cast<uint16_t>(cmd.p1), static_cast<uint16_t>(cmd.p2)) ? kDone
                                                                                                : kNotAllowed;
}

// p1.lo the ship, p1.b2 and p1.b3 the pirate captain's first- and family-name indexes, p2.lo a
// mission record, p2.b2 its register for the result, p2.b3 the pirate's strength.
CommandResult CmdPirateAttack(GameCommand& cmd) {
    const auto ship = static_cast<uint16_t>(cmd.p1);
    const auto firstName = static_cast<uint8_t>(cmd.p1 >> 16),
               familyName = static_cast<uint8_t>(cmd.p1 >> 24);
    const CShip* s = g_Fleet.GetLiveShip(ship);
    uint16_t pirate = kNone16;
    // A ship that is not at sea leaves pirate at kNone16, which leads to the refusal at the end.
    if (s && (s->m_state == kShipStateAtSea || s->m_state == ShipState::kAtSeaToo))
        pirate = g_Fleet.CreatePirateShip(ship, cmd.p2 >> 24);
    uint16_t captain = kNone16;
    if (CShip* p = g_Fleet.GetLiveShip(pirate)) {
        captain = p->m_captain;
        if (CCaptain* c = g_Fleet.GetCaptain(captain)) {
            c->m_firstName = firstName;
            c->m_familyName = familyName;
        }
    }
    const auto mission = static_cast<uint16_t>(cmd.p2);
    const uint32_t slot = (cmd.p2 >> 16) & 0xFF;
    const EventRecord* record = g_EventQueue.GetRecord(mission);
    std::vector<uint32_t>* registers =
        record && record->m_type == EREIGNIS_MISSION ? g_EventQueue.GetRegisters(mission) : nullptr;
    // The mission learns the outcome here, also on failure, when it reads 0xFFFFFFFE. On success
    // the first name is the top byte, the family name the next and the captain the low word: 2, 5
    // and 7 give 0x02050007.
    if (registers && slot < registers->size())
        (*registers)[slot] =
            pirate == kNone16 ? 0xFFFFFFFEu : (uint32_t{firstName} * 256 + familyName) * 65536 + captain;
    return pirate == kNone16 ? kNotAllowed : kDone;
}
