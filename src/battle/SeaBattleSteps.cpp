// A sea battle under way: its activation, its time steps from command 117, the players'
// decisions (command 119), and the local player's side of it (the view and the move order it
// posts). Everything that changes the battle runs inside commands, alike on every machine;
// the questions, messages and the view are this machine's own.
#include <algorithm>
#include <cstdio>

#include "battle/BattleShip.h"
#include "battle/Salvo.h"
#include "battle/SeaBattle.h"
#include "battle/SeaBattleList.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/SessionLink.h"
#include "common/Views.h"
#include "world/NameGenerator.h"

namespace {
// A battle with a human in it runs at most 5 steps per call of Step. Steps beyond that are
// dropped, not carried over to the next call.
constexpr uint32_t kMaxNormalSteps = 5;
// One fast step stands for 16 normal ones.
constexpr uint32_t kFastShift = 4;
// Keeps the low 4 bits, the part that a shift by kFastShift loses. Both constants have to change
// together.
constexpr uint32_t kFastRemainderMask = 15;
// The finish runs once the end countdown is 0 or marks the end as just found.
constexpr uint16_t kFinishGate = 0xF000;
}  // namespace

// The result differs from machine to machine, so a change to the battle that depends on it has to
// leave as a command instead of being made directly.
uint32_t CSeaBattle::LocalPlayer() { return CurrentSession().m_currentPlayer; }

// Searches all entries without stopping, so the last match wins if the player holds several. A
// machine whose player has no part in the battle gets kNoEntry, which must be checked before it is
// used as an index.
uint8_t CSeaBattle::LocalEntry() const {
    const uint32_t local = LocalPlayer();
    uint8_t entry = kNoEntry;
    for (int e = 0; e < m_entryCount; ++e)
        if (m_entryTrader[e] == local)
            entry = static_cast<uint8_t>(e);
    return entry;
}

// Only the pair 255 and 255 stands for an unknown name. A single 255 still goes to the name
// generator.
void CSeaBattle::GetPirateName(std::string& out) const {
    if (m_pirateFirstName == 255 && m_pirateFamilyName == 255) {
        out = "Unknown pirate";
        return;
    }
    char text[128];
    std::snprintf(text, sizeof text, "%s %s %s", "Pirate", g_NameGenerator.GetFirstName(m_pirateFirstName),
                  g_NameGenerator.GetFamilyName(m_pirateFamilyName));
    out = text;
}

void CSeaBattle::ShowBattleMap() {
    Views().townView->CreateBattleMap(m_planeWidth, m_viewHeight);
    Views().townView->SetShown(true);
    Views().navMap->SetShown(false);
}

// A battle that has already ended is finished at once, whatever the argument. Otherwise a nonzero
// argument lays it out: ships and obstacles on every machine, the map only where the local player
// fights in person.
void CSeaBattle::Begin(uint8_t place) {
    if (m_ended) {
        Finish(1);
        return;
    }
    if (place == 0)
        return;
    ArrangeShips();
    const uint32_t local = LocalPlayer();
    for (int e = 0; e < m_entryCount; ++e) {
        if (m_entryTrader[e] != local || m_entryComputer[e])
            continue;
        ShowBattleMap();
        g_SeaBattleList.m_shownBattle = static_cast<uint8_t>(m_slot);
    }
    GenerateObstacles();
}

