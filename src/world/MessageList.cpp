// The letter store: posting, expiry, the lists' own operations and their check with repair.
#include "world/MessageList.h"

#include <cstdio>

#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/Indexes.h"
#include "common/MessageSink.h"
#include "common/Random.h"
#include "common/SessionLink.h"
#include "fleet/Fleet.h"
#include "fleet/MissionPoints.h"
#include "world/World.h"

// Keeps the letters of traders and the chronicle as singly linked lists of 16-bit indexes inside
// one growable array. Unused records form a further list in the same array, which ends at the
// record count, while the letter lists end at kNone16. Post checks the lists, stamps the letter,
// filters by the trader's settings, announces it and puts a deep copy at the head of a human
// trader's list; ExpireLetters and the removal methods hand records back to the free list. Taking
// a record can grow the array and move its contents, so indexes survive growth but pointers and
// references to records do not.
CMessageList g_Letters;

namespace {

// Keep periods in ticks by keep setting; 0 means the class is not delivered at all.
constexpr uint32_t kKeepPeriods[] = {0xFFFFFFFFu, 10240, 5120, 2560, 1280, 0};
// As a period it never runs out: ExpireLetters removes a letter when its 32-bit age is greater
// than the period, and no such age exceeds this value.
constexpr uint32_t kKeepForEver = 0xFFFFFFFFu;
// A day has 256 ticks, as in CMessage::DateTick, so a week is 1792 ticks and the table's 1280 is
// five days.
constexpr uint32_t kWeekTicks = 7 * 256;

// A setting outside the table (a damaged trader record) keeps the letters for ever.
uint32_t KeepPeriod(uint8_t setting) {
    return setting < sizeof kKeepPeriods / sizeof kKeepPeriods[0] ? kKeepPeriods[setting] : kKeepForEver;
}

bool ValidTrader(int trader) { return trader >= 0 && trader < g_World.GetTraderCount(); }
// The pointer is not checked here, so the index must have passed ValidTrader or come from a loop
// below the trader count.
CTrader& TraderAt(int trader) { return *g_World.GetTrader(static_cast<uint16_t>(trader)); }

// Whether a letter of the kind reaches the trader at all, by its class and the trader's settings.
bool Delivered(const CTrader& trader, uint8_t kind) {
    // Setting 5 gives period 0 and so blocks a class, but maps, tax bills and class 4 get through
    // whatever the settings say. A kind without a known class is not delivered.
    switch (LetterClass(kind)) {
    case 1: return KeepPeriod(trader.m_letterSettings[0]) != 0;
    case 2: return kind == kLetterMap || KeepPeriod(trader.m_letterSettings[1]) != 0;
    case 3: return kind == kLetterTaxBill || KeepPeriod(trader.m_letterSettings[2]) != 0;
    case 4: return true;
    default: return false;
    }
}

// How long the trader keeps a letter of the kind.
uint32_t ExpiryPeriod(const CTrader& trader, uint8_t kind) {
    // Must agree with Delivered: the kinds that bypass the settings there have fixed periods here.
    // The settings are read at expiry time, so a changed setting also applies to letters already
    // in the box.
    switch (LetterClass(kind)) {
    case 1: return KeepPeriod(trader.m_letterSettings[0]);
    case 2: return kind == kLetterMap ? kKeepForEver : KeepPeriod(trader.m_letterSettings[1]);
    case 3: return kind == kLetterTaxBill ? kWeekTicks : KeepPeriod(trader.m_letterSettings[2]);
    case 4: return kind == kLetterWages || kind == kLetterRents ? kWeekTicks : kKeepForEver;
    default: return 0;
    }
}

// The format may hold at most two %i; with a single one the second argument is ignored. Text
// beyond 127 characters is cut off.
void Report(const char* format, int a, int b = 0) {
    char text[128];
    std::snprintf(text, sizeof text, format, a, b);
    ReportMessage(text);
}

}  // namespace

// --- the lists ---

uint16_t* CMessageList::HeadOf(int trader) {
    if (trader < 0)
        return &m_chronicleHead;
    // The address of the head is returned, not its value, so that Unlink can rewrite it when the
    // first letter goes.
    return ValidTrader(trader) ? &TraderAt(trader).m_firstLetter : nullptr;
}

