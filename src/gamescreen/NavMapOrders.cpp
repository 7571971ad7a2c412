// The sea chart's sailing orders: the right-click order, the waypoint orders on Ctrl's
// release, and the questions and refusals that stand between a click and the commands. The
// chart only posts commands; every ship and convoy record is read, never written.
#include <algorithm>
#include <cstdio>
#include <string>

#include "2DLib/DialogParchment.h"
#include "2DLib/GameWindow.h"
#include "2DLib/SGLFont.h"
#include "common/CommandTypes.h"
#include "common/SessionLink.h"
#include "fleet/Fleet.h"
#include "fleet/SeaRouter.h"
#include "gamescreen/ChartTables.h"
#include "gamescreen/NavMap.h"
#include "gamescreen/SideMenuShip.h"
#include "platform/WindowMessages.h"
#include "session/GameSession.h"
#include "world/TownNames.h"
#include "world/World.h"
#include "world/WorldDate.h"

namespace {

// Ship states the orders look at.
constexpr uint16_t kStateInPort = 0;
constexpr uint16_t kStateWaiting = 1;
constexpr uint16_t kStateEntering = 3;
constexpr uint16_t kStateAtRepairs = 6;
constexpr uint16_t kStateBeingExtended = 7;
constexpr uint16_t kStateOutrigger = 8;
constexpr uint16_t kStateBlockade = 9;
constexpr uint16_t kStateSunk = 15;
constexpr uint16_t kStateExpedition = 17;

constexpr uint16_t kConvoyTownAttack = 0x10;

const char* const kTypeNames[4] = {"snaikka", "crayer", "cog", "holk"};
const char* const kTheTypeNames[4] = {"The snaikka", "The crayer", "The cog", "The holk"};
// Indexed by the reason codes 0 to 5 that CheckShipsCanSail hands out. LongReason gives an empty
// text for higher codes.
const char* const kLongReasons[6] = {
    "The ship cannot sail because there are not enough crew members.",
    "The ship cannot sail because it is overloaded.",
    "Because of the bad condition of the ship, the captain refuses to set sail.",
    "The crew is mutinous and refuses to sail. Provide more shore leave, in order to keep morale high.",
    "The ship is at repairs in the shipyard.",
    "The ship is being extended at the shipyard.",
};
// The same codes as the long texts, for ship lists. Code 6 is a convoy notice and has no text
// here; ListLine leaves out the reason for codes from 8 on.
const char* const kShortReasons[8] = {
    "does not have enough crew.",
    "is overloaded.",
    "is in too bad a condition.",
    "has a mutinous crew.",
    "is at repairs in the shipyard.",
    "is being extended at the shipyard.",
    "",
    "is an outrigger.",
};
const char* const kCannotSail = "Following ships cannot sail:";
const char* const kRepairsOne =
    "Repairs on the ship will be discontinued on sailing.\n(costs will be retained)";
const char* const kRepairsMany = "Repairs on the ships will be discontinued.\n(costs will be retained)";
const char* const kNoLeader = "The ship no longer fulfils the requirements of a convoy leader.";

// The first caption is the confirming one: OnOrderAnswer carries out an order only for
// kParchmentFirstAnswer.
const char* const kYesNo[2] = {"Yes", "No"};
const char* const kSailCancel[2] = {"Sail", "Cancel"};

// Text beyond 511 characters is cut off by snprintf, so long ship lists are put together as
// strings instead.
std::string Format(const char* format, auto... args) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

void Post(const GameCommand& cmd) { static_cast<void>(g_GameSession.PostCommand(cmd)); }

uint32_t LocalPlayer() { return CurrentSession().m_currentPlayer; }

const CShip* LiveShip(uint32_t index) { return g_Fleet.GetLiveShip(index); }

// The group key of the single ships' record.
uint16_t SingleShipKey() { return g_Fleet.GetShipCapacity(); }

// The ship's convoy when it is in one that still lives.
const CConvoy* ConvoyOf(const CShip& s) { return g_Fleet.GetLiveConvoy(s.m_convoy); }

// Morale is the high byte of m_readiness, read as signed. 0x0180 gives 1 and passes, 0x00FF gives
// 0 and 0xFF00 gives -1, both of which count as mutiny in the checks for less than 1.
int8_t Morale(const CShip& s) { return static_cast<int8_t>(static_cast<uint16_t>(s.m_readiness) >> 8); }

// Overloaded as the load figures would say after a recount; the recount runs on a copy so
// that the chart writes nothing into the fleet.
bool IsOverloaded(const CShip& s) {
    CShip copy = s;
    return copy.UpdateLoad() < 0;
}

// A captain index at or above the capacity means that the ship has none.
bool HasCaptain(const CShip& s) { return s.m_captain < g_Fleet.GetCaptainCapacity(); }

bool LacksCrew(const CShip& s) { return s.m_crew < g_MinCrewByClass[s.Class()]; }

std::string TypeName(const CShip& s) { return kTypeNames[s.Class()]; }

// One line of a ship list: type, the quoted name and the short reason.
std::string ListLine(const CShip& s, uint16_t reason, bool leader) {
    // Gives a line such as: cog "Name" is overloaded. The leader's prefix is asked for by the
    // caller.
    std::string line = leader ? "Convoy leader " : "";
    line += TypeName(s) + " \"" + s.m_name + "\" ";
    line += reason < 8 ? kShortReasons[reason] : "";
    return line + "\n";
}

const char* LongReason(uint16_t reason) { return reason < 6 ? kLongReasons[reason] : ""; }

}  // namespace

