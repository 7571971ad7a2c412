// The siege controller's world tick: the march with its fires, the occupation and its plunder,
// the withdrawal, and the battle of unit counts with its decisions.
#include <algorithm>

#include "battle/TownSiege.h"
#include "battle/TownSiegeCommon.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/Random.h"
#include "fleet/EventQueue.h"
#include "world/MessageList.h"
#include "world/Town.h"
#include "world/World.h"

using siege::Whole;

namespace {

// Stops at 0 instead of wrapping. Any loss from an exact whole number costs a whole unit at once:
// 65536 less 68 is 65468, which counts as 0 units.
void TakeLoss(uint32_t& word, uint64_t loss) { word = loss >= word ? 0 : word - static_cast<uint32_t>(loss); }

// Losses of one side: per kind, and the ranged pool still to be split over its three kinds.
struct Losses {
    uint64_t kind[CTownSiege::kKinds] = {};
    uint64_t pool = 0;
};

// A hitter's losses go to the first target kind that has units: swordsmen, pool or last.
void Hit(Losses& losses, uint64_t amount, bool toFirst, int first, bool toPool, int last) {
    // The first kind wins over the pool when both flags are set; the last kind takes the hit when
    // neither is.
    if (toFirst)
        losses.kind[first] += amount;
    else if (toPool)
        losses.pool += amount;
    else
        losses.kind[last] += amount;
}

// Splits a side's pool over archers, crossbowmen and musketeers by their units.
void SplitPool(Losses& losses, const uint32_t (&units)[CTownSiege::kKinds]) {
    uint64_t pool = losses.pool;
    uint64_t count = 0;
    for (int k = 1; k <= 3; ++k)
        count += Whole(units[k]);
    // Dividing what is left of the pool by the units still to come loses nothing to rounding:
    // units 3, 2, 1 and a pool of 100 give 50, then 2 * 50 / 3 = 33, then the remaining 17. With
    // no ranged units the pool is dropped.
    for (int k = 1; k <= 3 && count > 0; ++k) {
        const uint64_t n = Whole(units[k]);
        const uint64_t share = n * pool / count;
        losses.kind[k] += share;
        pool -= share;
        count -= n;
    }
}

// Queues a fire for the next tick; if no event can be had, the fire is left out. A burning target
// is named by its lot in w8, a fallen tower by its cell in w12 and w14 with 0xFFFF in w8.
void ScheduleFire(uint16_t type, uint16_t w8, uint16_t w10, uint16_t w12, uint16_t w14, uint8_t town) {
    EventRecord* e = g_EventQueue.Schedule(g_World.GetTick() + 1, type);
    if (!e)
        return;
    e->SetU16(8, w8);
    e->SetU16(10, w10);
    e->SetU16(12, w12);
    e->SetU16(14, w14);
    e->SetU8(16, town);
    e->SetU8(17, 1);
}

}  // namespace

