// Crews, captains and names: sailors hired in a town and dismissed to it, tavern captains
// taking and giving up command, captains trained or leaving, and the name a player gives.
#include <algorithm>
#include <cstring>

#include "common/CommandParams.h"
#include "common/Indexes.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "fleet/FleetRules.h"
#include "fleet/ShipCommands.h"
#include "world/MessageList.h"
#include "world/NameGenerator.h"
#include "world/Town.h"

namespace {

constexpr uint16_t kInPortLimit = 4;        // states 0..3 lie in port
constexpr int32_t kReadinessPerMan = 2560;  // readiness lost, shared out over the crew
constexpr uint8_t kSkillRise = 50;
constexpr uint8_t kSkillTrainedOut = 249;
constexpr size_t kShipNameLength = 30;
constexpr size_t kNamePiece = 12;

// Readiness never falls below zero, however large the loss. Both dismissal handlers pass their
// loss through here before narrowing the result to the 16-bit field.
int32_t LowerReadinessBy(int32_t readiness, int32_t loss) { return std::max<int32_t>(0, readiness - loss); }

// Swords the crew no longer has hands for go back into the cargo (they weigh the same there).
void KeepSwordsWithCrew(CShip& s) {
    // Must run after m_crew has been lowered, because it measures the armed men against the new
    // crew. With 12 armed men and 9 sailors left, three swords go back as 30 goods units; with 9
    // or fewer armed nothing changes.
    if (s.m_armedCrew <= s.m_crew)
        return;
    s.m_cargo[GOOD_SWORD] += (s.m_armedCrew - s.m_crew) * kUnitsPerWeapon;
    s.m_armedCrew = s.m_crew;
    s.m_changeFlags |= SHIP_CHANGED_CARGO | SHIP_CHANGED_ARMAMENT;
}

// A ship sailing alone has no live convoy behind its m_convoy, so nothing is flagged then.
void FlagConvoy(const CShip& s, uint32_t flags) {
    if (CConvoy* c = g_Fleet.GetLiveConvoy(s.m_convoy))
        c->m_changeFlags |= flags;
}

// Two different ships of one owner lying in the same town, as the crew-transfer dialog offers.
CommandResult FindShipPair(const GameCommand& cmd, CShip*& a, CShip*& b) {
    // Both pointers are written even when the pair is refused and may be null then, so callers use
    // them only after IsDone().
    a = g_Fleet.GetLiveShip(cmd.p1);
    b = g_Fleet.GetLiveShip(cmd.p2);
    if (!a || !b)
        return Refuse(CommandRefusal::NoSuchRecord);
    // The same ship given twice would pass the owner and town tests below, so it is turned away
    // here.
    if (a == b || a->m_owner != b->m_owner)
        return Refuse(CommandRefusal::NotAllowed);
    // Two ships at sea may hold the same out-of-range town value. The range test keeps them from
    // counting as lying together.
    if (a->m_currentTown >= kTownCount || a->m_currentTown != b->m_currentTown)
        return Refuse(CommandRefusal::WrongPlace);
    return kDone;
}

// A captain writes to a human owner from the ship's town (at sea the owner's home town): his
// names, the ship's name and one word more.
void PostCaptainLetter(uint8_t kind, const CShip& s, const CCaptain& captain, uint16_t word) {
    const CTrader* owner = TraderOf(s.m_owner);
    // Ships without a trader as owner and ships of computer traders send no letter.
    if (!owner || !owner->IsHuman())
        return;
    CMessage letter;
    letter.m_kind = kind;
    letter.m_subKind = s.m_currentTown < kTownCount ? s.m_currentTown : owner->m_homeTown;
    letter.SetPayloadU16(0, captain.m_firstName);
    letter.SetPayloadU16(2, captain.m_familyName);
    letter.SetPayloadU16(4, s.m_nameIndex);
    letter.SetPayloadU16(6, word);
    g_Letters.Post(s.m_owner, letter);
}

// Up to twelve characters from the command's bytes, ending at the first zero.
std::string NamePiece(const GameCommand& cmd) {
    char bytes[kNamePiece];
    const uint32_t words[3] = {cmd.p1, cmd.p2, cmd.p3};
    // Characters 0 to 3 come from p1, 4 to 7 from p2 and 8 to 11 from p3; character 5, for
    // instance, is byte 1 of p2. All twelve places may be used, so there need not be a closing
    // zero and the length is taken with a bound.
    for (size_t k = 0; k < kNamePiece; ++k)
        bytes[k] = static_cast<char>(Byte(words[k / 4], static_cast<int>(k % 4)));
    return std::string(bytes, strnlen(bytes, kNamePiece));
}

void SetNameText(CShip& s, const std::string& text) {
    // The whole field is cleared first, so a shorter name leaves no tail of the longer one before
    // it. At most 30 characters are copied, and the field must be at least that long.
    std::memset(s.m_name, 0, sizeof s.m_name);
    std::memcpy(s.m_name, text.data(), std::min(text.size(), kShipNameLength));
    s.m_changeFlags |= SHIP_CHANGED_NAME;
}

}  // namespace

