// The town's yearly mayor election: the candidates, the votes of the citizens and the council
// seats, the new mayor, and the letters that report the result.
#include <algorithm>
#include <cmath>

#include "common/SessionLink.h"
#include "common/Views.h"
#include "world/MessageList.h"
#include "world/NameGenerator.h"
#include "world/Town.h"
#include "world/TownNames.h"
#include "world/Trader.h"
#include "world/World.h"

namespace {
constexpr uint32_t kNoticeMayorElected = 24;
constexpr int kMayorFilm = 5;
}  // namespace

// A trader's byte is an index into the world's traders; other values stand for the town's built-in
// council members, whose names the council itself holds. The modulo keeps the town index within
// the table.
void GetMayorNames(uint8_t town, uint8_t mayor, const char*& first, const char*& family) {
    if (IsTraderByte(mayor)) {
        const CTrader* t = g_World.GetTrader(mayor);
        first = g_NameGenerator.GetFirstName(t->m_firstNameIndex);
        family = g_NameGenerator.GetFamilyName(t->m_familyNameIndex);
        return;
    }
    const TownCouncil& c = g_Towns[town % kTownCount].m_council;
    const int k = BuiltInMember(mayor);
    first = g_NameGenerator.GetFirstName(c.m_firstNames[k]);
    family = g_NameGenerator.GetFamilyName(c.m_familyNames[k]);
}

void FillCandidateFromTrader(CouncilCandidates& list, int i, const CTrader& trader) {
    list.rankLevels[i] = trader.GetRankLevel();
    // A trader without a valid home town gets rank 0, as there is no entry to read.
    list.socialRanks[i] = trader.m_homeTown < kTownCount ? trader.m_socialRank[trader.m_homeTown] : 0;
    list.firstNames[i] = trader.m_firstNameIndex;
    list.familyNames[i] = trader.m_familyNameIndex;
}

void PostElectionLetter(uint16_t trader, uint8_t subKind, const LetterText& text) {
    CMessage letter;
    letter.m_kind = kLetterElections;
    letter.m_subKind = subKind;
    letter.SetText(text.Text(), text.Length());
    g_Letters.Post(trader, letter);
}

// The four built-in members fill the list first, and eligible traders then push them out by score.
// Names and ranks are filled in only at the end, once the four places are settled.
CouncilCandidates CTown::ChooseMayorCandidates() const {
    CouncilCandidates out;
    int32_t scores[4];
    for (int i = 0; i < 4; ++i) {
        out.candidates[i] = static_cast<uint8_t>(255 - i);
        // Doubled because a trader's score is the sum of two standings.
        scores[i] = 2 * kBuiltInStanding[i];
    }
    const uint16_t count = g_World.GetTraderCount();
    // Bytes 252 to 255 mean built-in members, so traders from index 252 on cannot stand: with 300
    // traders the loop starts at 251. Indexes below kTownCount are left out as well.
    for (int t = std::min<int>(count, 252) - 1; t >= kTownCount; --t) {
        CTrader* trader = g_World.GetTrader(static_cast<uint16_t>(t));
        if (!trader->IsElectionCandidate() || trader->m_homeTown != m_index ||
            trader->m_socialRank[m_index] < 5)
            continue;
        const int32_t score =
            static_cast<int32_t>(trader->m_standingA[m_index] + trader->m_standingB[m_index]);
        // The newcomer takes the first place whose score it beats, and the last entry drops out:
        // 50 entering 80, 60, 40, 20 gives 80, 60, 50, 40. On a tie the earlier entry stays ahead,
        // so the higher trader index wins.
        for (int p = 0; p < 4; ++p) {
            if (score <= scores[p])
                continue;
            for (int q = 3; q > p; --q) {
                scores[q] = scores[q - 1];
                out.candidates[q] = out.candidates[q - 1];
            }
            scores[p] = score;
            out.candidates[p] = static_cast<uint8_t>(t);
            break;
        }
    }
    for (int i = 0; i < 4; ++i) {
        const uint8_t who = out.candidates[i];
        if (IsTraderByte(who)) {
            FillCandidateFromTrader(out, i, *g_World.GetTrader(who));
        } else {
            const int k = BuiltInMember(who);
            out.rankLevels[i] = m_council.m_rankLevels[k];
            out.socialRanks[i] = m_council.m_rankBytes[k];
            out.firstNames[i] = m_council.m_firstNames[k];
            out.familyNames[i] = m_council.m_familyNames[k];
        }
    }
    return out;
}