// Runs one phase per tick, each returning before the next: marching off, march, occupation, then
// the fight with its decisions, which also covers the first half of a withdrawal. View calls
// depend on what this machine shows, so the shared state must not depend on them.
void CTownSiege::Tick() {
    ITownSiegeView& view = *Views().townSiege;
    CTown& town = g_Towns[m_town];
    const bool viewShows = siege::ViewShowsTown(m_town);
    if (!viewShows)
        view.RemoveFigures(m_town);
    if (!IsRunning()) {
        town.m_stateFlags &= ~static_cast<uint32_t>(TSF_SIEGE);
        return;
    }
    // The town's guard is the authority for whole defender units, while the siege keeps the
    // fraction: 7 guards and a word of 0x00080123 give 0x00070123. The towers in the fifth word
    // are left alone.
    for (int k = 0; k < 4; ++k)
        m_defenderUnits[k] = uint32_t{town.m_guardStanding[k]} << 16 | (m_defenderUnits[k] & 0xFFFF);
    if (!view.IsShown(m_town) && viewShows)
        view.EnterView(m_town);
    // Asked again because EnterView above may have changed the answer.
    const bool shown = view.IsShown(m_town);

    // The second half of the withdrawal: the army marches off.
    if (!IsActive()) {
        // The test sees the value before the decrement, so the block runs in the tick that reaches
        // 0. Clearing the whole attacker swordsmen is what ends the siege; if any were left,
        // IsRunning would stay true and the next tick would resume it.
        if (m_withdrawalCountdown-- == 1) {
            view.FreeDistanceField(m_town);
            m_towerList.clear();
            for (int k = 0; k < 4; ++k)
                m_attackerUnits[k] &= 0xFFFF;
            m_stormed = 0;
            view.RemoveMarkers(m_town);
        }
        town.m_stateFlags &= ~static_cast<uint32_t>(TSF_SIEGE);
        return;
    }

    if (shown) {
        // The march counts as battle here, since only occupation and withdrawal are tested.
        const bool battle = m_occupationCountdown == 0 && m_withdrawalCountdown == 0;
        view.SpawnFigures(m_town, battle);
        if (battle)
            view.TowersFire(m_town);
    }

    if (m_marchCountdown > 0) {
        const uint16_t m = --m_marchCountdown;
        if (shown) {
            // Halfway between the start of the march and the set-off: a length of 200 and a
            // set-off time of 100 give 150.
            if (m == (uint32_t{m_setOffTime} + m_marchLength) / 2)
                view.ShowCampMarkers(m_town, true);
            if (m == m_setOffTime || m == 0) {
                const bool toTarget = m != 0 && m_currentTarget != kNoTarget;
                view.BuildDistanceField(m_town,
                                        toTarget ? SiegeFieldGoal::CurrentTarget : SiegeFieldGoal::Gate);
                view.ShowCampMarkers(m_town, true);
            }
        }
        // Compared for equality and with the current target only, so arrival times must fall
        // strictly from one target to the next; one that is not below its predecessor's would
        // never be met.
        if (m_currentTarget != kNoTarget && m == m_targets[m_currentTarget].arrivalTime) {
            const uint32_t lot = m_targets[m_currentTarget].lot;
            ScheduleFire(EREIGNIS_BELAGERUNGSFEUER, static_cast<uint16_t>(lot), 0, 0, 0, m_town);
            // Past the last target the index becomes kNoTarget, which turns the distance field to
            // the gate and leaves no targets to save.
            if (++m_currentTarget >= m_targetCount)
                m_currentTarget = kNoTarget;
            if (shown) {
                view.BuildDistanceField(m_town, m_currentTarget == kNoTarget ? SiegeFieldGoal::Gate
                                                                             : SiegeFieldGoal::CurrentTarget);
                view.ShowCampMarkers(m_town, true);
            }
        }
        return;
    }

    if (m_occupationCountdown > 0) {
        const uint16_t half = m_occupationLength / 2;
        const uint16_t o = --m_occupationCountdown;
        // Equality makes the plunder happen once, at the middle of the occupation.
        if (o == half) {
            if (shown) {
                view.BuildDistanceField(m_town, SiegeFieldGoal::Camp);
                view.ShowCampMarkers(m_town, true);
            }
            town.m_stateFlags &= ~static_cast<uint32_t>(TSF_SIEGE);
            uint32_t amount = 0;
            uint32_t offices = 0;
            // Every machine notes the plunder day; only the deciding one draws and posts.
            if (ComputePlunder(amount, offices) && offices > 0 && DrawsForWorld()) {
                // Takes 60 to 100 percent of the amount, rounded to the nearest hundred: 80
                // percent of 12345 is 9876, and (987600 + 5000) / 10000 * 100 gives 9900.
                const uint64_t percent = static_cast<uint64_t>(g_SimRandom.Next() % 41) + 60;
                const uint64_t sum = (percent * amount + 5000) / 10000 * 100;
                // A day has 256 ticks and the first day counts, so a siege begun on day 10 and
                // plundered on day 12 lasted 3 days.
                const uint32_t days = g_World.GetTick() / 256 - m_startDay + 1;
                GameCommand cmd;
                cmd.type = CMD_PLUNDER_TOWN;
                cmd.p1 = static_cast<uint32_t>(std::min<uint64_t>(sum, UINT32_MAX));
                cmd.p2 = amount;
                cmd.p3 = (days & 0xFFFF) | uint32_t{m_targetCount} << 16;
                cmd.p4 = m_town;
                PostFromSimulation(cmd);
            }
        } else if (o < half) {
            town.m_stateFlags &= ~static_cast<uint32_t>(TSF_SIEGE);
            if (shown)
                view.SpawnAtMuster(m_town);
        }
        // Twice the half, because the first half still runs through the fight code below and the
        // second is the marching off above.
        if (o == 0)
            m_withdrawalCountdown = static_cast<uint16_t>(2 * m_withdrawalHalf);
        return;
    }

    // The countdown must run on every machine, so the test of shown comes last; placed before the
    // decrement, it would stop the withdrawal wherever the town is not on view.
    if (m_withdrawalCountdown > 0 && m_withdrawalCountdown-- == m_withdrawalHalf + 1 && shown) {
        view.BuildDistanceField(m_town, SiegeFieldGoal::Muster);
        view.ShowCampMarkers(m_town, false);
    }
    if (shown && m_gateOpen && m_withdrawalCountdown == 0)
        view.SpawnAtGate(m_town);

    FightTick(shown);
    Decide(shown);
}

