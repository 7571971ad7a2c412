// The battle at a town: its set-up on the town's attack map, the defence positions and the
// shore line, what its steps add to a sea battle's, and its saved record.
#include "battle/TownAttackBattle.h"

#include <algorithm>
#include <vector>

#include "battle/AttackMapData.h"
#include "battle/BattleMath.h"
#include "battle/BattleShip.h"
#include "battle/Salvo.h"
#include "battle/SeaBattleList.h"
#include "battle/TownAttackShip.h"
#include "common/FieldLayout.h"
#include "common/SaveVersions.h"
#include "common/SessionLink.h"
#include "common/Views.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "world/BuildingTypes.h"
#include "world/Town.h"
#include "world/World.h"
#include "world/WorldChains.h"

namespace {

// Each row holds x, then y, and the town number is the index. The values are whole chart units:
// ChartPosition returns them unscaled and Start shifts them by 16 for the battle's centre. The
// list must keep one row per town, because a row left off the end would be filled with zeros
// without a compile error.
constexpr int32_t kChartPosition[kTownCount][2] = {
    {1010, 1313}, {1245, 1376}, {1469, 686}, {924, 1355},  {1806, 787},  {1532, 1291}, {1088, 1305},
    {857, 1405},  {1489, 372},  {2246, 519}, {969, 825},   {1189, 1012}, {726, 164},   {1037, 387},
    {416, 1534},  {183, 1419},  {689, 1645}, {1514, 1479}, {1828, 495},  {166, 821},
};

using Cell = CTownAttackBattle::ShoreCell;
// The order of the points matters: FindNearestShore joins each point to the one before it. The
// columns may step back, as from {16, 142} to {14, 166}, so sorting the list would change the
// line.
constexpr Cell kShore0[] = {{0, 146},  {9, 128},   {16, 142},  {14, 166},  {21, 178}, {24, 159},
                            {33, 147}, {44, 167},  {49, 160},  {58, 165},  {70, 179}, {86, 153},
                            {94, 168}, {103, 149}, {107, 156}, {117, 138}, {127, 152}};
constexpr Cell kShore1[] = {{0, 62},   {6, 74},   {10, 65},  {15, 69},  {15, 92},  {22, 107}, {30, 94},
                            {38, 113}, {41, 112}, {45, 120}, {43, 126}, {69, 180}, {76, 190}, {75, 224}};
// This line runs from row 224 to row 1, while the other eight start at column 0. Either direction
// works, because the shore search measures the distance to each segment and takes no side from its
// direction.
constexpr Cell kShore2[] = {{96, 224}, {83, 192}, {86, 176}, {92, 162}, {89, 154}, {99, 131},
                            {95, 123}, {98, 114}, {88, 85},  {98, 67},  {79, 31},  {82, 1}};
constexpr Cell kShore3[] = {{0, 92},    {28, 148},  {32, 138},  {40, 143},  {45, 158}, {51, 147},  {58, 161},
                            {58, 171},  {63, 163},  {70, 175},  {74, 171},  {82, 184}, {101, 143}, {102, 132},
                            {110, 127}, {119, 140}, {113, 164}, {122, 164}, {127, 156}};
constexpr Cell kShore4[] = {{0, 176},   {5, 168},   {9, 171},   {25, 144},  {44, 188}, {47, 181},
                            {41, 166},  {48, 149},  {64, 173},  {76, 151},  {98, 192}, {101, 167},
                            {107, 150}, {114, 155}, {114, 184}, {117, 186}, {127, 170}};
constexpr Cell kShore5[] = {{0, 114},  {6, 127},  {31, 79},   {44, 87},   {45, 122}, {64, 160}, {59, 174},
                            {66, 183}, {75, 201}, {83, 182},  {74, 161},  {77, 141}, {86, 130}, {87, 101},
                            {93, 88},  {102, 90}, {101, 115}, {112, 133}, {127, 106}};
constexpr Cell kShore6[] = {{0, 212},  {8, 174},  {26, 138},  {35, 156},  {48, 191},
                            {55, 181}, {55, 163}, {62, 150},  {73, 165},  {82, 152},
                            {90, 167}, {99, 165}, {108, 177}, {119, 158}, {127, 160}};
constexpr Cell kShore7[] = {{0, 186},   {8, 169},   {15, 169},  {23, 184},  {33, 155}, {40, 144}, {51, 157},
                            {48, 176},  {52, 187},  {55, 173},  {68, 156},  {79, 177}, {88, 157}, {97, 176},
                            {103, 196}, {111, 179}, {107, 167}, {114, 141}, {127, 152}};
constexpr Cell kShore8[] = {{0, 14},   {25, 62},  {23, 86},  {15, 100}, {21, 116},
                            {25, 107}, {37, 135}, {27, 155}, {32, 163}, {37, 157},
                            {44, 172}, {52, 165}, {61, 196}, {58, 215}, {63, 224}};

struct ShoreLine {
    const Cell* cells;
    int count;
};
// The index is the town number, so a new line can only be added for the next town in order, and
// the size of this table is the limit BuiltInShore checks. The longest line has 19 points, well
// under the kShorePointCount of 50 that SetupShore can hold.
constexpr ShoreLine kShores[] = {
    {kShore0, std::size(kShore0)}, {kShore1, std::size(kShore1)}, {kShore2, std::size(kShore2)},
    {kShore3, std::size(kShore3)}, {kShore4, std::size(kShore4)}, {kShore5, std::size(kShore5)},
    {kShore6, std::size(kShore6)}, {kShore7, std::size(kShore7)}, {kShore8, std::size(kShore8)},
};

bool IsTrader(uint32_t trader) { return trader < g_World.GetTraderCount(); }

// The entry owner of a fleet ship: its owner, or 255 for a pirate.
uint16_t EntryOwner(const CShip& ship) {
    // All owners that are not traders become the one value kNoTrader. Start compares owners
    // through this function, so pirate ships of one convoy count as the same side even if their
    // raw owner numbers differ.
    return IsTrader(ship.m_owner) ? ship.m_owner : CSeaBattle::kNoTrader;
}

}  // namespace

