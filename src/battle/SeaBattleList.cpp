/*
 * Keeps the running battles in fixed slots and moves them through their lives: a create call takes
 * a free slot, a start call sets the battle up, and step commands advance it. After a start, a
 * step, or the begin that follows loading, EndIfRequested checks whether the battle wants to go
 * and, if so, empties its slot before running its end. PostTimeStep turns elapsed frame time into
 * one step command and then waits, through m_stepPending, until StepBattles has run it. Beside the
 * battles, the list remembers which ships met, and both parts share one layout for saving, loading
 * and hashing.
 */
#include "battle/SeaBattleList.h"

#include <algorithm>
#include <cstdio>

#include "battle/BattleShip.h"
#include "battle/TownAttackBattle.h"
#include "common/CommandTypes.h"
#include "common/FrameClock.h"
#include "common/GameCommand.h"
#include "common/SaveVersions.h"
#include "common/SessionLink.h"
#include "fleet/Fleet.h"
#include "world/NameGenerator.h"

namespace {
// At normal and slow speed a frame counts at most 100 ms; at fast speed 100 s.
constexpr int64_t kMaxFrameMs = 100;
constexpr int64_t kMaxFastElapsedMs = 100000;
// Steps at fast and normal speed scale with the milliseconds of a world tick.
constexpr uint64_t kStepsPerTickFactor = 3375;

using EncounterLists = std::vector<std::vector<CSeaBattleList::Encounter>>;

// Writes one direction only, B into A's list; a caller that wants the pair known both ways calls
// twice. Ship 250 in a table that is too short grows it to (250 / 100 + 1) * 100 = 300 lists.
void SetEncounterIn(EncounterLists& lists, uint32_t shipA, uint32_t shipB, uint8_t countdown) {
    if (shipA >= lists.size())
        lists.resize((shipA / CSeaBattleList::kListStep + 1) * CSeaBattleList::kListStep);
    std::vector<CSeaBattleList::Encounter>& list = lists[shipA];
    // A known pair gets its countdown overwritten, so a ship stands at most once in a list and
    // GetEncounter may stop at the first match.
    for (CSeaBattleList::Encounter& e : list) {
        if (e.other == shipB) {
            e.countdown = countdown;
            return;
        }
    }
    if (list.size() == list.capacity())
        list.reserve(list.size() + CSeaBattleList::kEntryStep);
    list.push_back({shipB, countdown});
}
}  // namespace

CSeaBattleList g_SeaBattleList;

CSeaBattleList::CSeaBattleList() = default;
CSeaBattleList::~CSeaBattleList() = default;

uint32_t CSeaBattleList::GetShipSpeed(uint32_t shipIndex) {
    const CShip* ship = g_Fleet.GetShip(shipIndex);
    if (!ship || ship->m_capacity == 0 || ship->m_maxHull == 0)
        return 1;
    // A hull at 80% or more gives the full 256 (80 of 100: 143 + 113), one at 30% or less the
    // floor of 166, so a wreck keeps about two thirds of its speed.
    const int64_t hullFactor =
        std::clamp<int64_t>(int64_t{ship->m_hull} * 179 / ship->m_maxHull + 113, 166, 256);
    // A load past 6.7 times the capacity would make the factor negative: such a ship stands.
    const int64_t loadFactor =
        std::max<int64_t>(4096 - int64_t{ship->m_cargoLoad} * 614 / ship->m_capacity, 0);
    const int64_t base = g_ShipClassSpeed[ship->Class()];
    // The product is formed before the shift by 10. With a sound hull and no cargo this is 256 *
    // base >> 10, a quarter of the class speed; a load equal to the capacity lowers loadFactor
    // from 4096 to 3482, about 85%.
    int64_t speed = hullFactor * ((loadFactor * base) >> 12) >> 10;
    // The captain can only be applied after the shifts, as a share of the finished speed: a
    // navigation value of 255 would add a tenth.
    if (const CCaptain* captain = BattleCaptain(*ship))
        speed = speed * (CaptainNavigation(*captain) + 2550) / 2550;
    return static_cast<uint32_t>(speed);
}

// --- filled in by the following changes -------------------------------------------------

void CSeaBattleList::Tick() {
    // An encounter lasts as many ticks as its countdown: at 0 it goes, the list's last entry
    // taking its place (and being looked at next).
    for (std::vector<Encounter>& list : m_encounters) {
        for (size_t i = 0; i < list.size();) {
            if (list[i].countdown == 0) {
                list[i] = list.back();
                list.pop_back();
                continue;
            }
            // A countdown of 1 becomes 0 here and GetEncounter still reports that 0; the entry
            // goes with the next tick.
            --list[i].countdown;
            ++i;
        }
    }
}

