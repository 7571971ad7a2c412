// How a sea battle comes into being: its entries, sides and participants from the two fleet
// ships that met, the wind and the pirate captain, the rows the ships start in, and the
// islands and rocks of the battlefield. Every random choice draws from the battle's own
// generator, so every machine builds the same battle.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "battle/BattleMath.h"
#include "battle/BattleShip.h"
#include "battle/SeaBattle.h"
#include "battle/SeaBattleList.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/NoticeKinds.h"
#include "common/SessionLink.h"
#include "common/Views.h"
#include "fleet/Fleet.h"
#include "world/World.h"

namespace {

// A storm or iceberg occupies a ship record too, so Start has to tell it from a real opponent by
// its state.
constexpr uint8_t kShipStateStorm = kShipStateWeather;
// The notices of a human entry: attacked by the battle's first ship, or attacking.
constexpr uint32_t kNoticeAttacking = 14;
constexpr uint32_t kNoticeAttacked = 11;
// Weather within 30 chart pixels of the battle changes the wind.
constexpr int32_t kWeatherReach2 = 900;

// Gives null for an index past the convoy table; callers then treat the side as having no convoy.
const CConvoy* ValidConvoy(uint16_t convoy) {
    return convoy < g_Fleet.GetConvoyCapacity() ? &g_Fleet.m_convoys[convoy] : nullptr;
}

// Island sizes by a draw mod 5, rock sizes by a draw mod 3 (width, height in cells).
constexpr uint16_t kIslandSizes[5][2] = {{2, 2}, {3, 2}, {4, 4}, {6, 4}, {6, 5}};
// Two of the three draws give 4 by 4, so that size comes up about twice as often as 6 by 4.
constexpr uint16_t kRockSizes[3][2] = {{4, 4}, {4, 4}, {6, 4}};

}  // namespace