CTownAttackBattle::CTownAttackBattle(uint8_t slot) : CSeaBattle(slot) {}

CTownAttackBattle::~CTownAttackBattle() = default;

// The battle's ships are made here as CTownAttackShip, each with a pointer back to this battle.
// The caller owns the result.
std::unique_ptr<CBattleShip> CTownAttackBattle::MakeShip(uint16_t shipIndex, uint8_t slot, uint8_t entry) {
    return std::make_unique<CTownAttackShip>(shipIndex, this, slot, entry);
}

// A town beyond the table gets a null pointer and a count of 0, so a loop over the count runs zero
// times and the pointer is not read. The cells belong to the static tables and must not be freed.
int CTownAttackBattle::BuiltInShore(uint8_t town, const ShoreCell*& cells) {
    if (town >= std::size(kShores)) {
        cells = nullptr;
        return 0;
    }
    cells = kShores[town].cells;
    return kShores[town].count;
}

// A town number out of range gives the centre of the plane on both axes instead of reading past
// the table.
void CTownAttackBattle::ChartPosition(uint8_t town, int32_t& x, int32_t& y) {
    x = town < kTownCount ? kChartPosition[town][0] : battle::kPlaneCentreX;
    y = town < kTownCount ? kChartPosition[town][1] : battle::kPlaneCentreY;
}

// --- set-up ---------------------------------------------------------------------------------

