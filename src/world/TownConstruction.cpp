// The builders' day: the town's bricklayers work through the six construction slots.
#include <algorithm>

#include "common/Views.h"
#include "world/BuildingTypes.h"
#include "world/Kontor.h"
#include "world/MessageList.h"
#include "world/Town.h"
#include "world/World.h"

namespace {
constexpr int32_t kMaxShare = 5;         // work one slot takes a day at most
constexpr int32_t kHelpersPerSlot = 4;   // spare bricklayers one slot takes
constexpr int32_t kResultPerSlot = 5;    // bricklayers wanted per slot worked on
constexpr uint32_t kPavingDone = 65536;  // a paving job counts its slot value up to here
constexpr uint8_t kCellInsideWall = 0x80;
constexpr uint8_t kWellType = 31;

// The shown town's view follows the work on a lot; the upper house levels and wells show none.
void ShowProgress(const CTown& town, const TownLot& lot) {
    ILightningView* view = Views().townView;
    if (!view->Exists() || view->ShownTown() != town.m_index || lot.type >= 39)
        return;
    const int type = lot.type;
    const bool upperHouse = type >= 21 && type <= 29 && (type - 21) % 3 != 0;
    if (upperHouse || type == kWellType)
        return;
    const int total = g_BuildingTypes[type].time;
    view->SetTileOverlay(lot.row, lot.column, total - lot.remaining, total, 0);
}
}  // namespace

int32_t CTown::AdvanceConstruction(int32_t w) {
    // The used slots move to the front, keeping their order.
    int used = 0;
    for (int i = 0; i < kConstructionSlots; ++i)
        if (m_constructionSlots[i] != kNone16)
            m_constructionSlots[used++] = m_constructionSlots[i];
    for (int i = used; i < kConstructionSlots; ++i)
        m_constructionSlots[i] = kNone16;
    if (used == 0)
        return 0;

    const bool siege = (m_stateFlags & TSF_SIEGE) != 0;
    const uint16_t capacity = GetLotCapacity();
    int32_t result = 0;
    for (int i = 0; i < used && w > 0; ++i) {
        uint16_t& slot = m_constructionSlots[i];
        const int32_t slotsLeft = used - i;
        int32_t c = 1;
        if (w > slotsLeft)
            c = std::min(w - slotsLeft + 1, kMaxShare);

        if (slot >= capacity) {
            // A paving job.
            if (c == 0)
                continue;
            result += kResultPerSlot;
            w -= c;
            if (static_cast<uint32_t>(slot) + static_cast<uint32_t>(c) >= kPavingDone)
                slot = kNone16;
            else
                slot = static_cast<uint16_t>(slot + c);
            continue;
        }

        TownLot& lot = m_lots[slot];
        // Under siege only the work inside the wall goes on.
        if (siege &&
            !(m_lotMap.InGrid(lot.row, lot.column) && (m_lotMap.Cell(lot.row, lot.column) & kCellInsideWall)))
            c = 0;
        if (c == 0)
            continue;
        result += kResultPerSlot;
        if (c < lot.remaining) {
            lot.remaining = static_cast<uint8_t>(lot.remaining - c);
            w -= c;
            ShowProgress(*this, lot);
            continue;
        }
        w -= lot.remaining;
        lot.remaining = 0;
        ShowProgress(*this, lot);
        const uint16_t lotIndex = slot;
        slot = kNone16;
        ReportFinishedBuilding(lotIndex);
    }
    return result;
}

void CTown::ReportFinishedBuilding(uint16_t lotIndex) {
    const TownLot& lot = m_lots[lotIndex];
    if (lot.owner >= g_World.GetTraderCount())
        return;
    if (CKontor* kontor = g_World.FindKontor(lot.owner, m_index, false))
        kontor->RecountBuildings();
    CMessage letter;
    letter.m_kind = kLetterBuildingReady;
    letter.m_subKind = m_index;
    letter.SetPayloadU16(0, lot.type);
    letter.SetPayloadU16(2, lotIndex);
    g_Letters.Post(lot.owner, letter);
}

int32_t CTown::GetConstructionDaysLeft(uint16_t lotIndex) const {
    if (lotIndex >= GetLotCapacity() || m_lots[lotIndex].remaining == 0)
        return 0;
    const int32_t b = m_lots[lotIndex].remaining;
    int32_t active = 0;
    for (uint16_t slot : m_constructionSlots)
        if (slot != kNone16)
            ++active;
    // One bricklayer per active slot works it; the others help, four to each slot in turn.
    int32_t spare = m_businesses[WF_BRICKLAYERS].m_workers - active;
    if (spare <= 0)
        return b;
    for (uint16_t slot : m_constructionSlots) {
        if (slot == lotIndex)
            break;
        if (slot != kNone16)
            spare -= kHelpersPerSlot;
    }
    if (spare > 3)
        return (b + 4) / 5;
    if (spare >= 1)
        return (b + spare) / (spare + 1);
    return b;
}
