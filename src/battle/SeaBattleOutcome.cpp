// The end of a sea battle: the ship the next battle attacks, the reports, letters and the local
// player's headline, the pirate chronicle, captures by boarding, and what goes back to the
// fleet once the end countdown has run out.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "battle/BattleShip.h"
#include "battle/Salvo.h"
#include "battle/SeaBattle.h"
#include "battle/SeaBattleList.h"
#include "common/BoundedText.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/IndexChain.h"
#include "common/SessionLink.h"
#include "common/Views.h"
#include "fleet/Fleet.h"
#include "world/MessageList.h"
#include "world/NameGenerator.h"
#include "world/World.h"

namespace {

// Ship type words by the fleet ship's type byte.
constexpr const char* kTypeWord[4] = {"snaikka", "crayer", "cog", "holk"};
constexpr const char* kTypeThe[4] = {"the snaikka", "the crayer", "the cog", "the holk"};
constexpr const char* kTypeTheCapital[4] = {"The snaikka", "The crayer", "The cog", "The holk"};
constexpr const char* kTypeHis[4] = {"his snaikka", "his crayer", "his cog", "his holk"};

// A sea battle with pirates, in the chronicle.
constexpr uint8_t kLetterPirateBattle = 42;

// Room of the battle's message text.
constexpr size_t kMessageRoom = 2047;

// Room of one line or name piece; every longer result is cut.
constexpr size_t kPieceSize = 256;

// An entry whose number is no trader's is treated as a pirate throughout the texts below.
bool IsTrader(uint32_t trader) { return trader < g_World.GetTraderCount(); }

// Passing a null pointer to %s is undefined, so a missing name becomes an empty one.
const char* Safe(const char* text) { return text ? text : ""; }

// "%s %s %s" style: the trader's title, first name and family name.
std::string TitledName(uint16_t trader, const char* format) {
    // The trader is used without a check, so callers must have tested IsTrader. The title follows
    // the rank in the home town, or rank 0 when the home town is not a valid one; the format needs
    // exactly three %s.
    const CTrader& t = *g_World.GetTrader(trader);
    const uint8_t rank = t.m_homeTown < kTownCount ? t.m_socialRank[t.m_homeTown] : 0;
    return FormatBattleText(format, Safe(CTrader::GetSocialRankTitle(rank, t.m_male != 0)),
                            Safe(g_NameGenerator.GetFirstName(t.m_firstNameIndex)),
                            Safe(g_NameGenerator.GetFamilyName(t.m_familyNameIndex)));
}

// The captain of a convoy's leader, when the leader still floats and has one.
const CCaptain* LeaderCaptain(uint16_t convoy) {
    const CConvoy* c = g_Fleet.GetLiveConvoy(convoy);
    if (!c)
        return nullptr;
    // A leader with no hull left counts as gone. Callers take null as the sign to speak of an
    // unknown pirate.
    const CShip* leader = g_Fleet.GetShip(c->m_leader);
    if (!leader || leader->m_hull <= 0)
        return nullptr;
    return g_Fleet.GetCaptain(leader->m_captain);
}

// Opens a sentence, hence the capital, and reads the captain as he is now. PirateByRecord uses the
// names the battle keeps, which do not depend on the leader still floating.
std::string PirateByLeader(uint16_t convoy) {
    const CCaptain* captain = LeaderCaptain(convoy);
    if (!captain)
        return "The unknown pirate";
    return FormatBattleText("The pirate %s %s", Safe(g_NameGenerator.GetFirstName(captain->m_firstName)),
                            Safe(g_NameGenerator.GetFamilyName(captain->m_familyName)));
}

// The result indexes the four-word tables above, so it must lie in 0 to 3.
int TypeOf(const CBattleShip& ship) { return ship.Ship().Class(); }

}  // namespace