// ---- the river rule ----------------------------------------------------------------------

bool CNavMap::IsRiverTarget(int32_t x, int32_t y, int town) {
    // Two towns change the plain area test: town 9 counts as a river target wherever the point
    // lies, and town 5 is let through in the second area. The third area has no exception.
    if (kRiverAreas[0].Contains(x, y) || town == 9)
        return true;
    if (kRiverAreas[1].Contains(x, y) && town != 5)
        return true;
    return kRiverAreas[2].Contains(x, y);
}

// The plain test without the town exceptions, for points on the way such as waypoints and the bend
// of a dragged course, where no town is involved.
bool CNavMap::IsInRiverArea(int32_t x, int32_t y) {
    for (const ChartArea& area : kRiverAreas)
        if (area.Contains(x, y))
            return true;
    return false;
}

// The highest class in the ship's convoy, or its own class when it sails alone. Callers compare it
// with 2, since types 0 and 1 may use rivers. One large member therefore bars the whole convoy. A
// ship that is gone gives 0 and is not refused.
int CNavMap::LargestConvoyType(uint16_t ship) {
    const CShip* s = LiveShip(ship);
    if (!s)
        return 0;
    const CConvoy* c = ConvoyOf(*s);
    if (!c)
        return s->Class();
    int largest = s->Class();
    for (uint16_t m : g_Fleet.ShipChain(c->m_firstMember, &CShip::m_nextInList))
        largest = std::max(largest, g_Fleet.m_ships[m].Class());
    return largest;
}

// ---- the selection ----------------------------------------------------------------------

std::vector<uint16_t> CNavMap::SelectedLiveShips() const {
    std::vector<uint16_t> out;
    const uint16_t* ships = nullptr;
    // The ship menu owns the selection and the chart keeps no copy. Ships that have sunk since
    // they were selected are filtered out, so callers may index the fleet with the result; without
    // a menu it is empty.
    const uint32_t count = g_ShipMenu ? g_ShipMenu->GetSelectedShips(&ships, nullptr, false) : 0;
    for (uint32_t i = 0; ships && i < count; ++i)
        if (LiveShip(ships[i]))
            out.push_back(ships[i]);
    return out;
}

// Replaces the whole selection; an empty list clears it. The next call of SelectedLiveShips reads
// it back from the menu.
void CNavMap::Select(const std::vector<uint16_t>& ships, uint8_t kind) {
    if (!g_ShipMenu)
        return;
    ShipSelection selection;
    selection.ships = ships;
    selection.kind = kind;
    g_ShipMenu->SetSelection(&selection);
}

namespace {
// One own ship is enough. Mixed selections are allowed, so the loops over them still test the
// owner of each ship.
bool HoldsOwnShip(const std::vector<uint16_t>& ships) {
    return std::any_of(ships.begin(), ships.end(), [](uint16_t i) {
        const CShip* s = LiveShip(i);
        return s && s->m_owner == LocalPlayer();
    });
}
}  // namespace

// ---- the question records -----------------------------------------------------------------

CNavMap::OrderQuestion* CNavMap::FindQuestion(uint16_t key) {
    // The pointer leads into the vector, so it must not be kept across a call that adds or removes
    // a record.
    for (OrderQuestion& q : m_questions)
        if (q.key == key)
            return &q;
    return nullptr;
}

// Files a ship under its convoy's leader, or under the shared key of the single ships. That key is
// the pool's capacity, which is no valid ship index and so cannot collide with a leader. Ships of
// one convoy thus end in one question.
void CNavMap::AddOrderQuestionEntry(uint16_t ship, uint16_t reason, bool convoy) {
    // Every list is bounded by the ship pool as it is now, which may have grown since
    // the records were made.
    const size_t limit = g_Fleet.GetShipCapacity();
    const CShip* s = LiveShip(ship);
    if (!s)
        return;
    const CConvoy* c = convoy ? ConvoyOf(*s) : nullptr;
    const uint16_t key = c ? c->m_leader : SingleShipKey();
    OrderQuestion* q = FindQuestion(key);
    if (!q) {
        // At the limit the ship is dropped without a word; callers that need the record must look
        // for it again.
        if (m_questions.size() >= limit)
            return;
        m_questions.push_back({});
        q = &m_questions.back();
        q->key = key;
    }
    if (q->ships.size() >= limit)
        return;
    // The two lists run in parallel: reasons[i] belongs to ships[i], so they grow together.
    q->ships.push_back(ship);
    q->reasons.push_back(reason);
}