// Sets the entries, leaves early when there is nothing to fight, then takes seed, control,
// convoys, sides, wind and captain in that order and finally begins or waits. The seed must be set
// before the first draw, and the entries and convoys before the steps that read them.
void CSeaBattle::Start(uint16_t ship1, uint16_t ship2, uint8_t followUp, uint8_t defenderUnarmedOnly) {
    const CShip* s1 = g_Fleet.GetShip(ship1);
    const CShip* s2 = g_Fleet.GetShip(ship2);
    const uint16_t traders = g_World.GetTraderCount();

    m_noFollowUp = followUp;
    m_entryCount = 2;
    m_entryTrader[0] = s1 ? s1->m_owner : kNoTrader;
    m_entryTrader[1] = s2 ? s2->m_owner : kNoTrader;
    m_entrySide[0] = 0;
    m_entrySide[1] = 1;
    for (int s = 0; s < 2; ++s)
        m_sideStrengthFactor[s] = m_entryTrader[s] < traders ? 1 : 2;

    // Nothing to fight: a storm or iceberg, or two ships of one owner. The battle ends at once
    // and hands the convoys back as not held, so an attacker that met a storm keeps its convoy.
    if (!s1 || !s2 || s1->m_state == kShipStateStorm || s2->m_state == kShipStateStorm ||
        s1->m_owner == s2->m_owner) {
        // The battle is left complete enough to be ended: no wait, no follow-up ship and both
        // sides empty.
        m_entryWait[0] = 0;
        m_ended = 1;
        m_followUpShip = kNoShip;
        m_defenderHeld = 0;
        m_sideShipCount[0] = m_sideShipCount[1] = 0;
        // A storm or a missing ship has no convoy to hand back, so its side gets kNoConvoy; a real
        // ship keeps its own.
        m_convoy[0] = !s1 || s1->m_state == kShipStateStorm ? kNoConvoy : s1->m_convoy;
        m_convoy[1] = !s2 || s2->m_state == kShipStateStorm ? kNoConvoy : s2->m_convoy;
        RequestEnd();
        return;
    }

    // Centre and seed.
    m_centreX = static_cast<int32_t>((int64_t{s1->m_x} + s2->m_x) >> 1);
    // The sum is taken in 64 bits because two 32-bit positions can overflow before they are
    // halved.
    m_centreY = static_cast<int32_t>((int64_t{s1->m_y} + s2->m_y) >> 1);
    // Built from the low 16 bits of both coordinates, which are the fractions of a chart pixel. A
    // centre of x 0x00640080 and y 0x00320010 gives the seed 0x00100080.
    m_seed = (static_cast<uint32_t>(m_centreY) << 16) + (static_cast<uint32_t>(m_centreX) & 0xFFFF);
    const int32_t cx = m_centreX >> 16;
    const int32_t cy = m_centreY >> 16;

    // Control: humans are told and the world slows down for them.
    if (AssignControl()) {
        // The notice carries the place in whole chart pixels and the entry's own ship.
        if (!m_entryComputer[0])
            SessionEvents().InterruptForEvent(m_entryTrader[0], 1, static_cast<uint32_t>(cx),
                                              static_cast<uint32_t>(cy), kNoticeAttacking, ship1);
        if (!m_entryComputer[1])
            SessionEvents().InterruptForEvent(m_entryTrader[1], 1, static_cast<uint32_t>(cx),
                                              static_cast<uint32_t>(cy), kNoticeAttacked, ship2);
        g_SeaBattleList.RequestSlowSpeed(false);
    }

    // A null pointer stands for no salvo wherever the table is walked.
    for (CSalvo*& salvo : m_salvos)
        salvo = nullptr;
    m_convoy[0] = s1->m_convoy;
    m_convoy[1] = s2->m_convoy;

    // Reads the convoys and the centre, so it has to come after both are set.
    UpdateChartMarker();

    // Side sizes and participants. A side fights with its owner's armed ships only when it
    // has any; the defender of a follow-up battle against an escort with its unarmed ones.
    const uint16_t ships[2] = {ship1, ship2};
    std::vector<uint16_t> sides[2];
    for (int side = 0; side < 2; ++side) {
        const uint16_t trader = m_entryTrader[side];
        const CConvoy* convoy = ValidConvoy(m_convoy[side]);
        // Counted first and picked in a second pass, because whether an unarmed ship fights
        // depends on whether any armed one exists.
        uint32_t armed = 0, all = 0;
        if (!convoy) {
            m_entryFirstShip[side] = ships[side];
            armed = g_Fleet.m_ships[ships[side]].m_weaponStrength > 0 ? 1 : 0;
            all = 1;
        } else {
            m_entryFirstShip[side] = convoy->m_firstMember;
            for (uint16_t s : g_Fleet.ShipChain(convoy->m_firstMember, &CShip::m_nextInList)) {
                if (g_Fleet.m_ships[s].m_owner != trader)
                    continue;
                ++all;
                armed += g_Fleet.m_ships[s].m_weaponStrength > 0 ? 1 : 0;
            }
        }
        const bool unarmedOnly = side == 1 && defenderUnarmedOnly;
        if (unarmedOnly) {
            // Taking the armed ships off leaves the unarmed ones as the whole side.
            all -= armed;
            armed = 0;
        }
        // With 5 ships of the owner, 2 of them armed, the side has 2; if none were armed, it has
        // 5. For a defender limited to unarmed ships it has 3.
        const uint32_t count = armed != 0 ? armed : all;
        const bool armedOnly = armed != 0;
        // Assumes that the defender brings everything. The second pass puts the caller's value
        // back as soon as a convoy member stays out, another owner's ship included, so a first
        // battle can then lead to a follow-up.
        if (side == 1)
            m_noFollowUp = 1;
        if (!convoy) {
            // A lone armed defender limited to unarmed ships gives a count of 0 and leaves its
            // side empty.
            if (count != 0)
                sides[side].push_back(ships[side]);
            continue;
        }
        for (uint16_t s : g_Fleet.ShipChain(convoy->m_firstMember, &CShip::m_nextInList)) {
            const CShip& ship = g_Fleet.m_ships[s];
            const bool isArmed = ship.m_weaponStrength > 0;
            const bool take = ship.m_owner == trader && (isArmed || !armedOnly) &&
                              (!isArmed || !unarmedOnly) && sides[side].size() < count;
            if (take)
                sides[side].push_back(s);
            else if (side == 1)
                m_noFollowUp = followUp;
        }
    }
    FormBothSides(sides);
    DrawWind(cx, cy);

    m_ended = 0;
    TakePirateCaptain();

    // A human entry gets time to decide, a computer entry none; the next call may still change the
    // local player's wait.
    for (int e = 0; e < 2; ++e)
        m_entryWait[e] = m_entryComputer[e] ? 0 : kDecisionWait;
    BeginOrAskLocalPlayer();
}