// The losses of the tick, their sharing and application, and the towers that fall.
void CTownSiege::FightTick(bool shown) {
    CTown& town = g_Towns[m_town];
    // All counts are taken before any loss is applied, so both sides strike at once and neither
    // gains from being handled first.
    const uint64_t s = AttackerUnits(kSwordsmen);
    const uint64_t p = AttackerUnits(kArchers) + AttackerUnits(kCrossbowmen) + AttackerUnits(kMusketeers);
    const uint64_t c = AttackerUnits(kCatapults);
    const uint64_t ds = DefenderUnits(kSwordsmen);
    const uint64_t dp = DefenderUnits(kArchers) + DefenderUnits(kCrossbowmen) + DefenderUnits(kMusketeers);
    // Standing towers shoot, but the catapults go by the list, which may still hold a tower that
    // no longer stands.
    const uint64_t w = CountIntactTowers();
    const uint64_t listed = m_towerList.size();
    const uint32_t towersBefore = DefenderUnits(kTowers);
    constexpr uint64_t kVolleys = siege::kEngineVolleys;
    Losses attackers;
    Losses defenders;

    if (!m_stormed) {
        // The defenders' swordsmen reach the enemy only through an open gate, and strike swordsmen
        // first, then the ranged pool, then the catapults.
        if (m_gateOpen) {
            const auto& r = siege::kSwordsmanRates;
            if (s > 0)
                attackers.kind[kSwordsmen] += ds * r.swordsmen;
            else if (p > 0)
                attackers.pool += ds * r.ranged;
            else
                attackers.kind[kCatapults] += ds * r.catapults;
        }
        if (m_withdrawalCountdown > 0) {
            // Withdrawing: the defenders' swordsmen strike at half strength, nothing else.
            attackers.kind[kSwordsmen] /= 2;
            attackers.pool /= 2;
            const uint64_t onEngines = attackers.kind[kCatapults] / 2;
            attackers.kind[kCatapults] = onEngines;
            // Only with no other attackers left does the blow fall on the ram. It is worn down but
            // never to 0: once the blow would use it up, or within 32 ticks of the withdrawal's
            // half, it is set to 1.
            if (s == 0 && p == 0 && c == 0 && onEngines != 0) {
                if (m_ramStrength > onEngines && m_withdrawalCountdown > m_withdrawalHalf + 32)
                    m_ramStrength -= static_cast<uint32_t>(onEngines);
                else if (m_ramStrength != 0)
                    m_ramStrength = 1;
            }
        } else {
            // Ranged defenders shoot whether or not the gate is open: at the ranged pool first,
            // then swordsmen, then catapults.
            for (int k = kArchers; k <= kMusketeers; ++k) {
                const auto& r = siege::kRangedRates[k - 1];
                const uint64_t n = DefenderUnits(k);
                if (p > 0)
                    attackers.pool += n * r.ranged;
                else
                    Hit(attackers, n * (s > 0 ? r.swordsmen : r.catapults), s > 0, kSwordsmen, false,
                        kCatapults);
            }
            const auto& t = siege::kTowerRates;
            // Towers prefer the catapults: two standing towers cost them 3 * 2 * 53 = 318 a tick,
            // about one unit in 206 ticks.
            if (c > 0)
                attackers.kind[kCatapults] += kVolleys * w * t.catapults;
            else
                Hit(attackers, kVolleys * w * (p > 0 ? t.ranged : t.swordsmen), false, 0, p > 0, kSwordsmen);

            if (m_gateOpen) {
                const auto& r = siege::kSwordsmanRates;
                const uint64_t hit = s * (ds > 0 ? r.swordsmen : (dp > 0 ? r.ranged : r.towers));
                Hit(defenders, hit, ds > 0, kSwordsmen, dp > 0, kTowers);
            }
            // The defenders' swordsmen can be shot only through an open gate; behind a closed one,
            // with no ranged defenders left, the shots go to the towers.
            for (int k = kArchers; k <= kMusketeers; ++k) {
                const auto& r = siege::kRangedRates[k - 1];
                const uint64_t n = AttackerUnits(k);
                const bool onSwordsmen = m_gateOpen && ds > 0;
                const uint64_t hit = n * (dp > 0 ? r.ranged : (onSwordsmen ? r.swordsmen : r.towers));
                Hit(defenders, hit, false, 0, dp > 0, onSwordsmen ? kSwordsmen : kTowers);
            }
            const auto& e = siege::kCatapultRates;
            if (listed > 0)
                defenders.kind[kTowers] += kVolleys * c * e.towers;
            else if (dp > 0)
                defenders.pool += kVolleys * c * e.ranged;
            else if (m_gateOpen)
                defenders.kind[kSwordsmen] += kVolleys * c * e.swordsmen;

            if (m_ramStrength != 0 && !m_gateOpen) {
                // Testing for the last blow first keeps the unsigned strength from wrapping. A
                // gate at 65536 opens on the 2521st blow, since 2520 blows leave 16.
                if (m_gateStrength <= siege::kRamBlow) {
                    m_gateStrength = 0;
                    m_gateOpen = 1;
                    if (shown) {
                        Views().townSiege->BuildDistanceField(m_town, SiegeFieldGoal::Gate);
                        Views().townSiege->ShowCampMarkers(m_town, true);
                    }
                } else {
                    m_gateStrength -= siege::kRamBlow;
                }
            }
        }
    }

    // The pools are split before any loss is applied, so the shares follow the units that stood
    // when the tick began.
    SplitPool(attackers, m_attackerUnits);
    SplitPool(defenders, m_defenderUnits);
    for (int k = 0; k < kKinds; ++k) {
        TakeLoss(m_attackerUnits[k], attackers.kind[k]);
        TakeLoss(m_defenderUnits[k], defenders.kind[k]);
        // The fallen unit must leave the town's guard as well, or the next tick would copy it back
        // into the defender word.
        if (k < 4 && town.m_guardStanding[k] > DefenderUnits(k))
            town.LoseGuardUnit(k);
    }

    // A fallen tower burns; the last listed one takes its place and the catapults aim anew.
    if (DefenderUnits(kTowers) < towersBefore && m_targetTower < m_towerList.size()) {
        // The cell is read before the slot is overwritten. Only the lot moves into the freed slot;
        // the index and the next shot time stay with the slot.
        const SiegeCell cell = LotCell(m_towerList[m_targetTower].lot);
        ScheduleFire(EREIGNIS_TURMFEUER, 0xFFFF, 0, cell.x, cell.y, m_town);
        m_towerList[m_targetTower].lot = m_towerList.back().lot;
        m_towerList.pop_back();
        ChooseTargetTower();
    }

    // With both sides out of swordsmen the town gains one, entered in the guard too so that it
    // survives the next tick. Decide then finds a defender and ends the siege by withdrawal, not
    // by storm.
    if (AttackerUnits(kSwordsmen) == 0 && DefenderUnits(kSwordsmen) == 0) {
        m_defenderUnits[kSwordsmen] = 1u << 16 | (m_defenderUnits[kSwordsmen] & 0xFFFF);
        town.AddGuardUnit(0);
    }
}

