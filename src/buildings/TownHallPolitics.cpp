// The town hall window's pages of town and league politics: the town's mayor and his election,
// the league's chairman and its meetings, and the conference room where the league votes.
#include "buildings/BuildingPages.h"
#include "buildings/InfoPageDraw.h"
#include "buildings/TownHallParchment.h"
#include "buildings/TownHallText.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/GameTime.h"
#include "fleet/EventQueue.h"
#include "session/GameSession.h"
#include "world/NameGenerator.h"
#include "world/Town.h"
#include "world/TownNames.h"
#include "world/World.h"
#include "world/WorldDate.h"

#include <algorithm>
#include <cstring>

using namespace infopage;
using namespace townhall;

namespace {

// RowColour paints the row last released on in kChosen and the row under the mouse in kHovered;
// the top byte of both values is an opaque alpha.
constexpr uint32_t kChosen = 0xFF003C8Cu;
constexpr uint32_t kHovered = 0xFF0020CCu;
constexpr int32_t kCandidacyTop = 418;
// OnMouse divides by this height to find the row, so it holds only while each option row takes up
// one line of 16 pixels.
constexpr int32_t kOptionHeight = 16;
constexpr uint8_t kCouncillorRank = 4;

// Null when the local player is not a trader owner, so callers check the result before reading the
// home town or ranks.
CTrader* LocalTraderRecord() {
    return IsTraderOwner(LocalPlayer()) ? g_World.GetTrader(static_cast<uint16_t>(LocalPlayer())) : nullptr;
}

// The parts come out as month, day, year without leading zeros, so the third of May 1350 reads
// "5-3-1350".
std::string DateOf(uint32_t tick) {
    uint8_t day = 0, month = 0;
    uint16_t year = 0;
    SplitDate(tick, day, month, year);
    return Format("%d-%d-%d", month, day, year);
}

// Both ticks are cut down to whole days before the comparison, so an event counts from the first
// tick of its day to the last, whatever its exact due tick. A missing event is never today.
bool IsToday(const EventRecord* event, uint32_t now) {
    return event && event->m_due / kTicksPerDay == now / kTicksPerDay;
}

// The title of a candidate: a trader's by his sex, a built-in member's the male one.
const char* CandidateTitle(uint8_t candidate, uint8_t rank) {
    bool male = true;
    if (IsTraderByte(candidate) && candidate < g_World.GetTraderCapacity())
        male = (g_World.GetTrader(candidate)->m_male & 1) != 0;
    // The title ends up as a %s argument, so a missing one becomes an empty string instead of a
    // null pointer.
    const char* title = CTrader::GetSocialRankTitle(rank, male);
    return title ? title : "";
}

// The choice is tested first, so a chosen row keeps its colour while the mouse is over it. kNone
// (255) equals no row index, which leaves the row black.
uint32_t RowColour(int row, uint8_t chosen, uint8_t hovered) {
    if (row == chosen)
        return kChosen;
    return row == hovered ? kHovered : kBlack;
}

// Compares the whole records byte by byte, so a changed name or rank counts as a difference just
// as a changed candidate does.
bool SameCandidates(const CouncilCandidates& a, const CouncilCandidates& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

// The rank that counts is the one held in the player's own home town. The home town is checked
// against kTownCount first because it then indexes m_socialRank.
bool CTownHallParchment::MayTakePart() const {
    const CTrader* me = LocalTraderRecord();
    return me && me->m_homeTown < kTownCount && me->m_socialRank[me->m_homeTown] >= kCouncillorRank;
}

bool CTownHallParchment::MayStillVote() const { return g_EventQueue.CanLocalPlayerVote(g_World.m_tick); }

// ---- town info (page 3) ----

void CTownHallParchment::ComposeTownInfo(std::vector<TownHallParagraph>& out) {
    // Besides returning text, this shows the yes and no buttons and refreshes the remembered
    // candidates. The mayor's names are fetched once for both branches; only the title and the
    // source of the rank word differ between a trader and a built-in mayor.
    const CTown& town = g_Towns[m_town];
    const char* townName = GetTownName(m_town);
    const uint8_t mayor = town.m_council.m_mayor;
    const char* first = "";
    const char* family = "";
    GetMayorNames(static_cast<uint8_t>(m_town), mayor, first, family);
    // The capacity check comes before GetTrader because the mayor byte is used directly as a
    // trader index.
    if (IsTraderByte(mayor) && mayor < g_World.GetTraderCapacity()) {
        const CTrader& trader = *g_World.GetTrader(mayor);
        const char* format = (trader.m_male & 1) ? "\\f1_Lord Mayor of %s is %s %s %s %s."
                                                 : "\\f1_Lord Mayoress of %s is %s %s %s %s.";
        out.push_back({Format(format, townName, "the", RankWord(trader.GetRankLevel()), first, family)});
    } else {
        // A built-in mayor is always a man.
        out.push_back({Format("\\f1_Lord Mayor of %s is %s %s %s %s.", townName, "the",
                              RankWord(town.GetMayorRankLevel()), first, family)});
    }
    uint8_t day = 0, month = 0;
    uint16_t year = 0;
    town.GetNextElectionDate(day, month, year);
    out.push_back({Format("\\f1_The next Lord Mayor election takes place on %d-%d-%d. The following citizens "
                          "from %s have been nominated to date:",
                          month, day, year, townName)});
    // The nominees are chosen afresh on each composition. The stored copy serves to notice a
    // difference, and Changed() is called only then, so an unchanged list causes no further
    // redraw.
    const CouncilCandidates candidates = town.ChooseMayorCandidates();
    if (!SameCandidates(candidates, m_mayorCandidates)) {
        m_mayorCandidates = candidates;
        Changed();
    }
    for (int i = 0; i < 4; ++i) {
        // A slot holding kNone has no nominee and gets no line, so the list may show fewer than
        // four people.
        if (candidates.candidates[i] == kNone)
            continue;
        out.push_back({Format("%s %s %s %s %s", "\\f1_The", RankWord(candidates.rankLevels[i]),
                              CandidateTitle(candidates.candidates[i], candidates.socialRanks[i]),
                              g_NameGenerator.GetFirstName(candidates.firstNames[i]),
                              g_NameGenerator.GetFamilyName(candidates.familyNames[i]))});
    }
    TownHallParagraph question{"\\c\\f1_Accept candidature?"};
    // A fixed top keeps the question in one place however many nominee lines stand above it.
    question.top = kCandidacyTop;
    out.push_back(question);
    m_yes.SetVisible(true);
    m_no.SetVisible(true);
}

void CTownHallParchment::TickTownInfo() {
    // m_pageFlag holds the answer in force: 1 for standing, 0 for not standing. Two ticks mean the
    // player has just picked the other answer. With the flag at 0 and "no" ticked, ticking "yes"
    // clears "no", sets the flag to 1 and posts a command with p2 = 1. With no tick at all, the
    // one matching the flag is put back and nothing is posted.
    const bool yes = m_yes.IsChecked(), no = m_no.IsChecked();
    if (yes && no) {
        // The player ticked the other one: the pair acts as radio buttons.
        const bool stands = m_pageFlag == 0;
        (stands ? m_noValue : m_yesValue).SetFlag(false);
        m_pageFlag = stands ? 1 : 0;
        GameCommand cmd;
        cmd.type = CMD_STAND_FOR_ELECTION;
        cmd.p1 = LocalPlayer();
        cmd.p2 = m_pageFlag;
        static_cast<void>(g_GameSession.PostCommand(cmd));
        Changed();
    } else if (!yes && !no) {
        (m_pageFlag ? m_yesValue : m_noValue).SetFlag(true);
        Changed();
    }
}

// ---- league info (page 4) ----

void CTownHallParchment::ComposeLeagueInfo(std::vector<TownHallParagraph>& out) {
    const uint8_t chairman = g_World.m_alderman;
    // An out-of-range seat falls back to town 0, so the name lookups below always get a valid town
    // index.
    const uint8_t seat = g_World.m_aldermanTown < kTownCount ? g_World.m_aldermanTown : 0;
    const char* seatName = GetTownName(seat);
    const char* first = "";
    const char* family = "";
    // This rank stands for a built-in chairman; a trader in the office replaces it with his own
    // below.
    uint8_t rank = GetAldermanRankLevel();
    if (IsTraderByte(chairman) && chairman < g_World.GetTraderCapacity()) {
        const CTrader& trader = *g_World.GetTrader(chairman);
        first = g_NameGenerator.GetFirstName(trader.m_firstNameIndex);
        family = g_NameGenerator.GetFamilyName(trader.m_familyNameIndex);
        rank = trader.GetRankLevel();
    } else {
        GetMayorNames(seat, chairman, first, family);
    }
    out.push_back({Format("\\f1_Chairman of the Hanseatic League is %s %s %s %s from %s.", "the",
                          RankWord(rank), first, family, seatName)});
    // The date line stands even without an election scheduled; its date is then left at zeros.
    const EventRecord* election = g_EventQueue.FindAldermanElectionEvent();
    const std::string date = election ? DateOf(election->m_due) : "0-0-0";
    out.push_back({Format("\\f1_The following Lord Mayors have been nominated for the next fleet commander "
                          "election on %s in %s:",
                          date.c_str(), seatName)});
    const CouncilCandidates candidates = ListAldermanCandidates();
    if (!SameCandidates(candidates, m_aldermanCandidates)) {
        m_aldermanCandidates = candidates;
        Changed();
    }
    for (int i = 0; i < 4; ++i) {
        // In the league's election the candidate byte is a town, whose mayor is standing, and not
        // a person as in the mayor's election. Anything from kTownCount up, kNone included, is an
        // empty slot.
        const uint8_t town = candidates.candidates[i];
        if (town >= kTownCount)
            continue;
        out.push_back({Format("%s %s %s %s from %s", "\\f1_The", RankWord(candidates.rankLevels[i]),
                              g_NameGenerator.GetFirstName(candidates.firstNames[i]),
                              g_NameGenerator.GetFamilyName(candidates.familyNames[i]), GetTownName(town))});
    }
    const EventRecord* diet = g_EventQueue.FindDietEvent();
    // Only the appearance or disappearance of the meeting is tracked here, so Changed() is called
    // once for each such switch and not on each composition.
    if ((diet != nullptr) != m_dietSeen) {
        m_dietSeen = diet != nullptr;
        Changed();
    }
    if (diet) {
        // The remainder keeps the stored byte within the 24 goods names: 5 stays 5, while 29 would
        // also become 5.
        const int good = diet->U8(kDietGoodAt) % 24;
        // Each reason is itself a format with one %s for the good. It is therefore filled in by a
        // second Format call and appended to the sentence ending in "because".
        const char* reason = diet->U8(kDietKindAt) == 0
                                 ? "There, an export tax for %s was imposed without reason."
                                 : "an outrageous special tax will be imposed for all %s businesses.";
        out.push_back(
            {Format("\\f1_An extraordinary Hanseatic League day will take place on %s in %s. Theme for "
                    "discussion is a trade embargo against %s, because ",
                    DateOf(diet->m_due).c_str(), seatName, GetTownName(diet->U8(kDietTownAt))) +
             Format(reason, g_GoodNames[good])});
    }
}

// ---- conference room (page 5) ----

void CTownHallParchment::ComposeConferenceRoom(std::vector<TownHallParagraph>& out) {
    // Three states are tried in order: an election today, a meeting today, then the closed room,
    // so an election hides a meeting due on the same day. A player below the required rank gets
    // the closed room even on a voting day. The votes, candidates, embargo town and vote kind
    // stored by the first two states are what the closed room later reports.
    const uint32_t now = g_World.m_tick;
    const EventRecord* election = g_EventQueue.FindAldermanElectionEvent();
    const EventRecord* diet = g_EventQueue.FindDietEvent();
    const bool takesPart = MayTakePart();
    // Runs after the option rows so that the prompt lands below them. Only an election has a
    // prompt; a motion gets the button alone. The button stays disabled until an option is chosen.
    const auto votingControls = [&] {
        if (MayStillVote() && !m_voted) {
            if (m_electionFlag)
                out.push_back({"\\c\\f1_Choose a candidate and cast your vote."});
            m_vote.SetVisible(true);
            m_vote.SetEnabled(m_chosenOption != kNone);
        } else {
            m_vote.SetVisible(false);
        }
    };
    // Must run before the rows are built, because their vote icons are read from m_votes and not
    // from the event.
    const auto updateVotes = [&](const uint8_t(&votes)[4]) {
        if (!std::equal(votes, votes + 4, m_votes)) {
            std::copy(votes, votes + 4, m_votes);
            Changed();
        }
    };
    if (takesPart && IsToday(election, now)) {
        out.push_back({"\\c\\f1_Voting has begun"});
        out.push_back({Format("%s %s", "\\f1_Today's subject:", "Election of fleet commander")});
        out.push_back(
            {"\\f1_The lord mayors of the following Hanseatic League towns are standing for election:"});
        m_aldermanCandidates = ListAldermanCandidates();
        m_electionFlag = 1;
        m_lastVoteKind = 1;
        uint8_t votes[4];
        for (int i = 0; i < 4; ++i)
            votes[i] = election->U8(kElectionCountedAt + i);
        updateVotes(votes);
        const CouncilCandidates& c = m_aldermanCandidates;
        for (int i = 0; i < 4; ++i) {
            // Only the first letter of the first name is shown, so "Hans" gives "H". A null or
            // empty name gives an empty initial instead of reading past its end.
            const char* firstName = g_NameGenerator.GetFirstName(c.firstNames[i]);
            const std::string initial = firstName && *firstName ? std::string(1, firstName[0]) : "";
            TownHallParagraph row{Format("%s %s %s. %s (%s)%s", "\\f1_The", RankWord(c.rankLevels[i]),
                                         initial.c_str(), g_NameGenerator.GetFamilyName(c.familyNames[i]),
                                         GetTownName(c.candidates[i]), VoteIcons(m_votes[i], true).c_str()),
                                  RowColour(i, m_chosenOption, m_hoveredOption)};
            // Marks the first row as the start of the options; OnMouse counts rows downwards from
            // m_optionTop.
            row.optionStart = i == 0;
            out.push_back(row);
        }
        votingControls();
        return;
    }
    if (takesPart && IsToday(diet, now)) {
        const uint8_t target = diet->U8(kDietTownAt);
        const int good = diet->U8(kDietGoodAt) % 24;
        // Kind 1 means taxes and any other kind means prices. This one flag selects both the
        // grounds and the word "businesses" after the good's name.
        const bool taxes = diet->U8(kDietKindAt) == 1;
        out.push_back({"\\c\\f1_Voting has begun"});
        out.push_back(
            {Format("%s %s %s", "\\f1_Today's subject:", "Trade embargo against", GetTownName(target))});
        out.push_back(
            {Format("\\f1_It has been requested on the grounds of %s %s%s, to blockade the harbour of %s "
                    "to prevent trading with the Hanseatic League.",
                    taxes ? "the shortly enacted taxes for all" : "the outrageously high prices for",
                    g_GoodNames[good], taxes ? " businesses" : "", GetTownName(target))});
        out.push_back({"\\f1_Choose one of the following voting possibilities:"});
        m_electionFlag = 0;
        m_lastVoteKind = 0;
        m_embargoTown = target;
        // The order matches the answers below and the option numbers sent with a vote: 0 accepts,
        // 1 rejects, 2 abstains. The fourth entry is unused and stays 0 for a motion.
        const uint8_t votes[4] = {diet->U8(kDietCountedAt), diet->U8(kDietCountedAt + 1),
                                  diet->U8(kDietAbstainedAt), 0};
        updateVotes(votes);
        static const char* const kAnswers[3] = {"\\f1_Accept the motion", "\\f1_Reject the motion",
                                                "\\f1_Abstain"};
        for (int i = 0; i < 3; ++i) {
            TownHallParagraph row{kAnswers[i] + VoteIcons(m_votes[i], false),
                                  RowColour(i, m_chosenOption, m_hoveredOption)};
            row.optionStart = i == 0;
            out.push_back(row);
        }
        votingControls();
        return;
    }
    out.push_back({"\\c\\f1_The Hanseatic League conference is closed"});
    m_vote.SetVisible(false);
    if (m_lastVoteKind == 1) {
        // The comparison is strict, so the earlier candidate wins a tie: votes of 3, 5, 5 and 1
        // name the second one.
        int winner = 0;
        for (int i = 1; i < 4; ++i)
            if (m_votes[i] > m_votes[winner])
                winner = i;
        const CouncilCandidates& c = m_aldermanCandidates;
        out.push_back({Format("%s %s %s %s from %s was elected Chairman of the Hanseatic League by %d votes.",
                              "\\f1_The", RankWord(c.rankLevels[winner]),
                              g_NameGenerator.GetFirstName(c.firstNames[winner]),
                              g_NameGenerator.GetFamilyName(c.familyNames[winner]),
                              GetTownName(c.candidates[winner]), m_votes[winner])});
    } else if (m_votes[0] > m_votes[1]) {
        // Accepting needs more votes for than against; abstentions are shown but decide nothing.
        out.push_back(
            {Format("\\f1_The motion was accepted by %d to %d votes, with %d abstentions. The trade "
                    "embargo against %s will be carried out shortly.",
                    m_votes[0], m_votes[1], m_votes[2], GetTownName(m_embargoTown))});
    } else {
        // A tie also lands here, so 4 for and 4 against reads as rejected by 4 to 4. The votes
        // against are printed first because they are the winning side.
        out.push_back(
            {Format("\\f1_The motion was rejected by %d to %d votes, with %d abstentions. There will be "
                    "no boycott against %s.",
                    m_votes[1], m_votes[0], m_votes[2], GetTownName(m_embargoTown))});
    }
}

void CTownHallParchment::TickConferenceRoom() {
    if (!m_vote.WasClicked() || m_voted)
        return;
    // m_electionFlag comes from the last composition and sets the range: four candidates (0 to 3)
    // or three answers (0 to 2). kNone (255) fails both tests, so a click without a choice posts
    // nothing.
    const bool valid = m_electionFlag ? m_chosenOption < 4 : m_chosenOption <= 2;
    if (valid) {
        GameCommand cmd;
        cmd.type = CMD_LEAGUE_VOTE;
        cmd.p1 = LocalPlayer();
        cmd.p2 = m_chosenOption;
        static_cast<void>(g_GameSession.PostCommand(cmd));
        // One vote per visit: the prompt and the button go until the page is opened again.
        m_voted = true;
        // Hides the button at once; m_voted then keeps votingControls from showing it again at the
        // next composition.
        m_vote.SetVisible(false);
    }
    m_hoveredOption = kNone;
    ForceRedraw();
}

void CTownHallParchment::OnMouse(const Point3& point, int32_t code) {
    CBuildingWindow::OnMouse(point, code);
    if (m_page != PAGE_CONFERENCE || !MayStillVote() || m_voted)
        return;
    // The clickable area is 64 pixels high for four candidates and 48 for three answers, so the
    // row computed below cannot exceed the last option.
    const int32_t height = m_electionFlag ? 4 * kOptionHeight : 3 * kOptionHeight;
    const bool inside = point.x >= m_position.x + 25 && point.x < m_position.x + m_size.x - 25 &&
                        point.y >= m_optionTop && point.y < m_optionTop + height;
    const uint8_t oldHover = m_hoveredOption, oldChoice = m_chosenOption;
    if (inside) {
        // With the rows starting at 300, a point at 337 gives 37 / 16 = 2, the third row. The test
        // above has ruled out points above the first row, so the difference is never negative.
        m_hoveredOption = static_cast<uint8_t>((point.y - m_optionTop) / kOptionHeight);
        if (code == kMouseLeftReleased)
            m_chosenOption = m_hoveredOption;
    } else {
        // Leaving the rows drops the highlight but keeps the choice; only releasing the left
        // button outside them withdraws it.
        m_hoveredOption = kNone;
        if (code == kMouseLeftReleased)
            m_chosenOption = kNone;
    }
    // Moving the mouse within one row alters neither value and so asks for no redraw.
    if (oldHover != m_hoveredOption || oldChoice != m_chosenOption)
        Changed();
}
