// The town's lot part: the lot table and its lists, construction slots, counters of public
// buildings, the church record and the lot map, with its save section.
#include "common/ByteIO.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/Random.h"
#include "common/SaveVersions.h"
#include "common/SessionLink.h"
#include "world/BuildingTypes.h"
#include "world/Town.h"
#include "world/WorldChains.h"

namespace {

// Ends the lot lists and marks an empty construction slot. The lot count is a 16-bit number, so
// the highest index is 65534 and this value can't name a lot.
constexpr uint16_t kNoLot = 0xFFFF;
constexpr uint8_t kTownOwner = 255;
constexpr int kFirstGateType = 37;
constexpr int kLastGateType = 38;
constexpr int kWellType = 31;

// Cells of town 13 on which old saves could hold a well; such a well moves to (44, 91).
constexpr uint8_t kTown13WellCells[24][2] = {{42, 89}, {43, 90}, {43, 91}, {44, 92}, {44, 93}, {45, 94},
                                             {42, 90}, {42, 91}, {43, 92}, {43, 93}, {44, 94}, {44, 95},
                                             {41, 91}, {42, 92}, {42, 93}, {43, 94}, {43, 95}, {44, 96},
                                             {41, 92}, {41, 93}, {42, 94}, {42, 95}, {43, 96}, {43, 97}};

}  // namespace

