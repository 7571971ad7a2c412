#include "battle/SeaBattleList.h"

#include <algorithm>

#include "battle/BattleShip.h"
#include "battle/SeaBattle.h"
#include "fleet/Fleet.h"

CSeaBattleList g_SeaBattleList;

CSeaBattleList::CSeaBattleList() = default;
CSeaBattleList::~CSeaBattleList() = default;

uint32_t CSeaBattleList::GetShipSpeed(uint32_t shipIndex) {
    const CShip* ship = g_Fleet.GetShip(shipIndex);
    if (!ship || ship->m_capacity == 0 || ship->m_maxHull == 0)
        return 1;
    const int64_t hullFactor =
        std::clamp<int64_t>(int64_t{ship->m_hull} * 179 / ship->m_maxHull + 113, 166, 256);
    // A load past 6.7 times the capacity would make the factor negative: such a ship stands.
    const int64_t loadFactor =
        std::max<int64_t>(4096 - int64_t{ship->m_cargoLoad} * 614 / ship->m_capacity, 0);
    const int64_t base = g_ShipClassSpeed[ship->Class()];
    int64_t speed = hullFactor * ((loadFactor * base) >> 12) >> 10;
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
            --list[i].countdown;
            ++i;
        }
    }
}

void CSeaBattleList::PostTimeStep() {}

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

int CSeaBattleList::CreateBattle() {
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (m_battles[slot])
            continue;
        m_battles[slot] = std::make_unique<CSeaBattle>(static_cast<uint8_t>(slot));
        m_battleCount = std::max(m_battleCount, static_cast<uint8_t>(slot + 1));
        return slot;
    }
    return -1;
}

void CSeaBattleList::StartBattle(int, uint16_t, uint16_t, uint8_t, uint8_t) {}
CSeaBattle* CSeaBattleList::GetBattle(uint32_t slot) const {
    return slot < static_cast<uint32_t>(kSlotCount) ? m_battles[slot].get() : nullptr;
}
void CSeaBattleList::StepBattles(uint16_t) {}
void CSeaBattleList::EndIfRequested(uint8_t) {}
void CSeaBattleList::RequestSlowSpeed(bool) {}
void CSeaBattleList::RequestNormalSpeed(bool) {}
void CSeaBattleList::SetEncounter(uint32_t shipA, uint32_t shipB, uint8_t countdown) {
    // Callers pass fleet ship indexes; the loader checks a saved one before it comes here.
    if (shipA >= m_encounters.size())
        m_encounters.resize((shipA / kListStep + 1) * kListStep);
    std::vector<Encounter>& list = m_encounters[shipA];
    for (Encounter& e : list) {
        if (e.other == shipB) {
            e.countdown = countdown;
            return;
        }
    }
    if (list.size() == list.capacity())
        list.reserve(list.size() + kEntryStep);
    list.push_back({shipB, countdown});
}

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
    for (uint16_t shipA : g_Fleet.ShipChain(a->m_firstMember, &CShip::m_nextInList)) {
        for (uint16_t shipB : g_Fleet.ShipChain(b->m_firstMember, &CShip::m_nextInList)) {
            SetEncounter(shipA, shipB, kMetCountdown);
            SetEncounter(shipB, shipA, kMetCountdown);
        }
    }
}
void CSeaBattleList::GetPirateName(std::string& out, uint16_t) { out = "Unknown pirate"; }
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
bool CSeaBattleList::Load(ByteReader&, uint32_t, std::string*) { return false; }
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
        for (const Encounter& e : list) {
            out.U32(e.other);
            out.U8(e.countdown);
            out.Zeros(3);
        }
    }
}
