/*
 * Writes the letter store as one section: a head with version, record count and list heads, then
 * each record in store order. A record is eight common bytes followed by one of three bodies,
 * chosen by its kind.
 */
#include "OldLetterWriter.h"

#include "common/ByteIO.h"
#include "world/MessageList.h"

namespace old_letters {
namespace {

bool TextKind(uint8_t kind) { return kind == 41 || kind == 71 || kind == 99; }
bool BlockKind(uint8_t kind) { return kind >= 60 && kind <= 64; }

void WriteRecord(const CMessage& m, uint32_t version, ByteWriter& out) {
    out.U8(m.m_day);
    out.U8(m.m_month);
    out.U16(m.m_year);
    out.U8(m.m_kind);
    out.U8(m.m_subKind);
    out.U16(m.m_next);
    if (TextKind(m.m_kind)) {
        out.Zeros(4);
        out.U32(m.TextLength());
        out.Bytes(m.Text(), m.TextLength());
    } else if (BlockKind(m.m_kind)) {
        out.Bytes(m.Detail(), version >= 5 ? CMessage::kDetailSize : CMessage::kOldDetailSize);
        // Unlike the text above, this data goes out without its length.
        out.Bytes(m.Data(), m.DataLength());
    } else {
        out.Bytes(m.m_payload, sizeof m.m_payload);
    }
}

}  // namespace

void WriteLetters(const CMessageList& letters, uint32_t version, ByteWriter& out) {
    out.U32(0xAFFE0000u | version);
    // The count field has 16 bits, so it can hold at most 65535 records.
    out.U16(static_cast<uint16_t>(letters.m_records.size()));
    out.U16(letters.m_freeHead);
    out.U16(letters.m_chronicleHead);
    if (version >= 2)
        out.U16(letters.m_reserved);
    for (const CMessage& m : letters.m_records)
        WriteRecord(m, version, out);
}

}  // namespace old_letters
