/*
 * Sets up a battle's two sides and advances it step by step. FormSides checks both ship lists,
 * then fills the slots, contact boxes and per-side linked lists that the later methods walk;
 * PlaceShip gives a ship its position and its boxes their real extents. StepShips then refreshes
 * the side statistics, updates the ships, decides whether a side is out and handles contacts.
 * Salvos share the battle through its table of entries, used bits and contact boxes.
 */
#include "battle/SeaBattle.h"

#include <algorithm>

#include "battle/BattleMath.h"
#include "battle/BattleShip.h"
#include "battle/Salvo.h"
#include "common/IndexChain.h"
#include "common/Random.h"
#include "common/SessionLink.h"
#include "common/Views.h"
#include "fleet/Fleet.h"
#include "world/World.h"

CSeaBattle::CSeaBattle(uint8_t slot) : m_slot(slot) {
    for (int i = 0; i < kSlotCount; ++i)
        m_hullBox[i] = m_rangeBox[i] = kNoBox;
    m_entryWait[0] = 0xFFFF;
}

// Salvos have to be deleted here in the body: each one's destructor clears its used bit, table
// entry and contact box in this battle, so those fields must still be alive.
CSeaBattle::~CSeaBattle() {
    for (CSalvo*& salvo : m_salvos)
        delete salvo;  // detaches itself
    // The ships go before the battle's own fields do.
    DestroyShips();
}

// The arithmetic wraps modulo 2^32 and the result is rotated right by one bit to become the next
// seed. The sequence depends on m_seed alone, so an extra or missing call shifts every later draw.
uint32_t CSeaBattle::NextRandom() {
    const uint32_t v = 2718281827u - m_seed * 1153374643u;
    m_seed = (v >> 1) | (v << 31);
    return m_seed;
}

bool CSeaBattle::IsEntryHuman(uint8_t entry) const {
    if (entry >= kEntryCount)
        return false;
    const uint16_t trader = m_entryTrader[entry];
    return trader < g_World.GetTraderCount() && g_World.GetTrader(trader)->IsHuman();
}

// Looks up by fleet index, not by slot. FormSides fills slots without gaps from 0, so the two side
// counts bound the scan.
CBattleShip* CSeaBattle::FindBattleShip(uint16_t shipIndex) const {
    const int count = m_sideShipCount[0] + m_sideShipCount[1];
    for (int slot = 0; slot < count && slot < kSlotCount; ++slot) {
        const CBattleShip* ship = GetShip(slot);
        if (ship && ship->m_shipIndex == shipIndex)
            return const_cast<CBattleShip*>(ship);
    }
    return nullptr;
}

std::unique_ptr<CBattleShip> CSeaBattle::MakeShip(uint16_t shipIndex, uint8_t slot, uint8_t entry) {
    return std::make_unique<CBattleShip>(shipIndex, this, slot, entry);
}

uint8_t CSeaBattle::FormSide(std::span<const uint16_t> ships, uint8_t first, uint8_t entry) {
    const int count = static_cast<int>(ships.size());
    for (int i = 0; i < count; ++i) {
        const uint8_t slot = static_cast<uint8_t>(first + i);
        // Slots are taken in order; the side's own list is linked below.
        TakeSlot(slot);
        // Both boxes start at zero size; SetShipBoxes gives them their extents once the ship is
        // placed.
        m_hullBox[slot] = AddContactBox(kBoxHull, slot, 0, 0, 0, 0);
        m_rangeBox[slot] = AddContactBox(kBoxRange, slot, 0, 0, 0, 0);
        SetShip(slot, MakeShip(ships[i], slot, entry));
    }
    // Each side becomes a closed chain, so walking one never runs into the other. With first = 3
    // and two ships, slot 3 links to 4, and kNoSlot stands before 3 and after 4.
    for (int i = 0; i < count; ++i) {
        const uint8_t slot = static_cast<uint8_t>(first + i);
        m_prevSlot[slot] = i == 0 ? kNoSlot : static_cast<uint8_t>(slot - 1);
        m_nextSlot[slot] = i + 1 == count ? kNoSlot : static_cast<uint8_t>(slot + 1);
    }
    return first;
}

