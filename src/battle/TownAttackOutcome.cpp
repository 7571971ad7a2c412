// The end of a battle at a town: the letters about the town's defender, the plunder of the
// town's bank, each side's report and the local player's headline, then the accusation
// against the attacker and both convoys back to the fleet.
#include <algorithm>
#include <string>

#include "battle/BattleShip.h"
#include "battle/SeaBattleList.h"
#include "battle/TownAttackBattle.h"
#include "battle/TownSiege.h"
#include "common/BoundedText.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/Random.h"
#include "common/SessionLink.h"
#include "common/Views.h"
#include "fleet/Fleet.h"
#include "world/MessageList.h"
#include "world/Town.h"
#include "world/TownNames.h"
#include "world/World.h"

namespace {

// Chronicle letters: the defence held, the town plundered; the letter to a guard that fled.
constexpr uint8_t kLetterDefenceHeld = 57;
constexpr uint8_t kLetterTownPlundered = 58;
constexpr uint8_t kLetterGuardFled = 59;

// Ship owners and battle entries may hold a number that names no trader, so lookups go through
// this range check and callers test for null.
const CTrader* TraderOrNull(uint32_t trader) {
    return trader < g_World.GetTraderCount() ? g_World.GetTrader(trader) : nullptr;
}

// Rank in the trader's own home town, or 0 when the home town number lies outside the town table;
// the check keeps the array index in range.
uint8_t HomeRank(const CTrader& t) { return t.m_homeTown < kTownCount ? t.m_socialRank[t.m_homeTown] : 0; }

}  // namespace

