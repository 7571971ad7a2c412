// The letter record: its three payload forms, its copies and its image in the save game.
#include <algorithm>

#include "world/MessageList.h"
#include "world/WorldDate.h"

namespace {

// One row per kind. The kind byte itself is the index, so the order of the rows is the mapping,
// and a new kind has to keep the position that its number demands. A class runs from 1 to 4 here,
// which leaves 0 free to mean a kind outside the table.
struct KindInfo {
    const char* title;
    uint8_t letterClass;
};

// Ticker title and class of every kind; kinds 60..64 take their title from the data block.
constexpr KindInfo kKinds[kLetterKindCount] = {
    {"Launching", 2},
    {"Shipyard order", 3},
    {"No repair", 3},
    {"Completion", 2},
    {"New captain", 2},
    {"Retirement", 2},
    {"Promotion", 4},
    {"Ship trade", 3},
    {"Good harvest", 4},
    {"Harvest failure", 4},
    {"Accusation", 1},
    {"Hanse day", 1},
    {"Guild entry", 4},
    {"Opening", 4},
    {"Move", 4},
    {"Dump", 4},
    {"Dump", 4},
    {"Tax Bill", 3},
    {"Maturity", 2},
    {"Distraint", 1},
    {"Annulment", 1},
    {"Burglary", 2},
    {"Burglary", 2},
    {"Traveller", 2},
    {"Traveller", 2},
    {"Indictment", 1},
    {"Order", 2},
    {"Sank", 2},
    {"Discovery", 4},
    {"Expedition", 2},
    {"Memo", 2},
    {"Offer", 2},
    {"Bereft", 2},
    {"Marriage Broker", 2},
    {"Advertising", 2},
    {"Marriage", 4},
    {"Festival", 2},
    {"Dowry", 2},
    {"Repayment", 2},
    {"Dividend", 3},
    {"Dividend", 2},
    {"Naval battle", 2},
    {"Pirates", 2},
    {"It's a pitty", 2},
    {"Auctioned", 1},
    {"Auctioned", 1},
    {"Keep", 1},
    {"City wall", 1},
    {"Captured", 2},
    {"Convoy", 1},
    {"Convoy", 1},
    {"Marriage", 2},
    {"Loss", 2},
    {"Famine", 4},
    {"City wall", 1},
    {"Extra tax", 1},
    {"Siege", 4},
    {"Pirates", 4},
    {"Pirates", 4},
    {"Outrigger", 1},
    {"Message", 4},
    {"Writing", 1},
    {"Letter", 2},
    {"Info", 3},
    {"", 4},
    {"Piratenjagd", 1},
    {"End Hunting", 1},
    {"Plunder", 2},
    {"", 4},
    {"", 4},
    {"Map", 2},
    {"Elections", 1},
    {"Boycott", 1},
    {"Town watch", 1},
    {"acquittal", 1},
    {"Fine", 1},
    {"Boycott", 1},
    {"Captain", 2},
    {"Captain", 2},
    {"Captain", 2},
    {"Captain", 2},
    {"Captain", 2},
    {"Captain", 2},
    {"Siege", 4},
    {"Pirates", 4},
    {"Mayor", 4},
    {"Discovery", 4},
    {"Hanse day", 4},
    {"Pest", 4},
    {"Fire", 4},
    {"Fullfilled", 3},
    {"Breach of promise", 2},
    {"Boycott ended", 1},
    {"Auctioned", 2},
    {"Reputation", 1},
    {"?", 4},
    {"New Office", 2},
    {"Completion", 2},
    {"Dividend", 2},
    {"Expedition", 3},
};

// Stands in wherever a record has no block of its own or a caller passes none, so Detail() can
// hand out a readable pointer without a null case.
constexpr uint8_t kNoDetail[CMessage::kDetailSize] = {};

}  // namespace

// The kind may come straight from a save game, so it is checked against the table before it is
// used as an index; an unknown kind gets class 0.
int LetterClass(uint8_t kind) { return kind < kLetterKindCount ? kKinds[kind].letterClass : 0; }
// An unknown kind gives null, while some known kinds give an empty title; callers have to tell the
// two apart.
const char* LetterTitle(uint8_t kind) { return kind < kLetterKindCount ? kKinds[kind].title : nullptr; }
// With IsBlockLetter this decides the payload form of a record. A kind that matches neither is
// plain and keeps its data in m_payload itself.
bool IsTextLetter(uint8_t kind) {
    return kind == kLetterNavalBattle || kind == kLetterElections || kind == kLetterExpedition;
}
bool IsBlockLetter(uint8_t kind) { return kind >= kLetterMissionFirst && kind <= kLetterMissionLast; }

