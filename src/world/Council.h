#pragma once
// The league's politics around the town councils: the candidate lists of the mayor and
// alderman elections, the alderman's result letter, and the bounded text the result letters
// are written into.
#include <cstdarg>
#include <cstdint>
#include <cstdio>

// A candidate list: mayor elections list candidates (a trader index, or 255 - k for built-in
// member k), alderman elections list towns (255 an empty entry).
struct CouncilCandidates {
    uint8_t candidates[4] = {255, 255, 255, 255};
    uint8_t rankLevels[4] = {};
    uint8_t socialRanks[4] = {};
    uint8_t firstNames[4] = {};
    uint8_t familyNames[4] = {};
};

struct ElectionVoters {
    int64_t rich = 0;
    int64_t wealthy = 0;
    int64_t poor = 0;
};

// Standing A and B of built-in council members 0..3.
constexpr int32_t kBuiltInStanding[4] = {34, 30, 26, 20};
// The league standing score a built-in mayor stands with.
constexpr int32_t kBuiltInLeagueScore = 2179;

// True when the council byte (a seat, mayor or alderman byte) names a trader rather than a
// built-in member.
bool IsTraderByte(uint8_t value);
// Council seats of all towns that a trader holds.
uint32_t CountOccupiedSeats();
// The built-in member a mayor or alderman byte names.
inline int BuiltInMember(uint8_t value) { return (~value) & 3; }

// The first and family name of whom a mayor byte of the town names.
void GetMayorNames(uint8_t town, uint8_t mayor, const char*& first, const char*& family);

class CTrader;
// A candidate entry from a trader: rank level, social rank at home and names.
void FillCandidateFromTrader(CouncilCandidates& list, int i, const CTrader& trader);

// The four candidate towns of the alderman election with their mayors' ranks and names.
CouncilCandidates ListAldermanCandidates();
// The result letter to every player and competitor and the chronicle's line.
void PostAldermanElectionResult(const uint8_t (&towns)[4], const uint8_t (&votes)[4], uint8_t conferenceTown,
                                uint8_t winnerTown);
uint8_t GetAldermanRankLevel();

// A letter text of at most 2047 characters: what does not fit is cut.
class LetterText {
public:
    static constexpr int kSize = 2048;
    void Append(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        if (m_length >= kSize - 1)
            return;
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(m_text + m_length, static_cast<size_t>(kSize - m_length), format, args);
        va_end(args);
        if (n > 0)
            m_length = n < kSize - m_length ? m_length + n : kSize - 1;
    }
    const char* Text() const { return m_text; }
    uint32_t Length() const { return static_cast<uint32_t>(m_length); }

private:
    char m_text[kSize] = {};
    int m_length = 0;
};

// A text letter of the elections kind to the trader.
void PostElectionLetter(uint16_t trader, uint8_t subKind, const LetterText& text);