// All checks come before the first write, so a refusal leaves the battle unchanged. Neither side
// may be empty, together they must fit the slots, no ship may be present yet and each listed ship
// must be live.
bool CSeaBattle::FormSides(std::span<const uint16_t> sideA, std::span<const uint16_t> sideB) {
    if (sideA.empty() || sideB.empty() || sideA.size() + sideB.size() > static_cast<size_t>(kSlotCount) ||
        m_shipCount != 0)
        return false;
    for (std::span<const uint16_t> side : {sideA, sideB})
        for (uint16_t ship : side)
            if (!g_Fleet.GetLiveShip(ship))
                return false;
    m_entryCount = 2;
    const uint16_t traders = g_World.GetTraderCount();
    for (int e = 0; e < 2; ++e) {
        const uint16_t first = (e == 0 ? sideA : sideB)[0];
        // The first ship's owner stands for the whole side; an owner beyond the trader count is
        // recorded as kNoTrader, which gives a strength factor of 2 instead of 1.
        const uint8_t owner = g_Fleet.m_ships[first].m_owner;
        m_entryTrader[e] = owner < traders ? owner : kNoTrader;
        m_entrySide[e] = static_cast<uint8_t>(e);
        m_entryComputer[e] = IsEntryHuman(static_cast<uint8_t>(e)) ? 0 : 1;
        m_entryWait[e] = 0;
        m_entryFirstShip[e] = first;
        m_sideStrengthFactor[e] = m_entryTrader[e] < traders ? 1 : 2;
    }
    // Fast mode needs both entries to be computer-run. It also makes salvos move 16 times as far
    // per step, with larger contact boxes.
    m_fastMode = m_entryComputer[0] && m_entryComputer[1] ? 1 : 0;
    const uint8_t countA = static_cast<uint8_t>(sideA.size());
    const uint8_t countB = static_cast<uint8_t>(sideB.size());
    FormSide(sideA, 0, 0);
    FormSide(sideB, countA, 1);
    // Sides of 3 and 2 ships take slots 0..2 and 3..4, so side B starts at 3 and the free list at
    // 5; a full table leaves kNoSlot there.
    m_usedHead = 0;
    m_sideBHead = countA;
    m_freeHead =
        static_cast<uint8_t>(countA + countB) < kSlotCount ? static_cast<uint8_t>(countA + countB) : kNoSlot;
    if (m_freeHead != kNoSlot)
        m_prevSlot[m_freeHead] = kNoSlot;
    m_sideShipCount[0] = countA;
    m_sideShipCount[1] = countB;
    m_ended = 0;
    return true;
}

void CSeaBattle::PlaceShip(uint8_t slot, int32_t x, int32_t y, uint8_t heading) {
    CBattleShip* ship = GetShip(slot);
    if (!ship)
        return;
    ship->Place(x, y, heading);
    // The order is set to the placed heading so that no earlier ordered heading remains.
    ship->m_orderedHeading = heading;
    SetShipBoxes(slot);
}

void CSeaBattle::SetShipBoxes(uint8_t slot) {
    const CBattleShip* ship = GetShip(slot);
    if (!ship)
        return;
    const int32_t x = ship->X(), y = ship->Y();
    // The hull box reaches h to each side of the ship and the range box 360 further: at x = 1000
    // with h = 20 they span 980..1020 and 620..1380.
    const int32_t h = battle::kHullHalfSize[g_Fleet.m_ships[ship->m_shipIndex].Class()];
    SetContactBox(m_hullBox[slot], static_cast<int16_t>(x - h), static_cast<int16_t>(y - h),
                  static_cast<int16_t>(x + h), static_cast<int16_t>(y + h));
    SetContactBox(m_rangeBox[slot], static_cast<int16_t>(x - h - 360), static_cast<int16_t>(y - h - 360),
                  static_cast<int16_t>(x + h + 360), static_cast<int16_t>(y + h + 360));
}