// Returns true when at least one entry is commanded by a human. In a hot-seat game both go to the
// computer, so the result is false.
bool CSeaBattle::AssignControl() {
    const bool hotSeat = CurrentSession().IsHotSeat();
    for (uint8_t e = 0; e < 2; ++e)
        m_entryComputer[e] = hotSeat || !IsEntryHuman(e) ? 1 : 0;
    m_fastMode = m_entryComputer[0] && m_entryComputer[1] ? 1 : 0;
    return m_fastMode == 0;
}

// Gives side A the slots from 0 and side B those right behind, a layout LayOutRows and
// GenerateObstacles count on. With 3 against 2 ships, A has 0 to 2, B has 3 and 4, and the heads
// are 0, 3 and 5 for the free list. With 255 slots, 200 against 100 cuts B to 55.
void CSeaBattle::FormBothSides(std::vector<uint16_t> (&sides)[2]) {
    // The participants' slots are one byte: a side beyond the slots left is cut.
    if (sides[0].size() > static_cast<size_t>(kSlotCount))
        sides[0].resize(kSlotCount);
    if (sides[0].size() + sides[1].size() > static_cast<size_t>(kSlotCount))
        sides[1].resize(kSlotCount - sides[0].size());
    const uint8_t countA = static_cast<uint8_t>(sides[0].size());
    const uint8_t countB = static_cast<uint8_t>(sides[1].size());
    FormSide(sides[0], 0, 0);
    // Sorting compares the participants themselves, so the side must be formed first.
    SortSide(0, countA);
    FormSide(sides[1], countA, 1);
    SortSide(countA, countB);
    // An empty side has no list at all.
    m_usedHead = countA ? 0 : kNoSlot;
    m_sideBHead = countB ? countA : kNoSlot;
    const int used = countA + countB;
    m_freeHead = used < kSlotCount ? static_cast<uint8_t>(used) : kNoSlot;
    // The first free slot followed a used one, so its backward link is cut to make it a proper
    // list head.
    if (m_freeHead != kNoSlot)
        m_prevSlot[m_freeHead] = kNoSlot;
    m_sideShipCount[0] = countA;
    m_sideShipCount[1] = countB;
}

// The base is 5 to 8, each storm within reach adds 3 and each iceberg takes 3 off, and the sum is
// held between 2 and 10: 8 with a storm gives 11 and becomes 10, 5 with an iceberg gives 2.
// Exactly 30 pixels away still counts. The place is given in whole chart pixels.
void CSeaBattle::DrawWind(int32_t cx, int32_t cy) {
    // Stronger in a storm and weaker by an iceberg nearby.
    int32_t strength = 5 + static_cast<int32_t>(NextRandom() & 3);
    for (const WeatherSlot& weather : g_Fleet.m_weather) {
        // A weather slot without a valid ship index is not in use.
        if (weather.m_ship >= g_Fleet.GetShipCapacity())
            continue;
        const int32_t dx = weather.m_x - cx;
        const int32_t dy = weather.m_y - cy;
        if (dx * dx + dy * dy > kWeatherReach2)
            continue;
        if (weather.m_kind == 0)
            strength += 3;
        else if (weather.m_kind == 1)
            strength -= 3;
    }
    m_windStrength = static_cast<uint8_t>(std::clamp(strength, 2, 10));
    // The low byte of the draw is kept, so the direction has 256 steps.
    m_windDirection = static_cast<uint8_t>(NextRandom());
}

void CSeaBattle::BeginOrAskLocalPlayer() {
    if (m_entryComputer[0] && m_entryComputer[1]) {
        Begin(1);
        return;
    }
    // The local player's ships start under the computer's command; the player takes command
    // by entering the battle's view.
    const uint32_t local = LocalPlayer();
    // Just the machine whose player owns an entry posts the question and marks that entry's wait
    // as posted; on the others it keeps the decision wait. A machine with no local player posts
    // nothing.
    if (local != kNoPlayer && (m_entryTrader[0] == local || m_entryTrader[1] == local)) {
        PostFromSimulation(GameCommand(CMD_BATTLE_DECISION, m_slot, local, 1));
        const uint8_t first = m_entryTrader[0] == local ? 0 : 1;
        m_entryWait[first] = kWaitPosted;
    }
}