void CSeaBattleList::PostTimeStep() {
    // Only the machine that steps the world posts the battles' steps.
    if (!m_stepPending || !DrawsForWorld())
        return;
    const uint32_t now = FrameClock::Now();
    // Without a battle no step is due; the clock starts from now when one begins.
    if (m_battleCount == 0) {
        m_lastStepClock = now;
        return;
    }
    const uint32_t speed = CurrentSession().m_speedMode;
    // The signed difference stays right when the 32-bit clock wraps, and a clock set ahead of now
    // gives a negative value, which the clamp below turns into 0.
    int64_t elapsed = static_cast<int32_t>(now - m_lastStepClock);
    // The value Clear leaves behind means that no step was timed yet; the frame then counts as 100
    // ms instead of a meaningless difference.
    if (m_lastStepClock == 0xFFFFFFFFu)
        elapsed = kMaxFrameMs;
    if (speed != kSpeedFast)
        elapsed = std::clamp<int64_t>(elapsed, 0, kMaxFrameMs);
    else
        elapsed = std::clamp<int64_t>(elapsed, 0, kMaxFastElapsedMs);
    uint64_t steps = static_cast<uint64_t>(elapsed) / kStepMs;
    if (speed == kSpeedFast) {
        steps = steps * kStepsPerTickFactor / std::max<uint32_t>(CurrentSession().m_msPerTickFast, 1);
    } else if (speed == kSpeedNormal) {
        steps = CurrentSession().IsHotSeat()
                    ? 0
                    : steps * kStepsPerTickFactor / std::max<uint32_t>(CurrentSession().m_msPerTickNormal, 1);
    }
    steps = std::min<uint64_t>(steps, kMaxSteps);
    if (steps > 0) {
        // One step command at a time: the flag stays 0 until StepBattles sets it again, so a slow
        // machine does not pile up commands. When no step is due the flag stays set and the next
        // frame tries again.
        PostFromSimulation(GameCommand(CMD_STEP_SEA_BATTLES, static_cast<uint32_t>(steps)));
        m_stepPending = 0;
    }
    // Keeps the time that did not fill a step. At slow speed 100 ms give 2 steps of 40 ms and the
    // clock is set to now - 20, so the remaining 20 ms count next time; 30 ms give no step and
    // leave the clock 30 ms back.
    m_lastStepClock = static_cast<uint32_t>(now + kStepMs * steps - static_cast<uint64_t>(elapsed));
}

// The battles are destroyed without their End, so no convoy is returned and no follow-up starts.
// The totals in m_totals are kept.
void CSeaBattleList::Clear() {
    for (std::unique_ptr<CSeaBattle>& battle : m_battles)
        battle.reset();
    m_shownBattle = kNoSlot;
    m_battleCount = 0;
    m_infoPending = 0;
    m_parchmentBusy = 0;
    m_infoSlot = kNoSlot;
    m_encounters.clear();
    m_encounters.shrink_to_fit();
    m_lastStepClock = 0xFFFFFFFF;
    m_stepPending = 1;
}

int CSeaBattleList::CreateBattle() { return CreateInFreeSlot(0); }

int CSeaBattleList::CreateTownAttackBattle() { return CreateInFreeSlot(1); }

// The battle is told its slot number when it is built, and it uses that number later for its chart
// marker and to see whether it is the one shown.
int CSeaBattleList::CreateInFreeSlot(uint8_t kind) {
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (m_battles[slot])
            continue;
        const uint8_t index = static_cast<uint8_t>(slot);
        if (kind == 1)
            m_battles[slot] = std::make_unique<CTownAttackBattle>(index);
        else
            m_battles[slot] = std::make_unique<CSeaBattle>(index);
        // The count is one past the highest slot in use, not the number of battles, so loops up to
        // it must test each slot for null. Filling a gap below it changes nothing, and the last
        // slot gives 255, which still fits the byte.
        m_battleCount = std::max(m_battleCount, static_cast<uint8_t>(slot + 1));
        return slot;
    }
    return -1;
}