// Settles the battle, with a nonzero when the defence held and zero when the attackers won. The
// plunder must be computed before the reports and headline are built, since both print m_plunder.
// The countdown set at the end makes a later call return at the top while it is still running.
void CTownAttackBattle::Finish(uint8_t a) {
    // Runs once: while the end countdown is 0 or marks the end as just found.
    if (m_entryWait[0] != 0 && m_entryWait[0] < 0xF000)
        return;
    // Brought to exactly 0 or 1 because it is later compared with a side number: side 0 attacks,
    // side 1 defends, and the winner is the side equal to a.
    a = a ? 1 : 0;
    CTown& town = g_Towns[m_town];
    town.m_stateFlags &= ~static_cast<uint32_t>(TSF_PIRATES);
    m_defenderHeld = a;

    // Who receives the result: the entries, and every other owner of a ship of convoy A.
    struct Receiver {
        uint16_t trader = 0;
        uint8_t computer = 0;
        uint8_t side = 0;
    };
    // Room for kEntryCount receivers in total. Entries are stored first, so further ship owners of
    // convoy A get only the places left and are dropped when the list is full.
    Receiver receivers[kEntryCount];
    size_t receiverCount = 0;
    for (int i = 0; i < m_entryCount && i < kEntryCount; ++i)
        receivers[receiverCount++] = {m_entryTrader[i], m_entryComputer[i], m_entrySide[i]};
    if (const CConvoy* convoy = g_Fleet.GetLiveConvoy(m_convoy[0])) {
        for (uint16_t s : g_Fleet.ShipChain(convoy->m_firstMember, &CShip::m_nextInList)) {
            const uint8_t owner = g_Fleet.m_ships[s].m_owner;
            bool known = false;
            for (size_t i = 0; i < receiverCount; ++i)
                known = known || receivers[i].trader == owner;
            // An added owner counts as a computer on side 0, which means a letter with the
            // attackers' report and no headline. An owner already among the entries is skipped and
            // so gets no second report.
            if (!known && receiverCount < kEntryCount)
                receivers[receiverCount++] = {owner, 1, 0};
        }
    }

    // The letters about the defender.
    const CTrader* defender = TraderOrNull(m_entryTrader[1]);
    // A defence that held without a fight earns no chronicle letter. When the town had no
    // defending trader the letter still goes out, with ranks 0 and 0xFFFF in both name fields.
    if (a == 1 && m_lastEventKind != kEventNoFight) {
        CMessage letter;
        letter.m_kind = kLetterDefenceHeld;
        letter.m_subKind = m_town;
        letter.SetPayloadU16(0, defender ? defender->GetRankLevel() : 0);
        letter.SetPayloadU16(2, defender ? HomeRank(*defender) : 0);
        letter.SetPayloadU16(4, defender ? defender->m_firstNameIndex : 0xFFFF);
        letter.SetPayloadU16(6, defender ? defender->m_familyNameIndex : 0xFFFF);
        g_Letters.Post(CMessageList::kToChronicle, letter);
    }
    // Applies when the town fell although side 1 had ships. A single ship of that side carrying
    // BSF_LEFT is enough to count as flight; slots without a ship are passed over.
    if (a == 0 && m_sideShipCount[1] != 0 && defender) {
        bool fled = false;
        for (uint16_t slot : SideSlots(1))
            fled = fled || (GetShip(slot) && (GetShip(slot)->m_flags & BSF_LEFT));
        if (fled) {
            CMessage letter;
            letter.m_kind = kLetterGuardFled;
            letter.m_subKind = m_town;
            letter.SetPayloadU16(0, defender->m_male);
            letter.SetPayloadU16(2, defender->m_firstNameIndex);
            letter.SetPayloadU16(4, defender->m_familyNameIndex);
            g_Letters.Post(m_entryTrader[1], letter);
            // The defender pointer is const, so the trader is fetched again for the change. The
            // index is known to be good because defender is not null here.
            g_World.GetTrader(m_entryTrader[1])->LowerStandingForAttack(m_town);
        }
    }

    // The plunder: the attacker's money, and the offices' share through command 113, whose
    // amount the machine that takes the world's decisions draws.
    m_plunder = 0;
    if (a == 0) {
        // Both must start at 0: ComputePlunder leaves offices untouched when there is nothing to
        // take.
        uint32_t amount = 0, offices = 0;
        // This call also stamps the day of the plunder in the town's siege record, so a second
        // call on the same day would yield 0.
        g_TownSieges[m_town].ComputePlunder(amount, offices);
        m_plunder = static_cast<int32_t>(std::min<uint32_t>(amount, INT32_MAX));
        const CConvoy* convoy = g_Fleet.GetConvoy(m_convoy[0]);
        if (CTrader* owner =
                convoy && TraderOrNull(convoy->m_owner) ? g_World.GetTrader(convoy->m_owner) : nullptr) {
            owner->AddMoney(m_plunder);
            // The reserved sum rises by the same amount as the money. The addition is done in 64
            // bits and clamped, so a large booty cannot overflow the 32-bit field.
            owner->m_reserved = static_cast<int32_t>(
                std::clamp<int64_t>(int64_t{owner->m_reserved} + m_plunder, INT32_MIN, INT32_MAX));
        }
        CMessage letter;
        letter.m_kind = kLetterTownPlundered;
        letter.m_subKind = m_town;
        // The amount fills payload bytes 0 to 3; home rank, first name, family name and rank level
        // follow with one byte each, 255 standing in for the names of a missing defender.
        letter.SetPayloadU32(0, static_cast<uint32_t>(m_plunder));
        letter.m_payload[4] = defender ? HomeRank(*defender) : 0;
        letter.m_payload[5] = defender ? defender->m_firstNameIndex : 255;
        letter.m_payload[6] = defender ? defender->m_familyNameIndex : 255;
        letter.m_payload[7] = defender ? defender->GetRankLevel() : 0;
        g_Letters.Post(CMessageList::kToChronicle, letter);
        // The draw sits behind DrawsForWorld so that the simulation's random sequence advances
        // here only on the deciding machine. The number of offices only decides whether the
        // command is sent; it is not passed on.
        if (m_plunder > 0 && offices > 0 && DrawsForWorld()) {
            // A share of 60 to 100 percent, rounded to the nearest hundred. With a plunder of
            // 12345 and a draw giving 75, 925875 + 5000 divided by 10000 is 93, so the share is
            // 9300. The product is 64 bits wide because 100 times the plunder can exceed 32 bits.
            const uint32_t share = static_cast<uint32_t>(
                ((static_cast<uint64_t>(g_SimRandom.Next() % 41) + 60) * static_cast<uint32_t>(m_plunder) +
                 5000) /
                10000 * 100);
            if (share != 0)
                PostFromSimulation(
                    GameCommand(CMD_PLUNDER_TOWN, share, static_cast<uint32_t>(m_plunder), 0, m_town));
        }
    }

    // The reports of both sides.
    ShipLines lines(ReportRoom());
    ListShips(lines);
    // True when more than half of the attackers' listed ships survived: 3 of 5 gives 5 < 6, while
    // 2 of 4 gives 4 < 4 and counts as a total failure.
    const bool fledMostly = lines.listed[0] < 2 * lines.survivors[0];
    const char* name = GetTownName(m_town);
    CBoundedText report[2] = {CBoundedText(ReportRoom() + 512), CBoundedText(ReportRoom() + 512)};
    if (a == 1)
        report[0].Append(
            FormatBattleText(fledMostly ? "\\l\\f1_Your attack on %s was a failure! Your ships were defeated "
                                          "and had to flee.\n"
                                        : "\\l\\f1_Your attack on %s was a total failure! The town was too "
                                          "well defended.\n",
                             name));
    else if (m_lastEventKind == kEventNoFight)
        report[0].Append(
            FormatBattleText("\\l\\f1_The town of %s was not defended so you could therefore rob the city's "
                             "bank of %d\\C without much effort.",
                             name, m_plunder));
    else
        report[0].Append(
            FormatBattleText("\\l\\f1_You have broken through the defence of %s and relieved the city's bank "
                             "of %d\\C.\n",
                             name, m_plunder));
    if (a == 1)
        report[1].Append(FormatBattleText(
            fledMostly ? "\\l\\f1_You have protected the town of %s by putting the attackers "
                         "to flight.\n"
                       : "\\l\\f1_You have beaten the attackers and saved the town of %s "
                         "from plunder.\n",
            name));
    else
        report[1].Append(
            FormatBattleText("\\l\\f1_The pirates have beaten you and plundered the town of %s.\n", name));
    // The ship sections follow the opening sentence, so this has to come after both sentences are
    // in place.
    for (int side = 0; side < 2; ++side)
        lines.AppendSections(report[side], side);

    // Letters to the computer's entries, the headline to the local player.
    const uint32_t local = LocalPlayer();
    for (size_t i = 0; i < receiverCount; ++i) {
        const Receiver& r = receivers[i];
        if (!TraderOrNull(r.trader))
            continue;
        // Computer receivers get the full report of their own side by letter and never reach the
        // headline code below.
        if (r.computer) {
            const std::string& text = report[r.side & 1].Text();
            CMessage letter;
            letter.m_kind = kLetterNavalBattle;
            letter.m_subKind = m_town;
            letter.SetText(text.data(), static_cast<uint32_t>(text.size()));
            g_Letters.Post(r.trader, letter);
            continue;
        }
        // Only the first two receivers can bring up a headline, and only if they are the local
        // player; event kind 2 shows none.
        if (i > 1 || r.trader != local || m_lastEventKind == 2)
            continue;
        const bool won = a == (r.side & 1);
        // A trader who holds both first entries would otherwise see a victory and a defeat for one
        // battle; only the winning entry speaks.
        if (m_entryTrader[0] == m_entryTrader[1] && !won)
            continue;
        if (won && a == 1 && m_lastEventKind == kEventNoFight)
            break;  // nothing to tell: the battle ends at once
        const std::string headline = TownHeadline(won, a);
        if (!headline.empty())
            ShowBattleMessage(headline);
    }

    m_ended = 1;
    // End hands the convoys back only once this countdown has reached 0; fast mode shortens the
    // wait to a single step.
    m_entryWait[0] = m_fastMode ? 1 : 250;
}