// Only a strictly stronger ship moves forward, so equals keep their order in the convoy. The
// side's strongest ship ends up in its first slot, and ArrangeShips takes its direction from slot
// 0.
void CSeaBattle::SortSide(uint8_t first, uint8_t count) {
    // Stable insertion sort by descending fighting strength; the boxes stay with the slots.
    for (int i = first + 1; i < first + count; ++i)
        for (int j = i; j > first && m_ships[j]->IsStrongerThan(*m_ships[j - 1]); --j)
            std::swap(m_ships[j], m_ships[j - 1]);
    // Swapping the pointers leaves the old slot numbers in the ships, so they are numbered again.
    for (int i = first; i < first + count; ++i)
        m_ships[i]->m_slot = static_cast<uint8_t>(i);
}

// Looks for the first side without a trader and takes the names of its convoy leader's captain.
// Needs the entries' traders and the convoys, both when a battle starts and when an old record is
// loaded.
void CSeaBattle::TakePirateCaptain() {
    uint16_t leader = kNoShip;
    for (int side = 0; side < 2 && leader == kNoShip; ++side) {
        if (m_entryTrader[side] != kNoTrader)
            continue;
        const CConvoy* convoy = ValidConvoy(m_convoy[side]);
        leader = convoy ? convoy->m_leader : kNoShip;
        // A pirate side without a convoy or leader ends the search; the other side is not tried.
        if (leader == kNoShip)
            break;
    }
    const CShip* ship = g_Fleet.GetShip(leader);
    const CCaptain* captain = ship ? g_Fleet.GetCaptain(ship->m_captain) : nullptr;
    // 255 stands for no name and is used when the leader or its captain cannot be found.
    m_pirateFirstName = captain ? captain->m_firstName : 255;
    m_pirateFamilyName = captain ? captain->m_familyName : 255;
}

void CSeaBattle::UpdateChartMarker() {
    // The marker shows where the local player's ships fight (in a hot-seat game any human's).
    const uint32_t local = LocalPlayer();
    const bool hotSeat = CurrentSession().IsHotSeat();
    // Worked out anew at each call, so a flag set by Load does not decide the result.
    m_markerPending = 0;
    for (int side = 0; side < 2 && !m_markerPending; ++side) {
        const CConvoy* convoy = ValidConvoy(m_convoy[side]);
        if (!convoy)
            continue;
        for (uint16_t s : g_Fleet.ShipChain(convoy->m_firstMember, &CShip::m_nextInList)) {
            const uint8_t owner = g_Fleet.m_ships[s].m_owner;
            // The owner is checked against the trader count first, as a ship may belong to no
            // trader.
            const bool human = owner < g_World.GetTraderCount() && g_World.GetTrader(owner)->IsHuman();
            if (owner == local || (hotSeat && human)) {
                m_markerPending = 1;
                break;
            }
        }
    }
    // If the chart does not exist yet the flag stays set, and a later call can add the marker.
    if (m_markerPending && Views().navMap->Exists()) {
        Views().navMap->AddBattleMarker(m_slot, m_centreX >> 16, m_centreY >> 16);
        m_markerPending = 0;
    }
}

// Finds the direction from the battle's centre to the ship in slot 0 as a vector of length 256,
// then lays both sides out along it.
void CSeaBattle::ArrangeShips() {
    const CBattleShip* first = GetShip(0);
    // The side-A rows lie towards the attacker's place on the chart.
    int32_t e = 181, d = 181;
    if (first) {
        const CShip& ship = first->Ship();
        const int32_t dx = (ship.m_x - m_centreX) >> 13;
        const int32_t dy = (ship.m_y - m_centreY) >> 13;
        const int32_t c =
            static_cast<int32_t>(battle::IntSqrt(static_cast<uint64_t>(int64_t{dx} * dx + int64_t{dy} * dy)));
        // An offset of 30, 40 has length 50 and gives e = 153 and d = 204. A length of 0 has no
        // direction, so the diagonal 181, 181 stays, which is about 256 divided by the root of 2.
        if (c != 0) {
            e = dx * 256 / c;
            d = dy * 256 / c;
        }
    }
    LayOutRows(e, d, 250, false);
}