// Records whether the trader's entries are led by the computer (1) or in person (0). The decision
// that clears the last open wait also starts the battle through Begin.
void CSeaBattle::SetPlayerDecision(uint16_t trader, uint8_t computer) {
    computer = computer ? 1 : 0;
    if (trader == LocalPlayer()) {
        m_moveOrderRepeat = 0;
        // The shown battle is cleared only if it is this one, so handing over a battle in the
        // background leaves the one on screen alone.
        if (computer && g_SeaBattleList.m_shownBattle == m_slot)
            g_SeaBattleList.m_shownBattle = CSeaBattleList::kNoSlot;
        else if (!computer)
            g_SeaBattleList.m_shownBattle = static_cast<uint8_t>(m_slot);
    }
    // Taken before the loop below clears any wait. Begin needs both a wait beforehand and none
    // afterwards: waits of 300 and 0 start the battle once the first is answered, while a later
    // change of mind finds no wait and must not arrange the ships again.
    bool waiting = false;
    for (int e = 0; e < m_entryCount; ++e)
        waiting = waiting || m_entryWait[e] > 0;
    // Once the battle has ended the first wait is its end countdown, which a late decision
    // must not cut short.
    const bool ended = m_ended != 0;
    bool everyComputerOrTrader = true;
    for (int e = 0; e < m_entryCount; ++e) {
        if (m_entryTrader[e] == trader) {
            m_entryComputer[e] = computer;
            if (!ended)
                m_entryWait[e] = 0;
        }
        everyComputerOrTrader = everyComputerOrTrader && (m_entryComputer[e] || m_entryTrader[e] == trader);
    }
    // True when no other human leads an entry, so this trader's choice alone sets the pace. With
    // another human left, mode and speed stay as they are.
    if (everyComputerOrTrader) {
        m_fastMode = computer;
        if (computer)
            g_SeaBattleList.RequestNormalSpeed(false);
        else
            g_SeaBattleList.RequestSlowSpeed(false);
    }
    bool allZero = true;
    for (int e = 0; e < m_entryCount; ++e)
        allZero = allZero && m_entryWait[e] == 0;
    if (!ended && waiting && allZero)
        Begin(1);
    if (computer)
        return;
    // A player taking over starts from a neutral state: each of the trader's ships holds its
    // present heading and drops its target, so no earlier order keeps steering it.
    for (int slot = 0; slot < kSlotCount; ++slot) {
        CBattleShip* ship = GetShip(slot);
        if (!ship || ship->m_entry >= m_entryCount || m_entryTrader[ship->m_entry] != trader)
            continue;
        ship->m_orderedHeading = ship->HeadingByte();
        ship->m_target = CBattleShip::kNoTarget;
    }
}