// Does nothing for a slot holding a battle at sea, which also makes the cast below valid. The
// attack is counted even when its set-up asks for the end at once; begun counts only those that go
// on.
void CSeaBattleList::StartTownAttack(int slot, uint16_t leader, uint8_t town) {
    CSeaBattle* battle = GetBattle(static_cast<uint32_t>(slot));
    if (!battle || !battle->IsTownAttack())
        return;
    static_cast<CTownAttackBattle*>(battle)->Start(leader, town);
    ++m_totals.townAttacks;
    if (!battle->RequestsEnd())
        ++m_totals.begun;
    EndIfRequested(static_cast<uint8_t>(slot));
}

void CSeaBattleList::StartBattle(int slot, uint16_t shipA, uint16_t shipB, uint8_t followUp,
                                 uint8_t defenderUnarmedOnly) {
    // A slot of -1 from a failed create turns into a huge unsigned number, for which GetBattle
    // returns null.
    CSeaBattle* battle = GetBattle(static_cast<uint32_t>(slot));
    if (!battle)
        return;
    battle->Start(shipA, shipB, followUp, defenderUnarmedOnly);
    if (!battle->RequestsEnd())
        ++m_totals.begun;
    EndIfRequested(static_cast<uint8_t>(slot));
}
CSeaBattle* CSeaBattleList::GetBattle(uint32_t slot) const {
    return slot < static_cast<uint32_t>(kSlotCount) ? m_battles[slot].get() : nullptr;
}
void CSeaBattleList::StepBattles(uint16_t steps) {
    // Every battle present steps, an ended one too: it runs its end countdown. A battle that
    // ends here may start a follow-up in a free slot, which then steps in its turn.
    for (int slot = 0; slot < m_battleCount; ++slot) {
        if (CSeaBattle* battle = m_battles[slot].get()) {
            battle->Step(steps);
            // The count is read anew on each pass. A follow-up placed in a higher slot is
            // therefore still stepped by this command, while one placed in this slot or a lower
            // one waits for the next.
            EndIfRequested(static_cast<uint8_t>(slot));
        }
    }
    // Only the change that is possible from the present speed is asked for. At slow speed that is
    // the return to normal, which is refused while a battle without m_fastMode runs; at other
    // speeds it is slow, asked for only if there is such a battle.
    if (CurrentSession().m_speedMode == kSpeedSlow)
        RequestNormalSpeed(false);
    else
        RequestSlowSpeed(false);
    m_stepPending = 1;
}

// Destroys the battle, so it must be called from outside the battle's own methods and no pointer
// to the battle may be used afterwards.
void CSeaBattleList::EndIfRequested(uint8_t slot) {
    CSeaBattle* battle = GetBattle(slot);
    if (!battle || !battle->RequestsEnd())
        return;
    // The slot is free before the end is handed on, so a follow-up battle may take it.
    std::unique_ptr<CSeaBattle> ending = std::move(m_battles[slot]);
    if (slot + 1 == m_battleCount)
        --m_battleCount;
    // A battle whose set-up put no ship on either side is left out of the totals.
    if (ending->m_sideShipCount[0] + ending->m_sideShipCount[1] != 0) {
        ++m_totals.ended;
        for (int s = 0; s < kSlotCount; ++s) {
            const CBattleShip* ship = ending->GetShip(s);
            if (!ship)
                continue;
            m_totals.sunk += (ship->m_flags & BSF_SUNK) ? 1 : 0;
            // Compares the first entry with the last, so a ship that was taken and won back is not
            // counted. A captured ship that sank adds to both totals.
            m_totals.captured += ship->m_entry != ship->m_startEntry ? 1 : 0;
        }
    }
    if (ending->IsTownAttack() && ending->m_ended)
        ++(ending->m_defenderHeld ? m_totals.defencesHeld : m_totals.townsPlundered);
    // Runs with the battle already out of the table, so a request for normal speed made from End
    // is not held back by this very battle.
    ending->End();
    ending.reset();
}

namespace {
// A network client leaves the world's speed to the host unless forced.
bool MayRequestSpeed(bool force) { return force || CurrentSession().m_role <= 0; }
}  // namespace

void CSeaBattleList::RequestSlowSpeed(bool force) {
    if (!MayRequestSpeed(force))
        return;
    for (int slot = 0; slot < m_battleCount; ++slot) {
        if (m_battles[slot] && !m_battles[slot]->m_fastMode) {
            PostFromSimulation(GameCommand(CMD_SET_SPEED, 0xFFFFFFFFu, 0xFFFFFFFFu, kSpeedSlow, 0xFFFFFFFFu));
            return;
        }
    }
}