void CTownSiege::Decide(bool shown) {
    CTown& town = g_Towns[m_town];
    ITownSiegeView& view = *Views().townSiege;
    // Strengths are taken after this tick's losses. The first rule that matches decides, so the
    // order of the branches is part of the rules.
    const uint32_t a = AttackStrength();
    const uint32_t d = DefenceStrength();
    const uint32_t ds = DefenderUnits(kSwordsmen);
    auto field = [&](SiegeFieldGoal goal, bool markers) {
        if (!shown)
            return;
        view.BuildDistanceField(m_town, goal);
        view.ShowCampMarkers(m_town, markers);
    };

    // Ranged guards and towers do not hold the town: an open gate without defending swordsmen is
    // enough for the occupation to begin.
    if (m_withdrawalCountdown == 0 && ds == 0 && m_gateOpen) {
        m_occupationCountdown = m_occupationLength;
        m_stormed = 1;
        field(SiegeFieldGoal::Muster, true);
        return;
    }
    // The army gives up below a third of the defence: 100 against 301 withdraws, 100 against 300
    // fights on. The 64-bit product cannot overflow. Opening the gate lets the defenders'
    // swordsmen strike at the retreat.
    if (m_withdrawalCountdown == 0 && (uint64_t{3} * a < d || AttackerUnits(kSwordsmen) == 0)) {
        m_gateOpen = 1;
        town.m_stateFlags &= ~static_cast<uint32_t>(TSF_SIEGE);
        m_withdrawalCountdown = static_cast<uint16_t>(2 * m_withdrawalHalf);
        CMessage letter;
        letter.m_kind = siege::kLetterSiegeEnded;
        letter.m_subKind = m_town;
        letter.SetPayloadU16(0, static_cast<uint16_t>(g_World.GetTick() / 256 - m_startDay + 1));
        letter.SetPayloadU16(2, 0xFFFF);
        letter.SetPayloadU16(4, 0xFFFF);
        letter.SetPayloadU16(6, m_targetCount);
        g_Letters.Post(CMessageList::kToChronicle, letter);
        for (int16_t& satisfaction : town.m_satisfaction)
            satisfaction = static_cast<int16_t>(std::min(satisfaction + 20, 0x7FFF));
        field(SiegeFieldGoal::Camp, true);
        return;
    }
    // Equality means that swordsmen alone make up the defence. If they are the stronger side they
    // open the gate themselves: 5 swordsmen give 360, enough against 300.
    if (!m_gateOpen && d == siege::kStrengthWeights[kSwordsmen] * ds && d > a) {
        m_gateOpen = 1;
        field(SiegeFieldGoal::Gate, true);
        return;
    }
    // This branch asks the view, so it may change only what is shown and no shared state.
    if (shown && m_withdrawalCountdown > 0 && view.AttackersWithdrawn(m_town)) {
        field(SiegeFieldGoal::Muster, false);
        return;
    }
    // More than twice the defence takes the town even with defenders left: 721 against 360 storms
    // it, 720 does not.
    if (!m_stormed && uint64_t{a} > uint64_t{2} * d && m_occupationCountdown == 0 &&
        m_withdrawalCountdown == 0 && m_gateOpen) {
        m_stormed = 1;
        m_occupationCountdown = m_occupationLength;
        field(SiegeFieldGoal::Muster, true);
    }
}