void CTownAttackBattle::Start(uint16_t ship, uint8_t town) {
    const CShip* attacker = g_Fleet.GetLiveShip(ship);
    // The fleet hands over a live ship at a town. Without either there is nothing to attack:
    // the battle ends at once and the attacker's convoy goes back as beaten off.
    if (!attacker || town >= kTownCount) {
        // The normal set-up is skipped on this path, so the few fields the ending needs are filled
        // by hand. A live attacker without a valid town still records its convoy here, so that it
        // can be handed back.
        m_entryCount = 2;
        m_entryTrader[0] = m_entryTrader[1] = kNoTrader;
        m_convoy[0] = attacker ? attacker->m_convoy : kNoConvoy;
        m_convoy[1] = kNoConvoy;
        m_ended = 1;
        m_defenderHeld = 1;
        m_entryWait[0] = 0;
        RequestEnd();
        return;
    }
    m_town = town;
    int32_t cx = 0, cy = 0;
    ChartPosition(m_town, cx, cy);
    // The centre is kept in units of 1/65536: for town 0, x = 1010 becomes 1010 << 16 = 66191360.
    // The unshifted cx and cy are still needed for DrawWind below.
    m_centreX = cx << 16;
    m_centreY = cy << 16;
    // The offsets must be read before PlaceBatteries, since PlaceBattery adds them to each tower's
    // lot cell. As they are fresh, m_renewMapOffsets is cleared and BeforeSteps does not read them
    // again.
    attackmap::ReadAttackOffset(attackmap::ReadSettings(), m_town, m_mapOffsetColumn, m_mapOffsetRow);
    SetupShore();
    m_renewMapOffsets = 0;
    m_noFollowUp = 1;
    PlaceBatteries();

    // Entries: the attacker and the owner of the town's harbour guard ship. A guard that sails
    // in a convoy cannot be launched and does not defend.
    CTown& t = g_Towns[m_town];
    const CShip* guard = g_Fleet.GetLiveShip(t.m_harbourGuardShip);
    if (guard && g_Fleet.GetLiveConvoy(guard->m_convoy))
        guard = nullptr;
    // The number is kept before the guard is launched, so the loop over the sides can still fall
    // back on the single ship if the launch gives no live convoy.
    const uint16_t guardShip = guard ? t.m_harbourGuardShip : kNoShip;
    m_entryCount = 2;
    m_entryTrader[0] = EntryOwner(*attacker);
    m_entryTrader[1] = guard ? EntryOwner(*guard) : kNoTrader;
    m_entrySide[0] = 0;
    m_entrySide[1] = 1;
    // An attacker that is no trader gets factor 2, a trader 1. The defender's factor is 1 whoever
    // owns the guard.
    m_sideStrengthFactor[0] = IsTrader(m_entryTrader[0]) ? 1 : 2;
    m_sideStrengthFactor[1] = 1;
    // Only the ship, both owners and the town go into the seed, no clock or random source, so the
    // same attack starts from the same seed.
    m_seed = uint32_t{ship} + m_entryTrader[0] + m_entryTrader[1] + m_town;

    // Control: no notices here; a human commanding slows the world down.
    if (AssignControl())
        g_SeaBattleList.RequestSlowSpeed(false);
    for (CSalvo*& salvo : m_salvos)
        salvo = nullptr;

    // Convoys: the attacker's, and the guard launched into one of its own.
    m_convoy[0] = attacker->m_convoy;
    m_convoy[1] = guard ? g_Fleet.LaunchHarbourGuard(m_town) : kNoConvoy;

    // The sides: the attacker fights with its armed ships when it has any, else with all; the
    // defender with its armed ships.
    std::vector<uint16_t> sides[2];
    for (int side = 0; side < 2; ++side) {
        const uint16_t trader = m_entryTrader[side];
        const CConvoy* convoy = g_Fleet.GetLiveConvoy(m_convoy[side]);
        const uint16_t single = side == 0 ? ship : guardShip;
        // A town without a usable guard also comes this way: its single ship is kNoShip, which is
        // stored as the first ship, and its side stays empty.
        if (!convoy) {
            // A ship alone fights whether armed or not.
            m_entryFirstShip[side] = single;
            if (g_Fleet.GetLiveShip(single))
                sides[side].push_back(single);
            continue;
        }
        m_entryFirstShip[side] = convoy->m_firstMember;
        // The chain is walked twice because the choice between armed ships and all ships must be
        // known before the first one is added. Ships of another owner in the convoy are left out
        // both times. For an attacker with weapon strengths 0, 5, 0 only the second ship fights;
        // with 0, 0, 0 all three do. A defender with 0, 0, 0 has an empty side.
        uint32_t armed = 0;
        for (uint16_t s : g_Fleet.ShipChain(convoy->m_firstMember, &CShip::m_nextInList))
            if (EntryOwner(g_Fleet.m_ships[s]) == trader && g_Fleet.m_ships[s].m_weaponStrength > 0)
                ++armed;
        const bool armedOnly = side == 1 || armed != 0;
        for (uint16_t s : g_Fleet.ShipChain(convoy->m_firstMember, &CShip::m_nextInList)) {
            const CShip& member = g_Fleet.m_ships[s];
            if (EntryOwner(member) == trader && (member.m_weaponStrength > 0 || !armedOnly))
                sides[side].push_back(s);
        }
    }

    // Nothing to fight: an attacker without a ship, or a town with neither an armed guard nor
    // a defence position. The outcome is decided at once.
    const bool noAttacker = sides[0].empty();
    // Looking at position 0 is enough, because PlaceBatteries fills the positions from the front
    // without gaps. A placed position's x is a multiple of 17, so it cannot be mistaken for the
    // marker -1.
    if (noAttacker || (sides[1].empty() && m_batteryX[0] == -1)) {
        m_ended = 1;
        if (!m_fastMode) {
            g_SeaBattleList.RequestNormalSpeed(false);
            m_fastMode = 1;
        }
        m_lastEventKind = kEventNoFight;
        // A missing attacker decides first: with both sides empty the defence still counts as
        // having held.
        Finish(noAttacker ? 1 : 0);
        return;
    }

    // The flag is raised only once a real fight is certain; both paths that end at once return
    // before this line.
    g_Towns[m_town].m_stateFlags |= TSF_PIRATES;
    FormBothSides(sides);
    DrawWind(cx, cy);
    m_ended = 0;
    m_messageCountdown = 0;
    TakePirateCaptain();
    // A side played by the computer may act at once, while a human side first gets kDecisionWait
    // to decide.
    for (int e = 0; e < 2; ++e)
        m_entryWait[e] = m_entryComputer[e] ? 0 : kDecisionWait;
    BeginOrAskLocalPlayer();
}

