// The lookout: for the human players' ships at sea, which other ships and weather areas are
// in sight. It runs on one machine for its own players only, so what it writes (the ships in
// sight of those players' ships, the weather areas' fade counters) is this machine's view of
// the sea: the simulation decides nothing by it and the lockstep digest leaves it out.
#include <algorithm>
#include <climits>

#include "common/SessionLink.h"
#include "common/Views.h"
#include "fleet/Fleet.h"
#include "world/Trader.h"
#include "world/World.h"

namespace {

// Where a ship of each heading will be one look-ahead step on (chart pixels).
constexpr int32_t kLookAhead[16][2] = {{-9, 4}, {-10, 0}, {-9, -4}, {-7, -7}, {-4, -9}, {0, -10},
                                       {4, -9}, {7, -7},  {9, -4},  {10, 0},  {9, 4},   {7, 7},
                                       {4, 9},  {0, 10},  {-4, 9},  {-7, 7}};
constexpr int32_t kScoreNone = INT32_MIN;
constexpr int32_t kScoreKept = INT32_MAX;

int32_t PixelX(const CShip& s) { return s.m_x >> 16; }
int32_t PixelY(const CShip& s) { return s.m_y >> 16; }

// The sea map marks a sighting; with show the chart announces it too.
void MarkSighting(const CShip& s, uint16_t index, bool show) {
    Views().seaMap->AddFadingMarker(PixelX(s), PixelY(s));
    if (show)
        Views().navMap->PlaySoundEvent(2, index, PixelX(s), PixelY(s), 0);
}

struct Slots {
    uint16_t ship[2] = {kNone16, kNone16};
    int32_t score[2] = {kScoreNone, kScoreNone};

    // The ship of slot 1 moves down to slot 2 and the new one takes slot 1.
    void PushFront(uint16_t s, int32_t value) {
        ship[1] = ship[0];
        score[1] = score[0];
        ship[0] = s;
        score[0] = value;
    }
};

}  // namespace

void CFleet::UpdateNearbyShips() {
    if (!Views().navMap->Exists() || !Views().seaMap->Exists())
        return;
    const SessionState& session = CurrentSession();
    const uint32_t traders = g_World.GetTraderCount();
    uint32_t first = session.m_currentPlayer;
    uint32_t last = session.m_currentPlayer;
    if (session.IsHotSeat()) {
        first = kTownCount;
        last = traders == 0 ? 0 : traders - 1;
    }
    for (uint32_t t = first; t <= last && t < traders; ++t) {
        const CTrader& trader = *g_World.GetTrader(static_cast<uint16_t>(t));
        if (!trader.IsHuman())
            continue;
        // The byte after the reputation is the player's lookout-markers switch.
        const bool show = t == session.m_currentPlayer && trader.m_byteAfterReputation != 0;
        for (uint16_t i : ShipChain(trader.m_firstShip, &CShip::m_nextOfOwner)) {
            CShip& s = m_ships[i];
            const CConvoy* convoy = GetConvoy(s.m_convoy);
            if (convoy && convoy->m_leader != i) {
                // A member sees what its convoy's leader sees when the convoy is someone else's.
                CShip* leader = convoy->m_owner != t ? GetShip(convoy->m_leader) : nullptr;
                if (leader && leader->m_state == kShipStateAtSea)
                    UpdateLookout(convoy->m_leader, show);
                for (int k = 0; k < 2; ++k)
                    s.m_shipsInSight[k] =
                        leader && leader->m_state == kShipStateAtSea ? leader->m_shipsInSight[k] : kNone16;
                continue;
            }
            if (s.m_state == kShipStateAtSea) {
                UpdateLookout(i, show);
            } else {
                s.m_shipsInSight[0] = kNone16;
                s.m_shipsInSight[1] = kNone16;
            }
        }
    }
}