void CSeaBattle::UpdateSideStatistics() {
    for (int side = 0; side < 2; ++side) {
        uint64_t strength = 0;
        uint32_t maxCrew = 0, maxBoarding = 0, maxWeapon = 0, count = 0;
        int64_t sumX = 0, sumY = 0;
        for (uint16_t slot :
             IndexChain(SideHead(side), kSlotCount, [this](uint16_t s) { return m_nextSlot[s]; })) {
            const CBattleShip* ship = GetShip(slot);
            if (!ship || ship->IsOut())
                continue;
            const CShip& fleetShip = ship->Ship();
            // A negative strength counts as 0; cast directly to unsigned it would become a huge
            // value.
            strength += static_cast<uint32_t>(std::max(ship->GetFightingStrength(), 0));
            maxCrew = std::max<uint32_t>(maxCrew, fleetShip.m_crew);
            // Armed crew counts only up to the size of the crew: 10 crew with 15 armed gives 20,
            // 20 crew with 15 armed gives 35.
            const uint32_t boarding = fleetShip.m_crew < fleetShip.m_armedCrew
                                          ? 2u * fleetShip.m_crew
                                          : uint32_t{fleetShip.m_crew} + fleetShip.m_armedCrew;
            maxBoarding = std::max(maxBoarding, boarding);
            maxWeapon =
                std::max<uint32_t>(maxWeapon, static_cast<uint32_t>(std::max(fleetShip.m_weaponStrength, 0)));
            sumX += ship->X();
            sumY += ship->Y();
            ++count;
        }
        AddSideExtras(side, strength, maxWeapon, sumX, sumY, count);
        m_sideStrength[side] = static_cast<uint32_t>(strength);
        m_sideMaxCrew[side] = static_cast<uint16_t>(maxCrew);
        m_sideMaxBoarding[side] = static_cast<uint16_t>(std::min<uint32_t>(maxBoarding, 0xFFFF));
        m_sideMaxWeapon[side] = maxWeapon;
        // With nothing counted, the plane's centre stands in, which also avoids dividing by zero.
        m_sideCentreX[side] = count ? static_cast<uint32_t>(sumX / count) : battle::kPlaneCentreX;
        m_sideCentreY[side] = count ? static_cast<uint32_t>(sumY / count) : battle::kPlaneCentreY;
    }
}

void CSeaBattle::UpdateShips(bool out[2]) {
    // A side is out until a ship proves otherwise, so one with no ships stays out. The test
    // precedes Update, so a ship put out during this step counts from the next one.
    out[0] = out[1] = true;
    for (int side = 0; side < 2; ++side) {
        for (uint16_t slot : SideSlots(side)) {
            CBattleShip* ship = GetShip(slot);
            if (!ship)
                continue;
            if (!ship->IsOut())
                out[side] = false;
            ship->Update(m_windDirection);
        }
    }
}

bool CSeaBattle::StepShips() {
    UpdateSideStatistics();
    m_stepCycle = static_cast<uint8_t>(m_stepCycle + 1);
    // The counter runs 0..24: at 25, 40 * 25 reaches 1000 and it restarts.
    if (40 * m_stepCycle >= 1000)
        m_stepCycle = 0;
    bool out[2];
    UpdateShips(out);
    AfterShipsStep(out);
    // m_ended still holds the previous step's result here, so the wait is set only on the step
    // where the battle goes from running to ended.
    if (!m_ended && (out[0] || out[1]))
        m_entryWait[0] = 0xFFFE;
    m_ended = out[0] || out[1] ? 1 : 0;
    UpdateContacts();
    return m_ended != 0;
}

bool CSeaBattle::IsShown() const { return Views().seaBattles->ShownBattle() == static_cast<int>(m_slot); }

uint32_t CSeaBattle::PlaySound(uint32_t list, int32_t x, int32_t y) const {
    if (!IsShown())
        return 0;
    const uint32_t samples = Views().soundManager->GetSoundListSize(list);
    if (samples == 0)
        return 0;
    // Picks one of the list's consecutive sounds: list 40 with 3 samples gives 40..42. Drawing
    // from g_UiRandom keeps the battle's own sequence the same whether or not it is shown.
    const uint32_t sound = list + static_cast<uint32_t>(g_UiRandom.Next()) % samples;
    return Views().townView->PlaySoundAt(sound, x, y * 22 / 34);
}

// Returns kSalvoCount when the table is full, which is not a valid index. The entry is claimed
// only when a CSalvo is constructed in it, so calling twice before that gives the same index.
int CSeaBattle::FindFreeSalvo() const {
    for (int i = 0; i < kSalvoCount; ++i)
        if (!IsSalvoUsed(i) && !m_salvos[i])
            return i;
    return kSalvoCount;
}

uint8_t CSeaBattle::DefenceHeld() const {
    if (m_sideShipCount[1] == 0)
        return 0;
    for (uint16_t slot : SideSlots(1))
        if (const CBattleShip* ship = GetShip(slot); ship && !ship->IsOut())
            return 1;
    return 0;
}