void CTownAttackBattle::PlaceBatteries() {
    const CTown& t = g_Towns[m_town];
    // j is both the number of positions filled and the next free one, which keeps the standing
    // towers packed at the front. Towers beyond the fourth take no part.
    int j = 0;
    // The town's standing port towers, in the order of its wall list.
    for (uint16_t index : LotChain(t, t.m_wallList)) {
        if (j == kBatteryCount)
            break;
        const TownLot& lot = t.m_lots[index];
        if (lot.type != BT_PORT_TOWER || lot.remaining != 0)
            continue;
        m_batteryLevel[j] = kBatteryLevel;
        m_batteryRow[j] = lot.row;
        m_batteryColumn[j] = lot.column;
        m_batteryStrength[j] = kBatteryStrength;
        // With the reload at 0 a position may fire in the first step in which it finds a target.
        m_batteryReload[j] = 0;
        // This must follow the row and column, from which PlaceBattery works out the place and the
        // box.
        PlaceBattery(j);
        ++j;
    }
    for (; j < kBatteryCount; ++j) {
        m_batteryLevel[j] = 0;
        m_batteryX[j] = m_batteryY[j] = -1;
        m_batteryStrength[j] = 0;
        m_batteryBox[j] = kNoBox;
    }
}

void CTownAttackBattle::PlaceBattery(int j) {
    // The lot's row counts along the map's columns and its column along the map's rows, hence the
    // crossed names.
    const int32_t column = m_batteryRow[j] + m_mapOffsetColumn;
    const int32_t row = m_batteryColumn[j] + m_mapOffsetRow;
    // Cells are 34 units wide and rows 17 units apart, with odd rows moved right by half a cell.
    // Column 10, row 21 gives x = 340 + 17 + 17 = 374 and y = 357 - 34 = 323.
    const int16_t x = static_cast<int16_t>(column * 34 + (row & 1) * 17 + 17);
    const int16_t y = static_cast<int16_t>(row * 17 - 34);
    m_batteryX[j] = x;
    m_batteryY[j] = y;
    const int16_t l = static_cast<int16_t>(x - kBatteryHalfSize),
                  t = static_cast<int16_t>(y - kBatteryHalfSize);
    const int16_t r = static_cast<int16_t>(x + kBatteryHalfSize),
                  b = static_cast<int16_t>(y + kBatteryHalfSize);
    // A box that is already in use is moved instead of adding a second one. The box carries j as
    // its owner, which OnSceneEvent reads back to find the position that was hit.
    if (IsBoxInUse(m_batteryBox[j]))
        SetContactBox(m_batteryBox[j], l, t, r, b);
    else
        m_batteryBox[j] = AddContactBox(kBoxBattery, static_cast<uint8_t>(j), l, t, r, b);
}