// The storage is made at the first text or block, so a plain letter costs no allocation. An
// existing one is reused with its contents, which is why the setters assign over the old bytes.
CMessage::Owned& CMessage::Own() {
    if (!m_owned)
        m_owned = std::make_unique<Owned>();
    return *m_owned;
}

// A null text stores an empty one, whatever length says. The payload then mirrors the result: its
// first word is 0 and the word at offset 4 holds the stored length, taken after the bytes are in
// place.
void CMessage::SetText(const void* text, uint32_t length) {
    Owned& owned = Own();
    const uint8_t* p = static_cast<const uint8_t*>(text);
    owned.bytes.assign(p, p + (p ? length : 0));
    SetPayloadU32(0, 0);
    SetPayloadU32(4, TextLength());
}

// The first four detail bytes belong to this method: whatever the caller passes there is replaced
// by the length really stored, so a null data pointer with a length of 50 ends up as 0.
void CMessage::SetBlocks(const uint8_t detail[kDetailSize], const void* data, uint32_t length) {
    Owned& owned = Own();
    std::memcpy(owned.detail, detail ? detail : kNoDetail, kDetailSize);
    const uint8_t* p = static_cast<const uint8_t*>(data);
    owned.bytes.assign(p, p + (p ? length : 0));
    const uint32_t stored = DataLength();
    // Low byte first: a length of 300 (0x12C) is stored as 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        owned.detail[i] = static_cast<uint8_t>(stored >> (8 * i));
    std::memset(m_payload, 0, sizeof m_payload);
}

const uint8_t* CMessage::Detail() const { return m_owned ? m_owned->detail : kNoDetail; }