// Runs in two parts: first this machine's messages and question, then the battle itself. The
// second part depends on the state: it waits for decisions, runs fast or normal steps, or counts
// down after the end.
void CSeaBattle::Step(uint16_t stepsIn) {
    IParchmentView& parchment = *Views().parchment;
    CSeaBattleList& list = g_SeaBattleList;
    // Shows the waiting message only when no battle holds the parchment; until then it stays
    // pending and a later call tries again. The text pointer is set anew just before showing,
    // because a changed string may have moved its buffer.
    auto showPendingMessage = [&] {
        if (!m_messagePending || list.m_parchmentBusy)
            return;
        m_message.text = m_messageText.c_str();
        parchment.Show(m_message);
        m_messagePending = 0;
        list.m_parchmentBusy = 1;
        m_messageOpen = 1;
    };

    BeforeSteps(stepsIn);
    // This machine's side before the steps: the chart marker, a waiting message, and the
    // local player's answer once the question is closed.
    if (!m_ended) {
        if (m_markerPending)
            UpdateChartMarker();
        if (m_messagePending) {
            showPendingMessage();
        } else {
            // An open wait with no parchment on screen means the question was closed, by the
            // player or by the countdown below. Button 0 means leading in person and gives answer
            // 0; any other button gives 1, the computer.
            const uint8_t entry = LocalEntry();
            if (entry != kNoEntry && m_entryWait[entry] != 0 && m_entryWait[entry] != kWaitPosted &&
                !parchment.IsVisible()) {
                const uint32_t answer = parchment.ClosingButton() == 0 ? 0 : 1;
                if (answer == 0)
                    list.m_shownBattle = static_cast<uint8_t>(m_slot);
                PostFromSimulation(GameCommand(CMD_BATTLE_DECISION, m_slot, LocalPlayer(), answer));
                // The answer is on its way: it is posted once.
                m_entryWait[entry] = kWaitPosted;
                list.m_parchmentBusy = 0;
                m_messageOpen = 0;
            }
        }
    }

    uint32_t steps = stepsIn;
    // With no steps to run, the local part above has still been done, so an answer can be posted
    // even then.
    if (steps == 0)
        return;
    // Once the message is closed, the shared busy flag is released; while it stays set, no battle
    // can show its message.
    if (m_messageOpen && !parchment.IsVisible()) {
        list.m_parchmentBusy = 0;
        m_messageOpen = 0;
    }
    const uint32_t local = LocalPlayer();
    if (!m_ended) {
        if (m_messagePending) {
            showPendingMessage();
        } else {
            bool waiting = false;
            for (int e = 0; e < m_entryCount; ++e)
                waiting = waiting || m_entryWait[e] > 0;
            if (waiting) {
                // Nothing moves while a human still decides; only this machine's question counts down.
                steps = std::min(steps, kMaxNormalSteps);
                // Counts down the local question. A wait of 12 at 5 steps per call goes to 7, then
                // 2, then runs out and closes the parchment; the next call finds it closed and
                // posts the answer. A wait already marked as posted must not be counted down.
                for (int e = 0; e < m_entryCount; ++e) {
                    if (m_entryTrader[e] != local || m_entryComputer[e] || m_entryWait[e] == 0 ||
                        m_entryWait[e] == kWaitPosted)
                        continue;
                    if (m_entryWait[e] <= steps) {
                        m_entryWait[e] = kWaitRanOut;
                        if (parchment.IsVisible())
                            parchment.CloseTop();
                    } else {
                        m_entryWait[e] = static_cast<uint16_t>(m_entryWait[e] - steps);
                    }
                }
                return;
            }
        }
        bool allComputer = true;
        for (int e = 0; e < m_entryCount; ++e)
            allComputer = allComputer && m_entryComputer[e];
        // Fast mode carries what does not fill a whole fast step. 40 steps with a remainder of 5
        // make 45: two fast steps are run and 13 are kept. A small call may run no step at all and
        // only raise the remainder.
        if (allComputer) {
            m_fastMode = 1;
            steps += m_stepRemainder;
            m_stepRemainder = static_cast<uint8_t>(steps & kFastRemainderMask);
            steps >>= kFastShift;
        } else {
            // The switch to the computer below is posted, not set here, because m_shownBattle is
            // known to this machine alone.
            m_fastMode = 0;
            steps = std::min(steps, kMaxNormalSteps);
            // A human entry whose battle is not on its player's screen goes to the computer.
            if (list.m_shownBattle != m_slot)
                for (int e = 0; e < m_entryCount; ++e)
                    if (m_entryTrader[e] == local && !m_entryComputer[e])
                        PostFromSimulation(GameCommand(CMD_BATTLE_DECISION, m_slot, local, 1));
        }
    } else {
        showPendingMessage();
        // After the end, the first wait serves as the end countdown. The comparison comes before
        // the subtraction, since the unsigned value would otherwise wrap below zero.
        if (m_entryWait[0] <= steps) {
            m_entryWait[0] = 0;
            RequestEnd();
            return;
        }
        m_entryWait[0] = static_cast<uint16_t>(m_entryWait[0] - steps);
    }

    for (uint32_t i = 0; i < steps; ++i) {
        UpdateSideStatistics();
        m_stepCycle = static_cast<uint8_t>(m_stepCycle + 1);
        // Wraps at 25, as 40 * 25 = 1000, so the counter runs from 0 to 24.
        if (40 * m_stepCycle >= 1000)
            m_stepCycle = 0;
        // The upper test is a range, not an equality with kWaitRanOut, because the countdown above
        // may already have taken steps off that mark before this line sees it.
        if (m_ended && (m_entryWait[0] == 0 || m_entryWait[0] > kFinishGate)) {
            Finish(DefenceHeld());
            // A hot seat game skips the countdown and asks for the end right away.
            if (CurrentSession().IsHotSeat()) {
                m_entryWait[0] = 0;
                RequestEnd();
            }
            return;
        }
        bool out[2];
        // Ships move first and report per side in out whether the battle is over for it; the
        // salvos step afterwards, and only then is the end recorded.
        UpdateShips(out);
        AfterShipsStep(out);
        for (int s = 0; s < kSalvoCount; ++s)
            if (CSalvo* salvo = m_salvos[s])
                salvo->Step();
        // Marks the end only on the step that first finds it. Without the m_ended test, each later
        // step would overwrite the running countdown.
        if (!m_ended && (out[0] || out[1]))
            m_entryWait[0] = kWaitRanOut;
        m_ended = out[0] || out[1] ? 1 : 0;
        UpdateContacts();
        // A repeating move order is posted again after each step. The stored row is in view units,
        // so it is scaled back by 34/22 with rounding: 64 gives (2176 + 11) / 22 = 99.
        if (m_moveOrderRepeat && m_selection[0])
            OrderShipsToPoint(m_moveOrderX, (m_moveOrderY * 34 + 11) / 22, 1);
    }
}