void CTownAttackBattle::SetupShore() {
    const attackmap::Settings settings = attackmap::ReadSettings();
    const std::vector<attackmap::NodePath> paths = attackmap::ReadNodePaths(
        settings, m_town | attackmap::kAttackMapBit, attackmap::kShoreClass, kShorePointCount);
    // The count starts again from zero, so the line can be rebuilt after loading without adding to
    // the old one.
    m_shorePointCount = 0;
    // Points beyond kShorePointCount are dropped, which protects the two fixed arrays. The y value
    // is stretched by 17/11, so 110 becomes 170, while x is kept; the product is formed in 64
    // bits.
    auto add = [this](int32_t x, int32_t y) {
        if (m_shorePointCount == kShorePointCount)
            return;
        m_shoreX[m_shorePointCount] = static_cast<int16_t>(x);
        m_shoreY[m_shorePointCount] = static_cast<int16_t>(int64_t{y} * 17 / 11);
        ++m_shorePointCount;
    };
    // Only the first path found is used as the shore.
    if (!paths.empty()) {
        for (const attackmap::MapPoint& p : paths.front())
            add(p.x, p.y);
    } else if (settings.HasGeometry()) {
        // Without a shore path the built-in line of the town, if it has one (towns 0..8).
        const ShoreCell* cells = nullptr;
        const int count = BuiltInShore(m_town, cells);
        for (int i = 0; i < count; ++i) {
            int32_t x = 0, y = 0;
            iso::CellToMap(settings.grid, cells[i].column, cells[i].row, x, y);
            add(x, y);
        }
    }
    // The old box goes before the new line is judged, so a line that is now too short leaves no
    // outdated box behind.
    RemoveContactBox(m_shoreBox);
    m_shoreBox = kNoBox;
    // A line of fewer than two points has no segment to keep away from: no box then.
    if (m_shorePointCount < 2)
        return;
    int32_t minX = battle::kPlaneWidth, minY = battle::kPlaneHeight, maxX = 0, maxY = 0;
    for (int i = 0; i < m_shorePointCount; ++i) {
        minX = std::min<int32_t>(minX, m_shoreX[i]);
        minY = std::min<int32_t>(minY, m_shoreY[i]);
        maxX = std::max<int32_t>(maxX, m_shoreX[i]);
        maxY = std::max<int32_t>(maxY, m_shoreY[i]);
    }
    // The margin of 200 units equals the distance at which ShoreContact starts to act. With a
    // smaller one a ship could be within that distance without a contact being reported.
    m_shoreBox =
        AddContactBox(kBoxShore, 0, static_cast<int16_t>(minX - 200), static_cast<int16_t>(minY - 200),
                      static_cast<int16_t>(maxX + 200), static_cast<int16_t>(maxY + 200));
}

void CTownAttackBattle::ArrangeShips() {
    // The rows lie across the line from the attack map's offset towards the town.
    const int32_t a = m_mapOffsetRow;
    // The column offset counts double because a map column is 34 units wide and a row only 17
    // units high, so both parts are in the same measure.
    const int32_t b = -2 * m_mapOffsetColumn;
    const int32_t c =
        static_cast<int32_t>(battle::IntSqrt(static_cast<uint64_t>(int64_t{a} * a + int64_t{b} * b)));
    // Without any offset the direction falls back to the diagonal: 181 is about 256 divided by the
    // root of 2. Otherwise the vector is scaled to length 256. A row offset of 30 and a column
    // offset of -20 give a = 30, b = 40, c = 50, so e = -153 and d = 204.
    int32_t e = 181, d = 181;
    if (c != 0) {
        e = static_cast<int32_t>(int64_t{a} * -256 / c);
        d = static_cast<int32_t>(int64_t{b} * 256 / c);
    }
    LayOutRows(d, e, 300, true);
}

