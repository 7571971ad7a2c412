// The town's lot part: the lot table and its lists, construction slots, counters of public
// buildings, the church record and the lot map, with its save section.
#include "common/ByteIO.h"
#include "world/Town.h"

namespace {

constexpr uint16_t kNoLot = 0xFFFF;
constexpr int kFirstGateType = 37;
constexpr int kLastGateType = 38;
constexpr int kWellType = 31;

// Cells of town 13 on which old saves could hold a well; such a well moves to (44, 91).
constexpr uint8_t kTown13WellCells[24][2] = {
    {42, 89}, {43, 90}, {43, 91}, {44, 92}, {44, 93}, {45, 94}, {42, 90}, {42, 91},
    {43, 92}, {43, 93}, {44, 94}, {44, 95}, {41, 91}, {42, 92}, {42, 93}, {43, 94},
    {43, 95}, {44, 96}, {41, 92}, {41, 93}, {42, 94}, {42, 95}, {43, 96}, {43, 97}};

} // namespace

void CTown::ClearLots() {
    m_lots.clear();
    m_lots.shrink_to_fit();
    m_lotFreeHead = 0;
    m_productionList = m_publicList = m_fireList = m_wallList = kNoLot;
    for (uint16_t& s : m_constructionSlots) s = kNoLot;
    m_firstKontor = kNone16;
    m_pendingWallList = kNoLot;
    m_houseBalance = 0;
    for (uint16_t& o : m_townOccupants) o = 0;
    m_towers = 0;
    m_spareCounter = 0;
    m_hospitals = 0;
    m_wells = 1;
    m_productionInside = 1;
    m_productionTotal = 1;
    m_wallSize = 1;
    m_tenthWord = 10;
    m_pavedStreetCells = 0;
    m_streetCells = 0;
    m_church.Reset();
    m_lotMap.Clear();
}

uint32_t CTown::GetLotsSaveSize() const {
    return kLotsFixedSaveSize + 8 * static_cast<uint32_t>(m_lots.size()) + m_lotMap.GetSaveSize();
}

void CTown::SaveLots(ByteWriter& w) const {
    w.U16(GetLotCapacity());
    w.U16(m_lotFreeHead);
    w.U16(m_productionList);
    w.U16(m_publicList);
    w.U16(m_fireList);
    w.U16(m_wallList);
    w.U16(m_firstKontor);
    w.U8(m_hospitals);
    w.U8(m_wells);
    w.U8(m_towers);
    w.U8(m_spareCounter);
    w.U16(m_pendingWallList);
    w.I16(m_houseBalance);
    w.U16(m_productionInside);
    w.U16(m_productionTotal);
    w.U16(m_wallSize);
    w.U16(m_tenthWord);
    w.U16(m_pavedStreetCells);
    w.U16(m_streetCells);
    for (uint16_t o : m_townOccupants) w.U16(o);
    m_church.Save(w);
    for (const TownLot& lot : m_lots) {
        w.U8(lot.row);
        w.U8(lot.column);
        w.U8(lot.owner);
        w.U8(lot.type);
        w.U16(lot.next);
        w.U8(lot.remaining);
        w.U8(lot.orientation);
    }
    for (uint16_t s : m_constructionSlots) w.U16(s);
    m_lotMap.Save(w);
}

bool CTown::LoadLots(ByteReader& r, uint32_t v) {
    const uint16_t capacity = r.U16();
    m_lotFreeHead = r.U16();
    m_productionList = r.U16();
    m_publicList = r.U16();
    m_fireList = v >= 54 ? r.U16() : kNoLot;
    m_wallList = r.U16();
    m_firstKontor = r.U16();
    m_hospitals = r.U8();
    m_wells = r.U8();
    m_towers = r.U8();
    m_spareCounter = r.U8();
    if (v >= 42) {
        m_pendingWallList = r.U16();
        m_houseBalance = r.I16();
    } else {
        m_pendingWallList = kNoLot;
        m_houseBalance = 0;
    }
    if (v >= 53) {
        m_productionInside = r.U16();
        m_productionTotal = r.U16();
        m_wallSize = r.U16();
        m_tenthWord = r.U16();
    } else {
        m_productionInside = m_productionTotal = m_wallSize = 1;
        m_tenthWord = 10;
    }
    if (v >= 44) {
        m_pavedStreetCells = r.U16();
        m_streetCells = r.U16();
    } else {
        m_pavedStreetCells = 0;
        m_streetCells = 1;
    }
    for (uint16_t& o : m_townOccupants) o = v >= 1 ? r.U16() : 0;
    if (v < 10)
        m_church.Reset();
    else if (!m_church.Load(r, v))
        return false;

    // The lot records must fit into what is left before the table is made.
    if (!r.NeedRecords(capacity, 8)) return false;
    m_lots.assign(capacity, TownLot{});
    for (TownLot& lot : m_lots) {
        lot.row = r.U8();
        lot.column = r.U8();
        lot.owner = r.U8();
        lot.type = r.U8();
        lot.next = r.U16();
        lot.remaining = r.U8();
        lot.orientation = r.U8();
    }
    for (uint16_t& s : m_constructionSlots) s = r.U16();
    if (v >= 2) {
        if (!m_lotMap.Load(r, static_cast<int32_t>(v))) return false;
    } else {
        m_lotMap.Clear();
    }
    if (!r.Ok()) return false;

    // Free records carry no cell. The free list is walked at most once round the table.
    uint16_t free = m_lotFreeHead;
    for (size_t steps = 0; free < capacity && steps < capacity; ++steps) {
        m_lots[free].row = m_lots[free].column = 255;
        free = m_lots[free].next;
    }

    // Building types of old numbering.
    for (TownLot& lot : m_lots) {
        if (lot.type == 255) continue;
        if (v < 3 && lot.type >= 21 && lot.type <= 42) lot.type = static_cast<uint8_t>(lot.type - 4);
        if (v < 40) {
            if (lot.type >= 21 && lot.type <= 32)
                lot.type = static_cast<uint8_t>((lot.type - 21) / 4 * 3 + 21);
            else if (lot.type >= 33)
                lot.type = static_cast<uint8_t>(lot.type - 3);
        }
    }

    // Town 13: a well standing where the map has no room for one moves to its proper cell.
    if (m_index == 13) {
        bool moved = false;
        for (TownLot& lot : m_lots) {
            if (lot.type != kWellType) continue;
            for (const auto& cell : kTown13WellCells) {
                if (lot.row == cell[0] && lot.column == cell[1]) {
                    lot.row = 44;
                    lot.column = 91;
                    moved = true;
                    break;
                }
            }
        }
        if (moved) {
            for (const auto& cell : kTown13WellCells)
                if (m_lotMap.InGrid(cell[0], cell[1])) m_lotMap.Cell(cell[0], cell[1]) = 139;
        }
    }

    // Sections before gates opened their inner sites: open them for every gate now.
    if (v < 86) {
        uint16_t i = m_wallList;
        for (size_t steps = 0; i < capacity && steps < capacity; ++steps) {
            const TownLot& lot = m_lots[i];
            if (lot.type >= kFirstGateType && lot.type <= kLastGateType)
                m_lotMap.OpenGateSites(lot.row, lot.column, lot.type);
            i = lot.next;
        }
    }
    return true;
}

// Recount of houses and public buildings, with the citizens spread over the houses; built
// with the town's lots and buildings.
void CTown::RecountPublicBuildings() {}