// Places both sides in rows square to the direction (e, d), side A along it and side B opposite.
// Slots must be packed, A from 0 and B right after A.
void CSeaBattle::LayOutRows(int32_t e, int32_t d, int32_t firstRowA, bool headingOnly) {
    const int countA = m_sideShipCount[0];
    const int countB = m_sideShipCount[1];
    for (int side = 0; side < 2; ++side) {
        const int count = side == 0 ? countA : countB;
        if (count == 0)
            continue;
        const int firstSlot = side == 0 ? 0 : countA;
        const int32_t sign = side == 0 ? 1 : -1;
        // The square root rounded up, for a roughly square block: 4 ships stand 2 to a row, 5 to 9
        // stand 3 to a row. An empty side was skipped above, so count - 1 is never negative.
        const int32_t perRow = static_cast<int32_t>(battle::IntSqrt(static_cast<uint64_t>(count - 1))) + 1;
        int32_t w = side == 0 ? firstRowA : 300;
        int32_t u = 0, v = 0;
        // Goes out w units from the centre, then back by half the row's length so that the row is
        // centred. With e = 256, d = 0 and 3 ships to a row, v starts at +200 and the steps of 200
        // lead to 0 and -200.
        auto rowStart = [&] {
            u = battle::kPlaneCentreX + sign * (e * w >> 8);
            v = battle::kPlaneCentreY + sign * (d * w >> 8);
            if (perRow > 1) {
                u -= (perRow - 1) * d * 200 >> 9;
                v += (perRow - 1) * e * 200 >> 9;
            }
        };
        rowStart();
        if (side == 0)
            w = 300;  // the next side-A row lies at 500
        for (int n = 1; n <= count; ++n) {
            const uint8_t slot = static_cast<uint8_t>(firstSlot + n - 1);
            CBattleShip* ship = GetShip(slot);
            // Each ship is shifted by up to 64 of the 200 units between neighbours. Both draws are
            // made even if the slot holds no ship, so the later draws stay the same.
            const int32_t r1 = static_cast<int32_t>(NextRandom() & 127) - 64;
            const int32_t r2 = static_cast<int32_t>(NextRandom() & 127) - 64;
            const int32_t x = static_cast<int16_t>(u + (r1 * d >> 8));
            const int32_t y = static_cast<int16_t>(v - (r2 * e >> 8));
            // Turns the chart heading into 256ths of a circle with 16 per step, wrapping in one
            // byte: heading 0 gives 176, heading 5 gives 256 and so 0.
            const uint8_t heading = ship ? static_cast<uint8_t>((ship->Ship().m_heading + 11) << 4) : 0;
            // Both ways hand over position and heading; the flag decides whether the ship takes
            // them directly or through PlaceShip.
            if (ship && headingOnly)
                ship->Place(x, y, heading);
            else if (ship)
                PlaceShip(slot, x, y, heading);
            if (n == count)
                break;
            u += d * 200 >> 8;
            v -= e * 200 >> 8;
            // A full row is followed by one 200 units further out. A last row that is not full
            // still starts where a full one would.
            if (n % perRow == 0) {
                w += 200;
                rowStart();
            }
        }
    }
}