// Writes bytes 4 to 7 of the detail, directly behind the length, low byte first. A record without
// storage is left alone; no block is made just for this value.
void CMessage::SetDetailValue(uint32_t value) {
    if (!m_owned)
        return;
    for (int i = 0; i < 4; ++i)
        m_owned->detail[4 + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t CMessage::DateTick() const {
    // A month above 11 (a damaged record) reads as December rather than past the table.
    const uint32_t month = std::min<uint32_t>(m_month & kLetterMonthMask, 11);
    // Counts days with 365 to each year and no leap days, then scales by 256 ticks a day, so
    // letters dated one day apart differ by 256. Days count from 1, hence the subtraction.
    return (kMonthStart[month] + m_year * 365u + m_day - 1u) * 256u;
}

// Leaves m_next untouched: the record's place in a chain is for the caller to settle.
void CMessage::Release() {
    m_owned.reset();
    m_day = 0;
    m_month = 0;
    m_year = 0xFFFF;
    m_kind = kLetterFree;
    m_subKind = 0;
    std::memset(m_payload, 0, sizeof m_payload);
}

// Leaves out m_next and m_owned, because the copy and the move treat these two differently.
void CMessage::CopyFields(const CMessage& source) {
    m_day = source.m_day;
    m_month = source.m_month;
    m_year = source.m_year;
    m_kind = source.m_kind;
    m_subKind = source.m_subKind;
    std::memcpy(m_payload, source.m_payload, sizeof m_payload);
}

// A deep copy: the target gets storage of its own and keeps its own m_next, so it stays in the
// chain it is in. Copying onto itself has to return early, or the reset below would destroy the
// text before it is copied.
void CMessage::CopyFrom(const CMessage& source) {
    if (this == &source)
        return;
    CopyFields(source);
    m_owned.reset();
    if (source.m_owned)
        m_owned = std::make_unique<Owned>(*source.m_owned);
    if (IsTextLetter(m_kind))
        SetPayloadU32(4, TextLength());
}

// Takes over the storage and also the chain link, then turns the source into a free record with no
// successor. Anything that pointed to the source's old position still has to be redirected by the
// caller.
void CMessage::MoveFrom(CMessage& source) {
    if (this == &source)
        return;
    CopyFields(source);
    m_next = source.m_next;
    m_owned = std::move(source.m_owned);
    source.m_kind = kLetterFree;
    source.m_subKind = 255;
    source.m_next = 0xFFFF;
    std::memset(source.m_payload, 0, sizeof source.m_payload);
}

// --- the record's image ---

struct MessageSaveHooks {
    // Text kinds: 4 bytes without meaning (written 0), the u32 length L and the L text bytes.
    static void WriteText(const CMessage& m, ByteWriter& out, uint32_t) {
        out.U32(0);
        out.U32(m.TextLength());
        if (m.TextLength() != 0)
            out.Bytes(m.Text(), m.TextLength());
    }
    static void ReadText(CMessage& m, ByteReader& in, uint32_t) {
        in.U32();
        const uint32_t length = in.U32();
        if (in.Failed())
            return;
        // Checked before SetText, which copies length bytes and knows nothing of the reader's end.
        if (length > in.Remaining()) {
            in.Fail("a letter text runs past the section");
            return;
        }
        m.SetText(in.Data() + in.Pos(), length);
        in.Skip(length);
    }
    // The 8 covers the two leading words; a text of 3 characters takes 11 bytes. Without a record
    // only this fixed part is counted.
    static uint32_t TextSize(const CMessage* m, uint32_t) { return 8 + (m ? m->TextLength() : 0); }

    // Block kinds: the detail block (8 bytes up to version 4) and D data bytes, D its first u32.
    static uint32_t DetailSize(uint32_t v) {
        return v >= kLetterSectionDetail16 ? CMessage::kDetailSize : CMessage::kOldDetailSize;
    }
    // The length goes out first and the detail follows from its byte 4, so both together fill
    // exactly the DetailSize(v) bytes that ReadBlocks takes as one block.
    static void WriteBlocks(const CMessage& m, ByteWriter& out, uint32_t v) {
        out.U32(m.DataLength());
        out.Bytes(m.Detail() + 4, DetailSize(v) - 4);
        if (m.DataLength() != 0)
            out.Bytes(m.Data(), m.DataLength());
    }
    static void ReadBlocks(CMessage& m, ByteReader& in, uint32_t v) {
        // What older sections lack: no event record, register 0, no answers, none chosen.
        uint8_t detail[CMessage::kDetailSize] = {0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 255, 0, 0, 0};
        // An older section overwrites only the first 8 bytes, and the defaults behind them stay.
        in.Bytes(detail, DetailSize(v));
        // The top byte is widened before the shift, so a value of 128 or more does not run into
        // the sign bit of an int.
        const uint32_t length = static_cast<uint32_t>(detail[0] | detail[1] << 8 | detail[2] << 16) |
                                static_cast<uint32_t>(detail[3]) << 24;
        if (in.Failed())
            return;
        if (length > in.Remaining()) {
            in.Fail("a letter's data block runs past the section");
            return;
        }
        m.SetBlocks(detail, in.Data() + in.Pos(), length);
        in.Skip(length);
    }
    static uint32_t BlocksSize(const CMessage* m, uint32_t v) {
        return DetailSize(v) + (m ? m->DataLength() : 0);
    }

    static bool IsPlain(const CMessage& m) { return !IsTextLetter(m.m_kind) && !IsBlockLetter(m.m_kind); }
    static bool IsText(const CMessage& m) { return IsTextLetter(m.m_kind); }
    static bool IsBlock(const CMessage& m) { return IsBlockLetter(m.m_kind); }

    static constexpr fields::Hooks<CMessage> kText = {&WriteText, &ReadText, &TextSize};
    static constexpr fields::Hooks<CMessage> kBlocks = {&WriteBlocks, &ReadBlocks, &BlocksSize};
};

namespace {
using fields::Member;
using fields::Wire;

// The order is the order in the save game. The kind has to come before the payload entries, whose
// conditions test the kind just read. The six fields in front take 8 bytes, so a text letter of 3
// characters takes 8 + 11 = 19.
constexpr fields::Field<CMessage> kRecordLayout[] = {
    Member<&CMessage::m_day>(Wire::U8),
    Member<&CMessage::m_month>(Wire::U8),
    Member<&CMessage::m_year>(Wire::U16),
    Member<&CMessage::m_kind>(Wire::U8),
    Member<&CMessage::m_subKind>(Wire::U8),
    Member<&CMessage::m_next>(Wire::U16),
    Member<&CMessage::m_payload>(Wire::U8).When(&MessageSaveHooks::IsPlain),
    fields::Custom(MessageSaveHooks::kText)
        .When(&MessageSaveHooks::IsText)
        .Named("a letter text is cut short"),
    fields::Custom(MessageSaveHooks::kBlocks)
        .When(&MessageSaveHooks::IsBlock)
        .Named("a letter's blocks are cut short"),
};
}  // namespace

fields::Layout<CMessage> CMessage::SaveLayout() { return kRecordLayout; }

uint32_t CMessage::GetSaveSize() const { return fields::SizeOf(SaveLayout(), kLetterSectionVersion, this); }

void CMessage::Save(ByteWriter& out) const { fields::Write(SaveLayout(), *this, out, kLetterSectionVersion); }

// The record is emptied first, so no earlier text survives a failed read or a change of form. The
// result is the reader's state, so it is also false if the reader had failed before the call.
bool CMessage::Load(ByteReader& in, uint32_t version) {
    Release();
    fields::Read(SaveLayout(), *this, in, version);
    return in.Ok();
}
