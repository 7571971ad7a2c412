#pragma once
// The 16-byte loan entry: what the lender's window lists (a loan the citizens offer, a loan
// they ask for) and what the loan command carries as its four parameter words.
#include <cstdint>

#include "common/FieldLayout.h"
#include "common/GameCommand.h"

struct LoanRecord {
    static constexpr uint32_t kSize = 16;
    static constexpr uint8_t kCitizens = 255;  // lender or borrower: the town's citizens
    static constexpr uint8_t kCitizenLoan = 2;
    static constexpr uint8_t kFirstRequestSlot = 3;  // slots 0..2 offers, 3..5 requests

    uint8_t rate = 0;  // weekly, in tenths of a percent
    uint8_t rank = 0;  // the borrower's social rank
    uint8_t names[2] = {};
    uint16_t amount = 0;
    uint16_t repayment = 0;
    uint8_t term = 0;  // weeks
    uint8_t kind = 0;
    uint8_t lender = 0;
    uint8_t borrower = 0;
    uint8_t town = 0;
    uint8_t slot = 0;
    uint8_t spare[2] = {};

    bool operator==(const LoanRecord&) const = default;
    static fields::Layout<LoanRecord> Layout();

    // The record as the command's p1..p4 (little-endian words) and back; the type is left as is.
    void ToCommand(GameCommand& cmd) const;
    static LoanRecord FromCommand(const GameCommand& cmd);
};
