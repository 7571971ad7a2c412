#pragma once
// Letter and chronicle texts: a letter record's kind and payload turned into the marked-up text
// of the message parchment, with the parchment's shape, seal and answer buttons. Reads the
// letter store, the world, the fleet and the name lists; changes nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "2DLib/DialogParchment.h"

class CMessage;

// What the composer needs to know besides the letter.
struct LetterContext {
    uint16_t player = 0;  // the local player, who reads the letter
    uint32_t tick = 0;    // the world tick now
    std::string rowDate;  // the list row's date text (a finished building names it)
    std::string picture;  // "\h<id>_" of a location letter's picture; empty for none
};

// A composed letter. The parameters' text and caption pointers are left null: the caller points
// them at `text` and `captions` when it shows the letter.
struct ComposedLetter {
    std::string text;
    ParchmentParams params;
    std::vector<std::string> captions;
    // The tick at which the letter is to be composed again (an offer that runs out).
    uint32_t recomposeTick = 0xFFFFFFFFu;
    // A sunk ship's position, for the sea chart to centre on.
    bool centreChart = false;
    int32_t chartX = 0;
    int32_t chartY = 0;
};

// Composes a letter; false (and nothing composed) for a kind without a letter text, such as the
// chronicle's own kinds and kinds 100 and above.
bool ComposeLetterText(const CMessage& letter, const LetterContext& context, ComposedLetter& out);

// The chronicle of world events, newest first with a date line per day; false when the
// chronicle is empty. The heading carries today's date.
bool ComposeChronicleText(std::string& out);

// The text of one chronicle entry (empty for kinds without one).
void ComposeChronicleEntry(const CMessage& entry, std::string& out);

// A date given as year, month (1-based) and day, with a month 0 taken as the first of January
// and a day one past its month's end as the first of the next month.
struct LetterDate {
    uint32_t month;
    uint32_t day;
    uint32_t year;
};
LetterDate FixLetterDate(uint32_t month, uint32_t day, uint32_t year);