// The result is cut at 255 characters. The arguments go through C varargs, so a std::string must
// be passed as c_str().
std::string FormatBattleText(const char* format, ...) {
    char buffer[kPieceSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// The trader is the one who lost ships. The payload carries indexes and numbers instead of text,
// so the order of its bytes is an agreement with whatever turns the letter into words.
void PostPirateBattleLetter(const CTrader& trader, uint8_t pirateFirstName, uint8_t pirateFamilyName,
                            uint8_t shipsLost) {
    CMessage letter;
    letter.m_kind = kLetterPirateBattle;
    letter.m_subKind = trader.m_homeTown;
    letter.m_payload[0] = trader.m_male;
    letter.m_payload[1] = trader.GetRankLevel();
    letter.m_payload[2] = trader.m_homeTown < kTownCount ? trader.m_socialRank[trader.m_homeTown] : 0;
    letter.m_payload[3] = trader.m_firstNameIndex;
    letter.m_payload[4] = trader.m_familyNameIndex;
    letter.m_payload[5] = pirateFirstName;
    letter.m_payload[6] = pirateFamilyName;
    letter.m_payload[7] = shipsLost;
    g_Letters.Post(CMessageList::kToChronicle, letter);
}

std::string CSeaBattle::PirateByRecord() const {
    // Only both values at 255 mean that no pirate is recorded; a single 255 is still looked up as
    // a name.
    if (m_pirateFirstName == 255 && m_pirateFamilyName == 255)
        return "the unknown pirate";
    return FormatBattleText("the pirate %s %s", Safe(g_NameGenerator.GetFirstName(m_pirateFirstName)),
                            Safe(g_NameGenerator.GetFamilyName(m_pirateFamilyName)));
}

uint16_t CSeaBattle::ChooseFollowUpShip(uint8_t a) {
    // There is a next ship to attack only when the attacker won and follow-ups are allowed; 0xFFFF
    // stands for none.
    if (a == 1 || m_noFollowUp)
        return 0xFFFF;
    const CConvoy* convoy = g_Fleet.GetLiveConvoy(m_convoy[1]);
    if (!convoy)
        return 0xFFFF;
    // The attacker's own ships and the defender's armed ships are never attacked next.
    auto eligible = [this](const CShip& ship) {
        if (ship.m_owner == m_entryTrader[0])
            return false;
        return !(ship.m_owner == m_entryTrader[1] && ship.m_weaponStrength > 0);
    };
    int64_t total = 0;
    for (uint16_t s : g_Fleet.ShipChain(convoy->m_firstMember, &CShip::m_nextInList))
        if (eligible(g_Fleet.m_ships[s]))
            total += std::max(g_Fleet.m_ships[s].m_capacity, 0);
    // Also the case when every ship is excluded or has no capacity; it must return before the
    // modulo below divides by it.
    if (total == 0)
        return 0xFFFF;
    // A larger ship is the likelier one.
    int64_t r = static_cast<int64_t>(NextRandom() % static_cast<uint64_t>(total)) + 1;
    // Walks the same ships in the same order as the sum above. With capacities 100 and 300, r runs
    // from 1 to 400: 1 to 100 picks the first ship, 101 to 400 the second. A ship without capacity
    // cannot bring r to 0 and is not picked.
    for (uint16_t s : g_Fleet.ShipChain(convoy->m_firstMember, &CShip::m_nextInList)) {
        if (!eligible(g_Fleet.m_ships[s]))
            continue;
        r -= std::max(g_Fleet.m_ships[s].m_capacity, 0);
        if (r <= 0)
            return s;
    }
    return 0xFFFF;
}

void CSeaBattle::Finish(uint8_t a) {
    // The end of this method sets the wait to 1 or 250, so a further call while it counts down
    // returns here and the letters are not sent twice.
    if (m_entryWait[0] != 0 && m_entryWait[0] < 0xF000)
        return;
    // The value indexes kResult and names the winning side, 0 for the attacker and 1 for the
    // defender, so it must be exactly 0 or 1.
    a = a ? 1 : 0;
    const uint16_t followUp = ChooseFollowUpShip(a);

    // The entries that receive the result: the battle's own, then (unless no follow-up may come)
    // every other owner of a ship of either convoy.
    struct Receiver {
        uint16_t trader;
        uint8_t computer;
        uint8_t side;
    };
    std::vector<Receiver> receivers;
    for (int i = 0; i < m_entryCount; ++i)
        receivers.push_back({m_entryTrader[i], m_entryComputer[i], m_entrySide[i]});
    if (!m_noFollowUp) {
        for (int side = 0; side < 2; ++side) {
            const CConvoy* convoy = g_Fleet.GetLiveConvoy(m_convoy[side]);
            if (!convoy)
                continue;
            for (uint16_t s : g_Fleet.ShipChain(convoy->m_firstMember, &CShip::m_nextInList)) {
                const uint8_t owner = g_Fleet.m_ships[s].m_owner;
                bool known = false;
                // Owners are matched by trader alone, whatever their side. Someone with ships in
                // both convoys is entered once, with the side found first.
                for (const Receiver& r : receivers)
                    known |= r.trader == owner;
                // Added owners are marked as computer-driven whoever they are, so they get a
                // letter and not the headline. Owners that are no traders drop out when the
                // letters are posted.
                if (!known && receivers.size() < kEntryCount)
                    receivers.push_back({owner, 1, static_cast<uint8_t>(side)});
            }
        }
    }

    // Ship lines of both sides: each side's own ships and the ships it captured.
    ShipLines lines(ReportRoom());
    ListShips(lines);
    const int(&listed)[2] = lines.listed;
    const int(&survivors)[2] = lines.survivors;

    // Each side's report: the result, its own ships, what it captured, the enemy's ships.
    static constexpr const char* kResult[2][2][2] = {
        // a = 0: the attacker won unless most of the defender's ships got away.
        {{"\\l\\f1_Your attack was successful!\n", "\\l\\f1_You lost the sea battle!\n"},
         {"\\l\\f1_Your enemy escaped!\n",
          "\\l\\f1_You were defeated by the attacker, but managed to escape!\n"}},
        // a = 1: the defender held.
        {{"\\l\\f1_Your attack was a total failure! You lost the sea battle!\n",
          "\\l\\f1_You have defeated the enemy!\n"},
         {"\\l\\f1_Your attack was a failure! Your ships were defeated and had to flee!\n",
          "\\l\\f1_You have put the attackers to flight!\n"}},
    };
    const int loser = a == 0 ? 1 : 0;
    // More than half of the loser's ships must have survived uncaptured: 3 of 5 count as an
    // escape, 2 of 4 do not.
    const int escaped = 2 * survivors[loser] > listed[loser] ? 1 : 0;
    CBoundedText report[2] = {CBoundedText(ReportRoom()), CBoundedText(ReportRoom())};
    for (int side = 0; side < 2; ++side) {
        report[side].Append(kResult[a][escaped][side]);
        lines.AppendSections(report[side], side);
    }

    // Letters to the computer-driven entries, the headline to a commanding local player.
    if (listed[0] != 0) {
        // With no listed ship that started on the attacking side, neither letters nor a headline
        // go out.
        const uint32_t local = CurrentSession().m_currentPlayer;
        for (const Receiver& r : receivers) {
            if (!IsTrader(r.trader))
                continue;
            if (r.computer) {
                const std::string& text = report[r.side & 1].Text();
                CMessage letter;
                letter.m_kind = kLetterNavalBattle;
                letter.m_subKind = g_World.GetTrader(r.trader)->m_homeTown;
                letter.SetText(text.data(), static_cast<uint32_t>(text.size()));
                g_Letters.Post(r.trader, letter);
            } else if (r.trader == local && m_lastEventKind != 2) {
                const std::string headline = LocalHeadline(r.side & 1, a);
                if (!headline.empty())
                    ShowBattleMessage(headline);
            }
        }
    }

    // The number passed is the loser's ships that were sunk or captured; those that fled count as
    // survivors.
    PostPirateChronicle(a, listed[loser] - survivors[loser]);

    m_followUpShip = followUp;
    m_defenderHeld = a;
    m_ended = 1;
    // End hands the convoys over only when m_ended is set and this wait has reached 0. In fast
    // mode the wait is as short as it can be.
    m_entryWait[0] = m_fastMode ? 1 : 250;
}

// 64 characters for each ship and for 8 further lines: 5 and 3 ships give 16 * 64 = 1024. A
// captured ship's line with a 31-character name and 100% needs 56 at most.
size_t CSeaBattle::ReportRoom() const { return (size_t{m_sideShipCount[0]} + m_sideShipCount[1] + 8) * 64; }

void CSeaBattle::ListShips(ShipLines& lines) const {
    for (int side = 0; side < 2; ++side) {
        for (uint16_t slot : SideSlots(side)) {
            const CBattleShip* ship = GetShip(slot);
            if (!ship)
                continue;
            const CShip& fleetShip = ship->Ship();
            // Such a ship would divide by zero below; it is neither shown nor counted as listed.
            if (fleetShip.m_maxHull <= 0)
                continue;
            const char* type = kTypeWord[TypeOf(*ship)];
            const char* name = fleetShip.m_name;
            // Multiplied in 64 bits so that a large hull cannot overflow, then rounded down: 45 of
            // 120 gives 37%.
            const int p = static_cast<int>(int64_t{fleetShip.m_hull} * 100 / fleetShip.m_maxHull);
            // The line goes to the side of the starting entry, taken from its lowest bit, so a
            // captured ship now sailing in the other side's list is still reported among its first
            // owner's ships.
            const int first = ship->m_startEntry & 1;
            // The order of the tests decides the wording. A ship captured and then sunk is only
            // sunk, and a captured ship that left is captured, not fled; neither counts as a
            // survivor.
            if (ship->m_flags & BSF_SUNK) {
                lines.own[first].Append(FormatBattleText("%s %.31s: sunk\n", type, name));
            } else if (ship->m_entry != ship->m_startEntry) {
                lines.own[first].Append(FormatBattleText("%s %.31s: %d%%, captured\n", type, name, p));
                lines.captured[1 - first].Append(FormatBattleText("%s %.31s: %d%%\n", type, name, p));
            } else if (ship->m_flags & BSF_LEFT) {
                lines.own[first].Append(FormatBattleText("%s %.31s: %d%%, fled\n", type, name, p));
                ++lines.survivors[first];
            } else {
                lines.own[first].Append(FormatBattleText("%s %.31s: %d%%\n", type, name, p));
                ++lines.survivors[first];
            }
            ++lines.listed[first];
        }
    }
}

void ShipLines::AppendSections(CBoundedText& report, int side) const {
    report.Append("\n\\f0_Own ships:\n\\f1_");
    report.AppendLines(own[side]);
    if (!captured[side].Text().empty()) {
        report.Append("\n\\f0_Captured ships:\n\\f1_");
        report.AppendLines(captured[side]);
    }
    report.Append("\n\\f0_Enemy ships:\n\\f1_");
    // The enemy's own list includes the ships taken from it, so the captor reads of a captured
    // ship in both sections.
    report.AppendLines(own[1 - side]);
}

// s is the reader's side and a the winner's. Event kind 1 leads to the texts about a beaten side,
// kind 0 to those about a flight, and the ship of the last event supplies the name and the ship
// type.
std::string CSeaBattle::LocalHeadline(uint8_t s, uint8_t a) const {
    const uint8_t k = m_lastEventKind;
    const CBattleShip* e = GetShip(m_lastEventSlot);
    // Without a ship event (a battle loaded as already ended) there is nothing to tell.
    if ((k != 0 && k != 1) || !e || e->m_entry >= kEntryCount)
        return {};
    const uint16_t o = m_entryTrader[e->m_entry];
    const bool oTrader = IsTrader(o);
    const int type = TypeOf(*e);
    if (a == s) {
        if (k == 1) {
            // A trader on the attacking side stays hidden from the defender as an unknown pirate;
            // only the attacker reads a trader's real name.
            std::string n = !oTrader ? PirateByRecord()
                            : s == 0 ? TitledName(o, "the %s %s %s")
                                     : std::string("the unknown pirate");
            return FormatBattleText("\\c\\f3_Sea battle\n\n\\l\\f1_You have beaten %s.", n.c_str());
        }
        if (s == 0 && oTrader)
            return FormatBattleText("\\c\\f3_Naval battle\n\n\\l\\f1_%s %s has fled.", kTypeTheCapital[type],
                                    TitledName(o, "of the %s %s %s").c_str());
        const std::string n =
            oTrader ? std::string("The unknown pirate") : PirateByLeader(m_convoy[s == 0 ? 1 : 0]);
        return FormatBattleText("\\c\\f3_Sea battle\n\n\\l\\f1_%s has fled with %s like a cowardly dog.",
                                n.c_str(), kTypeHis[type]);
    }
    if (k == 1) {
        // The reader has lost here, so the name comes from the other side's entry, 1 for an
        // attacker and 0 for a defender, not from the ship of the event.
        const uint16_t enemy = m_entryTrader[s == 0 ? 1 : 0];
        std::string n;
        if (s == 0)
            n = IsTrader(enemy) ? TitledName(enemy, "The %s %s %s") : PirateByLeader(m_convoy[1]);
        else
            n = IsTrader(enemy) ? std::string("The unknown pirate") : PirateByLeader(m_convoy[0]);
        return FormatBattleText("\\c\\f3_Naval battle\n\n\\l\\f1_%s has beaten you.", n.c_str());
    }
    // The reader's own side got away. Only an attacker who fled from a trader is told from whom.
    if (s == 0 && IsTrader(m_entryTrader[1])) {
        const CTrader& t = *g_World.GetTrader(m_entryTrader[1]);
        return FormatBattleText("\\c\\f3_Sea battle\n\n\\l\\f1_Full of courage you sailed away from %s %s.",
                                Safe(g_NameGenerator.GetFirstName(t.m_firstNameIndex)),
                                Safe(g_NameGenerator.GetFamilyName(t.m_familyNameIndex)));
    }
    return "\\c\\f3_Sea battle\n\n\\l\\f1_Using the wind conditions in the best possible way, you brought "
           "yourself to safety.";
}

void CSeaBattle::PostPirateChronicle(uint8_t a, int lost) {
    const uint16_t victim = m_entryTrader[1 - a];
    // The chronicle records a battle only when the winner is no trader, the loser is one and lost
    // a ship, and the pirate convoy's leader still floats with a captain.
    if (IsTrader(m_entryTrader[a]) || lost <= 0 || !IsTrader(victim) || !LeaderCaptain(m_convoy[a]))
        return;
    PostPirateBattleLetter(*g_World.GetTrader(victim), m_pirateFirstName, m_pirateFamilyName,
                           static_cast<uint8_t>(lost));
    // On the machine whose current player is the victim nothing is announced here.
    if (victim != CurrentSession().m_currentPlayer) {
        IVideoParchmentView& parchment = *Views().videoParchment;
        parchment.Open();
        parchment.Announce(20, m_pirateFamilyName, 0, "", "");
    }
}

std::string CSeaBattle::BoardingPartyName(uint8_t entry) const {
    const uint16_t trader = m_entryTrader[entry];
    const uint8_t side = m_entrySide[entry] & 1;
    if (IsTrader(trader)) {
        // An attacking trader's name is kept from the other side in boarding messages too.
        if (side == 0)
            return "of the unknown pirate";
        const CTrader& t = *g_World.GetTrader(trader);
        return FormatBattleText("From %s %s", Safe(g_NameGenerator.GetFirstName(t.m_firstNameIndex)),
                                Safe(g_NameGenerator.GetFamilyName(t.m_familyNameIndex)));
    }
    // The leader's captain only decides whether a name is given; the name itself comes from the
    // battle's record.
    if (!LeaderCaptain(m_convoy[side]))
        return "of the unknown pirate";
    return FormatBattleText("of pirate %s %s", Safe(g_NameGenerator.GetFirstName(m_pirateFirstName)),
                            Safe(g_NameGenerator.GetFamilyName(m_pirateFamilyName)));
}

void CSeaBattle::CaptureShip(uint8_t winnerSlot, uint8_t capturedSlot) {
    CBattleShip* w = GetShip(winnerSlot);
    CBattleShip* c = GetShip(capturedSlot);
    // Refuses a missing ship, a ship capturing itself and an entry number outside the tables,
    // before anything is changed.
    if (!w || !c || w == c || w->m_entry >= kEntryCount || c->m_entry >= kEntryCount)
        return;
    m_lastEventKind = 2;
    m_lastEventSlot = capturedSlot;

    // The local player hears of it from whichever side it stands on.
    const uint32_t local = CurrentSession().m_currentPlayer;
    const CShip& ws = w->Ship();
    const CShip& cs = c->Ship();
    // The messages are made before the ship changes hands, while both entries still tell who owned
    // what. If the local player stands on both sides, only the captor's text is shown.
    if (m_entryTrader[w->m_entry] == local) {
        if (!m_entryComputer[w->m_entry])
            ShowBattleMessage(FormatBattleText(
                "\\c\\f3_Boarding battle\n\n\\l\\f1_The crew of the \"%.31s\" has captured %s "
                "\"%.31s\" %s.",
                ws.m_name, kTypeThe[TypeOf(*c)], cs.m_name, BoardingPartyName(c->m_entry).c_str()));
    } else if (m_entryTrader[c->m_entry] == local) {
        if (!m_entryComputer[c->m_entry])
            ShowBattleMessage(FormatBattleText(
                "\\c\\f3_Boarding battle\n\n\\l\\f1_Your ship \"%.31s\" lost the boarding battle "
                "against %s \"%.31s\" %s.",
                cs.m_name, kTypeThe[TypeOf(*w)], ws.m_name, BoardingPartyName(w->m_entry).c_str()));
    }

    // The next ship of the captured ship's convoy, read before the fleet moves it elsewhere.
    const uint16_t capturedShip = static_cast<uint16_t>(c->m_shipIndex);
    const uint16_t nextInConvoy = cs.m_nextInList;

    // The fleet hands the ship over at once, on every machine, inside this step.
    GameCommand cmd(CMD_CAPTURE_SHIP, static_cast<uint32_t>(w->m_shipIndex), capturedShip);
    ExecuteCommandNow(cmd);

    const uint8_t oldEntry = c->m_entry;
    // Without this the old entry would begin at a ship that now sails for the captor, and a walk
    // along its convoy would start in the wrong place. If ship 12 was first and 15 follows, the
    // entry now starts at 15.
    if (m_entryFirstShip[oldEntry] == capturedShip)
        m_entryFirstShip[oldEntry] = nextInConvoy;

    // Both ships leave the boarding with no target and no point to steer for, and the ordered
    // heading set to the present one, so neither goes on with its old order.
    for (CBattleShip* s : {w, c}) {
        s->m_flags &= static_cast<uint8_t>(~BSF_BOARDING);
        s->m_target = CBattleShip::kNoTarget;
        s->m_orderedHeading = s->HeadingByte();
        s->m_targetX = CShipMotion::kNoPoint;
    }
    const int oldSide = m_entrySide[oldEntry] & 1;
    // m_startEntry stays as it was; the difference between the two is how the report and the
    // totals recognise a capture.
    c->m_entry = w->m_entry;
    const int newSide = m_entrySide[w->m_entry] & 1;

    if (oldSide != newSide) {
        // Out of its side's list, and in again right after its captor.
        const uint8_t prev = m_prevSlot[capturedSlot];
        const uint8_t next = m_nextSlot[capturedSlot];
        uint8_t& oldHead = oldSide == 0 ? m_usedHead : m_sideBHead;
        if (oldHead == capturedSlot)
            oldHead = next;
        else if (prev != kNoSlot)
            m_nextSlot[prev] = next;
        if (next != kNoSlot)
            m_prevSlot[next] = prev;
        const uint8_t after = m_nextSlot[winnerSlot];
        m_nextSlot[capturedSlot] = after;
        m_prevSlot[capturedSlot] = winnerSlot;
        // Inserting behind the captor means the head of the new side's list never has to change.
        m_nextSlot[winnerSlot] = capturedSlot;
        if (after != kNoSlot)
            m_prevSlot[after] = capturedSlot;
        --m_sideShipCount[oldSide];
        ++m_sideShipCount[newSide];
    }

    // The captured ship's captain does not serve the captor.
    if (CShip* ship = g_Fleet.GetShip(capturedShip))
        ship->m_captain = kNone16;
}

void CSeaBattle::ShowBattleMessage(const std::string& text) {
    // The request holds a pointer into m_messageText, so the text is kept in a member and must be
    // assigned before the pointer is taken. A later message replaces one that is still waiting.
    m_messageText.assign(text, 0, std::min<size_t>(text.size(), kMessageRoom));
    m_message = ParchmentRequest{};
    m_message.text = m_messageText.c_str();
    m_message.framed = 1;
    m_message.aspect = 0.7071068f;
    m_message.closable = 1;
    if (g_SeaBattleList.m_parchmentBusy) {
        // Step shows it once the shared parchment is free.
        m_messagePending = 1;
        return;
    }
    Views().parchment->Show(m_message);
    m_messagePending = 0;
    m_messageOpen = 1;
    // Marks the shared parchment as taken for all battles; m_messageOpen records that this battle
    // took it, so that ReleaseAtEnd gives back only its own claim.
    g_SeaBattleList.m_parchmentBusy = 1;
}

void CSeaBattle::End() {
    INavMapView& chart = *Views().navMap;
    if (chart.Exists())
        chart.RemoveBattleMarker(m_slot);
    ReleaseAtEnd();
    // Handing over comes last because a follow-up may take this same slot number, and the clean-up
    // above goes by that number. A battle that asked for its end without passing through Finish
    // hands nothing over.
    if (m_ended && m_entryWait[0] == 0)
        HandOver();
}

void CSeaBattle::ReleaseAtEnd() {
    if (m_messageOpen)
        g_SeaBattleList.m_parchmentBusy = 0;
    // One entry that is not computer-driven is enough, and one request will do. RequestNormalSpeed
    // still refuses while another battle needs slow time.
    for (int i = 0; i < m_entryCount; ++i) {
        if (!m_entryComputer[i]) {
            g_SeaBattleList.RequestNormalSpeed(false);
            break;
        }
    }
    INavMapView& chart = *Views().navMap;
    // Only the battle on view switches the screen back to the chart; the end of any other leaves
    // the player's view alone.
    if (g_SeaBattleList.m_shownBattle == m_slot && chart.Exists()) {
        chart.SetShown(true);
        Views().townView->SetShown(false);
        g_SeaBattleList.m_shownBattle = CSeaBattleList::kNoSlot;
    }
    for (uint32_t& cloud : m_clouds) {
        if (cloud != 0)
            Views().townView->RemoveFigure(cloud);
        // 0 means no figure, so a repeated call would not remove the same cloud twice.
        cloud = 0;
    }
}

void CSeaBattle::HandOver() {
    // A follow-up battle against the next ship of the defending convoy takes the convoys over;
    // without a free slot for it, the convoys go back as if there were none.
    const CBattleShip* first = GetShip(m_usedHead);
    // The ship was chosen when the battle was decided and may be gone since, so it is looked up
    // again. The attacker also needs a ship left to lead the next battle.
    if (g_Fleet.GetLiveShip(m_followUpShip) && first) {
        const int slot = g_SeaBattleList.CreateBattle();
        if (slot >= 0) {
            // Set when the next ship belongs to the defender, of whose ships ChooseFollowUpShip
            // lets only unarmed ones through.
            const uint8_t unarmedOnly = g_Fleet.m_ships[m_followUpShip].m_owner == m_entryTrader[1] ? 1 : 0;
            g_SeaBattleList.StartBattle(slot, static_cast<uint16_t>(first->m_shipIndex), m_followUpShip, 1,
                                        unarmedOnly);
            // The convoys are not returned and the meeting is not noted here; that is left to the
            // end of the follow-up battle.
            return;
        }
    }
    const uint16_t a = m_convoy[0];
    const uint16_t b = m_convoy[1];
    const bool hasA = a != kNoConvoy;
    const bool hasB = b != kNoConvoy;
    // Both steps need two convoys. With only one, as when the other side never had any, the battle
    // goes straight to returning it.
    if (hasA && hasB) {
        g_SeaBattleList.MarkConvoysMet(a, b);
        g_Fleet.ScheduleAccusation(a, b);
    }
    ReturnConvoys();
}

void CSeaBattle::ReturnConvoys() {
    const uint16_t a = m_convoy[0];
    const uint16_t b = m_convoy[1];
    const bool hasA = a != kNoConvoy;
    const bool hasB = b != kNoConvoy;
    auto owner = [](uint16_t convoy) {
        const CConvoy* c = g_Fleet.GetConvoy(convoy);
        // A convoy that no longer exists has no owner to name, which gives kNone8, the same value
        // as for a side without a convoy.
        return c ? c->m_owner : kNone8;
    };
    // The attacker's convoy first; the side that lost hands back with lost set.
    const uint8_t lostA = m_defenderHeld ? 1 : 0;
    if (hasA)
        g_Fleet.ReturnConvoyFromBattle(a, lostA, hasB ? owner(b) : kNone8);
    if (hasB)
        g_Fleet.ReturnConvoyFromBattle(b, static_cast<uint8_t>(1 - lostA), hasA ? owner(a) : kNone8);
}