// Needs the participants' range boxes in place, since obstacles are kept out of them. Whether the
// battle is shown affects the tiles alone and never the draws, so all machines get the same field.
void CSeaBattle::GenerateObstacles() {
    const bool shown = IsShown();
    // 0..24 islands, most often none; 12..48 rocks.
    auto drawCount = [this](int32_t low, int32_t high) {
        // The sum runs from 0 to 72 and is most often near 36. For islands, 10 gives 24 - 10 = 14,
        // 36 gives -12 and so 0, and 60 gives 12. For rocks, 10 gives 38, 36 gives 12 and 72 gives
        // 48. The three terms are alike, so the order in which they are drawn does not matter.
        const int32_t n = static_cast<int32_t>(NextRandom() % 25 + NextRandom() % 25 + NextRandom() % 25);
        return std::max(n < 36 ? low - n : n - high, 0);
    };
    // An obstacle is too near another within 8 columns and 16 rows at once: beside one at column
    // 20, row 40, column 28, row 56 is refused and column 29 is accepted.
    auto refused = [this](const BattleObstacle& o, const BattleObstacle* others, int count, bool islandsToo) {
        auto near = [&o](const BattleObstacle& other) {
            return other.IsUsed() && std::abs(int32_t{other.column} - o.column) <= 8 &&
                   std::abs(int32_t{other.row} - o.row) <= 16;
        };
        for (int j = 0; j < count; ++j)
            if (near(others[j]))
                return true;
        if (islandsToo)
            for (const BattleObstacle& island : m_islands)
                if (island.column != BattleObstacle::kFree && island.column > 0 && near(island))
                    return true;
        const int participants = m_sideShipCount[0] + m_sideShipCount[1];
        for (int slot = 0; slot < participants && slot < kSlotCount; ++slot) {
            const uint16_t box = m_rangeBox[slot];
            if (!IsBoxInUse(box))
                continue;
            // Brings the box edges to map cells, 34 units to a column and 17 to a row, the scale
            // AddObstacleBoxes uses. The obstacle's own cell is tested, not its full size.
            const int32_t left = m_xEdge[2 * box] / 34, right = m_xEdge[2 * box + 1] / 34;
            const int32_t top = m_yEdge[2 * box] / 17, bottom = m_yEdge[2 * box + 1] / 17;
            if (o.column >= left && o.column <= right && o.row >= top && o.row <= bottom)
                return true;
        }
        return false;
    };
    auto layOut = [&](BattleObstacle* records, int32_t count, const uint16_t(*sizes)[2], uint32_t sizeCount,
                      bool rocks) {
        uint8_t refusals = 0;
        // Runs over the whole table, so records beyond the drawn count are set free.
        for (int j = 0; j < kObstacleCount; ++j) {
            BattleObstacle& o = records[j];
            o = BattleObstacle();
            while (j < count) {
                // Each try draws size, column and row in separate statements, which fixes the
                // order of the draws.
                const uint16_t* size = sizes[NextRandom() % sizeCount];
                o.width = size[0];
                o.height = size[1];
                o.column = static_cast<uint16_t>(
                    (o.width >> 1) + NextRandom() % (kMapColumns - (o.height >> 1) - (o.width >> 1)));
                // A 4 by 4 obstacle gets rows 6 to 219; the top row number is 219 for every size.
                o.row =
                    static_cast<uint16_t>(o.width + o.height - 2 + NextRandom() % (222 - o.width - o.height));
                if (!refused(o, records, j, rocks)) {
                    refusals = 0;
                    break;
                }
                // After 255 refusals in a row the next one gives up one obstacle.
                if (refusals == 255)
                    --count;
                // The byte wraps from 255 to 0, so the count drops once in every 256 refusals in a
                // row. That ends the loop even on a field with no room left.
                refusals = static_cast<uint8_t>(refusals + 1);
                if (j >= count)
                    o = BattleObstacle();
            }
            if (!o.IsUsed())
                continue;
            AddObstacleBoxes(o, static_cast<uint8_t>(j), rocks);
            if (shown) {
                if (rocks)
                    Views().townView->PlaceRockTile(o.column, o.row, o.width, o.height);
                else
                    Views().townView->PlaceIslandTile(o.column, o.row, o.width, o.height);
            }
        }
    };
    // Islands go first because the rocks are tested against them.
    layOut(m_islands, drawCount(24, 48), kIslandSizes, 5, false);
    layOut(m_rocks, drawCount(48, 24), kRockSizes, 3, true);
}

// Odd rows lie half a column to the right, so columns are counted in halves of 17 units. Width
// reaches to the left and height to the right. Column 10, row 21, size 4 by 4 gives half column 21
// and a box from 306, 238 to 442, 374.
void CSeaBattle::AddObstacleBoxes(const BattleObstacle& o, uint8_t index, bool rock) {
    constexpr int32_t a = 17;
    const int32_t column = 2 * o.column + (o.row & 1);
    const int32_t left = (column - o.width + 1) * a;
    const int32_t top = (o.row - o.width - o.height + 1) * a;
    const int32_t right = (column + o.height + 1) * a;
    const int32_t bottom = (o.row + 1) * a;
    AddContactBox(rock ? kBoxRock : kBoxIsland, index, static_cast<int16_t>(left), static_cast<int16_t>(top),
                  static_cast<int16_t>(right), static_cast<int16_t>(bottom));
    // The zone is the same box widened by 200 units on each side; for that example it runs from
    // 106, 38 to 642, 574.
    AddContactBox(rock ? kBoxRockZone : kBoxIslandZone, index, static_cast<int16_t>(left - 200),
                  static_cast<int16_t>(top - 200), static_cast<int16_t>(right + 200),
                  static_cast<int16_t>(bottom + 200));
}