uint16_t CMessageList::TakeFree() {
    // A free head equal to the record count means an empty free list. After a successful Grow the
    // same index names the first new record, so the code below needs no second case.
    if (m_freeHead >= m_records.size() && !Grow()) {
        Report("The letter store is full (%i letters): a letter is dropped",
               static_cast<int>(m_records.size()));
        return kNone16;
    }
    const uint16_t index = m_freeHead;
    m_freeHead = m_records[index].m_next;
    return index;
}

// The record must already be out of its list, since its m_next is overwritten here. Freed records
// are reused last in, first out.
void CMessageList::FreeRecord(uint16_t index) {
    CMessage& record = m_records[index];
    record.Release();
    record.m_next = m_freeHead;
    m_freeHead = index;
}

bool CMessageList::Unlink(uint16_t* head, uint16_t letter) {
    // Walks the links rather than the records, so the head needs no special case. With 5, 2, 9 in
    // the list, removing 2 writes 9 into the m_next of record 5. The step limit ends the walk on a
    // list that loops.
    uint16_t* link = head;
    for (size_t steps = 0; *link < m_records.size() && steps < m_records.size(); ++steps) {
        CMessage& record = m_records[*link];
        if (*link == letter) {
            *link = record.m_next;
            return true;
        }
        link = &record.m_next;
    }
    return false;
}

void CMessageList::Stamp(CMessage& letter) const {
    letter.m_day = g_World.m_day;
    // Assigning the whole byte also drops a pending mark left from earlier: month 3 becomes 0x83.
    letter.m_month = static_cast<uint8_t>(g_World.m_month | kLetterUnread);
    letter.m_year = g_World.m_year;
}

void CMessageList::Clear() {
    m_records.clear();
    // Zero equals the record count of the empty store, so the next TakeFree grows it first.
    m_freeHead = 0;
    m_reserved = 0;
    m_chronicleHead = kNone16;
    // The heads have to be reset too, or old indexes would point at live records again once the
    // store has grown.
    for (uint16_t t = 0; t < g_World.GetTraderCount(); ++t)
        g_World.GetTrader(t)->m_firstLetter = kNone16;
}

bool CMessageList::Grow() {
    const uint32_t old = static_cast<uint32_t>(m_records.size());
    if (old >= kMaxRecords)
        return false;
    // The last step is shorter: from 65400 records the store grows by 135 to 65535, not by 200.
    const uint32_t grown = std::min<uint32_t>(old + kGrowStep, kMaxRecords);
    std::vector<CMessage> records(grown);
    // The free list's end marker is the old count, which is now the index of the first new record.
    // An empty list, or the tail of one with records left, therefore leads into the new records
    // without relinking.
    if (m_freeHead > old)
        m_freeHead = static_cast<uint16_t>(old);
    for (uint32_t i = 0; i < old; ++i)
        records[i].MoveFrom(m_records[i]);
    // The new records chain from the old count to the new count (none).
    for (uint32_t i = old; i < grown; ++i) {
        records[i].m_kind = kLetterFree;
        records[i].m_next = static_cast<uint16_t>(i + 1);
    }
    m_records.swap(records);
    return true;
}

void CMessageList::Post(int receiver, CMessage& letter) {
    const int traders = g_World.GetTraderCount();
    // A receiver equal to the trader count passes this test but gets nothing, because last then
    // becomes -1 and the loop does not run.
    if (letter.m_kind >= kLetterKindCount || receiver > traders)
        return;
    Validate();
    Stamp(letter);
    // Chronicle entries skip the settings and the announcement.
    if (receiver < kToEveryPlayer) {
        const uint16_t index = TakeFree();
        if (index == kNone16)
            return;
        m_records[index].CopyFrom(letter);
        m_records[index].m_next = m_chronicleHead;
        m_chronicleHead = index;
        return;
    }
    int first = receiver;
    int last = receiver < traders ? receiver : -1;
    if (receiver == kToEveryPlayer) {
        // Indexes below kTownCount are left out of a letter to every player.
        first = kTownCount;
        last = traders - 1;
    }
    for (int t = first; t <= last; ++t) {
        if (!Delivered(TraderAt(t), letter.m_kind))
            continue;
        // Comes before the copy so that a pending mark set on the letter reaches the stored
        // record. It also runs for traders who are not human, though they get no stored letter.
        AnnounceLetter(t, letter);
        if (!TraderAt(t).IsHuman())
            continue;
        const uint16_t index = TakeFree();
        if (index == kNone16)
            continue;
        CTrader& trader = TraderAt(t);
        m_records[index].CopyFrom(letter);
        m_records[index].m_next = trader.m_firstLetter;
        trader.m_firstLetter = index;
    }
    Validate();
}

