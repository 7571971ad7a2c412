#pragma once
// The driver's --loans lines: the loans between traders and the towns' citizens, the towns'
// loan offers and the company shares, so that posted loan and share commands can be checked
// against the world they change. Every line starts with "loans".
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

class LoanReport {
public:
    explicit LoanReport(uint16_t player) : m_player(player) {}
    // Before the run: the player's home town's loan offers (slot, amount, term) and every
    // computer trader's company value, to pick a lender's offer and a company from.
    void PrintBefore();
    // After each day of the run: a line per loan record that appeared (its index, parties and
    // sums); on the first of a month first the block of the month before: the loans running at
    // its end, the money lent and repaid (by the borrower or collected) during it, the towns'
    // filled offer slots, the shares held and on offer, and the dividends the player received.
    void AfterDay(uint32_t day);

private:
    void PrintMonth();
    // What the report last saw of a loan record: its tick word (the town in the low byte) and
    // amount tell one loan from a later one in the same record.
    struct Loan {
        bool open = false;
        uint32_t tick = 0;
        uint16_t amount = 0;
        uint16_t toRepay = 0;
    };
    uint16_t m_player;
    std::vector<Loan> m_loans;  // by record index
    uint32_t m_running = 0;
    int64_t m_lent = 0;
    int64_t m_repaid = 0;
    uint32_t m_dividends = 0;
    int64_t m_dividendSum = 0;
    std::set<std::pair<uint16_t, uint32_t>> m_seenDividendLetters;  // letter index, date tick
};