// Returns true when no ship of the selection gave cause for a question. Otherwise the causes are
// queued, the first question is shown, and m_tradeRouteMode stays set so that OnOrderAnswer knows
// which kind of order was waiting.
bool CNavMap::CheckShipsCanSail(uint8_t town, bool tradeRouteMode) {
    m_tradeRouteMode = tradeRouteMode;
    const std::vector<uint16_t> selected = SelectedLiveShips();
    if (!HoldsOwnShip(selected))
        return false;
    const uint32_t local = LocalPlayer();
    // Records may already be waiting, for instance those from AskMembersToLeave. These counts
    // separate them from what this call adds: the first decides which records get a kind below,
    // the second whether the check passed.
    const size_t recordsBefore = m_questions.size();
    size_t entriesBefore = 0;
    for (const OrderQuestion& q : m_questions)
        entriesBefore += q.ships.size();

    for (uint16_t index : selected) {
        const CShip* sp = LiveShip(index);
        if (!sp || sp->m_state == kStateSunk)
            continue;
        const CShip& s = *sp;
        if (const CConvoy* c = ConvoyOf(s)) {
            // A convoy is judged once, by way of its leader. A selected member is passed over
            // here; if its leader is not selected, AskMembersToLeave deals with it.
            if (c->m_leader != index || (c->m_flags & kConvoyTownAttack))
                continue;
            // A convoy without the private flag does not take sailing orders from the chart.
            // Reason 6 leads to a notice of where it is going or when it leaves.
            if (!(c->m_flags & CONVOY_PRIVATE)) {
                AddOrderQuestionEntry(c->m_firstMember, 6, true);
                continue;
            }
            for (uint16_t m : g_Fleet.ShipChain(c->m_firstMember, &CShip::m_nextInList)) {
                const CShip& member = g_Fleet.m_ships[m];
                // Members at sea are not examined, nor are those of another owner; the
                // shortcomings matter at the moment of leaving a town.
                if (member.m_owner != local || member.m_currentTown >= kTownCount)
                    continue;
                int reason = -1;
                // The leader is held to other rules than the members: it must be able to lead and
                // have at least half its hull. A hull of 149 out of 300 gives 298 < 300 and fails.
                // Reason 0 therefore means unfit to lead for a leader and too few crew for the
                // others.
                if (m == c->m_leader
                        ? (!member.CanLeadConvoy() || int64_t{member.m_hull} * 2 < member.m_maxHull)
                        : LacksCrew(member))
                    reason = 0;
                else if (IsOverloaded(member))
                    reason = 1;
                else if (Morale(member) < 1)
                    reason = 3;
                else if (member.m_state == kStateAtRepairs)
                    reason = 4;
                else if (member.m_state == kStateBeingExtended)
                    reason = 5;
                // A ship is entered with one reason, the first that applies, so the order of the
                // tests decides which text the player reads.
                if (reason >= 0)
                    AddOrderQuestionEntry(m, static_cast<uint16_t>(reason), true);
            }
            continue;
        }
        if (s.m_owner != local)
            continue;
        int reason = -1;
        // The first four tests apply in a town; a ship at sea is past them and can be stopped by
        // its state alone. For a single ship the hull limit is a fifth, and it counts only with a
        // captain aboard: 59 of 300 gives 295 < 300 and fails, 60 passes.
        const bool inTown = s.m_currentTown < kTownCount;
        if (inTown && LacksCrew(s))
            reason = 0;
        else if (inTown && IsOverloaded(s))
            reason = 1;
        else if (inTown && HasCaptain(s) && int64_t{s.m_hull} * 5 < s.m_maxHull)
            reason = 2;
        else if (inTown && Morale(s) < 1 && !(s.m_state == kStateOutrigger && s.m_currentTown == town))
            reason = 3;
        else if (s.m_state == kStateAtRepairs)
            reason = 4;
        else if (s.m_state == kStateBeingExtended)
            reason = 5;
        else if (s.m_state == kStateOutrigger)
            reason = 7;
        else if (s.m_state == kStateBlockade)
            reason = 9;
        if (reason >= 0)
            AddOrderQuestionEntry(index, static_cast<uint16_t>(reason), false);
    }

    // The records made now get their kinds.
    for (size_t i = recordsBefore; i < m_questions.size(); ++i) {
        // The kind chooses the text and what a confirmation does. For single ships the first
        // reason decides for the whole record: 4, 7 and 9 become the kind, the rest give the
        // refusal list 1.
        OrderQuestion& q = m_questions[i];
        if (q.reasons.empty())
            continue;
        const uint16_t first = q.reasons[0];
        if (q.key == SingleShipKey()) {
            q.kind = first == 4 || first == 7 || first == 9 ? first : 1;
        } else {
            // A convoy that lists its leader gets kind 3, since without a fit leader it cannot
            // sail. With members alone at fault it gets kind 2 and may still be sent.
            const bool withLeader = std::find(q.ships.begin(), q.ships.end(), q.key) != q.ships.end();
            q.kind = first == 6 ? 6 : withLeader ? 3 : 2;
        }
    }

    // Older records are asked as well: the question shown is the front of the queue, not
    // necessarily one made by this call.
    if (!m_questions.empty())
        AskOrderQuestion();
    size_t entriesAfter = 0;
    for (const OrderQuestion& q : m_questions)
        entriesAfter += q.ships.size();
    // Entries are counted rather than records, because a ship can also join a record that was
    // there before.
    if (entriesAfter != entriesBefore)
        return false;
    m_tradeRouteMode = false;
    return true;
}