void CMessageList::ExpireLetters(int trader) {
    if (!ValidTrader(trader))
        return;
    const uint32_t now = g_World.GetTick();
    Validate();
    CTrader& owner = TraderAt(trader);
    uint16_t* link = &owner.m_firstLetter;
    for (size_t steps = 0; *link < m_records.size() && steps < m_records.size(); ++steps) {
        const uint16_t index = *link;
        CMessage& letter = m_records[index];
        // A record without a valid kind, such as a freed one, ends the list here, as its m_next
        // may lead into another list.
        if (letter.m_kind >= kLetterKindCount) {
            *link = kNone16;
            break;
        }
        const uint32_t date = letter.DateTick();
        // A date ahead of the clock counts as age 0; the unsigned difference would otherwise wrap
        // to a huge age and expire the letter at once.
        const uint32_t age = now > date ? now - date : 0;
        // A letter is still kept at exactly its period: with 1280 it goes at age 1281. The link
        // has to be moved on before FreeRecord overwrites m_next, and it then already names the
        // next letter to test.
        if (age > ExpiryPeriod(owner, letter.m_kind)) {
            *link = letter.m_next;
            FreeRecord(index);
        } else {
            link = &letter.m_next;
        }
    }
    Validate();
}

void CMessageList::MarkRead(int trader, uint16_t letter) {
    if (letter >= m_records.size() || !ValidTrader(trader))
        return;
    for (uint16_t index : Chain(TraderAt(trader).m_firstLetter)) {
        if (index == letter) {
            // Clears bit 0x80 alone, so the month and a pending mark stay.
            m_records[index].m_month &= static_cast<uint8_t>(~kLetterUnread);
            return;
        }
    }
}

void CMessageList::DeleteLetter(int trader, uint16_t letter) {
    uint16_t* head = HeadOf(trader);
    if (!head || letter >= m_records.size())
        return;
    Validate();
    // Freeing depends on the unlinking: a letter from another list, or one already free, would
    // otherwise enter the free list while still linked elsewhere.
    if (Unlink(head, letter))
        FreeRecord(letter);
    Validate();
}

void CMessageList::SetTraderLetterSettings(const uint8_t settings[8], int trader, uint8_t options) {
    if (!ValidTrader(trader))
        return;
    CTrader& owner = TraderAt(trader);
    std::memcpy(owner.m_letterSettings, settings, sizeof owner.m_letterSettings);
    owner.m_letterOptions = options;
}

void CMessageList::ClearProposalAnswers(uint16_t firstLetter) {
    for (uint16_t index : Chain(firstLetter)) {
        CMessage& letter = m_records[index];
        if (letter.m_kind == kLetterMarriageBroker)
            letter.SetPayloadU16(6, 0);
        else if (letter.m_kind == kLetterAdvertising)
            letter.m_payload[7] = 0;
    }
}

// The pointer in out holds until the store next grows, so fill the letter before adding another.
// The kind is stored unchecked, and nothing is announced or filtered by the settings.
uint16_t CMessageList::AddLetter(int trader, uint8_t kind, CMessage*& out) {
    out = nullptr;
    Validate();
    const uint16_t index = TakeFree();
    if (index == kNone16)
        return kNone16;
    CMessage& letter = m_records[index];
    Stamp(letter);
    letter.m_kind = kind;
    letter.m_next = kNone16;
    if (ValidTrader(trader)) {
        CTrader& owner = TraderAt(trader);
        letter.m_next = owner.m_firstLetter;
        owner.m_firstLetter = index;
    }
    Validate();
    out = &letter;
    return index;
}

