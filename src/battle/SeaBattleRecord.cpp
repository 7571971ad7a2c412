// The saved record of a sea battle: its head and tables described once (with the save
// versions in which each field exists), then its participants and salvos, and the rebuild of
// a loaded battle: its contact boxes, its ships and salvos and what is computed again.
#include <algorithm>
#include <string>
#include <vector>

#include "battle/BattleShip.h"
#include "battle/Salvo.h"
#include "battle/SeaBattle.h"
#include "common/FieldLayout.h"
#include "common/SaveVersions.h"
#include "common/SessionLink.h"
#include "fleet/Fleet.h"
#include "world/World.h"

namespace {
using S = CSeaBattle;
using fields::Member;
using fields::Wire;

// The scene's list heads, which the battle's record holds in its own order.
template <uint8_t CShipScene::*Head> void WriteHead(const S& b, ByteWriter& out, uint32_t) {
    // The heads are members of the base class CShipScene, so a pointer to one has that class's
    // type; these hooks carry it into a layout written for CSeaBattle.
    out.U8(b.*Head);
}
template <uint8_t CShipScene::*Head> void ReadHead(S& b, ByteReader& in, uint32_t) { b.*Head = in.U8(); }
uint32_t OneByte(const S*, uint32_t) { return 1; }
constexpr fields::Hooks<S> kUsedHeadHooks = {&WriteHead<&CShipScene::m_usedHead>,
                                             &ReadHead<&CShipScene::m_usedHead>, &OneByte};
constexpr fields::Hooks<S> kFreeHeadHooks = {&WriteHead<&CShipScene::m_freeHead>,
                                             &ReadHead<&CShipScene::m_freeHead>, &OneByte};

// Per entry: trader, computer-driven, side and (from version 33) the first ship.
void WriteEntries(const S& b, ByteWriter& out, uint32_t) {
    for (int e = 0; e < b.m_entryCount; ++e) {
        out.U16(b.m_entryTrader[e]);
        out.U8(b.m_entryComputer[e]);
        out.U8(b.m_entrySide[e]);
        out.U32(b.m_entryFirstShip[e]);
    }
}
// Relies on m_entryCount, which the layout reads first. The loop stops at the first failed read,
// so a record cut short does not fill the remaining entries.
void ReadEntries(S& b, ByteReader& in, uint32_t v) {
    for (int e = 0; e < b.m_entryCount && in.Ok(); ++e) {
        b.m_entryTrader[e] = in.U16();
        // Any non-zero byte becomes 1, so the flag is written out again as 0 or 1.
        b.m_entryComputer[e] = in.U8() ? 1 : 0;
        b.m_entrySide[e] = in.U8();
        // Older records get the all-ones value in place of a first ship.
        b.m_entryFirstShip[e] = v >= kSaveVersionBattleFirstShip ? in.U32() : 0xFFFFFFFFu;
        if (in.Ok() && b.m_entrySide[e] > 1)
            in.Fail("sea battle record: an entry on neither side");
    }
}
// Must match the bytes WriteEntries puts out: 2 + 1 + 1 + 4 = 8 per entry, or 4 without the first
// ship, so two entries take 16 or 8. With no battle given the entry count is unknown and the
// result is 0.
uint32_t EntriesSize(const S* b, uint32_t v) {
    return b ? b->m_entryCount * (v >= kSaveVersionBattleFirstShip ? 8u : 4u) : 0;
}
constexpr fields::Hooks<S> kEntryHooks = {&WriteEntries, &ReadEntries, &EntriesSize};

// The scene's slot links, all 255 of each.
void WriteLinks(const S& b, ByteWriter& out, uint32_t) {
    out.Bytes(b.m_nextSlot, sizeof b.m_nextSlot);
    out.Bytes(b.m_prevSlot, sizeof b.m_prevSlot);
}
void ReadLinks(S& b, ByteReader& in, uint32_t) {
    in.Bytes(b.m_nextSlot, sizeof b.m_nextSlot);
    in.Bytes(b.m_prevSlot, sizeof b.m_prevSlot);
}
// One byte per slot in each of the two arrays: 2 * 255 = 510 bytes.
uint32_t LinksSize(const S*, uint32_t) { return 2 * S::kSlotCount; }
constexpr fields::Hooks<S> kLinkHooks = {&WriteLinks, &ReadLinks, &LinksSize};

// 64 rocks, then 64 islands; 32 of each before version 71, the rest free.
uint32_t ObstaclesSaved(uint32_t v) { return v >= kSaveVersionBattleObstacles64 ? S::kObstacleCount : 32; }
void WriteObstacles(const BattleObstacle* records, ByteWriter& out, uint32_t v) {
    for (uint32_t j = 0; j < ObstaclesSaved(v); ++j) {
        out.U16(records[j].column);
        out.U16(records[j].row);
        out.U16(records[j].width);
        out.U16(records[j].height);
    }
}
void ReadObstacles(BattleObstacle* records, ByteReader& in, uint32_t v) {
    // Every record is freed first, because an older save fills just the first 32 and the others
    // must not keep earlier contents.
    for (uint32_t j = 0; j < S::kObstacleCount; ++j)
        records[j] = BattleObstacle();
    for (uint32_t j = 0; j < ObstaclesSaved(v) && in.Ok(); ++j) {
        BattleObstacle& o = records[j];
        o.column = in.U16();
        o.row = in.U16();
        o.width = in.U16();
        o.height = in.U16();
        // A used record lies on the battle map; its boxes are built from it.
        if (in.Ok() && o.IsUsed() &&
            (o.column >= S::kMapColumns || o.row >= S::kMapRows || o.width == 0 || o.height == 0 ||
             o.width > S::kMapColumns || o.height > S::kMapRows))
            in.Fail("sea battle record: an island or rock outside the battle map");
    }
}
// Four 16-bit values make 8 bytes per record: 64 records take 512 bytes, 32 take 256. Free records
// are written too, so the size depends on the version alone.
uint32_t ObstaclesSize(const S*, uint32_t v) { return 8 * ObstaclesSaved(v); }
constexpr fields::Hooks<S> kRockHooks = {
    [](const S& b, ByteWriter& out, uint32_t v) { WriteObstacles(b.m_rocks, out, v); },
    [](S& b, ByteReader& in, uint32_t v) { ReadObstacles(b.m_rocks, in, v); }, &ObstaclesSize};
constexpr fields::Hooks<S> kIslandHooks = {
    [](const S& b, ByteWriter& out, uint32_t v) { WriteObstacles(b.m_islands, out, v); },
    [](S& b, ByteReader& in, uint32_t v) { ReadObstacles(b.m_islands, in, v); }, &ObstaclesSize};

// Older records lack the pirate captain's names: they are taken from the convoys again.
void PirateNamesFromConvoys(S& b, uint32_t) { b.TakePirateCaptain(); }

// The order of this table is the order of the bytes, and the same table drives sizing, writing and
// reading. The entry count must come before the entry hooks, which loop over it. The last step
// fills in the captain's names for old records; it uses the entries' traders and the convoys, so
// it has to follow both. Moving a row changes the format of existing saves.
constexpr fields::Field<S> kLayout[] = {
    Member<&S::m_entryCount>(Wire::U8).Refuse(2, 255, "sea battle record: fewer than two entries"),
    Member<&S::m_sideShipCount>(Wire::U8),
    fields::Custom<S>(kUsedHeadHooks),
    Member<&S::m_sideBHead>(Wire::U8),
    fields::Custom<S>(kFreeHeadHooks),
    Member<&S::m_convoy>(Wire::U16),
    Member<&S::m_centreX>(Wire::I32),
    Member<&S::m_centreY>(Wire::I32),
    Member<&S::m_seed>(Wire::U32),
    Member<&S::m_noFollowUp>(Wire::U8).Since(kSaveVersionBattleNoFollowUp).Default(0).AsBool(),
    Member<&S::m_followUpShip>(Wire::U16).Since(kSaveVersionBattleFollowUp).Default(0),
    Member<&S::m_defenderHeld>(Wire::U8).Since(kSaveVersionBattleFollowUp).Default(1).AsBool(),
    Member<&S::m_ended>(Wire::U8).Since(kSaveVersionBattleEnded).Default(1).AsBool(),
    Member<&S::m_windDirection>(Wire::U8).Since(kSaveVersionBattleWind).Default(64),
    Member<&S::m_windStrength>(Wire::U8).Since(kSaveVersionBattleWind).Default(5),
    Member<&S::m_pirateFirstName>(Wire::U8).Since(kSaveVersionBattlePirateNames),
    Member<&S::m_pirateFamilyName>(Wire::U8).Since(kSaveVersionBattlePirateNames),
    fields::Custom<S>(kEntryHooks),
    Member<&S::m_salvoUsed>(Wire::U32),
    fields::Custom<S>(kLinkHooks),
    fields::Custom<S>(kRockHooks),
    fields::Custom<S>(kIslandHooks),
    fields::Fixup<S>(&PirateNamesFromConvoys).Until(kSaveVersionBattlePirateNames),
};

// The slots of a side's list: it must end after exactly count slots, none taken twice.
bool WalkSide(const S& b, uint8_t head, uint8_t count, bool (&seen)[S::kSlotCount],
              std::vector<uint8_t>& slots) {
    // Example: head 0, count 2, next[0] = 1 and next[1] = kNoSlot give slots 0 and 1 and succeed;
    // with count 1 the walk stops at slot 1, which is not the end mark, and fails. The range test
    // comes before the slot is used as an index. With count 0 the head is not looked at.
    uint8_t slot = head;
    for (int n = 0; n < count; ++n) {
        if (slot >= S::kSlotCount || seen[slot])
            return false;
        seen[slot] = true;
        slots.push_back(slot);
        slot = b.m_nextSlot[slot];
    }
    return count == 0 || slot == S::kNoSlot;
}
}  // namespace

