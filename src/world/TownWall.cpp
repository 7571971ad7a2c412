// The town wall: its stages traced along the wall line, ordered as pending lots, built piece by
// piece by a payer, and completed (older gates torn down, the inside recomputed, the offices
// billed and the mayor compensated); towers on open ground and beside the gates.
#include <algorithm>
#include <climits>

#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/SessionLink.h"
#include "common/Views.h"
#include "fleet/EventQueue.h"
#include "world/BuildingTypes.h"
#include "world/Kontor.h"
#include "world/MessageList.h"
#include "world/PriceTable.h"
#include "world/Town.h"
#include "world/TownOffices.h"
#include "world/Trader.h"
#include "world/World.h"
#include "world/WorldChains.h"

namespace {
constexpr uint16_t kNoLot = 0xFFFF;
// Wall lots store their stage as this value minus the stage: 255 for stage 0, 254 for stage 1. A
// higher owner byte therefore means an older stage, which CompleteWallStage and OrderGateTowers
// rely on.
constexpr uint8_t kTownOwner = 255;
constexpr uint8_t kInsideBit = CTownLotMap::kInsideWall;
constexpr int kWallPartTileCategory = 46;
constexpr int kGateTileCategory = 47;
constexpr int kTowerTileCategory = 41;
constexpr int kGatePieces = 3;
// Materials in goods units per load or barrel, in the order of the cost record.
constexpr int32_t kMaterialUnit[4] = {2000, 2000, 200, 2000};
// A stage's office debts fall due 20 days after its completion, in records of at most this.
constexpr uint32_t kDebtDelay = 5120;
// The amount is stored in 16-bit fields of the event record, so this limit has to stay at or below
// 65535.
constexpr int64_t kMostPerDebtRecord = 50000;
constexpr int64_t kDebtPerWallPiece = 500;

bool IsGate(int type) { return type == BT_TOWN_GATE_A || type == BT_TOWN_GATE_B; }

// Null unless the view exists and shows this town. Callers change the town in either case and skip
// just the drawing.
ILightningView* ShownView(uint8_t town) {
    ILightningView* view = Views().townView;
    return view->Exists() && view->ShownTown() == town ? view : nullptr;
}

// A wall part shows one ghost tile; a gate or a tower its three pieces.
void AddGhostTiles(std::vector<GhostTile>& tiles, int row, int column, int type, int orientation) {
    if (type == BT_TOWN_WALL) {
        tiles.push_back({row, column, kWallPartTileCategory, static_cast<uint32_t>(orientation)});
        return;
    }
    const uint16_t category = g_BuildingTypes[type].category;
    // The piece number 0 to 2 goes into the lower half of the key, below the orientation; a placed
    // gate has 0xFFFF there instead.
    for (uint32_t piece = 0; piece < kGatePieces; ++piece)
        tiles.push_back({row, column, category, (static_cast<uint32_t>(orientation) << 16) | piece});
}

// The two further wall cells of a gate along the line.
void GateSideCells(const TownLot& lot, int (&rows)[2], int (&columns)[2]) {
    // The line moves two columns per row. Gate A at row 10, column 20 also covers (11, 18) and
    // (12, 16); gate B at the same place covers (9, 18) and (8, 16).
    const int side = lot.type == BT_TOWN_GATE_A ? 1 : -1;
    rows[0] = lot.row + side;
    rows[1] = lot.row + 2 * side;
    columns[0] = lot.column - 2;
    columns[1] = lot.column - 4;
}

int32_t SaturateToI32(int64_t v) {
    // Sums are kept in 64 bits and clamped here, because a plain cast of a large sum would wrap
    // and could turn a cost negative.
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

uint16_t* FirstFreeSlot(CTown& town) {
    // A slot holds the index of a lot under construction, kNoLot when free. Callers look for one
    // before they pay or change a lot, so a full table ends the order without cost.
    for (uint16_t& s : town.m_constructionSlots)
        if (s == kNoLot)
            return &s;
    return nullptr;
}

// The first and family name indexes of the mayor: a trader's own, a built-in member's from
// the council.
void MayorNames(const CTown& town, uint8_t& first, uint8_t& family) {
    const uint8_t mayor = town.m_council.m_mayor;
    // Mayor numbers between the trader count and 252 match neither case below and leave both
    // indexes at 0.
    first = family = 0;
    if (mayor < g_World.GetTraderCount()) {
        first = g_World.GetTrader(mayor)->m_firstNameIndex;
        family = g_World.GetTrader(mayor)->m_familyNameIndex;
    } else if (mayor >= 252) {
        // Council members are numbered downwards from 255: 255 reads entry 0 and 252 reads entry
        // 3.
        first = town.m_council.m_firstNames[255 - mayor];
        family = town.m_council.m_familyNames[255 - mayor];
    }
}
}  // namespace

// --- costs and ghost tiles ---

void CTown::GetWallStageCosts(BuildCostRecord& record) const {
    // The type comes in as BT_TOWN_WALL plus the stage and is set back to BT_TOWN_WALL further
    // down, so a second call with the same record would quote stage 0.
    const int stage = static_cast<int>(record.type) - BT_TOWN_WALL;
    CWaypointList path;
    m_lotMap.TraceWallPath(stage, path);
    const int32_t n = static_cast<int32_t>(path.Count());
    // Each stage is quoted with three gates, whatever its line holds.
    const BuildingType& part = g_BuildingTypes[BT_TOWN_WALL];
    const BuildingType& gate = g_BuildingTypes[BT_TOWN_GATE_A];
    // With 40 entries on the line, 2 loads of tiles a part and 6 a gate, this would come to 2 * 40
    // + 3 * 6 = 98 loads.
    record.needed[0] = part.tiles * n + kGatePieces * gate.tiles;
    record.needed[1] = part.timber * n + kGatePieces * gate.timber;
    record.needed[2] = part.ironGoods * n + kGatePieces * gate.ironGoods;
    record.needed[3] = part.hemp * n + kGatePieces * gate.hemp;
    int64_t market = 0;
    for (int i = 0; i < 4; ++i) {
        // The quote counts no stock of the payer's: the whole need is treated as bought, and
        // market prices are applied to all of it.
        record.available[i] = 0;
        record.toBuy[i] = record.needed[i];
        const float price = g_PriceTable.GetUnitPrice(m_index, kBuildMaterialGoods[i], true);
        // Prices are per goods unit, while the need is in loads or barrels: 10 loads of tiles are
        // priced as 20000 units.
        market += static_cast<int64_t>(static_cast<float>(record.needed[i] * kMaterialUnit[i]) * price);
    }
    record.marketCost = SaturateToI32(market);
    // The table's money values are multiplied by 100 to match the market cost, which is already in
    // the finer unit.
    record.money =
        SaturateToI32(int64_t{part.money} * 100 * n + int64_t{gate.money} * 100 * kGatePieces + market);
    // The build times of all pieces are added up and divided by 30, rounding down: a sum of 1000
    // gives 33.
    record.days = (part.time * n + kGatePieces * gate.time) / 30;
    record.type = BT_TOWN_WALL;
    record.trader = m_council.m_mayor;
    // These are set without any test, as this method quotes a price and charges nobody.
    record.moneySufficient = record.stockSufficient = record.slotFree = record.officeCondition = 1;

    std::vector<GhostTile> tiles;
    for (const WallPathEntry& e : path)
        AddGhostTiles(tiles, e.row, e.column, e.kind, e.orientation);
    if (ILightningView* view = ShownView(m_index))
        view->SetGhostTiles(tiles);
}

std::vector<GhostTile> CTown::ListWallSites() const {
    std::vector<GhostTile> tiles;
    for (uint16_t i : LotChain(*this, m_pendingWallList)) {
        const TownLot& lot = m_lots[i];
        if (lot.type < BT_COUNT)
            AddGhostTiles(tiles, lot.row, lot.column, lot.type, lot.orientation);
    }
    if (ILightningView* view = ShownView(m_index))
        view->SetGhostTiles(tiles);
    // The list is returned even when the town is not on view; the view is merely a second
    // receiver.
    return tiles;
}

// --- ordering and building a stage ---

void CTown::OrderWallStage(int stage) {
    // A head index below the lot capacity means lots are still pending, so one stage must be
    // started completely before the next can be ordered.
    if (m_pendingWallList < GetLotCapacity() || !m_lotMap.HasEntryPoint(stage))
        return;
    CWaypointList path;
    m_lotMap.TraceWallPath(stage, path);
    for (const WallPathEntry& e : path) {
        // The kind is tested first because it indexes the type table in the same condition. A lot
        // that cannot be added ends the loop, and the parts added so far stay pending.
        if (e.kind >= BT_COUNT ||
            AddLotAtHead(m_pendingWallList, e.row, e.column, static_cast<uint8_t>(kTownOwner - stage), e.kind,
                         e.orientation, g_BuildingTypes[e.kind].time) == kNoLot)
            break;
        // Wall-line cells carry no free-ground bit: the ground stays as it is.
        m_lotMap.OccupyFootprint(e.row, e.column, false, e.kind, 0);
    }
    // The entry point tested at the top goes back to its default value once the line has been
    // traced and its parts are pending.
    m_lotMap.m_entryPoints[stage] = TownPoint{};
}

void CTown::BuildWallParts(uint32_t payer, uint32_t gates) {
    // The range test comes before the cast to 16 bits; otherwise 65537 would be cut to 1 and
    // charged to another trader.
    if (IsUnderSiege() || payer >= g_World.GetTraderCount())
        return;
    const uint16_t trader = static_cast<uint16_t>(payer);
    CKontor* office = g_World.FindKontor(trader, m_index, false);
    if (!office)
        return;
    // The first pending lot of the kind asked for, and the link that leads to it.
    uint16_t* link = &m_pendingWallList;
    uint16_t index = kNoLot;
    for (uint16_t i : LotChain(*this, m_pendingWallList)) {
        // Both sides are yes-or-no values: gates equal to 0 matches wall parts, any other value
        // matches pending lots that are not wall parts.
        if ((m_lots[i].type == BT_TOWN_WALL) == (gates == 0)) {
            index = i;
            break;
        }
        // The link moves along with the walk, so at the break it points at the field holding the
        // index: the list head or the previous lot's next.
        link = &m_lots[i].next;
    }
    if (index == kNoLot || m_lots[index].type >= BT_COUNT)
        return;
    BuildCostRecord record;
    record.type = m_lots[index].type;
    record.trader = trader;
    // A refusal returns while the lot is still pending and nothing has been paid.
    if (!GetBuildCosts(record))
        return;
    uint16_t* slot = FirstFreeSlot(*this);
    if (!slot)
        return;
    *slot = index;
    TownLot& lot = m_lots[index];
    *link = lot.next;
    // The pending chain has just taken over the old next. Overwriting it any earlier would lose
    // the rest of the pending parts.
    lot.next = m_wallList;
    m_wallList = index;

    int32_t units[4], left[4];
    for (int i = 0; i < 4; ++i)
        units[i] = record.needed[i] * kMaterialUnit[i];
    TakeTraderMaterials(*g_World.GetTrader(trader), office, units, left);
    g_World.GetTrader(trader)->Spend(CTrader::ACC_BUILDING, record.money);
    for (int i = 0; i < 4; ++i) {
        // The part to buy leaves the town's stock, which stops at zero: 3000 units less 2 loads of
        // 2000 leaves 0, not -1000.
        int32_t& stock = m_goods.m_stock[kBuildMaterialGoods[i]];
        stock = std::max(stock - record.toBuy[i] * kMaterialUnit[i], 0);
    }

    // A wall part's key is its bare orientation; the gate branch replaces it.
    uint32_t key = lot.orientation;
    if (IsGate(lot.type)) {
        // A gate takes three cells of the line and counts as three pieces, as in
        // CountListBuildings.
        m_wallSize = static_cast<uint16_t>(m_wallSize + 3);
        int rows[2], columns[2];
        GateSideCells(lot, rows, columns);
        m_lotMap.MarkWallCells(lot.row, lot.column);
        for (int k = 0; k < 2; ++k)
            m_lotMap.MarkWallCells(rows[k], columns[k]);
        m_lotMap.OpenGateSites(lot.row, lot.column, lot.type);
        key = (static_cast<uint32_t>(lot.orientation) << 16) | 0xFFFF;
    } else {
        m_wallSize = static_cast<uint16_t>(m_wallSize + 1);
        m_lotMap.MarkWallCells(lot.row, lot.column);
    }
    if (ILightningView* view = ShownView(m_index)) {
        view->PlaceTile(lot.row, lot.column, g_BuildingTypes[lot.type].category, key, lot.owner);
        // OrderWallStage stored the full build time in the lot, so the remaining value is also the
        // total here, with 0 days done.
        view->SetTileOverlay(lot.row, lot.column, 0, lot.remaining, 0);
    }
    // The stage counts as complete when its last part is started, not when it is finished. That
    // lot's owner byte tells which stage it was.
    if (m_pendingWallList >= GetLotCapacity())
        CompleteWallStage(lot.owner);
}

// The last lot of the stage with owner byte M is under way: the gates and gate towers of the
// older stages come down (their wall parts and the port towers stay), the inside of the wall
// and the town's counters are found again, and the offices pay for the wall.
void CTown::CompleteWallStage(uint8_t stageOwner) {
    ILightningView* view = ShownView(m_index);
    m_wallSize = 0;
    uint16_t* link = &m_wallList;
    std::vector<uint16_t> removed;
    for (uint16_t i : LotChain(*this, m_wallList)) {
        TownLot& lot = m_lots[i];
        // Completing stage 1 passes 254, so lots with owner 255 are older and those with 254
        // belong to the new line.
        const bool older = lot.owner > stageOwner;
        if (older && (lot.type == BT_GATE_TOWER || IsGate(lot.type))) {
            *link = lot.next;
            // Removed lots are unlinked here but freed after the loop, so the walk does not pass
            // through a lot that has been given back.
            removed.push_back(i);
            continue;
        }
        if (lot.type >= BT_GATE_TOWER)
            m_wallSize = static_cast<uint16_t>(m_wallSize + (IsGate(lot.type) ? 3 : 1));
        // The link advances past kept lots alone; after a removal it must stay on the last kept
        // one, so that several removals in a row chain up correctly.
        link = &lot.next;
    }
    for (uint16_t i : removed) {
        TownLot& lot = m_lots[i];
        lot.next = kNoLot;
        // The footprint is found from the lot's own position, type and orientation, so it has to
        // be cleared before FreeLot.
        m_lotMap.ClearFootprint(lot.row, lot.column, lot.type, lot.orientation);
        if (view) {
            view->DemolishBuilding(lot.row, lot.column);
            if (IsGate(lot.type)) {
                int rows[2], columns[2];
                GateSideCells(lot, rows, columns);
                // A gate stands on three cells, so the two beside its own position are demolished
                // as well.
                for (int k = 0; k < 2; ++k)
                    view->DemolishBuilding(rows[k], columns[k]);
            }
        }
        // A gate or tower may be torn down while still being built. Its slot is emptied, or it
        // would go on naming a freed lot.
        for (uint16_t& slot : m_constructionSlots)
            if (slot == i)
                slot = kNoLot;
        FreeLot(i);
    }

    // This has to follow the removals, which change the map, and precede the counting, which reads
    // the inside bit of each cell.
    m_lotMap.MarkInsideWall();
    // Both counts start at 1, so the total cannot be zero: 9 buildings with 6 inside give 7 of 10.
    m_productionInside = 1;
    m_productionTotal = 1;
    m_towers = 0;
    m_wallSize = 0;
    // CountListBuildings adds to the counters and resets none, so the zeroing above has to come
    // first.
    CountListBuildings(m_productionList);
    CountListBuildings(m_wallList);
    ForEachTownKontor(*this,
                      [this](CKontor& office, uint16_t) { CountListBuildings(office.m_firstProductionLot); });
    // The wall size caps each office's share, so the bill must wait for the recount.
    ShareWallCosts();
}

// Each office whose owner is not the mayor owes the table value of its buildings, at most
// 500 a piece of wall (x 100 in money), as debts due in 20 days; the mayor gets the sum.
void CTown::ShareWallCosts() {
    const uint8_t mayor = m_council.m_mayor;
    const uint16_t traders = g_World.GetTraderCount();
    // A wall of 60 pieces caps an office's share at 30000, which is 3000000 in money after the
    // factor of 100 below.
    const int64_t cap = int64_t{m_wallSize} * kDebtPerWallPiece;
    uint8_t mayorFirst, mayorFamily;
    MayorNames(*this, mayorFirst, mayorFamily);
    int64_t total = 0;
    std::vector<std::pair<uint16_t, int64_t>> debts;
    ForEachTownKontor(*this, [&](CKontor& office, uint16_t) {
        // The mayor receives the sum and so owes nothing; owners that are not traders cannot be
        // billed.
        if (office.m_owner == mayor || office.m_owner >= traders)
            return;
        int64_t owed = 0;
        // Production buildings and houses both count, at their table value and whether finished or
        // not.
        for (uint16_t head : {office.m_firstProductionLot, office.m_firstHouseLot})
            for (uint16_t i : LotChain(*this, head))
                if (m_lots[i].type < BT_COUNT)
                    owed += g_BuildingTypes[m_lots[i].type].money;
        owed = std::min(owed, cap);
        if (owed > 0)
            debts.emplace_back(office.m_owner, owed);
    });
    // 5120 ticks for 20 days means 256 ticks a day. All records of this bill share the one due
    // time.
    const uint32_t due = g_World.GetTick() + kDebtDelay;
    for (const auto& [owner, owed] : debts) {
        total += owed;
        CTrader& trader = *g_World.GetTrader(owner);
        if (trader.IsHuman()) {
            CMessage letter;
            letter.m_kind = kLetterWallBill;
            letter.m_subKind = m_index;
            letter.m_payload[0] = trader.m_familyNameIndex;
            letter.m_payload[1] = trader.m_firstNameIndex;
            letter.m_payload[2] = mayorFamily;
            letter.m_payload[3] = mayorFirst;
            // The letter states the amount before the factor of 100, limited to 65535 because the
            // field has 16 bits.
            letter.SetPayloadU16(4, static_cast<uint16_t>(std::min<int64_t>(owed, 0xFFFF)));
            g_Letters.Post(owner, letter);
        }
        const int64_t money = SaturateToI32(owed * 100);
        trader.BookToAccount(CTrader::ACC_OTHER_EXPENSES, money);
        // The records are counted first; a full queue ends the scheduling (the rest is lost).
        const int64_t records = (money + kMostPerDebtRecord - 1) / kMostPerDebtRecord;
        // The record count is rounded up, so the last one takes the remainder: 1234 owed is 123400
        // in money, split into 50000, 50000 and 23400.
        int64_t left = money;
        for (int64_t k = 0; k < records; ++k) {
            const uint16_t part = static_cast<uint16_t>(std::min(left, kMostPerDebtRecord));
            EventRecord* r = g_EventQueue.Schedule(due, EREIGNIS_KREDITE);
            if (!r)
                break;
            r->SetU16(kLoanAmountAt, part);
            r->SetU16(kLoanToRepayAt, part);
            r->SetU8(kLoanKindAt, kLoanKindDividendDebt);
            r->SetU8(kLoanLenderAt, kLoanCitizens);
            r->SetU8(kLoanBorrowerAt, static_cast<uint8_t>(owner));
            // For this kind of debt the tick field carries the town's index, not a time.
            r->SetU32(kLoanTickAt, m_index);
            left -= part;
        }
    }
    // A mayor who is not a trader gets no compensation, though the offices' debts above stand all
    // the same.
    if (mayor >= traders || total <= 0)
        return;
    const int32_t compensation = SaturateToI32(total * 100);
    CTrader& mayorTrader = *g_World.GetTrader(mayor);
    mayorTrader.Earn(CTrader::ACC_SERVICE_PAY, compensation);
    CMessage letter;
    letter.m_kind = kLetterWallCompensation;
    letter.m_subKind = m_index;
    letter.SetPayloadU16(0, mayorTrader.m_firstNameIndex);
    letter.SetPayloadU16(2, mayorTrader.m_familyNameIndex);
    // The sum needs 32 bits and is split into two fields, upper half first: 3000000 is stored as
    // 0x002D and 0xC6C0.
    letter.SetPayloadU16(4, static_cast<uint16_t>(static_cast<uint32_t>(compensation) >> 16));
    letter.SetPayloadU16(6, static_cast<uint16_t>(compensation));
    if (mayorTrader.IsHuman()) {
        // A human mayor gets a copy of the letter, while the original goes to the chronicle
        // whoever is mayor.
        CMessage copy;
        copy.CopyFrom(letter);
        g_Letters.Post(mayor, copy);
    }
    g_Letters.Post(CMessageList::kToChronicle, letter);
}

void CTown::CountListBuildings(uint16_t firstLot) {
    for (uint16_t i : LotChain(*this, firstLot)) {
        const TownLot& lot = m_lots[i];
        const int type = lot.type;
        // Fishermen are left out of both the total and the inside count, so they do not affect the
        // ratio between the two.
        if (type <= BT_LAST_PRODUCTION && type != BT_FISHERMAN) {
            ++m_productionTotal;
            // The grid test must come first, as the cell is read by the same position.
            if (m_lotMap.InGrid(lot.row, lot.column) && (m_lotMap.Cell(lot.row, lot.column) & kInsideBit))
                ++m_productionInside;
        } else if (type == BT_WELL) {
            ++m_wells;
        } else if (type == BT_HOSPITAL) {
            ++m_hospitals;
        } else if (type == BT_PORT_TOWER) {
            ++m_towers;
        } else if (type == BT_GATE_TOWER) {
            ++m_towers;
            ++m_wallSize;
        } else if (type == BT_TOWN_WALL) {
            ++m_wallSize;
        } else if (type >= BT_TOWN_GATE_A && type < BT_COUNT) {
            m_wallSize = static_cast<uint16_t>(m_wallSize + 3);
        }
    }
}

// --- towers ---

void CTown::BuildTower(uint8_t payer, int row, int column) {
    if (!m_lotMap.InGrid(row, column))
        return;
    uint16_t* slot = FirstFreeSlot(*this);
    if (!slot)
        return;
    const uint8_t cell = m_lotMap.Cell(row, column);
    constexpr uint8_t kFreeClass2 = 36;
    constexpr uint8_t kBuiltWall = 5;
    uint16_t index = kNoLot;
    // Both bits of 36 (32 and 4) must be set: 37 passes, 5 does not. Such ground gets a new port
    // tower.
    if ((cell & kFreeClass2) == kFreeClass2) {
        index = AddLotAtHead(m_wallList, row, column, kTownOwner, BT_PORT_TOWER, 0, 0);
        if (index == kNoLot)
            return;
        // The top two bits of the cell are ignored, so 5, 69, 133 and 197 all count as built wall.
        // Such a cell has its wall part turned into a gate tower.
        m_lotMap.MarkTowerCells(row, column);
    } else if ((cell & 63) == kBuiltWall) {
        for (uint16_t i : LotChain(*this, m_wallList))
            if (m_lots[i].row == row && m_lots[i].column == column && m_lots[i].type == BT_TOWN_WALL) {
                index = i;
                break;
            }
        if (index == kNoLot)
            return;
        // The lot is changed in place and keeps its owner byte, so the tower still belongs to its
        // stage and comes down with it in CompleteWallStage. The costs below are read after this
        // and are the tower's.
        m_lots[index].type = BT_GATE_TOWER;
    } else {
        return;
    }
    TownLot& lot = m_lots[index];
    const BuildingType& bt = g_BuildingTypes[lot.type];
    const int32_t units[4] = {bt.tiles * kMaterialUnit[0], bt.timber * kMaterialUnit[1],
                              bt.ironGoods * kMaterialUnit[2], bt.hemp * kMaterialUnit[3]};
    // A trader brings what its ships and office hold and buys the rest here; the town, or a
    // built-in mayor, builds from the town's stock at no charge.
    int32_t fromTown[4] = {units[0], units[1], units[2], units[3]};
    if (payer < g_World.GetTraderCount()) {
        CTrader& trader = *g_World.GetTrader(payer);
        TakeTraderMaterials(trader, g_World.FindKontor(payer, m_index, false), units, fromTown);
        // A trader pays the building's table value times 100, plus the purchase cost of each
        // material still lacking.
        int64_t money = int64_t{bt.money} * 100;
        for (int i = 0; i < 4; ++i)
            if (fromTown[i] > 0)
                money += g_PriceTable.GetPurchaseCost(kBuildMaterialGoods[i], m_index, fromTown[i]);
        trader.Spend(CTrader::ACC_BUILDING, money);
    }
    for (int i = 0; i < 4; ++i) {
        int32_t& stock = m_goods.m_stock[kBuildMaterialGoods[i]];
        stock = std::max(stock - fromTown[i], 0);
    }
    // The build time is set here for both cases, since a new port tower was added with 0 days.
    lot.remaining = bt.time;
    *slot = index;
    // The sum is capped at 255, because the counter is a byte and would otherwise wrap to 0.
    m_towers = static_cast<uint8_t>(std::min(m_towers + 1, 255));
    if (ILightningView* view = ShownView(m_index)) {
        view->PlaceTile(row, column, kTowerTileCategory, lot.orientation, lot.owner);
        view->SetTileOverlay(row, column, 0, lot.remaining, 0);
    }
}

namespace {
// The gate-tower sites beside a gate: the far one and the near one.
void GateTowerSites(const TownLot& gate, int (&rows)[2], int (&columns)[2]) {
    // Each site lies one step of the line beyond an end of the gate. Gate A at (10, 20), which
    // reaches to (12, 16), has the sites (13, 14) and (9, 22); gate B there has (7, 14) and (11,
    // 22).
    const bool a = gate.type == BT_TOWN_GATE_A;
    rows[0] = gate.row + (a ? 3 : -3);
    columns[0] = gate.column - 6;
    rows[1] = gate.row + (a ? -1 : 1);
    columns[1] = gate.column + 2;
}
}  // namespace

void CTown::OrderGateTowers() {
    // The far sites of all gates in reach are tried before any near one, and the first success
    // ends the call, so at most one tower is ordered.
    for (int site = 0; site < 2; ++site) {
        int lastOwner = -1;
        for (uint16_t i : LotChain(*this, m_wallList)) {
            const TownLot& lot = m_lots[i];
            // A rising owner byte marks the start of an older stage: in the order 254, 254, 255
            // the walk ends at 255. The starting value -1 lets the first lot through.
            if (lastOwner >= 0 && lot.owner > lastOwner)
                break;
            lastOwner = lot.owner;
            if (!IsGate(lot.type))
                continue;
            int rows[2], columns[2];
            GateTowerSites(lot, rows, columns);
            if (TryOrderGateTower(rows[site], columns[site]))
                return;
        }
    }
}

bool CTown::TryOrderGateTower(int row, int column) {
    if (!m_lotMap.InGrid(row, column))
        return false;
    for (uint16_t i : LotChain(*this, m_wallList)) {
        const TownLot& lot = m_lots[i];
        if (lot.row != row || lot.column != column)
            continue;
        // The site must hold a plain wall part that has already been started; a tower standing
        // there makes the answer false.
        if (lot.type != BT_TOWN_WALL)
            return false;
        GameCommand cmd;
        cmd.type = CMD_BUILD_BUILDING;
        // Four bytes are packed, lowest first: mayor 3, town 2, row 10 and column 20 give
        // 0x140A0203.
        cmd.p1 = m_council.m_mayor | (static_cast<uint32_t>(m_index) << 8) |
                 (static_cast<uint32_t>(row) << 16) | (static_cast<uint32_t>(column) << 24);
        cmd.p2 = BT_GATE_TOWER;
        PostFromSimulation(cmd);
        // True means that the command was posted; the tower itself is not built here.
        return true;
    }
    return false;
}

std::vector<uint8_t> CTown::BuildTowerSiteMask() const {
    const int rows = m_lotMap.m_rows, columns = m_lotMap.m_columns;
    std::vector<uint8_t> mask(static_cast<size_t>(rows) * static_cast<size_t>(columns), 0);
    auto put = [&](int r, int c, uint8_t v) {
        // The mask is stored column by column: with 50 rows, row 10 of column 20 is at 20 * 50 +
        // 10 = 1010. Sites off the grid are dropped.
        if (m_lotMap.InGrid(r, c))
            mask[static_cast<size_t>(c) * rows + r] = v;
    };
    for (uint16_t i : LotChain(*this, m_wallList)) {
        if (!IsGate(m_lots[i].type))
            continue;
        int sr[2], sc[2];
        GateTowerSites(m_lots[i], sr, sc);
        for (int k = 0; k < 2; ++k)
            put(sr[k], sc[k], 1);
    }
    // This pass must come second, as it takes out sites marked above that already have their
    // tower.
    for (uint16_t i : LotChain(*this, m_wallList))
        if (m_lots[i].type == BT_GATE_TOWER)
            put(m_lots[i].row, m_lots[i].column, 0);
    return mask;
}

std::vector<uint16_t> CTown::ListBuildingsOutsideWall() const {
    std::vector<uint16_t> lots;
    ForEachTownKontor(*this, [&](CKontor& office, uint16_t) {
        for (uint16_t i : LotChain(*this, office.m_firstProductionLot)) {
            const TownLot& lot = m_lots[i];
            // A lot off the grid counts as outside. The test also guards the cell read that
            // follows it.
            if (!m_lotMap.InGrid(lot.row, lot.column) || !(m_lotMap.Cell(lot.row, lot.column) & kInsideBit))
                lots.push_back(i);
        }
    });
    return lots;
}

// --- the first stage of a new game, standing at once ---

namespace {
void AddFinishedWallLot(CTown& town, int row, int column, int type, int orientation) {
    // The owner byte 255 makes this stage 0, and 0 days remaining means the piece stands at once
    // without a construction slot. If no lot can be added, the size and the view stay unchanged.
    if (town.AddLotAtHead(town.m_wallList, row, column, kTownOwner, type, orientation, 0) == kNoLot)
        return;
    const bool gate = IsGate(type);
    town.m_wallSize = static_cast<uint16_t>(town.m_wallSize + (gate ? 3 : 1));
    if (ILightningView* view = ShownView(town.m_index)) {
        const uint32_t key = gate ? (static_cast<uint32_t>(orientation) << 16) | 0xFFFF : orientation;
        view->PlaceTile(row, column, gate ? kGateTileCategory : kWallPartTileCategory, key, kTownOwner);
    }
}
}  // namespace

void CTown::AddFinishedWallPart(int row, int column, int orientation) {
    AddFinishedWallLot(*this, row, column, BT_TOWN_WALL, orientation);
}

void CTown::AddFinishedGate(const WallPathEntry& entry) {
    // Entries of another kind are ignored, so wall parts have to go through AddFinishedWallPart.
    if (IsGate(entry.kind))
        AddFinishedWallLot(*this, entry.row, entry.column, entry.kind, entry.orientation);
}