// --- the local player's view and orders ---------------------------------------------------

void CSeaBattle::EnterView() {
    PostFromSimulation(GameCommand(CMD_BATTLE_DECISION, m_slot, LocalPlayer(), 0));
    // Set without waiting for the command: Step hands a local human entry to the computer whenever
    // another battle, or none, is the shown one.
    g_SeaBattleList.m_shownBattle = static_cast<uint8_t>(m_slot);
    ShowBattleMap();
    PlaceObstacleTiles();
}

void CSeaBattle::LeaveView() {
    // Only a message opened by this battle is closed, so a parchment belonging to something else
    // stays.
    if (m_messageOpen) {
        m_messageOpen = 0;
        if (Views().parchment->IsVisible())
            Views().parchment->CloseTop();
        g_SeaBattleList.m_parchmentBusy = 0;
    }
    g_SeaBattleList.m_shownBattle = CSeaBattleList::kNoSlot;
    PostFromSimulation(GameCommand(CMD_BATTLE_DECISION, m_slot, LocalPlayer(), 1));
    for (int side = 0; side < 2; ++side) {
        for (uint16_t slot : SideSlots(side)) {
            CBattleShip* ship = GetShip(slot);
            if (ship && ship->m_figure != 0) {
                Views().townView->RemoveFigure(ship->m_figure);
                // 0 means no figure. Clearing the number keeps a removed figure from being
                // addressed again.
                ship->m_figure = 0;
            }
        }
    }
    for (CSalvo* salvo : m_salvos) {
        if (!salvo)
            continue;
        for (uint32_t& figure : salvo->m_figures) {
            if (figure != 0)
                Views().townView->RemoveFigure(figure);
            figure = 0;
        }
    }
    Views().navMap->SetShown(true);
    Views().townView->SetShown(false);
}

void CSeaBattle::OrderShipsToPoint(int32_t x, int32_t y, uint8_t post) {
    const uint32_t local = LocalPlayer();
    uint32_t masks[4][2] = {};  // per group: high word, low word
    bool marked[4] = {};
    for (int k = 0; k < kSalvoCount && m_selection[k]; ++k) {
        CBattleShip* ship = m_selection[k];
        if (ship->m_entry >= m_entryCount || m_entryTrader[ship->m_entry] != local)
            continue;
        if (k < kSlotCount)
            m_courseFrom[k] = ViewPoint{ship->X(), ship->Y() * 22 / 34};
        m_moveOrderX = x;
        m_moveOrderY = y * 22 / 34;
        m_moveOrderRepeat = post;
        // Each group covers 64 slots in two 32-bit words. Slot 100 falls in group 1, and as 100 %
        // 64 = 36 is in the upper half, bit 4 of the high word is set.
        const uint32_t slot = ship->m_slot;
        const uint32_t group = slot / 64, bit = slot % 32;
        masks[group][(slot % 64) < 32 ? 1 : 0] |= uint32_t{1} << bit;
        marked[group] = true;
    }
    // Without posting, only the point and the starting places are kept for the course arrows.
    if (!post)
        return;
    for (uint32_t g = 0; g < 4; ++g) {
        if (!marked[g] || QueuedCommandCount() >= 26)
            continue;
        // The first argument packs the battle slot in bits 0 to 7, the group from bit 8 and x from
        // bit 16: battle 3, group 1 and x 500 give 0x01F40103.
        PostFromSimulation(GameCommand(CMD_BATTLE_MOVE_TO,
                                       (m_slot & 0xFF) | g << 8 | (static_cast<uint32_t>(x) & 0xFFFF) << 16,
                                       static_cast<uint32_t>(y) & 0xFFFF, masks[g][0], masks[g][1]));
    }
}

void CSeaBattle::PlaceObstacleTiles() const {
    for (const BattleObstacle& island : m_islands)
        if (island.IsUsed())
            Views().townView->PlaceIslandTile(island.column, island.row, island.width, island.height);
    for (const BattleObstacle& rock : m_rocks)
        if (rock.IsUsed())
            Views().townView->PlaceRockTile(rock.column, rock.row, rock.width, rock.height);
}