int16_t CMessageList::TakeLetter(int trader, uint8_t subKind, uint16_t key) {
    if (!ValidTrader(trader))
        return -1;
    uint16_t* link = &TraderAt(trader).m_firstLetter;
    for (size_t steps = 0; *link < m_records.size() && steps < m_records.size(); ++steps) {
        const uint16_t index = *link;
        CMessage& letter = m_records[index];
        if (letter.m_kind == kLetterShipRequest && letter.m_subKind == subKind &&
            letter.GetPayloadU16(0) == key) {
            // Read before FreeRecord, which empties the record.
            const int16_t value = static_cast<int16_t>(letter.GetPayloadU16(4));
            *link = letter.m_next;
            FreeRecord(index);
            return value;
        }
        link = &letter.m_next;
    }
    return -1;
}

void CMessageList::RenewMissionLetter(int trader, uint16_t letter, int32_t cost, uint16_t cellBits) {
    if (!ValidTrader(trader) || letter >= m_records.size())
        return;
    CMessage& record = m_records[letter];
    if (record.m_kind != kLetterLocation && record.m_kind != kLetterMap)
        return;
    CTrader& owner = TraderAt(trader);
    // The cells are paid only when the letter is there to be renewed.
    if (!Unlink(&owner.m_firstLetter, letter))
        return;
    // Widened before the negation, as the lowest 32-bit value has no positive counterpart.
    owner.AddMoney(-static_cast<int64_t>(cost));
    record.m_kind = kLetterMap;
    // Cells add up: mask 0x005 with cell bit 0x008 gives 0x00D. As a map the letter no longer
    // expires, and the new stamp makes it unread again at the head of the list.
    record.SetPayloadU16(2, static_cast<uint16_t>(record.GetPayloadU16(2) | cellBits));
    Stamp(record);
    record.m_next = owner.m_firstLetter;
    owner.m_firstLetter = letter;
}

bool CMessageList::HasMissionLetter(uint16_t firstLetter) const {
    for (uint16_t index : Chain(firstLetter))
        if (m_records[index].m_kind == kLetterLocation || m_records[index].m_kind == kLetterMap)
            return true;
    return false;
}

bool CMessageList::HasRankLetter(uint16_t firstLetter, uint16_t value) const {
    // Payload offsets count from byte 8 of the record, so offset 2 here is the +10 of the header's
    // notes.
    for (uint16_t index : Chain(firstLetter))
        if (m_records[index].m_kind == kLetterRankMark && m_records[index].GetPayloadU16(2) == value)
            return true;
    return false;
}

int CMessageList::CheckShipLetter(int trader, int32_t captainId) const {
    if (captainId == -1)
        return 0;
    const uint32_t id = static_cast<uint32_t>(captainId);
    // The id packs the captain's index in the low half and the names in the high half, family name
    // in the lower byte. 0x05030012 is captain 18 with family name 3 and first name 5.
    const uint16_t captain = static_cast<uint16_t>(id);
    const uint16_t names = static_cast<uint16_t>(id >> 16);
    const CCaptain* record = g_Fleet.GetCaptain(captain);
    // The index alone is not enough: the names must match too, or the record now holds a different
    // captain.
    if (!record || record->m_familyName != (names & 0xFF) || record->m_firstName != (names >> 8))
        return 1;
    if (ValidTrader(trader)) {
        for (uint16_t index : Chain(g_World.GetTrader(static_cast<uint16_t>(trader))->m_firstLetter)) {
            const CMessage& letter = m_records[index];
            // The letter stores the halves of the id in reverse order, names first and then the
            // index.
            if (letter.m_kind == kLetterCaptainWanted && letter.GetPayloadU16(2) == captain &&
                letter.GetPayloadU16(0) == names)
                return 2;
        }
    }
    // Without a letter, the captain counts as 0 while he commands a ship in the pirate state, and
    // as 1 otherwise.
    for (uint16_t s = 0; s < g_Fleet.GetShipCapacity(); ++s) {
        const CShip* ship = g_Fleet.GetShip(s);
        if (ship->m_captain == captain && ship->m_state == kShipStatePirate)
            return 0;
    }
    return 1;
}