CommandResult CmdHireSailors(GameCommand& cmd) {
    CShip* s = g_Fleet.GetLiveShip(cmd.p1);
    int32_t count = Signed(cmd.p2);
    if (count < 1)
        return Refuse(CommandRefusal::BadParameter);
    if (!s)
        return Refuse(CommandRefusal::NoSuchRecord);
    const uint8_t townIndex = s->m_currentTown;
    if (townIndex >= kTownCount)
        return Refuse(CommandRefusal::WrongPlace);
    // The request is cut down instead of refused: first to the room on board, then, for a trader's
    // ship, to the sailors his byte for this town still allows. Asking for 20 with room for 12 and
    // a byte of 8 hires 8. Only when nothing is left does the command fail.
    count = std::min(count, s->GetCrewRoom());
    CTrader* owner = TraderOf(s->m_owner);
    if (owner)
        count = std::min<int32_t>(count, owner->m_townBytes[townIndex]);
    if (count < 1)
        return Refuse(CommandRefusal::NothingToMove);
    // The count was limited to this byte above, so the subtraction cannot wrap below zero.
    if (owner)
        owner->m_townBytes[townIndex] = static_cast<uint8_t>(owner->m_townBytes[townIndex] - count);
    // A new crew starts with fixed readiness, 1024 under a captain and 768 without one. Men
    // joining an existing crew leave its readiness as it is.
    if (s->m_crew == 0) {
        s->m_readiness = s->m_captain < g_Fleet.GetCaptainCapacity() ? 0x400 : 0x300;
        s->m_changeFlags |= SHIP_CHANGED_READINESS;
        s->m_crew = static_cast<uint16_t>(count);
    } else {
        s->m_crew = static_cast<uint16_t>(s->m_crew + count);
    }
    s->m_changeFlags |= SHIP_CHANGED_CREW;
    FlagConvoy(*s, CONVOY_CHANGED_CARGO);
    CTown& town = g_Towns[townIndex];
    int32_t& beggars = town.m_citizens[CITIZENS_BEGGARS];
    // Only as many citizens leave as there are beggars: hiring 10 in a town with 3 beggars takes 3
    // from the beggars and from the population, yet all 10 come aboard. The lower bound keeps a
    // negative beggar count from adding people. Beggars and population must change by the same
    // number.
    const int32_t leaving = std::clamp(beggars, 0, count);
    beggars -= leaving;
    town.m_population -= leaving;
    s->UpdateLoad();
    return kDone;
}