// ---- asking ---------------------------------------------------------------------------------

std::string CNavMap::BuildOrderQuestionText(const OrderQuestion& q, uint8_t* buttons, float* aspect) const {
    *buttons = 0;
    *aspect = 0.4f;
    // Yields an empty text without buttons if the record has no ships or its first ship has gone
    // since the record was made.
    if (q.ships.empty())
        return {};
    const CShip* first = LiveShip(q.ships[0]);
    if (!first)
        return {};
    const bool several = q.ships.size() > 1;
    // Ships lost in the meantime are left out of the text, but the index still runs over them so
    // that each remaining ship keeps its own reason.
    auto list = [&]() {
        std::string out;
        for (size_t i = 0; i < q.ships.size(); ++i)
            if (const CShip* s = LiveShip(q.ships[i]))
                out += ListLine(*s, q.reasons[i], q.kind == 2 && q.ships[i] == q.key);
        return out;
    };
    auto one = [&](const CShip& s, uint16_t reason, const char* prefix) {
        return std::string("\f0\n") + prefix + TypeName(s) + " " + s.m_name + "\n\n\f1" + LongReason(reason);
    };
    // Two buttons make a question that can be confirmed; kinds that leave the count at 0 are plain
    // notices. This has to agree with OnOrderAnswer, which posts orders for the kinds with
    // buttons.
    switch (q.kind) {
    case 0:
        *buttons = 2;
        *aspect = 0.5f;
        return several ? std::string("Should the ships leave the convoy?")
                       : Format("Should the ship %s leave the convoy?", first->m_name);
    case 1:
        if (!several)
            return one(*first, q.reasons[0], "");
        return std::string("\f0\n\n") + kCannotSail + "\n\n\f1" + list();
    case 2: {
        *buttons = 2;
        std::string text = several ? std::string("\f0\n\n") + kCannotSail + "\n\n\f1" + list()
                                   : one(*first, q.reasons[0], q.ships[0] == q.key ? "Convoy leader " : "");
        return text + "\n\n" + "Should the convoy still set sail?";
    }
    case 3: {
        // The leader need not be the first entry, as members are filed in chain order, so its
        // place is searched to find its reason.
        size_t at = 0;
        for (size_t i = 0; i < q.ships.size(); ++i)
            if (q.ships[i] == q.key)
                at = i;
        const CShip* leader = LiveShip(q.ships[at]);
        if (!leader)
            return {};
        // Reason 0 on a leader covers more than the crew, so it gets the text about convoy leaders
        // instead of the one about missing crew.
        const uint16_t reason = q.reasons[at];
        std::string text = std::string("\f0\nConvoy leader ") + TypeName(*leader) + " " + leader->m_name +
                           "\n\n\f1" + (reason == 0 ? kNoLeader : LongReason(reason));
        // Repairs are the one fault of a leader that the player may override, so this case alone
        // gets buttons.
        if (reason == 4) {
            text += std::string("\n\n\f1") + kRepairsOne;
            *buttons = 2;
        }
        return text;
    }
    case 4:
        *buttons = 2;
        if (!several)
            return std::string("\f0\n") + TypeName(*first) + " " + first->m_name + "\n\n\f1" + kRepairsOne;
        return std::string("\f0_\n\n") + kCannotSail + "\n\n\f1_" + list() + "\n\n" + kRepairsMany;
    case 6: {
        // Without a live convoy, or with one outside a town, the notice names the destination
        // only. In a town the departure date is the current tick plus the convoy's timer.
        const CConvoy* c = ConvoyOf(*first);
        const CShip* leader = c ? LiveShip(c->m_leader) : nullptr;
        const int destination = c ? c->m_destTown : first->m_destTown;
        if (!c || c->m_currentTown >= kTownCount)
            return Format("\f1_\n\nThe convoy is on the way to %s.", GetTownName(destination));
        uint8_t day = 0, month = 0;
        uint16_t year = 0;
        SplitDate(g_World.GetTick() + c->m_timer, day, month, year);
        return Format("\f1_\n\nThe convoy %s will set sail on %i-%i-%i for destination %s.",
                      leader ? leader->m_name : first->m_name, day, month, year, GetTownName(destination));
    }
    case 7:
        *buttons = 2;
        return Format("\f1_\n\n%s %s is an outrigger. Should it still sail?", kTheTypeNames[first->Class()],
                      first->m_name);
    case 8:
        if (ConvoyOf(*first))
            return Format("\f0_\n\nconvoy %s\n\n%s", first->m_name,
                          "\f1_Only snaikkas and crayers can sail on rivers.");
        return Format("\f0_\n\n%s\n\n%s", TypeName(*first).c_str(),
                      "\f1_Only snaikkas and crayers can sail on rivers.");
    case 9:
        return Format("\f1_\n\nShip %s cannot sail because it is taking part in a blockade.", first->m_name);
    default: return {};
    }
}