void CMessageList::RemoveMissionTargetLetters(int trader, uint32_t point) {
    if (!ValidTrader(trader) || point >= kMissionPointCount)
        return;
    const uint16_t x = static_cast<uint16_t>(MissionPoints[point].x);
    const uint16_t y = static_cast<uint16_t>(MissionPoints[point].y);
    uint16_t* link = &TraderAt(trader).m_firstLetter;
    for (size_t steps = 0; *link < m_records.size() && steps < m_records.size(); ++steps) {
        const uint16_t index = *link;
        CMessage& letter = m_records[index];
        const bool here = letter.GetPayloadU16(4) == x && letter.GetPayloadU16(6) == y;
        // Location letters for the point are removed, while maps with bought cells stay in the box
        // and are closed below.
        if (here && letter.m_kind == kLetterLocation) {
            *link = letter.m_next;
            letter.m_kind = kLetterFree;
            letter.m_next = m_freeHead;
            m_freeHead = index;
            // The link already names the following letter, so it must not advance.
            continue;
        }
        // Sets bits 9 to 15 and leaves the nine cell bits 0 to 8 as they were: 0x0005 becomes
        // 0xFE05, which is above kClosedCellMask, so PickHiddenCell passes the map over.
        if (here && letter.m_kind == kLetterMap)
            letter.m_payload[3] |= 0xFE;  // the high byte of the cell mask: closed
        link = &letter.m_next;
    }
}

void CMessageList::PickHiddenCell(int trader, uint16_t& outLetter, uint16_t& outCell) {
    outLetter = kNone16;
    outCell = 0;
    if (!ValidTrader(trader))
        return;
    for (uint16_t index : Chain(TraderAt(trader).m_firstLetter)) {
        const CMessage& letter = m_records[index];
        const uint16_t mask = letter.GetPayloadU16(2);
        // The first match in list order wins. A closed map is skipped, but a location letter with
        // a closed mask is still returned, with cell 0.
        if (letter.m_kind == kLetterLocation || (letter.m_kind == kLetterMap && mask < kClosedCellMask)) {
            outLetter = index;
            if (mask >= kClosedCellMask)
                return;
            // A mask below 511 has at least one of its nine low bits clear, so count is at least 1
            // after the loop.
            uint16_t hidden[9];
            uint32_t count = 0;
            for (int k = 0; k < 9; ++k)
                if ((mask & (1u << k)) == 0)
                    hidden[count++] = static_cast<uint16_t>(1u << k);
            // Drawn on the answering machine from the UI's generator; the cell travels in the command.
            outCell = count == 1 ? hidden[0]
                                 : hidden[(static_cast<uint32_t>(g_UiRandom.Next()) & 255u) * count / 256u];
            return;
        }
    }
}

uint32_t CMessageList::CountLetters(int trader) const {
    uint16_t index =
        trader < 0 ? m_chronicleHead
                   : (ValidTrader(trader) ? g_World.GetTrader(static_cast<uint16_t>(trader))->m_firstLetter
                                          : kNone16);
    uint32_t count = 0;
    // The count doubles as the step limit, so a looping list yields the record count at most.
    for (; index < m_records.size() && count < m_records.size(); ++count)
        index = m_records[index].m_next;
    return count;
}

// --- the check with repair ---

void CMessageList::Validate() {
    const size_t count = m_records.size();
    // Shared by all the walks, so a record may be in one list only. Each step marks a new record,
    // which bounds a walk even on a loop. Records in no list go unreported.
    std::vector<uint8_t> seen(count, 0);
    if (m_freeHead > count) {
        Report("Freibrief ist %i. Es sind %i Briefe vorhanden", m_freeHead, static_cast<int>(count));
        m_freeHead = static_cast<uint16_t>(count);
    }
    // Walks a list from its head link; a record met before cuts the list at the link to it.
    auto walk = [&](uint16_t* link, uint16_t cut) {
        while (*link < count) {
            if (seen[*link]) {
                *link = cut;
                return false;
            }
            seen[*link] = 1;
            link = &m_records[*link].m_next;
        }
        return true;
    };
    for (uint16_t t = 0; t < g_World.GetTraderCount(); ++t)
        if (!walk(&g_World.GetTrader(t)->m_firstLetter, kNone16))
            Report("Haendler %i hat einen Fehler in seiner Briefliste", t);
    if (!walk(&m_chronicleHead, kNone16))
        ReportMessage("Fehler in der Chronik");
    // Walked last so that letter lists win: a record found both in a trader's list and here stays
    // with the trader, and the free list is cut before it with its own end marker, the record
    // count.
    if (!walk(&m_freeHead, static_cast<uint16_t>(count)))
        ReportMessage("Fehler in der Freiliste");
}