CommandResult CmdDismissSailors(GameCommand& cmd) {
    CShip* s = g_Fleet.GetLiveShip(cmd.p1);
    const int32_t count = Signed(cmd.p2);
    if (count < 1)
        return Refuse(CommandRefusal::BadParameter);
    if (!s)
        return Refuse(CommandRefusal::NoSuchRecord);
    if (s->m_crew == 0)
        return Refuse(CommandRefusal::NothingToMove);
    // Being in a town is not enough here, the ship's state must also be one of those in port. The
    // town test also guards the index into g_Towns below.
    if (s->m_state >= kInPortLimit || s->m_currentTown >= kTownCount)
        return Refuse(CommandRefusal::WrongPlace);
    CTown& town = g_Towns[s->m_currentTown];
    const int32_t crew = s->m_crew;
    // A request for the whole crew or more empties the ship, and only the men really aboard go
    // ashore. Readiness is then zero until CmdHireSailors sets a new starting value.
    if (count >= crew) {
        town.m_citizens[CITIZENS_BEGGARS] += crew;
        town.m_population += crew;
        s->m_crew = 0;
        s->m_readiness = 0;
    } else {
        town.m_citizens[CITIZENS_BEGGARS] += count;
        town.m_population += count;
        s->m_crew = static_cast<uint16_t>(crew - count);
        // The loss grows with the share of the crew that goes. Dismissing 5 of 20 men costs 5 *
        // 2560 / 21 = 609, so 1024 falls to 415. The divisor is the crew before the dismissal plus
        // one. As count is below a 16-bit crew here, the product stays within 32 bits.
        s->m_readiness =
            static_cast<int16_t>(LowerReadinessBy(s->m_readiness, count * kReadinessPerMan / (crew + 1)));
    }
    // The swords go back before the load is worked out, so that UpdateLoad sees the final cargo
    // and crew.
    KeepSwordsWithCrew(*s);
    s->UpdateLoad();
    s->m_changeFlags |= SHIP_CHANGED_READINESS | SHIP_CHANGED_CREW;
    FlagConvoy(*s, SHIP_CHANGED_READINESS | SHIP_CHANGED_CREW);
    return kDone;
}

CommandResult CmdHireCaptain(GameCommand& cmd) {
    CCaptain* captain = g_Fleet.GetCaptain(cmd.p1);
    CShip* s = g_Fleet.GetLiveShip(cmd.p2);
    if (!captain || !s || cmd.p3 >= kTownCount)
        return Refuse(CommandRefusal::NoSuchRecord);
    // The tavern offers its captains to the ships lying in its town.
    if (s->m_currentTown != cmd.p3)
        return Refuse(CommandRefusal::WrongPlace);
    // Taking him off the tavern's list is also the test that he was on it. It comes after all
    // other checks, so a refused command leaves him in the tavern.
    if (!g_Towns[cmd.p3].RemoveTavernCaptain(static_cast<uint16_t>(cmd.p1)))
        return Refuse(CommandRefusal::NoSuchRecord);
    // The captain's link keeps the one he replaces, who takes over again when he is dismissed.
    captain->m_link = s->m_captain;
    s->m_captain = static_cast<uint16_t>(cmd.p1);
    s->m_changeFlags |= SHIP_CHANGED_CREW;
    if (TraderOf(s->m_owner)) {
        CMessage letter;
        letter.m_kind = kLetterCaptainHired;
        letter.m_subKind = static_cast<uint8_t>(cmd.p3);
        letter.SetPayloadU16(0, static_cast<uint16_t>(cmd.p1));
        letter.SetPayloadU16(2, s->m_nameIndex);
        g_Letters.Post(s->m_owner, letter);
    }
    return kDone;
}

