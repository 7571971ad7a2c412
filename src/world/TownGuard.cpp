// The town guard: units of the four hand-weapon kinds, five soldiers each (the soldiers'
// business counts them as its workers), limited by the stage of the town wall.
#include <algorithm>

#include "world/Business.h"
#include "world/Town.h"
#include "world/WorldChains.h"

namespace {
constexpr int32_t kSoldiersPerUnit = 5;
constexpr int32_t kWeaponsPerUnit = 50;
constexpr int32_t kCitizensPerUnit = 20;
// Twenty citizens against fifteen beggars leaves five, the soldiers of one unit, so losing or
// adding a unit normally changes the town's total by just its soldiers.
constexpr int32_t kBeggarsPerSiegeUnit = 15;
constexpr int32_t kUnitsPerKind = 10;  // shifted left by the wall stage
constexpr uint8_t kStageOwnerSecond = 254;
}  // namespace

// Turns 20 beggars into poor citizens and 50 weapons into a recruited unit. All conditions are
// tested before the first change, so a refused hiring costs nothing. The citizens only change
// class, which leaves their sum as it was.
void CTown::HireGuardUnit(int kind) {
    if (kind < 0 || kind >= kGuardKinds)
        return;
    // Standing and recruited units share the limit of their kind: 10, 20 or 40 for wall stages 0,
    // 1 and 2.
    if (m_guardStanding[kind] + m_guardRecruited[kind] >= (kUnitsPerKind << GetWallStage()))
        return;
    int32_t& beggars = m_citizens[CITIZENS_BEGGARS];
    int32_t& weapons = m_goods.m_stock[GOOD_SWORD + kind];
    if (beggars < kCitizensPerUnit || weapons < kWeaponsPerUnit || m_guardRecruited[kind] == 0xFF)
        return;
    weapons -= kWeaponsPerUnit;
    CBusiness& guard = m_businesses[WF_SOLDIERS];
    guard.m_workers = static_cast<uint16_t>(std::min(guard.m_workers + kSoldiersPerUnit, 0xFFFF));
    beggars -= kCitizensPerUnit;
    m_citizens[CITIZENS_POOR] += kCitizensPerUnit;
    ++m_guardRecruited[kind];
}

void CTown::DismissGuardUnit(int kind) {
    if (kind < 0 || kind >= kGuardKinds)
        return;
    CBusiness& guard = m_businesses[WF_SOLDIERS];
    // At least five workers must be left, or the unsigned count would wrap when the unit is
    // subtracted below.
    if (guard.m_workers <= 4)
        return;
    // Recruits go first; a standing unit is dismissed only when its kind has no recruits.
    if (m_guardRecruited[kind] > 0)
        --m_guardRecruited[kind];
    else if (m_guardStanding[kind] > 0)
        --m_guardStanding[kind];
    else
        return;
    // Twenty citizens become beggars.
    m_citizens[CITIZENS_BEGGARS] += TakeCitizensForGuard();
    guard.m_workers = static_cast<uint16_t>(guard.m_workers - kSoldiersPerUnit);
    RecountPopulation();
}

// Returns how many were really taken, which can be fewer than 20, so that DismissGuardUnit adds no
// more beggars than the other classes lost.
int32_t CTown::TakeCitizensForGuard() {
    // From the poor, the wealthy, then the rich; each class keeps one.
    int32_t left = kCitizensPerUnit;
    for (int c : {CITIZENS_POOR, CITIZENS_WEALTHY, CITIZENS_RICH}) {
        // An empty class gives -1 here, clamped to 0. With 13 poor and 30 wealthy, 12 come from
        // the poor, 8 from the wealthy and none from the rich.
        const int32_t take = std::clamp(m_citizens[c] - 1, 0, left);
        m_citizens[c] -= take;
        left -= take;
    }
    return kCitizensPerUnit - left;
}

// Takes standing units only; recruits are left alone.
void CTown::LoseGuardUnit(int kind) {
    if (kind < 0 || kind >= kGuardKinds || m_guardStanding[kind] == 0)
        return;
    --m_guardStanding[kind];
    CBusiness& guard = m_businesses[WF_SOLDIERS];
    guard.m_workers = static_cast<uint16_t>(std::max(guard.m_workers - kSoldiersPerUnit, 0));
    // The beggars gain 15 and the other classes lose 20: five fewer in the town.
    m_citizens[CITIZENS_BEGGARS] += kBeggarsPerSiegeUnit;
    TakeCitizensForGuard();
    RecountPopulation();
}

// The reverse of LoseGuardUnit: the poor gain 20 and the beggars lose up to 15. It needs no
// weapons and ignores the wall limit; only the counter's top of 255 stops it.
void CTown::AddGuardUnit(int kind) {
    if (kind < 0 || kind >= kGuardKinds || m_guardStanding[kind] == 0xFF)
        return;
    m_citizens[CITIZENS_POOR] += kCitizensPerUnit;
    int32_t& beggars = m_citizens[CITIZENS_BEGGARS];
    beggars = beggars < kBeggarsPerSiegeUnit ? 0 : beggars - kBeggarsPerSiegeUnit;
    RecountPopulation();
    ++m_guardStanding[kind];
    CBusiness& guard = m_businesses[WF_SOLDIERS];
    guard.m_workers = static_cast<uint16_t>(std::min(guard.m_workers + kSoldiersPerUnit, 0xFFFF));
}

// Gives 0, 1 or 2, which HireGuardUnit uses as a shift. A valid index in m_pendingWallList means
// the lots' owners decide; otherwise the entry points on the map do.
int CTown::GetWallStage() const {
    const uint16_t capacity = GetLotCapacity();
    if (m_pendingWallList < capacity) {
        if (m_lots[m_pendingWallList].owner >= kStageOwnerSecond)
            return 0;
        for (uint16_t index : LotChain(*this, m_wallList))
            if (m_lots[index].owner == kStageOwnerSecond)
                return 1;
        return 0;
    }
    // The higher stage is tested first, so a missing entry point 2 gives stage 2 whether or not
    // entry point 1 exists.
    if (!m_lotMap.HasEntryPoint(2))
        return 2;
    if (!m_lotMap.HasEntryPoint(1))
        return 1;
    return 0;
}