void CSeaBattleList::RequestNormalSpeed(bool force) {
    if (!MayRequestSpeed(force))
        return;
    for (int slot = 0; slot < m_battleCount; ++slot)
        if (m_battles[slot] && !m_battles[slot]->m_fastMode)
            return;
    PostFromSimulation(GameCommand(CMD_SET_SPEED, 0xFFFFFFFFu, 0xFFFFFFFFu, kSpeedNormal, 0xFFFFFFFFu));
}
void CSeaBattleList::SetEncounter(uint32_t shipA, uint32_t shipB, uint8_t countdown) {
    // Callers pass fleet ship indexes; the loader checks a saved one before it comes here.
    SetEncounterIn(m_encounters, shipA, shipB, countdown);
}

// Looks in A's list alone. 0 is a valid answer for a pair about to be forgotten, so callers must
// compare with -1 to learn whether the ships met.
int CSeaBattleList::GetEncounter(uint32_t shipA, uint32_t shipB) const {
    if (shipA >= m_encounters.size())
        return -1;
    for (const Encounter& e : m_encounters[shipA])
        if (e.other == shipB)
            return e.countdown;
    return -1;
}

void CSeaBattleList::MarkConvoysMet(uint16_t convoyA, uint16_t convoyB) {
    const CConvoy* a = g_Fleet.GetConvoy(convoyA);
    const CConvoy* b = g_Fleet.GetConvoy(convoyB);
    if (!a || !b)
        return;
    // Convoys of 3 and 4 ships give 12 pairs and 24 entries; a pair met before starts again at the
    // full countdown.
    for (uint16_t shipA : g_Fleet.ShipChain(a->m_firstMember, &CShip::m_nextInList)) {
        for (uint16_t shipB : g_Fleet.ShipChain(b->m_firstMember, &CShip::m_nextInList)) {
            SetEncounter(shipA, shipB, kMetCountdown);
            SetEncounter(shipB, shipA, kMetCountdown);
        }
    }
}
void CSeaBattleList::GetPirateName(std::string& out, uint16_t shipIndex) {
    out = "Unknown pirate";
    const CShip* ship = g_Fleet.GetShip(shipIndex);
    if (!ship)
        return;
    // A ship attacking a town takes its name from the battle that holds it. If no battle does, the
    // default name stays and its captain is not consulted.
    if (ship->m_state == kShipStateAttackingTown) {
        for (const std::unique_ptr<CSeaBattle>& battle : g_SeaBattleList.m_battles) {
            if (battle && battle->FindBattleShip(shipIndex)) {
                battle->GetPirateName(out);
                return;
            }
        }
        return;
    }
    // The captain of the ship, or of its convoy's leader.
    const CShip* captained = ship;
    // Once the leader is found it decides alone: without a captain of its own the name stays
    // unknown, even if the ship asked about has one.
    if (const CConvoy* convoy = g_Fleet.GetConvoy(ship->m_convoy))
        if (const CShip* leader = g_Fleet.GetShip(convoy->m_leader))
            captained = leader;
    const CCaptain* captain = g_Fleet.GetCaptain(captained->m_captain);
    if (!captain)
        return;
    char text[128];
    std::snprintf(text, sizeof text, "%s %s %s", "Pirate", g_NameGenerator.GetFirstName(captain->m_firstName),
                  g_NameGenerator.GetFamilyName(captain->m_familyName));
    out = text;
}
// Must agree with SaveSection: one byte for the battle count, four for the list count, a kind byte
// before each battle, and 8 bytes per list head and per entry. A ship with 3 entries adds 8 + 24 =
// 32.
uint32_t CSeaBattleList::GetSaveSize() const {
    uint32_t size = 1 + 4;
    for (const std::unique_ptr<CSeaBattle>& battle : m_battles)
        if (battle)
            size += 1 + battle->GetSaveSize();
    for (const std::vector<Encounter>& list : m_encounters)
        if (!list.empty())
            size += 8 + 8 * static_cast<uint32_t>(list.size());
    return size;
}
void CSeaBattleList::Save(ByteWriter& out) const { SaveSection(out, false); }
bool CSeaBattleList::Load(ByteReader& in, uint32_t version, std::string* error) {
    std::string why;
    auto fail = [&](const std::string& text) {
        if (error)
            *error = "sea battles: " + text;
        return false;
    };
    // Everything is read into fresh objects first; the list takes them over only when the
    // whole section is sound.
    const uint8_t count = in.U8();
    if (in.Failed())
        return fail("the battle count is cut short");
    std::vector<std::unique_ptr<CSeaBattle>> battles;
    // The count is a byte, so at most 255 battles come in and each fits a slot. They are numbered
    // by their place in the section, so gaps between the saved slots are closed.
    for (uint8_t i = 0; i < count; ++i) {
        const uint8_t kind = version >= kSaveVersionBattleKind ? in.U8() : 0;
        if (in.Failed())
            return fail("battle " + std::to_string(i) + ": cut short");
        if (kind > 1)
            return fail("battle " + std::to_string(i) + ": an unknown kind " + std::to_string(kind));
        if (kind == 1)
            battles.push_back(std::make_unique<CTownAttackBattle>(i));
        else
            battles.push_back(std::make_unique<CSeaBattle>(i));
        if (!battles.back()->Load(in, version, &why))
            return fail("battle " + std::to_string(i) + ": " + why);
    }
    EncounterLists lists;
    if (version >= kSaveVersionBattleEncounters) {
        const uint32_t ships = in.U32();
        const uint32_t capacity = g_Fleet.GetShipCapacity();
        // A list takes at least the 8 bytes of its head, so an absurd count is refused before the
        // loop begins.
        if (in.Failed() || !in.NeedRecords(ships, 8))
            return fail("the encounter table is cut short");
        uint64_t previous = 0;
        for (uint32_t i = 0; i < ships; ++i) {
            const uint32_t ship = in.U32();
            const uint32_t entries = in.U32();
            if (in.Failed() || !in.NeedRecords(entries, 8))
                return fail("the encounter table is cut short");
            // previous holds the last ship plus one, so ships must rise strictly: after ship 7
            // another 7 is refused and 8 is accepted. It has 64 bits so that the addition cannot
            // wrap.
            if (ship >= capacity || (i > 0 && ship < previous))
                return fail("an encounter list of ship " + std::to_string(ship) +
                            ", which is not a ship of the fleet or out of order");
            previous = uint64_t{ship} + 1;
            for (uint32_t k = 0; k < entries; ++k) {
                const uint32_t other = in.U32();
                const uint32_t countdown = in.U32();
                if (other >= capacity)
                    return fail("an encounter with ship " + std::to_string(other) +
                                ", which is not a ship of the fleet");
                // The countdown was saved as one byte and three zeros and is read back as one
                // number, of which the cast keeps the low byte.
                SetEncounterIn(lists, ship, other, static_cast<uint8_t>(countdown));
            }
        }
        if (in.Failed())
            return fail("the encounter table is cut short");
    }

    Clear();
    for (size_t i = 0; i < battles.size(); ++i)
        m_battles[i] = std::move(battles[i]);
    m_battleCount = count;
    m_encounters = std::move(lists);
    m_lastStepClock = FrameClock::Now();
    // Battles begin only when all of them and the encounters are in place, since an ending one may
    // start a follow-up. That one lands in a slot already passed or beyond count, so it is not
    // begun a second time.
    for (int slot = 0; slot < count; ++slot) {
        if (CSeaBattle* battle = m_battles[slot].get()) {
            battle->Begin(0);
            EndIfRequested(static_cast<uint8_t>(slot));
        }
    }
    return true;
}
void CSeaBattleList::HashInto(ByteWriter& out) const { SaveSection(out, true); }
void CSeaBattleList::SaveSection(ByteWriter& out, bool zeroFalls) const {
    uint8_t count = 0;
    for (const std::unique_ptr<CSeaBattle>& battle : m_battles)
        count = static_cast<uint8_t>(count + (battle ? 1 : 0));
    out.U8(count);
    for (const std::unique_ptr<CSeaBattle>& battle : m_battles) {
        if (!battle)
            continue;
        out.U8(battle->IsTownAttack() ? 1 : 0);
        if (zeroFalls)
            battle->HashInto(out);
        else
            battle->Save(out);
    }
    uint32_t lists = 0;
    for (const std::vector<Encounter>& list : m_encounters)
        lists += list.empty() ? 0 : 1;
    out.U32(lists);
    for (size_t ship = 0; ship < m_encounters.size(); ++ship) {
        const std::vector<Encounter>& list = m_encounters[ship];
        if (list.empty())
            continue;
        out.U32(static_cast<uint32_t>(ship));
        out.U32(static_cast<uint32_t>(list.size()));
        // Entries go out in list order, and Tick reorders a list when it removes an entry, so the
        // digest covers that order as well.
        for (const Encounter& e : list) {
            out.U32(e.other);
            out.U8(e.countdown);
            out.Zeros(3);
        }
    }
}