// Participants have one fixed size per version, so their number is enough; salvos differ in size
// and are asked one by one.
uint32_t CSeaBattle::GetSaveSize() const {
    uint32_t size = fields::SizeOf<S>(kLayout, kSaveVersion, this);
    const uint32_t participants = m_sideShipCount[0] + m_sideShipCount[1];
    size += participants * CBattleShip::GetSaveSize(kSaveVersion);
    for (const CSalvo* salvo : m_salvos)
        if (salvo)
            size += salvo->GetSaveSize();
    return size;
}

void CSeaBattle::Save(ByteWriter& out) const { WriteRecord(out, false); }

void CSeaBattle::HashInto(ByteWriter& out) const {
    WriteRecord(out, true);
    // What the record leaves out but every machine runs alike.
    out.U8(m_fastMode);
    out.U8(m_stepRemainder);
    out.U8(m_stepCycle);
    out.U8(m_sideAFleeing);
    out.U8(m_lastEventKind);
    out.U8(m_lastEventSlot);
    // While the battle runs, the waits can differ between machines, since BeginOrAskLocalPlayer
    // marks the entry of the local player alone. The wait therefore enters the digest just for an
    // ended battle, where it is the countdown.
    out.U16(m_ended ? m_entryWait[0] : 0);
}

// Writes the layout, then side A's ships, side B's ships and the used salvos by rising index. Load
// reads in this same order and gives each participant the slot found at the same place in its
// side's list.
void CSeaBattle::WriteRecord(ByteWriter& out, bool zeroFalls) const {
    fields::Write<S>(kLayout, *this, out, kSaveVersion);
    for (int side = 0; side < 2; ++side) {
        int n = 0;
        for (uint16_t slot : SideSlots(side)) {
            // The walk ends at the side's ship count even if the list goes on, since that count
            // tells Load how many participants to expect.
            if (n++ == m_sideShipCount[side])
                break;
            if (const CBattleShip* ship = GetShip(slot))
                ship->Save(out);
        }
    }
    for (int i = 0; i < kSalvoCount; ++i) {
        const CSalvo* salvo = m_salvos[i];
        if (!salvo || !IsSalvoUsed(i))
            continue;
        salvo->Save(out);
        // The fall values come from each machine's own generator: the digest sees them as 0.
        if (zeroFalls) {
            std::vector<uint8_t>& bytes = out.Buffer();
            // Works on the bytes just appended and depends on the salvo writing its falls last,
            // two bytes per projectile: with 6 projectiles the final 12 bytes become 0.
            const size_t falls = 2u * salvo->m_projectileCount;
            std::fill(bytes.end() - static_cast<std::ptrdiff_t>(falls), bytes.end(), uint8_t{0});
        }
    }
}