CommandResult CmdDismissCaptain(GameCommand& cmd) {
    CShip* s = g_Fleet.GetLiveShip(cmd.p1);
    if (!s || s->m_captain >= g_Fleet.GetCaptainCapacity())
        return Refuse(CommandRefusal::NoSuchRecord);
    if (s->m_state >= kInPortLimit || s->m_currentTown >= kTownCount)
        return Refuse(CommandRefusal::WrongPlace);
    // A ship whose owner is no trader can still dismiss its captain; only the counter is passed
    // over.
    if (CTrader* owner = TraderOf(s->m_owner))
        owner->m_dayCounter = 0;
    g_Towns[s->m_currentTown].PushTavernCaptain(s->m_captain);
    // The loss is that of one man leaving: 128 with 19 sailors aboard, but the full 2560 with
    // none. The larger the crew, the less it feels the change.
    s->m_readiness =
        static_cast<int16_t>(LowerReadinessBy(s->m_readiness, kReadinessPerMan / (s->m_crew + 1)));
    s->m_changeFlags |= SHIP_CHANGED_READINESS | SHIP_CHANGED_CREW;
    // A convoy led by this ship is dissolved with the captain's dismissal. If the ship only sails
    // in a convoy led by another, that convoy stays.
    if (const CConvoy* c = g_Fleet.GetLiveConvoy(s->m_convoy); c && c->m_leader == cmd.p1)
        g_Fleet.DissolveConvoy(s->m_convoy);
    return kDone;
}

CommandResult CmdSwapCaptains(GameCommand& cmd) {
    CShip *a, *b;
    if (const CommandResult pair = FindShipPair(cmd, a, b); !pair.IsDone())
        return pair;
    // The indexes are exchanged as they stand, so a ship without a captain may take part: the
    // captain moves over and the other ship is left without.
    std::swap(a->m_captain, b->m_captain);
    a->m_changeFlags |= SHIP_CHANGED_CREW;
    b->m_changeFlags |= SHIP_CHANGED_CREW;
    return kDone;
}

CommandResult CmdTransferSailors(GameCommand& cmd) {
    int32_t count = Signed(cmd.p3);
    if (count < 1)
        return Refuse(CommandRefusal::BadParameter);
    CShip *from, *to;
    if (const CommandResult pair = FindShipPair(cmd, from, to); !pair.IsDone())
        return pair;
    // The transfer is limited by the men aboard the first ship and the room on the second. Asking
    // for 30 with 25 men and room for 10 moves 10.
    count = std::min({count, static_cast<int32_t>(from->m_crew), to->GetCrewRoom()});
    if (count < 1)
        return Refuse(CommandRefusal::NothingToMove);
    from->m_crew = static_cast<uint16_t>(from->m_crew - count);
    to->m_crew = static_cast<uint16_t>(to->m_crew + count);
    // Only the giving ship can end up with more swords than men. The swords stay in its cargo and
    // do not follow the sailors.
    KeepSwordsWithCrew(*from);
    for (CShip* s : {from, to}) {
        s->m_changeFlags |= SHIP_CHANGED_CREW;
        s->UpdateLoad();
    }
    return kDone;
}

CommandResult CmdTrainCaptain(GameCommand& cmd) {
    CShip* s = g_Fleet.GetLiveShip(cmd.p1);
    CCaptain* captain = s ? g_Fleet.GetCaptain(s->m_captain) : nullptr;
    if (!captain)
        return Refuse(CommandRefusal::NoSuchRecord);
    // The low two bits choose: 0 clears the experience and touches neither skill nor wage, while 1
    // to 3 train m_skills[0] to m_skills[2].
    const uint32_t selector = cmd.p2 & 3;
    if (selector == 0) {
        captain->m_word = 0;  // the experience he has gathered
        return kDone;
    }
    uint8_t& skill = captain->m_skills[selector - 1];
    // A skill of 249 can still be trained and stops at 255 instead of wrapping to 43; from 250 on
    // training is refused.
    if (skill > kSkillTrainedOut)
        return Refuse(CommandRefusal::NotAllowed);
    skill = static_cast<uint8_t>(std::min(255, skill + kSkillRise));
    // The raise is signed and added in 64 bits, then held to the 32-bit range, so an extreme p3
    // cannot overflow the wage.
    captain->m_wage = static_cast<int32_t>(
        std::clamp<int64_t>(int64_t{captain->m_wage} + Signed(cmd.p3), INT32_MIN, INT32_MAX));
    // Sent after the raise, so the letter shows the new wage, of which it holds the low 16 bits.
    PostCaptainLetter(kLetterCaptainWage, *s, *captain, static_cast<uint16_t>(captain->m_wage));
    return kDone;
}