// Half the population votes, divided among the classes with weights 4, 2 and 1. For 1000 people
// with 50 rich, 100 wealthy and 300 poor, w is 703, giving 142, 142 and 213 votes. The added 3
// keeps the divisor above 0 in a town without citizens.
ElectionVoters CTown::GetElectionVoters() const {
    const int64_t people = std::max<int32_t>(0, m_population) / 2;
    const int64_t rich = std::max<int32_t>(0, m_citizens[CITIZENS_RICH]);
    const int64_t wealthy = std::max<int32_t>(0, m_citizens[CITIZENS_WEALTHY]);
    const int64_t poor = std::max<int32_t>(0, m_citizens[CITIZENS_POOR]);
    const int64_t w = poor + 2 * wealthy + 4 * rich + 3;
    return {people * 4 * rich / w, people * 2 * wealthy / w, people * poor / w};
}

void CTown::HoldMayorElection() {
    uint32_t votes[4];
    HoldMayorElection(votes);
}

// Leaves the vote counts in votes, in the order of the candidate list. Along the way it empties
// the council seats held by candidates, installs the mayor, refreshes the ranks and posts the
// letters.
void CTown::HoldMayorElection(uint32_t (&votes)[4]) {
    const CouncilCandidates list = ChooseMayorCandidates();
    // The standings the shares are divided by; a negative standing counts as none.
    int64_t a[4], b[4], sumA = 0, sumB = 0;
    for (int i = 0; i < 4; ++i) {
        const uint8_t who = list.candidates[i];
        if (IsTraderByte(who)) {
            const CTrader* trader = g_World.GetTrader(who);
            a[i] = std::max<int64_t>(0, static_cast<int64_t>(trader->m_standingA[m_index]));
            b[i] = std::max<int64_t>(0, static_cast<int64_t>(trader->m_standingB[m_index]));
        } else {
            const int k = BuiltInMember(who);
            // Built-in members have one fixed standing, used for both sums and never below their
            // place in the list.
            a[i] = std::max<int64_t>(kBuiltInStanding[k], i);
            b[i] = std::max<int64_t>(kBuiltInStanding[k], i);
        }
        sumA += a[i];
        sumB += b[i];
    }

    const ElectionVoters voters = GetElectionVoters();
    const int64_t vRich = voters.rich, vWealthy = voters.wealthy, vPoor = voters.poor;

    int64_t tally[4] = {};
    int64_t given = 0;
    // A seat held by a candidate brings him a quarter of the rich votes and is then vacated. With
    // 142 rich votes one seat is worth 35, which leaves 107 to be shared by standing.
    for (uint8_t& seat : m_council.m_seats) {
        for (int i = 0; i < 4; ++i) {
            if (seat != 255 && IsTraderByte(seat) && seat == list.candidates[i]) {
                seat = 255;
                tally[i] += vRich / 4;
                given += vRich / 4;
                break;
            }
        }
    }
    const int64_t rest = vRich - given;
    // The remaining rich votes follow standing B, the poor follow A and the wealthy the sum of
    // both. Divisions round down and a sum of 0 hands out nothing, so the tallies may add up to
    // less than the voters.
    for (int i = 0; i < 4; ++i) {
        if (sumB > 0)
            tally[i] += rest * b[i] / sumB;
        if (sumA > 0)
            tally[i] += vPoor * a[i] / sumA;
        if (sumA + sumB > 0)
            tally[i] += vWealthy * (a[i] + b[i]) / (sumA + sumB);
    }
    // Only a strictly higher tally takes the lead, so a tie goes to the candidate listed first.
    int winner = 0;
    for (int i = 1; i < 4; ++i)
        if (tally[i] > tally[winner])
            winner = i;
    uint32_t total = 0;
    for (int i = 0; i < 4; ++i) {
        votes[i] = static_cast<uint32_t>(std::clamp<int64_t>(tally[i], 0, UINT32_MAX));
        total += votes[i];
    }

    TownCouncil& c = m_council;
    const uint8_t newMayor = list.candidates[winner];
    const uint8_t oldMayor = c.m_mayor;
    // Counts re-elections: a new mayor starts at 0, and the cap of 250 keeps the count within its
    // byte. Compared before m_mayor is overwritten.
    c.m_terms = newMayor == oldMayor ? static_cast<uint8_t>(std::min(c.m_terms + 1, 250)) : 0;
    c.m_mayor = newMayor;
    // The former mayor's ranks are refreshed after the office has changed hands, and the new
    // mayor's only after every town's council ranks are reset. A re-elected trader passes through
    // both updates.
    if (IsTraderByte(oldMayor))
        g_World.GetTrader(oldMayor)->UpdateSocialRanks(oldMayor);
    for (CTown& town : g_Towns)
        town.ResetCouncilRanks();
    if (IsTraderByte(newMayor)) {
        CTrader* trader = g_World.GetTrader(newMayor);
        trader->UpdateSocialRanks(newMayor);
        if (trader->IsHuman()) {
            SessionEvents().InterruptForEvent(newMayor, 1, 0, m_index, kNoticeMayorElected, m_index);
            IVideoParchmentView* parchment = Views().videoParchment;
            // The film is shown only where the winner is the current player; the event above is
            // raised for any human winner.
            if (newMayor == CurrentSession().m_currentPlayer && parchment->Exists()) {
                parchment->Open();
                parchment->Announce(kMayorFilm, newMayor, m_index, nullptr, nullptr);
            }
        }
    }

    LetterText text;
    text.Append("\\cLord Mayor's election in %s", GetTownName(m_index));
    text.Append(
        "\n\\l\nThe votes cast are divided as follows among the councillors standing for election:\n\n");
    for (int i = 0; i < 4; ++i) {
        const char *first = nullptr, *family = nullptr;
        GetMayorNames(m_index, list.candidates[i], first, family);
        text.Append("\\l%s %s:\n\\c%u votes\n", first, family, votes[i]);
    }
    const char *first = nullptr, *family = nullptr;
    GetMayorNames(m_index, newMayor, first, family);
    text.Append("\\l\nTherefore, %s %s has been elected as Lord Mayor.", first, family);
    const uint16_t count = g_World.GetTraderCount();
    // Every human trader at home in this town gets the letter, whether a candidate or not.
    for (uint16_t t = kTownCount; t < count; ++t) {
        const CTrader* trader = g_World.GetTrader(t);
        if (trader->IsHuman() && trader->m_homeTown == m_index)
            PostElectionLetter(t, m_index, text);
    }

    CMessage entry;
    entry.m_kind = kLetterMayorElected;
    entry.m_subKind = m_index;
    // The chronicle entry stores name indexes instead of text, followed by the winner's votes and
    // the total of the four counts.
    entry.SetPayloadU16(0, list.firstNames[winner]);
    entry.SetPayloadU16(2, list.familyNames[winner]);
    entry.SetPayloadU16(4, static_cast<uint16_t>(votes[winner]));
    entry.SetPayloadU16(6, static_cast<uint16_t>(total));
    g_Letters.Post(CMessageList::kToChronicle, entry);
}