void CFleet::UpdateLookout(uint16_t ship, bool show) {
    CShip* p = GetShip(ship);
    if (!p)
        return;
    const int32_t px = PixelX(*p);
    const int32_t py = PixelY(*p);
    const int32_t w = m_scanHalfWidth;
    const uint16_t capacity = GetShipCapacity();
    INavMapView& chart = *Views().navMap;

    // The ships seen last time stay while they are still at sea and within pursuit range.
    Slots slots;
    for (int k = 0; k < 2; ++k) {
        const uint16_t seen = p->m_shipsInSight[k];
        if (seen >= capacity)
            continue;
        const CShip& s = m_ships[seen];
        if (s.m_state != kShipStateAtSea && s.m_state != kShipStatePirate)
            continue;
        const bool chasePause = s.m_state == kShipStatePirate && s.m_stateTimer != 0;
        const bool inChain = s.m_seaPrev < capacity || s.m_seaNext < capacity;
        const int64_t dx = PixelX(s) - px;
        const int64_t dy = PixelY(s) - py;
        if (!chasePause && inChain && dx * dx + dy * dy <= m_pursuitRange2) {
            slots.ship[k] = seen;
            slots.score[k] = kScoreKept;
        } else {
            chart.AddFadingShip(seen);
        }
    }
    auto store = [&] {
        for (int k = 0; k < 2; ++k) {
            const uint16_t s = slots.ship[k];
            p->m_shipsInSight[k] = s < capacity && m_ships[s].m_state == kShipStateWeather ? kNone16 : s;
        }
    };
    if (slots.score[0] < slots.score[1]) {
        slots.ship[0] = slots.ship[1];
        slots.score[0] = slots.score[1];
        slots.ship[1] = kNone16;
        slots.score[1] = kScoreNone;
    } else if (slots.score[1] == kScoreKept) {
        store();
        return;
    }

    const int32_t* lookP = kLookAhead[p->m_heading & 15];
    auto consider = [&](uint16_t index) {
        const CShip& s = m_ships[index];
        if (s.m_owner == p->m_owner || PixelY(s) < py - w || PixelY(s) > py + w)
            return;
        if (s.m_state == kShipStateWeather) {
            if (s.m_currentTown < kWeatherSlotCount) {
                WeatherSlot& area = m_weather[s.m_currentTown];
                area.m_fade = 255;
                Views().seaMap->AddFadingMarker(area.m_x, area.m_y);
                if (show)
                    chart.PlaySoundEvent(2, index, PixelX(s), PixelY(s), 0);
            }
            return;
        }
        if (index == slots.ship[0] || index == slots.ship[1])
            return;
        if (s.m_state == kShipStatePirate) {
            if (s.m_stateTimer != 0)
                return;
            if (slots.score[0] != kScoreKept) {
                slots.PushFront(index, kScoreKept);
            } else if (slots.score[1] != kScoreKept) {
                slots.ship[1] = index;
                slots.score[1] = kScoreKept;
            } else {
                return;
            }
            MarkSighting(s, index, show);
            return;
        }
        if (s.m_state != kShipStateAtSea)
            return;
        // How much nearer the two come over one look-ahead step.
        const int32_t* lookS = kLookAhead[s.m_heading & 15];
        const int64_t dx = PixelX(s) - px;
        const int64_t dy = PixelY(s) - py;
        const int64_t ax = dx + lookP[0] - lookS[0];
        const int64_t ay = dy + lookP[1] - lookS[1];
        const int64_t wide = ax * ax + ay * ay - (dx * dx + dy * dy);
        const int32_t score = static_cast<int32_t>(std::clamp<int64_t>(wide, INT32_MIN + 1, INT32_MAX - 1));
        if (score <= slots.score[1])
            return;
        if (score > slots.score[0]) {
            slots.PushFront(index, score);
        } else {
            slots.ship[1] = index;
            slots.score[1] = score;
        }
    };
    // Toward smaller x, then toward larger x, each until the first ship beyond the window.
    uint32_t steps = 0;
    for (uint16_t i = p->m_seaPrev; i < capacity && steps < capacity; i = m_ships[i].m_seaPrev, ++steps) {
        if (PixelX(m_ships[i]) < px - w)
            break;
        consider(i);
    }
    steps = 0;
    for (uint16_t i = p->m_seaNext; i < capacity && steps < capacity; i = m_ships[i].m_seaNext, ++steps) {
        if (PixelX(m_ships[i]) > px + w)
            break;
        consider(i);
    }

    if (p->m_attackFlag)
        for (uint16_t s : slots.ship)
            if (s < capacity)
                MarkSighting(m_ships[s], s, show);
    store();
}