namespace {
// The shared parchment's answer comes back here; the chart is the one g_NavMap.
void OrderAnswerCallback(int32_t) {
    // The callback carries no pointer to the chart, so it goes through the global one; an answer
    // that comes when the chart or the parchment is gone is ignored.
    if (g_NavMap && g_DialogParchment)
        g_NavMap->OnOrderAnswer(g_DialogParchment->GetResult());
}
}  // namespace

void CNavMap::AskOrderQuestion() {
    // Shows the front record and leaves it in the queue; OnOrderAnswer takes it out. The questions
    // thus come one after the other.
    if (m_questions.empty())
        return;
    const OrderQuestion& q = m_questions.front();
    uint8_t buttons = 0;
    float aspect = 0.4f;
    // The text is kept in a member because the parameters hold a bare pointer to it; a local
    // string would be gone when this method returns.
    m_questionText = BuildOrderQuestionText(q, &buttons, &aspect);
    m_questionButtons = buttons;
    ParchmentParams params;
    params.text = m_questionText.c_str();
    params.buttonCount = buttons;
    params.captions = q.kind == 0 ? kYesNo : kSailCancel;
    params.aspect = aspect;
    params.callback = OrderAnswerCallback;
    // A list of refusals is as wide as its heading line.
    if (q.kind == 1 && q.ships.size() > 1)
        params.width =
            static_cast<uint16_t>(g_Fonts[0].GetTextWidth(kCannotSail) +
                                  (g_DialogParchment ? g_DialogParchment->GetLayout().xReserved : 0));
    ShowGameParchment(params);
}

// ---- the answers ----------------------------------------------------------------------------

void CNavMap::PostOrder(uint16_t ship, int16_t x, int16_t y) {
    // The point -1, -1 stands for a waypoint order: the points were posted while they were being
    // set, so it remains to close the series and let the ship start.
    if (x == -1 && y == -1) {
        Post(GameCommand(CMD_SET_SHIP_WAYPOINTS, ship, static_cast<uint32_t>(-1)));
        return;
    }
    // The town is looked up again from the point, since the record holds no town. Open sea is
    // passed on as kNone8 together with the coordinates.
    const TownAtPoint at = CSeaRouter::FindTownAtPoint({x, y});
    // The cast by way of int32_t keeps the sign, so a coordinate of -1 arrives as 0xFFFFFFFF and
    // not as 65535.
    Post(GameCommand(CMD_SHIP_SAIL_TO, ship, at.town < kTownCount ? static_cast<uint32_t>(at.town) : kNone8,
                     static_cast<uint32_t>(static_cast<int32_t>(x)),
                     static_cast<uint32_t>(static_cast<int32_t>(y))));
}