CommandResult CmdCaptainLeaves(GameCommand& cmd) {
    CShip* s = g_Fleet.GetLiveShip(cmd.p1);
    CCaptain* captain = g_Fleet.GetCaptain(cmd.p2);
    if (!s || !captain)
        return Refuse(CommandRefusal::NoSuchRecord);
    // Only the ship's own captain can give notice on it.
    if (s->m_captain != cmd.p2)
        return Refuse(CommandRefusal::NotAllowed);
    // The parting itself is left to the event due on the next tick. The captain is marked and the
    // letter sent only once the record exists, so a full queue changes nothing.
    EventRecord* record = g_EventQueue.Schedule(g_World.GetTick() + 1);
    if (!record)
        return Refuse(CommandRefusal::NoRoom);
    record->m_type = EREIGNIS_KAPITAEN_ABSCHIED;
    std::memset(record->m_payload, 0, sizeof record->m_payload);
    record->SetU32(8, cmd.p1);
    record->SetU32(12, cmd.p2);
    captain->m_flag = 1;
    // The extra word holds the owner's two name indexes, first name in the high byte: 3 and 7 give
    // 775.
    if (const CTrader* owner = TraderOf(s->m_owner))
        PostCaptainLetter(kLetterCaptainLeaving, *s, *captain,
                          static_cast<uint16_t>(owner->m_firstNameIndex * 256 + owner->m_familyNameIndex));
    return kDone;
}

CommandResult CmdSetShipName(GameCommand& cmd) {
    CShip* s = g_Fleet.GetLiveShip(cmd.p4);
    if (!s)
        return Refuse(CommandRefusal::NoSuchRecord);
    // The ship's index comes in p4 because p1 to p3 are filled with the name. A name of more than
    // twelve characters needs CmdAppendShipName for the rest.
    const std::string name = NamePiece(cmd);
    uint16_t index = s->m_nameIndex;
    if (!g_NameGenerator.FindOrAddShipName(name.c_str(), index))
        return Refuse(CommandRefusal::NoRoom);
    // Index and text are both set only after the name has its entry, so the two agree and a
    // refusal keeps the old name.
    s->m_nameIndex = index;
    SetNameText(*s, name);
    return kDone;
}

CommandResult CmdAppendShipName(GameCommand& cmd) {
    CShip* s = g_Fleet.GetLiveShip(cmd.p4);
    if (!s)
        return Refuse(CommandRefusal::NoSuchRecord);
    const std::string piece = NamePiece(cmd);
    // The length is bounded by the field's size, since a name that fills the field has no closing
    // zero.
    const std::string old(s->m_name, strnlen(s->m_name, sizeof s->m_name));
    // Characters past the thirtieth are dropped: 28 old ones and a piece of 12 keep only the first
    // two of the piece.
    const std::string full = (old + piece).substr(0, kShipNameLength);
    // The entry grows in place while it is the ship's own new one and the whole name fits;
    // otherwise the full name is looked up or added as an entry of its own.
    const bool fits = old.size() + piece.size() <= kShipNameLength;
    // When the name does not fit, the append is not even tried, because it would put the uncut
    // piece into the shared entry.
    if (!fits || !g_NameGenerator.AppendShipNameText(piece.c_str(), s->m_nameIndex)) {
        uint16_t index = s->m_nameIndex;
        if (!g_NameGenerator.FindOrAddShipName(full.c_str(), index))
            return Refuse(CommandRefusal::NoRoom);
        s->m_nameIndex = index;
    }
    SetNameText(*s, full);
    return kDone;
}