// Puts the lot part into its empty state; ResetLots calls it before loading a map. Several
// counters start at 1 instead of 0, and the save layout gives the production counts, the wall size
// and the tenth word the same starting values for sections that lack them.
void CTown::ClearLots() {
    m_lots.clear();
    // Clearing alone keeps the vector's memory; this asks for it to be given back.
    m_lots.shrink_to_fit();
    m_lotFreeHead = 0;
    m_productionList = m_publicList = m_fireList = m_wallList = kNoLot;
    for (uint16_t& s : m_constructionSlots)
        s = kNoLot;
    m_firstKontor = kNone16;
    m_pendingWallList = kNoLot;
    m_houseBalance = 0;
    for (uint16_t& o : m_townOccupants)
        o = 0;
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

uint32_t CTown::GetLotsSaveSize() const { return fields::SizeOf(LotsLayout(), kSaveVersion, this); }

namespace {
using fields::Member;
using fields::Wire;

// The order here is the byte order of a stored lot. The widths add up to 1+1+1+1+2+1+1 = 8, which
// kLotSize must match, because the fit test and the size hook both count with it.
constexpr fields::Field<TownLot> kLotLayout[] = {
    Member<&TownLot::row>(Wire::U8),         Member<&TownLot::column>(Wire::U8),
    Member<&TownLot::owner>(Wire::U8),       Member<&TownLot::type>(Wire::U8),
    Member<&TownLot::next>(Wire::U16),       Member<&TownLot::remaining>(Wire::U8),
    Member<&TownLot::orientation>(Wire::U8),
};
constexpr uint32_t kLotSize = 8;

// The lot count leads the block; the table is made only when its records fit into what is left.
void WriteLotCount(const CTown& t, ByteWriter& out, uint32_t) { out.U16(t.GetLotCapacity()); }
void ReadLotCount(CTown& t, ByteReader& in, uint32_t) {
    const uint16_t capacity = in.U16();
    // Emptying the table first means a count that doesn't fit leaves no lots, so ReadLots then has
    // nothing to loop over.
    t.m_lots.clear();
    if (in.NeedRecords(capacity, kLotSize))
        t.m_lots.assign(capacity, TownLot{});
}
uint32_t LotCountSize(const CTown*, uint32_t) { return 2; }
constexpr fields::Hooks<CTown> kLotCount = {&WriteLotCount, &ReadLotCount, &LotCountSize};

// Writes bare records with no count. The count stands at the head of the block, and ReadLots fills
// the table that ReadLotCount has already sized from it.
void WriteLots(const CTown& t, ByteWriter& out, uint32_t v) {
    for (const TownLot& lot : t.m_lots)
        fields::Write(TownLot::SaveLayout(), lot, out, v);
}
void ReadLots(CTown& t, ByteReader& in, uint32_t v) {
    for (TownLot& lot : t.m_lots)
        fields::Read(TownLot::SaveLayout(), lot, in, v);
}
uint32_t LotsSize(const CTown* t, uint32_t) {
    // Without a town there are no lots to measure, so the size is 0; with 100 lots it is 800
    // bytes.
    return t ? kLotSize * static_cast<uint32_t>(t->m_lots.size()) : 0;
}
constexpr fields::Hooks<CTown> kLots = {&WriteLots, &ReadLots, &LotsSize};

void ResetChurch(CTown& t, uint32_t) { t.m_church.Reset(); }

// The lot map reads into a map of its own and fails the block when its image is bad.
void WriteLotMap(const CTown& t, ByteWriter& out, uint32_t v) {
    fields::Write(CTownLotMap::SaveLayout(), t.m_lotMap, out, v);
}
void ReadLotMap(CTown& t, ByteReader& in, uint32_t v) {
    if (!t.m_lotMap.Load(in, static_cast<int32_t>(v)))
        in.Fail();
}
uint32_t LotMapSize(const CTown* t, uint32_t v) {
    return fields::SizeOf(CTownLotMap::SaveLayout(), v, t ? &t->m_lotMap : nullptr);
}
constexpr fields::Hooks<CTown> kLotMap = {&WriteLotMap, &ReadLotMap, &LotMapSize};
void ClearLotMap(CTown& t, uint32_t) { t.m_lotMap.Clear(); }

// Free records carry no cell. The free list is walked at most once round the table.
void FreeLotsHaveNoCell(CTown& t, uint32_t) {
    // Runs after both the table and the free head have been read, since the chain is followed
    // through the lots themselves.
    for (uint16_t free : LotChain(t, t.m_lotFreeHead))
        t.m_lots[free].row = t.m_lots[free].column = 255;
}

// Building types of old numbering.
void RenumberOldLotTypes(CTown& t, uint32_t v) {
    for (TownLot& lot : t.m_lots) {
        // Type 255 stays as it is; the last branch would otherwise turn it into 252.
        if (lot.type == 255)
            continue;
        // This shift must come before the regrouping below, which expects the shifted numbers: an
        // old 30 becomes 26 here and 24 there.
        if (v < kSaveVersionBusiness26 && lot.type >= 21 && lot.type <= 42)
            lot.type = static_cast<uint8_t>(lot.type - 4);
        // Four old types fold into three-step groups: 21 to 24 give 21, 25 to 28 give 24, and 29
        // to 32 give 27. From 33 on the numbers close up by 3, so 34 becomes the well type 31, and
        // 40 and 41 become the gates 37 and 38.
        if (lot.type >= 21 && lot.type <= 32)
            lot.type = static_cast<uint8_t>((lot.type - 21) / 4 * 3 + 21);
        else if (lot.type >= 33)
            lot.type = static_cast<uint8_t>(lot.type - 3);
    }
}

// Town 13: a well standing where the map has no room for one moves to its proper cell.
void MoveTown13Well(CTown& t, uint32_t) {
    // This step has no version limit and runs on each load. The target cell (44, 91) isn't in the
    // table, so a well already moved stays put the next time.
    if (t.m_index != 13)
        return;
    bool moved = false;
    for (TownLot& lot : t.m_lots) {
        if (lot.type != kWellType)
            continue;
        for (const auto& cell : kTown13WellCells) {
            if (lot.row == cell[0] && lot.column == cell[1]) {
                lot.row = 44;
                lot.column = 91;
                moved = true;
                break;
            }
        }
    }
    // One moved well resets all the listed cells that lie in the grid, not just the one it left.
    if (moved) {
        for (const auto& cell : kTown13WellCells)
            if (t.m_lotMap.InGrid(cell[0], cell[1]))
                t.m_lotMap.Cell(cell[0], cell[1]) = 139;
    }
}

// Sections before gates opened their inner sites: open them for every gate now.
void OpenOldGateSites(CTown& t, uint32_t) {
    // Gate types are tested in the new numbering, so this step has to follow RenumberOldLotTypes,
    // and it needs the lot map already read or cleared.
    for (uint16_t i : LotChain(t, t.m_wallList)) {
        const TownLot& lot = t.m_lots[i];
        if (lot.type >= kFirstGateType && lot.type <= kLastGateType)
            t.m_lotMap.OpenGateSites(lot.row, lot.column, lot.type);
    }
}

// Entries run from top to bottom, so their order is both the byte order of the section and the
// order of the fixups. The count must precede the lots, and the fixups at the end need the lots
// and the map in place. Paired Since and Until entries on one version, as for the church, make
// either the read or the reset happen.
constexpr fields::Field<CTown> kLotsLayout[] = {
    fields::Custom(kLotCount),
    Member<&CTown::m_lotFreeHead>(Wire::U16),
    Member<&CTown::m_productionList>(Wire::U16),
    Member<&CTown::m_publicList>(Wire::U16),
    Member<&CTown::m_fireList>(Wire::U16).Since(kSaveVersionFireList).Default(kNoLot),
    Member<&CTown::m_wallList>(Wire::U16),
    Member<&CTown::m_firstKontor>(Wire::U16),
    Member<&CTown::m_hospitals>(Wire::U8),
    Member<&CTown::m_wells>(Wire::U8),
    Member<&CTown::m_towers>(Wire::U8),
    Member<&CTown::m_spareCounter>(Wire::U8),
    Member<&CTown::m_pendingWallList>(Wire::U16).Since(kSaveVersionWallPending).Default(kNoLot),
    Member<&CTown::m_houseBalance>(Wire::I16).Since(kSaveVersionWallPending).Default(0),
    Member<&CTown::m_productionInside>(Wire::U16).Since(kSaveVersionProductionCounts).Default(1),
    Member<&CTown::m_productionTotal>(Wire::U16).Since(kSaveVersionProductionCounts).Default(1),
    Member<&CTown::m_wallSize>(Wire::U16).Since(kSaveVersionProductionCounts).Default(1),
    Member<&CTown::m_tenthWord>(Wire::U16).Since(kSaveVersionProductionCounts).Default(10),
    Member<&CTown::m_pavedStreetCells>(Wire::U16).Since(kSaveVersionStreetCells).Default(0),
    Member<&CTown::m_streetCells>(Wire::U16).Since(kSaveVersionStreetCells).Default(1),
    Member<&CTown::m_townOccupants>(Wire::U16).Since(kSaveVersionAccounts).Default(0),
    fields::Nested<&CTown::m_church, &CChurchProject::SaveLayout>().Since(kSaveVersionChurch),
    fields::Fixup<CTown>(&ResetChurch).Until(kSaveVersionChurch),
    fields::Custom(kLots),
    Member<&CTown::m_constructionSlots>(Wire::U16),
    fields::Custom(kLotMap).Since(kSaveVersionLotMap),
    fields::Fixup<CTown>(&ClearLotMap).Until(kSaveVersionLotMap),
    fields::Fixup<CTown>(&FreeLotsHaveNoCell),
    fields::Fixup<CTown>(&RenumberOldLotTypes).Until(kSaveVersionLotTypes),
    fields::Fixup<CTown>(&MoveTown13Well),
    fields::Fixup<CTown>(&OpenOldGateSites).Until(kSaveVersionGateSites),
};
}  // namespace

fields::Layout<CTown> CTown::LotsLayout() { return kLotsLayout; }
fields::Layout<TownLot> TownLot::SaveLayout() { return kLotLayout; }

void CTown::ResetLots(uint8_t townIndex) {
    // Clearing also wipes the lot map, so it has to come before the map is loaded.
    ClearLots();
    m_lotMap.LoadFromFile(townIndex);
}

// Looks for a site and either starts the building at once or posts an order for it. Returns 0 when
// the town can't build now, 55 when neither orientation finds a site, 1 when an order was posted,
// and StartBuilding's own result when now is set.
int CTown::BuildByTown(int type, bool now) {
    if (type < 0 || type >= BT_COUNT)
        return 0;
    bool slotFree = false;
    for (uint16_t s : m_constructionSlots)
        slotFree = slotFree || s == kNoLot;
    // The costs are scaled to stock units, so 50 tiles need a stock of 100000. This only tests the
    // stock; nothing is taken from it here.
    const BuildingType& bt = g_BuildingTypes[type];
    if (!slotFree || m_goods.m_stock[GOOD_TILES] < bt.tiles * 2000 ||
        m_goods.m_stock[GOOD_TIMBER] < bt.timber * 2000 ||
        m_goods.m_stock[GOOD_IRON_GOODS] < bt.ironGoods * 200 || m_goods.m_stock[GOOD_HEMP] < bt.hemp * 2000)
        return 0;
    // Orders run through the command queue only from the machine that draws for the world.
    if (!now && CurrentSession().m_role != 0)
        return 0;
    const TownPoint start = m_lotMap.m_points[type <= BT_LAST_PRODUCTION ? 0 : 3];
    int row = start.row, column = start.column;
    // Each draw shifts the start by -16 to 15 cells. Building at once draws nothing, so the
    // world's setup leaves this random sequence alone.
    if (!now) {
        row += (g_SimRandom.Next() & 31) - 16;
        column += (g_SimRandom.Next() & 31) - 16;
    }
    // The low two bits of the free head vary the start: 8 moves it one row, 9 one column, while 10
    // and 11 leave it.
    if ((m_lotFreeHead & 3) == 0)
        ++row;
    else if ((m_lotFreeHead & 3) == 1)
        ++column;
    // The house balance picks which orientation is tried first; the other one is the fallback.
    int orientation = m_houseBalance <= 0 ? 32 : 224;
    const bool inside = (m_stateFlags & TSF_SIEGE) != 0;
    // The search works on copies, so the second try can begin again from the same start.
    int r = row, c = column;
    if (!m_lotMap.FindBuildSite(r, c, type, orientation, inside)) {
        orientation = orientation == 32 ? 224 : 32;
        r = row;
        c = column;
        if (!m_lotMap.FindBuildSite(r, c, type, orientation, inside))
            return 55;
    }
    if (now)
        return StartBuilding(kTownOwner, r, c, type, orientation);
    // More than 44 of the queue's 52 places taken: the order waits.
    if (SessionEvents().FreeCommandSlots() < 8)
        return 0;
    GameCommand cmd;
    cmd.type = CMD_BUILD_BUILDING;
    // Packs owner, town, row and column into one byte each, lowest first: town 13, row 44, column
    // 91 gives 0x5B2C0DFF. The unsigned casts keep a column above 127 out of a sign bit.
    cmd.p1 = kTownOwner | (static_cast<uint32_t>(m_index) << 8) | (static_cast<uint32_t>(r) << 16) |
             (static_cast<uint32_t>(c) << 24);
    cmd.p2 = static_cast<uint32_t>(type) | (static_cast<uint32_t>(orientation) << 8);
    SessionEvents().PostFromSimulation(cmd);
    // Here 1 means only that the order is queued, not that building has begun.
    return 1;
}

void CTown::FinishAllConstructions() {
    const uint16_t capacity = GetLotCapacity();
    for (uint16_t& slot : m_constructionSlots) {
        if (slot == kNoLot)
            continue;
        const uint16_t lotIndex = slot;
        // The slot is freed before the report, so code called from there already sees it as empty;
        // the index was copied because slot is a reference.
        slot = kNoLot;
        if (lotIndex >= capacity)
            continue;  // a paving job
        // This reference stays in use after the report, so the lot table must not be resized
        // during it.
        TownLot& lot = m_lots[lotIndex];
        lot.remaining = 0;
        ReportFinishedBuilding(lotIndex);
        if (IsHouseType(lot.type))
            RecountPublicBuildings();
    }
}