void CNavMap::OnOrderAnswer(int32_t answer) {
    if (m_questions.empty())
        return;
    // The answered record leaves the queue before its orders run, so that a re-check put in
    // front is the next one asked.
    const OrderQuestion q = std::move(m_questions.front());
    // The record was moved out first; erasing the emptied one shifts the next question to the
    // front. The orders below may change the queue freely, as they work on the local copy.
    m_questions.erase(m_questions.begin());
    const bool confirmed = answer == kParchmentFirstAnswer;

    // Under a trade route the answer starts the route instead of sailing to a point. One command
    // is posted, for the leader if the first ship is in a convoy.
    if (m_tradeRouteMode) {
        if (confirmed && !q.ships.empty()) {
            uint16_t ship = q.ships[0];
            if (const CShip* s = LiveShip(ship))
                if (const CConvoy* c = ConvoyOf(*s))
                    ship = c->m_leader;
            Post(GameCommand(CMD_START_TRADE_ROUTE, ship, 1));
        }
    } else if (confirmed) {
        const uint8_t town = static_cast<uint8_t>(CSeaRouter::FindTownAtPoint({q.x, q.y}).town);
        // Kinds 2 and 3 concern a whole convoy, so the order goes to its leader. Kind 3 passes
        // only if the leader's fault is repairs, reason 4; with other faults the text was a notice
        // and the convoy stays.
        bool leaderOrder = q.kind == 2;
        if (q.kind == 3) {
            for (size_t i = 0; i < q.ships.size(); ++i)
                if (q.ships[i] == q.key)
                    leaderOrder = q.reasons[i] == 4;
        }
        // Kinds 1, 6, 8 and 9 only inform, and closing them posts nothing.
        switch (q.kind) {
        case 0:
            for (uint16_t ship : q.ships)
                PostOrder(ship, q.x, q.y);
            // The ships were asked about one point only, leaving the convoy or stopping repairs,
            // so other faults are looked for now and reported next. kNone8 means that no ship is
            // passed over for being in the target town.
            RecheckAnsweredShips(q.ships, kNone8);
            break;
        case 4: {
            std::vector<uint16_t> passed;
            for (uint16_t ship : q.ships) {
                // The river rule is applied here because SendSelectionTo skipped these ships while
                // they stood in a question. Those barred get no order and are not checked again.
                if (LargestConvoyType(ship) >= 2 && IsRiverTarget(q.x, q.y, town))
                    continue;
                PostOrder(ship, q.x, q.y);
                passed.push_back(ship);
            }
            RecheckAnsweredShips(passed, kNone8);
            break;
        }
        case 7:
            for (uint16_t ship : q.ships)
                PostOrder(ship, q.x, q.y);
            // The town is passed so that an outrigger already lying in the target town is not
            // reported: it has nowhere to sail.
            RecheckAnsweredShips(q.ships, town);
            break;
        default: break;
        }
        if (leaderOrder) {
            // A point in the expedition area opens the expedition window for the leader's convoy,
            // and no sailing order is posted.
            if (kExpeditionArea.Contains(q.x, q.y)) {
                if (const CShip* leader = LiveShip(q.key))
                    OpenExpeditionParchment(leader->m_convoy);
            } else if (LiveShip(q.key)) {
                PostOrder(q.key, q.x, q.y);
            }
        }
    }
    // Goes on with the next question, which is the re-check just put in front if there is one.
    if (!m_questions.empty())
        AskOrderQuestion();
}

// Collects the remaining faults of ships whose question was confirmed into one notice. Repairs,
// reason 4, are not tested because the player may have just agreed to end them, and asking again
// would go in a circle.
void CNavMap::RecheckAnsweredShips(const std::vector<uint16_t>& ships, uint8_t town) {
    OrderQuestion q;
    q.kind = 1;
    q.key = SingleShipKey();
    const size_t limit = g_Fleet.GetShipCapacity();
    for (uint16_t index : ships) {
        const CShip* s = LiveShip(index);
        if (!s || s->m_owner != LocalPlayer() || (town < kTownCount && s->m_currentTown == town))
            continue;
        int reason = -1;
        const bool inTown = s->m_currentTown < kTownCount;
        if (inTown && LacksCrew(*s))
            reason = 0;
        else if (inTown && IsOverloaded(*s))
            reason = 1;
        else if (inTown && HasCaptain(*s) && int64_t{s->m_hull} * 5 < s->m_maxHull)
            reason = 2;
        else if (inTown && Morale(*s) < 1)
            reason = 3;
        else if (s->m_state == kStateBeingExtended)
            reason = 5;
        if (reason >= 0 && q.ships.size() < limit) {
            q.ships.push_back(index);
            q.reasons.push_back(static_cast<uint16_t>(reason));
        }
    }
    // Put in front so that the refusal follows directly on the answer it belongs to. When all
    // ships are fit no record is made.
    if (!q.ships.empty())
        m_questions.insert(m_questions.begin(), std::move(q));
}

// The key is the ship itself, not the shared key of the single ships, so each refusal stands alone
// in its own record. If other questions wait, the call at the end shows the front one and this
// refusal comes later.
void CNavMap::AddRiverRefusal(uint16_t ship) {
    if (m_questions.size() >= g_Fleet.GetShipCapacity())
        return;
    OrderQuestion q;
    q.kind = 8;
    q.key = ship;
    q.ships.push_back(ship);
    q.reasons.push_back(8);
    m_questions.push_back(std::move(q));
    AskOrderQuestion();
}

