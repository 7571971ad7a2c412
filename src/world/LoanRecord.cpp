/*
 * Converts a loan record to the four parameter words of a command and back. Both directions run
 * the same field table over a temporary byte buffer, so what one writes the other reads at the
 * same place.
 */
#include "world/LoanRecord.h"

#include <vector>

#include "common/ByteIO.h"
#include "common/SaveVersions.h"

namespace {
using L = LoanRecord;
using fields::Member;
using fields::Wire;
// The widths add up to 16 bytes, with names and spare taking two each, which fills p1 to p4
// exactly. A different total would no longer match the four word reads in ToCommand.
constexpr fields::Field<L> kLayout[] = {
    Member<&L::rate>(Wire::U8),    Member<&L::rank>(Wire::U8),       Member<&L::names>(Wire::U8),
    Member<&L::amount>(Wire::U16), Member<&L::repayment>(Wire::U16), Member<&L::term>(Wire::U8),
    Member<&L::kind>(Wire::U8),    Member<&L::lender>(Wire::U8),     Member<&L::borrower>(Wire::U8),
    Member<&L::town>(Wire::U8),    Member<&L::slot>(Wire::U8),       Member<&L::spare>(Wire::U8),
};
}  // namespace

fields::Layout<LoanRecord> LoanRecord::Layout() { return kLayout; }

void LoanRecord::ToCommand(GameCommand& cmd) const {
    std::vector<uint8_t> bytes;
    ByteWriter w(bytes);
    fields::Write(Layout(), *this, w, kSaveVersion);
    ByteReader r(bytes);
    cmd.p1 = r.U32();
    cmd.p2 = r.U32();
    cmd.p3 = r.U32();
    cmd.p4 = r.U32();
}

LoanRecord LoanRecord::FromCommand(const GameCommand& cmd) {
    std::vector<uint8_t> bytes;
    ByteWriter w(bytes);
    for (uint32_t word : {cmd.p1, cmd.p2, cmd.p3, cmd.p4})
        w.U32(word);
    ByteReader r(bytes);
    LoanRecord record;
    fields::Read(Layout(), record, r, kSaveVersion);
    return record;
}