// Picks the text from the result and the last event kind. The listener's side follows from both
// arguments: won with a = 1 or lost with a = 0 is the defender, the other two pairs are the
// attacker. An empty string means that no headline is shown.
std::string CTownAttackBattle::TownHeadline(bool won, uint8_t a) const {
    const uint8_t k = m_lastEventKind;
    if (k != 0 && k != 1 && k != kEventNoFight)
        return {};
    const char* text = nullptr;
    if (won) {
        if (a == 1)
            text = k == 0   ? "You have put the attackers to flight and have thereby saved the town."
                   : k == 1 ? "You have beaten off the attackers and saved the town from plundering."
                            : nullptr;
        else
            text = k == kEventNoFight
                       ? "The town is not being defended and you can plunder the local bank "
                         "without much ado. Your booty amounts to %d\\C."
                       : "You have broken through the town's defence and relieved the city's bank "
                         "of %d\\C.";
    } else if (k == kEventNoFight) {
        text = "The captain refuses to attack a town without suitable armament.";
    } else if (a == 1) {
        text = k == 0 ? "Due to your flight, the attack on the town has failed."
                      : "The town's defence was too well prepared for your attack. You failed miserably.";
    } else {
        text = k == 0 ? "You fled with your outrigger and left the town to its fate."
                      : "You have lost your outrigger and can no longer protect the town.";
    }
    if (!text)
        return {};
    std::string body = std::string("\\c\\f3_Attack on town\n\n\\l\\f1_") + text;
    // Texts with "%d" name the plunder.
    if (const size_t at = body.find("%d"); at != std::string::npos)
        body.replace(at, 2, std::to_string(m_plunder));
    return body;
}

// Releases the battle's view figures in any case, but gives the convoys back only when Finish has
// run and its countdown is over.
void CTownAttackBattle::End() {
    ReleaseAtEnd();
    // No chart marker exists for a battle at a town; the defence positions' fires go.
    for (uint32_t& figure : m_fireFigure) {
        // 0 marks a position without a fire. Clearing the entry afterwards keeps a repeated call
        // from removing the same figure twice.
        if (figure != 0)
            Views().townView->RemoveFigure(figure);
        figure = 0;
    }
    if (m_ended && m_entryWait[0] == 0) {
        // The accusation against the attacker alone, then both sides back to the fleet.
        if (m_convoy[0] != kNoConvoy)
            g_Fleet.ScheduleAccusation(m_convoy[0], CFleet::kNoSecondConvoy);
        ReturnConvoys();
    }
}