// Must run after the records are made and before an answer is handled, as OnOrderAnswer takes the
// target from the record. All waiting records get the new point, older ones included.
void CNavMap::SetQuestionPoints(int16_t x, int16_t y) {
    for (OrderQuestion& q : m_questions) {
        q.x = x;
        q.y = y;
    }
}

// Whether the ship waits in a question record: a convoy's ships by the convoy's record, a
// single ship by the single-ship records.
bool CNavMap::StandsInQuestion(uint16_t ship) const {
    const CShip* s = LiveShip(ship);
    if (!s)
        return false;
    // One faulty member holds back the whole convoy, because the record is found by the leader.
    // The ships wait for the answer while the rest of the selection sails.
    if (const CConvoy* c = ConvoyOf(*s)) {
        for (const OrderQuestion& q : m_questions)
            if (q.key == c->m_leader && !q.ships.empty())
                return true;
        return false;
    }
    for (const OrderQuestion& q : m_questions)
        if (q.key == SingleShipKey() && std::find(q.ships.begin(), q.ships.end(), ship) != q.ships.end())
            return true;
    return false;
}

// Members of a convoy whose leader is not selected are asked whether they leave it.
void CNavMap::AskMembersToLeave(const std::vector<uint16_t>& selected) {
    // Runs before CheckShipsCanSail, so that its records count as older ones there and keep kind 0
    // instead of being given a kind by their reason.
    for (uint16_t index : selected) {
        const CShip* s = LiveShip(index);
        if (!s || s->m_owner != LocalPlayer())
            continue;
        const CConvoy* c = ConvoyOf(*s);
        if (!c || c->m_leader == index)
            continue;
        // With the leader selected too, the member simply follows it and there is nothing to ask.
        if (std::find(selected.begin(), selected.end(), c->m_leader) != selected.end())
            continue;
        // The reason is a filler here, since the text of kind 0 does not read it. The record is
        // looked up afterwards because at the limit none may have been made.
        AddOrderQuestionEntry(index, 4, true);
        if (OrderQuestion* q = FindQuestion(c->m_leader))
            q->kind = 0;
    }
}

// Ships that take part in an order: afloat, ready, the local player's, and not a member whose
// leader is selected too (the leader takes the convoy).
bool CNavMap::TakesOrder(uint16_t index, const std::vector<uint16_t>& selected) const {
    const CShip* s = LiveShip(index);
    // Expedition, sunk and repairs rule a ship out whatever else holds. A ship at repairs is sent
    // through its confirmed question instead, not from here.
    if (!s || s->m_state == kStateExpedition || s->m_state == kStateSunk || s->m_state == kStateAtRepairs)
        return false;
    if (s->m_owner != LocalPlayer())
        return false;
    if (const CConvoy* c = ConvoyOf(*s))
        if (c->m_leader != index &&
            std::find(selected.begin(), selected.end(), c->m_leader) != selected.end())
            return false;
    return true;
}

// ---- the right-click order -------------------------------------------------------------------