void CTownAttackBattle::Begin(uint8_t place) {
    // A battle that is already over is not laid out; it is finished as held by the defence.
    if (m_ended) {
        Finish(1);
        return;
    }
    m_messageCountdown = 0;
    if (place == 0)
        return;
    ArrangeShips();
    for (int e = 0; e < m_entryCount; ++e) {
        // Only the first entry of the local player counts. The map is not opened when the computer
        // commands that entry.
        if (m_entryTrader[e] != LocalPlayer())
            continue;
        if (!m_entryComputer[e]) {
            ShowAttackMap();
            g_SeaBattleList.m_shownBattle = static_cast<uint8_t>(m_slot);
        }
        break;
    }
}

void CTownAttackBattle::ShowAttackMap() {
    Views().townView->ShowTownAttackMap(m_town);
    Views().townView->SetShown(true);
    Views().navMap->SetShown(false);
}

// --- the saved record -------------------------------------------------------------------------

namespace {
using T = CTownAttackBattle;
using fields::Member;
using fields::Wire;

constexpr const char* kBadStrength = "town battle record: a defence position's strength out of range";

// Per defence position: its strength, its tower's lot cell and its reload.
template <uint32_t J> constexpr fields::Field<T> Strength() {
    // The range includes 0, the strength of an empty or destroyed position, so such a record loads
    // normally.
    return Member<&T::m_batteryStrength>(Wire::I32).Elements(J, 1).Refuse(0, T::kBatteryStrength,
                                                                          kBadStrength);
}
template <uint32_t J> constexpr fields::Field<T> Row() {
    return Member<&T::m_batteryRow>(Wire::U8).Elements(J, 1);
}
template <uint32_t J> constexpr fields::Field<T> Column() {
    return Member<&T::m_batteryColumn>(Wire::U8).Elements(J, 1);
}
template <uint32_t J> constexpr fields::Field<T> Reload() {
    return Member<&T::m_batteryReload>(Wire::U8).Elements(J, 1);
}

// The order of this list is the byte order of the record, and saving, loading, hashing and the
// size all use it. It adds up to 1 + 4 * (4 + 1 + 1 + 1) = 29 bytes, which is kPrefixSize. Levels,
// places, boxes and the shore are not stored; they are set again after loading.
constexpr fields::Field<T> kPrefix[] = {
    Member<&T::m_town>(Wire::U8).Refuse(0, kTownCount - 1, "town battle record: not a town"),
    Strength<0>(),
    Row<0>(),
    Column<0>(),
    Reload<0>(),
    Strength<1>(),
    Row<1>(),
    Column<1>(),
    Reload<1>(),
    Strength<2>(),
    Row<2>(),
    Column<2>(),
    Reload<2>(),
    Strength<3>(),
    Row<3>(),
    Column<3>(),
    Reload<3>(),
};
}  // namespace

uint32_t CTownAttackBattle::GetSaveSize() const {
    return fields::SizeOf<T>(kPrefix, kSaveVersion, this) + CSeaBattle::GetSaveSize();
}

// The town's fields come before the sea battle's, and Load must read them in that same order.
void CTownAttackBattle::Save(ByteWriter& out) const {
    fields::Write<T>(kPrefix, *this, out, kSaveVersion);
    CSeaBattle::Save(out);
}

void CTownAttackBattle::HashInto(ByteWriter& out) const {
    fields::Write<T>(kPrefix, *this, out, kSaveVersion);
    CSeaBattle::HashInto(out);
}

bool CTownAttackBattle::Load(ByteReader& in, uint32_t version, std::string* error) {
    fields::Read<T>(kPrefix, *this, in, version);
    // The reader is checked before the base class goes on, so a short or refused record stops
    // here. The caller may pass no error string.
    if (in.Failed()) {
        if (error)
            *error = in.Why() ? in.Why() : "town battle record: cut short";
        return false;
    }
    for (int j = 0; j < kBatteryCount; ++j) {
        // The level is not in the record, so even a destroyed position gets the full one. That
        // does no harm, because the level is used only after a check that the strength is above 0.
        m_batteryLevel[j] = kBatteryLevel;
        m_smokeTime[j] = m_lastSmokeTime[j] = 0;
        m_fireFigure[j] = 0;
    }
    // Positions, boxes and shore come from the attack map again at the first step.
    m_renewMapOffsets = 1;
    m_messageCountdown = 0;
    if (!CSeaBattle::Load(in, version, error))
        return false;
    m_markerPending = 0;  // no chart marker for a battle at a town
    return true;
}
