#include "battle/TownSiege.h"

#include <algorithm>

#include "common/ByteIO.h"
#include "common/Views.h"
#include "world/Town.h"
#include "world/World.h"
#include "world/WorldChains.h"

CTownSiege g_TownSieges[kTownCount];

namespace {
// Each controller knows its town from its position in the array from the start.
[[maybe_unused]] const bool kSiegeTownsNumbered = [] {
    for (int t = 0; t < kTownCount; ++t)
        g_TownSieges[t].m_town = static_cast<uint8_t>(t);
    return true;
}();
}  // namespace

void InitTownSieges() {
    for (int t = 0; t < kTownCount; ++t)
        g_TownSieges[t].InitElement(static_cast<uint8_t>(t));
}

void CTownSiege::InitElement(uint8_t town) {
    m_town = town;
    m_towerList.clear();
    Reset();
}

void CTownSiege::Reset() {
    const uint8_t town = m_town;
    *this = CTownSiege();
    m_town = town;
    Views().townSiege->Reset(town);
}

bool CTownSiege::IsActive() const {
    if (m_withdrawalCountdown > 0)
        return m_withdrawalCountdown > m_withdrawalHalf;
    return AttackerUnits(kSwordsmen) > 0;
}

bool CTownSiege::IsRunning() const { return m_withdrawalCountdown > 0 || AttackerUnits(kSwordsmen) > 0; }

SiegePhase CTownSiege::GetPhase() const {
    if (m_marchCountdown > 0)
        return SiegePhase::March;
    if (m_occupationCountdown > 0)
        return SiegePhase::Occupation;
    if (m_withdrawalCountdown > 0)
        return SiegePhase::Withdrawal;
    return AttackerUnits(kSwordsmen) > 0 ? SiegePhase::Battle : SiegePhase::Idle;
}

bool CTownSiege::ComputePlunder(uint32_t& amount, uint32_t& offices) {
    const CTown& town = g_Towns[m_town];
    const uint32_t today = g_World.GetTick() / 256;
    const int64_t days = std::min<int64_t>(static_cast<int64_t>(today) - m_lastPlunderDay, 200);
    const int64_t a = std::max<int64_t>(days, 0);
    const int64_t wealth = int64_t{town.m_citizens[CITIZENS_POOR]} + 4 * int64_t{town.m_citizens[CITIZENS_RICH]} + 2 * int64_t{town.m_citizens[CITIZENS_WEALTHY]};
    const int64_t value = (a * ((a * wealth * 8 + 100) / 200) + 100) / 200;
    amount = static_cast<uint32_t>(std::clamp<int64_t>(value, 0, 0x7FFFFFFF));
    if (amount == 0)
        return false;
    offices = 0;
    for ([[maybe_unused]] uint16_t k : TownKontors(town))
        ++offices;
    m_lastPlunderDay = today;
    return true;
}

void CTownSiege::Start(uint8_t, uint8_t, uint8_t) {}
void CTownSiege::Tick() {}
void CTownSiege::ChooseTargetTower() {}
void CTownSiege::BuildTowerList(uint32_t) {}
SiegeCell CTownSiege::LotCell(uint32_t) const { return {}; }
uint32_t CTownSiege::CountIntactTowers() const { return 0; }
bool CTownSiege::IsTowerIntact(uint16_t) const { return false; }
void CTownSiege::HashInto(ByteWriter& out) const {
    Save(out);
    out.U8(m_targetTower);
    out.U8(m_stormed);
    for (const SiegeCell& cell : {m_gateCell, m_gateInnerCell, m_gateFronts[0], m_gateFronts[1]}) {
        out.U16(cell.x);
        out.U16(cell.y);
    }
    for (uint16_t lot : m_gateLots)
        out.U16(lot);
    out.U32(static_cast<uint32_t>(m_towerList.size()));
    for (const SiegeTower& tower : m_towerList) {
        out.U8(tower.index);
        out.U16(tower.lot);
    }
}
bool CTownSiege::RebuildFromTown(std::string*) { return true; }
