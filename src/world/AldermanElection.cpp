// The league's alderman election seen from the towns: the four candidate towns and their
// mayors, the result letter and the alderman's rank level.
#include <limits>

#include "world/MessageList.h"
#include "world/Town.h"
#include "world/TownNames.h"
#include "world/Trader.h"
#include "world/World.h"

// Seeds the first slot with the sitting alderman's town, inserts the league towns into a
// four-place ranking, and only then looks up names and ranks, so the sorting has to move just
// score, tie and town.
CouncilCandidates ListAldermanCandidates() {
    CouncilCandidates out;
    // Empty entries rank below every town, whatever its score.
    float scores[4] = {};
    int64_t ties[4] = {-1, -1, -1, -1};
    const uint8_t aldermanTown = g_World.m_aldermanTown;
    // On equal scores a built-in mayor ranks by the town's population and a trader by 0, so a
    // built-in mayor of any populated town comes before a trader with the same score.
    auto scoreOf = [](uint8_t mayor, int64_t builtInTie, float& score, int64_t& tie) {
        if (IsTraderByte(mayor)) {
            score = g_World.GetTrader(mayor)->GetLeagueStandingScore();
            tie = 0;
        } else {
            score = static_cast<float>(kBuiltInLeagueScore);
            tie = builtInTie;
        }
    };
    // The loop below skips this town in every case, so it is listed only if its mayor still is the
    // alderman. The league flag is not asked for here.
    if (aldermanTown < kTownCount && g_Towns[aldermanTown].m_council.m_mayor == g_World.m_alderman) {
        int64_t unused = 0;
        scoreOf(g_World.m_alderman, 0, scores[0], unused);
        // With the highest possible tie value, only a strictly better score can push the
        // alderman's town down from first place.
        ties[0] = std::numeric_limits<int64_t>::max();
        out.candidates[0] = aldermanTown;
    }
    for (int t = 0; t < kTownCount; ++t) {
        const CTown& town = g_Towns[t];
        if (t == aldermanTown || !(town.m_stateFlags & TSF_LEAGUE))
            continue;
        float score = 0.0f;
        int64_t tie = 0;
        scoreOf(town.m_council.m_mayor, town.m_population, score, tie);
        // Both comparisons are strict, so of two towns equal in score and tie the one with the
        // lower index stays ahead.
        auto beats = [&](int p) { return score > scores[p] || (score == scores[p] && tie > ties[p]); };
        // The slots are kept in descending order, so a town that does not beat the last one beats
        // none.
        if (!beats(3))
            continue;
        int p = 3;
        // With scores 50, 40, 30, 20 and a new 45, the 30 moves to slot 3 and the 40 to slot 2,
        // the 45 lands in slot 1 and the 20 drops out.
        while (p > 0 && beats(p - 1)) {
            scores[p] = scores[p - 1];
            ties[p] = ties[p - 1];
            out.candidates[p] = out.candidates[p - 1];
            --p;
        }
        scores[p] = score;
        ties[p] = tie;
        out.candidates[p] = static_cast<uint8_t>(t);
    }
    for (int i = 0; i < 4; ++i) {
        const uint8_t t = out.candidates[i];
        if (t >= kTownCount)
            continue;
        const TownCouncil& c = g_Towns[t].m_council;
        if (IsTraderByte(c.m_mayor)) {
            FillCandidateFromTrader(out, i, *g_World.GetTrader(c.m_mayor));
        } else {
            const int k = BuiltInMember(c.m_mayor);
            out.rankLevels[i] = c.m_rankLevels[k];
            // A built-in mayor gets social rank 7 in the alderman's town and 6 in any other.
            out.socialRanks[i] = t == aldermanTown ? 7 : 6;
            out.firstNames[i] = c.m_firstNames[k];
            out.familyNames[i] = c.m_familyNames[k];
        }
    }
    return out;
}

// Builds one letter text for all receivers, then posts a separate chronicle entry that holds
// indices instead of text.
void PostAldermanElectionResult(const uint8_t (&towns)[4], const uint8_t (&votes)[4], uint8_t conferenceTown,
                                uint8_t winnerTown) {
    LetterText text;
    text.Append("\\cHanseatic conference in %s", GetTownName(conferenceTown));
    text.Append("\n\\l\nThe Lord Mayors standing for election got the following number of votes:\n\n");
    for (int i = 0; i < 4; ++i) {
        // An empty entry stands for no town and gets no line.
        if (towns[i] >= kTownCount)
            continue;
        const char *first = nullptr, *family = nullptr;
        GetMayorNames(towns[i], g_Towns[towns[i]].m_council.m_mayor, first, family);
        text.Append("\\l%s %s from %s:\n\\c%u votes\n", first, family, GetTownName(towns[i]),
                    unsigned{votes[i]});
    }
    const uint8_t winner = winnerTown < kTownCount ? g_Towns[winnerTown].m_council.m_mayor : 255;
    // Empty strings, not null, since both go to %s even when winnerTown names no town.
    const char *first = "", *family = "";
    if (winnerTown < kTownCount)
        GetMayorNames(winnerTown, winner, first, family);
    text.Append("\\l\nTherefore %s %s has been elected.", first, family);
    const uint16_t count = g_World.GetTraderCount();
    for (uint16_t t = kTownCount; t < count; ++t)
        PostElectionLetter(t, conferenceTown, text);

    CMessage entry;
    entry.m_kind = kLetterAldermanElected;
    entry.m_subKind = conferenceTown;
    // Both branches fill the six payload bytes in the same order: town, male flag, rank level,
    // first name, family name, social rank. A trader is entered under his home town, which need
    // not be winnerTown.
    if (IsTraderByte(winner)) {
        const CTrader* trader = g_World.GetTrader(winner);
        entry.m_payload[0] = trader->m_homeTown;
        entry.m_payload[1] = trader->m_male;
        entry.m_payload[2] = trader->GetRankLevel();
        entry.m_payload[3] = trader->m_firstNameIndex;
        entry.m_payload[4] = trader->m_familyNameIndex;
        entry.m_payload[5] = trader->m_homeTown < kTownCount ? trader->m_socialRank[trader->m_homeTown] : 0;
    } else if (winnerTown < kTownCount) {
        const TownCouncil& c = g_Towns[winnerTown].m_council;
        const int k = BuiltInMember(winner);
        entry.m_payload[0] = winnerTown;
        entry.m_payload[1] = 1;
        entry.m_payload[2] = c.m_rankLevels[k];
        entry.m_payload[3] = c.m_firstNames[k];
        entry.m_payload[4] = c.m_familyNames[k];
        entry.m_payload[5] = c.m_rankBytes[k];
    }
    g_Letters.Post(CMessageList::kToChronicle, entry);
}

// A trader carries his own rank level, while a built-in alderman's is read from the council of the
// alderman's town, so m_alderman and m_aldermanTown must match. Without a valid town the result is
// 0.
uint8_t GetAldermanRankLevel() {
    const uint8_t alderman = g_World.m_alderman;
    if (IsTraderByte(alderman))
        return g_World.GetTrader(alderman)->GetRankLevel();
    const uint8_t town = g_World.m_aldermanTown;
    return town < kTownCount ? g_Towns[town].m_council.m_rankLevels[BuiltInMember(alderman)] : 0;
}