// Reads the layout, checks the lists, then rebuilds what is derived. Everything that could index
// out of range is checked before use. On failure it returns false with the battle partly filled,
// so the caller must not go on using it.
bool CSeaBattle::Load(ByteReader& in, uint32_t version, std::string* error) {
    // Keeps the first reason: a message already set by the reader wins over the one passed here.
    auto fail = [&](const char* why) {
        if (in.Ok())
            in.Fail(why);
        if (error)
            *error = in.Why() ? in.Why() : why;
        return false;
    };
    fields::Read<S>(kLayout, *this, in, version);
    if (in.Failed())
        return fail("sea battle record: cut short");
    // Each count is a byte, so two of them can add up to 510, more than the slots there are.
    if (m_sideShipCount[0] + m_sideShipCount[1] > kSlotCount)
        return fail("sea battle record: more participants than slots");
    // Shared by both walks, so a slot that stands in both sides' lists is refused as well.
    bool seen[kSlotCount] = {};
    std::vector<uint8_t> slots[2];
    if (!WalkSide(*this, m_usedHead, m_sideShipCount[0], seen, slots[0]) ||
        !WalkSide(*this, m_sideBHead, m_sideShipCount[1], seen, slots[1]))
        return fail("sea battle record: a side's slot list does not match its ship count");
    // WalkSide accepts any head for an empty side; it is replaced here so that nothing follows it
    // later.
    if (m_sideShipCount[0] == 0)
        m_usedHead = kNoSlot;
    if (m_sideShipCount[1] == 0)
        m_sideBHead = kNoSlot;

    // A battle saved as ended ends at its next step; one from before the ended flag was kept
    // counts as ended with its countdown run out, so it finishes as soon as it is begun.
    m_entryWait[1] = 0;
    m_entryWait[0] = m_ended && version >= kSaveVersionBattleEnded ? 1 : 0;
    const bool hotSeat = CurrentSession().IsHotSeat();
    // Same rule as AssignControl: fast mode holds until one entry turns out to be human, and in a
    // hot-seat game every entry counts as computer-driven whatever was saved.
    m_fastMode = 1;
    for (int e = 0; e < m_entryCount; ++e) {
        if (hotSeat)
            m_entryComputer[e] = 1;
        if (!m_entryComputer[e])
            m_fastMode = 0;
    }
    for (int j = 0; j < kObstacleCount; ++j) {
        if (m_rocks[j].IsUsed())
            AddObstacleBoxes(m_rocks[j], static_cast<uint8_t>(j), true);
        if (m_islands[j].IsUsed())
            AddObstacleBoxes(m_islands[j], static_cast<uint8_t>(j), false);
    }

    const uint32_t recordSize = CBattleShip::GetSaveSize(version);
    for (int side = 0; side < 2; ++side) {
        for (uint8_t slot : slots[side]) {
            // The fleet ship is looked at before the participant is made for it.
            ByteReader peek(in.Data() + in.Pos(), in.Remaining());
            // The motion part closes the participant's record and begins with the ship index, so
            // skipping the record size less that part lands on the index. The separate reader
            // leaves the real one at the start of the record for ship->Load.
            peek.Skip(recordSize - CShipMotion::kSaveSize);
            const uint32_t shipIndex = peek.U32();
            if (peek.Failed())
                return fail("sea battle record: a participant cut short");
            if (!g_Fleet.GetLiveShip(shipIndex))
                return fail("battle ship record: the ship is not a ship of the fleet");
            SetShip(slot, MakeShip(static_cast<uint16_t>(shipIndex), slot, 0));
            CBattleShip* ship = GetShip(slot);
            if (!ship->Load(in, version))
                return fail("battle ship record: refused");
            // The boxes are added empty and set afterwards, once the ship has been loaded and both
            // box numbers are stored for its slot.
            m_hullBox[slot] = AddContactBox(kBoxHull, slot, 0, 0, 0, 0);
            m_rangeBox[slot] = AddContactBox(kBoxRange, slot, 0, 0, 0, 0);
            SetShipBoxes(slot);
            ++m_shipCount;
        }
    }
    // The used marks came with the layout and tell which salvos follow; no index is stored in
    // front of them here.
    for (int i = 0; i < kSalvoCount; ++i) {
        if (!IsSalvoUsed(i))
            continue;
        if (!CSalvo::LoadNew(in, *this, static_cast<uint8_t>(i)))
            return fail("salvo record: cut short");
    }
    // The marker is not part of the record, so it is asked for again; UpdateChartMarker works the
    // flag out afresh before adding one.
    m_markerPending = 1;
    const uint16_t traders = g_World.GetTraderCount();
    // Same rule as in Start: with 4 traders, trader 2 gives factor 1, and an index of 4 or more
    // gives 2.
    for (int s = 0; s < 2; ++s)
        m_sideStrengthFactor[s] = m_entryTrader[s] < traders ? 1 : 2;
    return true;
}