bool CNavMap::SendSelectionTo(const Point3& point) {
    const ChartPoint map = ToMapPoint(point);
    const bool water = g_SeaRouter.IsWater(map.x - 68, map.y - 68);
    const std::vector<uint16_t> selected = SelectedLiveShips();
    // Another route colour is kept only while exactly one ship is selected; otherwise it returns
    // to normal and the chart is redrawn.
    if (selected.size() != 1 && m_routeColor != kRouteColorNormal) {
        m_routeColor = kRouteColorNormal;
        InvalidateView();
    }
    // A right click during a course drag is used up without an order, so that two orders do not
    // compete for the same ship.
    if (m_courseDrag)
        return true;
    if (selected.empty())
        return false;

    // The target is the point handed back by the lookup, not the raw click, so clicks on different
    // parts of a town lead to the same order as far as the lookup gives one point.
    const TownAtPoint at = CSeaRouter::FindTownAtPoint({map.x, map.y});
    const int town = at.town;
    m_harbourPoint = {at.point.x, at.point.y};
    const ChartPoint target = m_harbourPoint;
    const bool ownShip = HoldsOwnShip(selected);

    if (m_waypointMode && (town < kTownCount || water)) {
        // Once kMaxWaypoints are set, further clicks are used up without effect. The same holds
        // for a selection without an own ship.
        if (m_waypointCount < kMaxWaypoints && ownShip) {
            const int32_t number = m_waypointCount++;
            m_waypoints[number] = target;
            if (IsVisible())
                StartWaypointFlag(target.x, target.y);
            // Each point is posted as it is clicked, numbered from 0, but the series stays open
            // until Ctrl is released. The label on the chart counts from 1.
            for (uint16_t index : selected) {
                const CShip& s = g_Fleet.m_ships[index];
                if (s.m_owner != LocalPlayer() || s.m_state == kStateExpedition || s.m_state == kStateSunk ||
                    s.m_state == kStateAtRepairs)
                    continue;
                Post(GameCommand(CMD_SET_SHIP_WAYPOINTS, index, static_cast<uint32_t>(number),
                                 static_cast<uint32_t>(target.x), static_cast<uint32_t>(target.y)));
            }
            m_waypointLabels[number] = Format("%i", number + 1);
            const int32_t x = MapToScreenX(target.x), y = MapToScreenY(target.y);
            InvalidateScreenRect({x - 10, y - 10, x + 10, y + 10});
        }
        return true;
    }
    // A click on land that is no town is used up without an order, as is one with foreign ships
    // alone.
    if (!ownShip || (town >= kTownCount && !water))
        return true;

    if (selected.size() == 1) {
        const CShip& s = g_Fleet.m_ships[selected[0]];
        // Sending a single ship to the town it already lies in means trading there, so the trade
        // window opens and no order is posted.
        if (town < kTownCount && s.m_currentTown == town &&
            (s.m_state == kStateInPort || s.m_state == kStateWaiting || s.m_state == kStateEntering)) {
            if (g_ShipMenu)
                g_ShipMenu->OpenTradeWindow();
            return true;
        }
    }
    if (IsVisible())
        StartWaypointFlag(target.x, target.y);

    AskMembersToLeave(selected);
    // The result is not needed: the loop below asks for each ship whether it stands in a question,
    // so sound ships sail at once even if others are held back.
    CheckShipsCanSail(static_cast<uint8_t>(town), false);
    SetQuestionPoints(target.x, target.y);

    for (uint16_t index : selected) {
        if (!TakesOrder(index, selected) || StandsInQuestion(index))
            continue;
        // The target counts here, not the way to it. A convoy is refused under its leader, or
        // under each selected ship that takes the order.
        if (LargestConvoyType(index) >= 2 && IsRiverTarget(target.x, target.y, town)) {
            AddRiverRefusal(index);
            continue;
        }
        if (const CConvoy* c = ConvoyOf(g_Fleet.m_ships[index]); c && !(c->m_flags & CONVOY_PRIVATE))
            continue;
        Post(GameCommand(CMD_SHIP_SAIL_TO, index, town < kTownCount ? static_cast<uint32_t>(town) : kNone8,
                         static_cast<uint32_t>(target.x), static_cast<uint32_t>(target.y)));
    }
    return true;
}

void CNavMap::StartWaypointFlag(int32_t x, int32_t y) {
    m_waypointFlag.SetPosition(x - 9, y - 9, 100);
    m_waypointFlag.SetRunning(true, false);
}

// ---- waypoints -------------------------------------------------------------------------------

void CNavMap::UpdateWaypointMode() {
    // While Ctrl is down this returns early, so the part below runs once, on the first call after
    // the release.
    if (KeyStateTable[kvplat::VK_CONTROL] & 2) {
        m_waypointMode = true;
        return;
    }
    if (!m_waypointMode)
        return;
    if (m_waypointCount > 0) {
        InvalidateView();
        const std::vector<uint16_t> selected = SelectedLiveShips();
        // The same order of steps as in SendSelectionTo: members first, then the check, then the
        // points. The point -1, -1 tells PostOrder later to close the waypoints instead of sailing
        // to a place.
        AskMembersToLeave(selected);
        CheckShipsCanSail(kNone8, false);
        SetQuestionPoints(-1, -1);
        bool river = false;
        // One waypoint in a river is enough to bar a large ship from the whole series.
        for (int32_t i = 0; i < m_waypointCount; ++i)
            river = river || IsInRiverArea(m_waypoints[i].x, m_waypoints[i].y);
        for (uint16_t index : selected) {
            if (!TakesOrder(index, selected) || StandsInQuestion(index))
                continue;
            if (river && LargestConvoyType(index) >= 2) {
                AddRiverRefusal(index);
                continue;
            }
            const CConvoy* c = ConvoyOf(g_Fleet.m_ships[index]);
            // Of a convoy only the leader of a private one gets the start order; a single ship
            // gets its own.
            if (!c || ((c->m_flags & CONVOY_PRIVATE) && c->m_leader == index))
                Post(GameCommand(CMD_SET_SHIP_WAYPOINTS, index, static_cast<uint32_t>(-1)));
        }
    }
    // Cleared in all cases, also when every ship was refused, so the next press of Ctrl starts
    // with point 0.
    for (std::string& label : m_waypointLabels)
        label.clear();
    m_waypointCount = 0;
    m_waypointMode = false;
}
